// Writes kept apart from a connection's transaction, on a real Firebird database: they stay
// after that transaction is rolled back, and a row it holds is refused at once, not waited for.

#include "app/DialetoBanco.h"
#include "db/EscritaApartada.h"
#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

struct EscritaApartada : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;
  const TDialetoBanco& firebird = TDialetoBanco::DoTipo(u"INTERBASE"_qs);

  void SetUp() override
  {
    banco.Executa({u"create table ITEM (ID integer not null primary key, VALOR integer)"_qs,
                   u"insert into ITEM values (1, 10)"_qs, u"insert into ITEM values (2, 20)"_qs});
    con.DriverName = u"Firebird"_qs;
    con.Params = {u"DataBase="_qs + banco.Arquivo(), u"User_Name=SYSDBA"_qs};
    con.Open();
  }
  // A statement in the connection's open transaction.
  void NaTransacao(const QString& sSql)
  {
    QSqlQuery q(con.Banco());
    ASSERT_TRUE(q.exec(sSql)) << sSql.toStdString();
  }
  // What another connection sees committed.
  QString Itens()
  {
    QSqlQuery q(banco.Conexao());
    EXPECT_TRUE(q.exec(u"select ID, VALOR from ITEM order by ID"_qs));
    QStringList l;
    while (q.next())
      l << q.value(0).toString() + u'=' + q.value(1).toString();
    q.finish();
    banco.Conexao().commit();
    return l.join(u' ');
  }
};

} // namespace

TEST_F(EscritaApartada, FicaDepoisDoRollbackDaConexao)
{
  con.BeginTransaction();
  NaTransacao(u"update ITEM set VALOR = 11 where ID = 1"_qs);
  NaTransacao(u"insert into ITEM values (3, 30)"_qs);
  {
    TEscritaApartada escrita(con, firebird);
    EXPECT_EQ(escrita.Executa(u"update ITEM set VALOR = ? where ID = ?"_qs, {21, 2}), 1);
    // It sees what is committed, not the connection's work in progress.
    EXPECT_EQ(escrita.PrimeiraLinha(u"select VALOR from ITEM where ID = ?"_qs, {1}).value().at(0).toInt(), 10);
    EXPECT_FALSE(escrita.PrimeiraLinha(u"select VALOR from ITEM where ID = ?"_qs, {3}).has_value());
    escrita.Comita();
  }
  con.Rollback(0);
  EXPECT_EQ(Itens(), u"1=10 2=21"_qs);

  // Not committed: nothing stays.
  {
    TEscritaApartada escrita(con, firebird);
    escrita.Executa(u"update ITEM set VALOR = 99 where ID = 2"_qs);
  }
  EXPECT_EQ(Itens(), u"1=10 2=21"_qs);
}

TEST_F(EscritaApartada, LinhaPresaNaTransacaoDaConexaoNaoEEsperada)
{
  con.BeginTransaction();
  NaTransacao(u"update ITEM set VALOR = 11 where ID = 1"_qs);
  TEscritaApartada escrita(con, firebird);
  try {
    escrita.Executa(u"update ITEM set VALOR = 12 where ID = 1"_qs);
    ADD_FAILURE() << "a held row was written";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(TEscritaApartada::Conflito(e.Mensagem())) << e.Mensagem().toStdString();
  }
  con.Commit(0);
  EXPECT_EQ(Itens(), u"1=11 2=20"_qs);
  EXPECT_FALSE(TEscritaApartada::Conflito(u"violation of FOREIGN KEY constraint"_qs));
}

// A row held by a query of the dialect (a scheduled run holding its schedule): another hold of it
// raises at once, and so does a write of it; the holder writes it, and readers go on.
TEST_F(EscritaApartada, LinhaRetidaAteOFimDaTransacao)
{
  const QString sRetem = firebird.ConsultaComBloqueio(u"ID"_qs, u"ITEM"_qs, u"ID = ?"_qs);
  TEscritaApartada primeira(con, firebird);
  ASSERT_TRUE(primeira.PrimeiraLinha(sRetem, {1}).has_value());
  for (const QString& sComando : {sRetem, u"update ITEM set VALOR = 12 where ID = ?"_qs}) {
    TEscritaApartada segunda(con, firebird);
    try {
      segunda.PrimeiraLinha(sComando, {1});
      ADD_FAILURE() << "a held row was taken: " << sComando.toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(TEscritaApartada::Conflito(e.Mensagem())) << e.Mensagem().toStdString();
    }
    // Another row is free.
    EXPECT_TRUE(segunda.PrimeiraLinha(sRetem, {2}).has_value());
  }
  EXPECT_EQ(primeira.Executa(u"update ITEM set VALOR = ? where ID = ?"_qs, {13, 1}), 1);
  EXPECT_EQ(Itens(), u"1=10 2=20"_qs);
  primeira.Comita();
  EXPECT_EQ(Itens(), u"1=13 2=20"_qs);
  // Free again once the holder ended.
  TEscritaApartada terceira(con, firebird);
  EXPECT_TRUE(terceira.PrimeiraLinha(sRetem, {1}).has_value());
}
