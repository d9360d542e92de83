#pragma once
// The XML document that owns a tree of the node layer (see XMLNode.h for the rules and a worked
// example). A new document is empty, of XML version "1.0", with node auto-create on.
//
// Parsing is explicit and safe: a DOCTYPE is refused, entities are never loaded or expanded
// (only the five predefined ones and character references are), white space between elements
// is dropped, comments and CDATA sections are kept. Output is raw: no declaration unless asked,
// no indentation, "<a></a>" for an empty element.

#include "fiscal/xml/XMLNode.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>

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
  bool LoadFromFile(const QString& sArquivo, QString* psErro = nullptr);
  void Clear();

  // The whole document as text; with bDeclaracao an XML declaration of version "1.0" and
  // encoding UTF-8 precedes it.
  QString XML(bool bDeclaracao = false) const;

  TXMLNode DocumentElement();

  bool NodeAutoCreate() const { return bPvAutoCria; }
  void SetNodeAutoCreate(bool bAutoCria) { bPvAutoCria = bAutoCria; }

  // Root binding of the layouts' root functions: the document element, created with that tag
  // and the namespace declared as default when the document has none. Fails with "Interface
  // not supported" when the element's tag (qualified or local) or namespace (ignoring case)
  // differs.
  TXMLNode GetDocBinding(const char* sTag, const char* sNamespace);

  pugi::xml_document& DOM() { return docPv; }

private:
  bool Carrega(void* pDados, size_t nTamanho, pugi::xml_encoding codificacao, QString* psErro, bool bNoLugar);

  pugi::xml_document docPv;
  QByteArray baPvTexto; // the text a tree parsed in place points into
  bool bPvAutoCria = true;
};

using IXMLDocument = TXMLDocument;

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
