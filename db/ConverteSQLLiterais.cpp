#include "db/ConverteSQLLiterais.h"

namespace {

// ASCII character c hides as cBase + c; the line feed that ends a "--" comment hides as
// cFimComentario and is followed by a blank, so the comment stays apart from the next word.
constexpr char16_t cBase = 0xE000;
constexpr char16_t cFimComentario = 0xE080;

bool Oculto(char16_t c)
{
  return c >= cBase && c <= cFimComentario;
}

char16_t Oculta(char16_t c)
{
  return c < 0x80 ? char16_t(cBase + c) : c;
}

bool PrecisaProteger(const QString& sTexto)
{
  bool bTrecho = false;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    const char16_t c = sTexto[i].unicode();
    if (Oculto(c))
      return false; // the text already holds our private characters: leave it as it is
    if (c == u'\'' || c == u'"')
      bTrecho = true;
    else if ((c == u'-' || c == u'/') && i + 1 < sTexto.size() &&
             sTexto[i + 1] == (c == u'-' ? u'-' : u'*'))
      bTrecho = true;
  }
  return bTrecho;
}

} // namespace

TTrechosProtegidos::TTrechosProtegidos(const QString& sTexto)
{
  if (!PrecisaProteger(sTexto)) {
    sPvTexto = sTexto;
    return;
  }
  bPvProtegido = true;
  const qsizetype n = sTexto.size();
  sPvTexto.reserve(n + 8);
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = sTexto[i].unicode();
    if (c == u'\'' || c == u'"') {
      // Literal or quoted name: the quotes stay, a doubled quote inside is hidden.
      sPvTexto += QChar(c);
      ++i;
      while (i < n) {
        const char16_t d = sTexto[i].unicode();
        if (d == c) {
          if (i + 1 < n && sTexto[i + 1] == QChar(c)) {
            sPvTexto += QChar(Oculta(d));
            sPvTexto += QChar(Oculta(d));
            i += 2;
            continue;
          }
          sPvTexto += QChar(c);
          ++i;
          break;
        }
        sPvTexto += QChar(d == u' ' ? d : Oculta(d));
        ++i;
      }
    } else if (c == u'-' && i + 1 < n && sTexto[i + 1] == u'-') {
      while (i < n && sTexto[i] != u'\n')
        sPvTexto += QChar(Oculta(sTexto[i++].unicode()));
      if (i < n) {
        sPvTexto += QChar(cFimComentario);
        sPvTexto += u' ';
        ++i;
      }
    } else if (c == u'/' && i + 1 < n && sTexto[i + 1] == u'*') {
      const qsizetype f = sTexto.indexOf(QLatin1String("*/"), i + 2);
      const qsizetype iFim = f < 0 ? n : f + 2;
      for (; i < iFim; ++i)
        sPvTexto += QChar(Oculta(sTexto[i].unicode()));
    } else {
      sPvTexto += QChar(c);
      ++i;
    }
  }
}

QString TTrechosProtegidos::Restaura(const QString& sConvertido) const
{
  if (!bPvProtegido)
    return sConvertido;
  QString sResultado;
  sResultado.reserve(sConvertido.size());
  for (qsizetype i = 0; i < sConvertido.size(); ++i) {
    const char16_t c = sConvertido[i].unicode();
    if (c == cFimComentario) {
      sResultado += u'\n';
      if (i + 1 < sConvertido.size() && sConvertido[i + 1] == u' ')
        ++i;
    } else if (Oculto(c)) {
      sResultado += QChar(char16_t(c - cBase));
    } else {
      sResultado += QChar(c);
    }
  }
  return sResultado;
}
