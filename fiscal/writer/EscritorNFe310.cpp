// Layout 3.10 writer: the whole NF-e and NFC-e, in the element order and formats of the layout.
#include "fiscal/writer/EscritorNFe310.h"

#include "fiscal/nfe310/procNFe_v310.h"
#include "fiscal/writer/EscritorCabecalhos.h"
#include "fiscal/writer/EscritorItens.h"
#include "fiscal/writer/EscritorTotaisTransporte.h"
#include "fiscal/writer/VerificacaoDocumento.h"

using namespace procNFe_v310;
using EscritorCabecalhos::EhConsumidor;
using EscritorCabecalhos::Limpo;

namespace {
// Turns the invoice model into the layout 3.10 XML text. GeraXML310 runs EscreveDocumento inside
// ExecutaEscritor, which fills group after group below one infNFe node, checks the document and
// then applies the text fix-ups. Later steps read back what earlier ones wrote: the pick-up and
// delivery groups use the ide, emit and dest elements, so those must be written first. The model's
// modNF, through EhConsumidor, separates the NFC-e paths from the NF-e ones. Errors in the
// additional information or export group are noted and the write goes on; an exception elsewhere
// leaves the XML text empty.
QString CodigoFormaPagamento(TFormaPagamento Forma) { return FormataInteiro(int(Forma)); }

// The codes returned here are matched as text later, by the contingency list in GeraIde and by
// AplicaCorrecoesTexto, so a changed code must be changed there too. A value outside the listed
// ones gives empty text instead of an error.
QString CodigoFormaEmissao(TFormaEmissao Forma)
{
  switch (Forma) {
  case feNormal: return QStringLiteral("1");
  case feContingenciaOFF: return QStringLiteral("2");
  case feContingenciaSCAN: return QStringLiteral("3");
  case feDPEC: return QStringLiteral("4");
  case feContingenciaFSDA: return QStringLiteral("5");
  case feSVCAN: return QStringLiteral("6");
  case feSVCRS: return QStringLiteral("7");
  case feContingenciaNFCE: return QStringLiteral("9");
  }
  return QString();
}

// The layout has no code for the reform's credit and debit notes.
QString CodigoFinalidade(TFinalidade Finalidade)
{
  // The test relies on the order of the enumeration, and the code is the ordinal plus one, so
  // ordinal 0 is written as "1". The exception leaves EscreveDocumento, so no document is
  // produced.
  if (Finalidade > fnDevolucaoRetorno)
    throw EEscritorNFe(SemCodigoNoLeiaute(QStringLiteral("ide/finNFe"), QStringLiteral("3.10")));
  return FormataInteiro(int(Finalidade) + 1);
}

// A destination of 1 or more in the model wins; otherwise it is derived from the states. Issuer SP
// with recipient SP gives "1", and SP with RJ gives "2". For a recipient in "EX" the CFOP decides:
// 5102 gives "1", 7102 gives "3".
QString CodigoDestino(const TNotaFiscalEletronica& Nota)
{
  const TIde* Ide = Nota.Identificacao();
  if (Ide->idDest() >= 1)
    return FormataInteiro(Ide->idDest());
  const QString& sUFDest = Nota.Destinatario()->enderDest()->UF();
  if (sUFDest == u"EX") {
    // Only the last item's first CFOP digit counts. Without items the digit stays empty and the
    // result is "3".
    const QString sCFOP = Nota.Produtos()->isEmpty() ? QString() : Nota.Produtos()->Last()->CFOP().left(1);
    return sCFOP == u"5" || sCFOP == u"1" ? QStringLiteral("1") : QStringLiteral("3");
  }
  return Nota.Emitente()->enderEmit()->UF() == sUFDest ? QStringLiteral("1") : QStringLiteral("2");
}

// ide through verProc, the contingency and the referenced documents. Returns the contingency
// date-time written (empty without contingency).
QString GeraIde(const TNotaFiscalEletronica& Nota, TNFeSerializer& Serializer, const TXMLInfNFe& Inf)
{
  const TIde* Ide = Nota.Identificacao();
  const bool bConsumidor = EhConsumidor(Ide->modNF());
  const auto G = Inf.Get_ide();
  G.Set_cUF(FormataInteiro(Ide->cUF(), 2));
  G.Set_cNF(FormataFloat(u"00000000", Ide->cNF()));
  G.Set_natOp(Ide->natOp());
  G.Set_indPag(CodigoFormaPagamento(Ide->indPag()));
  G.Set_mod(Ide->modNF());
  G.Set_serie(FormataInteiro(Ide->serie()));
  G.Set_nNF(FormataFloat(u"0", Ide->nNF()));
  G.Set_dhEmi(FormataDataHoraFuso(Ide->dhEmi(), Nota.TimeZone()));
  // An NFC-e gets no exit time even when the model holds one.
  if (!Ide->dhSaiEnt().isNull() && !bConsumidor)
    G.Set_dhSaiEnt(FormataDataHoraFuso(Ide->dhSaiEnt(), Nota.TimeZone()));
  G.Set_tpNF(Ide->tpNF() == tnSaida ? QStringLiteral("1") : QStringLiteral("0"));
  G.Set_idDest(CodigoDestino(Nota));
  G.Set_cMunFG(FormataInteiro(Ide->cMunFG()));
  G.Set_tpImp(bConsumidor ? QStringLiteral("4") : QStringLiteral("1"));
  G.Set_tpEmis(CodigoFormaEmissao(Ide->tpEmis()));
  G.Set_cDV(FormataInteiro(Ide->cDV()));
  G.Set_tpAmb(Ide->tpAmb() == taHomologacao ? QStringLiteral("2") : QStringLiteral("1"));
  G.Set_finNFe(CodigoFinalidade(Ide->finNFe()));
  G.Set_indFinal(Ide->indFinal());
  G.Set_indPres(Ide->indPres());
  G.Set_procEmi(FormataInteiro(int(Ide->procEmi())));
  G.Set_verProc(Ide->verProc());

  QString sHoraContingencia;
  static const QStringList Contingencias = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("9")};
  // Code "5" is not in the list, so that form of emission gets neither dhCont nor xJust.
  if (Contingencias.contains(TextoEscrito(G, {"tpEmis"}))) {
    G.Set_dhCont(FormataDataHoraFuso(Serializer.Agora(), Nota.TimeZone()));
    // Read back rather than formatted again, so the returned time is exactly the one in the
    // document; a second call to Agora could differ.
    sHoraContingencia = TextoEscrito(G, {"dhCont"});
    G.Set_xJust(QString::fromLatin1(sJustificativaContingencia));
  }
  if (!Ide->NFref()->isEmpty())
    EscritorCabecalhos::GeraNFref(*Ide, G);
  return sHoraContingencia;
}

// Pick-up (an entry of the recipient's goods inside the state) or delivery (a presential sale to
// another state): the recipient's document with the issuer's address as written.
void GeraLocais(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  // These values come from the written document, not the model, because idDest may have been
  // derived by CodigoDestino. GeraIde and GeraEmitDest must therefore have run before.
  const QString sIndPres = TextoEscrito(Inf, {"ide", "indPres"});
  const QString sIdDest = TextoEscrito(Inf, {"ide", "idDest"});
  const QString sUFEmit = TextoEscrito(Inf, {"emit", "enderEmit", "UF"});
  const QString sUFDest = TextoEscrito(Inf, {"dest", "enderDest", "UF"});
  const auto Preenche = [&Nota, &Inf](const TXMLTLocal& G) {
    const QString& sDocumento = Nota.Destinatario()->CNPJCPF();
    // Fewer than 12 characters counts as a CPF (11 digits), anything longer as a CNPJ (14). An
    // empty document also takes the CPF branch.
    if (sDocumento.size() < 12)
      G.Set_CPF(sDocumento);
    else
      G.Set_CNPJ(sDocumento);
    G.Set_xLgr(TextoEscrito(Inf, {"emit", "enderEmit", "xLgr"}));
    G.Set_nro(TextoEscrito(Inf, {"emit", "enderEmit", "nro"}));
    if (const QString sComplemento = Limpo(Nota.Emitente()->enderEmit()->xCpl()); !sComplemento.isEmpty())
      G.Set_xCpl(sComplemento);
    G.Set_xBairro(TextoEscrito(Inf, {"emit", "enderEmit", "xBairro"}));
    G.Set_cMun(TextoEscrito(Inf, {"emit", "enderEmit", "cMun"}));
    G.Set_xMun(TextoEscrito(Inf, {"emit", "enderEmit", "xMun"}));
    G.Set_UF(TextoEscrito(Inf, {"emit", "enderEmit", "UF"}));
  };
  if (Nota.Identificacao()->tpNF() == tnEntrada && sIndPres == u"1" && sIdDest == u"1" && sUFDest != u"EX") {
    Preenche(Inf.Get_retirada());
    // Pick-up and delivery exclude each other: once retirada is filled, entrega is not considered.
    return;
  }
  // The second half covers a model that sets idDest to 1 itself although the states differ, such
  // as SP to RJ. A recipient in "EX" does not count as another state there.
  const bool bOutroEstado = sIdDest == u"2" || (sIdDest == u"1" && sUFEmit != sUFDest && sUFDest != u"EX");
  if (!EhConsumidor(Nota.Identificacao()->modNF()) && sIndPres == u"1" && bOutroEstado)
    Preenche(Inf.Get_entrega());
}

void GeraTotal(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  const auto Total = Inf.Get_total();
  EscritorFinais::GeraICMSTot<tv310>(Nota, Total);
  EscritorFinais::GeraISSQNtot<tv310>(Nota, Total);
  EscritorFinais::GeraRetTrib(Nota, Total);
}

// Instalments of an NF-e (numbered as the model has them, without fat); payments of an NFC-e.
void GeraCobr(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  if (!EhConsumidor(Nota.Identificacao()->modNF())) {
    EscritorFinais::GeraDuplicatas(Nota, Inf);
    return;
  }
  for (const auto& Pag : *Nota.Pag()) {
    const auto G = Inf.Get_pag().Add();
    G.Set_tPag(FormataInteiro(Pag->tPag(), 2));
    G.Set_vPag(Dec2(Pag->vPag()));
    // The card's CNPJ decides the whole group: without it, tBand and cAut are not written either.
    if (const Tcard* Card = Pag->card(); !Card->CNPJ().isEmpty()) {
      const auto C = G.Get_card();
      C.Set_CNPJ(CompletaString(Card->CNPJ(), 14, true, u'0'));
      C.Set_tBand(FormataInteiro(Card->tBand(), 2));
      if (!Card->cAut().isEmpty())
        C.Set_cAut(Card->cAut());
    }
  }
}

void EscreveInfAdic(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  const auto InfAdic = Inf.Get_infAdic();
  if (!Nota.infAdFisco().isEmpty())
    InfAdic.Set_infAdFisco(TrocaCaracteresEspeciais(Nota.infAdFisco()));
  if (!Nota.infCpl().isEmpty())
    InfAdic.Set_infCpl(TrocaCaracteresEspeciais(Nota.infCpl()));
  if (!Nota.ObsCont()->isEmpty()) {
    // Observations of payment alone leave no option text: no obsCont of options then. Its
    // pieces share the layout's obsCont with the payments and the registration after them.
    const auto Pagamentos = std::count_if(Nota.ObsCont()->begin(), Nota.ObsCont()->end(),
                                          [](const auto& Obs) { return Obs->xCampo() == u"PAG"; });
    // The last argument counts the entries still to come: two payment observations and a DPEC
    // registration give 3.
    if (const QString sOpcoes = EscritorFinais::TextoOBSZEP(Nota, false); !sOpcoes.isEmpty())
      EscritorFinais::GeraOBSZEP(sOpcoes, InfAdic.Get_obsCont(), int(Pagamentos) + (Nota.RegDpec().isEmpty() ? 0 : 1));
    // The payment observations after it, named by their place in the model's list.
    for (int i = 0; i < Nota.ObsCont()->Count(); ++i) {
      // The index counts every observation, not just payments: with PAG at places 1 and 3 of the
      // list, the names are PAG1 and PAG3.
      const TObsCont* Obs = Nota.ObsCont()->Items(i);
      if (Obs->xCampo() != u"PAG")
        continue;
      const auto G = InfAdic.Get_obsCont().Add();
      G.Set_xCampo(QStringLiteral("PAG") + FormataInteiro(i));
      G.Set_xTexto(TrocaCaracteresEspeciais(Obs->xTexto()));
    }
  }
  if (!Nota.RegDpec().isEmpty()) {
    const auto G = InfAdic.Get_obsCont().Add();
    G.Set_xCampo(QStringLiteral("REGDPEC"));
    G.Set_xTexto(Nota.RegDpec());
  }
}

// The export group follows infAdic; it is written whenever the model has it, with or without the
// additional information.
void GeraExporta(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  const TExporta& Exporta = *Nota.Exporta();
  // One filled field is enough to open the group, and each field is then written only when it has
  // a value.
  if (Exporta.UFEmbarq().isEmpty() && Exporta.xLocEmbarq().isEmpty())
    return;
  const auto G = Inf.Get_exporta();
  if (!Exporta.UFEmbarq().isEmpty())
    G.Set_UFSaidaPais(Exporta.UFEmbarq());
  if (!Exporta.xLocEmbarq().isEmpty())
    G.Set_xLocExporta(Exporta.xLocEmbarq());
}

QString EscreveDocumento(TContextoNFe& Contexto)
{
  TNotaFiscalEletronica& Nota = Contexto.Nota;
  Contexto.XMLDoc.Clear();
  const auto Proc = GetNfeProc(Contexto.XMLDoc);
  Proc.Set_versao(QStringLiteral("3.10"));
  // This changes the caller's model. It has to precede GeraIde, which writes the model code and
  // chooses the NFC-e rules by it.
  if (Nota.Identificacao()->modNF().isEmpty())
    Nota.Identificacao()->SetmodNF(QStringLiteral("55"));
  const auto Inf = Proc.Get_NFe().Get_infNFe();
  Inf.Set_versao(QStringLiteral("3.10"));
  Inf.Set_Id(QStringLiteral("NFe") + Nota.ChaveDeAcesso());

  const QString sHoraContingencia = GeraIde(Nota, Contexto.Serializer, Inf);
  EscritorCabecalhos::GeraEmitDest<tv310>(Nota, Inf);
  GeraLocais(Nota, Inf);
  for (const auto& Autorizado : *Nota.AutXML()) {
    const auto G = Inf.Get_autXML().Add();
    if (Autorizado->CNPJCPF().size() < 12)
      G.Set_CPF(Autorizado->CNPJCPF());
    else
      G.Set_CNPJ(Autorizado->CNPJCPF());
  }
  EscritorItens::GeraDet(TEscritaItens<tv310, TXMLInfNFe>{Nota, Contexto.Serializer, Inf, true});
  GeraTotal(Nota, Inf);
  EscritorFinais::GeraTransp<tv310>(Nota, Inf.Get_transp());
  GeraCobr(Nota, Inf);
  // An error in the additional information costs only its rest; the document is still written.
  const bool bInfAdic = !Nota.infAdFisco().isEmpty() || !Nota.infCpl().isEmpty() || !Nota.ObsCont()->isEmpty() ||
                        !Nota.RegDpec().isEmpty();
  // Both calls share one try, so an error in EscreveInfAdic also skips the export group. What was
  // written before the error stays in the document.
  try {
    if (bInfAdic)
      EscreveInfAdic(Nota, Inf);
    GeraExporta(Nota, Inf);
  } catch (const std::exception& Erro) {
    AnotaErroEscrita(Contexto.ErroXML, QString::fromUtf8(Erro.what()));
  }
  if (!Nota.xNEmp().isEmpty())
    Inf.Get_compra().Set_xNEmp(Nota.xNEmp());
  // The check runs before the fix-ups, so it sees the document with any "-" placeholders still in
  // place.
  QString sXml = TextoVerificado(Proc.Get_NFe(), Inf, TiposEsquemaNFe::Esquema310);
  // When GeraIde has written dhCont, the fix-up finds it in the text and does not insert the time
  // again.
  AplicaCorrecoesTexto(sXml, TextoEscrito(Inf, {"ide", "tpEmis"}), sHoraContingencia);
  return sXml;
}
} // namespace

// False does not always mean an empty XML text: an error noted in the additional information keeps
// the document. ErroXML is not cleared here, so text already in it also gives false.
bool GeraXML310(TContextoNFe& Contexto)
{
  return ExecutaEscritor(Contexto, [&Contexto] { return EscreveDocumento(Contexto); });
}
