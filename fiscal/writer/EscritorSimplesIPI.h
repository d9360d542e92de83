#pragma once
// Item writer: the ICMS groups of the Simples Nacional (CSOSN), the IPI group and the import tax.

#include "fiscal/writer/EscritorICMS.h"

namespace EscritorICMS {

// The ST of a Simples Nacional group: its basis code from the model's ST basis, basis, rate and
// value, and the FCP-ST of layout 4.00.
template <class TIt, class G>
void GeraSTSimples(const TIt& Item, const G& Grupo)
{
  const TIcms& ICMS = Item.ICMS();
  GeraModBCST(Item, Grupo);
  Grupo.Set_vBCST(Dec2(ICMS.vBCST()));
  Grupo.Set_pICMSST(Dec2(ICMS.pICMSST()));
  Grupo.Set_vICMSST(Dec2(ICMS.vICMSST()));
  GeraFCPST(Item, Grupo);
}

template <class G>
void GeraCreditoSimples(const G& Grupo, const TIcms& ICMS)
{
  Grupo.Set_pCredSN(Dec2(ICMS.pCredSN()));
  Grupo.Set_vCredICMSSN(Dec2(ICMS.vCredICMSSN()));
}

template <class G>
void GeraCabecalhoSimples(const G& Grupo, const TIcms& ICMS)
{
  Grupo.Set_orig(ICMS.orig());
  Grupo.Set_CSOSN(ICMS.CST());
}

template <class TIt>
void GeraICMSSN500(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMSSN500();
  GeraCabecalhoSimples(G, ICMS);
  G.Set_vBCSTRet(Dec2(ICMS.vBCSTRet()));
  if constexpr (TIt::Versao == tv400) {
    G.Set_pST(Dec2(ICMS.pST()));
    G.Set_vICMSSubstituto(Dec2(ICMS.vICMSSubstituto() != 0 ? ICMS.vICMSSubstituto() : ICMS.vICMSEfet()));
  }
  G.Set_vICMSSTRet(Dec2(ICMS.vICMSSTRet()));
  if constexpr (TIt::Versao == tv400) {
    if (ICMS.vFCPSTRet() > 0 && NaoEhInterestadualNaoContribuinte(Item.Escrita)) {
      G.Set_vBCFCPSTRet(Dec2(ICMS.vBCFCPSTRet()));
      G.Set_pFCPSTRet(Dec2(ICMS.pFCPSTRet()));
      G.Set_vFCPSTRet(Dec2(ICMS.vFCPSTRet()));
    }
    if (CondicaoEfetiva(Item))
      GeraEfetivo(G, ICMS);
  }
}

// Form A (own ICMS, vBC > 0) writes the own values and, with an ST basis, the ST and the credit;
// form B writes the ST and the credit only.
template <class TIt>
void GeraICMSSN900(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const auto G = Item.GrupoICMS().Get_ICMSSN900();
  GeraCabecalhoSimples(G, ICMS);
  if (ICMS.vBC() > 0) {
    G.Set_modBC(CodigoModBC(ICMS.modBC()));
    G.Set_vBC(Dec2(ICMS.vBC()));
    if (ICMS.pICMS() > 0)
      G.Set_pICMS(Dec2(ICMS.pICMS()));
    if (ICMS.vICMS() > 0)
      G.Set_vICMS(Dec2(ICMS.vICMS()));
    if (ICMS.vBCST() > 0) {
      GeraSTSimples(Item, G);
      GeraCreditoSimples(G, ICMS);
    }
  } else {
    GeraModBCST(Item, G);
    G.Set_vBCST(Dec2(ICMS.vBCST()));
    G.Set_pICMSST(Dec2(ICMS.pICMSST()));
    G.Set_vICMSST(Dec2(ICMS.vICMSST()));
    GeraCreditoSimples(G, ICMS);
  }
}

// The CSOSN chain: the group of the item's CSOSN (kept in CST); false when it selects none.
template <class TIt>
bool GeraCadeiaCSOSN(const TIt& Item)
{
  const TIcms& ICMS = Item.ICMS();
  const QString& sCSOSN = ICMS.CST();
  if (sCSOSN == u"101") {
    const auto G = Item.GrupoICMS().Get_ICMSSN101();
    GeraCabecalhoSimples(G, ICMS);
    GeraCreditoSimples(G, ICMS);
  } else if (sCSOSN == u"102" || sCSOSN == u"103" || sCSOSN == u"300" || sCSOSN == u"400")
    GeraCabecalhoSimples(Item.GrupoICMS().Get_ICMSSN102(), ICMS);
  else if (sCSOSN == u"201") {
    const auto G = Item.GrupoICMS().Get_ICMSSN201();
    GeraCabecalhoSimples(G, ICMS);
    GeraSTSimples(Item, G);
    GeraCreditoSimples(G, ICMS);
  } else if (sCSOSN == u"202") {
    const auto G = Item.GrupoICMS().Get_ICMSSN202();
    GeraCabecalhoSimples(G, ICMS);
    GeraSTSimples(Item, G);
  } else if (sCSOSN == u"500")
    GeraICMSSN500(Item);
  else if (sCSOSN == u"900")
    GeraICMSSN900(Item);
  else
    return false;
  return true;
}

// The IPI of an item that has one (a code with an amount, an import CFOP, or a code of the
// non-taxed or taxed lists). Its code must choose IPITrib or IPINT.
template <class TIt>
void GeraIPI(const TIt& Item)
{
  static const QStringList Tributados = {QStringLiteral("00"), QStringLiteral("49"), QStringLiteral("50"),
                                         QStringLiteral("99")};
  // The codes of IPINT; 05 (suspension) does not by itself make an item write its IPI.
  static const QStringList NaoTributados = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                            QStringLiteral("04"), QStringLiteral("51"), QStringLiteral("52"),
                                            QStringLiteral("53"), QStringLiteral("54"), QStringLiteral("55")};
  const TIPI& Ipi = *Item.Imposto().IPI();
  const QString& sCST = Ipi.CST();
  const bool bImportacao = Item.Produto.CFOP().startsWith(u'3');
  const bool bEscreve =
      (!XMLEhBranco(sCST) && Ipi.vIPI() != 0) || bImportacao || sCST == u"50" || NaoTributados.contains(sCST);
  if (!bEscreve)
    return;
  const bool bTributado = Tributados.contains(sCST);
  const bool bNaoTributado = NaoTributados.contains(sCST) || sCST == u"05";
  if (!bTributado && !bNaoTributado)
    throw EEscritorNFe(QStringLiteral("Item %1: o IPI de situação tributária \"%2\" não tem grupo IPITrib nem IPINT")
                           .arg(Item.nItem)
                           .arg(sCST));

  const auto G = Item.Det.Get_imposto().Get_IPI();
  if constexpr (TIt::Versao != tv400)
    if (!Ipi.clEnq().isEmpty())
      G.Set_clEnq(Ipi.clEnq());
  if (!Ipi.CNPJProd().isEmpty())
    G.Set_CNPJProd(Ipi.CNPJProd());
  if (!Ipi.cSelo().isEmpty())
    G.Set_cSelo(Ipi.cSelo());
  if (Ipi.qSelo() > 0)
    G.Set_qSelo(FormataFloat(u"0", Ipi.qSelo()));
  G.Set_cEnq(Ipi.cEnq().isEmpty() ? QStringLiteral("999") : Ipi.cEnq());
  if (bTributado) {
    const auto Trib = G.Get_IPITrib();
    Trib.Set_CST(sCST);
    Trib.Set_vBC(Dec2(Ipi.vBC()));
    Trib.Set_pIPI(Dec2(Ipi.pIPI()));
    Trib.Set_vIPI(Dec2(Ipi.vIPI()));
  } else
    G.Get_IPINT().Set_CST(sCST);
}

// The import tax of an item that has one, or of an import CFOP.
template <class TIt>
void GeraII(const TIt& Item)
{
  const TII& II = *Item.Imposto().II();
  if (II.vII() == 0 && !Item.Produto.CFOP().startsWith(u'3'))
    return;
  const auto G = Item.Det.Get_imposto().Get_II();
  G.Set_vBC(Dec2(II.vBC()));
  G.Set_vDespAdu(Dec2(II.vDespAdu()));
  G.Set_vII(Dec2(II.vII()));
  G.Set_vIOF(Dec2(II.vIOF()));
}

} // namespace EscritorICMS
