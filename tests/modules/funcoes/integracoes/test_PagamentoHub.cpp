// The payment hub client against an HTTPS server on 127.0.0.1 whose certificate the program
// trusts only where the test says so: the payment-service flags, the token request, the order
// search, the cancellation with its signature, refused and expired tokens, the hub log, the
// pre-checkout document and the older gateway's query through the web API.

#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/modules/geral/ApiTeste.h"

#include "app/RequisicaoREST.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Base of the hub tests: each test gets its own executable folder, where the hub log is written,
// and its own server. A test stores the settings with RevendaComHub, sets hub.Responde, calls the
// client, then examines hub.Pedidos for what was sent and Log() for what was recorded.
class PagamentoHub : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // Log() reads from this folder, and the login set next appears at the start of the log entries
    // as "[ANA ".
    con.Apl().DefinePastaExecutavel(dirExecutavel.path());
    con.Apl().SetLoginUsuario(u"ANA"_qs);
    geral.CreateCallback();
  }

  // Hub settings of a dealership pointing at the test server.
  void RevendaComHub(int iEmpresa, int iRevenda, const QString& sUsuario = u"cliente-1"_qs)
  {
    // The two numbers fill %1 and %2, then the four texts fill %3 to %6 together. %3 occurs twice,
    // so user "cliente-1" has the password "segredo-cliente-1", which lets a test tell from the
    // request whose credentials were sent.
    Executa(
        {u"insert into GER_REVENDA (EMPRESA, REVENDA, USA_VELMO, USR_VELMO, PWD_VELMO, URL_CREDENCIAL_VELMO,"
         " URL_ENVIO_PAGTO_VELMO, URL_BUSCA_PAGTO_VELMO) values (%1, %2, 'S', '%3', 'segredo-%3', '%4', '%5', '%6')"_qs
             .arg(iEmpresa)
             .arg(iRevenda)
             .arg(sUsuario, hub.Url(u"/auth/token"_qs), hub.Url(u"/orders/precheckout"_qs),
                  hub.Url(u"/api/orders/checkout"_qs))});
  }

  // Reads the log of the current day, whose name carries the date as yyyyMMdd. The bytes are taken
  // as Latin-1, so accented texts compare correctly. Without a file the result is empty.
  QString Log()
  {
    QFile arq(QDir(dirExecutavel.path())
                  .filePath(u"TrovVelmo_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u".log"_qs));
    arq.open(QIODevice::ReadOnly);
    return QString::fromLatin1(arq.readAll());
  }

  // Static, so the Responde lambdas can call it without capturing the fixture.
  static TRespostaTeste Resposta(int iStatus, const QByteArray& baCorpo) { return {iStatus, baCorpo, {}, false}; }

  QTemporaryDir dirExecutavel;
  TServidorHTTPTeste hub{true};
  TConfiaCertificado confia;
};

} // namespace

// The flag 'S' and a user are needed for either service. With the password and the three addresses
// filled in as well it is the hub; with one of them null or empty it is the older gateway. No case
// answers true to both.
TEST_F(PagamentoHub, QualServicoDePagamentoARevendaUsa)
{
  struct TCaso
  {
    const char* sValores; // USA_VELMO, USR_VELMO, PWD_VELMO, the three addresses
    bool bVelmo, bPagarme;
  };
  const TCaso casos[] = {
      {"'S', 'u', 'p', 'a', 'b', 'c'", true, false},
      {"'S', 'u', null, null, null, null", false, true}, // only the user: the older gateway
      {"'S', 'u', ' ', ' ', ' ', ' '", true, false},     // blanks count as filled
      {"'S', 'u', 'p', 'a', 'b', ''", false, true},      // one address empty
      {"'N', 'u', 'p', 'a', 'b', 'c'", false, false},
      {"null, 'u', 'p', 'a', 'b', 'c'", false, false},
      {"'S', null, 'p', 'a', 'b', 'c'", false, false},
  };
  // Each case gets a dealership of its own, from 10 up, so the row of one case cannot answer for
  // another.
  int iRevenda = 10;
  for (const TCaso& c : casos) {
    // The case's text is pasted into the statement as SQL, which lets the table tell null, '' and
    // ' ' apart.
    Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, USA_VELMO, USR_VELMO, PWD_VELMO, URL_CREDENCIAL_VELMO,"
             " URL_ENVIO_PAGTO_VELMO, URL_BUSCA_PAGTO_VELMO) values (1, %1, %2)"_qs.arg(iRevenda)
                 .arg(QString::fromUtf8(c.sValores))});
    EXPECT_EQ(Funcoes().UtilizaVelmo(1, iRevenda), c.bVelmo) << c.sValores;
    EXPECT_EQ(Funcoes().UtilizaPagarme(1, iRevenda), c.bPagarme) << c.sValores;
    ++iRevenda;
  }
  // A dealership without a row uses neither; the forms without parameters ask for the current one.
  EXPECT_FALSE(Funcoes().UtilizaVelmo(9, 9));
  EXPECT_FALSE(Funcoes().UtilizaPagarme(9, 9));
  // Dealership 10 holds the first case of the table, the one with everything filled in.
  con.Apl().SetRevenda(10);
  EXPECT_TRUE(Funcoes().UtilizaVelmo());
  EXPECT_FALSE(Funcoes().UtilizaPagarme());
}

TEST_F(PagamentoHub, TokenComCredenciaisDaRevendaAtualELogMascarado)
{
  // The two dealerships have different users, so the Authorization header shows which row was
  // read.
  RevendaComHub(1, 1);
  RevendaComHub(5, 7, u"outra-revenda"_qs);
  hub.Responde = [](const TPedidoRecebido&) {
    return Resposta(
        200,
        R"({"access_token":"eyJ-token-secreto-123456","token_type":"Bearer","expires_in":3600,"id_token":"idt-9"})");
  };
  // The company and dealership given do not count: the current ones' credentials are sent.
  const QString sResposta = Funcoes().AutenticacaoVelmo(5, 7);
  // The caller gets the hub's answer with the token in it; the masking checked below concerns the
  // log.
  EXPECT_TRUE(sResposta.contains(u"eyJ-token-secreto-123456"_qs));
  // ASSERT rather than EXPECT: without a request, the index on the next line would be out of
  // range.
  ASSERT_EQ(hub.Pedidos.size(), 1);
  const TPedidoRecebido& p = hub.Pedidos[0];
  EXPECT_EQ(p.sMetodo, "POST");
  EXPECT_EQ(p.sCaminho, "/auth/token");
  EXPECT_EQ(p.baCorpo, "grant_type=client_credentials");
  // Basic authentication is the Base64 of user, colon and password, here
  // cliente-1:segredo-cliente-1.
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Basic " + QByteArray("cliente-1:segredo-cliente-1").toBase64());
  EXPECT_EQ(p.Cabecalhos.value("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(p.Cabecalhos.value("accept"), "application/json, text/plain; q=0.9, text/html;q=0.8,");
  EXPECT_EQ(p.Cabecalhos.value("accept-charset"), "UTF-8");

  const QString sLog = Log();
  // The line break in front is what an empty log entry leaves, as EntradaVaziaDoLogEUmaLinhaVazia
  // shows.
  EXPECT_TRUE(sLog.startsWith(u"\r\n[ANA "_qs)) << sLog.toStdString();
  EXPECT_TRUE(sLog.contains(u"]-> ===== Autenticação Velmo =====\r\n"_qs));
  EXPECT_TRUE(sLog.contains(u"]-> Envio: grant_type=client_credentials\r\n\r\n"_qs));
  EXPECT_TRUE(sLog.contains(u"]-> ===== Fim Autenticação Velmo =====\r\n\r\n"_qs));
  // The answer reaches the log as the monitor's trace keeps it: no token, by any name.
  EXPECT_TRUE(sLog.contains(
      u"]-> Retorno: {\"access_token\":\"***\",\"expires_in\":3600,\"id_token\":\"***\",\"token_type\":\"***\"}\r\n"_qs))
      << sLog.toStdString();
}

// An error status does not throw: the body is returned as the answer, whatever the status. An
// empty body is returned as it is for 401, and replaced by the status line for 500 and 304.
TEST_F(PagamentoHub, RespostasDeErroDoHubSaoARespostaDaOperacao)
{
  RevendaComHub(1, 1);
  struct TCaso
  {
    int iStatus;
    QByteArray baCorpo;
    QString sEsperado;
  };
  const TCaso casos[] = {
      {401, "", ""}, // refused: the empty body is the answer
      {422, R"({"error":"invalid_client"})", uR"({"error":"invalid_client"})"_qs},
      {500, "", u"HTTP/1.1 500"_qs}, // any other status with an empty body: the error's message
      {503, "fora do ar", u"fora do ar"_qs},
      {304, "", u"HTTP/1.1 304"_qs}, // a redirect not followed is no answer either
      {300, "escolha", u"escolha"_qs},
  };
  for (const TCaso& c : casos) {
    // Captures the case by reference, which holds because the request is answered before the loop
    // moves on.
    hub.Responde = [&](const TPedidoRecebido&) { return Resposta(c.iStatus, c.baCorpo); };
    EXPECT_EQ(Funcoes().AutenticacaoVelmo(1, 1), c.sEsperado) << c.iStatus;
  }
  // The empty brackets belong to the 401 case, whose answer is an empty text.
  EXPECT_TRUE(Log().contains(u"]-> Erro ao Solicitar Autenticação Velmo []\r\n"_qs));
  EXPECT_TRUE(Log().contains(u"]-> Erro ao Solicitar Autenticação Velmo [HTTP/1.1 500]\r\n"_qs));
  EXPECT_TRUE(Log().contains(u"]-> Erro ao Solicitar Autenticação Velmo [HTTP/1.1 304]\r\n"_qs));
  EXPECT_TRUE(Log().contains(u"]-> Erro ao Solicitar Autenticação Velmo [escolha]\r\n"_qs));
}

TEST_F(PagamentoHub, BuscaDoPedidoComTokenVencido)
{
  // The settings belong to company 2, dealership 3, which is not the current one. The search must
  // therefore use the numbers it is given, unlike AutenticacaoVelmo, which goes by the current
  // dealership.
  RevendaComHub(2, 3);
  // Decides by the token alone, so one handler serves both the accepted and the expired search.
  hub.Responde = [](const TPedidoRecebido& p) {
    if (p.Cabecalhos.value("authorization") == "Bearer token-vencido-0001")
      return Resposta(401, R"({"message":"token expired"})");
    return Resposta(200, R"({"orderId":"ab/12","status":"paid"})");
  };
  EXPECT_EQ(Funcoes().BuscaPagamentoVelMo(2, 3, 77, u"token-valido-0002"_qs, u"ab/12"_qs),
            uR"({"orderId":"ab/12","status":"paid"})"_qs);
  // The body of the 401 comes back as the answer, with no exception.
  EXPECT_EQ(Funcoes().BuscaPagamentoVelMo(2, 3, 77, u"token-vencido-0001"_qs, u"ab/12"_qs),
            uR"({"message":"token expired"})"_qs);
  // Two searches, two requests: an expired token leads neither to a new token request nor to a
  // second attempt.
  ASSERT_EQ(hub.Pedidos.size(), 2);
  EXPECT_EQ(hub.Pedidos[0].sMetodo, "GET");
  // The order id is one segment of the address.
  EXPECT_EQ(hub.Pedidos[0].sCaminho, "/api/orders/checkout/ab%2F12");
  EXPECT_EQ(hub.Pedidos[0].Cabecalhos.value("content-type"), "application/json");
  const QString sLog = Log();
  EXPECT_TRUE(sLog.contains(u"]-> ===== Inicio Get-Order Velmo====\r\n"_qs));
  EXPECT_TRUE(sLog.contains(u"]-> Order: [ab/12]\r\n"_qs));
  EXPECT_TRUE(sLog.contains(u"]-> Erro ao Solicitar Get-Order Velmo [{\"message\":\"token expired\"}]\r\n"_qs));
  // The blank before the closing bracket is part of the logged format.
  EXPECT_TRUE(sLog.contains(u"]-> Resposta: [{\"orderId\":\"ab/12\",\"status\":\"paid\"} ]\r\n"_qs));
  EXPECT_FALSE(sLog.contains(u"token-valido"_qs));
  // Only the last four characters of the token stay readable: token-valido-0002 is logged as stars
  // followed by 0002.
  EXPECT_TRUE(sLog.contains(u"]-> Token: [*************0002]\r\n"_qs)) << sLog.toStdString();
}

TEST_F(PagamentoHub, CancelamentoAssinadoEEnviadoAoEnderecoDeCancelamento)
{
  RevendaComHub(1, 1);
  hub.Responde = [](const TPedidoRecebido&) { return Resposta(200, R"({"status":"cancelled"})"); };
  // The arguments after the token are the merchant's key, the merchant order id and the request
  // id. The quotes in the request id test the escaping in the body.
  EXPECT_EQ(
      Funcoes().EnviaCancelVelMo(1, 1, u"tk-cancel-9999"_qs, u"chave-do-lojista"_qs, u"1_2_345_9"_qs, u"req-\"1\""_qs),
      uR"({"status":"cancelled"})"_qs);
  ASSERT_EQ(hub.Pedidos.size(), 1);
  const TPedidoRecebido& p = hub.Pedidos[0];
  // The address is derived from the search address: its orders/checkout part becomes sales/cancel,
  // so /api/orders/checkout gives /api/sales/cancel.
  EXPECT_EQ(p.sCaminho, "/api/sales/cancel");
  EXPECT_EQ(p.Cabecalhos.value("accept"), "*/*");
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Bearer tk-cancel-9999");
  // The signed text is the merchant order id, the transaction type and the key, with nothing
  // between them: "1_2_345_9" + "6" + "chave-do-lojista". The signature is its SHA-256 in
  // lower-case hexadecimal. The 6 has to equal the transactionType of the body.
  const QByteArray baAssinatura =
      QCryptographicHash::hash("1_2_345_96chave-do-lojista", QCryptographicHash::Sha256).toHex();
  // Compact, members in order, the type as a number, the texts escaped.
  EXPECT_EQ(p.baCorpo,
            "{\"signature\":\"" + baAssinatura +
                "\",\"requestId\":\"req-\\\"1\\\"\",\"merchantOrderId\":\"1_2_345_9\",\"transactionType\":6}");
  const QString sLog = Log();
  EXPECT_TRUE(sLog.contains(u"]-> Signature      : ["_qs + QString::fromLatin1(baAssinatura) + u"]\r\n"_qs));
  EXPECT_TRUE(sLog.contains(u"]-> MerchantOrderID: [1_2_345_9]\r\n"_qs));
  // The signature may be logged, but the key it was made with must not appear.
  EXPECT_FALSE(sLog.contains(u"chave-do-lojista"_qs));

  // A search address without the checkout part is used as it is.
  Executa({u"update GER_REVENDA set URL_BUSCA_PAGTO_VELMO = '%1'"_qs.arg(hub.Url(u"/pedidos"_qs))});
  Funcoes().EnviaCancelVelMo(1, 1, u"tk"_qs, u"k"_qs, u"1"_qs, u"r"_qs);
  EXPECT_EQ(hub.Pedidos.last().sCaminho, "/pedidos");
}

TEST_F(PagamentoHub, CredenciaisDeOutraRevendaNuncaSaoUsadas)
{
  RevendaComHub(1, 1);
  hub.Responde = [](const TPedidoRecebido&) { return Resposta(200, "{}"); };
  // This request puts the credentials of dealership 1 to use first, so a client that held on to
  // them would send them again below.
  Funcoes().AutenticacaoVelmo(1, 1);
  // Dealership 2 has no settings: nothing of dealership 1 is sent anywhere.
  con.Apl().SetRevenda(2);
  EXPECT_THROW(Funcoes().AutenticacaoVelmo(1, 1), EErroREST);
  EXPECT_THROW(Funcoes().BuscaPagamentoVelMo(1, 2, 0, u"t"_qs, u"o"_qs), EErroREST);
  // Still the single request from before the change of dealership: both refused calls failed
  // without reaching the server.
  EXPECT_EQ(hub.Pedidos.size(), 1);
  // The closing lines are written also when the request fails.
  EXPECT_TRUE(Log().endsWith(u"]-> ===== Fim Get-Order Velmo =====\r\n\r\n"_qs));
}

TEST_F(PagamentoHub, CertificadoNaoConfiavelOuEnderecoSemTlsSaoRecusados)
{
  RevendaComHub(1, 1);
  hub.Responde = [](const TPedidoRecebido&) { return Resposta(200, "{}"); };
  {
    // The default configuration is shared by the whole process, so a copy is kept to put back.
    // With no CA certificates the server's certificate cannot be verified.
    QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
    const QSslConfiguration Anterior = Config;
    Config.setCaCertificates({});
    QSslConfiguration::setDefaultConfiguration(Config);
    // EXPECT, not ASSERT: an ASSERT that failed would return before the restore and leave later
    // tests without CA certificates.
    EXPECT_THROW(Funcoes().AutenticacaoVelmo(1, 1), EErroREST);
    QSslConfiguration::setDefaultConfiguration(Anterior);
  }
  // The connection fails during the TLS handshake, before any request is sent.
  EXPECT_TRUE(hub.Pedidos.isEmpty());
  // The same server and port, with the scheme changed from https to http.
  Executa({u"update GER_REVENDA set URL_CREDENCIAL_VELMO = 'http://127.0.0.1:%1/auth/token'"_qs.arg(hub.serverPort())});
  EXPECT_THROW(Funcoes().AutenticacaoVelmo(1, 1), EErroREST);
}

TEST_F(PagamentoHub, EntradaVaziaDoLogEUmaLinhaVazia)
{
  // An empty entry writes a bare line break, without the user prefix. The next entry then begins
  // with "[ANA ".
  Funcoes().Servidor()->EscreveLogVelmo(QString());
  Funcoes().Servidor()->EscreveLogVelmo(u"linha 1\r\nlinha 2"_qs);
  const QString sLog = Log();
  EXPECT_TRUE(sLog.startsWith(u"\r\n[ANA "_qs));
  // A text of several lines is one entry: the prefix stands before its first line, and the line
  // breaks inside it are kept.
  EXPECT_TRUE(sLog.endsWith(u"]-> linha 1\r\nlinha 2\r\n"_qs));
}

// A log that opens but takes no line (a full disk: /dev/full) is an error of the request, not a
// request that went through unrecorded.
TEST_F(PagamentoHub, LogQueNaoGravaEErroDoPedido)
{
  RevendaComHub(1, 1);
  // The hub answers normally, so the exception expected from the request can come only from the
  // log.
  hub.Responde = [](const TPedidoRecebido&) { return Resposta(200, R"({"access_token":"t"})"); };
  // The link must have the name that Log() builds, and must exist before the first entry:
  // QFile::link does not replace an existing file.
  ASSERT_TRUE(QFile::link(u"/dev/full"_qs, QDir(dirExecutavel.path())
                                               .filePath(u"TrovVelmo_"_qs +
                                                         QDate::currentDate().toString(u"yyyyMMdd"_qs) + u".log"_qs)));
  EXPECT_THROW(Funcoes().Servidor()->EscreveLogVelmo(u"linha"_qs), std::runtime_error);
  EXPECT_THROW(Funcoes().AutenticacaoVelmo(1, 1), std::runtime_error);
}

TEST_F(PagamentoHub, PedidoDoGatewayAntigoPelaApi)
{
  TApiTeste api(true);
  api.Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"({"pedido":"or_1"})"); };
  con.Apl().SetAPITrovDMS(api.Url());
  EXPECT_EQ(Funcoes().BuscaPagamentoMundipagg(u"or_1"_qs), uR"({"pedido":"or_1"})"_qs);
  ASSERT_EQ(api.PedidosRota().size(), 1);
  // The address has an empty segment after the operation name, then 1, 1 and the order id.
  EXPECT_TRUE(api.PedidosRota()[0].sCaminho.endsWith("/MundiPagg/ObterPedidoMundipagg//1/1/or_1"))
      << api.PedidosRota()[0].sCaminho.toStdString();
  // Errors come back as the answer.
  api.Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(500, ""); };
  // With an empty error body the answer still names the status, and nothing is thrown.
  EXPECT_TRUE(Funcoes().BuscaPagamentoMundipagg(u"or_1"_qs).contains(u"500"_qs));
}

// ---------------------------------------------------------------- pre-checkout

namespace {

// Builds a packet from field definitions and one flat list of values, row after row. The number of
// values must be a multiple of the number of fields; an empty list gives a packet with fields and
// no rows.
TPacoteDados Pacote(std::initializer_list<TFieldDef> lCampos, std::initializer_list<QVariant> lValores)
{
  TPacoteDados p;
  p.lCampos = lCampos;
  p.vValores = lValores;
  return p;
}

// Six values make one item, in the order of the fields below, so twelve values are two items.
TPacoteDados Itens(std::initializer_list<QVariant> lValores)
{
  return Pacote({{u"COD_ITEM"_qs, ftString},
                 {u"DES_ITEM"_qs, ftString},
                 {u"QTDE"_qs, ftFloat},
                 {u"VAL_UNITARIO"_qs, ftFloat},
                 {u"VAL_TOTAL"_qs, ftFloat},
                 {u"VAL_DESCONTO"_qs, ftFloat}},
                lValores);
}

// Two values make one instalment: {1, 617.25, 2, 617.25} is instalments 1 and 2 of 617.25 each.
TPacoteDados Parcelas(std::initializer_list<QVariant> lValores)
{
  return Pacote({{u"PARCELA"_qs, ftInteger}, {u"VALOR"_qs, ftFloat}}, lValores);
}

// Adds the records the pre-checkout reads. Order 500 leads to contact 12, which leads to customer
// 30 and, through the attendance, to salesperson 4. The customer has blanks around texts, a quoted
// name, a short CGC and a postcode without its leading zero, so the tests can check how each is
// written in the document.
class PreCheckout : public PagamentoHub
{
protected:
  void SetUp() override
  {
    // The base set-up has to come first: it prepares the log folder and the login that the hub
    // calls use.
    PagamentoHub::SetUp();
    RevendaComHub(1, 1);
    // Order 500 and attendance 12 of the company customer 30; salesperson 4 of the attendance.
    Executa({u"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, DDD_CELULAR, CELULAR, DDD_TELEFONE, TELEFONE,"
             " ENDERECO_COBRANCA, CEP_COBRANCA, LOGRADOURO_COBRANCA, MUNICIPIO_COBRANCA, UF_COBRANCA, CEP_ENTREGA,"
             " LOGRADOURO_ENTREGA, DTA_CADASTRO) values (30, ' Oficina \"Boa\" Ltda ', 'J', '11 ', 999990000,"
             " '11', 33330000, 2, 1310100, ' Av. Paulista, 1000 ', 'São Paulo', 'SP', 2000000, 'Rua X',"
             " '2019-05-02')"_qs,
             u"insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC, DTA_FUNDACAO) values (30, '191', '1990-01-15')"_qs,
             u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 12, 30)"_qs,
             u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 500, 12)"_qs,
             u"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 12, 4)"_qs,
             u"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, NOME) values (1, 1, 4, 'Carlos')"_qs});
    // The usual answer, with both a requestId and a url. Tests that need another one replace the
    // handler.
    hub.Responde = [](const TPedidoRecebido&) {
      return Resposta(200, R"({"requestId":"rq-1","url":"https://pagar/x"})");
    };
  }
  // Parses the body of request i. A body that is not valid JSON fails the test and yields an empty
  // object, so the later checks fail too instead of crashing.
  QJsonObject Documento(int i = 0)
  {
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(hub.Pedidos.at(i).baCorpo, &erro);
    EXPECT_EQ(erro.error, QJsonParseError::NoError) << hub.Pedidos.at(i).baCorpo.toStdString();
    return d.object();
  }
};

} // namespace

TEST_F(PreCheckout, DocumentoDaOrdemDeServico)
{
  // The amounts agree: items of 25 and 1209.50 make 1234.50, as do two instalments of 617.25. "O"
  // says that 500 is a service order.
  const QString sResposta = Funcoes().PreCheckoutVelmo(
      1, 1, 500, u"tk-pre-1234"_qs, u" cliente@exemplo.com "_qs, 1234.5, 0, Parcelas({1, 617.25, 2, 617.25}),
      Itens({u"P-\"1\""_qs, u"Filtro \"de óleo\""_qs, 2, 12.5, 25, 0, u"S1"_qs, u"Revisão"_qs, 1, 1209.5, 1209.5, 0}),
      u"O"_qs);
  ASSERT_EQ(hub.Pedidos.size(), 1);
  EXPECT_EQ(hub.Pedidos[0].sCaminho, "/orders/precheckout");
  EXPECT_EQ(hub.Pedidos[0].Cabecalhos.value("authorization"), "Bearer tk-pre-1234");
  const QJsonObject doc = Documento();
  EXPECT_EQ(doc.keys().size(), 8);
  const QJsonObject order = doc[u"order"_qs].toObject();
  const QString sMerchant = order[u"merchantOrderId"_qs].toString();
  // The id is company, dealership and order number followed by a running number, which is why only
  // its start is compared.
  EXPECT_TRUE(sMerchant.startsWith(u"1_1_500_"_qs));
  EXPECT_EQ(order[u"purchasedAt"_qs].toString(), QDate::currentDate().toString(u"yyyy-MM-dd"_qs));
  // Checked in the raw body, since parsing would lose the number format: 1234.5 goes out as
  // 1234.50, while the shipping and tax zeros have no decimals.
  EXPECT_TRUE(hub.Pedidos[0].baCorpo.contains("\"totalAmount\":1234.50,\"shippingAmount\":0,\"taxAmount\":0,"
                                              "\"discontAmount\":0.00"));
  const QJsonArray itens = order[u"itemsOrder"_qs].toArray();
  ASSERT_EQ(itens.size(), 2);
  // The quote of the description becomes a blank; the code goes as it is, escaped.
  EXPECT_EQ(itens[0].toObject()[u"description"_qs].toString(), u"Filtro  de óleo "_qs);
  EXPECT_EQ(itens[0].toObject()[u"code"_qs].toString(), u"P-\"1\""_qs);
  EXPECT_TRUE(hub.Pedidos[0].baCorpo.contains("\"quantity\":2.00,\"unitAmount\":12.50,\"subTotal\":25.00"));
  const QJsonObject cliente = doc[u"customer"_qs].toObject();
  EXPECT_EQ(cliente[u"name"_qs].toString(), u"Oficina \"Boa\" Ltda"_qs);
  // The stored CGC '191' is filled with zeros on the left to 14 digits.
  EXPECT_EQ(cliente[u"cpfCnpj"_qs].toString(), u"00000000000191"_qs);
  EXPECT_EQ(cliente[u"document"_qs].toString(), u"00000000000191"_qs);
  EXPECT_EQ(cliente[u"email"_qs].toString(), u"cliente@exemplo.com"_qs);
  // The area code loses its trailing blank and is joined to the mobile number, not to the
  // landline, with a hyphen.
  EXPECT_EQ(cliente[u"cellPhone"_qs].toString(), u"11-999990000"_qs);
  // For a company the birthday is its founding date, from FAT_PESSOA_JURIDICA.
  EXPECT_EQ(cliente[u"birthday"_qs].toString(), u"1990-01-15"_qs);
  EXPECT_EQ(cliente[u"createdAt"_qs].toString(), u"2019-05-02"_qs);
  const QJsonObject endereco = doc[u"address"_qs].toArray().at(0).toObject();
  // The billing address; a postcode of seven digits gets its leading zero.
  EXPECT_EQ(endereco[u"zipCode"_qs].toString(), u"01310-100"_qs);
  EXPECT_EQ(endereco[u"address"_qs].toString(), u"Av. Paulista, 1000"_qs);
  EXPECT_EQ(endereco[u"city"_qs].toString(), u"São Paulo"_qs);
  const QJsonObject credito = doc[u"credit"_qs].toObject();
  EXPECT_EQ(credito[u"acceptedBrand"_qs].toArray().size(), 14);
  EXPECT_EQ(credito[u"installments"_qs].toArray().size(), 2);
  EXPECT_TRUE(hub.Pedidos[0].baCorpo.contains("{\"installment\":1,\"amount\":617.25,\"withInterest\":false}"));
  EXPECT_EQ(doc[u"seller"_qs].toObject()[u"name"_qs].toString(), u"Carlos"_qs);
  EXPECT_EQ(doc[u"seller"_qs].toObject()[u"idSeller"_qs].toString(), u"4"_qs);

  // The merchant order id comes first in the hub's answer.
  EXPECT_EQ(sResposta,
            u"{\"merchantOrderId\":\""_qs + sMerchant + u"\",\"requestId\":\"rq-1\",\"url\":\"https://pagar/x\"}"_qs);
  const QString sLog = Log();
  EXPECT_TRUE(sLog.contains(u"]-> NroOS: [1_1_500 ]\r\n"_qs));
  // The customer's document, e-mail and the token were all sent to the hub, but must not be
  // readable in the log.
  EXPECT_FALSE(sLog.contains(u"00000000000191"_qs)) << sLog.toStdString();
  EXPECT_FALSE(sLog.contains(u"cliente@exemplo.com"_qs)) << sLog.toStdString();
  EXPECT_FALSE(sLog.contains(u"tk-pre-1234"_qs));
}

TEST_F(PreCheckout, AtendimentoVaziosEDoisPedidosDaMesmaOrdem)
{
  // Has a requestId but no url, unlike the answer of SetUp.
  hub.Responde = [](const TPedidoRecebido&) { return Resposta(200, R"({"status":"ok","requestId":"r"})"); };
  // With "B" the number is the attendance itself, so customer and salesperson are found without a
  // service order.
  const QString sPrimeira =
      Funcoes().PreCheckoutVelmo(1, 1, 12, u"t"_qs, u"e@x"_qs, 10, 0, Parcelas({}), Itens({}), u"B"_qs);
  // Another answer comes back unchanged.
  EXPECT_EQ(sPrimeira, uR"({"status":"ok","requestId":"r"})"_qs);
  const QJsonObject doc = Documento();
  EXPECT_TRUE(doc[u"order"_qs].toObject()[u"itemsOrder"_qs].toArray().isEmpty());
  EXPECT_TRUE(doc[u"credit"_qs].toObject()[u"installments"_qs].toArray().isEmpty());
  EXPECT_EQ(doc[u"customer"_qs].toObject()[u"idCustomer"_qs].toString(), u"30"_qs);
  EXPECT_EQ(doc[u"seller"_qs].toObject()[u"idSeller"_qs].toString(), u"4"_qs);
  EXPECT_TRUE(Log().contains(u"]-> Atendimento: [1_1_12 ]\r\n"_qs));
  // Identical arguments, yet the merchant order ids must differ, or the hub could not tell the two
  // attempts apart.
  Funcoes().PreCheckoutVelmo(1, 1, 12, u"t"_qs, u"e@x"_qs, 10, 0, Parcelas({}), Itens({}), u"B"_qs);
  EXPECT_NE(Documento(0)[u"order"_qs].toObject()[u"merchantOrderId"_qs],
            Documento(1)[u"order"_qs].toObject()[u"merchantOrderId"_qs]);
}

TEST_F(PreCheckout, ItemSemDescricaoNaoEnviaNada)
{
  // A description made of blanks counts as missing. The refusal is returned as a text, not thrown.
  const QString sResposta = Funcoes().PreCheckoutVelmo(1, 1, 500, u"t"_qs, u"e@x"_qs, 10, 0, Parcelas({}),
                                                       Itens({u"P1"_qs, u"  "_qs, 1, 1, 1, 0}), u"O"_qs);
  EXPECT_EQ(sResposta, u"Erro: Peça/Serviço sem descrição informada"_qs);
  EXPECT_TRUE(hub.Pedidos.isEmpty());
  EXPECT_TRUE(Log().contains(u"]-> Resposta: [Erro: Peça/Serviço sem descrição informada ]\r\n"_qs));
  // The check comes before the opening line of the log, so the refusal is recorded without one.
  EXPECT_FALSE(Log().contains(u"Inicio"_qs));
  // The number was consumed: the next pre-checkout has the next one.
  Funcoes().PreCheckoutVelmo(1, 1, 500, u"t"_qs, u"e@x"_qs, 10, 0, Parcelas({}), Itens({}), u"O"_qs);
  // The refused attempt used up number 1.
  EXPECT_EQ(Documento()[u"order"_qs].toObject()[u"merchantOrderId"_qs].toString(), u"1_1_500_2"_qs);
}

TEST_F(PreCheckout, ErroVazioDoHubViraErroDesconhecido)
{
  hub.Responde = [](const TPedidoRecebido&) { return Resposta(400, ""); };
  // Unlike AutenticacaoVelmo, which returns the status line for an empty 500, the pre-checkout
  // returns a fixed text when a 400 has no body.
  EXPECT_EQ(Funcoes().PreCheckoutVelmo(1, 1, 500, u"t"_qs, u"e@x"_qs, 10, 0, Parcelas({}), Itens({}), u"O"_qs),
            u"Erro desconhecido"_qs);
  EXPECT_TRUE(Log().contains(u"]-> Erro ao Solicitar Pré-Checkout Velmo [Erro desconhecido]\r\n"_qs));
}
