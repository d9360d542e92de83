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
