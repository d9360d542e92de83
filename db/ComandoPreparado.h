#pragma once
// TComandoPreparado: one statement kept prepared on a connection from one call to the next,
// for the main road, where the same statement runs for every item of every invoice.
//
// A statement prepared inside a transaction belongs to it (on Firebird, executing it once the
// transaction has ended fails with "invalid transaction handle"). The holder therefore keeps
// the connection's transaction serial (TSQLConnection::SerieTransacao) it was prepared under
// and prepares it again, before running it, whenever the connection answers another serial:
// after a begin, commit or rollback, or after the connection was closed or reopened. Reading
// the serial costs one load, so the check runs on every call.
//
// Use: keep one object per statement beside the code that runs it, call Executa inside the
// caller's transaction, read the rows and finish() the query. Outside a transaction call
// Libera once the rows are read, so that no statement keeps a transaction of its own open.

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>

class TSQLConnection;

class TComandoPreparado
{
public:
  // The statement with positional markers ("?").
  explicit TComandoPreparado(QString sComando) : sPvComando(std::move(sComando)) {}

  // Binds the values in order and executes the statement on con, preparing it first when it
  // is not prepared under the connection's current serial. Raises EDatabaseError with the
  // driver's text (a statement that failed to prepare is not kept).
  QSqlQuery& Executa(TSQLConnection& con, std::initializer_list<QVariant> lValores);

  // Drops the prepared statement.
  void Libera() { qPv.reset(); }
  bool Preparado() const { return qPv.has_value(); }

private:
  QString sPvComando;
  std::optional<QSqlQuery> qPv;
  quint64 iPvSerie = 0;
};
