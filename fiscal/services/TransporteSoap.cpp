#include "fiscal/services/TransporteSoap.h"

#include "fiscal/services/NFeUtil.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>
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
  return c;
}

QByteArray PostaSoap12(const QString& sUrl, const QString& sAcao, const QByteArray& baEnvelope,
                       const TCertificadoCliente& certificado, const QList<QSslCertificate>& lCAs, int iTempoLimite)
{
  const QUrl url(sUrl.trimmed());
  if (!url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
    throw EServicoFiscal(QStringLiteral("Endereço do serviço inválido [%1]: é preciso um endereço https.").arg(sUrl));

  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  tls.addCaCertificates(lCAs);
  tls.setLocalCertificate(certificado.Certificado);
  tls.setPrivateKey(certificado.Chave);
  if (!certificado.Cadeia.isEmpty())
    tls.setLocalCertificateChain(QList<QSslCertificate>{certificado.Certificado} + certificado.Cadeia);

  QNetworkRequest pedido(url);
  pedido.setSslConfiguration(tls);
  pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(sAcao));
  pedido.setTransferTimeout(iTempoLimite * 1000);
  pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  QNetworkAccessManager rede;
  rede.setAutoDeleteReplies(false);
  std::unique_ptr<QNetworkReply> resposta(rede.post(pedido, baEnvelope));
  QEventLoop laco;
  bool bGrandeDemais = false;
  QObject::connect(resposta.get(), &QNetworkReply::downloadProgress, &laco, [&](qint64 iRecebidos, qint64) {
    if (iRecebidos > iTamanhoMaximoResposta) {
      bGrandeDemais = true;
      resposta->abort();
    }
  });
  QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
  if (!resposta->isFinished())
    laco.exec(QEventLoop::ExcludeUserInputEvents);

  if (bGrandeDemais)
    throw EServicoFiscal(
        QStringLiteral("Resposta do serviço recusada: passa de %1 bytes.").arg(iTamanhoMaximoResposta));
  const int iStatus = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray baCorpo = resposta->readAll();
  const QString sTipo = resposta->header(QNetworkRequest::ContentTypeHeader).toString();
  const bool bCorpoXml = sTipo.contains(QStringLiteral("xml"), Qt::CaseInsensitive) && !baCorpo.isEmpty();
  // A SOAP fault comes with status 500 and an XML body: the caller reads the fault.
  if (iStatus != 0 && (iStatus < 200 || iStatus > 299) && !bCorpoXml)
    throw EServicoFiscal(QStringLiteral("O serviço [%1] respondeu HTTP %2.").arg(sUrl).arg(iStatus));
  if (iStatus == 0 || (resposta->error() != QNetworkReply::NoError && !bCorpoXml))
    throw EServicoFiscal(
        QStringLiteral("Falha na comunicação com o serviço [%1]: %2").arg(sUrl, resposta->errorString()));
  return baCorpo;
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
