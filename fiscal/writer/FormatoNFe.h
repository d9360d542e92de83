#pragma once
// Number, date and zero-test conventions of the NF-e writers. Nothing here depends on the process
// locale: a point is always the decimal separator and no thousands separator is written.

#include <QDateTime>
#include <QString>
#include <QStringView>

// The text of a value that cannot be written (a number that is not finite, an empty date): the
// reason behind a character that XML does not allow, so that the check of the finished document
// (TextoVerificado) names the element instead of handing out an invalid document.
inline constexpr QChar cValorInvalido = QChar(0xFFFF);
inline QString ValorInvalido(QStringView sMotivo) { return cValorInvalido + sMotivo.toString(); }

// A number written through a format pattern: "0" a digit always written, "#" a digit written only
// when significant, "." the decimal point ("0.00", "0.0000000000", "##############0", "00000000").
// The value is first taken in its decimal form (15 significant digits, as the number is shown)
// and that form is rounded to the pattern's decimals, halves away from zero; a negative value gets
// a leading "-" unless it rounds to zero. A NaN or an infinite value gives ValorInvalido.
QString FormataFloat(QStringView sMascara, double dValor);

// The patterns the writers use.
inline QString Dec2(double dValor) { return FormataFloat(u"0.00", dValor); }
inline QString Dec3(double dValor) { return FormataFloat(u"0.000", dValor); }
inline QString Dec4(double dValor) { return FormataFloat(u"0.0000", dValor); }
inline QString Dec5(double dValor) { return FormataFloat(u"0.00000", dValor); }
inline QString Dec10(double dValor) { return FormataFloat(u"0.0000000000", dValor); }

// An integer with at least nDigitos digits, zero-filled on the left ("00", "0000000" ...).
QString FormataInteiro(qint64 nValor, int nDigitos = 1);

// "YYYY-MM-DD"; a null date-time (the empty date) gives ValorInvalido, no layout having a date
// that a writer could put in its place.
QString FormataData(const QDateTime& dhValor);

// "YYYY-MM-DDTHH:NN:SS" and the zone offset of nFusoHoras whole hours: "-03:00", "+02:00",
// "+00:00" (the offset always carries its sign, as the layouts' date-time type requires); a
// null date-time gives ValorInvalido.
QString FormataDataHoraFuso(const QDateTime& dhValor, int nFusoHoras);

// Zero tests with the tolerance 0.001: present is |x| > 0.001, positive is x > 0.001.
inline bool Presente(double dValor) { return dValor > 0.001 || dValor < -0.001; }
inline bool Positivo(double dValor) { return dValor > 0.001; }
