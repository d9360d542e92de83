#include "fiscal/xml/XMLPlano.h"

#include "fiscal/xml/XMLDom.h"
#include "fiscal/xml/XMLNode.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Character classes of the plain form.
enum : unsigned char { cBranco = 1, cInicioNome = 2, cNome = 4, cFimTexto = 8, cAtributoEspecial = 16 };

constexpr std::array<unsigned char, 256> Classes = [] {
  std::array<unsigned char, 256> t{};
  for (const char c : {' ', '\t', '\r', '\n'})
    t[static_cast<unsigned char>(c)] |= cBranco;
  for (int c = 'a'; c <= 'z'; ++c)
    t[size_t(c)] |= cInicioNome | cNome;
  for (int c = 'A'; c <= 'Z'; ++c)
    t[size_t(c)] |= cInicioNome | cNome;
  t['_'] |= cInicioNome | cNome;
  for (int c = '0'; c <= '9'; ++c)
    t[size_t(c)] |= cNome;
  for (const char c : {'-', '.', ':'})
    t[static_cast<unsigned char>(c)] |= cNome;
  // A text ends at these, and is converted when it holds the first two; an attribute value
  // stops at the next ones.
  for (const char c : {'&', '\r', '<', '\0'})
    t[static_cast<unsigned char>(c)] |= cFimTexto;
  for (const char c : {'&', '\r', '\n', '\t', '\0', '"', '\''})
    t[static_cast<unsigned char>(c)] |= cAtributoEspecial;
  return t;
}();

static_assert(sizeof(TXMLPlano::TElemento) == 64, "an element takes one cache line");

bool Tem(char c, unsigned char cClasse) { return Classes[static_cast<unsigned char>(c)] & cClasse; }

// Blanks are passed one at a time: the runs between elements (a line break and the indentation
// of the element's depth) repeat from line to line, and the processor predicts the loop well.
char* PulaBrancos(char* p)
{
  while (Tem(*p, cBranco))
    ++p;
  return p;
}

// Eight bytes of the text from p, the first in the lowest byte.
std::uint64_t Oito(const char* p)
{
  std::uint64_t n;
  std::memcpy(&n, p, 8);
  if constexpr (std::endian::native == std::endian::big)
    n = __builtin_bswap64(n);
  return n;
}

// The blanks between elements: the indentation's spaces eight at a time (the text is followed by
// sixteen NUL bytes, so eight may be read from any place in it), then one at a time.
char* PulaBrancosEntreElementos(char* p)
{
  constexpr std::uint64_t nOitoEspacos = 0x2020202020202020ull;
  while (Tem(*p, cBranco)) {
    ++p;
    while (Oito(p) == nOitoEspacos)
      p += 8;
  }
  return p;
}

#if defined(__SSE2__)
// Sixteen bytes of the text from p (the text must hold them), compared a byte at a time: bit i
// of a mask stands for byte i.
__m128i Dezesseis(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
unsigned Mascara(__m128i v) { return unsigned(_mm_movemask_epi8(v)); }
__m128i Iguais(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
__m128i Entre(__m128i v, char cDe, char cAte) // cDe..cAte, both below 0x80
{
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(cDe - 1))),
                       _mm_cmplt_epi8(v, _mm_set1_epi8(char(cAte + 1))));
}
#endif

// The end of a text from p: the first "<", "&", carriage return or NUL.
char* FimDoTexto(char* p, const char* pFim)
{
#if defined(__SSE2__)
  for (; pFim - p >= 16; p += 16) {
    const __m128i v = Dezesseis(p);
    const unsigned nFins = Mascara(
        _mm_or_si128(_mm_or_si128(Iguais(v, '<'), Iguais(v, '&')), _mm_or_si128(Iguais(v, '\r'), Iguais(v, '\0'))));
    if (nFins)
      return p + std::countr_zero(nFins);
  }
#endif
  while (!Tem(*p, cFimTexto))
    ++p;
  return p;
}

// The end of a name from p (the first character that cannot be in one) and where its local part
// starts (after the first ":", else p).
char* FimDoNome(char* p, char*& pNomeLocal)
{
  char* const pInicio = p;
  pNomeLocal = p;
#if defined(__SSE2__)
  // Sixteen bytes at a time (the text is followed by sixteen NUL bytes, so the loop ends there):
  // outside a name are the bytes below "-" (those of 0x80 and above among them, as signed), "/",
  // ";" to "@", "[" to "`" but "_", and those above "z".
  for (;; p += 16) {
    const __m128i v = Dezesseis(p);
    const __m128i vFora = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8('-')), Iguais(v, '/')),
        _mm_or_si128(_mm_or_si128(Entre(v, ';', '@'), _mm_andnot_si128(Iguais(v, '_'), Entre(v, '[', '`'))),
                     _mm_cmpgt_epi8(v, _mm_set1_epi8('z'))));
    const unsigned nFora = Mascara(vFora);
    const unsigned nAte = nFora ? (nFora & (0u - nFora)) - 1 : 0xFFFF; // the bytes before the end
    if (pNomeLocal == pInicio)
      if (const unsigned nDoisPontos = Mascara(Iguais(v, ':')) & nAte)
        pNomeLocal = p + std::countr_zero(nDoisPontos) + 1;
    if (nFora)
      return p + std::countr_zero(nFora);
  }
#else
  for (char c; Tem(c = *p, cNome); ++p)
    if (c == ':' && pNomeLocal == pInicio)
      pNomeLocal = p + 1;
  return p;
#endif
}

// The n bytes at a and at b are the same; both are followed by at least eight bytes that may be
// read.
bool MesmosBytes(const char* a, const char* b, size_t n)
{
  for (; n >= 8; n -= 8, a += 8, b += 8)
    if (Oito(a) != Oito(b))
      return false;
  return ((Oito(a) ^ Oito(b)) & ((std::uint64_t(1) << (8 * n)) - 1)) == 0;
}

// Writes the code point as UTF-8 at w.
void EscreveUtf8(unsigned nCodigo, char*& w)
{
  if (nCodigo < 0x80)
    *w++ = char(nCodigo);
  else if (nCodigo < 0x800) {
    *w++ = char(0xC0 | (nCodigo >> 6));
    *w++ = char(0x80 | (nCodigo & 0x3F));
  } else if (nCodigo < 0x10000) {
    *w++ = char(0xE0 | (nCodigo >> 12));
    *w++ = char(0x80 | ((nCodigo >> 6) & 0x3F));
    *w++ = char(0x80 | (nCodigo & 0x3F));
  } else {
    *w++ = char(0xF0 | (nCodigo >> 18));
    *w++ = char(0x80 | ((nCodigo >> 12) & 0x3F));
    *w++ = char(0x80 | ((nCodigo >> 6) & 0x3F));
    *w++ = char(0x80 | (nCodigo & 0x3F));
  }
}

// The reference at p ("&..."), written at w; the position after it, or null for anything else
// than a predefined entity or a character reference to a character of the text.
char* Referencia(char* p, char*& w)
{
  if (p[1] == '#') {
    unsigned nCodigo = 0;
    char* r = p + 2;
    const bool bHexa = *r == 'x';
    if (bHexa)
      ++r;
    const char* pDigitos = r;
    for (; r - pDigitos < 7; ++r) {
      const char c = *r;
      unsigned nDigito;
      if (c >= '0' && c <= '9')
        nDigito = unsigned(c - '0');
      else if (bHexa && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        nDigito = unsigned((c | 0x20) - 'a' + 10);
      else
        break;
      nCodigo = nCodigo * (bHexa ? 16 : 10) + nDigito;
    }
    if (r == pDigitos || *r != ';' || nCodigo < 0x20 || (nCodigo >= 0xD800 && nCodigo < 0xE000) || nCodigo == 0xFFFE ||
        nCodigo == 0xFFFF || nCodigo > 0x10FFFF)
      return nullptr;
    EscreveUtf8(nCodigo, w);
    return r + 1;
  }
  struct TEntidade
  {
    const char* sNome;
    size_t nTamanho;
    char c;
  };
  static constexpr TEntidade Entidades[] = {
      {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
  for (const TEntidade& e : Entidades)
    if (std::strncmp(p, e.sNome, e.nTamanho) == 0) {
      *w++ = e.c;
      return p + e.nTamanho;
    }
  return nullptr;
}

// Converts in place the text [p, pFim) holding a reference or a carriage return (a line break
// of two characters or a lone carriage return becomes a line feed) and ends it with a NUL, which
// it returns; null for a reference that the plain form does not take and for a NUL.
char* ConverteTexto(char* p, char* pFim)
{
  char* w = p;
  for (char* r = p; r < pFim;) {
    if (*r == '&') {
      r = Referencia(r, w);
      if (!r)
        return nullptr;
    } else if (*r == '\r') {
      *w++ = '\n';
      r += r[1] == '\n' ? 2 : 1;
    } else if (*r == '\0')
      return nullptr;
    else
      *w++ = *r++;
  }
  *w = '\0';
  return w;
}

// One more child node of the element: its text is that of a first one, none after that.
void MaisUmNo(TXMLPlano::TElemento& Pai, const char* sTexto, size_t nTamanho)
{
  if (Pai.nNos == 0) {
    Pai.sTexto = sTexto;
    Pai.nTamanhoTexto = unsigned(nTamanho);
    Pai.nNos = 1;
  } else {
    Pai.sTexto = nullptr;
    Pai.nNos = 2;
  }
}

} // namespace

void TXMLPlano::Limpa()
{
  vPvElementos.clear();
  vPvAtributos.clear();
  vPvAbertos.clear();
  vPvDeclaracoes.clear();
}

const char* TXMLPlano::ValorAtributo(unsigned n, const char* sNome) const
{
  const TElemento& e = vPvElementos[n];
  for (unsigned i = e.nAtributos; i < FimDosAtributos(n); ++i) {
    const char* sAtributo = vPvAtributos[i].sNome;
    if (std::strcmp(sAtributo, sNome) == 0 ||
        (!XMLDom::EhDeclaracao(sAtributo) && std::strcmp(XMLDom::NomeLocal(sAtributo), sNome) == 0))
      return vPvAtributos[i].sValor;
  }
  return nullptr;
}

bool TXMLPlano::Carrega(char* pTexto, size_t nTamanho)
{
  Limpa();
  const auto Recusa = [this] {
    Limpa();
    return false;
  };
  // A NUL byte inside the text is refused where the pass meets it.
  if (nTamanho == 0)
    return Recusa();
  vPvElementos.reserve(nTamanho / 24 + 16);
  vPvAtributos.reserve(nTamanho / 256 + 16);
  vPvElementos.push_back({});
  char* const pFim = pTexto + nTamanho;
  char* p = pTexto;
  // The XML declaration, at the very start only.
  if (std::strncmp(p, "<?xml", 5) == 0 && Tem(p[5], cBranco)) {
    char* pFimDeclaracao = static_cast<char*>(memmem(p, size_t(pFim - p), "?>", 2));
    if (!pFimDeclaracao || std::memchr(p, '\0', size_t(pFimDeclaracao - p)))
      return Recusa();
    p = pFimDeclaracao + 2;
  }
  bool bRaizLida = false;
  while (true) {
    // Content up to the next tag: a text unless blank. A text ends at "<" (a text that runs
    // to the end leaves an element open); only one holding a reference or a carriage return
    // is converted.
    char* q = PulaBrancosEntreElementos(p);
    if (*q == '\0') {
      if (q != pFim)
        return Recusa();
      break;
    }
    char* pMenor = q;
    if (*q != '<') {
      if (vPvAbertos.empty())
        return Recusa();
      pMenor = FimDoTexto(pMenor, pFim);
      char* pFimTexto = pMenor;
      if (*pMenor == '&' || *pMenor == '\r') {
        pMenor = static_cast<char*>(std::memchr(pMenor, '<', size_t(pFim - pMenor)));
        if (!pMenor || !(pFimTexto = ConverteTexto(p, pMenor)))
          return Recusa();
      } else if (*pMenor == '\0')
        return Recusa();
      else
        *pMenor = '\0';
      MaisUmNo(vPvElementos[vPvAbertos.back().nElemento], p, size_t(pFimTexto - p));
    }
    char* t = pMenor + 1;
    if (*t == '/') {
      // End tag: the name of the open element, blanks, ">".
      if (vPvAbertos.empty())
        return Recusa();
      TElemento& Atual = vPvElementos[vPvAbertos.back().nElemento];
      ++t;
      // The name must fit before the end of the text (the comparison reads past it by up to
      // seven bytes, inside the NUL bytes that follow the text).
      if (size_t(pFim - t) < Atual.nTamanhoNome || !MesmosBytes(t, Atual.sNome, Atual.nTamanhoNome) ||
          Tem(t[Atual.nTamanhoNome], cNome))
        return Recusa();
      t += Atual.nTamanhoNome;
      t = PulaBrancos(t);
      if (*t != '>')
        return Recusa();
      if (Atual.nNos == 0) {
        Atual.sTexto = "";
        Atual.nTamanhoTexto = 0;
      } else if (Atual.nNos > 1)
        Atual.sTexto = nullptr;
      vPvDeclaracoes.resize(vPvAbertos.back().nInicioDeclaracoes);
      vPvAbertos.pop_back();
      p = t + 1;
      continue;
    }
    if (*t == '!') {
      // A CDATA section, inside an element; comments and DOCTYPE are refused.
      if (vPvAbertos.empty() || std::strncmp(t, "![CDATA[", 8) != 0)
        return Recusa();
      char* pValor = t + 8;
      char* pFimCData = static_cast<char*>(memmem(pValor, size_t(pFim - pValor), "]]>", 3));
      if (!pFimCData || std::memchr(pValor, '\r', size_t(pFimCData - pValor)) ||
          std::memchr(pValor, '\0', size_t(pFimCData - pValor)))
        return Recusa();
      *pFimCData = '\0';
      MaisUmNo(vPvElementos[vPvAbertos.back().nElemento], pValor, size_t(pFimCData - pValor));
      p = pFimCData + 3;
      continue;
    }
    // A start tag; a second element at the top is refused.
    if (!Tem(*t, cInicioNome) || (vPvAbertos.empty() && bRaizLida))
      return Recusa();
    TElemento& e = vPvElementos.emplace_back();
    {
      char* const pNome = t;
      char* pNomeLocal;
      t = FimDoNome(t, pNomeLocal);
      if (!Tem(*pNomeLocal, cInicioNome))
        return Recusa();
      // Names and prefixes beyond the sizes the element keeps go to pugixml.
      if (t - pNome > 0xFFFF || pNomeLocal - pNome > 0xFF)
        return Recusa();
      e.sNome = pNome;
      e.nInicioLocal = std::uint8_t(pNomeLocal - pNome);
      e.nTamanhoNome = std::uint16_t(t - pNome);
      e.nHash = XMLHashNomeComFolga(pNomeLocal, size_t(t - pNomeLocal));
    }
    e.nAtributos = unsigned(vPvAtributos.size());
    const unsigned nPai = vPvAbertos.empty() ? 0 : vPvAbertos.back().nElemento;
    e.nPai = nPai;
    const unsigned nInicioDeclaracoes = unsigned(vPvDeclaracoes.size());
    char c = *t;
    *t = '\0';
    // Attributes: blanks, name, "=", a quoted value.
    while (Tem(c, cBranco)) {
      t = PulaBrancos(t + 1);
      c = *t;
      if (!Tem(c, cInicioNome))
        break;
      char* pNome = t;
      while (Tem(*t, cNome))
        ++t;
      c = *t;
      *t = '\0';
      if (Tem(c, cBranco)) {
        t = PulaBrancos(t + 1);
        c = *t;
      }
      if (c != '=')
        return Recusa();
      t = PulaBrancos(t + 1);
      const char cAspas = *t;
      if (cAspas != '"' && cAspas != '\'')
        return Recusa();
      char* pValor = ++t;
      char* w = t; // where the value is written: t until a reference is expanded
      while (true) {
        const char cAtual = *t;
        if (cAtual == cAspas)
          break;
        if (!Tem(cAtual, cAtributoEspecial) || cAtual == '"' || cAtual == '\'')
          *w++ = *t++;
        else if (cAtual == '&') {
          t = Referencia(t, w);
          if (!t)
            return Recusa();
        } else
          return Recusa(); // a line break, a tab or the end
      }
      *w = '\0';
      c = *++t;
      if (pNome[0] == 'x' && std::memcmp(pNome, "xmlns", 5) == 0 && (pNome[5] == '\0' || pNome[5] == ':')) {
        const char* sPrefixo = pNome[5] ? pNome + 6 : "";
        const size_t nPrefixo = std::strlen(sPrefixo);
        bool bRepetida = false;
        for (size_t i = nInicioDeclaracoes; i < vPvDeclaracoes.size(); ++i)
          bRepetida |= vPvDeclaracoes[i].nPrefixo == nPrefixo &&
                       std::strncmp(vPvDeclaracoes[i].sPrefixo, sPrefixo, nPrefixo) == 0;
        if (!bRepetida)
          vPvDeclaracoes.push_back({sPrefixo, nPrefixo, pValor});
      }
      vPvAtributos.push_back({pNome, pValor});
    }
    bool bVazio = false;
    if (c == '/') {
      if (t[1] != '>')
        return Recusa();
      bVazio = true;
      ++t;
    } else if (c != '>')
      return Recusa();
    p = t + 1;

    // The namespace of its prefix, by the declarations in scope ("xml" has its own): the
    // parent's when neither has a prefix and the element declares none.
    const size_t nPrefixo = e.nInicioLocal == 0 ? 0 : size_t(e.nInicioLocal - 1);
    const TElemento* pPai = nPai ? &vPvElementos[nPai] : nullptr;
    if (nPrefixo == 0 && pPai && pPai->nInicioLocal == 0 && vPvDeclaracoes.size() == nInicioDeclaracoes) {
      e.sNamespace = pPai->sNamespace;
      e.bNoNamespaceDoPai = true;
    } else {
      e.sNamespace = "";
      if (nPrefixo == 3 && std::strncmp(e.sNome, "xml", 3) == 0)
        e.sNamespace = "http://www.w3.org/XML/1998/namespace";
      else
        for (size_t i = vPvDeclaracoes.size(); i-- > 0;)
          if (vPvDeclaracoes[i].nPrefixo == nPrefixo &&
              (nPrefixo == 0 || std::strncmp(vPvDeclaracoes[i].sPrefixo, e.sNome, nPrefixo) == 0)) {
            e.sNamespace = vPvDeclaracoes[i].sUri;
            break;
          }
      const char* sNamespacePai = pPai ? pPai->sNamespace : "";
      e.bNoNamespaceDoPai = *sNamespacePai == '\0' || e.sNamespace == sNamespacePai ||
                            XMLDom::IguaisSemCaixa(sNamespacePai, e.sNamespace);
    }
    e.sTexto = bVazio ? "" : nullptr;
    const unsigned nNovo = unsigned(vPvElementos.size()) - 1;
    if (nPai) {
      TElemento& Pai = vPvElementos[nPai];
      MaisUmNo(Pai, nullptr, 0);
      if (e.bNoNamespaceDoPai) {
        if ((Pai.nNomesFilhos & Bits(e.nHash)) == Bits(e.nHash))
          for (unsigned n = Pai.nPrimeiroFilho; n && !e.bRepetido; n = vPvElementos[n].nProximo) {
            const TElemento& Irmao = vPvElementos[n];
            e.bRepetido =
                Irmao.nHash == e.nHash && Irmao.bNoNamespaceDoPai && MesmoNome(Irmao.NomeLocal(), e.NomeLocal());
          }
        Pai.nNomesFilhos |= Bits(e.nHash);
      }
      unsigned& nUltimo = vPvAbertos.back().nUltimoFilho;
      if (nUltimo)
        vPvElementos[nUltimo].nProximo = nNovo;
      else
        Pai.nPrimeiroFilho = nNovo;
      nUltimo = nNovo;
    }
    if (bVazio)
      vPvDeclaracoes.resize(nInicioDeclaracoes);
    else {
      vPvAbertos.push_back({nNovo, 0, nInicioDeclaracoes});
    }
    bRaizLida = true;
  }
  // One element, closed, and nothing but blanks after it.
  if (!vPvAbertos.empty() || !bRaizLida)
    return Recusa();
  return true;
}
