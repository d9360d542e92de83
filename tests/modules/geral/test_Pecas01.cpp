// Our parts companion library: stock figures moved and read, closing of a part.
#include "modules/geral/GeralBibliotecas.h"
#include "platform/Pecas01.h"

#include "app/Aplicacao.h"
#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

// Runs the parts library against a test database holding one stock row, part 500 of company 1 and
// dealership 1 with 10 available at the counter. Movements go through the connection the fixture
// opens, and the tests check the balance returned, whose transaction a movement joins, and what
// closing a part writes.
class Pecas01 : public ::testing::Test
{
protected:
  void SetUp() override
  {
    con.DriverName = QStringLiteral("Firebird");
    con.Params = {QStringLiteral("DataBase=") + banco.Arquivo(), QStringLiteral("User_Name=SYSDBA")};
    con.Open();
    // A fatal failure here ends SetUp and gtest skips the test's body, so no movement runs on an
    // uninitialised library.
    ASSERT_TRUE(pecas.DLL_InicializaPecas01(QString(), 0));
    pecas.DLL_AtualizaTAplicacaoPecas01(aplicacao, conexao, 0);
    banco.Executa({"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_DISPONIVEL_BALCAO) "
                   "values (1, 1, 500, 10)"});
  }
  // Returns the balance after the movement, or -1 when it is refused; a quantity of 0 only reads.
  double Move(const char* sCampo, const char* sOpcao, double dQuantidade, int iItem = 500, bool bTransacao = true)
  {
    return pecas.DLL_MovimentaItemCon(conexao, 1, 1, iItem, sCampo, sOpcao, dQuantidade, bTransacao, 0);
  }

  TBancoTeste banco;
  TSQLConnection con;
  TAplicacao app;
  // Built from app, as conexao is from con, so each must be declared after its source.
  TAplicacaoGeral01Adaptador aplicacao{app, nullptr};
  TConexaoGeral01Adaptador conexao{con};
  TPecas01 pecas;
};

TEST_F(Pecas01, SaldosLidosEMovimentados)
{
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", 0), 10);
  // 10 - 2.5 = 7.5, kept for later calls.
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", -2.5), 7.5);
  EXPECT_DOUBLE_EQ(Move("ORCADA", "OFICINA", 3), 3);
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "OFICINA", 0), 0);
  // Unknown figure or area, or a part without stock at the dealership.
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL; drop table X", "BALCAO", 1), -1);
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", 1, 999), -1);
  // Reading a part with no stock row gives 0, while moving it gives -1.
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", 0, 999), 0);
}

TEST_F(Pecas01, MovimentoSemTransacaoPropriaEntraNaDoChamador)
{
  // With bTransacao false and no transaction open, the movement is refused.
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", 1, 500, false), -1);
  con.BeginTransaction();
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", 1, 500, false), 11);
  con.Rollback(0);
  // The rollback takes the 11 back to 10, so the movement had not committed by itself.
  EXPECT_DOUBLE_EQ(Move("DISPONIVEL", "BALCAO", 0), 10);
}

TEST_F(Pecas01, EncerramentoDaPeca)
{
  const QDateTime dt(QDate(2024, 1, 2), QTime(8, 0));
  EXPECT_TRUE(pecas.DLL_LancaEncerramentoItem(1, 1, 500, dt, 0, true));
  EXPECT_FALSE(pecas.DLL_LancaEncerramentoItem(1, 1, 999, dt, 0, true));
  QSqlQuery q(banco.Conexao());
  ASSERT_TRUE(q.exec("select DTA_PRIMEIRA_MOVIMENTACAO, ENCERRADO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 500"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toDateTime(), dt);
  EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("S"));
}

} // namespace
