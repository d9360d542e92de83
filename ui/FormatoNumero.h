#pragma once
// Numbers as the suite writes and reads them: the process's separators (Brazilian by
// default: comma for decimals, point for thousands) and the platform's float masks
// ("#,##0.00": "0" a digit always shown, "#" a digit shown when significant, "," anywhere
// before the decimal point turns thousands grouping on, "." the decimal point; up to three
// sections "positive;negative;zero"; other characters and quoted texts are written as they
// are).

#include <QString>

struct TFormatoNumero
{
  QChar DecimalSeparator = QLatin1Char(',');
  QChar ThousandSeparator = QLatin1Char('.');
};

// The process's settings (the main window keeps the Brazilian ones); tests may change and
// restore them.
TFormatoNumero& FormatoNumeroAtual();

// The value written with the mask; an empty mask gives FloatToStr.
QString FormatFloat(const QString& sMascara, double dValor, const TFormatoNumero& fmt = FormatoNumeroAtual());
// General format: up to 15 significant digits, no grouping, no trailing zeros.
QString FloatToStr(double dValor, const TFormatoNumero& fmt = FormatoNumeroAtual());
// Reads an optional sign, digits, at most one decimal separator and an optional exponent;
// blanks around it are allowed, thousands separators are not. False for anything else.
bool TextoParaDouble(const QString& sTexto, double& dValor, const TFormatoNumero& fmt = FormatoNumeroAtual());
