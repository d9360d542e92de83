#pragma once
// Items of the layouts before 4.00 (3.10 and 2.00). The ICMS of an item goes into its one TIcms:
// the groups are probed in a fixed order and every group whose CST (CSOSN) is not blank is read,
// a later one overwriting what an earlier one wrote; ICMSPart and ICMSST are not read. The ST
// basis takes the codes 0 to 4 (any other text is the list price), in the Simples Nacional groups
// too, where each basis goes to its own property. The relief of groups 20, 30, 40 and 70 is read
// where the layout has it (3.10).

#include "fiscal/model/LeitorNFeGrupos.h"

namespace LeitorNFe {
template <class TICMS>
void LeICMSAntigo(const TICMS& Origem, TIcms& ICMS, bool bICMS40Primeiro)
{
  const auto Le40 = [&Origem, &ICMS] {
    if (const auto G = GrupoCST<decltype(Origem.Get_ICMS40())>(Origem, "ICMS40")) {
      LeCabecalho(*G, ICMS);
      if constexpr (requires { G->Get_vICMSDeson(); })
        LeDesoneracao(*G, ICMS, true);
    }
  };
  const auto LeDesoneracaoSeHouver = [&ICMS](const auto& G) {
    if constexpr (requires { G.Get_vICMSDeson(); })
      LeDesoneracao(G, ICMS, false);
  };

  if (bICMS40Primeiro)
    Le40();
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS00())>(Origem, "ICMS00")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    LeProprio(*G, ICMS);
  }
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS10())>(Origem, "ICMS10")) {
    LeCabecalho(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    LeProprio(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta, '4');
    LeValoresST(*G, ICMS);
  }
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS20())>(Origem, "ICMS20")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    LeDesoneracaoSeHouver(*G);
  }
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS30())>(Origem, "ICMS30")) {
    LeCabecalho(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta, '4');
    LeValoresST(*G, ICMS);
    LeDesoneracaoSeHouver(*G);
  }
  if (!bICMS40Primeiro)
    Le40();
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS51())>(Origem, "ICMS51")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
  }
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS60())>(Origem, "ICMS60")) {
    LeCabecalho(*G, ICMS);
    LeRetido(*G, ICMS);
  }
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS70())>(Origem, "ICMS70")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta, '4');
    LeValoresST(*G, ICMS);
    LeDesoneracaoSeHouver(*G);
  }
  if (const auto G = GrupoCST<decltype(Origem.Get_ICMS90())>(Origem, "ICMS90")) {
    LeCabecalho(*G, ICMS);
    LeProprioReduzido(*G, ICMS);
    LeMargemST(*G, ICMS, msPauta, '4');
    LeValoresST(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<decltype(Origem.Get_ICMSSN101())>(Origem, "ICMSSN101")) {
    LeCabecalhoSN(*G, ICMS);
    LeCreditoSN(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<decltype(Origem.Get_ICMSSN102())>(Origem, "ICMSSN102"))
    LeCabecalhoSN(*G, ICMS);
  if (const auto G = GrupoCSOSN<decltype(Origem.Get_ICMSSN201())>(Origem, "ICMSSN201")) {
    LeCabecalhoSN(*G, ICMS);
    LeValoresST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBCST(ModBCST(G->Val_modBCST(), msPauta, '4'));
  }
  if (const auto G = GrupoCSOSN<decltype(Origem.Get_ICMSSN202())>(Origem, "ICMSSN202")) {
    LeCabecalhoSN(*G, ICMS);
    LeValoresST(*G, ICMS);
    ICMS.SetmodBCST(ModBCST(G->Val_modBCST(), msPauta, '4'));
  }
  if (const auto G = GrupoCSOSN<decltype(Origem.Get_ICMSSN500())>(Origem, "ICMSSN500")) {
    LeCabecalhoSN(*G, ICMS);
    LeRetido(*G, ICMS);
  }
  if (const auto G = GrupoCSOSN<decltype(Origem.Get_ICMSSN900())>(Origem, "ICMSSN900")) {
    // The group's own tax value is not read in these layouts: its basis and rate are.
    LeCabecalhoSN(*G, ICMS);
    ICMS.SetmodBC(ModBC(G->Val_modBC()));
    ICMS.SetvBC(LeDecimal(G->Val_vBC()));
    ICMS.SetpICMS(LeDecimal(G->Val_pICMS()));
    LeValoresST(*G, ICMS);
    LeCreditoSN(*G, ICMS);
    ICMS.SetmodBCST(ModBCST(G->Val_modBCST(), msPauta, '4'));
  }
}

// The items of these layouts with their taxes (ICMS, IPI, PIS and COFINS with their ST, ISSQN,
// the ICMS due to the state of destination) and free text.
template <class TInf>
void LeItensAntigos(const TInf& Inf, TNotaFiscalEletronica& Nota, bool bICMS40Primeiro)
{
  LeItens(Inf, Nota, [bICMS40Primeiro](const auto& Det, const auto&, TProduto& Produto) {
    const auto Imposto = Det.Get_imposto();
    TImposto* Destino = Produto.Imposto();
    if (const auto ICMS = Grupo<decltype(Imposto.Get_ICMS())>(Imposto, "ICMS"))
      LeICMSAntigo(*ICMS, *Destino->ICMS(), bICMS40Primeiro);
    LeIPI(Imposto, *Destino->IPI());
    LePisCofins(Imposto, *Destino);
    LeISSQN(Imposto, *Destino->ISSQN());
    LeICMSUFDest(Imposto, *Destino->ICMSUFDest());
    LeInfAdProd(Det, Produto);
  });
}
} // namespace LeitorNFe
