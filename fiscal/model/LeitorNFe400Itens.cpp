// Layout 4.00 reader: the items (det) with their product group.
#include "fiscal/model/LeitorNFe400Passos.h"

namespace {
using namespace LeitorNFe400;

void LeCreditoPresumido(const TXMLProd& Prod, TProduto& Produto)
{
  const auto Creditos = Prod.Get_gCred();
  if (Creditos.Count() == 0)
    return;
  const auto Credito = Creditos.Get_Item(0);
  Produto.SetCCredPresumido(Credito.Get_cCredPresumido());
  Produto.SetPCredPresumido(LeDecimal(Credito.Val_pCredPresumido()));
  Produto.SetVCredPresumido(LeDecimal(Credito.Val_vCredPresumido()));
}

// Item texts that must not lose the item: an unreadable one is left empty (or 0).
void LeTextosItem(const TXMLDet& Det, TProduto& Produto)
{
  LeInfAdProd(Det, Produto);
  try {
    Produto.SetvItem(LeDecimal(Det.Val_vItem()));
  } catch (const EXMLDocError&) {
    Produto.SetvItem(0);
  }
}
} // namespace

namespace LeitorNFe400 {
void LeDet400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  LeItens(Inf, Nota, [](const TXMLDet& Det, const TXMLProd& Prod, TProduto& Produto) {
    LeCreditoPresumido(Prod, Produto);
    const auto Imposto = Det.Get_imposto();
    LeICMS400(Imposto, *Produto.Imposto()->ICMS());
    LeTributos400(Det, Produto);
    LeTextosItem(Det, Produto);
    LeReforma400(Imposto, Produto);
  });
}
} // namespace LeitorNFe400
