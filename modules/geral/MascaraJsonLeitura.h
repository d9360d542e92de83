#pragma once
// How the JSON form reads a text: as QJsonDocument reads it from its UTF-8 (a surrogate without its
// pair becomes "?"), inside an array of its own, 1024 levels deep at most.

#include <QString>

namespace MascaraWeb {

inline bool BrancoJson(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
inline qsizetype PulaBrancosJson(QStringView s, qsizetype i)
{
  while (i < s.size() && BrancoJson(s[i]))
    ++i;
  return i;
}
inline bool ParDeSubstitutos(QStringView s, qsizetype i)
{
  return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
}

// Whether the text is one JSON value, past blanks, as QJsonDocument reads one.
bool UmValorJson(QStringView sTexto);

// The characters of the JSON string of s that begins after the quote at iAspa, read one by one as
// QJsonDocument reads them (the string is known to be well formed).
class TLeitorDeString
{
public:
  TLeitorDeString(QStringView s, qsizetype iAspa) : sPv(s), iPv(iAspa + 1) {}
  // The next character (UTF-16) of the string; -1 at its end.
  int Proximo();
  // The next code point: a pair of surrogates read as one, one without its pair as itself.
  int ProximoCaractere();
  // Where the next character of the string is written (its closing quote past the last one).
  qsizetype Posicao() const { return iPv; }

private:
  QStringView sPv;
  qsizetype iPv;
  bool bPvPar = false;  // the character read last began a pair written as it is
  int iPvGuardado = -2; // a character read ahead (-1: the end), -2 for none
};

// The JSON string that begins with the quote at i, read.
QString TextoJsonLido(QStringView s, qsizetype i);
// Where the JSON string that begins with the quote at i ends (past its closing quote), and whether it
// holds a backslash (QJsonDocument keeps such a name as UTF-16, and orders it so among others).
qsizetype FimDaStringJson(QStringView s, qsizetype i, bool* pBarra = nullptr);

} // namespace MascaraWeb
