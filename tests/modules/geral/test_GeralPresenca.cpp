// Presence indicator, final-consumer and free-zone flags of a contact, the tax-benefit codes and
// the presumed credit, on a real database.
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

namespace {

// Seeds one dealership where departments 10, 20 and 30 carry the letters V, O and P and the
// parameter tables name default contact forms 1, 2 and 3. Contacts and invoice data are left to
// the tests, which add them with Contato and Dados before calling Retorna.
class GeralPresenca : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    // Form 9 carries an indicator of 9 that no case expects, so a 9 in a result would mean the
    // contact's own form was used where the area's default was due.
    Banco().Executa({
        "insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'N')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 10, 'V')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 20, 'O')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 30, 'P')",
        "insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 1)",
        "insert into VEI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 2)",
        "insert into OFI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 3)",
        "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, '4')",
        "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 2, '2')",
        "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 3, null)",
        "insert into CAC_FORMA_CONTATO (EMPRESA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 9, '9')",
        "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (1, 'S')",
        "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (2, 'N')",
        "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (3, null)",
        // 100: person of a final-consumer category in RS; 200: company in SP, free zone.
        "insert into FAT_CLIENTE (CLIENTE, FISJUR, CATEGORIA, UF_ENTREGA, EH_ZONA_FRANCA_MANAUS) "
        "values (100, 'F', 1, 'RS', 'N')",
        "insert into FAT_CLIENTE (CLIENTE, FISJUR, CATEGORIA, UF_ENTREGA, EH_ZONA_FRANCA_MANAUS) "
        "values (200, 'J', 2, 'SP', 'S')",
        "insert into FAT_CLIENTE (CLIENTE, FISJUR, CATEGORIA, UF_ENTREGA) values (300, 'J', 3, 'RS')",
    });
  }
  void Contato(int iContato, int iCliente, int iDepartamento, int iForma)
  {
    Banco().Executa({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DEPARTAMENTO, "
                                    "FORMA_CONTATO) values (1, 1, %1, %2, %3, %4)")
                         .arg(iContato)
                         .arg(iCliente)
                         .arg(iDepartamento)
                         .arg(iForma)});
  }
  // Both values are pasted in as SQL text, so the caller supplies the quotes: "'N'" stores N, "''"
  // an empty string and "null" a null.
  void Dados(int iContato, const char* sIndicador, const char* sConsumidor)
  {
    Banco().Executa({QStringLiteral("insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, INDICADOR_PRESENCA, "
                                    "CONSUMIDOR_FINAL) values (1, 1, %1, %2, %3)")
                         .arg(iContato)
                         .arg(QString::fromLatin1(sIndicador), QString::fromLatin1(sConsumidor))});
  }
  struct TResultado
  {
    int iIndPres;
    QString sConsFinal;
    bool bZona;
  };
  TResultado Retorna(int iContato, const QString& sUF = "RS")
  {
    // The presets show which outputs the call left alone: -7 or "?" afterwards means nothing was
    // assigned. The zone flag has no such marker, since an untouched false looks like an answered
    // one.
    TResultado r{-7, "?", false};
    dm->RetornaIndPresEConsFinal(1, 1, iContato, sUF, r.iIndPres, r.sConsFinal, r.bZona);
    return r;
  }
};

TEST_F(GeralPresenca, IndicadorEConsumidorFinal)
{
  Contato(1, 100, 30, 9); // parts: default form 1 ("4")
  Contato(2, 200, 10, 9); // vehicles: default form 2 ("2")
  Contato(3, 300, 20, 3); // workshop: default form 3 (no indicator)
  Contato(4, 100, 99, 1); // unknown department: parts
  Contato(5, 200, 30, 2); // no invoice data: the contact form's indicator
  Contato(6, 300, 30, 3); // no invoice data, form without indicator
  Dados(1, "null", "'N'");
  Dados(2, "5", "null");
  Dados(3, "null", "null");
  Dados(4, "null", "''");
  // Contact 6 shows the longest fallback: no invoice data, no indicator on its form 3, so
  // department 30 leads to default form 1 and the answer 4.
  const struct
  {
    int iContato;
    const char* sPartilha;
    const char* sUF;
    TResultado esperado;
  } Casos[] = {
      // The row's own indicator wins; otherwise the area's default when the surcharge is off.
      {1, "N", "RS", {4, "S", false}}, // a person "N" of a final-consumer category is one
      {2, "N", "RS", {5, "N", true}},
      {3, "N", "RS", {1, "?", false}}, // no default on the workshop form: 1; no flag anywhere
      {4, "N", "RS", {4, "S", false}},
      // With the share surcharge: 3 out of the dealership's state, else 1.
      {1, "S", "RS", {1, "S", false}},
      {1, "S", "SP", {3, "S", false}},
      {2, "S", "RS", {5, "N", true}},
      // Without invoice data: the contact form's indicator, the category's flag.
      {5, "N", "RS", {2, "N", true}},
      {6, "N", "RS", {4, "?", false}},
      {6, "S", "RS", {1, "?", false}},
      {6, "S", "MG", {3, "?", false}},
      // A contact that does not exist: the default alone, unless the surcharge is on.
      {99, "N", "RS", {4, "?", false}},
      {99, "S", "RS", {-7, "?", false}},
      {0, "N", "RS", {-7, "?", false}},
  };
  for (const auto& c : Casos) {
    // Written before each call, so the cases do not depend on their order.
    Banco().Executa({QStringLiteral("update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = '%1'").arg(c.sPartilha)});
    const TResultado r = Retorna(c.iContato, c.sUF);
    EXPECT_EQ(r.iIndPres, c.esperado.iIndPres) << c.iContato << c.sPartilha << c.sUF;
    EXPECT_EQ(r.sConsFinal, c.esperado.sConsFinal) << c.iContato << c.sPartilha;
    EXPECT_EQ(r.bZona, c.esperado.bZona) << c.iContato;
  }
  // Contact 2 has a row with an indicator, contact 1 a row whose indicator is null, and contact 5
  // no row; the last two both count as having none.
  EXPECT_TRUE(dm->ExisteIndicadorPresenca(1, 1, 2));
  EXPECT_FALSE(dm->ExisteIndicadorPresenca(1, 1, 1));
  EXPECT_FALSE(dm->ExisteIndicadorPresenca(1, 1, 5));
}

TEST_F(GeralPresenca, IndicadorPadraoQueNaoENumeroLevanta)
{
  // Form 1 is the parts default, and contact 1 sits in department 30 with null invoice data, so
  // the call has to turn this X into a number.
  Banco().Executa({"update CAC_FORMA_CONTATO set INDICADOR_PRESENCA = 'X' where FORMA_CONTATO = 1"});
  Contato(1, 100, 30, 9);
  Dados(1, "null", "null");
  EXPECT_THROW(Retorna(1), std::invalid_argument);
  // Unused with the surcharge on.
  Banco().Executa({"update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = 'S'"});
  EXPECT_EQ(Retorna(1).iIndPres, 1);
}

// Seeds the two tables a benefit code can come from, one keyed by customer category and one by NCM
// range. The stored codes name their own row, so an expected RS-NCM tells which table answered.
class GeralBeneficio : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    // Environment 1 is measured against the PROD start date, 01/04/2019, and environment 2 against
    // the HOM one, 01/01/2099, so this choice makes the base-reduction codes available by default.
    Apl().SetNfeAmbiente(1);
    Banco().Executa({
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST) values (1, 51, '51')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST) values (1, 20, '20')",
        "insert into GER_PARAM_CORINGA (PARAMETRO, VALOR) values ('NT2019.001_PROD_CBENEFRBC', '01/04/2019')",
        "insert into GER_PARAM_CORINGA (PARAMETRO, VALOR) values ('NT2019.001_HOM_CBENEFRBC', '01/01/2099')",
        "insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA) values (100, 7, 'SC')",
        "insert into FAT_CLIENTE (CLIENTE, CATEGORIA, UF_ENTREGA) values (200, null, '')",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODIGO_TRIBUTACAO, COD_BENEF_FISCAL_RBC, COD_BENEF_CREDPRESUMIDO) values (1, 1, 'V01', 'RS', 7, 0, 51, "
        "'RS-CAT', 'RS-CP')",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODIGO_TRIBUTACAO, COD_BENEF_FISCAL_RBC) values (1, 1, 'V01', 'SC', 7, 0, 51, 'SC-CAT')",
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST, COD_BENEF_FISCAL_RBC, COD_BENEF_CREDPRESUMIDO) "
        "values (1, 1, 87080000, 87089999, 'V01', 'RS', 7, 0, 51, 'RS-NCM', 'RS-NCM-CP')",
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST, COD_BENEF_FISCAL_RBC) "
        "values (1, 1, 87080000, 87089999, 'V01', '', 0, 0, 51, 'SEMCLIENTE')",
        "insert into FAT_ALIQ_EFETIVA (CODFISCAL_OPERACAO, ALIQ_ICMS_EF) values (5102, 7)",
        "insert into FAT_ALIQ_EFETIVA (CODFISCAL_OPERACAO, ALIQ_ICMS_EF) values (5403, 0)",
    });
  }
};

TEST_F(GeralBeneficio, CodigoDeReducaoDeBase)
{
  // 87081000 falls in the seeded range 87080000 to 87089999. Customer 999 does not exist and
  // reaches the row of category 0 and empty state even though RS is passed, while customer 200
  // exists with a null category and an empty delivery state and gets nothing. A state with a quote
  // in it must match no row and raise no error.
  const struct
  {
    int iCliente, iTributacao;
    const char* sTipo;
    const char* sUF;
    const char* sNCM;
    int iIndPres;
    const char* sEsperado;
  } Casos[] = {
      {100, 51, "V01", "RS", "", 1, "RS-CAT"},
      // Away from the counter the customer's delivery state counts.
      {100, 51, "V01", "RS", "", 2, "SC-CAT"},
      {100, 51, "V01", "RS", "", 0, "RS-CAT"},
      // Nothing for the category: the NCM range.
      {100, 51, "V01", "PR", "8708.10.00", 1, ""},
      {100, 51, "X01", "RS", "", 1, ""},
      {100, 51, "V01", "RS'--", "87081000", 1, ""},
      // Unknown customer: category 0 and an empty state.
      {999, 51, "V01", "RS", "87081000", 1, "SEMCLIENTE"},
      {200, 51, "V01", "RS", "87081000", 3, ""},
      // A CST other than 51 answers nothing.
      {100, 20, "V01", "RS", "", 1, ""},
  };
  for (const auto& c : Casos)
    EXPECT_EQ(dm->RetornaCodBenefFiscalRBC(1, 1, c.iCliente, c.iTributacao, c.sTipo, c.sUF, c.sNCM, c.iIndPres),
              c.sEsperado)
        << c.iCliente << " " << c.sUF << " " << c.iIndPres;

  // The category row without a value: the NCM table is read.
  Banco().Executa({"update FAT_REF_CODIGO_FISCAL set COD_BENEF_FISCAL_RBC = null where UF = 'RS'"});
  // The customer and state that gave RS-CAT now fall through to the range holding 87081000. An
  // empty NCM answers empty, whereas the non-numeric 87A raises a database error instead of
  // passing for no match.
  EXPECT_EQ(dm->RetornaCodBenefFiscalRBC(1, 1, 100, 51, "V01", "RS", "87081000", 1), "RS-NCM");
  EXPECT_EQ(dm->RetornaCodBenefFiscalRBC(1, 1, 100, 51, "V01", "RS", "", 1), "");
  EXPECT_THROW(dm->RetornaCodBenefFiscalRBC(1, 1, 100, 51, "V01", "RS", "87A", 1), EDatabaseError);

  // The homologation start date lies ahead; a missing parameter answers nothing; a null one
  // counts as the earliest date.
  Apl().SetNfeAmbiente(2);
  // SC is used from here on because its category row still holds a code; the RS one was set to
  // null above and would answer empty whatever the date.
  EXPECT_EQ(dm->RetornaCodBenefFiscalRBC(1, 1, 100, 51, "V01", "SC", "", 1), "");
  Banco().Executa({"update GER_PARAM_CORINGA set VALOR = null where PARAMETRO = 'NT2019.001_HOM_CBENEFRBC'"});
  EXPECT_EQ(dm->RetornaCodBenefFiscalRBC(1, 1, 100, 51, "V01", "SC", "", 1), "SC-CAT");
  Banco().Executa({"delete from GER_PARAM_CORINGA"});
  EXPECT_EQ(dm->RetornaCodBenefFiscalRBC(1, 1, 100, 51, "V01", "SC", "", 1), "");
}

TEST_F(GeralBeneficio, CreditoPresumido)
{
  // No CST or date condition.
  Banco().Executa({"delete from GER_PARAM_CORINGA"});
  EXPECT_EQ(dm->RetornaCodBenefCredPresumido(1, 1, 100, 51, "V01", "RS", "", 1), "RS-CP");
  // Empty because the seeded rows lead to code 51 and none to 20. In the next call the SC category
  // row has no presumed-credit code and the NCM rows cover RS and the empty state, so there is
  // nothing to find for SC either.
  EXPECT_EQ(dm->RetornaCodBenefCredPresumido(1, 1, 100, 20, "V01", "RS", "87081000", 1), "");
  EXPECT_EQ(dm->RetornaCodBenefCredPresumido(1, 1, 100, 51, "V01", "SC", "87081000", 1), "");
  Banco().Executa({"update FAT_REF_CODIGO_FISCAL set COD_BENEF_CREDPRESUMIDO = null"});
  EXPECT_EQ(dm->RetornaCodBenefCredPresumido(1, 1, 100, 51, "V01", "RS", "87081000", 1), "RS-NCM-CP");

  // The credit is the ICMS less the base at the effective rate, rounded to cents: 1000.00 at 7% is
  // 70.00, and 120.00 - 70.00 gives 50.00; 333.33 at 7% is 23.3331, and 40.00 less that is
  // 16.6669, hence 16.67. An effective rate of 0 or an operation code without a row gives no
  // credit. A zero base, a zero rate or a negative ICMS sets the effective rate to 0 too, although
  // 5102 has 7 on file.
  const struct
  {
    double dBase, dAliq, dICMS;
    int iCFOP;
    double dEfetiva, dCredito;
  } Casos[] = {
      {1000.00, 12, 120.00, 5102, 7, 50.00}, {1000.00, 12, 120.00, 5403, 0, 0}, {1000.00, 12, 120.00, 9999, 0, 0},
      {0, 12, 120.00, 5102, 0, 0},           {1000.00, 0, 120.00, 5102, 0, 0},  {1000.00, 12, -1, 5102, 0, 0},
      {333.33, 12, 40.00, 5102, 7, 16.67},
  };
  for (const auto& c : Casos) {
    // Starting from -1 proves that the zeros in the table are written by the call and not left
    // over.
    double dEfetiva = -1, dCredito = -1;
    dm->CalculaValorCredPresumido(c.dBase, c.dAliq, c.dICMS, c.iCFOP, dEfetiva, dCredito);
    EXPECT_DOUBLE_EQ(dEfetiva, c.dEfetiva) << c.dBase << " " << c.iCFOP;
    EXPECT_NEAR(dCredito, c.dCredito, 1e-9) << c.dBase << " " << c.iCFOP;
  }
}

} // namespace
