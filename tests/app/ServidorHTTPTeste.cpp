/*
 * Collects each connection's bytes in its own buffer until a request is whole, records the
 * request, and answers with what Responde returns or with a default answer. Everything runs from
 * socket signals, so the event loop of the server's thread must run. With TLS, all servers of the
 * process share one self-signed certificate.
 */
#include "tests/app/ServidorHTTPTeste.h"

#include "tests/support/EnvioEmPedacos.h"
#include "tests/support/Espera.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace {

struct TIdentidadeTls
{
  QSslCertificate Certificado;
  QSslKey Chave;
};

// The key and certificate are made on first use and kept in memory; the temporary folder goes away
// when the lambda ends. A failure of openssl ends the process.
const TIdentidadeTls& Identidade()
{
  static TIdentidadeTls Id;
  static std::once_flag Uma;
  std::call_once(Uma, [] {
    QTemporaryDir Pasta;
    const QString sChave = Pasta.filePath("chave.pem");
    const QString sCertificado = Pasta.filePath("certificado.pem");
    QProcess OpenSsl;
    // The certificate names both the address and a host name, so a client that checks the name can
    // accept either.
    OpenSsl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", sChave, "-out", sCertificado,
                              "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:servidor.invalid"});
    if (!OpenSsl.waitForFinished(iEsperaTeste) || OpenSsl.exitCode() != 0)
      qFatal("openssl could not make the test certificate: %s", OpenSsl.readAllStandardError().constData());
    QFile arqChave(sChave), arqCertificado(sCertificado);
    arqChave.open(QIODevice::ReadOnly);
    arqCertificado.open(QIODevice::ReadOnly);
    Id.Chave = QSslKey(arqChave.readAll(), QSsl::Rsa);
    Id.Certificado = QSslCertificate(arqCertificado.readAll());
  });
  return Id;
}

} // namespace

TServidorHTTPTeste::TServidorHTTPTeste(bool bTls) : bPvTls(bTls)
{
  if (!listen(QHostAddress::LocalHost, 0))
    qFatal("test server could not listen on 127.0.0.1");
}

const QSslCertificate& TServidorHTTPTeste::Certificado() { return Identidade().Certificado; }

const QSslKey& TServidorHTTPTeste::Chave() { return Identidade().Chave; }

QString TServidorHTTPTeste::Url(const QString& sCaminho) const
{
  return QStringLiteral("%1://127.0.0.1:%2%3").arg(bPvTls ? "https" : "http").arg(serverPort()).arg(sCaminho);
}

// Replaces QTcpServer's own handling, so sockets are served here and do not reach
// nextPendingConnection.
void TServidorHTTPTeste::incomingConnection(qintptr iDescritor)
{
  QTcpSocket* pSocket = bPvTls ? new QSslSocket(this) : new QTcpSocket(this);
  pSocket->setSocketDescriptor(iDescritor);
  ++iConexoes;
  // The lambda shares ownership of the buffer, which keeps a partial request between signals.
  auto pBuffer = std::make_shared<QByteArray>();
  connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket, pBuffer] { Atende(pSocket, *pBuffer); });
  connect(pSocket, &QTcpSocket::disconnected, this, [this] { ++iFechadas; });
  connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
  if (auto* pTls = qobject_cast<QSslSocket*>(pSocket)) {
    pTls->setLocalCertificate(Identidade().Certificado);
    pTls->setPrivateKey(Identidade().Chave);
    pTls->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Without this call the connection opens but the client's handshake gets no answer.
    if (!bSemHandshake)
      pTls->startServerEncryption();
  }
}

// Runs at every arrival of data and starts parsing over from the buffer's beginning, which is left
// untouched until the request is complete.
void TServidorHTTPTeste::Atende(QTcpSocket* pSocket, QByteArray& baBuffer)
{
  baBuffer += pSocket->readAll();
  const qsizetype iFimCabecalho = baBuffer.indexOf("\r\n\r\n");
  if (iFimCabecalho < 0)
    return;
  TPedidoRecebido Pedido;
  const QList<QByteArray> lstLinhas = baBuffer.left(iFimCabecalho).split('\n');
  const QList<QByteArray> lstInicio = lstLinhas.value(0).trimmed().split(' ');
  Pedido.sMetodo = lstInicio.value(0);
  Pedido.sCaminho = lstInicio.value(1);
  for (qsizetype i = 1; i < lstLinhas.size(); ++i) {
    const qsizetype iDoisPontos = lstLinhas[i].indexOf(':');
    // Names are stored in lower case so that lookups work however the client wrote them.
    if (iDoisPontos > 0)
      Pedido.Cabecalhos.insert(lstLinhas[i].left(iDoisPontos).trimmed().toLower(),
                               lstLinhas[i].mid(iDoisPontos + 1).trimmed());
  }
  const qsizetype iTamanho = Pedido.Cabecalhos.value("content-length", "0").toLongLong();
  // The 4 is the blank line's length: with the header ending at 100 and a body of 20, 124 bytes
  // are needed.
  if (baBuffer.size() < iFimCabecalho + 4 + iTamanho)
    return;
  Pedido.baCorpo = baBuffer.mid(iFimCabecalho + 4, iTamanho);
  baBuffer.remove(0, iFimCabecalho + 4 + iTamanho);
  // Recorded before the answer is chosen, so a request left in silence is listed too.
  Pedidos.append(Pedido);

  const TRespostaTeste Resposta = Responde ? Responde(Pedido) : TRespostaTeste();
  // The connection stays open with nothing sent, so the client is left waiting.
  if (Resposta.bSilencio)
    return;
  QByteArray baResposta = "HTTP/1.1 " + QByteArray::number(Resposta.iStatus) + " Resposta\r\n";
  for (const auto& [baNome, baValor] : Resposta.Cabecalhos)
    baResposta += baNome + ": " + baValor + "\r\n";
  if (Resposta.Pedacos) {
    pSocket->write(baResposta + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    EnviaEmPedacos(pSocket, Resposta.Pedacos, Resposta.iIntervalo);
    return;
  }
  if (!Resposta.bSemTamanho)
    baResposta += "Content-Length: " + QByteArray::number(Resposta.baCorpo.size()) + "\r\n";
  // Without a Content-Length, only the closing of the connection marks the body's end, so it
  // cannot be kept open.
  const bool bMantem = bMantemConexao && !Resposta.bSemTamanho;
  baResposta += (bMantem ? "\r\n" : "Connection: close\r\n\r\n") + Resposta.baCorpo;
  pSocket->write(baResposta);
  // Qt closes the socket only after the pending bytes are written, so the answer is not cut.
  if (!bMantem)
    pSocket->disconnectFromHost();
}
