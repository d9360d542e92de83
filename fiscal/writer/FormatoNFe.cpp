#include "fiscal/writer/FormatoNFe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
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

// The value's decimal form of 15 significant digits: the digits and the power of ten of the
// first one (dAbsoluto = d.dddddddddddddd x 10^nExpoente).
void DigitosSignificativos(double dAbsoluto, char (&aDigitos)[15], int& nExpoente)
{
  // The shortest text that reads back as a normal value lies within half a unit of the value's
  // last binary place, less than half a unit of its 15th significant digit: when it has 15
  // digits or fewer it is the 15-digit form. Otherwise the value is rounded to 15 digits.
  const bool bNormal = dAbsoluto == 0 || dAbsoluto >= std::numeric_limits<double>::min();
  char aTexto[40];
  const char* pFim = bNormal ? std::to_chars(aTexto, aTexto + sizeof aTexto, dAbsoluto, std::chars_format::scientific).ptr
                             : std::to_chars(aTexto, aTexto + sizeof aTexto, dAbsoluto, std::chars_format::scientific, 14).ptr;
  // d[.ddd]e[+-]XX
  const auto Le = [&] {
    int n = 0;
    const char* p = aTexto;
    for (; *p != 'e'; ++p)
      if (*p != '.') {
        if (n == 15)
          return false;
        aDigitos[n++] = *p;
      }
    for (; n < 15; ++n)
      aDigitos[n] = '0';
    ++p;
    if (*p == '+')
      ++p;
    std::from_chars(p, pFim, nExpoente);
    return true;
  };
  if (!Le()) {
    pFim = std::to_chars(aTexto, aTexto + sizeof aTexto, dAbsoluto, std::chars_format::scientific, 14).ptr;
    Le();
  }
}

// The digits of the value times 10^nDecimais rounded half away from zero on its 15-digit form,
// without the zeros on the left (none for zero): nDigitos characters at pInicio, in aDigitos.
struct TDigitos
{
  const char* pInicio = nullptr;
  int nDigitos = 0;
  // Room for nTamanho digits.
  char* Espaco(size_t nTamanho)
  {
    if (nTamanho <= sizeof aCurtos)
      return aCurtos;
    sLongos.resize(nTamanho);
    return sLongos.data();
  }

private:
  char aCurtos[64];
  std::string sLongos;
};

void DigitosArredondados(double dAbsoluto, int nDecimais, TDigitos& Digitos)
{
  // Scaled by an exact power of ten, a value below 10^13 keeps fewer than 15 digits; its 15-digit
  // form differs from it by at most 5e-15 of it, and the product from the exact one by 1.2e-16
  // of it: away from a half by more than that, the product rounds as the 15-digit form does.
  static constexpr double aPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (nDecimais < int(std::size(aPotencias))) {
    const double dEscalado = dAbsoluto * aPotencias[nDecimais];
    const double dInteiro = std::floor(dEscalado);
    const double dFracao = dEscalado - dInteiro;
    if (dEscalado < 1e13 && std::fabs(dFracao - 0.5) > 1e-14 * dEscalado) {
      unsigned long long nValor = static_cast<unsigned long long>(dInteiro) + (dFracao > 0.5 ? 1 : 0);
      char* const pFim = Digitos.Espaco(16) + 16;
      char* p = pFim;
      // Two digits at a time; none for zero.
      static constexpr char aPares[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                       "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                       "8081828384858687888990919293949596979899";
      for (; nValor >= 10; nValor /= 100) {
        p -= 2;
        std::memcpy(p, aPares + 2 * (nValor % 100), 2);
      }
      if (nValor > 0)
        *--p = char('0' + nValor);
      Digitos.pInicio = p;
      Digitos.nDigitos = int(pFim - p);
      return;
    }
  }

  char aMantissa[15];
  int nExpoente = 0;
  DigitosSignificativos(dAbsoluto, aMantissa, nExpoente);
  // The digits before the rounding point, one place left before them for a carry.
  const int nMantidos = nExpoente + 1 + nDecimais;
  char* const pDigitos = Digitos.Espaco(size_t(std::max(nMantidos, 0) + 1)) + 1;
  int nDigitos = 0;
  bool bSobe = false;
  if (nMantidos == 0)
    bSobe = aMantissa[0] >= '5';
  else if (nMantidos > 0) {
    nDigitos = nMantidos;
    const int nDaMantissa = std::min(nMantidos, 15);
    std::memcpy(pDigitos, aMantissa, size_t(nDaMantissa));
    std::memset(pDigitos + nDaMantissa, '0', size_t(nMantidos - nDaMantissa));
    bSobe = nMantidos < 15 && aMantissa[nMantidos] >= '5';
  }
  char* pInicio = pDigitos;
  if (bSobe) {
    int j = nDigitos - 1;
    for (; j >= 0 && pDigitos[j] == '9'; --j)
      pDigitos[j] = '0';
    if (j < 0) {
      *--pInicio = '1';
      ++nDigitos;
    } else
      ++pDigitos[j];
  }
  while (nDigitos > 0 && *pInicio == '0') {
    ++pInicio;
    --nDigitos;
  }
  Digitos.pInicio = pInicio;
  Digitos.nDigitos = nDigitos;
}
} // namespace

QString FormataFloat(QStringView sMascara, double dValor)
{
  if (std::isnan(dValor))
    return ValorInvalido(u"NAN");
  if (std::isinf(dValor))
    return ValorInvalido(dValor < 0 ? u"-INF" : u"INF");

  const TMascara Mascara = LeMascara(sMascara);
  TDigitos Digitos;
  DigitosArredondados(std::fabs(dValor), Mascara.nDecimais, Digitos);
  const int nDigitos = Digitos.nDigitos;
  const bool bNegativo = dValor < 0 && nDigitos > 0;

  // Zeros on the left up to the pattern's digits, the point before the decimals.
  const int nEscritos = std::max(nDigitos, Mascara.nDecimais + std::max(Mascara.nInteiros, 1));
  const int nZeros = nEscritos - nDigitos;
  const int nInteiros = nEscritos - Mascara.nDecimais;
  QString sTexto(qsizetype(bNegativo) + nEscritos + (Mascara.nDecimais > 0 ? 1 : 0), Qt::Uninitialized);
  char16_t* pTexto = reinterpret_cast<char16_t*>(sTexto.data());
  if (bNegativo)
    *pTexto++ = u'-';
  const auto Escreve = [&](int iDe, int iAte) {
    for (int i = iDe; i < iAte; ++i)
      *pTexto++ = i < nZeros ? u'0' : char16_t(Digitos.pInicio[i - nZeros]);
  };
  Escreve(0, nInteiros);
  if (Mascara.nDecimais > 0) {
    *pTexto++ = u'.';
    Escreve(nInteiros, nEscritos);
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
