#pragma once
// Conversions of the NF-e readers: every value arrives as the text of its element, either as a
// QString or as the parser's own UTF-8 text (TXMLValor, no copy). An empty or unreadable text
// gives the default, except for the decimal values of the layout (LeDecimal): one that the
// layout does not allow makes the document unreadable.
//
// Dates and times are built as written, in no time zone (Qt::UTC holds them unchanged): a time
// that does not exist in the machine's zone (a summer-time gap) stays valid, and building them
// asks nothing of the zone database.

#include "fiscal/xml/XMLNode.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <stdexcept>

// Decimal number with "." as separator and no thousands separator; 0 when unreadable.
double LeNumero(QStringView sTexto);
double LeNumero(const TXMLValor& Valor);
// Decimal integer with an optional sign, blanks around it allowed; nPadrao when unreadable.
int LeInteiro(QStringView sTexto, int nPadrao = 0);
int LeInteiro(const TXMLValor& Valor, int nPadrao = 0);
// Year-month-day separated by "-"; then, after the characters that are not digits (the "T" of
// the layout), a time of hours with optional minutes and seconds separated by ":" and an
// optional fraction; what follows the time (a zone offset) is ignored and the value is the time
// as written. A date without a time gives midnight; a time alone gives that time on the zero
// date (30 December 1899). Null when unreadable, and when a time follows the date but cannot
// be read.
QDateTime LeDataHora(QStringView sTexto);
QDateTime LeDataHora(const TXMLValor& Valor);
// A year-month-day date with nothing but blanks after it, at midnight; null otherwise.
QDateTime LeData(QStringView sTexto);
QDateTime LeData(const TXMLValor& Valor);

// A value of the document that its layout does not allow. The message names the element.
class EValorInvalido : public std::runtime_error
{
public:
  explicit EValorInvalido(const QString& sCaminho);
  const QString& Caminho() const { return sPvCaminho; }

private:
  QString sPvCaminho;
};

// A decimal element of the layout: digits with an optional "." and decimal digits, blanks
// around them allowed, at most the integer digits that the layout gives the element
// (DigitosInteirosDoLayout; leading zeros do not count). Empty or blank reads 0 (an absent
// element). Anything else (a comma, a sign, an exponent, NaN, a value too large for the layout
// and so for the columns it is written to) throws EValorInvalido: such a value is never taken
// as 0.
double LeDecimal(const TXMLValor& Valor);
// The same rule with the integer digits given (a decimal of another layout: the CT-e's and the
// distribution's TDec_1302 take 13).
double LeDecimal(const TXMLValor& Valor, int nMaxInteiros);

// Integer digits the layouts allow in that decimal element; 0 for a name the layouts do not give
// a decimal type.
int DigitosInteirosDoLayout(const char* sElemento);
