// Fiscal lookups of the general module on a real database, with the Part's edge cases.
#include "tests/modules/geral/GeralTeste.h"

#include <QTemporaryDir>

namespace {

// Checks the tax and fiscal lookups of dm, and of the server object it exposes, against rows
// written to a real database. SetUp runs the base fixture and then inserts the rows the tests
// share; a test that needs more adds them before its calls. Several rows repeat a code under
// another company, state or category with a different value, so a lookup that ignored part of its
// key would return a wrong number instead of passing by luck. Case tables carry a label that is
// printed when an expectation fails.
class GeralFiscal : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    // Code 60 exists twice: company 1 has CST '060' with 'S', company 2 has '000' and no
    // SUBSTITUICAO. The three FAT_REF_NCM_COD_TRIB rows share the range 87080000 to 87089999, the
    // transaction and the code, and differ only in state and category, so the percentages returned
    // tell which row was chosen. Changing a value here changes the expected numbers in the tests
    // below.
    Banco().Executa({
        "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, SUBSTITUICAO) values (1, 60, "
        "'060', 'S')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST) values (2, 60, '000')",
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values (1, 1, 5102, "
        "18)",
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values (2, 3, 5102, "
        "12)",
        "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) values (1, 1, 6403, 'RJ', 2)",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 10, 'S')",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 11, 'N')",
        "insert into FAT_MAPA_TIPO_TRANSACAO (EMPRESA, REVENDA, REVENDA_ORIGEM, TIPO_TRANSACAO_ORIGEM, "
        "TIPO_TRANSACAO_DESTINO) values (1, 2, 1, 'T01', 'E01')",
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (1, 'PR', 4)",
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (2, '', null)",
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS) "
        "values (1, 1, 87080000, 87089999, 'V01', 'PR', 4, 60, 1.65, 7.6, 100, 90)",
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS) "
        "values (1, 1, 87080000, 87089999, 'V01', 'SP', 0, 60, 2.1, 9.65, 50, 40)",
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS) "
        "values (1, 1, 87080000, 87089999, 'V01', 'RS', 4, 60, 3, 4, 5, 6)",
    });
  }
};

TEST_F(GeralFiscal, CSTESubstituicaoDoCodigo)
{
  EXPECT_EQ(dm->RetornaCodigoCST(1, 60), QStringLiteral("060"));
  EXPECT_EQ(dm->RetornaCodigoCST(2, 60), QStringLiteral("000"));
  // Code 61 has no row in company 1, which gives an empty text and no exception.
  EXPECT_EQ(dm->RetornaCodigoCST(1, 61), QString());
  EXPECT_EQ(dm->RetornaSubstituicao(1, 60), QStringLiteral("S"));
  // Company 2 has the row but a null SUBSTITUICAO, and company 3 has no row; the caller gets the
  // same empty text for both. A null QString and an empty one compare equal here.
  EXPECT_EQ(dm->RetornaSubstituicao(2, 60), QString());
  EXPECT_EQ(dm->RetornaSubstituicao(3, 60), QString());
}

TEST_F(GeralFiscal, AliquotasEIPI)
{
  // With -1 for company and dealership the rate comes from the row of company 1, dealership 1
  // (18); passing 2 and 3 selects the other row for the same CFOP (12).
  EXPECT_DOUBLE_EQ(dm->BuscaAliquotaICMS(5102, -1, -1), 18);
  EXPECT_DOUBLE_EQ(dm->BuscaAliquotaICMS(5102, 2, 3), 12);
  EXPECT_DOUBLE_EQ(dm->BuscaAliquotaICMS(9999, -1, -1), 0);
  EXPECT_DOUBLE_EQ(dm->Servidor()->BuscaAliquotaFCPSTARecolher(1, 1, 6403, "RJ"), 2);
  EXPECT_DOUBLE_EQ(dm->Servidor()->BuscaAliquotaFCPSTARecolher(1, 1, 6403, "SP"), 0);
  // The quote must stay part of the state being compared. Were the text pasted into the SQL, the
  // condition '1'='1' would hold and the RJ row would give 2 instead of 0.
  EXPECT_DOUBLE_EQ(dm->Servidor()->BuscaAliquotaFCPSTARecolher(1, 1, 6403, "RJ' or '1'='1"), 0);
  EXPECT_TRUE(dm->ItemTributaIPI(1, 10));
  EXPECT_FALSE(dm->ItemTributaIPI(1, 11));
  // Item 12 does not exist and counts as not taxed, just like item 11 with 'N'.
  EXPECT_FALSE(dm->ItemTributaIPI(1, 12));
}

TEST_F(GeralFiscal, PisCofinsDaFaixaDeNCM)
{
  // Customer 1 delivers in PR with category 4, so the SP passed in is overridden and the PR row
  // gives 1.65. Customer 2 has no delivery state and a null category, so SP is used with category
  // 0, giving 2.1. RS as out-of-town state beats customer 1's PR but keeps category 4, giving 3.
  struct TCaso
  {
    const char* sCaso;
    int iCliente;
    const char* sUF;
    const char* sTipoItem;
    const char* sForaMunicipio;
    const char* sNCM;
    double d[4]; // expected outputs, from 9 each when untouched
  } casos[] = {
      {"customer's delivery state and category", 1, "SP", "P", "", "87081000", {1.65, 7.6, 100, 90}},
      {"delivery state empty: the state given, category 0", 2, "SP", "P", "", "87081000", {2.1, 9.65, 50, 40}},
      {"out-of-town state wins", 1, "SP", "P", "RS", "87081000", {3, 4, 5, 6}},
      {"no NCM range: all 0", 1, "SP", "P", "", "40111000", {0, 0, 0, 0}},
      {"service item: untouched", 1, "SP", "S", "", "87081000", {9, 9, 9, 9}},
      {"empty NCM: untouched", 1, "SP", "P", "", "", {9, 9, 9, 9}},
      {"unknown customer: untouched", 99, "SP", "P", "", "87081000", {9, 9, 9, 9}},
      {"no state at all: untouched", 2, "", "P", "", "87081000", {9, 9, 9, 9}},
  };
  for (const TCaso& c : casos) {
    // The outputs are reset for each case, otherwise values left by the case before would hide an
    // untouched output. No seeded percentage is 9, so 9 means not written, while 0 means that the
    // lookup ran and found no range.
    double dPis = 9, dCofins = 9, dBasePis = 9, dBaseCofins = 9;
    dm->RetornaPctPisPctCofins(1, 1, c.sUF, "V01", c.iCliente, 60, c.sTipoItem, c.sForaMunicipio, c.sNCM, dPis, dCofins,
                               dBasePis, dBaseCofins);
    EXPECT_DOUBLE_EQ(dPis, c.d[0]) << c.sCaso;
    EXPECT_DOUBLE_EQ(dCofins, c.d[1]) << c.sCaso;
    EXPECT_DOUBLE_EQ(dBasePis, c.d[2]) << c.sCaso;
    EXPECT_DOUBLE_EQ(dBaseCofins, c.d[3]) << c.sCaso;
  }
  double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
  // The third character of this NCM is the letter O, so it is not a number. That raises a database
  // error, unlike the empty NCM above, which is simply skipped.
  EXPECT_THROW(dm->RetornaPctPisPctCofins(1, 1, "SP", "V01", 1, 60, "P", "", "87O8", d1, d2, d3, d4), EDatabaseError);
}

TEST_F(GeralFiscal, ArredondamentoDoISSQN)
{
  // 1.00 at 66.666% is 0.66666: "S" and "C" round it to 0.67, while "N" and an empty mode cut it
  // to 0.66. The last case is a tie, 0.5 at 5% = 0.025, and expects 0.02, so changing to half-up
  // rounding would fail here.
  struct TCaso
  {
    const char* sModo;
    double dBase, dAliquota, dEsperado;
  } casos[] = {
      {"S", 1.00, 66.666, 0.67}, {"C", 1.00, 66.666, 0.67}, {"N", 1.00, 66.666, 0.66},
      {"", 1.00, 66.666, 0.66},  {"S", 250, 5, 12.5},       {"C", 0.5, 5, 0.02},
  };
  for (const TCaso& c : casos)
    EXPECT_DOUBLE_EQ(dm->ArredondamentoISSQN(c.sModo, c.dBase, c.dAliquota), c.dEsperado) << c.sModo << c.dBase;
}

TEST_F(GeralFiscal, MapaDeTransacaoEntreRevendas)
{
  // The origin dealership is passed before the destination: the seeded row maps T01 from
  // dealership 1 to E01 in dealership 2. Swapping the two finds no row and gives an empty text.
  EXPECT_EQ(dm->RetornaTipoTransacao(1, 1, 2, "T01"), QStringLiteral("E01"));
  EXPECT_EQ(dm->RetornaTipoTransacao(1, 2, 1, "T01"), QString());
  // A quote inside the transaction type is compared as text: nothing matches, and no SQL error is
  // raised.
  EXPECT_EQ(dm->RetornaTipoTransacao(1, 1, 2, "T0'1"), QString());
  Apl().SetCNPJ("12345678000199");
  EXPECT_EQ(dm->RetornaCNPJAPlicacao(), QStringLiteral("12345678000199"));
  EXPECT_TRUE(dm->UtilizaNovaRefCTCFOP());
}

TEST_F(GeralFiscal, PastasDaNFe)
{
  // Gives a folder that surely exists while the test runs; it is removed when the object goes out
  // of scope.
  QTemporaryDir dir;
  struct TCaso
  {
    const char* sCaso;
    const char* sUsa;
    QString sPasta;
    bool bSchema;
    bool bEmitida;
    QString sFaltando;
  } casos[] = {
      {"no NF-e: missing folders do not matter", "N", "/nao/existe", true, true, ""},
      {"NF-e with the folders", "S", dir.path(), true, true, ""},
      {"NF-e without the folders", "S", "/nao/existe", false, false, "/nao/existe"},
  };
  for (const TCaso& c : casos) {
    // %2 appears twice, so the schema folder and the issued folder always get the same path.
    // Without a where clause the update reaches every dealership row.
    Banco().Executa({QStringLiteral("update GER_REVENDA set USA_NFE = '%1', PATH_SCHEMA_NFE = '%2', "
                                    "PASTA_NFE_EMITIDA = '%2'")
                         .arg(c.sUsa, c.sPasta)});
    // Starts with a text that no case expects, which shows that AchouDirNFe also clears the output
    // when nothing is missing. When the folder is missing, the output holds its path.
    QString sPasta = QStringLiteral("lixo");
    EXPECT_EQ(dm->AchouSchemaNfe(), c.bSchema) << c.sCaso;
    EXPECT_EQ(dm->AchouDirNFe(sPasta), c.bEmitida) << c.sCaso;
    EXPECT_EQ(sPasta, c.sFaltando) << c.sCaso;
  }
}

TEST_F(GeralFiscal, CodigoDeTributacaoECFOPPelaBiblioteca)
{
  // The first row turns original code 0 into code 60, CFOP 2403 and benefit PR1, but only for
  // state PR and category 4.
  Banco().Executa({
      "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
      "CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO, COD_BENEF_FISCAL_RBC) values (1, 1, 'E01', 'PR', 4, 0, 60, 2403, 'PR1')",
      "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, BASE_PIS, BASE_COFINS) "
      "values (1, 20, 15, 100, 90)",
  });
  // Neither PR nor category 4 is passed: both come from customer 1, inserted by SetUp. RetornaCFO
  // below reaches the same row even though it is given SP.
  EXPECT_EQ(dm->RetornaCodTributacao(1, 1, "E01", 0, 1, "", 0), 60);
  QString sBeneficio;
  EXPECT_EQ(dm->RetornaCodTributacao(1, 1, "E01", 0, sBeneficio, 1, "", 0), 60);
  EXPECT_EQ(sBeneficio, QStringLiteral("PR1"));
  EXPECT_EQ(dm->RetornaCFO(1, 1, "SP", "E01", 1, 0, u'P', "", "", 0, 0), 2403);
  double dBasePis = 0, dBaseCofins = 0;
  // The item is passed as text, and "E" reads CODIGO_TRIBUTACAO_E, here 15, together with the two
  // calculation bases.
  EXPECT_EQ(dm->PegaCodTributacaoPeca("20", "E", dBasePis, dBaseCofins), 15);
  EXPECT_DOUBLE_EQ(dBasePis, 100);
  EXPECT_DOUBLE_EQ(dBaseCofins, 90);
  // A text that is not a number raises an error instead of being taken as empty.
  EXPECT_THROW(dm->RetornaCodTributacao(1, 1, "E01", 0, 1, "ABC", 0), EDatabaseError);
}

} // namespace
