/*
 * Reads a query's rows by row number and column name; the typed readers all go through Valor, so a
 * missing row, column or value turns into an empty or zero answer, not an error.
 */
#include "app/ConsultaBanco.h"

#include <QDateTime>

qsizetype TResultadoConsulta::IndiceCampo(const QString& sCampo) const { return Campos.indexOf(sCampo.toUpper()); }

QVariant TResultadoConsulta::Valor(qsizetype iLinha, qsizetype iCampo) const
{
  if (iLinha < 0 || iLinha >= Linhas.size() || iCampo < 0)
    return {};
  // QList::value covers an iCampo past the row's last column.
  return Linhas.at(iLinha).value(iCampo);
}

QVariant TResultadoConsulta::Valor(qsizetype iLinha, const QString& sCampo) const
{
  return Valor(iLinha, IndiceCampo(sCampo));
}

QString TResultadoConsulta::Texto(qsizetype iLinha, const QString& sCampo) const
{
  const QVariant v = Valor(iLinha, sCampo);
  if (!v.isValid() || v.isNull())
    return {};
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
  // "0.30000000000000004".
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return QString::number(v.toDouble(), 'g', 15);
  return v.toString();
}

int TResultadoConsulta::Inteiro(qsizetype iLinha, const QString& sCampo) const { return Valor(iLinha, sCampo).toInt(); }

double TResultadoConsulta::Real(qsizetype iLinha, const QString& sCampo) const
{
  return Valor(iLinha, sCampo).toDouble();
}

QDateTime TResultadoConsulta::DataHora(qsizetype iLinha, const QString& sCampo) const
{
  const QVariant v = Valor(iLinha, sCampo);
  if (!v.isValid() || v.isNull())
    return {};
  if (v.typeId() == QMetaType::QDate)
    return QDateTime(v.toDate(), QTime(0, 0));
  return v.toDateTime();
}

qsizetype TResultadoConsulta::Localiza(const QString& sCampo, const QString& sValor) const
{
  // Texto turns NULL into "", so an empty sValor also matches a NULL.
  for (qsizetype i = 0; i < Linhas.size(); ++i)
    if (Texto(i, sCampo) == sValor)
      return i;
  return -1;
}
