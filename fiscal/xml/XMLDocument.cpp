#include "fiscal/xml/XMLDocument.h"

#include "fiscal/xml/XMLDom.h"

#include <QFile>

#include <cstdint>
#include <cstring>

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

bool TXMLDocument::LoadFromUtf8(QByteArray baXML, QString* psErro)
{
  Clear();
  baPvTexto = std::move(baXML);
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
  DescartaIndice();
  docPv.reset();
  baPvTexto.clear();
}

void TXMLDocument::SetReadMode(bool bLeitura)
{
  bPvLeitura = bLeitura;
  DescartaIndice();
}

void TXMLDocument::DescartaIndice()
{
  if (vPvFilhos.capacity() == 0)
    vPvFilhos.reserve(256);
  aPvIndices.fill(TIndiceFilhos());
  vPvFilhos.clear();
}

void TXMLDocument::ConstroiIndice(TIndiceFilhos& indice, pugi::xml_node pai)
{
  // The children of the parent replaced in this slot stay in the list until the document
  // changes; a long walk starts the list again.
  if (vPvFilhos.size() > 65536)
    DescartaIndice();
  indice.pai = pai.internal_object();
  indice.nInicio = unsigned(vPvFilhos.size());
  const char* sPai = pai.name();
  const size_t nPrefixoPai = XMLDom::TamanhoPrefixo(sPai);
  for (pugi::xml_node filho = pai.first_child(); filho; filho = filho.next_sibling()) {
    if (filho.type() != pugi::node_element)
      continue;
    // The local name, its hash and the prefix in one pass over the name.
    const char* sNome = filho.name();
    const char* sNomeLocal = sNome;
    unsigned nHash = 2166136261u;
    for (const char* c = sNome; *c; ++c) {
      if (*c == ':' && sNomeLocal == sNome) {
        sNomeLocal = c + 1;
        nHash = 2166136261u;
        continue;
      }
      nHash = (nHash ^ static_cast<unsigned char>(*c)) * 16777619u;
    }
    // Same prefix as the parent and no namespace declaration of its own: the parent's namespace.
    const size_t nPrefixo = sNomeLocal == sNome ? 0 : size_t(sNomeLocal - sNome - 1);
    bool bMesmoNamespace = nPrefixo == nPrefixoPai && (nPrefixo == 0 || std::strncmp(sNome, sPai, nPrefixo) == 0);
    for (pugi::xml_attribute a = filho.first_attribute(); a && bMesmoNamespace; a = a.next_attribute())
      bMesmoNamespace = !XMLDom::EhDeclaracao(a.name());
    if (!bMesmoNamespace && !XMLDom::NoNamespaceDoPai(pai, filho))
      continue;
    vPvFilhos.push_back({nHash, sNomeLocal, filho, sNaoLido});
  }
  indice.nQuantos = unsigned(vPvFilhos.size()) - indice.nInicio;
}

const char* TXMLDocument::TextoDe(pugi::xml_node filho)
{
  const pugi::xml_node conteudo = filho.first_child();
  if (!conteudo)
    return "";
  const pugi::xml_node_type tipo = conteudo.type();
  return !conteudo.next_sibling() && (tipo == pugi::node_pcdata || tipo == pugi::node_cdata) ? conteudo.value()
                                                                                             : nullptr;
}

int TXMLDocument::ContaFilhos(pugi::xml_node pai, const TXMLTag& Tag)
{
  const TIndiceFilhos& indice = Indice(pai);
  const TFilhoIndexado* pFim = vPvFilhos.data() + indice.nInicio + indice.nQuantos;
  int n = 0;
  for (const TFilhoIndexado* f = vPvFilhos.data() + indice.nInicio; f < pFim; ++f)
    if (f->nHash == Tag.nHash && MesmoNome(f->sNomeLocal, Tag.sNome))
      ++n;
  return n;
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
