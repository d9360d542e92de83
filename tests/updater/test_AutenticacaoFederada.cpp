// The federated sign-in against a fake identity platform on 127.0.0.1 (authorize, token and keys
// endpoints over TLS, signing with keys of its own) and a fake browser that follows the
// authorization page back to the program's listener: the whole flow, the refusals of the
// state, of the token and of the TLS peer, the time limits, and the sign-in form on top of it.

#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "modules/geral/Geral.h"
#include "platform/Utilitarios.h"
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/VigiaDaEspera.h"
#include "updater/AzureFederatedAuth.h"
#include "updater/Login.h"
#include "updater/TokenJWT.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <mutex>

namespace {

const QString sTenant = QStringLiteral("inquilino-teste");
const QString sCliente = QStringLiteral("cliente-0001");
const QString sEscopo = QStringLiteral("openid profile api://cliente-0001/acesso");
const QString sEmail = QStringLiteral("demo@revenda.com.br");

QByteArray Base64Url(const QByteArray& ba)
{
  return ba.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// An RSA key pair of the test, its public half as a JWK.
class TChaveTeste
{
public:
  explicit TChaveTeste(const QString& sKid) : sPvKid(sKid), pChave(EVP_RSA_gen(2048)) {}
  ~TChaveTeste() { EVP_PKEY_free(pChave); }
  TChaveTeste(const TChaveTeste&) = delete;
  TChaveTeste& operator=(const TChaveTeste&) = delete;

  QJsonObject Jwk() const
  {
    return QJsonObject{{"kty", "RSA"},
                       {"use", "sig"},
                       {"kid", sPvKid},
                       {"n", QString::fromLatin1(Base64Url(Numero(OSSL_PKEY_PARAM_RSA_N)))},
                       {"e", QString::fromLatin1(Base64Url(Numero(OSSL_PKEY_PARAM_RSA_E)))}};
  }
  // A token of header and payload signed with RS256 (or another "alg" left unsigned).
  QString Token(QJsonObject Cabecalho, const QJsonObject& Carga) const
  {
    if (!Cabecalho.contains("alg"))
      Cabecalho["alg"] = "RS256";
    if (!Cabecalho.contains("kid"))
      Cabecalho["kid"] = sPvKid;
    const QByteArray baAssinado = Base64Url(QJsonDocument(Cabecalho).toJson(QJsonDocument::Compact)) + '.' +
                                  Base64Url(QJsonDocument(Carga).toJson(QJsonDocument::Compact));
    EVP_MD_CTX* pCtx = EVP_MD_CTX_new();
    size_t iTamanho = 0;
    EVP_DigestSignInit(pCtx, nullptr, EVP_sha256(), nullptr, pChave);
    EVP_DigestSign(pCtx, nullptr, &iTamanho, reinterpret_cast<const unsigned char*>(baAssinado.constData()),
                   size_t(baAssinado.size()));
    QByteArray baAssinatura(qsizetype(iTamanho), '\0');
    EVP_DigestSign(pCtx, reinterpret_cast<unsigned char*>(baAssinatura.data()), &iTamanho,
                   reinterpret_cast<const unsigned char*>(baAssinado.constData()), size_t(baAssinado.size()));
    EVP_MD_CTX_free(pCtx);
    return QString::fromLatin1(baAssinado + '.' + Base64Url(baAssinatura.left(qsizetype(iTamanho))));
  }

private:
  QByteArray Numero(const char* sParametro) const
  {
    BIGNUM* pNumero = nullptr;
    EVP_PKEY_get_bn_param(pChave, sParametro, &pNumero);
    QByteArray ba(BN_num_bytes(pNumero), '\0');
    BN_bn2bin(pNumero, reinterpret_cast<unsigned char*>(ba.data()));
    BN_free(pNumero);
    return ba;
  }
  QString sPvKid;
  EVP_PKEY* pChave;
};

// The identity platform of the tests: a TLS server on 127.0.0.1 with its own thread (the
// program waits for the browser without running its event loop).
class TPlataformaTeste
{
public:
  TPlataformaTeste()
  {
    TServidorHTTPTeste::Certificado();
    Fio.start();
    pContexto = new QObject;
    pContexto->moveToThread(&Fio);
    QMetaObject::invokeMethod(
        pContexto,
        [this] {
          pServidor = new TServidorHTTPTeste(true);
          pServidor->Responde = [this](const TPedidoRecebido& Pedido) { return Atende(Pedido); };
        },
        Qt::BlockingQueuedConnection);
  }
  ~TPlataformaTeste()
  {
    // The server goes on its own thread; the context object once that thread has ended (never
    // inside a call it is running). The thread only serves, nothing of it waits: it ends at once.
    // One still running at the cap ends the test process (a QThread destroyed while it runs).
    QMetaObject::invokeMethod(
        pContexto, [this] { delete pServidor; }, Qt::BlockingQueuedConnection);
    Fio.quit();
    if (!Fio.wait(QDeadlineTimer(iEsperaTeste))) {
      ADD_FAILURE() << "the identity platform's thread did not end";
      return;
    }
    delete pContexto;
  }

  QString Host() const { return pServidor->Url(); }
  QString Emissor() const { return Host() + "/" + sTenant + "/v2.0"; }
  // The claims of a good token for the user.
  QJsonObject Carga() const
  {
    const qint64 iAgora = QDateTime::currentSecsSinceEpoch();
    return QJsonObject{{"iss", Emissor()},   {"aud", sCliente},       {"exp", iAgora + 3600}, {"nbf", iAgora - 60},
                       {"iat", iAgora - 60}, {"unique_name", sEmail}, {"ipaddr", "10.1.2.3"}, {"name", "Usuario Demo"}};
  }

  // What the token endpoint issues; set by the test before the flow (default: a good token).
  std::function<QString()> EmiteToken;
  // State the authorize endpoint sends back instead of the request's.
  QString sEstadoForcado;
  // The authorize endpoint refuses the sign-in.
  bool bRecusaLogin = false;
  // The token endpoint never answers.
  bool bTokenMudo = false;

  TChaveTeste Chave{"chave-1"};

  struct TRegistro
  {
    QList<QUrlQuery> Autorizacoes;
    QList<QUrlQuery> PedidosToken;
    int iPedidosChaves = 0;
    bool bVerificadorConfere = false;
  };
  TRegistro Registro()
  {
    std::lock_guard<std::mutex> Trava(mtx);
    return Reg;
  }

private:
  TRespostaTeste Atende(const TPedidoRecebido& Pedido)
  {
    std::lock_guard<std::mutex> Trava(mtx);
    const QUrl url = QUrl::fromEncoded(Pedido.sCaminho);
    const QString sBase = "/" + sTenant;
    TRespostaTeste Resposta;
    if (Pedido.sMetodo == "GET" && url.path() == sBase + "/oauth2/v2.0/authorize") {
      const QUrlQuery q(url.query());
      Reg.Autorizacoes << q;
      sDesafio = q.queryItemValue("code_challenge");
      QUrlQuery Retorno;
      if (bRecusaLogin) {
        Retorno.addQueryItem("error", "access_denied");
        Retorno.addQueryItem("error_description", "O usuário cancelou o login.");
      } else
        Retorno.addQueryItem("code", "codigo-" + QString::number(Reg.Autorizacoes.size()));
      Retorno.addQueryItem("state",
                           sEstadoForcado.isEmpty() ? q.queryItemValue("state", QUrl::FullyDecoded) : sEstadoForcado);
      QUrl Destino(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
      Destino.setQuery(Retorno);
      Resposta.iStatus = 302;
      Resposta.Cabecalhos = {{"Location", Destino.toEncoded()}};
    } else if (Pedido.sMetodo == "POST" && url.path() == sBase + "/oauth2/v2.0/token") {
      const QUrlQuery q(QString::fromLatin1(Pedido.baCorpo));
      Reg.PedidosToken << q;
      if (bTokenMudo) {
        Resposta.bSilencio = true;
        return Resposta;
      }
      Reg.bVerificadorConfere = Base64Url(QCryptographicHash::hash(q.queryItemValue("code_verifier").toLatin1(),
                                                                   QCryptographicHash::Sha256)) == sDesafio.toLatin1();
      if (!Reg.bVerificadorConfere || q.queryItemValue("grant_type") != "authorization_code") {
        Resposta.iStatus = 400;
        Resposta.baCorpo = R"({"error":"invalid_grant","error_description":"PKCE inválido"})";
      } else
        Resposta.baCorpo =
            QJsonDocument(QJsonObject{{"token_type", "Bearer"},
                                      {"access_token", EmiteToken ? EmiteToken() : Chave.Token({}, Carga())}})
                .toJson();
    } else if (Pedido.sMetodo == "GET" && url.path() == sBase + "/discovery/v2.0/keys") {
      ++Reg.iPedidosChaves;
      Resposta.baCorpo = QJsonDocument(QJsonObject{{"keys", QJsonArray{Chave.Jwk()}}}).toJson();
    } else
      Resposta.iStatus = 404;
    return Resposta;
  }

  QThread Fio;
  QObject* pContexto = nullptr;
  TServidorHTTPTeste* pServidor = nullptr;
  std::mutex mtx;
  TRegistro Reg;
  QString sDesafio;
};

// One GET of a browser, blocking (the browser lives on a thread of its own); TLS trusts the
// test certificate. Answers status, Location and body.
struct TRespostaNavegador
{
  int iStatus = 0;
  QByteArray baLocal;
  QByteArray baCorpo;
};
TRespostaNavegador Get(const QUrl& url)
{
  const bool bTls = url.scheme() == "https";
  QSslSocket Socket;
  if (bTls) {
    QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
    Tls.addCaCertificate(TServidorHTTPTeste::Certificado());
    Socket.setSslConfiguration(Tls);
    Socket.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    if (!Socket.waitForEncrypted(iEsperaTeste))
      return {};
  } else {
    Socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!Socket.waitForConnected(iEsperaTeste))
      return {};
  }
  Socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
               " HTTP/1.1\r\nHost: " + url.host().toLatin1() + "\r\nConnection: close\r\n\r\n");
  QByteArray baTudo;
  while (Socket.waitForReadyRead(iEsperaTeste))
    baTudo += Socket.readAll();
  baTudo += Socket.readAll();
  TRespostaNavegador Resposta;
  const qsizetype iFim = baTudo.indexOf("\r\n\r\n");
  const QList<QByteArray> lstLinhas = baTudo.left(iFim).split('\n');
  Resposta.iStatus = lstLinhas.value(0).split(' ').value(1).toInt();
  for (const QByteArray& baLinha : lstLinhas)
    if (baLinha.toLower().startsWith("location:"))
      Resposta.baLocal = baLinha.mid(9).trimmed();
  Resposta.baCorpo = iFim < 0 ? QByteArray() : baTudo.mid(iFim + 4);
  return Resposta;
}

// The browser of the tests: opens the authorization page and follows its redirect to the
// listener on a thread of its own, as a real browser would while the program waits.
class TNavegadorTeste
{
public:
  enum TComportamento {
    Segue,           // follows the authorization page back to the program
    SegueEPedeIcone, // then asks the listener for a page icon
    NuncaVolta,      // opens the page and never returns
    PrendeConexao,   // holds a connection to the listener without a request, then follows
    NaoAbre,         // the browser cannot be started
  };
  explicit TNavegadorTeste(TComportamento c = Segue) : Comportamento(c) {}
  ~TNavegadorTeste() { Termina(); }
  // Waits until the browser is done with its requests: each wait of a request has the cap
  // iEsperaTeste, and so the thread ends within a few of them.
  void Termina()
  {
    if (pFio)
      pFio->wait();
  }

  std::function<bool(const QUrl&, TInicioNavegador&)> Abridor()
  {
    return [this](const QUrl& url, TInicioNavegador& Rec) {
      urlAberta = url;
      Rec.sArquivo = "navegador-teste";
      if (Comportamento == NaoAbre)
        return false;
      pFio.reset(QThread::create([this, url] { Navega(url); }));
      pFio->start();
      return true;
    };
  }

  QUrl urlAberta;
  TRespostaNavegador Autorizacao, Retorno, Icone;

private:
  void Navega(const QUrl& url)
  {
    if (Comportamento == NuncaVolta)
      return;
    Autorizacao = Get(url);
    const QUrl urlRetorno = QUrl::fromEncoded(Autorizacao.baLocal);
    QTcpSocket Preso;
    if (Comportamento == PrendeConexao) {
      Preso.connectToHost(urlRetorno.host(), quint16(urlRetorno.port()));
      Preso.waitForConnected(iEsperaTeste);
      Preso.write("GET /ret");
      Preso.waitForBytesWritten(iEsperaTeste);
    }
    Retorno = Get(urlRetorno);
    if (Comportamento == SegueEPedeIcone) {
      QUrl urlIcone = urlRetorno;
      urlIcone.setPath("/favicon.ico");
      urlIcone.setQuery(QString());
      Icone = Get(urlIcone);
    }
  }

  TComportamento Comportamento;
  std::unique_ptr<QThread> pFio;
};

// A free port of 127.0.0.1 for the redirect URI.
int PortaLivre()
{
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// The program trusts the platform's certificate while it lives (or not, for the TLS refusal).
class TConfiaPlataforma
{
public:
  TConfiaPlataforma() : Anterior(QSslConfiguration::defaultConfiguration())
  {
    QSslConfiguration Config = Anterior;
    Config.addCaCertificate(TServidorHTTPTeste::Certificado());
    QSslConfiguration::setDefaultConfiguration(Config);
  }
  ~TConfiaPlataforma() { QSslConfiguration::setDefaultConfiguration(Anterior); }

private:
  QSslConfiguration Anterior;
};

class AutenticacaoFederada : public ::testing::Test
{
protected:
  std::unique_ptr<TAzureFederatedAuth> Cria(TNavegadorTeste& Navegador)
  {
    sRetorno = QStringLiteral("http://localhost:%1/retorno").arg(PortaLivre());
    auto p = std::make_unique<TAzureFederatedAuth>(sCliente, sRetorno, sEscopo, sTenant, Plataforma.Host());
    p->AbreNavegador = Navegador.Abridor();
    p->TempoLimiteEspera = 20000;
    p->TempoLimiteRequisicao = 10000;
    return p;
  }
  // The whole flow as the sign-in runs it; the error text, empty on success.
  QString Fluxo(TAzureFederatedAuth& Auth)
  {
    try {
      Auth.RequestUserLogin();
      const QString sCodigo = Auth.WaitForAuthorizationCode();
      Auth.decodeJWTpart(Auth.GetAccessToken(sCodigo));
    } catch (const EAutenticacaoFederada& e) {
      return e.Mensagem;
    }
    return {};
  }

  TPlataformaTeste Plataforma;
  QString sRetorno;
};

// The code exchange and the signing keys travel only over https: any other address of the
// platform is refused before anything is opened or sent (plain http only on the machine itself).
TEST_F(AutenticacaoFederada, SoPlataformaHttps)
{
  const QString sLocal = QStringLiteral("http://localhost:%1/retorno").arg(PortaLivre());
  for (const char* sHost : {"http://login.exemplo.com.br", "HTTP://login.exemplo.com.br/", "http://10.1.2.3:8080",
                            "ftp://login.exemplo.com.br", "login.exemplo.com.br", "https://", ""}) {
    try {
      TAzureFederatedAuth Auth(sCliente, sLocal, sEscopo, sTenant, QString::fromLatin1(sHost));
      ADD_FAILURE() << "accepted: " << sHost;
    } catch (const EAutenticacaoFederada& e) {
      EXPECT_TRUE(
          e.Mensagem.startsWith(QString::fromUtf8("O endereço da plataforma de identidade [")) &&
          e.Mensagem.endsWith(QString::fromUtf8("] foi recusado: a autenticação federada só é feita por https.")))
          << sHost << ": " << e.what();
    }
  }
  for (const char* sHost :
       {"https://login.exemplo.com.br", "http://127.0.0.1:1", "http://localhost:1", "http://[::1]:1"})
    EXPECT_NO_THROW(TAzureFederatedAuth(sCliente, sLocal, sEscopo, sTenant, QString::fromLatin1(sHost))) << sHost;
}

TEST_F(AutenticacaoFederada, FluxoCompletoComPKCEEEstadoAleatorio)
{
  TConfiaPlataforma Confia;
  TNavegadorTeste Navegador;
  auto Auth = Cria(Navegador);
  ASSERT_EQ(Fluxo(*Auth), "");
  Navegador.Termina();
  EXPECT_TRUE(Auth->Autenticado());
  EXPECT_EQ(Auth->Usuario().Login, sEmail);
  EXPECT_EQ(Auth->Usuario().Nome, "Usuario Demo");
  EXPECT_EQ(Auth->Usuario().IP, "10.1.2.3");
  EXPECT_EQ(Auth->Rec().sArquivo, "navegador-teste");

  // The browser saw the answer page of the listener.
  EXPECT_EQ(Navegador.Retorno.iStatus, 200);
  EXPECT_TRUE(QString::fromUtf8(Navegador.Retorno.baCorpo)
                  .contains("Código de autorização recebido. Você pode fechar essa página."));
  EXPECT_TRUE(Navegador.Retorno.baCorpo.contains("window.close()") && Navegador.Retorno.baCorpo.contains("5000"));

  // The authorization request: parameters encoded, PKCE S256, a random state.
  const auto Reg = Plataforma.Registro();
  ASSERT_EQ(Reg.Autorizacoes.size(), 1);
  const QUrlQuery& q = Reg.Autorizacoes[0];
  EXPECT_EQ(q.queryItemValue("client_id"), sCliente);
  EXPECT_EQ(q.queryItemValue("response_type"), "code");
  EXPECT_EQ(q.queryItemValue("response_mode"), "query");
  EXPECT_EQ(q.queryItemValue("scope", QUrl::FullyDecoded), sEscopo);
  EXPECT_EQ(q.queryItemValue("redirect_uri", QUrl::FullyDecoded), sRetorno);
  EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
  EXPECT_GE(q.queryItemValue("state").size(), 22);
  EXPECT_TRUE(Navegador.urlAberta.toEncoded().contains("scope=openid%20profile%20api%3A%2F%2F"));
  // The code exchanged with its verifier, the keys fetched for the signature.
  ASSERT_EQ(Reg.PedidosToken.size(), 1);
  EXPECT_TRUE(Reg.bVerificadorConfere);
  EXPECT_EQ(Reg.PedidosToken[0].queryItemValue("code"), "codigo-1");
  EXPECT_EQ(Reg.PedidosToken[0].queryItemValue("client_id"), sCliente);
  EXPECT_FALSE(Reg.PedidosToken[0].hasQueryItem("client_secret"));
  EXPECT_EQ(Reg.iPedidosChaves, 1);

  // Another sign-in has another state and another challenge.
  TNavegadorTeste Outro;
  auto Auth2 = Cria(Outro);
  const QUrlQuery q2(QUrl(Auth2->GetAuthorizationUrl()).query());
  EXPECT_NE(q2.queryItemValue("state"), q.queryItemValue("state"));
  EXPECT_NE(q2.queryItemValue("code_challenge"), q.queryItemValue("code_challenge"));
}

// Tokens that must not name a user: the reason is told, the user is not read.
TEST_F(AutenticacaoFederada, TokensRecusados)
{
  TConfiaPlataforma Confia;
  TChaveTeste Falsa("chave-1");
  const qint64 iAgora = QDateTime::currentSecsSinceEpoch();
  struct TCaso
  {
    const char* sNome;
    std::function<QString()> Token;
    const char* sMotivo;
  } Casos[] = {
      {"expirado",
       [&] {
         QJsonObject c = Plataforma.Carga();
         c["exp"] = iAgora - 3600;
         return Plataforma.Chave.Token({}, c);
       },
       "token expirado"},
      {"ainda não válido",
       [&] {
         QJsonObject c = Plataforma.Carga();
         c["nbf"] = iAgora + 3600;
         return Plataforma.Chave.Token({}, c);
       },
       "token ainda não válido"},
      {"forjado com outra chave", [&] { return Falsa.Token({}, Plataforma.Carga()); }, "assinatura não confere"},
      {"conteúdo trocado depois da assinatura",
       [&] {
         QStringList lst = Plataforma.Chave.Token({}, Plataforma.Carga()).split('.');
         QJsonObject c = Plataforma.Carga();
         c["unique_name"] = "admin@revenda.com.br";
         lst[1] = QString::fromLatin1(Base64Url(QJsonDocument(c).toJson(QJsonDocument::Compact)));
         return lst.join('.');
       },
       "assinatura não confere"},
      {"outro emissor",
       [&] {
         QJsonObject c = Plataforma.Carga();
         c["iss"] = "https://outro.emissor/v2.0";
         return Plataforma.Chave.Token({}, c);
       },
       "emissor não confere"},
      {"outra audiência",
       [&] {
         QJsonObject c = Plataforma.Carga();
         c["aud"] = "outro-cliente";
         return Plataforma.Chave.Token({}, c);
       },
       "audiência não confere"},
      {"sem assinatura (alg none)",
       [&] {
         const QStringList lst = Plataforma.Chave.Token({{"alg", "none"}}, Plataforma.Carga()).split('.');
         return lst[0] + "." + lst[1] + ".";
       },
       "token sem assinatura"},
      {"HS256",
       [&] {
         return Plataforma.Chave.Token({{"alg", "HS256"}}, Plataforma.Carga());
       },
       "algoritmo de assinatura não aceito"},
      {"chave desconhecida",
       [&] {
         return Plataforma.Chave.Token({{"kid", "chave-9"}}, Plataforma.Carga());
       },
       "chave de assinatura desconhecida"},
      {"não é um token", [] { return QStringLiteral("abc"); }, "formato de token inválido"},
  };
  for (const TCaso& Caso : Casos) {
    SCOPED_TRACE(Caso.sNome);
    Plataforma.EmiteToken = Caso.Token;
    TNavegadorTeste Navegador;
    auto Auth = Cria(Navegador);
    EXPECT_EQ(
        Fluxo(*Auth),
        QStringLiteral("O token da autenticação federada foi recusado: %1.").arg(QString::fromUtf8(Caso.sMotivo)));
    EXPECT_FALSE(Auth->Autenticado());
    EXPECT_TRUE(Auth->Usuario().Login.isEmpty());
  }
  // The audience of the application's own API is the client too.
  Plataforma.EmiteToken = [&] {
    QJsonObject c = Plataforma.Carga();
    c["aud"] = QJsonArray{"api://" + sCliente};
    return Plataforma.Chave.Token({}, c);
  };
  TNavegadorTeste Navegador;
  auto Auth = Cria(Navegador);
  EXPECT_EQ(Fluxo(*Auth), "");
  EXPECT_EQ(Auth->Usuario().Login, sEmail);
}

TEST_F(AutenticacaoFederada, EstadoDivergenteNaoTrocaOCodigo)
{
  TConfiaPlataforma Confia;
  Plataforma.sEstadoForcado = "12345";
  TNavegadorTeste Navegador;
  auto Auth = Cria(Navegador);
  EXPECT_EQ(Fluxo(*Auth), "O retorno da autenticação federada não pertence a este login (state divergente). "
                          "Login cancelado.");
  Navegador.Termina();
  EXPECT_TRUE(QString::fromUtf8(Navegador.Retorno.baCorpo).contains("Código de autorização não recebido."));
  EXPECT_TRUE(Plataforma.Registro().PedidosToken.isEmpty());
  EXPECT_FALSE(Auth->Autenticado());
}

TEST_F(AutenticacaoFederada, LoginRecusadoPelaPlataforma)
{
  Plataforma.bRecusaLogin = true;
  TNavegadorTeste Navegador;
  auto Auth = Cria(Navegador);
  EXPECT_EQ(Fluxo(*Auth), "A autenticação federada foi recusada: O usuário cancelou o login.");
  EXPECT_TRUE(Plataforma.Registro().PedidosToken.isEmpty());
}

// Without trust in the platform's certificate the code is never sent.
TEST_F(AutenticacaoFederada, CertificadoDaPlataformaRecusado)
{
  TNavegadorTeste Navegador;
  auto Auth = Cria(Navegador);
  const QString sErro = Fluxo(*Auth);
  EXPECT_TRUE(sErro.startsWith("Falha na comunicação com a plataforma de identidade (token): ")) << sErro.toStdString();
  EXPECT_TRUE(Plataforma.Registro().PedidosToken.isEmpty());
  EXPECT_FALSE(Auth->Autenticado());
}

TEST_F(AutenticacaoFederada, TemposLimite)
{
  TConfiaPlataforma Confia;
  const QString sSemRetorno = "A autenticação federada não foi concluída em 1 segundos: o navegador não retornou o "
                              "código de autorização. Login cancelado.";
  {
    // A browser that never comes back.
    TNavegadorTeste Navegador(TNavegadorTeste::NuncaVolta);
    auto Auth = Cria(Navegador);
    Auth->TempoLimiteEspera = 400;
    EXPECT_EQ(Fluxo(*Auth), sSemRetorno);
  }
  {
    // The window paints while the browser is away: a timer of its thread is never held up.
    TNavegadorTeste Navegador(TNavegadorTeste::NuncaVolta);
    auto Auth = Cria(Navegador);
    Auth->TempoLimiteEspera = 1000;
    QString sErro;
    const TEsperaMedida Espera = TRelogioDaJanela::Durante([&] { sErro = Fluxo(*Auth); });
    EXPECT_EQ(sErro, sSemRetorno);
    EXPECT_TRUE(Espera.LacoRodandoACada(100));
  }
  {
    // A connection held open without a request does not keep the real return out.
    TNavegadorTeste Navegador(TNavegadorTeste::PrendeConexao);
    auto Auth = Cria(Navegador);
    EXPECT_EQ(Fluxo(*Auth), "");
    EXPECT_EQ(Auth->Usuario().Login, sEmail);
  }
  {
    // A token endpoint that never answers.
    Plataforma.bTokenMudo = true;
    TNavegadorTeste Navegador;
    auto Auth = Cria(Navegador);
    Auth->TempoLimiteRequisicao = 300;
    const QString sErro = Fluxo(*Auth);
    EXPECT_TRUE(sErro.startsWith("Falha na comunicação com a plataforma de identidade (token): "))
        << sErro.toStdString();
    EXPECT_FALSE(Auth->Autenticado());
  }
}

// A browser that never comes back: the wait for the code, looking every 100 ms, is one wait up to
// its limit, a pause an event of it begins keeping that limit; begun by an event of a pause of
// 300 ms, it ends with that pause and tells why.
TEST_F(AutenticacaoFederada, EsperaPeloCodigoComoUmaSoEspera)
{
  const int iLimite = 1500;
  const auto Espera = [&](const QString& sErro) {
    TNavegadorTeste Navegador(TNavegadorTeste::NuncaVolta);
    auto Auth = Cria(Navegador);
    Auth->TempoLimiteEspera = iLimite;
    EXPECT_EQ(Fluxo(*Auth), sErro);
  };
  ConferePausaDentroDoLaco(
      [&] {
        Espera("A autenticação federada não foi concluída em 2 segundos: o navegador não retornou o código de "
               "autorização. Login cancelado.");
      },
      iLimite);
  ConfereLacoDentroDeUmaPausa(
      [&] {
        Espera("A autenticação federada não foi concluída: a espera pela resposta foi interrompida: a espera em que "
               "esta começou chegou ao seu limite de tempo. Login cancelado.");
      },
      300, iLimite);
}

TEST_F(AutenticacaoFederada, NavegadorQueNaoAbre)
{
  TNavegadorTeste Navegador(TNavegadorTeste::NaoAbre);
  auto Auth = Cria(Navegador);
  EXPECT_EQ(Fluxo(*Auth), "Não foi possível abrir o navegador para a autenticação federada (conta Microsoft).");
}

// A request for the page icon after the code answers "não recebido" and keeps the code.
TEST_F(AutenticacaoFederada, PedidoSemCodigoNaoAtrapalha)
{
  TConfiaPlataforma Confia;
  TNavegadorTeste Navegador(TNavegadorTeste::SegueEPedeIcone);
  auto Auth = Cria(Navegador);
  Auth->RequestUserLogin();
  // The browser is done before the wait looks at the code.
  Navegador.Termina();
  EXPECT_EQ(Auth->WaitForAuthorizationCode(), "codigo-1");
  EXPECT_TRUE(QString::fromUtf8(Navegador.Icone.baCorpo).contains("Código de autorização não recebido."));

  // Straight to the listener's handler: a code of another state and a request without code
  // leave the code taken.
  TNavegadorTeste Outro;
  auto Auth2 = Cria(Outro);
  const QString sEstado = QUrlQuery(QUrl(Auth2->GetAuthorizationUrl()).query()).queryItemValue("state");
  EXPECT_TRUE(Auth2->HandleCommandGet(QUrlQuery("code=A&state=" + sEstado)).contains("recebido. Você"));
  EXPECT_TRUE(Auth2->HandleCommandGet(QUrlQuery("code=B&state=" + sEstado)).contains("recebido. Você"));
  EXPECT_TRUE(Auth2->HandleCommandGet(QUrlQuery("code=C&state=outro")).contains("não recebido"));
  EXPECT_TRUE(Auth2->HandleCommandGet(QUrlQuery("x=1")).contains("não recebido"));
  EXPECT_EQ(Auth2->WaitForAuthorizationCode(), "A");
}

TEST_F(AutenticacaoFederada, PortaDoEnderecoDeRetorno)
{
  EXPECT_EQ(TAzureFederatedAuth::GetRedirectPort("http://localhost/retorno"), 5001);
  EXPECT_EQ(TAzureFederatedAuth::GetRedirectPort("http://localhost:abc/"), 5001);
  EXPECT_EQ(TAzureFederatedAuth::GetRedirectPort("http://localhost:8400/"), 8400);
  // A port already taken: the sign-in says which.
  QTcpServer Ocupada;
  ASSERT_TRUE(Ocupada.listen(QHostAddress::LocalHost, 0));
  try {
    TAzureFederatedAuth Auth(sCliente, QStringLiteral("http://localhost:%1/").arg(Ocupada.serverPort()), sEscopo,
                             sTenant, Plataforma.Host());
    ADD_FAILURE() << "the taken port was accepted";
  } catch (const EAutenticacaoFederada& e) {
    EXPECT_TRUE(e.Mensagem.startsWith(
        QStringLiteral("Não foi possível receber o retorno da autenticação federada na porta %1 (127.0.0.1)")
            .arg(Ocupada.serverPort())))
        << e.Mensagem.toStdString();
  }
}

// The payload segment is base64url, padded as its length asks; the user needs all three claims.
TEST_F(AutenticacaoFederada, LeituraDoConteudoDoToken)
{
  TNavegadorTeste Navegador;
  auto Auth = Cria(Navegador);
  const auto Token = [](const QByteArray& baCarga) { return QString::fromLatin1("e30." + baCarga + ".x"); };
  struct TCaso
  {
    QByteArray baJson;
    int iResto;
  };
  // The payload sizes leave 0, 2 and 3 after division by four once encoded; "-" and "_" of
  // base64url appear in them.
  for (const TCaso& Caso : {
           TCaso{R"({"unique_name":"a@b.c","ipaddr":"1.2.3.4","name":"Ana>>"})", 0},
           TCaso{R"({"unique_name":"a@b.c","ipaddr":"1.2.3.4","name":"Ana"})", 2},
           TCaso{R"({"unique_name":"a@b.c","ipaddr":"1.2.3.4","name":"Ana?"})", 3},
       }) {
    const QByteArray baCarga = Base64Url(Caso.baJson);
    ASSERT_EQ(baCarga.size() % 4, Caso.iResto);
    EXPECT_EQ(Auth->decodeJWTpart(Token(baCarga)), QString::fromUtf8(Caso.baJson));
    EXPECT_EQ(Auth->Usuario().Login, "a@b.c");
    EXPECT_EQ(Auth->Usuario().IP, "1.2.3.4");
  }
  // UTF-8 text.
  const QByteArray baAcento = QStringLiteral(R"({"unique_name":"joão@b.c","ipaddr":"","name":"João ~~~???"})").toUtf8();
  EXPECT_EQ(Auth->decodeJWTpart(Token(Base64Url(baAcento))), QString::fromUtf8(baAcento));
  EXPECT_EQ(Auth->Usuario().Login, "joão@b.c");
  // A length that leaves 1: nothing.
  EXPECT_EQ(Auth->decodeJWTpart(Token(Base64Url(R"({"ab":12})") + "A")), "");
  EXPECT_TRUE(Auth->Usuario().Login.isEmpty());
  // A claim missing: all three empty.
  Auth->decodeJWTpart(Token(Base64Url(R"({"unique_name":"a@b.c","name":"Ana"})")));
  EXPECT_TRUE(Auth->Usuario().Login.isEmpty());
  EXPECT_TRUE(Auth->Usuario().Nome.isEmpty());
  EXPECT_EQ(Auth->decodeJWTpart("semponto"), "");
}

// The sign-in form on top of the federated flow.
class LoginFederado : public ::testing::Test
{
protected:
  LoginFederado() : pastaAnterior(QDir::currentPath())
  {
    InsereDadosLogin(con.Banco());
    con.Banco().Executa({"update GER_USUARIO set EMAIL = 'Demo@Revenda.com.br' where USUARIO = 1"});
    QDir::setCurrent(con.Banco().Pasta());
    TAplicacao& apl = con.Apl();
    apl.SetUsuario(0);
    apl.SetIP("10.0.0.5");
    apl.SetUtilizaAutenticacaoFederada(true);
    apl.SetApplication_id(sCliente);
    apl.SetTenand_id(sTenant);
    apl.Setscopo(sEscopo);
    apl.SetUrl_Callback_Desktop(QStringLiteral("http://localhost:%1/").arg(PortaLivre()));
    apl.SetURLLoginFederado(Plataforma.Host());
    dm = std::make_unique<TdmGeral>(apl, con.Conexao(), nullptr, TBibliotecasGeral{}, [] {});
    frm = std::make_unique<TfrmLogin>(apl, con.Conexao(), *dm, nullptr, QStringList{});
    frm->AbreNavegadorFederado = Navegador.Abridor();
    frm->iTempoLimiteFederado = 20000;
  }
  ~LoginFederado() override { QDir::setCurrent(pastaAnterior); }

  // Confirms the sign-in form when it shows (the user confirms the date).
  void ConfirmaQuandoAbrir()
  {
    RespondeModal(
        [this](QWidget* w) {
          ASSERT_EQ(w, frm.get());
          bDadosVisiveis = frm->pnlDadosUsuario->isVisible();
          frm->btnOk->click();
        },
        frm.get());
  }
  bool Loga() { return frm->LogaUsuario("", "", "", "", "", ""); }
  QString UltimaMensagem() const
  {
    return dialogos.Mensagens.isEmpty() ? QString() : dialogos.Mensagens.last().sMensagem;
  }

  QString pastaAnterior;
  TPlataformaTeste Plataforma;
  TConfiaPlataforma Confia;
  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  TNavegadorTeste Navegador;
  std::unique_ptr<TdmGeral> dm;
  std::unique_ptr<TfrmLogin> frm;
  bool bDadosVisiveis = true;
};

TEST_F(LoginFederado, ContaDaPlataformaEntraComOUsuarioDoEmail)
{
  ConfirmaQuandoAbrir();
  ASSERT_TRUE(Loga()) << UltimaMensagem().toStdString();
  EXPECT_EQ(con.Apl().LoginUsuario(), "DEMO");
  EXPECT_EQ(con.Apl().Usuario(), 1);
  EXPECT_EQ(con.Apl().UsuarioAutenticacaoFederada().Login, "DEMO");
  EXPECT_FALSE(bDadosVisiveis);
}

// The user the platform's account names signs in by its whole login, longer than the sign-in
// field's 15 characters: not as the user whose login is its first 15.
TEST_F(LoginFederado, LoginLongoEntraInteiro)
{
  const QString sLogin = QStringLiteral("SUPERVISOR.VENDAS.FILIAL.NORTE");
  con.Banco().Executa(
      {QStringLiteral("update GER_USUARIO set LOGIN = '%1' where USUARIO = 1").arg(sLogin),
       QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, NOME, STATUS, ATIVO) select 20, '%1', SENHA, "
                      "'USUARIO CORTADO', 'A', 'S' from GER_USUARIO where USUARIO = 1")
           .arg(sLogin.left(15)),
       "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (20, 1, 1, 'S')"});
  ConfirmaQuandoAbrir();
  ASSERT_TRUE(Loga()) << UltimaMensagem().toStdString();
  EXPECT_EQ(con.Apl().LoginUsuario(), sLogin);
  EXPECT_EQ(con.Apl().Usuario(), 1);
}

TEST_F(LoginFederado, EmailSemUsuarioNaoEntra)
{
  con.Banco().Executa({"update GER_USUARIO set EMAIL = null"});
  EXPECT_FALSE(Loga());
  EXPECT_EQ(UltimaMensagem(), "Nenhum usuário do sistema está cadastrado com o e-mail " + sEmail + ".");
  EXPECT_TRUE(con.Apl().LoginUsuario().isEmpty());
}

// A browser that never comes back, with the sign-in's limit of a minute: no window of the program
// stands, and the wait's window shows as the wait begins (at its first event), saying what is
// awaited; its Cancelar ends the sign-in at once, told, nobody signed in.
TEST_F(LoginFederado, JanelaDaEsperaJaNoInicioECancelarEncerraOLogin)
{
  TNavegadorTeste Ausente(TNavegadorTeste::NuncaVolta);
  QStringList lTextosNoInicio;
  frm->AbreNavegadorFederado = [&](const QUrl& url, TInicioNavegador& Rec) {
    // The wait for the browser's return begins as this returns.
    QTimer::singleShot(0, [&] {
      for (const TfrmEspera* pJanela : TVigiaDaEspera::Mostradas())
        lTextosNoInicio.append(pJanela->lblTexto->text());
    });
    return Ausente.Abridor()(url, Rec);
  };
  frm->iTempoLimiteFederado = iEsperaTeste;
  const TVigiaDaEspera Vigia(&ClicaCancelar);
  TTempoMedido Relogio;
  EXPECT_FALSE(Loga());
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  ProcessaPostados();
  EXPECT_EQ(lTextosNoInicio, QStringList{QStringLiteral("Aguardando a autenticação no navegador…")});
  EXPECT_EQ(UltimaMensagem(), QStringLiteral("A autenticação federada não foi concluída: a espera pela resposta foi "
                                             "cancelada pelo usuário. Login cancelado."));
  EXPECT_LT(iMsSemFila, iEsperaTeste / 2) << "the sign-in ran on past its Cancelar";
  EXPECT_TRUE(con.Apl().LoginUsuario().isEmpty());
  EXPECT_TRUE(TVigiaDaEspera::Mostradas().isEmpty());
}

TEST_F(LoginFederado, FalhaDaPlataformaNaoEntra)
{
  Plataforma.EmiteToken = [this] {
    QJsonObject c = Plataforma.Carga();
    c["exp"] = QDateTime::currentSecsSinceEpoch() - 7200;
    return Plataforma.Chave.Token({}, c);
  };
  EXPECT_FALSE(Loga());
  EXPECT_EQ(UltimaMensagem(), "O token da autenticação federada foi recusado: token expirado.");
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_TRUE(con.Apl().LoginUsuario().isEmpty());
}

} // namespace
