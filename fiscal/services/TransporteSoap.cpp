#include "fiscal/services/TransporteSoap.h"

#include "fiscal/services/NFeUtil.h"
#include "platform/TransferenciaRede.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QUrl>

TCertificadoCliente CarregaCertificadoCliente(const QString& sArquivo, const QString& sSenha)
{
  if (sArquivo.trimmed().isEmpty())
    throw EServicoFiscal(QStringLiteral("Certificado digital não configurado: informe o arquivo PKCS#12 da revenda."));
  QFile arquivo(sArquivo);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EServicoFiscal(QStringLiteral("Não foi possível abrir o certificado digital [%1].").arg(sArquivo));
  TCertificadoCliente c;
  if (!QSslCertificate::importPkcs12(&arquivo, &c.Chave, &c.Certificado, &c.Cadeia, sSenha.toUtf8()) ||
      c.Certificado.isNull() || c.Chave.isNull())
    throw EServicoFiscal(
        QStringLiteral("Não foi possível ler o certificado digital [%1]: arquivo ou senha inválidos.").arg(sArquivo));
  // The services refuse a certificate outside its dates at the handshake, without a word: the
  // user is told here, before any connection.
  const QDateTime dtAgora = QDateTime::currentDateTimeUtc();
  auto Data = [](const QDateTime& dt) { return dt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); };
  if (c.Certificado.expiryDate() < dtAgora)
    throw EServicoFiscal(
        QStringLiteral("O certificado digital [%1] venceu em %2: renove-o para usar os serviços fiscais.")
            .arg(sArquivo, Data(c.Certificado.expiryDate())));
  if (c.Certificado.effectiveDate() > dtAgora)
    throw EServicoFiscal(QStringLiteral("O certificado digital [%1] só é válido a partir de %2.")
                             .arg(sArquivo, Data(c.Certificado.effectiveDate())));
  return c;
}

namespace {

// One request over https: the server's certificate verified against the system's authorities
// and lCAs, TLS 1.2 or later, the client certificate presented when given. An error status
// passes only when its body is of the accepted kind (a SOAP fault's XML).
QByteArray Requisita(const QByteArray& sMetodo, const QString& sUrl, const QByteArray& baCorpo,
                     const QString& sTipoConteudo, const TCertificadoCliente* pCertificado,
                     const QList<QSslCertificate>& lCAs, int iTempoLimite, int iTempoLimiteTotal,
                     const char* sCorpoDeErroAceito)
{
  const QUrl url(sUrl.trimmed());
  if (!url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
    throw EServicoFiscal(QStringLiteral("Endereço do serviço inválido [%1]: é preciso um endereço https.").arg(sUrl));

  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  tls.addCaCertificates(lCAs);
  if (pCertificado) {
    tls.setLocalCertificate(pCertificado->Certificado);
    tls.setPrivateKey(pCertificado->Chave);
    if (!pCertificado->Cadeia.isEmpty())
      tls.setLocalCertificateChain(QList<QSslCertificate>{pCertificado->Certificado} + pCertificado->Cadeia);
  }

  QNetworkRequest pedido(url);
  pedido.setSslConfiguration(tls);
  if (!sTipoConteudo.isEmpty())
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, sTipoConteudo);
  pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  QNetworkAccessManager rede;
  rede.setAutoDeleteReplies(false);
  const QDeadlineTimer prazo = PrazoDe(qint64(iTempoLimiteTotal) * 1000);
  std::unique_ptr<QNetworkReply> resposta(sMetodo == "GET" ? rede.get(pedido) : rede.post(pedido, baCorpo));
  QByteArray baResposta;
  const TFimTransferencia Fim = AguardaTransferencia(
      *resposta,
      {iTempoLimite * 1000, iTempoLimite * 1000, prazo, iTamanhoMaximoResposta, QEventLoop::ExcludeUserInputEvents},
      baResposta);
  switch (Fim) {
  case TFimTransferencia::SemConexao:
  case TFimTransferencia::Silencio:
    throw EServicoFiscal(
        QStringLiteral("Tempo esgotado: o serviço [%1] ficou %2 s sem responder.").arg(sUrl).arg(iTempoLimite));
  case TFimTransferencia::Prazo:
    throw EServicoFiscal(QStringLiteral("Tempo total esgotado: o serviço [%1] não terminou a resposta em %2 s.")
                             .arg(sUrl)
                             .arg(iTempoLimiteTotal));
  case TFimTransferencia::Grande:
    throw EServicoFiscal(
        QStringLiteral("Resposta do serviço recusada: passa de %1 bytes.").arg(iTamanhoMaximoResposta));
  case TFimTransferencia::Erro:
  case TFimTransferencia::Terminou: break;
  }
  const int iStatus = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString sTipo = resposta->header(QNetworkRequest::ContentTypeHeader).toString();
  const bool bCorpoAceito = sCorpoDeErroAceito &&
                            sTipo.contains(QLatin1String(sCorpoDeErroAceito), Qt::CaseInsensitive) &&
                            !baResposta.isEmpty();
  if (iStatus != 0 && (iStatus < 200 || iStatus > 299) && !bCorpoAceito)
    throw EServicoFiscal(QStringLiteral("O serviço [%1] respondeu HTTP %2.").arg(sUrl).arg(iStatus));
  // An error of the reply's own before its end (a body Qt refuses to unpack) is no answer.
  if (Fim == TFimTransferencia::Erro || iStatus == 0 || (resposta->error() != QNetworkReply::NoError && !bCorpoAceito))
    throw EServicoFiscal(
        QStringLiteral("Falha na comunicação com o serviço [%1]: %2").arg(sUrl, resposta->errorString()));
  return baResposta;
}

} // namespace

QByteArray PostaSoap12(const QString& sUrl, const QString& sAcao, const QByteArray& baEnvelope,
                       const TCertificadoCliente& certificado, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                       int iTempoLimiteTotal)
{
  // A SOAP fault comes with status 500 and an XML body: the caller reads the fault.
  return Requisita("POST", sUrl, baEnvelope,
                   QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(sAcao), &certificado, lCAs,
                   iTempoLimite, iTempoLimiteTotal, "xml");
}

QByteArray RequisicaoHttps(const QByteArray& sMetodo, const QString& sUrl, const QByteArray& baCorpo,
                           const QString& sTipoConteudo, const QList<QSslCertificate>& lCAs, int iTempoLimite,
                           int iTempoLimiteTotal)
{
  return Requisita(sMetodo, sUrl, baCorpo, sTipoConteudo, nullptr, lCAs, iTempoLimite, iTempoLimiteTotal, nullptr);
}

bool EnderecoAlcancavel(const QString& sUrl, int iTempoLimite)
{
  const QUrl url(sUrl.trimmed());
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const int iPorta = url.port(url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 ? 80 : 443);
  QTcpSocket soquete;
  soquete.connectToHost(url.host(), quint16(iPorta));
  const bool bConectou = soquete.waitForConnected(iTempoLimite * 1000);
  soquete.abort();
  return bConectou;
}
