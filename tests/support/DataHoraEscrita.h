#pragma once
// The value the NF-e readers give for a date-time of a document: the date and time as the
// document writes them, in no time zone (a QDateTime in Qt::UTC holds them unchanged), so the
// same value on a machine in any zone. An offset written after the time is not part of it.
#include <QDateTime>

inline QDateTime DataHoraEscrita(int iAno, int iMes, int iDia, int iHora = 0, int iMinuto = 0, int iSegundo = 0,
                                 int iMilesimos = 0)
{
  return QDateTime(QDate(iAno, iMes, iDia), QTime(iHora, iMinuto, iSegundo, iMilesimos), Qt::UTC);
}
