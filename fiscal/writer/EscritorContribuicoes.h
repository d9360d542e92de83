#pragma once
// Item writer: PIS and COFINS with their ST groups, the ISSQN of a service item and the ICMS due to
// the destination state (ICMSUFDest).

#include "fiscal/writer/EscritorItem.h"

namespace EscritorContribuicoes {

// The group of a PIS or COFINS situation code.
enum class TFormaContribuicao { Nenhuma, Aliquota, Quantidade, NaoTributada, Outras };

// Codes compared whole: 01 and 02 by rate (with a basis, or without one when no other list has
// them), 03 by quantity, 04 to 09 not taxed, the other-operation codes; a blank code writes no
// group. Any other code raises an error naming the item and the tax.
TFormaContribuicao FormaContribuicao(const QString& sCST, double dBase, int nItem, const QString& sTributo);

template <class TIt>
void GeraPIS(const TIt& Item)
{
  const TPIS& Pis = *Item.Imposto().Pis();
  const TFormaContribuicao Forma = FormaContribuicao(Pis.CST(), Pis.vBC(), Item.nItem, QStringLiteral("PIS"));
  if (Forma == TFormaContribuicao::Nenhuma)
    return;
  const auto G = Item.Det.Get_imposto().Get_PIS();
  const auto Valores = [&Pis](const auto& Grupo) {
    Grupo.Set_CST(Pis.CST());
    Grupo.Set_vBC(Dec2(Pis.vBC()));
    Grupo.Set_pPIS(Dec2(Pis.pPIS()));
    Grupo.Set_vPIS(Dec2(Pis.vPIS()));
  };
  switch (Forma) {
  case TFormaContribuicao::Aliquota: Valores(G.Get_PISAliq()); break;
  case TFormaContribuicao::Outras: Valores(G.Get_PISOutr()); break;
  case TFormaContribuicao::NaoTributada: G.Get_PISNT().Set_CST(Pis.CST()); break;
  case TFormaContribuicao::Quantidade: {
    const auto Q = G.Get_PISQtde();
    Q.Set_CST(Pis.CST());
    Q.Set_qBCProd(Dec4(Pis.qBCProd()));
    Q.Set_vAliqProd(Dec4(Pis.vAliqProd()));
    Q.Set_vPIS(Dec2(Pis.vPIS()));
    break;
  }
  case TFormaContribuicao::Nenhuma: break;
  }
}

template <class TIt>
void GeraCOFINS(const TIt& Item)
{
  const TCOFINS& Cofins = *Item.Imposto().Cofins();
  const TFormaContribuicao Forma = FormaContribuicao(Cofins.CST(), Cofins.vBC(), Item.nItem, QStringLiteral("COFINS"));
  if (Forma == TFormaContribuicao::Nenhuma)
    return;
  const auto G = Item.Det.Get_imposto().Get_COFINS();
  const auto Valores = [&Cofins](const auto& Grupo) {
    Grupo.Set_CST(Cofins.CST());
    Grupo.Set_vBC(Dec2(Cofins.vBC()));
    Grupo.Set_pCOFINS(Dec2(Cofins.pCOFINS()));
    Grupo.Set_vCOFINS(Dec2(Cofins.vCOFINS()));
  };
  switch (Forma) {
  case TFormaContribuicao::Aliquota: Valores(G.Get_COFINSAliq()); break;
  case TFormaContribuicao::Outras: Valores(G.Get_COFINSOutr()); break;
  case TFormaContribuicao::NaoTributada: G.Get_COFINSNT().Set_CST(Cofins.CST()); break;
  case TFormaContribuicao::Quantidade: {
    const auto Q = G.Get_COFINSQtde();
    Q.Set_CST(Cofins.CST());
    Q.Set_qBCProd(Dec4(Cofins.qBCProd()));
    Q.Set_vAliqProd(Dec4(Cofins.vAliqProd()));
    Q.Set_vCOFINS(Dec2(Cofins.vCOFINS()));
    break;
  }
  case TFormaContribuicao::Nenhuma: break;
  }
}

template <class TIt>
void GeraPISST(const TIt& Item)
{
  const TPISST& PisST = *Item.Imposto().PisST();
  if (!Presente(PisST.vBC()) && !Presente(PisST.pPIS()) && !Presente(PisST.vPIS()))
    return;
  const auto G = Item.Det.Get_imposto().Get_PISST();
  G.Set_vBC(Dec2(PisST.vBC()));
  G.Set_pPIS(Dec2(PisST.pPIS()));
  G.Set_vPIS(Dec2(PisST.vPIS()));
  if constexpr (TIt::Versao == tv400)
    if (Item.Nota().GeraIndSomaPISCOFINSST() && !PisST.indSomaPISST().isEmpty())
      G.Set_indSomaPISST(PisST.indSomaPISST());
}

template <class TIt>
void GeraCOFINSST(const TIt& Item)
{
  const TCOFINSST& CofinsST = *Item.Imposto().CofinsST();
  if (!Presente(CofinsST.vBC()) && !Presente(CofinsST.pCOFINS()) && !Presente(CofinsST.vCOFINS()))
    return;
  const auto G = Item.Det.Get_imposto().Get_COFINSST();
  G.Set_vBC(Dec2(CofinsST.vBC()));
  G.Set_pCOFINS(Dec2(CofinsST.pCOFINS()));
  G.Set_vCOFINS(Dec2(CofinsST.vCOFINS()));
  if constexpr (TIt::Versao == tv400)
    if (Item.Nota().GeraIndSomaPISCOFINSST() && !CofinsST.indSomaCOFINSST().isEmpty())
      G.Set_indSomaCOFINSST(CofinsST.indSomaCOFINSST());
}

// A service item: a basis or an ISSQN amount, a service code or a tax situation.
inline bool EhItemISSQN(const TISSQN& Issqn)
{
  return Presente(Issqn.vBC()) || Presente(Issqn.vISSQN()) || !Issqn.cListServ().isEmpty() ||
         !Issqn.cSitTrib().isEmpty();
}

// The amounts that make the second ISSQN pass run.
inline bool TemValoresISSQN(const TISSQN& Issqn) { return Presente(Issqn.vBC()) || Presente(Issqn.vISSQN()); }

template <class G>
void GeraValoresISSQN(const G& Grupo, const TISSQN& Issqn)
{
  Grupo.Set_vBC(Dec2(Issqn.vBC()));
  Grupo.Set_vAliq(Dec2(Issqn.vAliq()));
  Grupo.Set_vISSQN(Dec2(Issqn.vISSQN()));
  Grupo.Set_cMunFG(FormataInteiro(Issqn.cMunFG(), 7));
  Grupo.Set_cListServ(Issqn.cListServ());
}

// The ISSQN group of a service item, written where the ICMS group would stand. The deduction goes
// at its place in the schema, right after cListServ.
template <class TIt>
void GeraISSQN(const TIt& Item)
{
  const TISSQN& Issqn = *Item.Imposto().ISSQN();
  const auto G = Item.Det.Get_imposto().Get_ISSQN();
  GeraValoresISSQN(G, Issqn);
  if constexpr (TIt::Versao == tv200)
    G.Set_cSitTrib(Issqn.cSitTrib());
  else {
    if (TemValoresISSQN(Issqn) && Issqn.vDeducao() > 0)
      G.Set_vDeducao(Dec2(Issqn.vDeducao()));
    if constexpr (TIt::Versao == tv400)
      if (Presente(Issqn.vISSRet()))
        G.Set_vISSRet(Dec2(Issqn.vISSRet()));
    G.Set_indISS(FormataInteiro(Issqn.indISS()));
    // Without a chargeability indicator: chargeable (3 for the Simples Nacional), no incentive.
    // With one, the tax incentive the model gives (1 yes, 2 no), none given being no incentive:
    // the layouts require the indicator after every indISS.
    if (TextoEscrito(G, {"indISS"}) == u"0") {
      G.Set_indISS(Item.Nota().Emitente()->CRT() == u"1" ? QStringLiteral("3") : QStringLiteral("1"));
      G.Set_indIncentivo(QStringLiteral("2"));
    } else
      G.Set_indIncentivo(Issqn.indIncentivo() == 1 ? QStringLiteral("1") : QStringLiteral("2"));
  }
}

// The second ISSQN pass, after COFINSST: the amounts again and, in layout 2.00, the tax situation
// by the ISSQN amount (N normal, I exempt).
template <class TIt>
void GeraISSQNValores(const TIt& Item)
{
  const TISSQN& Issqn = *Item.Imposto().ISSQN();
  if (!TemValoresISSQN(Issqn))
    return;
  const auto G = Item.Det.Get_imposto().Get_ISSQN();
  GeraValoresISSQN(G, Issqn);
  if constexpr (TIt::Versao == tv200)
    G.Set_cSitTrib(Issqn.vISSQN() != 0 ? QStringLiteral("N") : QStringLiteral("I"));
}

// ICMSUFDest (layouts 3.10 and 4.00): a destination rate or FCP amount, or, in layout 4.00, the
// sender's share of a return entry between two states.
template <class TIt>
void GeraICMSUFDest(const TIt& Item)
{
  constexpr bool b400 = TIt::Versao == tv400;
  const TICMSUFDest& UFDest = *Item.Imposto().ICMSUFDest();
  bool bEscreve = Presente(UFDest.pICMSUFDest()) || Presente(UFDest.vFCPUFDest());
  if constexpr (b400)
    if (!bEscreve) {
      const auto& Inf = Item.Escrita.Inf;
      bEscreve = TextoEscrito(Inf, {"ide", "tpNF"}) == u"0" && TextoEscrito(Inf, {"ide", "finNFe"}) == u"4" &&
                 TextoEscrito(Inf, {"dest", "enderDest", "UF"}) != TextoEscrito(Inf, {"emit", "enderEmit", "UF"}) &&
                 Presente(UFDest.vICMSUFRemet());
    }
  if (!bEscreve)
    return;
  const auto G = Item.Det.Get_imposto().Get_ICMSUFDest();
  G.Set_vBCUFDest(Dec2(UFDest.vBCUFDest()));
  if constexpr (b400)
    if (UFDest.vBCFCPUFDest() > 0)
      G.Set_vBCFCPUFDest(Dec2(UFDest.vBCFCPUFDest()));
  G.Set_pFCPUFDest(Dec2(UFDest.pFCPUFDest()));
  G.Set_pICMSUFDest(Dec2(UFDest.pICMSUFDest()));
  G.Set_pICMSInter(Dec2(UFDest.pICMSInter()));
  G.Set_pICMSInterPart(Dec2(UFDest.pICMSInterPart()));
  G.Set_vFCPUFDest(Dec2(UFDest.vFCPUFDest()));
  G.Set_vICMSUFDest(Dec2(UFDest.vICMSUFDest()));
  G.Set_vICMSUFRemet(Dec2(UFDest.vICMSUFRemet()));
}

} // namespace EscritorContribuicoes
