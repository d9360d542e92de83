// The REST client against servers the test starts on 127.0.0.1, plain and TLS.

#include "app/RequisicaoREST.h"
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/network/TunelSemFim.h"
#include "tests/support/DocZip.h"
#include "tests/support/Espera.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/MemoriaPico.h"
#include "tests/support/PortaFechada.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Trusts the test certificate while it lives.
class TConfiaCertificado
{
public:
  TConfiaCertificado() : Anterior(QSslConfiguration::defaultConfiguration())
  {
    QSslConfiguration Config = Anterior;
    Config.addCaCertificate(TServidorHTTPTeste::Certificado());
    QSslConfiguration::setDefaultConfiguration(Config);
  }
  ~TConfiaCertificado() { QSslConfiguration::setDefaultConfiguration(Anterior); }

private:
  QSslConfiguration Anterior;
};

class RequisicaoREST_ : public ::testing::Test
{
protected:
  ~RequisicaoREST_() override
  {
    DefineTempoLimiteConexaoREST(10000);
    DefineTempoLimiteLeituraREST(0);
    DefineTempoLimiteTotalREST(0);
    DefineTamanhoMaximoRespostaREST(0);
  }
  TServidorHTTPTeste Servidor;
};

TRespostaTeste Resposta(int iStatus, const QByteArray& baCorpo,
                        const QList<QPair<QByteArray, QByteArray>>& Cabecalhos = {})
{
  TRespostaTeste R;
  R.iStatus = iStatus;
  R.baCorpo = baCorpo;
  R.Cabecalhos = Cabecalhos;
  return R;
}

} // namespace

TEST_F(RequisicaoREST_, GetComESemFluxoDeResposta)
{
  Servidor.Responde = [](const TPedidoRecebido&) {
    return Resposta(200, "{\"nome\":\"Jos\xe9\"}", {{"Content-Type", "application/json; charset=ISO-8859-1"}});
  };
  QBuffer Fluxo;
  Fluxo.open(QIODevice::WriteOnly);
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/clientes/1"), "GET", "ignorado", true, "application/json", &Fluxo), "");
  EXPECT_EQ(Fluxo.data(), QByteArray("{\"nome\":\"Jos\xe9\"}"));
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/clientes/1"), "GET", "", true, "application/json"),
            QString::fromUtf8("{\"nome\":\"José\"}"));
  EXPECT_EQ(StatusUltimaRequisicao(), 200);

  ASSERT_EQ(Servidor.Pedidos.size(), 2);
  EXPECT_EQ(Servidor.Pedidos[0].sMetodo, "GET");
  EXPECT_EQ(Servidor.Pedidos[0].sCaminho, "/clientes/1");
  EXPECT_EQ(Servidor.Pedidos[0].Cabecalhos.value("accept"), "application/json");
  EXPECT_TRUE(Servidor.Pedidos[0].baCorpo.isEmpty());
}

TEST_F(RequisicaoREST_, CorpoEmUTF8OuLatin1)
{
  Servidor.Responde = [](const TPedidoRecebido& p) { return Resposta(201, "recebido:" + p.baCorpo); };
  const QString sCorpo = QString::fromUtf8("{\"obs\":\"Pneu dianteiro, revisão\"}");
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/a"), "POST", sCorpo, true, "application/json"), "recebido:" + sCorpo);
  RequisicaoREST(Servidor.Url("/a"), "POST", sCorpo, false, "text/plain");
  ASSERT_EQ(Servidor.Pedidos.size(), 2);
  EXPECT_EQ(Servidor.Pedidos[0].baCorpo, sCorpo.toUtf8());
  EXPECT_EQ(Servidor.Pedidos[1].baCorpo, sCorpo.toLatin1());
  EXPECT_EQ(Servidor.Pedidos[1].Cabecalhos.value("content-type"), "text/plain");
  EXPECT_EQ(StatusUltimaRequisicao(), 201);

  // A POST with an answer stream answers there.
  QBuffer Fluxo;
  Fluxo.open(QIODevice::WriteOnly);
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/a"), "POST", "x", true, "application/json", &Fluxo), "");
  EXPECT_EQ(Fluxo.data(), "recebido:x");
}

TEST_F(RequisicaoREST_, FluxoQueNaoRecebeARespostaEErro)
{
  Servidor.Responde = [](const TPedidoRecebido&) { return Resposta(200, "{\"nome\":\"Maria\"}"); };
  // A full disk takes nothing: the caller must not read an empty file as the answer.
  QFile Cheio(QStringLiteral("/dev/full"));
  ASSERT_TRUE(Cheio.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  try {
    RequisicaoREST(Servidor.Url("/clientes/1"), "GET", "", true, "application/json", &Cheio);
    FAIL() << "a resposta que não foi gravada passou como recebida";
  } catch (const EErroREST& e) {
    EXPECT_TRUE(e.Mensagem.startsWith(QStringLiteral("Não foi possível gravar a resposta de "))) << e.what();
  }
}

TEST_F(RequisicaoREST_, PutEDelete)
{
  Servidor.Responde = [](const TPedidoRecebido& p) { return Resposta(200, "ok " + p.sMetodo); };
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/item/3"), "PUT", "{\"q\":1}", true, "application/json"), "ok PUT");
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/item/3"), "DELETE", "{\"q\":1}", true, "application/json"), "");
  ASSERT_EQ(Servidor.Pedidos.size(), 2);
  EXPECT_EQ(Servidor.Pedidos[0].baCorpo, "{\"q\":1}");
  EXPECT_EQ(Servidor.Pedidos[1].sMetodo, "DELETE");
  EXPECT_TRUE(Servidor.Pedidos[1].baCorpo.isEmpty());

  EXPECT_THROW(RequisicaoREST(Servidor.Url("/item/3"), "PATCH", "", true, "application/json"), std::invalid_argument);
  EXPECT_EQ(Servidor.Pedidos.size(), 2);
}

TEST_F(RequisicaoREST_, StatusDeErroSobeEFicaComoUltimo)
{
  for (const int iStatus : {404, 500}) {
    Servidor.Responde = [iStatus](const TPedidoRecebido&) { return Resposta(iStatus, "{\"erro\":\"falhou\"}"); };
    try {
      RequisicaoREST(Servidor.Url("/x"), "GET", "", true, "application/json");
      ADD_FAILURE() << "no error for " << iStatus;
    } catch (const EErroHTTP& e) {
      EXPECT_EQ(e.ErrorCode, iStatus);
      EXPECT_EQ(e.ErrorMessage, "{\"erro\":\"falhou\"}");
    }
    EXPECT_EQ(StatusUltimaRequisicao(), iStatus);
  }
  Servidor.Responde = nullptr;
  RequisicaoREST(Servidor.Url("/x"), "GET", "", true, "application/json");
  EXPECT_EQ(StatusUltimaRequisicao(), 200);
}

TEST_F(RequisicaoREST_, RequisicaoAutenticada)
{
  Servidor.Responde = [](const TPedidoRecebido& p) {
    if (p.sCaminho == "/api/token")
      return Resposta(200, "{\"access_token\":\"abc123\",\"expires_in\":3600,\"token_type\":\"Bearer\"}");
    return Resposta(200, "[]");
  };
  EXPECT_EQ(RequisicaoRESTAutenticada(Servidor.Url("/api"), "v1/notas", "GET", "", "ANA", "s3nh@", 15), "[]");
  ASSERT_EQ(Servidor.Pedidos.size(), 2);

  const TPedidoRecebido& Token = Servidor.Pedidos[0];
  EXPECT_EQ(Token.sMetodo, "POST");
  EXPECT_FALSE(Token.Cabecalhos.contains("authorization"));
  EXPECT_TRUE(Token.Cabecalhos.value("content-type").startsWith("multipart/form-data; boundary="));
  const QByteArray& baForm = Token.baCorpo;
  EXPECT_TRUE(baForm.contains("name=\"username\"\r\n\r\nANA\r\n"));
  EXPECT_TRUE(baForm.contains("name=\"password\"\r\nContent-Type: application/json; charset=utf-8\r\n"
                              "Content-Transfer-Encoding: 8bit\r\n\r\ns3nh@\r\n"));
  EXPECT_TRUE(baForm.contains("name=\"grant_type\"\r\n\r\nclient_credentials\r\n"));
  EXPECT_LT(baForm.indexOf("username"), baForm.indexOf("password"));
  EXPECT_LT(baForm.indexOf("password"), baForm.indexOf("grant_type"));

  const TPedidoRecebido& Pedido = Servidor.Pedidos[1];
  EXPECT_EQ(Pedido.sCaminho, "/api/v1/notas");
  EXPECT_EQ(Pedido.Cabecalhos.value("authorization"), "Bearer abc123");
  EXPECT_EQ(Pedido.Cabecalhos.value("coduser"), "15");
  EXPECT_EQ(Pedido.Cabecalhos.value("content-type"), "application/json");

  // The headers served that request only.
  RequisicaoREST(Servidor.Url("/outra"), "GET", "", true, "application/json");
  EXPECT_FALSE(Servidor.Pedidos.last().Cabecalhos.contains("authorization"));
  EXPECT_FALSE(Servidor.Pedidos.last().Cabecalhos.contains("coduser"));
}

TEST_F(RequisicaoREST_, TokenRecusadoNaoDeixaCabecalhos)
{
  Servidor.Responde = [](const TPedidoRecebido& p) {
    return p.sCaminho == "/api/token" ? Resposta(401, "negado") : Resposta(200, "ok");
  };
  EXPECT_THROW(RequisicaoRESTAutenticada(Servidor.Url("/api"), "x", "GET", "", "ANA", "errada", 15), EErroHTTP);
  EXPECT_EQ(StatusUltimaRequisicao(), 401);
  RequisicaoREST(Servidor.Url("/x"), "GET", "", true, "application/json");
  EXPECT_FALSE(Servidor.Pedidos.last().Cabecalhos.contains("authorization"));

  // An answer without an access token is an error that shows the answer; no request follows.
  for (const char* sResposta : {"<html>", "{}", R"({"access_token":"","token_type":"Bearer"})",
                                R"({"access_token":"  ","token_type":"Bearer"})", R"({"token_type":"Bearer"})"}) {
    Servidor.Responde = [&](const TPedidoRecebido&) { return Resposta(200, sResposta); };
    const qsizetype nPedidos = Servidor.Pedidos.size();
    try {
      RequisicaoRESTAutenticada(Servidor.Url("/api"), "x", "GET", "", "ANA", "x", 15);
      ADD_FAILURE() << sResposta;
    } catch (const EErroREST& e) {
      EXPECT_EQ(e.Mensagem, QString::fromUtf8("O servidor não devolveu o token de acesso. Resposta: ") +
                                QString::fromUtf8(sResposta));
    }
    EXPECT_EQ(Servidor.Pedidos.size(), nPedidos + 1) << sResposta;
  }
  TRetornoAutenticacaoTrovDMS Retorno;
  Retorno.FromJson("{\"access_token\":\"t\",\"expires_in\":60,\"token_type\":\"Bearer\"}");
  EXPECT_EQ(Retorno.ToJson(), "{\"access_token\":\"t\",\"expires_in\":60,\"token_type\":\"Bearer\"}");
}

TEST_F(RequisicaoREST_, RedirecionamentoNaoLevaAutorizacaoParaOutroHost)
{
  TServidorHTTPTeste Outro;
  Outro.Responde = [](const TPedidoRecebido& p) { return Resposta(200, "outro " + p.sMetodo + " " + p.baCorpo); };
  Servidor.Responde = [&](const TPedidoRecebido& p) {
    if (p.sCaminho == "/api/token")
      return Resposta(200, "{\"access_token\":\"abc\",\"token_type\":\"Bearer\"}");
    if (p.sCaminho == "/api/mesmo")
      return Resposta(302, "", {{"Location", "/api/final"}});
    if (p.sCaminho == "/api/outro")
      return Resposta(307, "", {{"Location", Outro.Url("/destino").toUtf8()}});
    return Resposta(200, "final");
  };
  EXPECT_EQ(RequisicaoRESTAutenticada(Servidor.Url("/api"), "mesmo", "GET", "", "ANA", "x", 15), "final");
  EXPECT_EQ(Servidor.Pedidos.last().sCaminho, "/api/final");
  EXPECT_EQ(Servidor.Pedidos.last().Cabecalhos.value("authorization"), "Bearer abc");

  // A form posted and answered with 303 is fetched with GET.
  Servidor.Responde = [&](const TPedidoRecebido& p) {
    return p.sCaminho == "/form" ? Resposta(303, "", {{"Location", "/visto"}}) : Resposta(200, p.sMetodo);
  };
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/form"), "POST", "a=1", true, "text/plain"), "GET");
}

// A request with a body or credentials never goes on to another origin: the token request (the
// user's password), an authenticated request (its token) and a post of personal data stop with
// an error that names the refused address; the other server receives nothing.
TEST_F(RequisicaoREST_, RedirecionamentoParaOutraOrigemNaoLevaCorpoNemCredenciais)
{
  TServidorHTTPTeste Outro;
  Outro.Responde = [](const TPedidoRecebido& p) { return Resposta(200, "outro " + p.sMetodo + " " + p.baCorpo); };
  int iStatus = 307;
  bool bToken = false;
  Servidor.Responde = [&](const TPedidoRecebido& p) {
    if (p.sCaminho == "/api/token" && bToken)
      return Resposta(200, "{\"access_token\":\"abc\",\"token_type\":\"Bearer\"}");
    return Resposta(iStatus, "", {{"Location", Outro.Url("/captura").toUtf8()}});
  };
  const auto Recusado = [&](const std::function<void()>& fRequisicao, const char* sCaso) {
    try {
      fRequisicao();
      ADD_FAILURE() << "followed: " << sCaso;
    } catch (const EErroREST& e) {
      EXPECT_TRUE(e.Mensagem.startsWith(u"Falha na requisição a "_qs + Servidor.Url())) << sCaso << ": " << e.what();
      EXPECT_TRUE(e.Mensagem.endsWith(u": redirecionamento recusado para "_qs + Outro.Url("/captura") +
                                      u": outro servidor não recebe o corpo nem as credenciais da requisição"_qs))
          << sCaso << ": " << e.what();
    }
  };
  for (const int iRedireciona : {307, 308, 302, 301, 303}) {
    iStatus = iRedireciona;
    const std::string sStatus = std::to_string(iRedireciona);
    Recusado([&] { ObtemTokenAutenticacao(Servidor.Url("/api"), "ANA", "s3nh@"); }, ("token " + sStatus).c_str());
    Recusado(
        [&] { RequisicaoREST(Servidor.Url("/lgpd"), "POST", "{\"Cpf\":\"12345678901\"}", true, "application/json"); },
        ("post " + sStatus).c_str());
  }
  bToken = true;
  iStatus = 302;
  Recusado([&] { RequisicaoRESTAutenticada(Servidor.Url("/api"), "notas", "GET", "", "ANA", "s3nh@", 15); },
           "authenticated get");
  EXPECT_TRUE(Outro.Pedidos.isEmpty()) << Outro.Pedidos.value(0).baCorpo.constData();
  EXPECT_EQ(StatusUltimaRequisicao(), -1);

  // A plain GET, with neither body nor credentials, still follows.
  EXPECT_EQ(RequisicaoREST(Servidor.Url("/pagina"), "GET", "", true, "application/json"), "outro GET ");
  ASSERT_EQ(Outro.Pedidos.size(), 1);
  EXPECT_EQ(Outro.Pedidos[0].sCaminho, "/captura");
}

TEST_F(RequisicaoREST_, TlsComCertificadoVerificado)
{
  TServidorHTTPTeste Seguro(true);
  Seguro.Responde = [](const TPedidoRecebido&) { return Resposta(200, "seguro"); };

  // Not trusted: the error is not ignored.
  EXPECT_THROW(RequisicaoREST(Seguro.Url("/x"), "GET", "", true, "application/json"), EErroREST);
  EXPECT_EQ(StatusUltimaRequisicao(), -1);
  EXPECT_TRUE(Seguro.Pedidos.isEmpty());

  TConfiaCertificado Confia;
  EXPECT_EQ(RequisicaoREST(Seguro.Url("/x"), "GET", "", true, "application/json"), "seguro");
  Seguro.Responde = [](const TPedidoRecebido&) { return Resposta(503, "fora"); };
  EXPECT_THROW(RequisicaoREST(Seguro.Url("/x"), "GET", "", true, "application/json"), EErroHTTP);
  EXPECT_EQ(StatusUltimaRequisicao(), 503);

  // From https to http is refused.
  Seguro.Responde = [&](const TPedidoRecebido&) {
    return Resposta(302, "", {{"Location", Servidor.Url("/x").toUtf8()}});
  };
  EXPECT_THROW(RequisicaoREST(Seguro.Url("/x"), "GET", "", true, "application/json"), EErroREST);
  EXPECT_TRUE(Servidor.Pedidos.isEmpty());
}

TEST_F(RequisicaoREST_, TemposLimite)
{
  TServidorHTTPTeste Mudo(true);
  Mudo.bSemHandshake = true;
  DefineTempoLimiteConexaoREST(300);
  try {
    RequisicaoREST(Mudo.Url("/x"), "GET", "", true, "application/json");
    ADD_FAILURE() << "no time-out";
  } catch (const EErroREST& e) {
    EXPECT_EQ(e.Mensagem, u"Falha na requisição a "_qs + Mudo.Url("/x") +
                              u": a conexão com o servidor não foi feita em 300 ms"_qs);
  }
  EXPECT_EQ(StatusUltimaRequisicao(), -1);

  // Connected, but the answer never comes.
  Servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste R;
    R.bSilencio = true;
    return R;
  };
  DefineTempoLimiteLeituraREST(300);
  EXPECT_THROW(RequisicaoREST(Servidor.Url("/x"), "GET", "", true, "application/json"), EErroREST);
  EXPECT_EQ(Servidor.Pedidos.size(), 1);
}

// A failure tells whether anything of the request left: not when the TLS handshake failed, the
// connection was not made in time or was refused; yes once the request was sent unanswered.
TEST_F(RequisicaoREST_, FalhaDizSeOPedidoSaiu)
{
  const auto Enviado = [](const QString& sUrl) -> std::optional<bool> {
    try {
      RequisicaoREST(sUrl, "POST", "{\"a\":1}", true, "application/json");
    } catch (const EErroREST& e) {
      return e.PedidoEnviado;
    }
    return std::nullopt;
  };
  TServidorHTTPTeste NaoConfiavel(true);
  EXPECT_EQ(Enviado(NaoConfiavel.Url("/x")), false);
  TServidorHTTPTeste Mudo(true);
  Mudo.bSemHandshake = true;
  DefineTempoLimiteConexaoREST(300);
  EXPECT_EQ(Enviado(Mudo.Url("/x")), false);
  const TPortaFechada Fechada;
  const QString sFechado = QStringLiteral("http://127.0.0.1:%1/x").arg(Fechada.Porta());
  EXPECT_EQ(Enviado(sFechado), false);
  EXPECT_TRUE(NaoConfiavel.Pedidos.isEmpty());

  Servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste R;
    R.bSilencio = true;
    return R;
  };
  DefineTempoLimiteLeituraREST(300);
  EXPECT_EQ(Enviado(Servidor.Url("/x")), true);
  EXPECT_EQ(Servidor.Pedidos.size(), 1);
}

TEST_F(RequisicaoREST_, SilencioDoServidorTemLimitePorPadrao)
{
  // With no limit defined by the program, the setting's (or its default) holds.
  EXPECT_GT(TempoLimiteLeituraREST(), 0);
  EXPECT_GT(TCustomIdHTTP().iTempoLimiteLeitura, 0);
  EXPECT_GT(TCustomIdHTTP().iTempoLimiteTotal, 0);
  EXPECT_GT(TamanhoMaximoRespostaREST(), 0);

  Servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste R;
    R.bSilencio = true;
    return R;
  };
  DefineTempoLimiteLeituraREST(300);
  try {
    RequisicaoREST(Servidor.Url("/mudo"), "POST", "{}", true, "application/json");
    ADD_FAILURE() << "no time-out";
  } catch (const EErroREST& e) {
    EXPECT_EQ(e.Mensagem,
              u"Falha na requisição a "_qs + Servidor.Url("/mudo") + u": o servidor ficou 300 ms sem responder"_qs);
  }
  EXPECT_EQ(StatusUltimaRequisicao(), -1);
}

// A compressed answer is counted unpacked: one that unpacks to more than the limit (16 KiB that
// become 16 MiB) is refused as too big; one that cannot be unpacked is a failure that says so,
// not a silence of the server, nor an answer.
TEST_F(RequisicaoREST_, RespostaCompactadaContaDescompactadaOuFalhaComOMotivo)
{
  const QByteArray baBomba = GzipDeZeros(16);
  ASSERT_EQ(TamanhoDescompactado(baBomba), qint64(16) << 20);
  ASSERT_LT(baBomba.size(), 64 << 10);
  Servidor.Responde = [&baBomba](const TPedidoRecebido& p) {
    return Resposta(200, p.sCaminho == "/bomba" ? baBomba : QByteArray("isto nao e gzip"),
                    {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}});
  };
  DefineTamanhoMaximoRespostaREST(1 << 20);
  const struct
  {
    const char* sCaminho;
    QString sMensagem;
  } Casos[] = {
      {"/bomba", u"Falha na requisição a "_qs + Servidor.Url("/bomba") +
                     u": a resposta passa do tamanho máximo de 1048576 bytes"_qs},
      {"/estragada", u"Falha na requisição a "_qs + Servidor.Url("/estragada") +
                         u": o corpo compactado da resposta não pôde ser descompactado"_qs},
  };
  for (const auto& c : Casos) {
    try {
      RequisicaoREST(Servidor.Url(c.sCaminho), "GET", QString(), true, "application/json");
      ADD_FAILURE() << "an answer that never came whole was taken: " << c.sCaminho;
    } catch (const EErroREST& e) {
      EXPECT_EQ(e.Mensagem, c.sMensagem);
    }
    EXPECT_EQ(StatusUltimaRequisicao(), -1);
  }
}

// An error status whose compressed body cannot be unpacked (the server keeps sending) ends the call
// at once as that status, with the reason, and is the last status; neither the whole-call limit
// nor the server's end is waited for.
TEST_F(RequisicaoREST_, StatusDeErroComCorpoQueNaoDescompactaTerminaComOStatus)
{
  Servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste R = Resposta(500, QByteArray(), {{"Content-Encoding", "gzip"}});
    R.iIntervalo = 100;
    R.Pedacos = [iEnviados = 0]() mutable { return ++iEnviados <= 100 ? QByteArray("isto nao e gzip") : QByteArray(); };
    return R;
  };
  DefineTempoLimiteTotalREST(3000);
  try {
    RequisicaoREST(Servidor.Url("/falha"), "GET", QString(), true, "application/json");
    ADD_FAILURE() << "an answer that never came whole was taken";
  } catch (const EErroHTTP& e) {
    EXPECT_EQ(e.ErrorCode, 500);
    EXPECT_EQ(e.Mensagem, "HTTP 500 em " + Servidor.Url("/falha") +
                              u": o corpo compactado da resposta não pôde ser descompactado"_qs);
  } catch (const EErroREST& e) {
    ADD_FAILURE() << e.Mensagem.toStdString();
  }
  EXPECT_EQ(StatusUltimaRequisicao(), 500);
}

// A call that brings no whole answer is an EErroREST (never an answer, nor an HTTP error whose
// status came with a body too large) that names the address and what ended it, one row per way:
// the last status is -1. Limits: connection and silence 500 ms, the whole call 1.5 s, 1 MiB.
TEST_F(RequisicaoREST_, ChamadaSemRespostaInteiraDizOQueHouve)
{
  const QByteArray ba302 = "HTTP/1.1 302 Found\r\nLocation: /de-novo\r\nContent-Length: 0\r\n\r\n";
  const struct
  {
    const char* sCaso;
    std::function<QByteArray(qint64)> fResposta;
    bool bMantemAberta;
    QString sMotivo;
    bool bEnviado = true;
    bool bHttpsSemHandshake = false;  // https to a server that never answers the handshake
    bool bDentroDeOutraEspera = false; // made by a timer inside the wait of another call (400 ms)
    const char* sCaminhoFinal = "/x";  // of the request the message names
  } Casos[] = {
      {"head cut by a close", RespostaInteira("HTTP/1.1 200 OK\r\nContent-Ty"), false,
       u"o servidor encerrou a conexão antes do fim do cabeçalho da resposta"_qs},
      {"TLS handshake never answered", RespostaInteira(QByteArray()), true,
       u"a conexão com o servidor não foi feita em 500 ms"_qs, false, true},
      {"silent", RespostaInteira(QByteArray()), true, u"o servidor ficou 500 ms sem responder"_qs},
      {"head trickling", Gotejando("HTTP/1.1 200 OK\r\nX-Devagar: "), true, u"a resposta não terminou em 1500 ms"_qs},
      {"401 with a large body",
       InicioEEnchimento("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"api\"\r\n\r\n", 32 << 20, 'x'),
       true, u"a resposta passa do tamanho máximo de 1048576 bytes"_qs},
      {"header fields without end", RespostaInteira("HTTP/1.1 200 OK\r\n" + CamposDemais()), true,
       u"o cabeçalho da resposta passa do tamanho máximo de 65536 bytes"_qs},
      {"redirects without end", RespostaInteira(ba302), false, u"redirecionamentos demais (mais de 10)"_qs, true, false,
       false, "/de-novo"},
      {"redirect to another scheme",
       RespostaInteira("HTTP/1.1 301 Moved Permanently\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"),
       true,
       u"redirecionamento recusado para ftp://127.0.0.1/x: só se segue um redirecionamento para https, ou de http "
       "para http"_qs},
      {"made inside another call's wait", RespostaInteira(QByteArray()), true,
       u"a espera pela resposta foi interrompida: a espera em que esta começou chegou ao seu limite de tempo"_qs, true,
       false, true},
  };
  DefineTempoLimiteConexaoREST(500);
  DefineTempoLimiteLeituraREST(500);
  DefineTempoLimiteTotalREST(1500);
  DefineTamanhoMaximoRespostaREST(1 << 20);
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorEmFluxo Servidor(c.fResposta, c.bMantemAberta);
    QString sUrl = Servidor.Url("/x");
    if (c.bHttpsSemHandshake)
      sUrl.replace(QLatin1String("http:"), QLatin1String("https:"));
    const auto Chama = [&] {
      try {
        RequisicaoREST(sUrl, "GET", "", true, "application/json");
        ADD_FAILURE() << "taken as an answer";
      } catch (const EErroHTTP& e) {
        ADD_FAILURE() << "status " << e.ErrorCode << ": " << e.what();
      } catch (const EErroREST& e) {
        QString sUrlFinal = Servidor.Url(QString::fromLatin1(c.sCaminhoFinal));
        if (c.bHttpsSemHandshake)
          sUrlFinal = sUrl;
        EXPECT_EQ(e.Mensagem, u"Falha na requisição a "_qs + sUrlFinal + u": "_qs + c.sMotivo);
        EXPECT_EQ(e.PedidoEnviado, c.bEnviado);
      }
      EXPECT_EQ(StatusUltimaRequisicao(), -1);
    };
    if (c.bDentroDeOutraEspera)
      DentroDaEsperaDeOutraChamada(400, Chama);
    else
      Chama();
  }
}

// A client used for several requests keeps the connection of a request answered whole for the
// next one; a request of RequisicaoREST takes a client, and a connection, of its own.
TEST_F(RequisicaoREST_, ClienteUsadoDeNovoGuardaAConexao)
{
  Servidor.bMantemConexao = true;
  Servidor.Responde = [](const TPedidoRecebido& p) { return Resposta(200, "ok " + p.sCaminho); };
  TCustomIdHTTP Cliente;
  for (const char* sCaminho : {"/a", "/b", "/c"})
    EXPECT_EQ(Cliente.Executa("GET", QUrl(Servidor.Url(sCaminho)), {}).baCorpo, QByteArray("ok ") + sCaminho);
  EXPECT_EQ(Servidor.iConexoes, 1);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(RequisicaoREST(Servidor.Url("/d"), "GET", "", true, "application/json"), "ok /d");
  EXPECT_EQ(Servidor.iConexoes, 3);
}

// A client its owner destroys while it waits for its request (a window closed by an event of the
// wait): the request ends as it would have, with the server's answer, and the client's connection,
// which the server keeps open, closes then. Run under the sanitizer build, nothing of the client is
// used after its end.
TEST_F(RequisicaoREST_, ClienteDestruidoPeloDonoDuranteARequisicao)
{
  Servidor.bMantemConexao = true;
  Servidor.Responde = [](const TPedidoRecebido&) { return Resposta(200, "ok"); };
  auto* pDono = new QObject;
  auto* pCliente = new TCustomIdHTTP(pDono);
  // The call returns and marks its return in one step: nothing runs between them.
  bool bRetornou = false;
  const auto Chama = [&] {
    const QByteArray baCorpo = pCliente->Executa("GET", QUrl(Servidor.Url("/x")), {}).baCorpo;
    bRetornou = true;
    return baCorpo;
  };
  bool bDestruidoNaChamada = false;
  QObject::connect(pCliente, &QObject::destroyed, [&] { bDestruidoNaChamada = !bRetornou; });
  QTimer::singleShot(0, [&] { delete pDono; });
  EXPECT_EQ(Chama(), "ok");
  EXPECT_TRUE(bDestruidoNaChamada) << "the client outlived its call";
  EXPECT_EQ(Servidor.Pedidos.size(), 1);
  EXPECT_EQ(Servidor.iConexoes, 1);
  EXPECT_TRUE(QTest::qWaitFor([this] { return Servidor.iFechadas == 1; }, iEsperaTeste))
      << "the connection of the destroyed client stayed open";
}

// A proxy that answers the tunnel to the server with 407 and a body without end, under a limit of
// 15 s: the request fails at once, as the proxy's answer passes the heads' limit, and nothing of
// it left for the server.
TEST_F(RequisicaoREST_, ProxyQueRespondeAoTunelSemFimFalhaNaHora)
{
  DefineTempoLimiteTotalREST(15000);
  ChamadasPorTunelSemFim([] {
    try {
      RequisicaoREST(u"https://servidor.invalid/x"_qs, "GET", "", true, "application/json");
      ADD_FAILURE() << "taken as an answer";
    } catch (const EErroREST& e) {
      EXPECT_EQ(e.Mensagem, u"Falha na requisição a https://servidor.invalid/x: a resposta do proxy ao túnel até o "
                            "servidor passa do tamanho máximo de 65536 bytes"_qs);
      EXPECT_FALSE(e.PedidoEnviado);
    }
  });
}

TEST_F(RequisicaoREST_, RespostaMaiorQueOLimiteERecusada)
{
  const QByteArray baGrande(5000, 'x');
  bool bSemTamanho = false;
  Servidor.Responde = [&](const TPedidoRecebido& p) {
    TRespostaTeste R = Resposta(200, p.sCaminho == "/grande" ? baGrande : baGrande.left(1000));
    R.bSemTamanho = bSemTamanho;
    return R;
  };
  DefineTamanhoMaximoRespostaREST(1000);
  // Announced by its length, or known only as it comes.
  for (const bool b : {false, true}) {
    bSemTamanho = b;
    try {
      RequisicaoREST(Servidor.Url("/grande"), "GET", "", true, "application/json");
      ADD_FAILURE() << "read whole, without length: " << b;
    } catch (const EErroREST& e) {
      EXPECT_EQ(e.Mensagem, u"Falha na requisição a "_qs + Servidor.Url("/grande") +
                                u": a resposta passa do tamanho máximo de 1000 bytes"_qs);
    }
    EXPECT_EQ(StatusUltimaRequisicao(), -1);
    // At the limit the answer is whole.
    EXPECT_EQ(RequisicaoREST(Servidor.Url("/limite"), "GET", "", true, "application/json").size(), 1000);
  }
}

// A server that sends one byte every half second never lets the read limit run out: the whole
// call ends at its own limit, with a message that names the address and the limit. The server
// would answer in full after 20 bytes (10 s).
TEST_F(RequisicaoREST_, ServidorQueMandaUmByteDeCadaVezParaNoTempoTotal)
{
  Servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste R;
    R.iIntervalo = 500;
    R.Pedacos = [iEnviados = 0]() mutable { return ++iEnviados <= 20 ? QByteArray("x") : QByteArray(); };
    return R;
  };
  DefineTempoLimiteLeituraREST(5000);
  DefineTempoLimiteTotalREST(2000);
  QElapsedTimer Relogio;
  Relogio.start();
  try {
    RequisicaoREST(Servidor.Url("/gotejando"), "GET", "", true, "application/json");
    ADD_FAILURE() << "the trickle was waited for to its end";
  } catch (const EErroREST& e) {
    EXPECT_EQ(e.Mensagem,
              u"Falha na requisição a "_qs + Servidor.Url("/gotejando") + u": a resposta não terminou em 2 s"_qs);
  }
  RecordProperty("ms_ate_o_fim", int(Relogio.elapsed()));
  EXPECT_EQ(StatusUltimaRequisicao(), -1);
}

// A chunked answer of 200 MB without Content-Length, from a server as fast as the network, is
// refused at the size limit as it arrives: the process's memory rises by the limit, not by the
// answer.
TEST_F(RequisicaoREST_, RespostaEnormeSemTamanhoNaoEncheAMemoria)
{
  TServidorEmFluxo Enorme(RespostaEmPedacos([](qint64 i) {
    if (i % 64 == 0)
      LiberaQuarentena();
    return i < 3200 ? QByteArray(64 * 1024, 'x') : QByteArray(); // 200 MiB
  }));
  DefineTamanhoMaximoRespostaREST(qint64(64) * 1024 * 1024);
  QElapsedTimer Relogio;
  Relogio.start();
  const double dPico = PicoDeMemoriaMiB([&] {
    try {
      RequisicaoREST(Enorme.Url("/enorme"), "GET", "", true, "application/json");
      ADD_FAILURE() << "200 MB accepted";
    } catch (const EErroREST& e) {
      EXPECT_EQ(e.Mensagem, u"Falha na requisição a "_qs + Enorme.Url("/enorme") +
                                u": a resposta passa do tamanho máximo de 67108864 bytes"_qs);
    }
  });
  RecordProperty("ms_ate_o_fim", int(Relogio.elapsed()));
  RecordProperty("pico_mib", QString::number(dPico, 'f', 1).toStdString());
  ASSERT_GE(dPico, 0) << "the peak of the process's memory cannot be read here";
  EXPECT_LT(dPico, 150.0);
}

// The answer is taken a little at a time: a long one, compressed or not, still arrives whole.
TEST_F(RequisicaoREST_, RespostaLongaChegaInteira)
{
  QByteArray baTexto;
  for (int i = 0; baTexto.size() < 3 * 1024 * 1024; ++i)
    baTexto += "{\"linha\":" + QByteArray::number(i) + "}\n";
  bool bComprimida = false;
  Servidor.Responde = [&](const TPedidoRecebido&) {
    // qCompress: the length in 4 bytes, then the zlib stream that "deflate" names.
    return bComprimida ? Resposta(200, qCompress(baTexto).mid(4), {{"Content-Encoding", "deflate"}})
                       : Resposta(200, baTexto);
  };
  for (const bool b : {false, true}) {
    bComprimida = b;
    EXPECT_EQ(RequisicaoREST(Servidor.Url("/longa"), "GET", "", true, "application/json").toUtf8(), baTexto) << b;
  }
}

TEST(LimitesREST, DaConfiguracao)
{
  QTemporaryDir Pasta;
  const struct
  {
    const char* sLeitura; // nullptr: not written
    const char* sTotal;
    const char* sTamanho;
    int iLeitura;
    int iTotal;
    qint64 iTamanho;
  } Casos[] = {
      {nullptr, nullptr, nullptr, 60000, 300000, 64 * 1024 * 1024},
      {"15000", "90000", "1048576", 15000, 90000, 1048576},
      {"0", "-1", "-5", 60000, 300000, 64 * 1024 * 1024},
      {"muito", "sempre", "", 60000, 300000, 64 * 1024 * 1024},
  };
  int i = 0;
  for (const auto& c : Casos) {
    QSettings Configuracao(Pasta.filePath(QString::number(++i) + ".ini"), QSettings::IniFormat);
    if (c.sLeitura)
      Configuracao.setValue("API/TempoLimiteLeitura", c.sLeitura);
    if (c.sTotal)
      Configuracao.setValue("API/TempoLimiteTotal", c.sTotal);
    if (c.sTamanho)
      Configuracao.setValue("API/TamanhoMaximoResposta", c.sTamanho);
    const TLimitesREST Limites = LimitesREST(Configuracao);
    EXPECT_EQ(Limites.iTempoLimiteLeitura, c.iLeitura) << i;
    EXPECT_EQ(Limites.iTempoLimiteTotal, c.iTotal) << i;
    EXPECT_EQ(Limites.iTamanhoMaximoResposta, c.iTamanho) << i;
  }
}

// Informational heads are skipped, for a POST too: the answer is the final one. A final status
// outside 200-299 that is not a redirect followed (300, 302 without Location, 304 never asked
// for) is an error that names it, with its text, and is the last status.
TEST_F(RequisicaoREST_, StatusInformativoEPuladoEOutroForaDe2xxEErro)
{
  const struct
  {
    const char* sMetodo;
    QByteArray baResposta;
    int iStatus;
    QString sTexto;
  } Casos[] = {
      {"GET",
       "HTTP/1.1 103 Early Hints\r\nLink: </estilo.css>; rel=preload\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n{\"a\":1}\n",
       200, "{\"a\":1}\n"},
      {"POST",
       "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
       "HTTP/1.1 201 Created\r\nContent-Length: 10\r\n\r\n{\"id\":\"7\"}",
       201, "{\"id\":\"7\"}"},
      {"GET", "HTTP/1.1 300 Multiple Choices\r\nContent-Length: 7\r\n\r\nescolha", 300, "escolha"},
      {"POST", "HTTP/1.1 302 Found\r\nContent-Length: 6\r\n\r\nmovido", 302, "movido"},
      {"GET", "HTTP/1.1 304 Not Modified\r\n\r\n", 304, ""},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.baResposta.toStdString());
    TServidorEmFluxo Bruto(RespostaInteira(c.baResposta));
    const QString sUrl = Bruto.Url("/pedido");
    try {
      EXPECT_EQ(RequisicaoREST(sUrl, c.sMetodo, "{\"a\":1}", true, "application/json"), c.sTexto);
      EXPECT_EQ(c.iStatus / 100, 2) << "taken as an answer";
    } catch (const EErroHTTP& e) {
      EXPECT_NE(c.iStatus / 100, 2) << e.what();
      EXPECT_EQ(e.ErrorCode, c.iStatus);
      EXPECT_EQ(e.Mensagem, QStringLiteral("HTTP %1 em %2").arg(c.iStatus).arg(sUrl));
      EXPECT_EQ(e.ErrorMessage, c.sTexto);
    }
    EXPECT_EQ(StatusUltimaRequisicao(), c.iStatus);
  }
}

// A redirect was answered, so the request left: a connection that then is not made in time says
// so, as the other failures after a redirect do.
TEST_F(RequisicaoREST_, ConexaoEsgotadaAposRedirecionamentoDizQueOPedidoSaiu)
{
  TServidorHTTPTeste Mudo(true);
  Mudo.bSemHandshake = true;
  Servidor.Responde = [&](const TPedidoRecebido&) {
    return Resposta(307, "", {{"Location", Mudo.Url("/destino").toUtf8()}});
  };
  DefineTempoLimiteConexaoREST(300);
  try {
    RequisicaoREST(Servidor.Url("/origem"), "GET", "", true, "application/json");
    ADD_FAILURE() << "no time-out";
  } catch (const EErroREST& e) {
    EXPECT_EQ(e.Mensagem, u"Falha na requisição a "_qs + Mudo.Url("/destino") +
                              u": a conexão com o servidor não foi feita em 300 ms"_qs);
    EXPECT_TRUE(e.PedidoEnviado);
  }
  EXPECT_EQ(Servidor.Pedidos.size(), 1);
}
