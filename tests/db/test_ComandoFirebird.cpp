#include "db/ComandoFirebird.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/FusoDoProcesso.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QTime>

#include <gtest/gtest.h>

namespace {

struct ComandoFirebird : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;

  void SetUp() override
  {
    banco.Executa({u"create table ITEM (ID integer not null primary key, VALOR integer, NOME varchar(20))"_qs,
                   u"insert into ITEM values (1, 10, 'um')"_qs, u"insert into ITEM values (2, 20, 'dois')"_qs});
    Abre(con);
  }

  void Abre(TSQLConnection& c)
  {
    c.DriverName = u"Firebird"_qs;
    c.Params = {u"DataBase="_qs + banco.Arquivo(), u"User_Name=SYSDBA"_qs};
    c.Open();
  }

  // First column of the first row, read by another connection (what is committed).
  QVariant Committed(const QString& sSql)
  {
    QSqlQuery q(banco.Conexao());
    EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString();
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    banco.Conexao().commit();
    return v;
  }

  // First column of the first row of the statement run in the transaction.
  static QVariant Primeiro(TComandoFirebird& cmd, TTransacaoFirebird& tr, const std::vector<QVariant>& vValores)
  {
    cmd.Executa(tr, vValores);
    const QVariant v = cmd.Proxima() ? cmd.Valor(0) : QVariant();
    cmd.Fecha();
    return v;
  }
};

} // namespace

TEST_F(ComandoFirebird, PreparadoUmaVezRodaEmCadaTransacao)
{
  EXPECT_TRUE(ConexaoFirebird(con));
  TComandoFirebird leitura(u"select VALOR from ITEM where ID = ?"_qs);
  TComandoFirebird gravacao(u"update ITEM set VALOR = ? where ID = ?"_qs);
  int iAnterior = 10;
  for (const int iValor : {11, 12, 13}) {
    SCOPED_TRACE(iValor);
    TTransacaoFirebird tr(con);
    tr.Inicia();
    EXPECT_EQ(Primeiro(leitura, tr, {1}).toInt(), iAnterior);
    gravacao.Executa(tr, {iValor, 1});
    EXPECT_EQ(gravacao.LinhasAfetadas(), 1);
    // The transaction sees its own write; nobody else does before the commit.
    EXPECT_EQ(Primeiro(leitura, tr, {1}).toInt(), iValor);
    EXPECT_EQ(Committed(u"select VALOR from ITEM where ID = 1"_qs).toInt(), iAnterior);
    tr.Comita();
    EXPECT_FALSE(tr.Ativa());
    EXPECT_EQ(Committed(u"select VALOR from ITEM where ID = 1"_qs).toInt(), iValor);
    // Still prepared once the transaction is over.
    EXPECT_TRUE(leitura.Preparado());
    EXPECT_TRUE(gravacao.Preparado());
    iAnterior = iValor;
  }

  // A rollback loses the write; the statements serve the next transaction.
  TTransacaoFirebird tr(con);
  tr.Inicia();
  gravacao.Executa(tr, {99, 1});
  tr.Desfaz();
  tr.Inicia();
  EXPECT_EQ(Primeiro(leitura, tr, {1}).toInt(), 13);
  tr.Comita();

  // A transaction left open is rolled back when it goes.
  {
    TTransacaoFirebird esquecida(con);
    esquecida.Inicia();
    gravacao.Executa(esquecida, {77, 2});
  }
  EXPECT_EQ(Committed(u"select VALOR from ITEM where ID = 2"_qs).toInt(), 20);
}

TEST_F(ComandoFirebird, ValoresNosTiposDasColunas)
{
  banco.Executa({u"create table VALORES (ID integer not null primary key, PEQUENO smallint, GRANDE bigint,"
                 " DINHEIRO numeric(15,2), TAXA numeric(9,4), REAL_ double precision, TEXTO varchar(20),"
                 " FIXO char(5), DIA date, MOMENTO timestamp, HORA time)"_qs});
  TComandoFirebird inclusao(u"insert into VALORES values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
  TComandoFirebird leitura(u"select PEQUENO, GRANDE, DINHEIRO, TAXA, REAL_, TEXTO, FIXO, DIA, MOMENTO, HORA"
                           " from VALORES where ID = ?"_qs);
  const QDateTime dtMomento(QDate(2026, 11, 4), QTime(9, 6, 43, 120));
  TTransacaoFirebird tr(con);
  tr.Inicia();
  inclusao.Executa(tr, {1, 7, qint64(9000000000), 467.99, 12.5, 0.1, u"Ação e coração"_qs, u"AB"_qs, QDate(2018, 8, 17),
                        dtMomento, QTime(23, 59, 58)});
  EXPECT_EQ(inclusao.LinhasAfetadas(), 1);
  // Nulls of every type; decimals scaled to the column's places, halves away from zero.
  inclusao.Executa(tr, {2, QVariant(), QVariant(), 0.125, -0.00005, QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant()});
  tr.Comita();

  tr.Inicia();
  leitura.Executa(tr, {1});
  ASSERT_TRUE(leitura.Proxima());
  EXPECT_EQ(leitura.Colunas(), 10);
  EXPECT_EQ(leitura.Valor(0), QVariant(7));
  EXPECT_EQ(leitura.Valor(1), QVariant(qlonglong(9000000000)));
  EXPECT_EQ(leitura.Valor(2), QVariant(467.99));
  EXPECT_EQ(leitura.Valor(3), QVariant(12.5));
  EXPECT_EQ(leitura.Valor(4), QVariant(0.1));
  EXPECT_EQ(leitura.Valor(5), QVariant(u"Ação e coração"_qs));
  EXPECT_EQ(leitura.Valor(6), QVariant(u"AB"_qs)); // fixed width, trailing blanks dropped
  EXPECT_EQ(leitura.Valor(7), QVariant(QDate(2018, 8, 17)));
  EXPECT_EQ(leitura.Valor(8), QVariant(dtMomento));
  EXPECT_EQ(leitura.Valor(9), QVariant(QTime(23, 59, 58)));
  EXPECT_FALSE(leitura.Proxima());

  leitura.Executa(tr, {2});
  ASSERT_TRUE(leitura.Proxima());
  EXPECT_EQ(leitura.Valor(2), QVariant(0.13));
  EXPECT_EQ(leitura.Valor(3), QVariant(-0.0001));
  for (const int i : {0, 1, 4, 5, 6, 7, 8, 9})
    EXPECT_TRUE(leitura.Valor(i).isNull()) << i;
  leitura.Fecha();
  tr.Comita();
  // What another connection reads is the same.
  EXPECT_EQ(Committed(u"select DINHEIRO from VALORES where ID = 1"_qs).toDouble(), 467.99);
  EXPECT_EQ(Committed(u"select TEXTO from VALORES where ID = 1"_qs).toString(), u"Ação e coração"_qs);
}

TEST_F(ComandoFirebird, TextoQueNaoEhNumeroNuncaViraZero)
{
  TComandoFirebird gravacao(u"update ITEM set VALOR = ? where ID = 1"_qs);
  TTransacaoFirebird tr(con);
  tr.Inicia();
  gravacao.Executa(tr, {u"5102"_qs});
  EXPECT_EQ(gravacao.LinhasAfetadas(), 1);
  for (const char* pTexto : {"51O2", "", "5.102,00", "99999999999"}) {
    SCOPED_TRACE(pTexto);
    EXPECT_THROW(gravacao.Executa(tr, {QString::fromUtf8(pTexto)}), EDatabaseError);
  }
  tr.Comita();
  EXPECT_EQ(Committed(u"select VALOR from ITEM where ID = 1"_qs).toInt(), 5102);
}

// Values that do not fit the marker's type reach the engine as they are, which refuses them or
// converts them by its own rules; the values that fit are bound in the marker's type.
TEST_F(ComandoFirebird, ValoresForaDoTipoDoMarcador)
{
  banco.Executa({u"create table FAIXAS (ID integer not null primary key, PEQUENO smallint, INTEIRO integer,"
                 " TAXA numeric(9,4), TEXTO varchar(5))"_qs,
                 u"insert into FAIXAS (ID) values (1)"_qs});
  TComandoFirebird gravacao(u"update FAIXAS set PEQUENO = ?, INTEIRO = ?, TAXA = ?, TEXTO = ? where ID = 1"_qs);
  TComandoFirebird leitura(u"select PEQUENO, INTEIRO, TAXA, TEXTO from FAIXAS where ID = 1"_qs);
  TTransacaoFirebird tr(con);
  tr.Inicia();
  const std::vector<std::vector<QVariant>> lRecusados{
      {40000, 1, 1, u"a"_qs},              // beyond a smallint
      {1, qint64(9000000000), 1, u"a"_qs}, // beyond an integer
      {1, 1, 1e12, u"a"_qs},               // beyond numeric(9,4)
      {1, 1, 1, u"abcdef"_qs},             // longer than the column
      {1, 1, 1, u"çççççç"_qs},             // six characters in twelve bytes
  };
  for (size_t i = 0; i < lRecusados.size(); ++i)
    EXPECT_THROW(gravacao.Executa(tr, lRecusados[i]), EDatabaseError) << i;

  gravacao.Executa(tr, {true, 2.5, 7, u"ççççç"_qs});
  EXPECT_EQ(gravacao.LinhasAfetadas(), 1);
  leitura.Executa(tr, {});
  ASSERT_TRUE(leitura.Proxima());
  EXPECT_EQ(leitura.Valor(0), QVariant(1));
  EXPECT_EQ(leitura.Valor(1), QVariant(3)); // the engine rounds the half away from zero
  EXPECT_EQ(leitura.Valor(2), QVariant(7.0));
  EXPECT_EQ(leitura.Valor(3), QVariant(u"ççççç"_qs));
  leitura.Fecha();

  gravacao.Executa(tr, {QVariant(), -2.5, u"1.25"_qs, QVariant()});
  leitura.Executa(tr, {});
  ASSERT_TRUE(leitura.Proxima());
  EXPECT_TRUE(leitura.Valor(0).isNull());
  EXPECT_EQ(leitura.Valor(1), QVariant(-3));
  EXPECT_EQ(leitura.Valor(2), QVariant(1.25));
  EXPECT_TRUE(leitura.Valor(3).isNull());
  leitura.Fecha();
  tr.Desfaz();
}

// A text for a blob column is written whole, however long, in the column's character set; a text
// longer than a marker of any other type takes is refused, never cut.
TEST_F(ComandoFirebird, TextoLongoEmBlobInteiroNoutroTipoRecusado)
{
  banco.Executa({u"create table NOTAS (ID integer not null primary key, TEXTO blob sub_type text,"
                 " LATINO blob sub_type text character set WIN1252, CURTO varchar(100))"_qs,
                 u"insert into NOTAS (ID) values (1)"_qs});
  QString sLongo;
  for (int i = 0; sLongo.size() < 70000; ++i)
    sLongo += QStringLiteral("Configuração %1 de São Paulo; ").arg(i);
  TComandoFirebird gravacao(u"update NOTAS set TEXTO = ?, LATINO = ? where ID = 1"_qs);
  TTransacaoFirebird tr(con);
  tr.Inicia();
  gravacao.Executa(tr, {sLongo, sLongo});
  EXPECT_EQ(gravacao.LinhasAfetadas(), 1);
  TComandoFirebird curto(u"update NOTAS set CURTO = ? where ID = 1"_qs);
  EXPECT_THROW(curto.Executa(tr, {sLongo}), EDatabaseError);
  tr.Comita();

  EXPECT_EQ(Committed(u"select TEXTO from NOTAS where ID = 1"_qs).toString(), sLongo);
  EXPECT_EQ(Committed(u"select LATINO from NOTAS where ID = 1"_qs).toString(), sLongo);
  EXPECT_TRUE(Committed(u"select CURTO from NOTAS where ID = 1"_qs).isNull());

  // Read back whole by a statement of its own, in either character set; a null blob is null.
  banco.Executa({u"insert into NOTAS (ID) values (2)"_qs});
  TComandoFirebird leitura(u"select ID, TEXTO, LATINO from NOTAS where ID in (?, ?) order by ID"_qs);
  tr.Inicia();
  leitura.Executa(tr, {1, 2});
  ASSERT_TRUE(leitura.Proxima());
  EXPECT_EQ(leitura.Valor(1).toString(), sLongo);
  EXPECT_EQ(leitura.Valor(2).toString(), sLongo);
  ASSERT_TRUE(leitura.Proxima());
  EXPECT_TRUE(leitura.Valor(1).isNull());
  EXPECT_TRUE(leitura.Valor(2).isNull());
  EXPECT_FALSE(leitura.Proxima());
  tr.Desfaz();
}

// A text blob answered by a statement of one row (RETURNING, a procedure) is read whole, as a
// fetched row's is, never read as "" (a null blob stays null).
TEST_F(ComandoFirebird, TextoEmBlobDeLinhaUnicaLido)
{
  banco.Executa({u"create table NOTAS (ID integer not null primary key, TEXTO blob sub_type text)"_qs,
                 u"insert into NOTAS (ID, TEXTO) values (1, 'antes')"_qs, u"insert into NOTAS (ID) values (2)"_qs,
                 u"create procedure TEXTO_DA_NOTA (ID integer) returns (TEXTO blob sub_type text) as "
                 "begin select TEXTO from NOTAS where ID = :ID into :TEXTO; suspend; end"_qs});
  const QString sLongo = QString(40000, u'ç') + u"fim"_qs;
  TTransacaoFirebird tr(con);
  tr.Inicia();
  TComandoFirebird atualiza(u"update NOTAS set TEXTO = ? where ID = 1 returning old.TEXTO, new.TEXTO"_qs);
  atualiza.Executa(tr, {sLongo});
  ASSERT_TRUE(atualiza.Proxima());
  EXPECT_EQ(atualiza.Valor(0).toString(), u"antes"_qs);
  EXPECT_EQ(atualiza.Valor(1).toString(), sLongo);
  atualiza.Fecha();
  TComandoFirebird procedimento(u"execute procedure TEXTO_DA_NOTA(?)"_qs);
  EXPECT_EQ(Primeiro(procedimento, tr, {1}).toString(), sLongo);
  const QVariant vNulo = Primeiro(procedimento, tr, {2});
  EXPECT_TRUE(vNulo.isNull());
  tr.Desfaz();
}

TEST_F(ComandoFirebird, ErrosDePreparoEDeExecucao)
{
  TTransacaoFirebird tr(con);
  tr.Inicia();
  TComandoFirebird ruim(u"select NADA from ITEM where ID = ?"_qs);
  try {
    ruim.Executa(tr, {1});
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Mensagem().contains(u"NADA"_qs)) << e.Mensagem().toStdString();
  }
  EXPECT_FALSE(ruim.Preparado());

  // An execution error leaves the statement prepared for the next run.
  TComandoFirebird inclusao(u"insert into ITEM (ID, VALOR) values (?, 5)"_qs);
  EXPECT_THROW(inclusao.Executa(tr, {1}), EDatabaseError);
  EXPECT_TRUE(inclusao.Preparado());
  inclusao.Executa(tr, {3});
  EXPECT_EQ(inclusao.LinhasAfetadas(), 1);
  // Values that do not match the markers.
  EXPECT_THROW(inclusao.Executa(tr, {}), EDatabaseError);

  TComandoFirebird todos(u"update ITEM set VALOR = VALOR + 1 where ID > ?"_qs);
  todos.Executa(tr, {0});
  EXPECT_EQ(todos.LinhasAfetadas(), 3);
  todos.Executa(tr, {100});
  EXPECT_EQ(todos.LinhasAfetadas(), 0);
  tr.Desfaz();

  // Without an open transaction nothing runs.
  EXPECT_THROW(todos.Executa(tr, {0}), EDatabaseError);
  EXPECT_THROW(tr.Comita(), EDatabaseError);
  EXPECT_THROW(tr.Desfaz(), EDatabaseError);
}

// Sao Paulo had no 00:30 on 4 November 2018 (summer time began at midnight): a timestamp of that
// hour is read with its date and time all the same, by a prepared statement and by a query, and
// written back unchanged.
TEST_F(ComandoFirebird, HoraQueOFusoPulaLidaEGravadaComoEsta)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  banco.Executa({u"create table MOMENTOS (ID integer not null primary key, MOMENTO timestamp)"_qs,
                 u"insert into MOMENTOS values (1, '2018-11-04 00:30:00')"_qs});
  TComandoFirebird leitura(u"select MOMENTO from MOMENTOS where ID = ?"_qs);
  TComandoFirebird inclusao(u"insert into MOMENTOS values (?, ?)"_qs);
  TTransacaoFirebird tr(con);
  tr.Inicia();
  const QDateTime dtLido = Primeiro(leitura, tr, {1}).toDateTime();
  ASSERT_TRUE(dtLido.isValid());
  EXPECT_EQ(dtLido.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dtLido.time(), QTime(0, 30));
  inclusao.Executa(tr, {2, dtLido});
  tr.Comita();
  EXPECT_EQ(Committed(u"select cast(MOMENTO as varchar(30)) from MOMENTOS where ID = 2"_qs).toString(),
            u"2018-11-04 00:30:00.0000"_qs);

  TSQLDataSet sds;
  sds.SetSQLConnection(&con);
  sds.SetCommandText(u"select MOMENTO from MOMENTOS where ID = 1"_qs);
  sds.Open();
  const QDateTime dtConsulta = sds.Valor(0).toDateTime();
  ASSERT_TRUE(dtConsulta.isValid());
  EXPECT_EQ(dtConsulta.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dtConsulta.time(), QTime(0, 30));
}

TEST_F(ComandoFirebird, UmaTransacaoDeCadaVezNaConexao)
{
  TTransacaoFirebird tr(con);
  con.BeginTransaction();
  EXPECT_THROW(tr.Inicia(), EDatabaseError);
  EXPECT_FALSE(tr.Ativa());
  con.Rollback(0);
  tr.Inicia();
  EXPECT_THROW(tr.Inicia(), EDatabaseError);
  EXPECT_TRUE(tr.Ativa());
  tr.Comita();
}

TEST_F(ComandoFirebird, ConexaoReabertaPreparaDeNovo)
{
  const quint64 iAbertura = con.SerieAbertura();
  EXPECT_NE(iAbertura, 0u);
  TComandoFirebird leitura(u"select NOME from ITEM where ID = ?"_qs);
  {
    TTransacaoFirebird tr(con);
    tr.Inicia();
    EXPECT_EQ(Primeiro(leitura, tr, {2}).toString(), u"dois"_qs);
    tr.Comita();
  }
  con.Close();
  EXPECT_EQ(con.SerieAbertura(), 0u);
  EXPECT_FALSE(ConexaoFirebird(con));
  con.Open();
  EXPECT_NE(con.SerieAbertura(), iAbertura);
  TTransacaoFirebird tr(con);
  tr.Inicia();
  EXPECT_EQ(Primeiro(leitura, tr, {1}).toString(), u"um"_qs);
  tr.Comita();

  // A statement that outlives its connection goes quietly.
  auto pOutra = std::make_unique<TSQLConnection>();
  Abre(*pOutra);
  TComandoFirebird orfao(u"select VALOR from ITEM where ID = ?"_qs);
  {
    TTransacaoFirebird trOutra(*pOutra);
    trOutra.Inicia();
    EXPECT_EQ(Primeiro(orfao, trOutra, {1}).toInt(), 10);
    trOutra.Comita();
  }
  pOutra.reset();
  EXPECT_TRUE(orfao.Preparado());
  orfao.Libera();
  EXPECT_FALSE(orfao.Preparado());
}

// A query with a column of a type the class does not read has a plan, and never runs.
TEST_F(ComandoFirebird, PlanoDeConsultaComColunaQueNaoLe)
{
  banco.Executa(
      {u"create table DOC (ID integer not null constraint PK_DOC primary key, DADOS blob sub_type binary)"_qs});
  TTransacaoFirebird tr(con);
  tr.Inicia();
  TComandoFirebird cmd(u"select ID, DADOS from DOC where ID = ?"_qs);
  EXPECT_EQ(cmd.Plano(tr), u"PLAN (DOC INDEX (PK_DOC))"_qs);
  try {
    cmd.Executa(tr, {1});
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), u"A coluna DADOS é de um tipo que este comando não lê."_qs);
  }
  EXPECT_FALSE(cmd.Proxima());
  tr.Desfaz();
}
