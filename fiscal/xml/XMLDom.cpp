/*
 * Answers which namespace a pugixml node lies in and prints nodes as raw UTF-8. Namespaces are
 * worked out on demand from the names and xmlns attributes in the tree: a name yields its prefix,
 * and the prefix is looked up on the element and then on its ancestors. Nothing is cached, so
 * results follow the tree as it stands at the call.
 */
#include "fiscal/xml/XMLDom.h"

#include <cstring>
#include <strings.h>

namespace XMLDom {

namespace {

constexpr const char* NAMESPACE_XML = "http://www.w3.org/XML/1998/namespace";

// Value of the declaration of this prefix made on the element itself, or nullptr.
const char* DeclaracaoPropria(pugi::xml_node no, const char* sPrefixo, size_t nPrefixo)
{
  for (pugi::xml_attribute a = no.first_attribute(); a; a = a.next_attribute()) {
    const char* sNome = a.name();
    if (std::strncmp(sNome, "xmlns", 5) != 0)
      continue;
    // The prefix comes as pointer and length because callers pass the start of a qualified name.
    // For "nfe:det" the length is 3, and an attribute "xmlns:nfe2" fails the terminator test.
    if (nPrefixo == 0) {
      if (sNome[5] == '\0')
        return a.value();
    } else if (sNome[5] == ':' && std::strncmp(sNome + 6, sPrefixo, nPrefixo) == 0 && sNome[6 + nPrefixo] == '\0') {
      return a.value();
    }
  }
  return nullptr;
}

} // namespace

bool NomeConfere(const char* sNome, const char* sTag)
{
  if (std::strcmp(sNome, sTag) == 0)
    return true;
  const char* p = std::strchr(sNome, ':');
  return p && std::strcmp(p + 1, sTag) == 0;
}

bool IguaisSemCaixa(const char* sA, const char* sB) { return strcasecmp(sA, sB) == 0; }

const char* ResolvePrefixo(pugi::xml_node no, const char* sPrefixo, size_t nPrefixo)
{
  if (nPrefixo == 3 && std::strncmp(sPrefixo, "xml", 3) == 0)
    return NAMESPACE_XML;
  // The nearest declaration wins, even an empty one: xmlns="" ends the walk with "" and hides an
  // outer default namespace.
  for (; no && no.type() == pugi::node_element; no = no.parent()) {
    if (const char* sUri = DeclaracaoPropria(no, sPrefixo, nPrefixo))
      return sUri;
  }
  return "";
}

const char* NamespaceDe(pugi::xml_node no)
{
  const char* sNome = no.name();
  return ResolvePrefixo(no, sNome, TamanhoPrefixo(sNome));
}

bool NoNamespaceDoPai(pugi::xml_node pai, pugi::xml_node filho)
{
  // Same prefix and no declaration of it on the child: the same namespace, whatever it is.
  const char* sPai = pai.name();
  const char* sFilho = filho.name();
  const size_t nPai = TamanhoPrefixo(sPai);
  if (TamanhoPrefixo(sFilho) == nPai && std::strncmp(sPai, sFilho, nPai) == 0 &&
      !DeclaracaoPropria(filho, sFilho, nPai))
    return true;
  // Different prefixes may still be bound to one URI, so the URIs decide here.
  const char* sUriPai = NamespaceDe(pai);
  return *sUriPai == '\0' || IguaisSemCaixa(sUriPai, NamespaceDe(filho));
}

bool EhDeclaracao(const char* sNomeAtributo)
{
  return std::strncmp(sNomeAtributo, "xmlns", 5) == 0 && (sNomeAtributo[5] == '\0' || sNomeAtributo[5] == ':');
}

namespace {

class TEscritorBytes : public pugi::xml_writer
{
public:
  explicit TEscritorBytes(QByteArray& ba) : ba(ba) {}
  void write(const void* pDados, size_t nTamanho) override
  {
    ba.append(static_cast<const char*>(pDados), qsizetype(nTamanho));
  }

private:
  QByteArray& ba;
};

} // namespace

QByteArray Imprime(pugi::xml_node no)
{
  QByteArray ba;
  TEscritorBytes escritor(ba);
  // Writing empty elements as a pair of tags keeps one form for them, whatever form was parsed.
  no.print(escritor, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
           pugi::encoding_utf8);
  return ba;
}

} // namespace XMLDom
