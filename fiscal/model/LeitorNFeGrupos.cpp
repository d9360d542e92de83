/*
 * Prepares the raw bytes of an invoice, locates its root elements and turns layout codes and
 * option texts into model values. CarregaNFe strips certain line breaks, loads the document and
 * hands the nfeProc and NFe nodes to the template driver. The code converters then serve the
 * reading steps: they compare whole texts and return a fallback for unknown ones instead of
 * failing. The option functions reset the print settings and later apply the document's own,
 * recording each recognised key as an observation.
 */
#include "fiscal/model/LeitorNFeGrupos.h"

#include "fiscal/nfe400/procNFe_v400.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// The first carriage return + line feed + blank in [p, pFim), or pFim.
const char* QuebraComBranco(const char* p, const char* pFim)
{
  // When p reaches pFim the length is 0 and memchr returns null, which ends the loop.
  while ((p = static_cast<const char*>(std::memchr(p, '\r', size_t(pFim - p))))) {
    // The length test comes first so that p[1] and p[2] are never read past the end.
    if (pFim - p >= 3 && p[1] == '\n' && p[2] == ' ')
      return p;
    ++p;
  }
  return pFim;
}

// Removes, in place, every carriage return + line feed + blank: the text between two of them
// moves in one copy, and a text without any is left as it is (not even detached).
void RemoveQuebrasComBranco(QByteArray& baXml)
{
  const char* pPrimeira = QuebraComBranco(baXml.constData(), baXml.constData() + baXml.size());
  if (pPrimeira == baXml.constData() + baXml.size())
    return;
  // Kept as an offset because data() below may detach the array and move its bytes, which would
  // leave pPrimeira pointing into the old buffer.
  const qsizetype nPrimeira = pPrimeira - baXml.constData();
  char* const pInicio = baXml.data();
  char* const pFim = pInicio + baXml.size();
  char* pSaida = pInicio + nPrimeira;
  // At the top of each turn p stands on a break. For "a\r\n b\r\n c" the output starts at 1; the
  // first turn moves "b" to 1, the second moves "c" to 2, and the array is cut to 3 bytes, "abc".
  for (const char* p = pSaida; p < pFim;) {
    p += 3;
    const char* pProxima = QuebraComBranco(p, pFim);
    // memmove rather than memcpy, since source and destination may overlap when the kept text is
    // longer than the gap.
    std::memmove(pSaida, p, size_t(pProxima - p));
    pSaida += pProxima - p;
    p = pProxima;
  }
  baXml.truncate(pSaida - pInicio);
}

// The namespace of the element is the NF-e one (compared ignoring case), or, with bSemNamespace,
// none at all.
bool NoNamespaceNFe(const TXMLNode& No, bool bSemNamespace)
{
  const QString sNamespace = No.NamespaceURI();
  return (bSemNamespace && sNamespace.isEmpty()) ||
         sNamespace.compare(QLatin1String(procNFe_v400::TargetNamespace), Qt::CaseInsensitive) == 0;
}

// The value of a one-character code found in the table; Outro for any other text.
template <class T, size_t N>
T PorCodigo(const TXMLValor& Codigo, const std::pair<char, T> (&Tabela)[N], T Outro)
{
  const char* s = Codigo.Dados();
  // Requiring the terminator right after the first character keeps "10" from being taken as "1";
  // an empty text fails the first test and gives Outro.
  if (s[0] != '\0' && s[1] == '\0')
    for (const auto& [cCodigo, Valor] : Tabela)
      if (s[0] == cCodigo)
        return Valor;
  return Outro;
}
} // namespace

namespace LeitorNFe {
bool CarregaNFe(QByteArray baXml, TXMLDocument& Doc, TRaizNFe& Raiz)
{
  // Must come before loading, because the parser takes over the bytes and works on them in place.
  RemoveQuebrasComBranco(baXml);
  if (!Doc.LoadFromUtf8(std::move(baXml)))
    return false;

  // nfeProc is looked for before NFe: a search for the NFe first would also find the one inside it
  // and lose the protocol.
  const TXMLNode Proc = Doc.PrimeiroElemento("nfeProc");
  if (Proc) {
    Raiz.Proc = Proc;
    if (!NoNamespaceNFe(Raiz.Proc, false) || Raiz.Proc.CountChildren("NFe") != 1)
      return false;
    Raiz.NFe = Raiz.Proc.FindChild("NFe");
  } else if (const TXMLNode NFe = Doc.PrimeiroElemento("NFe")) {
    Raiz.NFe = NFe;
    if (!NoNamespaceNFe(Raiz.NFe, true))
      return false;
  }
  // With neither element found Raiz.NFe is still null, and the first operand stops the search for
  // infNFe.
  return Raiz.NFe && Raiz.NFe.FindChild("infNFe");
}

TFormaPagamento FormaPagamento(const TXMLValor& Codigo)
{
  static constexpr std::pair<char, TFormaPagamento> Formas[] = {{'0', fpAVista}, {'1', fpAPrazo}};
  return PorCodigo(Codigo, Formas, fpOutros);
}

TFormaEmissao FormaEmissao(const TXMLValor& Codigo, TFormaEmissao Atual)
{
  // Code "8" has no entry, so it keeps Atual like any other unknown text.
  static constexpr std::pair<char, TFormaEmissao> Formas[] = {
      {'1', feNormal}, {'2', feContingenciaOFF}, {'3', feContingenciaSCAN}, {'4', feDPEC}, {'5', feContingenciaFSDA},
      {'6', feSVCAN},  {'7', feSVCRS},           {'9', feContingenciaNFCE}};
  return PorCodigo(Codigo, Formas, Atual);
}

TProcessoEmissao ProcessoEmissao(const TXMLValor& Codigo)
{
  static constexpr std::pair<char, TProcessoEmissao> Processos[] = {
      {'0', peAplicativoContribuinte}, {'1', peAvusaFisco}, {'2', peAvulsaSiteFisco}};
  return PorCodigo(Codigo, Processos, peAvulsaAplicativoFisco);
}

// Code "3" has no test of its own: it reaches the final return together with unknown codes and
// with codes whose flag is off.
TFinalidade Finalidade(const TXMLValor& Codigo, bool bDevolucao, bool bReforma)
{
  if (Codigo == "1")
    return fnNormal;
  if (Codigo == "2")
    return fnComplementar;
  if (bDevolucao && Codigo == "4")
    return fnDevolucaoRetorno;
  if (bReforma && Codigo == "5")
    return fnCredito;
  if (bReforma && Codigo == "6")
    return fnDebito;
  return fnAjuste;
}

TModDetBaseCalculoICMS ModBC(const TXMLValor& Codigo)
{
  static constexpr std::pair<char, TModDetBaseCalculoICMS> Bases[] = {
      {'0', miMargemValorAgregado}, {'1', miPauta}, {'2', miPrecoTabelado}};
  return PorCodigo(Codigo, Bases, miValorOperacao);
}

TModDetBaseCalculoICMSST ModBCST(const TXMLValor& Codigo, TModDetBaseCalculoICMSST Outro, char cUltimo)
{
  // Indexed by the digit, so the order is part of the layout's coding: "4" gives
  // msMargemValorAgregado. There are seven entries, so cUltimo must not exceed '6'.
  static constexpr TModDetBaseCalculoICMSST Codigos[] = {msPrecoTabelado, msListaNegativa,       msListaPositiva,
                                                         msListaNeutra,   msMargemValorAgregado, msPauta,
                                                         msValorOperacao};
  const char* s = Codigo.Dados();
  // An empty text fails the comparison with '0' before s[1] is looked at.
  if (s[0] >= '0' && s[0] <= cUltimo && s[1] == '\0')
    return Codigos[s[0] - '0'];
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

TModalidadeFrete ModalidadeFrete(const TXMLValor& Codigo, char cUltimo)
{
  // Five entries indexed by the digit, so cUltimo may be at most '4'. A "9" lies above it and
  // gives pcSemFrete.
  static constexpr TModalidadeFrete Modalidades[] = {pcEmitente, pcDestinatario, pcTerceito, pcProprioRemetente,
                                                     pcProprioDestinataio};
  const char* s = Codigo.Dados();
  if (s[0] >= '0' && s[0] <= cUltimo && s[1] == '\0')
    return Modalidades[s[0] - '0'];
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

bool ComecaComOpcao(const QString& sTexto)
{
  const qsizetype nIgual = sTexto.indexOf(u'=');
  // "PDESC=S" passes. "=S" fails for its empty key, and "ABC;PDESC=S" fails because a ";" comes
  // before the first "=".
  return nIgual > 0 && !QStringView(sTexto).left(nIgual).contains(u';');
}

// Splits the text at ";" and handles each part alone. "PDESC=S;TDESC=N;X=1" turns the first option
// on, the second off, and skips X, leaving two new ObsCont entries.
void AplicaOpcoesImpressao(const QString& sOpcoes, TNotaFiscalEletronica& Nota)
{
  for (const QStringView sParte : QStringView(sOpcoes).split(u';')) {
    const qsizetype nIgual = sParte.indexOf(u'=');
    const QStringView sChave = nIgual < 0 ? sParte : sParte.left(nIgual);
    QStringView sValor;
    if (nIgual >= 0) {
      sValor = sParte.mid(nIgual + 1);
      // The value ends at a second "=": "VTRANSP=a=b" gives "a".
      const qsizetype nSegundo = sValor.indexOf(u'=');
      if (nSegundo >= 0)
        sValor = sValor.left(nSegundo);
    }
    // Only an exact capital "S" means yes; a key with no "=" has an empty value and so switches
    // its option off.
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
    // Reached by recognised keys alone, since the final else moves on to the next part.
    TObsCont* Obs = Nota.ObsCont()->Novo();
    Obs->SetxCampo(sChave.toString());
    Obs->SetxTexto(sValor.toString());
  }
}
} // namespace LeitorNFe
