// The fiscal transport against a service on 127.0.0.1 that answers over TLS, demanding the
// dealership's certificate, whatever way a server may answer.

#include "fiscal/services/NFeUtil.h"
#include "fiscal/services/TransporteSoap.h"
#include "tests/fiscal/services/ServidorFiscalTeste.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/network/TunelSemFim.h"
#include "tests/support/Espera.h"
#include "tests/support/FilaCheia.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>

namespace {

TIdentidadeTlsTeste IdentidadeDoServico()
{
  return {CertificadosTeste().Servidor, CertificadosTeste().ChaveServidor, {CertificadosTeste().Autoridade}};
}

// Posts an envelope to the service with the dealership's certificate (or one of another
// authority), iTempoLimite s of connection and of silence and iTotal s in all at most (by default
// more than a loaded machine's TLS handshake takes); the answer, or the error's text.
QString Posta(const QString& sUrl, bool bCertificadoEstranho = false, int iTempoLimite = 10, int iTotal = 30)
{
  try {
    return QString::fromUtf8(PostaSoap12(
        sUrl, QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"),
        "<soap:Envelope/>",
        CarregaCertificadoCliente(bCertificadoEstranho ? CertificadosTeste().sArquivoEstranho
                                                       : CertificadosTeste().sArquivoRevenda,
                                  CertificadosTeste().sSenhaRevenda),
        {CertificadosTeste().Autoridade}, iTempoLimite, iTotal));
  } catch (const EServicoFiscal& e) {
    return QStringLiteral("erro: ") + e.Mensagem();
  }
}

// OpenSSL's own server on 127.0.0.1, demanding a client certificate of the test authority: unlike
// Qt's, it tells a refused certificate with a TLS alert, as the services' servers do.
class TServidorOpenSsl
{
public:
  // sVersao: the one TLS version it speaks ("-tls1_2", "-tls1_3").
  explicit TServidorOpenSsl(const QString& sVersao)
  {
    const TCertificadosTeste& c = CertificadosTeste();
    Processo.start(QStringLiteral("openssl"),
                   {"s_server", "-accept", "127.0.0.1:0", "-cert", c.sArquivoServidor, "-key", c.sArquivoChaveServidor,
                    "-CAfile", c.sArquivoAutoridade, "-Verify", "1", "-verify_return_error", "-www", sVersao});
    // "ACCEPT 127.0.0.1:<port>" once it listens.
    QByteArray baSaida;
    while (!baSaida.contains("ACCEPT") && Processo.waitForReadyRead(iEsperaTeste))
      baSaida += Processo.readAllStandardOutput();
    const qsizetype iPorta = baSaida.indexOf("ACCEPT");
    iPvPorta = iPorta < 0 ? 0 : baSaida.mid(iPorta).split('\n').value(0).split(':').last().trimmed().toInt();
  }
  ~TServidorOpenSsl()
  {
    Processo.kill();
    Processo.waitForFinished(iEsperaTeste);
  }
  QString Url(const QString& sCaminho) const
  {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(iPvPorta).arg(sCaminho);
  }

private:
  QProcess Processo;
  int iPvPorta = 0;
};

} // namespace

// A request that brings no whole reply throws what ended it, with the address, one row per way:
// over TLS with the dealership's certificate, the limits Posta's but where a row tests one.
TEST(TransporteSoap, CadaFimTemSuaMensagem)
{
  const QString sFalha = u"erro: Falha na comunicação com o serviço [%1]: "_qs;
  const struct
  {
    const char* sCaso;
    std::function<QByteArray(qint64)> fResposta;
    QString sMensagem;                  // after sFalha
    bool bMantemAberta = true;          // the service holds the connection open
    bool bHandshakeSemResposta = false; // the service never answers the TLS handshake
    bool bDentroDeOutraEspera = false;  // made by a timer inside the wait of another call (400 ms)
    int iTempoLimite = 10;              // s of connection and of silence
    int iTotal = 30;                    // s in all
  } Casos[] = {
      {"head cut by a close", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Ty"),
       u"o servidor encerrou a conexão antes do fim do cabeçalho da resposta."_qs, false},
      {"TLS handshake never answered", RespostaInteira(QByteArray()),
       u"a conexão com o servidor não foi feita em 1 s."_qs, true, true, false, 1},
      {"silent", RespostaInteira(QByteArray()), u"o servidor ficou 5 s sem responder."_qs, true, false, false, 5},
      {"401 whose body keeps coming",
       Gotejando("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"sefaz\"\r\nConnection: close\r\n\r\n"),
       u"a resposta não terminou em 2 s."_qs, true, false, false, 10, 2},
      {"401 announcing a body over the limit",
       RespostaInteira("HTTP/1.1 401 Unauthorized\r\nContent-Length: 40000000\r\n\r\n"),
       u"a resposta passa do tamanho máximo de 33554432 bytes."_qs},
      {"header fields without end", RespostaInteira("HTTP/1.1 200 OK\r\n" + CamposDemais()),
       u"o cabeçalho da resposta passa do tamanho máximo de 65536 bytes."_qs},
      {"made inside another call's wait", RespostaInteira(QByteArray()),
       u"a espera pela resposta foi interrompida: a espera em que esta começou chegou ao seu limite de tempo."_qs, true,
       false, true},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    std::optional<TIdentidadeTlsTeste> Identidade;
    if (!c.bHandshakeSemResposta)
      Identidade = IdentidadeDoServico();
    TServidorEmFluxo servico(c.fResposta, c.bMantemAberta, Identidade);
    QString sUrl = servico.Url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
    if (c.bHandshakeSemResposta)
      sUrl.replace(QLatin1String("http:"), QLatin1String("https:"));
    const QString sEsperado = sFalha.arg(sUrl) + c.sMensagem;
    const auto Chama = [&] { EXPECT_EQ(Posta(sUrl, false, c.iTempoLimite, c.iTotal), sEsperado); };
    if (c.bDentroDeOutraEspera)
      DentroDaEsperaDeOutraChamada(400, Chama);
    else
      Chama();
  }
}

// The dealership's certificate is named only where the service's TLS alert says it refused it: in
// the handshake (TLS 1.2), or right after it (TLS 1.3, where the alert comes as the answer to the
// request), with the alert's words (OpenSSL's, after its version), in every one of 6 posts. A
// service (or a balancer) that accepted the certificate, read the request and reset the connection
// is told as a reset: the certificate is fine.
TEST(TransporteSoap, CertificadoDoClienteSoQuandoOAlertaDiz)
{
  const QString sFalha = u"erro: Falha na comunicação com o serviço [%1]: "_qs;
  const QString sAlerta = u"error:0A000418:SSL routines::tlsv1 alert unknown ca"_qs;
  const struct
  {
    const char* sCaso;
    QString sVersao; // of OpenSSL's server, which refuses the certificate of another authority; empty: a
                     // service that accepts the dealership's and resets the connection
    QString sInicio; // of the reason, after sFalha
    QString sFim;
  } Casos[] = {
      {"refused in the TLS 1.2 handshake", u"-tls1_2"_qs, u"o servidor recusou o certificado do cliente (OpenSSL/"_qs,
       sAlerta + u")."_qs},
      {"refused right after the TLS 1.3 handshake", u"-tls1_3"_qs,
       u"o servidor recusou o certificado do cliente (OpenSSL SSL_read: OpenSSL/"_qs, sAlerta + u", errno 0)."_qs},
      {"reset after the certificate was accepted", QString(),
       u"a resposta não pôde ser lida (Recv failure: Connection reset by peer)."_qs, QString()},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    std::optional<TServidorOpenSsl> Recusa;
    std::optional<TServidorEmFluxo> Reinicio;
    if (c.sVersao.isEmpty())
      Reinicio.emplace(RespostaInteira(QByteArray()), false, IdentidadeDoServico(), true);
    else
      Recusa.emplace(c.sVersao);
    const QString sUrl = Recusa ? Recusa->Url(QStringLiteral("/ws/NFeStatusServico4.asmx"))
                                : Reinicio->Url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
    for (int i = 0; i < (Recusa ? 6 : 1); ++i) {
      const QString sResultado = Posta(sUrl, bool(Recusa));
      EXPECT_TRUE(sResultado.startsWith(sFalha.arg(sUrl) + c.sInicio) && sResultado.endsWith(c.sFim))
          << sResultado.toStdString();
    }
  }
}

// A proxy that answers the tunnel to the service with 407 and a body without end, under a limit of
// 15 s: the post fails at once, as the proxy's answer passes the heads' limit.
TEST(TransporteSoap, ProxyQueRespondeAoTunelSemFimFalhaNaHora)
{
  const QString sUrl = u"https://servidor.invalid/ws/NFeStatusServico4.asmx"_qs;
  ChamadasPorTunelSemFim([&] {
    EXPECT_EQ(Posta(sUrl, false, 10, 15),
              u"erro: Falha na comunicação com o serviço ["_qs + sUrl +
                  u"]: a resposta do proxy ao túnel até o servidor passa do tamanho máximo de 65536 bytes."_qs);
  });
}

// Informational heads are skipped: the answer is the final one (the service keeps each connection
// open: an answer ends by its length). A redirect is not followed, and is no answer whatever its
// body; a fault is read from its error status; a body that cannot be unpacked says so.
TEST(TransporteSoap, StatusDaRespostaFinalDecide)
{
  const QByteArray baEnvelope = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body/>"
                                "</soap:Envelope>";
  const QByteArray baTamanho = "Content-Length: " + QByteArray::number(baEnvelope.size()) + "\r\n";
  const QByteArray baTipo = "Content-Type: application/soap+xml; charset=utf-8\r\n";
  const struct
  {
    const char* sCaso;
    QByteArray baResposta;
    QString sResultado; // %1: the address
  } Casos[] = {
      {"103 before the answer",
       "HTTP/1.1 103 Early Hints\r\nLink: </x>; rel=preload\r\n\r\nHTTP/1.1 200 OK\r\n" + baTipo + baTamanho + "\r\n" +
           baEnvelope,
       QString::fromUtf8(baEnvelope)},
      {"302 without Location", "HTTP/1.1 302 Found\r\n" + baTipo + baTamanho + "\r\n" + baEnvelope,
       QStringLiteral("erro: O serviço [%1] respondeu HTTP 302.")},
      {"301 elsewhere",
       "HTTP/1.1 301 Moved Permanently\r\nLocation: https://127.0.0.1:1/ws\r\n" + baTipo + baTamanho + "\r\n" +
           baEnvelope,
       QStringLiteral("erro: O serviço [%1] respondeu HTTP 301.")},
      {"fault with 500", "HTTP/1.1 500 Internal Server Error\r\n" + baTipo + baTamanho + "\r\n" + baEnvelope,
       QString::fromUtf8(baEnvelope)},
      {"body that cannot be unpacked",
       "HTTP/1.1 200 OK\r\n" + baTipo + "Content-Encoding: gzip\r\nContent-Length: 15\r\n\r\nisto nao e gzip",
       QStringLiteral("erro: Falha na comunicação com o serviço [%1]: o corpo compactado da resposta não pôde ser "
                      "descompactado.")},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorEmFluxo servico(RespostaInteira(c.baResposta), true, IdentidadeDoServico());
    const QString sUrl = servico.Url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
    EXPECT_EQ(Posta(sUrl), QString(c.sResultado).replace(QLatin1String("%1"), sUrl));
  }
}

// Reaching a service is a TCP connection made within its limit (1 s here) while the thread's loop
// runs: a service that takes it is reached, a closed port is not, nor is a listener whose queue is
// full, at the limit, an event of the loop handled meanwhile.
TEST(TransporteSoap, AlcanceNoLimiteComOLacoRodando)
{
  TServidorEmFluxo servico(RespostaInteira(QByteArray()), true, IdentidadeDoServico());
  EXPECT_TRUE(EnderecoAlcancavel(servico.Url(QStringLiteral("/ws/NFeStatusServico4.asmx")), 1));
  const TPortaFechada Fechada;
  EXPECT_FALSE(EnderecoAlcancavel(QStringLiteral("https://127.0.0.1:%1/ws").arg(Fechada.Porta()), 1));

  const TFilaCheia Cheia;
  bool bEvento = false;
  QTimer::singleShot(0, [&bEvento] { bEvento = true; });
  TTempoMedido Relogio;
  EXPECT_FALSE(EnderecoAlcancavel(QStringLiteral("https://127.0.0.1:%1/ws").arg(Cheia.Porta()), 1));
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  EXPECT_TRUE(bEvento) << "the loop did not run while the connection was awaited";
  EXPECT_GE(iMs, 980);
  EXPECT_LT(iMsSemFila, 2500);
}
