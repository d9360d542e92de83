#include "modules/geral/MascaraLeitura.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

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

} // namespace

std::optional<std::pair<QChar, qsizetype>> Escape(QStringView s, qsizetype i)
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
    const int iByte = Numero(i + 1, 2, 16);
    if (iByte >= 0 && iByte < 0x80)
      return std::pair{QChar(iByte), qsizetype(3)};
  } else if (s[i] == u'\\' && i + 1 < n) {
    if (QStringView(u"\"'\\/").contains(s[i + 1]))
      return std::pair{s[i + 1], qsizetype(2)};
    const int iUnicode = s[i + 1] == u'u' ? Numero(i + 2, 4, 16) : -1;
    if (iUnicode >= 0)
      return std::pair{QChar(iUnicode), qsizetype(6)};
  } else if (s[i] == u'&') {
    static const std::pair<QStringView, QChar> Entidades[] = {
        {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}};
    for (const auto& [sEntidade, c] : Entidades)
      if (s.mid(i).startsWith(sEntidade))
        return std::pair{c, sEntidade.size()};
    // &#n; and &#xn; of a character of the first plane.
    const bool bHexa = i + 2 < n && s[i + 1] == u'#' && (s[i + 2] == u'x' || s[i + 2] == u'X');
    const qsizetype iDigitos = i + (bHexa ? 3 : 2);
    if (i + 1 < n && s[i + 1] == u'#') {
      // Its ";" looked for among the next digits only: a text of "&#" never closed is read once.
      const qsizetype nDigitos = s.mid(iDigitos, 6).indexOf(u';');
      const int iValor = nDigitos > 0 ? Numero(iDigitos, nDigitos, bHexa ? 16 : 10) : -1;
      if (iValor >= 0 && iValor < 0x10000)
        return std::pair{QChar(iValor), iDigitos + nDigitos + 1 - i};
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
    i += escape ? escape->second : 1;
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
  const qsizetype iIndeciso = bPvCortado ? std::max<qsizetype>(iPvDecidido - (iAlcanceEscape - 1), 0) : n;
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
    pLido[k++] = escape ? escape->first : pLido[i];
    i += escape ? escape->second : 1;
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
    iPvDecidido = std::max<qsizetype>(iPvDecidido - (iAlcanceEscape - 1) * (iMaximoCamadas - iCamada), 0);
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
