#include "db/ConverteSQLLiterais.h"

#include <QList>

namespace {

// ASCII character c hides as cBase + c; the line feed that ends a "--" comment hides as
// cFimComentario and is followed by a blank, so the comment stays apart from the next word.
constexpr char16_t cBase = 0xE000;
constexpr char16_t cFimComentario = 0xE080;

bool Oculto(char16_t c) { return c >= cBase && c <= cFimComentario; }

char16_t Oculta(char16_t c) { return c < 0x80 ? char16_t(cBase + c) : c; }

bool PrecisaProteger(const QString& sTexto)
{
  bool bTrecho = false;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    const char16_t c = sTexto[i].unicode();
    if (Oculto(c))
      return false; // the text already holds our private characters: leave it as it is
    if (c == u'\'' || c == u'"')
      bTrecho = true;
    else if ((c == u'-' || c == u'/') && i + 1 < sTexto.size() && sTexto[i + 1] == (c == u'-' ? u'-' : u'*'))
      bTrecho = true;
  }
  return bTrecho;
}

} // namespace

TTrechosProtegidos::TTrechosProtegidos(const QString& sTexto) : sPvTexto(sTexto)
{
  if (!PrecisaProteger(sTexto))
    return;
  bPvProtegido = true;
  const qsizetype n = sTexto.size();
  char16_t* p = reinterpret_cast<char16_t*>(sPvTexto.data());
  QList<qsizetype> lFinsDeComentario;
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = p[i];
    if (c == u'\'' || c == u'"') {
      // Literal or quoted name: the quotes stay, a doubled quote inside is hidden.
      for (++i; i < n; ++i) {
        if (p[i] != c) {
          if (p[i] != u' ')
            p[i] = Oculta(p[i]);
        } else if (i + 1 < n && p[i + 1] == c) {
          p[i] = p[i + 1] = Oculta(c);
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else if (c == u'-' && i + 1 < n && p[i + 1] == u'-') {
      for (; i < n && p[i] != u'\n'; ++i)
        p[i] = Oculta(p[i]);
      if (i < n) {
        p[i] = cFimComentario;
        lFinsDeComentario << ++i;
      }
    } else if (c == u'/' && i + 1 < n && p[i + 1] == u'*') {
      const qsizetype f = sTexto.indexOf(QLatin1String("*/"), i + 2);
      for (const qsizetype iFim = f < 0 ? n : f + 2; i < iFim; ++i)
        p[i] = Oculta(p[i]);
    } else {
      ++i;
    }
  }
  for (auto it = lFinsDeComentario.crbegin(); it != lFinsDeComentario.crend(); ++it)
    sPvTexto.insert(*it, u' ');
}

QString TTrechosProtegidos::Restaura(const QString& sConvertido) const
{
  if (!bPvProtegido)
    return sConvertido;
  QString sResultado = sConvertido;
  char16_t* p = reinterpret_cast<char16_t*>(sResultado.data());
  QList<qsizetype> lBrancos;
  for (qsizetype i = 0; i < sResultado.size(); ++i) {
    if (p[i] == cFimComentario) {
      p[i] = u'\n';
      if (i + 1 < sResultado.size() && p[i + 1] == u' ')
        lBrancos << i + 1;
    } else if (Oculto(p[i])) {
      p[i] = char16_t(p[i] - cBase);
    }
  }
  for (auto it = lBrancos.crbegin(); it != lBrancos.crend(); ++it)
    sResultado.remove(*it, 1);
  return sResultado;
}
