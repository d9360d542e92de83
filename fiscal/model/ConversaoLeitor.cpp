#include "fiscal/model/ConversaoLeitor.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// The conversions read both UTF-16 (QStringView) and UTF-8 (the parser's text) the same way:
// a view of code units with an end.
template <class C>
struct TTexto
{
  const C* p;
  const C* pFim;

  bool Fim() const { return p >= pFim; }
  unsigned Atual() const { return static_cast<unsigned>(*p); }
};

TTexto<char16_t> Texto(QStringView s) { return {s.utf16(), s.utf16() + s.size()}; }
TTexto<char> Texto(const TXMLValor& v) { return {v.Dados(), v.Dados() + v.Tamanho()}; }

template <class C>
bool EhDigito(C c)
{
  return c >= C('0') && c <= C('9');
}

template <class C>
void AparaBrancos(TTexto<C>& t)
{
  while (t.p < t.pFim && static_cast<unsigned>(*t.p) <= 0x20)
    ++t.p;
  while (t.pFim > t.p && static_cast<unsigned>(t.pFim[-1]) <= 0x20)
    --t.pFim;
}

// One run of digits (at most nMax of them); false when there is none.
template <class C>
bool LeParte(TTexto<C>& t, int& nValor, int nMax = 9)
{
  const C* pInicio = t.p;
  nValor = 0;
  while (!t.Fim() && t.p - pInicio < nMax && EhDigito(*t.p))
    nValor = nValor * 10 + int(*t.p++ - C('0'));
  return t.p > pInicio;
}

template <class C>
bool Separador(TTexto<C>& t, char cSeparador)
{
  if (t.Fim() || *t.p != C(cSeparador))
    return false;
  ++t.p;
  return true;
}

// Year, month and day separated by "-".
template <class C>
QDate LeParteData(TTexto<C>& t)
{
  int nAno, nMes, nDia;
  if (!LeParte(t, nAno) || !Separador(t, '-') || !LeParte(t, nMes) || !Separador(t, '-') || !LeParte(t, nDia))
    return {};
  return QDate(nAno, nMes, nDia);
}

// Hours, then optional minutes and seconds after ":", then an optional fraction of a second.
// bSoHora: the hours alone are a time (after a date); otherwise the minutes are required.
template <class C>
QTime LeParteHora(TTexto<C>& t, bool bSoHora)
{
  int nHora, nMinuto = 0, nSegundo = 0, nMilesimos = 0;
  if (!LeParte(t, nHora, 2))
    return {};
  if (Separador(t, ':')) {
    if (!LeParte(t, nMinuto, 2))
      return {};
    if (Separador(t, ':')) {
      if (!LeParte(t, nSegundo, 2))
        return {};
      if (t.p + 1 < t.pFim && (*t.p == C('.') || *t.p == C(',')) && EhDigito(t.p[1])) {
        ++t.p;
        int nDigitos = 0;
        for (; !t.Fim() && EhDigito(*t.p); ++t.p)
          if (nDigitos < 3) {
            nMilesimos = nMilesimos * 10 + int(*t.p - C('0'));
            ++nDigitos;
          }
        for (; nDigitos < 3; ++nDigitos)
          nMilesimos *= 10;
      }
    }
  } else if (!bSoHora)
    return {};
  return QTime(nHora, nMinuto, nSegundo, nMilesimos);
}

QDateTime DataHoraComoEscrita(QDate Data, QTime Hora) { return QDateTime(Data, Hora, Qt::UTC); }

template <class C>
QDateTime DataHora(TTexto<C> t)
{
  const TTexto<C> Inicio = t;
  const QDate Data = LeParteData(t);
  if (!Data.isValid()) {
    // A time alone: on the zero date.
    t = Inicio;
    AparaBrancos(t);
    const QTime Hora = LeParteHora(t, false);
    return Hora.isValid() ? DataHoraComoEscrita(QDate(1899, 12, 30), Hora) : QDateTime();
  }
  while (!t.Fim() && !EhDigito(*t.p))
    ++t.p;
  if (t.Fim())
    return DataHoraComoEscrita(Data, QTime(0, 0));
  const QTime Hora = LeParteHora(t, true);
  return Hora.isValid() ? DataHoraComoEscrita(Data, Hora) : QDateTime();
}

template <class C>
QDateTime SoData(TTexto<C> t)
{
  const QDate Data = LeParteData(t);
  while (!t.Fim() && t.Atual() <= 0x20)
    ++t.p;
  if (!Data.isValid() || !t.Fim())
    return {};
  return DataHoraComoEscrita(Data, QTime(0, 0));
}

template <class C>
double Numero(TTexto<C> t)
{
  // The layouts write plain decimals: parsed from a small ASCII copy, without locale.
  AparaBrancos(t);
  if (!t.Fim() && *t.p == C('+'))
    ++t.p;
  char Buffer[64];
  const qsizetype n = t.pFim - t.p;
  if (n == 0 || n >= qsizetype(sizeof Buffer))
    return 0.0;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned c = static_cast<unsigned>(t.p[i]);
    if (c > 0x7f)
      return 0.0;
    Buffer[i] = char(c);
  }
  double dValor = 0.0;
  const auto [pLido, Erro] = std::from_chars(Buffer, Buffer + n, dValor);
  return Erro == std::errc() && pLido == Buffer + n && std::isfinite(dValor) ? dValor : 0.0;
}

template <class C>
int Inteiro(TTexto<C> t, int nPadrao)
{
  AparaBrancos(t);
  bool bNegativo = false;
  if (!t.Fim() && (*t.p == C('+') || *t.p == C('-'))) {
    bNegativo = *t.p == C('-');
    ++t.p;
  }
  if (t.Fim())
    return nPadrao;
  long long nValor = 0;
  for (; !t.Fim(); ++t.p) {
    if (!EhDigito(*t.p))
      return nPadrao;
    nValor = nValor * 10 + (*t.p - C('0'));
    if (nValor > 2147483648LL)
      return nPadrao;
  }
  if (bNegativo)
    nValor = -nValor;
  return nValor > 2147483647LL ? nPadrao : int(nValor);
}

// The one decimal element with two integer digits may be this one (pMixGN, or any prefixed name).
bool TalvezPMixGN(const TXMLValor& Valor)
{
  const char* sNome = Valor.NomeElemento();
  return (sNome[0] == 'p' && sNome[1] == 'M') || std::strchr(sNome, ':');
}

// 10^n for the digits of a decimal value.
constexpr double Potencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
} // namespace

EValorInvalido::EValorInvalido(const QString& sCaminho)
    : std::runtime_error(QStringLiteral("valor inválido em %1").arg(sCaminho).toStdString()), sPvCaminho(sCaminho)
{}

double LeNumero(QStringView sTexto) { return Numero(Texto(sTexto)); }
double LeNumero(const TXMLValor& Valor) { return Numero(Texto(Valor)); }

int LeInteiro(QStringView sTexto, int nPadrao) { return Inteiro(Texto(sTexto), nPadrao); }
int LeInteiro(const TXMLValor& Valor, int nPadrao) { return Inteiro(Texto(Valor), nPadrao); }

QDateTime LeDataHora(QStringView sTexto) { return DataHora(Texto(sTexto)); }
QDateTime LeDataHora(const TXMLValor& Valor) { return DataHora(Texto(Valor)); }

QDateTime LeData(QStringView sTexto) { return SoData(Texto(sTexto)); }
QDateTime LeData(const TXMLValor& Valor) { return SoData(Texto(Valor)); }

namespace {
// The one pass of a decimal element: blanks, the integer digits (leading zeros not counted), "."
// and the decimal digits, blanks, the end; Excede(integer digits) says whether the element
// takes that many.
template <class FExcede>
double DecimalDoLayout(const TXMLValor& Valor, FExcede Excede)
{
  const auto Branco = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= 0x20; };
  const char* p = Valor.Dados();
  while (Branco(*p))
    ++p;
  if (*p == '\0')
    return 0.0;
  const auto Invalido = [&Valor] { return EValorInvalido(Valor.Caminho()); };
  const char* const pNumero = p;
  while (*p == '0')
    ++p;
  const char* const pSignificativos = p;
  unsigned long long nMantissa = 0; // exact while there are at most 15 digits
  while (EhDigito(*p))
    nMantissa = nMantissa * 10 + unsigned(*p++ - '0');
  if (p == pNumero)
    throw Invalido();
  const int nInteiros = int(p - pSignificativos);
  int nDecimais = 0;
  if (*p == '.') {
    const char* const pDecimais = ++p;
    while (EhDigito(*p))
      nMantissa = nMantissa * 10 + unsigned(*p++ - '0');
    nDecimais = int(p - pDecimais);
    if (nDecimais == 0)
      throw Invalido();
  }
  const char* const pFimNumero = p;
  while (Branco(*p))
    ++p;
  if (*p != '\0' || Excede(nInteiros))
    throw Invalido();
  // Exact integer of the digits over a power of ten: the correctly rounded value.
  if (nInteiros + nDecimais <= 15)
    return double(nMantissa) / Potencias[nDecimais];
  double dValor = 0.0;
  std::from_chars(pNumero, pFimNumero, dValor);
  return dValor;
}
} // namespace

double LeDecimal(const TXMLValor& Valor)
{
  // Every decimal type of the layouts takes three integer digits but pMixGN's, which takes two;
  // more decimal digits than the layout writes only round.
  return DecimalDoLayout(Valor, [&Valor](int nInteiros) {
    if (nInteiros < 3 || (nInteiros == 3 && !TalvezPMixGN(Valor)))
      return false;
    const char* sNome = Valor.NomeElemento();
    if (const char* pDoisPontos = std::strchr(sNome, ':'))
      sNome = pDoisPontos + 1;
    const int nMaxInteiros = DigitosInteirosDoLayout(sNome);
    return nMaxInteiros == 0 || nInteiros > nMaxInteiros;
  });
}

double LeDecimal(const TXMLValor& Valor, int nMaxInteiros)
{
  return DecimalDoLayout(Valor, [nMaxInteiros](int nInteiros) { return nInteiros > nMaxInteiros; });
}
