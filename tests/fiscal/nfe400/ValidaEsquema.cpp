#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QByteArray>
#include <QFile>

namespace {

void AnotaErro(void* pContexto, xmlErrorPtr pErro)
{
  auto* psErros = static_cast<QString*>(pContexto);
  *psErros += QStringLiteral("linha %1: %2").arg(pErro->line).arg(QString::fromUtf8(pErro->message));
}

} // namespace

QString ErrosDeEsquema(const QString& sXml, const QString& sArquivoXsd)
{
  QString sErros;
  const QByteArray baXsd = QFile::encodeName(sArquivoXsd);
  xmlSchemaParserCtxtPtr pLeitor = xmlSchemaNewParserCtxt(baXsd.constData());
  xmlSchemaSetParserStructuredErrors(pLeitor, AnotaErro, &sErros);
  xmlSchemaPtr pEsquema = xmlSchemaParse(pLeitor);
  xmlSchemaFreeParserCtxt(pLeitor);
  if (!pEsquema)
    return sErros.isEmpty() ? QStringLiteral("esquema ilegível: ") + sArquivoXsd : sErros;
  const QByteArray baXml = sXml.toUtf8();
  xmlDocPtr pDoc = xmlReadMemory(baXml.constData(), int(baXml.size()), "documento.xml", "UTF-8", XML_PARSE_NONET);
  if (!pDoc) {
    sErros = QStringLiteral("documento ilegível");
  } else {
    xmlSchemaValidCtxtPtr pValidador = xmlSchemaNewValidCtxt(pEsquema);
    xmlSchemaSetValidStructuredErrors(pValidador, AnotaErro, &sErros);
    xmlSchemaValidateDoc(pValidador, pDoc);
    xmlSchemaFreeValidCtxt(pValidador);
    xmlFreeDoc(pDoc);
  }
  xmlSchemaFree(pEsquema);
  return sErros;
}
