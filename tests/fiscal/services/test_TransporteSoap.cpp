// The fiscal transport against a service on 127.0.0.1 that answers over TLS, demanding the
// dealership's certificate, whatever way a server may answer.

#include "fiscal/services/NFeUtil.h"
#include "fiscal/services/TransporteSoap.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/fiscal/services/ServidorFiscalTeste.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/MemoriaPico.h"

#include <gtest/gtest.h>

namespace {

TIdentidadeTlsTeste IdentidadeDoServico()
{
  return {CertificadosTeste().Servidor, CertificadosTeste().ChaveServidor, {CertificadosTeste().Autoridade}};
}

// Posts an envelope to the service with the dealership's certificate, 1 s of silence and 3 s in
// all at most; the answer, or the error's text.
QString Posta(const QString& sUrl)
{
  try {
    return QString::fromUtf8(PostaSoap12(
        sUrl, QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"),
        "<soap:Envelope/>",
        CarregaCertificadoCliente(CertificadosTeste().sArquivoRevenda, CertificadosTeste().sSenhaRevenda),
        {CertificadosTeste().Autoridade}, 1, 3));
  } catch (const EServicoFiscal& e) {
    return QStringLiteral("erro: ") + e.Mensagem();
  }
}

} // namespace

// Whatever the service sends, the request ends within its limits, told as what ended it: a 401
// whose announced body passes the size limit or whose body keeps trickling, a head whose line or
// fields never end, informational heads without end. The service holds each connection open
// until the client closes it: it is closed with the request, no thread is left reading it, and
// the process's memory does not take what the service sent (32 MiB where it could).
TEST(TransporteSoap, RespostaSemFimTerminaNosLimitesComoOQueFoi)
{
  const QString sCabecalho = QStringLiteral("erro: Resposta do serviço recusada: o cabeçalho passa de 65536 bytes.");
  const QByteArray ba401 = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"sefaz\"\r\n";
  const struct
  {
    const char* sCaso;
    std::function<QByteArray(qint64)> fResposta;
    QString sMensagem; // %1: the address
  } Casos[] = {
      {"401 announcing a body over the limit",
       InicioEEnchimento(ba401 + "Content-Length: 40000000\r\n\r\n", 1 << 20, 'x'),
       QStringLiteral("erro: Resposta do serviço recusada: passa de 33554432 bytes.")},
      {"401 whose body keeps coming", Gotejando(ba401 + "Connection: close\r\n\r\n"),
       QStringLiteral("erro: Tempo total esgotado: o serviço [%1] não terminou a resposta em 3 s.")},
      {"header line without end", InicioEEnchimento("HTTP/1.1 200 OK\r\nX-Longo: ", 32 << 20, 'a'), sCabecalho},
      {"header fields without end", RespostaInteira("HTTP/1.1 200 OK\r\n" + CamposDemais()), sCabecalho},
      {"informational heads without end", InformativosSemFim(), sCabecalho},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorEmFluxo servico(c.fResposta, true, IdentidadeDoServico());
    const QString sUrl = servico.Url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
    const int iThreads = ThreadsDoProcesso();
    QString sResultado;
    const double dPico = PicoDeMemoriaMiB([&] { sResultado = Posta(sUrl); });
    EXPECT_EQ(sResultado, QString(c.sMensagem).replace(QLatin1String("%1"), sUrl));
    EXPECT_TRUE(servico.ClienteFechou(2000)) << "the connection outlived the request";
    EXPECT_EQ(ThreadsDoProcesso(), iThreads) << "a thread outlived the request";
    ASSERT_GE(dPico, 0) << "the peak of the process's memory cannot be read here";
    EXPECT_LT(dPico, 16.0);
  }
}

// Informational heads are skipped: the answer is the final one; a head of 150 fields is read as any
// other (the service keeps each connection open: an answer ends by its length). A redirect is not
// followed, and is no answer whatever its body; a fault is read from its error status; a body that
// cannot be unpacked says so.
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
      {"150 header fields", "HTTP/1.1 200 OK\r\n" + CentoECinquentaCampos() + baTipo + baTamanho + "\r\n" + baEnvelope,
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
                      "descompactado")},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorEmFluxo servico(RespostaInteira(c.baResposta), true, IdentidadeDoServico());
    const QString sUrl = servico.Url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
    EXPECT_EQ(Posta(sUrl), QString(c.sResultado).replace(QLatin1String("%1"), sUrl));
  }
}
