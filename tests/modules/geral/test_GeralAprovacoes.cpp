// Situation of approval requests, the files folder of a dealership and the external-login data.
#include "tests/modules/geral/GeralTeste.h"

#include "modules/geral/DadosExternalLogin.h"

namespace {

using GeralAprovacoes = TGeralTeste;

// A record of the caller's kind handed to the page.
struct TFiltroPagina : TObjetoJson
{
  QString ClassName() const override { return QStringLiteral("TFiltroPagina"); }
  // The names given here become the JSON keys, in the order of the calls, so Empresa has to be
  // written before Item for the text expected of the nested object.
  void CamposJson(TCamposJson& Campos) override
  {
    Campos.Campo(QStringLiteral("Empresa"), Empresa);
    Campos.Campo(QStringLiteral("Item"), Item);
  }
  int Empresa = 1;
  QString Item = QStringLiteral("A-1");
};

} // namespace

TEST_F(GeralAprovacoes, SituacaoDaUltimaSolicitacao)
{
  Banco().Executa({
      // Contact 10, function 368: an approved older request and a pending newer one.
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, CONDICAO, VAL_SOLICITADO, APROVADO) "
      "values (1, 1, 1, 10, 368, 5, 1000, 'S')",
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, CONDICAO, VAL_SOLICITADO) "
      "values (1, 1, 2, 10, 368, 7, 250.5)",
      // Contact 11: refused, then answered "B"; contact 12: cancelled; contact 13: an unknown answer.
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO) values (1, 1, 3, 11, 368, "
      "'N')",
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO) values (1, 1, 4, 11, 368, "
      "'B')",
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO) values (1, 1, 5, 12, 368, "
      "'C')",
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO) values (1, 1, 6, 13, 368, "
      "'X')",
      // Another dealership's request of contact 10 does not count.
      "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO) values (1, 2, 9, 10, 368, "
      "'N')",
  });
  // A condition of -1 and a value of 0 mean "do not filter". The condition chooses the request: 5
  // goes past the newer request 2 and finds request 1. The value is then only compared with the
  // request chosen: 1000 without a condition meets request 2 with its 250.5 and gives 0, without
  // falling back to request 1. Results are 1 waiting, 2 refused, 3 approved and 0 for none or an
  // unknown answer, and with 0 the request number is 0 too.
  const struct
  {
    const char* sCaso;
    int iContato;
    int iCondicao;
    double dValor;
    int iSituacao;
    int iAprovacao;
  } Casos[] = {
      {"the newer request waits", 10, -1, 0, 1, 2},
      {"only condition 5: the approved one", 10, 5, 0, 3, 1},
      {"condition 5 and its value", 10, 5, 1000, 3, 1},
      {"condition 5, another value", 10, 5, 999, 0, 0},
      {"the latest request for the value asked", 10, -1, 250.5, 1, 2},
      {"a value only the older one has", 10, -1, 1000, 0, 0},
      {"answered B counts as approved", 11, -1, 0, 3, 4},
      {"cancelled counts as refused", 12, -1, 0, 2, 5},
      {"an unknown answer", 13, -1, 0, 0, 0},
      {"no request", 14, -1, 0, 0, 0},
  };
  for (const auto& c : Casos) {
    // Starts at -1, a value no case expects, so a 0 proves that the call wrote it.
    int iAprovacao = -1;
    EXPECT_EQ(dm->BuscaSituacaoAprovacao(1, 1, c.iContato, 368, iAprovacao, c.iCondicao, c.dValor), c.iSituacao)
        << c.sCaso;
    EXPECT_EQ(iAprovacao, c.iAprovacao) << c.sCaso;
  }
}

TEST_F(GeralAprovacoes, PastaDeArquivosDaRevenda)
{
  // Given without a final slash; the folder returned for dealership 2, which has none of its own,
  // must have one added.
  Apl().DefinePastaExecutavel("/opt/eis");
  Banco().Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 1, '/dados/revenda1/')",
                   "insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 2)"});
  EXPECT_EQ(dm->BuscaDirArquivo(1, 1), "/dados/revenda1/");
  EXPECT_EQ(dm->BuscaDirArquivo(1, 2), "/opt/eis/");
  // A dealership without a row gets an empty text, not the executable's folder: the fallback is
  // only for a row whose folder is null.
  EXPECT_EQ(dm->BuscaDirArquivo(1, 3), "");
}

TEST(DadosExternalLogin, MembrosNaOrdemDeclarada)
{
  TDadosExternalLogin Dados;
  Dados.empresa = 1;
  Dados.revenda = 2;
  Dados.user.login = QStringLiteral("ANA");
  // The quote inside the password must come out escaped, or it would end the JSON string early.
  Dados.user.senha = QString::fromUtf8("sen\"ha");
  Dados.pathFrontend = QStringLiteral("meios-de-pagamento");
  // data has not been set yet and must still appear, as null, instead of being left out.
  EXPECT_EQ(Dados.ToJson(), R"({"empresa":1,"revenda":2,"user":{"login":"ANA","senha":"sen\"ha"},)"
                            R"("pathFrontend":"meios-de-pagamento","data":null})");
  // The page's data is written as a nested object.
  Dados.data = std::make_unique<TFiltroPagina>();
  // Only the end of the text is compared, since the members before data are unchanged. The values
  // are the defaults of TFiltroPagina.
  EXPECT_TRUE(Dados.ToJson().endsWith(R"("data":{"Empresa":1,"Item":"A-1"}})")) << Dados.ToJson().toStdString();
}
