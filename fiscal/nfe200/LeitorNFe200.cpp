// Layout 2.00 reader: the groups the layouts share are read by LeitorNFeGrupos.h, the items by
// LeitorItensAntigos.h (ICMS probed from ICMS40); what is its own is here (CDATA sections, the
// single obsCont and obsFisco of its additional information).
#include "fiscal/nfe200/LeitorNFe200.h"

#include "fiscal/nfe200/procNFe_v200.h"
#include "fiscal/nfe310/LeitorItensAntigos.h"

namespace {
using namespace procNFe_v200;
using namespace LeitorNFe;

// The print options travel in the obsCont (a longer text in the further obsCont after it);
// without the program's marker "OBSZEP" the total discount is printed. The obsFisco holds the
// DPEC registration.
void LeInfAdic(const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota)
{
  const auto InfAdic = LeTextosAdicionais(Inf, Nota);

  QString sOpcoes;
  const TXMLNodeList<TXMLObsCont> ObsCont(InfAdic, TXMLTag("obsCont"));
  const bool bMarcador = ObsCont.Count() > 0 && ObsCont.Get_Item(0).Get_xCampo() == u"OBSZEP";
  if (ObsCont.Count() > 0) {
    int iSeguinte = 0;
    sOpcoes = bMarcador ? TextoOpcoesEmPedacos(ObsCont, iSeguinte) : ObsCont.Get_Item(0).Get_xTexto();
  }
  if (!bMarcador)
    Nota.SetImpTotDesc(true);
  const auto ObsFisco = Grupo<TXMLObsFisco>(InfAdic, "obsFisco");
  Nota.SetRegDpec(ObsFisco ? ObsFisco->Get_xTexto() : QString());
  AplicaOpcoesImpressao(sOpcoes, Nota);
}
} // namespace

QString TextoSemCDATA(const QString& Xml)
{
  static const QString sInicio = QStringLiteral("<![CDATA[");
  static const QString sFim = QStringLiteral("]]>");
  qsizetype nInicio = Xml.indexOf(sInicio);
  if (nInicio < 0)
    return Xml;
  QString sResultado;
  sResultado.reserve(Xml.size() + Xml.size() / 8);
  qsizetype nCopiado = 0;
  for (; nInicio >= 0; nInicio = Xml.indexOf(sInicio, nCopiado)) {
    const qsizetype nConteudo = nInicio + sInicio.size();
    const qsizetype nFimSecao = Xml.indexOf(sFim, nConteudo);
    if (nFimSecao < 0)
      break;
    sResultado += QStringView(Xml).mid(nCopiado, nInicio - nCopiado);
    for (const QChar c : QStringView(Xml).mid(nConteudo, nFimSecao - nConteudo)) {
      if (c == u'&')
        sResultado += u"&amp;";
      else if (c == u'<')
        sResultado += u"&lt;";
      else if (c == u'>')
        sResultado += u"&gt;";
      else
        sResultado += c;
    }
    nCopiado = nFimSecao + sFim.size();
  }
  sResultado += QStringView(Xml).mid(nCopiado);
  return sResultado;
}

void LeXML200(const QString& Xml, TContextoNFe& Contexto)
{
  LeDocumento(TextoSemCDATA(Xml).toUtf8(), Contexto, tv200, &GetNfeProc,
              [](const TXMLInfNFe& Inf, TNotaFiscalEletronica& Nota) {
                LeIdentificacao(Inf.Get_ide(), Nota,
                                [](const TXMLValor& Codigo) { return Finalidade(Codigo, false, false); });
                LeEmitente(Inf, Nota);
                LeDestinatario(Inf, Nota, true);
                LeItensAntigos(Inf, Nota, true);
                LeTotaisComuns(Inf.Get_total(), Nota);
                LeTransporte(Inf, Nota, '4');
                LeCobranca(Inf, Nota);
                LeInfAdic(Inf, Nota);
              });
}
