// Distribution of CRM contacts over salespeople: one contact per selected customer, forwarded
// to the customer's own salesperson, the one of its last contact or the next of a round robin
// whose turn is kept in the database.
#include "modules/geral/Geral.h"

#include "modules/geral/crm/CrmComum.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"
#include "db/ObjetosPrograma.h"

#include <QThread>

#include <stdexcept>

namespace {

// Gives the two parameters that the queries here share; callers add their own to the returned
// copy.
QVariantMap EmpRevDaAplicacao(const TAplicacao& apl)
{
  return {{QStringLiteral("EMPRESA"), apl.Empresa()}, {QStringLiteral("REVENDA"), apl.Revenda()}};
}

// Value of an integer column of the current row; nDefault for a missing column or a null.
int InteiroOu(const TClientDataSet& cds, const char* sCampo, int nDefault)
{
  const TField* f = cds.FindField(QString::fromLatin1(sCampo));
  return f && !f->IsNull() ? f->AsInteger() : nDefault;
}

// The dots keep the parts apart: company 1 with dealership 12 and company 11 with dealership 2
// would otherwise give the same text. Both the filling of the set and the search in it must build
// the key here.
QString ChaveVinculo(int iEmpresa, int iRevenda, int iVendedor, int iCliente)
{
  return QStringLiteral("%1.%2.%3.%4").arg(iEmpresa).arg(iRevenda).arg(iVendedor).arg(iCliente);
}

} // namespace

// The date travels as text and the two enumerations as integers; the server half turns the text
// back with Crm::DataDoTexto and compares the integers with the same enumerations, so both sides
// must change together.
void TGeralCrm::DistribuiContatos(const TPacoteDados& pClientes, const TPacoteDados& pcdsVenCliente,
                                  const TPacoteDados& pVeiculos, const QString& psLcOrigem, const QString& psLcChassi,
                                  const QString& pedtSelCampanha, const QString& plstVendedorCampanha,
                                  const QString& psLcDescricao, const QString& pDestino,
                                  const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado,
                                  int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
                                  int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                                  bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                                  const QDate& pDataInicialContato, TTipoEncaminhamento TipoEncaminhamento,
                                  TPrioridadeEncaminhamento PrioridadeEncaminhamento, const QString& ListaDepartamentos)
{
  pPvServidor->DistribuiContatos(
      pClientes, pcdsVenCliente, pVeiculos, psLcOrigem, psLcChassi, pedtSelCampanha, plstVendedorCampanha,
      psLcDescricao, pDestino, pedtSelVendedorCampanha, pedtDescricaoContatoGerado, piLcTipoRevisaoServico,
      piLcTipoContato, piLcSubTipoContato, piLcFormaContato, piLcOrigemTrafego, piLcAno, piLcMes, pCampanha,
      pckbVerificarContatoAberto, pckbEncaminharUltimoUsuario, Crm::TextoDaData(pDataInicialContato),
      int(TipoEncaminhamento), int(PrioridadeEncaminhamento), ListaDepartamentos, pPvCallback);
}

// Quota days, round-robin list and links are prepared once, before the loop, so a bad list or date
// stops the work before a contact is written. The loop then handles one customer at a time: find
// the chassis, skip on an open contact, take the turn, choose salesperson and date, write the
// contact.
void TdmGeralServer::DistribuiContatos(
    const TPacoteDados& pClientes, const TPacoteDados& pcdsVenCliente, const TPacoteDados& pVeiculos,
    const QString& psLcOrigem, const QString& /*psLcChassi*/, const QString& pedtSelCampanha,
    const QString& plstVendedorCampanha, const QString& /*psLcDescricao*/, const QString& pDestino,
    const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado, int piLcTipoRevisaoServico,
    int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes,
    int pCampanha, bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
    const QString& pDataInicialContato, int pTipoEncaminhamento, int pPrioridadeEncaminhamento,
    const QString& ListaDepartamentos, TDBXCallback* cbPfMensagem)
{
  TAplicacao& apl = *pPvAplicacao;
  TdmConexao& con = *pPvConexao;
  ExigeObjetos(con, TRecursoBanco::DistribuicaoContatos);
  const QDate dInicio = Crm::DataDoTexto(pDataInicialContato);

  // With the daily quota on, the working days of the next 120 days are the fallback days.
  const TResultadoConsulta par = con.Consulta(QStringLiteral("select UTILIZAR_NRO_CONTATOS from CAC_PARAMETRO where "
                                                             "EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                                              EmpRevDaAplicacao(apl));
  const bool bCota = par.Texto(0, QStringLiteral("UTILIZAR_NRO_CONTATOS")).trimmed() == u"S";
  QList<QDate> lDiasUteis;
  if (bCota) {
    // The quota search counts its days from the start date, so it cannot do without one. With the
    // quota off, an invalid date is let through.
    if (!dInicio.isValid())
      throw std::invalid_argument("'' não é uma data válida.");
    QVariantMap m = EmpRevDaAplicacao(apl);
    m.insert(QStringLiteral("INICIO"), dInicio);
    // The same 120 days are used by ContaContatosPeriodo for its own window; the two should stay
    // equal.
    m.insert(QStringLiteral("FIM"), dInicio.addDays(120));
    const TResultadoConsulta dias = con.Consulta(
        QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                       "and TIPO_DA_DATA = 'N' and DTA_CALENDARIO between :INICIO and :FIM order by DTA_CALENDARIO"),
        m);
    for (qsizetype i = 0; i < dias.Quantidade(); ++i)
      lDiasUteis << dias.DataHora(i, QStringLiteral("DTA_CALENDARIO")).date();
  }

  // Order and repeated lines are kept, because the stored turn is a position in this list. Blank
  // lines are dropped first: "7", "", "9" gives position 0 for 7 and position 1 for 9.
  QList<int> lRodizio;
  for (const QString& sLinha : plstVendedorCampanha.split(u'\n')) {
    if (sLinha.trimmed().isEmpty())
      continue;
    bool bOk = false;
    const int iVendedor = sLinha.trimmed().toInt(&bOk);
    if (!bOk)
      throw std::invalid_argument(QStringLiteral("Vendedor inválido: '%1'.").arg(sLinha.trimmed()).toStdString());
    lRodizio << iVendedor;
  }

  // The links become a set of keys, so that each customer is checked without going through the
  // dataset again.
  QSet<QString> sChavesVinculo;
  {
    TClientDataSet cdsVinculo;
    cdsVinculo.SetData(pcdsVenCliente);
    for (cdsVinculo.First(); !cdsVinculo.Eof(); cdsVinculo.Next())
      sChavesVinculo.insert(ChaveVinculo(InteiroOu(cdsVinculo, "EMPRESA", 0), InteiroOu(cdsVinculo, "REVENDA", 0),
                                         InteiroOu(cdsVinculo, "VENDEDOR", 0), InteiroOu(cdsVinculo, "CLIENTE", 0)));
  }
  TClientDataSet cdsVeiculos;
  cdsVeiculos.SetData(pVeiculos);
  // Without this column the vehicles still supply the chassis, but no pending repair.
  const bool bVeiculoReparo = cdsVeiculos.FindField(QStringLiteral("CONTATO_REPARO_PEND")) != nullptr;
  TClientDataSet cdsClientes;
  cdsClientes.SetData(pClientes);
  // When the customers bring the contact themselves, their own row supplies chassis and repair,
  // and the vehicles are not consulted.
  const bool bClienteComContato = cdsClientes.FindField(QStringLiteral("CONTATO")) != nullptr;
  const bool bCampanha = !pedtSelCampanha.isEmpty();

  for (cdsClientes.First(); !cdsClientes.Eof(); cdsClientes.Next()) {
    const int iCliente = InteiroOu(cdsClientes, "CLIENTE", 0);
    const int iTipoRevisao =
        psLcOrigem == u"R" ? InteiroOu(cdsClientes, "TIPO_REVISAO_SERVICO", 0) : piLcTipoRevisaoServico;

    // The chassis and the pending repair of the contact.
    QString sChassi;
    // The value -1 in these three stands for no pending repair and is passed on as such to
    // GravaContatoCampanha.
    int iContatoReparo = -1;
    int iEmpresaReparo = -1;
    int iRevendaReparo = -1;
    if (bClienteComContato) {
      iContatoReparo = InteiroOu(cdsClientes, "CONTATO", -1);
      iEmpresaReparo = InteiroOu(cdsClientes, "EMPRESA_ORIGEM", -1);
      iRevendaReparo = InteiroOu(cdsClientes, "REVENDA_ORIGEM", -1);
      if (const TField* f = cdsClientes.FindField(QStringLiteral("CHASSI")))
        sChassi = f->AsString();
    } else if (cdsVeiculos.Locate(QStringLiteral("CLIENTE"), iCliente)) {
      // Locate stops at one row, so a customer with several vehicles gets the chassis of the first
      // one found. A customer without a vehicle keeps an empty chassis.
      sChassi = cdsVeiculos.FieldByName(QStringLiteral("CHASSI"))->AsString();
      // The default 0 makes a null fail this test, so the three repair values are taken together
      // or left at -1.
      if (bVeiculoReparo && InteiroOu(cdsVeiculos, "CONTATO_REPARO_PEND", 0) > 0) {
        iContatoReparo = InteiroOu(cdsVeiculos, "CONTATO_REPARO_PEND", -1);
        iEmpresaReparo = InteiroOu(cdsVeiculos, "EMPRESA", -1);
        iRevendaReparo = InteiroOu(cdsVeiculos, "REVENDA", -1);
      }
    }

    // A customer with an equivalent open contact gets none.
    if (pckbVerificarContatoAberto) {
      QVariantMap m = EmpRevDaAplicacao(apl);
      m.insert(QStringLiteral("CLIENTE"), iCliente);
      m.insert(QStringLiteral("ORIGEM"), psLcOrigem);
      QString sComando = QStringLiteral("select CONTATO from CAC_CONTATO where EMPRESA = :EMPRESA and REVENDA = "
                                        ":REVENDA and CLIENTE = :CLIENTE and ORIGEM = :ORIGEM");
      // For origin "R" the situation is not tested: a closed contact for the same revision and
      // chassis also keeps the customer out. For the other origins only contacts in situation 'A'
      // with the same type, subtype, form and traffic origin count.
      if (psLcOrigem == u"R") {
        sComando += QStringLiteral(" and TIPO_REVISAO_SERVICO = :TIPO_REVISAO and CHASSI = :CHASSI");
        m.insert(QStringLiteral("TIPO_REVISAO"), iTipoRevisao);
        m.insert(QStringLiteral("CHASSI"), sChassi);
      } else {
        sComando += QStringLiteral(" and SITUACAO = 'A' and TIPO_CONTATO = :TIPO and SUB_TIPO_CONTATO = :SUBTIPO "
                                   "and FORMA_CONTATO = :FORMA and ORIGEM_TRAFEGO = :TRAFEGO");
        m.insert(QStringLiteral("TIPO"), piLcTipoContato);
        m.insert(QStringLiteral("SUBTIPO"), piLcSubTipoContato);
        m.insert(QStringLiteral("FORMA"), piLcFormaContato);
        m.insert(QStringLiteral("TRAFEGO"), piLcOrigemTrafego);
      }
      // Leaving before the turn is taken means that a skipped customer does not use up a
      // salesperson's turn.
      if (!con.Consulta(sComando, m).Vazio())
        continue;
    }

    // The body may run again after a conflict, so it must work from the turn it is given and
    // change nothing outside itself. Outside a caller's transaction each customer is committed
    // separately: a failure at the third leaves the first two written.
    ComVezDistribuicao([&](TVezDistribuicao ultima) {
      // The turn goes to the line after the last one served, so a salesperson listed twice
      // takes two turns of a round. When that line no longer names him (another list), the
      // turn goes to the line after his first one (the first line when he is not listed).
      qsizetype iUltimaLinha = ultima.iPosicao;
      // With the list 7, 9, 7 and a stored turn of 7 at position 2, the line still names him and
      // the next is (2 + 1) % 3 = 0. With an unknown position -1, indexOf gives 0 and the next is
      // 1, salesperson 9. If he is not listed, indexOf gives -1 and the next is 0.
      if (iUltimaLinha < 0 || iUltimaLinha >= lRodizio.size() || lRodizio[iUltimaLinha] != ultima.iVendedor)
        iUltimaLinha = lRodizio.indexOf(ultima.iVendedor);
      // The test for an empty list avoids a division by zero; the turn then carries salesperson 0,
      // which ComVezDistribuicao does not store.
      const int iPosicao = lRodizio.isEmpty() ? 0 : int((iUltimaLinha + 1) % lRodizio.size());
      const TVezDistribuicao vez{lRodizio.value(iPosicao, 0), iPosicao};
      const int iVendedorCliente =
          BuscaVendedorContato(iCliente, pedtSelVendedorCampanha, ListaDepartamentos, pPrioridadeEncaminhamento,
                               pTipoEncaminhamento, sChavesVinculo, pckbEncaminharUltimoUsuario);
      // A salesperson tied to the customer goes before the round robin, but the turn computed
      // above is still the one handed back below.
      const int iVendedor = iVendedorCliente >= 1 ? iVendedorCliente : vez.iVendedor;

      QDate dContato = dInicio;
      if (bCota) {
        // An invalid date means that there is no quota or no free day; the contact then keeps the
        // start date.
        const QDate dLivre = ContaContatosPeriodo(iVendedor, lDiasUteis, dInicio);
        if (dLivre.isValid())
          dContato = dLivre;
      }
      const QString sData = Crm::TextoDaData(dContato);

      if (bCampanha) {
        TVezDistribuicao vezTomada;
        // Destination "A" writes a contact for the chosen salesperson, "M" one for the salesperson
        // of the current user, and "T" writes both. The turn is recorded only for "A" and "T",
        // where the chosen salesperson really receives one.
        if (pDestino == u"A" || pDestino == u"T") {
          GravaContatoCampanha(apl.Empresa(), apl.Revenda(), iCliente, pCampanha, iVendedor, cbPfMensagem, QString(),
                               QString(), iTipoRevisao, sChassi, piLcTipoContato, piLcSubTipoContato, piLcAno, piLcMes,
                               piLcFormaContato, piLcOrigemTrafego, 0, QString(), sData, iContatoReparo, iEmpresaReparo,
                               iRevendaReparo);
          vezTomada = vez;
        }
        if (pDestino == u"M" || pDestino == u"T")
          GravaContatoCampanha(apl.Empresa(), apl.Revenda(), iCliente, pCampanha, apl.VendedorUsuario(), cbPfMensagem,
                               QString(), QString(), iTipoRevisao, sChassi, piLcTipoContato, piLcSubTipoContato,
                               piLcAno, piLcMes, piLcFormaContato, piLcOrigemTrafego, 0, QString(), sData,
                               iContatoReparo, iEmpresaReparo, iRevendaReparo);
        return vezTomada;
      }

      QString sDescricao = pedtDescricaoContatoGerado;
      // The revision's description is appended to a copy, so the text given by the caller is the
      // same for the next customer.
      if (psLcOrigem == u"R") {
        const QString sRevisao = BuscaDescricaoRevisao(iTipoRevisao);
        if (!sRevisao.isEmpty())
          sDescricao += QStringLiteral(" - ") + sRevisao;
      }
      // A revision contact without a salesperson of its own stays in the dealership it came from.
      const bool bRevendaOrigem =
          psLcOrigem == u"R" && iTipoRevisao > 0 && iEmpresaReparo > 0 && iRevendaReparo > 0 && iVendedorCliente == 0;
      // Outside a campaign the campaign number goes as 0, and description and origin are filled,
      // which the campaign calls leave empty.
      GravaContatoCampanha(bRevendaOrigem ? iEmpresaReparo : apl.Empresa(),
                           bRevendaOrigem ? iRevendaReparo : apl.Revenda(), iCliente, 0, iVendedor, cbPfMensagem,
                           sDescricao, psLcOrigem, iTipoRevisao, sChassi, piLcTipoContato, piLcSubTipoContato, piLcAno,
                           piLcMes, piLcFormaContato, piLcOrigemTrafego, 0, QString(), sData, iContatoReparo,
                           iEmpresaReparo, iRevendaReparo);
      return vez;
    });
  }
}

// Reads the last turn, runs fCorpo with it and stores the turn that comes back, all in one
// transaction, so contact and turn are kept or undone together. It opens, commits and repeats the
// transaction only when the caller has none open; otherwise the caller must finish it and errors
// go straight up.
void TdmGeralServer::ComVezDistribuicao(const std::function<TVezDistribuicao(TVezDistribuicao)>& fCorpo)
{
  TdmConexao& con = *pPvConexao;
  const QVariantMap mChave = EmpRevDaAplicacao(*pPvAplicacao);
  // Inside the caller's transaction a conflict cannot be retried: its snapshot stays.
  const bool bPropria = !con.EmTransacao();
  constexpr int iTentativas = 20;
  for (int iTentativa = 1;; ++iTentativa) {
    if (bPropria && !con.IniciaTransacao())
      throw EDatabaseError(con.GetMensagemErro());
    try {
      // The update takes the row: another workstation waits here until this turn is over.
      if (Crm::Executa(con,
                       QStringLiteral("update CAC_VEZ_DISTRIBUICAO set VENDEDOR = VENDEDOR where EMPRESA = :EMPRESA "
                                      "and REVENDA = :REVENDA"),
                       mChave) == 0)
        Crm::Executa(con,
                     QStringLiteral("insert into CAC_VEZ_DISTRIBUICAO (EMPRESA, REVENDA, VENDEDOR) values (:EMPRESA, "
                                    ":REVENDA, 0)"),
                     mChave);
      // A null position, as in a row from before any turn was stored, is read as -1, which makes
      // the caller search for the salesperson in its list instead.
      const TResultadoConsulta r =
          con.Consulta(QStringLiteral("select VENDEDOR, coalesce(POSICAO, -1) POSICAO from CAC_VEZ_DISTRIBUICAO "
                                      "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                       mChave);
      const TVezDistribuicao vez =
          fCorpo({r.Inteiro(0, QStringLiteral("VENDEDOR")), r.Inteiro(0, QStringLiteral("POSICAO"))});
      // A turn without a salesperson leaves the stored one as it was, so the round robin goes on
      // from the same place next time.
      if (vez.iVendedor > 0) {
        QVariantMap m = mChave;
        m.insert(QStringLiteral("VENDEDOR"), vez.iVendedor);
        m.insert(QStringLiteral("POSICAO"), vez.iPosicao);
        Crm::Executa(con,
                     QStringLiteral("update CAC_VEZ_DISTRIBUICAO set VENDEDOR = :VENDEDOR, POSICAO = :POSICAO where "
                                    "EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                     m);
      }
      // A failed commit is thrown inside the try on purpose: a conflict reported only now goes
      // through the same retry as one from a command.
      if (bPropria && !con.ComitaTransacao())
        throw EDatabaseError(con.GetMensagemErro());
      return;
    } catch (const EDatabaseError& e) {
      // The transaction may already have ended by the time the error arrives, so it is rolled back
      // only if still open. Without the rollback the next attempt could not start afresh.
      if (bPropria && con.EmTransacao())
        con.RollbackTransacao();
      // Only a conflict in a transaction of our own is worth repeating. The twentieth attempt
      // passes its error on, as does any other database error at once.
      if (!bPropria || !Crm::EhConflito(e.Mensagem()) || iTentativa == iTentativas)
        throw;
    } catch (...) {
      // Errors that do not come from the database are not repeated, but the contact and the turn
      // must still be undone together.
      if (bPropria && con.EmTransacao())
        con.RollbackTransacao();
      throw;
    }
    // The pause grows with each attempt: 5 ms after the first, 95 ms after the nineteenth, at most
    // 950 ms in all.
    QThread::msleep(unsigned(5 * iTentativa));
  }
}

// Looks first for a selected salesperson linked to the customer, then, if asked, for the one of
// the customer's last contact. The second replaces the first only when the priority is
// UltimoUsuario; otherwise it just fills a gap. The result 0 tells the caller to use the round
// robin.
int TdmGeralServer::BuscaVendedorContato(int iCliente, const QString& sSelecionados, const QString& sDepartamentos,
                                         int iPrioridade, int iTipoEncaminhamento, const QSet<QString>& sChavesVinculo,
                                         bool bUltimoUsuario)
{
  const TAplicacao& apl = *pPvAplicacao;
  const QString sListaDepartamentos = QString(sDepartamentos).remove(u'\'');
  int iVendedor = 0;
  // The order of the selection decides: if the customer is linked to several of the selected
  // salespeople, the first in the list is taken. Quotes around the items are removed beforehand.
  for (const QString& sItem : QString(sSelecionados).remove(u'\'').split(u',')) {
    const QStringList lPartes = sItem.trimmed().split(u'.');
    // An item that does not have three parts is passed over, unlike a bad line of the round-robin
    // list, which stops the distribution.
    if (lPartes.size() != 3)
      continue;
    bool bOk[3] = {};
    const int iEmp = lPartes[0].trimmed().toInt(&bOk[0]);
    const int iRev = lPartes[1].trimmed().toInt(&bOk[1]);
    const int iVen = lPartes[2].trimmed().toInt(&bOk[2]);
    if (bOk[0] && bOk[1] && bOk[2] && sChavesVinculo.contains(ChaveVinculo(iEmp, iRev, iVen, iCliente))) {
      iVendedor = iVen;
      break;
    }
  }
  if (bUltimoUsuario && (iVendedor == 0 || iPrioridade == int(TPrioridadeEncaminhamento::UltimoUsuario))) {
    QString sComando =
        QStringLiteral("select FVE.VENDEDOR, coalesce(FVE.ATIVO, 'S') ATIVO from CAC_CONTATO CCO, FAT_VENDEDOR FVE "
                       "where CCO.EMPRESA = :EMPRESA and CCO.REVENDA = :REVENDA and CCO.CLIENTE = :CLIENTE "
                       "and FVE.EMPRESA = CCO.EMPRESA and FVE.REVENDA = CCO.REVENDA "
                       "and FVE.USUARIO = CCO.USUARIO_ENCAMINHADO_ORIGINAL");
    if (iTipoEncaminhamento == int(TTipoEncaminhamento::Operador))
      sComando += QStringLiteral(" and FVE.FUNCAO = 'O'");
    else if (iTipoEncaminhamento == int(TTipoEncaminhamento::Vendedor))
      sComando += QStringLiteral(" and FVE.FUNCAO = 'V'");
    // The list's values are checked numbers (MontaFiltroChaves refuses any other text).
    if (!sListaDepartamentos.trimmed().isEmpty())
      sComando +=
          QStringLiteral(" and ") + MontaFiltroChaves({QStringLiteral("FVE.EMPRESA"), QStringLiteral("FVE.REVENDA"),
                                                       QStringLiteral("FVE.DEPARTAMENTO")},
                                                      sListaDepartamentos);
    // Only the first row, the newest contact that passes the filters, is looked at. If its
    // salesperson is inactive, older contacts are not tried and the linked salesperson, or 0,
    // stays.
    sComando += QStringLiteral(" order by CCO.CONTATO desc");
    QVariantMap m = EmpRevDaAplicacao(apl);
    m.insert(QStringLiteral("CLIENTE"), iCliente);
    const TResultadoConsulta r = pPvConexao->Consulta(sComando, m);
    if (!r.Vazio() && r.Texto(0, QStringLiteral("ATIVO")).trimmed() == u"S")
      iVendedor = r.Inteiro(0, QStringLiteral("VENDEDOR"));
  }
  return iVendedor;
}

// Finds the day on which the salesperson can still take a contact. Days already begun but below
// the quota come first, then the working days. An invalid date means no quota or no room.
QDate TdmGeralServer::ContaContatosPeriodo(int iVendedor, const QList<QDate>& lDiasUteis, const QDate& dInicio)
{
  TdmConexao& con = *pPvConexao;
  const TResultadoConsulta v = Crm::Vendedor(con, pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), iVendedor);
  const int iUsuario = std::max(v.Inteiro(0, QStringLiteral("USUARIO")), 0);
  const int iCota = std::max(v.Inteiro(0, QStringLiteral("NRO_CONTATOS")), 0);
  // A quota of zero or less sets no limit, so no day is searched and the caller keeps the start
  // date.
  if (iCota == 0)
    return QDate();
  // The days of the window that already have contacts of the user, but fewer than the quota.
  const QString sDia = pPvAplicacao->BancoDados() == u"ORACLE" ? QStringLiteral("trunc(DTA_CONTATO)")
                                                               : QStringLiteral("cast(DTA_CONTATO as date)");
  // The grouping yields only days that have at least one contact. With a quota of 5, none on the
  // 1st and 2 on the 3rd, the result is the 3rd: a day already begun is filled before an empty one
  // is opened.
  const TResultadoConsulta dias = con.Consulta(
      QStringLiteral("select %1 DIA from CAC_CONTATO where USUARIO_ENCAMINHADO = :USUARIO and DTA_CONTATO between "
                     ":INICIO and :FIM group by %1 having count(*) < :COTA order by 1")
          .arg(sDia),
      {{QStringLiteral("USUARIO"), iUsuario},
       {QStringLiteral("INICIO"), QDateTime(dInicio, QTime(0, 1))},
       {QStringLiteral("FIM"), QDateTime(dInicio.addDays(120), QTime(23, 59))},
       {QStringLiteral("COTA"), iCota}});
  if (!dias.Vazio())
    return dias.DataHora(0, QStringLiteral("DIA")).date();
  // Reached when no day in the window is partly filled. The list is in date order, so the earliest
  // working day with room wins; a day already at its quota is passed over.
  for (const QDate& dDia : lDiasUteis) {
    const TResultadoConsulta r = con.Consulta(
        QStringLiteral("select count(*) QTDE from CAC_CONTATO where USUARIO_ENCAMINHADO = :USUARIO and DTA_CONTATO "
                       "between :INICIO and :FIM"),
        {{QStringLiteral("USUARIO"), iUsuario},
         {QStringLiteral("INICIO"), QDateTime(dDia, QTime(0, 1))},
         {QStringLiteral("FIM"), QDateTime(dDia, QTime(23, 59))}});
    if (r.Inteiro(0, QStringLiteral("QTDE")) < iCota)
      return dDia;
  }
  // Every working day of the list is full, or the list is empty; the caller then falls back to the
  // start date.
  return QDate();
}

// The caller appends the text only when it is not empty, so a revision without a description
// leaves no loose " - " at the end.
QString TdmGeralServer::BuscaDescricaoRevisao(int iTipoRevisao)
{
  const TResultadoConsulta r =
      pPvConexao->Consulta(QStringLiteral("select DES_REVISAO_SERVICO from OFI_REVISAO_SERVICO where "
                                          "TIPO_REVISAO_SERVICO = :TIPO"),
                           {{QStringLiteral("TIPO"), iTipoRevisao}});
  return r.Texto(0, QStringLiteral("DES_REVISAO_SERVICO"));
}
