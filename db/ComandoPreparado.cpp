#include "db/ComandoPreparado.h"

#include "db/SQLConnection.h"

#include <QSqlError>

QSqlQuery& TComandoPreparado::Executa(TSQLConnection& con, std::initializer_list<QVariant> lValores)
{
  if (qPv && iPvSerie != con.SerieTransacao())
    qPv.reset();
  if (!qPv) {
    // A new query object takes the connection's current transaction.
    qPv.emplace(con.Banco());
    qPv->setForwardOnly(true);
    if (!qPv->prepare(sPvComando)) {
      const QString sErro = TextoErroSQL(qPv->lastError());
      qPv.reset();
      throw EDatabaseError(sErro);
    }
    iPvSerie = con.SerieTransacao();
  }
  int i = 0;
  for (const QVariant& v : lValores)
    qPv->bindValue(i++, v);
  if (!qPv->exec())
    throw EDatabaseError(TextoErroSQL(qPv->lastError()));
  return *qPv;
}
