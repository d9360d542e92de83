// Stock figures of a part through the general module (the parts library on a connection).
#include "GeralTeste.h"

#include "db/Conexao.h"

namespace {

class GeralPecas : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Banco().Executa({u"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_DISPONIVEL_BALCAO, "
                     "QTD_ORCADA_OFICINA) values (1, 1, 500, 7, 2)"_qs});
  }
};

} // namespace

TEST_F(GeralPecas, LeEMovimentaOSaldo)
{
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 500, u"DISPONIVEL"_qs, u"BALCAO"_qs, 0), 7);
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 500, u"ORCADA"_qs, u"OFICINA"_qs, 0), 2);
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 501, u"DISPONIVEL"_qs, u"BALCAO"_qs, 0), 0); // no row: 0
  // A movement in a transaction of its own: committed, the new figure answered.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 500, u"DISPONIVEL"_qs, u"BALCAO"_qs, 3), 10);
  EXPECT_EQ(Valor(u"select QTD_DISPONIVEL_BALCAO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"_qs).toDouble(), 10);
  // Inside the caller's transaction it goes back with it.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 500, u"DISPONIVEL"_qs, u"BALCAO"_qs, -4, false), 6);
  ASSERT_TRUE(con.Conexao().RollbackTransacao());
  EXPECT_EQ(Valor(u"select QTD_DISPONIVEL_BALCAO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"_qs).toDouble(), 10);
  // Failures answer -1: a part without a row, an unknown figure.
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 501, u"DISPONIVEL"_qs, u"BALCAO"_qs, 1), -1);
  EXPECT_DOUBLE_EQ(dm->MovimentaItem(1, 1, 500, u"CONTABIL"_qs, u"BALCAO"_qs, 0), -1);
}
