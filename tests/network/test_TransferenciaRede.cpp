// The bounded HTTP transfer under the suite's clients, against servers of the test on 127.0.0.1.

#include "network/TransferenciaRede.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/support/DocZip.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers every request with one fixed answer, written whole; the connection stays open.
class TServidorFixo : public QTcpServer
{
public:
  explicit TServidorFixo(QByteArray baResposta) : baPvResposta(std::move(baResposta))
  {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // The request's head came whole: the answer.
          baPedido += s->readAll();
          if (baPedido.contains("\r\n\r\n"))
            s->write(baPvResposta);
        });
      }
    });
    listen(QHostAddress::LocalHost);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/xml").arg(serverPort()); }
  QByteArray baPedido; // what came, heads and bodies

private:
  QByteArray baPvResposta;
};

TPedidoRede Pedido(const QString& sUrl)
{
  TPedidoRede p;
  p.url = QUrl(sUrl);
  return p;
}

} // namespace

// A compressed body that unpacks to far more than it weighs (16 KiB that become 16 MiB) is counted
// unpacked: it ends at the body's limit, with no more than the limit kept.
TEST(TransferenciaRede, CorpoCompactadoContaDescompactado)
{
  const QByteArray baBomba = GzipDeZeros(16);
  ASSERT_EQ(TamanhoDescompactado(baBomba), qint64(16) << 20);
  ASSERT_LT(baBomba.size(), 64 << 10);
  TServidorFixo servidor("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                         "Content-Length: " +
                         QByteArray::number(baBomba.size()) + "\r\n\r\n" + baBomba);
  ASSERT_TRUE(servidor.isListening());
  TRespostaRede r;
  EXPECT_EQ(Transfere(Pedido(servidor.Url()), {10000, 60000, PrazoDe(300000), 1 << 20}, r), TFimTransferencia::Grande);
  EXPECT_LE(r.baCorpo.size(), 1 << 20);
  EXPECT_EQ(r.baCorpo.count('\0'), r.baCorpo.size());
}

// A body that cannot be unpacked ends the call at once, told by its kind whatever the status
// (the server keeps the connection open without ending the body); a status's own body is an
// answer like any other.
TEST(TransferenciaRede, CorpoQueNaoDescompactaEncerraComOStatus)
{
  const QString sDescompactacao = QStringLiteral("o corpo compactado da resposta não pôde ser descompactado");
  const struct
  {
    QByteArray baResposta;
    TFimTransferencia Fim;
    int iStatus;
    QString sFalha;
    QByteArray baCorpo;
  } Casos[] = {
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Encoding: gzip\r\n\r\nisto nao e gzip", TFimTransferencia::Erro,
       500, sDescompactacao, ""},
      {"HTTP/1.1 422 Unprocessable Entity\r\nContent-Encoding: gzip\r\n\r\nisto nao e gzip", TFimTransferencia::Erro,
       422, sDescompactacao, ""},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\nisto nao e gzip", TFimTransferencia::Erro, 200,
       sDescompactacao, ""},
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 6\r\n\r\nfalhou", TFimTransferencia::Terminou, 500, "",
       "falhou"},
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 6\r\n\r\nnegado",
       TFimTransferencia::Terminou, 401, "", "negado"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.baResposta.toStdString());
    TServidorFixo servidor(c.baResposta);
    ASSERT_TRUE(servidor.isListening());
    TRespostaRede r;
    // The web client's silence limit: the call must not end by it.
    EXPECT_EQ(Transfere(Pedido(servidor.Url()), {10000, 60000, PrazoDe(0), 64 << 20}, r), c.Fim);
    EXPECT_EQ(r.iStatus, c.iStatus);
    EXPECT_EQ(r.sFalha, c.sFalha);
    EXPECT_EQ(r.baCorpo, c.baCorpo);
  }
}

// Informational heads are skipped: the status, the fields and the body are the final answer's.
TEST(TransferenciaRede, CabecalhoInformativoEPulado)
{
  TServidorFixo servidor("HTTP/1.1 103 Early Hints\r\nLink: </estilo.css>; rel=preload\r\n\r\n"
                         "HTTP/1.1 102 Processing\r\n\r\n"
                         "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\ncriado");
  TPedidoRede p = Pedido(servidor.Url());
  p.sMetodo = "POST";
  p.baCorpo = "{\"a\":1}";
  TRespostaRede r;
  ASSERT_EQ(Transfere(p, {10000, 60000, PrazoDe(0), 1 << 20}, r), TFimTransferencia::Terminou);
  EXPECT_EQ(r.iStatus, 201);
  EXPECT_EQ(r.baMotivo, "Created");
  EXPECT_EQ(r.baCorpo, "criado");
  EXPECT_EQ(r.Cabecalho("content-type"), "text/plain");
  EXPECT_EQ(r.Cabecalho("link"), "");
  EXPECT_TRUE(r.bSaiu);
  EXPECT_TRUE(servidor.baPedido.startsWith("POST /xml HTTP/1.1\r\n"));
  EXPECT_TRUE(servidor.baPedido.endsWith("\r\n\r\n{\"a\":1}"));
}

// The heads' limit counts every byte of every head, status lines and line ends included: a head
// of exactly the limit passes, one byte more does not, and neither does a head the informational
// ones before it bring past the limit.
TEST(TransferenciaRede, LimiteDoCabecalhoContaTodosOsBytes)
{
  const QByteArray baFinal =
      "HTTP/1.1 200 OK\r\nX-Enchimento: " + QByteArray(3000, 'a') + "\r\nContent-Length: 2\r\n\r\n";
  const QByteArray baInformativo = "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"; // 26 + 16 + 2
  const qint64 iFinal = baFinal.size(); // 17 + (14 + 3000 + 2) + 19 + 2
  ASSERT_EQ(iFinal, 3054);
  const struct
  {
    QByteArray baCabecalhos;
    qint64 iLimite;
    TFimTransferencia Fim;
  } Casos[] = {
      {baFinal, iFinal, TFimTransferencia::Terminou},
      {baFinal, iFinal - 1, TFimTransferencia::CabecalhoGrande},
      {baInformativo + baFinal, iFinal + 44, TFimTransferencia::Terminou},
      {baInformativo + baFinal, iFinal + 43, TFimTransferencia::CabecalhoGrande},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.iLimite);
    TServidorFixo servidor(c.baCabecalhos + "ok");
    TLimitesTransferencia Limites{10000, 60000, PrazoDe(0), 1 << 20};
    Limites.iTamanhoMaximoCabecalho = c.iLimite;
    TRespostaRede r;
    EXPECT_EQ(Transfere(Pedido(servidor.Url()), Limites, r), c.Fim);
    EXPECT_EQ(r.baCorpo, c.Fim == TFimTransferencia::Terminou ? "ok" : "");
  }
}

// A head whose line never ends, or whose fields never end, is refused once the heads' limit is
// passed, over a connection that ends with the call: the server sees it closed, and no thread
// of the process is left reading it.
TEST(TransferenciaRede, CabecalhoSemFimEncerraAConexao)
{
  const std::function<QByteArray(qint64)> Respostas[] = {
      InicioEEnchimento("HTTP/1.1 200 OK\r\nX-Longo: ", 32 << 20, 'a'),
      RespostaInteira("HTTP/1.1 200 OK\r\n" + CamposDemais()),
  };
  for (const auto& fResposta : Respostas) {
    TServidorEmFluxo servidor(fResposta, true);
    const int iThreads = ThreadsDoProcesso();
    TRespostaRede r;
    EXPECT_EQ(Transfere(Pedido(servidor.Url("/x")), {10000, 2000, PrazoDe(20000), 1 << 20}, r),
              TFimTransferencia::CabecalhoGrande);
    EXPECT_TRUE(servidor.ClienteFechou(2000));
    EXPECT_EQ(ThreadsDoProcesso(), iThreads);
  }
}

// Every byte that comes is a sign of life, the head's too: a head trickled a byte at a time ends
// at the whole call's limit, not as a silence.
TEST(TransferenciaRede, SilencioContaDesdeOPrimeiroByte)
{
  TServidorEmFluxo servidor(Gotejando("HTTP/1.1 200 OK\r\nX-Devagar: "), true);
  TRespostaRede r;
  EXPECT_EQ(Transfere(Pedido(servidor.Url("/x")), {10000, 1000, PrazoDe(2500), 1 << 20}, r), TFimTransferencia::Prazo);
  EXPECT_TRUE(r.bSaiu);
}

// The proxy Qt would take for an address is the one the transfer takes.
TEST(TransferenciaRede, ProxyDoQt)
{
  TServidorFixo proxy("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy");
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
  TRespostaRede r;
  const TFimTransferencia Fim =
      Transfere(Pedido(QStringLiteral("http://servidor.invalid/consulta")), {10000, 60000, PrazoDe(0), 1 << 20}, r);
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
  EXPECT_EQ(Fim, TFimTransferencia::Terminou);
  EXPECT_EQ(r.baCorpo, "proxy");
  EXPECT_TRUE(proxy.baPedido.startsWith("GET http://servidor.invalid/consulta HTTP/1.1\r\n"))
      << proxy.baPedido.toStdString();
}
