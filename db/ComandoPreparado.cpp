/*
 * Runs one kept statement and raises its failures as EDatabaseError once the connection has been
 * told. A run reuses the query object when a transaction is open and its serial is the one the
 * statement was prepared under. The caller gets a reference to that same object, so its rows last
 * until the next run, SetComando or Libera.
 */
#include "db/ComandoPreparado.h"

#include "db/MonitorSQL.h"
#include "db/SQLConnection.h"

#include <QSqlError>

namespace {

// Tells the connection of the failure, then raises it.
[[noreturn]] void Falha(TSQLConnection& con, const QString& sErro, const QString& sComando,
                        const std::vector<QVariant>& vValores)
{
  con.FalhaComando(sErro, sComando, vValores);
  throw EDatabaseError(sErro);
}

} // namespace

void TComandoPreparado::SetComando(const QString& sComando)
{
  qPv.reset();
  sPvComando = sComando;
}

QSqlQuery& TComandoPreparado::Executa(TSQLConnection& con, const std::vector<QVariant>& vValores)
{
  if (qPv && (iPvSerie != con.SerieTransacao() || !con.InTransaction()))
    qPv.reset();
  if (!qPv) {
    // A new query object takes the connection's current transaction.
    qPv.emplace(con.Banco());
    qPv->setForwardOnly(true);
    if (!qPv->prepare(sPvComando)) {
      // The text is taken first, since the reset destroys the query holding the error.
      const QString sErro = TextoErroSQL(qPv->lastError());
      qPv.reset();
      Falha(con, sErro, sPvComando, vValores);
    }
    iPvSerie = con.SerieTransacao();
  } else {
    qPv->finish();
  }
  for (size_t i = 0; i < vValores.size(); ++i)
    qPv->bindValue(int(i), vValores[i]);
  TMonitorSQL::Registra(qPv->driver(), sPvComando);
  if (!qPv->exec())
    Falha(con, TextoErroSQL(qPv->lastError()), sPvComando, vValores);
  return *qPv;
}
