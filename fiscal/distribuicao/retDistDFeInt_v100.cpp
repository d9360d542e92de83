/*
 * Expands the answer's table through XMLTabelaClasses.h and binds a document's root by both tag
 * and namespace.
 */
#include "fiscal/distribuicao/retDistDFeInt_v100.h"

namespace retDistDFeInt_v100 {

#define XML_TABELA "fiscal/distribuicao/retDistDFeInt_v100.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA

TXMLRetDistDFeInt GetRetDistDFeInt(TXMLDocument& doc)
{
  return TXMLRetDistDFeInt(doc.GetDocBinding("retDistDFeInt", TargetNamespace));
}

} // namespace retDistDFeInt_v100
