/*
 * Declares typed wrappers for two XML layouts by including the same table header in two
 * namespaces, each with its own XML_TABELA. The constants come before the include in both. GetRaiz
 * and GetIde bind the root of a document to its wrapper.
 */
#pragma once
// Test layouts of the node layer: xmlteste writes every value, xmlteste200 skips blanks.

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"
#include "tests/support/ImpressaoQt.h"

namespace xmlteste {
inline constexpr const char* TargetNamespace = "http://exemplo.com.br/teste";
inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;
#define XML_TABELA "tests/fiscal/xml/LayoutTeste.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA
inline TXMLRaiz GetRaiz(TXMLDocument& doc) { return TXMLRaiz(doc.GetDocBinding("raiz", TargetNamespace)); }
} // namespace xmlteste

namespace xmlteste200 {
inline constexpr const char* TargetNamespace = "http://exemplo.com.br/teste";
// Differs from xmlteste: blank element text is skipped, while the attribute policy below stays at
// writing always.
inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeIgnoraBranco;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;
#define XML_TABELA "tests/fiscal/xml/LayoutTeste200.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA
inline TXMLIde GetIde(TXMLDocument& doc) { return TXMLIde(doc.GetDocBinding("ide", TargetNamespace)); }
} // namespace xmlteste200
