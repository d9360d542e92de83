#include "fiscal/model/ConversaoLeitor.h"

#include <charconv>
#include <cmath>

namespace {
bool EhDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads one run of digits at nPos (at most nMax of them); false when there is none.
bool LeParte(QStringView sTexto, qsizetype& nPos, int& nValor, int nMax = 9)
{
  const qsizetype nInicio = nPos;
  nValor = 0;
  while (nPos < sTexto.size() && nPos - nInicio < nMax && EhDigito(sTexto[nPos]))
    nValor = nValor * 10 + (sTexto[nPos++].unicode() - '0');
  return nPos > nInicio;
}

bool Separador(QStringView sTexto, qsizetype& nPos, char cSeparador)
{
  if (nPos >= sTexto.size() || sTexto[nPos] != QLatin1Char(cSeparador))
    return false;
  ++nPos;
  return true;
}

// Year, month and day separated by "-", from the start of the text.
QDate LeParteData(QStringView sTexto, qsizetype& nPos)
{
  int nAno, nMes, nDia;
  nPos = 0;
  if (!LeParte(sTexto, nPos, nAno) || !Separador(sTexto, nPos, '-') || !LeParte(sTexto, nPos, nMes) ||
      !Separador(sTexto, nPos, '-') || !LeParte(sTexto, nPos, nDia))
    return {};
  return QDate(nAno, nMes, nDia);
}
} // namespace

double LeNumero(QStringView sTexto)
{
  // The layouts write plain decimals: parsed from a small Latin-1 copy, without locale.
  while (!sTexto.isEmpty() && sTexto.front().unicode() <= ' ')
    sTexto = sTexto.mid(1);
  while (!sTexto.isEmpty() && sTexto.back().unicode() <= ' ')
    sTexto.chop(1);
  if (!sTexto.isEmpty() && sTexto.front() == u'+')
    sTexto = sTexto.mid(1);
  char Buffer[64];
  if (sTexto.isEmpty() || sTexto.size() >= qsizetype(sizeof Buffer))
    return 0.0;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    const char16_t c = sTexto[i].unicode();
    if (c > 0x7f)
      return 0.0;
    Buffer[i] = char(c);
  }
  double dValor = 0.0;
  const char* pFim = Buffer + sTexto.size();
  const auto [pLido, Erro] = std::from_chars(Buffer, pFim, dValor);
  return Erro == std::errc() && pLido == pFim && std::isfinite(dValor) ? dValor : 0.0;
}

int LeInteiro(QStringView sTexto, int nPadrao)
{
  bool bOk = false;
  const int nValor = sTexto.trimmed().toInt(&bOk, 10);
  return bOk ? nValor : nPadrao;
}

QDateTime LeDataHora(QStringView sTexto)
{
  qsizetype nPos = 0;
  const QDate Data = LeParteData(sTexto, nPos);
  if (!Data.isValid())
    return {};
  while (nPos < sTexto.size() && !EhDigito(sTexto[nPos]))
    ++nPos;
  if (nPos >= sTexto.size())
    return QDateTime(Data, QTime(0, 0));

  int nHora, nMinuto, nSegundo = 0;
  if (!LeParte(sTexto, nPos, nHora, 2) || !Separador(sTexto, nPos, ':') || !LeParte(sTexto, nPos, nMinuto, 2))
    return {};
  if (Separador(sTexto, nPos, ':') && !LeParte(sTexto, nPos, nSegundo, 2))
    return {};
  const QTime Hora(nHora, nMinuto, nSegundo);
  return Hora.isValid() ? QDateTime(Data, Hora) : QDateTime();
}

QDateTime LeData(QStringView sTexto)
{
  qsizetype nPos = 0;
  const QDate Data = LeParteData(sTexto, nPos);
  if (!Data.isValid() || nPos != sTexto.size())
    return {};
  return QDateTime(Data, QTime(0, 0));
}
