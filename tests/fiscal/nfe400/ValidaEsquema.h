#pragma once
// Validation of an XML text against a published schema (libxml2, no network).

#include <QString>

struct _xmlSchema;

// A schema parsed once, for the validation of many texts.
class TEsquemaCompilado
{
public:
  explicit TEsquemaCompilado(const QString& sArquivoXsd);
  ~TEsquemaCompilado();
  TEsquemaCompilado(const TEsquemaCompilado&) = delete;
  TEsquemaCompilado& operator=(const TEsquemaCompilado&) = delete;

  // The schema's complaints about the text, one per line; empty when it is valid. A schema that
  // could not be read gives its own complaints for every text.
  QString Erros(const QString& sXml) const;

private:
  _xmlSchema* pPvEsquema = nullptr;
  QString sPvErrosEsquema;
};

// The schema's complaints, one per line; empty when the text is valid.
QString ErrosDeEsquema(const QString& sXml, const QString& sArquivoXsd);
