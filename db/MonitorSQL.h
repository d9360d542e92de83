#pragma once
// TMonitorSQL: the optional trace of every statement run on one connection. While active, each
// statement becomes a line of TraceList (bound values are never written, and the literals of a
// statement that touches a password column are masked) and OnLogTrace is called; the handler
// decides what stays and writes the file. Off unless switched on.

#include <QObject>
#include <QStringList>

#include <functional>

class QSqlDriver;
class TSQLConnection;

class TMonitorSQL : public QObject
{
public:
  explicit TMonitorSQL(QObject* pOwner = nullptr);
  ~TMonitorSQL() override;

  TSQLConnection* SQLConnection() const { return pPvConexao; }
  void SetSQLConnection(TSQLConnection* pConexao) { pPvConexao = pConexao; }
  bool Active() const { return bPvAtivo; }
  void SetActive(bool bAtivo);

  QStringList TraceList;
  // Called after each line is added to TraceList.
  std::function<void(TMonitorSQL*)> OnLogTrace;

  // Writes TraceList to the file as its whole content. Lines already written by the previous
  // call are appended to rather than written again while the list only grew.
  void SalvaTrace(const QString& sArquivo);

  // Called wherever a statement is sent, on every road the database layer has (Qt's queries,
  // prepared statements, the Firebird client's own calls): traces sComando on every active
  // monitor of that connection, and hands it to the observer when one is set.
  static void Registra(const QSqlDriver* pDriver, const QString& sComando);
  // The same for a statement written for one database kind only, whatever kind the program is
  // set to (the Firebird DDL that creates an embedded database): the observer gets sTipo.
  static void RegistraDoTipo(const QSqlDriver* pDriver, const QString& sTipo, const QString& sComando);
  // One process-wide observer of every statement the database layer runs, on any connection,
  // as it is sent (bound values as "?"), with the kind it was written for when only one
  // (empty otherwise). Set it before statements run (an empty function removes it); it may be
  // called from any thread that runs statements. Answers the observer it replaces.
  static std::function<void(const QString&, const QString&)>
  DefineObservador(std::function<void(const QString& sTipo, const QString& sComando)> fObservador);

private:
  void Adiciona(const QString& sComando);

  TSQLConnection* pPvConexao = nullptr;
  bool bPvAtivo = false;
  bool bPvNoManipulador = false;
  QString sPvArquivoGravado;
  qsizetype iPvLinhasGravadas = 0;
};

// The statement as it may be written to a trace: literals masked when it names a password column.
QString ComandoParaTrace(const QString& sComando);
// A trace line cleaned: runs of blanks made single, trimmed.
QString LimpaLinhaTrace(const QString& sLinha);
// Lines of the database driver itself, which the trace drops.
bool LinhaInternaDriver(const QString& sLinha);
