// The pass over the print: the element path is kept on a stack of the elements whose end tag is
// still to come, and each text or attribute value is checked once its entities are replaced. The
// print (pugixml's, raw) writes an element as "<name", then ' name="value"' for each attribute,
// '>', its children or its text, and "</name>"; in texts and values it writes "&amp;", "&lt;",
// "&gt;" (not in values), "&quot;" (only in values) and "&#NN;" for a control character (and
// for a tab, line feed or carriage return in a value). The node layer gives an element at most
// one text node, so the text between its tags is the one the walk of the tree reads.
#include "fiscal/writer/VerificacaoImpressao.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using TiposEsquemaNFe::TItem;
using TiposEsquemaNFe::TResultado;

namespace {
// An element whose end tag the pass has not reached.
struct TAberto
{
  std::string_view sNome;
  const TItem* Declaracao = nullptr; // null where the layout's tree has none
  int nComplexo = -1;                // the complex type that Declaracao gives it, -1 for none
  int nPosicao = 0;                  // where the declaration of its next child is looked up
  bool bTemFilho = false;            // an element among its children
  std::uint64_t nPresentes = 0;      // the required children met, a bit for each
  const std::vector<TRegrasObrigatorias::TAlternativas>* Obrigatorios = nullptr; // of a group
};

// The bytes that end a run of the pass: the NUL after the print, and for a text '<' and '&', for
// a name the blank or '>' after it and the '/', '!' and '?' of the tags the writers do not write.
enum : unsigned char { bFimTexto = 1, bFimNome = 2 };
constexpr std::array<unsigned char, 256> Paradas = [] {
  std::array<unsigned char, 256> Tabela{};
  Tabela[0] = bFimTexto | bFimNome;
  Tabela['<'] = bFimTexto;
  Tabela['&'] = bFimTexto;
  for (const char c : {' ', '>', '/', '!', '?', '=', '"'})
    Tabela[size_t(c)] = bFimNome;
  return Tabela;
}();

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
  TPassada(const TRegrasObrigatorias& Regras, const TiposEsquemaNFe::TEsquema& Esquema)
      : Regras(Regras), Esquema(Esquema)
  {
  }

  bool Admitida(const char* p, std::string_view sRaiz);

private:
  bool Desfaz(std::string_view sImpresso, std::string_view& sTexto);
  bool Abre(std::string_view sNome, std::string_view sRaiz);
  bool Fecha(const TAberto& Elemento, std::string_view sImpresso, bool bEntidade);

  const TRegrasObrigatorias& Regras;
  const TiposEsquemaNFe::TEsquema& Esquema;
  std::vector<TAberto> Abertos;
  std::string sDesfeito; // a text whose entities were replaced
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

// Puts the element that starts on the stack, with its declaration; false for a first element that
// is not sRaiz.
bool TPassada::Abre(std::string_view sNome, std::string_view sRaiz)
{
  const TItem* Declaracao = &DeclaracaoInfNFe;
  if (Abertos.empty()) {
    if (sNome != sRaiz)
      return false;
  } else {
    TAberto& Pai = Abertos.back();
    if (!Pai.bTemFilho) {
      Pai.bTemFilho = true;
      Pai.Obrigatorios = Regras.Filhos(Pai.sNome);
    }
    if (Pai.Obrigatorios)
      for (size_t k = 0; k < Pai.Obrigatorios->size(); ++k)
        for (const std::string& sTag : (*Pai.Obrigatorios)[k])
          if (sTag == sNome)
            Pai.nPresentes |= std::uint64_t(1) << k;
    Declaracao =
        Pai.nComplexo < 0 ? nullptr : TiposEsquemaNFe::Item(Esquema, Pai.nComplexo, sNome, false, Pai.nPosicao);
  }
  // Filled in place: the fields are read back one by one.
  TAberto& Novo = Abertos.emplace_back();
  Novo.sNome = sNome;
  Novo.Declaracao = Declaracao;
  if (Declaracao && Declaracao->nTipo >= 0)
    Novo.nComplexo = Declaracao->nTipo;
  return true;
}

// Whether the element that ends passes: a group has the children its rules require, an element
// without children a text (sImpresso as printed, bEntidade when it has an entity) that its type
// admits.
bool TPassada::Fecha(const TAberto& Elemento, std::string_view sImpresso, bool bEntidade)
{
  if (Elemento.bTemFilho)
    return !Elemento.Obrigatorios ||
           Elemento.nPresentes == (std::uint64_t(1) << Elemento.Obrigatorios->size()) - 1;
  std::string_view sTexto = sImpresso;
  if ((bEntidade && !Desfaz(sImpresso, sTexto)) || sTexto.empty())
    return false;
  return !TextoFinal(Elemento.sNome, sTexto) || Confere(Elemento.Declaracao, sTexto) == TResultado::Admitido;
}

// p: the print, which a NUL byte ends.
bool TPassada::Admitida(const char* p, std::string_view sRaiz)
{
  const auto Para = [&p](unsigned char nParadas) {
    while (!(Paradas[static_cast<unsigned char>(*p)] & nParadas))
      ++p;
  };
  // The checked element starts at the first '<' after the printed element's: values have it as
  // "&lt;".
  if (*p++ != '<')
    return false;
  while (*p != '<')
    if (*p++ == '\0')
      return false;
  for (;;) {
    // A text (an element's, or one beside elements, which the check leaves), then a tag.
    std::string_view sTexto;
    bool bEntidade = false;
    if (*p != '<') {
      const char* pTexto = p;
      for (Para(bFimTexto); *p == '&'; Para(bFimTexto)) {
        bEntidade = true;
        ++p;
      }
      if (*p == '\0')
        return false;
      sTexto = std::string_view(pTexto, size_t(p - pTexto));
    }
    if (p[1] == '/') {
      // The end tag repeats the name of the element.
      if (Abertos.empty() || !Fecha(Abertos.back(), sTexto, bEntidade))
        return false;
      p += 2 + Abertos.back().sNome.size();
      if (*p++ != '>')
        return false;
      Abertos.pop_back();
      if (Abertos.empty())
        return true;
      continue;
    }
    const char* pNome = ++p;
    Para(bFimNome);
    if (p == pNome || !Abre(std::string_view(pNome, size_t(p - pNome)), sRaiz))
      return false;
    const TAberto& Elemento = Abertos.back();
    int nPosicao = 0;
    while (*p == ' ') {
      const char* pAtributo = ++p;
      Para(bFimNome);
      if (p[0] != '=' || p[1] != '"')
        return false;
      const std::string_view sAtributo(pAtributo, size_t(p - pAtributo));
      const char* pValor = p += 2;
      while (*p != '"')
        if (*p++ == '\0')
          return false;
      std::string_view sValor(pValor, size_t(p++ - pValor));
      const TItem* Declaracao =
          Elemento.nComplexo < 0 ? nullptr
                                 : TiposEsquemaNFe::Item(Esquema, Elemento.nComplexo, sAtributo, true, nPosicao);
      if (!Desfaz(sValor, sValor) || Confere(Declaracao, sValor) != TResultado::Admitido)
        return false;
    }
    // An empty-element tag, a comment, a CDATA section or a processing instruction: none of them
    // in what the writers build.
    if (*p++ != '>')
      return false;
  }
}
} // namespace

bool ImpressaoAdmitida(const QByteArray& Impresso, std::string_view sRaiz, const TRegrasObrigatorias& Regras,
                       const TiposEsquemaNFe::TEsquema& Esquema)
{
  return TPassada(Regras, Esquema).Admitida(Impresso.constData(), sRaiz);
}
