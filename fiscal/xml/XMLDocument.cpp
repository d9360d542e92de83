#include "fiscal/xml/XMLDocument.h"

#include "app/LeituraArquivo.h"
#include "fiscal/xml/XMLDom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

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
  if (bPvLeitura && bPvUmaPassada) {
    // The one-pass tree changes the text it reads, even when it refuses it: it reads a copy in
    // the document's own buffer (kept from read to read), and pugixml then parses the text as
    // given.
    const size_t nTamanho = size_t(baXML.size());
    if (vPvCopia.size() < nTamanho + 16)
      vPvCopia.resize(nTamanho + 16);
    std::memcpy(vPvCopia.data(), baXML.constData(), nTamanho);
    std::memset(vPvCopia.data() + nTamanho, 0, 16);
    if (PlanoPv.Carrega(vPvCopia.data(), nTamanho))
      return true;
  }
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
  QByteArray baXML;
  if (QString sMotivo; !LeArquivo(sArquivo, LimiteDocumentoXml, baXML, sMotivo)) {
    Clear();
    if (psErro)
      *psErro = QStringLiteral("Não foi possível abrir o arquivo [%1]: %2").arg(sArquivo, sMotivo);
    return false;
  }
  return LoadFromBytes(baXML, psErro);
}

void TXMLDocument::Clear()
{
  PlanoPv.Limpa();
  // The copy of a large text is not kept for the next one.
  if (vPvCopia.size() > 4 * 1024 * 1024)
    std::vector<char>().swap(vPvCopia);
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
  // A document that no lookup has indexed drops nothing on each change.
  if (!bPvIndexado)
    return;
  aPvIndices.fill(TIndiceFilhos());
  pPvUltimoIndice = aPvIndices.data();
  nPvFilhos = 0;
  vPvPosicoes.clear();
  bPvIndexado = false;
}

void TXMLDocument::ConstroiIndice(TIndiceFilhos& indice, pugi::xml_node pai)
{
  if (vPvLidos.capacity() == 0)
    vPvLidos.reserve(64);
  // A long walk starts the lists again.
  if (ListasLongas())
    DescartaIndice();
  bPvIndexado = true;
  indice = TIndiceFilhos();
  indice.pai = XMLEstrutura(pai);
  const char* sPai = pai.name();
  const size_t nPrefixoPai = XMLDom::TamanhoPrefixo(sPai);
  indice.nPrefixoPai = unsigned(nPrefixoPai);
  vPvLidos.clear();
  for (pugi::xml_node filho = pai.first_child(); filho; filho = filho.next_sibling()) {
    indice.pUltimo = XMLEstrutura(filho);
    if (filho.type() != pugi::node_element)
      continue;
    // The local name and its hash.
    const char* sNome = filho.name();
    const char* sNomeLocal = sNome;
    const char* c = sNome;
    for (; *c; ++c)
      if (*c == ':' && sNomeLocal == sNome)
        sNomeLocal = c + 1;
    const unsigned nHash = XMLHashNome(sNomeLocal, size_t(c - sNomeLocal));
    // Same prefix as the parent and no namespace declaration of its own: the parent's namespace.
    const size_t nPrefixo = sNomeLocal == sNome ? 0 : size_t(sNomeLocal - sNome - 1);
    bool bMesmoNamespace = nPrefixo == nPrefixoPai && (nPrefixo == 0 || std::strncmp(sNome, sPai, nPrefixo) == 0);
    for (pugi::xml_attribute a = filho.first_attribute(); a && bMesmoNamespace; a = a.next_attribute())
      bMesmoNamespace = !XMLDom::EhDeclaracao(a.name());
    if (!bMesmoNamespace && !XMLDom::NoNamespaceDoPai(pai, filho))
      continue;
    vPvLidos.push_back({nHash, 1, sNomeLocal, filho, sNaoLido});
  }
  // Room for every child read (some share a name) and, in a document being written, for the
  // children it is about to append.
  indice.nCapacidade = std::max(unsigned(vPvLidos.size()), bPvLeitura ? 1u : 4u);
  indice.nInicio = ReservaFilhos(indice.nCapacidade);
  for (const TFilhoIndexado& Lido : vPvLidos)
    InsereFilho(indice, Lido.nHash, Lido.sNomeLocal, Lido.filho);
}

unsigned TXMLDocument::ReservaFilhos(unsigned nQuantos)
{
  // The entries stay in the vector from document to document; they are written before read.
  const unsigned nInicio = nPvFilhos;
  nPvFilhos += nQuantos;
  if (vPvFilhos.size() < nPvFilhos)
    vPvFilhos.resize(std::max<size_t>(nPvFilhos, 2 * vPvFilhos.size()));
  return nInicio;
}

void TXMLDocument::InsereFilho(TIndiceFilhos& indice, unsigned nHash, const char* sNomeLocal, pugi::xml_node filho,
                               bool bNomeNovo)
{
  if (TFilhoIndexado* f = bNomeNovo ? nullptr : Procura(indice, nHash, sNomeLocal)) {
    ++f->nQuantos;
    return;
  }
  if (indice.nNomes == indice.nCapacidade) {
    // A list twice as long at the end of the lists.
    indice.nCapacidade *= 2;
    const unsigned nInicio = ReservaFilhos(indice.nCapacidade);
    std::copy_n(vPvFilhos.begin() + indice.nInicio, indice.nNomes, vPvFilhos.begin() + nInicio);
    indice.nInicio = nInicio;
  }
  // Written field by field: the entry is not copied from a new object on the stack.
  TFilhoIndexado& Novo = vPvFilhos[indice.nInicio + indice.nNomes];
  Novo.nHash = nHash;
  Novo.nQuantos = 1;
  Novo.sNomeLocal = sNomeLocal;
  Novo.filho = filho;
  Novo.sTexto = sNaoLido;
  ++indice.nNomes;
  if (indice.nNomes <= nLinear)
    return;
  if (indice.nMascara != 0 && 2 * indice.nNomes <= indice.nMascara + 1) {
    unsigned* pPosicoes = vPvPosicoes.data() + indice.nInicioPosicoes;
    unsigned i = Posicao(nHash) & indice.nMascara;
    while (pPosicoes[i] != 0)
      i = (i + 1) & indice.nMascara;
    pPosicoes[i] = indice.nNomes;
    return;
  }
  // A table of positions twice as large as the names, made again from the list.
  unsigned nTamanho = 2 * nLinear;
  while (nTamanho < 2 * indice.nNomes)
    nTamanho *= 2;
  indice.nInicioPosicoes = unsigned(vPvPosicoes.size());
  indice.nMascara = nTamanho - 1;
  vPvPosicoes.resize(vPvPosicoes.size() + nTamanho, 0);
  unsigned* pPosicoes = vPvPosicoes.data() + indice.nInicioPosicoes;
  for (unsigned n = 0; n < indice.nNomes; ++n) {
    unsigned i = Posicao(vPvFilhos[indice.nInicio + n].nHash) & indice.nMascara;
    while (pPosicoes[i] != 0)
      i = (i + 1) & indice.nMascara;
    pPosicoes[i] = n + 1;
  }
}

pugi::xml_node TXMLDocument::FilhoNaEscrita(pugi::xml_node pai, const TXMLTag& Tag, bool* pbCriado, bool bGrupo)
{
  if (const pugi::xml_node filho = ProcuraFilhoNaEscrita(pai, Tag))
    return filho;
  // The parent's slot is the one of the lookup just made.
  TIndiceFilhos& indice = *pPvUltimoIndice;
  const pugi::xml_node filho = indice.nPrefixoPai == 0 ? pai.append_child(Tag.sNome) : [&] {
    std::string sNome(pai.name(), indice.nPrefixoPai + 1);
    sNome += Tag.sNome;
    return pai.append_child(sNome.c_str());
  }();
  if (!XMLEstrutura(filho))
    return filho;
  if (pbCriado)
    *pbCriado = true;
  indice.pUltimo = XMLEstrutura(filho);
  if (ListasLongas()) {
    DescartaIndice();
    return filho;
  }
  // With the parent's prefix and no declaration, the child lies in the parent's namespace; the
  // lookup has just missed its name.
  InsereFilho(indice, Tag.nHash, Tag.bLiteral ? Tag.sNome : XMLDom::NomeLocal(filho.name()), filho, true);
  if (bGrupo) {
    // Indexed at once, without a look at the children it does not have yet.
    const unsigned nPrefixo = indice.nPrefixoPai;
    TIndiceFilhos& novo = Vaga(XMLEstrutura(filho));
    novo = TIndiceFilhos();
    novo.pai = XMLEstrutura(filho);
    novo.nPrefixoPai = nPrefixo;
    novo.nCapacidade = 4;
    novo.nInicio = ReservaFilhos(novo.nCapacidade);
    novo.nUso = ++nPvUso;
    pPvUltimoIndice = &novo;
  }
  return filho;
}

void TXMLDocument::AcrescentouFilho(pugi::xml_node pai, pugi::xml_node filho, const TXMLTag& Tag, bool bNoNamespace)
{
  if (bPvLeitura) {
    DescartaIndice();
    return;
  }
  if (!bPvIndexado)
    return;
  TIndiceFilhos* pIndice = IndiceExistente(XMLEstrutura(pai));
  if (!pIndice)
    return;
  pIndice->pUltimo = XMLEstrutura(filho);
  if (!bNoNamespace)
    return;
  if (ListasLongas()) {
    DescartaIndice();
    return;
  }
  // A tag without a prefix is the child's local name.
  const char* sNomeLocal = XMLDom::NomeLocal(filho.name());
  InsereFilho(*pIndice, Tag.bPrefixada ? XMLHashNome(sNomeLocal) : Tag.nHash, sNomeLocal, filho);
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

QString TXMLDocument::XML(bool bDeclaracao) const
{
  QByteArray ba;
  if (bDeclaracao)
    ba = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  ba += XMLDom::Imprime(docPv);
  return QString::fromUtf8(ba);
}

TXMLNode TXMLDocument::DocumentElement()
{
  if (!PlanoPv.Vazio())
    return {this, 1};
  return {docPv.document_element(), this};
}

TXMLNode TXMLDocument::PrimeiroElemento(const char* sNomeLocal)
{
  if (!PlanoPv.Vazio()) {
    const unsigned nHash = XMLHashNome(sNomeLocal);
    for (unsigned n = 1; n <= PlanoPv.Quantos(); ++n)
      if (PlanoPv.Elemento(n).nHash == nHash && std::strcmp(PlanoPv.Elemento(n).NomeLocal(), sNomeLocal) == 0)
        return {this, n};
    return {};
  }
  // An element of that name needs those letters in a text parsed in place: without them no
  // element is searched.
  if (!baPvTexto.isEmpty() && !baPvTexto.contains(sNomeLocal))
    return {};
  const auto TemONome = [sNomeLocal](pugi::xml_node No) {
    return No.type() == pugi::node_element && std::strcmp(XMLDom::NomeLocal(No.name()), sNomeLocal) == 0;
  };
  const pugi::xml_node Raiz = docPv.document_element();
  const pugi::xml_node Achado = TemONome(Raiz) ? Raiz : Raiz.find_node(TemONome);
  return Achado ? TXMLNode(Achado, this) : TXMLNode();
}

TXMLNode TXMLDocument::GetDocBinding(const char* sTag, const char* sNamespace)
{
  if (!PlanoPv.Vazio()) {
    const TXMLPlano::TElemento& Raiz = PlanoPv.Elemento(1);
    if (!XMLDom::NomeConfere(Raiz.sNome, sTag) || !XMLDom::IguaisSemCaixa(Raiz.sNamespace, sNamespace))
      throw EXMLDocError(QStringLiteral("Interface not supported"));
    return {this, 1};
  }
  pugi::xml_node raiz = docPv.document_element();
  if (!raiz) {
    raiz = docPv.append_child(sTag);
    raiz.append_attribute("xmlns").set_value(sNamespace);
  }
  if (!XMLDom::NomeConfere(raiz.name(), sTag) || !XMLDom::IguaisSemCaixa(XMLDom::NamespaceDe(raiz), sNamespace))
    throw EXMLDocError(QStringLiteral("Interface not supported"));
  return {raiz, this};
}
