/*
 * Speaks SOAP 1.2 to the NF-e and CT-e web services and JSON over https to a payment integrator. A
 * SOAP operation refuses the middleware kinds, builds its request, loads the client certificate,
 * signs events and number invalidations, posts, and has LeRespostaSoap turn the reply into the
 * envelope that TNfeObjeto::TrataRetorno reads. The integrator's replies go back as they came.
 * Failures found here leave as EServicoFiscal, which TNfeObjeto::ChamaBiblioteca makes into the
 * "9000" envelope. The operations share the extra authorities in lPvCAs and the time limits, given
 * in seconds.
 */
#include "fiscal/services/TrovDmsNfeCon.h"

#include "app/LeituraArquivo.h"
#include "app/Texto.h"
#include "fiscal/services/AssinaturaXml.h"
#include "fiscal/services/TransporteSoap.h"
#include "fiscal/xml/XMLDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <functional>

namespace {

const char* const NS_PORTAL_NFE = "http://www.portalfiscal.inf.br/nfe";
const char* const NS_CTE = "http://www.portalfiscal.inf.br/cte";
const char* const NS_SOAP12 = "http://www.w3.org/2003/05/soap-envelope";

// A CDATA section that keeps any "]]>" of the text (split across two sections).
QString CData(const QString& sTexto)
{
  QString s = sTexto;
  // The cut falls between the two brackets and the ">": the first section ends in "]]" and the
  // next begins with ">", so neither holds the terminator and an XML parser joins the text again.
  s.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
  return QStringLiteral("<![CDATA[") + s + QStringLiteral("]]>");
}

QString Escapa(const QString& sTexto) { return sTexto.toHtmlEscaped(); }

[[noreturn]] void NaoDisponivel(const char* sOperacao)
{
  throw EServicoFiscal(
      QStringLiteral("Operação %1 não disponível nesta instalação do módulo.").arg(QString::fromLatin1(sOperacao)));
}

// SOAP 1.2 envelope whose body holds the method element (namespace sNsWsdl) and, inside it, the
// message element carrying the request document (empty sMetodo: the message element alone).
QByteArray EnvelopeSoap(const QString& sNsWsdl, const QString& sMetodo, const QString& sElementoDados,
                        const QString& sDados)
{
  // sDados goes in as XML, not as text, so it must be well formed, with its values already escaped
  // or checked, and without an XML declaration of its own. The declared utf-8 matches the toUtf8
  // below and the charset PostaSoap12 announces.
  QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"%1\">"
                             "<soap12:Body>")
                  .arg(QLatin1String(NS_SOAP12));
  // One arg call with all the values replaces the marks in a single pass, so a "%1" inside the
  // document stays as it is; chained calls would replace it too.
  if (sMetodo.isEmpty())
    s += QStringLiteral("<%1 xmlns=\"%2\">%3</%1>").arg(sElementoDados, sNsWsdl, sDados);
  else
    s += QStringLiteral("<%1 xmlns=\"%2\"><%3>%4</%3></%1>").arg(sMetodo, sNsWsdl, sElementoDados, sDados);
  s += QStringLiteral("</soap12:Body></soap12:Envelope>");
  return s.toUtf8();
}

// The first element of that local name in the tree, depth first; null when none.
TXMLNode ProcuraElemento(const TXMLNode& no, const char* sLocal)
{
  // The prefix is ignored, so a Fault is found whatever prefix the service uses. The starting node
  // itself is not tested, and the outer of two nested matches wins. Nested calls pass on a null
  // result and count on it having no children.
  for (pugi::xml_node filho = no.DOMNode().first_child(); filho; filho = filho.next_sibling()) {
    if (filho.type() != pugi::node_element)
      continue;
    TXMLNode v(filho, no.OwnerDocument());
    if (v.LocalName() == QLatin1String(sLocal))
      return v;
    TXMLNode achado = ProcuraElemento(v, sLocal);
    if (achado)
      return achado;
  }
  return {};
}

// Text of the first child element of that local name (no element is created).
QString TextoFilho(const TXMLNode& no, const char* sLocal)
{
  // Only direct children count, unlike in ProcuraElemento: asking a batch's answer for cStat gives
  // the batch's own status and not that of an event inside it. An absent or empty element gives an
  // empty text.
  for (pugi::xml_node filho = no.DOMNode().first_child(); filho; filho = filho.next_sibling())
    if (filho.type() == pugi::node_element && TXMLNode(filho, no.OwnerDocument()).LocalName() == QLatin1String(sLocal))
      return QString::fromUtf8(filho.text().get());
  return {};
}

// What the system reads of a service's answer into the envelope.
struct TLeituraServico
{
  QString sCStat, sXMotivo, sChave, sProtocolo, sDataHora;
};

// Reads the SOAP answer: the element sResultado of the service wrapped in a "0000" envelope
// with the request sent; its cStat and xMotivo, or what fLe reads of it. A SOAP fault or an
// answer without that element throws.
QString LeRespostaSoap(const QByteArray& baResposta, const char* sResultado, const QString& sEnviado,
                       const std::function<void(const TXMLNode&, TLeituraServico&)>& fLe = {})
{
  TXMLDocument doc;
  QString sErro;
  if (!doc.LoadFromBytes(baResposta, &sErro))
    throw EServicoFiscal(QStringLiteral("Resposta do serviço ilegível: %1").arg(sErro));
  const TXMLNode raiz = doc.DocumentElement();
  // A fault is looked for first because PostaSoap12 lets an error status with an XML body through,
  // and a fault would otherwise be reported as a missing sResultado element.
  if (const TXMLNode falha = ProcuraElemento(raiz, "Fault")) {
    QString sTexto = TextoFilho(ProcuraElemento(falha, "Reason"), "Text");
    if (sTexto.isEmpty())
      sTexto = TextoFilho(falha, "faultstring");
    throw EServicoFiscal(QStringLiteral("O serviço recusou o pedido: %1").arg(sTexto.trimmed()));
  }
  const TXMLNode retorno = ProcuraElemento(raiz, sResultado);
  if (!retorno)
    throw EServicoFiscal(QStringLiteral("Resposta do serviço sem o elemento %1.").arg(QLatin1String(sResultado)));
  // These come from the answer itself and serve as the fallback: fLe may replace them with the
  // status of an element further in.
  TLeituraServico l{TextoFilho(retorno, "cStat"), TextoFilho(retorno, "xMotivo"), {}, {}, {}};
  if (fLe)
    fLe(retorno, l);
  // Tested after fLe, which may have put an empty text over a status that was there.
  if (l.sCStat.trimmed().isEmpty())
    throw EServicoFiscal(
        QStringLiteral("Resposta do serviço sem o status (cStat) em %1.").arg(QLatin1String(sResultado)));
  // "0000" says only that the service answered; a refusal such as 204 travels in sCStat. The
  // answer's element and the request go whole into NfeXml and NfeEnv.
  return MontaEnvelopeNfeCon(QStringLiteral("0000"), QStringLiteral("Processamento efetuado"), QString(), l.sCStat,
                             l.sXMotivo, retorno.XML(), sEnviado, l.sChave, l.sProtocolo, l.sDataHora);
}

// Date and time of an answer as the envelope carries it: "yyyy-mm-ddThh:nn:ss", without the
// time-zone suffix.
QString DataHoraServico(const QString& s) { return s.trimmed().left(19); }

// The operations that the suite's NF-e middleware and the SAT/MF-e integrator would carry
// (kinds "MI", "MD" and "SS") are not spoken by this implementation: each is refused before any
// connection.
void RecusaMiddleware(const char* sOperacao, const QString& sTipoServico)
{
  if (sTipoServico == u"MI" || sTipoServico == u"MD" || sTipoServico == u"SS")
    throw EServicoFiscal(QStringLiteral("Operação %1 pelo middleware (tipo %2) não disponível nesta instalação do "
                                        "módulo.")
                             .arg(QLatin1String(sOperacao), sTipoServico));
}

// Posts a signed or plain request to the SOAP 1.2 service sServico (wsdl name) and method sMetodo.
QByteArray PostaServicoNfe(const QString& sUrl, const char* sServico, const char* sMetodo, const QString& sPedido,
                           const TCertificadoCliente& cert, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                           int iTempoLimiteTotal)
{
  // The namespace ends in the service name and the SOAP action adds the method to it, as in
  // NFeRecepcaoEvento4/nfeRecepcaoEvento. With no method element, nfeDadosMsg stands directly in
  // the body.
  const QString sNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/%1").arg(QLatin1String(sServico));
  return PostaSoap12(sUrl, sNs + u'/' + QLatin1String(sMetodo),
                     EnvelopeSoap(sNs, QString(), QStringLiteral("nfeDadosMsg"), sPedido), cert, lCAs, iTempoLimite,
                     iTempoLimiteTotal);
}

// Gives the trimmed text when it is exactly iTamanho ASCII digits and throws otherwise. The test
// below 128 is needed because isDigit also accepts the digits of other scripts. With iTamanho 2,
// "35" passes, "5" fails on its length and "-1" on its sign. Callers put the result into XML
// without escaping it.
QString SoDigitos(const QString& sTexto, int iTamanho, const char* sNome)
{
  const QString s = sTexto.trimmed();
  bool bDigitos = s.size() == iTamanho;
  for (QChar c : s)
    bDigitos = bDigitos && c.isDigit() && c.unicode() < 128;
  if (!bDigitos)
    throw EServicoFiscal(QStringLiteral("%1 inválido para o serviço: [%2].").arg(QLatin1String(sNome), sTexto));
  return s;
}

// The key of a query: the form the layouts admit (letters only in an alphanumeric CNPJ).
QString ChaveDoServico(const QString& sChave)
{
  const QString s = sChave.trimmed();
  if (!ChaveAcessoValida(s))
    throw EServicoFiscal(QStringLiteral("Chave de acesso inválida para o serviço: [%1].").arg(sChave));
  return s;
}

} // namespace

// Builds the flat envelope that TrataRetorno reads by tag name. Key, protocol and date are left
// out when empty; the other elements are written even then. Short values are escaped, while the
// detail and the two XML texts go in CDATA sections, which TrataRetorno has to strip.
QString MontaEnvelopeNfeCon(const QString& sStatus, const QString& sMotivo, const QString& sDetalhe,
                            const QString& sCStat, const QString& sXMotivo, const QString& sXml, const QString& sEnv,
                            const QString& sChave, const QString& sProtocolo, const QString& sDtHrProcessamento)
{
  QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TrovDmNfeRet><NfeStatus>") + Escapa(sStatus) +
              QStringLiteral("</NfeStatus><NfeMotivo>") + Escapa(sMotivo) + QStringLiteral("</NfeMotivo><NfeDetalhe>") +
              CData(sDetalhe) + QStringLiteral("</NfeDetalhe><NfeCStat>") + Escapa(sCStat) +
              QStringLiteral("</NfeCStat><NfeXMotivo>") + Escapa(sXMotivo) + QStringLiteral("</NfeXMotivo>");
  if (!sChave.isEmpty())
    s += QStringLiteral("<NfeChave>") + Escapa(sChave) + QStringLiteral("</NfeChave>");
  if (!sProtocolo.isEmpty())
    s += QStringLiteral("<NfeProtocolo>") + Escapa(sProtocolo) + QStringLiteral("</NfeProtocolo>");
  if (!sDtHrProcessamento.isEmpty())
    s += QStringLiteral("<NfeDtHrProcessamento>") + Escapa(sDtHrProcessamento) +
         QStringLiteral("</NfeDtHrProcessamento>");
  return s + QStringLiteral("<NfeXml>") + CData(sXml) + QStringLiteral("</NfeXml><NfeEnv>") + CData(sEnv) +
         QStringLiteral("</NfeEnv></TrovDmNfeRet>");
}

TTrovDmsNfeCon::TTrovDmsNfeCon(QList<QSslCertificate> lCAsAdicionais) : lPvCAs(std::move(lCAsAdicionais)) {}

void TTrovDmsNfeCon::AcessoInternet(QString& Retorno, const QString&, const QString& WsIntegracao)
{
  // The wait is capped at 15 seconds: a limit of 60 gives 15, a limit of 10 stays 10. "S" means
  // that the port took a connection, not that the service answers requests. A cancelled wait
  // throws, and Retorno is then left as it was.
  Retorno = EnderecoAlcancavel(WsIntegracao, qMin(iPbTempoLimite, 15)) ? QStringLiteral("S") : QStringLiteral("N");
}

void TTrovDmsNfeCon::ConsultaNfe(QString& Retorno, const QString&, const QString& TipoServico, const QString&,
                                 int Ambiente, int, const QString& UrlConsulta, const QString&,
                                 const QString& PathCertificado, const QString& PasswordCertificado,
                                 const QString& ChaveNfe)
{
  RecusaMiddleware("ConsultaNfe", TipoServico);
  const QString sPedido = QStringLiteral("<consSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb>"
                                         "<xServ>CONSULTAR</xServ><chNFe>%3</chNFe></consSitNFe>")
                              .arg(QLatin1String(NS_PORTAL_NFE), SoDigitos(QString::number(Ambiente), 1, "Ambiente"),
                                   ChaveDoServico(ChaveNfe));
  const TCertificadoCliente cert = CarregaCertificadoCliente(PathCertificado, PasswordCertificado);
  const QByteArray baResposta = PostaServicoNfe(UrlConsulta, "NFeConsultaProtocolo4", "nfeConsultaNF", sPedido, cert,
                                                lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  Retorno = LeRespostaSoap(baResposta, "retConsSitNFe", sPedido, [](const TXMLNode& r, TLeituraServico& l) {
    // protNFe may be absent; the protocol is then empty and the date falls back to that of the
    // answer itself. cStat and xMotivo remain those of retConsSitNFe, not of infProt.
    const TXMLNode infProt = ProcuraElemento(ProcuraElemento(r, "protNFe"), "infProt");
    l.sChave = TextoFilho(r, "chNFe");
    l.sProtocolo = TextoFilho(infProt, "nProt");
    const QString sRecebimento = TextoFilho(infProt, "dhRecbto");
    // A time sent as 14:30:00-03:00 is kept as 14:30:00: the offset is dropped, not converted.
    l.sDataHora = DataHoraServico(sRecebimento.isEmpty() ? TextoFilho(r, "dhRecbto") : sRecebimento);
  });
}

void TTrovDmsNfeCon::EventoNfe(QString& Retorno, const QString&, const QString& TipoServico, const QString&, int, int,
                               const QString& UrlEvento, const QString&, const QString& PathCertificado,
                               const QString& PasswordCertificado, const QString& XmlEvento)
{
  RecusaMiddleware("EventoNfe", TipoServico);
  // The event layouts are at version 1.00, whatever NF-e layout the dealership's state uses.
  QString sPedido = XmlEvento;
  // Done before the signing: a change to the signed element afterwards would make the signature's
  // digest fail.
  sPedido.replace(QStringLiteral("@Versao@"), QStringLiteral("1.00"));
  const TCertificadoCliente cert = CarregaCertificadoCliente(PathCertificado, PasswordCertificado);
  const QString sAssinado = AssinaXml(sPedido, "infEvento", cert);
  const QByteArray baResposta = PostaServicoNfe(UrlEvento, "NFeRecepcaoEvento4", "nfeRecepcaoEvento", sAssinado, cert,
                                                lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  // The status is the event's own when the batch carries it (135, 136 ...), else the batch's.
  Retorno = LeRespostaSoap(baResposta, "retEnvEvento", sAssinado, [](const TXMLNode& r, TLeituraServico& l) {
    // The search stops at the first retEvento, so the result describes one event even if the batch
    // has more. With a batch status of 128 and an event status of 135, the envelope gets 135.
    const TXMLNode inf = ProcuraElemento(ProcuraElemento(r, "retEvento"), "infEvento");
    if (!inf)
      return;
    l.sCStat = TextoFilho(inf, "cStat");
    l.sXMotivo = TextoFilho(inf, "xMotivo");
    l.sChave = TextoFilho(inf, "chNFe");
    l.sProtocolo = TextoFilho(inf, "nProt");
    l.sDataHora = DataHoraServico(TextoFilho(inf, "dhRegEvento"));
  });
}

void TTrovDmsNfeCon::InutilizaNfe(QString& Retorno, const QString&, const QString& TipoServico, const QString&, int,
                                  int, const QString& UrlInutilizacao, const QString&, const QString& PathCertificado,
                                  const QString& PasswordCertificado, const QString& XmlInutilizacao)
{
  RecusaMiddleware("InutilizaNfe", TipoServico);
  // XmlInutilizacao must be the infInut element alone, without declaration or root, because the
  // root with its namespace is written here and the signing names infInut.
  const QString sPedido = QStringLiteral("<inutNFe xmlns=\"%1\" versao=\"4.00\">").arg(QLatin1String(NS_PORTAL_NFE)) +
                          XmlInutilizacao + QStringLiteral("</inutNFe>");
  const TCertificadoCliente cert = CarregaCertificadoCliente(PathCertificado, PasswordCertificado);
  const QString sAssinado = AssinaXml(sPedido, "infInut", cert);
  const QByteArray baResposta = PostaServicoNfe(UrlInutilizacao, "NFeInutilizacao4", "nfeInutilizacaoNF", sAssinado,
                                                cert, lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  Retorno = LeRespostaSoap(baResposta, "retInutNFe", sAssinado, [](const TXMLNode& r, TLeituraServico& l) {
    const TXMLNode inf = ProcuraElemento(r, "infInut");
    // Status and reason are taken from infInut without a condition: an answer lacking it ends with
    // an empty cStat, on which LeRespostaSoap throws.
    l.sCStat = TextoFilho(inf, "cStat");
    l.sXMotivo = TextoFilho(inf, "xMotivo");
    l.sProtocolo = TextoFilho(inf, "nProt");
    l.sDataHora = DataHoraServico(TextoFilho(inf, "dhRecbto"));
  });
}

void TTrovDmsNfeCon::ConsultaStatus(QString& Retorno, const QString&, const QString& TipoServico, const QString&,
                                    int Ambiente, int CodigoUF, const QString& UrlStatus, const QString&,
                                    const QString& PathCertificado, const QString& PasswordCertificado)
{
  RecusaMiddleware("ConsultaStatus", TipoServico);
  const TCertificadoCliente cert = CarregaCertificadoCliente(PathCertificado, PasswordCertificado);
  // The state code must have two digits: 35 passes, while the 0 that TNfeObjeto starts with throws
  // here, so it has to be set before the call.
  const QString sPedido = QStringLiteral("<consStatServ xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb><cUF>%3</cUF>"
                                         "<xServ>STATUS</xServ></consStatServ>")
                              .arg(QLatin1String(NS_PORTAL_NFE), SoDigitos(QString::number(Ambiente), 1, "Ambiente"),
                                   SoDigitos(QString::number(CodigoUF), 2, "Código da UF"));
  const QString sNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
  const QByteArray baResposta = PostaSoap12(UrlStatus, sNs + QStringLiteral("/nfeStatusServicoNF"),
                                            EnvelopeSoap(sNs, QString(), QStringLiteral("nfeDadosMsg"), sPedido), cert,
                                            lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  Retorno = LeRespostaSoap(baResposta, "retConsStatServ", sPedido);
}

QString TTrovDmsNfeCon::MontaDistDFeInt(bool bCTe, int Ambiente, int CodigoUF, const QString& Cnpj, qint64 UltNSU)
{
  // The layout's NSU has 15 digits.
  if (UltNSU < 0 || UltNSU > 999999999999999LL)
    throw EServicoFiscal(QStringLiteral("NSU inválido para o serviço: [%1].").arg(UltNSU));
  QString s =
      QStringLiteral("<distDFeInt xmlns=\"%1\" versao=\"%2\"><tpAmb>%3</tpAmb>")
          .arg(QLatin1String(bCTe ? NS_CTE : NS_PORTAL_NFE), bCTe ? QStringLiteral("1.00") : QStringLiteral("1.01"),
               SoDigitos(QString::number(Ambiente), 1, "Ambiente"));
  // A code of 0 or less leaves cUFAutor out; a positive one must have two digits, so 5 throws.
  if (CodigoUF > 0)
    s += QStringLiteral("<cUFAutor>%1</cUFAutor>").arg(SoDigitos(QString::number(CodigoUF), 2, "Código da UF"));
  // The first arg call brings in digits only, so the second finds no mark but its own. The NSU is
  // padded with zeros to 15 places: 123 becomes 000000000000123.
  s += QStringLiteral("<CNPJ>%1</CNPJ><distNSU><ultNSU>%2</ultNSU></distNSU></distDFeInt>")
           .arg(SoDigitos(Cnpj, 14, "CNPJ"))
           .arg(UltNSU, 15, 10, QChar(u'0'));
  return s;
}

void TTrovDmsNfeCon::DistribuicaoNFe(QString& Retorno, const QString&, const QString& TipoServico, const QString&,
                                     int Ambiente, int CodigoUF, qint64 UltNSU, const QString& Cnpj,
                                     const QString& UrlDistribuicao, const QString&, const QString& PathCertificado,
                                     const QString& PasswordCertificado)
{
  RecusaMiddleware("DistribuicaoNFe", TipoServico);
  Retorno = Distribui(false, Ambiente, CodigoUF, UltNSU, Cnpj, UrlDistribuicao, PathCertificado, PasswordCertificado);
}

void TTrovDmsNfeCon::DistribuicaoCTe(QString& Retorno, const QString&, const QString& TipoServico, const QString&,
                                     int Ambiente, int CodigoUF, qint64 UltNSU, const QString& Cnpj,
                                     const QString& UrlDistribuicao, const QString&, const QString& PathCertificado,
                                     const QString& PasswordCertificado)
{
  RecusaMiddleware("DistribuicaoCTe", TipoServico);
  Retorno = Distribui(true, Ambiente, CodigoUF, UltNSU, Cnpj, UrlDistribuicao, PathCertificado, PasswordCertificado);
}

// bCTe selects the request and the names derived from the document: for CT-e, service
// CTeDistribuicaoDFe, method cteDistDFeInteresse and message cteDadosMsg. The request is built
// first, so a bad NSU or CNPJ throws before the certificate file is read.
QString TTrovDmsNfeCon::Distribui(bool bCTe, int Ambiente, int CodigoUF, qint64 UltNSU, const QString& Cnpj,
                                  const QString& UrlDistribuicao, const QString& PathCertificado,
                                  const QString& PasswordCertificado)
{
  const QString sPedido = MontaDistDFeInt(bCTe, Ambiente, CodigoUF, Cnpj, UltNSU);
  const TCertificadoCliente cert = CarregaCertificadoCliente(PathCertificado, PasswordCertificado);
  const QString sDoc = bCTe ? QStringLiteral("cte") : QStringLiteral("nfe");
  const QString sNs = QStringLiteral("http://www.portalfiscal.inf.br/%1/wsdl/%2DistribuicaoDFe")
                          .arg(sDoc, bCTe ? QStringLiteral("CTe") : QStringLiteral("NFe"));
  const QString sMetodo = sDoc + QStringLiteral("DistDFeInteresse");
  // Here the method element wraps the message, unlike in PostaServicoNfe, so sMetodo goes both
  // into the envelope and into the action.
  const QByteArray baResposta = PostaSoap12(UrlDistribuicao, sNs + u'/' + sMetodo,
                                            EnvelopeSoap(sNs, sMetodo, sDoc + QStringLiteral("DadosMsg"), sPedido),
                                            cert, lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  // Only the status and the reason are picked out; the documents and the NSU values stay in NfeXml
  // for the caller to read.
  return LeRespostaSoap(baResposta, "retDistDFeInt", sPedido);
}

void TTrovDmsNfeCon::DistribuicaoVarn(QString&, int, int, const QString&, const QString&, const QString&,
                                      const QString&)
{
  NaoDisponivel("DistribuicaoVarn");
}

// Posts the sale as JSON, without a client certificate, and gives back the raw reply and two
// identifiers from it. The identifiers count only when the call returns: IdPagamento is already
// assigned if reading IdReferenciaClient throws.
void TTrovDmsNfeCon::IniciaVendaVexaSat(QString& Retorno, const QString& UrlServico, const QString& ChaveRequisicao,
                                        const QString& Estabelecimento, const QString& SerialPos, const QString& Cnpj,
                                        double IcmsBase, double ValorTotalVenda,
                                        const QString& HabilitarMultiplosPagamentos,
                                        const QString& HabilitarControleAntiFraude, const QString& CodigoMoeda,
                                        const QString& EmitirCupomNFCE, const QString& OrigemPagamento,
                                        QString& IdPagamento, QString& IdReferenciaClient)
{
  const QJsonObject pedido{{QStringLiteral("ChaveRequisicao"), ChaveRequisicao},
                           {QStringLiteral("Estabelecimento"), Estabelecimento},
                           {QStringLiteral("SerialPos"), SerialPos},
                           {QStringLiteral("Cnpj"), Cnpj},
                           {QStringLiteral("IcmsBase"), IcmsBase},
                           {QStringLiteral("ValorTotalVenda"), ValorTotalVenda},
                           {QStringLiteral("HabilitarMultiplosPagamentos"), HabilitarMultiplosPagamentos},
                           {QStringLiteral("HabilitarControleAntiFraude"), HabilitarControleAntiFraude},
                           {QStringLiteral("CodigoMoeda"), CodigoMoeda},
                           {QStringLiteral("EmitirCupomNFCE"), EmitirCupomNFCE},
                           {QStringLiteral("OrigemPagamento"), OrigemPagamento}};
  // The path is appended as it is, so UrlServico must end with a slash.
  const QByteArray baResposta =
      RequisicaoHttps("POST", UrlServico + QStringLiteral("Integrador/IniciaVenda"),
                      QJsonDocument(pedido).toJson(QJsonDocument::Compact),
                      QStringLiteral("application/json; charset=utf-8"), lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  Retorno = QString::fromUtf8(baResposta);
  QJsonParseError erro{};
  const QJsonDocument doc = QJsonDocument::fromJson(baResposta, &erro);
  if (erro.error != QJsonParseError::NoError || !doc.isObject())
    throw EServicoFiscal(QStringLiteral("Resposta do integrador ilegível: %1").arg(erro.errorString()));
  // The identifiers come as texts or as whole numbers (those a double holds exactly).
  auto texto = [&doc](const char* sNome) {
    const QJsonValue v = doc.object().value(QLatin1String(sNome));
    // A value that is missing, null or neither text nor number gives an empty text here, without
    // an exception.
    if (!v.isDouble())
      return v.toString();
    const double d = v.toDouble();
    constexpr double dMaiorExato = 9007199254740992.0; // 2^53
    // The range is tested before the cast below, since converting a double that does not fit
    // qint64 is undefined; written as a negation, the test also catches NaN. A fraction such as
    // 1.5 throws, while 12.0 is taken as 12.
    if (!(d >= -dMaiorExato && d <= dMaiorExato) || d != std::trunc(d))
      throw EServicoFiscal(QStringLiteral("Resposta do integrador com %1 inválido: %2")
                               .arg(QLatin1String(sNome), QString::number(d, 'g', 17)));
    // Through qint64 because QString::number of a double keeps six significant digits by default:
    // 123456789 would come out as 1.23457e+08.
    return QString::number(qint64(d));
  };
  IdPagamento = texto("IdPagamento");
  IdReferenciaClient = texto("IdReferenciaClient");
}

void TTrovDmsNfeCon::ConciliarCFeMFE(QString& Retorno, const QString& UrlGetConciliacao, const QString& Chave,
                                     QString& RetornoConciliacao)
{
  // The key is percent-encoded so that no character of it can act as a separator; it goes straight
  // after UrlGetConciliacao, which must end where the key begins.
  const QByteArray baResposta =
      RequisicaoHttps("GET", UrlGetConciliacao + QString::fromLatin1(QUrl::toPercentEncoding(Chave)), QByteArray(),
                      QString(), lPvCAs, iPbTempoLimite, iPbTempoLimiteTotal);
  Retorno = QString::fromUtf8(baResposta);
  RetornoConciliacao = Retorno;
}

// Builds a new library object on each call, with the authorities of a PEM file beside the program.
// The file is optional: when it is absent or cannot be read, the list stays empty and no error is
// raised. As the default argument of the TNfeObjeto constructor, this runs for each object built
// without a library, so a changed file counts from the next one.
std::shared_ptr<ITrovDmsNfeCon> BibliotecaNfeConPadrao()
{
  QList<QSslCertificate> lCAs;
  const QString sCadeia = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cadeia-fiscal.pem"));
  QByteArray baCadeia;
  if (QString sMotivo; QFile::exists(sCadeia) && LeArquivo(sCadeia, LimiteCertificado, baCadeia, sMotivo))
    lCAs = QSslCertificate::fromData(baCadeia, QSsl::Pem);
  return std::make_shared<TTrovDmsNfeCon>(std::move(lCAs));
}
