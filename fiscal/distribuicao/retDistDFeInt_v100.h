#pragma once
// Answer of the NF-e distribution service (retDistDFeInt in the NF-e namespace), declared from
// the table retDistDFeInt_v100.def (format in fiscal/xml/XMLBinding.h). Values are strings
// exactly as the document holds them: ultNSU, maxNSU and NSU keep their leading zeros.
//
//     TXMLDocument doc;
//     doc.LoadFromXML(sResposta);
//     auto ret = retDistDFeInt_v100::GetRetDistDFeInt(doc);  // throws on a CT-e answer
//     auto lote = ret.Get_loteDistDFeInt();
//     for (int i = 0; i < lote.Count(); ++i)
//       qDebug() << lote.Get_Item(i).Get_NSU() << lote.Get_Item(i).Get_schema() << lote.Get_Item(i).Text();

#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace retDistDFeInt_v100 {

// NF-e namespace of the published national schema.
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/nfe";

inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/distribuicao/retDistDFeInt_v100.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Binds the document element retDistDFeInt (created in an empty document); fails with
// "Interface not supported" when the element has another tag or namespace.
TXMLRetDistDFeInt GetRetDistDFeInt(TXMLDocument& doc);

} // namespace retDistDFeInt_v100
