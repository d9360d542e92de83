#pragma once
// Answer of the CT-e distribution service (retDistDFeInt in the CT-e namespace). The classes
// are those of the NF-e answer, declared again from the same table as types of their own;
// only the namespace of the root function differs.

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace retDistCTeInt_v100 {

// CT-e namespace of the published national schema.
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/cte";

inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/distribuicao/retDistDFeInt_v100.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Binds the document element retDistDFeInt of the CT-e namespace; fails with "Interface not
// supported" on an NF-e answer or any other element.
TXMLRetDistDFeInt GetRetDistDFeInt(TXMLDocument& doc);

} // namespace retDistCTeInt_v100
