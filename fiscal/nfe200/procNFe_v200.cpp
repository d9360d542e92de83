/*
 * Expands the layout's class table and defines the functions that bind or create its two roots.
 */
#include "fiscal/nfe200/procNFe_v200.h"

namespace procNFe_v200 {

// The included file takes the table's path from this macro, so it must come first.
#define XML_TABELA "fiscal/nfe200/procNFe_v200.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA

TXMLTNfeProc GetNfeProc(TXMLDocument& doc) { return TXMLTNfeProc(doc.GetDocBinding("nfeProc", TargetNamespace)); }

TXMLOwnedRoot<TXMLTNfeProc> NewNfeProc() { return XMLNovoDocumento(GetNfeProc); }

TXMLTNFe GetNFe(TXMLDocument& doc) { return TXMLTNFe(doc.GetDocBinding("NFe", TargetNamespace)); }

TXMLOwnedRoot<TXMLTNFe> NewNFe() { return XMLNovoDocumento(GetNFe); }

} // namespace procNFe_v200
