/*
 * Validates an XML text against a schema file with libxml2 and returns the messages; an empty list
 * means valid. The schema is compiled first, then the text is parsed, then validated, and a schema
 * or text that cannot be loaded ends the run with a message of its own. A separate helper copies
 * one element from a sample with pugixml.
 */
#include "tests/fiscal/nfe310/EsquemaXML.h"

#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QFile>

#include <cstring>
#include <memory>

namespace {

// pErros must point to a QStringList, because libxml2 passes it back untyped.
void AnotaErro(void* pErros, xmlErrorPtr erro)
{
  QString s = QString::fromUtf8(erro->message).trimmed();
  if (erro->line > 0)
    s = QStringLiteral("linha %1: %2").arg(erro->line).arg(s);
  static_cast<QStringList*>(pErros)->append(s);
}

// One deleter with an overload per libxml2 type, so each pointer is released by its own function
// on every return path.
struct TLiberaEsquema
{
  void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
  void operator()(xmlSchema* p) const { xmlSchemaFree(p); }
  void operator()(xmlSchemaValidCtxt* p) const { xmlSchemaFreeValidCtxt(p); }
  void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};

template <class T>
using TPonteiro = std::unique_ptr<T, TLiberaEsquema>;

} // namespace

QStringList ErrosDoEsquema(const QString& sXml, const QString& sEsquema)
{
  QStringList erros;
  const QByteArray baArquivo = QFile::encodeName(ArquivoFixture(sEsquema));
  TPonteiro<xmlSchemaParserCtxt> pLeitor(xmlSchemaNewParserCtxt(baArquivo.constData()));
  xmlSchemaSetParserStructuredErrors(pLeitor.get(), AnotaErro, &erros);
  TPonteiro<xmlSchema> pEsquema(xmlSchemaParse(pLeitor.get()));
  if (!pEsquema)
    return erros << QStringLiteral("esquema ilegível: ") + QString::fromUtf8(baArquivo);
  const QByteArray baXml = sXml.toUtf8();
  TPonteiro<xmlDoc> pDoc(xmlReadMemory(baXml.constData(), int(baXml.size()), "documento.xml",
                                       nullptr, XML_PARSE_NONET));
  // No error handler is set for this parse, so only this fixed message tells of it.
  if (!pDoc)
    return erros << QStringLiteral("documento mal formado");
  TPonteiro<xmlSchemaValidCtxt> pValidador(xmlSchemaNewValidCtxt(pEsquema.get()));
  xmlSchemaSetValidStructuredErrors(pValidador.get(), AnotaErro, &erros);
  // A non-zero result can come without any message; it must not return an empty list, which would
  // read as valid.
  if (xmlSchemaValidateDoc(pValidador.get(), pDoc.get()) != 0 && erros.isEmpty())
    erros << QStringLiteral("documento inválido");
  return erros;
}

void CopiaElementoDaAmostra(const QString& sAmostra, const char* sTag, pugi::xml_node para)
{
  pugi::xml_document amostra;
  const QByteArray baArquivo = QFile::encodeName(ArquivoFixture(sAmostra));
  ASSERT_TRUE(amostra.load_file(baArquivo.constData())) << sAmostra.toStdString();
  const pugi::xml_node origem = amostra.find_node(
      [sTag](pugi::xml_node no) { return no.type() == pugi::node_element && std::strcmp(no.name(), sTag) == 0; });
  ASSERT_TRUE(origem) << sTag;
  para.append_copy(origem);
}
