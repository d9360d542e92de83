// Layout 2.00 writer: the whole NF-e, with dates without time zone, the contingency of the
// layout, the observations in one text and the single obsFisco.
#include "fiscal/writer/EscritorNFe200.h"

#include "fiscal/nfe200/procNFe_v200.h"
#include "fiscal/writer/EscritorCabecalhos.h"
#include "fiscal/writer/EscritorItens.h"
#include "fiscal/writer/EscritorTotaisTransporte.h"
#include "fiscal/writer/VerificacaoDocumento.h"

using namespace procNFe_v200;

namespace {
// The contingency date-time of the layout: no time zone.
QString DataHoraSemFuso(const QDateTime& dhValor) { return FormataDataHoraFuso(dhValor, 0).left(19); }

// The layout has no code for the NFC-e offline contingency.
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
  case feContingenciaNFCE: break;
  }
  throw EEscritorNFe(SemCodigoNoLeiaute(QStringLiteral("ide/tpEmis"), QStringLiteral("2.00")));
}

// The layout knows normal, complementary and adjustment documents only.
QString CodigoFinalidade(TFinalidade Finalidade)
{
  if (Finalidade > fnAjuste)
    throw EEscritorNFe(SemCodigoNoLeiaute(QStringLiteral("ide/finNFe"), QStringLiteral("2.00")));
  return FormataInteiro(int(Finalidade) + 1);
}

// ide, with the referenced documents between cMunFG and tpImp. Returns the contingency date-time
// the last text fix-up puts in front of the fixed justification (empty when the model's own
// justification is used).
QString GeraIde(const TNotaFiscalEletronica& Nota, TNFeSerializer& Serializer, const TXMLInfNFe& Inf)
{
  const TIde* Ide = Nota.Identificacao();
  const auto G = Inf.Get_ide();
  G.Set_cUF(FormataInteiro(Ide->cUF(), 2));
  G.Set_cNF(FormataFloat(u"00000000", Ide->cNF()));
  G.Set_natOp(Ide->natOp());
  G.Set_indPag(FormataInteiro(int(Ide->indPag())));
  G.Set_mod(Ide->modNF());
  G.Set_serie(FormataInteiro(Ide->serie()));
  G.Set_nNF(FormataFloat(u"0", Ide->nNF()));
  G.Set_dEmi(FormataData(Ide->dhEmi()));
  if (!Ide->dhSaiEnt().isNull())
    G.Set_dSaiEnt(FormataData(Ide->dhSaiEnt()));
  G.Set_tpNF(Ide->tpNF() == tnSaida ? QStringLiteral("1") : QStringLiteral("0"));
  G.Set_cMunFG(FormataInteiro(Ide->cMunFG()));
  if (!Ide->NFref()->isEmpty())
    EscritorCabecalhos::GeraNFref(*Ide, G);
  G.Set_tpImp(QStringLiteral("1"));
  G.Set_tpEmis(CodigoFormaEmissao(Ide->tpEmis()));
  G.Set_cDV(FormataInteiro(Ide->cDV()));
  G.Set_tpAmb(Ide->tpAmb() == taHomologacao ? QStringLiteral("2") : QStringLiteral("1"));
  G.Set_finNFe(CodigoFinalidade(Ide->finNFe()));
  G.Set_procEmi(FormataInteiro(int(Ide->procEmi())));
  G.Set_verProc(Ide->verProc());

  // The model's own contingency date and justification (codes 2, 3, 4); then the fixed
  // justification where none was given (codes 2, 4, 6, 7), after the time of writing where the
  // model gave no date either. A justification never stands without its date, which the layout
  // requires before it: without one from the model, the time of writing. (That time is the one
  // the contingency fix-up of the text would put before the fixed justification; written here,
  // the document check sees the pair the layout requires.)
  const QString sForma = TextoEscrito(G, {"tpEmis"});
  const bool bDoModelo = sForma == u"2" || sForma == u"3" || sForma == u"4";
  QString sData = bDoModelo && !Ide->dhCont().isNull() ? DataHoraSemFuso(Ide->dhCont()) : QString();
  QString sJustificativa = bDoModelo && !XMLEhBranco(Ide->xJust()) ? Ide->xJust() : QString();
  QString sHoraContingencia;
  if (sJustificativa.isEmpty() && (sForma == u"2" || sForma == u"4" || sForma == u"6" || sForma == u"7")) {
    sHoraContingencia = DataHoraSemFuso(Serializer.Agora());
    sJustificativa = QString::fromLatin1(sJustificativaContingencia);
  }
  if (sData.isEmpty() && !sJustificativa.isEmpty())
    sData = sHoraContingencia.isEmpty() ? DataHoraSemFuso(Serializer.Agora()) : sHoraContingencia;
  if (!sData.isEmpty())
    G.Set_dhCont(sData);
  if (!sJustificativa.isEmpty())
    G.Set_xJust(sJustificativa);
  return sHoraContingencia;
}

void GeraEmitDest(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  const TEmitente* Emitente = Nota.Emitente();
  const TDestinatario* Destinatario = Nota.Destinatario();
  const bool bHomologacao = Nota.Identificacao()->tpAmb() == taHomologacao;
  const bool bEstrangeiro = Destinatario->enderDest()->UF() == u"EX";
  const QString& sDocumento = Destinatario->CNPJCPF();

  const auto Emit = Inf.Get_emit();
  EscritorCabecalhos::GeraEmitInicio(*Emitente, Emit);

  // The recipient's identification; "-" stands for an empty CNPJ until the text fix-ups.
  const auto Dest = Inf.Get_dest();
  if (bHomologacao)
    Dest.Set_CNPJ(!bEstrangeiro && sDocumento.size() > 11 ? QStringLiteral("99999999000191") : QStringLiteral("-"));
  else if (bEstrangeiro)
    Dest.Set_CNPJ(QStringLiteral("-"));
  else if (sDocumento.size() < 12)
    Dest.Set_CPF(sDocumento);
  else
    Dest.Set_CNPJ(sDocumento);

  EscritorCabecalhos::GeraEmitFinal(*Emitente, Emit);

  Dest.Set_xNome(bHomologacao ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                              : Destinatario->xNome());
  EscritorCabecalhos::GeraEndereco(*Destinatario->enderDest(), Dest.Get_enderDest());
  const QString sIE = TiraPontuacao(Destinatario->IE());
  Dest.Set_IE(bHomologacao || sIE.isEmpty() ? QStringLiteral("-") : sIE);
  if (!Destinatario->ISUF().isEmpty())
    Dest.Set_ISUF(Destinatario->ISUF());
}

void EscreveInfAdic(const TNotaFiscalEletronica& Nota, const TXMLInfNFe& Inf)
{
  const auto InfAdic = Inf.Get_infAdic();
  if (!Nota.infAdFisco().isEmpty())
    InfAdic.Set_infAdFisco(TrocaCaracteresEspeciais(Nota.infAdFisco()));
  if (!Nota.infCpl().isEmpty())
    InfAdic.Set_infCpl(TrocaCaracteresEspeciais(Nota.infCpl()));
  // Every observation of the model goes into the text of the options; the binding gives the
  // layout one obsCont, and the pieces of a longer text go into the further ones the schema has.
  if (!Nota.ObsCont()->isEmpty())
    EscritorFinais::GeraOBSZEP(EscritorFinais::TextoOBSZEP(Nota, true),
                               TXMLNodeList<TXMLObsCont>(InfAdic, TXMLTag("obsCont")), 0);
  if (!Nota.RegDpec().isEmpty()) {
    const auto Obs = InfAdic.Get_obsFisco();
    Obs.Set_xCampo(QStringLiteral("REGDPEC"));
    Obs.Set_xTexto(Nota.RegDpec());
  }
}

QString EscreveDocumento(TContextoNFe& Contexto)
{
  TNotaFiscalEletronica& Nota = Contexto.Nota;
  Contexto.XMLDoc.Clear();
  const auto Proc = GetNfeProc(Contexto.XMLDoc);
  Proc.Set_versao(QStringLiteral("2.00"));
  Nota.Identificacao()->SetmodNF(QStringLiteral("55"));
  const auto Inf = Proc.Get_NFe().Get_infNFe();
  Inf.Set_versao(QStringLiteral("2.00"));
  Inf.Set_Id(QStringLiteral("NFe") + Nota.ChaveDeAcesso());

  const QString sHoraContingencia = GeraIde(Nota, Contexto.Serializer, Inf);
  GeraEmitDest(Nota, Inf);
  EscritorItens::GeraDet(TEscritaItens<tv200, TXMLInfNFe>{Nota, Contexto.Serializer, Inf, true});
  const auto Total = Inf.Get_total();
  EscritorFinais::GeraICMSTot<tv200>(Nota, Total);
  EscritorFinais::GeraISSQNtot<tv200>(Nota, Total);
  EscritorFinais::GeraRetTrib(Nota, Total);
  EscritorFinais::GeraTransp<tv200>(Nota, Inf.Get_transp());
  EscritorFinais::GeraDuplicatas(Nota, Inf);
  // An error in the additional information costs only its rest; the document is still written.
  // The DPEC registration and the export group are written whenever the model has them.
  const bool bInfAdic = !Nota.infAdFisco().isEmpty() || !Nota.infCpl().isEmpty() || !Nota.ObsCont()->isEmpty() ||
                        !Nota.RegDpec().isEmpty();
  try {
    if (bInfAdic)
      EscreveInfAdic(Nota, Inf);
    const TExporta& Exporta = *Nota.Exporta();
    if (!Exporta.UFEmbarq().isEmpty() || !Exporta.xLocEmbarq().isEmpty()) {
      const auto G = Inf.Get_exporta();
      G.Set_UFEmbarq(Exporta.UFEmbarq());
      G.Set_xLocEmbarq(Exporta.xLocEmbarq());
    }
  } catch (const std::exception& Erro) {
    AnotaErroEscrita(Contexto.ErroXML, QString::fromUtf8(Erro.what()));
  }
  QString sXml = TextoVerificado(Proc.Get_NFe(), Inf, TiposEsquemaNFe::Esquema200);
  AplicaCorrecoesTexto(sXml, TextoEscrito(Inf, {"ide", "tpEmis"}), sHoraContingencia);
  return sXml;
}
} // namespace

bool GeraXML200(TContextoNFe& Contexto)
{
  return ExecutaEscritor(Contexto, [&Contexto] { return EscreveDocumento(Contexto); });
}
