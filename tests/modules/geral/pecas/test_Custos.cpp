// Stock movements through the parts library, replacement cost, cost price with the
// transaction's increases, transaction increase, replacing item and loyalty cost.
#include "PecasTeste.h"

#include "db/SQLConnection.h"

namespace {

// Item 10 has 3 units worth 100 and 10 available at the counter; item 11 has a value but no
// accounting quantity, for the division by zero.
class Custos : public PecasTeste
{
protected:
  void SetUp() override
  {
    PecasTeste::SetUp();
    Executa({"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
             "QTD_DISPONIVEL_BALCAO) values (1, 1, 10, 3, 100, 10)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
             "values (1, 1, 11, 0, 50)"});
  }
  // Reads the balance straight from the table, so a movement is checked by what was stored and not
  // only by what it returned. The column name is pasted in because SQL can't bind one.
  double Saldo(const char* sColuna, int iItem = 10)
  {
    return Valor(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = 1 and "
                                "ITEM_ESTOQUE = %2")
                     .arg(QString::fromLatin1(sColuna))
                     .arg(iItem))
        .toDouble();
  }
};

TEST_F(Custos, MovimentaItemLeEMoveOSaldoDaArea)
{
  // The two words pick the column, here QTD_DISPONIVEL_BALCAO. A quantity of 0 only reads the
  // balance; any other returns the balance after the movement.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 10, "DISPONIVEL", "BALCAO", 0), 10);
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 10, "DISPONIVEL", "BALCAO", -2.5), 7.5);
  // SetUp gives this column no value, and the movement counts up from 0.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 10, "ORCADA", "OFICINA", 4), 4);
  EXPECT_DOUBLE_EQ(Saldo("QTD_DISPONIVEL_BALCAO"), 7.5);
  EXPECT_DOUBLE_EQ(Saldo("QTD_ORCADA_OFICINA"), 4);
  // A part without stock at the dealership: the movement fails and nothing changes.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 99, "DISPONIVEL", "BALCAO", 1), -1);
  // Reading a missing part gives 0, while moving it gives -1, so the two cases can be told apart.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 99, "DISPONIVEL", "BALCAO", 0), 0);
}

// The last argument false means that the movement opens no transaction and relies on the caller's.
TEST_F(Custos, MovimentaItemEntraNaTransacaoDoChamador)
{
  TdmConexao& conexao = con.Conexao();
  ASSERT_TRUE(conexao.IniciaTransacao());
  // The result 7 is already the new balance, though not yet committed; the rollback brings back
  // 10.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 10, "DISPONIVEL", "BALCAO", -3, false), 7);
  conexao.RollbackTransacao();
  EXPECT_DOUBLE_EQ(Saldo("QTD_DISPONIVEL_BALCAO"), 10);
  // Without an open transaction and without one of its own the movement is refused.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 10, "DISPONIVEL", "BALCAO", -3, false), -1);
  EXPECT_DOUBLE_EQ(Saldo("QTD_DISPONIVEL_BALCAO"), 10);
}

TEST_F(Custos, EncerramentoEReposicaoPelasBibliotecas)
{
  // The closing sets ENCERRADO and stores the given moment, time included, as the first movement.
  // For item 99, with no row, it returns false.
  EXPECT_TRUE(dm->LancaEncerramentoItem(1, 1, 10, QDateTime(QDate(2024, 3, 5), QTime(14, 30)), true));
  EXPECT_EQ(Valor("select ENCERRADO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 10").toString().trimmed(), "S");
  EXPECT_EQ(Valor("select DTA_PRIMEIRA_MOVIMENTACAO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 10").toDateTime(),
            QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  EXPECT_FALSE(dm->LancaEncerramentoItem(1, 1, 99, QDateTime(QDate(2024, 3, 5), QTime()), false));

  Executa({"insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO) values (1, 'G1', 10)",
           "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_PUBLICO_ATUAL) "
           "values (1, 10, 'G1', 100)"});
  // The item's group G1 takes 10 % off the public price of 100.
  EXPECT_DOUBLE_EQ(dm->CalculaCustoReposicao(1, 1, 10), 90);
}

TEST_F(Custos, PrecoDeCustoPeloValorDoEstoque)
{
  // 100 / 3 to two decimals; no accounting quantity: 0.
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoCusto(1, 1, 10, QString(), 0), 33.33);
  // Item 11 is worth 50 with quantity 0, so the division must be skipped.
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoCusto(1, 1, 11, QString(), 0), 0);
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoCusto(1, 1, 99, QString(), 0), 0);

  // M10 and V10 carry the same 10 %, so only VALORIZACAO can explain a different price.
  Executa({"insert into FAT_CLIENTE (CLIENTE, EH_ZONA_FRANCA_MANAUS, FISJUR) values (7, 'S', 'F')",
           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, "
           "ISENTO_CALCULA_PIS_COFINS_ZFM) values ('M10', 'M', 10, 'S')",
           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED) "
           "values ('V10', 'V', 10)"});
  // Average-cost valuation: 33.33 raised by 10 % = 36.663, to two decimals.
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoCusto(1, 1, 10, "M10", 7), 36.66);
  // The cost call leaves these two flags on the server module, from customer 7 and transaction
  // M10. They are read before the V10 call, which could set them again.
  EXPECT_TRUE(Servidor().EhZonaFrancaManaus());
  EXPECT_TRUE(Servidor().IsentoCalculaPisCofinsZFM());
  // Another valuation takes no increase.
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoCusto(1, 1, 10, "V10", 7), 33.33);
}

TEST_F(Custos, AcrescimoDaTransacaoESubstituto)
{
  Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED) "
           "values ('A1', 'S', 10)",
           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED) "
           "values ('A2', 'N', 10)",
           "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, '10', 10)",
           "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, '20', 25)"});
  // The increase needs USA_PCT_ACRESC_DESC_TRAN = 'S': A1 turns 50 into 55, while A2 has the same
  // 10 % switched off. An empty or unknown transaction also returns the price unchanged.
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoAcrescimo(1, 1, 10, "A1", 50), 55);
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoAcrescimo(1, 1, 10, "A2", 50), 50);
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoAcrescimo(1, 1, 10, QString(), 50), 50);
  EXPECT_DOUBLE_EQ(dm->CalculaPrecoAcrescimo(1, 1, 10, "XX", 50), 50);
  EXPECT_EQ(dm->ItemSubstituido(1, 10), 0); // related to itself
  EXPECT_EQ(dm->ItemSubstituido(1, 20), 25);
  // No relation row also gives 0, the same answer as for an item related to itself.
  EXPECT_EQ(dm->ItemSubstituido(1, 30), 0);
}

// The bool is the last argument of CalculaCustoFidelidade: false queries each item, true reads the
// whole company and dealership once and keeps it. Both must give the same cost.
class CustoFidelidade : public PecasTeste, public ::testing::WithParamInterface<bool>
{
protected:
  void SetUp() override
  {
    PecasTeste::SetUp();
    Executa({"insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS) "
             "values (1, 'G1', 10, 20)",
             // 11: PIS and COFINS bases 0 (the single-phase discount applies).
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, "
             "ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 10, 'G1', 100, 'FORD', 5, 1, 1)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, "
             "ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 11, 'G1', 100, 'FORD', 5, 0, 0)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, "
             "ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 12, 'G1', 100, 'VW', 5, 1, 1)",
             "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, "
             "OPC_CALC_REPOS) values (1, 1, 10, 0.8, 0.9, 'S')"});
  }
  // GetParam() works only in TEST_P, so the TEST_F cases below call the module directly.
  double Custo(int iItem, double dLote = 0, int iRevenda = 1)
  {
    return dm->CalculaCustoFidelidade(1, iRevenda, iItem, dLote, GetParam());
  }
};

// The steps run in a fixed order: group discount, adjustment factor, loyalty, batch percentage,
// and last the IPI taken out by division.
TEST_P(CustoFidelidade, RegraDoCustoLiquido)
{
  // 100 - 10 % = 90; factor 0.9: 81; loyalty 10 %: 72.9; IPI 5 %: 72.9 / 1.05.
  EXPECT_NEAR(Custo(10), 72.9 / 1.05, 1e-9);
  // Single-phase discount 20 %: 80, 72, 64.8.
  EXPECT_NEAR(Custo(11), 64.8 / 1.05, 1e-9);
  // The batch percentage comes after the loyalty one: 72.9 - 50 %.
  EXPECT_NEAR(Custo(10, 50), 36.45 / 1.05, 1e-9);
  EXPECT_DOUBLE_EQ(Custo(12), 0); // another brand
  EXPECT_DOUBLE_EQ(Custo(99), 0); // no such item
  // No maker parameters at dealership 2: factor 0.
  EXPECT_DOUBLE_EQ(Custo(10, 0, 2), 0);
}

TEST_P(CustoFidelidade, OpcaoBUsaOFatorBA)
{
  // With S the factor was FAT_AJUSTE_SP, 0.9; with B it is FAT_AJUSTE_BA, 0.8. The option is
  // changed before the first cost call, since the cached mode would not see a later change.
  Executa({"update FOR_PARAMETRO set OPC_CALC_REPOS = 'B'"});
  // 90 x 0.8 = 72; loyalty 10 %: 64.8.
  EXPECT_NEAR(Custo(10), 64.8 / 1.05, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(ModosDeLeitura, CustoFidelidade, ::testing::Values(false, true));

TEST_F(CustoFidelidade, ModoGeralGuardaOsValoresDaEmpresa)
{
  // This first call fills the cache that the next ones are measured against.
  EXPECT_NEAR(dm->CalculaCustoFidelidade(1, 1, 10, 0, true), 72.9 / 1.05, 1e-9);
  Executa({"update PEC_ITEM_ESTOQUE set PRECO_A_VISTA = 200 where ITEM_ESTOQUE = 10"});
  // The cache of the company and dealership is kept; a query per item sees the new price.
  EXPECT_NEAR(dm->CalculaCustoFidelidade(1, 1, 10, 0, true), 72.9 / 1.05, 1e-9);
  // Each step is a multiplication or a division, so twice the price gives exactly twice the cost.
  EXPECT_NEAR(dm->CalculaCustoFidelidade(1, 1, 10, 0, false), 2 * 72.9 / 1.05, 1e-9);
}

TEST_F(CustoFidelidade, DataSetRecebeOsCustosArredondados)
{
  Apl().SetMarca(QStringLiteral("FORD"));
  TClientDataSet cds;
  // AppendRecord fills the fields in this order, so the definitions must match the records: item,
  // unit value, then the five discounts. The five result columns get no value.
  cds.FieldDefs().push_back({QStringLiteral("ITEM_ESTOQUE"), ftInteger});
  for (const char* sCampo : {"VAL_UNITARIO", "DESCONTO_1", "DESCONTO_2", "DESCONTO_3", "DESCONTO_4", "DESCONTO_5",
                             "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"})
    cds.FieldDefs().push_back({QString::fromLatin1(sCampo), ftFloat});
  cds.CreateDataSet();
  cds.AppendRecord({10, 0, 0, 10, 20, 50, 100});
  // The unit value of 7 is there to be overwritten: the other brand must end with 0.
  cds.AppendRecord({12, 7, 0, 0, 0, 0, 0});
  TPacoteDados pacote = cds.Data();
  dm->CalculaCustoFidelidadeDataset(pacote);
  TClientDataSet res;
  res.SetData(std::move(pacote));
  // The calculated values must come back as plain data, not as edits waiting to be applied.
  EXPECT_EQ(res.ChangeCount(), 0);
  res.First();
  auto f = [&](const char* s) { return res.FieldByName(QString::fromLatin1(s))->AsFloat(); };
  EXPECT_DOUBLE_EQ(f("VAL_UNITARIO"), 69.43);     // 69.428...
  EXPECT_DOUBLE_EQ(f("CUSTO_MEDIO_CALC"), 69.43); // 0 %
  EXPECT_DOUBLE_EQ(f("CUSTO_TOTAL"), 62.49);      // 10 %: 62.4857...
  EXPECT_DOUBLE_EQ(f("PUBLICO"), 55.54);          // 20 %: 55.5428...
  // Each discount is taken from the unrounded cost and rounded afterwards: half of 69.428... is
  // 34.714..., while half of the rounded 69.43 would be 34.715.
  EXPECT_DOUBLE_EQ(f("CUSTO_REPOSICAO"), 34.71);  // 50 %: 34.7142...
  // A discount of 100 % leaves nothing.
  EXPECT_DOUBLE_EQ(f("LUCRO"), 0);
  res.Next();
  EXPECT_DOUBLE_EQ(f("VAL_UNITARIO"), 0); // another brand
}

} // namespace
