#include "updater/ComandoPreparado.h"

#include "db/SQLConnection.h"

#include <QSqlError>

void TComandoPreparado::SetComando(const QString& sComando)
{
  qPv.reset();
  sPvComando = sComando;
}

QSqlQuery& TComandoPreparado::Executa(const QSqlDatabase& db, const std::vector<QVariant>& vValores)
{
  if (!qPv) {
    qPv.emplace(db);
    qPv->setForwardOnly(true);
    if (!qPv->prepare(sPvComando)) {
      const QString sErro = TextoErroSQL(qPv->lastError());
      qPv.reset();
      throw EDatabaseError(sErro);
    }
  } else {
    qPv->finish();
  }
  for (size_t i = 0; i < vValores.size(); ++i)
    qPv->bindValue(int(i), vValores[i]);
  if (!qPv->exec())
    throw EDatabaseError(TextoErroSQL(qPv->lastError()));
  return *qPv;
}

QString MarcadoresLista(qsizetype n)
{
  QString s;
  s.reserve(n * 3);
  for (qsizetype i = 0; i < n; ++i)
    s += i ? QStringLiteral(", ?") : QStringLiteral("?");
  return s;
}

QVariant ValorCodigo(const QString& sCodigo)
{
  const QString s = sCodigo.trimmed();
  if (s.isEmpty())
    return QVariant(QMetaType::fromType<int>());
  bool bOk = false;
  const int i = s.toInt(&bOk);
  return bOk ? QVariant(i) : QVariant(s);
}
