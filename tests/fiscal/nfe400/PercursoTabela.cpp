/*
 * Walks a pugixml tree along the member tables of TXMLClasse, either to mark the nodes a table
 * reaches or to copy a document member by member. Marking fills a set of node addresses, and
 * NaoAlcancados then compares the tree with that set, so both must run on the same loaded document
 * with no node removed or reloaded in between. The copy recurses through the same tables from a
 * source node to a target node. TextoNormalizado edits the document it is given, so it belongs
 * after any step that still needs the original nodes.
 */
#include "tests/fiscal/nfe400/PercursoTabela.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

namespace {

// The key is the address of pugixml's own node record, so two handles to one element count as the
// same entry.
void Visita(pugi::xml_node no, TNosVistos& vistos) { vistos.insert(no.internal_object()); }

QString Caminho(pugi::xml_node no)
{
  QString s;
  // Climbs until the document node, which is not an element, and prepends at each step: cUF gives
  // /nfeProc/NFe/infNFe/ide/cUF. Names carry no item index, so repeated items share a path.
  for (; no && no.type() == pugi::node_element; no = no.parent())
    s.prepend(QStringLiteral("/") + QString::fromUtf8(no.name()));
  return s;
}

// Recursion goes only below marked children, so an unreached branch yields one path, that of its
// top element. An element of another namespace is skipped along with its whole subtree.
void ProcuraNaoAlcancados(const TXMLNode& no, const TNosVistos& vistos, const QString& sNamespace, QStringList& fora)
{
  for (int i = 0, n = no.ChildNodesCount(); i < n; ++i) {
    const TXMLNode filho = no.ChildNode(i);
    if (filho.DOMNode().type() != pugi::node_element || filho.NamespaceURI() != sNamespace)
      continue;
    if (!vistos.count(filho.DOMNode().internal_object()))
      fora << Caminho(filho.DOMNode());
    else
      ProcuraNaoAlcancados(filho, vistos, sNamespace, fora);
  }
}

void RetiraEstranhos(pugi::xml_node no, const TXMLDocument* pDoc, const QString& sNamespace)
{
  pugi::xml_node filho = no.first_child();
  while (filho) {
    // Taken before the current node may be removed, because a removed node no longer leads to its
    // sibling.
    const pugi::xml_node proximo = filho.next_sibling();
    if (filho.type() == pugi::node_element) {
      TXMLDocument* pDocumento = const_cast<TXMLDocument*>(pDoc);
      if (TXMLNode(filho, pDocumento).NamespaceURI() != sNamespace) {
        // The whole subtree goes, including descendants that return to the wanted namespace.
        no.remove_child(filho);
      } else {
        // A declaration repeating the namespace in scope adds nothing.
        const pugi::xml_attribute xmlns = filho.attribute("xmlns");
        // The parent must be an unprefixed element, since only then does its own namespace equal
        // the default one in scope. The root's parent is the document node, so the root keeps its
        // declaration.
        if (xmlns && no.type() == pugi::node_element && !std::strchr(no.name(), ':') &&
            TXMLNode(no, pDocumento).NamespaceURI() == QString::fromUtf8(xmlns.value()))
          filho.remove_attribute(xmlns);
        RetiraEstranhos(filho, pDoc, sNamespace);
      }
    } else if (filho.type() == pugi::node_cdata) {
      // The text node is inserted in front of the CDATA node to take its position, and only then
      // is the CDATA removed.
      no.insert_child_before(pugi::node_pcdata, filho).set_value(filho.value());
      no.remove_child(filho);
    } else if (filho.type() == pugi::node_comment) {
      no.remove_child(filho);
    }
    filho = proximo;
  }
}

} // namespace

void MarcaAlcancados(const TXMLNode& no, const TXMLClasse& classe, TNosVistos& vistos, QStringList* pAtributosFora)
{
  Visita(no.DOMNode(), vistos);
  if (pAtributosFora) {
    for (pugi::xml_attribute a = no.DOMNode().first_attribute(); a; a = a.next_attribute()) {
      // Comparing five characters covers both xmlns and prefixed forms such as xmlns:ds; namespace
      // declarations are not data the table should list.
      if (std::strncmp(a.name(), "xmlns", 5) == 0)
        continue;
      bool bListado = false;
      for (const TXMLMembro& m : classe.membros)
        bListado = bListado || (m.tipo == TXMLTipoMembro::Atributo && std::strcmp(m.sTag, a.name()) == 0);
      if (!bListado)
        *pAtributosFora << Caminho(no.DOMNode()) + QStringLiteral("/@") + QString::fromUtf8(a.name());
    }
  }
  // A class may be a list itself and still have members, so both parts run. Items without pItem
  // are plain text and have nothing below them to walk.
  if (classe.sItemTag) {
    const TXMLNodeCollection itens(no, classe.sItemTag);
    for (pugi::xml_node item = itens.PrimeiroItem(); item; item = itens.ProximoItem(item)) {
      Visita(item, vistos);
      if (classe.pItem)
        MarcaAlcancados(TXMLNode(item, no.OwnerDocument()), classe.pItem(), vistos, pAtributosFora);
    }
  }
  for (const TXMLMembro& m : classe.membros) {
    switch (m.tipo) {
    case TXMLTipoMembro::Atributo: break;
    case TXMLTipoMembro::Texto:
      if (const TXMLNode filho = no.FindChild(m.sTag)) {
        Visita(filho.DOMNode(), vistos);
        // The text is read only to see whether it throws; a failure is recorded with the path and
        // the walk goes on.
        EXPECT_NO_THROW(filho.Text()) << qPrintable(Caminho(filho.DOMNode()));
      }
      break;
    case TXMLTipoMembro::Filho:
      if (const TXMLNode filho = no.FindChild(m.sTag))
        MarcaAlcancados(filho, m.pClasse(), vistos, pAtributosFora);
      break;
    case TXMLTipoMembro::Lista:
    case TXMLTipoMembro::ListaTexto: {
      const TXMLNodeCollection itens(no, m.sTag);
      for (pugi::xml_node item = itens.PrimeiroItem(); item; item = itens.ProximoItem(item)) {
        Visita(item, vistos);
        // ListaTexto members may have no class, in which case marking the item itself is enough.
        if (m.pClasse)
          MarcaAlcancados(TXMLNode(item, no.OwnerDocument()), m.pClasse(), vistos, pAtributosFora);
      }
      break;
    }
    }
  }
}

QStringList NaoAlcancados(TXMLDocument& doc, const TNosVistos& vistos, const char* sNamespace)
{
  QStringList fora;
  const TXMLNode raiz = doc.DocumentElement();
  // The search below looks only at children, so the root needs its own check. An unmarked root
  // does not stop the search.
  if (!vistos.count(raiz.DOMNode().internal_object()))
    fora << Caminho(raiz.DOMNode());
  ProcuraNaoAlcancados(raiz, vistos, QString::fromUtf8(sNamespace), fora);
  return fora;
}

namespace {

// gIBSUF, gIBSMun and gCBS serve the item and the totals: their interface order is the schema
// order of neither, so their children are copied in the order of the source.
bool CopiaNaOrdemDaOrigem(const TXMLClasse& classe)
{
  for (const char* sNome : {"TXMLGIBSUF", "TXMLGIBSMun", "TXMLGCBS"})
    if (std::strcmp(classe.sNome, sNome) == 0)
      return true;
  return false;
}

// Adds one target item per source item, keeping their number and order. A null pItem means items
// of plain text, which go through TXMLStringList.
void CopiaItens(const TXMLNode& de, const TXMLNode& para, const char* sTag, const TXMLClasse* pItem)
{
  const TXMLNodeCollection itens(de, sTag);
  for (pugi::xml_node item = itens.PrimeiroItem(); item; item = itens.ProximoItem(item)) {
    const TXMLNode origem(item, de.OwnerDocument());
    if (pItem)
      CopiaPelaTabela(origem, TXMLNodeList<TXMLNode>(para, sTag).Add(), *pItem);
    else
      TXMLStringList(para, sTag).Add(origem.Text());
  }
}

void CopiaMembro(const TXMLNode& de, const TXMLNode& para, const TXMLMembro& m)
{
  switch (m.tipo) {
  case TXMLTipoMembro::Atributo: break;
  case TXMLTipoMembro::Texto:
    // Text members without bLeitura are left out of the copy, although MarcaAlcancados does visit
    // them.
    if (!m.bLeitura)
      break;
    // FindChild guards ChildByTag, which would otherwise create an empty element for a member the
    // source lacks.
    if (const TXMLNode filho = de.FindChild(m.sTag))
      para.ChildByTag(m.sTag).SetText(filho.Text());
    break;
  case TXMLTipoMembro::Filho:
    if (const TXMLNode filho = de.FindChild(m.sTag))
      CopiaPelaTabela(filho, para.ChildByTag(m.sTag), m.pClasse());
    break;
  case TXMLTipoMembro::Lista: CopiaItens(de, para, m.sTag, &m.pClasse()); break;
  case TXMLTipoMembro::ListaTexto: CopiaItens(de, para, m.sTag, nullptr); break;
  }
}

} // namespace

void CopiaPelaTabela(const TXMLNode& de, const TXMLNode& para, const TXMLClasse& classe)
{
  // The source attributes drive the outer loop, which keeps their order; an attribute the table
  // lacks is dropped.
  for (pugi::xml_attribute a = de.DOMNode().first_attribute(); a; a = a.next_attribute())
    for (const TXMLMembro& m : classe.membros)
      if (m.tipo == TXMLTipoMembro::Atributo && std::strcmp(m.sTag, a.name()) == 0)
        para.SetAttribute(m.sTag, QString::fromUtf8(a.value()));
  if (classe.sItemTag)
    CopiaItens(de, para, classe.sItemTag, classe.pItem ? &classe.pItem() : nullptr);
  if (!CopiaNaOrdemDaOrigem(classe)) {
    for (const TXMLMembro& m : classe.membros)
      CopiaMembro(de, para, m);
    return;
  }
  for (pugi::xml_node filho = de.DOMNode().first_child(); filho; filho = filho.next_sibling())
    for (const TXMLMembro& m : classe.membros)
      if (m.bLeitura && std::strcmp(m.sTag, filho.name()) == 0) {
        CopiaMembro(de, para, m);
        // CopiaMembro looks the child up again by tag, so one matching row is enough for this
        // child.
        break;
      }
}

QString TextoNormalizado(TXMLDocument& doc, const char* sNamespace)
{
  // Starting at the document node puts the root element under the same namespace test as the rest.
  RetiraEstranhos(doc.DOM(), &doc, QString::fromUtf8(sNamespace));
  return doc.XML();
}

QString TextoArquivo(const QString& sArquivo)
{
  QFile arquivo(sArquivo);
  // The check does not leave the function, so after a failed open the result is an empty text.
  EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << qPrintable(arquivo.fileName());
  return QString::fromUtf8(arquivo.readAll());
}
