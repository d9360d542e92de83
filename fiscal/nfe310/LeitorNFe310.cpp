// Layout 3.10 reader: the groups the layouts share are read by LeitorNFeGrupos.h, the items by
// LeitorItensAntigos.h; what is its own is here (the relief total, the print options).
#include "fiscal/nfe310/LeitorNFe310.h"

#include "fiscal/nfe310/LeitorItensAntigos.h"
#include "fiscal/nfe310/procNFe_v310.h"

namespace {
using namespace procNFe_v310;
using namespace LeitorNFe;

void LeTotal(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto Total = Inf.Get_total();
  LeTotaisComuns(Total, Nota);
  if (const auto ICMSTot = Grupo<TXMLICMSTot>(Total, "ICMSTot"))
    Nota.TotalICMS()->SetvICMSDeson(LeDecimal(ICMSTot->Val_vICMSDeson()));
}

// The print options travel in the first obsCont (with the pieces that continue it); without the
// program's marker "OBSZEP" the total discount is printed. The DPEC registration is the obsCont
// "REGDPEC" of the program's writers; without one, a document with more than one obsFisco
// carries it in the obsCont after the options, whose marker counts as well (the registration
// under the marker is no piece of the options).
void LeInfAdic(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto InfAdic = LeTextosAdicionais(Inf, Nota);

  const auto ObsCont = InfAdic.Get_obsCont();
  QString sOpcoes;
  if (ObsCont.Count() > 0) {
    bool bMarcador = ObsCont.Get_Item(0).Get_xCampo() == u"OBSZEP";
    int iSeguinte = 0;
    sOpcoes = bMarcador ? TextoOpcoesEmPedacos(ObsCont, iSeguinte) : ObsCont.Get_Item(iSeguinte++).Get_xTexto();
    if (const auto Registro = EntradaRegistroDPEC(InfAdic, ObsCont, iSeguinte)) {
      Nota.SetRegDpec(Registro->Get_xTexto());
      bMarcador = bMarcador || Registro->Get_xCampo() == u"OBSZEP";
    }
    if (!bMarcador)
      Nota.SetImpTotDesc(true);
  }
  AplicaOpcoesImpressao(sOpcoes, Nota);
}
} // namespace

void LeXML310(const QString& Xml, TContextoNFe& Contexto)
{
  LeDocumento(Xml.toUtf8(), Contexto, tv310, &GetNfeProc, [](const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota) {
    LeIdentificacao(Inf.Get_ide(), Nota, [](const TXMLValor& Codigo) { return Finalidade(Codigo, true, false); });
    LeEmitente(Inf, Nota);
    LeDestinatario(Inf, Nota, false);
    LeItensAntigos(Inf, Nota, false);
    LeTotal(Inf, Nota);
    LeTransporte(Inf, Nota, '2');
    LeCobranca(Inf, Nota);
    LeInfAdic(Inf, Nota);
  });
}
