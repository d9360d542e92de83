#pragma once
// Generic walks of a bound document driven by the class descriptions of a layout table: what
// the table reaches of a document, and a copy of a document made in table order.

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

#include <QString>
#include <QStringList>

#include "tests/support/ImpressaoQt.h"

#include <set>

using TNosVistos = std::set<const void*>;

// Marks the elements the table reaches from this element; absent members are only looked for,
// never created. Attributes of a visited element that the table lacks go to pAtributosFora.
void MarcaAlcancados(const TXMLNode& no, const TXMLClasse& classe, TNosVistos& vistos, QStringList* pAtributosFora);

// Paths of the elements in the namespace that the walk did not reach.
QStringList NaoAlcancados(TXMLDocument& doc, const TNosVistos& vistos, const char* sNamespace);

// Copies, from de into para, every member the table lists, in table order (attributes in the
// order of the source), creating elements through the node layer's lookup.
void CopiaPelaTabela(const TXMLNode& de, const TXMLNode& para, const TXMLClasse& classe);

// Leaves out the elements of other namespaces, comments and the declarations that repeat the
// namespace in scope, and turns CDATA into text; returns the document's text.
QString TextoNormalizado(TXMLDocument& doc, const char* sNamespace);

// The text of a UTF-8 file; fails the test when it cannot be read.
QString TextoArquivo(const QString& sArquivo);
