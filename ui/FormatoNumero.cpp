/*
 * Turns doubles into text, by mask or in general format, and reads such text back. FormatFloat
 * splits the mask into sections, chooses one by the value's sign and rounded size, takes it apart
 * into a TSecao, then trims, pads and groups the digits snprintf gives. An empty mask goes to
 * FloatToStr instead. Separators come from the TFormatoNumero passed in, by default the
 * process-wide one, so changing that one alters later calls that rely on the default.
 */
#include "ui/FormatoNumero.h"

#include <QStringList>

#include <cmath>
#include <cstdio>

TFormatoNumero& FormatoNumeroAtual()
{
  static TFormatoNumero fmt;
  return fmt;
}

namespace {

// One section of a mask taken apart.
struct TSecao
{
  QString sPrefixo;
  QString sSufixo;
  int iInteirosMin = 0; // "0" before the point
  int iDecimaisMin = 0; // "0" after the point
  int iDecimaisMax = 0; // "0" and "#" after the point
  bool bMilhar = false;
  bool bTemDigito = false;
};

// Splits at ";" outside quotes. The quotes stay in the pieces because AnalisaSecao needs them to
// tell literals from placeholders. There is at least one piece, even for an empty mask, so index 0
// is valid.
QStringList Secoes(const QString& sMascara)
{
  QStringList lSecoes;
  QString sAtual;
  QChar cAspas;
  for (QChar c : sMascara) {
    if (!cAspas.isNull()) {
      if (c == cAspas)
        cAspas = QChar();
      sAtual += c;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      cAspas = c;
      sAtual += c;
    } else if (c == QLatin1Char(';')) {
      lSecoes << sAtual;
      sAtual.clear();
    } else {
      sAtual += c;
    }
  }
  lSecoes << sAtual;
  return lSecoes;
}

// For "#,##0.00" this gives iInteirosMin 1, iDecimaisMin and iDecimaisMax 2, and bMilhar true.
// Literals go to the prefix until the first placeholder, then to the suffix.
TSecao AnalisaSecao(const QString& s)
{
  TSecao sec;
  bool bPonto = false;
  QChar cAspas;
  for (QChar c : s) {
    if (!cAspas.isNull()) {
      if (c == cAspas)
        cAspas = QChar();
      else
        (sec.bTemDigito ? sec.sSufixo : sec.sPrefixo) += c;
      continue;
    }
    const char ch = c.toLatin1();
    if (ch == '"' || ch == '\'') {
      cAspas = c;
    } else if (ch == '0' || ch == '#') {
      sec.bTemDigito = true;
      sec.sSufixo.clear(); // literals between placeholders are not kept
      if (bPonto) {
        ++sec.iDecimaisMax;
        // A "0" also makes the decimals before it compulsory: ".#0" needs two, while ".0#" needs
        // one and allows two.
        if (ch == '0')
          sec.iDecimaisMin = sec.iDecimaisMax;
      } else if (ch == '0') {
        ++sec.iInteirosMin;
      }
    } else if (ch == '.' && !bPonto) {
      bPonto = true;
    } else if (ch == ',' && !bPonto) {
      sec.bMilhar = true;
    } else {
      (sec.bTemDigito ? sec.sSufixo : sec.sPrefixo) += c;
    }
  }
  return sec;
}

QString Agrupa(const QString& sInteiros, QChar cMilhar)
{
  QString s;
  const int n = int(sInteiros.size());
  for (int i = 0; i < n; ++i) {
    // Counts from the right: with 7 digits a separator goes before indexes 1 and 4, so 1234567
    // becomes 1.234.567.
    if (i > 0 && (n - i) % 3 == 0)
      s += cMilhar;
    s += sInteiros[i];
  }
  return s;
}

} // namespace

QString FormatFloat(const QString& sMascara, double dValor, const TFormatoNumero& fmt)
{
  if (sMascara.isEmpty())
    return FloatToStr(dValor, fmt);
  const QStringList lSecoes = Secoes(sMascara);
  int iSecao = 0;
  if (dValor < 0 && lSecoes.size() >= 2 && !lSecoes[1].isEmpty())
    iSecao = 1;
  const TSecao primeira = AnalisaSecao(lSecoes[0]);
  // The zero section applies to a value that shows as zero with the first section's decimals.
  const double dArredondadoPrimeira =
      std::round(std::fabs(dValor) * std::pow(10.0, primeira.iDecimaisMax)) / std::pow(10.0, primeira.iDecimaisMax);
  // Tested after the sign so that it wins over it: -0.004 with "0.00;(0.00);nil" rounds to zero
  // and gives "nil".
  if (dArredondadoPrimeira == 0.0 && lSecoes.size() >= 3 && !lSecoes[2].isEmpty())
    iSecao = 2;
  const TSecao sec = iSecao == 0 ? primeira : AnalisaSecao(lSecoes[iSecao]);
  if (!sec.bTemDigito)
    return sec.sPrefixo + sec.sSufixo;

  const double dAbs = std::fabs(dValor);
  char buf[400];
  // The tiny relative increase lifts values stored just under a half: 1.005 is held as 1.00499...,
  // and with two decimals comes out as 1.01 instead of 1.00.
  std::snprintf(buf, sizeof buf, "%.*f", sec.iDecimaisMax, dAbs + (dAbs == 0 ? 0 : dAbs * 1e-15));
  QString sNumero = QString::fromLatin1(buf);
  QString sInteiros = sNumero.section(QLatin1Char('.'), 0, 0);
  QString sDecimais = sNumero.section(QLatin1Char('.'), 1, 1);
  while (sDecimais.size() > sec.iDecimaisMin && sDecimais.endsWith(QLatin1Char('0')))
    sDecimais.chop(1);
  // Leading zeros beyond the "0" placeholders go away ("#" shows only significant digits).
  while (sInteiros.size() > sec.iInteirosMin && sInteiros.startsWith(QLatin1Char('0')))
    sInteiros.remove(0, 1);
  while (sInteiros.size() < sec.iInteirosMin)
    sInteiros.prepend(QLatin1Char('0'));
  // Judged on the digits actually shown, so -0.001 with "0.00" gives "0,00" without a minus.
  bool bZero = true;
  for (QChar c : sInteiros + sDecimais)
    bZero = bZero && c == QLatin1Char('0');
  QString s = sec.bMilhar ? Agrupa(sInteiros, fmt.ThousandSeparator) : sInteiros;
  if (!sDecimais.isEmpty())
    s += fmt.DecimalSeparator + sDecimais;
  // The second section gets no automatic minus; its own literals, such as parentheses, mark the
  // negative.
  if (dValor < 0 && iSecao == 0 && !bZero)
    s.prepend(QLatin1Char('-'));
  return sec.sPrefixo + s + sec.sSufixo;
}

QString FloatToStr(double dValor, const TFormatoNumero& fmt)
{
  if (std::isnan(dValor))
    return QStringLiteral("NAN");
  if (std::isinf(dValor))
    return dValor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", dValor);
  QString s = QString::fromLatin1(buf);
  if (s.contains(QLatin1Char('E'))) {
    // Exponent as the platform writes it: "1,5E+20".
    QString sMantissa = s.section(QLatin1Char('E'), 0, 0);
    const QString sExpoente = s.section(QLatin1Char('E'), 1);
    // printf puts a sign after the E, so the first character is that sign; toInt then drops
    // leading zeros, and "1E-05" becomes "1E-5".
    const QChar cSinal = sExpoente[0];
    const int iExp = sExpoente.mid(1).toInt();
    s = sMantissa + QLatin1Char('E') + cSinal + QString::number(iExp);
  }
  s.replace(QLatin1Char('.'), fmt.DecimalSeparator);
  return s;
}

bool TextoParaDouble(const QString& sTexto, double& dValor, const TFormatoNumero& fmt)
{
  const QString s = sTexto.trimmed();
  if (s.isEmpty())
    return false;
  QByteArray b;
  b.reserve(s.size());
  int i = 0;
  const int n = int(s.size());
  if (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))
    b += char(s[i++].toLatin1());
  int iDigitos = 0;
  bool bSeparador = false;
  for (; i < n; ++i) {
    const QChar c = s[i];
    // isDigit also accepts digits of other scripts, which have no Latin-1 form, hence the ASCII
    // limit.
    if (c.isDigit() && c.unicode() < 128) {
      b += char(c.toLatin1());
      ++iDigitos;
    } else if (c == fmt.DecimalSeparator && !bSeparador) {
      bSeparador = true;
      b += '.';
    } else {
      break;
    }
  }
  if (iDigitos == 0)
    return false;
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    b += 'e';
    ++i;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
      b += char(s[i++].toLatin1());
    int iExp = 0;
    for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++iExp)
      b += char(s[i].toLatin1());
    if (iExp == 0)
      return false;
  }
  // Leftover characters refuse the whole text: with the default separators "1.234,5" stops at the
  // point.
  if (i != n)
    return false;
  bool bOk = false;
  const double d = b.toDouble(&bOk);
  if (!bOk)
    return false;
  dValor = d;
  return true;
}
