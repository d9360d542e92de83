#pragma once
// What the tests of the older layouts (3.10, 2.00) share: loading a text, catching the node
// layer's error, and checking a layout table against a real document.

#include "tests/fiscal/nfe400/PercursoTabela.h"
#include "tests/fiscal/xml/ErroXML.h"

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <memory>

// Absolute path of a document: a path under the fixtures folder ("samples/nfe-3.10/x.xml") or
// one that is already absolute (the made-up documents of the test folders).
QString CaminhoAmostra(const char* sAmostra);

// Appends to para a copy of the first element named sTag in the document at that path (its
// namespace declarations travel with it): how a document built through a binding receives the
// XML-DSig Signature that the bindings do not write.
void CopiaElementoDaAmostra(const QString& sCaminho, const char* sTag, pugi::xml_node para);

// A document loaded from the text; fails the test when the text does not parse.
std::unique_ptr<TXMLDocument> CarregaXML(const QString& sXml);

// The serialised children of the node, one after the other.
QString TextoDosFilhos(const TXMLNode& no);

// Every element of the namespace in the document is reached from raiz through the table, and
// every attribute of a reached element is a member of its class.
void ConfereAlcance(TXMLDocument& doc, const TXMLNode& raiz, const TXMLClasse& classe, const char* sNamespace,
                    const char* sAmostra);

// Copies raiz into destino in table order and checks that the copy's children are the source
// document's (other namespaces, comments and repeated declarations left out), as ajuste, when
// given, turns their text: the place where a table's order departs from the document's. The
// source document is normalised by the check.
void ConfereCopia(TXMLDocument& doc, const TXMLNode& raiz, const TXMLClasse& classe, const TXMLNode& destino,
                  const char* sNamespace, const char* sAmostra,
                  const std::function<QString(const QString&)>& ajuste = {});
