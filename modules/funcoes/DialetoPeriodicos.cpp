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

QString TDialetoPeriodicos::Estimativa(const QString& f, const QString& p, bool bTruncaDias) const
{
  const QString sDias = u"%1.KILOMETRAGEM / %2.KM_MEDIA * 30"_qs.arg(p, f);
  QString sData;
  QString sLimite = sDias + u" < 10000"_qs;
  if (Oracle(sBanco))
    sData = u"to_date(%1 + (%2), 'dd-mm-yy')"_qs.arg(Venda(f), sDias);
  else if (sBanco == u"SQLSERVER")
    sData = u"cast(%1 + (%2) as DATETIME)"_qs.arg(Venda(f), bTruncaDias ? u"round(%1,0,1)"_qs.arg(sDias) : sDias);
  else {
    // DB2 adds days to a date as a labelled duration.
    sData = DB2(sBanco) ? u"cast(%1 + (%2.KILOMETRAGEM * 30 / %3.KM_MEDIA) DAYS as DATE)"_qs.arg(Venda(f), p, f)
                        : u"cast(coalesce(%1.DTA_PRIMEIRA_VENDA, cast(%1.DTA_VENDA as date)) + (%2.KILOMETRAGEM * 30 /"
                          " %1.KM_MEDIA) as DATE)"_qs.arg(f, p);
    sLimite = u"%1.KILOMETRAGEM * 30 < 10000 * %2.KM_MEDIA"_qs.arg(p, f);
  }
  return u"case when %1.KM_MEDIA > 0 and %2 then %3 end"_qs.arg(f, sLimite, sData);
}
