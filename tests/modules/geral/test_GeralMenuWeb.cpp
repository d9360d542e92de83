// The web application opened after sign-in: the system switch, the control table of the
// dealership, the browser's command line with the external-login token and the page parameters.
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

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
    l.sToken = s.mid(iToken + 7, iParametros < 0 ? -1 : iParametros - iToken - 7);
    if (iParametros >= 0)
      l.sParametros = s.mid(iParametros + 11);
    return l;
  }
  static QByteArray Decodifica(const QString& sBase64)
  {
    return QByteArray::fromBase64(QString(sBase64).remove(QStringLiteral("\r\n")).toLatin1(),
                                  QByteArray::AbortOnBase64DecodingErrors);
  }

  QList<TAbertura> lAberturas;
};

TEST_F(GeralMenuWeb, SistemaComAplicacaoWebControladaNaRevenda)
{
  Banco().Executa({"insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 2)",
                   "insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (80000, 1, 2)",
                   "insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (90000, 1, 1)"});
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

  const QString sToken = UltimaLinha().sToken;
  const QByteArray baJson = Decodifica(sToken);
  EXPECT_EQ(baJson, R"({"empresa":1,"revenda":2,"user":{"login":"ANA","senha":"segredo"},"pathFrontend":"70110",)"
                    R"("data":null})");
  // The platform's encoder: a CR LF after every 76 characters.
  const QStringList lLinhas = sToken.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lLinhas.size(), 2);
  EXPECT_EQ(lLinhas[0].size(), 76);
  EXPECT_EQ(lLinhas[0] + lLinhas[1], QString::fromLatin1(baJson.toBase64()));

  // Texts are written as JSON texts, in UTF-8.
  Apl().SetsPbSenhaUsuario(QString::fromUtf8("p\"ão\\"));
  dm->AbreMenuWeb(QString());
  const QJsonObject obj = QJsonDocument::fromJson(Decodifica(UltimaLinha().sToken)).object();
  EXPECT_EQ(obj["user"].toObject()["senha"].toString(), QString::fromUtf8("p\"ão\\"));
  EXPECT_EQ(obj["pathFrontend"].toString(), "");
  EXPECT_TRUE(obj["data"].isNull());
}

TEST_F(GeralMenuWeb, ParametrosDaPagina)
{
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
  EXPECT_TRUE(UltimaLinha().sParametros.contains(u"\r\n"));
  EXPECT_EQ(Decodifica(UltimaLinha().sParametros), "[\"" + QByteArray(40, 'x') + "\",\"" + QByteArray(40, 'y') + "\"]");
}

} // namespace
