#pragma once
// CT-e layout 3.00 binding (procCTe_v300): one class per element type of the published schema,
// declared from the table procCTe_v300.def (format in fiscal/xml/XMLBinding.h; node rules in
// fiscal/xml/XMLNode.h). Everything lives in the CT-e namespace of the root.
//
// Values are strings exactly as the document holds them, in both directions. Alternatives of
// the schema (toma3 and toma4, CNPJ and CPF, infCTeNorm/infCteComp/infCteAnu, the ICMS
// situations) are bound side by side; reading an absent one returns "" and adds it, empty, to
// the document.
//
//     TXMLDocument doc;
//     doc.LoadFromXML(sTexto);
//     auto inf = procCTe_v300::GetCteProc(doc).Get_CTe().Get_infCte();
//     QString sChave = inf.Get_Id();                          // "CTe" + 44 digits
//     QString sTomador = inf.Get_ide().Get_toma3().Get_toma(); // "0" .. "3"
//     QString sValor = inf.Get_vPrest().Get_vTPrest();

#include "fiscal/nfe400/procNFe_v400.h"
#include "fiscal/xml/XMLBinding.h"
#include "fiscal/xml/XMLDocument.h"

namespace procCTe_v300 {

// CT-e namespace of the published national schema.
inline constexpr const char* TargetNamespace = "http://www.portalfiscal.inf.br/cte";

inline constexpr TXMLEscrita EscritaTexto = TXMLEscrita::xeSempre;
inline constexpr TXMLEscrita EscritaAtributo = TXMLEscrita::xeSempre;

#define XML_TABELA "fiscal/cte300/procCTe_v300.def"
#include "fiscal/xml/XMLTabela.h"
#undef XML_TABELA

// Binds the document element cteProc (created, with the namespace declared, in an empty
// document); fails with "Interface not supported" on a bare CTe, an event or an NF-e.
TXMLCteProc GetCteProc(TXMLDocument& doc);
// A new document whose root cteProc the result owns.
TXMLOwnedRoot<TXMLCteProc> NewCteProc();

} // namespace procCTe_v300
