#pragma once
// Steps of the layout 4.00 reader, one per group of the layout, run by LeXML400 in this order:
// protocol, ide, emit, dest, det, totals, IBS/CBS totals, transp, cobr, infAdic, compra, places.
// Values are converted as the layout writes them (ConversaoLeitor.h); a step throws only what
// the binding throws for a malformed document (EXMLDocError).

#include "fiscal/model/NotaFiscalEletronica.h"
#include "fiscal/nfe400/procNFe_v400.h"

#include <optional>

namespace LeitorNFe400
{
using namespace procNFe_v400;

// The child group of that tag when the document has it, without adding it when it has not.
template <class TGrupo>
std::optional<TGrupo> Grupo(const TXMLNode& Pai, const char* sTag)
{
  const TXMLNode No = Pai.FindChild(sTag);
  if (No.IsNull())
    return std::nullopt;
  return TGrupo(No);
}

void LeProtNFe400(const TXMLTNfeProc& Proc, TNotaFiscalEletronica& Nota);
void LeIde400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeEmit400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeDest400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeDet400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeTotais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeIBSCBSTot400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeTransp400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeCobr400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeInfAdic400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeCompra400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);
void LeLocais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota);

// Parts of one item, in the order LeDet400 runs them.
void LeICMS400(const TXMLImposto& Imposto, TIcms& ICMS);
void LeTributos400(const TXMLDet& Det, TProduto& Produto);
void LeReforma400(const TXMLImposto& Imposto, TProduto& Produto);
} // namespace LeitorNFe400
