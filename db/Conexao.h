#pragma once
// TdmConexao: the client half of the connection pair and the one database connection of the
// system. AtribuiConexao configures the connection for the application's database kind and
// creates the server half (in process, owned here); the statement API forwards to the server
// half; RetornaDataset hands out in-memory datasets that write their posts and deletes back.
//
// Database kinds: "INTERBASE" -> Firebird (QIBASE; a database name that is a file path opens
// an embedded database), "ORACLE" -> QOCI, "SQLSERVER" -> QODBC, "DB2" -> QDB2 or QODBC.
// Any other text configures nothing. A driver that is not installed, or a database that does
// not open, makes AbreConexao answer false (callers show MensagemErroConexao()).

#include "app/ConsultaBanco.h"
#include "db/ConexaoServer.h"
#include "db/MonitorMemoria.h"
#include "db/MonitorSQL.h"
#include "db/SQLDataSetTrov.h"

class QSettings;

// The Firebird login of the configuration step. The defaults are the suite's; the program's
// settings ("BancoDados/UsuarioFirebird", "BancoDados/SenhaFirebirdPadrao" used when
// UsuarioPadraoFirebird is on, "BancoDados/SenhaFirebird" otherwise) replace them when given.
struct TCredenciaisFirebird
{
  QString sUsuario = QStringLiteral("sysdba");
  QString sSenhaPadrao = QStringLiteral("pirendulo");
  QString sSenha = QStringLiteral("brenvi");
};
TCredenciaisFirebird CredenciaisFirebird(const QSettings& Configuracao);
TCredenciaisFirebird CredenciaisFirebird();

// "[Erro 2004] Não consegui conectar com o banco de dados.", followed on a line of its own by
// the reason the database driver gave (when one is given), so that the user, or the log of an
// unattended run, tells a locked or damaged database from a wrong configuration.
QString MensagemErroConexao(const QString& sMotivo = QString());

// The database clock as DataHora answers it: iHorasDif hours added when FusoHorario, and moved
// onto the processing date (time of day kept) unless DataBanco. An invalid clock counts as day 0.
QDateTime AjustaDataHora(const QDateTime& dtRelogio, bool DataBanco, bool FusoHorario, int iHorasDif,
                         const QDate& dProcessamento);

// It also answers the application object's queries (installed on it while this module lives).
class TdmConexao : public TDataModule, public TConsultaBanco
{
  Q_OBJECT
public:
  explicit TdmConexao(TAplicacao& apl, QObject* pOwner = nullptr);
  ~TdmConexao() override;

  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TSQLConnection* SQLConnection() const { return pPvSQLConnection; }
  TdmConexaoServer* Servidor() const { return pPvServidor.get(); }
  TCredenciaisFirebird credFirebird;

  TClientDataSet* cdsConsulta;
  TClientDataSet* cdsAux;
  TSQLDataSetTrov* sdsTransacao;
  TClientDataSet* cdsTransacao;
  TClientDataSet* cdsServidores;

  // --- Set-up
  // Configures the connection for the kind (nothing while it is connected) and creates and
  // binds the server half.
  void AtribuiConexao();
  void CriaServidor();
  // AtribuiConexao and open; false, with the reason kept (GetMensagemErro), when it fails. An
  // event of the opening's wait that ends this module makes it raise the opening's EDatabaseError
  // instead, nothing of the module touched.
  bool AbreConexao();
  void cdsPadraoBeforeOpen(TClientDataSet* DataSet);
  void SQLConnectionAfterConnect(TSQLConnection* Sender);

  // --- Statement API (forwarded to the server half)
  QString ExecutaSQLString(const QString& sPfComando) { return Srv()->ExecutaSQLString(sPfComando); }
  // False when the query fails (kept and logged as above); an empty answer is true.
  bool ExecutaSQLString(const QString& sPfComando, QString& sPfValor)
  {
    return Srv()->ExecutaSQLString(sPfComando, sPfValor);
  }
  int ExecutaSQLInteger(const QString& sPfComando) { return Srv()->ExecutaSQLInteger(sPfComando); }
  double ExecutaSQLFloat(const QString& sPfComando) { return Srv()->ExecutaSQLFloat(sPfComando); }
  bool ExecutaDML(const QString& sPfComando, bool pClonaConexao = false)
  {
    return Srv()->ExecutaDML(sPfComando, pClonaConexao);
  }
  bool ExecutaDireto(const QString& sPfComando) { return Srv()->ExecutaDireto(sPfComando); }
  bool ExecutaDMLParam(TSQLDataSet* sdsPfDataset) { return Srv()->ExecutaDMLParam(sdsPfDataset); }
  bool GravaEmConexaoPropria(const std::function<void(TSQLConnection&)>& fEscrita, const char* pRotina)
  {
    return Srv()->GravaEmConexaoPropria(fEscrita, pRotina);
  }
  bool IniciaTransacao() { return Srv()->IniciaTransacao(); }
  bool ComitaTransacao() { return Srv()->ComitaTransacao(); }
  bool RollbackTransacao() { return Srv()->RollbackTransacao(); }
  bool EmTransacao() const { return pPvSQLConnection->InTransaction(); }
  // The shared connection's transaction serial: statements prepared under another serial
  // belong to a transaction that is over (see TSQLConnection::SerieTransacao, TComandoPreparado).
  quint64 SerieTransacao() const { return pPvSQLConnection->SerieTransacao(); }
  QString GetMensagemErro() const;
  void SetMensagemErro(const QString& sPfMensagemErro);
  void FechaSds(const QString& pNomeSds) { Srv()->FechaSds(pNomeSds); }
  // Starts ("I"), commits ("C") or rolls back ("R") only when PEmTransacao is false.
  void TratarTransacao(const QString& PTipo, bool PEmTransacao);
  QString RetornaScriptsPendentes() const { return QString(); }

  // --- User sessions, memory watch and SQL trace
  // Opens the session of the user for this executable.
  void IncluiSessaoUsuario(int Usuario);
  void RemoveSessaoAtiva() { Srv()->RemoveSessaoAtiva(); }
  double RetornaIDSessaoUsuario() { return Srv()->RetornaIDSessaoUsuario(); }
  // Switches the trace of every statement into monitor.txt beside the executable on or off;
  // either way the trace list starts empty.
  void HabilitaMonitor(bool pAtivar);
  void SQLMonitor1LogTrace(TMonitorSQL* Sender);
  TMonitorSQL* SQLMonitor1;
  TMonitorMemoria* MonitorMemoria;

  // --- Database clock
  // The server's clock, shifted by QtdHorasDifServidor hours when FusoHorario, and placed on
  // the processing date unless DataBanco. Errors raise EDatabaseError.
  QDateTime DataHora(bool DataBanco, bool FusoHorario);

  // --- In-memory datasets and writes from memory
  // Runs the query into a new dataset (owned by this module; the caller deletes it). With a
  // table, each post and delete is written to it at once, located by the key fields (pChave,
  // names separated by ";") or by all fields.
  bool RetornaDataset(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela = QString(),
                      const QString& pChave = QString());
  bool ApplyUpdatesMem(TClientDataSet* pCds, const QString& pTabela, int pMaxErro, const QString& pChave);
  // JSON write request through the server half; raises EDatabaseError (nothing written then).
  void GravaBanco(const QString& pJson) { Srv()->GravaBanco(pJson); }
  // The same write through the caller's dataset and its handlers; values go by column name.
  void GravaBanco(const QString& pJson, TClientDataSet* pDataset);
  bool PovoaColunaDataset(TClientDataSet* pCds, const QString& pColuna, const QString& pSQL, const QString& pSeparador);
  // Primary-key columns of a table joined by ","; empty when the lookup fails.
  QString BuscaChavePrimaria(const QString& sTabela);

  // --- Queries of the application object: on cdsAux (errors raise), on cdsConsulta (errors kept)
  TResultadoConsulta Consulta(const QString& sSQL, const QVariantMap& lParametros = {}) override;
  TResultadoConsulta ConsultaTolerante(const QString& sSQL, const QVariantMap& lParametros = {}) override;

  // --- Handlers of handed-out datasets
  void cdsPadraoAfterCancel(TClientDataSet* DataSet);
  // Write a handed-out dataset's changes to the table named by its aggregate entry 0, with the
  // key list of entry 1 when it has one.
  void cdsMemAfterPost(TClientDataSet* DataSet);
  void cdsMemAfterDelete(TClientDataSet* DataSet);
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos);
  // Applies the dataset's own updates and returns to edit mode when errors remain.
  void cdsPadraoAfterPost(TClientDataSet* DataSet);

private:
  // The server half, made on first use when the connection was not configured yet.
  TdmConexaoServer* Srv()
  {
    if (!pPvServidor)
      CriaServidor();
    return pPvServidor.get();
  }
  TClientDataSet* NovoCds(const QString& sNome);
  bool AbreConsulta(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                    const QString& pChave);

  TAplicacao* pPvAplicacao;
  TSQLConnection* pPvSQLConnection;
  std::unique_ptr<TdmConexaoServer> pPvServidor;
  QString sPvMensagemSemServidor;
};

// The connection module of the application, set by start-up (tests build their own).
extern TdmConexao* dmConexao;
