/*
 * Reads and writes XML through light node handles that stand either on a read-only flat tree, by a
 * nonzero element index, or on a pugixml node. Lookups by tag go to the flat tree, to an index
 * kept by the document, or to a scan of the siblings; outside read mode, reading a missing child
 * or attribute can create it. Changes to the pugixml tree must reach the document, which either
 * takes in the appended child or drops its index, or later lookups would answer from stale
 * entries. Collections are views of the children of one host node that share a tag, built on the
 * same lookups.
 */
#include "fiscal/xml/XMLNode.h"

#include "fiscal/xml/XMLDocument.h"
#include "fiscal/xml/XMLDom.h"
#include "fiscal/xml/XMLPlano.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace XMLDom;

namespace {

// Plain text and CDATA count alike as the text of an element.
bool EhTexto(pugi::xml_node no) { return no.type() == pugi::node_pcdata || no.type() == pugi::node_cdata; }

EXMLDocError ErroTextoUnico(const char* sNome)
{
  return EXMLDocError(
      QStringLiteral("Element \"%1\" does not contain a single text node").arg(QString::fromUtf8(sNome)));
}

EXMLDocError ErroTextoUnico(pugi::xml_node no) { return ErroTextoUnico(no.name()); }

// The first attribute named exactly so, in a read-only tree.
const char* AtributoExato(const TXMLPlano& Plano, unsigned n, const char* sNome)
{
  const TXMLPlano::TElemento& e = Plano.Elemento(n);
  // The attributes of all elements lie in one sequence; those of element n run from nAtributos up
  // to, but not including, FimDosAtributos(n).
  for (unsigned i = e.nAtributos; i < Plano.FimDosAtributos(n); ++i)
    if (std::strcmp(Plano.Atributo(i).sNome, sNome) == 0)
      return Plano.Atributo(i).sValor;
  return nullptr;
}

// The UTF-8 form of a text, kept on the stack for a short ASCII text (most values of a document).
class TUtf8
{
public:
  explicit TUtf8(const QString& sTexto)
  {
    const QStringView Texto(sTexto);
    const qsizetype n = Texto.size();
    // The strict comparison leaves room for the terminator: 127 ASCII characters fit in the 128
    // bytes, 128 take the long way.
    if (n < qsizetype(sizeof aCurto) && CopiaAscii(Texto.utf16(), n)) {
      aCurto[n] = '\0';
      nTamanho = size_t(n);
      return;
    }
    // A failed copy may have left some characters in aCurto; they don't matter, since sDados now
    // points to the converted bytes.
    baLongo = sTexto.toUtf8();
    sDados = baLongo.constData();
    nTamanho = size_t(baLongo.size());
  }
  // sDados can point into the object's own buffer, so a member-wise copy would point into the
  // source object.
  TUtf8(const TUtf8&) = delete;
  TUtf8& operator=(const TUtf8&) = delete;

  const char* Dados() const { return sDados; }
  size_t Tamanho() const { return nTamanho; }

private:
  // Copies the n characters to aCurto when all are ASCII; false when one is not.
  bool CopiaAscii(const char16_t* p, qsizetype n)
  {
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four at a time: ASCII when no bit above the seventh of any is set.
      for (; i + 4 <= n; i += 4) {
        std::uint64_t nQuatro;
        std::memcpy(&nQuatro, p + i, 8);
        // The mask covers bits 7 to 15 of each 16-bit unit. "é" (0x00E9) has bit 7 set and ends
        // the fast path.
        if (nQuatro & 0xFF80FF80FF80FF80ull)
          return false;
        // Each unit is now 00xx, and the shifts close the gaps between the low bytes. "NFe1" is
        // loaded as 0x003100650046004E and becomes 0x3165464E, which little-endian memory holds as
        // the bytes 4E 46 65 31.
        const auto nBytes = std::uint32_t((nQuatro & 0xFF) | ((nQuatro >> 8) & 0xFF00) | ((nQuatro >> 16) & 0xFF0000) |
                                          ((nQuatro >> 24) & 0xFF000000));
        std::memcpy(aCurto + i, &nBytes, 4);
      }
    }
    // Takes the up to three characters left over, or the whole text on a big-endian machine, where
    // i is still 0.
    for (; i < n; ++i) {
      if (p[i] >= 0x80)
        return false;
      aCurto[i] = char(p[i]);
    }
    return true;
  }

  char aCurto[128];
  QByteArray baLongo;
  const char* sDados = aCurto;
  size_t nTamanho = 0;
};

// The text of an element without children, as its one text node (none for an empty text).
void AcrescentaTexto(pugi::xml_node elemento, const QString& sValor)
{
  // An empty value leaves the element without children, which Text and Valor read back as an empty
  // text.
  if (sValor.isEmpty())
    return;
  const TUtf8 Valor(sValor);
  elemento.append_child(pugi::node_pcdata).set_value(Valor.Dados(), Valor.Tamanho());
}

EXMLDocError ErroNaoEncontrado(const char* sNome)
{
  return EXMLDocError(QStringLiteral("Node \"%1\" not found").arg(QString::fromUtf8(sNome)));
}

// A node without a document creates what it doesn't find, as it has no setting to consult.
bool AutoCria(const TXMLDocument* pDoc) { return !pDoc || pDoc->NodeAutoCreate(); }

bool LeituraSemCriar(const TXMLDocument* pDoc) { return pDoc && pDoc->ReadMode(); }

// Qualified or local name equal to the tag (which has no prefix), without a library call for
// the names that differ at once, as most siblings do.
inline bool NomeDoFilho(const char* sNome, const char* sTag)
{
  // For "nfe:det" and tag "det" the first characters differ, the scan finds the colon and "det"
  // matches. For "det" and tag "detPag" the name ends first, no colon follows and the result is
  // false.
  const char* n = sNome;
  const char* t = sTag;
  while (*n == *t) {
    if (*n == '\0')
      return true;
    ++n;
    ++t;
  }
  // The characters before n equal the tag's, so a prefix ends at n or later.
  for (; *n; ++n)
    if (*n == ':')
      return std::strcmp(n + 1, sTag) == 0;
  return false;
}

pugi::xml_node Procura(pugi::xml_node pai, const char* sTag)
{
  for (pugi::xml_node filho = pai.first_child(); filho; filho = filho.next_sibling()) {
    // The tests run from cheap to dear: the namespace check may climb the ancestors, so it waits
    // until the name has matched.
    if (filho.type() == pugi::node_element && NomeDoFilho(filho.name(), sTag) && NoNamespaceDoPai(pai, filho))
      return filho;
  }
  return {};
}

pugi::xml_attribute ProcuraAtributo(pugi::xml_node no, const char* sNome)
{
  for (pugi::xml_attribute a = no.first_attribute(); a; a = a.next_attribute()) {
    const char* sAtributo = a.name();
    if (std::strcmp(sAtributo, sNome) == 0)
      return a;
    // Declarations match by their full name alone; otherwise a search for "nfe" would return
    // xmlns:nfe. The first attribute that fits in document order wins, be it by full or by local
    // name.
    if (!EhDeclaracao(sAtributo) && std::strcmp(NomeLocal(sAtributo), sNome) == 0)
      return a;
  }
  return {};
}

// A namespace declaration: the attribute's name ("xmlns", "xmlns:p") and value.
struct TDeclaracao
{
  // Both pointers refer to strings held by the attribute in the tree, so a declaration is usable
  // while that attribute exists unchanged.
  const char* sNome;
  const char* sUri;
  // The prefix it declares: nTamanho characters at sPrefixo (none for the default namespace).
  const char* Prefixo() const { return sNome[5] == ':' ? sNome + 6 : sNome + 5; }
  size_t nTamanho;
};

// The declarations that a subtree taken out of the element's children may lack: those in scope
// at the element (the nearest of each prefix), that bind a namespace, other than the fixed one of
// the prefix "xml".
std::vector<TDeclaracao> DeclaracoesEmEscopo(pugi::xml_node no)
{
  std::vector<TDeclaracao> lVistas;
  for (; no && no.type() == pugi::node_element; no = no.parent())
    for (pugi::xml_attribute a = no.first_attribute(); a; a = a.next_attribute()) {
      const char* sNome = a.name();
      if (!EhDeclaracao(sNome))
        continue;
      const TDeclaracao d{sNome, a.value(), sNome[5] == ':' ? std::strlen(sNome + 6) : 0};
      // The walk goes outwards, so a prefix already in the list was declared nearer and hides this
      // one.
      const bool bVista = std::any_of(lVistas.begin(), lVistas.end(), [&d](const TDeclaracao& v) {
        return v.nTamanho == d.nTamanho && std::memcmp(v.Prefixo(), d.Prefixo(), d.nTamanho) == 0;
      });
      if (!bVista)
        lVistas.push_back(d);
    }
  // Empty declarations go out after the walk, not during it. With xmlns="" on the inner element
  // and xmlns="u" further out, dropping the first one early would let "u" in, although it is not
  // in scope.
  std::erase_if(lVistas, [](const TDeclaracao& d) {
    return *d.sUri == '\0' || (d.nTamanho == 3 && std::memcmp(d.Prefixo(), "xml", 3) == 0);
  });
  return lVistas;
}

// Moves from lPendentes to lUsadas, in the order the names of the subtree first use them, the
// declarations whose prefixes the subtree uses (an unprefixed element uses the default
// namespace; an unprefixed attribute is in no namespace). Stops when none is left pending.
void DeclaracoesUsadas(pugi::xml_node no, std::vector<TDeclaracao>& lPendentes, std::vector<TDeclaracao>& lUsadas)
{
  const auto anota = [&](const char* sNome, bool bElemento) {
    size_t n = 0;
    while (sNome[n] != '\0' && sNome[n] != ':')
      ++n;
    if (sNome[n] == '\0') {
      if (!bElemento)
        return;
      // Length 0 is how the default declaration is stored, so an unprefixed element name matches
      // that one.
      n = 0;
    }
    for (auto it = lPendentes.begin(); it != lPendentes.end(); ++it)
      if (it->nTamanho == n && std::memcmp(it->Prefixo(), sNome, n) == 0) {
        lUsadas.push_back(*it);
        // The erase invalidates the iterator, so the search must end here. A prefix has at most
        // one pending entry, so nothing is missed.
        lPendentes.erase(it);
        return;
      }
  };
  anota(no.name(), true);
  for (pugi::xml_attribute a = no.first_attribute(); a && !lPendentes.empty(); a = a.next_attribute())
    if (!EhDeclaracao(a.name()))
      anota(a.name(), false);
  // Goes depth first, and the shared pending list cuts the walk short once each declaration has
  // found a use.
  for (pugi::xml_node filho = no.first_child(); filho && !lPendentes.empty(); filho = filho.next_sibling())
    if (filho.type() == pugi::node_element)
      DeclaracoesUsadas(filho, lPendentes, lUsadas);
}

} // namespace

EXMLDocError::EXMLDocError(const QString& sMensagem) : std::runtime_error(sMensagem.toStdString()) {}

bool XMLEhBranco(const QString& sValor)
{
  // Everything up to the space counts as blank, control characters included, and so does an empty
  // text. A no-break space (0xA0) does not.
  for (QChar c : sValor)
    if (c.unicode() > 0x20)
      return false;
  return true;
}

bool TXMLValor::Branco() const
{
  // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be negative
  // there and pass for blanks.
  for (const char* p = sPvTexto; *p; ++p)
    if (static_cast<unsigned char>(*p) > 0x20)
      return false;
  return true;
}

bool TXMLValor::operator==(const char* sOutro) const { return std::strcmp(sPvTexto, sOutro) == 0; }

const char* TXMLValor::NomeElemento() const
{
  return pPvPlano ? pPvPlano->Elemento(nPvPlano).sNome : Elemento().name();
}

QString TXMLValor::Caminho() const
{
  // The path grows from the element up to the root by prepending, with local names and the value
  // of nItem where there is one. A prod inside det with nItem="2" ends in "det[2]/prod".
  QStringList lPartes;
  for (unsigned n = pPvPlano ? nPvPlano : 0; n; n = pPvPlano->Elemento(n).nPai) {
    QString sParte = QString::fromUtf8(NomeLocal(pPvPlano->Elemento(n).sNome));
    if (const char* sItem = AtributoExato(*pPvPlano, n, "nItem"))
      sParte += u'[' + QString::fromUtf8(sItem) + u']';
    lPartes.prepend(sParte);
  }
  for (pugi::xml_node no = Elemento(); no && no.type() == pugi::node_element; no = no.parent()) {
    QString sParte = QString::fromUtf8(NomeLocal(no.name()));
    if (const pugi::xml_attribute nItem = no.attribute("nItem"))
      sParte += u'[' + QString::fromUtf8(nItem.value()) + u']';
    lPartes.prepend(sParte);
  }
  return lPartes.join(u'/');
}

QString TXMLNode::NodeName() const
{
  return QString::fromUtf8(nPvPlano ? Plano().Elemento(nPvPlano).sNome : noPv.name());
}

QString TXMLNode::LocalName() const
{
  return QString::fromUtf8(NomeLocal(nPvPlano ? Plano().Elemento(nPvPlano).sNome : noPv.name()));
}

QString TXMLNode::Prefix() const
{
  const char* sNome = nPvPlano ? Plano().Elemento(nPvPlano).sNome : noPv.name();
  return QString::fromUtf8(sNome, qsizetype(TamanhoPrefixo(sNome)));
}

QString TXMLNode::NamespaceURI() const
{
  // The flat tree carries the URI ready on the element, while the pugixml side resolves it from
  // the declarations in scope.
  if (nPvPlano)
    return QString::fromUtf8(Plano().Elemento(nPvPlano).sNamespace);
  if (noPv.type() != pugi::node_element)
    return {};
  return QString::fromUtf8(NamespaceDe(noPv));
}

bool TXMLNode::IsTextElement() const
{
  // An element without children is not a text element here, although Text returns an empty text
  // for it.
  if (nPvPlano)
    return Plano().Elemento(nPvPlano).nNos == 1 && Plano().Elemento(nPvPlano).sTexto;
  const pugi::xml_node filho = noPv.first_child();
  return noPv.type() == pugi::node_element && filho && !filho.next_sibling() && EhTexto(filho);
}

QString TXMLNode::Text() const
{
  if (nPvPlano)
    return Valor().Texto();
  switch (noPv.type()) {
  case pugi::node_element: {
    const pugi::xml_node filho = noPv.first_child();
    if (!filho)
      return {};
    // Mixed content such as "x<b/>" and a lone child element are refused rather than read in part.
    if (filho.next_sibling() || !EhTexto(filho))
      throw ErroTextoUnico(noPv);
    return QString::fromUtf8(filho.value());
  }
  case pugi::node_pcdata:
  case pugi::node_cdata:
  case pugi::node_comment: return QString::fromUtf8(noPv.value());
  default: return {};
  }
}

TXMLValor TXMLNode::ValorFilho(const TXMLTag& Tag) const
{
  // A missing child gives a default value, while a child that exists without a single text throws.
  // The caller can thus tell an absent field from a misused one.
  if (nPvPlano) {
    const TXMLPlano& P = Plano();
    const unsigned nFilho = P.Filho(nPvPlano, Tag.sNome, Tag.nHash);
    if (!nFilho)
      return {};
    const TXMLPlano::TElemento& Filho = P.Elemento(nFilho);
    if (!Filho.sTexto)
      throw ErroTextoUnico(Filho.sNome);
    return {&P, nFilho, Filho.sTexto, Filho.nTamanhoTexto};
  }
  // Outside read mode this goes through ChildByTag, so reading a missing child may create it, or
  // throw when automatic creation is off.
  if (!LeituraSemCriar(pDocPv))
    return ChildByTag(Tag).Valor();
  pugi::xml_node filho;
  const char* sTexto = nullptr;
  // The call returns false when there is no such child; a child found with a null text is one
  // without a single text node.
  if (!pDocPv->TextoFilho(noPv, Tag, filho, sTexto))
    return {};
  if (!sTexto)
    throw ErroTextoUnico(filho);
  return {filho, sTexto};
}

TXMLValor TXMLNode::Valor() const
{
  if (nPvPlano) {
    const TXMLPlano::TElemento& e = Plano().Elemento(nPvPlano);
    if (!e.sTexto)
      throw ErroTextoUnico(e.sNome);
    return {&Plano(), nPvPlano, e.sTexto, e.nTamanhoTexto};
  }
  switch (noPv.type()) {
  case pugi::node_element: {
    const pugi::xml_node filho = noPv.first_child();
    // The element goes along with the empty text, so the value can still name its place in the
    // document through Caminho.
    if (!filho)
      return {noPv, ""};
    if (filho.next_sibling() || !EhTexto(filho))
      throw ErroTextoUnico(noPv);
    return {noPv, filho.value()};
  }
  case pugi::node_pcdata:
  case pugi::node_cdata:
  case pugi::node_comment: return {noPv, noPv.value()};
  default: return {};
  }
}

void TXMLNode::SetText(const QString& sValor) const
{
  // Read mode keeps texts in its index, so this write drops it before the text changes.
  AlterouTexto();
  pugi::xml_node no = noPv;
  switch (no.type()) {
  case pugi::node_element: {
    pugi::xml_node filho = no.first_child();
    if (!filho) {
      AcrescentaTexto(no, sValor);
      return;
    }
    // Writing text over child elements would lose them, so the call throws and leaves the tree
    // unchanged.
    if (filho.next_sibling() || !EhTexto(filho))
      throw ErroTextoUnico(no);
    const TUtf8 Valor(sValor);
    // The existing node is reused, so a CDATA section stays one. An empty value leaves an empty
    // text node here, whereas an element without children gets none.
    filho.set_value(Valor.Dados(), Valor.Tamanho());
    return;
  }
  case pugi::node_pcdata:
  case pugi::node_cdata:
  case pugi::node_comment: {
    const TUtf8 Valor(sValor);
    no.set_value(Valor.Dados(), Valor.Tamanho());
    return;
  }
  default: return;
  }
}

QString TXMLNode::XML() const { return QString::fromUtf8(XMLUtf8()); }

QByteArray TXMLNode::XMLUtf8() const
{
  pugi::xml_node no = noPv;
  if (!no)
    return {};
  // Declarations that the subtree needs and that stand on its ancestors go on its start tag
  // for the time of the output.
  std::vector<pugi::xml_attribute> emprestadas;
  // A root element has no ancestors to borrow from. For a det inside NFe with xmlns="u" the output
  // starts with <det xmlns="u">, as the text must stand on its own.
  if (no.type() == pugi::node_element && no.parent().type() == pugi::node_element) {
    std::vector<TDeclaracao> lPendentes = DeclaracoesEmEscopo(no.parent());
    // A declaration made on the element itself is nearer than the inherited one and must not be
    // doubled.
    std::erase_if(lPendentes, [&no](const TDeclaracao& d) { return bool(no.attribute(d.sNome)); });
    std::vector<TDeclaracao> lUsadas;
    if (!lPendentes.empty())
      DeclaracoesUsadas(no, lPendentes, lUsadas);
    // Put in front in the order of first use.
    for (auto it = lUsadas.rbegin(); it != lUsadas.rend(); ++it) {
      // Prepending while going backwards restores the order: for the list A, B, first B and then A
      // is put in front, which gives A, B.
      pugi::xml_attribute a = no.prepend_attribute(it->sNome);
      a.set_value(it->sUri);
      emprestadas.push_back(a);
    }
  }
  QByteArray ba = Imprime(no);
  // Takes the borrowed attributes off again, so the tree ends as it was before the output.
  for (const pugi::xml_attribute& a : emprestadas)
    no.remove_attribute(a);
  return ba;
}

TXMLNode TXMLNode::ParentNode() const
{
  if (nPvPlano) {
    const unsigned nPai = Plano().Elemento(nPvPlano).nPai;
    // Index 0 means no element in the flat tree, so the root's parent comes out as an empty node.
    return nPai ? TXMLNode(pDocPv, nPai) : TXMLNode();
  }
  const pugi::xml_node pai = noPv.parent();
  // The document node is not handed out as a parent: climbing ends at the root element with an
  // empty node.
  if (pai.type() == pugi::node_document)
    return {};
  return {pai, pDocPv};
}

int TXMLNode::ChildNodesCount() const
{
  // Counts nodes of any kind, so text and comments between elements are included. ChildNode
  // numbers them the same way.
  int n = 0;
  for (pugi::xml_node filho = noPv.first_child(); filho; filho = filho.next_sibling())
    ++n;
  return n;
}

TXMLNode TXMLNode::ChildNode(int iIndice) const
{
  int n = 0;
  for (pugi::xml_node filho = noPv.first_child(); filho; filho = filho.next_sibling(), ++n)
    if (n == iIndice)
      return {filho, pDocPv};
  // A negative index or one past the end yields an empty node, not an error, unlike the items of a
  // collection.
  return {};
}

pugi::xml_node TXMLNode::ProcuraFilho(const TXMLTag& Tag) const
{
  if (!noPv)
    return {};
  // The read index serves any tag, the write index just tags without a prefix. The sibling scan is
  // left for prefixed tags and for nodes without a document.
  if (LeituraSemCriar(pDocPv))
    return pDocPv->ProcuraFilho(noPv, Tag);
  // The index holds the children by their local names.
  if (pDocPv && !Tag.bPrefixada)
    return pDocPv->ProcuraFilhoNaEscrita(noPv, Tag);
  return Procura(noPv, Tag.sNome);
}

// Does not go on to CriaFilho as ChildByTag does: a child that isn't there comes back as an empty
// node.
TXMLNode TXMLNode::FindChild(const TXMLTag& Tag) const
{
  if (nPvPlano) {
    const unsigned nFilho = Plano().Filho(nPvPlano, Tag.sNome, Tag.nHash);
    return nFilho ? TXMLNode(pDocPv, nFilho) : TXMLNode();
  }
  return {ProcuraFilho(Tag), pDocPv};
}

TXMLNode TXMLNode::ChildByTag(const TXMLTag& Tag) const
{
  if (nPvPlano)
    return FindChild(Tag);
  if (!noPv)
    return {};
  // A child reached by its tag is mostly a group the writer fills next.
  if (EscritaIndexada(Tag))
    return {pDocPv->FilhoNaEscrita(noPv, Tag, nullptr, true), pDocPv};
  // The lookup comes before the creation, so that asking twice for a tag returns the same child
  // instead of adding a second.
  if (pugi::xml_node filho = ProcuraFilho(Tag))
    return {filho, pDocPv};
  if (LeituraSemCriar(pDocPv))
    return {};
  return CriaFilho(Tag);
}

TXMLNode TXMLNode::CriaFilho(const TXMLTag& Tag) const
{
  // With automatic creation off, a missing child is reported as not found.
  if (!AutoCria(pDocPv))
    throw ErroNaoEncontrado(Tag.sNome);
  pugi::xml_node pai = noPv;
  const size_t nPrefixo = TamanhoPrefixo(pai.name());
  const pugi::xml_node filho = nPrefixo == 0 ? pai.append_child(Tag.sNome) : [&] {
    // The copy takes the prefix together with its colon: under "nfe:det", tag "prod", nPrefixo is
    // 3, four characters "nfe:" are copied and the child becomes "nfe:prod".
    std::string sNome(pai.name(), nPrefixo + 1);
    sNome += Tag.sNome;
    return pai.append_child(sNome.c_str());
  }();
  // With the parent's prefix and no declaration, the child lies in the parent's namespace.
  if (pDocPv && filho)
    pDocPv->AcrescentouFilho(pai, filho, Tag, true);
  return {filho, pDocPv};
}

int TXMLNode::CountChildren(const char* sTag) const
{
  int n = 0;
  if (nPvPlano) {
    const TXMLPlano& P = Plano();
    // The flat tree links siblings of the same name, so this visits the matches without passing
    // the other children.
    for (unsigned m = P.Filho(nPvPlano, sTag, XMLHashNome(sTag)); m; m = P.ProximoDoNome(m))
      ++n;
    return n;
  }
  for (pugi::xml_node filho = noPv.first_child(); filho; filho = filho.next_sibling())
    if (filho.type() == pugi::node_element && NomeDoFilho(filho.name(), sTag) && NoNamespaceDoPai(noPv, filho))
      ++n;
  return n;
}

// For changes of structure or of declarations, after which index entries could lead to removed
// nodes or to children no longer in the parent's namespace. AlterouTexto is the lighter form for
// values.
void TXMLNode::Alterou() const
{
  if (pDocPv)
    pDocPv->DescartaIndice();
}

void TXMLNode::AlterouTexto() const
{
  // Only the index of read mode holds texts.
  if (LeituraSemCriar(pDocPv))
    pDocPv->DescartaIndice();
}

bool TXMLNode::HasAttribute(const char* sNome) const
{
  // The pointer is tested, not the text, so an attribute with an empty value counts as present.
  if (nPvPlano)
    return Plano().ValorAtributo(nPvPlano, sNome);
  return bool(ProcuraAtributo(noPv, sNome));
}

QString TXMLNode::GetAttribute(const char* sNome) const
{
  if (nPvPlano)
    return QString::fromUtf8(Plano().ValorAtributo(nPvPlano, sNome));
  const pugi::xml_attribute a = ProcuraAtributo(noPv, sNome);
  if (a)
    return QString::fromUtf8(a.value());
  // Past this point the read has a side effect: the missing attribute is added with an empty
  // value, or the call throws when automatic creation is off.
  if (noPv.type() != pugi::node_element || LeituraSemCriar(pDocPv))
    return {};
  if (!AutoCria(pDocPv))
    throw ErroNaoEncontrado(sNome);
  pugi::xml_node no = noPv;
  no.append_attribute(sNome);
  // An empty declaration takes the element out of its namespace.
  if (EhDeclaracao(sNome))
    Alterou();
  return {};
}

TXMLValor TXMLNode::AttributeValue(const char* sNome) const
{
  if (nPvPlano) {
    const char* sValor = Plano().ValorAtributo(nPvPlano, sNome);
    // A missing attribute reads as an empty text still tied to its element, on both kinds of tree.
    if (!sValor)
      sValor = "";
    return {&Plano(), nPvPlano, sValor, std::strlen(sValor)};
  }
  if (const pugi::xml_attribute a = ProcuraAtributo(noPv, sNome))
    return {noPv, a.value()};
  GetAttribute(sNome); // creates it where a read does
  return {noPv, ""};
}

void TXMLNode::SetAttribute(const char* sNome, const QString& sValor) const
{
  pugi::xml_node no = noPv;
  if (no.type() != pugi::node_element)
    return;
  // A declaration can change the namespace of the element and its descendants, so the index goes
  // in either mode. Other attributes matter to the index of read mode alone.
  if (EhDeclaracao(sNome))
    Alterou();
  else
    AlterouTexto();
  // Writing matches the full name, while reading also accepts a local name: with p:x present,
  // writing "x" adds a new attribute.
  pugi::xml_attribute a = no.attribute(sNome);
  if (!a)
    a = no.append_attribute(sNome);
  a.set_value(sValor.toUtf8().constData());
}

void TXMLNode::SetTextoFilho(const TXMLTag& Tag, const QString& sValor, TXMLEscrita escrita) const
{
  // The test comes before any lookup, as finding the child could already create it. A value of two
  // spaces thus leaves the parent untouched.
  if (escrita == TXMLEscrita::xeIgnoraBranco && XMLEhBranco(sValor))
    return;
  if (noPv && EscritaIndexada(Tag)) {
    bool bCriado = false;
    // One call finds or creates the child, and bCriado tells which. A child that was there may
    // hold text or elements, so it goes through SetText and its checks.
    const pugi::xml_node filho = pDocPv->FilhoNaEscrita(noPv, Tag, &bCriado);
    // An element just created has no child yet.
    if (bCriado)
      AcrescentaTexto(filho, sValor);
    else
      TXMLNode(filho, pDocPv).SetText(sValor);
    return;
  }
  // A write creates its element in read mode too.
  const TXMLNode filho = ChildByTag(Tag);
  (filho || !noPv ? filho : CriaFilho(Tag)).SetText(sValor);
}

void TXMLNode::SetAtributo(const char* sNome, const QString& sValor, TXMLEscrita escrita) const
{
  // Returns before the attribute is touched, so a blank value neither adds one nor clears an
  // existing one.
  if (escrita == TXMLEscrita::xeIgnoraBranco && XMLEhBranco(sValor))
    return;
  SetAttribute(sNome, sValor);
}

// Collections

bool TXMLNodeCollection::EhItem(pugi::xml_node no) const
{
  return no.type() == pugi::node_element && std::strcmp(NomeLocal(no.name()), sPvItemTag) == 0 &&
         NoNamespaceDoPai(noPv, no);
}

pugi::xml_node TXMLNodeCollection::PrimeiroItem() const
{
  // The stored hash spares hashing the tag again. The index must agree with EhItem on what an item
  // is, since ProximoItem continues from this node by scanning.
  if (LeituraSemCriar(pDocPv))
    return noPv ? pDocPv->ProcuraFilho(noPv, TXMLTag(sPvItemTag, nPvHashItem)) : pugi::xml_node();
  for (pugi::xml_node no = noPv.first_child(); no; no = no.next_sibling())
    if (EhItem(no))
      return no;
  return {};
}

pugi::xml_node TXMLNodeCollection::ProximoItem(pugi::xml_node no) const
{
  // Continues from the node's own place among its siblings, so the node must still be in the tree.
  // Callers that remove nodes have to fetch the next one first.
  for (no = no.next_sibling(); no; no = no.next_sibling())
    if (EhItem(no))
      return no;
  return {};
}

TXMLNode TXMLNodeCollection::PrimeiraVista() const
{
  if (nPvPlano)
    return FindChild(TXMLTag(sPvItemTag, nPvHashItem));
  const pugi::xml_node no = PrimeiroItem();
  return no ? TXMLNode(no, pDocPv) : TXMLNode();
}

TXMLNode TXMLNodeCollection::ProximaVista(const TXMLNode& item) const
{
  // The item's own index decides, so the item must come from this collection's tree. An empty node
  // ends the iteration.
  if (item.nPvPlano) {
    const unsigned nProximo = Plano().ProximoDoNome(item.nPvPlano);
    return nProximo ? TXMLNode(pDocPv, nProximo) : TXMLNode();
  }
  const pugi::xml_node no = ProximoItem(item.DOMNode());
  return no ? TXMLNode(no, pDocPv) : TXMLNode();
}

int TXMLNodeCollection::Count() const
{
  if (nPvPlano)
    return CountChildren(sPvItemTag);
  if (LeituraSemCriar(pDocPv))
    return noPv ? pDocPv->ContaFilhos(noPv, TXMLTag(sPvItemTag, nPvHashItem)) : 0;
  // Without the read index the items are walked at each call, so the cost grows with the number of
  // children.
  int n = 0;
  for (pugi::xml_node no = PrimeiroItem(); no; no = ProximoItem(no))
    ++n;
  return n;
}

TXMLNode TXMLNodeCollection::ItemNode(int iIndice) const
{
  // Items are reached by walking from the first one, so a loop over indexes takes quadratic time;
  // PrimeiraVista and ProximaVista go through in one pass. With three items, 0 to 2 are valid, and
  // 3 or -1 falls through to the exception.
  if (nPvPlano && iIndice >= 0) {
    int n = 0;
    for (TXMLNode no = PrimeiraVista(); no; no = ProximaVista(no), ++n)
      if (n == iIndice)
        return no;
  } else if (iIndice >= 0) {
    int n = 0;
    for (pugi::xml_node no = PrimeiroItem(); no; no = ProximoItem(no), ++n)
      if (n == iIndice)
        return {no, pDocPv};
  }
  throw EXMLDocError(QStringLiteral("List index out of bounds (%1)").arg(iIndice));
}

TXMLNode TXMLNodeCollection::Node(int iIndice) const { return ItemNode(iIndice); }

void TXMLNodeCollection::Clear() const
{
  pugi::xml_node hospedeiro = noPv;
  pugi::xml_node no = PrimeiroItem();
  while (no) {
    // Fetched before the removal, which destroys the node and its link to the next sibling.
    const pugi::xml_node proximo = ProximoItem(no);
    hospedeiro.remove_child(no);
    no = proximo;
  }
  // One drop after the loop is enough, as the index is consulted just for the first item, before
  // anything is removed.
  Alterou();
}

void TXMLNodeCollection::Delete(int iIndice) const
{
  pugi::xml_node hospedeiro = noPv;
  // An index out of bounds throws in ItemNode, before the tree or the document's index is touched.
  hospedeiro.remove_child(ItemNode(iIndice).DOMNode());
  Alterou();
}

int TXMLNodeCollection::Remove(const TXMLNode& item) const
{
  int n = 0;
  for (pugi::xml_node no = PrimeiroItem(); no; no = ProximoItem(no), ++n) {
    // Compares node identity, not content: an equal item elsewhere does not match. The result is
    // the position the item had, or -1 when it is not in this collection.
    if (no == item.DOMNode()) {
      pugi::xml_node hospedeiro = noPv;
      hospedeiro.remove_child(no);
      Alterou();
      return n;
    }
  }
  return -1;
}

TXMLNode TXMLNodeCollection::CreateItem(int iIndice) const
{
  pugi::xml_node hospedeiro = noPv;
  if (hospedeiro.type() != pugi::node_element)
    return {};
  pugi::xml_node antes;
  // The position counts all child nodes of the host, not just items: with children x, det, det,
  // index 1 inserts before the first det. A negative index or one past the end appends.
  if (iIndice >= 0) {
    int n = 0;
    for (pugi::xml_node filho = hospedeiro.first_child(); filho; filho = filho.next_sibling(), ++n)
      if (n == iIndice) {
        antes = filho;
        break;
      }
  }
  pugi::xml_node novo = antes ? hospedeiro.insert_child_before(sPvItemTag, antes) : hospedeiro.append_child(sPvItemTag);
  // Items carry no prefix: declare the host's namespace when it is not the default in scope (the
  // namespace of an unprefixed host is that default).
  const bool bHospedeiroSemPrefixo = TamanhoPrefixo(hospedeiro.name()) == 0;
  if (!bHospedeiroSemPrefixo) {
    const char* sUri = NamespaceDe(hospedeiro);
    // A host "nfe:lista" bound to "u" gives its item xmlns="u", unless the default namespace in
    // scope is already "u". Without this the item would not pass EhItem and would be lost to the
    // collection.
    if (!IguaisSemCaixa(sUri, ResolvePrefixo(hospedeiro, "", 0)))
      novo.append_attribute("xmlns").set_value(sUri);
  }
  // An append leaves the order of the earlier children alone, so the document can take the new
  // item into its index. The last argument tells it whether the item lies in the host's namespace,
  // which an unprefixed host guarantees.
  if (antes)
    Alterou(); // the new item may come before the first one
  else if (pDocPv && novo)
    pDocPv->AcrescentouFilho(hospedeiro, novo, TXMLTag(sPvItemTag, nPvHashItem),
                             bHospedeiroSemPrefixo || NoNamespaceDoPai(hospedeiro, novo));
  return {novo, pDocPv};
}

TXMLNode TXMLStringList::Add(const QString& sValor) const
{
  // Index -1 appends. When the host is not an element, CreateItem returns an empty node and
  // SetText does nothing.
  const TXMLNode no = CreateItem(-1);
  no.SetText(sValor);
  return no;
}

TXMLNode TXMLStringList::Insert(int iIndice, const QString& sValor) const
{
  // The index is the one of CreateItem, a position among all child nodes of the host, and one past
  // the end appends.
  const TXMLNode no = CreateItem(iIndice);
  no.SetText(sValor);
  return no;
}
