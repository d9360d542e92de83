// Every field of the document model as text lines. The field lists follow the model's class
// declarations one for one (a field added to the model is added here too).
#include "tests/fiscal/writer/DescricaoNota.h"

namespace {
// Collects the lines in the order of the calls. The overload chosen by a field's type decides how
// its value is spelled, and each of them ends in the QString one, the single place that appends.
struct TDescricao
{
  QStringList Linhas;
  // Null and empty strings give the same line, "path=", so they compare equal. The value goes in
  // as it is: a line break inside it stays within the one list entry.
  void Valor(const QString& sCaminho, const QString& sValor) { Linhas << sCaminho + u'=' + sValor; }
  // Fixed notation, no exponent: 1234.5 becomes "1234.500000". Six decimals also hide binary
  // noise: 0.1 + 0.2 and 0.3 both give "0.300000".
  void Valor(const QString& sCaminho, double dValor) { Valor(sCaminho, QString::number(dValor, 'f', 6)); }
  // bool is an integral type too, but a non-template overload wins over the template at equal
  // match, so flags come out as S or N and not 1 or 0. The fromLatin1 is needed: a bare const
  // char* would convert to bool before QString and call this same overload without end.
  void Valor(const QString& sCaminho, bool bValor) { Valor(sCaminho, QString::fromLatin1(bValor ? "S" : "N")); }
  // Enumerations are written by their number, not their name, so the text changes when an
  // enumerator is renumbered. The cast is what lets scoped enumerations through, as they do not
  // convert to an integer by themselves.
  template <class T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
  void Valor(const QString& sCaminho, T nValor) { Valor(sCaminho, QString::number(qint64(nValor))); }
  // An invalid or null date gives an empty text, hence "path=", so an unset date stays distinct
  // from a set one.
  void Valor(const QString& sCaminho, const QDateTime& dhValor)
  {
    // Only the wall clock to the second is kept: milliseconds and the offset are left out, so
    // 14:07:09 at -03:00 and 14:07:09 in UTC give the same line.
    Valor(sCaminho, dhValor.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  }
  // The list ["a", "b"] becomes "a|b". An empty list and a list of one empty string both give
  // "path=".
  void Valor(const QString& sCaminho, const QStringList& Lista) { Valor(sCaminho, Lista.join(u'|')); }
};

// A value, an owned part (absent parts are left out) and a list of the object O.
#define V(Campo) D.Valor(sCaminho + QStringLiteral("." #Campo), O.Campo());
// An absent part leaves no line at all, whereas a present part with unset fields still lists its
// values, so two descriptions tell a missing part from an empty one. The accessor is called twice
// and must return something that can be tested and dereferenced.
#define P(Campo)                                                                                                       \
  if (O.Campo())                                                                                                       \
    Descreve(D, sCaminho + QStringLiteral("." #Campo), *O.Campo());
// The list itself must exist: it is dereferenced without a test, and an empty one gives no line.
// Indexes start at 0, unlike the XML positions in ComparaDocumentos, which start at 1. The loop
// variable lives inside each for, so a class may hold several lists side by side.
#define L(Campo)                                                                                                       \
  for (int i = 0; i < O.Campo()->Count(); ++i)                                                                         \
    Descreve(D, sCaminho + QStringLiteral("." #Campo "[%1]").arg(i), *O.Campo()->Items(i));
// Makes one Descreve overload per class; V, P and L rely on its parameter names D, sCaminho and O.
// The field entries are one macro argument, which is why they are set apart by blanks and not
// commas. O is const, so a listed accessor must be callable on a const object.
#define DESCREVE(Classe, Campos)                                                                                       \
  void Descreve(TDescricao& D, const QString& sCaminho, const Classe& O) { Campos }

// Order matters in this table: the body of a Descreve calls the overloads of its parts, which must
// be declared above it. So TDif and TRed precede TIBSUF, TIBSCBS precedes TTribNFe, and the whole
// model comes last. The spelling of each name matters too, since it becomes the path, upper and
// lower case included.
DESCREVE(TGCompraGov, V(tpEnteGov) V(pRedutor) V(tpOperGov))
DESCREVE(TRefNF, V(cUF) V(AAMM) V(CNPJ) V(modelo) V(serie) V(nNF))
DESCREVE(TRefECF, V(modelo) V(nECF) V(nCOO))
DESCREVE(TRefNFP, V(cUF) V(AAMM) V(CNPJCPF) V(IE) V(modelo) V(serie) V(nNF))
DESCREVE(TNFref, V(refNFe) V(refCTe) P(RefNF) P(RefECF) P(RefNFP) V(RefNFeSig))
DESCREVE(TGPagAntecipado, V(refNFe))
DESCREVE(TIde, V(cNF) V(cUF) V(natOp) V(indPag) V(serie) V(modNF) V(nNF) V(dhEmi) V(dhSaiEnt) V(dtPrevEntrega) V(tpNF)
                   V(cMunFG) V(cDV) V(verProc) P(gCompraGov) V(finNFe) V(tpEmis) V(procEmi) V(tpAmb) V(tpImp) V(xJust)
                       V(dhCont) L(NFref) V(idDest) V(indPres) V(indFinal) V(indIntermed) V(tpNFCredito) V(tpNFDebito)
                           P(gPagAntecipado))
DESCREVE(TEndereco, V(cMun) V(CEP) V(cPais) V(xCpl) V(nro) V(xLgr) V(xMun) V(UF) V(fone) V(xBairro) V(xPais))
DESCREVE(TEmitente, V(xNome) V(xFant) V(CNPJ) V(CPF) V(IE) V(IM) V(IEST) P(enderEmit) V(CNAE) V(Email) V(CRT))
DESCREVE(TDestinatario, V(CNPJCPF) V(IE) V(xNome) V(ISUF) P(enderDest) V(TipoPessoa) V(Email) V(idEstrangeiro) V(IM)
                            V(indIEDest) V(TpFisProdRural))
DESCREVE(TTotalICMS, V(vFrete) V(vDesc) V(vOutro) V(vIPI) V(vBCST) V(vII) V(vProd) V(vBC) V(vNF) V(vICMS) V(vSeg) V(vST)
                         V(vCOFINS) V(vPIS) V(vICMSDeson) V(vFCPUFDest) V(vICMSUFRemet) V(vICMSUFDest) V(vFCP)
                             V(vIPIDevol) V(vFCPST) V(vFCPSTRet) V(vBCFCPUFDest))
DESCREVE(TTotalISSQN, V(vCOFINS) V(vServ) V(vPIS) V(vBC) V(vISS) V(dCompet) V(vISSRet) V(vDescCond) V(vOutro)
                          V(cRegTrib) V(vDescIncond) V(vDeducao))
DESCREVE(TExporta, V(UFEmbarq) V(xLocEmbarq))
DESCREVE(TTotalRetencaoTributos, V(vRetCOFINS) V(vRetPrev) V(vIRRF) V(vRetPIS) V(vBCRetPrev) V(vBCIRRF) V(vRetCSLL))
DESCREVE(TTotalISeletivo, V(vIS))
DESCREVE(TTotalIBSCBSTot,
         V(vIS) V(vBCIBSCBS) V(vNFTot) V(vDif_IBSUF) V(vDevTrib_IBSUF) V(vIBSUF) V(vDif_IBSMun) V(vDevTrib_IBSMun)
             V(vIBSMun) V(vIBS) V(vCredPresIBS) V(vCredPresCondSusIBS) V(vDif_CBS) V(vDevTrib_CBS) V(vCBS)
                 V(vCredPresCBS) V(vCredPresCondSusCBS) V(vIBSEstCred) V(vCBSEstCred))
DESCREVE(TFrete, V(pesoL) V(pesoB) V(vServ) V(vBCRet) V(pICMSRet) V(vICMSRet) V(cMunFG) V(qVol) V(xMun) V(xEnder)
                     V(placa) V(marca) V(CNPFCPF) V(esp) V(nVol) V(UFPlaca) V(RNTC) V(UF) V(IE) V(CFOP) V(xNome)
                         V(modFrete) V(TipoPessoa))
DESCREVE(TTitulo, V(vDup) V(nDup) V(dVenc))
DESCREVE(TCombustivel, V(vBCICMS) V(vICMSST) V(vICMS) V(vBCICMSST))
DESCREVE(TIcms,
         V(vICMSST) V(pICMSST) V(pMVAST) V(vBCST) V(pRedBC) V(pRedBCST) V(vICMS) V(pICMS) V(vBC) V(modBCST) V(modBC)
             V(CST) V(orig) V(vBCSTRet) V(motDesICMS) V(indDeduzDeson) V(pBCOp) V(vICMSSTDest) V(pCredSN) V(vBCSTDest)
                 V(vCredICMSSN) V(vICMSSTRet) V(UFST) V(vICMSDeson) V(vICMSOp) V(pDif) V(vICMSDif) V(pFCPDif) V(vFCPDif)
                     V(vFCPEfet) V(pFCP) V(vFCP) V(vBCFCPST) V(vBCFCPSTRet) V(pST) V(vBCFCP) V(pFCPST) V(pFCPSTRet)
                         V(vFCPST) V(vFCPSTRet) V(pICMSEfet) V(vICMSEfet) V(vBCEfet) V(pRedBCEfet) V(vICMSSubstituto))
DESCREVE(TIPI, V(pIPI) V(vIPI) V(vBC) V(qSelo) V(clEnq) V(CST) V(CNPJProd) V(cEnq) V(cSelo))
DESCREVE(TII, V(vDespAdu) V(vII) V(vBC) V(vIOF))
DESCREVE(TCOFINS, V(pCOFINS) V(vCOFINS) V(vBC) V(CST) V(qBCProd) V(vAliqProd))
DESCREVE(TCOFINSST, V(vCOFINS) V(pCOFINS) V(vBC) V(indSomaCOFINSST))
DESCREVE(TISSQN,
         V(vISSQN) V(vBC) V(vAliq) V(cListServ) V(cMunFG) V(cSitTrib) V(nProcesso) V(indISS) V(cPais) V(indISSRet)
             V(indIncentivo) V(cServico) V(cMun) V(vISSRet) V(vDescCond) V(vOutro) V(vDescIncond) V(vDeducao))
DESCREVE(TPIS, V(pPIS) V(vPIS) V(vBC) V(CST) V(qBCProd) V(vAliqProd))
DESCREVE(TPISST, V(vPIS) V(pPIS) V(vBC) V(indSomaPISST))
DESCREVE(TICMSUFDest, V(vFCPUFDest) V(vICMSUFRemet) V(vBCUFDest) V(pICMSInter) V(pICMSUFDest) V(vICMSUFDest)
                          V(pFCPUFDest) V(pICMSInterPart) V(vBCFCPUFDest))
DESCREVE(TIS, V(CSTIS) V(CClassTribIS) V(vBCIS) V(pIS) V(pISEspec) V(uTrib) V(qTrib) V(vIS))
DESCREVE(TDif, V(PDifIBSUF) V(VDifIBSUF) V(pDifIBSMun) V(vDifIBSMun) V(PDifCBS) V(VDifCBS))
DESCREVE(TRed, V(pRedAliqUF) V(pAliqEfetUF) V(pRedAliqMun) V(pAliqEfetMun) V(PRedAliqCBS) V(PAliqEfetCBS))
DESCREVE(TIBSUF, V(pIBSUF) P(Dif) P(Red) V(vIBSUF))
DESCREVE(TIBSMun, V(pIBSMun) P(Dif) P(Red) V(vIBSMun))
DESCREVE(TCBS, V(pCBS) P(Dif) P(Red) V(vCBS))
DESCREVE(TTribRegular, V(CSTReg) V(cClassTribReg) V(pAliqEfetRegIBSUF) V(vTribRegIBSUF) V(pAliqEfetRegIBSMun)
                           V(vTribRegIBSMun) V(pAliqEfetRegCBS) V(vTribRegCBS))
DESCREVE(TTribCompraGov, V(pAliqIBSUF) V(vTribIBSUF) V(pAliqIBSMun) V(vTribIBSMun) V(pAliqCBS) V(vTribCBS))
DESCREVE(TIBSCBS,
         V(vBC) P(IBSUF) P(IBSMun) V(vIBS) V(vIBSEstCred) V(vCBSEstCred) P(CBS) P(TribRegular) P(TribCompraGov))
DESCREVE(TTribNFe, V(CST) V(cClassTrib) V(IndDoacao) V(vIsento) V(vIBS) P(GIBSCBS))
DESCREVE(TCredPres, V(pCredPres) V(vCredPres) V(vCredPresCondSus))
DESCREVE(TCredPresOper, V(vBCCredPres) V(cCredPres) P(IBSCredPres) P(CBSCredPres))
DESCREVE(TImposto,
         P(ICMS) P(IPI) P(II) P(Cofins) P(CofinsST) P(ISSQN) P(Pis) P(PisST) V(vTotTrib) V(competApur) P(ICMSUFDest)
             P(ISel) P(TribNFe) P(TribRegular) P(TribCompraGov) P(CredPresOper) V(IND_GCREDPRESIBSZFM) V(IND_GRED)
                 V(IND_CRED_PRES) V(IND_GIBSCBSMONO) V(IND_G_TRIB_REGULAR) V(IND_GDIF) V(IND_GTRANSFCRED)
                     V(IND_GESTORNOCRED) V(IND_GAJUSTECOMPET) V(IND_GIBSCBS) P(Red))
DESCREVE(TVeiculos, V(RENAVAM) V(anoMod) V(anoFab) V(nSerie) V(tpComb) V(pot) V(xCor) V(CMKG) V(tpPint) V(chassi) V(CM3)
                        V(dist) V(nMotor) V(pesoB) V(cCor) V(pesoL) V(tpOp) V(espVeic) V(cMod) V(condVeic) V(tpVeic)
                            V(VIN) V(cCorDENATRAN) V(tpRest) V(lota))
DESCREVE(TDI, V(cExportador) V(xLocDesemb) V(nDI) V(UFDesemb) V(dDesemb) V(dDI) V(nSeqAdic) V(nAdicao) V(cFabricante)
                  V(vDescDI) V(CNPJ) V(tpIntermedio) V(tpViaTransp) V(vAFRMM) V(UFTerceiro))
DESCREVE(TImpostoDevolvido, V(vIPIDevol) V(pDevol))
DESCREVE(TDFeReferenciado, V(ChaveAcesso) V(NItem))
DESCREVE(TProduto,
         V(vUnCom) V(vSeg) V(qTrib) V(vDesc) V(vFrete) V(vProd) V(vUnTrib) V(qCom) V(uTrib) V(EXTIPI) V(xProd) V(genero)
             V(cEAN) V(cEANTrib) V(cBarra) V(cBarraTrib) V(cProd) V(NCM) V(CFOP) V(uCom) P(Combustivel) P(Imposto)
                 V(infAdProd) V(vItem) P(veicProd) P(DI) V(nFCI) V(indTot) V(indBemMovelUsado) V(vOutro) V(xPed)
                     V(nItemPed) V(cProdANP) V(CEST) V(NVE) V(IndicadorEscala) V(CodBeneficioFiscal) V(CCredPresumido)
                         V(PCredPresumido) V(VCredPresumido) V(CodBenefFiscalRBC) V(CNPJFab) V(descANP)
                             P(ImpostoDevolvido) P(DFeReferenciado) V(nItem))
DESCREVE(TProtocolo, V(DtHrAutorizacao) V(nProt) V(CMsg) V(XMsg))
DESCREVE(TObsCont, V(xCampo) V(xTexto))
DESCREVE(TautXML, V(CNPJCPF))
DESCREVE(Tcard, V(CNPJ) V(cAut) V(tBand) V(tpIntegra) V(CNPJReceb) V(idTermPag))
DESCREVE(TTPag, V(vPag) V(tPag) P(card) V(xPag) V(CNPJPag) V(UFPag) V(dPag))
DESCREVE(TInfIntermed, V(CNPJ) V(idCadIntTran))
DESCREVE(TRespTec, V(Fone) V(IdCSRT) V(CNPJ) V(Email) V(XContato) V(CSRT))
DESCREVE(TLocal, V(Logradouro) V(Email) V(Bairro) V(UF) V(CodMunicipio) V(NomeMunicipio) V(CEP) V(CpfCnpj) V(IE)
                     V(Numero) V(CodPais) V(Complemento) V(NomePais) V(Nome) V(Telefone))
DESCREVE(TCompra, V(xNEmp) V(xPed) V(xCont))
DESCREVE(TObsFisco, V(xCampo) V(xTexto))
DESCREVE(TNotaFiscalEletronica,
         P(Identificacao) P(Emitente) P(Destinatario) P(TotalICMS) P(TotalISSQN) P(Exporta) P(TotalRetencaoTributos)
             P(TotalISeletivo) P(TotalIBSCBSTot) P(Frete) V(infAdFisco) V(infCpl) L(Titulos) L(Produtos) P(Protocolo)
                 L(ObsCont) V(ImpValDesc) V(ImpTotDesc) V(ImpPerDesc) V(NaoImpIPIItem) V(PreencherXPag) V(Versao)
                     V(TranspBranco) V(ImpDtHrSaida) V(ImpCRT) V(RegDpec) L(AutXML) L(Pag) L(InfIntermed) V(TimeZone)
                         V(xNEmp) V(xPedEmp) V(xCont) V(vTroco) P(RespTecnico) P(LocalEntrega) P(LocalRetirada)
                             P(Compra) V(GeraIndSomaPISCOFINSST) V(GeraCBarra) V(GeraICMSPART) V(Vigencia_NT2021_004)
                                 V(Vigencia_NT2019_001) V(Vigencia_NT2023_004) V(UsaTrovTef) V(MeioPOSConnect) V(NProc)
                                     V(IndProc) V(TpAto) L(ObsFisco) V(GeraTagsReforma) V(Modalidade)
                                         V(DeveGerarTotaisCBSIBS) V(DeveGerarTotaisEstCred) V(DeveGerarTotaisIS)
                                             V(EhOrgaoPublico) V(DeveGerarIBSeCBSNosTotais))

#undef V
#undef P
#undef L
#undef DESCREVE
} // namespace

// Depth first: a part's lines stand where its entry is in the table, between the fields before and
// after it. The CST of the first item's ICMS, for example, goes through L(Produtos), P(Imposto),
// P(ICMS) and V(CST) to the path "Nota.Produtos[0].Imposto.ICMS.CST".
QStringList DescreveNota(const TNotaFiscalEletronica& Nota)
{
  TDescricao D;
  // Written by hand, ahead of the table and without the "Nota." prefix; a pattern meant for this
  // line must begin with the bare name.
  D.Valor(QStringLiteral("ChaveDeAcesso"), Nota.ChaveArmazenada());
  Descreve(D, QStringLiteral("Nota"), Nota);
  return D.Linhas;
}
