#include "db/ComandoPreparado.h"

#include "db/SQLConnection.h"

#include <QSqlError>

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
      const QString sErro = TextoErroSQL(qPv->lastError());
      qPv.reset();
      throw EDatabaseError(sErro);
    }
    iPvSerie = con.SerieTransacao();
  } else {
    qPv->finish();
  }
  for (size_t i = 0; i < vValores.size(); ++i)
    qPv->bindValue(int(i), vValores[i]);
  if (!qPv->exec())
    throw EDatabaseError(TextoErroSQL(qPv->lastError()));
  return *qPv;
}
