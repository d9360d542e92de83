#pragma once
// What differs between the database kinds in the rebuild of the periodic-service schedule:
// the sale date of a vehicle record, a date plus months (add_months on Oracle, ADD_MONTHS on DB2,
// dateadd elsewhere), and the expected date by kilometres (DB2 adds the days as "n DAYS").
// "f" is the alias of a vehicle record (OFI_FICHA_SEGUIMENTO), "p" of a schedule row
// (OFI_FICHA_PERIODICOS).

#include <QString>

struct TDialetoPeriodicos
{
  QString sBanco; // TAplicacao::BancoDados

  QString Venda(const QString& f) const;
  QString MaisMeses(const QString& sData, const QString& sMeses) const;
  // The sale date plus the whole days the row's kilometres take at the vehicle's monthly average
  // (kilometres * 30 / average, a decimal division on every kind, truncated on every kind); null
  // without an average or from 10000 days on.
  QString Estimativa(const QString& f, const QString& p) const;
};
