#pragma once
// Number, date and zero-test conventions of the NF-e writers. Nothing here depends on the process
// locale: a point is always the decimal separator and no thousands separator is written.

#include <QDateTime>
#include <QString>
#include <QStringView>

// A number written through a format pattern: "0" a digit always written, "#" a digit written only
// when significant, "." the decimal point ("0.00", "0.0000000000", "##############0", "00000000").
// The value is first taken in its decimal form (15 significant digits, as the number is shown)
// and that form is rounded to the pattern's decimals, halves away from zero; a negative value gets
// a leading "-" unless it rounds to zero.
QString FormataFloat(QStringView sMascara, double dValor);

// The patterns the writers use.
inline QString Dec2(double dValor) { return FormataFloat(u"0.00", dValor); }
inline QString Dec3(double dValor) { return FormataFloat(u"0.000", dValor); }
inline QString Dec4(double dValor) { return FormataFloat(u"0.0000", dValor); }
inline QString Dec5(double dValor) { return FormataFloat(u"0.00000", dValor); }
inline QString Dec10(double dValor) { return FormataFloat(u"0.0000000000", dValor); }

// An integer with at least nDigitos digits, zero-filled on the left ("00", "0000000" ...).
QString FormataInteiro(qint64 nValor, int nDigitos = 1);

// "YYYY-MM-DD"; a null date-time stands for the empty date, 30 December 1899.
QString FormataData(const QDateTime& dhValor);

// "YYYY-MM-DDTHH:NN:SS" and the zone offset of nFusoHoras whole hours: "-03:00", "+02:00",
// "+00:00" (the offset always carries its sign, as the layouts' date-time type requires).
QString FormataDataHoraFuso(const QDateTime& dhValor, int nFusoHoras);

// Zero tests with the tolerance 0.001: present is |x| > 0.001, positive is x > 0.001.
inline bool Presente(double dValor) { return dValor > 0.001 || dValor < -0.001; }
inline bool Positivo(double dValor) { return dValor > 0.001; }
