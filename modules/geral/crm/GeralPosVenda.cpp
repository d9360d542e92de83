// Post-sale and phone contacts, the call centre's datasets, lead states, open workshop
// attendances of a salesperson, the rescue user and the service-agenda parameters.
#include "modules/geral/Geral.h"

#include "modules/geral/crm/CrmComum.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "app/FiltrosSql.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace {

// Keys are in upper case because the parameter loops in this file look values up by
// p.Name.toUpper(); a key in another case would not be found.
QVariantMap EmpRev(int iEmpresa, int iRevenda)
{
  return {{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("REVENDA"), iRevenda}};
}

// The first row of a query run on the given connection (its transaction, when open).
std::optional<std::vector<QVariant>> PrimeiraLinhaEm(TSQLConnection* pConexao, const QString& sComando,
                                                     const QVariantMap& mValores)
{
  // The dataset is bound to the connection passed in rather than to the main one, so the read also
  // sees what an open transaction on that connection has written so far.
  TSQLDataSet sds;
  sds.SetSQLConnection(pConexao);
  sds.SetCommandText(sComando);
  // A parameter with no entry in the map gets an invalid QVariant and no error is raised, so the
  // map has to hold each name used in the SQL.
  for (TParam& p : sds.Params())
    p.SetValue(mValores.value(p.Name.toUpper()));
  sds.Open();
  // An empty optional means no row came back. A row whose columns are null still gives a filled
  // vector, so callers test the two cases apart.
  std::optional<std::vector<QVariant>> linha;
  if (!sds.Eof()) {
    linha.emplace();
    for (int i = 0; i < int(sds.Campos().size()); ++i)
      linha->push_back(sds.Valor(i));
  }
  sds.Close();
  return linha;
}

// The n-th date of the list (from 1); its last date beyond it.
QDateTime EnesimoDia(const QList<QDate>& lDias, int n)
{
  // With 15 dates, n = 3 takes index 2 and n = 20 is cut to 15 and takes index 14. The caller must
  // pass n of at least 1. For an empty list the index is -1, for which QList::value gives a null
  // date instead of failing.
  return InicioDoDia(lDias.value(std::min<qsizetype>(n, lDias.size()) - 1));
}

} // namespace

// ---- post-sale contacts ------------------------------------------------------------------

void TdmGeralServer::GravaContatoPosVenda(TSQLConnection* /*Conexao*/, int Empresa, int Revenda, int Cliente,
                                          int Contato, int Usuario, const QString& Tipo, const QString& Banco,
                                          const QString& TipoServicoOS, const QString& TipoVeiculo,
                                          const QString& pChassi)
{
  // The connection argument is not used: the library call is made through ChamaGeral01 and
  // identified by the session number iPvIDSessao.
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) {
    g.DLL_GravaContatoPosVenda(Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS, TipoVeiculo,
                               pChassi, iPvIDSessao);
  });
}

void TGeralCrm::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                                     const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                                     const QString& TipoVeiculo, const QString& pChassi)
{
  // Forwards to the overload whose first argument is a connection, supplying the main one.
  GravaContatoPosVenda(pPvConexao->SQLConnection(), Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco,
                       TipoServicoOS, TipoVeiculo, pChassi);
}

// Contato is not the contact that gets closed. Its CONTATO_POSVENDA column leads to the post-sale
// contact, and that one is closed, provided it passes the survey check. The statements all run on
// Conexao and nothing here commits, so when the caller has a transaction open, the closing stands
// or falls with it.
void TdmGeralServer::FechaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato,
                                          const QString& Banco, int TipoPesquisa)
{
  QVariantMap m = EmpRev(Empresa, Revenda);
  m.insert(QStringLiteral("CONTATO"), Contato);
  const auto contato = PrimeiraLinhaEm(Conexao,
                                       QStringLiteral("select CONTATO_POSVENDA from CAC_CONTATO where EMPRESA = "
                                                      ":EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"),
                                       m);
  // An unknown contact number is no error: the method ends without writing.
  if (!contato)
    return;
  const int iPosVenda = contato->at(0).toInt();
  // From here on CONTATO in the map is the post-sale contact, used by both the survey query and
  // the final update. A null link was read as 0 by toInt() and is stopped by the iPosVenda test
  // further down.
  m.insert(QStringLiteral("CONTATO"), iPosVenda);
  // A TipoPesquisa of 0 or less skips this check and closes the contact whatever its survey is.
  if (TipoPesquisa > 0) {
    // A post-sale contact of another kind of survey stays open.
    const auto agenda = PrimeiraLinhaEm(
        Conexao,
        QStringLiteral("select CCO.AGENDA_PESQUISA, CAP.TIPO_PESQUISA from CAC_CONTATO CCO left join "
                       "CAC_AGENDA_PESQUISA CAP on CAP.EMPRESA = CCO.EMPRESA and CAP.REVENDA = CCO.REVENDA and "
                       "CAP.AGENDA_PESQUISA = CCO.AGENDA_PESQUISA where CCO.EMPRESA = :EMPRESA and CCO.REVENDA = "
                       ":REVENDA and CCO.CONTATO = :CONTATO"),
        m);
    // A contact with no AGENDA_PESQUISA passes and is closed. One that has an agenda must match
    // its kind: asked for 2, an agenda of kind 3 stays open, and so does an agenda number with no
    // row of its own, since the left join then gives a null TIPO_PESQUISA.
    if (agenda && agenda->at(0).isValid() && (!agenda->at(1).isValid() || agenda->at(1).toInt() != TipoPesquisa))
      return;
  }
  if (iPosVenda <= 0)
    return;
  // The closing day comes from the database clock, not from the workstation. Only the date is
  // kept; the time read with it is dropped.
  QDate dFechamento;
  if (Banco != u"ORACLE") {
    const auto agora = PrimeiraLinhaEm(
        Conexao, QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null"), {});
    if (agora)
      dFechamento = agora->at(0).toDateTime().date();
  } else {
    // Oracle's clock is fetched as text, so the TO_CHAR mask and the Qt pattern below must
    // describe the same layout. In the Qt pattern MM is the month and mm the minutes; swapping
    // them would break the parse.
    const auto agora = PrimeiraLinhaEm(
        Conexao,
        QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from GER_DBVERSAO where VERSAO > ' '"), {});
    if (agora)
      dFechamento =
          QDateTime::fromString(agora->at(0).toString().trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss")).date();
  }
  // If no date could be read, a null is bound explicitly, so the contact still becomes 'F' but
  // without a closing date.
  m.insert(QStringLiteral("FECHAMENTO"), dFechamento.isValid() ? QVariant(dFechamento) : QVariant());
  // The update does not look at the present SITUACAO, so a contact that is already closed gets its
  // closing date written again.
  TSQLDataSet sds;
  sds.SetSQLConnection(Conexao);
  sds.SetCommandText(QStringLiteral("update CAC_CONTATO set SITUACAO = 'F', DTA_FECHAMENTO = :FECHAMENTO where "
                                    "EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"));
  for (TParam& p : sds.Params())
    p.SetValue(m.value(p.Name.toUpper()));
  sds.ExecSQL();
}

void TGeralCrm::FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa)
{
  // Runs on the main connection, and so inside a transaction that is open there.
  FechaContatoPosVenda(pPvConexao->SQLConnection(), Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

// ---- phone calls ---------------------------------------------------------------------------

void TdmGeralServer::SetaLigacaoTelefonica(int DDD, int Numero)
{
  DDDLigacaoTelefonica = DDD;
  NroLigacaoTelefonica = Numero;
}

// Closes the telephone contact that led to Contato and records the closing as a new action on it.
// Contato itself is not changed; its number only appears in the text of that action.
void TdmGeralServer::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD,
                                            qint64 Telefone, const QString& Origem)
{
  TAplicacao& apl = *pPvAplicacao;
  TdmConexao& con = *pPvConexao;
  // Cleared before the search, so the flag goes down even when no telephone contact is found and
  // the method returns early.
  AtendeLigacao = false;
  QVariantMap m = EmpRev(Empresa, Revenda);
  m.insert(QStringLiteral("CLIENTE"), Cliente);
  m.insert(QStringLiteral("TELEFONE"), Telefone);
  QString sComando = QStringLiteral("select CONTATO, FORMA_CONTATO from CAC_CONTATO where EMPRESA = :EMPRESA and "
                                    "REVENDA = :REVENDA and CLIENTE = :CLIENTE and TELEFONE_1 = :TELEFONE");
  // A DDD of 0 stands for no area code given: the contact is then matched on customer and number
  // alone.
  if (DDD != 0) {
    sComando += QStringLiteral(" and DDD_1 = :DDD");
    m.insert(QStringLiteral("DDD"), DDD);
  }
  // Descending order puts the highest contact number in row 0, and only that one is closed. Older
  // telephone contacts of the same number stay as they are.
  sComando += QStringLiteral(" and ORIGEM = 'T' order by CONTATO desc");
  const TResultadoConsulta tel = con.Consulta(sComando, m);
  if (tel.Vazio())
    return;
  const int iContatoTel = tel.Inteiro(0, QStringLiteral("CONTATO"));

  QString sDescricao;
  // Only the first letter of Origem counts. With Contato 123, an Origem beginning with O gives
  // "Aberto contato nro. 123 na oficina."; a letter other than O, P or V leaves the description
  // empty, and the action is still inserted.
  const QString sLocal = Origem.left(1) == u"O"   ? QStringLiteral(" na oficina.")
                         : Origem.left(1) == u"P" ? QStringLiteral(" em peças.")
                         : Origem.left(1) == u"V" ? QStringLiteral(" em veículos.")
                                                  : QString();
  if (!sLocal.isEmpty())
    sDescricao = QStringLiteral("Aberto contato nro. %1").arg(Contato) + sLocal;

  // The closing and its action are one change.
  const bool bPropria = !con.EmTransacao();
  if (bPropria && !con.IniciaTransacao())
    throw EDatabaseError(con.GetMensagemErro());
  try {
    QVariantMap mc = EmpRev(Empresa, Revenda);
    // This map holds the telephone contact's key only and is the base for the other two, which add
    // the values their own statements need.
    mc.insert(QStringLiteral("CONTATO"), iContatoTel);
    QVariantMap mf = mc;
    mf.insert(QStringLiteral("AGORA"), con.DataHora(false, true));
    Crm::Executa(con,
                 QStringLiteral("update CAC_CONTATO set DTA_FECHAMENTO = :AGORA, SITUACAO = 'F' where EMPRESA = "
                                ":EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"),
                 mf);
    // The next action number is the highest one of this contact plus one, for example 5 after 4.
    // It is read after the transaction has begun, next to the insert that uses it.
    const TResultadoConsulta ult = con.Consulta(
        QStringLiteral("select max(PROVIDENCIA) ULTIMA from CAC_PROVIDENCIA where EMPRESA = :EMPRESA and REVENDA = "
                       ":REVENDA and CONTATO = :CONTATO"),
        mc);
    QVariantMap mp = mc;
    mp.insert(QStringLiteral("PROVIDENCIA"), ult.Inteiro(0, QStringLiteral("ULTIMA")) + 1);
    mp.insert(QStringLiteral("USUARIO"), apl.Usuario());
    mp.insert(QStringLiteral("FORMA"), tel.Valor(0, QStringLiteral("FORMA_CONTATO")));
    // The action is dated with the processing date at midnight, whereas DTA_FECHAMENTO above takes
    // the value of DataHora, so the two can fall on different days.
    mp.insert(QStringLiteral("DATA"), QDateTime(apl.DataProcessamento(), QTime(0, 0)));
    mp.insert(QStringLiteral("DESCRICAO"), sDescricao);
    // The parameter :USUARIO occurs twice: the user who closes the contact is also entered as the
    // one it is forwarded to.
    Crm::Executa(
        con,
        QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO, "
                       "FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, "
                       "DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO) values (:EMPRESA, :REVENDA, "
                       ":CONTATO, :PROVIDENCIA, :USUARIO, :FORMA, 'F', 'R', :DATA, :DESCRICAO, 'P', :USUARIO)"),
        mp);
    // A commit that fails throws inside the try, so it takes the same rollback path as a failed
    // statement.
    if (bPropria && !con.ComitaTransacao())
      throw EDatabaseError(con.GetMensagemErro());
  } catch (...) {
    // The state is asked again because the transaction may already have ended by the time the
    // error arrives. The original exception is then passed on unchanged.
    if (bPropria && con.EmTransacao())
      con.RollbackTransacao();
    throw;
  }
}

bool TdmGeralServer::UtilizaIntegracaoCentralTelefonica()
{
  const TResultadoConsulta r = pPvConexao->Consulta(QStringLiteral("select INTEGRACAO_CENTRAL_TELEFONICA from "
                                                                   "CAC_PARAMETRO where EMPRESA = :EMPRESA and "
                                                                   "REVENDA = :REVENDA"),
                                                    EmpRev(pPvAplicacao->Empresa(), pPvAplicacao->Revenda()));
  // Only an 'S', with surrounding blanks ignored, turns the integration on; another value, or
  // none, counts as off.
  return r.Texto(0, QStringLiteral("INTEGRACAO_CENTRAL_TELEFONICA")).trimmed() == u"S";
}

// The lambdas capture this object, so it must outlive the last event of these datasets. They have
// to be attached before the datasets are opened, since a dataset opened earlier has already passed
// its AfterOpen.
void TGeralCrm::LigaHandlersCRM()
{
  Cds(QStringLiteral("cdsRealizaChamada"))->AfterPost = [this](TClientDataSet* d) { cdsRealizaChamadaAfterPost(d); };
  Cds(QStringLiteral("cdsDigitroStatus"))->AfterOpen = [this](TClientDataSet* d) { cdsDigitroStatusAfterOpen(d); };
  Cds(QStringLiteral("cdsContatosAbertos"))->AfterOpen = [this](TClientDataSet* d) { cdsContatosAbertosAfterOpen(d); };
  Cds(QStringLiteral("cdsBuscaCliente"))->AfterOpen = [this](TClientDataSet* d) { cdsBuscaClienteAfterOpen(d); };
}

void TGeralCrm::cdsRealizaChamadaAfterPost(TClientDataSet* DataSet)
{
  // The module's common handler runs on each post and comes first; the write to the customer's
  // record follows only when bPbGravaTelefoneChamada is set.
  Modulo().cdsPadraoAfterPost(DataSet);
  if (!bPbGravaTelefoneChamada)
    return;
  // The phone typed in the call window goes to the customer's numeric columns as bound values
  // (an empty one as null). A text that is no number, or a write the database refuses, is told
  // to the user and nothing is written.
  const auto numero = [DataSet](const char* sCampo, int iMaximoDigitos) {
    // The digit limit keeps the conversion within 64 bits: the longest value allowed here has 15
    // digits and a qint64 holds any number of 18. Leading zeros vanish, so "011" is stored as 11.
    const QString s = DataSet->FieldByName(QString::fromLatin1(sCampo))->AsString().trimmed();
    if (s.isEmpty())
      return QVariant();
    // Static, so the pattern is compiled once and not on each post.
    static const QRegularExpression reDigitos(QStringLiteral("^[0-9]+$"));
    if (s.size() > iMaximoDigitos || !reDigitos.match(s).hasMatch())
      throw std::invalid_argument(QStringLiteral("[%1] não é um número de telefone.").arg(s).toStdString());
    return QVariant(s.toLongLong());
  };
  // Only 'F' selects the table of natural persons; another value, even an empty one, goes to the
  // table of legal entities, whose phone columns have different names.
  const bool bFisica = DataSet->FieldByName(QStringLiteral("FISJUR"))->AsString().trimmed() == u"F";
  const QString sComando =
      bFisica ? QStringLiteral("update FAT_PESSOA_FISICA set DDD_COMERCIAL = :DDD, TELEFONE_COMERCIAL = :FONE "
                               "where CLIENTE = :CLIENTE")
              : QStringLiteral("update FAT_PESSOA_JURIDICA set DDD_LOCADOR = :DDD, TELEFONE_LOCADOR = :FONE "
                               "where CLIENTE = :CLIENTE");
  // Both numbers are converted while the argument map is being built, before Executa is entered. A
  // bad phone with a good area code therefore changes neither column.
  try {
    Crm::Executa(*pPvConexao, sComando,
                 {{QStringLiteral("DDD"), numero("DDD_PESSOA", 4)},
                  {QStringLiteral("FONE"), numero("FONE_PESSOA", 15)},
                  {QStringLiteral("CLIENTE"), DataSet->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()}});
  } catch (const std::exception& e) {
    // Matches toStdString() above, which writes UTF-8; another decoding would garble the accented
    // letters of the message.
    const QString sErro = QString::fromUtf8(e.what());
    // The log function is optional and is tested before the call. The exception ends in this
    // handler, because the post that triggered it has already taken place and is not undone; the
    // user is told instead.
    if (const auto& fGravaLogErro = Modulo().GravaLogErro)
      fGravaLogErro(pPvAplicacao->Usuario(), QStringLiteral("udmGeral"), sErro, sComando,
                    QStringLiteral("Telefone da chamada não gravado no cliente."), pPvAplicacao->Empresa(),
                    pPvAplicacao->Revenda(), QStringLiteral("N"));
    MensagemDlg(QStringLiteral("O telefone informado não foi gravado no cadastro do cliente: %1").arg(sErro), mtError,
                mbOK);
  }
}

namespace {

// A list the user browses and may scribble in: its edits are never sent to the database.
void SemLogDeAlteracoes(TClientDataSet* DataSet)
{
  // MergeChangeLog makes the edit part of the base data, so no pending change is left to apply.
  // The assignments replace handlers set earlier on the same dataset, and the call at the end
  // clears what is pending at the moment of opening.
  DataSet->AfterPost = [](TClientDataSet* d) { d->MergeChangeLog(); };
  DataSet->AfterDelete = [](TClientDataSet* d) { d->MergeChangeLog(); };
  DataSet->MergeChangeLog();
}

} // namespace

void TGeralCrm::cdsDigitroStatusAfterOpen(TClientDataSet* DataSet) { SemLogDeAlteracoes(DataSet); }

void TGeralCrm::cdsContatosAbertosAfterOpen(TClientDataSet* DataSet) { SemLogDeAlteracoes(DataSet); }

void TGeralCrm::cdsBuscaClienteAfterOpen(TClientDataSet* DataSet) { SemLogDeAlteracoes(DataSet); }

// ---- leads, attendances, rescue user and agenda ---------------------------------------------

int TdmGeralServer::BuscaStatusLeads(int Status, const QDateTime& DtaContato)
{
  // The difference is taken as an absolute value, so a contact date ahead of the clock counts the
  // same as one behind it. The division by 60000 turns milliseconds into whole minutes.
  const QDateTime dtAgora = pPvConexao->DataHora(false, true);
  const qint64 iDecorridos =
      std::abs(MilissegundosEntre(DtaContato, dtAgora)) / 60000 - NroFeriados(DtaContato, dtAgora);
  // The cast keeps the fraction of an hour: 90 minutes give 1.5, where an integer division would
  // give 1.
  const double dHoras = double(iDecorridos) / 60;
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select HORA_ALERTA_INI, HORA_ALERTA_FIM from CAC_PARAMETRO where EMPRESA = :EMPRESA and "
                     "REVENDA = :REVENDA"),
      EmpRev(pPvAplicacao->Empresa(), pPvAplicacao->Revenda()));
  // Only states 1 and 2 depend on the time elapsed. Another state is handed back as it came.
  if (Status != 1 && Status != 2)
    return Status;
  // Both limits are inclusive. With limits of 2 and 8 hours, 1.5 hours give 1, exactly 8 give 2
  // and 8.5 give 3. The incoming state plays no further part, so a 2 can also return to 1.
  if (dHoras <= r.Real(0, QStringLiteral("HORA_ALERTA_INI")))
    return 1;
  if (dHoras <= r.Real(0, QStringLiteral("HORA_ALERTA_FIM")))
    return 2;
  return 3;
}

// The contact numbers are appended to contatos, which is not cleared first. Text already in it
// should end in a separator, or the first number is joined to it. The return value speaks for this
// query alone, whatever contatos held before.
bool TdmGeralServer::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo,
                                             QString& contatos, int Cliente)
{
  QVariantMap m = EmpRev(Empresa, Revenda);
  m.insert(QStringLiteral("TIPO"), Tipo);
  m.insert(QStringLiteral("VENDEDOR"), Vendedor);
  m.insert(QStringLiteral("DATA"), pPvAplicacao->DataProcessamento());
  QString sComando = QStringLiteral("select ATE.CONTATO from OFI_ATENDIMENTO ATE where ATE.EMPRESA = :EMPRESA and "
                                    "ATE.REVENDA = :REVENDA and ATE.ORIGEM = :TIPO and ATE.SITUACAO in (0, 1) and "
                                    "ATE.VENDEDOR = :VENDEDOR");
  // A customer of 0 or less means no filter by customer.
  if (Cliente > 0) {
    sComando += QStringLiteral(" and ATE.CLIENTE_EMISSAO_NF = :CLIENTE");
    m.insert(QStringLiteral("CLIENTE"), Cliente);
  }
  // What counts is an attendance whose validity ended before the processing date and for which no
  // service order exists with the same company, branch and contact. One that expires on the
  // processing date itself is left out.
  sComando += QStringLiteral(" and ATE.DTA_VALIDADE < :DATA and not exists (select 1 from OFI_ORDEM_SERVICO OS where "
                             "OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and OS.CONTATO = ATE.CONTATO) "
                             "order by ATE.CONTATO");
  const TResultadoConsulta r = pPvConexao->Consulta(sComando, m);
  for (qsizetype i = 0; i < r.Quantidade(); ++i)
    contatos += r.Texto(i, QStringLiteral("CONTATO")) + QStringLiteral(", ");
  // For contacts 12 and 15 the loop leaves "12, 15, ". The blank at the end has to go first, so
  // that the comma is the outermost character when TiraVirgulasExtremas runs.
  contatos = TiraVirgulasExtremas(contatos.trimmed());
  return !r.Vazio();
}

int TdmGeralServer::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
{
  return BuscaUsuarioResgateCRM(iPfEmpresa, iPfRevenda, iPfUsuario);
}

// Results go to the application object first and are then copied from there into the output
// arguments. The four day counts are the exception: they are returned directly from OFI_PARAMETRO.
void TdmGeralServer::AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                                        int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados,
                                        QDateTime& pDataLembrar, QDateTime& pDataPreAgendado,
                                        QDateTime& pDataToleranciaPre, QDateTime& pDataToleranciaLem,
                                        TDBXCallback* cbPfMensagem)
{
  TAplicacao& apl = *pPvAplicacao;
  TdmConexao& con = *pPvConexao;
  const QVariantMap mEmpRev = EmpRev(apl.Empresa(), apl.Revenda());
  // FABRICANTE is wanted only where the branch has OS_GARANTIA_FABRICA set to 'S', so the
  // condition is part of the query.
  const TResultadoConsulta fab = con.Consulta(QStringLiteral("select FABRICANTE from OFI_PARAMETRO where EMPRESA = "
                                                             ":EMPRESA and REVENDA = :REVENDA and OS_GARANTIA_FABRICA "
                                                             "= 'S'"),
                                              mEmpRev);
  apl.SetClienteOSGarantiaFabrica(fab.Inteiro(0, QStringLiteral("FABRICANTE")));
  const TResultadoConsulta par = con.Consulta(
      QStringLiteral("select AGENDA_DIAS_LEMBRAR, AGENDA_DIAS_PREAGENDA, AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM "
                     "from OFI_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      mEmpRev);
  iDiasLembrar = par.Inteiro(0, QStringLiteral("AGENDA_DIAS_LEMBRAR"));
  iDiasPreAgendado = par.Inteiro(0, QStringLiteral("AGENDA_DIAS_PREAGENDA"));
  iDiasToleranciaPre = par.Inteiro(0, QStringLiteral("AGENDA_DIAS_TOLER_PRE"));
  iDiasToleranciaLem = par.Inteiro(0, QStringLiteral("AGENDA_DIAS_TOLER_LEM"));

  // Only calendar days of type 'N' after the processing date are read. The ascending order is
  // essential, since EnesimoDia counts by position in this list.
  QVariantMap m = mEmpRev;
  m.insert(QStringLiteral("DATA"), apl.DataProcessamento());
  const TResultadoConsulta dias = con.Consulta(
      QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = :EMPRESA and REVENDA = :REVENDA and "
                     "DTA_CALENDARIO > :DATA and TIPO_DA_DATA = 'N' order by DTA_CALENDARIO"),
      m);
  QList<QDate> lDias;
  for (qsizetype i = 0; i < dias.Quantidade(); ++i)
    lDias << dias.DataHora(i, QStringLiteral("DTA_CALENDARIO")).date();
  // Fewer than 15 days ahead means the calendar is too short to count on. The caller's
  // pBuscarDados is then set to false, which skips the date calculation below and also tells the
  // caller so. The message is sent only when a callback was given.
  if (lDias.size() < 15) {
    if (cbPfMensagem)
      cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtInformation#$#O calendário para o próximo mês não está "
                                                      "cadastrado.\rAcesse o menu: Configuração > Cadastros > "
                                                      "Calendário, e inclua os dados solicitados.")));
    pBuscarDados = false;
  }
  if (pBuscarDados) {
    // Each date counts from the first working day; a count of 0 or less repeats the one before
    // (the first takes the workstation's date and time).
    const QDateTime dLembrar = iDiasLembrar > 0 ? EnesimoDia(lDias, iDiasLembrar) : QDateTime::currentDateTime();
    // With counts of 3, 0, 5 and 0 the four dates are the 3rd day, the 3rd again, the 5th and the
    // 5th again. Each fallback uses the date just before it, so these lines have to stay in this
    // order.
    const QDateTime dPre = iDiasPreAgendado > 0 ? EnesimoDia(lDias, iDiasPreAgendado) : dLembrar;
    const QDateTime dTolPre = iDiasToleranciaPre > 0 ? EnesimoDia(lDias, iDiasToleranciaPre) : dPre;
    const QDateTime dTolLem = iDiasToleranciaLem > 0 ? EnesimoDia(lDias, iDiasToleranciaLem) : dTolPre;
    apl.SetDataLembrar(dLembrar);
    apl.SetDataPreAgendado(dPre);
    apl.SetDataToleranciaPre(dTolPre);
    apl.SetDataToleranciaLem(dTolLem);
  }
  // Reading back from the application object means that, when the calculation was skipped, the
  // caller receives the dates already held there.
  pClienteOSGarantiaFabrica = apl.ClienteOSGarantiaFabrica();
  pDataLembrar = apl.DataLembrar();
  pDataPreAgendado = apl.DataPreAgendado();
  pDataToleranciaPre = apl.DataToleranciaPre();
  pDataToleranciaLem = apl.DataToleranciaLem();
}
