#pragma once
// Names and namespaces of DOM nodes as the lookup rules of the node layer compare them, and
// the raw output. Internal to fiscal/xml.

#include <QByteArray>

#include <pugixml.hpp>

#include <cstddef>

namespace XMLDom {

// Length of the prefix of a qualified name (0 without one). Names are short: no library call.
inline size_t TamanhoPrefixo(const char* sNome)
{
  for (const char* p = sNome; *p; ++p)
    if (*p == ':')
      return size_t(p - sNome);
  return 0;
}
// The part of a qualified name after the prefix.
inline const char* NomeLocal(const char* sNome)
{
  for (const char* p = sNome; *p; ++p)
    if (*p == ':')
      return p + 1;
  return sNome;
}
// Qualified or local name equal to the tag, case counting.
bool NomeConfere(const char* sNome, const char* sTag);
bool IguaisSemCaixa(const char* sA, const char* sB);

// Namespace URI bound to the prefix at this element ("" when none is in scope).
const char* ResolvePrefixo(pugi::xml_node no, const char* sPrefixo, size_t nPrefixo);
// Namespace URI of an element, from its prefix and the declarations in scope.
const char* NamespaceDe(pugi::xml_node no);
// The child lies in the parent's namespace (ignoring case), or the parent has none.
bool NoNamespaceDoPai(pugi::xml_node pai, pugi::xml_node filho);
// True for the attributes that declare namespaces (xmlns, xmlns:p).
bool EhDeclaracao(const char* sNomeAtributo);

// Raw output of a node (a document node gives all its children): no declaration, no added
// white space, "<a></a>" for an empty element, UTF-8.
QByteArray Imprime(pugi::xml_node no);

} // namespace XMLDom
