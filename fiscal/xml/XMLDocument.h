#pragma once
// The XML document that owns a tree of the node layer (see XMLNode.h for the rules and a worked
// example). A new document is empty, of XML version "1.0", with node auto-create on.
//
// Parsing is explicit and safe: a DOCTYPE is refused, entities are never loaded or expanded
// (only the five predefined ones and character references are), white space between elements
// is dropped, comments and CDATA sections are kept. Output is raw: no declaration unless asked,
// no indentation, "<a></a>" for an empty element.

#include "fiscal/xml/XMLNode.h"
#include "fiscal/xml/XMLPlano.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class TXMLDocument
{
public:
  TXMLDocument() = default;
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  // Replace the tree by the parsed text. On failure the document is left empty, the message
  // (in Portuguese, with the position) goes to psErro and the result is false; nothing throws.
  bool LoadFromXML(const QString& sXML, QString* psErro = nullptr);
  // Bytes in the encoding their byte-order mark or declaration names (UTF-8 by default,
  // UTF-16, ISO-8859-1 ...).
  bool LoadFromBytes(const QByteArray& baXML, QString* psErro = nullptr);
  // UTF-8 bytes parsed in place: the document keeps them while it holds the tree. In read mode
  // a text of the plain form (XMLPlano.h) becomes a read-only tree built in one pass, which the
  // views read exactly as they would read the DOM; any other text is parsed by pugixml.
  bool LoadFromUtf8(QByteArray baXML, QString* psErro = nullptr);
  bool LoadFromFile(const QString& sArquivo, QString* psErro = nullptr);
  void Clear();

  // The whole document as text; with bDeclaracao an XML declaration of version "1.0" and
  // encoding UTF-8 precedes it.
  QString XML(bool bDeclaracao = false) const;

  TXMLNode DocumentElement();
  // The first element of that local name in document order, the document element included;
  // a null view when there is none.
  TXMLNode PrimeiroElemento(const char* sNomeLocal);
  // The read-only tree the document holds instead of a DOM (empty when it holds a DOM).
  const TXMLPlano& Plano() const { return PlanoPv; }

  bool NodeAutoCreate() const { return bPvAutoCria; }
  void SetNodeAutoCreate(bool bAutoCria) { bPvAutoCria = bAutoCria; }

  // Read mode, for readers that walk a parsed document: a read of an absent child element or
  // attribute gives an empty view ("" as text, no items as a list) and adds nothing, whatever
  // NodeAutoCreate says. Writes still create what they write.
  //
  // The child lookups use an index of each parent's children, built in one pass when the parent
  // is first searched and kept for the parents searched last. Outside read mode the index follows
  // the children that the node layer appends, so that a writer's lookups stay cheap while the
  // tree grows; a removal, an insertion before other children or a namespace declaration drops
  // it, and so does any change in read mode (where it also holds the children's texts). Change
  // the tree and its texts through the node layer while the index is kept; a child appended
  // through the DOM at the end of a parent is found too, any other change made through DOM() or
  // a DOMNode() handle needs DescartaIndice() before the next lookup.
  bool ReadMode() const { return bPvLeitura; }
  void SetReadMode(bool bLeitura);
  // Whether a text loaded in read mode may become the one-pass tree (LoadFromUtf8); on by
  // default. Off, every text goes to pugixml (what the two are compared against).
  bool LeituraEmUmaPassada() const { return bPvUmaPassada; }
  void SetLeituraEmUmaPassada(bool bUmaPassada) { bPvUmaPassada = bUmaPassada; }

  // Child lookup of the node layer in read mode (first child element of that local name in the
  // parent's namespace), through the index. Internal to fiscal/xml.
  pugi::xml_node ProcuraFilho(pugi::xml_node pai, const TXMLTag& Tag)
  {
    const TFilhoIndexado* f = Procura(Indice(pai), Tag);
    return f ? f->filho : pugi::xml_node();
  }
  // The same lookup outside read mode, through an index that follows the node layer's appends
  // (a child appended through the DOM since the parent was indexed makes its table again).
  pugi::xml_node ProcuraFilhoNaEscrita(pugi::xml_node pai, const TXMLTag& Tag)
  {
    TIndiceFilhos& indice = Indice(pai);
    if (const TFilhoIndexado* f = Procura(indice, Tag))
      return f->filho;
    if (XMLEstrutura(pai.last_child()) == indice.pUltimo)
      return {};
    ConstroiIndice(indice, pai);
    const TFilhoIndexado* f = Procura(indice, Tag);
    return f ? f->filho : pugi::xml_node();
  }
  // The lookup and the create-on-access rule of a document being written, in one step: the
  // child found, or a new last child with the parent's prefix (null when pai takes no child;
  // *pbCriado tells a new one, which is indexed at once when bGrupo: a group about to get its
  // children). Outside read mode, auto-create on, for a tag without a prefix.
  pugi::xml_node FilhoNaEscrita(pugi::xml_node pai, const TXMLTag& Tag, bool* pbCriado = nullptr,
                                bool bGrupo = false);
  // The node layer appended the element filho as the last child of pai, of local name Tag; it
  // lies in pai's namespace when bNoNamespace. Outside read mode an index of pai takes it in; in
  // read mode the index is dropped.
  void AcrescentouFilho(pugi::xml_node pai, pugi::xml_node filho, const TXMLTag& Tag, bool bNoNamespace);
  // How many children that lookup finds (the items of a list), through the index.
  int ContaFilhos(pugi::xml_node pai, const TXMLTag& Tag)
  {
    const TFilhoIndexado* f = Procura(Indice(pai), Tag);
    return f ? int(f->nQuantos) : 0;
  }
  // The child found by that lookup and its text by the text rule: false when the child is
  // absent (or the parent null); a null psTexto when the child holds something else than a
  // single text.
  bool TextoFilho(pugi::xml_node pai, const TXMLTag& Tag, pugi::xml_node& filho, const char*& psTexto)
  {
    if (!XMLEstrutura(pai))
      return false;
    TFilhoIndexado* f = Procura(Indice(pai), Tag);
    if (!f)
      return false;
    if (f->sTexto == sNaoLido)
      f->sTexto = TextoDe(f->filho);
    filho = f->filho;
    psTexto = f->sTexto;
    return true;
  }
  // Drops the index; the node layer calls it when it changes the tree or a text.
  void DescartaIndice();

  // Root binding of the layouts' root functions: the document element, created with that tag
  // and the namespace declared as default when the document has none. Fails with "Interface
  // not supported" when the element's tag (qualified or local) or namespace (ignoring case)
  // differs.
  TXMLNode GetDocBinding(const char* sTag, const char* sNamespace);

  // The tree itself; the lookup index is dropped (see ReadMode for changes made through it).
  pugi::xml_document& DOM()
  {
    DescartaIndice();
    return docPv;
  }

private:
  bool Carrega(void* pDados, size_t nTamanho, pugi::xml_encoding codificacao, QString* psErro, bool bNoLugar);

  // The children of one local name of an indexed parent (element children in the parent's
  // namespace): the first of them and how many there are.
  struct TFilhoIndexado
  {
    unsigned nHash; // of the local name
    unsigned nQuantos;
    const char* sNomeLocal;
    pugi::xml_node filho;
    // Its text by the text rule, read on the first request: null when it holds something else,
    // sNaoLido until then.
    const char* sTexto;
  };
  // Compared by address: an array has one address in every unit (equal string literals need
  // not, and do not under the address sanitizer).
  static constexpr char sNaoLido[] = "\x01";
  // Two names equal (short names: no library call).
  static bool MesmoNome(const char* a, const char* b)
  {
    for (; *a == *b; ++a, ++b)
      if (*a == '\0')
        return true;
    return false;
  }
  // An indexed parent: the names of its children in the order first met, nNomes entries at
  // vPvFilhos[nInicio] with room for nCapacidade. A list longer than nLinear also has an
  // open-addressing table of nMascara + 1 positions (a power of two, at least twice the names) at
  // vPvPosicoes[nInicioPosicoes], each the entry's place in the list plus one, 0 when free. And
  // the parent's last child (of any kind) when the list was made or last took a child in, and
  // the length of the prefix of its name.
  struct TIndiceFilhos
  {
    pugi::xml_node_struct* pai = nullptr;
    pugi::xml_node_struct* pUltimo = nullptr;
    unsigned nPrefixoPai = 0;
    unsigned nInicio = 0;
    unsigned nNomes = 0;
    unsigned nCapacidade = 0;
    unsigned nInicioPosicoes = 0;
    unsigned nMascara = 0;
    unsigned long long nUso = 0;
  };
  // Names a short list is searched through one by one: the lists of most parents, kept small
  // and close together.
  static constexpr unsigned nLinear = 8;
  static unsigned Posicao(unsigned nHash) { return nHash ^ (nHash >> 16); }
  TFilhoIndexado* Procura(const TIndiceFilhos& indice, unsigned nHash, const char* sNome)
  {
    TFilhoIndexado* pLista = vPvFilhos.data() + indice.nInicio;
    if (indice.nMascara == 0) {
      for (unsigned i = 0; i < indice.nNomes; ++i)
        if (pLista[i].nHash == nHash && MesmoNome(pLista[i].sNomeLocal, sNome))
          return &pLista[i];
      return nullptr;
    }
    const unsigned* pPosicoes = vPvPosicoes.data() + indice.nInicioPosicoes;
    for (unsigned i = Posicao(nHash) & indice.nMascara;; i = (i + 1) & indice.nMascara) {
      if (pPosicoes[i] == 0)
        return nullptr;
      TFilhoIndexado& f = pLista[pPosicoes[i] - 1];
      if (f.nHash == nHash && MesmoNome(f.sNomeLocal, sNome))
        return &f;
    }
  }
  TFilhoIndexado* Procura(const TIndiceFilhos& indice, const TXMLTag& Tag)
  {
    return Procura(indice, Tag.nHash, Tag.sNome);
  }
  // The parents indexed last: sets of four slots chosen by the hash of the parent's address,
  // the slot used longest ago replaced first.
  static constexpr size_t nConjuntos = 32;
  static constexpr size_t nVias = 4;
  static constexpr size_t nIndices = nConjuntos * nVias;
  // The slots where the parent's index may stand.
  TIndiceFilhos* Conjunto(const pugi::xml_node_struct* pPai)
  {
    const size_t nConjunto = (reinterpret_cast<uintptr_t>(pPai) * 0x9E3779B97F4A7C15ull) >> 59;
    return &aPvIndices[nConjunto * nVias];
  }
  // The index of the parent, built when absent.
  TIndiceFilhos& Indice(pugi::xml_node pai)
  {
    pugi::xml_node_struct* const pPai = XMLEstrutura(pai);
    if (TIndiceFilhos* pIndice = IndiceExistente(pPai)) {
      pIndice->nUso = ++nPvUso;
      return *pIndice;
    }
    TIndiceFilhos& Velho = Vaga(pPai);
    ConstroiIndice(Velho, pai);
    Velho.nUso = ++nPvUso;
    pPvUltimoIndice = &Velho;
    return Velho;
  }
  // The slot a parent not indexed takes: the one of its set used longest ago.
  TIndiceFilhos& Vaga(const pugi::xml_node_struct* pPai)
  {
    TIndiceFilhos* pConjunto = Conjunto(pPai);
    TIndiceFilhos* pVelho = pConjunto;
    for (size_t i = 1; i < nVias; ++i)
      if (pConjunto[i].nUso < pVelho->nUso)
        pVelho = &pConjunto[i];
    return *pVelho;
  }
  // The parent's slot when it is indexed, the one of the last lookup first; else null.
  TIndiceFilhos* IndiceExistente(const pugi::xml_node_struct* pPai)
  {
    if (pPvUltimoIndice->pai == pPai)
      return pPvUltimoIndice;
    TIndiceFilhos* pConjunto = Conjunto(pPai);
    for (size_t i = 0; i < nVias; ++i)
      if (pConjunto[i].pai == pPai)
        return pPvUltimoIndice = &pConjunto[i];
    return nullptr;
  }
  void ConstroiIndice(TIndiceFilhos& indice, pugi::xml_node pai);
  // Puts a child in the parent's list: a later child of a name already there is only counted
  // (bNomeNovo: the name is known not to be there).
  void InsereFilho(TIndiceFilhos& indice, unsigned nHash, const char* sNomeLocal, pugi::xml_node filho,
                   bool bNomeNovo = false);
  // nQuantos entries at the end of the lists: where they start.
  unsigned ReservaFilhos(unsigned nQuantos);
  // The lists of the parents replaced in the slots stay until the document changes or the
  // lists grow past this length.
  static constexpr size_t nMaximoFilhos = 65536;
  bool ListasLongas() const { return nPvFilhos > nMaximoFilhos || vPvPosicoes.size() > nMaximoFilhos; }
  static const char* TextoDe(pugi::xml_node filho);

  pugi::xml_document docPv;
  TXMLPlano PlanoPv;
  std::vector<char> vPvCopia; // the text the one-pass tree points into
  QByteArray baPvTexto;       // the text a tree parsed in place points into
  bool bPvAutoCria = true;
  bool bPvLeitura = false;
  bool bPvUmaPassada = true;
  std::array<TIndiceFilhos, nIndices> aPvIndices;
  TIndiceFilhos* pPvUltimoIndice = aPvIndices.data();
  bool bPvIndexado = false; // a slot holds a parent
  std::vector<TFilhoIndexado> vPvFilhos; // the first nPvFilhos entries are in use
  unsigned nPvFilhos = 0;
  std::vector<unsigned> vPvPosicoes;
  std::vector<TFilhoIndexado> vPvLidos; // the children of the parent being indexed
  unsigned long long nPvUso = 0;
};

using IXMLDocument = TXMLDocument;

inline const TXMLPlano& TXMLNode::Plano() const { return pDocPv->Plano(); }

inline bool TXMLNode::EscritaIndexada(const TXMLTag& Tag) const
{
  return pDocPv && !pDocPv->ReadMode() && pDocPv->NodeAutoCreate() && !Tag.bPrefixada;
}

// A root view that owns its document: what NewNfeProc and the like return. Use it through ->
// or Raiz() while it lives; views taken from it must not outlive it.
template <class TRaiz>
class TXMLOwnedRoot
{
public:
  TXMLOwnedRoot(std::unique_ptr<TXMLDocument> pDocumento, TRaiz raiz) : pDocPv(std::move(pDocumento)), raizPv(raiz) {}

  const TRaiz* operator->() const { return &raizPv; }
  const TRaiz& Raiz() const& { return raizPv; }
  TRaiz Raiz() const&& = delete;
  TXMLDocument& Documento() const { return *pDocPv; }

private:
  std::unique_ptr<TXMLDocument> pDocPv;
  TRaiz raizPv;
};

// Creates a new document and binds its root with the given root function.
template <class TFuncaoRaiz>
auto XMLNovoDocumento(TFuncaoRaiz funcaoRaiz)
{
  auto pDoc = std::make_unique<TXMLDocument>();
  auto raiz = funcaoRaiz(*pDoc);
  return TXMLOwnedRoot<decltype(raiz)>(std::move(pDoc), raiz);
}
