#include "modules/geral/MascaraLeitura.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <utility>

namespace MascaraWeb {

namespace {

// How a character read was written, compared without regard to case ("%2f", "%2F"); hashed with the
// process's seed, so that no text can be crafted to make its writings collide.
struct TEscrita
{
  QStringView sEscrita;
  bool operator==(const TEscrita& e) const { return sEscrita.compare(e.sEscrita, Qt::CaseInsensitive) == 0; }
};

size_t qHash(const TEscrita& e, size_t iSemente)
{
  QVarLengthArray<char16_t, 32> aMinusculas;
  for (const QChar c : e.sEscrita)
    aMinusculas.append(char16_t(c.toCaseFolded().unicode()));
  return qHash(QStringView(aMinusculas.data(), aMinusculas.size()), iSemente);
}

// The byte percent-encoded at i ("%XX"); -1 when none is.
int ByteCodificado(QStringView s, qsizetype i)
{
  if (i + 2 >= s.size() || s[i] != u'%')
    return -1;
  const int iAlto = Hexa(s[i + 1]);
  const int iBaixo = Hexa(s[i + 2]);
  return iAlto < 0 || iBaixo < 0 ? -1 : iAlto * 16 + iBaixo;
}

// The UTF-8 sequence of percent-encoded bytes that begins at i with a byte beyond ASCII, read whole;
// none when its bytes are no valid UTF-8 (a continuation byte alone, a sequence cut short, an
// overlong one, a surrogate, a code point past U+10FFFF), which Qt's check tells.
std::optional<TEscape> SequenciaUtf8(QStringView s, qsizetype i)
{
  const int iPrimeiro = ByteCodificado(s, i);
  const int nBytes = iPrimeiro >= 0xf0 ? 4 : iPrimeiro >= 0xe0 ? 3 : iPrimeiro >= 0xc0 ? 2 : 0;
  if (nBytes == 0)
    return std::nullopt;
  char aBytes[4] = {char(iPrimeiro)};
  char32_t c = char32_t(iPrimeiro & (0x7f >> nBytes));
  for (int k = 1; k < nBytes; ++k) {
    const int iByte = ByteCodificado(s, i + 3 * k);
    if (iByte < 0)
      return std::nullopt;
    aBytes[k] = char(iByte);
    c = c << 6 | char32_t(iByte & 0x3f);
  }
  if (!QByteArrayView(aBytes, nBytes).isValidUtf8())
    return std::nullopt;
  return TEscape{c, 3 * qsizetype(nBytes)};
}

// How many characters Escape looks at to read an escape that begins at i ("%41", "\\u0041",
// "&#x1F600;"), as far as s is known (to iFim): the most it may look at when what it needs is not.
qsizetype AlcanceDoEscape(QStringView s, qsizetype i, qsizetype iFim)
{
  if (s[i] == u'%') {
    const int iByte = i + 2 < iFim ? ByteCodificado(s, i) : 0xff;
    return iByte < 0xc0 ? 3 : iByte < 0xe0 ? 6 : iByte < 0xf0 ? 9 : 12;
  }
  const bool bSegueConhecido = i + 1 < iFim;
  if (s[i] == u'\\')
    return bSegueConhecido && s[i + 1] != u'u' ? 2 : 6;
  return bSegueConhecido && s[i + 1] != u'#' ? 6 : 11;
}

// Where the reading of s may change when what follows iFim does (s known to iFim, the text cut
// short): at the first escape that may look past iFim; iFim when none may.
qsizetype FimDoDecidido(QStringView s, qsizetype iFim)
{
  constexpr qsizetype iAlcanceMaximo = 12; // "%F0%9F%98%80"
  for (qsizetype i = std::max<qsizetype>(iFim - (iAlcanceMaximo - 1), 0); i < iFim; ++i)
    if (InicioDeEscape(s[i]) && i + AlcanceDoEscape(s, i, iFim) > iFim)
      return i;
  return iFim;
}

} // namespace

std::optional<TEscape> Escape(QStringView s, qsizetype i)
{
  if (!InicioDeEscape(s[i]))
    return std::nullopt;
  const qsizetype n = s.size();
  const auto Numero = [&](qsizetype iInicio, qsizetype nDigitos, int iBase) -> int {
    int iValor = 0;
    for (qsizetype j = iInicio; j < iInicio + nDigitos; ++j) {
      const int iDigito = j < n ? Hexa(s[j]) : -1;
      if (iDigito < 0 || iDigito >= iBase)
        return -1;
      iValor = iValor * iBase + iDigito;
    }
    return iValor;
  };
  if (s[i] == u'%') {
    const int iByte = ByteCodificado(s, i);
    if (iByte >= 0x80)
      return SequenciaUtf8(s, i);
    if (iByte >= 0)
      return TEscape{char32_t(iByte), 3};
  } else if (s[i] == u'\\' && i + 1 < n) {
    if (QStringView(u"\"'\\/").contains(s[i + 1]))
      return TEscape{s[i + 1].unicode(), 2};
    const int iUnicode = s[i + 1] == u'u' ? Numero(i + 2, 4, 16) : -1;
    if (iUnicode >= 0)
      return TEscape{char32_t(iUnicode), 6};
  } else if (s[i] == u'&') {
    static const std::pair<QStringView, QChar> Entidades[] = {
        {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}};
    for (const auto& [sEntidade, c] : Entidades)
      if (s.mid(i).startsWith(sEntidade))
        return TEscape{c.unicode(), sEntidade.size()};
    // &#n; and &#xn; of a character of any plane (U+10FFFF is 1114111).
    const bool bHexa = i + 2 < n && s[i + 1] == u'#' && (s[i + 2] == u'x' || s[i + 2] == u'X');
    const qsizetype iDigitos = i + (bHexa ? 3 : 2);
    if (i + 1 < n && s[i + 1] == u'#') {
      // Its ";" looked for among the next digits only: a text of "&#" never closed is read once.
      const qsizetype nDigitos = s.mid(iDigitos, 8).indexOf(u';');
      const int iValor = nDigitos > 0 ? Numero(iDigitos, nDigitos, bHexa ? 16 : 10) : -1;
      if (iValor >= 0 && iValor <= 0x10ffff)
        return TEscape{char32_t(iValor), iDigitos + nDigitos + 1 - i};
    }
  }
  return std::nullopt;
}

qsizetype FimDoLiteral(QStringView sTexto, qsizetype iAbre)
{
  for (qsizetype i = iAbre + 1; i < sTexto.size();) {
    if (sTexto[i] == sTexto[iAbre])
      return i;
    const auto escape = InicioDeEscape(sTexto[i]) ? Escape(sTexto, i) : std::nullopt;
    i += escape ? escape->nTamanho : 1;
  }
  return -1;
}

// ---- positions ----------------------------------------------------------------------------------

void TPosicoes::Define(qsizetype i, qsizetype iPosicao)
{
  if (vPvAltos.empty() && quint64(iPosicao) > std::numeric_limits<quint32>::max())
    vPvAltos.resize(vPvBaixos.size());
  vPvBaixos[size_t(i)] = quint32(iPosicao);
  if (!vPvAltos.empty())
    vPvAltos[size_t(i)] = quint32(quint64(iPosicao) >> 32);
}

void TPosicoes::Acrescenta(qsizetype iPosicao)
{
  if (vPvAltos.empty() && quint64(iPosicao) > std::numeric_limits<quint32>::max())
    vPvAltos.resize(vPvBaixos.size());
  vPvBaixos.push_back(quint32(iPosicao));
  if (!vPvAltos.empty())
    vPvAltos.push_back(quint32(quint64(iPosicao) >> 32));
}

void TMarcas::Marca(qsizetype i)
{
  while (vPvBits.size() <= size_t(i / 64)) {
    vPvAntes.Acrescenta(nPvMarcas);
    vPvBits.push_back(0);
  }
  vPvBits[size_t(i / 64)] |= quint64(1) << (i % 64);
  ++nPvMarcas;
}

void TInicios::Acrescenta(qsizetype iLido, qsizetype iNoTexto)
{
  if (Vazio() || iNoTexto != iPvUltimo + 1) {
    vPvRuns.Marca(iLido);
    vPvDesvios.Acrescenta(iNoTexto - iLido);
  }
  iPvUltimo = iNoTexto;
}

// ---- the reading ---------------------------------------------------------------------------------

// Reads the escapes of the reading once more, in place (a character read never takes more room than
// its writing); false, and nothing changed, when it holds none.
bool TLeitura::LeCamada()
{
  const qsizetype n = sPvLido.size();
  qsizetype i = 0;
  while (i < n && !(InicioDeEscape(sPvLido.at(i)) && Escape(sPvLido, i)))
    ++i;
  if (i == n)
    return false;
  // The characters from iIndeciso on may read otherwise with what follows a cut, and the ones read
  // from them.
  const qsizetype iIndeciso = bPvCortado ? FimDoDecidido(sPvLido, iPvDecidido) : n;
  qsizetype iDecidido = iIndeciso < i ? iIndeciso : -1;
  TInicios novos;
  for (qsizetype k = 0; k < i; ++k)
    novos.Acrescenta(k, Inicio(k));
  QChar* const pLido = sPvLido.data();
  qsizetype k = i;
  while (i < n) {
    if (iDecidido < 0 && i >= iIndeciso)
      iDecidido = k;
    novos.Acrescenta(k, Inicio(i));
    const auto escape = InicioDeEscape(pLido[i]) ? Escape(sPvLido, i) : std::nullopt;
    if (!escape) {
      pLido[k++] = pLido[i++];
    } else if (QChar::requiresSurrogates(escape->cCaractere)) {
      // A pair: its second half tied to the escape's last character.
      pLido[k++] = QChar(QChar::highSurrogate(escape->cCaractere));
      novos.Acrescenta(k, Inicio(i + escape->nTamanho - 1));
      pLido[k++] = QChar(QChar::lowSurrogate(escape->cCaractere));
      i += escape->nTamanho;
    } else {
      pLido[k++] = QChar(char16_t(escape->cCaractere));
      i += escape->nTamanho;
    }
  }
  novos.Acrescenta(k, sPvTexto.size());
  vPvInicios = std::move(novos);
  sPvLido.truncate(k);
  iPvDecidido = iDecidido < 0 ? k : iDecidido;
  return true;
}

TLeitura::TLeitura(const QString& sTexto, bool bCortado, const std::function<void(const TCamada&)>& fCamada)
    : sPvTexto(sTexto), sPvLido(sTexto), bPvCortado(bCortado), iPvDecidido(sTexto.size())
{
  if (fCamada)
    fCamada(TCamada{sPvLido, vPvInicios, iPvDecidido});
  int iCamada = 0;
  while (iCamada < iMaximoCamadas && LeCamada()) {
    ++iCamada;
    if (fCamada)
      fCamada(TCamada{sPvLido, vPvInicios, iPvDecidido});
  }
  if (bCortado) {
    // Each layer this text did not need may read an escape of what follows the cut, and read again
    // the characters before it.
    for (; iCamada < iMaximoCamadas; ++iCamada)
      iPvDecidido = FimDoDecidido(sPvLido, iPvDecidido);
    if (vPvInicios.Vazio())
      sPvLido = QString::fromRawData(sTexto.constData(), iPvDecidido);
    else
      sPvLido.truncate(iPvDecidido);
  }
}

TFinsDosLiterais::TFinsDosLiterais(const TLeitura& l)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  qsizetype aUltimaSimples[2] = {-1, -1};
  // The last quote of each writing: the first few writings looked for one by one, the others hashed.
  constexpr qsizetype nPoucas = 8;
  QVarLengthArray<std::pair<TEscrita, qsizetype>, nPoucas> aPoucas;
  QHash<TEscrita, qsizetype> lUltima;
  vPvDistancias.reserve(size_t(std::count_if(s.begin(), s.end(), [](QChar c) { return c == u'"' || c == u'\''; })));
  for (qsizetype i = 0; i < n; ++i) {
    if (s[i] != u'"' && s[i] != u'\'')
      continue;
    qsizetype* pUltima = &aUltimaSimples[s[i] == u'"' ? 0 : 1];
    if (l.Escrita(i).size() > 1) {
      const TEscrita escrita{l.Escrita(i)};
      const auto itPouca =
          std::find_if(aPoucas.begin(), aPoucas.end(), [&escrita](const auto& p) { return p.first == escrita; });
      if (itPouca != aPoucas.end()) {
        pUltima = &itPouca->second;
      } else if (aPoucas.size() < nPoucas) {
        aPoucas.append({escrita, -1});
        pUltima = &aPoucas.back().second;
      } else {
        auto it = lUltima.find(escrita);
        pUltima = &*(it == lUltima.end() ? lUltima.insert(escrita, -1) : it);
      }
    }
    vPvAspas.Marca(i);
    vPvDistancias.push_back(0);
    if (*pUltima >= 0)
      Fecha(*pUltima, i);
    *pUltima = i;
  }
}

void TFinsDosLiterais::Fecha(qsizetype iAbre, qsizetype iFecha)
{
  const qsizetype iOrdem = vPvAspas.Antes(iAbre);
  if (iFecha - iAbre < iLonge) {
    vPvDistancias[size_t(iOrdem)] = quint16(iFecha - iAbre);
  } else {
    vPvDistancias[size_t(iOrdem)] = iLonge;
    lPvLongos.insert(iOrdem, iFecha);
  }
}

} // namespace MascaraWeb
