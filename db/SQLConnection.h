#pragma once
// TSQLConnection: one database connection through Qt SQL, configured the way the suite's
// connection component is (driver name, libraries, "Name=Value" parameter lines) and mapped
// to the Qt driver and settings of its kind when it opens:
//   "Firebird" -> QIBASE (a database name that is a file path opens an embedded database;
//                 "host:path" or "host/port:path" reaches a server, read as Firebird's client
//                 reads it: ServidorFirebird.h), UTF8 client charset;
//   "ORACLE", "DevartOracle" -> QOCI;  "MSSQL", "DevartSQLServer" -> QODBC (connection string);
//   "DB2" -> QDB2, or QODBC when QDB2 is not installed.
// Errors raise EDatabaseError with the driver's text. The connection carries at most one
// transaction; statements run inside it while it is open, each on its own otherwise.

#include "db/TiposDataSet.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TTransacaoNaThread;

class TSQLConnection : public QObject
{
  Q_OBJECT
public:
  explicit TSQLConnection(QObject* pOwner = nullptr);
  ~TSQLConnection() override;

  QString Name() const { return objectName(); }

  // Settings as the configuration step writes them.
  QString DriverName, ConnectionName, GetDriverFunc, LibraryName, VendorLib;
  QStringList Params;
  bool LoginPrompt = false;
  bool LoadParamsOnConnect = false;
  // ODBC driver used for SQL Server (and for DB2 when QDB2 is missing).
  QString DriverODBC = QStringLiteral("ODBC Driver 17 for SQL Server");
  // ms a Firebird server has to open the connection, from the name's lookup to Firebird's own
  // handshake and the database's opening: as long as the program gives its web servers
  // (TempoLimiteConexaoREST, when the object is made). Its TCP connection is made first, on the network library, which
  // tells why one was not; then Firebird's client, which the Qt driver gives no limit (it waits for
  // a silent server's handshake 180 s, a host that drops the connection's ~130 s), opens it on a
  // thread of its own. The window's loop runs meanwhile, without the user's input; an event of it
  // that ends this object ends the opening with an error.
  int iTempoLimiteConexao;
  // Value of the parameter line "Nome=..." (empty when absent).
  QString Param(const QString& sNome) const;

  // The Qt side of the settings.
  struct TConfiguracaoQt
  {
    QString sDriver;
    QString sBanco;
    QString sUsuario;
    QString sSenha;
    QString sOpcoes;
  };
  TConfiguracaoQt ConfiguracaoQt() const;
  // The database kind of the driver name, as the configuration names it ("INTERBASE", "ORACLE",
  // "SQLSERVER", "DB2"; TDialetoBanco::DoTipo); empty for a driver name of no kind.
  QString TipoBanco() const;
  // The most characters a text column of the database holds, as its catalogue gives it
  // (TDialetoBanco::ComandoTamanhoTexto); 0 when that cannot be read (the connection closed or of
  // no kind, the catalogue silent or refusing).
  int TamanhoTexto(const QString& sTabela, const QString& sColuna) const;

  bool Connected() const;
  void Open();
  void Close();
  void SetConnected(bool b) { b ? Open() : Close(); }
  std::function<void(TSQLConnection*)> AfterConnect;
  // Called by Close while the connection is open; what it raises stops the close and reaches
  // the caller (the connection stays open). The destructor closes regardless.
  std::function<void(TSQLConnection*)> BeforeDisconnect;
  // The open Qt connection; raises when closed.
  QSqlDatabase Banco() const;

  // Transactions. BeginTransaction raises "A transaction is already active" while one is open.
  // Commit/Rollback of id 0 act on the open transaction; of an id that is not the open one
  // (or with none open) they raise "Invalid transaction Object".
  int BeginTransaction();
  void Commit(int iTransacao);
  void Rollback(int iTransacao);
  bool InTransaction() const { return iPvTransacao != 0; }
  // Tells fAviso once, when the open transaction ends: true when it was committed, false when it
  // was rolled back or dropped by a close. With no transaction open it is told nothing.
  void AoFimDaTransacao(std::function<void(bool bConfirmada)> fAviso);
  // Transaction serial: a number that moves whenever a transaction begins, is committed or is
  // rolled back, and whenever the connection opens or closes. Each value is handed out once in
  // the process, so no two connections, nor two moments of one, share it. A holder of prepared
  // statements keeps the serial it prepared them under: while the connection still answers it,
  // they belong to the transaction that is open (or to none, as then); once it differs, that
  // transaction is over and they must be prepared again before they run (TComandoPreparado).
  quint64 SerieTransacao() const { return iPvSerie; }
  // Attachment serial: handed out when the connection opens, 0 while it is closed. Statements
  // kept on the database's own client API under another value belong to an attachment that is
  // gone (TComandoFirebird).
  quint64 SerieAbertura() const { return iPvSerieAbertura; }

  // Told of a statement that failed on this connection outside the statement API (kept prepared
  // statements: TComandoPreparado, TComandoFirebird): the error and the statement followed by
  // its bound values. The connection module writes its error trail with it.
  std::function<void(const QString& sErro, const QString& sComando)> AoFalharComando;
  // Tells AoFalharComando, when set, of a statement that failed with these bound values.
  void FalhaComando(const QString& sErro, const QString& sComando, const std::vector<QVariant>& vValores) const;

  // The open transaction only reserves rows nobody waits for (others fail on them at once): the
  // thread's waits for a file's lock are as outside a transaction while it lasts.
  void SoReserva();
  // Runs a statement without preparing it and without parameters.
  void ExecuteDirect(const QString& sComando);
  // A new closed connection with the same settings.
  std::unique_ptr<TSQLConnection> CloneConnection() const;

private:
  QString sPvNomeQt;
  void NovaSerie();
  void EncerraTransacao(bool bConfirmada);
  std::vector<std::function<void(bool)>> vPvAoFimDaTransacao;

  int iPvTransacao = 0;
  std::unique_ptr<TTransacaoNaThread> pPvNaThread; // while the transaction is open
  int iPvProximaTransacao = 0;
  quint64 iPvSerie = 0;
  quint64 iPvSerieAbertura = 0;
};

// Reads rows of an executed Qt query into the data layer's canonical values: nulls become
// invalid QVariants, fixed-width texts lose their trailing blanks, text blobs become QString.
class TLeitorLinhas
{
public:
  explicit TLeitorLinhas(const QSqlQuery& q);
  const TFieldDefs& Campos() const { return lPvCampos; }
  TFieldDefs& Campos() { return lPvCampos; }
  QVariant Valor(const QSqlQuery& q, int iCampo) const;
  // Appends the current row of q to vDestino.
  void LeLinha(const QSqlQuery& q, std::vector<QVariant>& vDestino) const;

private:
  enum TLeitura : unsigned char { lNormal, lTextoFixo, lBlobTexto, lDataHora };
  TFieldDefs lPvCampos;
  std::vector<TLeitura> vPvLeitura;
};

// Prepares sComando with positional markers ("?") and runs it with the values, in order.
// Raises EDatabaseError with the driver's text.
void ExecutaComandoQt(QSqlQuery& q, const QString& sComando, const std::vector<QVariant>& vValores);
// The text of a Qt SQL error as the data layer reports it.
QString TextoErroSQL(const class QSqlError& erro);
