// The bounded wait for a reply of Qt's network access manager, against a server of the test on
// 127.0.0.1.

#include "platform/TransferenciaRede.h"
#include "tests/support/DocZip.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Answers every request with one fixed answer, written whole.
class TServidorFixo : public QTcpServer
{
public:
  explicit TServidorFixo(QByteArray baResposta) : baPvResposta(std::move(baResposta))
  {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // The request's head came whole: the answer.
          baPvPedido += s->readAll();
          if (baPvPedido.contains("\r\n\r\n"))
            s->write(baPvResposta);
        });
      }
    });
    listen(QHostAddress::LocalHost);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/xml").arg(serverPort()); }

private:
  QByteArray baPvResposta;
  QByteArray baPvPedido;
};

} // namespace

// A compressed answer that unpacks to far more than it weighs (1 MB that becomes 1 GiB): Qt
// refuses to unpack it and reports so without ever finishing the reply. The wait ends on that
// error, with its text, long before the server's silence would end it.
TEST(TransferenciaRede, ErroDaPropriaRespostaEncerraAEspera)
{
  const QByteArray baBomba = GzipDeZeros(1024);
  ASSERT_LT(baBomba.size(), 2 << 20);
  ASSERT_EQ(TamanhoDescompactado(baBomba), qint64(1) << 30);
  TServidorFixo servidor("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                         "Content-Length: " +
                         QByteArray::number(baBomba.size()) + "\r\n\r\n" + baBomba);
  ASSERT_TRUE(servidor.isListening());
  QNetworkAccessManager rede;
  std::unique_ptr<QNetworkReply> resposta(rede.get(QNetworkRequest(QUrl(servidor.Url()))));
  QByteArray baCorpo;
  EXPECT_EQ(AguardaTransferencia(*resposta, {10000, 60000, PrazoDe(300000), 64 << 20}, baCorpo),
            TFimTransferencia::Erro);
  EXPECT_FALSE(resposta->isFinished());
  EXPECT_TRUE(resposta->errorString().contains("Decompression failed")) << resposta->errorString().toStdString();
}

// An answer whose body Qt cannot unpack ends the wait at once, with its status and Qt's error,
// whatever the status (422 gets from Qt the same error code as the failed unpacking), though the
// server keeps the connection open without ending the body; the errors Qt makes of a status
// alone wait for the whole body.
TEST(TransferenciaRede, ErroDeRespostaComStatusDeErroEncerraAEspera)
{
  const struct
  {
    QByteArray baResposta;
    TFimTransferencia Fim;
    int iStatus;
    const char* sErro;
    QByteArray baCorpo;
  } Casos[] = {
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Encoding: gzip\r\n\r\nisto nao e gzip", TFimTransferencia::Erro,
       500, "Decompression failed", ""},
      {"HTTP/1.1 422 Unprocessable Entity\r\nContent-Encoding: gzip\r\n\r\nisto nao e gzip", TFimTransferencia::Erro,
       422, "Decompression failed", ""},
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 6\r\n\r\nfalhou", TFimTransferencia::Terminou, 500,
       "server replied: Internal Server Error", "falhou"},
      {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 6\r\n\r\nnegado", TFimTransferencia::Terminou, 401,
       "Host requires authentication", "negado"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.baResposta.toStdString());
    TServidorFixo servidor(c.baResposta);
    ASSERT_TRUE(servidor.isListening());
    QNetworkAccessManager rede;
    std::unique_ptr<QNetworkReply> resposta(rede.get(QNetworkRequest(QUrl(servidor.Url()))));
    QByteArray baCorpo;
    // The web client's silence limit: the wait must not end by it.
    EXPECT_EQ(AguardaTransferencia(*resposta, {10000, 60000, PrazoDe(0), 64 << 20}, baCorpo), c.Fim);
    EXPECT_EQ(resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.iStatus);
    EXPECT_TRUE(resposta->errorString().contains(QLatin1String(c.sErro))) << resposta->errorString().toStdString();
    EXPECT_EQ(baCorpo, c.baCorpo);
  }
}
