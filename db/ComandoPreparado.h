#pragma once
// TComandoPreparado: one statement kept prepared on a connection from one call to the next,
// for the main road, where the same statement runs for every item of every invoice.
//
// A statement prepared inside a transaction belongs to it (on Firebird, executing it once the
// transaction has ended fails with "invalid transaction handle"). The holder therefore keeps
// the connection's transaction serial (TSQLConnection::SerieTransacao) it was prepared under
// and prepares it again, before running it, whenever the connection answers another serial:
// after a begin, commit or rollback, or after the connection was closed or reopened. Reading
// the serial costs one load, so the check runs on every call and the caller never has to
// drop its statements when a transaction ends.
//
// Outside a transaction a statement runs in a transaction of its own that lasts as long as the
// statement, and would go on reading that transaction's snapshot: there it is prepared anew
// on every call.
//
// Use: keep one object per statement beside the code that runs it and call Executa inside the
// caller's transaction; nothing is to be dropped when that transaction ends. Outside a
// transaction call Libera once the rows are read, so that no statement keeps a transaction of
// its own open. Code that keeps statements some other way reads the same serial
// (TSQLConnection::SerieTransacao, TdmConexao::SerieTransacao) and does the same check.

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class TSQLConnection;

class TComandoPreparado
{
public:
  TComandoPreparado() = default;
  // The statement with positional markers ("?").
  explicit TComandoPreparado(QString sComando) : sPvComando(std::move(sComando)) {}
  const QString& Comando() const { return sPvComando; }
  // Another statement: the prepared one is dropped.
  void SetComando(const QString& sComando);

  // Binds the values in order and executes the statement on con, preparing it first when it
  // is not prepared under the connection's current serial or no transaction is open (rows of
  // the previous run are dropped). Raises EDatabaseError with the driver's text, after telling
  // the connection (TSQLConnection::AoFalharComando); a statement that failed to prepare is not
  // kept, one that failed to run stays prepared.
  QSqlQuery& Executa(TSQLConnection& con, const std::vector<QVariant>& vValores);

  // Rows written by the last run of the statement.
  int LinhasAfetadas() const { return qPv ? qPv->numRowsAffected() : 0; }
  // Drops the prepared statement.
  void Libera() { qPv.reset(); }
  bool Preparado() const { return qPv.has_value(); }

private:
  QString sPvComando;
  std::optional<QSqlQuery> qPv;
  quint64 iPvSerie = 0;
};
