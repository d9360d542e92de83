// Layout 4.00 writer: the parties authorised to obtain the XML, the sale's intermediary, the
// additional information (with the program's print options and the export group), the purchase
// and the technical person responsible.
#include "app/Texto.h"
#include "fiscal/writer/EscritorNFe400.h"
#include "fiscal/writer/EscritorTotaisTransporte.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using namespace procNFe_v400;

namespace {
using TEntradasObsCont = std::vector<std::pair<QString, QString>>;

// The obsCont entries of the document in their order, each its field and text: the payment
// observations (PAG1, PAG2, ...), the pieces of the options text beside them (every observation
// that is not a payment's) and the DPEC registration. One that the layout's ten leave no room for
// is refused by its field and text.
TEntradasObsCont EntradasObsCont(const TNotaFiscalEletronica& Nota)
{
  TEntradasObsCont Entradas;
  for (const auto& Obs : *Nota.ObsCont())
    if (Obs->xCampo() == u"PAG")
      Entradas.emplace_back(QStringLiteral("PAG") + FormataInteiro(int(Entradas.size()) + 1),
                            TrocaCaracteresEspeciais(Obs->xTexto()));
  const int nRegistro = Nota.RegDpec().isEmpty() ? 0 : 1;
  if (const QString sOpcoes = EscritorFinais::TextoOBSZEP(Nota, false); !sOpcoes.isEmpty()) {
    const QStringList Partes =
        EscritorFinais::PartesOBSZEP(sOpcoes, EscritorFinais::nMaximoObsCont - qsizetype(Entradas.size()) - nRegistro);
    for (qsizetype i = 0; i < Partes.size(); ++i)
      Entradas.emplace_back(EscritorFinais::CampoOBSZEP(i), Partes[i]);
  }
  if (nRegistro > 0)
    Entradas.emplace_back(QString::fromUtf16(sCampoRegistroDPEC), Nota.RegDpec());
  if (Entradas.size() > size_t(EscritorFinais::nMaximoObsCont)) {
    const auto& [sCampo, sTexto] = Entradas[EscritorFinais::nMaximoObsCont];
    throw EEscritorNFe(QStringLiteral("A observação %1 (\"%2\") não cabe no documento: o leiaute admite %3 obsCont "
                                      "em infAdic e o documento teria %4.")
                           .arg(sCampo, sTexto)
                           .arg(EscritorFinais::nMaximoObsCont)
                           .arg(Entradas.size()));
  }
  return Entradas;
}

void EscreveInfAdic(const TEscrita400& Escrita, const TEntradasObsCont& Observacoes)
{
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  // Any of these fills infAdic; the DPEC registration and the fiscal observations count too,
  // so that they are never lost for want of a free text.
  const bool bInfAdic = !Nota.infAdFisco().isEmpty() || !Nota.infCpl().isEmpty() || !Nota.ObsCont()->isEmpty() ||
                        !Nota.NProc().isEmpty() || !Nota.RegDpec().isEmpty() || !Nota.ObsFisco()->isEmpty();
  const TExporta& Exporta = *Nota.Exporta();
  if (bInfAdic) {
    const auto InfAdic = Escrita.Inf.Get_infAdic();
    if (!Nota.infAdFisco().isEmpty())
      InfAdic.Set_infAdFisco(TrocaCaracteresEspeciais(Nota.infAdFisco(), QString(), true));
    if (!Nota.infCpl().isEmpty())
      InfAdic.Set_infCpl(TrocaCaracteresEspeciais(Nota.infCpl()));
    for (const auto& [sCampo, sTexto] : Observacoes) {
      const auto G = InfAdic.Get_obsCont().Add();
      G.Set_xCampo(sCampo);
      G.Set_xTexto(sTexto);
    }
  }
  // The export group follows infAdic in infNFe; it is written whenever the model has it.
  if (!Exporta.UFEmbarq().isEmpty() || !Exporta.xLocEmbarq().isEmpty()) {
    const auto G = Escrita.Inf.Get_exporta();
    if (!Exporta.UFEmbarq().isEmpty())
      G.Set_UFSaidaPais(Exporta.UFEmbarq());
    if (!Exporta.xLocEmbarq().isEmpty())
      G.Set_xLocExporta(Exporta.xLocEmbarq());
  }
  if (!bInfAdic)
    return;
  const auto InfAdic = Escrita.Inf.Get_infAdic();
  for (const auto& Obs : *Nota.ObsFisco()) {
    const auto G = InfAdic.Get_obsFisco().Add();
    G.Set_xCampo(Obs->xCampo());
    G.Set_xTexto(Obs->xTexto());
  }
  // The process number in pieces of the 55 characters the layout allows.
  constexpr int nTamanhoProcesso = 55;
  const QString& sProcesso = Nota.NProc();
  for (qsizetype i = 0; i < sProcesso.size(); i += nTamanhoProcesso) {
    const auto G = InfAdic.Get_procRef().Add();
    G.Set_nProc(sProcesso.mid(i, nTamanhoProcesso));
    G.Set_indProc(FormataInteiro(Nota.IndProc()));
    if (!Nota.TpAto().isEmpty())
      G.Set_tpAto(Nota.TpAto());
  }
}
} // namespace

void GeraAutXML400(TEscrita400& Escrita)
{
  for (const auto& Autorizado : *Escrita.Nota.AutXML()) {
    const auto G = Escrita.Inf.Get_autXML().Add();
    if (Autorizado->CNPJCPF().size() < 12)
      G.Set_CPF(Autorizado->CNPJCPF());
    else
      G.Set_CNPJ(Autorizado->CNPJCPF());
  }
}

void GeraInfIntermed400(TEscrita400& Escrita)
{
  if (Escrita.Nota.Identificacao()->indIntermed() != 1)
    return;
  for (const auto& Intermediador : *Escrita.Nota.InfIntermed()) {
    const auto G = Escrita.Inf.Get_infIntermed();
    G.Set_CNPJ(Intermediador->CNPJ());
    G.Set_idCadIntTran(Intermediador->idCadIntTran());
  }
}

void GeraInfAdic400(TEscrita400& Escrita)
{
  // An observation that the layout's ten obsCont leave no room for refuses the document, as the
  // document check refuses an element past its count. Any other error here costs only the rest
  // of the additional information: the document is still written, with the error in the error
  // text.
  const auto Observacoes = EntradasObsCont(Escrita.Nota);
  try {
    EscreveInfAdic(Escrita, Observacoes);
  } catch (const std::exception& Erro) {
    AnotaErroEscrita(Escrita.ErroXML, QString::fromUtf8(Erro.what()));
  }
}

void GeraCompra400(TEscrita400& Escrita)
{
  if (!Escrita.Nota.xNEmp().isEmpty())
    Escrita.Inf.Get_compra().Set_xNEmp(Escrita.Nota.xNEmp());
}

void GeraInfRespTec400(TEscrita400& Escrita)
{
  // A model without a technical person responsible writes no group for one.
  const TRespTec& Responsavel = *Escrita.Nota.RespTecnico();
  const QString* Valores[] = {&Responsavel.CNPJ(), &Responsavel.XContato(), &Responsavel.Email(),
                              &Responsavel.Fone(), &Responsavel.IdCSRT(),   &Responsavel.CSRT()};
  if (std::all_of(std::begin(Valores), std::end(Valores), [](const QString* s) { return s->isEmpty(); }))
    return;
  const auto G = Escrita.Inf.Get_infRespTec();
  G.Set_CNPJ(Responsavel.CNPJ());
  G.Set_xContato(Responsavel.XContato());
  G.Set_email(Responsavel.Email());
  G.Set_fone(Responsavel.Fone());
  if (!Responsavel.IdCSRT().isEmpty()) {
    G.Set_idCSRT(Responsavel.IdCSRT());
    G.Set_hashCSRT(Responsavel.CSRT());
  }
}
