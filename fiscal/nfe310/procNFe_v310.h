#pragma once
// NF-e layout 3.10 binding (procNFe_v310): one class per element type of the published schema,
// declared from the table procNFe_v310.def (format in fiscal/xml/XMLBinding.h; node rules in
// fiscal/xml/XMLNode.h). The groups that layout 4.00 has unchanged are the 4.00 classes.
//
// Values are strings exactly as the document holds them, in both directions, and every setter
// writes what it is given, the empty string included. A read of an absent element or attribute
// returns "" and adds it, empty, to the document.
//
//     TXMLDocument doc;
//     doc.LoadFromXML(sTexto);
//     auto proc = procNFe_v310::GetNfeProc(doc);
//     QString sChave = proc.Get_protNFe().Get_infProt().Get_chNFe();
//     QString sCnpj = proc.Get_NFe().Get_infNFe().Get_emit().Get_CNPJ();

#include "fiscal/nfe400/procNFe_v400.h"
#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace procNFe_v310 {

// NF-e namespace of the published national schema (the same for every layout).
inline constexpr const char* TargetNamespace = procNFe_v400::TargetNamespace;

// Layout 3.10 writes every value as given, blank or not.
inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/nfe310/procNFe_v310.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Root functions. Get* bind the document element (creating it, with the namespace declared,
// in an empty document) and fail with "Interface not supported" when the document's element
// has another tag or namespace; the versao attribute is not looked at. The bare document's
// root is "nfe", in lower case. New* create a new document of XML version "1.0" whose root the
// result owns.
TXMLTNfeProc GetNfeProc(TXMLDocument& doc);
TXMLOwnedRoot<TXMLTNfeProc> NewNfeProc();
TXMLTNFe GetNFe(TXMLDocument& doc);
TXMLOwnedRoot<TXMLTNFe> NewNFe();

} // namespace procNFe_v310
