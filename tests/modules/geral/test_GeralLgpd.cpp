// The LGPD log of personal-data transfers: entries collected per key and posted to the web API
// on 127.0.0.1, and the customer code of a CPF.
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Checks the log of personal-data transfers, which is held in memory by key until EnviaLogLgpd
// posts the entries of one key as a single JSON body, and the lookup of a customer code by CPF.
// SetUp points the application at a local API whose answer is built from iStatus and baResposta at
// the moment of each request, so a test changes them just before the call they should affect.
// LogContainer shows what is still waiting and is null once no key is left.
class GeralLgpd : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Apl().SetAPITrovDMS(api.Url());
    Apl().SetLoginUsuario("ANA");
    Apl().SetsPbSenhaUsuario("segredo");
    api.Rota = [this](const TPedidoRecebido&) { return TApiTeste::Resposta(iStatus, baResposta); };
  }
  void Adiciona(int iChave, const QString& sDados = QString())
  {
    // The numbers all differ so that a swapped argument shows up in the posted Capa: company 1,
    // dealership 2, user 3, customer 44.
    dm->AdicionaLogLgpd(iChave, 1, 2, 3, 44, "Proposta", "Cadastral", "Banco X", "12345678000190", sDados);
  }
  QList<QJsonObject> Posts() const
  {
    QList<QJsonObject> l;
    for (const TPedidoRecebido& p : api.PedidosRota()) {
      // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
      // Requests of any other route fail here, so this helper suits only tests that do nothing but
      // post logs.
      EXPECT_EQ(p.sCaminho, "/GerLogLgpd/Gravar");
      EXPECT_EQ(p.sMetodo, "POST");
      l.append(QJsonDocument::fromJson(p.baCorpo).object());
    }
    return l;
  }

  TApiTeste api;
  int iStatus = 200;
  QByteArray baResposta = "ok";
};

TEST_F(GeralLgpd, EntradasPostadasPorChave)
{
  // The first key has to be created explicitly. Key 2 is then created by Adiciona itself, which
  // works because a container already exists; the next test shows an entry being ignored when none
  // does.
  dm->CriaLogLgpd(1);
  const QString sDados = TdmGeral::MontaDadosEnviadosLgpd(QString::fromUtf8("José"), "Rua A, 1", "Porto Alegre",
                                                          "Centro", "RS", "90000-000", "51 3333-4444");
  Adiciona(1, sDados);
  // A key not created yet gets its container.
  Adiciona(2);
  // Sent data that cannot be parsed does not cost the entry: it is still posted, with an empty
  // DadosEnviados.
  Adiciona(2, "{não é json");
  ASSERT_TRUE(dm->LogContainer());
  EXPECT_EQ(dm->LogContainer()->size(), 2u);

  // A successful send removes its own key and leaves the others: two keys, then one, then a null
  // container. Sending key 2 again therefore returns false and posts nothing.
  EXPECT_TRUE(dm->EnviaLogLgpd(1));
  EXPECT_EQ(dm->LogContainer()->size(), 1u);
  EXPECT_TRUE(dm->EnviaLogLgpd(2));
  EXPECT_FALSE(dm->LogContainer());
  EXPECT_FALSE(dm->EnviaLogLgpd(2));

  const QList<QJsonObject> lPosts = Posts();
  ASSERT_EQ(lPosts.size(), 2);
  const QJsonArray aFiltro1 = lPosts[0]["Filtro"].toArray();
  ASSERT_EQ(aFiltro1.size(), 1);
  const QJsonObject capa = aFiltro1[0].toObject()["Capa"].toObject();
  EXPECT_EQ(capa["Sequencia"].toInt(), 0);
  EXPECT_EQ(capa["Empresa"].toInt(), 1);
  EXPECT_EQ(capa["Revenda"].toInt(), 2);
  EXPECT_EQ(capa["Usuario"].toInt(), 3);
  EXPECT_EQ(capa["Cliente"].toInt(), 44);
  EXPECT_EQ(capa["Processo"].toString(), "Proposta");
  // The moment of sending is not fixed by the test, so only the form is checked; the time part may
  // be missing.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$")
                  .match(capa["DataEnvio"].toString())
                  .hasMatch())
      << capa["DataEnvio"].toString().toStdString();
  const QJsonObject item = aFiltro1[0].toObject()["Item"].toObject();
  EXPECT_EQ(item["Instituicao"].toString(), "Banco X");
  EXPECT_EQ(item["Cnpj"].toString(), "12345678000190");
  EXPECT_EQ(item["TipoDeInformacao"].toString(), "Cadastral");
  const QJsonArray aDados = item["DadosEnviados"].toArray();
  ASSERT_EQ(aDados.size(), 1);
  // Comparing whole objects ignores the order of the fields but also fails on an extra or missing
  // one.
  EXPECT_EQ(aDados[0].toObject(), QJsonObject({{"Nome", QString::fromUtf8("José")},
                                               {"Endereco", "Rua A, 1"},
                                               {"Cidade", "Porto Alegre"},
                                               {"Bairro", "Centro"},
                                               {"UF", "RS"},
                                               {"Cep", "90000-000"},
                                               {"Telefone", "51 3333-4444"}}));
  // Key 2: two entries, neither with sent data (the second one's JSON is invalid).
  const QJsonArray aFiltro2 = lPosts[1]["Filtro"].toArray();
  // Both entries of key 2 travel in one request, so two keys give two posts and not three.
  ASSERT_EQ(aFiltro2.size(), 2);
  for (const QJsonValue& v : aFiltro2)
    EXPECT_TRUE(v.toObject()["Item"].toObject()["DadosEnviados"].toArray().isEmpty());
  EXPECT_EQ(api.PedidosRota()[0].Cabecalhos.value("authorization"), "Bearer tk-1");
}

TEST_F(GeralLgpd, SemCriacaoOuVazioNaoPosta)
{
  // Without an earlier CriaLogLgpd the entry is dropped silently, so there is nothing to send.
  Adiciona(1);
  EXPECT_FALSE(dm->LogContainer());
  EXPECT_FALSE(dm->EnviaLogLgpd(1));
  dm->CriaLogLgpd(5);
  dm->CriaLogLgpd(6);
  // An empty container is dropped without a post.
  EXPECT_FALSE(dm->EnviaLogLgpd(5));
  EXPECT_EQ(dm->LogContainer()->size(), 1u);
  // A failed post drops the container too.
  iStatus = 500;
  Adiciona(6);
  // The entries of a failed post are not kept for another try: the key is gone although the server
  // refused it.
  EXPECT_FALSE(dm->EnviaLogLgpd(6));
  EXPECT_FALSE(dm->LogContainer());
  // Only key 6 reached the API; the uncreated key 1 and the empty key 5 made no request.
  EXPECT_EQ(api.PedidosRota().size(), 1);
}

TEST_F(GeralLgpd, CodigoDoClientePeloCpf)
{
  // Blanks around the number are accepted (" 45 " gives 45). A text that is no number, an empty
  // body and an HTTP error all give 0, the error even when its body is "123".
  const struct
  {
    int iStatus;
    const char* sResposta;
    int iCliente;
  } Casos[] = {{200, "123", 123}, {200, " 45 ", 45}, {200, "abc", 0}, {200, "", 0}, {404, "123", 0}};
  for (const auto& c : Casos) {
    iStatus = c.iStatus;
    baResposta = c.sResposta;
    EXPECT_EQ(dm->BuscaCodCliente("123.456.789-01"), c.iCliente) << c.sResposta;
  }
  EXPECT_EQ(api.PedidosRota()[0].sCaminho, "/GerLogLgpd/BuscaCodCliente/123.456.789-01");
  EXPECT_EQ(api.PedidosRota()[0].sMetodo, "GET");
  // A CPF cannot change the route.
  dm->BuscaCodCliente("1/../../Outra?x=1");
  // Slashes, the question mark and the equals sign arrive percent-encoded, so the whole text stays
  // one segment of the path.
  EXPECT_EQ(api.PedidosRota().last().sCaminho, "/GerLogLgpd/BuscaCodCliente/1%2F..%2F..%2FOutra%3Fx%3D1");
}

} // namespace
