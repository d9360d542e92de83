#pragma once
// Our own utilities library: the date arithmetic, text probes and password transformation
// that the suite's programs share. Plain, stateless functions.
//
// A null QDate stands for the empty date (day 0, 30/12/1899).
// Year-month texts have the form "AAAAMM" (six digits), so they compare in calendar order;
// month-year texts have the form "MM/AAAA".

#include <QDate>
#include <QString>

namespace Utilitarios {

// Day 0 of the suite's day count.
inline QDate DataZero() { return QDate(1899, 12, 30); }

int Ano(const QDate& dData);
int Mes(const QDate& dData);
// Days since 30/12/1899; the remainder modulo 7 gives the weekday, 0 Saturday to 6 Friday.
int Juliano(const QDate& dData);
QDate PrimeiroDiaTdt(const QDate& dData);
QDate UltimoDiaTdt(const QDate& dData);
// Whole calendar months (negative moves back); the day is kept, or clamped to the month's end.
QDate SomaMes(const QDate& dData, int iMeses);
QDate SomaAno(const QDate& dData, int iAnos);
// Calendar months from dSegunda to dPrimeira, positive when dPrimeira is later.
int DifMes(const QDate& dPrimeira, const QDate& dSegunda);
// "AAAAMM" moved by whole months; throws std::invalid_argument for another text.
QString SomaMesAnoMes(const QString& sAnoMes, int iMeses);

// "dd/mm/aaaa" as the integer AAAAMMDD; 0 when the text is no date.
int DmaPAmd(const QString& sData);
// "MM/AAAA" of a text AAAAMMDD or AAAAMM; empty for another text.
QString AmPMesAno(const QString& sTexto);

// Whether the text is a date written dd/mm/aaaa (day and month may have one digit, the year two).
bool IsDate(const QString& sTexto);
// Whether the text is a number: optional sign, digits, at most one "." or "," among them.
bool IsNumber(const QString& sTexto);
// Occurrences of the character in the text.
int NumStr(const QString& sTexto, QChar cCaractere);
// The text without every occurrence of each of the given characters.
QString RetiraStrings(const QString& sCaracteres, const QString& sTexto);

// The reversible transformation of stored passwords and its inverse:
// DeCript(Cript(x)) == x. Characters "!" to "~" are rotated by a shift that depends on
// their position; every other character is kept, so the length never changes.
QString Cript(const QString& sTexto);
QString DeCript(const QString& sTexto);
// The same transformation with a key: each position is shifted further by the key's character
// at that position (the key repeated); an empty key gives Cript and DeCript.
QString Cript(const QString& sTexto, const QString& sChave);
QString DeCript(const QString& sTexto, const QString& sChave);

} // namespace Utilitarios
