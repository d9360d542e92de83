#pragma once
// Checks of documents built through a binding against the published schemas (libxml2).

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

// Messages of the schema check of the text against the schema file (path under the fixtures
// folder, "schemas/nfe-3.10/procNFe_v3.10.xsd"); empty when the document is valid.
QStringList ErrosDoEsquema(const QString& sXml, const QString& sEsquema);

// Appends to para a copy of the first element named sTag anywhere in the fixture document
// (its namespace declarations travel with it): how a test document receives the XML-DSig
// Signature that the bindings do not write.
void CopiaElementoDaAmostra(const QString& sAmostra, const char* sTag, pugi::xml_node para);
