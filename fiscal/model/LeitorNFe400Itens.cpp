// Layout 4.00 reader: the items (det) with their product group.
#include "fiscal/model/ConversaoLeitor.h"
#include "fiscal/model/LeitorNFe400Passos.h"

namespace
{
using namespace LeitorNFe400;

void LeProduto(const TXMLProd& Prod, TProduto& Produto)
{
  Produto.SetcProd(Prod.Get_cProd());
  Produto.SetcEAN(Prod.Get_cEAN());
  Produto.SetxProd(Prod.Get_xProd());
  Produto.SetNCM(Prod.Get_NCM());
  Produto.SetCEST(Prod.Get_CEST());
  Produto.SetEXTIPI(Prod.Get_EXTIPI());
  Produto.SetCFOP(Prod.Get_CFOP());
  Produto.SetuCom(Prod.Get_uCom());
  Produto.SetqCom(LeNumero(Prod.Get_qCom()));
  Produto.SetvUnCom(LeNumero(Prod.Get_vUnCom()));
  Produto.SetvProd(LeNumero(Prod.Get_vProd()));
  Produto.SetcEANTrib(Prod.Get_cEANTrib());
  Produto.SetuTrib(Prod.Get_uTrib());
  Produto.SetqTrib(LeNumero(Prod.Get_qTrib()));
  Produto.SetvUnTrib(LeNumero(Prod.Get_vUnTrib()));
  Produto.SetvFrete(LeNumero(Prod.Get_vFrete()));
  Produto.SetvSeg(LeNumero(Prod.Get_vSeg()));
  Produto.SetvDesc(LeNumero(Prod.Get_vDesc()));
  Produto.SetvOutro(LeNumero(Prod.Get_vOutro()));
  Produto.SetindTot(LeInteiro(Prod.Get_indTot(), 1));
  Produto.SetindBemMovelUsado(Prod.Get_indBemMovelUsado());
  Produto.SetxPed(Prod.Get_xPed());
  Produto.SetnItemPed(Prod.Get_nItemPed());
}

// The first import declaration and its first addition; a declaration without any addition
// makes the document fail.
void LeDeclaracaoImportacao(const TXMLProd& Prod, TDI& DI)
{
  const auto Declaracoes = Prod.Get_DI();
  if (Declaracoes.Count() == 0)
    return;
  const auto Declaracao = Declaracoes.Get_Item(0);
  DI.SetnDI(Declaracao.Get_nDI());
  DI.SetdDI(LeData(Declaracao.Get_dDI()));
  DI.SetxLocDesemb(Declaracao.Get_xLocDesemb());
  DI.SetUFDesemb(Declaracao.Get_UFDesemb());
  DI.SetdDesemb(LeData(Declaracao.Get_dDesemb()));
  DI.SetcExportador(Declaracao.Get_cExportador());
  const auto Adicao = Declaracao.Get_adi().Get_Item(0);
  DI.SetnAdicao(LeInteiro(Adicao.Get_nAdicao()));
  DI.SetnSeqAdic(LeInteiro(Adicao.Get_nSeqAdic()));
  DI.SetcFabricante(Adicao.Get_cFabricante());
  DI.SetvDescDI(LeNumero(Adicao.Get_vDescDI()));
}

void LeCreditoPresumido(const TXMLProd& Prod, TProduto& Produto)
{
  const auto Creditos = Prod.Get_gCred();
  if (Creditos.Count() == 0)
    return;
  const auto Credito = Creditos.Get_Item(0);
  Produto.SetCCredPresumido(Credito.Get_cCredPresumido());
  Produto.SetPCredPresumido(LeNumero(Credito.Get_pCredPresumido()));
  Produto.SetVCredPresumido(LeNumero(Credito.Get_vCredPresumido()));
}

TTipoOperacaoVeic TipoOperacao(int nCodigo, TTipoOperacaoVeic Atual)
{
  switch (nCodigo)
  {
  case 0: return toOutros;
  case 1: return toVendaConcessionaria;
  case 2: return toFaturamentoDireto;
  case 3: return toVendaDireta;
  default: return Atual;
  }
}

void LeVeiculo(const TXMLProd& Prod, TVeiculos& Veiculo)
{
  // An item that is no vehicle reads as an empty group: operation "other", nothing else.
  const auto VeicProd = Grupo<TXMLVeicProd>(Prod, "veicProd");
  if (!VeicProd)
  {
    Veiculo.SettpOp(TipoOperacao(0, Veiculo.tpOp()));
    return;
  }
  Veiculo.SettpOp(TipoOperacao(LeInteiro(VeicProd->Get_tpOp()), Veiculo.tpOp()));
  Veiculo.Setchassi(VeicProd->Get_chassi());
  Veiculo.SetcCor(VeicProd->Get_cCor());
  Veiculo.SetxCor(VeicProd->Get_xCor());
  Veiculo.Setpot(VeicProd->Get_pot());
  Veiculo.SetCM3(VeicProd->Get_cilin());
  Veiculo.SetpesoL(VeicProd->Get_pesoL());
  Veiculo.SetpesoB(VeicProd->Get_pesoB());
  Veiculo.SetnSerie(VeicProd->Get_nSerie());
  Veiculo.SettpComb(VeicProd->Get_tpComb());
  Veiculo.SetnMotor(VeicProd->Get_nMotor());
  Veiculo.SetCMKG(VeicProd->Get_CMT());
  Veiculo.Setdist(VeicProd->Get_dist());
  Veiculo.SetanoMod(LeInteiro(VeicProd->Get_anoMod()));
  Veiculo.SetanoFab(LeInteiro(VeicProd->Get_anoFab()));
  Veiculo.SettpPint(VeicProd->Get_tpPint());
  Veiculo.SettpVeic(LeInteiro(VeicProd->Get_tpVeic()));
  Veiculo.SetespVeic(LeInteiro(VeicProd->Get_espVeic()));
  Veiculo.SetVIN(VeicProd->Get_VIN());
  Veiculo.SetcondVeic(LeInteiro(VeicProd->Get_condVeic()));
  Veiculo.SetcMod(VeicProd->Get_cMod());
  Veiculo.SetcCorDENATRAN(VeicProd->Get_cCorDENATRAN());
  Veiculo.Setlota(LeInteiro(VeicProd->Get_lota()));
  Veiculo.SettpRest(LeInteiro(VeicProd->Get_tpRest()));
}

// Item texts that must not lose the item: an unreadable one is left empty (or 0).
void LeTextosItem(const TXMLDet& Det, TProduto& Produto)
{
  try
  {
    Produto.SetinfAdProd(Det.Get_infAdProd());
  }
  catch (const EXMLDocError&)
  {
    Produto.SetinfAdProd(QString());
  }
  try
  {
    Produto.SetvItem(LeNumero(Det.Get_vItem()));
  }
  catch (const EXMLDocError&)
  {
    Produto.SetvItem(0);
  }
}
} // namespace

namespace LeitorNFe400
{
void LeDet400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  for (const auto Det : Inf.Get_det())
  {
    const auto Prod = Det.Get_prod();
    // An item without a product code is left out; the others keep their position in nItem.
    if (XMLEhBranco(Prod.Get_cProd()))
      continue;
    auto Produto = std::make_unique<TProduto>();
    Produto->SetnItem(LeInteiro(Det.Get_nItem()));
    LeProduto(Prod, *Produto);
    LeDeclaracaoImportacao(Prod, *Produto->DI());
    LeCreditoPresumido(Prod, *Produto);
    Produto->SetnFCI(Prod.Get_nFCI());
    LeVeiculo(Prod, *Produto->veicProd());
    if (const auto Comb = Grupo<TXMLComb>(Prod, "comb"))
    {
      const QString sCProdANP = Comb->Get_cProdANP();
      if (!sCProdANP.isEmpty())
        Produto->SetcProdANP(sCProdANP);
    }
    const auto Imposto = Det.Get_imposto();
    LeICMS400(Imposto, *Produto->Imposto()->ICMS());
    LeTributos400(Det, *Produto);
    LeTextosItem(Det, *Produto);
    LeReforma400(Imposto, *Produto);
    Nota.Produtos()->Add(std::move(Produto));
  }
}
} // namespace LeitorNFe400
