#include "fiscal/xml/XMLPlano.h"

#include "fiscal/xml/XMLDom.h"
#include "fiscal/xml/XMLNode.h"

#include <array>
#include <bit>
#include <cstring>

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

bool Tem(char c, unsigned char cClasse) { return Classes[static_cast<unsigned char>(c)] & cClasse; }

char* PulaBrancos(char* p)
{
  while (Tem(*p, cBranco))
    ++p;
  return p;
}

// Eight bytes of the text from p (the text must hold them), the first in the lowest byte.
std::uint64_t Oito(const char* p)
{
  std::uint64_t n;
  std::memcpy(&n, p, 8);
  if constexpr (std::endian::native == std::endian::big)
    n = __builtin_bswap64(n);
  return n;
}

constexpr std::uint64_t Repete(char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); }

// The high bit of each byte of n equal to c, exact up to the first of them.
std::uint64_t BytesIguais(std::uint64_t n, char c)
{
  const std::uint64_t x = n ^ Repete(c);
  return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// The same over the white space between elements, whose runs of spaces (indentation) are
// passed eight bytes at a time.
char* PulaBrancosEntreElementos(char* p, const char* pFim)
{
  while (true) {
    if (pFim - p >= 8) {
      const std::uint64_t nOutros = Oito(p) ^ Repete(' ');
      if (nOutros == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(nOutros) / 8;
    }
    if (!Tem(*p, cBranco))
      return p;
    ++p;
  }
}

// The end of a text from p: the first "<", "&", carriage return or NUL, eight bytes at a time.
char* FimDoTexto(char* p, const char* pFim)
{
  while (pFim - p >= 8) {
    const std::uint64_t n = Oito(p);
    const std::uint64_t nFins = BytesIguais(n, '<') | BytesIguais(n, '&') | BytesIguais(n, '\r') | BytesIguais(n, '\0');
    if (nFins)
      return p + std::countr_zero(nFins) / 8;
    p += 8;
  }
  while (!Tem(*p, cFimTexto))
    ++p;
  return p;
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
// of two characters or a lone carriage return becomes a line feed) and ends it with a NUL;
// false for a reference that the plain form does not take and for a NUL.
bool ConverteTexto(char* p, char* pFim)
{
  char* w = p;
  for (char* r = p; r < pFim;) {
    if (*r == '&') {
      r = Referencia(r, w);
      if (!r)
        return false;
    } else if (*r == '\r') {
      *w++ = '\n';
      r += r[1] == '\n' ? 2 : 1;
    } else if (*r == '\0')
      return false;
    else
      *w++ = *r++;
  }
  *w = '\0';
  return true;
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
  for (unsigned i = e.nAtributos; i < e.nAtributos + e.nQuantosAtributos; ++i) {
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
    char* q = PulaBrancosEntreElementos(p, pFim);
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
      if (*pMenor == '&' || *pMenor == '\r') {
        pMenor = static_cast<char*>(std::memchr(pMenor, '<', size_t(pFim - pMenor)));
        if (!pMenor || !ConverteTexto(p, pMenor))
          return Recusa();
      } else if (*pMenor == '\0')
        return Recusa();
      else
        *pMenor = '\0';
      TElemento& Pai = vPvElementos[vPvAbertos.back().nElemento];
      Pai.sTexto = ++Pai.nNos == 1 ? p : nullptr;
    }
    char* t = pMenor + 1;
    if (*t == '/') {
      // End tag: the name of the open element, blanks, ">".
      if (vPvAbertos.empty())
        return Recusa();
      TElemento& Atual = vPvElementos[vPvAbertos.back().nElemento];
      const char* sNome = Atual.sNome;
      ++t;
      while (*sNome && *t == *sNome) {
        ++t;
        ++sNome;
      }
      if (*sNome || Tem(*t, cNome))
        return Recusa();
      t = PulaBrancos(t);
      if (*t != '>')
        return Recusa();
      if (Atual.nNos == 0)
        Atual.sTexto = "";
      else if (Atual.nNos > 1)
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
      TElemento& Pai = vPvElementos[vPvAbertos.back().nElemento];
      Pai.sTexto = ++Pai.nNos == 1 ? pValor : nullptr;
      p = pFimCData + 3;
      continue;
    }
    // A start tag; a second element at the top is refused.
    if (!Tem(*t, cInicioNome) || (vPvAbertos.empty() && bRaizLida))
      return Recusa();
    TElemento& e = vPvElementos.emplace_back();
    {
      char* const pNome = t;
      char* pNomeLocal = t;
      for (char c; Tem(c = *t, cNome); ++t)
        if (c == ':' && pNomeLocal == pNome)
          pNomeLocal = t + 1;
      if (!Tem(*pNomeLocal, cInicioNome))
        return Recusa();
      e.sNome = pNome;
      e.sNomeLocal = pNomeLocal;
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
    e.nQuantosAtributos = unsigned(vPvAtributos.size()) - e.nAtributos;
    bool bVazio = false;
    if (c == '/') {
      if (t[1] != '>')
        return Recusa();
      bVazio = true;
      ++t;
    } else if (c != '>')
      return Recusa();
    p = t + 1;

    // The namespace of its prefix, by the declarations in scope ("xml" has its own).
    const size_t nPrefixo = e.sNomeLocal == e.sNome ? 0 : size_t(e.sNomeLocal - e.sNome - 1);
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
    const char* sNamespacePai = nPai ? vPvElementos[nPai].sNamespace : "";
    e.bNoNamespaceDoPai =
        *sNamespacePai == '\0' || e.sNamespace == sNamespacePai || XMLDom::IguaisSemCaixa(sNamespacePai, e.sNamespace);
    e.sTexto = bVazio ? "" : nullptr;
    const unsigned nNovo = unsigned(vPvElementos.size()) - 1;
    if (nPai) {
      TElemento& Pai = vPvElementos[nPai];
      Pai.sTexto = nullptr;
      ++Pai.nNos;
      if (e.bNoNamespaceDoPai) {
        if (Pai.nNomesFilhos & Bit(e.nHash))
          for (unsigned n = Pai.nPrimeiroFilho; n && !e.bRepetido; n = vPvElementos[n].nProximo) {
            const TElemento& Irmao = vPvElementos[n];
            e.bRepetido =
                Irmao.nHash == e.nHash && Irmao.bNoNamespaceDoPai && MesmoNome(Irmao.sNomeLocal, e.sNomeLocal);
          }
        Pai.nNomesFilhos |= Bit(e.nHash);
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
