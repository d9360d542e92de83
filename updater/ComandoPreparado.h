#pragma once
// A statement of an update run with bound values, prepared on the shared connection once per
// transaction: Firebird ties a prepared statement to the transaction it was prepared in, so the
// run calls Libera on every statement when an invoice's transaction ends.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class TComandoPreparado
{
public:
  TComandoPreparado() = default;
  explicit TComandoPreparado(QString sComando) : sPvComando(std::move(sComando)) {}

  const QString& Comando() const { return sPvComando; }
  void SetComando(const QString& sComando);

  // Binds the values in order (positional "?") and runs the statement; raises EDatabaseError
  // with the driver's text on failure.
  QSqlQuery& Executa(const QSqlDatabase& db, const std::vector<QVariant>& vValores);
  // Rows written by the last run of the statement.
  int LinhasAfetadas() const { return qPv ? qPv->numRowsAffected() : 0; }
  void Libera() { qPv.reset(); }

private:
  QString sPvComando;
  std::optional<QSqlQuery> qPv;
};

// "?, ?, ?" for a list of n bound values.
QString MarcadoresLista(qsizetype n);
// An invoice's code value (CFOP, origin, CST) for an integer column: null when empty, the
// number when it is one, the text otherwise (the database then refuses it).
QVariant ValorCodigo(const QString& sCodigo);
