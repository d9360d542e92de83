// Layout 4.00 reader: totals, transport, billing, additional information and purchase.
#include "app/Texto.h"
#include "fiscal/model/ConversaoLeitor.h"
#include "fiscal/model/LeitorNFe400Passos.h"

namespace
{
TModalidadeFrete ModalidadeFrete(const QString& sCodigo)
{
  static constexpr std::pair<char16_t, TModalidadeFrete> Modalidades[] = {
    {u'0', pcEmitente},
    {u'1', pcDestinatario},
    {u'2', pcTerceito},
    {u'3', pcProprioRemetente},
    {u'4', pcProprioDestinataio}};
  if (sCodigo.size() == 1)
    for (const auto& [cCodigo, Modalidade] : Modalidades)
      if (sCodigo.at(0) == cCodigo)
        return Modalidade;
  return pcSemFrete;
}

// Applies the program's print options ("PDESC=S;IMPCRT=S"), each recognised key also kept as an
// ObsCont entry.
void AplicaOpcoesImpressao(const QString& sOpcoes, TNotaFiscalEletronica& Nota)
{
  for (const QStringView sParte : QStringView(sOpcoes).split(u';'))
  {
    const qsizetype nIgual = sParte.indexOf(u'=');
    const QStringView sChave = nIgual < 0 ? sParte : sParte.left(nIgual);
    QStringView sValor;
    if (nIgual >= 0)
    {
      sValor = sParte.mid(nIgual + 1);
      const qsizetype nSegundo = sValor.indexOf(u'=');
      if (nSegundo >= 0)
        sValor = sValor.left(nSegundo);
    }
    const bool bSim = sValor == u"S";
    if (sChave == u"PDESC")
      Nota.SetImpPerDesc(bSim);
    else if (sChave == u"VDESC")
      Nota.SetImpValDesc(bSim);
    else if (sChave == u"TDESC")
      Nota.SetImpTotDesc(bSim);
    else if (sChave == u"VTRANSP")
      Nota.SetTranspBranco(sValor.toString());
    else if (sChave == u"SEMIPI")
      Nota.SetNaoImpIPIItem(bSim);
    else if (sChave == u"IDHSAIDA")
      Nota.SetImpDtHrSaida(bSim);
    else if (sChave == u"IMPCRT")
      Nota.SetImpCRT(sValor.toString());
    else
      continue;
    TObsCont* Obs = Nota.ObsCont()->Novo();
    Obs->SetxCampo(sChave.toString());
    Obs->SetxTexto(sValor.toString());
  }
}
} // namespace

namespace LeitorNFe400
{
void LeTotais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Total = Inf.Get_total();
  if (const auto ICMSTot = Grupo<TXMLICMSTot>(Total, "ICMSTot"))
  {
    TTotalICMS* Destino = Nota.TotalICMS();
    Destino->SetvBC(LeNumero(ICMSTot->Get_vBC()));
    Destino->SetvICMS(LeNumero(ICMSTot->Get_vICMS()));
    Destino->SetvICMSDeson(LeNumero(ICMSTot->Get_vICMSDeson()));
    Destino->SetvBCST(LeNumero(ICMSTot->Get_vBCST()));
    Destino->SetvST(LeNumero(ICMSTot->Get_vST()));
    Destino->SetvFCPST(LeNumero(ICMSTot->Get_vFCPST()));
    Destino->SetvProd(LeNumero(ICMSTot->Get_vProd()));
    Destino->SetvFCP(LeNumero(ICMSTot->Get_vFCP()));
    Destino->SetvFrete(LeNumero(ICMSTot->Get_vFrete()));
    Destino->SetvSeg(LeNumero(ICMSTot->Get_vSeg()));
    Destino->SetvDesc(LeNumero(ICMSTot->Get_vDesc()));
    Destino->SetvII(LeNumero(ICMSTot->Get_vII()));
    Destino->SetvIPI(LeNumero(ICMSTot->Get_vIPI()));
    Destino->SetvIPIDevol(LeNumero(ICMSTot->Get_vIPIDevol()));
    Destino->SetvPIS(LeNumero(ICMSTot->Get_vPIS()));
    Destino->SetvCOFINS(LeNumero(ICMSTot->Get_vCOFINS()));
    Destino->SetvOutro(LeNumero(ICMSTot->Get_vOutro()));
    Destino->SetvNF(LeNumero(ICMSTot->Get_vNF()));
  }
  if (const auto ISSQNtot = Grupo<TXMLISSQNtot>(Total, "ISSQNtot"))
  {
    TTotalISSQN* Destino = Nota.TotalISSQN();
    Destino->SetvServ(LeNumero(ISSQNtot->Get_vServ()));
    Destino->SetvBC(LeNumero(ISSQNtot->Get_vBC()));
    Destino->SetvISS(LeNumero(ISSQNtot->Get_vISS()));
    Destino->SetvPIS(LeNumero(ISSQNtot->Get_vPIS()));
    Destino->SetvCOFINS(LeNumero(ISSQNtot->Get_vCOFINS()));
    Destino->SetvISSRet(LeNumero(ISSQNtot->Get_vISSRet()));
  }
  if (const auto RetTrib = Grupo<TXMLRetTrib>(Total, "retTrib"))
  {
    TTotalRetencaoTributos* Destino = Nota.TotalRetencaoTributos();
    Destino->SetvRetPIS(LeNumero(RetTrib->Get_vRetPIS()));
    Destino->SetvRetCOFINS(LeNumero(RetTrib->Get_vRetCOFINS()));
    Destino->SetvRetCSLL(LeNumero(RetTrib->Get_vRetCSLL()));
    Destino->SetvBCIRRF(LeNumero(RetTrib->Get_vBCIRRF()));
    Destino->SetvIRRF(LeNumero(RetTrib->Get_vIRRF()));
    Destino->SetvBCRetPrev(LeNumero(RetTrib->Get_vBCRetPrev()));
    Destino->SetvRetPrev(LeNumero(RetTrib->Get_vRetPrev()));
  }
  if (const auto ISTot = Grupo<TXMLTISTot>(Total, "ISTot"))
    Nota.TotalISeletivo()->SetvIS(LeNumero(ISTot->Get_vIS()));
}

void LeIBSCBSTot400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Total = Inf.Get_total();
  TTotalIBSCBSTot* Destino = Nota.TotalIBSCBSTot();
  if (const auto Tot = Grupo<TXMLTIBSCBSMonoTot>(Total, "IBSCBSTot"))
  {
    Destino->SetvBCIBSCBS(LeNumero(Tot->Get_vBCIBSCBS()));
    if (const auto GIBS = Grupo<TXMLGIBS>(*Tot, "gIBS"))
    {
      if (const auto UF = Grupo<TXMLGIBSUF>(*GIBS, "gIBSUF"))
      {
        Destino->SetvDif_IBSUF(LeNumero(UF->Get_vDif()));
        Destino->SetvDevTrib_IBSUF(LeNumero(UF->Get_vDevTrib()));
        Destino->SetvIBSUF(LeNumero(UF->Get_vIBSUF()));
      }
      if (const auto Mun = Grupo<TXMLGIBSMun>(*GIBS, "gIBSMun"))
      {
        Destino->SetvDif_IBSMun(LeNumero(Mun->Get_vDif()));
        Destino->SetvDevTrib_IBSMun(LeNumero(Mun->Get_vDevTrib()));
        Destino->SetvIBSMun(LeNumero(Mun->Get_vIBSMun()));
      }
      Destino->SetvIBS(LeNumero(GIBS->Get_vIBS()));
    }
    if (const auto CBS = Grupo<TXMLGCBS>(*Tot, "gCBS"))
    {
      Destino->SetvDif_CBS(LeNumero(CBS->Get_vDif()));
      Destino->SetvDevTrib_CBS(LeNumero(CBS->Get_vDevTrib()));
      Destino->SetvCBS(LeNumero(CBS->Get_vCBS()));
    }
  }
  Destino->SetvNFTot(LeNumero(Total.Get_vNFTot()));
}

void LeTransp400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Transp = Inf.Get_transp();
  TFrete* Frete = Nota.Frete();
  Frete->SetmodFrete(ModalidadeFrete(Transp.Get_modFrete()));

  if (const auto Transporta = Grupo<TXMLTransporta>(Transp, "transporta"))
  {
    Frete->SetxNome(Transporta->Get_xNome());
    Frete->SetxEnder(Transporta->Get_xEnder());
    Frete->SetxMun(Transporta->Get_xMun());
    Frete->SetUF(Transporta->Get_UF());
    Frete->SetIE(Transporta->Get_IE());
    const QString sCNPJ = Transporta->Get_CNPJ();
    if (!XMLEhBranco(sCNPJ))
    {
      Frete->SetTipoPessoa(tpPessoaJuridica);
      Frete->SetCNPFCPF(sCNPJ);
    }
    else
    {
      Frete->SetTipoPessoa(tpPessoaFisica);
      Frete->SetCNPFCPF(Transporta->Get_CPF());
    }
  }
  else
    Frete->SetTipoPessoa(tpPessoaFisica);

  if (const auto RetTransp = Grupo<TXMLRetTransp>(Transp, "retTransp"))
  {
    Frete->SetvServ(LeNumero(RetTransp->Get_vServ()));
    Frete->SetvBCRet(LeNumero(RetTransp->Get_vBCRet()));
    Frete->SetpICMSRet(LeNumero(RetTransp->Get_pICMSRet()));
    Frete->SetvICMSRet(LeNumero(RetTransp->Get_vICMSRet()));
    Frete->SetCFOP(RetTransp->Get_CFOP());
    Frete->SetcMunFG(LeInteiro(RetTransp->Get_cMunFG()));
  }
  if (const auto Veiculo = Grupo<TXMLTVeiculo>(Transp, "veicTransp"))
  {
    Frete->Setplaca(Veiculo->Get_placa());
    Frete->SetUFPlaca(Veiculo->Get_UF());
    Frete->SetRNTC(Veiculo->Get_RNTC());
  }
  const auto Volumes = Transp.Get_vol();
  if (Volumes.Count() > 0)
  {
    const auto Vol = Volumes.Get_Item(0);
    Frete->SetqVol(LeInteiro(Vol.Get_qVol()));
    Frete->Setesp(Vol.Get_esp());
    Frete->Setmarca(Vol.Get_marca());
    Frete->SetnVol(Vol.Get_nVol());
    Frete->SetpesoL(LeNumero(Vol.Get_pesoL()));
    Frete->SetpesoB(LeNumero(Vol.Get_pesoB()));
  }
}

void LeCobr400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Cobr = Grupo<TXMLCobr>(Inf, "cobr");
  if (!Cobr)
    return;
  for (const auto Dup : Cobr->Get_dup())
  {
    const QString sNDup = Dup.Get_nDup();
    if (XMLEhBranco(sNDup))
      continue;
    TTitulo* Titulo = Nota.Titulos()->Novo();
    Titulo->SetnDup(sNDup);
    Titulo->SetdVenc(LeData(Dup.Get_dVenc()));
    Titulo->SetvDup(LeNumero(Dup.Get_vDup()));
  }
}

void LeInfAdic400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto InfAdic = Inf.Get_infAdic();
  Nota.SetinfAdFisco(InfAdic.Get_infAdFisco());
  Nota.SetinfCpl(InfAdic.Get_infCpl());

  for (const auto ProcRef : InfAdic.Get_procRef())
  {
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

  Nota.SetImpPerDesc(false);
  Nota.SetImpValDesc(false);
  Nota.SetImpTotDesc(false);
  Nota.SetImpDtHrSaida(false);
  Nota.SetImpCRT(QStringLiteral("N"));

  const auto ObsCont = InfAdic.Get_obsCont();
  QString sOpcoes;
  if (ObsCont.Count() > 0)
  {
    bool bMarcador = false;
    for (const auto Obs : ObsCont)
    {
      const QString sCampo = Obs.Get_xCampo();
      if (sCampo == u"OBSZEP")
        bMarcador = true;
      else if (sCampo.startsWith(u"PAG"))
      {
        TObsCont* Copia = Nota.ObsCont()->Novo();
        Copia->SetxCampo(sCampo);
        Copia->SetxTexto(Obs.Get_xTexto());
        continue;
      }
      sOpcoes = Obs.Get_xTexto();
    }
    if (!bMarcador)
      Nota.SetImpTotDesc(true);
    if (InfAdic.Get_obsFisco().Count() > 1 && ObsCont.Count() > 1)
      Nota.SetRegDpec(ObsCont.Get_Item(1).Get_xTexto());
  }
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
} // namespace LeitorNFe400
