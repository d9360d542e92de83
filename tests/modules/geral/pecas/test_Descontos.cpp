// Individual discounts of parts, promotion prices by date and department, the markup-price
// switch, the rounding of a value and the price policy by the part's origin.
#include "PecasTeste.h"

#include "app/Aplicacao.h"

namespace {

// Checks which code, price or percentage the parts module dm gives for rows the tests insert
// themselves. The two fixtures lay down a part priced at 100 and a pair of overlapping promotions,
// and the later database tests bring their own rows. The session in Apl supplies the user's limit,
// department and processing date, and the markup switch is read back from Servidor, so these are
// set before the call that depends on them. The order of steps matters for promotions: dm keeps
// the list it read for a date, so rows added later may go unseen.
class Descontos : public PecasTeste
{
protected:
  // The limits are all different so that each rule can be hit alone: group 15, user 12, customer
  // 10 and segment 5. The average cost of 80 is VAL_ESTOQUE 160 divided by QTD_CONTABIL 2.
  void SetUp() override
  {
    PecasTeste::SetUp();
    Apl().SetPct_Usuario(12);
    // Part 10: public price 100, group maximum 15 %, average cost 80.
    Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
             "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 'G1', 15)",
             "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 'G0', 0)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_PUBLICO_ATUAL, "
             "LOTE_ECONOMICO) values (1, 10, 'G1', 100, 3)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
             "values (1, 1, 10, 2, 160)",
             "insert into FAT_SEGMENTO (SEGMENTO, PCTO_DESC_PERMITIDO) values (4, 5)",
             "insert into FAT_CLIENTE (CLIENTE, PCT_DESCONTO, SEGMENTO_PADRAO) values (7, 10, 4)"});
  }
  // The defaults leave only the percentage rules active. A test of a price passes dPct 0 and the
  // price in dValor, which is then compared with the cost.
  int Desconto(double dPct, bool bPermissao = false, int iCliente = 0, const char* sOrigem = "", double dValor = 0,
               int iItem = 10)
  {
    return dm->Desconto_Individual(iItem, dPct, dValor, bPermissao, iCliente, 0, QString::fromLatin1(sOrigem));
  }
};

TEST_F(Descontos, CodigosDasRegrasDoItemEDoUsuario)
{
  // The missing item is reported although 10 % would pass the other rules.
  EXPECT_EQ(Desconto(10, false, 0, "", 0, 0), 4); // no item
  // 20 % breaks both the item's 15 and the user's 12. Code 1 shows that the item's maximum is
  // judged first.
  EXPECT_EQ(Desconto(20), 1);                     // above the item's 15 %
  EXPECT_EQ(Desconto(14), 2);                     // above the user's 12 %
  EXPECT_EQ(Desconto(10), 0);
  // The excess here is 0.000001. An exact comparison would refuse a percentage that differs from
  // 12 only by calculation noise.
  EXPECT_EQ(Desconto(12.000001), 0); // the user's limit has a tolerance
  // 30 % of a given value of 100 leaves 70, below the average cost of 80 (the item rule too).
  EXPECT_EQ(Desconto(0, false, 0, "", 79.9995), 0);
  // The cost check has a tolerance too: 79.9995 is 0.0005 under the cost of 80 and passes, 79.998
  // is 0.002 under and fails. Both prices are about 20 % below 100, yet neither gives code 1 or 2,
  // so a given value is not held to the percentage limits.
  EXPECT_EQ(Desconto(0, false, 0, "", 79.998), 3);
  // An increase (above 100 %) is code 4 unless the item rule is asked for.
  EXPECT_EQ(Desconto(101), 4);
  // The part has no ACRESCIMO_DESCONTO yet, and with the item rule asked for, that lets the
  // increase through.
  EXPECT_EQ(Desconto(101, true), 0);
}

// A group maximum of 0 means no maximum, not that discounts are forbidden: 11 % passes, and 13 %
// is stopped by the user's 12 with code 2.
TEST_F(Descontos, MaximoZeroDeixaSoOLimiteDoUsuario)
{
  Executa({"update PEC_ITEM_ESTOQUE set GRUPO_DESCONTO = 'G0'"});
  EXPECT_EQ(Desconto(11), 0);
  EXPECT_EQ(Desconto(13), 2);
}

TEST_F(Descontos, RegraDoLoteEconomico)
{
  // COD_LOTE 3 matches the part's LOTE_ECONOMICO 3, so its maximum of 5 takes the place of the
  // group's 15.
  Executa({"update PEC_PARAMETRO set CONSISTE_DESC_LOTE = 'S'",
           "insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_MAXIMO) values (1, 3, 5)"});
  // 8 % is within the group's 15 and the user's 12, so only the batch maximum of 5 can give code
  // 1.
  EXPECT_EQ(Desconto(8), 1);
  // No batch row: the group's maximum, and no average cost.
  Executa({"delete from PEC_LOTE_ECONOMICO"});
  EXPECT_EQ(Desconto(8), 0);
  // A price of 1 is far below the cost of 80 and still gives 0, which proves the cost was not
  // compared.
  EXPECT_EQ(Desconto(0, false, 0, "", 1), 0);
}

TEST_F(Descontos, PermissaoDoItem)
{
  // "N" refuses the discount with code 5, "D" refuses an increase with 6, and "A" refuses a
  // discount with 7. A percentage of 101 stands for an increase.
  const struct
  {
    const char* sRegra;
    double dPct;
    int iCodigo;
  } casos[] = {{"N", 5, 5}, {"D", 101, 6}, {"D", 5, 0}, {"A", 5, 7}, {"A", 101, 0}};
  for (const auto& c : casos) {
    // The rule is changed in the table between calls, so the method has to read the part again on
    // each one.
    Executa({QStringLiteral("update PEC_ITEM_ESTOQUE set ACRESCIMO_DESCONTO = '%1'").arg(c.sRegra)});
    EXPECT_EQ(Desconto(c.dPct, true), c.iCodigo) << c.sRegra << ' ' << c.dPct;
  }
}

TEST_F(Descontos, PromocaoEAReferenciaDaPermissao)
{
  // 5 % off 100 is 95: above a promotion price of 90, an increase for a "discounts only" part.
  Executa({"update PEC_ITEM_ESTOQUE set ACRESCIMO_DESCONTO = 'D'",
           "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM) values (1, 1, 1, "
           "current_date - 1, current_date + 1)",
           "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
           "values (1, 1, 1, 10, 90)"});
  // Without the promotion the same call gives 0, as 95 is below the public price of 100. The
  // period spans a day on either side of today, so the result does not depend on the day of the
  // run.
  EXPECT_EQ(Desconto(5, true), 6);
}

TEST_F(Descontos, DescontoDoClienteEDoSegmento)
{
  // 12 % is just within the user's limit and under the group's 15, which leaves the customer's 10
  // as the rule that refuses it.
  EXPECT_EQ(Desconto(12, true, 7), 8);
  EXPECT_EQ(Desconto(12, false, 7), 0); // the customer's own limit only with the item check
  // 8 % is within the customer's 10 but above the segment's 5. Unlike the customer's limit, this
  // one applies without the item check.
  EXPECT_EQ(Desconto(8, false, 7, "P"), 9);
  EXPECT_EQ(Desconto(8, false, 7, "B"), 0); // the segment only for contacts of origin "P"
  // Both limits are broken here, and the customer's code comes before the segment's.
  EXPECT_EQ(Desconto(12, true, 7, "P"), 8);
  // A percentage equal to the limit is allowed.
  EXPECT_EQ(Desconto(5, true, 7, "P"), 0);
}

// Promotion 1 runs from 1 to 10 March and promotion 2 from 5 to 20 March, so both cover part 10
// from the 5th to the 10th. Part 11 is only in the second.
class Promocoes : public PecasTeste
{
protected:
  void SetUp() override
  {
    PecasTeste::SetUp();
    Executa({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) "
             "values (1, 1, 1, '2024-03-01', '2024-03-10', '3, 5')",
             "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) "
             "values (1, 1, 2, '2024-03-05', '2024-03-20', '7')",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
             "values (1, 1, 1, 10, 90)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
             "values (1, 1, 2, 10, 80)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
             "values (1, 1, 2, 11, 40)"});
  }
  // Returns the promotion's number, or 0 for none. The price comes back through dPreco.
  int Promocao(int iItem, QDate dData, double& dPreco) { return dm->ItemEmPromocao(1, 1, iItem, dPreco, dData); }
};

TEST_F(Promocoes, PrimeiraPromocaoValidaNaData)
{
  double dPreco = -1;
  // The lower price of 80 in promotion 2 does not win. With no department set, the department
  // lists are ignored.
  EXPECT_EQ(Promocao(10, QDate(2024, 3, 7), dPreco), 1); // both valid: the first one
  EXPECT_DOUBLE_EQ(dPreco, 90);
  EXPECT_EQ(Promocao(11, QDate(2024, 3, 7), dPreco), 2);
  EXPECT_DOUBLE_EQ(dPreco, 40);
  EXPECT_EQ(Promocao(10, QDate(2024, 3, 15), dPreco), 2);
  EXPECT_DOUBLE_EQ(dPreco, 80);
  // Reset to a value no promotion has, so that a write on the failing path would show.
  dPreco = -1;
  // The 21st is the day after promotion 2 ends, and 29 February below is the day before promotion
  // 1 starts.
  EXPECT_EQ(Promocao(10, QDate(2024, 3, 21), dPreco), 0);
  EXPECT_DOUBLE_EQ(dPreco, -1); // untouched
  EXPECT_EQ(Promocao(10, QDate(2024, 2, 29), dPreco), 0);
}

TEST_F(Promocoes, FiltroDeDepartamento)
{
  double dPreco = 0;
  dm->SetsPbDepartamentoPromocao(QStringLiteral("5"));
  // Department 5 is found in '3, 5' despite the space after the comma.
  EXPECT_EQ(Promocao(10, QDate(2024, 3, 7), dPreco), 1);
  dm->SetsPbDepartamentoPromocao(QStringLiteral("7"));
  // The date is the same as in the call before, so a change of department must also discard the
  // kept list.
  EXPECT_EQ(Promocao(10, QDate(2024, 3, 7), dPreco), 2);
  dm->SetsPbDepartamentoPromocao(QStringLiteral("9"));
  EXPECT_EQ(Promocao(10, QDate(2024, 3, 7), dPreco), 0);
}

TEST_F(Promocoes, ListaDoDiaGuardadaAteMudarAChave)
{
  double dPreco = 0;
  // This call finds nothing but still makes dm keep the list for 7 March.
  EXPECT_EQ(Promocao(12, QDate(2024, 3, 7), dPreco), 0);
  Executa({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM) "
           "values (1, 1, 3, '2024-03-01', '2024-03-31')",
           "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
           "values (1, 1, 3, 12, 15)"});
  // The new promotion covers this date, but the kept list is used again. Asking for 8 March forces
  // a new read and finds it.
  EXPECT_EQ(Promocao(12, QDate(2024, 3, 7), dPreco), 0);
  EXPECT_EQ(Promocao(12, QDate(2024, 3, 8), dPreco), 3);
  // The processing-date forms.
  Apl().SetDataProcessamento(QDate(2024, 3, 8));
  // With no date given, the processing date set just above is used.
  EXPECT_EQ(dm->ItemEmPromocao(1, 1, 12), 3);
}

TEST_F(PecasTeste, PrecoMarkupPorDepartamento)
{
  Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP, DEPTOS_USAM_PRECO_MARCKUP) "
           "values (1, 1, 'S', '1, 2')",
           "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 2)"});
  // The method returns nothing: its answer is the switch left in Servidor, overwritten by each
  // call.
  dm->DefinirUtilizaPrecoMarkup(2);
  EXPECT_TRUE(Servidor().UsaPrecoMarkup());
  dm->DefinirUtilizaPrecoMarkup(1); // listed, but no such department
  EXPECT_FALSE(Servidor().UsaPrecoMarkup());
  // Department 3 is not in the list '1, 2'. It has no row either, yet it is accepted below once
  // the list is null.
  dm->DefinirUtilizaPrecoMarkup(3);
  EXPECT_FALSE(Servidor().UsaPrecoMarkup());
  Executa({"update PEC_PARAMETRO set DEPTOS_USAM_PRECO_MARCKUP = null"});
  dm->DefinirUtilizaPrecoMarkup(3); // no list: every department
  EXPECT_TRUE(Servidor().UsaPrecoMarkup());
  Executa({"update PEC_PARAMETRO set USA_PRECO_MARKUP = 'N'"});
  dm->DefinirUtilizaPrecoMarkup(2);
  EXPECT_FALSE(Servidor().UsaPrecoMarkup());
}

TEST_F(PecasTeste, PrecoMarkupComoBaseDoDesconto)
{
  // Both percentage limits are set to 50 so that neither can refuse first and hide the cost rule.
  Apl().SetPct_Usuario(50);
  Apl().SetDepartamentoUsuario(2);
  Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP) values (1, 1, 'S')",
           "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 'G1', 50)",
           "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_PUBLICO_ATUAL, PRECO_MARKUP) "
           "values (1, 10, 'G1', 100, 200)",
           "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
           "values (1, 1, 10, 1, 150)"});
  // The markup price 200 is the base: 20 % off leaves 160, above the cost 150 (off the public
  // price 100 it would be 80, below it); 30 % off leaves 140.
  EXPECT_EQ(dm->Desconto_Individual(10, 20, false, 0, QString()), 0); // 160
  EXPECT_EQ(dm->Desconto_Individual(10, 30, false, 0, QString()), 3); // 140
}

TEST(ArredondaUmValor, ArredondaOuTrunca)
{
  // The double nearest to 1.005 is slightly below it, so simply multiplying by 100 and rounding
  // would give 1.00. The expected 1.01 needs a correction for this.
  EXPECT_DOUBLE_EQ(TdmGeral::ArredondaUmValor("S", 1.005), 1.01);
  EXPECT_DOUBLE_EQ(TdmGeral::ArredondaUmValor("S", 2.344), 2.34);
  // Anything beyond the second decimal is cut off. Rounding would give 1.01.
  EXPECT_DOUBLE_EQ(TdmGeral::ArredondaUmValor("N", 1.009), 1.00);
  EXPECT_DOUBLE_EQ(TdmGeral::ArredondaUmValor("", 2.999), 2.99);
}

TEST_F(PecasTeste, PoliticaPorOrigem)
{
  double dPct = -1;
  EXPECT_FALSE(dm->BuscaPoliticaOrigem(1, 1, dPct, "I")); // no parameters
  EXPECT_DOUBLE_EQ(dPct, 0);
  Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, PER_ORIGEM_NACIONAL_PC_IT, "
           "PER_ORIGEM_IMPORTADO_PC_IT) values (1, 1, 's', 5, 12.5)"});
  dPct = -1;
  // The switch is compared with its case: 's' counts as off, and the percentage is set to 0
  // although both rates are filled in.
  EXPECT_FALSE(dm->BuscaPoliticaOrigem(1, 1, dPct, "I"));
  EXPECT_DOUBLE_EQ(dPct, 0);
  Executa({"update PEC_PARAMETRO set UTILIZA_POLITICA_ORIGEM_PC_IT = 'S'"});
  EXPECT_TRUE(dm->BuscaPoliticaOrigem(1, 1, dPct, "I"));
  EXPECT_DOUBLE_EQ(dPct, 12.5);
  EXPECT_TRUE(dm->BuscaPoliticaOrigem(1, 1, dPct, "N"));
  EXPECT_DOUBLE_EQ(dPct, 5);
  // An empty origin takes the national rate.
  EXPECT_TRUE(dm->BuscaPoliticaOrigem(1, 1, dPct, ""));
  EXPECT_DOUBLE_EQ(dPct, 5);
}

// The answer is the user's manager, given only if that manager is active and has a row for the
// company and dealership asked for.
TEST_F(PecasTeste, UsuarioDeResgateDoCRM)
{
  Executa({"insert into GER_USUARIO (USUARIO, GERENTE, ATIVO) values (2, 3, 'S')",
           "insert into GER_USUARIO (USUARIO, GERENTE, ATIVO) values (3, null, 'S')",
           "insert into GER_USUARIO (USUARIO, GERENTE, ATIVO) values (4, 5, 'S')",
           "insert into GER_USUARIO (USUARIO, GERENTE, ATIVO) values (5, null, 'N')",
           "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (3, 1, 1)",
           "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (5, 1, 1)"});
  EXPECT_EQ(dm->BuscaUsuarioResgateCRM(1, 1, 2), 3);
  EXPECT_EQ(dm->BuscaUsuarioResgateCRM(1, 2, 2), 0); // the manager does not work there
  // Manager 5 does have a row for dealership 1.1, so only ATIVO 'N' can be the cause of the 0.
  EXPECT_EQ(dm->BuscaUsuarioResgateCRM(1, 1, 4), 0); // inactive manager
  EXPECT_EQ(dm->BuscaUsuarioResgateCRM(1, 1, 3), 0); // no manager
}

} // namespace
