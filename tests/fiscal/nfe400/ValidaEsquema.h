#pragma once
// Validation of an XML text against a published schema (libxml2, no network).

#include <QString>

// The schema's complaints, one per line; empty when the text is valid.
QString ErrosDeEsquema(const QString& sXml, const QString& sArquivoXsd);
