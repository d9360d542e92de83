// Part prices: price by valuation (through the dealership's price table), mark-up switch,
// economic-batch discount and the price history.
#include "TributosTeste.h"

#include <QLocale>

namespace {

// Part 900: public 100.00, no guarantee price, cost 60.00, mark-up 0, batch 3. Part 901: public
// 200.00, guarantee 150.00, cost 120.00, mark-up 230.00, no batch.
class PrecosPecas : public TTributosTeste
{
protected:
  void SetUp() override
  {
    Executa({u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_CUSTO, "
             "PRECO_MARKUP, LOTE_ECONOMICO) values (1, 900, 100, null, 60, 0, 3)"_qs,
             u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_CUSTO, "
             "PRECO_MARKUP) values (1, 901, 200, 150, 120, 230)"_qs});
  }
};

} // namespace

TEST_F(PrecosPecas, PrecoPorValorizacao)
{
  struct TCaso
  {
    const char* pValorizacao;
    bool bMarkUp;
    int iItem;
    double dPreco;
  } casos[] = {
      {"G", false, 900, 0}, {"G", false, 901, 150}, {"M", true, 900, 60},  {"R", false, 901, 120},
      {"", true, 901, 230}, {"", true, 900, 100},   {"", false, 901, 200}, {"P", false, 900, 100},
      {"", false, 999, 0},  {"G", false, 999, 0},
  };
  for (const TCaso& c : casos)
    EXPECT_CENTS(Funcoes().RetornaPrecoPublico(QLatin1String(c.pValorizacao), c.bMarkUp, c.iItem), c.dPreco)
        << c.pValorizacao << " " << c.iItem;
  // The dealership reads its public prices from price table 7: 901 costs 210.00 there; 900 has
  // no price in it and keeps its own.
  Executa({u"insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL) values (1, 1, 7)"_qs,
           u"insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 7, 901, 210)"_qs});
  EXPECT_CENTS(Funcoes().RetornaPrecoPublico(QString(), false, 901), 210);
  EXPECT_CENTS(Funcoes().RetornaPrecoPublico(QString(), false, 900), 100);
}

TEST_F(PrecosPecas, MarkUpELoteEconomico)
{
  Executa({u"insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP) values (1, 1, 'S')"_qs,
           u"insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP) values (1, 2, 'N')"_qs,
           u"insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_1, DESCONTO_2, DESCONTO_3, DESCONTO_4, "
           "DESCONTO_5) values (1, 3, 1.5, 2.5, 3.5, 4.5, 5.5)"_qs});
  EXPECT_TRUE(Funcoes().UsaPrecoMarkUp(1, 1));
  EXPECT_FALSE(Funcoes().UsaPrecoMarkUp(1, 2));
  EXPECT_FALSE(Funcoes().UsaPrecoMarkUp(1, 3));
  for (int i = 1; i <= 5; ++i)
    EXPECT_CENTS(Funcoes().DescontoLoteEconomico(900, i), i + 0.5);
  EXPECT_CENTS(Funcoes().DescontoLoteEconomico(900, 6), 0);
  EXPECT_CENTS(Funcoes().DescontoLoteEconomico(900, 0), 0);
  EXPECT_CENTS(Funcoes().DescontoLoteEconomico(901, 1), 0); // no batch
  EXPECT_CENTS(Funcoes().DescontoLoteEconomico(999, 1), 0);
}

TEST_F(PrecosPecas, HistoricoDePreco)
{
  const QLocale localAnterior;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  con.Apl().SetDataProcessamento(QDate(2024, 3, 15));
  EXPECT_TRUE(Funcoes().GravaPrecoHistorico(1, 900, 1234.56, false));
  // The same date again: one row with the last price.
  EXPECT_TRUE(Funcoes().GravaPrecoHistorico(1, 900, 1300.1, false));
  con.Apl().SetDataProcessamento(QDate(2024, 3, 16));
  EXPECT_TRUE(Funcoes().GravaPrecoHistorico(1, 900, 99.99, false));
  QLocale::setDefault(localAnterior);
  EXPECT_EQ(Valor(u"select count(*) from PEC_PRECO_HISTORICO"_qs).toInt(), 2);
  EXPECT_CENTS(Valor(u"select PRECO_PUBLICO from PEC_PRECO_HISTORICO where DTA_PRECO = '2024-03-15'"_qs).toDouble(),
               1300.10);
  EXPECT_CENTS(Valor(u"select PRECO_PUBLICO from PEC_PRECO_HISTORICO where DTA_PRECO = '2024-03-16'"_qs).toDouble(),
               99.99);
  EXPECT_TRUE(Mensagens().isEmpty());

  // A row the database refuses (here a check on the price): an error message, unless it is a
  // scheduled run.
  Executa({u"alter table PEC_PRECO_HISTORICO add constraint CK_PRECO_TESTE check (PRECO_PUBLICO >= 0)"_qs});
  EXPECT_FALSE(Funcoes().GravaPrecoHistorico(1, 901, -10, false));
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtError);
  EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.startsWith(u"Erro ao gravar o histórico de preço da peça.\n"_qs));
  Mensagens();
  EXPECT_FALSE(Funcoes().GravaPrecoHistorico(1, 901, -10, true));
  EXPECT_TRUE(Mensagens().isEmpty());
}
