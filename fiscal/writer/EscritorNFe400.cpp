// Layout 4.00 writer: the document frame and the order of its groups.
#include "fiscal/writer/EscritorNFe400.h"

#include "fiscal/writer/EscritorItens.h"
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/VerificacaoDocumento.h"

using namespace procNFe_v400;

namespace {
QString EscreveDocumento(TContextoNFe& Contexto)
{
  TNotaFiscalEletronica& Nota = Contexto.Nota;
  const TFinalidade Finalidade = Nota.Identificacao()->finNFe();
  const bool bGeraGruposICMS = !(Nota.GeraTagsReforma() && (Finalidade == fnCredito || Finalidade == fnDebito));
  if (Nota.Identificacao()->modNF().isEmpty())
    Nota.Identificacao()->SetmodNF(QStringLiteral("55"));

  Contexto.XMLDoc.Clear();
  const auto Proc = GetNfeProc(Contexto.XMLDoc);
  Proc.Set_versao(QStringLiteral("4.00"));
  const auto Inf = Proc.Get_NFe().Get_infNFe();
  Inf.Set_versao(QStringLiteral("4.00"));
  // Reading the key builds it (and the check digit) when the model has none.
  Inf.Set_Id(QStringLiteral("NFe") + Nota.ChaveDeAcesso());

  TEscrita400 Escrita{Nota, Contexto.Serializer, Contexto.ErroXML, Proc, Inf, bGeraGruposICMS, QString()};
  GeraIde400(Escrita);
  GeraEmitDest400(Escrita);
  GeraLocais400(Escrita);
  // The groups after the places, in the order of the schema.
  if (!Nota.AutXML()->isEmpty())
    GeraAutXML400(Escrita);
  EscritorItens::GeraDet(TEscritaItens<tv400, TXMLInfNFe>{Nota, Contexto.Serializer, Inf, bGeraGruposICMS});
  GeraTotal400(Escrita);
  GeraTotaisReforma400(Escrita);
  GeraTransp400(Escrita);
  GeraCobr400(Escrita);
  GeraInfIntermed400(Escrita);
  GeraInfAdic400(Escrita);
  GeraCompra400(Escrita);
  GeraInfRespTec400(Escrita);
  QString sXml = TextoVerificado(Proc.Get_NFe(), Inf, TiposEsquemaNFe::Esquema400);
  AplicaCorrecoesTexto(sXml, TextoEscrito(Inf, {"ide", "tpEmis"}), Escrita.sHoraContingencia);
  return sXml;
}
} // namespace

bool GeraXML400(TContextoNFe& Contexto)
{
  return ExecutaEscritor(Contexto, [&Contexto] { return EscreveDocumento(Contexto); });
}
