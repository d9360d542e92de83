// Layout 4.00 reader: totals, payment, additional information, purchase and the small groups
// after them.
#include "fiscal/model/LeitorNFe400Passos.h"

namespace LeitorNFe400 {
// Reads the totals in two passes over the same nodes: LeTotaisComuns takes the values shared by
// all layouts, then this step adds the ones of layout 4.00 to the same destination objects.
void LeTotais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Total = Inf.Get_total();
  LeTotaisComuns(Total, Nota);
  if (const auto ICMSTot = Grupo<TXMLICMSTot>(Total, "ICMSTot")) {
    TTotalICMS* Destino = Nota.TotalICMS();
    Destino->SetvICMSDeson(LeDecimal(ICMSTot->Val_vICMSDeson()));
    Destino->SetvFCPST(LeDecimal(ICMSTot->Val_vFCPST()));
    Destino->SetvFCP(LeDecimal(ICMSTot->Val_vFCP()));
    Destino->SetvIPIDevol(LeDecimal(ICMSTot->Val_vIPIDevol()));
    Destino->SetvFCPSTRet(LeDecimal(ICMSTot->Val_vFCPSTRet()));
    Destino->SetvFCPUFDest(LeDecimal(ICMSTot->Val_vFCPUFDest()));
    Destino->SetvICMSUFDest(LeDecimal(ICMSTot->Val_vICMSUFDest()));
    Destino->SetvICMSUFRemet(LeDecimal(ICMSTot->Val_vICMSUFRemet()));
  }
  if (const auto ISSQNtot = Grupo<TXMLISSQNtot>(Total, "ISSQNtot")) {
    Nota.TotalISSQN()->SetvISSRet(LeDecimal(ISSQNtot->Val_vISSRet()));
    Nota.TotalISSQN()->SetvDeducao(LeDecimal(ISSQNtot->Val_vDeducao()));
  }
  if (const auto ISTot = Grupo<TXMLTISTot>(Total, "ISTot"))
    Nota.TotalISeletivo()->SetvIS(LeDecimal(ISTot->Val_vIS()));
}

// Walks the nested totals one level at a time. A missing level skips what lies beneath it and
// leaves those fields unchanged, while its siblings are still read.
void LeIBSCBSTot400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Total = Inf.Get_total();
  TTotalIBSCBSTot* Destino = Nota.TotalIBSCBSTot();
  if (const auto Tot = Grupo<TXMLTIBSCBSMonoTot>(Total, "IBSCBSTot")) {
    Destino->SetvBCIBSCBS(LeDecimal(Tot->Val_vBCIBSCBS()));
    if (const auto GIBS = Grupo<TXMLGIBS>(*Tot, "gIBS")) {
      if (const auto UF = Grupo<TXMLGIBSUF>(*GIBS, "gIBSUF")) {
        Destino->SetvDif_IBSUF(LeDecimal(UF->Val_vDif()));
        Destino->SetvDevTrib_IBSUF(LeDecimal(UF->Val_vDevTrib()));
        Destino->SetvIBSUF(LeDecimal(UF->Val_vIBSUF()));
      }
      if (const auto Mun = Grupo<TXMLGIBSMun>(*GIBS, "gIBSMun")) {
        Destino->SetvDif_IBSMun(LeDecimal(Mun->Val_vDif()));
        Destino->SetvDevTrib_IBSMun(LeDecimal(Mun->Val_vDevTrib()));
        Destino->SetvIBSMun(LeDecimal(Mun->Val_vIBSMun()));
      }
      // The overall IBS is a child of gIBS itself, so it is read even when the state or municipal
      // part is missing.
      Destino->SetvIBS(LeDecimal(GIBS->Val_vIBS()));
    }
    if (const auto CBS = Grupo<TXMLGCBS>(*Tot, "gCBS")) {
      Destino->SetvDif_CBS(LeDecimal(CBS->Val_vDif()));
      Destino->SetvDevTrib_CBS(LeDecimal(CBS->Val_vDevTrib()));
      Destino->SetvCBS(LeDecimal(CBS->Val_vCBS()));
    }
  }
  // vNFTot hangs directly from total, not from IBSCBSTot, so it is read outside that test.
  Destino->SetvNFTot(LeDecimal(Total.Val_vNFTot()));
}

// Order matters here: LeTextosAdicionais first resets the print options, the obsCont list is then
// searched for the options text, and the options are applied last so that they override the
// defaults set on the way.
void LeInfAdic400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto InfAdic = LeTextosAdicionais(Inf, Nota);

  // The document has one place for these references, so with several procRef the last usable value
  // of each field wins. If the first gives nProc and tpAto and the second only nProc, the result
  // mixes the second's number with the first's tpAto.
  for (const auto ProcRef : InfAdic.Get_procRef()) {
    const QString sNProc = ProcRef.Get_nProc();
    if (!sNProc.isEmpty())
      Nota.SetNProc(sNProc);
    // An indicator that is not a number is passed over; the rest of the document still counts.
    bool bOk = false;
    const int nIndProc = ProcRef.Get_indProc().toInt(&bOk);
    if (bOk)
      Nota.SetIndProc(nIndProc);
    const QString sTpAto = ProcRef.Get_tpAto();
    if (!sTpAto.isEmpty())
      Nota.SetTpAto(sTpAto);
  }

  // Payment observations are kept as they are, wherever they stand. The program's own document
  // begins, after them, with its marker "OBSZEP": the options are its pieces, and the DPEC
  // registration its entry "REGDPEC". In another issuer's document the last entry that is not a
  // payment's holds the options text, any "OBSZEP" among them counts as the marker, and the
  // registration is the second entry.
  const auto ObsCont = InfAdic.Get_obsCont();
  QString sOpcoes;
  if (ObsCont.Count() > 0) {
    // Zero-based position of the first entry that is not a payment's; -1 means the list holds
    // payments alone.
    int iPrimeira = -1;
    bool bMarcador = false;
    int i = 0;
    for (const auto Obs : ObsCont) {
      const QString sCampo = Obs.Get_xCampo();
      if (sCampo.startsWith(u"PAG")) {
        TObsCont* Copia = Nota.ObsCont()->Novo();
        Copia->SetxCampo(sCampo);
        Copia->SetxTexto(Obs.Get_xTexto());
      } else {
        if (iPrimeira < 0)
          iPrimeira = i;
        // Overwritten by every entry that is not a payment's, which is how the last one ends up
        // holding the options.
        sOpcoes = Obs.Get_xTexto();
        bMarcador = bMarcador || sCampo == u"OBSZEP";
      }
      ++i;
    }
    // Position 1 is the second entry, used when the list does not begin with the program's marker.
    int iRegistro = 1;
    if (iPrimeira >= 0 && ObsCont.Get_Item(iPrimeira).Get_xCampo() == u"OBSZEP") {
      // The index is passed by reference and moves past the pieces. With a payment at 0, "OBSZEP"
      // at 1, its second piece at 2 and "REGDPEC" at 3, it enters as 1 and leaves as 3.
      iRegistro = iPrimeira;
      sOpcoes = TextoOpcoesEmPedacos(ObsCont, iRegistro);
    }
    // A list without the marker turns the total discount on, but a TDESC key in the options text
    // can still change it below. A document with no obsCont at all keeps the reset value, false.
    if (!bMarcador)
      Nota.SetImpTotDesc(true);
    if (const auto Registro = EntradaRegistroDPEC(InfAdic, ObsCont, iRegistro))
      Nota.SetRegDpec(Registro->Get_xTexto());
  }
  // Called even when no text was found: an empty text matches no key and adds no entry. Recognised
  // options are added to Nota.ObsCont after the payment observations copied above.
  AplicaOpcoesImpressao(sOpcoes, Nota);
}

void LeCompra400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Compra = Grupo<TXMLCompra>(Inf, "compra");
  if (!Compra)
    return;
  Nota.Compra()->SetxNEmp(Compra->Get_xNEmp());
  Nota.Compra()->SetxPed(Compra->Get_xPed());
  Nota.Compra()->SetxCont(Compra->Get_xCont());
}
void LePagamento400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Pag = Grupo<TXMLPag>(Inf, "pag");
  if (!Pag)
    return;
  // One TTPag per detPag. The card data is optional within each, so a payment without a card
  // leaves its card object as created.
  for (const auto DetPag : Pag->Get_detPag()) {
    TTPag* Destino = Nota.Pag()->Novo();
    Destino->SettPag(LeInteiro(DetPag.Get_tPag()));
    Destino->SetxPag(DetPag.Get_xPag());
    Destino->SetvPag(LeDecimal(DetPag.Val_vPag()));
    Destino->SetdPag(LeData(DetPag.Get_dPag()));
    Destino->SetCNPJPag(DetPag.Get_CNPJPag());
    Destino->SetUFPag(DetPag.Get_UFPag());
    if (const auto Card = Grupo<TXMLCard>(DetPag, "card")) {
      Tcard* Cartao = Destino->card();
      Cartao->SettpIntegra(LeInteiro(Card->Get_tpIntegra()));
      Cartao->SetCNPJ(Card->Get_CNPJ());
      Cartao->SettBand(LeInteiro(Card->Get_tBand()));
      Cartao->SetcAut(Card->Get_cAut());
      Cartao->SetCNPJReceb(Card->Get_CNPJReceb());
      Cartao->SetidTermPag(Card->Get_idTermPag());
    }
  }
  // The change is given once for the whole pag group, not per payment.
  Nota.SetvTroco(LeDecimal(Pag->Val_vTroco()));
}

void LeGruposFinais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  // An authorised party has a CNPJ or a CPF, so the joined text is the one that was given.
  for (const auto AutXML : Inf.Get_autXML())
    Nota.AutXML()->Novo()->SetCNPJCPF(AutXML.Get_CNPJ() + AutXML.Get_CPF());
  if (const auto Intermed = Grupo<TXMLInfIntermed>(Inf, "infIntermed")) {
    TInfIntermed* Destino = Nota.InfIntermed()->Novo();
    Destino->SetCNPJ(Intermed->Get_CNPJ());
    Destino->SetidCadIntTran(Intermed->Get_idCadIntTran());
  }
  // LeInfAdic400 only counts the obsFisco entries when looking for the DPEC registration; their
  // texts are stored here.
  if (const auto InfAdic = Grupo<TXMLInfAdic>(Inf, "infAdic"))
    for (const auto Obs : InfAdic->Get_obsFisco()) {
      TObsFisco* Destino = Nota.ObsFisco()->Novo();
      Destino->SetxCampo(Obs.Get_xCampo());
      Destino->SetxTexto(Obs.Get_xTexto());
    }
  if (const auto Exporta = Grupo<TXMLExporta>(Inf, "exporta")) {
    // The layout's departure state and export place go into the model's embarkation fields, whose
    // names differ from the tags.
    Nota.Exporta()->SetUFEmbarq(Exporta->Get_UFSaidaPais());
    Nota.Exporta()->SetxLocEmbarq(Exporta->Get_xLocExporta());
  }
  if (const auto RespTec = Grupo<TXMLTInfRespTec>(Inf, "infRespTec")) {
    TRespTec* Destino = Nota.RespTecnico();
    Destino->SetCNPJ(RespTec->Get_CNPJ());
    Destino->SetXContato(RespTec->Get_xContato());
    Destino->SetEmail(RespTec->Get_email());
    Destino->SetFone(RespTec->Get_fone());
    Destino->SetIdCSRT(RespTec->Get_idCSRT());
    // What CSRT receives is the hash from the XML, not the security code itself.
    Destino->SetCSRT(RespTec->Get_hashCSRT());
  }
}
} // namespace LeitorNFe400
