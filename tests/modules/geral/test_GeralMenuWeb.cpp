// The web application opened after sign-in: the system switch, the control table of the
// dealership, the browser's command line with the external-login token (a token of the web API
// on 127.0.0.1, never the password) and the page parameters.
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Checks how the web application is opened: dm gets a token from the API, builds one browser
// argument with the address, the encoded login data and optional page parameters, and hands it to
// IniciaNavegador. The fixture replaces that function with one that records each start in
// lAberturas, so no browser runs. UltimaLinha cuts the last recorded argument into its parts and
// Decodifica turns a part back into JSON. Company, dealership, user and addresses live in the
// application object, and tests change them between calls; GeralMenusWeb builds on this fixture to
// add the list of web menus.
class GeralMenuWeb : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    dm->IniciaNavegador = [this](const QString& sNavegador, const QStringList& lArgumentos) {
      lAberturas.append({sNavegador, lArgumentos});
    };
    Apl().SetEmpresa(1);
    Apl().SetRevenda(2);
    Apl().SetLoginUsuario("ANA");
    Apl().SetsPbSenhaUsuario("segredo");
    Apl().SetURLTrovDMS("https://web.exemplo/TrovDMSPrincipal");
    Apl().SetAPITrovDMS(api.Url());
  }

  struct TAbertura
  {
    QString sNavegador;
    QStringList lArgumentos;
  };
  // The one argument of the last start, cut at the token and at the page parameters.
  struct TLinha
  {
    QString sEndereco, sToken, sParametros;
  };
  // Gives empty parts when the last start did not have exactly one argument, so a failing test
  // reports the problem instead of reading past the list.
  TLinha UltimaLinha() const
  {
    EXPECT_EQ(lAberturas.size() > 0 ? lAberturas.last().lArgumentos.size() : 0, 1);
    if (lAberturas.isEmpty() || lAberturas.last().lArgumentos.size() != 1)
      return {};
    const QString s = lAberturas.last().lArgumentos.first();
    const qsizetype iToken = s.indexOf(u"?token=");
    const qsizetype iParametros = s.indexOf(u"&urlParams=");
    TLinha l;
    l.sEndereco = s.left(iToken);
    // 7 and 11 are the lengths of "?token=" and "&urlParams=". Without page parameters the length
    // is -1, which makes mid take everything up to the end.
    l.sToken = s.mid(iToken + 7, iParametros < 0 ? -1 : iParametros - iToken - 7);
    if (iParametros >= 0)
      l.sParametros = s.mid(iParametros + 11);
    return l;
  }
  // A value of the address: URL-encoded Base64 with the encoder's line breaks.
  static QByteArray Decodifica(const QString& sValor)
  {
    // These characters must appear only percent-encoded: a raw + in a query can be read as a
    // blank, which would damage the Base64.
    EXPECT_FALSE(sValor.contains(u'\r') || sValor.contains(u'+') || sValor.contains(u'=')) << sValor.toStdString();
    // The line breaks are removed first because decoding is strict: any character outside the
    // Base64 alphabet would give an empty result.
    return QByteArray::fromBase64(
        QUrl::fromPercentEncoding(sValor.toLatin1()).remove(QStringLiteral("\r\n")).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
  }

  QList<TAbertura> lAberturas;
  TApiTeste api;
};

TEST_F(GeralMenuWeb, SistemaComAplicacaoWebControladaNaRevenda)
{
  // Systems are switched on per company and dealership: 70000 and 80000 for dealership 2, 90000
  // only for dealership 1. That is why FAA opens in dealership 1 and not in 2, and FO the other
  // way round.
  Banco().Executa({"insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 2)",
                   "insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (80000, 1, 2)",
                   "insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (90000, 1, 1)"});
  // The system code must match exactly: "fo" and "FO " open nothing, although "FO" does in the
  // same dealership.
  const struct
  {
    const char* sSistema;
    int iRevenda;
    const char* sAplicacao; // nullptr: not opened
  } Casos[] = {
      {"", 2, nullptr},
      {"fo", 2, nullptr},
      {"FO ", 2, nullptr},
      {"FO", 2, "TrovDMSOficina"},
      {"VEP", 2, "TrovDMSVendasPecas"},
      {"FAA", 2, nullptr},
      {"FAA", 1, "TrovDMSVeiculos"},
      {"FO", 1, nullptr},
  };
  for (const auto& c : Casos) {
    lAberturas.clear();
    Apl().SetSistema(c.sSistema);
    Apl().SetRevenda(c.iRevenda);
    EXPECT_EQ(dm->AbrirWebControleMenus(), c.sAplicacao != nullptr) << c.sSistema << " " << c.iRevenda;
    if (!c.sAplicacao) {
      EXPECT_TRUE(lAberturas.isEmpty()) << c.sSistema;
      continue;
    }
    ASSERT_EQ(lAberturas.size(), 1) << c.sSistema;
    EXPECT_EQ(UltimaLinha().sEndereco,
              QStringLiteral("--app=https://web.exemplo/%1/#/externallogin").arg(QString::fromLatin1(c.sAplicacao)));
    EXPECT_TRUE(UltimaLinha().sParametros.isEmpty());
  }
}

TEST_F(GeralMenuWeb, ErroDaConsultaNaoAbre)
{
  Apl().SetSistema("FO");
  // The row is inserted before the table is dropped so that only the query error explains the
  // result: with the table in place, FO would open. The error ends as false, not as an exception.
  Banco().Executa(
      {"insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 2)", "drop table GER_CONTROLE_MENU"});
  EXPECT_FALSE(dm->AbrirWebControleMenus());
  EXPECT_TRUE(lAberturas.isEmpty());
}

TEST_F(GeralMenuWeb, TokenDeLoginExterno)
{
  Apl().SetNavegadorPadrao("/opt/navegador/bin/navegador");
  dm->AbreMenuWeb("70110");
  ASSERT_EQ(lAberturas.size(), 1);
  EXPECT_EQ(lAberturas[0].sNavegador, "/opt/navegador/bin/navegador");
  // No web application found yet: the main one.
  EXPECT_EQ(UltimaLinha().sEndereco, "--app=https://web.exemplo/TrovDMSPrincipal/#/externallogin");

  // The page signs in with a token of the web API; the password went only to its /token.
  const QString sToken = UltimaLinha().sToken;
  const QByteArray baJson = Decodifica(sToken);
  // Compared byte by byte, so the order of the fields and the absence of blanks matter too.
  EXPECT_EQ(baJson, R"({"empresa":1,"revenda":2,"user":{"login":"ANA","token":"Bearer tk-1"},)"
                    R"("pathFrontend":"70110","data":null})");
  // Opening a menu directly asks the API only for the token; the list of web menus is not read.
  ASSERT_EQ(api.Pedidos.size(), 1);
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/token");
  // The credentials go as a multipart form, where a blank line separates the field's header from
  // its value.
  EXPECT_TRUE(api.Pedidos[0].baCorpo.contains("name=\"username\"\r\n\r\nANA\r\n"));
  EXPECT_TRUE(api.Pedidos[0].baCorpo.contains("\r\n\r\nsegredo\r\n"));
  EXPECT_FALSE(lAberturas[0].lArgumentos.join(u' ').contains(u"segredo"));
  EXPECT_FALSE(baJson.contains("segredo"));
  // The platform's encoder: a CR LF after every 76 characters, URL-encoded in the address.
  const QStringList lLinhas = QUrl::fromPercentEncoding(sToken.toLatin1()).split(QStringLiteral("\r\n"));
  // The JSON has 105 bytes, which makes 140 Base64 characters: one line of 76 and one of 64. A
  // longer login or page could add a line and break this count.
  ASSERT_EQ(lLinhas.size(), 2);
  EXPECT_EQ(lLinhas[0].size(), 76);
  EXPECT_EQ(lLinhas[0] + lLinhas[1], QString::fromLatin1(baJson.toBase64()));

  // Texts are written as JSON texts, in UTF-8.
  Apl().SetLoginUsuario(QString::fromUtf8("jo\"ão\\"));
  // A null page is written as an empty text, while data stays a JSON null.
  dm->AbreMenuWeb(QString());
  const QJsonObject obj = QJsonDocument::fromJson(Decodifica(UltimaLinha().sToken)).object();
  EXPECT_EQ(obj["user"].toObject()["login"].toString(), QString::fromUtf8("jo\"ão\\"));
  EXPECT_FALSE(obj["user"].toObject().contains("senha"));
  EXPECT_EQ(obj["pathFrontend"].toString(), "");
  EXPECT_TRUE(obj["data"].isNull());
}

TEST_F(GeralMenuWeb, SemTokenDaApiNadaAbre)
{
  // This handler also answers the /token request, so every attempt to get a token is refused.
  api.Responde = [](const TPedidoRecebido&) { return TApiTeste::Resposta(401, "negado"); };
  EXPECT_FALSE(dm->AbreMenuWeb("70110"));
  dm->ConfiguracaoMicrosoftOAuth2();
  // After sign-in: nothing opened, so the desktop program is not left.
  Banco().Executa({"insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 2)"});
  Apl().SetSistema("FO");
  EXPECT_FALSE(dm->AbrirWebControleMenus());
  EXPECT_TRUE(lAberturas.isEmpty());
  // One message for each of the three calls: the menu, the Microsoft setup and the opening after
  // sign-in. None of them reached the browser.
  ASSERT_EQ(dialogos.Mensagens.size(), 3);
  for (const TPedidoDialogo& p : dialogos.Mensagens) {
    EXPECT_EQ(p.sMensagem,
              QString::fromUtf8("Não foi possível obter o acesso ao Trov DMS (Web): HTTP 401 em ") + api.Url("/token"));
    EXPECT_EQ(p.Tipo, mtError);
  }

  // An answer without an access token opens nothing either; the user sees the answer.
  dialogos.Mensagens.clear();
  // A success status is not enough: without access_token the reply counts as a failure, and its
  // text is shown to help find the cause.
  api.Responde = [](const TPedidoRecebido&) { return TApiTeste::Resposta(200, R"({"token_type":"Bearer"})"); };
  EXPECT_FALSE(dm->AbreMenuWeb("70110"));
  EXPECT_TRUE(lAberturas.isEmpty());
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Não foi possível obter o acesso ao Trov DMS (Web): O servidor não devolveu o token de "
                              "acesso. Resposta: {\"token_type\":\"Bearer\"}"));
}

// A browser that cannot be started opened nothing: the user is told, and after sign-in the
// desktop program stays instead of ending as if the web application were open.
TEST_F(GeralMenuWeb, NavegadorQueNaoIniciaNaoContaComoAberto)
{
  // Without the recording function dm really tries to start the program configured on the next
  // line, which does not exist.
  dm->IniciaNavegador = nullptr;
  Apl().SetNavegadorPadrao("/nao/existe/navegador");
  Banco().Executa({"insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 2)"});
  Apl().SetSistema("FO");
  EXPECT_FALSE(dm->AbrirWebControleMenus());
  EXPECT_FALSE(dm->AbreMenuWeb("70110"));
  // Each of the two calls reports the failure once and returns false.
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  for (const TPedidoDialogo& p : dialogos.Mensagens) {
    EXPECT_EQ(p.sMensagem, QString::fromUtf8("Não foi possível abrir o Trov DMS (Web). O navegador "
                                             "[/nao/existe/navegador] não pôde ser iniciado."));
    EXPECT_EQ(p.Tipo, mtError);
  }
}

TEST_F(GeralMenuWeb, ParametrosDaPagina)
{
  // A single parameter is written without quotes, [A], while several are quoted. Empty ones are
  // dropped, but the form follows the number passed: {"", "B"} gives ["B"], quoted, although only
  // one value remains.
  const struct
  {
    QStringList lParametros;
    const char* sEsperado;
  } Casos[] = {
      {{"A"}, "[A]"},
      {{"A", "B"}, R"(["A","B"])"},
      {{"12", "", "C"}, R"(["12","C"])"},
      // An empty first one leaves no comma in front of the next.
      {{"", "B"}, R"(["B"])"},
  };
  for (const auto& c : Casos) {
    dm->AbreMenuWeb("rota", c.lParametros);
    EXPECT_EQ(Decodifica(UltimaLinha().sParametros), c.sEsperado) << c.lParametros.join(u'|').toStdString();
  }
  // A long list is broken like the token.
  dm->AbreMenuWeb("rota", {QString(40, u'x'), QString(40, u'y')});
  EXPECT_TRUE(UltimaLinha().sParametros.contains(u"%0D%0A"));
  EXPECT_EQ(Decodifica(UltimaLinha().sParametros), "[\"" + QByteArray(40, 'x') + "\",\"" + QByteArray(40, 'y') + "\"]");
}

// ---- menus served by the web front end

class GeralMenusWeb : public GeralMenuWeb
{
protected:
  void SetUp() override
  {
    GeralMenuWeb::SetUp();
    // Status and body are read at each request, so a test can change the reply between calls. The
    // token request does not go through this handler and keeps working even when iStatus is 500.
    api.Rota = [this](const TPedidoRecebido&) { return TApiTeste::Resposta(iStatus, baMenus); };
  }
  QStringList MensagensMostradas() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l.append(p.sMensagem);
    return l;
  }

  int iStatus = 200;
  // The menu number comes once as text and once as a number, and the second entry has only some of
  // the fields; both must be accepted.
  QByteArray baMenus =
      R"([{"menu":"70110","menuPai":"70000","desMenu":"Ordens","rota":"os","aplicacao":"TrovDMSOficina"},
                           {"menu":70120,"aplicacao":"TrovDMSPrincipal"}])";
};

TEST_F(GeralMenusWeb, SemEnderecoWebSoOsMenusExclusivosAvisam)
{
  // With no web address only the built-in list of web-only menus decides, and the API is not asked
  // for anything.
  Apl().SetURLTrovDMS(QString());
  const std::vector<int>& vSomenteWeb = TdmGeral::MenusSomenteWeb();
  // The exact count makes any addition or removal in the list a deliberate change, to be repeated
  // here.
  EXPECT_EQ(vSomenteWeb.size(), 309u);
  EXPECT_TRUE(std::is_sorted(vSomenteWeb.begin(), vSomenteWeb.end()));
  const struct
  {
    int iMenu;
    bool bWeb;
  } Casos[] = {{15020, true}, {113020, true}, {99217, true}, {70110, false}, {15021, false}, {0, false}};
  for (const auto& c : Casos) {
    dialogos.Mensagens.clear();
    // True means that the menu belongs to the web, not that something was opened: here it comes
    // with an error message and no browser. Other menus return false silently, such as 15021 right
    // beside 15020.
    EXPECT_EQ(dm->VerificaMenuWebEAbreNavegador(c.iMenu, true, 0), c.bWeb) << c.iMenu;
    EXPECT_EQ(dialogos.Mensagens.size(), c.bWeb ? 1 : 0) << c.iMenu;
  }
  dm->VerificaMenuWebEAbreNavegador(15020, true, 0);
  EXPECT_EQ(MensagensMostradas().last(),
            QString::fromUtf8("Este menu só pode ser acessado através do Trov DMS (Web).\r\nContate o administrador do "
                              "sistema solicitando a instalação/atualização."));
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_TRUE(lAberturas.isEmpty());
  EXPECT_TRUE(api.Pedidos.isEmpty());
}

TEST_F(GeralMenusWeb, MenuDaListaWebAbreNaAplicacaoQueOServe)
{
  // The list entry names the application that serves the menu, so the address below ends in
  // TrovDMSOficina and not in the main application of the configured address.
  EXPECT_TRUE(dm->VerificaMenuWebEAbreNavegador(70110, true, 70000));
  const QList<TPedidoRecebido> lPedidos = api.PedidosRota();
  ASSERT_EQ(lPedidos.size(), 1);
  EXPECT_EQ(lPedidos[0].sCaminho,
            "/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?empresa=1&revenda=2&usuario=1&menupai=70000");
  EXPECT_EQ(lPedidos[0].Cabecalhos.value("authorization"), "Bearer tk-1");
  ASSERT_EQ(lAberturas.size(), 1);
  EXPECT_EQ(UltimaLinha().sEndereco, "--app=https://web.exemplo/TrovDMSOficina/#/externallogin");
  EXPECT_EQ(QJsonDocument::fromJson(Decodifica(UltimaLinha().sToken)).object()["pathFrontend"].toString(), "70110");

  // Another parent menu uses the kept list; without bPfAbreNavegador nothing opens.
  EXPECT_TRUE(dm->VerificaMenuWebEAbreNavegador(70120, false, 80000));
  EXPECT_EQ(lAberturas.size(), 1);
  EXPECT_FALSE(dm->VerificaMenuWebEAbreNavegador(70130, true, 0));
  // Three checks with three different parent menus made a single request: the list is kept for the
  // user and company, and a change of parent does not renew it.
  EXPECT_EQ(api.PedidosRota().size(), 1);
  ASSERT_TRUE(dm->ListaMenusTrovDMS());
  EXPECT_EQ(dm->ListaMenusTrovDMS()->Menus.size(), 2u);
  EXPECT_EQ(dm->ListaMenusTrovDMS()->Menus[0].desMenu, "Ordens");

  // Another user reads the list again, without a parent menu.
  Apl().SetUsuario(7);
  // Parent 0 leaves menupai out of the address altogether.
  dm->MenuDisponivelWEB(70110, 0);
  ASSERT_EQ(api.PedidosRota().size(), 2);
  EXPECT_EQ(api.PedidosRota()[1].sCaminho,
            "/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?empresa=1&revenda=2&usuario=7");
  // A change of company makes the kept list invalid as well, just like the change of user above.
  Apl().SetEmpresa(3);
  dm->MenuDisponivelWEB(70110, 0);
  EXPECT_EQ(api.PedidosRota().size(), 3);
}

TEST_F(GeralMenusWeb, FalhaDaListaAvisaUmaVez)
{
  iStatus = 500;
  // The failed load is remembered: the second call returns false without another request or
  // message, so the user is not warned at every menu.
  EXPECT_FALSE(dm->VerificaMenuWebEAbreNavegador(70110, true, 0));
  EXPECT_FALSE(dm->VerificaMenuWebEAbreNavegador(70110, true, 0));
  EXPECT_EQ(api.PedidosRota().size(), 1);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_TRUE(MensagensMostradas()[0].startsWith("Falha ao carregar os menus Web.HTTP 500"))
      << MensagensMostradas()[0].toStdString();
  // A reply that is not a list fails the same way.
  Apl().SetUsuario(8);
  // The change of user just above forces a new load; without it the remembered failure would
  // answer and this reply would never be read.
  iStatus = 200;
  baMenus = "menus";
  EXPECT_FALSE(dm->MenuDisponivelWEB(70110, 0));
  // The messages were not cleared, so this counts the HTTP failure and the unreadable reply
  // together.
  EXPECT_EQ(dialogos.Mensagens.size(), 2);
}

TEST_F(GeralMenusWeb, MenuQueNaoENumeroLevanta)
{
  // The entries are compared in order and converted on the way, so "abc" raises the exception
  // before 70110 is reached. In the second reply 70110 comes first and the search ends before the
  // bad entry.
  baMenus = R"([{"menu":"abc"},{"menu":"70110"}])";
  EXPECT_THROW(dm->VerificaMenuWebEAbreNavegador(70110, true, 0), std::invalid_argument);
  baMenus = R"([{"menu":"70110"},{"menu":"abc"}])";
  // Another user makes dm read the list again with the new reply.
  Apl().SetUsuario(9);
  EXPECT_TRUE(dm->VerificaMenuWebEAbreNavegador(70110, false, 0));
}

TEST_F(GeralMenusWeb, PrivilegioWebDoUsuarioNaRevenda)
{
  // An empty web list leaves the user's privileges in GER_USUARIO_MENU as the only reason for a
  // menu to open on the web.
  baMenus = "[]";
  Banco().Executa(
      {"insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU, PRIVILEGIO) values (1, 1, 2, 60100, 'L')",
       "insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU, PRIVILEGIO) values (1, 1, 2, 60200, 'N')",
       "insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU, PRIVILEGIO) values (2, 1, 2, 60300, 'L')",
       "insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU, PRIVILEGIO) values (1, 1, 3, 60300, 'L')"});
  // Privilege 'L' opens on the web and 'N' does not. Menu 60300 belongs to user 2 in dealership 2
  // and to user 1 in dealership 3, so privileges kept from an earlier case would give wrong
  // answers once the user or dealership changes.
  const struct
  {
    int iUsuario, iRevenda, iMenu;
    bool bWeb;
  } Casos[] = {
      {1, 2, 60100, true},
      {1, 2, 60200, false},
      {1, 2, 60300, false},
      // The privileges read are of the user, company and dealership they were read for.
      {2, 2, 60300, true},
      {2, 2, 60100, false},
      {1, 3, 60300, true},
      {1, 3, 60100, false},
  };
  for (const auto& c : Casos) {
    Apl().SetUsuario(c.iUsuario);
    Apl().SetRevenda(c.iRevenda);
    lAberturas.clear();
    EXPECT_EQ(dm->VerificaMenuWebEAbreNavegador(c.iMenu, true, 0), c.bWeb) << c.iUsuario << " " << c.iMenu;
    EXPECT_EQ(lAberturas.size(), c.bWeb ? 1 : 0);
    EXPECT_EQ(dm->ForcarAberturaMenuWEB(c.iMenu), c.bWeb);
  }
  Apl().SetURLTrovDMS(QString());
  EXPECT_FALSE(dm->ForcarAberturaMenuWEB(60100));
}

TEST_F(GeralMenusWeb, MenuAtivo)
{
  EXPECT_FALSE(dm->MenuAtivo());
  Banco().Executa({"insert into GER_MENU (MENU) values (56950)"});
  // The row inserted after the first call is seen at once, so the earlier false was not kept.
  EXPECT_TRUE(dm->MenuAtivo());
}

TEST_F(GeralMenusWeb, SoEnderecosWebAbrem)
{
  // The second text is appended to the address as it is, and no token is added. The browser is
  // empty because none was configured.
  dm->AbrirNavegador("https://parceiro.exemplo/pagina", "?a=1");
  ASSERT_EQ(lAberturas.size(), 1);
  EXPECT_EQ(lAberturas[0].lArgumentos, QStringList({"--app=https://parceiro.exemplo/pagina?a=1"}));
  EXPECT_TRUE(lAberturas[0].sNavegador.isEmpty());
  for (const char* sEndereco : {"file:///etc/passwd", "javascript:alert(1)", "--disable-web-security", "", "http://"}) {
    dm->AbrirNavegador(sEndereco, QString());
    EXPECT_EQ(lAberturas.size(), 1) << sEndereco;
  }
  // The rule also holds for the configured address, so both the menu and the Microsoft setup stop
  // here.
  Apl().SetURLTrovDMS("file:///tmp/TrovDMSPrincipal");
  dm->AbreMenuWeb("70110");
  dm->ConfiguracaoMicrosoftOAuth2();
  EXPECT_EQ(lAberturas.size(), 1);
}

TEST_F(GeralMenusWeb, ConsentimentoMicrosoft)
{
  // Uses the same external login as the menus, with a fixed page name in pathFrontend.
  dm->ConfiguracaoMicrosoftOAuth2();
  ASSERT_EQ(lAberturas.size(), 1);
  EXPECT_TRUE(lAberturas[0].sNavegador.isEmpty());
  EXPECT_EQ(UltimaLinha().sEndereco, "--app=https://web.exemplo/TrovDMSPrincipal/#/externallogin");
  const QJsonObject obj = QJsonDocument::fromJson(Decodifica(UltimaLinha().sToken)).object();
  EXPECT_EQ(obj["pathFrontend"].toString(), "mnt-email-microsoft-oauth2");
  // Comparing the whole user object also shows that nothing beyond login and token, such as a
  // password, is sent.
  EXPECT_EQ(obj["user"].toObject(), QJsonObject({{"login", "ANA"}, {"token", "Bearer tk-1"}}));
}

} // namespace
