// Layout 4.00 reader: the taxes of one item (ICMS, IPI, import tax, PIS, COFINS, ISSQN, returned
// tax and the consumption-tax reform groups).
#include "fiscal/model/LeitorNFe400Passos.h"

#include <cmath>

namespace {
using namespace LeitorNFe400;

// ICMS-ST with its FCP.
template <class G>
void LeST(const G& Grupo, TIcms& ICMS)
{
  LeValoresST(Grupo, ICMS);
  ICMS.SetvBCFCPST(LeNumero(Grupo.Get_vBCFCPST()));
  ICMS.SetpFCPST(LeNumero(Grupo.Get_pFCPST()));
  ICMS.SetvFCPST(LeNumero(Grupo.Get_vFCPST()));
}

// gRed and gDif of one sphere of IBS/CBS into the fields of that sphere.
template <class TEsfera>
void LeReducaoEDiferimento(const TEsfera& Esfera, TRed& Red, void (TRed::*SetRedAliq)(double),
                           void (TRed::*SetAliqEfet)(double), TDif& Dif, void (TDif::*SetPDif)(double),
                           void (TDif::*SetVDif)(double))
{
  const auto Reducao = Esfera.Get_gRed();
  (Red.*SetRedAliq)(LeNumero(Reducao.Get_pRedAliq()));
  (Red.*SetAliqEfet)(LeNumero(Reducao.Get_pAliqEfet()));
  const auto Diferimento = Esfera.Get_gDif();
  (Dif.*SetPDif)(LeNumero(Diferimento.Get_pDif()));
  (Dif.*SetVDif)(LeNumero(Diferimento.Get_vDif()));
}
} // namespace

namespace LeitorNFe400 {
void LeICMS400(const TXMLImposto& Imposto, TIcms& ICMS)
{
  const auto Origem = Grupo<TXMLICMS>(Imposto, "ICMS");
  if (!Origem)
    return;
  // The groups are examined in this order; a later one overwrites what an earlier one wrote.
  if (const auto G = GrupoCST<TXMLICMS00>(*Origem, "ICMS00")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpFCP(LeNumero(G->Get_pFCP()));
    ICMS.SetvFCP(LeNumero(G->Get_vFCP()));
  }
  if (const auto G = GrupoCST<TXMLICMS10>(*Origem, "ICMS10")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    LeProprio(*G, ICMS);
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    ICMS.SetvBCFCP(LeNumero(G->Get_vBCFCP()));
    ICMS.SetpFCP(LeNumero(G->Get_pFCP()));
    ICMS.SetvFCP(LeNumero(G->Get_vFCP()));
  }
  if (const auto G = GrupoCST<TXMLICMSPart>(*Origem, "ICMSPart")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpRedBC(LeNumero(G->Get_pRedBC()));
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    ICMS.SetpBCOp(LeNumero(G->Get_pBCOp()));
    ICMS.SetUFST(G->Get_UFST());
  }
  if (const auto G = GrupoCST<TXMLICMS20>(*Origem, "ICMS20")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    ICMS.SetpFCP(LeNumero(G->Get_pFCP()));
    ICMS.SetvFCP(LeNumero(G->Get_vFCP()));
    LeDesoneracao(*G, ICMS, false);
  }
  if (const auto G = GrupoCST<TXMLICMS30>(*Origem, "ICMS30")) {
    LeCabecalho(*G, ICMS);
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    LeDesoneracao(*G, ICMS, false);
  }
  if (const auto G = GrupoCST<TXMLICMS40>(*Origem, "ICMS40")) {
    LeCabecalho(*G, ICMS);
    LeDesoneracao(*G, ICMS, true);
  }
  if (const auto G = GrupoCST<TXMLICMS51>(*Origem, "ICMS51")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    ICMS.SetpDif(LeNumero(G->Get_pDif()));
    ICMS.SetvICMSDif(LeNumero(G->Get_vICMSDif()));
  }
  if (const auto G = GrupoCST<TXMLICMS60>(*Origem, "ICMS60")) {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
    ICMS.SetpST(LeNumero(G->Get_pST()));
    ICMS.SetpRedBCEfet(LeNumero(G->Get_pRedBCEfet()));
    ICMS.SetvBCEfet(LeNumero(G->Get_vBCEfet()));
    ICMS.SetpICMSEfet(LeNumero(G->Get_pICMSEfet()));
    ICMS.SetvICMSEfet(LeNumero(G->Get_vICMSEfet()));
    ICMS.SetvICMSSubstituto(LeNumero(G->Get_vICMSSubstituto()));
  }
  if (const auto G = GrupoCST<TXMLICMS70>(*Origem, "ICMS70")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta);
    LeST(*G, ICMS);
    LeDesoneracao(*G, ICMS, false);
  }
  if (const auto G = GrupoCST<TXMLICMS90>(*Origem, "ICMS90")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta);
    LeST(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN101>(*Origem, "ICMSSN101")) {
    LeCabecalhoSN(*G, ICMS);
    LeCreditoSN(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN102>(*Origem, "ICMSSN102"))
    LeCabecalhoSN(*G, ICMS);
  // In the Simples Nacional groups with ST the ST basis is kept in modBC, by map A.
  if (const auto G = GrupoCSOSN<TXMLICMSSN201>(*Origem, "ICMSSN201")) {
    LeCabecalhoSN(*G, ICMS);
    LeST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBCST()));
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN202>(*Origem, "ICMSSN202")) {
    LeCabecalhoSN(*G, ICMS);
    LeST(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBCST()));
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN500>(*Origem, "ICMSSN500")) {
    LeCabecalhoSN(*G, ICMS);
    LeRetido(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN900>(*Origem, "ICMSSN900")) {
    LeCabecalhoSN(*G, ICMS);
    LeProprio(*G, ICMS);
    LeST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBCST()));
  }
  if (const auto G = GrupoCST<TXMLICMSST>(*Origem, "ICMSST")) {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
    ICMS.SetpST(LeNumero(G->Get_pST()));
  }
}

void LeTributos400(const TXMLDet& Det, TProduto& Produto)
{
  const auto Imposto = Det.Get_imposto();
  TImposto* Destino = Produto.Imposto();

  if (const auto II = Grupo<TXMLII>(Imposto, "II")) {
    Destino->II()->SetvII(LeNumero(II->Get_vII()));
    Destino->II()->SetvDespAdu(LeNumero(II->Get_vDespAdu()));
  }

  LeIPI(Imposto, *Destino->IPI());
  LePisCofins(Imposto, *Destino);
  LeISSQN(Imposto, *Destino->ISSQN());

  if (const auto Devol = Grupo<TXMLImpostoDevol>(Det, "impostoDevol")) {
    Produto.ImpostoDevolvido()->SetpDevol(LeNumero(Devol->Get_pDevol()));
    Produto.ImpostoDevolvido()->SetvIPIDevol(LeNumero(Devol->Get_IPI().Get_vIPIDevol()));
  }
}

void LeReforma400(const TXMLImposto& Imposto, TProduto& Produto)
{
  TImposto* Destino = Produto.Imposto();
  TIS* ISel = Destino->ISel();
  const auto IS = Grupo<TXMLTIS>(Imposto, "IS");
  if (IS && !IS->Get_cClassTribIS().isEmpty()) {
    ISel->SetCSTIS(IS->Get_CSTIS());
    ISel->SetCClassTribIS(IS->Get_cClassTribIS());
    ISel->SetvBCIS(LeNumero(IS->Get_vBCIS()));
    ISel->SetpIS(LeNumero(IS->Get_pIS()));
    ISel->SetuTrib(IS->Get_uTrib());
    ISel->SetqTrib(LeNumero(IS->Get_qTrib()));
    ISel->SetvIS(LeNumero(IS->Get_vIS()));
  }

  const auto IBSCBS = GrupoCST<TXMLTTribNFe>(Imposto, "IBSCBS");
  if (!IBSCBS)
    return;
  const auto GIBSCBS = IBSCBS->Get_gIBSCBS();
  Destino->IBSCBS()->SetvBC(LeNumero(GIBSCBS.Get_vBC()));
  Destino->IBSCBS()->SetvIBS(LeNumero(GIBSCBS.Get_vIBS()));

  TTribNFe* TribNFe = Destino->TribNFe();
  TribNFe->SetCST(IBSCBS->Get_CST());
  TribNFe->SetcClassTrib(IBSCBS->Get_cClassTrib());
  TribNFe->SetIndDoacao(IBSCBS->Get_indDoacao());
  TribNFe->SetvIBS(LeNumero(GIBSCBS.Get_vIBS()));
  // Without a basis the whole item value is exempt.
  TribNFe->SetvIsento(std::fabs(Destino->IBSCBS()->vBC()) <= 0.001 ? Produto.vProd() : 0.0);

  // Each sphere fills, in its own TRed and TDif, the fields named after it.
  TIBSCBS* Grupos = TribNFe->GIBSCBS();
  if (const auto CBS = Grupo<TXMLGCBS>(GIBSCBS, "gCBS")) {
    Grupos->CBS()->SetpCBS(LeNumero(CBS->Get_pCBS()));
    Grupos->CBS()->SetvCBS(LeNumero(CBS->Get_vCBS()));
    LeReducaoEDiferimento(*CBS, *Grupos->CBS()->Red(), &TRed::SetPRedAliqCBS, &TRed::SetPAliqEfetCBS,
                          *Grupos->CBS()->Dif(), &TDif::SetPDifCBS, &TDif::SetVDifCBS);
  }
  if (const auto UF = Grupo<TXMLGIBSUF>(GIBSCBS, "gIBSUF")) {
    Grupos->IBSUF()->SetpIBSUF(LeNumero(UF->Get_pIBSUF()));
    Grupos->IBSUF()->SetvIBSUF(LeNumero(UF->Get_vIBSUF()));
    LeReducaoEDiferimento(*UF, *Grupos->IBSUF()->Red(), &TRed::SetpRedAliqUF, &TRed::SetpAliqEfetUF,
                          *Grupos->IBSUF()->Dif(), &TDif::SetPDifIBSUF, &TDif::SetVDifIBSUF);
  }
  if (const auto Mun = Grupo<TXMLGIBSMun>(GIBSCBS, "gIBSMun")) {
    Grupos->IBSMun()->SetpIBSMun(LeNumero(Mun->Get_pIBSMun()));
    Grupos->IBSMun()->SetvIBSMun(LeNumero(Mun->Get_vIBSMun()));
    LeReducaoEDiferimento(*Mun, *Grupos->IBSMun()->Red(), &TRed::SetpRedAliqMun, &TRed::SetpAliqEfetMun,
                          *Grupos->IBSMun()->Dif(), &TDif::SetpDifIBSMun, &TDif::SetvDifIBSMun);
  }

  // The selective tax again, whatever its classification holds (without uTrib and qTrib).
  if (IS) {
    ISel->SetCSTIS(IS->Get_CSTIS());
    ISel->SetCClassTribIS(IS->Get_cClassTribIS());
    ISel->SetvBCIS(LeNumero(IS->Get_vBCIS()));
    ISel->SetpIS(LeNumero(IS->Get_pIS()));
    ISel->SetvIS(LeNumero(IS->Get_vIS()));
  }

  if (const auto Regular = Grupo<TXMLTTribRegular>(GIBSCBS, "gTribRegular")) {
    TTribRegular* Trib = Destino->TribRegular();
    Trib->SetCSTReg(Regular->Get_CSTReg());
    Trib->SetcClassTribReg(Regular->Get_cClassTribReg());
    Trib->SetpAliqEfetRegIBSUF(LeNumero(Regular->Get_pAliqEfetRegIBSUF()));
    Trib->SetvTribRegIBSUF(LeNumero(Regular->Get_vTribRegIBSUF()));
    Trib->SetpAliqEfetRegIBSMun(LeNumero(Regular->Get_pAliqEfetRegIBSMun()));
    Trib->SetvTribRegIBSMun(LeNumero(Regular->Get_vTribRegIBSMun()));
    Trib->SetpAliqEfetRegCBS(LeNumero(Regular->Get_pAliqEfetRegCBS()));
    Trib->SetvTribRegCBS(LeNumero(Regular->Get_vTribRegCBS()));
  }
  if (const auto CompraGov = Grupo<TXMLTTribCompraGov>(GIBSCBS, "gTribCompraGov")) {
    TTribCompraGov* Trib = Destino->TribCompraGov();
    Trib->SetpAliqIBSUF(LeNumero(CompraGov->Get_pAliqIBSUF()));
    Trib->SetvTribIBSUF(LeNumero(CompraGov->Get_vTribIBSUF()));
    Trib->SetpAliqIBSMun(LeNumero(CompraGov->Get_pAliqIBSMun()));
    Trib->SetvTribIBSMun(LeNumero(CompraGov->Get_vTribIBSMun()));
    Trib->SetpAliqCBS(LeNumero(CompraGov->Get_pAliqCBS()));
    Trib->SetvTribCBS(LeNumero(CompraGov->Get_vTribCBS()));
  }
}
} // namespace LeitorNFe400
