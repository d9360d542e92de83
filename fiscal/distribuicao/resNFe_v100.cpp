/*
 * Expands the summary table through XMLTabelaClasses.h and binds a document's resNFe root in
 * TargetNamespace.
 */
#include "fiscal/distribuicao/resNFe_v100.h"

namespace resNFe_v100 {

#define XML_TABELA "fiscal/distribuicao/resNFe_v100.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA

TXMLResNFe GetResNFe(TXMLDocument& doc) { return TXMLResNFe(doc.GetDocBinding("resNFe", TargetNamespace)); }

} // namespace resNFe_v100
