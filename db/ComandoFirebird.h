#pragma once
// Statements through Firebird's own client API, on the attachment of an open TSQLConnection of
// the Firebird kind, for code that runs the same few statements for thousands of invoices.
//
// Qt's Firebird driver ties a prepared statement to the transaction it was prepared in, so a
// statement kept across transactions has to be prepared again after every commit. The client
// API does not: a statement is prepared once on the attachment and runs in any of its
// transactions. TComandoFirebird keeps its statement for as long as the connection stays open
// (it is prepared again, by itself, once the connection was closed or opened anew), and each
// run names the TTransacaoFirebird it runs in.
//
// A TTransacaoFirebird is a transaction of its own on the connection's attachment, besides the
// connection's one transaction (TSQLConnection::BeginTransaction), which must not be open while
// it starts: statements run through Qt meanwhile are not part of it. Read committed (newest
// committed versions), waiting on locks, read-write: the isolation the connection is
// configured with; or, when asked, failing at once on a row another transaction holds.
//
// Values are bound in order to the "?" markers: null, integers, doubles, texts (UTF-8, the
// connection's character set; a text for a blob column is written as a blob of the transaction,
// any other text longer than the engine's 32767 bytes raises), QDate, QTime, QDateTime. A number that fits the marker's integer or
// decimal type exactly (decimals scaled to its places, halves away from zero), a text that fits its
// varchar and a null are bound in the type the statement described, so that every run hands the
// engine the one format it expects; anything else is handed over in its own type and converted
// there (a text that is no number raises, nothing becomes 0, a value out of range raises). Rows are read as
// the data layer reads Qt rows: nulls invalid, fixed-width texts without their trailing blanks,
// scaled numbers as double, text blobs whole as texts (read with their row, in the transaction the
// statement runs in). Errors raise EDatabaseError with the engine's text.

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlDatabase;
class TSQLConnection;
class TTransacaoNaThread;

// The connection is open on the Firebird driver: the client API reaches its attachment.
bool ConexaoFirebird(const TSQLConnection& con);
// The client API's handle of the attachment of a Qt connection of the Firebird driver; 0 when it
// has none (another driver, a connection not open), and then, given psFalta, why, in the user's
// words.
unsigned int HandleAnexoFirebird(const QSqlDatabase& db, QString* psFalta = nullptr);

class TTransacaoFirebird
{
public:
  // What a statement does on a row another open transaction holds: wait for it to end, or
  // raise at once (a lock conflict).
  enum class TBloqueio { Espera, Falha };
  explicit TTransacaoFirebird(TSQLConnection& con, TBloqueio eBloqueio = TBloqueio::Espera);
  // A transaction still open is rolled back.
  ~TTransacaoFirebird();
  TTransacaoFirebird(const TTransacaoFirebird&) = delete;
  TTransacaoFirebird& operator=(const TTransacaoFirebird&) = delete;

  // Starts the transaction; raises while it or the connection's own transaction is open.
  void Inicia();
  // Commits; on failure the transaction is rolled back and the commit's error raised.
  void Comita();
  // Rolls back; the transaction is over even when the engine reports an error (raised).
  void Desfaz();
  bool Ativa() const { return hPvTransacao != 0; }
  // The open transaction only reserves rows nobody waits for (others fail on them at once): the
  // thread's waits for a file's lock are as outside a transaction while it lasts.
  void SoReserva();

  TSQLConnection& Conexao() const { return *pPvConexao; }
  // The engine's handles of the open transaction and of its attachment.
  unsigned int* Handle() { return &hPvTransacao; }
  unsigned int HandleBanco() const { return hPvBanco; }

private:
  TSQLConnection* pPvConexao;
  TBloqueio ePvBloqueio;
  unsigned int hPvTransacao = 0;
  unsigned int hPvBanco = 0;
  std::unique_ptr<TTransacaoNaThread> pPvNaThread; // while it is open
};

class TComandoFirebird
{
public:
  TComandoFirebird();
  explicit TComandoFirebird(QString sComando);
  ~TComandoFirebird();
  TComandoFirebird(const TComandoFirebird&) = delete;
  TComandoFirebird& operator=(const TComandoFirebird&) = delete;

  const QString& Comando() const { return sPvComando; }
  // Another statement: the prepared one is dropped.
  void SetComando(const QString& sComando);

  // Binds the values in order and runs the statement in the transaction (which must be
  // open), preparing it first on the transaction's attachment when it is not prepared there;
  // rows of the previous run are dropped. A statement that fails to prepare is not kept; one
  // that fails to run stays prepared; a query with a column of a type it does not read never
  // runs. A failure is told to the connection (TSQLConnection::FalhaComando) before it is raised.
  void Executa(TTransacaoFirebird& Transacao, const std::vector<QVariant>& vValores);
  // The next row of a query; false once the rows are over (the cursor is then closed). Raises when
  // the row, or one of its text blobs, cannot be read.
  bool Proxima();
  // Column i of the current row.
  QVariant Valor(int i) const;
  int Colunas() const;
  // Closes the cursor of a query whose rows are no longer read.
  void Fecha();
  // Rows written by the last run of a statement that writes.
  int LinhasAfetadas() const;

  // Drops the prepared statement.
  void Libera();
  bool Preparado() const;

  // The engine's plan of the statement ("PLAN ..."), preparing it first in the transaction
  // when it is not prepared: which indexes its tables are read through. Any statement has one,
  // also a query with columns of a type this class does not read (binary blobs, arrays), which it
  // refuses to run.
  QString Plano(TTransacaoFirebird& Transacao);

private:
  struct TDados;
  // Prepares the statement on the transaction's attachment unless it is prepared there.
  void PreparaNaTransacao(TTransacaoFirebird& Transacao);
  void Prepara(TTransacaoFirebird& Transacao);
  void ExecutaNaTransacao(TTransacaoFirebird& Transacao, const std::vector<QVariant>& vValores);
  // Binds the values; a text for a blob marker is written as a blob of the transaction first.
  void Liga(TTransacaoFirebird& Transacao, const std::vector<QVariant>& vValores);
  // Reads the text blobs of the row fetched (or answered by the run), in the transaction.
  void LeBlobs(TTransacaoFirebird& Transacao);
  // Value i in the type the statement described for its marker, when it goes there exactly; false
  // for a value the engine must convert (or refuse) itself.
  bool LigaNoTipoDescrito(int i, const QVariant& v);

  QString sPvComando;
  std::unique_ptr<TDados> d;
};
