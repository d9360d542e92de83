#pragma once
// NF-e summary (resNFe in the NF-e namespace), declared from the table resNFe_v100.def.
// A summary of an issuer with a CPF reads an empty CNPJ, and the other way round.

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace resNFe_v100 {

inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/distribuicao/resNFe_v100.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Binds the document element resNFe; fails with "Interface not supported" on a full NF-e or
// any other element.
TXMLResNFe GetResNFe(TXMLDocument& doc);

} // namespace resNFe_v100
