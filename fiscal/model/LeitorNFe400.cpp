/*
 * Reads a layout 4.00 invoice from XML text into the document held by the context. The text
 * becomes UTF-8 bytes and goes to LeDocumento, which loads it, finds the invoice and then runs the
 * lambda given here, step after step, on one infNFe node and one Nota. The steps share nothing but
 * that Nota, so an order matters where one reads back what another stored. This unit also holds
 * the steps for the identification and for the pickup and delivery places.
 */
#include "fiscal/model/LeitorNFe400.h"

#include "fiscal/model/LeitorNFe400Passos.h"

#include <cstring>

namespace {
using namespace LeitorNFe400;

void LeLocal(const TXMLTLocal& Origem, TLocal& Local)
{
  // The layout gives a place either a CNPJ or a CPF, so joining the two yields whichever one is
  // present.
  Local.SetCpfCnpj(Origem.Get_CNPJ() + Origem.Get_CPF());
  Local.SetNome(Origem.Get_xNome());
  Local.SetLogradouro(Origem.Get_xLgr());
  Local.SetNumero(Origem.Get_nro());
  Local.SetComplemento(Origem.Get_xCpl());
  Local.SetBairro(Origem.Get_xBairro());
  Local.SetCodMunicipio(Origem.Get_cMun());
  Local.SetNomeMunicipio(Origem.Get_xMun());
  Local.SetUF(Origem.Get_UF());
  Local.SetCEP(Origem.Get_CEP());
  Local.SetCodPais(Origem.Get_cPais());
  Local.SetNomePais(Origem.Get_xPais());
  Local.SetTelefone(Origem.Get_fone());
  Local.SetEmail(Origem.Get_email());
  Local.SetIE(Origem.Get_IE());
}
} // namespace

namespace LeitorNFe400 {
void LeIde400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Ide = Inf.Get_ide();
  const bool bReforma = Nota.GeraTagsReforma();
  // The lambda fixes layout 4.00's choice of codes: "4" is always a return, while "5" and "6"
  // count only when the document generates the reform tags and otherwise fall to adjustment.
  LeIdentificacao(Ide, Nota, [bReforma](const TXMLValor& Codigo) { return Finalidade(Codigo, true, bReforma); });
  TIde* Destino = Nota.Identificacao();
  Destino->SetdtPrevEntrega(LeDataHora(Ide.Val_dPrevEntrega()));
  if (const auto CompraGov = Grupo<TXMLTCompraGov>(Ide, "gCompraGov")) {
    const TXMLValor TpEnteGov = CompraGov->Val_tpEnteGov();
    // A group without tpEnteGov leaves the destination untouched, whatever its other values hold.
    if (!TpEnteGov.Vazio()) {
      Destino->gCompraGov()->SettpEnteGov(LeInteiro(TpEnteGov));
      Destino->gCompraGov()->SetpRedutor(LeDecimal(CompraGov->Val_pRedutor()));
      Destino->gCompraGov()->SettpOperGov(LeInteiro(CompraGov->Val_tpOperGov()));
    }
  }

  // The intermediary indicator exists only for the presences that admit one.
  const char cIndPres = *Ide.Val_indPres().Dados();
  // The test for '\0' is needed because strchr also finds the terminator of "2349", so an absent
  // indPres would otherwise pass as a match.
  if (cIndPres != '\0' && std::strchr("2349", cIndPres)) {
    const int nIndIntermed = LeInteiro(Ide.Val_indIntermed());
    if (nIndIntermed != -1)
      Destino->SetindIntermed(nIndIntermed);
  }
}

void LeLocais400(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  if (const auto Retirada = Grupo<TXMLTLocal>(Inf, "retirada"))
    LeLocal(*Retirada, *Nota.LocalRetirada());
  if (const auto Entrega = Grupo<TXMLTLocal>(Inf, "entrega"))
    LeLocal(*Entrega, *Nota.LocalEntrega());
}
} // namespace LeitorNFe400

void LeXML400(const QString& Xml, TContextoNFe& Contexto) { LeXML400Utf8(Xml.toUtf8(), Contexto); }

void LeXML400Utf8(QByteArray XmlUtf8, TContextoNFe& Contexto)
{
  // The identification has to come before the recipient: LeDestinatario looks at the stored modNF
  // to decide whether the address is read.
  LeDocumento(std::move(XmlUtf8), Contexto, tv400, &GetNfeProc, [](const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota) {
    LeIde400(Inf, Nota);
    LeEmitente(Inf, Nota);
    LeDestinatario(Inf, Nota, false);
    LeDet400(Inf, Nota);
    LeTotais400(Inf, Nota);
    LeIBSCBSTot400(Inf, Nota);
    LeTransporte(Inf, Nota, '4');
    LeCobranca(Inf, Nota);
    LePagamento400(Inf, Nota);
    LeInfAdic400(Inf, Nota);
    LeCompra400(Inf, Nota);
    LeLocais400(Inf, Nota);
    LeGruposFinais400(Inf, Nota);
  });
}
