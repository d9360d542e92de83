// The payroll movement export through the suite's web API, against an HTTP server on 127.0.0.1.
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fixture for the movement calls: the session belongs to user 5 in company 3, dealership 4, and
// points at the local server. A test sets Resposta to choose what the server answers, fills cds
// with rows, and then reads back the requests that arrived.
class PellamAPI : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    con.Apl().SetAPITrovDMS(api.Url(u"/api/"_qs));
    con.Apl().SetLoginUsuario(u"ANA"_qs);
    con.Apl().SetsPbSenhaUsuario(u"segredo"_qs);
    con.Apl().SetUsuario(5);
    con.Apl().SetEmpresa(3);
    con.Apl().SetRevenda(4);
    // The lambda captures the fixture and reads Resposta on each request, so a test can change the
    // answer between calls. The token path has a fixed answer, which keeps authentication working
    // whatever Resposta holds.
    api.Responde = [this](const TPedidoRecebido& p) {
      if (p.sCaminho == "/api/token")
        return TRespostaTeste{200, R"({"access_token":"tok","token_type":"Bearer","expires_in":60})", {}};
      return Resposta;
    };
    cds.FieldDefs() = {{u"USUARIO"_qs, ftInteger, 0},
                       {u"COD_PGTO"_qs, ftInteger, 0},
                       {u"COMPETENCIA"_qs, ftString, 6},
                       {u"VERBA"_qs, ftInteger, 0},
                       {u"DT_LANCAMENTO"_qs, ftDate, 0},
                       {u"COD_LOTACAO"_qs, ftString, 17},
                       {u"COD_CENTRO_CUSTO"_qs, ftString, 17},
                       {u"VALOR_COMISSAO"_qs, ftCurrency, 0},
                       {u"CPF"_qs, ftString, 14}};
    cds.CreateDataSet();
    // Three sources of CPF: user 6 has one as a salesman, user 7 has one in the user table, and
    // user 8 exists without any. The salesman is registered in dealership 1/1, not in the
    // session's 3/4, and is still found.
    Executa(
        {u"insert into GER_USUARIO (USUARIO, LOGIN, CPF) values (7, 'BIA', 22233344455)"_qs,
         u"insert into GER_USUARIO (USUARIO, LOGIN) values (8, 'CAIO')"_qs,
         u"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, CPF) values (1, 1, 1, 6, 11122233344)"_qs});
  }

  // The movement requests the server received (the token requests left out).
  QList<TPedidoRecebido> Movimentos() const
  {
    QList<TPedidoRecebido> l;
    for (const TPedidoRecebido& p : api.Pedidos)
      if (p.sCaminho != "/api/token")
        l << p;
    return l;
  }
  // value(i) yields an empty request when the index does not exist, so a missing request gives an
  // empty object instead of an invalid access.
  QJsonObject Corpo(int i = 0) const { return QJsonDocument::fromJson(Movimentos().value(i).baCorpo).object(); }

  TServidorHTTPTeste api;
  // By default the server answers 204 with no body, which counts as success.
  TRespostaTeste Resposta{204, {}, {}};
  TClientDataSet cds;
};

} // namespace

TEST_F(PellamAPI, ImportacaoEnviaOsMovimentosComOCpf)
{
  // The row carries a CPF of its own, "000 00", yet the salesman's is the one sent: the row's
  // value is a last resort.
  cds.AppendRecord({6, 10, u"202505"_qs, 350, QDate(2025, 5, 31), u"L1"_qs, u"CC"_qs, 1234.5, u"000 00"_qs});
  cds.AppendRecord({7, 10, u"202505"_qs, 351, QDate(2025, 5, 31), QVariant(), u"CC"_qs, QVariant(), QVariant()});
  cds.AppendRecord({8, 11, u"202505"_qs, 352, QVariant(), u"L3"_qs, u"CC"_qs, 3.0, u"0.0"_qs});
  cds.AppendRecord({QVariant(), 11, u"202505"_qs, 353, QVariant(), u"L4"_qs, u"CC"_qs, 4.0, QVariant()});
  IPellamAPIPtr pApi = Funcoes().CriaPellamAPI();
  // The defaults fill nulls only: the first row keeps 1234.5 and its own date, the second takes
  // the default value, and the last two take the default date.
  pApi->AddValorDefault(u"VALOR_COMISSAO"_qs, 99.123456).AddValorDefault(u"DT_LANCAMENTO"_qs, QDate(2025, 6, 1));

  EXPECT_TRUE(pApi->ImportarMovimento(u"LOTE-9"_qs, &cds));
  EXPECT_TRUE(pApi->Erros().isEmpty());
  EXPECT_EQ(pApi->NomeArq(), u"LOTE-9.txt");
  ASSERT_EQ(Movimentos().size(), 1);
  const TPedidoRecebido p = Movimentos()[0];
  EXPECT_EQ(p.sMetodo, "POST");
  EXPECT_EQ(p.sCaminho, "/api/Pellam/ImportarMovimento/3/4");
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Bearer tok");
  EXPECT_EQ(p.Cabecalhos.value("coduser"), "5");
  EXPECT_TRUE(p.Cabecalhos.value("content-type").startsWith("application/json"));
  // Keys in the order of the record.
  EXPECT_TRUE(p.baCorpo.startsWith(R"({"identificacaoProcesso":"LOTE-9","itensMovimento":[{"codigoFolha":10,)"
                                   R"("competencia":"202505","rubrica":350,"dataLancamento":"31/05/2025",)"
                                   R"("lotacao":"L1","centroCusto":"CC","referencia":null,"valor":1234.5,)"
                                   R"("cpf":"11122233344"})"))
      << p.baCorpo.toStdString();
  EXPECT_TRUE(p.baCorpo.endsWith(R"(],"continuaProcesso":true})"));
  const QJsonArray itens = Corpo().value("itensMovimento").toArray();
  ASSERT_EQ(itens.size(), 4);
  // Defaults stand in for null values; the CPF comes from the salesman, the user, the row.
  EXPECT_EQ(itens[1].toObject().value("valor").toDouble(), 99.1235);
  // A null field that has no default is sent as a JSON null; the key is not left out.
  EXPECT_EQ(itens[1].toObject().value("lotacao"), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(itens[1].toObject().value("cpf").toString(), u"22233344455");
  EXPECT_EQ(itens[2].toObject().value("cpf").toString(), u"0.0");
  EXPECT_EQ(itens[2].toObject().value("dataLancamento").toString(), u"01/06/2025");
  EXPECT_EQ(itens[3].toObject().value("cpf").toString(), u"");
}

TEST_F(PellamAPI, CpfDoUsuarioComoValor)
{
  // The user code reaches the statements only as a value: a text that would widen the query
  // finds no user.
  TClientDataSet mov;
  // USUARIO is a string here so that a text can reach the lookup. The other movement columns are
  // absent, and the import still goes through.
  mov.FieldDefs() = {{u"USUARIO"_qs, ftString, 40}, {u"CPF"_qs, ftString, 14}};
  mov.CreateDataSet();
  mov.AppendRecord({u"8"_qs, QVariant()});
  mov.AppendRecord({u"0 or USUARIO = 7"_qs, QVariant()});
  IPellamAPIPtr pApi = Funcoes().CriaPellamAPI();
  EXPECT_TRUE(pApi->ImportarMovimento(u"P"_qs, &mov));
  const QJsonArray itens = Corpo().value("itensMovimento").toArray();
  ASSERT_EQ(itens.size(), 2);
  EXPECT_EQ(itens[0].toObject().value("cpf").toString(), u"0"); // a user without CPF
  // Had the text become part of the statement, it would have matched user 7 and brought back
  // 22233344455.
  EXPECT_EQ(itens[1].toObject().value("cpf").toString(), u"");
}

TEST_F(PellamAPI, RespostasViramLinhasDeErro)
{
  // Two rows are needed because the server names an item by its index: itensMovimento[0] must lead
  // to the CPF of user 6 and itensMovimento[1] to that of user 7.
  cds.AppendRecord({6, 10, u"202505"_qs, 350, QDate(2025, 5, 31), u"L"_qs, u"CC"_qs, 1.0, QVariant()});
  cds.AppendRecord({7, 10, u"202505"_qs, 350, QDate(2025, 5, 31), u"L"_qs, u"CC"_qs, 1.0, QVariant()});
  // A 200 alone is not success: the body must carry an empty naoImportados, so {"ok":true} is
  // returned as an error line. Entries that are not objects, such as the 7, give no line. Messages
  // for one item are joined on one line, and of a list only the last is kept:
  // "inválido","negativo" leaves "negativo". JSON wrapped in a string is unwrapped first, and an
  // empty body falls back to the status, "Erro 400".
  const struct
  {
    int iStatus;
    const char* sCorpo;
    bool bOk;
    QStringList lErros;
  } Casos[] = {
      {204, "", true, {}},
      {200, R"({"naoImportados":[]})", true, {}},
      {200,
       R"({"naoImportados":[{"cpf":"11122233344","menssagem":"Sem cadastro"},7]})",
       false,
       {u"CPF \"11122233344\": Sem cadastro"_qs}},
      {200, R"({"naoImportados":[{"cpf":"1"}]})", false, {u"{\"naoImportados\":[{\"cpf\":\"1\"}]}"_qs}},
      {400, "", false, {u"Erro 400"_qs}},
      {500, "falhou no servidor", false, {u"falhou no servidor"_qs}},
      {200,
       R"({"errors":{"itensMovimento[0].valor":["inválido","negativo"],"itensMovimento[0].competencia":"fechada",)"
       R"("itensMovimento[1].cpf":"sem CPF","outro":"geral"}})",
       false,
       {u"CPF: 11122233344: \"fechada\", \"negativo\""_qs, u"CPF: 22233344455: \"sem CPF\""_qs, u"\"geral\""_qs}},
      {200, R"({"error":"Token expirado"})", false, {u"Token expirado"_qs}},
      {200, R"({"error":{"codigo":3}})", false, {u"{\"codigo\":3}"_qs}},
      {200, R"("{\"error\":\"dentro de um texto\"}")", false, {u"dentro de um texto"_qs}},
      {200, "isto não é JSON", false, {u"isto não é JSON"_qs}},
      {200, R"({"ok":true})", false, {u"{\"ok\":true}"_qs}},
  };
  for (const auto& c : Casos) {
    Resposta = {c.iStatus, QByteArray(c.sCorpo), {}};
    // A new object for each answer, so the list compared below comes from that answer alone.
    IPellamAPIPtr pApi = Funcoes().CriaPellamAPI();
    EXPECT_EQ(pApi->ImportarMovimento(u"P"_qs, &cds), c.bOk) << c.sCorpo;
    EXPECT_EQ(pApi->Erros(), c.lErros) << c.sCorpo;
  }
}

TEST_F(PellamAPI, SemRegistros)
{
  IPellamAPIPtr pApi = Funcoes().CriaPellamAPI();
  // An empty dataset returns false with no error line, while a null one also explains itself.
  // Neither reaches the server.
  EXPECT_FALSE(pApi->ImportarMovimento(u"P"_qs, &cds));
  EXPECT_TRUE(pApi->Erros().isEmpty());
  EXPECT_FALSE(pApi->ImportarMovimento(u"P"_qs, nullptr));
  EXPECT_EQ(pApi->Erros(), QStringList{u"Registros não informados."_qs});
  EXPECT_TRUE(Movimentos().isEmpty());
}

TEST_F(PellamAPI, ExclusaoDoLote)
{
  IPellamAPIPtr pApi = Funcoes().CriaPellamAPI();
  EXPECT_TRUE(pApi->ExcluirMovimento(u"LOTE-9"_qs));
  ASSERT_EQ(Movimentos().size(), 1);
  EXPECT_EQ(Movimentos()[0].sMetodo, "DELETE");
  EXPECT_EQ(Movimentos()[0].sCaminho, "/api/Pellam/ExcluirMovimento/3/4");
  EXPECT_EQ(Movimentos()[0].baCorpo, R"({"identificacaoProcesso":"LOTE-9"})");

  Resposta = {404, "lote não encontrado", {}};
  EXPECT_FALSE(pApi->ExcluirMovimento(u"LOTE-9"_qs));
  // Deletion puts a heading line before the reason, which the import does not do; the heading ends
  // in a carriage return.
  EXPECT_EQ(pApi->Erros(), (QStringList{u"Ocorreram erros na execução:\r"_qs, u"lote não encontrado"_qs}));

  // No server: the transport failure is an error line too.
  con.Apl().SetAPITrovDMS(u"http://127.0.0.1:1"_qs);
  EXPECT_FALSE(pApi->ExcluirMovimento(u"LOTE-9"_qs));
  // The heading and the transport error make two lines. The object has failed once before, so the
  // count also shows that earlier errors are not kept.
  EXPECT_EQ(pApi->Erros().size(), 2);
}
