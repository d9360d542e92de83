/*
 * Expands the 4.00 table into the class code; each New function reuses its Get, so the root tag,
 * here NFe in capitals, is written in one place only.
 */
#include "fiscal/nfe400/procNFe_v400.h"

namespace procNFe_v400 {

#define XML_TABELA "fiscal/nfe400/procNFe_v400.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA

TXMLTNfeProc GetNfeProc(TXMLDocument& doc) { return TXMLTNfeProc(doc.GetDocBinding("nfeProc", TargetNamespace)); }

TXMLOwnedRoot<TXMLTNfeProc> NewNfeProc() { return XMLNovoDocumento(GetNfeProc); }

TXMLTNFe GetNFe(TXMLDocument& doc) { return TXMLTNFe(doc.GetDocBinding("NFe", TargetNamespace)); }

TXMLOwnedRoot<TXMLTNFe> NewNFe() { return XMLNovoDocumento(GetNFe); }

} // namespace procNFe_v400
