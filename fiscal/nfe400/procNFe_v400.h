#pragma once
// NF-e layout 4.00 binding (procNFe_v400), tax-reform groups included: one class per element
// type of the published schema, declared from the table procNFe_v400.def (format, accessors and
// a worked example in fiscal/xml/XMLBinding.h; node rules in fiscal/xml/XMLNode.h).
//
// Every class TXML<Name> has the alias IXML<Name>; repeated children come as TXML<Item>List.
// Values are strings exactly as the document holds them, in both directions; a read of an
// absent element or attribute returns "" and adds it, empty, to the document.
//
//     TXMLDocument doc;
//     doc.LoadFromXML(sTexto);
//     auto inf = procNFe_v400::GetNfeProc(doc).Get_NFe().Get_infNFe();
//     auto icms = inf.Get_det().Get_Item(0).Get_imposto().Get_ICMS();
//     QString sCst = icms.Get_ICMS00().Get_CST();

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace procNFe_v400 {

// NF-e namespace of the published national schema.
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

// Layout 4.00 writes every value as given, blank or not.
inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/nfe400/procNFe_v400.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Root functions. Get* bind the document element (creating it, with the namespace declared,
// in an empty document) and fail with "Interface not supported" when the document's element
// has another tag or namespace. New* create a new document of XML version "1.0" whose root the
// result owns.
TXMLTNfeProc GetNfeProc(TXMLDocument& doc);
TXMLOwnedRoot<TXMLTNfeProc> NewNfeProc();
TXMLTNFe GetNFe(TXMLDocument& doc);
TXMLOwnedRoot<TXMLTNFe> NewNFe();

} // namespace procNFe_v400
