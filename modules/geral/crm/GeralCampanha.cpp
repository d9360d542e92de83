// Campaign contacts: one CRM contact (CAC_CONTATO) created under the campaign's validity, the
// originating area's classification and the salesperson's daily quota; the campaign settings
// of the pair.
#include "modules/geral/Geral.h"

#include "modules/geral/crm/CrmComum.h"

#include "app/Aplicacao.h"
#include "app/Listas.h"
#include "db/Conexao.h"

#include <stdexcept>

namespace {

constexpr TProviderFlags pfChaveCampanha = pfInUpdate | pfInWhere | pfInKey;

// Where the classification defaults of an origin live: table and column suffix.
struct TClassificacaoOrigem
{
  const char* sTabela;
  const char* sSufixo;
};

// The two CAC_PARAMETRO origins share a table and differ by column suffix. An origin not listed
// gives nullopt, and the caller then keeps the classification arguments as they came.
std::optional<TClassificacaoOrigem> ClassificacaoDaOrigem(const QString& sOrigem)
{
  if (sOrigem == u"P")
    return TClassificacaoOrigem{"PEC_PARAMETRO", ""};
  if (sOrigem == u"O" || sOrigem == u"R")
    return TClassificacaoOrigem{"OFI_PARAMETRO", ""};
  if (sOrigem == u"V")
    return TClassificacaoOrigem{"VEI_PARAMETRO", ""};
  if (sOrigem == u"C")
    return TClassificacaoOrigem{"CAC_PARAMETRO", "_CON"};
  if (sOrigem == u"G")
    return TClassificacaoOrigem{"CAC_PARAMETRO", "_SEG"};
  return std::nullopt;
}

QVariantMap EmpRevCampanha(int iEmpresa, int iRevenda)
{
  return {{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("REVENDA"), iRevenda}};
}

} // namespace

// Returns the number of the new contact; a stop comes out as an exception. The steps depend on
// their order: the campaign settles the origin, which then selects the classification defaults,
// the agenda fields and the contacts counted against the quota. The contact number is drawn after
// the checks and the search for a free day, so a contact refused there uses up no number.
int TdmGeralServer::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                                         TDBXCallback* cbPfMensagem, const QString& Descricao, const QString& Origem,
                                         int pTipoRevisaoServico, const QString& pChassi, int pTipoContato,
                                         int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato,
                                         int pOrigemTrafego, int pPeriodoRespostaQues, const QString& pQuestionarioResp,
                                         const QString& pDataInicialContato, int pContatoReparoPendente,
                                         int pEmpresaReparoPendente, int pRevendaReparoPendente)
{
  TAplicacao& apl = *pPvAplicacao;
  TdmConexao& con = *pPvConexao;
  // An empty text falls back to the processing date, but a text that is not a date raises
  // std::invalid_argument in DataDoTexto before any query runs.
  QDate dContato = Crm::DataDoTexto(pDataInicialContato);
  if (!dContato.isValid())
    dContato = apl.DataProcessamento();

  // A customer who answered one of the questionnaires within the period gets no contact.
  if (pPeriodoRespostaQues > 0) {
    TStringLista lQuestionarios;
    lQuestionarios.CarregaDeStringVirgula(pQuestionarioResp);
    QStringList lMarcas;
    QVariantMap mValores;
    for (const QString& sItem : lQuestionarios) {
      if (sItem.isEmpty())
        continue;
      bool bOk = false;
      const int iQuestionario = sItem.toInt(&bOk);
      if (!bOk)
        throw std::invalid_argument(QStringLiteral("Questionário inválido: '%1'.").arg(sItem).toStdString());
      // The name comes from the markers collected so far, so skipped empty items leave no gap: the
      // items 7, empty and 12 become ":Q0,:Q1" with the values 7 and 12. The name has to be built
      // before the marker is appended, since appending changes the size.
      const QString sNome = QStringLiteral("Q%1").arg(lMarcas.size());
      lMarcas << u':' + sNome;
      mValores.insert(sNome, iQuestionario);
    }
    // A list without a single questionnaire skips the check, because "in ()" is not valid SQL.
    if (!lMarcas.isEmpty()) {
      // The clock is read once, so both ends of the period rest on the same instant.
      const QDateTime dtAgora = con.DataHora(false, true);
      mValores.insert(QStringLiteral("CLIENTE"), Cliente);
      mValores.insert(QStringLiteral("INICIO"), dtAgora.addDays(-pPeriodoRespostaQues));
      mValores.insert(QStringLiteral("AGORA"), dtAgora);
      const TResultadoConsulta r = con.Consulta(
          QStringLiteral("select CLIENTE from CAC_RESPOSTA where CLIENTE = :CLIENTE and QUESTIONARIO in (") +
              lMarcas.join(u',') + QStringLiteral(") and DTA_RESPOSTA between :INICIO and :AGORA and MOTIVO is null"),
          mValores);
      // One matching answer is enough. The stop is silent: the callback gets no message, and the
      // caller sees just EOperacaoCancelada.
      if (!r.Vazio())
        throw EOperacaoCancelada();
    }
  }

  // The user and department the contact is forwarded to.
  int iUsuario = 0;
  int iDepartamento = 0;
  // With a service revision type, Vendedor is a code of the application's own dealership. It is
  // first turned into a user, and that user is then looked up among the salespeople of the target
  // dealership to find the department. Without the type, Vendedor is looked up directly in the
  // target dealership.
  if (pTipoRevisaoServico != 0) {
    const TResultadoConsulta v = con.Consulta(
        QStringLiteral("select coalesce(USUARIO, -1) USUARIO from FAT_VENDEDOR where EMPRESA = :EMPRESA and "
                       "REVENDA = :REVENDA and VENDEDOR = :VENDEDOR"),
        {{QStringLiteral("EMPRESA"), apl.Empresa()},
         {QStringLiteral("REVENDA"), apl.Revenda()},
         {QStringLiteral("VENDEDOR"), Vendedor}});
    // A missing salesperson and one without a user both become -1. That value skips the department
    // query, leaves iDepartamento at 0 and so leads to the message below.
    iUsuario = v.Vazio() ? -1 : v.Inteiro(0, QStringLiteral("USUARIO"));
    if (iUsuario >= 1) {
      QVariantMap m = EmpRevCampanha(Empresa, Revenda);
      m.insert(QStringLiteral("USUARIO"), iUsuario);
      const TResultadoConsulta d =
          con.Consulta(QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = "
                                      ":EMPRESA and REVENDA = :REVENDA and USUARIO = :USUARIO"),
                       m);
      iDepartamento = d.Inteiro(0, QStringLiteral("DEPARTAMENTO"));
    }
    // Department 0 is the sign that the user could not be placed in the target dealership. The
    // login is read for the message alone, and Aborta does not return, so past this block the
    // department is set.
    if (iDepartamento == 0) {
      const TResultadoConsulta l =
          con.Consulta(QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = :USUARIO"),
                       {{QStringLiteral("USUARIO"), iUsuario}});
      Crm::Aborta(cbPfMensagem,
                  QStringLiteral("O vendedor vinculado ao usuário ") + l.Texto(0, QStringLiteral("LOGIN")) +
                      QStringLiteral(" não está cadastrado na revenda %1.%2!").arg(Empresa).arg(Revenda) +
                      QStringLiteral("\rInclua o cadastro de um vendedor para este usuário para continuar "
                                     "o encaminhamento."));
    }
  } else {
    const TResultadoConsulta v = Crm::Vendedor(con, Empresa, Revenda, Vendedor);
    iUsuario = v.Inteiro(0, QStringLiteral("USUARIO"));
    iDepartamento = v.Inteiro(0, QStringLiteral("DEPARTAMENTO"));
  }

  // The campaign gives the origin and the description, and bounds the date.
  QString sOrigem = Origem;
  QString sDescricao = Descricao;
  const TResultadoConsulta camp = con.Consulta(
      QStringLiteral("select TIPO, DES_CAMPANHA, DTA_VALIDADE_INI, DTA_VALIDADE_FIM from CAC_CAMPANHA where EMPRESA = "
                     ":EMPRESA and CAMPANHA = :CAMPANHA"),
      {{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("CAMPANHA"), Campanha}});
  if (!camp.Vazio()) {
    // A campaign that is found replaces the caller's origin and description outright, even when
    // they were filled in.
    sOrigem = camp.Texto(0, QStringLiteral("TIPO")).trimmed();
    sDescricao = camp.Texto(0, QStringLiteral("DES_CAMPANHA"));
    // A campaign without an end date has no upper limit, and on the end date itself the contact is
    // still accepted.
    const QDate dFim = camp.DataHora(0, QStringLiteral("DTA_VALIDADE_FIM")).date();
    if (dFim.isValid() && apl.DataProcessamento() > dFim)
      Crm::Aborta(cbPfMensagem, QStringLiteral("Data de processamento menor que a data final da campanha. Não é "
                                               "possível gravar o contato."));
    const QDate dIni = camp.DataHora(0, QStringLiteral("DTA_VALIDADE_INI")).date();
    // The start of validity can move the contact later but not earlier: with a start of 10 May, a
    // contact asked for 2 May goes to 10 May and one asked for 15 May stays.
    if (dIni.isValid() && dIni > dContato)
      dContato = dIni;
  }

  // Classification: the arguments, completed by the originating area's defaults.
  int iForma = pFormaContato;
  int iOrigemTrafego = pOrigemTrafego;
  int iTipo = pTipoContato;
  int iSubTipo = pSubTipoContato;
  // "Not given" is 0 for the form and the traffic origin but -1 for the type and subtype, so a
  // type of 0 counts as a real choice and is kept. The defaults fill in argument by argument.
  if (const auto cls = ClassificacaoDaOrigem(sOrigem)) {
    const QString s = QString::fromLatin1(cls->sSufixo);
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // come from the constants of ClassificacaoDaOrigem. Origin "C" reads FORMA_CONTATO_CON from
    // CAC_PARAMETRO, and the aliases let the code below read each origin's columns under the same
    // names.
    const TResultadoConsulta par =
        con.Consulta(QStringLiteral("select FORMA_CONTATO%1 FORMA, TIPO_CONTATO%1 TIPO, SUB_TIPO_CONTATO%1 SUBTIPO, "
                                    "ORIGEM_TRAFEGO%1 TRAFEGO from %2 where EMPRESA = :EMPRESA and REVENDA = :REVENDA")
                         .arg(s, QString::fromLatin1(cls->sTabela)),
                     EmpRevCampanha(Empresa, Revenda));
    if (!par.Vazio()) {
      if (pFormaContato == 0)
        iForma = par.Inteiro(0, QStringLiteral("FORMA"));
      if (pTipoContato == -1)
        iTipo = par.Inteiro(0, QStringLiteral("TIPO"));
      if (pSubTipoContato == -1)
        iSubTipo = par.Inteiro(0, QStringLiteral("SUBTIPO"));
      if (pOrigemTrafego == 0)
        iOrigemTrafego = par.Inteiro(0, QStringLiteral("TRAFEGO"));
    }
  }
  // The agenda year and month are kept for origins "O" and "R"; the others store 0 in both
  // columns.
  const bool bAgenda = sOrigem == u"O" || sOrigem == u"R";
  const int iAno = bAgenda ? Ano_Agenda : 0;
  const int iMes = bAgenda ? Mes_Agenda : 0;

  // The salesperson's daily quota moves the contact on to the next working day.
  QDateTime dtContato(dContato, QTime(0, 0));
  if (Vendedor > 0) {
    const TResultadoConsulta v = Crm::Vendedor(con, Empresa, Revenda, Vendedor);
    const int iUsuarioCota = v.Inteiro(0, QStringLiteral("USUARIO"));
    const int iCota = v.Inteiro(0, QStringLiteral("NRO_CONTATOS"));
    // A quota of 0 means no limit. With a quota of 10, a day holding 9 open contacts takes this
    // one and a day holding 10 passes it on. The loop ends because ProximoDiaUtil returns a later
    // date each time, or throws when the calendar has no further working day. The first date is
    // kept if it has room, even when it is not a working day.
    if (iCota > 0)
      while (ContaContatosAbertos(iUsuarioCota, sOrigem, dtContato.date()) >= iCota)
        dtContato = ProximoDiaUtil(dtContato);
  }

  const int iContato =
      BuscaProximoNumero(Empresa, Revenda, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), cbPfMensagem, 1);
  // The library has told the user why there is no number.
  if (iContato < 0)
    throw EOperacaoCancelada();

  // Columns and values are two parallel lists, so a column added to one needs its value at the
  // same position in the other. :USUARIO appears three times because the same user is recorded as
  // the one who opened the contact, the original recipient and the current recipient; Executa
  // binds by name.
  QString sColunas = QStringLiteral(
      "EMPRESA, REVENDA, CONTATO, DTA_CONTATO, SITUACAO, DES_CONTATO, ATIVO_PASSIVO, DEPARTAMENTO, TIPO_CONTATO, "
      "SUB_TIPO_CONTATO, USUARIO_ABRIU, USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, CLIENTE, FORMA_CONTATO, "
      "FORMA_CADASTRO, ANO_AGENDAMENTO, MES_AGENDAMENTO, ORIGEM_TRAFEGO, ORIGEM");
  QString sValores = QStringLiteral(
      ":EMPRESA, :REVENDA, :CONTATO, :DTA_CONTATO, 'A', :DES_CONTATO, 'A', :DEPARTAMENTO, :TIPO_CONTATO, "
      ":SUB_TIPO_CONTATO, :USUARIO, :USUARIO, :USUARIO, :CLIENTE, :FORMA_CONTATO, 'A', :ANO_AGENDAMENTO, "
      ":MES_AGENDAMENTO, :ORIGEM_TRAFEGO, :ORIGEM");
  QVariantMap m = EmpRevCampanha(Empresa, Revenda);
  m.insert(QStringLiteral("CONTATO"), iContato);
  // The date comes from the quota search and the time from the connection's clock. The result
  // falls inside the day that ContaContatosAbertos counts, so later calls see this contact against
  // the quota.
  m.insert(QStringLiteral("DTA_CONTATO"), QDateTime(dtContato.date(), con.DataHora(false, true).time()));
  m.insert(QStringLiteral("DES_CONTATO"), sDescricao);
  m.insert(QStringLiteral("DEPARTAMENTO"), iDepartamento);
  m.insert(QStringLiteral("TIPO_CONTATO"), iTipo);
  m.insert(QStringLiteral("SUB_TIPO_CONTATO"), iSubTipo);
  m.insert(QStringLiteral("USUARIO"), iUsuario);
  m.insert(QStringLiteral("CLIENTE"), Cliente);
  m.insert(QStringLiteral("FORMA_CONTATO"), iForma);
  m.insert(QStringLiteral("ANO_AGENDAMENTO"), iAno);
  m.insert(QStringLiteral("MES_AGENDAMENTO"), iMes);
  m.insert(QStringLiteral("ORIGEM_TRAFEGO"), iOrigemTrafego);
  m.insert(QStringLiteral("ORIGEM"), sOrigem.left(1));
  // Adds a column to both lists and its value to the map together, which keeps the three in step.
  // An absent value leaves the column out of the insert, so the database gives it its default. The
  // name goes into the SQL text and must therefore be a fixed literal. All calls have to come
  // before the statement is put together.
  const auto opcional = [&](bool bPresente, const char* sColuna, const QVariant& v) {
    if (!bPresente)
      return;
    const QString sNome = QString::fromLatin1(sColuna);
    sColunas += QStringLiteral(", ") + sNome;
    sValores += QStringLiteral(", :") + sNome;
    m.insert(sNome, v);
  };
  opcional(pTipoRevisaoServico > 0, "TIPO_REVISAO_SERVICO", pTipoRevisaoServico);
  opcional(!pChassi.isEmpty(), "CHASSI", pChassi);
  opcional(Campanha > 0, "CAMPANHA", Campanha);
  // For the three pending-repair fields 0 is a value that gets stored; a negative number means not
  // given. Campaign and revision type are stored just when above 0.
  opcional(pContatoReparoPendente >= 0, "CONTATO_REPARO_PEND", pContatoReparoPendente);
  opcional(pEmpresaReparoPendente >= 0, "EMPRESA_REPARO_PEND", pEmpresaReparoPendente);
  opcional(pRevendaReparoPendente >= 0, "REVENDA_REPARO_PEND", pRevendaReparoPendente);
  // A database error leaves here as an exception, so the number below is returned after the insert
  // has gone through.
  Crm::Executa(
      con, QStringLiteral("insert into CAC_CONTATO (") + sColunas + QStringLiteral(") values (") + sValores + u')', m);
  return iContato;
}

// Finds the first day of type "N" strictly after x in the application's dealership, so half shifts
// are passed over. The hour is kept and the minutes are dropped: 14:35 becomes 14:00 on the new
// day.
QDateTime TdmGeralServer::ProximoDiaUtil(const QDateTime& x)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select min(DTA_CALENDARIO) DIA from GER_CALENDARIO where EMPRESA = :EMPRESA and REVENDA = "
                     ":REVENDA and DTA_CALENDARIO > :DATA and TIPO_DA_DATA = 'N'"),
      {{QStringLiteral("EMPRESA"), pPvAplicacao->Empresa()},
       {QStringLiteral("REVENDA"), pPvAplicacao->Revenda()},
       {QStringLiteral("DATA"), x.date()}});
  const QDate dDia = r.DataHora(0, QStringLiteral("DIA")).date();
  // min() gives a row even when no day matches, with a null date in it, so the test is on the date
  // and not on an empty result. A calendar that ends too early stops the operation without a
  // message.
  if (!dDia.isValid()) {
    Crm::CursorPadrao();
    throw EOperacaoCancelada();
  }
  return QDateTime(dDia, QTime(x.time().hour(), 0));
}

// Counts a user's contacts of one day that are not in situation "F", in the application's own
// company and dealership. A rescheduled contact counts on its new date, because DTA_NOVO_CONTATO
// comes before DTA_CONTATO.
int TdmGeralServer::ContaContatosAbertos(int iUsuario, const QString& sOrigem, const QDate& dDia)
{
  const bool bComOrigem = !sOrigem.trimmed().isEmpty();
  QVariantMap m = EmpRevCampanha(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  m.insert(QStringLiteral("USUARIO"), iUsuario);
  m.insert(QStringLiteral("INICIO"), QDateTime(dDia, QTime(0, 0, 0)));
  m.insert(QStringLiteral("FIM"), QDateTime(dDia, QTime(23, 59, 59)));
  // The value and its marker in the SQL depend on the same flag and have to change together. An
  // origin already in the fixed list, such as "V", just appears twice in it and counts no contact
  // twice.
  if (bComOrigem)
    m.insert(QStringLiteral("ORIGEM"), sOrigem.trimmed());
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select count(*) QTDE from CAC_CONTATO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                     "and ORIGEM in ('V', 'R', 'K'") +
          (bComOrigem ? QStringLiteral(", :ORIGEM") : QString()) +
          QStringLiteral(") and USUARIO_ENCAMINHADO = :USUARIO and coalesce(DTA_NOVO_CONTATO, DTA_CONTATO) between "
                         ":INICIO and :FIM and SITUACAO <> 'F'"),
      m);
  return r.Inteiro(0, QStringLiteral("QTDE"));
}

bool TdmGeralServer::MostrarCampanhas()
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select MOSTRAR_CAMPANHAS from CAC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      EmpRevCampanha(pPvAplicacao->Empresa(), pPvAplicacao->Revenda()));
  return r.Texto(0, QStringLiteral("MOSTRAR_CAMPANHAS")).trimmed() == u"S";
}

// Keeps the number and type on the module until the next call; BuscaNroCampanha hands them back
// without clearing them, so it can be called repeatedly.
void TdmGeralServer::SetaNroCampanha(int NroCampanha, const QString& TipoCampanha)
{
  Nro_Campanha = NroCampanha;
  Tipo_Campanha = TipoCampanha;
}

// The number is the return value, and the type overwrites whatever the caller's argument held.
int TdmGeralServer::BuscaNroCampanha(QString& TipoCampanha)
{
  TipoCampanha = Tipo_Campanha;
  return Nro_Campanha;
}

void TdmGeralServer::sdsConCampanhaAfterOpen(TSQLDataSet* DataSet)
{
  // The shared handler runs first so that the flags set below have the last word.
  sdsPadraoAfterOpen(DataSet);
  // These three columns identify the contact's row when changes are written back. FindCampo's
  // result is tested because a query may lack some of the columns.
  for (const char* sCampo : {"EMPRESA", "REVENDA", "CONTATO"})
    if (TFieldDef* def = DataSet->FindCampo(QString::fromLatin1(sCampo)))
      def->ProviderFlags = pfChaveCampanha;
  // The campaign's columns come from the join and are never written back.
  for (const char* sCampo : {"RETORNO_CAMPANHA2", "DES_CAMPANHA", "DTA_VALIDADE_INI", "DTA_VALIDADE_FIM", "TIPO"})
    if (TFieldDef* def = DataSet->FindCampo(QString::fromLatin1(sCampo)))
      def->ProviderFlags = 0;
}
