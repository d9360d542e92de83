// Layout 4.00 reader: the taxes of one item (ICMS, IPI, import tax, PIS, COFINS, ISSQN, returned
// tax and the consumption-tax reform groups).
#include "fiscal/model/ConversaoLeitor.h"
#include "fiscal/model/LeitorNFe400Passos.h"

#include <cmath>

namespace
{
using namespace LeitorNFe400;

// The group when the document has it and its code (CST or CSOSN) is not blank.
template <class TGrupo>
std::optional<TGrupo> GrupoCST(const TXMLNode& Pai, const char* sTag)
{
  auto Resultado = Grupo<TGrupo>(Pai, sTag);
  if (Resultado && XMLEhBranco(Resultado->Get_CST()))
    Resultado.reset();
  return Resultado;
}

template <class TGrupo>
std::optional<TGrupo> GrupoCSOSN(const TXMLNode& Pai, const char* sTag)
{
  auto Resultado = Grupo<TGrupo>(Pai, sTag);
  if (Resultado && XMLEhBranco(Resultado->Get_CSOSN()))
    Resultado.reset();
  return Resultado;
}

// Basis of ICMS (map A).
TModDetBaseCalculoICMS ModBC(const QString& sCodigo)
{
  if (sCodigo == u"0")
    return miMargemValorAgregado;
  if (sCodigo == u"1")
    return miPauta;
  if (sCodigo == u"2")
    return miPrecoTabelado;
  return miValorOperacao;
}

// Basis of ICMS-ST by the layout's codes 0 to 6; any other text, an empty one included, gives
// Outro (the value operation for ICMS10, ICMS30 and ICMSPart, the list price for ICMS70, ICMS90).
TModDetBaseCalculoICMSST ModBCST(const QString& sCodigo, TModDetBaseCalculoICMSST Outro)
{
  static constexpr TModDetBaseCalculoICMSST Codigos[] = {
    msPrecoTabelado, msListaNegativa, msListaPositiva, msListaNeutra,
    msMargemValorAgregado, msPauta, msValorOperacao};
  if (sCodigo.size() == 1 && sCodigo.at(0) >= u'0' && sCodigo.at(0) <= u'6')
    return Codigos[sCodigo.at(0).unicode() - u'0'];
  return Outro;
}

template <class G>
void LeCabecalho(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetCST(Grupo.Get_CST());
  ICMS.Setorig(Grupo.Get_orig());
}

template <class G>
void LeCabecalhoSN(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetCST(Grupo.Get_CSOSN());
  ICMS.Setorig(Grupo.Get_orig());
}

template <class G>
void LeProprio(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetvBC(LeNumero(Grupo.Get_vBC()));
  ICMS.SetpICMS(LeNumero(Grupo.Get_pICMS()));
  ICMS.SetvICMS(LeNumero(Grupo.Get_vICMS()));
}

template <class G>
void LeST(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetvBCST(LeNumero(Grupo.Get_vBCST()));
  ICMS.SetpICMSST(LeNumero(Grupo.Get_pICMSST()));
  ICMS.SetvICMSST(LeNumero(Grupo.Get_vICMSST()));
  ICMS.SetvBCFCPST(LeNumero(Grupo.Get_vBCFCPST()));
  ICMS.SetpFCPST(LeNumero(Grupo.Get_pFCPST()));
  ICMS.SetvFCPST(LeNumero(Grupo.Get_vFCPST()));
}

template <class G>
void LeMargemST(const G& Grupo, TIcms& ICMS, TModDetBaseCalculoICMSST Outro)
{
  ICMS.SetmodBCST(ModBCST(Grupo.Get_modBCST(), Outro));
  ICMS.SetpMVAST(LeNumero(Grupo.Get_pMVAST()));
  ICMS.SetpRedBCST(LeNumero(Grupo.Get_pRedBCST()));
}

template <class G>
void LeCreditoSN(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetpCredSN(LeNumero(Grupo.Get_pCredSN()));
  ICMS.SetvCredICMSSN(LeNumero(Grupo.Get_vCredICMSSN()));
}

// Relief: stored only when there is some; with bZera a group without relief clears it.
template <class G>
void LeDesoneracao(const G& Grupo, TIcms& ICMS, bool bZera)
{
  const double dDesoneracao = LeNumero(Grupo.Get_vICMSDeson());
  if (dDesoneracao > 0)
  {
    ICMS.SetvICMSDeson(dDesoneracao);
    ICMS.SetmotDesICMS(Grupo.Get_motDesICMS());
  }
  else if (bZera)
    ICMS.SetvICMSDeson(0);
}

template <class G>
void LeRetido(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetvBCSTRet(LeNumero(Grupo.Get_vBCSTRet()));
  ICMS.SetvICMSSTRet(LeNumero(Grupo.Get_vICMSSTRet()));
}

// PIS and COFINS share one shape: a rate group, a non-taxed group (code only) and an "other"
// group, examined in that order, each read when its CST is not blank.
template <class TAliq, class TNT, class TOutr, class TGrupo, class TDestino, class TLeValores>
void LeContribuicao(const TGrupo& Grupo, const char* sAliq, const char* sNT, const char* sOutr, TDestino& Destino,
                    TLeValores LeValores)
{
  if (const auto Aliq = GrupoCST<TAliq>(Grupo, sAliq))
  {
    Destino.SetCST(Aliq->Get_CST());
    LeValores(*Aliq);
  }
  if (const auto NT = GrupoCST<TNT>(Grupo, sNT))
    Destino.SetCST(NT->Get_CST());
  if (const auto Outr = GrupoCST<TOutr>(Grupo, sOutr))
  {
    Destino.SetCST(Outr->Get_CST());
    LeValores(*Outr);
  }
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

namespace LeitorNFe400
{
void LeICMS400(const TXMLImposto& Imposto, TIcms& ICMS)
{
  const auto Origem = Grupo<TXMLICMS>(Imposto, "ICMS");
  if (!Origem)
    return;
  // The groups are examined in this order; a later one overwrites what an earlier one wrote.
  if (const auto G = GrupoCST<TXMLICMS00>(*Origem, "ICMS00"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpFCP(LeNumero(G->Get_pFCP()));
    ICMS.SetvFCP(LeNumero(G->Get_vFCP()));
  }
  if (const auto G = GrupoCST<TXMLICMS10>(*Origem, "ICMS10"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    LeProprio(*G, ICMS);
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    ICMS.SetvBCFCP(LeNumero(G->Get_vBCFCP()));
    ICMS.SetpFCP(LeNumero(G->Get_pFCP()));
    ICMS.SetvFCP(LeNumero(G->Get_vFCP()));
  }
  if (const auto G = GrupoCST<TXMLICMSPart>(*Origem, "ICMSPart"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpRedBC(LeNumero(G->Get_pRedBC()));
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    ICMS.SetpBCOp(LeNumero(G->Get_pBCOp()));
    ICMS.SetUFST(G->Get_UFST());
  }
  if (const auto G = GrupoCST<TXMLICMS20>(*Origem, "ICMS20"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    ICMS.SetpRedBC(LeNumero(G->Get_pRedBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpFCP(LeNumero(G->Get_pFCP()));
    ICMS.SetvFCP(LeNumero(G->Get_vFCP()));
    LeDesoneracao(*G, ICMS, false);
  }
  if (const auto G = GrupoCST<TXMLICMS30>(*Origem, "ICMS30"))
  {
    LeCabecalho(*G, ICMS);
    LeMargemST(*G, ICMS, msValorOperacao);
    LeST(*G, ICMS);
    LeDesoneracao(*G, ICMS, false);
  }
  if (const auto G = GrupoCST<TXMLICMS40>(*Origem, "ICMS40"))
  {
    LeCabecalho(*G, ICMS);
    LeDesoneracao(*G, ICMS, true);
  }
  if (const auto G = GrupoCST<TXMLICMS51>(*Origem, "ICMS51"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    ICMS.SetpRedBC(LeNumero(G->Get_pRedBC()));
    LeProprio(*G, ICMS);
    ICMS.SetpDif(LeNumero(G->Get_pDif()));
    ICMS.SetvICMSDif(LeNumero(G->Get_vICMSDif()));
  }
  if (const auto G = GrupoCST<TXMLICMS60>(*Origem, "ICMS60"))
  {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
    ICMS.SetpST(LeNumero(G->Get_pST()));
    ICMS.SetpRedBCEfet(LeNumero(G->Get_pRedBCEfet()));
    ICMS.SetvBCEfet(LeNumero(G->Get_vBCEfet()));
    ICMS.SetpICMSEfet(LeNumero(G->Get_pICMSEfet()));
    ICMS.SetvICMSEfet(LeNumero(G->Get_vICMSEfet()));
    ICMS.SetvICMSSubstituto(LeNumero(G->Get_vICMSSubstituto()));
  }
  if (const auto G = GrupoCST<TXMLICMS70>(*Origem, "ICMS70"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    ICMS.SetpRedBC(LeNumero(G->Get_pRedBC()));
    LeProprio(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta);
    LeST(*G, ICMS);
    LeDesoneracao(*G, ICMS, false);
  }
  if (const auto G = GrupoCST<TXMLICMS90>(*Origem, "ICMS90"))
  {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBC()));
    ICMS.SetpRedBC(LeNumero(G->Get_pRedBC()));
    LeProprio(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta);
    LeST(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN101>(*Origem, "ICMSSN101"))
  {
    LeCabecalhoSN(*G, ICMS);
    LeCreditoSN(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN102>(*Origem, "ICMSSN102"))
    LeCabecalhoSN(*G, ICMS);
  // In the Simples Nacional groups with ST the ST basis is kept in modBC, by map A.
  if (const auto G = GrupoCSOSN<TXMLICMSSN201>(*Origem, "ICMSSN201"))
  {
    LeCabecalhoSN(*G, ICMS);
    LeST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBCST()));
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN202>(*Origem, "ICMSSN202"))
  {
    LeCabecalhoSN(*G, ICMS);
    LeST(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBCST()));
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN500>(*Origem, "ICMSSN500"))
  {
    LeCabecalhoSN(*G, ICMS);
    LeRetido(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<TXMLICMSSN900>(*Origem, "ICMSSN900"))
  {
    LeCabecalhoSN(*G, ICMS);
    LeProprio(*G, ICMS);
    LeST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Get_modBCST()));
  }
  if (const auto G = GrupoCST<TXMLICMSST>(*Origem, "ICMSST"))
  {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
    ICMS.SetpST(LeNumero(G->Get_pST()));
  }
}

void LeTributos400(const TXMLDet& Det, TProduto& Produto)
{
  const auto Imposto = Det.Get_imposto();
  TImposto* Destino = Produto.Imposto();

  if (const auto II = Grupo<TXMLII>(Imposto, "II"))
  {
    Destino->II()->SetvII(LeNumero(II->Get_vII()));
    Destino->II()->SetvDespAdu(LeNumero(II->Get_vDespAdu()));
  }

  if (const auto IPI = Grupo<TXMLTIpi>(Imposto, "IPI"))
  {
    TIPI* Ipi = Destino->IPI();
    if (const auto Trib = GrupoCST<TXMLIPITrib>(*IPI, "IPITrib"))
    {
      Ipi->SetCST(Trib->Get_CST());
      Ipi->SetvBC(LeNumero(Trib->Get_vBC()));
      Ipi->SetpIPI(LeNumero(Trib->Get_pIPI()));
      Ipi->SetvIPI(LeNumero(Trib->Get_vIPI()));
    }
    if (const auto NT = GrupoCST<TXMLIPINT>(*IPI, "IPINT"))
      Ipi->SetCST(NT->Get_CST());
  }

  if (const auto PIS = Grupo<TXMLPIS>(Imposto, "PIS"))
    LeContribuicao<TXMLPISAliq, TXMLPISNT, TXMLPISOutr>(*PIS, "PISAliq", "PISNT", "PISOutr", *Destino->Pis(),
                                                        [Pis = Destino->Pis()](const auto& Valores) {
                                                          Pis->SetvBC(LeNumero(Valores.Get_vBC()));
                                                          Pis->SetpPIS(LeNumero(Valores.Get_pPIS()));
                                                          Pis->SetvPIS(LeNumero(Valores.Get_vPIS()));
                                                        });
  if (const auto PISST = Grupo<TXMLPISST>(Imposto, "PISST"))
  {
    Destino->PisST()->SetvBC(LeNumero(PISST->Get_vBC()));
    Destino->PisST()->SetpPIS(LeNumero(PISST->Get_pPIS()));
    Destino->PisST()->SetvPIS(LeNumero(PISST->Get_vPIS()));
  }

  if (const auto COFINS = Grupo<TXMLCOFINS>(Imposto, "COFINS"))
    LeContribuicao<TXMLCOFINSAliq, TXMLCOFINSNT, TXMLCOFINSOutr>(
      *COFINS, "COFINSAliq", "COFINSNT", "COFINSOutr", *Destino->Cofins(), [Cofins = Destino->Cofins()](const auto& Valores) {
        Cofins->SetvBC(LeNumero(Valores.Get_vBC()));
        Cofins->SetpCOFINS(LeNumero(Valores.Get_pCOFINS()));
        Cofins->SetvCOFINS(LeNumero(Valores.Get_vCOFINS()));
      });
  if (const auto COFINSST = Grupo<TXMLCOFINSST>(Imposto, "COFINSST"))
  {
    Destino->CofinsST()->SetvBC(LeNumero(COFINSST->Get_vBC()));
    Destino->CofinsST()->SetpCOFINS(LeNumero(COFINSST->Get_pCOFINS()));
    Destino->CofinsST()->SetvCOFINS(LeNumero(COFINSST->Get_vCOFINS()));
  }

  if (const auto ISSQN = Grupo<TXMLISSQN>(Imposto, "ISSQN"))
  {
    TISSQN* Issqn = Destino->ISSQN();
    Issqn->SetvBC(LeNumero(ISSQN->Get_vBC()));
    Issqn->SetvAliq(LeNumero(ISSQN->Get_vAliq()));
    Issqn->SetvISSQN(LeNumero(ISSQN->Get_vISSQN()));
    Issqn->SetcMunFG(LeInteiro(ISSQN->Get_cMunFG()));
    Issqn->SetcListServ(ISSQN->Get_cListServ());
    Issqn->SetvISSRet(LeNumero(ISSQN->Get_vISSRet()));
  }

  if (const auto Devol = Grupo<TXMLImpostoDevol>(Det, "impostoDevol"))
  {
    Produto.ImpostoDevolvido()->SetpDevol(LeNumero(Devol->Get_pDevol()));
    Produto.ImpostoDevolvido()->SetvIPIDevol(LeNumero(Devol->Get_IPI().Get_vIPIDevol()));
  }
}

void LeReforma400(const TXMLImposto& Imposto, TProduto& Produto)
{
  TImposto* Destino = Produto.Imposto();
  TIS* ISel = Destino->ISel();
  const auto IS = Grupo<TXMLTIS>(Imposto, "IS");
  if (IS && !IS->Get_cClassTribIS().isEmpty())
  {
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
  if (const auto CBS = Grupo<TXMLGCBS>(GIBSCBS, "gCBS"))
  {
    Grupos->CBS()->SetpCBS(LeNumero(CBS->Get_pCBS()));
    Grupos->CBS()->SetvCBS(LeNumero(CBS->Get_vCBS()));
    LeReducaoEDiferimento(*CBS, *Grupos->CBS()->Red(), &TRed::SetPRedAliqCBS, &TRed::SetPAliqEfetCBS,
                          *Grupos->CBS()->Dif(), &TDif::SetPDifCBS, &TDif::SetVDifCBS);
  }
  if (const auto UF = Grupo<TXMLGIBSUF>(GIBSCBS, "gIBSUF"))
  {
    Grupos->IBSUF()->SetpIBSUF(LeNumero(UF->Get_pIBSUF()));
    Grupos->IBSUF()->SetvIBSUF(LeNumero(UF->Get_vIBSUF()));
    LeReducaoEDiferimento(*UF, *Grupos->IBSUF()->Red(), &TRed::SetpRedAliqUF, &TRed::SetpAliqEfetUF,
                          *Grupos->IBSUF()->Dif(), &TDif::SetPDifIBSUF, &TDif::SetVDifIBSUF);
  }
  if (const auto Mun = Grupo<TXMLGIBSMun>(GIBSCBS, "gIBSMun"))
  {
    Grupos->IBSMun()->SetpIBSMun(LeNumero(Mun->Get_pIBSMun()));
    Grupos->IBSMun()->SetvIBSMun(LeNumero(Mun->Get_vIBSMun()));
    LeReducaoEDiferimento(*Mun, *Grupos->IBSMun()->Red(), &TRed::SetpRedAliqMun, &TRed::SetpAliqEfetMun,
                          *Grupos->IBSMun()->Dif(), &TDif::SetpDifIBSMun, &TDif::SetvDifIBSMun);
  }

  // The selective tax again, whatever its classification holds (without uTrib and qTrib).
  if (IS)
  {
    ISel->SetCSTIS(IS->Get_CSTIS());
    ISel->SetCClassTribIS(IS->Get_cClassTribIS());
    ISel->SetvBCIS(LeNumero(IS->Get_vBCIS()));
    ISel->SetpIS(LeNumero(IS->Get_pIS()));
    ISel->SetvIS(LeNumero(IS->Get_vIS()));
  }

  if (const auto Regular = Grupo<TXMLTTribRegular>(GIBSCBS, "gTribRegular"))
  {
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
  if (const auto CompraGov = Grupo<TXMLTTribCompraGov>(GIBSCBS, "gTribCompraGov"))
  {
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
