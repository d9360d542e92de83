/*
 * Voids a range of NF-e numbers: builds the infInut element, has the fiscal library send it and
 * joins the request and its answer into one document. The range, series and justification are set
 * beforehand; the protocol and date are read from the raw answer, and the standard result check
 * comes last.
 */
#include "fiscal/services/Inutilizacao.h"

#include "app/Texto.h"

#include <QXmlStreamWriter>

namespace {

// Pads on the left but does not cut: 7 in 3 digits gives "007", while 1234 in 3 digits stays
// "1234".
QString Zeros(qint64 i, int iDigitos) { return QStringLiteral("%1").arg(i, iDigitos, 10, QChar(u'0')); }

} // namespace

QString TInutilizaNfe::ChaveDeAcesso() const
{
  // The widths add up to 2+2+14+2+3+9+9 = 41 only when each value fits its width and FCnpj has 14
  // digits.
  return Zeros(FCodigoUF, 2) + Zeros(Fano, 2) + FCnpj + Zeros(modNF, 2) + Zeros(serie, 3) + Zeros(qRound64(nNFIni), 9) +
         Zeros(qRound64(nNFFin), 9);
}

QString TInutilizaNfe::MontaXMLInutilizacao() const
{
  QString s;
  QXmlStreamWriter w(&s);
  w.writeStartElement(QStringLiteral("infInut"));
  w.writeAttribute(QStringLiteral("Id"), QStringLiteral("ID") + ChaveDeAcesso());
  w.writeTextElement(QStringLiteral("tpAmb"), QString::number(FAmbiente));
  w.writeTextElement(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR"));
  w.writeTextElement(QStringLiteral("cUF"), QString::number(FCodigoUF));
  w.writeTextElement(QStringLiteral("ano"), Zeros(Fano, 2));
  w.writeTextElement(QStringLiteral("CNPJ"), FCnpj);
  w.writeTextElement(QStringLiteral("mod"), QString::number(modNF));
  // Written without zeros, unlike in the Id: series 1 is "1" here and "001" there.
  w.writeTextElement(QStringLiteral("serie"), QString::number(serie));
  w.writeTextElement(QStringLiteral("nNFIni"), QString::number(qRound64(nNFIni)));
  w.writeTextElement(QStringLiteral("nNFFin"), QString::number(qRound64(nNFFin)));
  w.writeTextElement(QStringLiteral("xJust"), TiraAcentos(xJust));
  w.writeEndElement();
  return s;
}

bool TInutilizaNfe::Executa()
{
  ChamaBiblioteca([this](ITrovDmsNfeCon& b, QString& sResposta) {
    b.InutilizaNfe(sResposta, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, urlInutilizacao,
                   FSerialCertificado, FPathCertificado, FPasswordCertificado, MontaXMLInutilizacao());
  });
  const QString A = RespostaBruta();
  const QString NS = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
  // The request and answer elements are opened again here, each with its own namespace and
  // version, around what Tag extracts.
  XmlInutilizacao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" xmlns=\"") +
                    NS + QStringLiteral("\"><inutNFe xmlns=\"") + NS + QStringLiteral("\" versao=\"4.00\">") +
                    Tag(A, "inutNFe") + QStringLiteral("</inutNFe><retInutNFe versao=\"4.00\" xmlns=\"") + NS +
                    QStringLiteral("\">") + Tag(A, "retInutNFe") + QStringLiteral("</retInutNFe></ProcInutNFe>");
  FProtocolo = Tag(A, "NfeProtocolo");
  FDtHrRecebimento = DataHoraResposta(Tag(A, "NfeDtHrProcessamento"));
  TrataRetorno();
  return ResultadoPadrao();
}
