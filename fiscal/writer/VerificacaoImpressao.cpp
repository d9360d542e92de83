// The pass over the print: the element path is kept on a stack of the groups whose end tag is
// still to come, each with the state of its content model, and each text or attribute value is
// checked once its entities are replaced. The print (pugixml's, raw) writes an element as
// "<name", then ' name="value"' for each attribute, '>', its children or its text, and "</name>";
// in texts and values it writes "&amp;", "&lt;", "&gt;" (not in values), "&quot;" (only in
// values) and "&#NN;" for a control character (and for a tab, line feed or carriage return in a
// value). The node layer gives an element at most one text node, so the text between its tags is
// the one the walk of the tree reads.
#include "fiscal/writer/VerificacaoImpressao.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using TiposEsquemaNFe::TItem;
using TiposEsquemaNFe::TResultado;

namespace {
// A group whose end tag the pass has not reached (an element without children is checked at
// once, with no place on the stack).
struct TAberto
{
  std::string_view sNome;
  int nComplexo;                       // the complex type that its declaration gives it
  int nPosicao;                        // where the declaration of its next child is looked up
  TiposEsquemaNFe::TConteudo Conteudo; // its children met, in its content model
  const char* sUnico;                  // the attribute its children may not repeat, null for none
};

// The first byte from p (before pFim) that is one of cFins, pFim for none; eight bytes at a time,
// as names and texts are short: most are found without a branch that depends on their length.
template <char... cFins>
const char* Primeiro(const char* p, const char* pFim)
{
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t nUns = 0x0101010101010101;
  constexpr std::uint64_t nAltos = 0x8080808080808080;
  // The high bit of the bytes of n equal to c: exact up to the first, which is all the search uses.
  const auto Iguais = [](std::uint64_t n, char c) {
    const std::uint64_t x = n ^ (nUns * static_cast<unsigned char>(c));
    return (x - nUns) & ~x & nAltos;
  };
  for (; pFim - p >= 8; p += 8) {
    std::uint64_t nBytes;
    std::memcpy(&nBytes, p, 8);
    if (const std::uint64_t nAchados = (Iguais(nBytes, cFins) | ...))
      return p + std::countr_zero(nAchados) / 8;
  }
  while (p != pFim && ((*p != cFins) && ...))
    ++p;
  return p;
}

// The end (cFim, pFim for none) of the text or attribute value that starts at p; bEntidade when it
// holds an entity.
template <char cFim>
const char* FimDoTexto(const char* p, const char* pFim, bool& bEntidade)
{
  for (p = Primeiro<cFim, '&'>(p, pFim); p != pFim && *p == '&'; p = Primeiro<cFim, '&'>(p + 1, pFim))
    bEntidade = true;
  return p;
}

// Whether the text from p to pFim is white space alone, the only text a group may hold beside its
// children.
bool SoEspacos(const char* p, const char* pFim)
{
  for (; p != pFim; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
      return false;
  return true;
}

// Whether the text printed at p is "-" or "0.00", which the text fix-ups may change (TextoFinal),
// or may be: the print ends within five bytes.
bool Marcador(const char* p, const char* pFim)
{
  return pFim - p < 5 || (p[0] == '-' && p[1] == '<') || std::memcmp(p, "0.00<", 5) == 0;
}

// What an entity or character reference of the print stands for; 0 for one the print does not
// write (the print writes character references only for control characters).
char Entidade(std::string_view sEntidade)
{
  if (sEntidade == "amp")
    return '&';
  if (sEntidade == "lt")
    return '<';
  if (sEntidade == "gt")
    return '>';
  if (sEntidade == "quot")
    return '"';
  if (sEntidade == "apos")
    return '\'';
  if (sEntidade.size() < 2 || sEntidade.size() > 3 || sEntidade[0] != '#')
    return 0;
  int nCodigo = 0;
  for (const char c : sEntidade.substr(1)) {
    if (c < '0' || c > '9')
      return 0;
    nCodigo = nCodigo * 10 + (c - '0');
  }
  return nCodigo < 32 ? char(nCodigo) : 0;
}

class TPassada
{
public:
  explicit TPassada(const TiposEsquemaNFe::TEsquema& Esquema) : Esquema(Esquema)
  {
    Abertos.reserve(16); // deeper than any document of the layouts
  }

  bool Admitida(const char* p, const char* pFim, std::string_view sRaiz);

private:
  bool Desfaz(std::string_view sImpresso, std::string_view& sTexto);
  bool Declara(std::string_view sNome, std::string_view sRaiz, const TItem*& Declaracao);
  bool TextoAdmitido(std::string_view sNome, const TItem* Declaracao, std::string_view sImpresso, bool bEntidade);
  bool Abre(std::string_view sNome, const TItem* Declaracao);
  bool SemRepeticao();

  const TiposEsquemaNFe::TEsquema& Esquema;
  std::vector<TAberto> Abertos;
  std::string sDesfeito; // a text whose entities were replaced
  // The values of the attributes that their group's children may not repeat, each with the depth
  // of its group on the stack.
  std::vector<std::pair<size_t, std::string>> Unicos;
};

// The text that the printed text or value sImpresso stands for, in sTexto; false for an entity the
// print does not write.
bool TPassada::Desfaz(std::string_view sImpresso, std::string_view& sTexto)
{
  sDesfeito.clear();
  for (size_t i = 0; i < sImpresso.size();) {
    const size_t iEntidade = std::min(sImpresso.find('&', i), sImpresso.size());
    sDesfeito.append(sImpresso.substr(i, iEntidade - i));
    if (iEntidade == sImpresso.size())
      break;
    const size_t iFim = sImpresso.find(';', iEntidade);
    const char c = iFim == std::string_view::npos ? 0 : Entidade(sImpresso.substr(iEntidade + 1, iFim - iEntidade - 1));
    if (c == 0)
      return false;
    sDesfeito += c;
    i = iFim + 1;
  }
  sTexto = sDesfeito;
  return true;
}

// The declaration of the element sNome that starts, met in the content model of the group on top
// of the stack; false for a first element that is not sRaiz, and for a child that the group's
// model does not declare or admit there.
bool TPassada::Declara(std::string_view sNome, std::string_view sRaiz, const TItem*& Declaracao)
{
  if (Abertos.empty()) {
    Declaracao = &DeclaracaoInfNFe;
    return sNome == sRaiz;
  }
  TAberto& Pai = Abertos.back();
  Declaracao = TiposEsquemaNFe::Item(Esquema, Pai.nComplexo, sNome, false, Pai.nPosicao);
  return Declaracao && Pai.Conteudo.Admite(Pai.nPosicao);
}

// Whether the type of element sNome admits its text (sImpresso as printed, bEntidade when it has an
// entity).
bool TPassada::TextoAdmitido(std::string_view sNome, const TItem* Declaracao, std::string_view sImpresso,
                             bool bEntidade)
{
  std::string_view sTexto = sImpresso;
  if (bEntidade && !Desfaz(sImpresso, sTexto))
    return false;
  return !TextoFinal(sNome, sTexto) || Confere(Declaracao, sTexto) == TResultado::Admitido;
}

// Puts the group that starts on the stack; false for an element whose declaration gives it no
// children (a simple type).
bool TPassada::Abre(std::string_view sNome, const TItem* Declaracao)
{
  if (Declaracao->nTipo < 0)
    return false;
  Abertos.push_back({sNome, Declaracao->nTipo, 0, TiposEsquemaNFe::TConteudo(Esquema, Declaracao->nTipo),
                     Esquema.Complexos[Declaracao->nTipo].sUnico});
  return true;
}

// Whether the children of the group on top, which ends, repeat no value of the attribute that
// its identity constraint names; the group's values leave the list.
bool TPassada::SemRepeticao()
{
  const auto Inicio = std::find_if(Unicos.begin(), Unicos.end(),
                                   [nNivel = Abertos.size()](const auto& Valor) { return Valor.first == nNivel; });
  std::sort(Inicio, Unicos.end());
  const bool bSem = std::adjacent_find(Inicio, Unicos.end()) == Unicos.end();
  Unicos.erase(Inicio, Unicos.end());
  return bSem;
}

// The print runs from p to pFim.
bool TPassada::Admitida(const char* p, const char* pFim, std::string_view sRaiz)
{
  // Passes the end tag at p of an element whose name has nNome bytes.
  const auto PassaFim = [&p, pFim](size_t nNome) {
    if (size_t(pFim - p) < nNome + 3 || p[nNome + 2] != '>')
      return false;
    p += nNome + 3;
    return true;
  };
  // The checked element starts at the first '<' after the printed element's: values have it as
  // "&lt;".
  p = pFim - p > 1 ? Primeiro<'<'>(p + 1, pFim) : pFim;
  // p is at a '<' that is not the last byte of the print (which ends with '>').
  while (pFim - p > 1) {
    if (p[1] == '/') {
      // The end of the group on top: its content model lets it end here.
      if (Abertos.empty())
        return false;
      const TAberto& Grupo = Abertos.back();
      if (!Grupo.Conteudo.Completo() || (Grupo.sUnico && !SemRepeticao()) || !PassaFim(Grupo.sNome.size()))
        return false;
      Abertos.pop_back();
      if (Abertos.empty())
        return true;
    } else {
      const char* pNome = ++p;
      p = Primeiro<' ', '>', '/'>(p, pFim);
      const std::string_view sNome(pNome, size_t(p - pNome));
      const TItem* Declaracao = nullptr;
      if (p == pNome || p == pFim || *pNome == '!' || *pNome == '?' || !Declara(sNome, sRaiz, Declaracao))
        return false;
      const int nComplexo = Declaracao->nTipo >= 0 ? Declaracao->nTipo : -1;
      const char* sUnico = Abertos.empty() ? nullptr : Abertos.back().sUnico;
      int nPosicao = 0;
      std::uint32_t nPresentes = 0; // the declared attributes met, a bit for each
      while (*p == ' ') {
        const char* pAtributo = ++p;
        p = Primeiro<'='>(p, pFim);
        if (pFim - p < 2 || p[1] != '"')
          return false;
        const std::string_view sAtributo(pAtributo, size_t(p - pAtributo));
        const char* pValor = p + 2;
        bool bEntidade = false;
        p = FimDoTexto<'"'>(pValor, pFim, bEntidade);
        if (p == pFim)
          return false;
        std::string_view sValor(pValor, size_t(p++ - pValor));
        const TItem* Atributo =
            nComplexo < 0 ? nullptr : TiposEsquemaNFe::Item(Esquema, nComplexo, sAtributo, true, nPosicao);
        if (Atributo)
          nPresentes |= std::uint32_t(1) << nPosicao;
        else if (!TiposEsquemaNFe::DeclaraNamespace(sAtributo))
          return false; // an attribute that the layout does not declare there
        if ((bEntidade && !Desfaz(sValor, sValor)) || Confere(Atributo, sValor) != TResultado::Admitido)
          return false;
        if (sUnico && sAtributo == sUnico)
          Unicos.emplace_back(Abertos.size(), sValor);
      }
      // The attributes that the element's type requires.
      if (nComplexo >= 0 && (nPresentes & Esquema.Complexos[nComplexo].nObrigatorios) !=
                                Esquema.Complexos[nComplexo].nObrigatorios)
        return false;
      // An empty-element tag, a comment, a CDATA section or a processing instruction: none of
      // them in what the writers build.
      if (*p++ != '>' || pFim - p < 2)
        return false;
      if (*p != '<') {
        // A text: the element's when its end tag follows, else one beside its children (white space
        // alone, in a group). The type of a text without entities is checked in the pass that finds its
        // end (at the latest the NUL after the print), unless the text fix-ups may change it.
        const char* pTexto = p;
        bool bConferido = false;
        TResultado Resultado = TResultado::Admitido;
        if (nComplexo < 0 && !Marcador(p, pFim)) {
          Resultado = TiposEsquemaNFe::ValorImpresso(~Declaracao->nTipo, p);
          bConferido = *p == '<';
        }
        bool bEntidade = false;
        if (!bConferido)
          p = FimDoTexto<'<'>(pTexto, pFim, bEntidade);
        if (pFim - p < 2)
          return false;
        if (p[1] != '/') {
          if (!SoEspacos(pTexto, p) || !Abre(sNome, Declaracao))
            return false;
        } else if (Abertos.empty() || nComplexo >= 0 ||
                   !(bConferido ? Resultado == TResultado::Admitido
                                : TextoAdmitido(sNome, Declaracao, std::string_view(pTexto, size_t(p - pTexto)),
                                                bEntidade)) ||
                   !PassaFim(sNome.size()))
          return false; // (a group with a text and no children, infNFe included, is left to the walk)
      } else if (p[1] == '/' || !Abre(sNome, Declaracao))
        return false; // an element without text or children (empty), or with children and a simple type
    }
    // A text between the children of a group: white space alone.
    if (p != pFim && *p != '<') {
      const char* pTexto = p;
      p = Primeiro<'<'>(p, pFim);
      if (!SoEspacos(pTexto, p))
        return false;
    }
  }
  return false;
}
} // namespace

bool ImpressaoAdmitida(const QByteArray& Impresso, std::string_view sRaiz, const TiposEsquemaNFe::TEsquema& Esquema)
{
  return TPassada(Esquema).Admitida(Impresso.constData(), Impresso.constData() + Impresso.size(), sRaiz);
}
