// The outside credit analysis against a web API on 127.0.0.1 (plain and TLS) and the queue of
// credit limits for the PLR API.
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/geral/GeralTeste.h"

#include <QLocale>
#include <QSslConfiguration>

namespace {

// Trusts the test certificate while it lives.
class TConfiaCertificado
{
public:
  // Keeps the configuration found at construction, so the destructor can put back exactly that
  // one.
  TConfiaCertificado() : Anterior(QSslConfiguration::defaultConfiguration())
  {
    // Works on a copy of the current default, so the certificates already accepted stay and the
    // test one is added to them.
    QSslConfiguration Config = Anterior;
    Config.addCaCertificate(TServidorHTTPTeste::Certificado());
    QSslConfiguration::setDefaultConfiguration(Config);
  }
  // The default configuration is global to the process; without this, later tests would go on
  // accepting the test certificate.
  ~TConfiaCertificado() { QSslConfiguration::setDefaultConfiguration(Anterior); }

private:
  QSslConfiguration Anterior;
};

// The running format settings of the program while it lives.
class TLocalBrasil
{
public:
  // QLocale() yields the current default, saved before it is replaced. With Brazilian Portuguese
  // the limit 1234.5 is expected in the request as 1.234,50.
  TLocalBrasil() : Anterior(QLocale()) { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
  ~TLocalBrasil() { QLocale::setDefault(Anterior); }

private:
  QLocale Anterior;
};

// Fixture whose dealerships differ in their integration row: 1 is active with H, 2 is off with N,
// 3 is active with P, and 4 has no row at all. Tests choose the situation through the dealership
// number given to Consulta.
class GeralAnaliseCredito : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Apl().SetLoginUsuario(u"ANA"_qs);
    Apl().SetsPbSenhaUsuario(u"s3gredo"_qs);
    // Comes back as the coduser header checked in RespostasDaAnalise.
    Apl().SetUsuario(4);
    Banco().Executa({"insert into GER_INTEGRA_DEPS (EMPRESA, REVENDA, ATIVO) values (1, 1, 'H')",
                     "insert into GER_INTEGRA_DEPS (EMPRESA, REVENDA, ATIVO) values (1, 2, 'N')",
                     "insert into GER_INTEGRA_DEPS (EMPRESA, REVENDA, ATIVO) values (1, 3, 'P')"});
  }

  // A web API that issues a token and answers the analysis with sAnalise.
  void Servidor(TServidorHTTPTeste& servidor, const QByteArray& sAnalise, int iStatus = 200)
  {
    // Points the program at this server, so a later call replaces the address of an earlier one.
    Apl().SetAPITrovDMS(servidor.Url());
    // Captured by value, because the handler runs after this method has returned. iStatus touches
    // the analysis alone: /token still answers 200, so a 500 is met after the token was obtained.
    servidor.Responde = [sAnalise, iStatus](const TPedidoRecebido& p) {
      if (p.sCaminho == "/token")
        return TRespostaTeste{200, R"({"access_token":"tk","expires_in":300,"token_type":"bearer"})"};
      return TRespostaTeste{iStatus, sAnalise};
    };
  }

  bool Consulta(int iRevenda, bool bVerifica, QString& sRetorno)
  {
    // Company 1, customer 9 and the limit 1234.5 are fixed, and the body expected in
    // RespostasDaAnalise repeats them.
    return dm->ConsultarAnaliseCreditoDeps(1, iRevenda, 9, 1234.5, sRetorno, bVerifica);
  }
};

TEST_F(GeralAnaliseCredito, SemIntegracaoNadaEnviado)
{
  TServidorHTTPTeste servidor;
  Servidor(servidor, "ok cliente");
  QString sRetorno = u"antes"_qs;
  // Dealership 1 is active, so here it is the false flag that keeps the request from going out.
  EXPECT_TRUE(Consulta(1, false, sRetorno));
  // The old text "antes" must be gone: the output is cleared even when nothing is sent.
  EXPECT_TRUE(sRetorno.isEmpty());
  EXPECT_TRUE(Consulta(2, true, sRetorno)) << "integration off";
  EXPECT_TRUE(Consulta(4, true, sRetorno)) << "no integration row";
  // The decisive check: this server would approve, so a true result alone would not show that
  // nothing was sent. Not even a token may be requested.
  EXPECT_TRUE(servidor.Pedidos.isEmpty());
}

TEST_F(GeralAnaliseCredito, RespostasDaAnalise)
{
  // Needed for the amount in the body; under another locale 1234.5 could be written differently.
  TLocalBrasil local;
  const struct
  {
    const char* sCaso;
    int iRevenda;
    QByteArray sResposta;
    int iStatus;
    bool bResultado;
    const char* sRetorno;
  } Casos[] = {
      {"active H, approved in quotes", 1, R"("ok cliente")", 200, true, "OK CLIENTE"},
      {"active P, a bar between the words", 3, "ok|cliente", 200, false, "OK\rCLIENTE"},
      {"refused", 1, "\"Cliente sem credito\"", 200, false, "CLIENTE SEM CREDITO"},
  };
  // Each case has its own server, so its request list starts empty.
  for (const auto& c : Casos) {
    TServidorHTTPTeste servidor;
    Servidor(servidor, c.sResposta, c.iStatus);
    QString sRetorno;
    EXPECT_EQ(Consulta(c.iRevenda, true, sRetorno), c.bResultado) << c.sCaso;
    // The text comes back in capitals without its quotes, and a bar becomes a carriage return.
    // That is why "ok|cliente" yields OK\rCLIENTE and is not an approval, although both words are
    // there.
    EXPECT_EQ(sRetorno, QString::fromLatin1(c.sRetorno)) << c.sCaso;
    // Token first, analysis second. ASSERT stops the test here, since index 1 below would be out
    // of range with fewer requests.
    ASSERT_EQ(servidor.Pedidos.size(), 2) << c.sCaso;
    const TPedidoRecebido& p = servidor.Pedidos[1];
    EXPECT_EQ(p.sMetodo, "POST");
    EXPECT_EQ(p.sCaminho, "/IntegracaoDeps/ConsultarAnaliseCreditoDeps");
    // Joined from the token_type and access_token of the token answer.
    EXPECT_EQ(p.Cabecalhos.value("authorization"), "bearer tk");
    EXPECT_EQ(p.Cabecalhos.value("coduser"), "4");
    // The limit travels as text, in the format of the running locale; the comparison also fixes
    // the order of the fields.
    EXPECT_EQ(p.baCorpo, QStringLiteral(R"({"Empresa":1,"Revenda":%1,"Cliente":9,"LimiteRequisitado":"1.234,50"})")
                             .arg(c.iRevenda)
                             .toUtf8())
        << c.sCaso;
  }
}

TEST_F(GeralAnaliseCredito, FalhasDaRequisicao)
{
  {
    TServidorHTTPTeste servidor;
    Servidor(servidor, "erro interno", 500);
    QString sRetorno;
    EXPECT_FALSE(Consulta(1, true, sRetorno));
    // The message begins with a space before the status.
    EXPECT_TRUE(sRetorno.startsWith(u" HTTP 500"_qs)) << sRetorno.toStdString();
  }
  // The web API's certificate is checked: an unknown one is refused, a trusted one serves.
  TServidorHTTPTeste seguro(true);
  Servidor(seguro, "ok cliente");
  QString sRetorno;
  // The test certificate is not yet accepted, so the handshake fails and the answer "ok cliente"
  // is never read.
  EXPECT_FALSE(Consulta(1, true, sRetorno));
  // Trimmed, so that a message made of blanks would not pass as an error text.
  EXPECT_FALSE(sRetorno.trimmed().isEmpty());
  // Created after the refused call on purpose; from here to the end of the test the same server is
  // accepted.
  TConfiaCertificado confia;
  EXPECT_TRUE(Consulta(1, true, sRetorno));
  EXPECT_EQ(sRetorno, u"OK CLIENTE"_qs);
}

TEST_F(GeralAnaliseCredito, FilaDeLimitesDeCredito)
{
  // Dealership 1 uses the queue and dealership 2 does not.
  Banco().Executa({"insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PLR_API) values (1, 1, 'S')",
                   "insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PLR_API) values (1, 2, 'N')"});
  auto linhas = [this](int iCliente) {
    return Valor(QStringLiteral("select count(*) from REN_LIMITE_CREDITO where CLIENTE = %1").arg(iCliente)).toInt();
  };
  dm->GravaLimiteCredito(1, 1, 30, true);
  // Repeating the call must not add a second row for customer 30.
  dm->GravaLimiteCredito(1, 1, 30, true);
  EXPECT_EQ(linhas(30), 1);
  // Plays the part of the sender by marking the row as sent.
  Banco().Executa({"update REN_LIMITE_CREDITO set DTA_ENVIO = '2024-03-01 10:00:00' where CLIENTE = 30"});
  dm->GravaLimiteCredito(1, 1, 30, true);
  // A new call clears the sending date of the existing row, which puts the customer back in the
  // queue.
  EXPECT_TRUE(Valor(u"select DTA_ENVIO from REN_LIMITE_CREDITO where CLIENTE = 30"_qs).isNull());

  // Three calls that must write nothing: the last flag false, a dealership with the switch at 'N',
  // and customer 0.
  dm->GravaLimiteCredito(1, 1, 31, false);
  dm->GravaLimiteCredito(1, 2, 32, true);
  dm->GravaLimiteCredito(1, 1, 0, true);
  // Counts the whole table, so a row written for customer 0 or under another number would show
  // too; the one left is customer 30's.
  EXPECT_EQ(Valor(u"select count(*) from REN_LIMITE_CREDITO"_qs).toInt(), 1);
}

} // namespace
