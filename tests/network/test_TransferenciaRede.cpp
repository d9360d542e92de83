// The bounded HTTP transfer under the suite's clients, against servers of the test on 127.0.0.1.

#include "network/TransferenciaRede.h"
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/network/ProxyDoQt.h"
#include "tests/network/ProxyTeste.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/DocZip.h"
#include "tests/support/EnvioEmPedacos.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QSslSocket>

#include <brotli/encode.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <zlib.h>
#include <zstd.h>

#include <future>

// The ends by name in the tests' messages.
void PrintTo(TFimTransferencia Fim, std::ostream* pSaida)
{
  static const char* const sNomes[] = {"Terminou",
                                       "Erro",
                                       "SemConexao",
                                       "Silencio",
                                       "Prazo",
                                       "Grande",
                                       "CabecalhoGrande",
                                       "Redirecionamentos",
                                       "RedirecionamentoRecusado",
                                       "Interrompida"};
  *pSaida << sNomes[int(Fim)];
}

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
  // The test servers' TLS identity.
  p.lAutoridades = {TServidorHTTPTeste::Certificado()};
  return p;
}

TIdentidadeTlsTeste IdentidadeTls() { return {TServidorHTTPTeste::Certificado(), TServidorHTTPTeste::Chave(), {}}; }

// A text of about 110 KB, as a web service's answer.
QByteArray TextoLongo()
{
  QByteArray ba;
  for (int i = 0; ba.size() < 110000; ++i)
    ba += "{\"linha\":" + QByteArray::number(i) + ",\"texto\":\"Pneu dianteiro, revisao\"}\n";
  return ba;
}

// baTexto packed as the coding names it (the zlib stream for deflate; "deflate-cru": the bare
// deflate data some servers send under that name).
QByteArray Compacta(const QByteArray& baTexto, const QByteArray& sCodificacao)
{
  if (sCodificacao == "br") {
    QByteArray ba(qsizetype(BrotliEncoderMaxCompressedSize(size_t(baTexto.size()))), '\0');
    size_t iTamanho = size_t(ba.size());
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, size_t(baTexto.size()),
                          reinterpret_cast<const uint8_t*>(baTexto.constData()), &iTamanho,
                          reinterpret_cast<uint8_t*>(ba.data()));
    ba.resize(qsizetype(iTamanho));
    return ba;
  }
  if (sCodificacao == "zstd") {
    QByteArray ba(qsizetype(ZSTD_compressBound(size_t(baTexto.size()))), '\0');
    ba.resize(qsizetype(ZSTD_compress(ba.data(), size_t(ba.size()), baTexto.constData(), size_t(baTexto.size()), 3)));
    return ba;
  }
  return Deflate(baTexto, sCodificacao == "gzip" ? 16 + MAX_WBITS : sCodificacao == "deflate" ? MAX_WBITS : -MAX_WBITS);
}

QByteArray Cabeca(const QByteArray& sCodificacao, const QByteArray& baTamanho = QByteArray())
{
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: " +
         (sCodificacao == "deflate-cru" ? QByteArray("deflate") : sCodificacao) + "\r\n" +
         (baTamanho.isEmpty() ? QByteArray() : "Content-Length: " + baTamanho + "\r\n") + "\r\n";
}

// The body whole, with its length.
std::function<QByteArray(qint64)> Compactada(const QByteArray& sCodificacao)
{
  const QByteArray ba = Compacta(TextoLongo(), sCodificacao);
  return RespostaInteira(Cabeca(sCodificacao, QByteArray::number(ba.size())) + ba);
}

// Its first half only: the server closing the connection, ending the chunked body with its last
// chunk, or announcing the length of what it sends.
enum class TCorte { Fechamento, UltimoPedaco, Tamanho };
std::function<QByteArray(qint64)> Cortada(const QByteArray& sCodificacao, TCorte Corte)
{
  const QByteArray ba = Compacta(TextoLongo(), sCodificacao);
  const QByteArray baMetade = ba.left(ba.size() / 2);
  switch (Corte) {
  case TCorte::Fechamento: return RespostaInteira(Cabeca(sCodificacao) + baMetade);
  case TCorte::UltimoPedaco:
    return RespostaInteira("HTTP/1.1 200 OK\r\nContent-Encoding: " + sCodificacao +
                           "\r\nTransfer-Encoding: chunked\r\n\r\n" + PedacoHttp(baMetade) + PedacoHttp(QByteArray()));
  case TCorte::Tamanho: break;
  }
  return RespostaInteira(Cabeca(sCodificacao, QByteArray::number(baMetade.size())) + baMetade);
}

// A gzip body of empty members, one after another (chunked: 32 MiB of them, as fast as the
// connection takes them, the body then left open): each member unpacks to nothing.
std::function<QByteArray(qint64)> MembrosVaziosSemFim()
{
  const QByteArray baPedaco = PedacoHttp(Compacta(QByteArray(), "gzip").repeated(3200));
  return [baPedaco](qint64 i) {
    if (i == 0)
      return QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n");
    return i <= 512 ? baPedaco : QByteArray();
  };
}

// Answers each request with "resposta <n>" (n counts the requests, from 1), keeping the
// connection, plain or TLS; on the test's word it writes bytes of its own on the connection of its
// last answer, as a server may between two requests.
class TServidorNumerado : public QTcpServer
{
public:
  explicit TServidorNumerado(bool bTls) : bPvTls(bTls) { listen(QHostAddress::LocalHost); }
  QString Url(const char* sCaminho) const
  {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(bPvTls ? "https" : "http").arg(serverPort()).arg(sCaminho);
  }
  // Writes baExtra; whether the client's side took all of it (acknowledged it) within the tests' wait.
  bool EscreveExtra(const QByteArray& baExtra)
  {
    pPvUltima->write(baExtra);
    return QTest::qWaitFor(
        [&] {
          int iPendentes = -1;
          return pPvUltima->bytesToWrite() == 0 &&
                 ioctl(int(pPvUltima->socketDescriptor()), SIOCOUTQ, &iPendentes) == 0 && iPendentes == 0;
        },
        iEsperaTeste);
  }
  int iConexoes = 0;
  int iPedidos = 0;

protected:
  void incomingConnection(qintptr iDescritor) override
  {
    QTcpSocket* pSocket = bPvTls ? new QSslSocket(this) : new QTcpSocket(this);
    pSocket->setSocketDescriptor(iDescritor);
    ++iConexoes;
    auto pBuffer = std::make_shared<QByteArray>();
    connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket, pBuffer] {
      *pBuffer += pSocket->readAll();
      for (qsizetype iFim; (iFim = pBuffer->indexOf("\r\n\r\n")) >= 0;) {
        pBuffer->remove(0, iFim + 4);
        const QByteArray baCorpo = "resposta " + QByteArray::number(++iPedidos);
        pSocket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(baCorpo.size()) + "\r\n\r\n" +
                       baCorpo);
        pPvUltima = pSocket;
      }
    });
    if (auto* pTls = qobject_cast<QSslSocket*>(pSocket)) {
      pTls->setLocalCertificate(TServidorHTTPTeste::Certificado());
      pTls->setPrivateKey(TServidorHTTPTeste::Chave());
      pTls->startServerEncryption();
    }
  }

private:
  bool bPvTls;
  QTcpSocket* pPvUltima = nullptr;
};

} // namespace

// One row per way a call can end, against a server of its own: the end, the reason the callers
// give (MotivoDoFim, or the body of a whole answer), the status, the time (a limit ends it at the
// limit, anything else at once), the processor time of the thread (no more than the time to the
// end) and the memory (a server that sends without end does not fill it: 32 MiB where it could).
// A server that holds its connection open sees it closed by the call, and no thread of the process
// is left reading it. Limits: connection 2 s, silence 1.5 s, the whole call 3 s, the body 1 MiB,
// the heads 64 KiB. Some servers stand as Qt's proxy, with or without a user and password, for an
// https address (the answer is the proxy's to the tunnel, which libcurl reads a byte at a time
// inside one action) or a plain one; one proxy opens the tunnel to a server that never answers
// the TLS handshake.
TEST(TransferenciaRede, CadaFimComoOQueHouve)
{
  const TLimitesTransferencia Limites{2000, 1500, 3000, 1 << 20};
  const QString sTexto = QString::fromUtf8(TextoLongo());
  const QString sCabecalhoCortado = u"o servidor encerrou a conexão antes do fim do cabeçalho da resposta"_qs;
  const QString sCompactadaCortada = u"a resposta terminou antes do fim do seu corpo compactado"_qs;
  const QString sGrande = u"a resposta passa do tamanho máximo de 1048576 bytes"_qs;
  const QString sCabecalhoGrande = u"o cabeçalho da resposta passa do tamanho máximo de 65536 bytes"_qs;
  const QString sPrazo = u"a resposta não terminou em 3 s"_qs;
  const QString sTunelGrande = u"a resposta do proxy ao túnel até o servidor passa do tamanho máximo de 65536 bytes"_qs;
  const QByteArray ba401 = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"api\"\r\n";
  enum TServidor {
    Aberto,
    Fecha,
    Tls,
    TlsFecha,
    TlsMudo,
    Nenhum,
    Proxy,             // Qt's proxy for https://servidor.invalid/x
    ProxyComSenha,     // the same, with a user and password
    ProxyHttpComSenha, // Qt's proxy, with a user and password, for http://servidor.invalid/x
    TunelAteMudo,      // silent, reached through a tunnel of a proxy of the test's own
  };
  const struct
  {
    const char* sCaso;
    std::function<QByteArray(qint64)> fResposta;
    TServidor Servidor;
    TFimTransferencia Fim;
    int iStatus;
    QString sMotivo; // of a whole answer: its body
    int iLimite = 0; // ms of the limit that ends it; 0: it ends at once
    int iRedirecionamentos = 0;
    qint64 iCabecalho = iTamanhoMaximoCabecalhoPadrao; // the heads' limit
  } Casos[] = {
      {"whole answer", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), Aberto,
       TFimTransferencia::Terminou, 200, u"ok"_qs},
      {"103 before the answer",
       RespostaInteira("HTTP/1.1 103 Early Hints\r\nLink: </x>; rel=preload\r\n\r\n"
                       "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"nome\":\"Ana\"}"),
       Aberto, TFimTransferencia::Terminou, 200, uR"({"nome":"Ana"})"_qs},
      {"150 header fields, ended by its length",
       RespostaInteira("HTTP/1.1 200 OK\r\n" + CentoECinquentaCampos() +
                       "Content-Length: 14\r\n\r\n{\"nome\":\"Bia\"}"),
       Aberto, TFimTransferencia::Terminou, 200, uR"({"nome":"Bia"})"_qs},
      {"300, not followed", RespostaInteira("HTTP/1.1 300 Multiple Choices\r\nContent-Length: 7\r\n\r\nescolha"),
       Aberto, TFimTransferencia::Terminou, 300, u"escolha"_qs},
      {"302 without Location", RespostaInteira("HTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\n{}"), Aberto,
       TFimTransferencia::Terminou, 302, u"{}"_qs, 0, 10},
      {"304", RespostaInteira("HTTP/1.1 304 Not Modified\r\n\r\n"), Aberto, TFimTransferencia::Terminou, 304, u""_qs},
      {"gzip", Compactada("gzip"), Aberto, TFimTransferencia::Terminou, 200, sTexto},
      {"deflate", Compactada("deflate"), Aberto, TFimTransferencia::Terminou, 200, sTexto},
      {"bare deflate", Compactada("deflate-cru"), Aberto, TFimTransferencia::Terminou, 200, sTexto},
      {"br", Compactada("br"), Aberto, TFimTransferencia::Terminou, 200, sTexto},
      {"zstd", Compactada("zstd"), Aberto, TFimTransferencia::Terminou, 200, sTexto},
      {"gzip of two members",
       [] {
         const QByteArray ba = Compacta(TextoLongo().left(50000), "gzip") + Compacta(TextoLongo().mid(50000), "gzip");
         return RespostaInteira(Cabeca("gzip", QByteArray::number(ba.size())) + ba);
       }(),
       Aberto, TFimTransferencia::Terminou, 200, sTexto},
      {"final head cut by a close", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Ty"), Fecha, TFimTransferencia::Erro, 0,
       sCabecalhoCortado},
      {"informational head cut by a close", RespostaInteira("HTTP/1.1 100 Continue\r\nX-Pro"), Fecha,
       TFimTransferencia::Erro, 0, sCabecalhoCortado},
      {"final head cut by a close, over TLS", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Ty"), TlsFecha,
       TFimTransferencia::Erro, 0, sCabecalhoCortado},
      {"gzip cut by a close", Cortada("gzip", TCorte::Fechamento), Fecha, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"gzip cut by a last chunk", Cortada("gzip", TCorte::UltimoPedaco), Aberto, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"gzip cut, its length announced", Cortada("gzip", TCorte::Tamanho), Aberto, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"gzip cut, its length announced, over TLS", Cortada("gzip", TCorte::Tamanho), Tls, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"deflate cut by a close", Cortada("deflate", TCorte::Fechamento), Fecha, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"br cut, its length announced", Cortada("br", TCorte::Tamanho), Aberto, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"zstd cut by a last chunk", Cortada("zstd", TCorte::UltimoPedaco), Aberto, TFimTransferencia::Erro, 200,
       sCompactadaCortada},
      {"gzip of empty members without end", MembrosVaziosSemFim(), Aberto, TFimTransferencia::Grande, 200, sGrande},
      {"body that cannot be unpacked",
       RespostaInteira("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 15\r\n\r\nisto nao e gzip"),
       Aberto, TFimTransferencia::Erro, 200, u"o corpo compactado da resposta não pôde ser descompactado"_qs},
      {"body of a coding not offered",
       RespostaInteira("HTTP/1.1 200 OK\r\nContent-Encoding: compress\r\nContent-Length: 4\r\n\r\n\x1f\x9d\x90\x00"),
       Aberto, TFimTransferencia::Erro, 200, u"o corpo da resposta veio numa compactação desconhecida (compress)"_qs},
      {"malformed chunk size",
       RespostaInteira("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\nzz\r\nmais\r\n"), Aberto,
       TFimTransferencia::Erro, 200,
       u"a resposta não pôde ser lida (Illegal or missing hexadecimal sequence in "
       "chunked-encoding)"_qs},
      {"body cut before its length", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n{\"total\":1"),
       Fecha, TFimTransferencia::Erro, 200,
       u"a conexão foi encerrada antes do fim da resposta (transfer closed with 10 bytes remaining to read)"_qs},
      {"no server", nullptr, Nenhum, TFimTransferencia::Erro, 0,
       u"a conexão com o servidor foi recusada ou não pôde ser feita"_qs},
      {"TLS handshake never answered", RespostaInteira(QByteArray()), TlsMudo, TFimTransferencia::SemConexao, 0,
       u"a conexão com o servidor não foi feita em 2 s"_qs, 2000},
      {"TLS handshake through a proxy's tunnel never answered", RespostaInteira(QByteArray()), TunelAteMudo,
       TFimTransferencia::SemConexao, 0, u"a conexão com o servidor não foi feita em 2 s"_qs, 2000},
      {"proxy answering the tunnel with 407 and 1 GiB announced", TunelRecusadoSemFim(false), Proxy,
       TFimTransferencia::Erro, 0, sTunelGrande},
      {"407 and 1 GiB announced, with a user and password", TunelRecusadoSemFim(false), ProxyComSenha,
       TFimTransferencia::Erro, 0, sTunelGrande},
      {"proxy answering the tunnel with 407 chunked without end", TunelRecusadoSemFim(true), Proxy,
       TFimTransferencia::Erro, 0, sTunelGrande},
      {"407 chunked without end, with a user and password", TunelRecusadoSemFim(true), ProxyComSenha,
       TFimTransferencia::Erro, 0, sTunelGrande},
      {"proxy accepting the tunnel with header fields without end", TunelAceitoSemFim(), Proxy, TFimTransferencia::Erro,
       0, sTunelGrande},
      {"407 chunked without end, with a user and password, the heads unlimited: the tunnel is the connection's",
       TunelRecusadoSemFim(true), ProxyComSenha, TFimTransferencia::SemConexao, 0,
       u"a conexão com o servidor não foi feita em 2 s"_qs, 2000, 0, 0},
      {"proxy's refusal of a plain request chunked without end, with a user and password", TunelRecusadoSemFim(true),
       ProxyHttpComSenha, TFimTransferencia::Grande, 407, sGrande},
      {"silent after the request", RespostaInteira(QByteArray()), Aberto, TFimTransferencia::Silencio, 0,
       u"o servidor ficou 1500 ms sem responder"_qs, 1500},
      {"head trickling", Gotejando("HTTP/1.1 200 OK\r\nX-Devagar: "), Aberto, TFimTransferencia::Prazo, 0, sPrazo,
       3000},
      {"401 whose body keeps coming", Gotejando(ba401 + "Connection: close\r\n\r\n"), Aberto, TFimTransferencia::Prazo,
       401, sPrazo, 3000},
      {"401 with a large body", InicioEEnchimento(ba401 + "Connection: close\r\n\r\n", 32 << 20, 'x'), Aberto,
       TFimTransferencia::Grande, 401, sGrande},
      {"407 with a large body",
       InicioEEnchimento("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                         "Connection: close\r\n\r\n",
                         32 << 20, 'x'),
       Aberto, TFimTransferencia::Grande, 407, sGrande},
      {"401 announcing a body over the limit, over TLS",
       InicioEEnchimento(ba401 + "Content-Length: 40000000\r\n\r\n", 1 << 20, 'x'), Tls, TFimTransferencia::Grande, 401,
       sGrande},
      {"redirect with a large body",
       InicioEEnchimento("HTTP/1.1 302 Found\r\nLocation: /outro\r\nConnection: close\r\n\r\n", 32 << 20, 'x'), Aberto,
       TFimTransferencia::Grande, 302, sGrande, 0, 10},
      {"header line without end", InicioEEnchimento("HTTP/1.1 200 OK\r\nX-Longo: ", 32 << 20, 'a'), Aberto,
       TFimTransferencia::CabecalhoGrande, 0, sCabecalhoGrande},
      {"header fields without end", RespostaInteira("HTTP/1.1 200 OK\r\n" + CamposDemais()), Aberto,
       TFimTransferencia::CabecalhoGrande, 0, sCabecalhoGrande},
      {"header fields without end, over TLS", RespostaInteira("HTTP/1.1 200 OK\r\n" + CamposDemais()), Tls,
       TFimTransferencia::CabecalhoGrande, 0, sCabecalhoGrande},
      {"informational heads without end", InformativosSemFim(), Aberto, TFimTransferencia::CabecalhoGrande, 0,
       sCabecalhoGrande},
      {"redirects without end",
       RespostaInteira("HTTP/1.1 302 Found\r\nLocation: /de-novo\r\nContent-Length: 0\r\n\r\n"), Fecha,
       TFimTransferencia::Redirecionamentos, 302, u"redirecionamentos demais (mais de 2)"_qs, 0, 2},
      {"redirect to another scheme",
       RespostaInteira("HTTP/1.1 301 Moved Permanently\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"),
       Aberto, TFimTransferencia::RedirecionamentoRecusado, 301,
       u"redirecionamento recusado para ftp://127.0.0.1/x: só se segue um redirecionamento para https, ou de http "
       "para http"_qs,
       0, 10},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    const bool bTls = c.Servidor == Tls || c.Servidor == TlsFecha;
    const bool bFecha = c.Servidor == Fecha || c.Servidor == TlsFecha;
    std::optional<TServidorEmFluxo> Servidor;
    std::optional<TProxyTeste> ProxyDoTeste;
    std::optional<TProxyDoQt> ProxyQt;
    std::optional<TPortaFechada> Fechada;
    QString sUrl;
    if (c.Servidor == Nenhum) {
      Fechada.emplace();
      sUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(Fechada->Porta());
    } else {
      Servidor.emplace(c.fResposta, !bFecha, bTls ? std::optional(IdentidadeTls()) : std::nullopt);
      sUrl = Servidor->Url(QStringLiteral("/x"));
      const quint16 iPorta = quint16(QUrl(sUrl).port());
      switch (c.Servidor) {
      case TlsMudo: sUrl.replace(QLatin1String("http:"), QLatin1String("https:")); break;
      case Proxy: ProxyQt.emplace(iPorta); break;
      case ProxyComSenha:
      case ProxyHttpComSenha: ProxyQt.emplace(iPorta, QStringLiteral("ana"), QStringLiteral("s3nh@")); break;
      case TunelAteMudo:
        ProxyDoTeste.emplace(QByteArray(), QByteArray(), iPorta);
        ProxyQt.emplace(ProxyDoTeste->serverPort());
        break;
      default: break;
      }
      if (ProxyQt)
        sUrl = c.Servidor == ProxyHttpComSenha ? u"http://servidor.invalid/x"_qs : u"https://servidor.invalid/x"_qs;
    }
    TPedidoRede p = Pedido(sUrl);
    p.iMaximoRedirecionamentos = c.iRedirecionamentos;
    TLimitesTransferencia LimitesDoCaso = Limites;
    LimitesDoCaso.iTamanhoMaximoCabecalho = c.iCabecalho;
    const int iThreads = ThreadsDoProcesso();
    TRespostaRede r;
    TFimTransferencia Fim = TFimTransferencia::Terminou;
    // Its end goes through the server's thread, or the sentinel at a silence's end.
    const TMedida Medida = Mede([&] { Fim = Transfere(p, LimitesDoCaso, r); },
                                TCaminhoDoFim().Threads(TServidorEmFluxo::baNomeDaThread).Threads(baSentinela));
    EXPECT_EQ(Fim, c.Fim);
    EXPECT_EQ(c.Fim == TFimTransferencia::Terminou ? QString::fromUtf8(r.baCorpo) : MotivoDoFim(Fim, r, LimitesDoCaso),
              c.sMotivo);
    EXPECT_EQ(r.iStatus, c.iStatus);
    EXPECT_GE(Medida.iMs, c.iLimite - 20);
    EXPECT_LT(Medida.iSemFila, c.iLimite + 1500);
    EXPECT_LT(Medida.dProcessador, c.iLimite / 1000.0 + 1.0);
    ASSERT_GE(Medida.dPicoMiB, 0) << "the peak of the process's memory cannot be read here";
    EXPECT_LT(Medida.dPicoMiB, 16.0);
    // The test's own proxy closes the tunnel as its loop runs.
    if (Servidor && !bFecha) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Servidor->ClienteFechou(0); }, iEsperaTeste))
          << "the connection outlived the call";
    }
    EXPECT_EQ(ThreadsDoProcesso(), iThreads) << "a thread outlived the call";
  }
}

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
  EXPECT_EQ(Transfere(Pedido(servidor.Url()), {10000, 60000, 300000, 1 << 20}, r), TFimTransferencia::Grande);
  EXPECT_LE(r.baCorpo.size(), 1 << 20);
  EXPECT_EQ(r.baCorpo.count('\0'), r.baCorpo.size());
  // The transfer offers what it unpacks.
  EXPECT_TRUE(servidor.baPedido.contains("\r\nAccept-Encoding: deflate, gzip, br, zstd\r\n"));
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
    EXPECT_EQ(Transfere(Pedido(servidor.Url()), {10000, 60000, 0, 64 << 20}, r), c.Fim);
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
  ASSERT_EQ(Transfere(p, {10000, 60000, 0, 1 << 20}, r), TFimTransferencia::Terminou);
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
    TLimitesTransferencia Limites{10000, 60000, 0, 1 << 20};
    Limites.iTamanhoMaximoCabecalho = c.iLimite;
    TRespostaRede r;
    EXPECT_EQ(Transfere(Pedido(servidor.Url()), Limites, r), c.Fim);
    EXPECT_EQ(r.baCorpo, c.Fim == TFimTransferencia::Terminou ? "ok" : "");
  }
}

// A wait the thread's loops are told to leave (QCoreApplication::exit: the main window closed,
// Sair; QThread::exit) is no answer: the call ends as interrupted, what came of the answer kept
// (a 200 promising 20 bytes, 10 sent), its connection closed; a call made after exit() ends the
// same way at once.
TEST(TransferenciaRede, EsperaQueOLacoDeixaEInterrompida)
{
  const auto Servidor = [] {
    return std::make_unique<TServidorEmFluxo>(
        RespostaInteira("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n{\"total\":1"), true);
  };
  const TLimitesTransferencia Limites{10000, 60000, 20000, 1 << 20};
  {
    const auto Meio = Servidor();
    const auto Depois = Servidor();
    TFimTransferencia Fim = TFimTransferencia::Terminou, FimDepois = TFimTransferencia::Terminou;
    TRespostaRede r, rDepois;
    qint64 iMsDepois = -1;
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
      Fim = Transfere(Pedido(Meio->Url(QStringLiteral("/x"))), Limites, r);
      TTempoMedido Relogio;
      FimDepois = Transfere(Pedido(Depois->Url(QStringLiteral("/x"))), Limites, rDepois);
      iMsDepois = Relogio.SemFila();
    });
    QCoreApplication::exec();
    EXPECT_EQ(Fim, TFimTransferencia::Interrompida);
    EXPECT_EQ(MotivoDoFim(Fim, r, Limites),
              u"a espera pela resposta foi interrompida: o programa está sendo encerrado"_qs);
    EXPECT_EQ(r.iStatus, 200);
    EXPECT_EQ(r.baCorpo, "{\"total\":1");
    EXPECT_TRUE(Meio->ClienteFechou(iEsperaTeste));
    EXPECT_EQ(FimDepois, TFimTransferencia::Interrompida);
    EXPECT_EQ(rDepois.sFalha, r.sFalha);
    EXPECT_LT(iMsDepois, 1000);
  }
  {
    const auto Meio = Servidor();
    TFimTransferencia Fim = TFimTransferencia::Terminou;
    TRespostaRede r;
    std::unique_ptr<QThread> pTarefa(QThread::create([&] {
      QTimer::singleShot(300, [] { QThread::currentThread()->exit(); });
      Fim = Transfere(Pedido(Meio->Url(QStringLiteral("/x"))), Limites, r);
    }));
    pTarefa->start();
    ASSERT_TRUE(pTarefa->wait(QDeadlineTimer(iEsperaTeste)));
    EXPECT_EQ(Fim, TFimTransferencia::Interrompida);
    EXPECT_EQ(r.sFalha, u"a espera pela resposta foi interrompida: a tarefa que a fazia está sendo encerrada"_qs);
    EXPECT_TRUE(Meio->ClienteFechou(iEsperaTeste));
  }
}

// A call started by an event of another call's wait (a click, a timer) cannot let that wait end
// before it does: it ends, as interrupted, at the other call's limit, which then ends at its own
// (1.5 s), its server dripping a byte every 150 ms. Nothing of either is read or watched past its
// end: the thread's processor time stays far below the wait's.
TEST(TransferenciaRede, ChamadaNaEsperaDeOutraTerminaNoLimiteDaOutra)
{
  const QByteArray baCabeca = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
  TServidorEmFluxo Externo(Gotejando(baCabeca), true), Interno(Gotejando(baCabeca), true);
  const TLimitesTransferencia Limites{10000, 60000, 1500, 1 << 20}, LimitesInterno{10000, 60000, 8000, 1 << 20};
  TFimTransferencia FimInterno = TFimTransferencia::Terminou;
  TRespostaRede rInterno;
  qint64 iMsInterno = -1;
  TTempoMedido Relogio;
  // Its first event: the call starts inside the wait, however slowly the machine runs.
  QTimer::singleShot(0, [&] {
    FimInterno = Transfere(Pedido(Interno.Url(QStringLiteral("/interna"))), LimitesInterno, rInterno);
    iMsInterno = Relogio.Ms();
  });
  const double dProcessador = ProcessadorDaThread();
  Relogio.Reinicia();
  TRespostaRede r;
  const TFimTransferencia Fim = Transfere(Pedido(Externo.Url(QStringLiteral("/externa"))), Limites, r);
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  const double dGasto = ProcessadorDaThread() - dProcessador;
  RecordProperty("ms_ate_o_fim", int(iMs));
  RecordProperty("processador_ms", int(dGasto * 1000));
  EXPECT_EQ(Fim, TFimTransferencia::Prazo);
  EXPECT_GE(iMs, 1480);
  EXPECT_LT(iMsSemFila, 2500);
  EXPECT_EQ(FimInterno, TFimTransferencia::Interrompida);
  EXPECT_EQ(MotivoDoFim(FimInterno, rInterno, LimitesInterno),
            u"a espera pela resposta foi interrompida: a espera em que esta começou chegou ao seu limite de tempo"_qs);
  EXPECT_LE(iMsInterno, iMs);
  EXPECT_LT(dGasto, 0.5);
  EXPECT_TRUE(Externo.ClienteFechou(iEsperaTeste));
  EXPECT_TRUE(Interno.ClienteFechou(iEsperaTeste));
}

// A client keeps the connection of a whole answer for its next call, over http and https; a call
// that ended otherwise (a body over its limit) closes it, and the next one opens another. A call
// without a client closes its connection when it ends.
TEST(TransferenciaRede, ClienteGuardaAConexaoDeUmaRespostaInteira)
{
  for (const bool bTls : {false, true}) {
    SCOPED_TRACE(bTls ? "https" : "http");
    TServidorHTTPTeste Servidor(bTls);
    Servidor.bMantemConexao = true;
    Servidor.Responde = [](const TPedidoRecebido& p) {
      TRespostaTeste R;
      R.baCorpo = p.sCaminho == "/grande" ? QByteArray(2 << 20, 'x') : QByteArray("ok");
      return R;
    };
    const TLimitesTransferencia Limites{10000, 60000, 20000, 1 << 20};
    TClienteRede Cliente;
    const auto Chama = [&](TClienteRede* pCliente, const char* sCaminho) {
      TRespostaRede r;
      const TPedidoRede p = Pedido(Servidor.Url(QString::fromLatin1(sCaminho)));
      return pCliente ? pCliente->Transfere(p, Limites, r) : Transfere(p, Limites, r);
    };
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Chama(&Cliente, "/x"), TFimTransferencia::Terminou);
    EXPECT_EQ(Servidor.iConexoes, 1);
    EXPECT_EQ(Chama(&Cliente, "/grande"), TFimTransferencia::Grande);
    EXPECT_EQ(Chama(&Cliente, "/x"), TFimTransferencia::Terminou);
    EXPECT_EQ(Chama(&Cliente, "/x"), TFimTransferencia::Terminou);
    EXPECT_EQ(Servidor.iConexoes, 2);
    EXPECT_EQ(Chama(nullptr, "/x"), TFimTransferencia::Terminou);
    EXPECT_EQ(Chama(nullptr, "/x"), TFimTransferencia::Terminou);
    EXPECT_EQ(Servidor.iConexoes, 4);
    EXPECT_EQ(Servidor.Pedidos.size(), 10);
  }
}

// A kept connection is used again only while nothing arrived on it since its answer: a stray
// answer the server wrote between two requests is no answer to the next one (RFC 9112, 6.3), nor
// does a stray CR LF fail it after the server ran it; the connection is closed and the next request
// goes on a new one, over http and https.
TEST(TransferenciaRede, ConexaoGuardadaComAlgoChegadoDepoisDaRespostaEFechada)
{
  for (const bool bTls : {false, true})
    for (const QByteArray& baExtra :
         {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfalso"), QByteArray("\r\n")}) {
      SCOPED_TRACE((bTls ? "https, " : "http, ") + baExtra.toStdString());
      TServidorNumerado Servidor(bTls);
      ASSERT_TRUE(Servidor.isListening());
      const TLimitesTransferencia Limites{10000, 60000, 20000, 1 << 20};
      TClienteRede Cliente;
      TRespostaRede r;
      ASSERT_EQ(Cliente.Transfere(Pedido(Servidor.Url("/1")), Limites, r), TFimTransferencia::Terminou);
      EXPECT_EQ(r.baCorpo, "resposta 1");
      ASSERT_TRUE(Servidor.EscreveExtra(baExtra));
      EXPECT_EQ(Cliente.Transfere(Pedido(Servidor.Url("/2")), Limites, r), TFimTransferencia::Terminou);
      EXPECT_EQ(r.baCorpo, "resposta 2");
      EXPECT_EQ(Servidor.iConexoes, 2);
      EXPECT_EQ(Servidor.iPedidos, 2);
    }
}

// A client destroyed by an event of its call's wait (a window that owned it closed) lets the call
// go on to its end: the answer is the server's (which waits for the client's end to answer), and
// the connection closes when the call ends. Run under the sanitizer build, nothing of the client
// is used after its end.
TEST(TransferenciaRede, ClienteDestruidoDuranteSuaChamada)
{
  std::promise<void> Destruido;
  const std::shared_future<void> fDestruido = Destruido.get_future().share();
  TServidorEmFluxo Servidor(
      [fDestruido](qint64 i) {
        if (i > 0)
          return QByteArray();
        fDestruido.wait_for(std::chrono::milliseconds(iEsperaTeste));
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      },
      true);
  auto* pCliente = new TClienteRede;
  QTimer::singleShot(0, [&] {
    delete pCliente;
    Destruido.set_value();
  });
  TRespostaRede r;
  EXPECT_EQ(pCliente->Transfere(Pedido(Servidor.Url(QStringLiteral("/x"))), {10000, 60000, 20000, 1 << 20}, r),
            TFimTransferencia::Terminou);
  EXPECT_EQ(r.baCorpo, "ok");
  EXPECT_TRUE(Servidor.ClienteFechou(iEsperaTeste));
}

// The proxy Qt would take for an address is the one the transfer takes.
TEST(TransferenciaRede, ProxyDoQt)
{
  TServidorFixo proxy("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy");
  TRespostaRede r;
  const TFimTransferencia Fim = [&] {
    const TProxyDoQt Qt(proxy.serverPort());
    return Transfere(Pedido(QStringLiteral("http://servidor.invalid/consulta")), {10000, 60000, 0, 1 << 20}, r);
  }();
  EXPECT_EQ(Fim, TFimTransferencia::Terminou);
  EXPECT_EQ(r.baCorpo, "proxy");
  EXPECT_TRUE(proxy.baPedido.startsWith("GET http://servidor.invalid/consulta HTTP/1.1\r\n"))
      << proxy.baPedido.toStdString();
}

// Qt's proxy asks for Digest or NTLM, or offers Negotiate beside NTLM and Basic: it gets the
// scheme the user and password Qt holds can answer, for plain http and for the tunnel to an https
// server; wrong ones are the proxy's refusal. A proxy that offers Negotiate alone asks for what no
// user and password answer, and is told so. The proxy's answer to the tunnel ("200 Connection
// established", and its requests for credentials) is not the server's head: the two are counted
// apart, each against the heads' limit (here exactly the server's head, padded past the proxy's
// answers), and a server's head cut by a close through it is no answer.
TEST(TransferenciaRede, ProxyPedeCredenciaisEAbreOTunel)
{
  const QByteArray baCabeca =
      "HTTP/1.1 200 OK\r\nX-Enchimento: " + QByteArray(1000, 'a') + "\r\nContent-Length: 2\r\n\r\n";
  const QString sNegotiate = u"o proxy pede uma forma de autenticação que este sistema não atende (Negotiate)"_qs;
  const struct
  {
    const char* sCaso;
    QString sUrl; // %1: the server's port
    QByteArray baServidor;
    QByteArray baSenha;
    TFimTransferencia Fim;
    int iStatus;
    QString sResultado; // the body, or the reason
    TProxyTeste::TEsquema Esquema = TProxyTeste::TEsquema::Digest;
  } Casos[] = {
      {"http", u"http://servidor.invalid/consulta"_qs, "", "s3nh@", TFimTransferencia::Terminou, 200, u"proxy"_qs},
      {"http, NTLM", u"http://servidor.invalid/consulta"_qs, "", "s3nh@", TFimTransferencia::Terminou, 200, u"proxy"_qs,
       TProxyTeste::TEsquema::Ntlm},
      {"http, Negotiate, NTLM and Basic offered", u"http://servidor.invalid/consulta"_qs, "", "s3nh@",
       TFimTransferencia::Terminou, 200, u"proxy"_qs, TProxyTeste::TEsquema::NegotiateNtlmBasic},
      {"https through the tunnel, NTLM", u"https://servidor.invalid:%1/x"_qs, baCabeca + "ok", "s3nh@",
       TFimTransferencia::Terminou, 200, u"ok"_qs, TProxyTeste::TEsquema::Ntlm},
      {"https through the tunnel, Negotiate, NTLM and Basic offered", u"https://servidor.invalid:%1/x"_qs,
       baCabeca + "ok", "s3nh@", TFimTransferencia::Terminou, 200, u"ok"_qs, TProxyTeste::TEsquema::NegotiateNtlmBasic},
      {"https through the tunnel", u"https://servidor.invalid:%1/x"_qs, baCabeca + "ok", "s3nh@",
       TFimTransferencia::Terminou, 200, u"ok"_qs},
      {"https, the server's head cut by a close", u"https://servidor.invalid:%1/x"_qs, "HTTP/1.1 200 OK\r\nContent-Ty",
       "s3nh@", TFimTransferencia::Erro, 0, u"o servidor encerrou a conexão antes do fim do cabeçalho da resposta"_qs},
      {"https, a wrong password", u"https://servidor.invalid:%1/x"_qs, baCabeca + "ok", "errada",
       TFimTransferencia::Erro, 0, u"o proxy recusou o túnel até o servidor (HTTP 407)"_qs},
      {"http, a wrong password", u"http://servidor.invalid/consulta"_qs, "", "errada", TFimTransferencia::Terminou, 407,
       u""_qs},
      {"https through the tunnel, only Negotiate offered", u"https://servidor.invalid:%1/x"_qs, baCabeca + "ok",
       "s3nh@", TFimTransferencia::Erro, 0, sNegotiate, TProxyTeste::TEsquema::Negotiate},
      {"http, only Negotiate offered", u"http://servidor.invalid/consulta"_qs, "", "s3nh@", TFimTransferencia::Erro,
       407, sNegotiate, TProxyTeste::TEsquema::Negotiate},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorEmFluxo Servidor(RespostaInteira(c.baServidor), false, IdentidadeTls());
    TProxyTeste Proxy("ana", "s3nh@", quint16(QUrl(Servidor.Url(QString())).port()), c.Esquema);
    const QUrl url(QString(c.sUrl).replace(QLatin1String("%1"), QString::number(Proxy.iPortaDoTunel())));
    // Through the tunnel the heads may hold the server's head alone; without one, the proxy's
    // request for credentials is a head of the answer.
    TLimitesTransferencia Limites{10000, 60000, 20000, 1 << 20};
    if (url.scheme() == QLatin1String("https"))
      Limites.iTamanhoMaximoCabecalho = baCabeca.size();
    TRespostaRede r;
    const TFimTransferencia Fim = [&] {
      const TProxyDoQt Qt(Proxy.serverPort(), QStringLiteral("ana"), QString::fromLatin1(c.baSenha));
      return Transfere(Pedido(url.toString()), Limites, r);
    }();
    EXPECT_EQ(Fim, c.Fim);
    EXPECT_EQ(r.iStatus, c.iStatus);
    EXPECT_EQ(Fim == TFimTransferencia::Terminou ? QString::fromUtf8(r.baCorpo) : MotivoDoFim(Fim, r, Limites),
              c.sResultado);
    EXPECT_EQ(Proxy.lPedidos.size(), c.baSenha == "s3nh@" && c.Esquema != TProxyTeste::TEsquema::Negotiate ? 1 : 0);
    EXPECT_GE(Proxy.iRecusas, 1);
  }
}
