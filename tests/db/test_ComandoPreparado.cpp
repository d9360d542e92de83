/*
 * Runs kept prepared statements against a Firebird test database and checks when they are prepared
 * again, what they read and how their errors surface. The fixture creates table ITEM with the row
 * (1, 10) and opens con on that database before a test body starts. Reads go through Valor and
 * writes through Grava, both on con, so they share its current transaction; a write that must come
 * from outside uses a second connection opened by Abre. The serial tests cover the number a
 * connection changes at transaction boundaries, the others the statement's behaviour across those
 * boundaries.
 */
#include "db/ComandoPreparado.h"
#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ComandoPreparado : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;

  void SetUp() override
  {
    banco.Executa({u"create table ITEM (ID integer not null primary key, VALOR integer)"_qs,
                   u"insert into ITEM values (1, 10)"_qs});
    Abre(con);
  }

  void Abre(TSQLConnection& c)
  {
    c.DriverName = u"Firebird"_qs;
    c.Params = {u"DataBase="_qs + banco.Arquivo(), u"User_Name=SYSDBA"_qs};
    c.Open();
  }

  // Value of item 1 read through the kept statement.
  QVariant Valor(TComandoPreparado& cmd, int iId = 1)
  {
    // The value is copied before finish() drops the row and frees the cursor. With no row the
    // result is an invalid QVariant, whose toInt() is 0, so it cannot pass for one of the values
    // expected here.
    QSqlQuery& q = cmd.Executa(con, {iId});
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
  }

  void Grava(int iValor)
  {
    // A command of its own, so the kept statement under test is neither replaced nor run by the
    // write.
    TComandoPreparado cmd(u"update ITEM set VALOR = ? where ID = 1"_qs);
    cmd.Executa(con, {iValor});
  }
};

} // namespace

TEST_F(ComandoPreparado, SerieMudaACadaInicioFimDeTransacaoEReabertura)
{
  TSQLConnection outra;
  Abre(outra);
  std::set<quint64> lVistas{con.SerieTransacao(), outra.SerieTransacao()};
  // Inserting fails when the serial was seen before on either connection, so a step passes on a
  // new number, not merely on one that differs from the last.
  auto nova = [&](const char* pPasso) { EXPECT_TRUE(lVistas.insert(con.SerieTransacao()).second) << pPasso; };
  EXPECT_EQ(lVistas.size(), 2u);
  con.BeginTransaction();
  nova("begin");
  // Running a statement inside the transaction is not a boundary: the serial must stay put, or
  // kept statements would be prepared again for nothing.
  const quint64 iDentro = con.SerieTransacao();
  con.ExecuteDirect(u"update ITEM set VALOR = 11"_qs);
  EXPECT_EQ(con.SerieTransacao(), iDentro);
  con.Commit(0);
  nova("commit");
  con.BeginTransaction();
  nova("begin");
  con.Rollback(0);
  nova("rollback");
  // A refused begin or commit leaves the serial as it was.
  con.BeginTransaction();
  nova("begin");
  EXPECT_THROW(con.BeginTransaction(), EDatabaseError);
  EXPECT_THROW(con.Commit(99), EDatabaseError);
  EXPECT_EQ(lVistas.count(con.SerieTransacao()), 1u);
  con.Close();
  nova("close");
  con.Open();
  nova("open");
}

TEST_F(ComandoPreparado, PreparadoDeNovoSoQuandoATransacaoAcaba)
{
  TComandoPreparado cmd(u"select VALOR from ITEM where ID = ?"_qs);
  // Round one reads 10, writes 20 and reads 20 before and after the commit; round two starts from
  // that 20 and ends at 30.
  int iAnterior = 10;
  for (int iValor : {20, 30}) {
    SCOPED_TRACE(iValor);
    con.BeginTransaction();
    EXPECT_EQ(Valor(cmd).toInt(), iAnterior);
    Grava(iValor);
    // Same transaction: the kept statement sees the transaction's own write.
    EXPECT_EQ(Valor(cmd).toInt(), iValor);
    con.Commit(0);
    // After the commit, outside any transaction and in the next one, it runs without failing.
    EXPECT_EQ(Valor(cmd).toInt(), iValor);
    iAnterior = iValor;
  }
  con.BeginTransaction();
  Grava(99);
  EXPECT_EQ(Valor(cmd).toInt(), 99);
  // The write of 99 is undone, so the same statement must go back to the committed 30.
  con.Rollback(0);
  EXPECT_EQ(Valor(cmd).toInt(), 30);
  // A reopened connection has a new driver: the statement follows it.
  con.Close();
  con.Open();
  EXPECT_EQ(Valor(cmd).toInt(), 30);
}

TEST_F(ComandoPreparado, ErrosDoBancoSobemSemNovaTentativa)
{
  TComandoPreparado ruim(u"select NADA from ITEM where ID = ?"_qs);
  // Column NADA does not exist, so preparing fails and the command must not count as prepared.
  EXPECT_THROW(ruim.Executa(con, {1}), EDatabaseError);
  EXPECT_FALSE(ruim.Preparado());

  // An execution error raises at once; the statement stays prepared and serves the next call.
  TComandoPreparado inclusao(u"insert into ITEM (ID, VALOR) values (?, 5)"_qs);
  TComandoPreparado leitura(u"select VALOR from ITEM where ID = ?"_qs);
  con.BeginTransaction();
  // ID 1 is already taken by the fixture's row; ID 2 is free, so the same statement then succeeds
  // and stores 5.
  EXPECT_THROW(inclusao.Executa(con, {1}), EDatabaseError);
  EXPECT_TRUE(inclusao.Preparado());
  inclusao.Executa(con, {2});
  EXPECT_EQ(Valor(leitura, 2).toInt(), 5);
  con.Rollback(0);
}

TEST_F(ComandoPreparado, LinhasAfetadasETrocaDeComando)
{
  banco.Executa({u"insert into ITEM values (2, 10)"_qs});
  TComandoPreparado cmd;
  EXPECT_EQ(cmd.LinhasAfetadas(), 0);
  cmd.SetComando(u"update ITEM set VALOR = VALOR + 1 where VALOR = ?"_qs);
  con.BeginTransaction();
  // Both rows start at 10: the first run takes them to 11, the second to 12, and the third finds
  // no 10 left and reports 0.
  struct
  {
    int iValor, iLinhas;
  } casos[] = {{10, 2}, {11, 2}, {10, 0}};
  for (const auto& c : casos) {
    cmd.Executa(con, {c.iValor});
    EXPECT_EQ(cmd.LinhasAfetadas(), c.iLinhas) << c.iValor;
  }
  // Rows not read before the next run are dropped by it.
  TComandoPreparado leitura(u"select ID from ITEM where VALOR = ? order by ID"_qs);
  leitura.Executa(con, {12});
  QSqlQuery& q = leitura.Executa(con, {12});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  // Another statement replaces the prepared one.
  leitura.SetComando(u"select count(*) from ITEM where VALOR = ?"_qs);
  // SetComando alone drops the prepared state; the next Executa prepares the count, which finds
  // both rows at 12.
  EXPECT_FALSE(leitura.Preparado());
  QSqlQuery& qTotal = leitura.Executa(con, {12});
  ASSERT_TRUE(qTotal.next());
  EXPECT_EQ(qTotal.value(0).toInt(), 2);
  con.Rollback(0);
}

TEST_F(ComandoPreparado, ForaDeTransacaoCadaExecucaoVeOQueFoiGravado)
{
  TComandoPreparado cmd(u"select VALOR from ITEM where ID = ?"_qs);
  for (int iValor : {40, 50, 60}) {
    SCOPED_TRACE(iValor);
    // The other connection writes and closes before the read, while cmd lives through all three
    // rounds. A snapshot held from an earlier round would still show the older value.
    TSQLConnection outra;
    Abre(outra);
    outra.ExecuteDirect(u"update ITEM set VALOR = %1 where ID = 1"_qs.arg(iValor));
    outra.Close();
    EXPECT_EQ(Valor(cmd).toInt(), iValor);
  }
}
