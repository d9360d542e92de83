/*
 * Runs the application's SQL on one shared connection and turns database errors into return values
 * plus a kept error text. The constructor builds named datasets and providers from a table, and
 * SetaConexao then binds them to the connection the owner holds; later code finds them by name.
 * Failures of the value queries and of ExecutaDML pass through GravaLogErro, which prefers a
 * second, cloned connection so that the row outlives a rollback. Key lists and table names reach
 * the provider handlers through members that are set just before a dataset opens and cleared after
 * use.
 */
#include "db/ConexaoServer.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "app/Texto.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "db/ParametrosNoTexto.h"

#include <QSqlError>

TdmConexaoServer* dmConexaoServer = nullptr;

namespace {

// SQL datasets of the server half and their providers (a provider-less dataset has none). A
// provider takes the client's command text unless its dataset's text is fixed.
struct TDefinicaoSds
{
  const char* pSds;
  const char* pDsp;
  const char* pComando;
  TUpdateMode eModo;
  // When true the provider refuses command text from its client, so the statement in pComando is
  // the one that runs and the client can only supply parameters.
  bool bTextoFixo = false;
};

// The constructor and the methods below look these entries up by literal name and use the result
// without a null check, so renaming an entry means changing each of those literals too. A null
// pDsp makes a dataset that is run directly, and a null pComando one whose text arrives later.
const TDefinicaoSds aDataSets[] = {
    {"sdsSelRegistro", "dspSelRegistro", nullptr, upWhereAll},
    {"sdsEditSelRegistro", "dspEditSelRegistro", nullptr, upWhereAll},
    {"sdsBuscaUmRegistro", "dspBuscaUmRegistro", nullptr, upWhereAll},
    {"sdsBuscaInativo", "dspBuscaInativo", nullptr, upWhereAll},
    {"sdsTipoTela", "dspTipoTela", nullptr, upWhereAll},
    {"sdsAux", "dspAux", "select EMPRESA from GER_EMPRESA where EMPRESA = 0", upWhereAll},
    {"sdsDBGridZEP", "dspDBGridZEP", nullptr, upWhereAll},
    {"sdsDBGridPanelZEP", "dspDBGridPanelZEP", nullptr, upWhereAll},
    {"sdsConfigGrade", "dspConfigGrade", nullptr, upWhereAll},
    {"sdsConfigGradeAux", "dspConfigGradeAux", nullptr, upWhereAll},
    {"sdsConsulta", "dspConsulta", nullptr, upWhereAll},
    {"sdsFileTextCam", "dspFileTextCam", nullptr, upWhereAll},
    {"sdsFileTextReg", "dspFileTextReg", "select * from GER_REGISTRO_CAPA where PROCESSO = :Processo", upWhereAll,
     true},
    {"sdsExecutaDMLParamDS", "dspExecutaDMLParamDS", nullptr, upWhereAll},
    {"sdsTransacao", "dspTransacao", nullptr, upWhereAll},
    {"sdsGravaRegistro", "dspGravaRegistro", nullptr, upWhereAll},
    {"sdsAgenda", "dspAgenda", "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu", upWhereKeyOnly, true},
    {"sdsAgendaProc", "dspAgendaProc",
     "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA", upWhereKeyOnly,
     true},
    {"sdsEmailSMS", "dspEmailSMS", nullptr, upWhereKeyOnly},
    {"sdsRevendaAtual", "dspRevendaAtual", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda",
     upWhereAll, true},
    {"sdsAux1", "dspAux1", nullptr, upWhereAll},
    {"sdsExecutaSQL", nullptr, nullptr, upWhereAll},
    {"sdsExecutaDML", nullptr, nullptr, upWhereAll},
    {"sdsConsultaLoc", nullptr, nullptr, upWhereAll},
    {"sdsConsultaExt", nullptr, nullptr, upWhereAll},
};

// Marks a column as written, used to locate the row, and part of the key. Under upWhereKeyOnly the
// key columns are what locates a row, so a dataset in that mode needs them marked after opening.
constexpr TProviderFlags pfChave = pfInUpdate | pfInWhere | pfInKey;

} // namespace

// Builds the datasets first, then hooks the handlers that differ from the common ones, and binds
// everything to the connection last, because SetaConexao walks the children that exist at that
// moment.
TdmConexaoServer::TdmConexaoServer(TdmConexao* pOwner, TAplicacao& apl) : TDataModule(pOwner)
{
  setObjectName(QStringLiteral("dmConexaoServer"));
  for (const TDefinicaoSds& d : aDataSets) {
    TSQLDataSet* sds = NovaSds(QString::fromLatin1(d.pSds), d.pComando ? QString::fromLatin1(d.pComando) : QString());
    if (!d.pDsp)
      continue;
    auto* dsp = new TDataSetProvider(QString::fromLatin1(d.pDsp), sds, this);
    dsp->AllowCommandText = !d.bTextoFixo;
    dsp->UpdateMode = d.eModo;
  }
  Sds(QStringLiteral("sdsConsulta"))->AfterOpen = [this](TSQLDataSet* ds) { sdsConsultaAfterOpen(ds); };
  Sds(QStringLiteral("sdsAgenda"))->AfterOpen = [this](TSQLDataSet* ds) { sdsAgendaAfterOpen(ds); };
  Sds(QStringLiteral("sdsAgendaProc"))->AfterOpen = [this](TSQLDataSet* ds) { sdsAgendaAfterOpen(ds); };
  // Supplies the table name for dspGravaRegistro from sPvTabela, which ApplyUpdatesMem fills
  // before it applies a packet.
  Dsp(QStringLiteral("dspGravaRegistro"))->OnGetTableName = [this](TDataSetProvider* p, TSQLDataSet* ds, QString& s) {
    dspGravaRegistroGetTableName(p, ds, s);
  };
  Dsp(QStringLiteral("dspExecutaDMLParamDS"))->AfterExecute = [this](TDataSetProvider* p) {
    dspExecutaDMLParamDSAfterExecute(p);
  };

  cdsAux1 = new TClientDataSet(this);
  cdsAux1->SetName(QStringLiteral("cdsAux1"));
  cdsAux1->SetProvider(Dsp(QStringLiteral("dspAux1")));
  cdsAux1->AfterPost = [this](TClientDataSet* ds) { cdsPadraoAfterPost(ds); };
  cdsAux1->AfterDelete = [this](TClientDataSet* ds) { cdsPadraoAfterDelete(ds); };
  cdsAux1->AfterCancel = [this](TClientDataSet* ds) { cdsPadraoAfterCancel(ds); };
  // A rejected row keeps its change; its reason becomes the kept error text.
  cdsAux1->OnReconcileError = [this](TClientDataSet*, TUpdateKind, const EReconcileError& e, auto*) {
    sPvMensagemErro = e.sMensagem;
    return raSkip;
  };

  // Must come after the hooks above and before the sessions start: it sets pPvConexao and resets
  // the session fields.
  SetaConexao(apl);
  IniciaSessoes();
}

TdmConexaoServer::~TdmConexaoServer()
{
  // The session row is removed first, while the datasets and the connection are still usable.
  // Everything is caught because an exception leaving a destructor ends the program.
  try {
    RemoveSessaoAtiva();
  } catch (...) {
    // The connection is going away; a row left behind expires on its own.
  }
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly))
    sds->Close();
  // The connection belongs to the client half and its callback captures this object, so it is
  // detached before the object is gone.
  if (pPvConexao)
    pPvConexao->AoFalharComando = nullptr;
  // Another instance may have become the global one; only this object's own registration is
  // cleared.
  if (dmConexaoServer == this)
    dmConexaoServer = nullptr;
}

TSQLDataSet* TdmConexaoServer::NovaSds(const QString& sNome, const QString& sComando)
{
  auto* sds = new TSQLDataSet(this);
  sds->setObjectName(sNome);
  sds->SetCommandText(sComando);
  return sds;
}

void TdmConexaoServer::SetaConexao(TAplicacao& apl)
{
  // Back to the "no session" values, and any key list left for sdsConsulta is dropped, so nothing
  // from an earlier binding carries over.
  idUsuario = -1;
  idSessaoAtiva = -1.0;
  sPvChave.clear();
  pPvAplicacao = &apl;
  pPvConexao = static_cast<TdmConexao*>(parent())->SQLConnection();
  // Kept prepared statements that fail leave their trail as the statement API's do.
  pPvConexao->AoFalharComando = [this](const QString& sErro, const QString& sComando) {
    GravaLogErro(sErro, sComando, "ComandoPreparado");
  };
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A handler already set is kept, so calling this again does not replace a special one. The
    // others get the parameter rewrite, which has to run before each opening.
    if (!sds->BeforeOpen)
      sds->BeforeOpen = [this](TSQLDataSet* ds) { sdsPadraoBeforeOpen(ds); };
    sds->SetSQLConnection(pPvConexao);
  }
}

// ---------------------------------------------------------------- statement rewrite

void TdmConexaoServer::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  // On SQL Server values are written into the text only of a statement with a nested query.
  EscreveParametrosNoTexto(DataSet, {pPvAplicacao->BancoDados(), pPvAplicacao->Revenda(), true, true});
}

void TdmConexaoServer::sdsPadraoAfterOpen(TSQLDataSet* DataSet)
{
  // Columns become writable but take no part in locating the row; a caller that needs key columns
  // has to mark them afterwards.
  for (TFieldDef& def : DataSet->Campos())
    def.ProviderFlags = pfInUpdate;
}

void TdmConexaoServer::sdsAgendaAfterOpen(TSQLDataSet* DataSet)
{
  // The order matters: this call resets the flags of every column, so the two key columns are
  // marked after it. Both agenda providers use upWhereKeyOnly and locate rows by them.
  sdsPadraoAfterOpen(DataSet);
  for (const char* pNome : {"MENU", "CONTADOR"})
    if (TFieldDef* def = DataSet->FindCampo(QString::fromLatin1(pNome)))
      def->ProviderFlags = pfChave;
}

void TdmConexaoServer::sdsConsultaAfterOpen(TSQLDataSet* DataSet)
{
  // Without a key list from SetChaveSdsConsulta the flags stay as the opening left them.
  if (sPvChave.isEmpty())
    return;
  const QStringList lChaves = sPvChave.trimmed().split(QLatin1Char(';'));
  // With "EMPRESA;REVENDA" both columns become key columns; a name the result does not have is
  // skipped.
  for (const QString& sNome : lChaves)
    if (TFieldDef* def = DataSet->FindCampo(sNome))
      def->ProviderFlags = pfChave;
  // The list serves one opening only. Left in place, it would mark keys on the next, unrelated
  // query run through sdsConsulta.
  sPvChave.clear();
}

void TdmConexaoServer::dspGravaRegistroGetTableName(TDataSetProvider*, TSQLDataSet*, QString& TableName)
{
  // A name the provider already has wins over the stored one, which is dropped in either case so
  // that it cannot reach a later write.
  if (TableName.isEmpty())
    TableName = sPvTabela;
  sPvTabela.clear();
}

void TdmConexaoServer::dspExecutaDMLParamDSAfterExecute(TDataSetProvider*)
{
  // The dataset is shared between requests, so its parameters are emptied after each execution and
  // the next command starts without old values.
  Sds(QStringLiteral("sdsExecutaDMLParamDS"))->Params().Clear();
}

// ---------------------------------------------------------------- statement API

TSQLConnection& TdmConexaoServer::ConexaoRegistros()
{
  try {
    // The clone is made once and kept for later trail writes.
    if (!pPvConexaoLog)
      pPvConexaoLog = pPvConexao->CloneConnection();
    pPvConexaoLog->Open();
    return *pPvConexaoLog;
  } catch (const EDatabaseError&) {
    // A clone that failed to open is discarded, so the next call makes a new one instead of
    // retrying the broken one.
    pPvConexaoLog.reset();
    throw;
  }
}

bool TdmConexaoServer::GravaEmConexaoPropria(const std::function<void(TSQLConnection&)>& fEscrita,
                                             const char* pRotina)
{
  QString sErro;
  try {
    TSQLConnection& con = ConexaoRegistros();
    const int iTransacao = con.BeginTransaction();
    try {
      fEscrita(con);
      con.Commit(iTransacao);
      return true;
    } catch (const std::exception&) {
      try {
        // The failed write may already have ended the transaction, so it is checked first. The
        // inner catch keeps a rollback failure from replacing the original exception, which the
        // throw below passes on.
        if (con.InTransaction())
          con.Rollback(iTransacao);
      } catch (const std::exception&) {
        // The write's own failure is the one to report.
      }
      throw;
    }
  } catch (const EDatabaseError& e) {
    sErro = e.Mensagem();
  } catch (const std::exception& e) {
    sErro = QString::fromUtf8(e.what());
  }
  sPvMensagemErro = sErro;
  // Logged only after the rollback: the log row uses the same trail connection and would be undone
  // with the failed write if it were inserted earlier.
  GravaLogErro(sErro, QString(), pRotina);
  return false;
}

void TdmConexaoServer::GravaLogErro(const QString& sErro, const QString& sComando, const char* pRotina)
{
  // A statement the program's stop cut is the stop's, told where it was cut: no trail written while
  // the program ends.
  if (ErroDoEncerramento(sErro))
    return;
  try {
    // The row goes on a connection of its own, committed at once: a rollback of the caller's
    // transaction must not erase the trail of its own failure.
    TSQLConnection* pCon = pPvConexao;
    try {
      pCon = &ConexaoRegistros();
    } catch (const EDatabaseError&) {
      // The shared connection carries it then.
    }
    // The row carries the adjusted clock: shifted by the configured hours and placed on the
    // processing date. If the clock query raises, the row is given up without disturbing the
    // caller.
    const QDateTime dtErro = static_cast<TdmConexao*>(parent())->DataHora(false, true);
    QSqlQuery q(pCon->Banco());
    ExecutaComandoQt(q,
                     QStringLiteral("insert into GER_LOG_ERRO (USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, "
                                    "EMPRESA, REVENDA, TROV_DMS) values (?, ?, ?, ?, ?, ?, ?, ?, 'N')"),
                     {pPvAplicacao->Usuario(), dtErro, QStringLiteral("udmConexaoServer"), sErro.left(4000),
                      TiraEspacosDuplos(sComando, true).left(4000),
                      QStringLiteral("Erro ao executar a rotina [%1]").arg(QLatin1String(pRotina)),
                      pPvAplicacao->Empresa(), pPvAplicacao->Revenda()});
  } catch (const std::exception&) {
    // The trail is best effort: the operation's own result and error text stand.
  }
}

// Shared by the text, integer and float queries: returns the first column of the first row, or
// nullopt when there is no row. An error is kept, logged under pRotina and raised again, so
// callers must catch it but need not log it a second time.
std::optional<QVariant> TdmConexaoServer::PrimeiroValor(const QString& sComando, const char* pRotina)
{
  TSQLDataSet* sds = Sds(QStringLiteral("sdsExecutaSQL"));
  try {
    // The dataset is reused by every call, so it is closed before its text changes and again once
    // the value has been copied out.
    sds->Close();
    sds->SetCommandText(sComando);
    sds->Open();
    std::optional<QVariant> v;
    if (!sds->Eof() && !sds->Campos().empty())
      v = sds->Valor(0);
    sds->Close();
    return v;
  } catch (const EDatabaseError& e) {
    sPvMensagemErro = e.Mensagem();
    sds->Close();
    GravaLogErro(sPvMensagemErro, sComando, pRotina);
    throw;
  }
}

QString TdmConexaoServer::ExecutaSQLString(const QString& sPfComando)
{
  QString sValor;
  ExecutaSQLString(sPfComando, sValor);
  return sValor;
}

bool TdmConexaoServer::ExecutaSQLString(const QString& sPfComando, QString& sPfValor)
{
  // Cleared first, so a failure or an empty answer never leaves the caller's previous value
  // behind.
  sPfValor.clear();
  try {
    const auto v = PrimeiroValor(sPfComando, "ExecutaSQLString");
    if (v)
      sPfValor = ValorComoTexto(*v);
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

int TdmConexaoServer::ExecutaSQLInteger(const QString& sPfComando)
{
  try {
    const auto v = PrimeiroValor(sPfComando, "ExecutaSQLInteger");
    // No row, a failed query and an unusable value all answer -1, so a query whose real result can
    // be -1 cannot be told apart from them here.
    if (!v)
      return -1;
    try {
      const qint64 i = ValorComoInteiro(*v);
      // The value is read as 64 bits and checked before narrowing: 3000000000 exceeds the int
      // maximum of 2147483647, so it raises and ends as -1 instead of wrapping to a negative
      // number.
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(i));
      return int(i);
    } catch (const EDatabaseError& e) {
      // Conversion errors arise after PrimeiroValor has returned, so they are kept and logged
      // here; the outer catch handles those it has logged already.
      sPvMensagemErro = e.Mensagem();
      GravaLogErro(sPvMensagemErro, sPfComando, "ExecutaSQLInteger");
      return -1;
    }
  } catch (const EDatabaseError&) {
    return -1;
  }
}

double TdmConexaoServer::ExecutaSQLFloat(const QString& sPfComando)
{
  try {
    const auto v = PrimeiroValor(sPfComando, "ExecutaSQLFloat");
    if (!v)
      return -1;
    try {
      return ValorComoReal(*v);
    } catch (const EDatabaseError& e) {
      sPvMensagemErro = e.Mensagem();
      GravaLogErro(sPvMensagemErro, sPfComando, "ExecutaSQLFloat");
      return -1;
    }
  } catch (const EDatabaseError&) {
    return -1;
  }
}

bool TdmConexaoServer::ExecutaDML(const QString& sPfComando, bool pClonaConexao)
{
  TSQLConnection* pCon = pPvConexao;
  std::unique_ptr<TSQLConnection> pClone;
  // On a clone the statement runs outside the shared connection's transaction, so a later rollback
  // by the caller does not undo it.
  if (pClonaConexao) {
    try {
      pClone = ClonaConexao ? ClonaConexao(*pPvConexao) : pPvConexao->CloneConnection();
      pClone->Open();
    } catch (const std::exception& e) {
      sPvMensagemErro = QStringLiteral("Erro ao buscar/clonar a conexão - ") + QString::fromUtf8(e.what());
      // Returns before sdsExecutaDML is touched, so that dataset still points at the shared
      // connection.
      return false;
    }
    pCon = pClone.get();
  }
  TSQLDataSet* sds = Sds(QStringLiteral("sdsExecutaDML"));
  bool bOk = true;
  try {
    sds->Close();
    sds->SetSQLConnection(pCon);
    sds->SetCommandText(sPfComando);
    sds->ExecSQL();
  } catch (const EDatabaseError& e) {
    sPvMensagemErro = e.Mensagem();
    sds->Close();
    GravaLogErro(sPvMensagemErro, sPfComando, "ExecutaDML");
    bOk = false;
  }
  if (pClone) {
    // The clone is closed and freed also after an error; a failed close is reported (the
    // statement has been committed on the clone by then).
    sds->SetSQLConnection(pPvConexao);
    try {
      pClone->Close();
    } catch (const std::exception& e) {
      sPvMensagemErro = QStringLiteral("Erro ao liberar a conexão - ") + QString::fromUtf8(e.what());
      bOk = false;
    }
  }
  return bOk;
}

bool TdmConexaoServer::ExecutaDireto(const QString& sPfComando)
{
  try {
    pPvConexao->ExecuteDirect(sPfComando);
    return true;
  } catch (const EDatabaseError& e) {
    // The error text is kept, but unlike ExecutaDML this path writes no log row of its own.
    sPvMensagemErro = e.Mensagem();
    return false;
  }
}

bool TdmConexaoServer::ExecutaDMLParam(TSQLDataSet* sdsPfDataset)
{
  try {
    // The caller's dataset is moved to the shared connection and stays attached to it, so the
    // statement joins whatever transaction is open there.
    sdsPfDataset->SetSQLConnection(pPvConexao);
    sdsPfDataset->ExecSQL();
    return true;
  } catch (const EDatabaseError& e) {
    sPvMensagemErro = e.Mensagem();
    return false;
  }
}

QString TdmConexaoServer::ExecutaSQLStringLocal(const QString& sComando, const std::vector<QVariant>& vValores)
{
  try {
    QSqlQuery q(pPvConexao->Banco());
    q.setForwardOnly(true);
    ExecutaComandoQt(q, sComando, vValores);
    // An empty answer and a failure both give empty text; only the kept error text tells them
    // apart.
    return q.next() ? ValorComoTexto(TLeitorLinhas(q).Valor(q, 0)) : QString();
  } catch (const EDatabaseError& e) {
    sPvMensagemErro = e.Mensagem();
    return QString();
  }
}

void TdmConexaoServer::FechaSds(const QString& pNomeSds)
{
  // A name that matches no dataset is ignored.
  if (TSQLDataSet* sds = Sds(pNomeSds))
    sds->Close();
}

// ---------------------------------------------------------------- transactions

bool TdmConexaoServer::IniciaTransacao()
{
  try {
    // A transaction already open stays as it is: the connection refuses a second one.
    tPbTD = pPvConexao->BeginTransaction();
    return true;
  } catch (const EDatabaseError& e) {
    sPvMensagemErro = e.Mensagem();
    return false;
  }
}

bool TdmConexaoServer::ComitaTransacao()
{
  try {
    pPvConexao->Commit(tPbTD);
    tPbTD = 0;
    return true;
  } catch (const EDatabaseError& e) {
    // A failed commit can leave the transaction open, so it is rolled back to keep the connection
    // usable. The commit's message is stored after that call, because a failing rollback would
    // store its own.
    if (pPvConexao->InTransaction())
      RollbackTransacao();
    tPbTD = 0;
    sPvMensagemErro = e.Mensagem();
    return false;
  }
}

bool TdmConexaoServer::RollbackTransacao()
{
  try {
    pPvConexao->Rollback(tPbTD);
    tPbTD = 0;
    return true;
  } catch (const EDatabaseError& e) {
    // The number is forgotten only when the transaction is really over; while it is still open,
    // tPbTD stays so that the rollback can be tried again.
    if (!pPvConexao->InTransaction())
      tPbTD = 0;
    sPvMensagemErro = e.Mensagem();
    return false;
  }
}

bool TdmConexaoServer::EmTransacao() const { return pPvConexao && pPvConexao->InTransaction(); }

// ---------------------------------------------------------------- writes from memory

bool TdmConexaoServer::ApplyUpdatesMem(const TDelta& pDelta, const QString& pTabela, int pMaxErro,
                                       const QString& pChave, TResultadoAplicacao* pResultado)
{
  bool bResultado = true;
  TDataSetProvider* dsp = Dsp(QStringLiteral("dspGravaRegistro"));
  // The provider is shared, so the mode is chosen for this packet and put back to upWhereAll at
  // the end: by key when a key list was given, otherwise by all fields.
  dsp->UpdateMode = pChave.isEmpty() ? upWhereAll : upWhereKeyOnly;
  try {
    Sds(QStringLiteral("sdsGravaRegistro"))->Close();
    TClientDataSet cdsTemp(this);
    cdsTemp.SetProvider(dsp);
    // This query returns no rows; opening it gives the provider an open dataset on the target
    // table without reading data.
    cdsTemp.SetCommandText(QStringLiteral("select 1 from ") + pTabela + QStringLiteral(" where 1 = 0"));
    // Set before the opening and the write, since dspGravaRegistroGetTableName reads it and clears
    // it once used.
    sPvTabela = pTabela;
    cdsTemp.Open();
    const TResultadoAplicacao res = dsp->ApplyUpdates(pDelta, pMaxErro);
    // With pMaxErro 0 a single error gives false; with 2, two errors still give true and a third
    // gives false. The limit -1 fails even with no errors, as 0 > -1.
    bResultado = !(res.iErros > pMaxErro);
    // The first row error is kept even when the count is within the limit, so a true result can
    // come with an error text.
    if (!res.vErros.empty())
      sPvMensagemErro = res.vErros.front().sMensagem;
    if (pResultado)
      *pResultado = res;
  } catch (const EDatabaseError& e) {
    bResultado = false;
    sPvMensagemErro = e.Mensagem();
  }
  // Cleared here as well, in case an error came before the provider asked for the table name.
  sPvTabela.clear();
  dsp->UpdateMode = upWhereAll;
  return bResultado;
}

void TdmConexaoServer::cdsPadraoAfterPost(TClientDataSet* DataSet) { PadraoAfterPost(DataSet); }

void TdmConexaoServer::cdsPadraoAfterDelete(TClientDataSet* DataSet) { PadraoAfterDelete(DataSet); }

void TdmConexaoServer::cdsPadraoAfterCancel(TClientDataSet* DataSet) { PadraoAfterCancel(DataSet); }

// ---------------------------------------------------------------- catalogue

QStringList TdmConexaoServer::ListaDoCatalogo(const QString& sComando, const QString& sTabela)
{
  // Reads the first column of each row in the query's order. Errors are not caught here, so unlike
  // the statement API the catalogue lookups raise to their caller.
  QStringList l;
  QSqlQuery q(pPvConexao->Banco());
  q.setForwardOnly(true);
  ExecutaComandoQt(q, sComando, {sTabela});
  while (q.next())
    l << q.value(0).toString().trimmed();
  return l;
}

QString TdmConexaoServer::BuscaChavePrimaria(const QString& sTabela)
{
  // A table with the key columns EMPRESA and REVENDA gives "EMPRESA,REVENDA"; one without a
  // primary key gives empty text. The separator is a comma, while sdsConsultaAfterOpen splits its
  // list at semicolons.
  return ListaDoCatalogo(TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()).ComandoChavePrimaria(), sTabela)
      .join(QLatin1Char(','));
}

QStringList TdmConexaoServer::BuscaColunas(const QString& sTabela)
{
  return ListaDoCatalogo(TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()).ComandoColunas(), sTabela);
}
