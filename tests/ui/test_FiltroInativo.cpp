/*
 * Checks the rewriting of SELECT statements that keeps inactive records out, comparing the exact
 * text and then running it to count the rows. The fixture creates tables with and without the
 * INATIVO_CONSULTAS column and sets the current menu through the global VariaveisComponentes. The
 * functions serve the search dialog and the lookup edits, told apart by TVarianteFiltroInativo,
 * and the tests pin down where the two differ.
 */
#include "tests/support/CapturaComandos.h"
#include "tests/ui/FixtureUI.h"

#include "db/SQLDataSet.h"
#include "ui/FiltroInativo.h"
#include "ui/VariaveisComponentes.h"

namespace {

struct FiltroInativo : BancoUI
{
  TVariaveisComponentes var;

  void SetUp() override
  {
    BancoUI::SetUp();
    // CLIENTE holds one row for each state of the flag: NULL and 'N' count as active, 'S' as
    // inactive. CIDADE lacks the column, so a filter on it would not run. Menu 5 has type 'M', the
    // maintenance one, and menu 6 type 'C'.
    banco.Executa(
        {"CREATE TABLE CLIENTE (COD INTEGER, NOME VARCHAR(40), TIPO INTEGER, GRUPO INTEGER, "
         "CIDADE INTEGER, INATIVO_CONSULTAS CHAR(1))",
         "CREATE TABLE GRUPO (COD INTEGER, NOME VARCHAR(20), INATIVO_CONSULTAS CHAR(1))",
         "CREATE TABLE CIDADE (COD INTEGER, UF CHAR(2))", "INSERT INTO CLIENTE VALUES (1, 'Ana', 1, 1, 1, NULL)",
         "INSERT INTO CLIENTE VALUES (2, 'Bia', 1, 2, 1, 'S')", "INSERT INTO CLIENTE VALUES (3, 'Caio', 2, 1, 1, 'N')",
         "INSERT INTO GRUPO VALUES (1, 'Varejo', NULL)", "INSERT INTO GRUPO VALUES (2, 'Atacado', 'S')",
         "INSERT INTO CIDADE VALUES (1, 'sp')", "INSERT INTO GER_MENU (MENU, TIPO_TELA) VALUES (5, 'M')",
         "INSERT INTO GER_MENU (MENU, TIPO_TELA) VALUES (6, 'C')"});
    var.MenuAtual = 5;
    var.BancoDadosPadrao = "INTERBASE";
    VariaveisComponentes = &var;
  }
  void TearDown() override { VariaveisComponentes = nullptr; }

  int Linhas(const QString& sComando)
  {
    TSQLDataSet sds;
    sds.SetSQLConnection(&con);
    sds.SetCommandText(sComando);
    sds.Open();
    int n = 0;
    for (; !sds.Eof(); sds.Next())
      ++n;
    return n;
  }
};

TEST_F(FiltroInativo, RewritesAndTheResultRunsOnFirebird)
{
  struct Caso
  {
    const char* sComando;
    const char* sEsperado;
    int iLinhas;
  };
  // Row counts follow from the data: tipo = 1 matches clients 1 and 2, and 2 is inactive, so 1 row
  // is left. Conditions joined by OR must be put in parentheses; without them the added AND would
  // bind only to tipo = 2 and client 2 would come back, giving 3 rows instead of 2. A table inside
  // a subquery of the select list gets no filter, and clause words inside a literal are not taken
  // for clauses.
  const Caso casos[] = {
      {"select c.cod, c.nome from CLIENTE c where c.tipo = 1 order by c.nome",
       "SELECT C.COD, C.NOME FROM CLIENTE C  WHERE C.TIPO = 1  AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ORDER "
       "BY C.NOME",
       1},
      {"select tipo, count(*) from CLIENTE group by tipo",
       "SELECT TIPO, COUNT(*) FROM CLIENTE  WHERE (coalesce(CLIENTE.INATIVO_CONSULTAS,'N') <> 'S') GROUP BY TIPO", 2},
      {"select * from CLIENTE", "SELECT * FROM CLIENTE WHERE (coalesce(CLIENTE.INATIVO_CONSULTAS,'N') <> 'S') ", 2},
      {"select * from CLIENTE c, GRUPO g where c.grupo = g.cod",
       "SELECT * FROM CLIENTE C, GRUPO G  WHERE C.GRUPO = G.COD AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S')  AND "
       "(coalesce(G.INATIVO_CONSULTAS,'N') <> 'S') ",
       2},
      {"select * from CIDADE d, GRUPO g",
       "SELECT * FROM CIDADE D, GRUPO G WHERE (coalesce(G.INATIVO_CONSULTAS,'N') <> 'S') ", 1},
      // No table has the column: upper case outside the literal, the blank at the cut doubled.
      {"select * from CIDADE d where d.uf = 'sp'", "SELECT * FROM CIDADE D  WHERE D.UF = 'sp'", 1},
      {"select * from CLIENTE c where c.nome <> 'where x order by'",
       "SELECT * FROM CLIENTE C  WHERE C.NOME <> 'where x order by' AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ",
       2},
      {"select c.cod from CLIENTE c join GRUPO g on g.cod = c.grupo left join CIDADE d on d.cod = c.cidade where "
       "c.tipo = 1",
       "SELECT C.COD FROM CLIENTE C JOIN GRUPO G ON G.COD = C.GRUPO LEFT JOIN CIDADE D ON D.COD = C.CIDADE  WHERE "
       "C.TIPO = 1 "
       "AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S')  AND (coalesce(G.INATIVO_CONSULTAS,'N') <> 'S') ",
       1},
      {"select * from CLIENTE c where c.tipo = 1 or c.tipo = 2",
       "SELECT * FROM CLIENTE C  WHERE (C.TIPO = 1 OR C.TIPO = 2) AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ", 2},
      {"select (select max(g.cod) from GRUPO g where g.cod > 0) m from CLIENTE c order by 1",
       "SELECT (SELECT MAX(G.COD) FROM GRUPO G WHERE G.COD > 0) M FROM CLIENTE C  WHERE "
       "(coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1",
       2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sComando);
    const QString sFiltrado = AplicaFiltroInativo(c.sComando, &con, QString(), TVarianteFiltroInativo::Dialogo);
    EXPECT_EQ(sFiltrado, QString::fromUtf8(c.sEsperado));
    EXPECT_EQ(Linhas(sFiltrado), c.iLinhas);
  }
}

TEST_F(FiltroInativo, LookupEditVariantJoinsWithItsOwnTextAndKnowsInterbase)
{
  // The variants differ in their blanks: here the second condition has a blank after its opening
  // parenthesis, where the dialog's has none. The comparison is exact, so these blanks count.
  EXPECT_EQ(AplicaFiltroInativo("select * from CLIENTE c, GRUPO g", &con, QString(), TVarianteFiltroInativo::EditSel),
            "SELECT * FROM CLIENTE C, GRUPO G WHERE (coalesce(C.INATIVO_CONSULTAS,'N') <> 'S')  AND ( "
            "coalesce(G.INATIVO_CONSULTAS,'N') <> 'S') ");
  // The dialog does not ask the catalogue for the kind "INTERBASE".
  EXPECT_EQ(AplicaFiltroInativo("select * from CLIENTE", &con, "INTERBASE", TVarianteFiltroInativo::Dialogo),
            "SELECT * FROM CLIENTE");
}

TEST_F(FiltroInativo, MaintenanceScreenTest)
{
  // The refusals that follow each have their own cause: the kind MOBILE, a menu of type 'C', and
  // menu 0, for which the fixture adds no row.
  EXPECT_TRUE(VerificaTelaManutencao(&con, QString(), TVarianteFiltroInativo::Dialogo));
  EXPECT_FALSE(VerificaTelaManutencao(&con, "MOBILE", TVarianteFiltroInativo::Dialogo));
  var.MenuAtual = 6;
  EXPECT_FALSE(VerificaTelaManutencao(&con, QString(), TVarianteFiltroInativo::Dialogo));
  var.MenuAtual = 0;
  EXPECT_FALSE(VerificaTelaManutencao(&con, QString(), TVarianteFiltroInativo::Dialogo));

  // The lookup edits keep the answer of the last menu number asked.
  var.MenuAtual = 5;
  EXPECT_TRUE(VerificaTelaManutencao(&con, QString(), TVarianteFiltroInativo::EditSel));
  EXPECT_EQ(var.UltimoMenuTestado, 5);
  // The type changes behind the kept answer: the lookup variant still says true for menu 5, while
  // the dialog's reads the new type and says false.
  banco.Executa({"UPDATE GER_MENU SET TIPO_TELA = 'C' WHERE MENU = 5"});
  EXPECT_TRUE(VerificaTelaManutencao(&con, QString(), TVarianteFiltroInativo::EditSel));
  EXPECT_FALSE(VerificaTelaManutencao(&con, QString(), TVarianteFiltroInativo::Dialogo));
}

// A plain TEST under another suite name, because GoogleTest does not allow TEST and TEST_F in one
// suite.
TEST(FiltroInativoCatalogo, QuestionsPerDatabaseKind)
{
  EXPECT_TRUE(ComandoColunaInativo("ORACLE", TVarianteFiltroInativo::Dialogo).contains("user_tab_columns"));
  EXPECT_TRUE(
      ComandoColunaInativo("DevartSQLServer", TVarianteFiltroInativo::Dialogo).contains("INFORMATION_SCHEMA.COLUMNS"));
  EXPECT_TRUE(ComandoColunaInativo("SQLSERVER", TVarianteFiltroInativo::EditSel).contains("table_schema = 'dbo'"));
  // An empty text means there is no question for that kind; INTERBASE has one only for the lookup
  // edits.
  EXPECT_TRUE(ComandoColunaInativo("DB2", TVarianteFiltroInativo::Dialogo).isEmpty());
  EXPECT_TRUE(ComandoColunaInativo("INTERBASE", TVarianteFiltroInativo::Dialogo).isEmpty());
  EXPECT_TRUE(ComandoColunaInativo("INTERBASE", TVarianteFiltroInativo::EditSel).contains("rdb$relation_fields"));
  // Oracle's and SQL Server's go to their dialect check.
  for (const char* sBanco : {"ORACLE", "SQLSERVER"})
    CapturaConsultaDoTipo(QLatin1String(sBanco),
                          ComandoColunaInativo(QLatin1String(sBanco), TVarianteFiltroInativo::Dialogo));
  // An entry is table;alias, the alias empty when there is none: C AS Z gives "C;Z" and B gives
  // "B;". The dialog goes on into the SELECT after UNION, the lookup edits stop before it.
  EXPECT_EQ(TabelasDoComando("SELECT * FROM A X, B, C AS Z UNION SELECT * FROM D", TVarianteFiltroInativo::Dialogo),
            QStringList({"A;X", "B;", "C;Z", "D;"}));
  EXPECT_EQ(TabelasDoComando("SELECT * FROM A X UNION SELECT * FROM D", TVarianteFiltroInativo::EditSel),
            QStringList({"A;X"}));
}

} // namespace
