#pragma once
// XML node layer under every fiscal document binding (NF-e 4.00, 3.10, 2.00, CT-e 3.00,
// distribution answers). pugixml holds the tree; the classes here are views over it.
//
// A view (TXMLNode and every binding class derived from it) is a cheap copyable handle:
// one DOM node plus the document it belongs to, like pugi::xml_node. The document
// (TXMLDocument, XMLDocument.h) owns the tree; a view must not outlive it. Views keep no
// values: every read goes to the DOM and every write changes it, and values cross as QString
// exactly as the document holds them (nothing is trimmed, converted or checked).
//
// The binding rules, implemented once here:
//  - Child lookup: the first child element, in document order, whose qualified or local name
//    equals the tag (case counts) and whose namespace equals this element's namespace
//    (compared ignoring case; any namespace matches when this element has none).
//  - Create on access: when the lookup finds nothing and the document's node auto-create option
//    is on (the default), a new element with that tag, this element's prefix and namespace is
//    appended as the last child and used; with the option off the lookup fails with
//    "Node "%s" not found". Reading an absent child therefore adds it, empty, at the end.
//    A document in read mode (TXMLDocument::SetReadMode, what the readers use) creates nothing
//    on a read: the absent child is an empty view, which reads "" and has no children or items.
//  - Text: an element without child nodes reads ""; one with a single text or CDATA child reads
//    that child's value; anything else fails with "Element "%s" does not contain a single text
//    node". Writing follows the same rule and replaces the value of that single child.
//  - Attributes: looked up by qualified or local name in any namespace; a read of an absent
//    attribute creates it with an empty value (auto-create on); a write sets or creates it.
//  - Blank values: a setter takes a TXMLEscrita policy. xeSempre writes whatever it gets, the
//    empty string included (an empty element, never a removal); xeIgnoraBranco skips a value
//    that is empty after removing characters up to U+0020 from both ends: no element is looked
//    up or created and an existing element keeps its text (the layout 2.00 rule).
//  - Collections: a view over the child elements of one item tag of a host element (the parent
//    for a companion list, the element itself for a sequence element), in document order. Add
//    appends a new item as the host's last child; Insert(Index) puts it before the host's child
//    node at position Index, counting every child node, or last when Index is past the end;
//    Get_Item(Index) outside 0..Count-1 fails with "List index out of bounds (%d)".
//  - Every failure is an EXMLDocError; nothing here catches. A well-formed document read through
//    the accessors never throws.
//
// Worked example: walking a loaded NF-e and building a new one (procNFe_v400 binding).
//
//     TXMLDocument doc;
//     QString sErro;
//     if (!doc.LoadFromXML(sTexto, &sErro)) return sErro;
//     auto nfe = procNFe_v400::GetNfeProc(doc).Get_NFe();          // throws when root is not nfeProc
//     auto inf = nfe.Get_infNFe();
//     QString sChave = inf.Get_Id();                                // "NFe" + 44 digits
//     QString sEmitente = inf.Get_emit().Get_xNome();
//     for (auto det : inf.Get_det())                                // or Count() / Get_Item(i)
//       qDebug() << det.Get_nItem() << det.Get_prod().Get_cProd()
//                << det.Get_imposto().Get_ICMS().Get_ICMS00().Get_CST(); // "" (and an empty
//                                                                  // ICMS00 appended) when absent
//
//     auto novo = procNFe_v400::NewNfeProc();                      // owns its document
//     novo->Set_versao("4.00");
//     auto infNovo = novo->Get_NFe().Get_infNFe();
//     infNovo.Set_versao("4.00");
//     auto ide = infNovo.Get_ide();                                 // elements appear in the order
//     ide.Set_cUF("35");                                            // they are first reached
//     ide.Set_natOp("VENDA");
//     auto item = infNovo.Get_det().Add();                          // appended after ide
//     item.Set_nItem("1");
//     item.Get_prod().Set_cProd("X1");
//     QString sXml = novo->Get_NFe().XML();   // <NFe xmlns="http://www.portalfiscal.inf.br/nfe">...

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

class TXMLDocument;
class TXMLPlano;

// The node a pugixml handle stands for, and whether there is one, read without a library call:
// xml_node wraps that one pointer and nothing else (checked here).
static_assert(sizeof(pugi::xml_node) == sizeof(pugi::xml_node_struct*) &&
              std::is_trivially_copyable_v<pugi::xml_node> && std::is_standard_layout_v<pugi::xml_node>);
inline pugi::xml_node_struct* XMLEstrutura(pugi::xml_node no) { return std::bit_cast<pugi::xml_node_struct*>(no); }

// The one error of the node layer; the message is the platform's text.
class EXMLDocError : public std::runtime_error
{
public:
  explicit EXMLDocError(const QString& sMensagem);
  QString Mensagem() const { return QString::fromUtf8(what()); }
};

// The hash of a name of nTamanho bytes: the key of the child lookups of read mode. It mixes the
// name's first and last eight bytes (a shorter name padded with zeros) and its length, so that
// a pass over a text finds the end of a name first and hashes it in a few steps.
constexpr unsigned XMLMisturaNome(std::uint64_t nInicio, std::uint64_t nFim, size_t nTamanho)
{
  std::uint64_t nHash = nInicio * 0x9E3779B97F4A7C15ull ^ (nFim * 0xC2B2AE3D27D4EB4Full + nTamanho);
  nHash ^= nHash >> 29;
  nHash *= 0x165667B19E3779F9ull;
  return unsigned(nHash >> 32);
}
constexpr unsigned XMLHashNome(const char* sNome, size_t nTamanho)
{
  std::uint64_t nInicio = 0;
  std::uint64_t nFim = 0;
  const size_t nPrimeiros = nTamanho < 8 ? nTamanho : 8;
  for (size_t i = 0; i < nPrimeiros; ++i) {
    nInicio |= std::uint64_t(static_cast<unsigned char>(sNome[i])) << (8 * i);
    nFim |= std::uint64_t(static_cast<unsigned char>(sNome[nTamanho - nPrimeiros + i])) << (8 * i);
  }
  return XMLMisturaNome(nInicio, nFim, nTamanho);
}
// The same for a name followed by at least eight bytes that may be read.
inline unsigned XMLHashNomeComFolga(const char* sNome, size_t nTamanho)
{
  if constexpr (std::endian::native != std::endian::little)
    return XMLHashNome(sNome, nTamanho);
  // Without branches: a name shorter than eight bytes is read whole, twice, and masked.
  const bool bCurto = nTamanho < 8;
  const std::uint64_t nMascara = bCurto ? (std::uint64_t(1) << (8 * (nTamanho & 7))) - 1 : ~std::uint64_t(0);
  std::uint64_t nInicio;
  std::uint64_t nFim;
  std::memcpy(&nInicio, sNome, 8);
  std::memcpy(&nFim, sNome + (bCurto ? 0 : nTamanho - 8), 8);
  return XMLMisturaNome(nInicio & nMascara, nFim & nMascara, nTamanho);
}
constexpr unsigned XMLHashNome(const char* sNome) { return XMLHashNome(sNome, std::char_traits<char>::length(sNome)); }

// A child's tag with the hash of its name. Written as a literal in the code, the hash is
// computed when the program is compiled: TXMLTag("cProd").
struct TXMLTag
{
  consteval TXMLTag(const char* sTag)
      : sNome(sTag), nHash(XMLHashNome(sTag)), bPrefixada(TemPrefixo(sTag)), bLiteral(true)
  {}
  // A tag known only when the program runs.
  static TXMLTag DoTexto(const char* sTag) { return TXMLTag(sTag, XMLHashNome(sTag)); }
  // A tag whose hash was computed before.
  constexpr TXMLTag(const char* sTag, unsigned nHashTag) : sNome(sTag), nHash(nHashTag), bPrefixada(TemPrefixo(sTag))
  {}

  const char* sNome;
  unsigned nHash;
  // The tag carries a prefix ("ds:Signature"): it is compared with the qualified names.
  bool bPrefixada;
  // Written in the code: sNome lives as long as the program.
  bool bLiteral = false;

private:
  static constexpr bool TemPrefixo(const char* sTag)
  {
    for (; *sTag; ++sTag)
      if (*sTag == ':')
        return true;
    return false;
  }
};

// How a setter treats a blank value (see the header comment).
enum class TXMLEscrita { xeSempre, xeIgnoraBranco };

// True when the text is empty after removing characters up to U+0020 from both ends.
bool XMLEhBranco(const QString& sValor);

// The text of an element by the text rule, as the parser holds it (UTF-8, not copied): what a
// reader converts to a number or date without making a QString first. Valid while the
// document is. An absent element reads "" and has a null Elemento().
class TXMLValor
{
public:
  TXMLValor() = default;
  TXMLValor(pugi::xml_node elemento, const char* sTexto)
      : pPvNo(XMLEstrutura(elemento)), sPvTexto(sTexto), nPvTamanho(std::strlen(sTexto))
  {}
  // A value of the element nElemento of a read-only tree, of nTamanho bytes.
  TXMLValor(const TXMLPlano* pPlano, unsigned nElemento, const char* sTexto, size_t nTamanho)
      : sPvTexto(sTexto), nPvTamanho(nTamanho), pPvPlano(pPlano), nPvPlano(nElemento)
  {}

  // The text, ended by a NUL, and its length in bytes.
  const char* Dados() const { return sPvTexto; }
  size_t Tamanho() const { return nPvTamanho; }
  bool Vazio() const { return *sPvTexto == '\0'; }
  // Empty after removing characters up to U+0020 from both ends.
  bool Branco() const;
  QString Texto() const { return QString::fromUtf8(sPvTexto, qsizetype(nPvTamanho)); }
  // Equal to an ASCII text, case counting.
  bool operator==(const char* sOutro) const;
  pugi::xml_node Elemento() const { return pugi::xml_node(pPvNo); }
  // The qualified name of the element; "" for an absent one.
  const char* NomeElemento() const;
  // The element's path from the document element ("nfeProc/NFe/infNFe/det[2]/prod/vProd"), an element
  // with an nItem attribute showing it between brackets: for messages about a value.
  QString Caminho() const;

private:
  pugi::xml_node_struct* pPvNo = nullptr;
  const char* sPvTexto = "";
  size_t nPvTamanho = 0;
  const TXMLPlano* pPvPlano = nullptr;
  unsigned nPvPlano = 0;
};

class TXMLNode
{
public:
  TXMLNode() = default;
  TXMLNode(pugi::xml_node no, TXMLDocument* pDocumento) : noPv(no), pDocPv(pDocumento) {}
  // The element nElemento (not 0) of the document's read-only tree (XMLPlano.h): a document
  // loaded in read mode holds one instead of a DOM when the text allows. Such a view reads
  // like one of a DOM node; it has no DOM node, and writes through it change nothing.
  TXMLNode(TXMLDocument* pDocumento, unsigned nElemento) : pDocPv(pDocumento), nPvPlano(nElemento) {}

  bool IsNull() const { return !noPv && !nPvPlano; }
  explicit operator bool() const { return !IsNull(); }
  // Two views are equal when they stand for the same node.
  bool operator==(const TXMLNode& outro) const { return noPv == outro.noPv && nPvPlano == outro.nPvPlano; }

  pugi::xml_node DOMNode() const { return noPv; }
  TXMLDocument* OwnerDocument() const { return pDocPv; }

  QString NodeName() const; // qualified name
  QString LocalName() const;
  QString Prefix() const;
  QString NamespaceURI() const; // resolved through the declarations in scope
  bool IsTextElement() const;   // an element holding exactly one text or CDATA node

  // The node's text by the text rule above (a text, CDATA or comment node gives its value).
  QString Text() const;
  // The same text without a copy.
  TXMLValor Valor() const;
  void SetText(const QString& sValor) const;

  // Serialised subtree: no declaration, no added white space, "<a></a>" for an empty element,
  // and the namespace declarations it needs from its ancestors put on its start tag.
  QString XML() const;
  // The same text in UTF-8.
  QByteArray XMLUtf8() const;

  TXMLNode ParentNode() const;
  bool HasChildNodes() const { return bool(noPv.first_child()); }
  int ChildNodesCount() const;           // every child node, elements and others
  TXMLNode ChildNode(int iIndice) const; // null view outside the range

  // Child element by the lookup rule, created when absent (auto-create on).
  TXMLNode ChildByTag(const char* sTag) const { return ChildByTag(TXMLTag::DoTexto(sTag)); }
  TXMLNode ChildByTag(const TXMLTag& Tag) const;
  // The same lookup without creating anything: a null view when absent.
  TXMLNode FindChild(const char* sTag) const { return FindChild(TXMLTag::DoTexto(sTag)); }
  TXMLNode FindChild(const TXMLTag& Tag) const;
  // Number of child elements found by that lookup rule (repeated children of one tag).
  int CountChildren(const char* sTag) const;

  bool HasAttribute(const char* sNome) const;
  // Attribute by the attribute rule; the read creates an absent attribute (auto-create on).
  QString GetAttribute(const char* sNome) const;
  // The same value without a copy (its Elemento() is this element).
  TXMLValor AttributeValue(const char* sNome) const;
  void SetAttribute(const char* sNome, const QString& sValor) const;

protected:
  // Accessor bodies of the bindings.
  QString TextoFilho(const TXMLTag& Tag) const { return ValorFilho(Tag).Texto(); }
  TXMLValor ValorFilho(const TXMLTag& Tag) const;
  void SetTextoFilho(const TXMLTag& Tag, const QString& sValor, TXMLEscrita escrita) const;
  void SetAtributo(const char* sNome, const QString& sValor, TXMLEscrita escrita) const;
  // Appends the child by the create-on-access rule (fails when auto-create is off).
  TXMLNode CriaFilho(const TXMLTag& Tag) const;
  // The first child element by the lookup rule, or null.
  pugi::xml_node ProcuraFilho(const TXMLTag& Tag) const;
  // Tells the document that the tree changed in a way its lookups cannot follow (a removal, an
  // insertion, a namespace declaration): it drops its lookup index.
  void Alterou() const;
  // Tells the document that a text or an attribute other than a declaration changed.
  void AlterouTexto() const;
  // Lookups and writes of the tag go through the document's write path (TXMLDocument::FilhoNaEscrita).
  bool EscritaIndexada(const TXMLTag& Tag) const;

  // The read-only tree of the document (for a view with nPvPlano).
  const TXMLPlano& Plano() const;
  friend class TXMLNodeCollection;

  pugi::xml_node noPv;
  TXMLDocument* pDocPv = nullptr;
  unsigned nPvPlano = 0;
};

// Items of one tag among the children of a host element (the collection's own node).
class TXMLNodeCollection : public TXMLNode
{
public:
  TXMLNodeCollection() = default;
  TXMLNodeCollection(const TXMLNode& hospedeiro, const char* sItemTag)
      : TXMLNode(hospedeiro), sPvItemTag(sItemTag), nPvHashItem(XMLHashNome(sItemTag))
  {}
  TXMLNodeCollection(const TXMLNode& hospedeiro, const TXMLTag& ItemTag)
      : TXMLNode(hospedeiro), sPvItemTag(ItemTag.sNome), nPvHashItem(ItemTag.nHash)
  {}

  const char* ItemTag() const { return sPvItemTag; }
  int Count() const;
  TXMLNode Node(int iIndice) const;       // the item as a plain node; index checked
  void Clear() const;                     // removes every item, other children stay
  void Delete(int iIndice) const;         // index checked
  int Remove(const TXMLNode& item) const; // index the item had, -1 when not an item

  // The item nodes one after the other.
  bool EhItem(pugi::xml_node no) const;
  pugi::xml_node PrimeiroItem() const;
  pugi::xml_node ProximoItem(pugi::xml_node no) const;
  // The same as views, in a DOM or a read-only tree (what the iterators of the lists walk).
  TXMLNode PrimeiraVista() const;
  TXMLNode ProximaVista(const TXMLNode& item) const;

protected:
  TXMLNode CreateItem(int iIndice) const; // -1 (or any negative): appended last
  TXMLNode ItemNode(int iIndice) const;   // throws the list-index error

  const char* sPvItemTag = "";
  unsigned nPvHashItem = XMLHashNome("");
};

// Forward iteration over the items of a list, cheaper than Get_Item in a loop.
template <class TLista>
class TXMLItemIterator
{
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = decltype(std::declval<TLista>().ValorDoItem(TXMLNode()));
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = value_type;
  TXMLItemIterator() = default;
  TXMLItemIterator(const TLista* pLista, const TXMLNode& no) : pLista(pLista), no(no) {}
  value_type operator*() const { return pLista->ValorDoItem(no); }
  TXMLItemIterator& operator++()
  {
    no = pLista->ProximaVista(no);
    return *this;
  }
  TXMLItemIterator operator++(int)
  {
    TXMLItemIterator i = *this;
    ++*this;
    return i;
  }
  bool operator==(const TXMLItemIterator& outro) const { return no == outro.no; }

private:
  const TLista* pLista = nullptr;
  TXMLNode no;
};

// Companion list (or sequence element) of complex items of class TItem.
template <class TItem>
class TXMLNodeList : public TXMLNodeCollection
{
public:
  using TXMLNodeCollection::TXMLNodeCollection;

  TItem Add() const { return TItem(CreateItem(-1)); }
  TItem Insert(int iIndice) const { return TItem(CreateItem(iIndice)); }
  TItem Get_Item(int iIndice) const { return TItem(ItemNode(iIndice)); }
  TItem operator[](int iIndice) const { return Get_Item(iIndice); }

  TItem ValorDoItem(const TXMLNode& no) const { return TItem(no); }
  TXMLItemIterator<TXMLNodeList> begin() const { return {this, PrimeiraVista()}; }
  TXMLItemIterator<TXMLNodeList> end() const { return {this, TXMLNode()}; }
};

// Companion list (or sequence element) of text items: Add and Insert take the item's text.
class TXMLStringList : public TXMLNodeCollection
{
public:
  using TXMLNodeCollection::TXMLNodeCollection;

  TXMLNode Add(const QString& sValor) const;
  TXMLNode Insert(int iIndice, const QString& sValor) const;
  QString Get_Item(int iIndice) const { return ItemNode(iIndice).Text(); }
  QString operator[](int iIndice) const { return Get_Item(iIndice); }

  QString ValorDoItem(const TXMLNode& no) const { return no.Text(); }
  TXMLItemIterator<TXMLStringList> begin() const { return {this, PrimeiraVista()}; }
  TXMLItemIterator<TXMLStringList> end() const { return {this, TXMLNode()}; }
};

// The platform's interface names, for code written from them.
using IXMLNode = TXMLNode;
using IXMLNodeCollection = TXMLNodeCollection;
