/*
 * Expands the CT-e table through XMLTabelaClasses.h and binds the cteProc root of a given or new
 * document.
 */
#include "fiscal/cte300/procCTe_v300.h"

namespace procCTe_v300 {

#define XML_TABELA "fiscal/cte300/procCTe_v300.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA

TXMLCteProc GetCteProc(TXMLDocument& doc) { return TXMLCteProc(doc.GetDocBinding("cteProc", TargetNamespace)); }

TXMLOwnedRoot<TXMLCteProc> NewCteProc() { return XMLNovoDocumento(GetCteProc); }

} // namespace procCTe_v300
