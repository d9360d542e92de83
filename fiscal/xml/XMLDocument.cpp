#include "fiscal/xml/XMLDocument.h"

#include "fiscal/xml/XMLDom.h"

#include <QFile>

namespace {

// Comments are kept (they count as nodes for the text rule); the DOCTYPE is parsed only to be
// refused. pugixml expands no entity besides the predefined ones and character references.
constexpr unsigned OPCOES_LEITURA = pugi::parse_default | pugi::parse_comments | pugi::parse_doctype;

} // namespace

bool TXMLDocument::Carrega(void* pDados, size_t nTamanho, pugi::xml_encoding codificacao, QString* psErro,
                           bool bNoLugar)
{
  QString sErro;
  const pugi::xml_parse_result resultado =
      bNoLugar ? docPv.load_buffer_inplace(pDados, nTamanho, OPCOES_LEITURA, codificacao)
               : docPv.load_buffer(pDados, nTamanho, OPCOES_LEITURA, codificacao);
  if (!resultado) {
    sErro = QStringLiteral("XML inválido: %1 (posição %2).")
                .arg(QString::fromUtf8(resultado.description()))
                .arg(qlonglong(resultado.offset));
  } else {
    for (pugi::xml_node no = docPv.first_child(); no; no = no.next_sibling())
      if (no.type() == pugi::node_doctype) {
        sErro = QStringLiteral("XML com declaração DOCTYPE não é aceito.");
        break;
      }
  }
  if (sErro.isEmpty())
    return true;
  Clear();
  if (psErro)
    *psErro = sErro;
  return false;
}

bool TXMLDocument::LoadFromXML(const QString& sXML, QString* psErro)
{
  // Parsed in place from a UTF-8 copy that the document keeps while it holds the tree.
  Clear();
  baPvTexto = sXML.toUtf8();
  return Carrega(baPvTexto.data(), size_t(baPvTexto.size()), pugi::encoding_utf8, psErro, true);
}

bool TXMLDocument::LoadFromBytes(const QByteArray& baXML, QString* psErro)
{
  Clear();
  return Carrega(const_cast<char*>(baXML.constData()), size_t(baXML.size()), pugi::encoding_auto, psErro, false);
}

bool TXMLDocument::LoadFromFile(const QString& sArquivo, QString* psErro)
{
  QFile arquivo(sArquivo);
  if (!arquivo.open(QIODevice::ReadOnly)) {
    Clear();
    if (psErro)
      *psErro = QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(sArquivo);
    return false;
  }
  return LoadFromBytes(arquivo.readAll(), psErro);
}

void TXMLDocument::Clear()
{
  docPv.reset();
  baPvTexto.clear();
}

QString TXMLDocument::XML(bool bDeclaracao) const
{
  QByteArray ba;
  if (bDeclaracao)
    ba = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  ba += XMLDom::Imprime(docPv);
  return QString::fromUtf8(ba);
}

TXMLNode TXMLDocument::DocumentElement() { return {docPv.document_element(), this}; }

TXMLNode TXMLDocument::GetDocBinding(const char* sTag, const char* sNamespace)
{
  pugi::xml_node raiz = docPv.document_element();
  if (!raiz) {
    raiz = docPv.append_child(sTag);
    raiz.append_attribute("xmlns").set_value(sNamespace);
  }
  if (!XMLDom::NomeConfere(raiz.name(), sTag) || !XMLDom::IguaisSemCaixa(XMLDom::NamespaceDe(raiz), sNamespace))
    throw EXMLDocError(QStringLiteral("Interface not supported"));
  return {raiz, this};
}
