#pragma once
// A read-only tree of the elements of a UTF-8 text, built in one pass over the bytes: what the
// node layer reads from in read mode when the text is of the plain form most fiscal documents
// take. Internal to fiscal/xml (TXMLDocument::LoadFromUtf8 in read mode builds it).
//
// The plain form: an optional XML declaration at the start, then one element; names of ASCII
// letters, digits, "_", "-", "." and ":"; texts and attribute values with the predefined
// entities and character references; attribute values without line breaks or tabs; CDATA
// sections without carriage returns; no comment, processing instruction, DOCTYPE, byte-order
// mark or NUL byte. For a text of this form the tree holds
// exactly what pugixml's tree holds with the node layer's parse options (white space between
// elements dropped, entities expanded), so lookups, texts and attributes read the same. Any
// other text, well-formed or not, is refused (Carrega gives false) and goes to pugixml.
//
// Like pugixml's in-place parse, the tree points into the text, which it changes (names and
// values are ended by a NUL, entities expanded): keep the text while the tree is used.

#include <cstddef>
#include <cstdint>
#include <vector>

class TXMLPlano
{
public:
  // An element. Index 0 stands for none: the elements are 1..Quantos() in document order. One
  // takes a cache line.
  struct alignas(64) TElemento
  {
    const char* sNome; // qualified
    // Its text by the node layer's text rule: "" without child nodes, the value of a single
    // text or CDATA child, null when it holds anything else.
    const char* sTexto;
    const char* sNamespace; // "" when none is in scope
    // Two bits per name (Bits) of the element children in its namespace: a lookup of a name
    // with a bit off ends at once.
    std::uint64_t nNomesFilhos;
    unsigned nHash; // XMLHashNome of the local name
    unsigned nPai;
    unsigned nPrimeiroFilho; // element children
    unsigned nProximo;       // next sibling element
    // Its attributes: Atributo(nAtributos) up to the first of the next element.
    unsigned nAtributos;
    // The child the last lookup among its children gave (Filho), 0 before any.
    mutable unsigned nCursor;
    unsigned nTamanhoTexto;     // of sTexto, in bytes
    std::uint16_t nTamanhoNome; // of the qualified name
    std::uint8_t nInicioLocal;  // of the local name in sNome: after the first ":", else 0
    // Child nodes of any kind (elements, texts, CDATA sections): 0, 1, or 2 for more.
    std::uint8_t nNos : 2;
    // In the parent's namespace (ignoring case), or the parent has none.
    bool bNoNamespaceDoPai : 1;
    // Such a sibling of the same name comes before it: a lookup never gives it.
    bool bRepetido : 1;

    const char* NomeLocal() const { return sNome + nInicioLocal; }
  };
  struct TAtributo
  {
    const char* sNome;
    const char* sValor;
  };

  // Builds the tree from the text [pTexto, pTexto + nTamanho), which must be followed by sixteen
  // NUL bytes.
  // False when the text is not of the plain form (the tree is then empty).
  bool Carrega(char* pTexto, size_t nTamanho);
  void Limpa();
  bool Vazio() const { return vPvElementos.size() <= 1; }

  const TElemento& Elemento(unsigned n) const { return vPvElementos[n]; }
  const TAtributo& Atributo(unsigned n) const { return vPvAtributos[n]; }
  // The end of the attributes of the element n.
  unsigned FimDosAtributos(unsigned n) const
  {
    return n + 1 < vPvElementos.size() ? vPvElementos[n + 1].nAtributos : unsigned(vPvAtributos.size());
  }
  unsigned Quantos() const { return unsigned(vPvElementos.size()) - 1; }

  // The first child element of that name (hash nHash) in the parent's namespace; 0 when none.
  // The children are searched from the one after the child the last lookup gave, then that
  // child (a value read twice), then round the others: a reader reads them about in document
  // order.
  unsigned Filho(unsigned nPai, const char* sNome, unsigned nHash) const
  {
    const TElemento& Pai = vPvElementos[nPai];
    if ((Pai.nNomesFilhos & Bits(nHash)) != Bits(nHash))
      return 0;
    const auto Confere = [&](unsigned n) {
      const TElemento& e = vPvElementos[n];
      return e.nHash == nHash && e.bNoNamespaceDoPai && !e.bRepetido && MesmoNome(e.NomeLocal(), sNome);
    };
    const auto Seguinte = [&](unsigned n) {
      const unsigned nProximo = vPvElementos[n].nProximo;
      return nProximo ? nProximo : Pai.nPrimeiroFilho;
    };
    const unsigned nUltimo = Pai.nCursor;
    const unsigned nInicio = nUltimo ? Seguinte(nUltimo) : Pai.nPrimeiroFilho;
    if (Confere(nInicio)) {
      Pai.nCursor = nInicio;
      return nInicio;
    }
    if (nUltimo && Confere(nUltimo))
      return nUltimo;
    for (unsigned n = Seguinte(nInicio); n != nInicio; n = Seguinte(n))
      if (Confere(n)) {
        Pai.nCursor = n;
        return n;
      }
    return 0;
  }
  // The next sibling of the element with the same name in the parent's namespace; 0 when none.
  unsigned ProximoDoNome(unsigned n) const
  {
    const TElemento& Atual = vPvElementos[n];
    for (unsigned m = Atual.nProximo; m; m = vPvElementos[m].nProximo) {
      const TElemento& e = vPvElementos[m];
      if (e.nHash == Atual.nHash && e.bNoNamespaceDoPai && MesmoNome(e.NomeLocal(), Atual.NomeLocal()))
        return m;
    }
    return 0;
  }
  // The attribute by the node layer's rule (the first of that qualified name, or of that local
  // name and no namespace declaration), or null.
  const char* ValorAtributo(unsigned n, const char* sNome) const;

private:
  // Two bits per name in a parent's nNomesFilhos, from two parts of its hash.
  static std::uint64_t Bits(unsigned nHash)
  {
    return (std::uint64_t(1) << (nHash >> 26)) | (std::uint64_t(1) << ((nHash >> 20) & 63));
  }
  static bool MesmoNome(const char* a, const char* b)
  {
    for (; *a == *b; ++a, ++b)
      if (*a == '\0')
        return true;
    return false;
  }

  std::vector<TElemento> vPvElementos;
  std::vector<TAtributo> vPvAtributos;
  // During the pass: the open elements, the last child of each, the namespace declarations in
  // scope and where those of each open element start.
  struct TDeclaracao
  {
    const char* sPrefixo;
    size_t nPrefixo;
    const char* sUri;
  };
  struct TAberto
  {
    unsigned nElemento;
    unsigned nUltimoFilho;
    unsigned nInicioDeclaracoes;
  };
  std::vector<TAberto> vPvAbertos;
  std::vector<TDeclaracao> vPvDeclaracoes;
};
