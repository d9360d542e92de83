#pragma once
// The totals and the transport group as every layout writes them (4.00, 3.10, 2.00). The
// layouts keep the element names, so one template writes them all and `if constexpr` leaves
// out what a layout does not have. The document writer of each layout calls them after the
// items.

#include "fiscal/model/NFeSerializer.h"
#include "fiscal/model/ObservacoesPrograma.h"
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"

#include "app/Texto.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace EscritorFinais {

inline bool EhConsumidor(const QString& sModelo) { return sModelo == u"65" || sModelo == u"59"; }

// ICMSTot. bFCPNoDestino (layout 4.00): an interstate sale to a final consumer who pays no ICMS,
// whose FCP goes to the state of destination (vFCP "0.00"); otherwise the FCP stays with the
// issuer's state and vFCPUFDest is written "0.00".
template <TVersao V, class TTotal>
void GeraICMSTot(const TNotaFiscalEletronica& Nota, const TTotal& Total, bool bFCPNoDestino = false)
{
  const TTotalICMS& T = *Nota.TotalICMS();
  const auto G = Total.Get_ICMSTot();
  G.Set_vBC(Dec2(T.vBC()));
  G.Set_vICMS(Dec2(T.vICMS()));
  if constexpr (V != tv200) {
    G.Set_vICMSDeson(Dec2(T.vICMSDeson()));
    if (Presente(T.vFCPUFDest()))
      G.Set_vFCPUFDest(Dec2(T.vFCPUFDest()));
    if (Presente(T.vICMSUFDest()))
      G.Set_vICMSUFDest(Dec2(T.vICMSUFDest()));
    if (Presente(T.vICMSUFRemet()))
      G.Set_vICMSUFRemet(Dec2(T.vICMSUFRemet()));
  }
  if constexpr (V == tv400) {
    if (bFCPNoDestino)
      G.Set_vFCP(QStringLiteral("0.00"));
    else {
      G.Set_vFCP(Dec2(T.vFCP()));
      if (Presente(T.vFCPUFDest()))
        G.Set_vFCPUFDest(QStringLiteral("0.00"));
    }
  }
  G.Set_vBCST(Dec2(T.vBCST()));
  G.Set_vST(Dec2(T.vST()));
  if constexpr (V == tv400) {
    G.Set_vFCPST(Dec2(T.vFCPST()));
    G.Set_vFCPSTRet(Dec2(T.vFCPSTRet()));
  }
  G.Set_vProd(Dec2(T.vProd()));
  G.Set_vFrete(Dec2(T.vFrete()));
  G.Set_vSeg(Dec2(T.vSeg()));
  G.Set_vDesc(Dec2(T.vDesc()));
  G.Set_vII(Dec2(T.vII()));
  G.Set_vIPI(Dec2(T.vIPI()));
  if constexpr (V == tv400)
    G.Set_vIPIDevol(Dec2(T.vIPIDevol()));
  G.Set_vPIS(Dec2(T.vPIS()));
  G.Set_vCOFINS(Dec2(T.vCOFINS()));
  G.Set_vOutro(Dec2(T.vOutro()));
  G.Set_vNF(Dec2(T.vNF()));
}

// ISSQNtot, when the services total is present. The competence date is the issue date.
template <TVersao V, class TTotal>
void GeraISSQNtot(const TNotaFiscalEletronica& Nota, const TTotal& Total)
{
  const TTotalISSQN& T = *Nota.TotalISSQN();
  if (!Presente(T.vServ()))
    return;
  const auto G = Total.Get_ISSQNtot();
  G.Set_vServ(Dec2(T.vServ()));
  if (Presente(T.vBC()))
    G.Set_vBC(Dec2(T.vBC()));
  if (Presente(T.vISS()))
    G.Set_vISS(Dec2(T.vISS()));
  if (Presente(T.vPIS()))
    G.Set_vPIS(Dec2(T.vPIS()));
  if (Presente(T.vCOFINS()))
    G.Set_vCOFINS(Dec2(T.vCOFINS()));
  if constexpr (V != tv200) {
    G.Set_dCompet(FormataData(Nota.Identificacao()->dhEmi()));
    if (Positivo(T.vDeducao()))
      G.Set_vDeducao(Dec2(T.vDeducao()));
    // The withheld ISS stands after the deduction in the layout.
    if constexpr (V == tv400)
      if (Presente(T.vISSRet()))
        G.Set_vISSRet(Dec2(T.vISSRet()));
  }
}

// retTrib, when one of its values is present; each element when its own value is.
template <class TTotal>
void GeraRetTrib(const TNotaFiscalEletronica& Nota, const TTotal& Total)
{
  const TTotalRetencaoTributos& T = *Nota.TotalRetencaoTributos();
  const double Valores[] = {T.vRetPIS(), T.vRetCOFINS(), T.vRetCSLL(), T.vBCIRRF(),
                            T.vIRRF(),   T.vBCRetPrev(), T.vRetPrev()};
  if (std::none_of(std::begin(Valores), std::end(Valores), Presente))
    return;
  const auto G = Total.Get_retTrib();
  if (Presente(T.vRetPIS()))
    G.Set_vRetPIS(Dec2(T.vRetPIS()));
  if (Presente(T.vRetCOFINS()))
    G.Set_vRetCOFINS(Dec2(T.vRetCOFINS()));
  if (Presente(T.vRetCSLL()))
    G.Set_vRetCSLL(Dec2(T.vRetCSLL()));
  if (Presente(T.vBCIRRF()))
    G.Set_vBCIRRF(Dec2(T.vBCIRRF()));
  if (Presente(T.vIRRF()))
    G.Set_vIRRF(Dec2(T.vIRRF()));
  if (Presente(T.vBCRetPrev()))
    G.Set_vBCRetPrev(Dec2(T.vBCRetPrev()));
  if (Presente(T.vRetPrev()))
    G.Set_vRetPrev(Dec2(T.vRetPrev()));
}

// The freight mode codes of the layout. Layouts 3.10 and 2.00 have no own-transport codes (3, 4):
// there the freight is on the account of the party that transports, 0 for the issuer and 1 for
// the other party, and the sender is the issuer of an outgoing document.
template <TVersao V>
QString CodigoModalidadeFrete(TModalidadeFrete Modalidade, TTipoNota TipoNota)
{
  const bool bEmitenteRemete = TipoNota == tnSaida;
  switch (Modalidade) {
  case pcEmitente: return QStringLiteral("0");
  case pcDestinatario: return QStringLiteral("1");
  case pcTerceito: return QStringLiteral("2");
  case pcProprioRemetente:
    return V == tv400 ? QStringLiteral("3") : bEmitenteRemete ? QStringLiteral("0") : QStringLiteral("1");
  case pcProprioDestinataio:
    return V == tv400 ? QStringLiteral("4") : bEmitenteRemete ? QStringLiteral("1") : QStringLiteral("0");
  case pcSemFrete: return QStringLiteral("9");
  }
  return QStringLiteral("9");
}

// The carrier's CPF as its 11 digits: a CPF stored before its person kind was known was filled
// to 14 with zeros on the left.
QString CPFTransportador(const QString& sCNPFCPF);

// transp. A consumer document (4.00, 3.10) carries only the freight mode "9"; layout 2.00 leaves
// the carrier, the vehicle and the volume out without freight ("9") and has no retTransp.
template <TVersao V, class TTransp>
void GeraTransp(const TNotaFiscalEletronica& Nota, const TTransp& G)
{
  const TFrete& F = *Nota.Frete();
  if (V != tv200 && EhConsumidor(Nota.Identificacao()->modNF())) {
    G.Set_modFrete(QStringLiteral("9"));
    return;
  }
  G.Set_modFrete(CodigoModalidadeFrete<V>(F.modFrete(), Nota.Identificacao()->tpNF()));
  const bool bSemFrete = V == tv200 && TextoEscrito(G, {"modFrete"}) == u"9";

  const bool bTransportador = !F.CNPFCPF().isEmpty() || !F.xNome().isEmpty() || !F.xEnder().isEmpty() ||
                              !F.xMun().isEmpty() || !F.UF().isEmpty() || !F.IE().isEmpty();
  if (bTransportador && !bSemFrete) {
    const auto T = G.Get_transporta();
    if (!F.CNPFCPF().isEmpty()) {
      if (F.TipoPessoa() == tpPessoaJuridica)
        T.Set_CNPJ(F.CNPFCPF());
      else if (F.TipoPessoa() == tpPessoaFisica)
        T.Set_CPF(CPFTransportador(F.CNPFCPF()));
    }
    if (!F.xNome().isEmpty())
      T.Set_xNome(TrocaCaracteresEspeciais(F.xNome()));
    if (!F.IE().isEmpty())
      T.Set_IE(F.IE());
    if (!F.xEnder().isEmpty())
      T.Set_xEnder(TrocaCaracteresEspeciais(F.xEnder()));
    if (!F.xMun().isEmpty())
      T.Set_xMun(TrocaCaracteresEspeciais(F.xMun()));
    if (!F.UF().isEmpty())
      T.Set_UF(F.UF());
  }

  if constexpr (V != tv200)
    if (Presente(F.vServ())) {
      const auto R = G.Get_retTransp();
      R.Set_vServ(Dec2(F.vServ()));
      R.Set_vBCRet(Dec2(F.vBCRet()));
      R.Set_pICMSRet(Dec2(F.pICMSRet()));
      R.Set_vICMSRet(Dec2(F.vICMSRet()));
      R.Set_CFOP(F.CFOP());
      R.Set_cMunFG(FormataInteiro(F.cMunFG(), 7));
    }

  if (!XMLEhBranco(F.placa()) && !bSemFrete) {
    const auto Veiculo = G.Get_veicTransp();
    Veiculo.Set_placa(F.placa());
    Veiculo.Set_UF(F.UFPlaca());
    if (!F.RNTC().isEmpty())
      Veiculo.Set_RNTC(F.RNTC());
  }

  // The kind, brand and number trimmed of blanks at both ends (the cleaning trims the first two,
  // Apara the number), as the layouts' texts want them; one of only blanks counts as none: no
  // volume is written for it, and none is left empty by the binding of layout 2.00.
  const QString sEspecie = TrocaCaracteresEspeciais(F.esp());
  const QString sMarca = TrocaCaracteresEspeciais(F.marca());
  const QString sNumero = Apara(F.nVol());
  const bool bVolume =
      F.qVol() > 0 || !sEspecie.isEmpty() || !sMarca.isEmpty() || !sNumero.isEmpty() || F.pesoL() > 0 || F.pesoB() > 0;
  if (bVolume && !bSemFrete) {
    const auto Vol = G.Get_vol().Add();
    if (F.qVol() > 0)
      Vol.Set_qVol(FormataInteiro(F.qVol()));
    if (!sEspecie.isEmpty())
      Vol.Set_esp(sEspecie);
    if (!sMarca.isEmpty())
      Vol.Set_marca(sMarca);
    if (!sNumero.isEmpty())
      Vol.Set_nVol(sNumero);
    if (F.pesoL() > 0)
      Vol.Set_pesoL(Dec3(F.pesoL()));
    if (F.pesoB() > 0)
      Vol.Set_pesoB(Dec3(F.pesoB()));
  }
}

// Layouts 3.10 and 2.00: one dup for each instalment with a value, numbered as the model has
// them, without fat; the due date when the model has one.
template <class TInf>
void GeraDuplicatas(const TNotaFiscalEletronica& Nota, const TInf& Inf)
{
  for (const auto& Titulo : *Nota.Titulos()) {
    if (Titulo->vDup() == 0)
      continue;
    const auto Dup = Inf.Get_cobr().Get_dup().Add();
    Dup.Set_nDup(Titulo->nDup());
    if (!Titulo->dVenc().isNull())
      Dup.Set_dVenc(FormataData(Titulo->dVenc()));
    Dup.Set_vDup(Dec2(Titulo->vDup()));
  }
}

// The print options and free observations of the model as one text "field=text;field=text"
// (texts cleaned), for the OBSZEP observation; bIncluiPAG false leaves out the entries whose
// field is exactly "PAG".
QString TextoOBSZEP(const TNotaFiscalEletronica& Nota, bool bIncluiPAG);

// The obsCont entries every layout admits in infAdic.
inline constexpr int nMaximoObsCont = 10;

// The OBSZEP text in pieces of at most the 60 characters that the layouts give the text of an
// obsCont, which put together as they are give the text back: a text that fits is one piece.
// Pieces are cut only between two characters that are not blanks (the layouts' texts begin and
// end with a visible character). Each cut is the last one right after a ";" wherever the rest
// still fits in the nMaximo pieces the document leaves the text, so that a program that reads one
// piece reads its options whole; otherwise the cut that keeps the pieces fewest. A text with no
// such place to cut keeps its rest in one piece, which the document check refuses, as it does
// more pieces than the layout admits.
QStringList PartesOBSZEP(const QString& sTexto, qsizetype nMaximo);

// The field of the piece i (from 0) of the OBSZEP text: "OBSZEP", then CampoPedacoOBSZEP(2, 3, ...).
inline QString CampoOBSZEP(qsizetype i) { return i == 0 ? QStringLiteral("OBSZEP") : CampoPedacoOBSZEP(int(i) + 1); }

// One obsCont for each piece of sTexto (PartesOBSZEP), added to Lista in their order: the first
// "OBSZEP", the further ones CampoPedacoOBSZEP(2, 3, ...). nOutras: the document's other obsCont
// entries (payments, the DPEC registration), written before or after the pieces.
template <class TLista>
void GeraOBSZEP(const QString& sTexto, const TLista& Lista, int nOutras)
{
  const QStringList Partes = PartesOBSZEP(sTexto, nMaximoObsCont - nOutras);
  for (qsizetype i = 0; i < Partes.size(); ++i) {
    const auto G = Lista.Add();
    G.Set_xCampo(CampoOBSZEP(i));
    G.Set_xTexto(Partes[i]);
  }
}

} // namespace EscritorFinais
