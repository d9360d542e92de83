/*
 * Expands the 3.10 table into the class code in this one translation unit; each New function
 * passes its Get to XMLNovoDocumento, so both use the same root tag.
 */
#include "fiscal/nfe310/procNFe_v310.h"

namespace procNFe_v310 {

#define XML_TABELA "fiscal/nfe310/procNFe_v310.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA

TXMLTNfeProc GetNfeProc(TXMLDocument& doc) { return TXMLTNfeProc(doc.GetDocBinding("nfeProc", TargetNamespace)); }

TXMLOwnedRoot<TXMLTNfeProc> NewNfeProc() { return XMLNovoDocumento(GetNfeProc); }

TXMLTNFe GetNFe(TXMLDocument& doc) { return TXMLTNFe(doc.GetDocBinding("nfe", TargetNamespace)); }

TXMLOwnedRoot<TXMLTNFe> NewNFe() { return XMLNovoDocumento(GetNFe); }

} // namespace procNFe_v310
