#pragma once
// NF-e layout 2.00 binding (procNFe_v200), through which layout-1.10 documents are read as
// well: one class per element type, declared from the table procNFe_v200.def (format in
// fiscal/xml/XMLBinding.h; node rules in fiscal/xml/XMLNode.h). The signature and protocol
// classes are those of layout 3.10.
//
// Reads return the text exactly as the document holds it. Setters skip blank values: a value
// that is empty after removing the characters up to U+0020 from both ends writes nothing (no
// element is created and an existing one keeps its text); any other value is written as given,
// untrimmed. Write always: infAdProd of det, IE of transporta, xTexto of obsCont, every
// attribute but versao of nfeProc and versao and Id of infNFe, and every setter of the
// signature and protocol classes.
//
//     auto nfe = procNFe_v200::NewNfeProc();
//     nfe->Set_versao("2.00");
//     auto ide = nfe->Get_NFe().Get_infNFe().Get_ide();
//     ide.Set_dEmi("2010-12-02");
//     ide.Set_hSaiEnt("");                 // leaves hSaiEnt out of the document

#include "fiscal/nfe310/procNFe_v310.h"
#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace procNFe_v200 {

// NF-e namespace of the published national schema (the same for every layout).
inline constexpr const char* TargetNamespace = procNFe_v400::TargetNamespace;

// Layout 2.00 skips blank texts and writes attributes as given (see the table's exceptions).
inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeIgnoraBranco;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/nfe200/procNFe_v200.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Root functions. Get* bind the document element (creating it, with the namespace declared,
// in an empty document) and fail with "Interface not supported" when the document's element
// has another tag or namespace. The bare document's root is "NFe". New* create a new document
// of XML version "1.0" whose root the result owns.
TXMLTNfeProc GetNfeProc(TXMLDocument& doc);
TXMLOwnedRoot<TXMLTNfeProc> NewNfeProc();
TXMLTNFe GetNFe(TXMLDocument& doc);
TXMLOwnedRoot<TXMLTNFe> NewNFe();

} // namespace procNFe_v200
