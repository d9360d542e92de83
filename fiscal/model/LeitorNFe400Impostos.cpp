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
  // The basis kind and margin are not covered here; callers set them through LeMargemST or
  // ModBCST.
  LeValoresST(Grupo, ICMS);
  ICMS.SetvBCFCPST(LeDecimal(Grupo.Val_vBCFCPST()));
  ICMS.SetpFCPST(LeDecimal(Grupo.Val_pFCPST()));
  ICMS.SetvFCPST(LeDecimal(Grupo.Val_vFCPST()));
}

// gRed and gDif of one sphere of IBS/CBS into the fields of that sphere.
template <class TEsfera>
void LeReducaoEDiferimento(const TEsfera& Esfera, TRed& Red, void (TRed::*SetRedAliq)(double),
                           void (TRed::*SetAliqEfet)(double), TDif& Dif, void (TDif::*SetPDif)(double),
                           void (TDif::*SetVDif)(double))
{
  // The setters arrive as member pointers because TRed and TDif have separate fields for CBS,
  // state and municipality, while the XML uses the same tag names in all three. Neither group is
  // tested for presence, so the setters run even when gRed or gDif is absent.
  const auto Reducao = Esfera.Get_gRed();
  (Red.*SetRedAliq)(LeDecimal(Reducao.Val_pRedAliq()));
  (Red.*SetAliqEfet)(LeDecimal(Reducao.Val_pAliqEfet()));
  const auto Diferimento = Esfera.Get_gDif();
  (Dif.*SetPDif)(LeDecimal(Diferimento.Val_pDif()));
  (Dif.*SetVDif)(LeDecimal(Diferimento.Val_vDif()));
}
} // namespace

namespace LeitorNFe400 {
// Fills one TIcms from whichever group under ICMS has a code that is not blank. Nothing is cleared
// between groups, so a field that no matching group sets keeps the value it had before the call.
// The helpers are templates over the group class, and each block adds by hand the fields that its
// group has beyond them.
void LeICMS400(const TXMLImposto& Imposto, TIcms& ICMS)
{
  const auto Origem = Grupo<TXMLICMS>(Imposto, "ICMS");
  if (!Origem)
    return;
  // The groups are examined in this order; a later one overwrites what an earlier one wrote.
  if (const auto G = GrupoCST<TXMLICMS00>(*Origem, "ICMS00")) {
    LeCabecalho(*G, ICMS);
    // The basis kind is set apart because LeProprio reads just the basis, rate and value. Blocks
    // that call LeProprioReduzido instead get modBC and pRedBC from it.
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpFCP(LeDecimal(G->Val_pFCP()));
    ICMS.SetvFCP(LeDecimal(G->Val_vFCP()));
  }
  if (const auto G = GrupoCST<TXMLICMS10>(*Origem, "ICMS10")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    LeProprio(*G, ICMS);
    // The last argument is the basis kind taken when modBCST is not a single digit from "0" to
    // "6". For a code "7" this group stores msValorOperacao, while ICMS70 and ICMS90 store
    // msPauta; a code "5" gives msPauta in all of them.
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    ICMS.SetvBCFCP(LeDecimal(G->Val_vBCFCP()));
    ICMS.SetpFCP(LeDecimal(G->Val_pFCP()));
    ICMS.SetvFCP(LeDecimal(G->Val_vFCP()));
  }
  if (const auto G = GrupoCST<TXMLICMSPart>(*Origem, "ICMSPart")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpRedBC(LeDecimal(G->Val_pRedBC()));
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    ICMS.SetpBCOp(LeDecimal(G->Val_pBCOp()));
    ICMS.SetUFST(G->Get_UFST());
  }
  if (const auto G = GrupoCST<TXMLICMS20>(*Origem, "ICMS20")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    ICMS.SetpFCP(LeDecimal(G->Val_pFCP()));
    ICMS.SetvFCP(LeDecimal(G->Val_vFCP()));
    // With false, a relief of zero leaves vICMSDeson and motDesICMS as they were. Only a positive
    // value is stored, together with its reason.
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
    // True makes this group write 0 to vICMSDeson when it brings no relief, instead of keeping an
    // earlier value.
    LeDesoneracao(*G, ICMS, true);
  }
  if (const auto G = GrupoCST<TXMLICMS51>(*Origem, "ICMS51")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    ICMS.SetpDif(LeDecimal(G->Val_pDif()));
    ICMS.SetvICMSDif(LeDecimal(G->Val_vICMSDif()));
  }
  if (const auto G = GrupoCST<TXMLICMS60>(*Origem, "ICMS60")) {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
    ICMS.SetpST(LeDecimal(G->Val_pST()));
    ICMS.SetpRedBCEfet(LeDecimal(G->Val_pRedBCEfet()));
    ICMS.SetvBCEfet(LeDecimal(G->Val_vBCEfet()));
    ICMS.SetpICMSEfet(LeDecimal(G->Val_pICMSEfet()));
    ICMS.SetvICMSEfet(LeDecimal(G->Val_vICMSEfet()));
    ICMS.SetvICMSSubstituto(LeDecimal(G->Val_vICMSSubstituto()));
  }
  if (const auto G = GrupoCST<TXMLICMS70>(*Origem, "ICMS70")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    // The fallback differs from ICMS10, ICMSPart and ICMS30: a missing or unknown modBCST becomes
    // msPauta here.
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
    // The Simples Nacional header stores the CSOSN in the same CST field that the other groups
    // use, so later code tells the two regimes apart by the code itself.
    LeCabecalhoSN(*G, ICMS);
    LeCreditoSN(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN102>(*Origem, "ICMSSN102"))
    LeCabecalhoSN(*G, ICMS);
  // In the Simples Nacional groups with ST each basis goes to its own property, the ST basis
  // by the codes of the other ST groups.
  if (const auto G = GrupoCSOSN<TXMLICMSSN201>(*Origem, "ICMSSN201")) {
    LeCabecalhoSN(*G, ICMS);
    LeST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    // LeST brings amounts and rates but no basis kind, so the kind is converted here, with
    // msValorOperacao for a code outside "0" to "6".
    ICMS.SetmodBCST(ModBCST(G->Val_modBCST(), msValorOperacao));
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN202>(*Origem, "ICMSSN202")) {
    LeCabecalhoSN(*G, ICMS);
    LeST(*G, ICMS);
    ICMS.SetmodBCST(ModBCST(G->Val_modBCST(), msValorOperacao));
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN500>(*Origem, "ICMSSN500")) {
    LeCabecalhoSN(*G, ICMS);
    // Amounts withheld earlier go to the vBCSTRet and vICMSSTRet fields, apart from the vBCST and
    // vICMSST that LeST fills.
    LeRetido(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN900>(*Origem, "ICMSSN900")) {
    LeCabecalhoSN(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    LeProprio(*G, ICMS);
    LeST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBCST(ModBCST(G->Val_modBCST(), msValorOperacao));
  }
  // This group is identified by a CST, so it goes through GrupoCST although it is examined after
  // the CSOSN groups.
  if (const auto G = GrupoCST<TXMLICMSST>(*Origem, "ICMSST")) {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
    ICMS.SetpST(LeDecimal(G->Val_pST()));
  }
}

// Takes the whole det rather than its imposto because impostoDevol stands beside imposto, not
// inside it. The ICMS and the reform groups are left to LeICMS400 and LeReforma400, which LeDet400
// calls before and after this step.
void LeTributos400(const TXMLDet& Det, TProduto& Produto)
{
  const auto Imposto = Det.Get_imposto();
  TImposto* Destino = Produto.Imposto();

  if (const auto II = Grupo<TXMLII>(Imposto, "II")) {
    Destino->II()->SetvII(LeDecimal(II->Val_vII()));
    Destino->II()->SetvDespAdu(LeDecimal(II->Val_vDespAdu()));
  }

  LeIPI(Imposto, *Destino->IPI());
  LePisCofins(Imposto, *Destino);
  LeISSQN(Imposto, *Destino->ISSQN());
  LeICMSUFDest(Imposto, *Destino->ICMSUFDest());

  if (const auto Devol = Grupo<TXMLImpostoDevol>(Det, "impostoDevol")) {
    Produto.ImpostoDevolvido()->SetpDevol(LeDecimal(Devol->Val_pDevol()));
    // The returned IPI value sits one level deeper than its percentage, inside an IPI element of
    // its own.
    Produto.ImpostoDevolvido()->SetvIPIDevol(LeDecimal(Devol->Get_IPI().Val_vIPIDevol()));
  }
}

// Reads the selective tax and then the IBS/CBS groups of one item. It must run after LeProduto,
// since the exempt value is taken from the product's vProd. Everything after the IBSCBS test
// depends on that group having a CST that is not blank.
void LeReforma400(const TXMLImposto& Imposto, TProduto& Produto)
{
  TImposto* Destino = Produto.Imposto();
  TIS* ISel = Destino->ISel();
  const auto IS = Grupo<TXMLTIS>(Imposto, "IS");
  // This first reading needs a classification. An IS group without one is stored only if the item
  // also has a usable IBSCBS group, through the second reading further down; without IBSCBS the
  // function returns before reaching it.
  if (IS && !IS->Get_cClassTribIS().isEmpty()) {
    ISel->SetCSTIS(IS->Get_CSTIS());
    ISel->SetCClassTribIS(IS->Get_cClassTribIS());
    ISel->SetvBCIS(LeDecimal(IS->Val_vBCIS()));
    ISel->SetpIS(LeDecimal(IS->Val_pIS()));
    ISel->SetuTrib(IS->Get_uTrib());
    ISel->SetqTrib(LeDecimal(IS->Val_qTrib()));
    ISel->SetvIS(LeDecimal(IS->Val_vIS()));
  }

  const auto IBSCBS = GrupoCST<TXMLTTribNFe>(Imposto, "IBSCBS");
  if (!IBSCBS)
    return;
  const auto GIBSCBS = IBSCBS->Get_gIBSCBS();
  // The item's one TIBSCBS, where the writer takes the gIBSCBS values from.
  TIBSCBS* Grupos = Destino->IBSCBS();
  // The basis must be stored before the exempt value is worked out, because that test reads it
  // back from Grupos. With vBC 0 and vProd 150.00, vIsento becomes 150.00; with vBC 0.01, which is
  // above the 0.001 tolerance, it becomes 0.
  Grupos->SetvBC(LeDecimal(GIBSCBS.Val_vBC()));
  Grupos->SetvIBS(LeDecimal(GIBSCBS.Val_vIBS()));

  TTribNFe* TribNFe = Destino->TribNFe();
  TribNFe->SetCST(IBSCBS->Get_CST());
  TribNFe->SetcClassTrib(IBSCBS->Get_cClassTrib());
  TribNFe->SetIndDoacao(IBSCBS->Get_indDoacao());
  // The same vIBS is kept in both TIBSCBS and TTribNFe, so a change to how it is read has to be
  // made in both places.
  TribNFe->SetvIBS(LeDecimal(GIBSCBS.Val_vIBS()));
  // Without a basis the whole item value is exempt.
  TribNFe->SetvIsento(std::fabs(Grupos->vBC()) <= 0.001 ? Produto.vProd() : 0.0);

  // Each sphere fills, in its own TRed and TDif, the fields named after it.
  if (const auto CBS = Grupo<TXMLGCBS>(GIBSCBS, "gCBS")) {
    // Rate and value belong to the sphere's own object, and the reduction and deferral go to the
    // Red and Dif inside it. An absent sphere is skipped whole and its fields keep their previous
    // values.
    Grupos->CBS()->SetpCBS(LeDecimal(CBS->Val_pCBS()));
    Grupos->CBS()->SetvCBS(LeDecimal(CBS->Val_vCBS()));
    LeReducaoEDiferimento(*CBS, *Grupos->CBS()->Red(), &TRed::SetPRedAliqCBS, &TRed::SetPAliqEfetCBS,
                          *Grupos->CBS()->Dif(), &TDif::SetPDifCBS, &TDif::SetVDifCBS);
  }
  if (const auto UF = Grupo<TXMLGIBSUF>(GIBSCBS, "gIBSUF")) {
    Grupos->IBSUF()->SetpIBSUF(LeDecimal(UF->Val_pIBSUF()));
    Grupos->IBSUF()->SetvIBSUF(LeDecimal(UF->Val_vIBSUF()));
    LeReducaoEDiferimento(*UF, *Grupos->IBSUF()->Red(), &TRed::SetpRedAliqUF, &TRed::SetpAliqEfetUF,
                          *Grupos->IBSUF()->Dif(), &TDif::SetPDifIBSUF, &TDif::SetVDifIBSUF);
  }
  if (const auto Mun = Grupo<TXMLGIBSMun>(GIBSCBS, "gIBSMun")) {
    Grupos->IBSMun()->SetpIBSMun(LeDecimal(Mun->Val_pIBSMun()));
    Grupos->IBSMun()->SetvIBSMun(LeDecimal(Mun->Val_vIBSMun()));
    LeReducaoEDiferimento(*Mun, *Grupos->IBSMun()->Red(), &TRed::SetpRedAliqMun, &TRed::SetpAliqEfetMun,
                          *Grupos->IBSMun()->Dif(), &TDif::SetpDifIBSMun, &TDif::SetvDifIBSMun);
  }

  // The selective tax again, whatever its classification holds (without uTrib and qTrib).
  if (IS) {
    // Where the first reading already ran, this stores the same values again; the quantity and
    // unit it set stay in place.
    ISel->SetCSTIS(IS->Get_CSTIS());
    ISel->SetCClassTribIS(IS->Get_cClassTribIS());
    ISel->SetvBCIS(LeDecimal(IS->Val_vBCIS()));
    ISel->SetpIS(LeDecimal(IS->Val_pIS()));
    ISel->SetvIS(LeDecimal(IS->Val_vIS()));
  }

  // This group and gTribCompraGov lie inside gIBSCBS but are stored directly under the item's
  // TImposto, beside IBSCBS. Each holds a rate and a value for the state, the municipality and
  // CBS.
  if (const auto Regular = Grupo<TXMLTTribRegular>(GIBSCBS, "gTribRegular")) {
    TTribRegular* Trib = Destino->TribRegular();
    Trib->SetCSTReg(Regular->Get_CSTReg());
    Trib->SetcClassTribReg(Regular->Get_cClassTribReg());
    Trib->SetpAliqEfetRegIBSUF(LeDecimal(Regular->Val_pAliqEfetRegIBSUF()));
    Trib->SetvTribRegIBSUF(LeDecimal(Regular->Val_vTribRegIBSUF()));
    Trib->SetpAliqEfetRegIBSMun(LeDecimal(Regular->Val_pAliqEfetRegIBSMun()));
    Trib->SetvTribRegIBSMun(LeDecimal(Regular->Val_vTribRegIBSMun()));
    Trib->SetpAliqEfetRegCBS(LeDecimal(Regular->Val_pAliqEfetRegCBS()));
    Trib->SetvTribRegCBS(LeDecimal(Regular->Val_vTribRegCBS()));
  }
  if (const auto CompraGov = Grupo<TXMLTTribCompraGov>(GIBSCBS, "gTribCompraGov")) {
    TTribCompraGov* Trib = Destino->TribCompraGov();
    Trib->SetpAliqIBSUF(LeDecimal(CompraGov->Val_pAliqIBSUF()));
    Trib->SetvTribIBSUF(LeDecimal(CompraGov->Val_vTribIBSUF()));
    Trib->SetpAliqIBSMun(LeDecimal(CompraGov->Val_pAliqIBSMun()));
    Trib->SetvTribIBSMun(LeDecimal(CompraGov->Val_vTribIBSMun()));
    Trib->SetpAliqCBS(LeDecimal(CompraGov->Val_pAliqCBS()));
    Trib->SetvTribCBS(LeDecimal(CompraGov->Val_vTribCBS()));
  }
}
} // namespace LeitorNFe400
