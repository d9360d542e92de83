#include "fiscal/writer/FormatoNFe.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// Digits of the pattern: those before the point that are always written, and the decimals.
struct TMascara
{
  int nInteiros = 0;
  int nDecimais = 0;
};

TMascara LeMascara(QStringView sMascara)
{
  TMascara Mascara;
  bool bDecimais = false;
  for (QChar c : sMascara) {
    if (c == u'.')
      bDecimais = true;
    else if (bDecimais)
      ++Mascara.nDecimais;
    else if (c == u'0')
      ++Mascara.nInteiros;
  }
  return Mascara;
}

// The value times 10^nDecimais as decimal digits, rounded half away from zero on the value's
// 15-significant-digit decimal form. Empty for zero.
std::string DigitosArredondados(double dAbsoluto, int nDecimais)
{
  std::array<char, 40> Buffer{};
  const auto Resultado =
      std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), dAbsoluto, std::chars_format::scientific, 14);
  const std::string_view sCientifico(Buffer.data(), size_t(Resultado.ptr - Buffer.data()));
  // d.dddddddddddddde[+-]XX
  std::string sMantissa;
  sMantissa.reserve(15);
  size_t i = 0;
  for (; i < sCientifico.size() && sCientifico[i] != 'e'; ++i)
    if (sCientifico[i] != '.')
      sMantissa += sCientifico[i];
  int nExpoente = 0;
  std::from_chars(sCientifico.data() + i + 1 + (sCientifico[i + 1] == '+' ? 1 : 0),
                  sCientifico.data() + sCientifico.size(), nExpoente);

  // Digits of the mantissa that stand before the rounding point.
  const int nMantidos = nExpoente + 1 + nDecimais;
  std::string sDigitos;
  bool bSobe = false;
  if (nMantidos < 0)
    return {};
  if (nMantidos == 0)
    bSobe = sMantissa[0] >= '5';
  else if (nMantidos >= int(sMantissa.size()))
    sDigitos = sMantissa + std::string(size_t(nMantidos) - sMantissa.size(), '0');
  else {
    sDigitos = sMantissa.substr(0, size_t(nMantidos));
    bSobe = sMantissa[size_t(nMantidos)] >= '5';
  }
  if (bSobe) {
    int j = int(sDigitos.size()) - 1;
    for (; j >= 0 && sDigitos[size_t(j)] == '9'; --j)
      sDigitos[size_t(j)] = '0';
    if (j < 0)
      sDigitos.insert(sDigitos.begin(), '1');
    else
      ++sDigitos[size_t(j)];
  }
  const size_t nPrimeiro = sDigitos.find_first_not_of('0');
  return nPrimeiro == std::string::npos ? std::string() : sDigitos.substr(nPrimeiro);
}
} // namespace

QString FormataFloat(QStringView sMascara, double dValor)
{
  if (std::isnan(dValor))
    return ValorInvalido(u"NAN");
  if (std::isinf(dValor))
    return ValorInvalido(dValor < 0 ? u"-INF" : u"INF");

  const TMascara Mascara = LeMascara(sMascara);
  std::string sDigitos = DigitosArredondados(std::fabs(dValor), Mascara.nDecimais);
  const bool bNegativo = dValor < 0 && !sDigitos.empty();
  const size_t nMinimo = size_t(Mascara.nDecimais + std::max(Mascara.nInteiros, 1));
  if (sDigitos.size() < nMinimo)
    sDigitos.insert(0, nMinimo - sDigitos.size(), '0');

  QString sTexto;
  sTexto.reserve(qsizetype(sDigitos.size()) + 2);
  if (bNegativo)
    sTexto += u'-';
  const size_t nInteiros = sDigitos.size() - size_t(Mascara.nDecimais);
  sTexto += QLatin1StringView(sDigitos.data(), qsizetype(nInteiros));
  if (Mascara.nDecimais > 0) {
    sTexto += u'.';
    sTexto += QLatin1StringView(sDigitos.data() + nInteiros, Mascara.nDecimais);
  }
  return sTexto;
}

QString FormataInteiro(qint64 nValor, int nDigitos)
{
  QString sTexto = QString::number(nValor < 0 ? -nValor : nValor);
  if (sTexto.size() < nDigitos)
    sTexto.prepend(QString(nDigitos - sTexto.size(), u'0'));
  if (nValor < 0)
    sTexto.prepend(u'-');
  return sTexto;
}

QString FormataData(const QDateTime& dhValor)
{
  if (dhValor.isNull())
    return ValorInvalido(u"data vazia");
  const QDate Data = dhValor.date();
  return FormataInteiro(Data.year(), 4) + u'-' + FormataInteiro(Data.month(), 2) + u'-' + FormataInteiro(Data.day(), 2);
}

QString FormataDataHoraFuso(const QDateTime& dhValor, int nFusoHoras)
{
  if (dhValor.isNull())
    return FormataData(dhValor);
  const QTime Hora = dhValor.time();
  QString sTexto = FormataData(dhValor);
  sTexto += u'T';
  sTexto += FormataInteiro(Hora.hour(), 2) + u':' + FormataInteiro(Hora.minute(), 2) + u':' +
            FormataInteiro(Hora.second(), 2);
  sTexto += nFusoHoras < 0 ? u'-' : u'+';
  sTexto += FormataInteiro(nFusoHoras < 0 ? -qint64(nFusoHoras) : nFusoHoras, 2);
  sTexto += QLatin1StringView(":00");
  return sTexto;
}
