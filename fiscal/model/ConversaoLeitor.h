#pragma once
// Conversions of the NF-e readers: every value arrives as the text of its element. None of them
// fails; an empty or unreadable text gives the default.

#include <QDateTime>
#include <QString>
#include <QStringView>

// Decimal number with "." as separator and no thousands separator; 0 when unreadable.
double LeNumero(QStringView sTexto);
// Decimal integer; nPadrao when unreadable.
int LeInteiro(QStringView sTexto, int nPadrao = 0);
// Year-month-day separated by "-", then (after the non-digits between them, the "T" of the
// layout) hours, minutes and seconds separated by ":"; what follows the seconds (a zone offset)
// is ignored and the value is the time as written. Without a time: midnight. Null when unreadable.
QDateTime LeDataHora(QStringView sTexto);
// The whole text a year-month-day date; null otherwise.
QDateTime LeData(QStringView sTexto);
