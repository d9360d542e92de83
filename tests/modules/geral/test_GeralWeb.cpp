// Requests to the suite's web API against a server on 127.0.0.1: authentication, the trace of
// the SQL monitor (masked), the application log, the cancelled-invoice notice and the check of
// the web build.
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"
#include "app/RequisicaoREST.h"
#include "platform/Utilitarios.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

class GeralWeb : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Apl().SetAPITrovDMS(api.Url());
    Apl().SetLoginUsuario("ANA");
    Banco().Executa({QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA) values (1, 'ANA', '%1')")
                         .arg(Utilitarios::Cript("S3nh@"))});
  }
  void TearDown() override
  {
    DefineTempoLimiteLeituraREST(0);
    TGeralTeste::TearDown();
  }
  static QJsonObject Objeto(const QByteArray& ba) { return QJsonDocument::fromJson(ba).object(); }

  TApiTeste api;
};

TEST_F(GeralWeb, AutenticadaPedeTokenComASenhaGuardadaDoUsuario)
{
  api.Rota = [](const TPedidoRecebido& p) { return TApiTeste::Resposta(200, "resposta de " + p.sCaminho); };
  EXPECT_EQ(dm->RequisicaoJSON(Apl().APITrovDMS() + "/Geral/X?a=1", "POST", R"({"a":1})", false, true),
            "resposta de /Geral/X?a=1");
  // The password comes from GER_USUARIO, turned back, and stays in the application object.
  EXPECT_EQ(Apl().sPbSenhaUsuario(), "S3nh@");
  ASSERT_EQ(api.Pedidos.size(), 2);
  EXPECT_TRUE(api.Pedidos[0].baCorpo.contains("S3nh@"));
  EXPECT_TRUE(api.Pedidos[0].baCorpo.contains("ANA"));
  const TPedidoRecebido& p = api.Pedidos[1];
  EXPECT_EQ(p.sMetodo, "POST");
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Bearer tk-1");
  EXPECT_EQ(p.Cabecalhos.value("coduser"), "1");
  EXPECT_EQ(p.baCorpo, R"({"a":1})");

  // An address outside the base is still sent to the web API's own origin, as a route.
  api.Pedidos.clear();
  dm->RequisicaoJSON("http://outro.exemplo/rota", "GET", QString(), true, true);
  ASSERT_EQ(api.PedidosRota().size(), 1);
  EXPECT_TRUE(api.PedidosRota()[0].sCaminho.endsWith("outro.exemplo/rota")) << api.PedidosRota()[0].sCaminho.data();
}

TEST_F(GeralWeb, SemAutenticacaoNaoLevaCredenciais)
{
  api.Rota = [](const TPedidoRecebido& p) { return TApiTeste::Resposta(200, p.baCorpo); };
  const QString sCorpo = QString::fromUtf8(R"({"obs":"revisão"})");
  EXPECT_EQ(dm->RequisicaoJSON(api.Url("/a"), "PUT", sCorpo, true, false), sCorpo);
  dm->RequisicaoJSON(api.Url("/a"), "POST", sCorpo, false, false);
  ASSERT_EQ(api.Pedidos.size(), 2);
  EXPECT_FALSE(api.Pedidos[0].Cabecalhos.contains("authorization"));
  EXPECT_EQ(api.Pedidos[0].baCorpo, sCorpo.toUtf8());
  EXPECT_EQ(api.Pedidos[1].baCorpo, sCorpo.toLatin1());
  EXPECT_EQ(api.Pedidos[0].Cabecalhos.value("content-type"), "application/json");
  // The password is read only for an authenticated request.
  EXPECT_TRUE(Apl().sPbSenhaUsuario().isEmpty());
}

TEST_F(GeralWeb, FalhasLevantam)
{
  api.Rota = [](const TPedidoRecebido& p) {
    TRespostaTeste r = TApiTeste::Resposta(p.sCaminho == "/erro" ? 500 : 200, "falhou");
    r.bSilencio = p.sCaminho == "/lento";
    return r;
  };
  EXPECT_THROW(dm->RequisicaoJSON(api.Url("/erro"), "GET", QString(), true, false), EErroHTTP);
  DefineTempoLimiteLeituraREST(300);
  EXPECT_THROW(dm->RequisicaoJSON(api.Url("/lento"), "GET", QString(), true, false), EErroREST);
  // No server there.
  Apl().SetAPITrovDMS("http://127.0.0.1:1");
  EXPECT_THROW(dm->GravaSisLogAsync(1, 1, 1, 1, 1, 1, "x"), EErroREST);
}

TEST_F(GeralWeb, TlsVerificado)
{
  TApiTeste apiTls(true);
  apiTls.Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, "ok"); };
  Apl().SetAPITrovDMS(apiTls.Url());
  // A certificate the program does not trust is refused before anything is sent.
  EXPECT_THROW(dm->RequisicaoJSON(apiTls.Url("/a"), "GET", QString(), true, true), EErroREST);
  EXPECT_TRUE(apiTls.Pedidos.isEmpty());
  TConfiaCertificado confia;
  EXPECT_EQ(dm->RequisicaoJSON(apiTls.Url("/a"), "GET", QString(), true, true), "ok");
}

TEST_F(GeralWeb, MonitorRegistraSemSegredosNemDadosPessoais)
{
  Apl().DefinePastaExecutavel(Banco().Pasta());
  api.Rota = [](const TPedidoRecebido&) {
    return TApiTeste::Resposta(200, R"({"cliente":{"Nome":"Maria","Cpf":"12345678901"},"ok":true})");
  };
  EXPECT_FALSE(dm->MonitorAtivo());
  dm->RequisicaoJSON(api.Url("/sem-monitor"), "GET", QString(), true, false);
  con.Conexao().HabilitaMonitor(true);
  EXPECT_TRUE(dm->MonitorAtivo());
  dm->RequisicaoJSON(Apl().APITrovDMS() + "/GerLogLgpd/BuscaCodCliente/12345678901", "POST",
                     R"({"senha":"S3nh@","Email":"maria@exemplo.com","valor":10,"itens":[{"telefone":"5199"}]})", true,
                     true);
  dm->RequisicaoJSON(Apl().APITrovDMS() + "/Clientes/12.345.678%2F0001-90?senha=Outr4&token=tk-9", "GET", QString(),
                     true, false);
  api.Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, "Authorization: Bearer Tk4-resposta"); };
  dm->RequisicaoJSON(api.Url("/chaves"), "POST", R"({"pwd":"Pw1","apiKey":"Ak2","chave":"Ch3"})", true, false);
  dm->RequisicaoJSON(api.Url("/formulario"), "POST", "senha=Fb5&usuario=ANA", true, false);
  con.Conexao().HabilitaMonitor(false);

  QFile arq(Banco().Pasta() + "/monitor.txt");
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QString sTrace = QString::fromUtf8(arq.readAll());
  EXPECT_FALSE(sTrace.contains("sem-monitor"));
  EXPECT_TRUE(sTrace.contains("POST - ")) << sTrace.toStdString();
  EXPECT_TRUE(sTrace.contains("Request: ")) << sTrace.toStdString();
  EXPECT_TRUE(sTrace.contains("Response: ")) << sTrace.toStdString();
  EXPECT_TRUE(sTrace.contains("\"valor\":10")) << sTrace.toStdString();
  EXPECT_TRUE(sTrace.contains("/Clientes/***?senha=***&token=***")) << sTrace.toStdString();
  for (const char* sSegredo : {"S3nh@", "maria@exemplo.com", "12345678901", "Maria", "5199", "tk-1", "Outr4", "tk-9",
                               "0001-90", "Pw1", "Ak2", "Ch3", "Tk4", "Fb5"})
    EXPECT_FALSE(sTrace.contains(QString::fromUtf8(sSegredo))) << sSegredo << "\n" << sTrace.toStdString();
}

// What the request itself carried, the user's password (sent for the token) and the token, is not
// traced where the answer gives it back under names that tell no secret: in a sentence, in an
// address percent-encoded, in JSON carried in a string.
TEST_F(GeralWeb, MonitorMascaraOsSegredosDoPedidoOndeVoltam)
{
  Apl().DefinePastaExecutavel(Banco().Pasta());
  api.Rota = [](const TPedidoRecebido&) {
    return TApiTeste::Resposta(200, R"({"mensagem":"ANA entrou com S3nh@ e recebeu tk-1",)"
                                    R"("volta":"http://h/v?u=ANA&p=S3nh%40","dados":"{\"eco\":\"tk-1\"}"})");
  };
  con.Conexao().HabilitaMonitor(true);
  dm->RequisicaoJSON(Apl().APITrovDMS() + "/Geral/Eco", "GET", QString(), true, true);
  con.Conexao().HabilitaMonitor(false);

  QFile arq(Banco().Pasta() + "/monitor.txt");
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QString sTrace = QString::fromUtf8(arq.readAll());
  EXPECT_TRUE(sTrace.contains(R"(Response: {"dados":"{\"eco\":\"***\"}","mensagem":"ANA entrou com *** e recebeu ***",)"
                              R"("volta":"http://h/v?u=ANA&p=***"})"))
      << sTrace.toStdString();
  for (const char* sSegredo : {"S3nh@", "S3nh%40", "tk-1"})
    EXPECT_FALSE(sTrace.contains(QString::fromUtf8(sSegredo))) << sSegredo << "\n" << sTrace.toStdString();
}

// The user's password holding a backslash before a letter, given back raw in the answer's JSON
// (which the JSON reading takes as the letter alone), is traced in no form.
TEST_F(GeralWeb, MonitorMascaraASenhaComBarraDevolvidaCrua)
{
  Banco().Executa({QStringLiteral("update GER_USUARIO set SENHA = '%1' where USUARIO = 1")
                       .arg(Utilitarios::Cript(QStringLiteral(R"(S3nh4\Forte)")))});
  Apl().DefinePastaExecutavel(Banco().Pasta());
  api.Rota = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"({"eco":"S3nh4\Forte","n":1})"); };
  con.Conexao().HabilitaMonitor(true);
  dm->RequisicaoJSON(Apl().APITrovDMS() + "/Geral/Eco", "GET", QString(), true, true);
  con.Conexao().HabilitaMonitor(false);

  QFile arq(Banco().Pasta() + "/monitor.txt");
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QString sTrace = QString::fromUtf8(arq.readAll());
  EXPECT_TRUE(sTrace.contains(R"(Response: {"eco":"***","n":1})")) << sTrace.toStdString();
  for (const char* sParte : {"S3nh4", "Forte"})
    EXPECT_FALSE(sTrace.contains(QString::fromUtf8(sParte))) << sParte << "\n" << sTrace.toStdString();
}

TEST_F(GeralWeb, MascaraDoTrace)
{
  const struct
  {
    const char* sTexto;
    const char* sEsperado;
  } Casos[] = {
      {R"({"a":1,"Senha":"x"})", R"({"Senha":"***","a":1})"},
      {R"([{"NomeCliente":"Ana","x":null,"CPF":null}])", R"([{"CPF":null,"NomeCliente":"***","x":null}])"},
      {R"({"dados":{"endereco":{"rua":"A"}}})", R"({"dados":{"endereco":"***"}})"},
      {"texto livre de ana@x.com.br com 123.456.789-01 e 12.345.678/0001-90", "texto livre de *** com *** e ***"},
      {"\"12345678901234\"", "\"***\""},
      {"pedido 42", "pedido 42"},
      {"", ""},
      // Addresses: secrets in the query string, documents with their punctuation percent-encoded.
      {"GET - http://h/api/Login?usuario=ANA&senha=S3nh%40&token=abc.def#fim",
       "GET - http://h/api/Login?usuario=ANA&senha=***&token=***#fim"},
      {"http://h/a?access%5Ftoken=x1&Password=&p=1", "http://h/a?access%5Ftoken=***&Password=&p=1"},
      {"POST - http://h/Clientes/12.345.678%2F0001-90/Notas?pagina=2", "POST - http://h/Clientes/***/Notas?pagina=2"},
      {"http://h/x/12%2E345%2E678%2f0001%2D90/y", "http://h/x/***/y"},
      {"http://h/x/123%2E456%2E789%2D01", "http://h/x/***"},
      {"http://h/busca?email=ana%40x.com.br&p=1", "http://h/busca?email=***&p=1"},
      {"http://h/de/ana%40x.com.br", "http://h/de/***"},
      // Keys and passwords by shorter names, and the password of the address's user part.
      {"GET - http://h/a?pwd=x&api_key=k1&chave=c1&apiKey=k2&passe=p&client_secret=s&n=1",
       "GET - http://h/a?pwd=***&api_key=***&chave=***&apiKey=***&passe=***&client_secret=***&n=1"},
      {"GET - https://usuario:senha@host/x", "GET - https://usuario:***@host/x"},
      {"ftp://ana:s%40e!1@host:21/x?p=1 e http://host:8080/y", "ftp://ana:***@host:21/x?p=1 e http://host:8080/y"},
      // The same names in every place a name comes with its value: JSON keys, a form body from its
      // first item, header lines, the pairs of a JSON text that was cut.
      {R"({"pwd":"a","pass":"b","api_key":"c","apiKey":"d","chave":"e","key":"f","senha":"g","password":"h","x":1})",
       R"({"apiKey":"***","api_key":"***","chave":"***","key":"***","pass":"***","password":"***","pwd":"***",)"
       R"("senha":"***","x":1})"},
      {"senha=S3nh%40&usuario=ANA&pwd=x", "senha=***&usuario=ANA&pwd=***"},
      {"Authorization: Bearer abc.def\r\nAccept: application/json\r\nX-Api-Key: k1",
       "Authorization: ***\r\nAccept: application/json\r\nX-Api-Key: ***"},
      {R"({"CEP":"90000000","enderecoCep":"1","cep_entrega":"2","Exception":"3"})",
       R"({"CEP":"***","Exception":"3","cep_entrega":"***","enderecoCep":"***"})"},
      {R"({"senha": "x\"y", "n":1, "token":null, "apiKey":12, "itens":[{"chave":"c1")",
       R"({"senha": "***", "n":1, "token":null, "apiKey":***, "itens":[{"chave":"***")"},
      // A header without a blank after its colon, also after another name on its line; an
      // address's fragment; XML elements (with a prefix, attributes, CDATA or children) and
      // attributes; JSON carried in a JSON string, in a reply that is one quoted JSON text, or
      // quoted in other text.
      {"Authorization:Bearer abc.def\r\nGET - http://h/x Authorization:Bearer tk2",
       "Authorization:***\r\nGET - http://h/x Authorization:***"},
      {"GET - http://h/cb#access_token=abc.def&token_type=Bearer&expires_in=60",
       "GET - http://h/cb#access_token=***&token_type=***&expires_in=60"},
      {R"(<login><usuario>ANA</usuario><senha>S3nh@</senha><ns:Password tipo="a">p1</ns:Password>)"
       R"(<chave><![CDATA[c<1]]></chave><endereco><rua>A</rua></endereco><x apiKey="k" n='1'/><senha/></login>)",
       R"(<login><usuario>ANA</usuario><senha>***</senha><ns:Password tipo="a">***</ns:Password>)"
       R"(<chave>***</chave><endereco>***</endereco><x apiKey="***" n='1'/><senha/></login>)"},
      {R"({"dados":"{\"senha\":\"x1\",\"n\":1,\"itens\":\"[{\\\"cpf\\\":\\\"9\\\"}]\"}","ok":true})",
       R"({"dados":"{\"itens\":\"[{\\\"cpf\\\":\\\"***\\\"}]\",\"n\":1,\"senha\":\"***\"}","ok":true})"},
      {R"("{\"token\":\"tk3\",\"n\":1}")", R"("{\"n\":1,\"token\":\"***\"}")"},
      {R"(Erro 400: "{\"usuario\":{\"Senha\":\"x2\"}}" em "a\"b")",
       R"(Erro 400: "{\"usuario\":{\"Senha\":\"***\"}}" em "a\"b")"},
      // An end tag with blanks or a line break before its close; an element never closed (the text
      // cut, or its parent closed); XML escaped in another text, with its attributes.
      {"<login><senha>S3nh@</senha ><token>t1</token\r\n></login>",
       "<login><senha>***</senha ><token>***</token\r\n></login>"},
      {"<login><usuario>ANA</usuario><senha>S3nh@", "<login><usuario>ANA</usuario><senha>***"},
      {"<login><senha>S3nh@</login><n>1</n>", "<login><senha>***</login><n>1</n>"},
      {R"({"xml":"&lt;login&gt;&lt;senha tipo=\"a\"&gt;S3nh@&lt;/senha&gt;&lt;n&gt;1&lt;/n&gt;&lt;/login&gt;"})",
       R"({"xml":"&lt;login&gt;&lt;senha tipo=\"a\"&gt;***&lt;/senha&gt;&lt;n&gt;1&lt;/n&gt;&lt;/login&gt;"})"},
      // A quoted JSON after an unbalanced quote; JSON percent-encoded in a query item; pairs in
      // single quotes; name = value.
      {R"(Erro em a"b: "{\"senha\":\"x3\",\"n\":1}" fim)", R"(Erro em a"b: "{\"n\":1,\"senha\":\"***\"}" fim)"},
      {"GET - http://h/a?dados=%7B%22senha%22%3A%22x4%22%2C%22n%22%3A1%7D&p=1",
       "GET - http://h/a?dados=%7B%22n%22%3A1%2C%22senha%22%3A%22***%22%7D&p=1"},
      {"{'senha': 'x5', 'n': 1, 'pin': 1234}", "{'senha': '***', 'n': 1, 'pin': ***}"},
      {"falha: password = x6 no servidor; Server=h;Password=x7;User=ANA",
       "falha: password = *** no servidor; Server=h;Password=***;User=ANA"},
      // Credentials, PINs, one-time passwords and authentication, the short names only as words of
      // their own: not inside "spinner", "opinião" or "author".
      {R"({"credencial":"c1","pin":"1234","otp":"999","auth":"a1","codigoPin":"p2","PIN":"p3","spinner":"s",)"
       R"("opinião":"o","author":"Ana","AUTHOR":"Bia"})",
       R"({"AUTHOR":"Bia","PIN":"***","auth":"***","author":"Ana","codigoPin":"***","credencial":"***",)"
       R"("opinião":"o","otp":"***","pin":"***","spinner":"s"})"},
      {"GET - http://h/a?pin=1234&spinner=2&otp=9&author=Ana\r\nX-Auth: a1\r\nAuthor: Ana",
       "GET - http://h/a?pin=***&spinner=2&otp=***&author=Ana\r\nX-Auth: ***\r\nAuthor: Ana"},
      // Secrets by the names of card data and of "segredo", in a query, a form body, a JSON text
      // whole or cut, and XML ("card" only as a word of its own: not inside "discard").
      {"GET - http://h/a?segredo=S1&cvv=123&cvc=456&numeroCartao=4111+1111+1111+1111&card_number=4111-1111&n=1",
       "GET - http://h/a?segredo=***&cvv=***&cvc=***&numeroCartao=***&card_number=***&n=1"},
      {"usuario=ANA&Segredo=S2&cvv=789&cartao=5500+0000&n=1", "usuario=ANA&Segredo=***&cvv=***&cartao=***&n=1"},
      {R"({"segredo":"S3","Cvv":"123","cvc":456,"numeroCartao":"4111 1111 1111 1111","cardNumber":"5500 0000",)"
       R"("discard":1})",
       R"({"Cvv":"***","cardNumber":"***","cvc":"***","discard":1,"numeroCartao":"***","segredo":"***"})"},
      {R"({"n":1,"segredo":"S4","cvv":789,"itens":[)", R"({"n":1,"segredo":"***","cvv":***,"itens":[)"},
      {"<pagamento><Segredo>S5</Segredo><cvv>321</cvv><numeroCartao>4111 1111</numeroCartao><n>1</n></pagamento>",
       "<pagamento><Segredo>***</Segredo><cvv>***</cvv><numeroCartao>***</numeroCartao><n>1</n></pagamento>"},
      // JSON percent-encoded with "+" for its blanks, in a query item and in a form body.
      {"GET - http://h/a?dados=%7B+%22senha%22%3A+%22S6%22%2C+%22n%22%3A+1+%7D&p=1",
       "GET - http://h/a?dados=%7B%22n%22%3A1%2C%22senha%22%3A%22***%22%7D&p=1"},
      {"dados=%7B+%22token%22+%3A+%22S7%22+%7D&usuario=ANA", "dados=%7B%22token%22%3A%22***%22%7D&usuario=ANA"},
      // Keys with escapes: a Unicode escape in a cut JSON text, an escaped quote in a whole one and
      // in a cut one.
      {R"({"\u0073enha":"S8","pass\u0077ord":"S9","n":1,"itens":[)",
       R"({"\u0073enha":"***","pass\u0077ord":"***","n":1,"itens":[)"},
      {R"({"sen\"ha":"S10","n":1})", R"({"n":1,"sen\"ha":"***"})"},
      {R"({"sen\"ha":"S11","n":1,)", R"({"sen\"ha":"***","n":1,)"},
      // A cut JSON text: a secret that is an array or an object (the text cut inside it), and a
      // value cut mid-way, in double or single quotes.
      {R"({"senhas":["S12a","S12b"],"n":1,"itens":[)", R"({"senhas":***,"n":1,"itens":[)"},
      {R"({"n":1,"cartao":{"numero":"4111","validade":"12/30"},"token":{"valor":"S13)",
       R"({"n":1,"cartao":***,"token":***)"},
      {R"({"n":1,"senha":"S14)", R"({"n":1,"senha":"***)"},
      {"{'n': 1, 'token': 'S15", "{'n': 1, 'token': '***"},
      // Names whose words are joined by punctuation, or written with accents.
      {R"({"e-mail":"ana","E_Mail":"bia","endereço":"Rua A","numero_cartao":"4111 1111","ano":2024})",
       R"({"E_Mail":"***","ano":2024,"e-mail":"***","endereço":"***","numero_cartao":"***"})"},
      // The credential of an authorization written without its header: a Bearer token (not the
      // words "Bearer token") and a Basic credential (not the words "Basic authentication").
      {"Erro 401: Bearer token expirado: Bearer eyJhbGciOiJIUzI1NiJ9.e30.S16 em http://h/x",
       "Erro 401: Bearer token expirado: Bearer *** em http://h/x"},
      {R"({"mensagem":"use Bearer abc123 no cabeçalho","n":1})", R"({"mensagem":"use Bearer *** no cabeçalho","n":1})"},
      {"Erro: HTTP Basic authentication failed; Basic YW5hOlMxNw== recusado",
       "Erro: HTTP Basic authentication failed; Basic *** recusado"},
      // JSON pairs inside a text in single quotes, and pairs in single quotes inside one in double
      // quotes.
      {R"(Erro: '{"senha":"S18","n":1}' recusado)", R"(Erro: '{"senha":"***","n":1}' recusado)"},
      {R"(resposta "{'token': 'S19', 'n': 1}" recebida)", R"(resposta "{'token': '***', 'n': 1}" recebida)"},
      // A quoted name with "=" or "=>" before its value, and name => value unquoted.
      {R"("senha"="S20";"usuario"="ANA")", R"("senha"="***";"usuario"="ANA")"},
      {"'apiKey' = S21, 'n' = 1", "'apiKey' = ***, 'n' = 1"},
      {"senha => S22, usuario => ANA", "senha => ***, usuario => ANA"},
      {R"({'senha' => 'S23', :token => "S24", 'n' => 1})", R"({'senha' => '***', :token => "***", 'n' => 1})"},
      // A tag whose name attribute names a secret: its value or content attribute.
      {R"(<param name="senha" value="S25"/><param name="n" value="1"/>)",
       R"(<param name="senha" value="***"/><param name="n" value="1"/>)"},
      {R"(<meta name="csrf-token" content='S26'><meta name="viewport" content="width=device-width">)",
       R"(<meta name="csrf-token" content='***'><meta name="viewport" content="width=device-width">)"},
      // XML escaped twice inside another text.
      {R"({"xml":"&amp;lt;login&amp;gt;&amp;lt;senha&amp;gt;S27&amp;lt;/senha&amp;gt;&amp;lt;/login&amp;gt;"})",
       R"({"xml":"&amp;lt;login&amp;gt;&amp;lt;senha&amp;gt;***&amp;lt;/senha&amp;gt;&amp;lt;/login&amp;gt;"})"},
      // JSON percent-encoded twice, in a query item and in a form body.
      {"GET - http://h/a?dados=%257B%2522senha%2522%253A%2522S28%2522%252C%2522n%2522%253A1%257D&p=1",
       "GET - http://h/a?dados=%257B%2522n%2522%253A1%252C%2522senha%2522%253A%2522***%2522%257D&p=1"},
      {"dados=%257B%2522token%2522%253A%2522S29%2522%257D&usuario=ANA",
       "dados=%257B%2522token%2522%253A%2522***%2522%257D&usuario=ANA"},
      // An element nested in one of its own name: the outer one's content, to its own end tag.
      {"<endereco><endereco>Rua A</endereco><numero>S30</numero></endereco><n>1</n>",
       "<endereco>***</endereco><n>1</n>"},
      {"&lt;token&gt;&lt;token&gt;S31&lt;/token&gt;S32&lt;/token&gt;&lt;n&gt;1&lt;/n&gt;",
       "&lt;token&gt;***&lt;/token&gt;&lt;n&gt;1&lt;/n&gt;"},
      // The value after a secret's name whatever stands between them: a tag's attributes without
      // quotes; the tag escaped as HTML; a string's prefix; ":="; JSON percent-encoded four times;
      // an encoded item that starts a later line.
      {"<param name=senha value=S33><param name=n value=1>", "<param name=senha value=***><param name=n value=1>"},
      {"&lt;param name=&quot;senha&quot; value=&quot;S34&quot;/&gt;&lt;param name=&quot;n&quot; "
       "value=&quot;1&quot;/&gt;",
       "&lt;param name=&quot;senha&quot; value=&quot;***&quot;/&gt;&lt;param name=&quot;n&quot; "
       "value=&quot;1&quot;/&gt;"},
      {"{'senha': b'S35', 'n': b'1'}", "{'senha': b'***', 'n': b'1'}"},
      {R"("senha" := "S36"; "n" := "1")", R"("senha" := "***"; "n" := "1")"},
      {"GET - http://h/a?dados=%2525257B%25252522senha%25252522%2525253A%25252522S37%25252522%2525257D&p=1",
       "GET - http://h/a?dados=%2525257B%25252522senha%25252522%2525253A%25252522***%25252522%2525257D&p=1"},
      {"Request:\r\ndados=%7B%22senha%22%3A%22S38%22%7D&p=1", "Request:\r\ndados=%7B%22senha%22%3A%22***%22%7D&p=1"},
      // And the neighbours of those forms: pairs quoted as HTML entities (with Unicode escapes, as
      // before), a pair percent-encoded in free text, a value quoted with a prefix after "=", an
      // escaped tag whose secret's name comes after its value.
      {"erro: &quot;token&quot;: &quot;S39&quot;, &quot;n&quot;: 1",
       "erro: &quot;token&quot;: &quot;***&quot;, &quot;n&quot;: 1"},
      {R"(corpo {"senha":"S40","n":1)", R"(corpo {"senha":"***","n":1)"},
      {"log: senha%3DS41%26n%3D1 fim", "log: senha%3D***%26n%3D1 fim"},
      {"falha: password=r'S42' e n=r'1'", "falha: password=r'***' e n=r'1'"},
      {"&lt;param value=&quot;S43&quot; name=&quot;senha&quot;/&gt;",
       "&lt;param value=&quot;***&quot; name=&quot;senha&quot;/&gt;"},
      // A quoted value after a name that starts the text or an item, after "=>" or a string's
      // prefix.
      {R"({:senha=>"S44"})", R"({:senha=>"***"})"},
      {R"(senha=b"S45")", R"(senha=b"***")"},
      {R"(Credenciais(senha=b"S46"))", R"(Credenciais(senha=b"***"))"},
      {R"(#token=>"S47")", R"(#token=>"***")"},
      {R"(a=1&senha=>"S48")", R"(a=1&senha=>"***")"},
      {R"(http://h/a?senha=> 'S49' e n=1)", R"(http://h/a?senha=> '***' e n=1)"},
      // Markup in any of the escapes read: percent-encoded, as Unicode escapes, "&lt;" with a plain
      // ">". A tag's end is its own only written as it was: one escaped once more inside its content
      // is content.
      {"erro: %3Csenha%3ES50%3C/senha%3E fim", "erro: %3Csenha%3E***%3C/senha%3E fim"},
      {R"(erro \u003ctoken\u003eS51\u003c/token\u003e)", R"(erro \u003ctoken\u003e***\u003c/token\u003e)"},
      {"&lt;senha>S52&lt;/senha><n>1</n>", "&lt;senha>***&lt;/senha><n>1</n>"},
      {"<senha>a&lt;/senha&gt;S53</senha><n>1</n>", "<senha>***</senha><n>1</n>"},
      {"&lt;senha&gt;a&amp;lt;/senha&amp;gt;S54&lt;/senha&gt;&lt;n&gt;1&lt;/n&gt;",
       "&lt;senha&gt;***&lt;/senha&gt;&lt;n&gt;1&lt;/n&gt;"},
  };
  for (const auto& c : Casos)
    EXPECT_EQ(MascaraTraceWeb(QString::fromUtf8(c.sTexto)).toStdString(), c.sEsperado) << c.sTexto;
  const QString sLongo = MascaraTraceWeb(QString(5000, u'a'));
  EXPECT_LT(sLongo.size(), 2100);
  EXPECT_TRUE(sLongo.endsWith("[5000 caracteres]"));
}

// A secret's value after its name and any separator, quoted or escaped in any way, wherever the
// name stands (the text's start, an address's query or fragment, a form's item, a header's field,
// a call's argument, a hash): never shown, and the text around it kept.
TEST_F(GeralWeb, MascaraDoParEmQualquerLugar)
{
  const char* const aAntes[] = {"",  "http://h/a?", "http://h/a#", "a=1&", "Server=h;", "Credenciais(",
                                "{", "{:",          "erro: ",      "x\n",  "[\"a\", "};
  const char* const aSeparadores[] = {"=", "=>", ":", ":=", "==", " = ", " => ", ": ", "=+", "=>+"};
  const char* const aValores[] = {
      "S9Q",       "\"S9Q\"",           "'S9Q'",           "b\"S9Q\"",     "b'S9Q'",
      "u'S9Q'",    "rb\"S9Q\"",         "\\\"S9Q\\\"",     "\\'S9Q\\'",    "&quot;S9Q&quot;",
      "%22S9Q%22", "\\u0022S9Q\\u0022", "&#x22;S9Q&#x22;", "%2522S9Q%2522"};
  for (const char* sAntes : aAntes)
    for (const char* sSeparador : aSeparadores)
      for (const char* sValor : aValores) {
        const QString sTexto = QString::fromUtf8(sAntes) + "senha" + sSeparador + sValor + "\r\nfim";
        const QString sMascarado = MascaraSegredos(sTexto);
        EXPECT_FALSE(sMascarado.contains("S9Q")) << sTexto.toStdString() << " -> " << sMascarado.toStdString();
        // A form's item whose value held the pair is encoded again as it was.
        const QString sDecodificado =
            QUrl::fromPercentEncoding(QUrl::fromPercentEncoding(sMascarado.toUtf8()).toUtf8());
        EXPECT_TRUE(sDecodificado.startsWith(QString::fromUtf8(sAntes) + "senha"))
            << sTexto.toStdString() << " -> " << sMascarado.toStdString();
        EXPECT_TRUE(sMascarado.endsWith("\r\nfim")) << sTexto.toStdString() << " -> " << sMascarado.toStdString();
      }
}

TEST_F(GeralWeb, TrataRetorno)
{
  const struct
  {
    const char* sRetorno;
    const char* sEsperado;
  } Casos[] = {
      {"\"ok\"", "ok"},
      {"\"ok", "\"ok"},
      {"", ""},
      {"\"", ""},
      {"\"\"", ""},
      {"a\\r\\nb", "a\r\nb"},
      {"\"linha\\r\\n\"", "linha\r\n"},
      {"a\\nb", "a\\nb"},
  };
  for (const auto& c : Casos)
    EXPECT_EQ(TdmGeral::TrataRetornoTrovDMS(c.sRetorno), c.sEsperado) << c.sRetorno;
}

TEST_F(GeralWeb, LogDaAplicacao)
{
  dm->GravaSisLogAsync(2, 3, 4, 5, 6, 7, QString::fromUtf8("Importação"));
  ASSERT_EQ(api.PedidosRota().size(), 1);
  const TPedidoRecebido p = api.PedidosRota()[0];
  EXPECT_EQ(p.sMetodo, "POST");
  EXPECT_EQ(p.sCaminho, "/SisLog/GravarLogAplicacaoAsync/7");
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Bearer tk-1");
  const QJsonObject obj = Objeto(p.baCorpo);
  EXPECT_EQ(obj.size(), 6);
  EXPECT_EQ(obj["Empresa"].toInt(), 2);
  EXPECT_EQ(obj["Revenda"].toInt(), 3);
  EXPECT_EQ(obj["Usuario"].toInt(), 4);
  EXPECT_EQ(obj["Processo"].toInt(), 5);
  EXPECT_EQ(obj["Operacao"].toInt(), 6);
  EXPECT_EQ(obj["Descricao"].toString(), QString::fromUtf8("Importação"));
}

TEST_F(GeralWeb, NotaEntradaLoteCancelada)
{
  QByteArray baResposta;
  int iStatus = 200;
  api.Rota = [&](const TPedidoRecebido&) { return TApiTeste::Resposta(iStatus, baResposta); };
  NotaFiscalModel nota;
  nota.Empresa = 1;
  nota.Revenda = 2;
  nota.NumeroNotaFiscal = 345;
  nota.SerieNotaFiscal = "1";
  nota.TipoTransacao = "E01";
  nota.Contador = 9;
  nota.ChaveAcessoNfe = QString(44, u'3');
  nota.UsuarioCancelamento = 7;
  const struct
  {
    int iStatus;
    const char* sResposta;
    bool bEsperado;
  } Casos[] = {{200, "true", true}, {200, "{\"sucesso\":true}", true}, {200, "false", false}, {500, "true", false}};
  for (const auto& c : Casos) {
    iStatus = c.iStatus;
    baResposta = c.sResposta;
    EXPECT_EQ(dm->CancelaNotaEntradaLoteXml(nota), c.bEsperado) << c.iStatus << c.sResposta;
  }
  const TPedidoRecebido p = api.PedidosRota().first();
  EXPECT_EQ(p.sCaminho, "/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema");
  const QJsonObject obj = Objeto(p.baCorpo);
  EXPECT_EQ(obj["NumeroNotaFiscal"].toInt(), 345);
  EXPECT_EQ(obj["SerieNotaFiscal"].toString(), "1");
  EXPECT_EQ(obj["TipoTransacao"].toString(), "E01");
  EXPECT_EQ(obj["Contador"].toInt(), 9);
  EXPECT_EQ(obj["ChaveAcessoNfe"].toString(), QString(44, u'3'));
  EXPECT_EQ(obj["UsuarioCancelamento"].toInt(), 7);
  // No server at all.
  Apl().SetAPITrovDMS("http://127.0.0.1:1");
  EXPECT_FALSE(dm->CancelaNotaEntradaLoteXml(nota));
}

TEST_F(GeralWeb, VersaoDaAplicacaoWeb)
{
  struct TLog
  {
    int iUsuario;
    QString sForm, sErro, sSQL, sMensagem;
    int iEmpresa, iRevenda;
    QString sTrov;
  };
  QList<TLog> lLogs;
  dm->GravaLogErro = [&](int u, const QString& f, const QString& e, const QString& s, const QString& m, int em, int r,
                         const QString& t) {
    lLogs.append({u, f, e, s, m, em, r, t});
    return true;
  };
  QByteArray baResposta;
  api.Rota = [&](const TPedidoRecebido&) { return TApiTeste::Resposta(200, baResposta); };
  const QDate dHoje = QDate::currentDate();
  Apl().SetDataProcessamento(dHoje);
  const auto versao = [](const QDate& d) {
    return "{\"versaoBuildAplicacao\":\"" + d.toString("yyyyMMdd").toLatin1() + ".3\"}";
  };
  const struct
  {
    QByteArray sResposta;
    bool bDesatualizado;
    bool bLog;
  } Casos[] = {
      {versao(dHoje), false, false},
      {versao(dHoje.addDays(-10)), false, false},
      {versao(dHoje.addDays(-11)), true, false},
      {R"({"versaoBuildAplicacao":"2024"})", false, true},
      {R"({"versaoBuildAplicacao":"2024ab01"})", false, true},
      {R"({"versaoBuildAplicacao":"20241399"})", false, true},
      {"não é json", false, true},
  };
  for (const auto& c : Casos) {
    lLogs.clear();
    baResposta = c.sResposta;
    EXPECT_EQ(dm->TrovDMSWebDesatualizado(), c.bDesatualizado) << c.sResposta.data();
    EXPECT_EQ(lLogs.size(), c.bLog ? 1 : 0) << c.sResposta.data();
  }
  ASSERT_EQ(lLogs.size(), 1);
  EXPECT_EQ(lLogs[0].sForm, "udmGeral");
  EXPECT_EQ(lLogs[0].sMensagem, QString::fromUtf8("Não foi possível verificar a versão do Trov DMS Web na abertura do "
                                                  "programa."));
  EXPECT_EQ(lLogs[0].sTrov, "N");
  EXPECT_TRUE(lLogs[0].sSQL.isEmpty());
  EXPECT_EQ(lLogs[0].iUsuario, 1);
  EXPECT_EQ(api.PedidosRota().last().sCaminho, "/Geral/InfoAplicacao/Obter");
  EXPECT_EQ(api.PedidosRota().last().sMetodo, "GET");
}

// The error row of the build check keeps what the monitor would of an answer quoted in the
// error: a token request answered without the access token.
TEST_F(GeralWeb, VersaoDaAplicacaoWebLogaErroSemSegredos)
{
  QStringList lErros;
  dm->GravaLogErro = [&](int, const QString&, const QString& sErro, const QString&, const QString&, int, int,
                         const QString&) {
    lErros.append(sErro);
    return true;
  };
  api.Responde = [](const TPedidoRecebido&) {
    return TApiTeste::Resposta(200, R"({"error":"invalid_grant","refresh_token":"Rt-9"})");
  };
  EXPECT_FALSE(dm->TrovDMSWebDesatualizado());
  ASSERT_EQ(lErros.size(), 1);
  EXPECT_EQ(lErros[0].toStdString(), "O servidor não devolveu o token de acesso. Resposta: "
                                     R"({"error":"invalid_grant","refresh_token":"***"})");
}

} // namespace
