// Layout 4.00 writer: totals (with those of the consumption-tax reform) and transport.
#include "fiscal/writer/EscritorItem.h"
#include "fiscal/writer/EscritorNFe400.h"
#include "fiscal/writer/EscritorTotaisTransporte.h"

using namespace procNFe_v400;

void GeraTotal400(TEscrita400& Escrita)
{
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  const auto Total = Escrita.Inf.Get_total();
  // The FCP of an interstate sale to a final consumer who pays no ICMS goes to the state of
  // destination, as the ide and dest already written say.
  const bool bFCPNoDestino = !NaoEhInterestadualNaoContribuinte(Escrita);
  // The three calls fill the same total element one after another, so their order is the order of
  // the groups inside it.
  EscritorFinais::GeraICMSTot<tv400>(Nota, Total, bFCPNoDestino);
  EscritorFinais::GeraISSQNtot<tv400>(Nota, Total);
  EscritorFinais::GeraRetTrib(Nota, Total);
}

// Continues the total that GeraTotal400 began, so it must run after it. The amounts are copied
// from the model and nothing is added up here; each group has its own condition in the model, and
// a document without the reform tags leaves at once.
void GeraTotaisReforma400(TEscrita400& Escrita)
{
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  if (!Nota.GeraTagsReforma())
    return;
  const TTotalIBSCBSTot& T = *Nota.TotalIBSCBSTot();
  const auto Total = Escrita.Inf.Get_total();
  if (Nota.DeveGerarTotaisIS())
    Total.Get_ISTot().Set_vIS(Dec2(Nota.TotalISeletivo()->vIS()));
  if (Nota.DeveGerarTotaisCBSIBS()) {
    const auto Tot = Total.Get_IBSCBSTot();
    Tot.Set_vBCIBSCBS(Dec2(T.vBCIBSCBS()));
    // The tax base above goes out whenever the IBS/CBS totals are due; the split into gIBS and
    // gCBS needs this second condition as well.
    if (Nota.DeveGerarIBSeCBSNosTotais()) {
      const auto GIBS = Tot.Get_gIBS();
      const auto UF = GIBS.Get_gIBSUF();
      UF.Set_vDif(Dec2(T.vDif_IBSUF()));
      UF.Set_vDevTrib(Dec2(T.vDevTrib_IBSUF()));
      UF.Set_vIBSUF(Dec2(T.vIBSUF()));
      const auto Mun = GIBS.Get_gIBSMun();
      Mun.Set_vDif(Dec2(T.vDif_IBSMun()));
      Mun.Set_vDevTrib(Dec2(T.vDevTrib_IBSMun()));
      Mun.Set_vIBSMun(Dec2(T.vIBSMun()));
      GIBS.Set_vIBS(Dec2(T.vIBS()));
      GIBS.Set_vCredPres(Dec2(T.vCredPresIBS()));
      GIBS.Set_vCredPresCondSus(Dec2(T.vCredPresCondSusIBS()));
      const auto CBS = Tot.Get_gCBS();
      CBS.Set_vDif(Dec2(T.vDif_CBS()));
      CBS.Set_vDevTrib(Dec2(T.vDevTrib_CBS()));
      CBS.Set_vCBS(Dec2(T.vCBS()));
      CBS.Set_vCredPres(Dec2(T.vCredPresCBS()));
      CBS.Set_vCredPresCondSus(Dec2(T.vCredPresCondSusCBS()));
    }
  }
  // This condition does not depend on the one for the IBS/CBS totals, so the parent group is asked
  // for again here instead of reusing the variable of that block.
  if (Nota.DeveGerarTotaisEstCred()) {
    const auto Estorno = Total.Get_IBSCBSTot().Get_gEstornoCred();
    Estorno.Set_vIBSEstCred(Dec2(T.vIBSEstCred()));
    Estorno.Set_vCBSEstCred(Dec2(T.vCBSEstCred()));
  }
  // A total of zero or less counts as not given, and the element is left out.
  if (T.vNFTot() > 0)
    Total.Set_vNFTot(Dec2(T.vNFTot()));
}

// The transport code is shared between layouts; the template argument selects the rules of 4.00.
void GeraTransp400(TEscrita400& Escrita) { EscritorFinais::GeraTransp<tv400>(Escrita.Nota, Escrita.Inf.Get_transp()); }
