#pragma once
// Steps of the layout 4.00 reader, one per group of the layout, run by LeXML400 in this order:
// protocol, ide, emit, dest, det, totals, IBS/CBS totals, transp, cobr, pag, infAdic, compra,
// places, the small groups.
// The groups every layout shares are read by the steps of LeitorNFeGrupos.h.

#include "fiscal/model/LeitorNFeGrupos.h"
#include "fiscal/nfe400/procNFe_v400.h"

namespace LeitorNFe400 {
using namespace procNFe_v400;
using namespace LeitorNFe;

void LeIde400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeDet400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeTotais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeIBSCBSTot400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeInfAdic400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeCompra400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
// detPag (with card) and vTroco.
void LePagamento400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
// autXML, infIntermed, obsFisco, exporta and infRespTec.
void LeGruposFinais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeLocais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);

// Parts of one item, in the order LeDet400 runs them.
void LeICMS400(const TXMLImposto& Imposto, TIcms& ICMS);
void LeTributos400(const TXMLDet& Det, TProduto& Produto);
void LeReforma400(const TXMLImposto& Imposto, TProduto& Produto);
} // namespace LeitorNFe400
