// Our general companion library on a real database: numbering (also between two connections at
// once), internal messages and the tax-code and CFOP rule.
#include "modules/geral/GeralBibliotecas.h"
#include "platform/Geral01.h"

#include "app/Aplicacao.h"
#include "db/MonitorSQL.h"
#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/Simultaneas.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Each call opens a separate connection to the same database file, which is what lets the
// concurrency tests below set two connections against each other.
void AbreConexao(TSQLConnection& con, const QString& sArquivo)
{
  con.DriverName = QStringLiteral("Firebird");
  con.Params = {QStringLiteral("DataBase=") + sArquivo, QStringLiteral("User_Name=SYSDBA")};
  con.Open();
}

// Gives each test a fresh database, a connection on it and a library session for company 1,
// dealership 2. The library sees the application and the connection through the two adapters,
// never directly.
class Geral01 : public ::testing::Test
{
protected:
  // The session must be started before it receives the application and the connection. An empty
  // database version is accepted by the library whatever its own version, so the start cannot fail
  // on compatibility here.
  void SetUp() override
  {
    AbreConexao(con, banco.Arquivo());
    app.SetBancoDados(QStringLiteral("INTERBASE"));
    app.SetEmpresa(1);
    app.SetRevenda(2);
    ASSERT_TRUE(geral.DLL_InicializaGeral01(QString(), 0));
    geral.DLL_AtualizaTAplicacaoGeral01(aplicacao, conexao, 0);
  }

  // Draws with no callback, so a failure shows only as -1 in the result. The company and
  // dealership are part of the counter's key.
  int Numero(const QString& sTabela, const QString& sCampo, int iIncremento = 1)
  {
    return geral.DLL_BuscaProximoNumero(1, 2, sTabela, sCampo, nullptr, iIncremento, QStringLiteral("INTERBASE"), 0, 0);
  }

  // The members are declared in order of dependence: the connection opens the database's file, and
  // the adapters are built from app and con. Destruction runs in reverse, so the library goes
  // first and the database last; keep this order when adding members.
  TBancoTeste banco;
  TSQLConnection con;
  TAplicacao app;
  // The library's clock stands still at this instant, so tests can compare stored times exactly
  // and make two records fall on the same moment. The lambda reads the field at each call, so a
  // test may also move it.
  QDateTime dtRelogio = QDateTime(QDate(2024, 3, 5), QTime(14, 25, 0));
  TAplicacaoGeral01Adaptador aplicacao{app, [this](bool, bool) { return dtRelogio; }};
  TConexaoGeral01Adaptador conexao{con};
  TGeral01 geral;
};

TEST_F(Geral01, NumeradorComecaEmUmEAvancaPeloIncremento)
{
  EXPECT_EQ(Numero("FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_1"), 1);
  EXPECT_EQ(Numero("FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_1"), 2);
  // The increment reserves a block and the call returns its first number: 3 stands for 3 to 7, so
  // the next draw gives 8.
  EXPECT_EQ(Numero("FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_1", 5), 3);
  EXPECT_EQ(Numero("FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_1"), 8);
  // Another column, table or dealership is another counter.
  EXPECT_EQ(Numero("FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_2"), 1);
  EXPECT_EQ(Numero("OFI_ORDEM_SERVICO", "NUMERO_NOTA_1"), 1);
  // Dealership 3 starts at 1 although dealership 2 would get 9 from the same table and column.
  EXPECT_EQ(geral.DLL_BuscaProximoNumero(1, 3, "FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_1", nullptr, 1, "INTERBASE", 0, 0),
            1);
  // The plain call begins and ends its own transaction, leaving none open on the caller's
  // connection.
  EXPECT_FALSE(con.InTransaction());
}

// A number drawn inside the caller's transaction belongs to it: 2 is drawn, the rollback undoes
// the counter's advance, and the next draw gives 2 again, leaving no gap.
TEST_F(Geral01, NumeroTiradoNaTransacaoDoChamadorVoltaComORollback)
{
  EXPECT_EQ(Numero("GER_TESTE", "N"), 1);
  con.BeginTransaction();
  // This variant neither commits nor rolls back, so the caller's transaction must still be open
  // afterwards.
  EXPECT_EQ(geral.DLL_BuscaProximoNumeroTran(conexao, 1, 2, "GER_TESTE", "N", 1, "INTERBASE", 0, 0), 2);
  EXPECT_TRUE(con.InTransaction());
  con.Rollback(0);
  EXPECT_EQ(Numero("GER_TESTE", "N"), 2);
}

// The two variants report failure differently: the plain one returns -1 and passes one message to
// the callback, while the one inside a transaction throws, so its caller can roll back.
TEST_F(Geral01, FalhaDaNumeracaoAvisaPeloCallback)
{
  QStringList lMensagens;
  // The message arrives as a single string: the dialog type, the separator #$# and then the text.
  // The text names the counter as table.column.
  const TCallbackGeral01 cb = [&](const QJsonValue& v) {
    lMensagens << v.toString();
    return QJsonValue(false);
  };
  // Closing the connection under a running session is what makes the draws below fail.
  con.Close();
  EXPECT_EQ(geral.DLL_BuscaProximoNumero(1, 2, "GER_TESTE", "N", cb, 1, "INTERBASE", 0, 0), -1);
  ASSERT_EQ(lMensagens.size(), 1);
  EXPECT_TRUE(lMensagens[0].startsWith("mtError#$#Não foi possível buscar o próximo número de [GER_TESTE.N]."));
  EXPECT_THROW(geral.DLL_BuscaProximoNumeroTran(conexao, 1, 2, "GER_TESTE", "N", 1, "INTERBASE", 0, 0), EGeral01);
}

// After the session ends, calls are refused in each one's own manner: reading the date throws,
// while the plain numbering turns the refusal into -1.
TEST_F(Geral01, SessaoNaoIniciadaRecusaAsChamadas)
{
  geral.DLL_FinalizaGeral01(0);
  EXPECT_THROW(geral.DLL_DataHoraBD(true, true, 0), EGeral01);
  EXPECT_EQ(geral.DLL_BuscaProximoNumero(1, 2, "GER_TESTE", "N", nullptr, 1, "INTERBASE", 0, 0), -1);
}

// One workstation: its own connection and library session on the test database.
struct TEstacao
{
  // Must run on the thread that will use the station, because a Qt SQL connection may only be used
  // from the thread that created it.
  explicit TEstacao(const QString& sArquivo)
  {
    AbreConexao(con, sArquivo);
    geral.DLL_InicializaGeral01(QString(), 0);
    geral.DLL_AtualizaTAplicacaoGeral01(aplicacao, conexao, 0);
  }
  int Numero(const char* sTabela, const char* sCampo)
  {
    return geral.DLL_BuscaProximoNumero(1, 1, sTabela, sCampo, nullptr, 1, "INTERBASE", 0, 0);
  }
  TSQLConnection con;
  TAplicacao app;
  // No clock is supplied, since the tests using a station only draw numbers.
  TAplicacaoGeral01Adaptador aplicacao{app, nullptr};
  TConexaoGeral01Adaptador conexao{con};
  TGeral01 geral;
};

// Two workstations drawing from one counter at the same time never get the same number.
TEST(Geral01Concorrencia, DuasConexoesNuncaTiramOMesmoNumero)
{
  TBancoTeste banco;
  constexpr int iPorConexao = 60;
  // Each side appends only to its own vector, so the threads need no lock; the vectors are read
  // once both sides have finished.
  std::vector<int> vNumeros[2];
  auto tira = [&](int iLado) {
    // Built inside the lambda so that each connection is created, used and closed on its own
    // thread.
    TEstacao estacao(banco.Arquivo());
    for (int i = 0; i < iPorConexao; ++i)
      vNumeros[iLado].push_back(estacao.Numero("FAT_MOVIMENTO_CAPA", "NUMERO_NOTA_9"));
  };
  EstacoesSimultaneas(2, tira);
  std::vector<int> vTodos = vNumeros[0];
  vTodos.insert(vTodos.end(), vNumeros[1].begin(), vNumeros[1].end());
  std::sort(vTodos.begin(), vTodos.end());
  // With 60 draws a side, the sorted numbers must be exactly 1 to 120. Comparing the whole
  // sequence catches a skipped number as well as a repeated one.
  std::vector<int> vEsperado(2 * iPorConexao);
  for (int i = 0; i < 2 * iPorConexao; ++i)
    vEsperado[size_t(i)] = i + 1;
  EXPECT_EQ(vTodos, vEsperado);
}

// While a workstation holds the counter inside its transaction, the other one waits for it:
// after a commit it takes the next number, after a rollback the same number.
TEST(Geral01Concorrencia, SegundaConexaoEsperaATransacaoDaPrimeira)
{
  for (const bool bComita : {true, false}) {
    // A new database for each round puts the counter back at the start, so the commit and rollback
    // rounds expect the same first numbers.
    TBancoTeste banco;
    TEstacao a(banco.Arquivo());
    ASSERT_EQ(a.Numero("T", "N"), 1);
    a.con.BeginTransaction();
    // Takes 2 and leaves the transaction open, which keeps the counter held until the commit or
    // rollback below.
    const int iA = a.geral.DLL_BuscaProximoNumeroTran(a.conexao, 1, 1, "T", "N", 1, "INTERBASE", 0, 0);
    int iB = 0;
    // Atomic because it is read while the other thread may still be writing it. iB can be a plain
    // int, as it is read only after the wait for the thread has succeeded.
    std::atomic<bool> bTerminou{false};
    std::unique_ptr<QThread> b(QThread::create([&] {
      TEstacao estacao(banco.Arquivo());
      iB = estacao.Numero("T", "N");
      bTerminou = true;
    }));
    b->start();
    // Waits until the database shows the second station's update as blocked. Without this step, an
    // unset bTerminou could merely mean that the thread had not reached the counter yet.
    EXPECT_TRUE(ComandoEmEspera(banco.Arquivo(), "update GER_NUMERADOR"));
    EXPECT_FALSE(bTerminou) << "the second connection must wait for the counter";
    bComita ? a.con.Commit(0) : a.con.Rollback(0);
    ASSERT_TRUE(b->wait(QDeadlineTimer(iEsperaTeste)));
    EXPECT_EQ(iA, 2);
    // After a commit, 2 is used up and the second station gets 3; after a rollback, 2 is free
    // again and goes to it.
    EXPECT_EQ(iB, bComita ? 3 : 2);
  }
}

// A blank database version fits any library. Otherwise the first two parts must be equal and the
// third is ignored: 2025.01.7 fits 2025.01.1, but 2025.02.1 does not. A version with fewer than
// two parts, or one that is not numeric, is refused.
TEST(Geral01Versao, VersaoDoBancoCompativel)
{
  struct TCaso
  {
    const char* sBanco;
    const char* sBiblioteca;
    bool bCompativel;
  } casos[] = {
      {"", "2025.01.1", true},          {"  ", "2025.01.1", true},         {"2025.01", "2025.01.1", true},
      {"2025.01.7", "2025.01.1", true}, {"2025.02.1", "2025.01.1", false}, {"2024.01.1", "2025.01.1", false},
      {"2025", "2025.01.1", false},     {"versão", "2025.01.1", false},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(VersaoBDCompativel(c.sBanco, c.sBiblioteca), c.bCompativel) << c.sBanco;
  // The library's version is set through the constructor. A mismatch makes the start return false
  // rather than throw, and the version can still be read afterwards.
  TGeral01 antiga(QStringLiteral("2024.03.2"));
  EXPECT_FALSE(antiga.DLL_InicializaGeral01(QStringLiteral("2025.01.1"), 0));
  EXPECT_EQ(antiga.DLL_VersaoGeral01(), QStringLiteral("2024.03.2"));
}

// With the clock standing still, both messages ask for the same time, sender and recipient. The
// second is stored one millisecond later instead of colliding with the first or replacing it.
TEST_F(Geral01, MensagensNoMesmoInstanteNaoSePerdem)
{
  // The subject is cut at 40 characters, which here falls just after the comma.
  geral.DLL_GravaMensagem(0, 7, QStringLiteral("Assunto com mais de quarenta caracteres, que é cortado"),
                          QStringLiteral("Texto"), 0);
  geral.DLL_GravaMensagem(0, 7, QStringLiteral("Outra"), QStringLiteral("Segunda"), 0);
  // Read through the test database's own connection rather than the library's, so the messages
  // must already be committed to be seen.
  QSqlQuery q(banco.Conexao());
  ASSERT_TRUE(q.exec("select ASSUNTO, MENSAGEM, SITUACAO, DTA_MENSAGEM from GER_MENSAGEM "
                     "where USUARIO_ORIGEM = 0 and USUARIO_DESTINO = 7 order by DTA_MENSAGEM"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("Assunto com mais de quarenta caracteres,"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("Texto"));
  EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("N"));
  EXPECT_EQ(q.value(3).toDateTime(), dtRelogio);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("Segunda"));
  EXPECT_EQ(q.value(3).toDateTime(), dtRelogio.addMSecs(1));
}

// Adds the reference rows for the tax-code and CFOP lookups. Customer 10 has state PR and category
// 3; customer 11 has neither, so it falls back to another state and category 0. Each reference row
// carries a different code, so a result tells which row was chosen.
class Geral01Tributacao : public Geral01
{
protected:
  void SetUp() override
  {
    Geral01::SetUp();
    // The SP row with category 0 is the one reached by customers without a state. The RS row with
    // category 3 is reached only when customer 10 is given RS as the out-of-town state.
    banco.Executa({
        "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 2, 'SP')",
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (10, 'PR', 3)",
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (11, '', null)",
        // NCM references: 8708 range decides code and CFOP; 8409 range has no code of its own.
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST, CODFISCAL_OPERACAO, COD_BENEF_FISCAL_RBC) "
        "values (1, 2, 87080000, 87089999, 'E21', 'PR', 3, 0, 60, 2403, 'PR810001')",
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST, CODFISCAL_OPERACAO) "
        "values (1, 2, 84090000, 84099999, 'E21', 'PR', 3, 0, null, null)",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO, COD_BENEF_FISCAL_RBC) values (1, 2, 'E21', 'PR', 3, 0, 10, 2102, null)",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO) values (1, 2, 'E21', 'SP', 0, 0, 20, 1102)",
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO) values (1, 2, 'E21', 'RS', 3, 0, 30, 2101)",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, "
        "BASE_COFINS) values (1, 500, 15, 25, 100, 90.5)",
    });
  }
};

// The lookup goes from the NCM range to the CFOP reference and then to the code given. NCM
// 87081000 lies within 87080000 to 87089999 and gives 60; 84091000 finds a row whose code is null,
// so the PR, category 3 reference gives 10. Customer 11 falls to SP, category 0, and gets 20.
TEST_F(Geral01Tributacao, CodigoDeTributacaoPelaReferencia)
{
  struct TCaso
  {
    const char* sCaso;
    const char* sTransacao;
    // Plays two parts: it is the origin code the rules must match (the rows hold 0), and the
    // answer when no rule fits. That is why 7 comes back as 7 although the NCM has a row.
    int iCodigo;
    int iCliente;
    const char* sNCM;
    int iEsperado;
    const char* sBeneficio;
  } casos[] = {
      {"NCM reference decides", "E21", 0, 10, "87081000", 60, "PR810001"},
      {"dots in the NCM", "E21", 0, 10, "8708.10.00", 60, "PR810001"},
      {"NCM row without code: CFOP reference", "E21", 0, 10, "84091000", 10, ""},
      {"NCM outside every range: CFOP reference", "E21", 0, 10, "40111000", 10, ""},
      {"no NCM: CFOP reference", "E21", 0, 10, "", 10, ""},
      {"customer without state: dealership's state, category 0", "E21", 0, 11, "87081000", 20, ""},
      {"unknown customer: dealership's state", "E21", 0, 99, "", 20, ""},
      {"no rule: the code given", "E99", 42, 10, "87081000", 42, ""},
      {"another origin code has no rule", "E21", 7, 10, "87081000", 7, ""},
  };
  // The same answers whether the connection keeps the lookups prepared (the database layer's)
  // or prepares them on every run (the plain connection view).
  struct TConexaoSemPreparo final : TConexaoGeral01
  {
    // Passes everything on to the fixture's connection, so both views share the same transactions
    // and differ only in how statements are prepared.
    explicit TConexaoSemPreparo(TSQLConnection& c) : con(c) {}
    QSqlDatabase Banco() const override { return con.Banco(); }
    bool EmTransacao() const override { return con.InTransaction(); }
    void IniciaTransacao() override { con.BeginTransaction(); }
    void ComitaTransacao() override { con.Commit(0); }
    void RollbackTransacao() override { con.Rollback(0); }
    TSQLConnection& con;
  } semPreparo(con);
  // The casts give both pointers the base type; a braced list of different pointer types has no
  // common type for the loop to deduce.
  for (TConexaoGeral01* pConexao :
       {static_cast<TConexaoGeral01*>(&conexao), static_cast<TConexaoGeral01*>(&semPreparo)}) {
    geral.DLL_AtualizaTAplicacaoGeral01(aplicacao, *pConexao, 0);
    for (const TCaso& c : casos) {
      const TCodTributacaoGeral01 r =
          geral.DLL_RetornaCodTributacao(1, 2, c.sTransacao, c.iCodigo, c.iCliente, c.sNCM, 0, 0);
      EXPECT_EQ(r.iCodTributacao, c.iEsperado) << c.sCaso;
      EXPECT_EQ(r.sCodBeneficioFiscal, QString::fromUtf8(c.sBeneficio)) << c.sCaso;
    }
    // A letter in the NCM is an error, unlike an empty NCM, which just skips that step. The check
    // after it shows that the throw leaves no transaction open either.
    EXPECT_THROW(geral.DLL_RetornaCodTributacao(1, 2, "E21", 0, 10, "87A8", 0, 0), EGeral01);
    EXPECT_FALSE(con.InTransaction());
  }
}

// Statements kept prepared between items never read an old snapshot: a rule changed by another
// workstation is seen by the next transaction, the caller's or the call's own.
TEST_F(Geral01Tributacao, RegraAlteradaValeNaProximaTransacao)
{
  // Opens no transaction itself, so the same call can be tried inside the caller's transaction and
  // on its own.
  auto codigo = [&] { return geral.DLL_RetornaCodTributacao(1, 2, "E21", 0, 10, "87081000", 0, 0).iCodTributacao; };
  con.BeginTransaction();
  EXPECT_EQ(codigo(), 60);
  con.Commit(0);
  // The change goes through the other connection, and after the commit, so only a new transaction
  // can see it.
  banco.Executa({"update FAT_REF_NCM_COD_TRIB set COD_TRIBUTACAO_DEST = 61 where COD_TRIBUTACAO_DEST = 60"});
  con.BeginTransaction();
  EXPECT_EQ(codigo(), 61);
  con.Commit(0);
  banco.Executa({"update FAT_REF_NCM_COD_TRIB set COD_TRIBUTACAO_DEST = 62 where COD_TRIBUTACAO_DEST = 61"});
  // No transaction is open here, so the call works in its own. The further change to 63 shows that
  // this one ended too: had it stayed open, the next call could still see 62.
  EXPECT_EQ(codigo(), 62);
  banco.Executa({"update FAT_REF_NCM_COD_TRIB set COD_TRIBUTACAO_DEST = 63 where COD_TRIBUTACAO_DEST = 62"});
  EXPECT_EQ(codigo(), 63);
  EXPECT_FALSE(con.InTransaction());
}

// The state is chosen in order: the out-of-town state, the customer's own, then the one given. So
// customer 10 of PR with RS out of town gets 2101, and customer 11 with SP gets 1102. With no
// matching row the result is -1, where the tax-code lookup would return the code given.
TEST_F(Geral01Tributacao, CFOPPelaReferencia)
{
  struct TCaso
  {
    const char* sCaso;
    const char* sUF;
    int iCliente;
    const char* sTipoItem;
    const char* sForaMunicipio;
    const char* sNCM;
    int iEsperado;
  } casos[] = {
      {"NCM reference", "SP", 10, "P", "", "87081000", 2403},
      {"service items skip the NCM", "SP", 10, "S", "", "87081000", 2102},
      {"NCM row without CFOP", "SP", 10, "P", "", "84091000", 2102},
      {"customer without state takes the state given", "SP", 11, "V", "", "", 1102},
      {"out-of-town state wins", "SP", 10, "V", "RS", "", 2101},
      {"no rule", "MG", 11, "P", "", "", -1},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(geral.DLL_RetornaCFO(1, 2, c.sUF, "E21", c.iCliente, 0, c.sTipoItem, c.sForaMunicipio, c.sNCM, 0, 0, 0),
              c.iEsperado)
        << c.sCaso;
}

// The second argument picks the entry or exit code column of the item, 15 or 25 here. An item that
// is missing, or whose text is not a number, gives zeros and no exception.
TEST_F(Geral01Tributacao, CodigoDaPecaEmEstoque)
{
  const TBasesPisCofinsGeral01 e = geral.DLL_PegaCodTributacaoPeca("500", "E", 0);
  EXPECT_EQ(e.iCodTributacao, 15);
  EXPECT_DOUBLE_EQ(e.dBasePis, 100);
  EXPECT_DOUBLE_EQ(e.dBaseCofins, 90.5);
  EXPECT_EQ(geral.DLL_PegaCodTributacaoPeca("500", "S", 0).iCodTributacao, 25);
  const TBasesPisCofinsGeral01 nenhum = geral.DLL_PegaCodTributacaoPeca("501", "E", 0);
  EXPECT_EQ(nenhum.iCodTributacao, 0);
  EXPECT_EQ(nenhum.dBasePis, 0);
  EXPECT_EQ(geral.DLL_PegaCodTributacaoPeca("ABC", "E", 0).iCodTributacao, 0);
}

// The codes differ in their fiscal operation, which decides where the value goes: 1 is taxed, 2
// exempt and 3 other. Code 20 is taxed with substitution and has no base percentage. The 18% rate
// comes from the CFOP row, not from the code.
class Geral01Ajuste : public Geral01
{
protected:
  void SetUp() override
  {
    Geral01::SetUp();
    banco.Executa({
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, SUBSTITUICAO) "
        "values (1, 10, '1', 60, 'N')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, SUBSTITUICAO) "
        "values (1, 20, '1', 'S')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 30, '3')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 40, '2')",
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values (1, 2, 5102, "
        "18)",
    });
  }
  // Everything but the code, the substitution flag, the direction and the PIS/COFINS switch is
  // fixed. An item value of 1000 makes the percentages easy to follow in the results.
  TGeral01::TImpostosAjuste Ajuste(int iCodigo, bool bST, const char* sES, const char* sPisCofins = "N")
  {
    TGeral01::TEntradaAjuste e;
    e.iCodTributacao = iCodigo;
    e.iCodFiscalOperacao = 5102;
    e.dMargemLucro = 50;
    e.dValorItem = 1000;
    e.bEstPecasST = bST;
    e.sEntradaSaida = sES;
    e.sCalculaPisCofins = sPisCofins;
    e.dPctPis = 1.65;
    e.dPctCofins = 7.6;
    e.dPercentCofins = 50;
    return geral.DLL_CalculaImpostoNFAjuste(e, 0);
  }
};

TEST_F(Geral01Ajuste, ImpostosDoAjustePelaOperacaoFiscal)
{
  // The code's base of 60% taxes 600 of the 1000, 18% of that is 108, and the remaining 400 is
  // exempt. PIS is 1.65% of the full 1000, or 16.5; COFINS is 7.6% of only 50% of it, or 38.
  const TGeral01::TImpostosAjuste tributado = Ajuste(10, false, "S", "S");
  EXPECT_DOUBLE_EQ(tributado.dBaseICMS, 600);
  EXPECT_DOUBLE_EQ(tributado.dAliqICMS, 18);
  EXPECT_DOUBLE_EQ(tributado.dValorICMS, 108);
  EXPECT_DOUBLE_EQ(tributado.dIsento, 400);
  EXPECT_DOUBLE_EQ(tributado.dBasePis, 1000);
  EXPECT_DOUBLE_EQ(tributado.dValorPis, 16.5);
  EXPECT_DOUBLE_EQ(tributado.dBaseCofins, 500);
  EXPECT_DOUBLE_EQ(tributado.dValorCofins, 38);
  EXPECT_DOUBLE_EQ(Ajuste(30, false, "S").dOutros, 1000);
  EXPECT_DOUBLE_EQ(Ajuste(40, false, "S").dIsento, 1000);
  EXPECT_DOUBLE_EQ(Ajuste(10, false, "S").dValorPis, 0);
  // Substitution on an entry: ST over the margin, the own ICMS moved to the other columns.
  const TGeral01::TImpostosAjuste st = Ajuste(20, true, "E");
  // The 50% margin raises the base to 1500, whose 18% is 270; less the own ICMS of 180, 90 is left
  // to withhold. The missing base percentage counts as the whole value.
  EXPECT_DOUBLE_EQ(st.dBaseICMSRet, 1500);
  EXPECT_DOUBLE_EQ(st.dValorICMSRet, 90);
  EXPECT_DOUBLE_EQ(st.dValorICMS, 0);
  EXPECT_DOUBLE_EQ(st.dBaseICMSOutros, 1000);
  EXPECT_DOUBLE_EQ(st.dValorICMSOutros, 180);
  // The code's substitution mark is not enough: without the caller's flag nothing is withheld.
  EXPECT_DOUBLE_EQ(Ajuste(20, false, "E").dValorICMSRet, 0);
}

// The group's discount is taken from the public price and rounded to cents: 99.99 less 35% is
// 64.9935, giving 64.99. An item without a group costs its full price, and an unknown item 0.
TEST_F(Geral01Ajuste, CustoDeReposicao)
{
  banco.Executa({
      "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO) values (1, 'A', 35)",
      "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_PUBLICO_ATUAL) values (1, 7, 'A', "
      "99.99)",
      "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL) values (1, 8, 50)",
  });
  EXPECT_DOUBLE_EQ(geral.DLL_CalculaCustoReposicao(1, 2, 7, 0), 64.99);
  EXPECT_DOUBLE_EQ(geral.DLL_CalculaCustoReposicao(1, 2, 8, 0), 50);
  EXPECT_DOUBLE_EQ(geral.DLL_CalculaCustoReposicao(1, 2, 9, 0), 0);
}

// Passing an earlier contact, 40, creates a new one and links the earlier one to it; passing 0
// only creates one. The new contacts get 1 and 2 although 40 exists, so the number is not the
// table's highest plus one.
TEST_F(Geral01Ajuste, ContatoDePosVenda)
{
  banco.Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 40, 10)"});
  geral.DLL_GravaContatoPosVenda(1, 2, 10, 40, 5, "REVISAO", "INTERBASE", "G", "N", "9BWZZZ", 0);
  geral.DLL_GravaContatoPosVenda(1, 2, 10, 0, 5, "REVISAO", "INTERBASE", "G", "N", "9BWZZZ", 0);
  QSqlQuery q(banco.Conexao());
  ASSERT_TRUE(q.exec("select CONTATO, CLIENTE, ORIGEM, SITUACAO, CHASSI, DTA_CONTATO from CAC_CONTATO "
                     "where CONTATO < 40 order by CONTATO"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("P"));
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("9BWZZZ"));
  EXPECT_EQ(q.value(5).toDateTime(), dtRelogio);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  // Read after both calls, so it also shows that the second, given no earlier contact, left the
  // link at 1.
  ASSERT_TRUE(q.exec("select CONTATO_POSVENDA from CAC_CONTATO where CONTATO = 40"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

} // namespace

// The library's statements reach the database layer's observer (the statement capture of the
// dialect check) as they are sent.
TEST_F(Geral01, ComandosDaBibliotecaChegamAoObservador)
{
  QStringList lVistos;
  // The observer is shared by the whole process and this one refers to a local list, so the
  // previous one must be put back before the test returns.
  auto fAnterior = TMonitorSQL::DefineObservador([&](const QString&, const QString& sComando) { lVistos << sComando; });
  const QSqlQuery q =
      ExecutaGeral01(con.Banco(), QStringLiteral("select EMPRESA from GER_EMPRESA where EMPRESA = ?"), {1});
  TMonitorSQL::DefineObservador(fAnterior);
  // The text is seen with its placeholder; the bound value 1 does not appear in it.
  EXPECT_EQ(lVistos, QStringList{QStringLiteral("select EMPRESA from GER_EMPRESA where EMPRESA = ?")});
}
