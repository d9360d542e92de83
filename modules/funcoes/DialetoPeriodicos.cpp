// Dialect pieces of the periodic-service schedule rebuild.

#include "modules/funcoes/DialetoPeriodicos.h"

namespace {

bool Oracle(const QString& sBanco) { return sBanco == u"ORACLE"; }
bool DB2(const QString& sBanco) { return sBanco == u"DB2"; }

} // namespace

QString TDialetoPeriodicos::Venda(const QString& f) const
{
  return sBanco == u"INTERBASE" ? u"coalesce(%1.DTA_PRIMEIRA_VENDA, cast(%1.DTA_VENDA as date))"_qs.arg(f)
                                : u"coalesce(%1.DTA_PRIMEIRA_VENDA, %1.DTA_VENDA)"_qs.arg(f);
}

QString TDialetoPeriodicos::MaisMeses(const QString& sData, const QString& sMeses) const
{
  if (Oracle(sBanco))
    return u"add_months(%1, %2)"_qs.arg(sData, sMeses);
  // DB2 has no dateadd.
  if (DB2(sBanco))
    return u"ADD_MONTHS(%1, %2)"_qs.arg(sData, sMeses);
  return u"dateadd(month, %1, %2)"_qs.arg(sMeses, sData);
}

QString TDialetoPeriodicos::Estimativa(const QString& f, const QString& p) const
{
  // The day count as a decimal on every kind (SQL Server and DB2 divide two integers as
  // integers), the kilometres times 30 first, so that a whole count stays whole.
  const QString sDias = u"%1.KILOMETRAGEM * 30.0 / %2.KM_MEDIA"_qs.arg(p, f);
  QString sData;
  if (Oracle(sBanco))
    sData = u"to_date(%1 + (%2), 'dd-mm-yy')"_qs.arg(Venda(f), sDias);
  else if (sBanco == u"SQLSERVER")
    // DATETIME keeps the fraction of a day: round(x,0,1) truncates to the whole days.
    sData = u"cast(%1 + (round(%2,0,1)) as DATETIME)"_qs.arg(Venda(f), sDias);
  else if (DB2(sBanco))
    // A labelled duration takes the whole days of its number.
    sData = u"cast(%1 + (%2) DAYS as DATE)"_qs.arg(Venda(f), sDias);
  else
    // Firebird rounds the days added to a date: its whole days, as the other kinds take them.
    sData = u"cast(%1 + trunc(%2) as DATE)"_qs.arg(Venda(f), sDias);
  return u"case when %1.KM_MEDIA > 0 and %2 < 10000 then %3 end"_qs.arg(f, sDias, sData);
}
