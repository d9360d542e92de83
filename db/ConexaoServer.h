#pragma once
// TdmConexaoServer: the server half of the connection pair. It holds the SQL datasets and
// providers that run every statement on the shared connection, the statement API with its
// error text and GER_LOG_ERRO trail, the one transaction of the connection, and the writes
// from memory (change packets) and from JSON requests.
//
// The statement API never raises for a database error: it answers false, the empty text or -1
// and keeps the error text (GetMensagemErro). A failed ExecutaDML/ExecutaSQLString/Integer/Float
// also writes a GER_LOG_ERRO row, on a connection of its own so that the caller's rollback
// keeps it; so does a kept prepared statement (TComandoPreparado) that fails on the shared
// connection (routine "ComandoPreparado", the statement followed by its values).

#include "db/ConexaoServerClient.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"

#include <QDateTime>

#include <functional>

class QTimer;
class TAplicacao;
class TClientDataSet;
class TdmConexao;
class TMonitorSQL;

class TdmConexaoServer : public TDataModule, public TdmConexaoServerClient
{
  Q_OBJECT
public:
  // Created by the client half (its owner), which holds the shared connection.
  TdmConexaoServer(TdmConexao* pOwner, TAplicacao& apl);
  ~TdmConexaoServer() override;

  // Resets the session fields and attaches every SQL dataset to the shared connection.
  void SetaConexao(TAplicacao& apl);
  TSQLConnection* sqlCon() const { return pPvConexao; }

  // --- Statement API
  QString ExecutaSQLString(const QString& sPfComando);
  // The same query, telling a failure (false) from an empty answer; the value goes to sPfValor.
  bool ExecutaSQLString(const QString& sPfComando, QString& sPfValor);
  int ExecutaSQLInteger(const QString& sPfComando) override;
  double ExecutaSQLFloat(const QString& sPfComando);
  bool ExecutaDML(const QString& sPfComando, bool pClonaConexao = false) override;
  bool ExecutaDireto(const QString& sPfComando);
  bool ExecutaDMLParam(TSQLDataSet* sdsPfDataset);
  bool IniciaTransacao() override;
  bool ComitaTransacao() override;
  bool RollbackTransacao() override;
  bool EmTransacao() const;
  QString GetMensagemErro() override { return sPvMensagemErro; }
  void SetMensagemErro(const QString& sPfMensagemErro) { sPvMensagemErro = sPfMensagemErro; }
  void FechaSds(const QString& pNomeSds);
  void SetChaveSdsConsulta(const QString& pChave) { sPvChave = pChave; }

  // --- Trails kept apart from the shared connection's transaction
  // Runs fEscrita in a transaction of its own on the trail connection (a clone of the shared
  // one, opened on first use, that also carries the GER_LOG_ERRO rows), committed when it
  // returns: a rollback of the caller's transaction keeps what it wrote. False when it raises:
  // rolled back, the error kept and a GER_LOG_ERRO row written for the routine pRotina.
  bool GravaEmConexaoPropria(const std::function<void(TSQLConnection&)>& fEscrita, const char* pRotina);

  // --- Writes from memory and JSON
  // Applies a change packet to pTabela (located by the packet's key fields when pChave is not
  // empty, else by all fields). False when the errors exceed pMaxErro (-1 always gives false),
  // or on an error of the write itself (error text kept). The provider's answer goes to
  // pResultado, for the caller to reconcile.
  bool ApplyUpdatesMem(const TDelta& pDelta, const QString& pTabela, int pMaxErro, const QString& pChave,
                       TResultadoAplicacao* pResultado = nullptr);
  // Applies a JSON write request; raises EDatabaseError when it cannot (nothing is written then).
  void GravaBanco(const QString& pJson);
  // Primary-key columns of a table joined by "," (raises when the catalogue query fails).
  QString BuscaChavePrimaria(const QString& sTabela);
  // Columns of a table in table order (empty when the table does not exist).
  QStringList BuscaColunas(const QString& sTabela);

  // --- User sessions (GER_SESSAO_USUARIO) and the SQL trace of this half
  // Opens the session of the user for the executable pExeName (a session already open is
  // removed first); the renewal timer runs exactly while a session is open.
  void IncluiSessaoUsuario(int Usuario, const QString& pExeName);
  // Removes the session row (also the user's 'TrovDMSPrincipal' rows when no other program of
  // the user is open); nothing while the connection is in a transaction.
  void RemoveSessaoAtiva();
  double RetornaIDSessaoUsuario() const { return idSessaoAtiva; }
  // The database's session number of the connection (text) and its connection identifier.
  QString RetornaIDBD();
  double RetornaIDGeralBD();
  // Every 300000 ms while a session is open: sweep of expired sessions of every program when
  // nobody swept for 20 minutes, then renewal of this one. Skipped inside a transaction.
  void tmrSessoesTimer();
  void RemoveSessoesExpiradas();
  // The web front end's modal answer for this module.
  int ShowModalTrov();
  QTimer* tmrSessoes = nullptr;
  TMonitorSQL* SQLMonitor1 = nullptr;
  // The local clock of the sweep test and the random part of a session identifier.
  std::function<QDateTime()> RelogioLocal;
  std::function<int()> SorteioSessao;
  // How ExecutaDML with pClonaConexao makes its clone of the shared connection (empty: the
  // connection's own CloneConnection).
  std::function<std::unique_ptr<TSQLConnection>(const TSQLConnection&)> ClonaConexao;

  // --- Handlers
  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
  void sdsPadraoAfterOpen(TSQLDataSet* DataSet);
  void sdsConsultaAfterOpen(TSQLDataSet* DataSet);
  void sdsAgendaAfterOpen(TSQLDataSet* DataSet);
  void dspGravaRegistroGetTableName(TDataSetProvider* Sender, TSQLDataSet* DataSet, QString& TableName);
  void dspExecutaDMLParamDSAfterExecute(TDataSetProvider* Sender);
  void cdsPadraoAfterPost(TClientDataSet* DataSet);
  void cdsPadraoAfterCancel(TClientDataSet* DataSet);
  void cdsPadraoAfterDelete(TClientDataSet* DataSet);

  TSQLDataSet* Sds(const QString& sNome) const { return Componente<TSQLDataSet>(sNome); }
  TDataSetProvider* Dsp(const QString& sNome) const { return Componente<TDataSetProvider>(sNome); }

  int idUsuario = -1;
  double idSessaoAtiva = -1;
  int tPbTD = 0; // transaction begun by IniciaTransacao (0: none)

private:
  void IniciaSessoes();
  void AtualizaTimerSessoes();
  void SQLMonitor1LogTrace(TMonitorSQL* Sender);
  TSQLDataSet* NovaSds(const QString& sNome, const QString& sComando = QString());
  // Runs the query of the statement API on sdsExecutaSQL; nullopt after an error (kept and logged).
  std::optional<QVariant> PrimeiroValor(const QString& sComando, const char* pRotina);
  void GravaLogErro(const QString& sErro, const QString& sComando, const char* pRotina);
  // The trail connection, opened (raises EDatabaseError when it cannot be).
  TSQLConnection& ConexaoRegistros();
  QString ExecutaSQLStringLocal(const QString& sComando, const std::vector<QVariant>& vValores = {});
  QStringList ListaDoCatalogo(const QString& sComando, const QString& sTabela);

  TAplicacao* pPvAplicacao = nullptr;
  TSQLConnection* pPvConexao = nullptr;
  std::unique_ptr<TSQLConnection> pPvConexaoLog;
  QString sPvMensagemErro;
  QString sPvTabela;
  QString sPvChave;
  TClientDataSet* cdsAux1 = nullptr;
};

// The server half made by the connection pair's first configuration.
extern TdmConexaoServer* dmConexaoServer;
