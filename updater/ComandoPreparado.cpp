#include "updater/ComandoPreparado.h"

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
