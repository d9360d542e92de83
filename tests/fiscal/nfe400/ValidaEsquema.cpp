/*
 * Compiles an XSD with libxml2 and checks document texts against it, gathering the library's
 * reports as text. AnotaErro gets the string to fill through its context pointer: the member
 * string while the schema is parsed, a local one during validation.
 */
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QByteArray>
#include <QFile>

namespace {

void AnotaErro(void* pContexto, xmlErrorPtr pErro)
{
  // No separator is added here, because libxml2 messages normally end in their own line break.
  auto* psErros = static_cast<QString*>(pContexto);
  *psErros += QStringLiteral("linha %1: %2").arg(pErro->line).arg(QString::fromUtf8(pErro->message));
}

} // namespace

TEsquemaCompilado::TEsquemaCompilado(const QString& sArquivoXsd)
{
  const QByteArray baXsd = QFile::encodeName(sArquivoXsd);
  xmlSchemaParserCtxtPtr pLeitor = xmlSchemaNewParserCtxt(baXsd.constData());
  xmlSchemaSetParserStructuredErrors(pLeitor, AnotaErro, &sPvErrosEsquema);
  pPvEsquema = xmlSchemaParse(pLeitor);
  xmlSchemaFreeParserCtxt(pLeitor);
  // An empty result means valid, so a schema that failed without any report still needs a text of
  // its own.
  if (!pPvEsquema && sPvErrosEsquema.isEmpty())
    sPvErrosEsquema = QStringLiteral("esquema ilegível: ") + sArquivoXsd;
}

TEsquemaCompilado::~TEsquemaCompilado() { xmlSchemaFree(pPvEsquema); }

QString TEsquemaCompilado::Erros(const QString& sXml) const
{
  if (!pPvEsquema)
    return sPvErrosEsquema;
  QString sErros;
  const QByteArray baXml = sXml.toUtf8();
  xmlDocPtr pDoc = xmlReadMemory(baXml.constData(), int(baXml.size()), "documento.xml", "UTF-8", XML_PARSE_NONET);
  // Returned before the validator exists, so there is nothing to free yet.
  if (!pDoc)
    return QStringLiteral("documento ilegível");
  xmlSchemaValidCtxtPtr pValidador = xmlSchemaNewValidCtxt(pPvEsquema);
  xmlSchemaSetValidStructuredErrors(pValidador, AnotaErro, &sErros);
  xmlSchemaValidateDoc(pValidador, pDoc);
  xmlSchemaFreeValidCtxt(pValidador);
  xmlFreeDoc(pDoc);
  return sErros;
}

QString ErrosDeEsquema(const QString& sXml, const QString& sArquivoXsd)
{
  return TEsquemaCompilado(sArquivoXsd).Erros(sXml);
}
