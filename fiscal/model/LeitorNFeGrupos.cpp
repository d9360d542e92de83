#include "fiscal/model/LeitorNFeGrupos.h"

#include "fiscal/nfe400/procNFe_v400.h"

#include <utility>

namespace {
// The first element of that local name, the root included, in document order.
pugi::xml_node PrimeiroElemento(TXMLDocument& Doc, QLatin1StringView sNome)
{
  const auto TemONome = [&Doc, sNome](pugi::xml_node No) {
    return No.type() == pugi::node_element && TXMLNode(No, &Doc).LocalName() == sNome;
  };
  const pugi::xml_node Raiz = Doc.DOM().document_element();
  return TemONome(Raiz) ? Raiz : Raiz.find_node(TemONome);
}

// The value of a one-character code found in the table; Outro for any other text.
template <class T, size_t N>
T PorCodigo(const QString& sCodigo, const std::pair<char16_t, T> (&Tabela)[N], T Outro)
{
  if (sCodigo.size() == 1)
    for (const auto& [cCodigo, Valor] : Tabela)
      if (sCodigo.at(0) == cCodigo)
        return Valor;
  return Outro;
}
} // namespace

namespace LeitorNFe {
bool CarregaNfeProc(const QString& Xml, TXMLDocument& Doc, QLatin1StringView sVersao)
{
  QString sTexto = Xml;
  if (sTexto.contains(u'\r'))
    sTexto.remove(QStringLiteral("\r\n "));
  if (!Doc.LoadFromXML(sTexto))
    return false;

  const pugi::xml_node Proc = PrimeiroElemento(Doc, QLatin1StringView("nfeProc"));
  if (Proc && Proc == Doc.DOM().document_element())
    return true;
  QString sNfeProc;
  if (Proc)
    sNfeProc = TXMLNode(Proc, &Doc).XML();
  else if (const pugi::xml_node NFe = PrimeiroElemento(Doc, QLatin1StringView("NFe")))
    sNfeProc = QStringLiteral("<nfeProc versao=\"%1\" xmlns=\"%2\">%3</nfeProc>")
                   .arg(sVersao, QLatin1String(procNFe_v400::TargetNamespace), TXMLNode(NFe, &Doc).XML());
  else
    return false;
  return Doc.LoadFromXML(sNfeProc);
}

TFormaPagamento FormaPagamento(const QString& sCodigo)
{
  static constexpr std::pair<char16_t, TFormaPagamento> Formas[] = {{u'0', fpAVista}, {u'1', fpAPrazo}};
  return PorCodigo(sCodigo, Formas, fpOutros);
}

TFormaEmissao FormaEmissao(const QString& sCodigo, TFormaEmissao Atual)
{
  static constexpr std::pair<char16_t, TFormaEmissao> Formas[] = {
      {u'1', feNormal}, {u'2', feContingenciaOFF}, {u'3', feContingenciaSCAN},
      {u'4', feDPEC},   {u'6', feSVCAN},           {u'7', feSVCRS}};
  return PorCodigo(sCodigo, Formas, Atual);
}

TProcessoEmissao ProcessoEmissao(const QString& sCodigo)
{
  static constexpr std::pair<char16_t, TProcessoEmissao> Processos[] = {
      {u'0', peAplicativoContribuinte}, {u'1', peAvusaFisco}, {u'2', peAvulsaSiteFisco}};
  return PorCodigo(sCodigo, Processos, peAvulsaAplicativoFisco);
}

TFinalidade Finalidade(const QString& sCodigo, bool bDevolucao, bool bReforma)
{
  if (sCodigo == u"1")
    return fnNormal;
  if (sCodigo == u"2")
    return fnComplementar;
  if (bDevolucao && sCodigo == u"4")
    return fnDevolucaoRetorno;
  if (bReforma && sCodigo == u"5")
    return fnCredito;
  if (bReforma && sCodigo == u"6")
    return fnDebito;
  return fnAjuste;
}

TModDetBaseCalculoICMS ModBC(const QString& sCodigo)
{
  static constexpr std::pair<char16_t, TModDetBaseCalculoICMS> Bases[] = {
      {u'0', miMargemValorAgregado}, {u'1', miPauta}, {u'2', miPrecoTabelado}};
  return PorCodigo(sCodigo, Bases, miValorOperacao);
}

TModDetBaseCalculoICMSST ModBCST(const QString& sCodigo, TModDetBaseCalculoICMSST Outro, char16_t cUltimo)
{
  static constexpr TModDetBaseCalculoICMSST Codigos[] = {msPrecoTabelado, msListaNegativa,       msListaPositiva,
                                                         msListaNeutra,   msMargemValorAgregado, msPauta,
                                                         msValorOperacao};
  if (sCodigo.size() == 1 && sCodigo.at(0) >= u'0' && sCodigo.at(0) <= cUltimo)
    return Codigos[sCodigo.at(0).unicode() - u'0'];
  return Outro;
}

TTipoOperacaoVeic TipoOperacao(int nCodigo, TTipoOperacaoVeic Atual)
{
  switch (nCodigo) {
  case 0: return toOutros;
  case 1: return toVendaConcessionaria;
  case 2: return toFaturamentoDireto;
  case 3: return toVendaDireta;
  default: return Atual;
  }
}

TModalidadeFrete ModalidadeFrete(const QString& sCodigo, char16_t cUltimo)
{
  static constexpr TModalidadeFrete Modalidades[] = {pcEmitente, pcDestinatario, pcTerceito, pcProprioRemetente,
                                                     pcProprioDestinataio};
  if (sCodigo.size() == 1 && sCodigo.at(0) >= u'0' && sCodigo.at(0) <= cUltimo)
    return Modalidades[sCodigo.at(0).unicode() - u'0'];
  return pcSemFrete;
}

void ReiniciaOpcoesImpressao(TNotaFiscalEletronica& Nota)
{
  Nota.SetImpPerDesc(false);
  Nota.SetImpValDesc(false);
  Nota.SetImpTotDesc(false);
  Nota.SetImpDtHrSaida(false);
  Nota.SetImpCRT(QStringLiteral("N"));
}

void AplicaOpcoesImpressao(const QString& sOpcoes, TNotaFiscalEletronica& Nota)
{
  for (const QStringView sParte : QStringView(sOpcoes).split(u';')) {
    const qsizetype nIgual = sParte.indexOf(u'=');
    const QStringView sChave = nIgual < 0 ? sParte : sParte.left(nIgual);
    QStringView sValor;
    if (nIgual >= 0) {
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
} // namespace LeitorNFe
