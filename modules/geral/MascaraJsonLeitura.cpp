// QJsonDocument reads a text in UTF-8 inside an array of its own: this file reads as it does,
// character for character, without making its values.
#include "modules/geral/MascaraJsonLeitura.h"

#include "modules/geral/MascaraJson.h"

#include <algorithm>

namespace MascaraWeb {

namespace {

// The most levels of containers QJsonDocument reads, the array it reads the text in being one.
constexpr int iMaximoNivel = 1024;

bool DigitoJson(QChar c) { return c >= u'0' && c <= u'9'; }

// Whether the text may be one JSON object or array: what QJsonDocument reads as one begins and ends
// with a bracket, past JSON's blanks alone.
bool PareceObjetoJson(QStringView sTexto)
{
  const auto itInicio = std::find_if_not(sTexto.begin(), sTexto.end(), BrancoJson);
  const auto itFim = std::find_if_not(sTexto.rbegin(), sTexto.rend(), BrancoJson);
  return itInicio != sTexto.end() && (*itInicio == u'{' || *itInicio == u'[') && (*itFim == u'}' || *itFim == u']');
}

} // namespace

int TLeitorDeString::Proximo()
{
  const QChar c = sPv[iPv];
  if (c == u'"')
    return -1;
  if (c != u'\\') {
    ++iPv;
    // A surrogate without its pair is read as the "?" its UTF-8 gives.
    if (bPvPar) {
      bPvPar = false;
      return c.unicode();
    }
    bPvPar = ParDeSubstitutos(sPv, iPv - 1);
    return !bPvPar && c.isSurrogate() ? u'?' : c.unicode();
  }
  const QChar e = sPv[iPv + 1];
  iPv += 2;
  switch (e.unicode()) {
  case u'b': return 0x8;
  case u'f': return 0xc;
  case u'n': return 0xa;
  case u'r': return 0xd;
  case u't': return 0x9;
  case u'u': {
    int iValor = 0;
    for (int k = 0; k < 4; ++k)
      iValor = iValor * 16 + Hexa(sPv[iPv + k]);
    iPv += 4;
    return iValor;
  }
  default: return e.isSurrogate() ? u'?' : e.unicode();
  }
}

int TLeitorDeString::ProximoCaractere()
{
  int u = iPvGuardado >= -1 ? iPvGuardado : Proximo();
  iPvGuardado = -2;
  if (u >= 0 && QChar::isHighSurrogate(char32_t(u))) {
    const int v = Proximo();
    if (v >= 0 && QChar::isLowSurrogate(char32_t(v)))
      return int(QChar::surrogateToUcs4(char16_t(u), char16_t(v)));
    iPvGuardado = v;
  }
  return u;
}

QString TextoJsonLido(QStringView s, qsizetype i)
{
  QString sTexto;
  TLeitorDeString leitor(s, i);
  for (int u = leitor.Proximo(); u >= 0; u = leitor.Proximo())
    sTexto += QChar(char16_t(u));
  return sTexto;
}

qsizetype FimDaStringJson(QStringView s, qsizetype i, bool* pBarra)
{
  for (qsizetype j = i + 1;; ++j) {
    if (s[j] == u'"')
      return j + 1;
    if (s[j] == u'\\') {
      ++j;
      if (pBarra)
        *pBarra = true;
    }
  }
}

// The check that a text is one JSON value as QJsonDocument reads one, inside the array it reads the
// text in; the containers that are members' values noted in the document.
class TValidacaoJson
{
public:
  TValidacaoJson(QStringView s, TDocumentoJson* pDocumento) : sPv(s), nPv(s.size()), pPvDocumento(pDocumento) {}

  bool Documento()
  {
    PulaBrancos();
    if (iPv >= nPv || !Valor(1, false))
      return false;
    PulaBrancos();
    return iPv == nPv;
  }

private:
  void PulaBrancos()
  {
    while (iPv < nPv && BrancoJson(sPv[iPv]))
      ++iPv;
  }
  // The next character past the blanks, taken: a structural one or a quote; 0 for any other, and at
  // the text's end (what follows it, the array's close, is no sign any container here may take).
  char16_t Sinal()
  {
    PulaBrancos();
    if (iPv >= nPv)
      return 0;
    const char16_t c = sPv[iPv++].unicode();
    return QStringView(u"[{:,]}\"").contains(QChar(c)) ? c : 0;
  }
  // The value that begins at iPv (not the text's end), inside iNivel levels.
  bool Valor(int iNivel, bool bMembro)
  {
    switch (sPv[iPv].unicode()) {
    case u'{':
    case u'[': {
      if (iNivel + 1 > iMaximoNivel)
        return false;
      const qsizetype iInicio = iPv;
      const qsizetype iNota = pPvDocumento && bMembro ? pPvDocumento->vPvInicios.Tamanho() : -1;
      if (iNota >= 0) {
        pPvDocumento->vPvInicios.Acrescenta(iInicio);
        pPvDocumento->vPvFins.Acrescenta(0);
      }
      ++iPv;
      if (!(sPv[iInicio] == u'{' ? Objeto(iNivel + 1) : Lista(iNivel + 1)))
        return false;
      if (iNota >= 0)
        pPvDocumento->vPvFins.Define(iNota, iPv);
      return true;
    }
    case u'"': ++iPv; return Texto();
    case u'n': return Palavra(u"null");
    case u't': return Palavra(u"true");
    case u'f': return Palavra(u"false");
    default: return Numero();
    }
  }
  bool Palavra(QStringView sPalavra)
  {
    if (!sPv.mid(iPv).startsWith(sPalavra))
      return false;
    iPv += sPalavra.size();
    return true;
  }
  // The members of an object, its "{" read.
  bool Objeto(int iNivel)
  {
    char16_t c = Sinal();
    while (c == u'"') {
      if (!Texto() || Sinal() != u':')
        return false;
      PulaBrancos();
      if (iPv >= nPv || !Valor(iNivel, true))
        return false;
      c = Sinal();
      if (c != u',')
        break;
      c = Sinal();
      if (c == u'}')
        return false;
    }
    return c == u'}';
  }
  // The values of an array, its "[" read.
  bool Lista(int iNivel)
  {
    PulaBrancos();
    if (iPv >= nPv)
      return false;
    if (sPv[iPv] == u']') {
      ++iPv;
      return true;
    }
    for (;;) {
      PulaBrancos();
      if (iPv >= nPv || !Valor(iNivel, false))
        return false;
      const char16_t c = Sinal();
      if (c == u']')
        return true;
      if (c != u',')
        return false;
    }
  }
  // A string, its quote read: any character but a backslash that begins no escape QJsonDocument
  // reads (one before a character beyond ASCII, or an incomplete \u).
  bool Texto()
  {
    while (iPv < nPv) {
      const QChar c = sPv[iPv];
      if (c == u'"') {
        ++iPv;
        return true;
      }
      if (c != u'\\') {
        iPv += ParDeSubstitutos(sPv, iPv) ? 2 : 1;
        continue;
      }
      if (++iPv >= nPv)
        return false;
      const QChar e = sPv[iPv];
      if (e.unicode() >= 0x80 && (!e.isSurrogate() || ParDeSubstitutos(sPv, iPv)))
        return false;
      ++iPv;
      if (e == u'u') {
        for (int k = 0; k < 4; ++k, ++iPv)
          if (iPv >= nPv || Hexa(sPv[iPv]) < 0)
            return false;
      }
    }
    return false;
  }
  // A number: what QJsonDocument takes as one (a sign, digits, a fraction, an exponent, each where
  // it may stand) read as a 64-bit integer or a finite double.
  bool Numero()
  {
    const qsizetype iInicio = iPv;
    if (iPv < nPv && sPv[iPv] == u'-')
      ++iPv;
    if (iPv < nPv && sPv[iPv] == u'0')
      ++iPv;
    else
      while (iPv < nPv && DigitoJson(sPv[iPv]))
        ++iPv;
    bool bInteiro = true;
    if (iPv < nPv && sPv[iPv] == u'.') {
      ++iPv;
      for (; iPv < nPv && DigitoJson(sPv[iPv]); ++iPv)
        bInteiro = bInteiro && sPv[iPv] == u'0';
    }
    if (iPv < nPv && (sPv[iPv] == u'e' || sPv[iPv] == u'E')) {
      bInteiro = false;
      ++iPv;
      if (iPv < nPv && (sPv[iPv] == u'-' || sPv[iPv] == u'+'))
        ++iPv;
      while (iPv < nPv && DigitoJson(sPv[iPv]))
        ++iPv;
    }
    const QByteArray baNumero = sPv.mid(iInicio, iPv - iInicio).toLatin1();
    bool bOk = false;
    if (bInteiro)
      baNumero.toLongLong(&bOk);
    if (!bOk)
      baNumero.toDouble(&bOk);
    return bOk;
  }

  QStringView sPv;
  qsizetype nPv;
  qsizetype iPv = 0;
  TDocumentoJson* pPvDocumento;
};

std::optional<TDocumentoJson> TDocumentoJson::Le(QStringView sTexto)
{
  std::optional<TDocumentoJson> documento;
  if (!PareceObjetoJson(sTexto))
    return documento;
  documento = TDocumentoJson(sTexto);
  if (!TValidacaoJson(sTexto, &*documento).Documento())
    documento.reset();
  return documento;
}

bool UmValorJson(QStringView sTexto) { return TValidacaoJson(sTexto, nullptr).Documento(); }

} // namespace MascaraWeb
