#pragma once
// Reading steps shared by the NF-e readers of every layout (4.00, 3.10, 2.00). Each layout's
// binding has its own classes, but a group keeps its accessor names from layout to layout, so
// the steps are templates over the group they read. A value that only some layouts carry is read
// where the layout's group has it (the "requires" tests below). Values are converted as the
// layouts write them (ConversaoLeitor.h); a step throws only what the binding throws for a
// malformed document (EXMLDocError) and what the conversions throw for a value the layout does
// not allow (EValorInvalido). The document is walked in read mode: nothing absent is created.

#include "app/Texto.h"
#include "fiscal/model/ConversaoLeitor.h"
#include "fiscal/model/NFeSerializer.h"
#include "fiscal/model/NotaFiscalEletronica.h"
#include "fiscal/model/ObservacoesPrograma.h"
#include "fiscal/xml/XMLDocument.h"

#include <QLatin1StringView>

#include <memory>
#include <optional>
#include <utility>

namespace LeitorNFe {
// The child group of that tag when the document has it, without adding it when it has not.
template <class TGrupo>
std::optional<TGrupo> Grupo(const TXMLNode& Pai, const TXMLTag& Tag)
{
  const TXMLNode No = Pai.FindChild(Tag);
  if (No.IsNull())
    return std::nullopt;
  return TGrupo(No);
}

// The group when the document has it and its code (CST, or CSOSN) is not blank.
template <class TGrupo>
std::optional<TGrupo> GrupoCST(const TXMLNode& Pai, const TXMLTag& Tag)
{
  auto Resultado = Grupo<TGrupo>(Pai, Tag);
  if (Resultado && Resultado->Val_CST().Branco())
    Resultado.reset();
  return Resultado;
}

template <class TGrupo>
std::optional<TGrupo> GrupoCSOSN(const TXMLNode& Pai, const TXMLTag& Tag)
{
  auto Resultado = Grupo<TGrupo>(Pai, Tag);
  if (Resultado && Resultado->Val_CSOSN().Branco())
    Resultado.reset();
  return Resultado;
}

// The invoice of a document: the nfeProc (the document's root, or the first nfeProc inside an
// envelope such as nfeProcB2B) with its NFe, or, without any nfeProc, the document's first NFe
// alone (Proc then null: no protocol).
struct TRaizNFe
{
  TXMLNode Proc;
  TXMLNode NFe;
};

// Loads the UTF-8 text into Doc and finds its invoice. A line break followed by a blank loses
// the two line-break characters and that blank first, as the documents stored by the suite have
// always been read. False when the text is not well-formed XML (a DOCTYPE included), holds
// neither element, when the nfeProc or the NFe is in another namespace than the NF-e one (an NFe
// in no namespace is taken as in it), when the nfeProc holds more than one NFe (the others would
// be lost) and when the NFe has no infNFe.
bool CarregaNFe(QByteArray baXml, TXMLDocument& Doc, TRaizNFe& Raiz);

// Codes of the layouts, compared exactly. Each gives the value of an unknown code as its
// comment says.
TFormaPagamento FormaPagamento(const TXMLValor& Codigo); // fpOutros
// "1" normal, "2" offline contingency, "3" SCAN, "4" DPEC, "5" security form (FS-DA),
// "6" SVC-AN, "7" SVC-RS, "9" offline NFC-e contingency.
TFormaEmissao FormaEmissao(const TXMLValor& Codigo, TFormaEmissao Atual); // Atual
TProcessoEmissao ProcessoEmissao(const TXMLValor& Codigo);                // peAvulsaAplicativoFisco
// Purpose: "1" normal, "2" complementary, "4" return (bDevolucao: from layout 3.10 on), "5"
// credit and "6" debit (bReforma: documents of the consumption-tax reform); else adjustment.
TFinalidade Finalidade(const TXMLValor& Codigo, bool bDevolucao, bool bReforma);
TModDetBaseCalculoICMS ModBC(const TXMLValor& Codigo); // miValorOperacao
// ICMS-ST basis by the codes "0" up to cUltimo; any other text gives Outro.
TModDetBaseCalculoICMSST ModBCST(const TXMLValor& Codigo, TModDetBaseCalculoICMSST Outro, char cUltimo = '6');
TTipoOperacaoVeic TipoOperacao(int nCodigo, TTipoOperacaoVeic Atual); // Atual
// Freight by the codes "0" up to cUltimo; any other text gives pcSemFrete.
TModalidadeFrete ModalidadeFrete(const TXMLValor& Codigo, char cUltimo = '4');

// The program's print options before a document's options text is applied.
void ReiniciaOpcoesImpressao(TNotaFiscalEletronica& Nota);
// Applies the program's print options ("PDESC=S;IMPCRT=S"), each recognised key also kept as an
// ObsCont entry; a key given twice counts twice, the last one winning.
void AplicaOpcoesImpressao(const QString& sOpcoes, TNotaFiscalEletronica& Nota);

// The text begins with an option entry KEY=… (a non-empty key before the first "=").
bool ComecaComOpcao(const QString& sTexto);

// The options text that the program's writers put in the obsCont list, from the marker "OBSZEP"
// at entry iSeguinte on: a text too long for one obsCont goes on in the entries right after it,
// CampoPedacoOBSZEP(2, 3, ...), whose texts follow it as they are. Entries "OBSZEP" right after
// the marker that begin with an option entry are the pieces of an earlier form, each after a
// ";". Any other entry ends the options (a DPEC registration under the marker too). iSeguinte
// ends on the first entry after the pieces, where the layouts 3.10 and 4.00 keep the DPEC
// registration.
template <class TLista>
QString TextoOpcoesEmPedacos(const TLista& ObsCont, int& iSeguinte)
{
  QString sTexto = ObsCont.Get_Item(iSeguinte++).Get_xTexto();
  int nPedaco = 2;
  for (const int nTotal = ObsCont.Count(); iSeguinte < nTotal; ++iSeguinte) {
    const auto Pedaco = ObsCont.Get_Item(iSeguinte);
    const QString sCampo = Pedaco.Get_xCampo();
    const QString sPedaco = Pedaco.Get_xTexto();
    if (sCampo == CampoPedacoOBSZEP(nPedaco)) {
      sTexto += sPedaco;
      ++nPedaco;
    } else if (sCampo == u"OBSZEP" && ComecaComOpcao(sPedaco))
      sTexto += u';' + sPedaco;
    else
      break;
  }
  return sTexto;
}

// The DPEC registration of the layouts 3.10 and 4.00: the obsCont "REGDPEC" where the program's
// writers put it, whatever else the document holds; in a document without one, the entry
// iRegistro after the options, read only when the document has more than one obsFisco and never
// one of the program's payment observations (a document of payments alone has no registration).
template <class TInfAdic, class TLista>
auto EntradaRegistroDPEC(const TInfAdic& InfAdic, const TLista& ObsCont, int iRegistro)
    -> std::optional<decltype(ObsCont.Get_Item(0))>
{
  for (const auto Obs : ObsCont)
    if (Obs.Get_xCampo() == sCampoRegistroDPEC)
      return Obs;
  if (InfAdic.Get_obsFisco().Count() > 1 && ObsCont.Count() > iRegistro)
    if (const auto Obs = ObsCont.Get_Item(iRegistro); !CampoPagamentoPrograma(Obs.Get_xCampo()))
      return Obs;
  return std::nullopt;
}

// Runs one layout's reader on the UTF-8 text: loads it and finds the invoice (CarregaNFe), binds
// it with the classes of the layout's GetNfeProc, reads the protocol and the access key, then the
// layout's own steps LePassos(infNFe, Nota). On any failure (a text that does not load, a
// document without its invoice, an error of a step) ErroXML becomes "Erro ao montar Nota", with
// the element when a value is one the layout does not allow, and the document keeps what was
// read before it.
template <class TGetNfeProc, class TLePassos>
void LeDocumento(QByteArray baXml, TContextoNFe& Contexto, TVersao Versao, TGetNfeProc GetNfeProc, TLePassos LePassos);

// ---- header groups ----

template <class TProc>
void LeProtocolo(const TProc& Proc, TNotaFiscalEletronica& Nota)
{
  // Without a protocol the document has no authorisation: its date stays empty.
  const auto ProtNFe = Grupo<decltype(Proc.Get_protNFe())>(Proc, "protNFe");
  if (!ProtNFe)
    return;
  const auto InfProt = ProtNFe->Get_infProt();
  TProtocolo* Protocolo = Nota.Protocolo();
  Protocolo->SetnProt(InfProt.Get_nProt());
  if constexpr (requires { InfProt.Get_cMsg(); }) {
    Protocolo->SetCMsg(InfProt.Get_cMsg());
    Protocolo->SetXMsg(InfProt.Get_xMsg());
  }
  // Year, month, day and time at their places in the layout's form, the zone left out.
  const QString sRecebimento = InfProt.Get_dhRecbto();
  Protocolo->SetDtHrAutorizacao(LeDataHora(sRecebimento.left(4) + u'-' + sRecebimento.mid(5, 2) + u'-' +
                                           sRecebimento.mid(8, 2) + u' ' + sRecebimento.mid(11, 8)));
}

template <class TRef>
void LeReferencia(const TRef& Origem, TNFref& Ref)
{
  Ref.SetrefNFe(Origem.Get_refNFe());
  Ref.SetrefCTe(Origem.Get_refCTe());
  if (const auto RefNF = Grupo<decltype(Origem.Get_refNF())>(Origem, "refNF")) {
    TRefNF* Destino = Ref.RefNF();
    Destino->SetcUF(LeInteiro(RefNF->Val_cUF()));
    Destino->SetAAMM(RefNF->Get_AAMM());
    Destino->SetCNPJ(RefNF->Get_CNPJ());
    Destino->Setmodelo(RefNF->Get_mod());
    Destino->Setserie(LeInteiro(RefNF->Val_serie()));
    Destino->SetnNF(LeInteiro(RefNF->Val_nNF()));
  }
  if (const auto RefNFP = Grupo<decltype(Origem.Get_refNFP())>(Origem, "refNFP")) {
    TRefNFP* Destino = Ref.RefNFP();
    Destino->SetcUF(LeInteiro(RefNFP->Val_cUF()));
    Destino->SetAAMM(RefNFP->Get_AAMM());
    const QString sCNPJ = RefNFP->Get_CNPJ();
    Destino->SetCNPJCPF(sCNPJ.isEmpty() ? RefNFP->Get_CPF() : sCNPJ);
    const QString sIE = RefNFP->Get_IE();
    if (!sIE.isEmpty())
      Destino->SetIE(sIE);
    Destino->Setmodelo(RefNFP->Get_mod());
    Destino->Setserie(LeInteiro(RefNFP->Val_serie()));
    Destino->SetnNF(LeInteiro(RefNFP->Val_nNF()));
  }
  if (const auto RefECF = Grupo<decltype(Origem.Get_refECF())>(Origem, "refECF")) {
    TRefECF* Destino = Ref.RefECF();
    Destino->Setmodelo(RefECF->Get_mod());
    Destino->SetnECF(RefECF->Get_nECF());
    Destino->SetnCOO(RefECF->Get_nCOO());
  }
  if constexpr (requires { Origem.Get_refNFeSig(); }) {
    const QString sRefNFeSig = Origem.Get_refNFeSig();
    if (!sRefNFeSig.isEmpty())
      Ref.SetRefNFeSig(sRefNFeSig);
  }
}

// The identification as every layout has it: dhEmi and dhSaiEnt (dEmi and dSaiEnt before 3.10),
// the payment form where the layout has one, the purpose by the layout's codes (Finalidade),
// the referenced documents.
template <class TGrupoIde, class TFinalidadePorCodigo>
void LeIdentificacao(const TGrupoIde& Ide, TNotaFiscalEletronica& Nota, TFinalidadePorCodigo Finalidade)
{
  TIde* Destino = Nota.Identificacao();
  Destino->SetcUF(LeInteiro(Ide.Val_cUF()));
  Destino->SetcNF(LeNumero(Ide.Val_cNF()));
  Destino->SetnatOp(Ide.Get_natOp());
  if constexpr (requires { Ide.Get_indPag(); })
    Destino->SetindPag(FormaPagamento(Ide.Val_indPag()));
  Destino->SetmodNF(Ide.Get_mod());
  Destino->Setserie(LeInteiro(Ide.Val_serie()));
  Destino->SetnNF(LeNumero(Ide.Val_nNF()));
  if constexpr (requires { Ide.Get_dhEmi(); }) {
    Destino->SetdhEmi(LeDataHora(Ide.Val_dhEmi()));
    Destino->SetdhSaiEnt(LeDataHora(Ide.Val_dhSaiEnt()));
  } else {
    Destino->SetdhEmi(LeDataHora(Ide.Val_dEmi()));
    Destino->SetdhSaiEnt(LeDataHora(Ide.Val_dSaiEnt()));
  }
  Destino->SettpNF(Ide.Val_tpNF() == "1" ? tnSaida : tnEntrada);
  Destino->SetcMunFG(LeInteiro(Ide.Val_cMunFG()));
  Destino->SettpImp(Ide.Val_tpImp() == "1" ? tiRetrato : tiPaisagem);
  Destino->SettpEmis(FormaEmissao(Ide.Val_tpEmis(), Destino->tpEmis()));
  Destino->SetcDV(LeInteiro(Ide.Val_cDV()));
  Destino->SettpAmb(Ide.Val_tpAmb() == "1" ? taProducao : taHomologacao);
  Destino->SetfinNFe(Finalidade(Ide.Val_finNFe()));
  Destino->SetprocEmi(ProcessoEmissao(Ide.Val_procEmi()));
  Destino->SetverProc(Ide.Get_verProc());
  Destino->SetdhCont(LeDataHora(Ide.Val_dhCont()));
  Destino->SetxJust(Ide.Get_xJust());
  for (const auto Ref : Ide.Get_NFref())
    LeReferencia(Ref, *Destino->NFref()->Novo());
}

template <class TEnder>
void LeEndereco(const TEnder& Ender, TEndereco& Endereco)
{
  Endereco.SetxLgr(Ender.Get_xLgr());
  Endereco.Setnro(Ender.Get_nro());
  Endereco.SetxCpl(Ender.Get_xCpl());
  Endereco.SetxBairro(Ender.Get_xBairro());
  Endereco.SetcMun(LeInteiro(Ender.Val_cMun()));
  Endereco.SetxMun(Ender.Get_xMun());
  Endereco.SetUF(Ender.Get_UF());
  Endereco.SetCEP(LeInteiro(Ender.Val_CEP()));
  Endereco.SetcPais(LeInteiro(Ender.Val_cPais()));
  Endereco.SetxPais(Ender.Get_xPais());
  Endereco.Setfone(Ender.Get_fone());
}

template <class TInf>
void LeEmitente(const TInf& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Emit = Inf.Get_emit();
  TEmitente* Destino = Nota.Emitente();
  Destino->SetCNPJ(Emit.Get_CNPJ());
  Destino->SetCPF(Emit.Get_CPF());
  Destino->SetxNome(Emit.Get_xNome());
  Destino->SetxFant(Emit.Get_xFant());
  Destino->SetIE(Emit.Get_IE());
  Destino->SetIEST(Emit.Get_IEST());
  Destino->SetIM(Emit.Get_IM());
  Destino->SetCNAE(Emit.Get_CNAE());
  Destino->SetCRT(Emit.Get_CRT());
  LeEndereco(Emit.Get_enderEmit(), *Destino->enderEmit());
}

// The recipient. A consumer invoice (65, 59) carries the recipient's address only when it was
// given; a document of another model than 55 has none, unless bEnderecoSempre (the layouts
// before the consumer invoice).
template <class TInf>
void LeDestinatario(const TInf& Inf, TNotaFiscalEletronica& Nota, bool bEnderecoSempre)
{
  const auto Dest = Inf.Get_dest();
  TDestinatario* Destino = Nota.Destinatario();
  const QString sCNPJ = Dest.Get_CNPJ();
  if (!sCNPJ.isEmpty()) {
    Destino->SetTipoPessoa(tpPessoaJuridica);
    Destino->SetCNPJCPF(sCNPJ);
  } else {
    Destino->SetTipoPessoa(tpPessoaFisica);
    Destino->SetCNPJCPF(Dest.Get_CPF());
  }
  Destino->SetxNome(Dest.Get_xNome());

  const QString sModelo = Nota.Identificacao()->modNF();
  const bool bLeEndereco =
      bEnderecoSempre || sModelo == u"55" ||
      ((sModelo == u"65" || sModelo == u"59") && !TrocaCaracteresEspeciais(Dest.Get_enderDest().Get_xLgr()).isEmpty());
  if (!bLeEndereco)
    return;
  LeEndereco(Dest.Get_enderDest(), *Destino->enderDest());
  Destino->SetIE(Dest.Get_IE());
  Destino->SetISUF(Dest.Get_ISUF());
  Destino->SetEmail(Dest.Get_email());
}

// ---- items ----

template <class TProd>
void LeProduto(const TProd& Prod, TProduto& Produto)
{
  Produto.SetcProd(Prod.Get_cProd());
  Produto.SetcEAN(Prod.Get_cEAN());
  Produto.SetxProd(Prod.Get_xProd());
  Produto.SetNCM(Prod.Get_NCM());
  if constexpr (requires { Prod.Get_CEST(); })
    Produto.SetCEST(Prod.Get_CEST());
  Produto.SetEXTIPI(Prod.Get_EXTIPI());
  Produto.SetCFOP(Prod.Get_CFOP());
  Produto.SetuCom(Prod.Get_uCom());
  Produto.SetqCom(LeDecimal(Prod.Val_qCom()));
  Produto.SetvUnCom(LeDecimal(Prod.Val_vUnCom()));
  Produto.SetvProd(LeDecimal(Prod.Val_vProd()));
  Produto.SetcEANTrib(Prod.Get_cEANTrib());
  Produto.SetuTrib(Prod.Get_uTrib());
  Produto.SetqTrib(LeDecimal(Prod.Val_qTrib()));
  Produto.SetvUnTrib(LeDecimal(Prod.Val_vUnTrib()));
  Produto.SetvFrete(LeDecimal(Prod.Val_vFrete()));
  Produto.SetvSeg(LeDecimal(Prod.Val_vSeg()));
  Produto.SetvDesc(LeDecimal(Prod.Val_vDesc()));
  Produto.SetvOutro(LeDecimal(Prod.Val_vOutro()));
  Produto.SetindTot(LeInteiro(Prod.Val_indTot(), 1));
  if constexpr (requires { Prod.Get_indBemMovelUsado(); })
    Produto.SetindBemMovelUsado(Prod.Get_indBemMovelUsado());
  Produto.SetxPed(Prod.Get_xPed());
  Produto.SetnItemPed(Prod.Get_nItemPed());
}

// The first import declaration and its first addition; a declaration without any addition
// leaves the addition's values empty.
template <class TProd>
void LeDeclaracaoImportacao(const TProd& Prod, TDI& DI)
{
  const auto Declaracoes = Prod.Get_DI();
  if (Declaracoes.Count() == 0)
    return;
  const auto Declaracao = Declaracoes.Get_Item(0);
  DI.SetnDI(Declaracao.Get_nDI());
  DI.SetdDI(LeData(Declaracao.Val_dDI()));
  DI.SetxLocDesemb(Declaracao.Get_xLocDesemb());
  DI.SetUFDesemb(Declaracao.Get_UFDesemb());
  DI.SetdDesemb(LeData(Declaracao.Val_dDesemb()));
  DI.SetcExportador(Declaracao.Get_cExportador());
  const auto Adicoes = Declaracao.Get_adi();
  if (Adicoes.Count() == 0)
    return;
  const auto Adicao = Adicoes.Get_Item(0);
  DI.SetnAdicao(LeInteiro(Adicao.Val_nAdicao()));
  DI.SetnSeqAdic(LeInteiro(Adicao.Val_nSeqAdic()));
  DI.SetcFabricante(Adicao.Get_cFabricante());
  DI.SetvDescDI(LeDecimal(Adicao.Val_vDescDI()));
}

template <class TProd>
void LeVeiculo(const TProd& Prod, TVeiculos& Veiculo)
{
  // An item that is no vehicle reads as an empty group: operation "other", nothing else.
  const auto VeicProd = Grupo<decltype(Prod.Get_veicProd())>(Prod, "veicProd");
  if (!VeicProd) {
    Veiculo.SettpOp(TipoOperacao(0, Veiculo.tpOp()));
    return;
  }
  Veiculo.SettpOp(TipoOperacao(LeInteiro(VeicProd->Val_tpOp()), Veiculo.tpOp()));
  Veiculo.Setchassi(VeicProd->Get_chassi());
  Veiculo.SetcCor(VeicProd->Get_cCor());
  Veiculo.SetxCor(VeicProd->Get_xCor());
  Veiculo.Setpot(VeicProd->Get_pot());
  Veiculo.SetCM3(VeicProd->Get_cilin());
  Veiculo.SetpesoL(VeicProd->Get_pesoL());
  Veiculo.SetpesoB(VeicProd->Get_pesoB());
  Veiculo.SetnSerie(VeicProd->Get_nSerie());
  Veiculo.SettpComb(VeicProd->Get_tpComb());
  Veiculo.SetnMotor(VeicProd->Get_nMotor());
  Veiculo.SetCMKG(VeicProd->Get_CMT());
  Veiculo.Setdist(VeicProd->Get_dist());
  Veiculo.SetanoMod(LeInteiro(VeicProd->Val_anoMod()));
  Veiculo.SetanoFab(LeInteiro(VeicProd->Val_anoFab()));
  Veiculo.SettpPint(VeicProd->Get_tpPint());
  Veiculo.SettpVeic(LeInteiro(VeicProd->Val_tpVeic()));
  Veiculo.SetespVeic(LeInteiro(VeicProd->Val_espVeic()));
  Veiculo.SetVIN(VeicProd->Get_VIN());
  Veiculo.SetcondVeic(LeInteiro(VeicProd->Val_condVeic()));
  Veiculo.SetcMod(VeicProd->Get_cMod());
  Veiculo.SetcCorDENATRAN(VeicProd->Get_cCorDENATRAN());
  Veiculo.Setlota(LeInteiro(VeicProd->Val_lota()));
  Veiculo.SettpRest(LeInteiro(VeicProd->Val_tpRest()));
}

// Fuel: only the ANP product code, when given.
template <class TProd>
void LeCombustivel(const TProd& Prod, TProduto& Produto)
{
  if (const auto Comb = Grupo<decltype(Prod.Get_comb())>(Prod, "comb")) {
    const QString sCProdANP = Comb->Get_cProdANP();
    if (!sCProdANP.isEmpty())
      Produto.SetcProdANP(sCProdANP);
  }
}

// The item's free text must not lose the item: an unreadable one is left empty.
template <class TDet>
void LeInfAdProd(const TDet& Det, TProduto& Produto)
{
  try {
    Produto.SetinfAdProd(Det.Get_infAdProd());
  } catch (const EXMLDocError&) {
    Produto.SetinfAdProd(QString());
  }
}

// The items: one product per det, in document order; a det whose product code is blank is left
// out, the others keep their position in nItem. Each is filled with the product group, its first import declaration,
// vehicle and fuel, then by LeItem(det, prod, product) with the layout's taxes, and appended to
// the document once read whole.
template <class TInf, class TLeItem>
void LeItens(const TInf& Inf, TNotaFiscalEletronica& Nota, TLeItem LeItem)
{
  for (const auto Det : Inf.Get_det()) {
    const auto Prod = Det.Get_prod();
    if (Prod.Val_cProd().Branco())
      continue;
    auto Produto = std::make_unique<TProduto>();
    Produto->SetnItem(LeInteiro(Det.Val_nItem()));
    LeProduto(Prod, *Produto);
    LeDeclaracaoImportacao(Prod, *Produto->DI());
    Produto->SetnFCI(Prod.Get_nFCI());
    LeVeiculo(Prod, *Produto->veicProd());
    LeCombustivel(Prod, *Produto);
    LeItem(Det, Prod, *Produto);
    Nota.Produtos()->Add(std::move(Produto));
  }
}

// ---- ICMS building blocks: each reads the values of the same names of any ICMS group ----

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
  ICMS.SetvBC(LeDecimal(Grupo.Val_vBC()));
  ICMS.SetpICMS(LeDecimal(Grupo.Val_pICMS()));
  ICMS.SetvICMS(LeDecimal(Grupo.Val_vICMS()));
}

// The basis kind, its reduction and the own ICMS.
template <class G>
void LeProprioReduzido(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetmodBC(ModBC(Grupo.Val_modBC()));
  ICMS.SetpRedBC(LeDecimal(Grupo.Val_pRedBC()));
  LeProprio(Grupo, ICMS);
}

// Basis, rate and value of the ICMS-ST.
template <class G>
void LeValoresST(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetvBCST(LeDecimal(Grupo.Val_vBCST()));
  ICMS.SetpICMSST(LeDecimal(Grupo.Val_pICMSST()));
  ICMS.SetvICMSST(LeDecimal(Grupo.Val_vICMSST()));
}

template <class G>
void LeMargemST(const G& Grupo, TIcms& ICMS, TModDetBaseCalculoICMSST Outro, char cUltimo = '6')
{
  ICMS.SetmodBCST(ModBCST(Grupo.Val_modBCST(), Outro, cUltimo));
  ICMS.SetpMVAST(LeDecimal(Grupo.Val_pMVAST()));
  ICMS.SetpRedBCST(LeDecimal(Grupo.Val_pRedBCST()));
}

template <class G>
void LeCreditoSN(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetpCredSN(LeDecimal(Grupo.Val_pCredSN()));
  ICMS.SetvCredICMSSN(LeDecimal(Grupo.Val_vCredICMSSN()));
}

// Relief: stored only when there is some; with bZera a group without relief clears it.
template <class G>
void LeDesoneracao(const G& Grupo, TIcms& ICMS, bool bZera)
{
  const double dDesoneracao = LeDecimal(Grupo.Val_vICMSDeson());
  if (dDesoneracao > 0) {
    ICMS.SetvICMSDeson(dDesoneracao);
    ICMS.SetmotDesICMS(Grupo.Get_motDesICMS());
  } else if (bZera)
    ICMS.SetvICMSDeson(0);
}

template <class G>
void LeRetido(const G& Grupo, TIcms& ICMS)
{
  ICMS.SetvBCSTRet(LeDecimal(Grupo.Val_vBCSTRet()));
  ICMS.SetvICMSSTRet(LeDecimal(Grupo.Val_vICMSSTRet()));
}

// ---- the other taxes of an item ----

template <class TGrupoImposto>
void LeIPI(const TGrupoImposto& Imposto, TIPI& Ipi)
{
  const auto IPI = Grupo<decltype(Imposto.Get_IPI())>(Imposto, "IPI");
  if (!IPI)
    return;
  if (const auto Trib = GrupoCST<decltype(IPI->Get_IPITrib())>(*IPI, "IPITrib")) {
    Ipi.SetCST(Trib->Get_CST());
    Ipi.SetvBC(LeDecimal(Trib->Val_vBC()));
    Ipi.SetpIPI(LeDecimal(Trib->Val_pIPI()));
    Ipi.SetvIPI(LeDecimal(Trib->Val_vIPI()));
  }
  if (const auto NT = GrupoCST<decltype(IPI->Get_IPINT())>(*IPI, "IPINT"))
    Ipi.SetCST(NT->Get_CST());
}

// PIS and COFINS share one shape: a rate group, a non-taxed group (code only) and an "other"
// group, examined in that order, each read when its CST is not blank.
template <class TAliq, class TNT, class TOutr, class TDestino, class TLeValores>
void LeContribuicao(const TXMLNode& Grupo, const TXMLTag& Aliq, const TXMLTag& NT, const TXMLTag& Outr,
                    TDestino& Destino, TLeValores LeValores)
{
  if (const auto GrupoAliq = GrupoCST<TAliq>(Grupo, Aliq)) {
    Destino.SetCST(GrupoAliq->Get_CST());
    LeValores(*GrupoAliq);
  }
  if (const auto GrupoNT = GrupoCST<TNT>(Grupo, NT))
    Destino.SetCST(GrupoNT->Get_CST());
  if (const auto GrupoOutr = GrupoCST<TOutr>(Grupo, Outr)) {
    Destino.SetCST(GrupoOutr->Get_CST());
    LeValores(*GrupoOutr);
  }
}

// PIS and COFINS with their ST groups.
template <class TGrupoImposto>
void LePisCofins(const TGrupoImposto& Imposto, TImposto& Destino)
{
  if (const auto PIS = Grupo<decltype(Imposto.Get_PIS())>(Imposto, "PIS"))
    LeContribuicao<decltype(PIS->Get_PISAliq()), decltype(PIS->Get_PISNT()), decltype(PIS->Get_PISOutr())>(
        *PIS, "PISAliq", "PISNT", "PISOutr", *Destino.Pis(), [Pis = Destino.Pis()](const auto& Valores) {
          Pis->SetvBC(LeDecimal(Valores.Val_vBC()));
          Pis->SetpPIS(LeDecimal(Valores.Val_pPIS()));
          Pis->SetvPIS(LeDecimal(Valores.Val_vPIS()));
        });
  if (const auto PISST = Grupo<decltype(Imposto.Get_PISST())>(Imposto, "PISST")) {
    Destino.PisST()->SetvBC(LeDecimal(PISST->Val_vBC()));
    Destino.PisST()->SetpPIS(LeDecimal(PISST->Val_pPIS()));
    Destino.PisST()->SetvPIS(LeDecimal(PISST->Val_vPIS()));
  }

  if (const auto COFINS = Grupo<decltype(Imposto.Get_COFINS())>(Imposto, "COFINS"))
    LeContribuicao<decltype(COFINS->Get_COFINSAliq()), decltype(COFINS->Get_COFINSNT()),
                   decltype(COFINS->Get_COFINSOutr())>(*COFINS, "COFINSAliq", "COFINSNT", "COFINSOutr",
                                                       *Destino.Cofins(),
                                                       [Cofins = Destino.Cofins()](const auto& Valores) {
                                                         Cofins->SetvBC(LeDecimal(Valores.Val_vBC()));
                                                         Cofins->SetpCOFINS(LeDecimal(Valores.Val_pCOFINS()));
                                                         Cofins->SetvCOFINS(LeDecimal(Valores.Val_vCOFINS()));
                                                       });
  if (const auto COFINSST = Grupo<decltype(Imposto.Get_COFINSST())>(Imposto, "COFINSST")) {
    Destino.CofinsST()->SetvBC(LeDecimal(COFINSST->Val_vBC()));
    Destino.CofinsST()->SetpCOFINS(LeDecimal(COFINSST->Val_pCOFINS()));
    Destino.CofinsST()->SetvCOFINS(LeDecimal(COFINSST->Val_vCOFINS()));
  }
}

template <class TGrupoImposto>
void LeISSQN(const TGrupoImposto& Imposto, TISSQN& Issqn)
{
  const auto ISSQN = Grupo<decltype(Imposto.Get_ISSQN())>(Imposto, "ISSQN");
  if (!ISSQN)
    return;
  Issqn.SetvBC(LeDecimal(ISSQN->Val_vBC()));
  Issqn.SetvAliq(LeDecimal(ISSQN->Val_vAliq()));
  Issqn.SetvISSQN(LeDecimal(ISSQN->Val_vISSQN()));
  Issqn.SetcMunFG(LeInteiro(ISSQN->Val_cMunFG()));
  Issqn.SetcListServ(ISSQN->Get_cListServ());
  if constexpr (requires { ISSQN->Get_vISSRet(); })
    Issqn.SetvISSRet(LeDecimal(ISSQN->Val_vISSRet()));
}

// The ICMS due to the state of destination (layouts 3.10 and 4.00; nothing in layout 2.00).
template <class TGrupoImposto>
void LeICMSUFDest(const TGrupoImposto& Imposto, TICMSUFDest& UFDest)
{
  if constexpr (requires { Imposto.Get_ICMSUFDest(); }) {
    const auto G = Grupo<decltype(Imposto.Get_ICMSUFDest())>(Imposto, "ICMSUFDest");
    if (!G)
      return;
    UFDest.SetvBCUFDest(LeDecimal(G->Val_vBCUFDest()));
    if constexpr (requires { G->Val_vBCFCPUFDest(); })
      UFDest.SetvBCFCPUFDest(LeDecimal(G->Val_vBCFCPUFDest()));
    UFDest.SetpFCPUFDest(LeDecimal(G->Val_pFCPUFDest()));
    UFDest.SetpICMSUFDest(LeDecimal(G->Val_pICMSUFDest()));
    UFDest.SetpICMSInter(LeDecimal(G->Val_pICMSInter()));
    UFDest.SetpICMSInterPart(LeDecimal(G->Val_pICMSInterPart()));
    UFDest.SetvFCPUFDest(LeDecimal(G->Val_vFCPUFDest()));
    UFDest.SetvICMSUFDest(LeDecimal(G->Val_vICMSUFDest()));
    UFDest.SetvICMSUFRemet(LeDecimal(G->Val_vICMSUFRemet()));
  }
}

// ---- totals, transport, billing ----

// The totals every layout has: the ICMS totals as layout 2.00 has them, ISSQNtot and retTrib.
// Each layout reads its further totals itself.
template <class TTotal>
void LeTotaisComuns(const TTotal& Total, TNotaFiscalEletronica& Nota)
{
  if (const auto ICMSTot = Grupo<decltype(Total.Get_ICMSTot())>(Total, "ICMSTot")) {
    TTotalICMS* Destino = Nota.TotalICMS();
    Destino->SetvBC(LeDecimal(ICMSTot->Val_vBC()));
    Destino->SetvICMS(LeDecimal(ICMSTot->Val_vICMS()));
    Destino->SetvBCST(LeDecimal(ICMSTot->Val_vBCST()));
    Destino->SetvST(LeDecimal(ICMSTot->Val_vST()));
    Destino->SetvProd(LeDecimal(ICMSTot->Val_vProd()));
    Destino->SetvFrete(LeDecimal(ICMSTot->Val_vFrete()));
    Destino->SetvSeg(LeDecimal(ICMSTot->Val_vSeg()));
    Destino->SetvDesc(LeDecimal(ICMSTot->Val_vDesc()));
    Destino->SetvII(LeDecimal(ICMSTot->Val_vII()));
    Destino->SetvIPI(LeDecimal(ICMSTot->Val_vIPI()));
    Destino->SetvPIS(LeDecimal(ICMSTot->Val_vPIS()));
    Destino->SetvCOFINS(LeDecimal(ICMSTot->Val_vCOFINS()));
    Destino->SetvOutro(LeDecimal(ICMSTot->Val_vOutro()));
    Destino->SetvNF(LeDecimal(ICMSTot->Val_vNF()));
  }
  if (const auto ISSQNtot = Grupo<decltype(Total.Get_ISSQNtot())>(Total, "ISSQNtot")) {
    TTotalISSQN* Destino = Nota.TotalISSQN();
    Destino->SetvServ(LeDecimal(ISSQNtot->Val_vServ()));
    Destino->SetvBC(LeDecimal(ISSQNtot->Val_vBC()));
    Destino->SetvISS(LeDecimal(ISSQNtot->Val_vISS()));
    Destino->SetvPIS(LeDecimal(ISSQNtot->Val_vPIS()));
    Destino->SetvCOFINS(LeDecimal(ISSQNtot->Val_vCOFINS()));
  }
  if (const auto RetTrib = Grupo<decltype(Total.Get_retTrib())>(Total, "retTrib")) {
    TTotalRetencaoTributos* Destino = Nota.TotalRetencaoTributos();
    Destino->SetvRetPIS(LeDecimal(RetTrib->Val_vRetPIS()));
    Destino->SetvRetCOFINS(LeDecimal(RetTrib->Val_vRetCOFINS()));
    Destino->SetvRetCSLL(LeDecimal(RetTrib->Val_vRetCSLL()));
    Destino->SetvBCIRRF(LeDecimal(RetTrib->Val_vBCIRRF()));
    Destino->SetvIRRF(LeDecimal(RetTrib->Val_vIRRF()));
    Destino->SetvBCRetPrev(LeDecimal(RetTrib->Val_vBCRetPrev()));
    Destino->SetvRetPrev(LeDecimal(RetTrib->Val_vRetPrev()));
  }
}

// Transport. The carrier's document is its CNPJ when given, else its CPF, each stored with the
// person kind it stands for, so a CPF keeps its 11 digits.
template <class TInf>
void LeTransporte(const TInf& Inf, TNotaFiscalEletronica& Nota, char cUltimaModalidade)
{
  const auto Transp = Inf.Get_transp();
  TFrete* Frete = Nota.Frete();
  Frete->SetmodFrete(ModalidadeFrete(Transp.Val_modFrete(), cUltimaModalidade));

  if (const auto Transporta = Grupo<decltype(Transp.Get_transporta())>(Transp, "transporta")) {
    Frete->SetxNome(Transporta->Get_xNome());
    Frete->SetxEnder(Transporta->Get_xEnder());
    Frete->SetxMun(Transporta->Get_xMun());
    Frete->SetUF(Transporta->Get_UF());
    Frete->SetIE(Transporta->Get_IE());
    const QString sCNPJ = Transporta->Get_CNPJ();
    if (!XMLEhBranco(sCNPJ)) {
      Frete->SetTipoPessoa(tpPessoaJuridica);
      Frete->SetCNPFCPF(sCNPJ);
    } else {
      Frete->SetTipoPessoa(tpPessoaFisica);
      Frete->SetCNPFCPF(Transporta->Get_CPF());
    }
  } else
    Frete->SetTipoPessoa(tpPessoaFisica);

  if (const auto RetTransp = Grupo<decltype(Transp.Get_retTransp())>(Transp, "retTransp")) {
    Frete->SetvServ(LeDecimal(RetTransp->Val_vServ()));
    Frete->SetvBCRet(LeDecimal(RetTransp->Val_vBCRet()));
    Frete->SetpICMSRet(LeDecimal(RetTransp->Val_pICMSRet()));
    Frete->SetvICMSRet(LeDecimal(RetTransp->Val_vICMSRet()));
    Frete->SetCFOP(RetTransp->Get_CFOP());
    Frete->SetcMunFG(LeInteiro(RetTransp->Val_cMunFG()));
  }
  if (const auto Veiculo = Grupo<decltype(Transp.Get_veicTransp())>(Transp, "veicTransp")) {
    Frete->Setplaca(Veiculo->Get_placa());
    Frete->SetUFPlaca(Veiculo->Get_UF());
    Frete->SetRNTC(Veiculo->Get_RNTC());
  }
  // The first volume only.
  const auto Volumes = Transp.Get_vol();
  if (Volumes.Count() > 0) {
    const auto Vol = Volumes.Get_Item(0);
    Frete->SetqVol(LeInteiro(Vol.Val_qVol()));
    Frete->Setesp(Vol.Get_esp());
    Frete->Setmarca(Vol.Get_marca());
    Frete->SetnVol(Vol.Get_nVol());
    Frete->SetpesoL(LeDecimal(Vol.Val_pesoL()));
    Frete->SetpesoB(LeDecimal(Vol.Val_pesoB()));
  }
}

// Instalments; one without a number is left out.
template <class TInf>
void LeCobranca(const TInf& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Cobr = Grupo<decltype(Inf.Get_cobr())>(Inf, "cobr");
  if (!Cobr)
    return;
  for (const auto Dup : Cobr->Get_dup()) {
    const QString sNDup = Dup.Get_nDup();
    if (XMLEhBranco(sNDup))
      continue;
    TTitulo* Titulo = Nota.Titulos()->Novo();
    Titulo->SetnDup(sNDup);
    Titulo->SetdVenc(LeData(Dup.Val_dVenc()));
    Titulo->SetvDup(LeDecimal(Dup.Val_vDup()));
  }
}

// The free texts of infAdic, and the program's print options set back before the document's own
// are read.
template <class TInf>
auto LeTextosAdicionais(const TInf& Inf, TNotaFiscalEletronica& Nota)
{
  const auto InfAdic = Inf.Get_infAdic();
  Nota.SetinfAdFisco(InfAdic.Get_infAdFisco());
  Nota.SetinfCpl(InfAdic.Get_infCpl());
  ReiniciaOpcoesImpressao(Nota);
  return InfAdic;
}

// ---- the driver ----

template <class TGetNfeProc, class TLePassos>
void LeDocumento(QByteArray baXml, TContextoNFe& Contexto, TVersao Versao, TGetNfeProc GetNfeProc, TLePassos LePassos)
{
  using TProc = decltype(GetNfeProc(Contexto.XMLDoc));
  using TNFe = decltype(std::declval<TProc>().Get_NFe());
  TNotaFiscalEletronica& Nota = Contexto.Nota;
  Nota.SetVersao(Versao);
  TXMLDocument& Doc = Contexto.XMLDoc;
  const bool bLeituraAntes = Doc.ReadMode();
  Doc.SetReadMode(true);
  try {
    TRaizNFe Raiz;
    if (!CarregaNFe(std::move(baXml), Doc, Raiz))
      throw EXMLDocError(QString::fromLatin1(sErroMontarNota));
    const TProc Proc(Raiz.Proc);
    const auto Inf = TNFe(Raiz.NFe).Get_infNFe();
    LeProtocolo(Proc, Nota);
    // The 44 characters after the "NFe" of the Id, or what there is of them.
    Nota.SetChaveDeAcesso(Inf.Get_Id().mid(3, 44));
    LePassos(Inf, Nota);
  } catch (const EValorInvalido& Erro) {
    Contexto.ErroXML = QString::fromLatin1(sErroMontarNota) + QStringLiteral(": ") + QString::fromUtf8(Erro.what());
  } catch (const std::exception&) {
    Contexto.ErroXML = QString::fromLatin1(sErroMontarNota);
  }
  Doc.Clear();
  Doc.SetReadMode(bLeituraAntes);
}
} // namespace LeitorNFe
