/*
 * Sets up and opens the application's database connection and runs queries over it through client
 * datasets. AtribuiConexao fills in the driver's parameters and then has the server half created
 * and the datasets linked to it, so it comes before the queries. DataHora and Consulta let a
 * database error out, while methods such as AbreConexao, ConsultaTolerante and AbreConsulta keep
 * its text with SetMensagemErro and report failure in their result. AbreConsulta hands out
 * in-memory datasets that, when given a table, write each post and delete back to the database at
 * once through ApplyUpdatesMem.
 */
#include "db/Conexao.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/Processo.h"
#include "db/ReconcileError.h"
#include "platform/Utilitarios.h"

#include <QPointer>
#include <QSettings>

// The constructor does not set this pointer; the destructor clears it when it still points to the
// module being destroyed.
TdmConexao* dmConexao = nullptr;

// Each member is passed as the default of its own key, so a key absent from the settings leaves
// the value the structure was built with.
TCredenciaisFirebird CredenciaisFirebird(const QSettings& Configuracao)
{
  TCredenciaisFirebird c;
  c.sUsuario = Configuracao.value(QStringLiteral("BancoDados/UsuarioFirebird"), c.sUsuario).toString();
  c.sSenhaPadrao = Configuracao.value(QStringLiteral("BancoDados/SenhaFirebirdPadrao"), c.sSenhaPadrao).toString();
  c.sSenha = Configuracao.value(QStringLiteral("BancoDados/SenhaFirebird"), c.sSenha).toString();
  return c;
}

TCredenciaisFirebird CredenciaisFirebird()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return CredenciaisFirebird(Configuracao);
}

// The hours are added before the date is replaced, so with both adjustments only the time of day
// survives from the clock. With iHorasDif 2, 23:30 on the 10th becomes 01:30 on the 11th; if
// DataBanco is false the result is then 01:30 on dProcessamento, and the day carried over is
// dropped. An invalid clock counts as midnight of DataZero.
QDateTime AjustaDataHora(const QDateTime& dtRelogio, bool DataBanco, bool FusoHorario, int iHorasDif,
                         const QDate& dProcessamento)
{
  QDateTime dt = dtRelogio.isValid() ? dtRelogio : QDateTime(Utilitarios::DataZero(), QTime(0, 0));
  if (FusoHorario) {
    // Hours on the clock's date and time as written: through the machine's zone a change of
    // summer time in between would add or take one more.
    const QDateTime dtSomado = QDateTime(dt.date(), dt.time(), Qt::UTC).addSecs(qint64(iHorasDif) * 60 * 60);
    dt = DataHoraLocal(dtSomado.date(), dtSomado.time());
  }
  if (!DataBanco)
    dt = DataHoraLocal(dProcessamento, dt.time());
  return dt;
}

QString MensagemErroConexao(const QString& sMotivo)
{
  QString s = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
  if (!sMotivo.trimmed().isEmpty())
    s += u'\n' + sMotivo.trimmed();
  return s;
}

// The server half is not created here but in CriaServidor; until then error messages go to
// sPvMensagemSemServidor. The module offers itself to the application for queries as the last
// step, when the datasets that Consulta and ConsultaTolerante use already exist.
TdmConexao::TdmConexao(TAplicacao& apl, QObject* pOwner)
    : TDataModule(pOwner), credFirebird(CredenciaisFirebird()), pPvAplicacao(&apl)
{
  setObjectName(QStringLiteral("dmConexao"));
  pPvSQLConnection = new TSQLConnection(this);
  pPvSQLConnection->setObjectName(QStringLiteral("SQLConnection"));
  pPvSQLConnection->AfterConnect = [this](TSQLConnection* c) { SQLConnectionAfterConnect(c); };
  cdsConsulta = NovoCds(QStringLiteral("cdsConsulta"));
  cdsAux = NovoCds(QStringLiteral("cdsAux"));
  sdsTransacao = new TSQLDataSetTrov(this);
  sdsTransacao->SetName(QStringLiteral("sdsTransacao"));
  cdsTransacao = NovoCds(QStringLiteral("cdsTransacao"));
  cdsServidores = NovoCds(QStringLiteral("cdsServidores"));
  SQLMonitor1 = new TMonitorSQL(this);
  SQLMonitor1->setObjectName(QStringLiteral("SQLMonitor1"));
  SQLMonitor1->OnLogTrace = [this](TMonitorSQL* m) { SQLMonitor1LogTrace(m); };
  MonitorMemoria = new TMonitorMemoria(this);
  apl.DefineConsultaBanco(this);
}

TdmConexao::~TdmConexao()
{
  // The server half goes first: it closes its statements on the connection still open.
  pPvServidor.reset();
  // Another module may have been installed for the application's queries since; that one must
  // stay.
  if (pPvAplicacao->ConsultaBancoInstalada() == this)
    pPvAplicacao->DefineConsultaBanco(nullptr);
  if (dmConexao == this)
    dmConexao = nullptr;
}

TClientDataSet* TdmConexao::NovoCds(const QString& sNome)
{
  auto* cds = new TClientDataSet(this);
  cds->SetName(sNome);
  return cds;
}

// ---------------------------------------------------------------- set-up

void TdmConexao::AtribuiConexao()
{
  // Parameters are filled in only while the connection is closed, so calling this on an open one
  // changes nothing. The database type is compared exactly, in capitals, after the blanks around
  // it are trimmed; a type with no branch here leaves the driver and parameters as they were, and
  // the server half is still created.
  TSQLConnection* c = pPvSQLConnection;
  if (c->Connected())
    return;
  c->LoadParamsOnConnect = false;
  c->LoginPrompt = false;
  TAplicacao& apl = *pPvAplicacao;
  apl.SetBancoDados(apl.BancoDados().trimmed());
  const QString sTipo = apl.BancoDados();
  const QString sDriver = apl.DriverBanco();
  auto define = [c](const char* pDriver, const char* pConexao, const char* pFuncao, const char* pBiblioteca,
                    const char* pCliente) {
    c->DriverName = QString::fromLatin1(pDriver);
    c->ConnectionName = QString::fromLatin1(pConexao);
    c->GetDriverFunc = QString::fromLatin1(pFuncao);
    c->LibraryName = QString::fromLatin1(pBiblioteca);
    c->VendorLib = QString::fromLatin1(pCliente);
    // Emptied on each set-up, as the lines that follow append; otherwise a second attempt to
    // connect would add its parameters after those of the first.
    c->Params.clear();
  };
  if (sTipo == QLatin1String("ORACLE")) {
    if (sDriver == QLatin1String("dbexpoda40.dll"))
      define("DevartOracle", "Devart Oracle", "getSQLDriverORA", "dbexpoda40.dll", "oci.dll");
    else
      define("ORACLE", "ORACLE", "getSQLDriverORACLE", "dbxora.dll", "OCI.DLL");
    c->Params << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
              << QStringLiteral("Oracle TransIsolation=ReadCommited") << QStringLiteral("DataBase=") + apl.DataBase()
              << QStringLiteral("User_Name=") + apl.UsuarioOracle() << QStringLiteral("Password=") + apl.SenhadoBanco()
              << QStringLiteral("UseUnicode=True") << QStringLiteral("CharLength=1")
              << QStringLiteral("TrimFixedChar=True");
  } else if (sTipo == QLatin1String("INTERBASE")) {
    define("Firebird", "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll", "fbclient.dll");
    // The user name is the same in both cases; UsuarioPadraoFirebird only chooses which of the two
    // passwords goes with it. The constructor loads credFirebird from the settings.
    c->Params << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
              << QStringLiteral("CommitRetain=False") << QStringLiteral("LocaleCode=0000")
              << QStringLiteral("RoleName=RoleName") << QStringLiteral("IsolationLevel=ReadCommited")
              << QStringLiteral("WaitOnLocks=True") << QStringLiteral("SQLDialect=3")
              << QStringLiteral("VendorLib=fbclient.dll") << QStringLiteral("DataBase=") + apl.DataBase()
              << QStringLiteral("User_Name=") + credFirebird.sUsuario
              << QStringLiteral("Password=") +
                     (apl.UsuarioPadraoFirebird() ? credFirebird.sSenhaPadrao : credFirebird.sSenha);
  } else if (sTipo == QLatin1String("DB2")) {
    define("DB2", "DB2", "getSQLDriverDB2", "dbexpdb2.dll", "db2cli.DLL");
    c->Params << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1") << QStringLiteral("LocaleCode=0000")
              << QStringLiteral("DB2 TransIsolation=ReadCommited") << QStringLiteral("DataBase=") + apl.DataBase()
              << QStringLiteral("User_Name=ZEP") << QStringLiteral("Password=") + apl.SenhadoBanco();
  } else if (sTipo == QLatin1String("SQLSERVER")) {
    if (sDriver == QLatin1String("dbexpsda40.dll"))
      define("DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll", "sqloledb.dll");
    else
      define("MSSQL", "MSSQLConnection", "getSQLDriverMSSQL", "dbxmss.dll", "sqlncli10.dll");
    const QString sBanco = apl.DataBase();
    // Only the first colon separates host from database: "SRV:NOTAS" gives HostName=SRV and
    // DataBase=NOTAS. Without a colon the host is left empty and the whole text is the database.
    const qsizetype iDoisPontos = sBanco.indexOf(QLatin1Char(':'));
    c->Params << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
              << QStringLiteral("HostName=") + (iDoisPontos < 0 ? QString() : sBanco.left(iDoisPontos))
              << QStringLiteral("DataBase=") + (iDoisPontos < 0 ? sBanco : sBanco.mid(iDoisPontos + 1));
    if (!apl.Espelhado().isEmpty())
      c->Params << QStringLiteral("Custom String=FailoverPartner=") + apl.Espelhado();
    c->Params << QStringLiteral("User_Name=ZEP") << QStringLiteral("Password=") + apl.SenhadoBanco()
              << QStringLiteral("ErrorResourceFile=") << QStringLiteral("LocaleCode=0000")
              << QStringLiteral("MSSQL TransIsolation=ReadCommited") << QStringLiteral("OS Authentication=False");
  }
  CriaServidor();
}

void TdmConexao::CriaServidor()
{
  // The server half is created once and owned by this module, with dmConexaoServer merely pointing
  // to it. The linking below is repeated on every call.
  if (!pPvServidor) {
    pPvServidor = std::make_unique<TdmConexaoServer>(this, *pPvAplicacao);
    dmConexaoServer = pPvServidor.get();
  }
  LigaDataSets(this, pPvServidor.get(), pPvSQLConnection);
}

void TdmConexao::cdsPadraoBeforeOpen(TClientDataSet* DataSet) { ReligaProvider(DataSet, pPvServidor.get()); }

bool TdmConexao::AbreConexao()
{
  // The opening runs the thread's loop: whatever it runs may end this module, of which nothing is
  // touched then; its error, with nowhere to be kept, goes to the caller.
  const QPointer<TdmConexao> pVivo(this);
  // An EDatabaseError from the set-up or the opening becomes false, with its text left for
  // GetMensagemErro; any other exception goes through to the caller.
  try {
    AtribuiConexao();
    pPvSQLConnection->Open();
    return true;
  } catch (const EDatabaseError& e) {
    if (!pVivo)
      throw;
    SetMensagemErro(e.Mensagem());
    return false;
  }
}

void TdmConexao::SQLConnectionAfterConnect(TSQLConnection*)
{
  LiberaMemoria();
  // SET LANGUAGE lasts for the session, so it is sent again after every connect. It governs how
  // SQL Server reads date texts: under Brazilian, 03/04 is the 3rd of April.
  if (pPvAplicacao->BancoDados() == QLatin1String("SQLSERVER"))
    ExecutaDML(QStringLiteral("SET LANGUAGE 'Brazilian'"), false);
}

QString TdmConexao::GetMensagemErro() const
{
  // The message lives in the server half once that exists, and in this module's own string before.
  return pPvServidor ? pPvServidor->GetMensagemErro() : sPvMensagemSemServidor;
}

void TdmConexao::SetMensagemErro(const QString& sPfMensagemErro)
{
  if (pPvServidor)
    pPvServidor->SetMensagemErro(sPfMensagemErro);
  else
    sPvMensagemSemServidor = sPfMensagemErro;
}

void TdmConexao::TratarTransacao(const QString& PTipo, bool PEmTransacao)
{
  // With PEmTransacao true the transaction belongs to an outer caller, who begins and ends it, so
  // nothing is done here. Otherwise "I" begins, "C" commits and "R" rolls back; any other text is
  // ignored.
  if (PEmTransacao)
    return;
  if (PTipo == QLatin1String("I"))
    IniciaTransacao();
  else if (PTipo == QLatin1String("C"))
    ComitaTransacao();
  else if (PTipo == QLatin1String("R"))
    RollbackTransacao();
}

// ---------------------------------------------------------------- database clock

QDateTime TdmConexao::DataHora(bool DataBanco, bool FusoHorario)
{
  const TAplicacao& apl = *pPvAplicacao;
  const TDialetoBanco* pDialeto = nullptr;
  try {
    pDialeto = &TDialetoBanco::DoTipo(apl.BancoDados());
  } catch (const std::invalid_argument& e) {
    // Turned into EDatabaseError so that an unknown database type reaches callers as the same kind
    // of failure as a query that fails.
    throw EDatabaseError(QString::fromUtf8(e.what()));
  }
  // DataHora, ConsultaTolerante and AbreConsulta share cdsConsulta, so each closes it before
  // giving it another command.
  cdsConsulta->Close();
  cdsConsulta->SetCommandText(pDialeto->ComandoDataHora());
  cdsConsulta->Open();
  QDateTime dt;
  // Without a row dt stays invalid, and AjustaDataHora starts from DataZero instead of raising.
  if (cdsConsulta->FieldCount() > 0 && !cdsConsulta->IsEmpty()) {
    TField* f = cdsConsulta->Fields(0);
    if (pDialeto->DataHoraEmTexto()) {
      // Some dialects answer the clock as text, day first. A text that does not parse raises here;
      // passed on as invalid, it would turn silently into DataZero.
      dt = LeDataHoraFormato(f->AsString().trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
      if (!dt.isValid())
        throw EDatabaseError(QStringLiteral("'%1' não é uma data e hora válida.").arg(f->AsString()));
    } else {
      dt = f->AsDateTime();
    }
  }
  return AjustaDataHora(dt, DataBanco, FusoHorario, apl.QtdHorasDifServidor(), apl.DataProcessamento());
}

// ---------------------------------------------------------------- queries of the application object

namespace {

// Runs the query on the dataset with its parameters and hands the rows over; the dataset ends closed.
TResultadoConsulta LeConsulta(TClientDataSet* cds, const QString& sSQL, const QVariantMap& lParametros)
{
  // The command comes before FetchParams, which builds the parameter list from it, and the values
  // are then set by name. The old list is cleared first so that nothing of the previous query
  // remains.
  cds->Close();
  cds->SetCommandText(sSQL);
  cds->Params().Clear();
  cds->FetchParams();
  for (auto it = lParametros.cbegin(); it != lParametros.cend(); ++it)
    cds->Params().ParamByName(it.key()).SetValue(it.value());
  TResultadoConsulta Resultado;
  try {
    cds->Open();
  } catch (...) {
    // The dataset is shared, so the values are dropped on failure too and do not linger until the
    // next query.
    cds->Params().Clear();
    throw;
  }
  // Engines differ in the case they give column names in; capitals let callers look them up by one
  // spelling.
  for (int i = 0; i < cds->FieldCount(); ++i)
    Resultado.Campos.append(cds->Fields(i)->FieldName().toUpper());
  for (cds->First(); !cds->Eof(); cds->Next()) {
    QVariantList lLinha;
    for (int i = 0; i < cds->FieldCount(); ++i)
      lLinha.append(cds->Fields(i)->Value());
    Resultado.Linhas.append(lLinha);
  }
  cds->Close();
  cds->Params().Clear();
  return Resultado;
}

} // namespace

TResultadoConsulta TdmConexao::Consulta(const QString& sSQL, const QVariantMap& lParametros)
{
  // Runs on cdsAux, apart from the cdsConsulta of the tolerant variant, and lets a database error
  // reach the caller.
  return LeConsulta(cdsAux, sSQL, lParametros);
}

TResultadoConsulta TdmConexao::ConsultaTolerante(const QString& sSQL, const QVariantMap& lParametros)
{
  try {
    return LeConsulta(cdsConsulta, sSQL, lParametros);
  } catch (const EDatabaseError& e) {
    // The failure is reported twice, in GetMensagemErro and in sErro; the result then has no
    // fields and no rows, so a caller must look at sErro to tell it from an empty answer.
    SetMensagemErro(e.Mensagem());
    TResultadoConsulta Resultado;
    Resultado.sErro = e.Mensagem();
    return Resultado;
  }
}

// ---------------------------------------------------------------- in-memory datasets

bool TdmConexao::AbreConsulta(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                              const QString& pChave)
{
  // The query runs on cdsConsulta and its rows go to a new dataset created with this module as
  // owner. PfcdsTemp is assigned only after the query has opened, so on false it still holds what
  // the caller put there; on success the old pointer is overwritten without being freed.
  try {
    if (!pChave.isEmpty())
      Srv()->SetChaveSdsConsulta(pChave);
    cdsConsulta->Close();
    cdsConsulta->SetCommandText(sPfComando);
    cdsConsulta->Open();
  } catch (const EDatabaseError& e) {
    cdsConsulta->Close();
    // The key list serves this query only.
    Srv()->SetChaveSdsConsulta(QString());
    SetMensagemErro(e.Mensagem());
    return false;
  }
  auto* cds = new TClientDataSet(this);
  PfcdsTemp = cds;
  cds->OnReconcileError = [this](TClientDataSet* d, TUpdateKind k, const EReconcileError& e, auto* pCorrigidos) {
    return cdsPadraoReconcileError(d, k, e, pCorrigidos);
  };
  cds->AfterCancel = [this](TClientDataSet* d) { cdsPadraoAfterCancel(d); };
  // Without a table the dataset gets no post or delete handler, and edits stay in memory.
  if (!pTabela.isEmpty()) {
    cds->AfterPost = [this](TClientDataSet* d) { cdsMemAfterPost(d); };
    cds->AfterDelete = [this](TClientDataSet* d) { cdsMemAfterDelete(d); };
    // The aggregates serve as a plain list of names: the table at position 0, the key at position
    // 1. cdsMemAfterPost and cdsMemAfterDelete read them by position, so the table must be added
    // before the key.
    cds->Aggregates().Add(pTabela);
  }
  if (!pChave.isEmpty())
    cds->Aggregates().Add(pChave);
  cds->SetData(cdsConsulta->ExtraiDados());
  return true;
}

bool TdmConexao::RetornaDataset(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                                const QString& pChave)
{
  if (AbreConsulta(PfcdsTemp, sPfComando, pTabela, pChave))
    return true;
  // Only an error whose text contains "OPEN DATASET", in any case, is worth a second try, made
  // after closing both the server's sdsConsulta and cdsConsulta. The second result is final.
  if (!GetMensagemErro().toUpper().contains(QLatin1String("OPEN DATASET")))
    return false;
  if (!pChave.isEmpty())
    Srv()->SetChaveSdsConsulta(pChave);
  FechaSds(QStringLiteral("sdsConsulta"));
  cdsConsulta->Close();
  return AbreConsulta(PfcdsTemp, sPfComando, pTabela, pChave);
}

bool TdmConexao::ApplyUpdatesMem(TClientDataSet* pCds, const QString& pTabela, int pMaxErro, const QString& pChave)
{
  // Nothing to write counts as success, without calling the server.
  if (pCds->ChangeCount() == 0)
    return true;
  // The same delta serves the server call and the reconciliation, so that the errors returned are
  // matched to the changes that were sent.
  const TDelta delta = pCds->Delta();
  TResultadoAplicacao resultado;
  if (Srv()->ApplyUpdatesMem(delta, pTabela, pMaxErro, pChave, &resultado)) {
    // Merging makes the written values the new starting point; left in the log, these changes
    // would be sent again on the next post.
    pCds->MergeChangeLog();
    return true;
  }
  // Rejected: the change log stays; each rejected change goes through the dataset's
  // reconcile-error handler.
  if (!resultado.vErros.empty()) {
    resultado.bDesfeito = true;
    pCds->Reconcile(delta, resultado);
  }
  return false;
}

void TdmConexao::cdsPadraoAfterCancel(TClientDataSet* DataSet) { PadraoAfterCancel(DataSet); }

void TdmConexao::cdsMemAfterPost(TClientDataSet* DataSet)
{
  // Each post is written at once. On a rejection the row goes back into edit mode, so its values
  // can be corrected and posted again.
  const TAggregates& agregados = DataSet->Aggregates();
  if (!ApplyUpdatesMem(DataSet, agregados.Nome(0), 0, agregados.Nome(1)))
    DataSet->Edit();
}

void TdmConexao::cdsMemAfterDelete(TClientDataSet* DataSet)
{
  // A deleted row cannot be put back into edit mode as after a post, so a rejection drops the
  // pending changes, which brings the row back.
  const TAggregates& agregados = DataSet->Aggregates();
  if (!ApplyUpdatesMem(DataSet, agregados.Nome(0), 0, agregados.Nome(1)))
    DataSet->CancelUpdates();
}

TReconcileAction TdmConexao::cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                     const EReconcileError& E,
                                                     std::vector<std::pair<int, QVariant>>* pCorrigidos)
{
  return TrataErroReconciliacao(DataSet, UpdateKind, E, pCorrigidos);
}

void TdmConexao::cdsPadraoAfterPost(TClientDataSet* DataSet) { PadraoAfterPost(DataSet); }

bool TdmConexao::PovoaColunaDataset(TClientDataSet* pCds, const QString& pColuna, const QString& pSQL,
                                    const QString& pSeparador)
{
  // For each row of pCds, pSQL is run with parameters taken from the row's fields of the same
  // names, and the first column of its answer is joined into pColuna: rows A, B and C with
  // separator "; " give "A; B; C", and no rows give an empty text. If a later row fails, those
  // already posted keep their new text.
  try {
    TClientDataSet cdsAuxiliar(this);
    TDataSetProvider* dsp = Srv()->Dsp(QStringLiteral("dspExecutaDMLParamDS"));
    cdsAuxiliar.SetCommandText(pSQL);
    cdsAuxiliar.FetchParams();
    TField* fColuna = pCds->FieldByName(pColuna);
    for (pCds->First(); !pCds->Eof(); pCds->Next()) {
      cdsAuxiliar.SetProvider(dsp);
      for (TParam& p : cdsAuxiliar.Params())
        p.SetValue(pCds->FieldByName(p.Name)->Value());
      cdsAuxiliar.Open();
      QString sTexto;
      for (int i = 0; i < cdsAuxiliar.RecordCount(); ++i) {
        if (i > 0)
          sTexto += pSeparador;
        sTexto += ValorComoTexto(cdsAuxiliar.Valor(i, 0));
      }
      pCds->Edit();
      fColuna->SetAsString(sTexto);
      // On a dataset that AbreConsulta opened with a table, this also runs cdsMemAfterPost, which
      // writes the row to the database.
      pCds->Post();
      cdsAuxiliar.Close();
    }
    return true;
  } catch (const EDatabaseError& e) {
    SetMensagemErro(e.Mensagem());
    return false;
  }
}

QString TdmConexao::BuscaChavePrimaria(const QString& sTabela)
{
  // A database error is answered with an empty text, so the caller needs no handler of its own for
  // it.
  try {
    return Srv()->BuscaChavePrimaria(sTabela);
  } catch (const EDatabaseError&) {
    return QString();
  }
}
