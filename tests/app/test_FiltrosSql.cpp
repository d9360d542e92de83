// SQL literals and the filters built from lists of codes.
#include "app/Datas.h"
#include "app/FiltrosSql.h"

#include "tests/support/BancoTeste.h"
#include "tests/support/FusoDoProcesso.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <stdexcept>

namespace {

// Checks the functions that turn lists of codes, keys and dates into SQL conditions. Results are
// compared as exact text, so blanks and line breaks in the filters count. Text values are quoted
// with their apostrophes doubled, while input that does not fit the expected form throws
// std::invalid_argument. One test also runs a built filter in the database, to show that the
// quoting holds there.
TEST(FiltrosSql, QuotedStrDobraAsAspas)
{
  EXPECT_EQ(QuotedStr("abc"), "'abc'");
  EXPECT_EQ(QuotedStr("D'Ávila"), "'D''Ávila'");
  // The three leading quotes are the opening one and the doubled apostrophe, so the rest stays
  // inside the literal.
  EXPECT_EQ(QuotedStr("'; drop table x; --"), "'''; drop table x; --'");
  EXPECT_EQ(QuotedStr(""), "''");
}

TEST(FiltrosSql, MontaFiltroIn)
{
  struct TCaso
  {
    const char* sLista;
    // The most values one IN group takes; a longer list is split into groups joined by or.
    int iPorGrupo;
    bool bAspas;
    const char* sEsperado;
  };
  // A list of one value uses =, but a last group left with one value keeps in: 1,2,3 by 2 ends in
  // (3). An empty list gives no filter unquoted, yet compares with '' when quoted. Values that
  // come already quoted are not quoted twice.
  const TCaso casos[] = {
      {"5", 10, false, "(  (X = 5)  )"},
      {"1,2,3", 2, false, "( (X in (1, 2)) \nor (X in (3))  )"},
      {"1,2,3", 3, false, "(  (X in (1, 2, 3))  )"},
      {"1,2,3,4", 2, false, "( (X in (1, 2)) \nor (X in (3, 4))  )"},
      {"1,2", 0, false, "( (X in (1)) \nor (X in (2))  )"}, // a group size of 0 counts as 1
      {"", 5, false, ""},
      {"", 5, true, "(  (X = '')  )"},
      {"A, B", 5, true, "(  (X in ('A', 'B'))  )"},
      {"'A','B'", 5, true, "(  (X in ('A', 'B'))  )"},
      {"D'AVILA,X') or (1=1", 5, true, "(  (X in ('D''AVILA', 'X'') or (1=1'))  )"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(MontaFiltroIn("X", c.sLista, c.iPorGrupo, c.bAspas), c.sEsperado) << c.sLista;
  // Without quoting, an item goes into the SQL bare, so one that is not a number, or is blank, is
  // refused.
  EXPECT_THROW(MontaFiltroIn("X", "1,2) or (1=1", 5, false), std::invalid_argument);
  EXPECT_THROW(MontaFiltroIn("X", "1,,2", 5, false), std::invalid_argument);
}

TEST(FiltrosSql, MontaFiltroLista)
{
  EXPECT_EQ(MontaFiltroLista("X", "7", "not in", 5, false), "(  (X not in (7))  )");
  // Groups of not in are joined by and: with or, the value 1 would pass through the second group,
  // since it is not 3.
  EXPECT_EQ(MontaFiltroLista("X", "1,2,3", "not in", 2, false), "( (X not in (1, 2)) \nand (X not in (3))  )");
  EXPECT_EQ(MontaFiltroLista("X", "1,2,3", "in", 2, false), "( (X in (1, 2)) \nor (X in (3))  )");
  EXPECT_EQ(MontaFiltroLista("X", "a'b", "in", 2, true), "(  (X in ('a''b'))  )");
}

TEST(FiltrosSql, MontaFiltroChaves)
{
  // A dot separates the columns of a key and a comma separates the keys, so 1.2 becomes A = 1 and
  // B = 2.
  EXPECT_EQ(MontaFiltroChaves({"A", "B"}, "1.2,3.4"), "((A = 1 and B = 2 ) or ( A = 3 and B = 4))");
  // Blanks separate keys as commas do, and double quotes around a key are dropped.
  EXPECT_EQ(MontaFiltroChaves({"A", "B"}, " 1.2  \"3.4\" "), "((A = 1 and B = 2 ) or ( A = 3 and B = 4))");
  EXPECT_EQ(MontaFiltroChaves({"A"}, "9"), "((A = 9))");
  EXPECT_EQ(MontaFiltroChaves({"A", "B"}, ""), "(()");
  EXPECT_THROW(MontaFiltroChaves({"A", "B"}, "1.x'"), std::invalid_argument);
}

TEST(FiltrosSql, SQLEmpresaRevenda)
{
  // The last argument picks the form: 2 groups the second numbers under each first one, 1 filters
  // by the first column alone and keeps repeats, 0 writes one condition per pair.
  EXPECT_EQ(SQLEmpresaRevenda("1.1,1.2,2.1", "E", "R", 2), "((E = 1 and R in (1,2)) or (E = 2 and R in (1)))");
  EXPECT_EQ(SQLEmpresaRevenda("1.1,1.2,2.1", "E", "R", 1), "E in (1,1,2)");
  EXPECT_EQ(SQLEmpresaRevenda("1.1,1.2", "E", "R", 0), "(E = 1 and R = 1) or (E = 1 and R = 2)");
  EXPECT_EQ(SQLEmpresaRevenda("1.3", "E", "R", 2), "(E = 1 and R = 3)");
  // A blank list still yields a condition, with 0 for both columns; a lone dot yields -1 for both.
  EXPECT_EQ(SQLEmpresaRevenda("  ", "E", "R", 2), "(E = 0 and R = 0)");
  EXPECT_EQ(SQLEmpresaRevenda(".", "E", "R", 0), "(E = -1 and R = -1)");
  EXPECT_EQ(SQLEmpresaRevenda("1.'A1'", "E", "R", 0), "(E = 1 and R = 'A1')");
  EXPECT_EQ(SQLEmpresaRevenda("1.x'y", "E", "R", 0), "(E = 1 and R = 'x''y')");
  EXPECT_THROW(SQLEmpresaRevenda("1.1 or 1=1", "E", "R", 0), std::invalid_argument);

  QStringList lPares;
  // All 1801 pairs share the first number, and a group holds 900: 900 + 900 + 1 makes three
  // groups, breaking before 901 and 1801.
  for (int i = 1; i <= 1801; ++i)
    lPares << QStringLiteral("1.%1").arg(i);
  const QString sFiltro = SQLEmpresaRevenda(lPares.join(','), "E", "R", 2);
  EXPECT_EQ(sFiltro.count("E = 1 and R in ("), 3);
  EXPECT_TRUE(sFiltro.contains("(1,2,") && sFiltro.contains(",900)) or (E = 1 and R in (901,"));
  EXPECT_TRUE(sFiltro.endsWith(",1800)) or (E = 1 and R in (1801)))"));
}

TEST(FiltrosSql, SQLChaveComposta)
{
  // N writes a column's value bare and S quotes it; B' therefore ends as 'B'''.
  EXPECT_EQ(SQLChaveComposta("1;A|2;B'", "E;C", ";", "|", "N;S"), "(E = 1 and C = 'A' or E = 2 and C = 'B''')");
  // An empty part in the middle of a record becomes -1, so the later values keep their columns.
  EXPECT_EQ(SQLChaveComposta("1;;3", "A;B;C", ";", "|", ""), "(A = 1 and B = -1 and C = 3)");
  // With no types given, two-column records sharing the first value are merged into one in, and
  // the trailing separator adds no record.
  EXPECT_EQ(SQLChaveComposta("1;2|1;3|2;4|", "E;R", ";", "|", ""), "(E = 1 and R in (2,3) or E = 2 and R in (4))");
  EXPECT_EQ(SQLChaveComposta("1;ab|1;cd", "E;\"C\"", ";", "|", ""), "(E = 1 and C in ('ab','cd'))");
  EXPECT_EQ(SQLChaveComposta("1;'x'", "E;C", ";", "|", ""), "(E = 1 and C in ('x'))");
  EXPECT_THROW(SQLChaveComposta("1;2 or 1=1", "E;R", ";", "|", ""), std::invalid_argument);

  QStringList lRegistros;
  // A group here holds 951 values, so 952 records leave the last one in a second group.
  for (int i = 1; i <= 952; ++i)
    lRegistros << QStringLiteral("7;%1").arg(i);
  const QString sFiltro = SQLChaveComposta(lRegistros.join('|'), "E;R", ";", "|", "");
  EXPECT_EQ(sFiltro.count("E = 7 and R in ("), 2);
  EXPECT_TRUE(sFiltro.endsWith(",951) or E = 7 and R in (952))"));
}

TEST(FiltrosSql, ValorComAspaNaoSaiDoLiteralNoBanco)
{
  TBancoTeste banco;
  QSqlQuery q(banco.Conexao());
  // Were the second value to leave its literal, its '1'='1' would hold for both rows and the count
  // would be 2, not 1.
  const QString sFiltro = MontaFiltroIn("NOME", "D'AVILA,X') or ('1'='1", 10, true);
  ASSERT_TRUE(q.exec("select count(*) from (select cast('D''AVILA' as varchar(20)) as NOME from rdb$database "
                     "union all select 'OUTRO' from rdb$database) where " +
                     sFiltro));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST(FiltrosSql, ListasELiteraisDeChamadores)
{
  EXPECT_EQ(ListaNumerosSQL(" 1, 2 ,3"), "1,2,3");
  EXPECT_EQ(ListaNumerosSQL("  "), "");
  // The comma inside 'x,y' does not split it, and a bare number may stand among the literals.
  EXPECT_EQ(ListaLiteraisSQL("'A', 'O''B' ,7, 'x,y'"), "'A','O''B',7,'x,y'");
  EXPECT_EQ(ListaLiteraisSQL(""), "");
  for (const char* sLista : {"1) or (1=1", "'A') or ('1'='1", "'A' 'B'", "'sem fim", "ABC", "1,"})
    EXPECT_THROW(ListaLiteraisSQL(sLista), std::invalid_argument) << sLista;
  for (const char* sLista : {"1 or 1=1", "1.5", "1,,2", "'1'"})
    EXPECT_THROW(ListaNumerosSQL(sLista), std::invalid_argument) << sLista;

  for (const char* sBanco : {"ORACLE", "SQLSERVER", "INTERBASE", "DB2"}) {
    // Whatever DataPSql writes for each database must be accepted by LiteralDataSQL, which trims
    // the leading blank.
    const QString sData = DataPSql(sBanco, QDate(2024, 2, 29));
    EXPECT_EQ(LiteralDataSQL(u" "_qs + sData), sData) << sBanco;
  }
  EXPECT_EQ(LiteralDataSQL(""), "");
  {
    // A date-time in the hour summer time skipped (15/10/2017 00:30 in America/Sao_Paulo) is a
    // date-time all the same.
    const TFusoDoProcesso fuso("America/Sao_Paulo");
    // Each form must come back unchanged; a check made through local time could shift or refuse
    // 00:30, which that day lacks.
    for (const char* sLiteral :
         {"TO_DATE('15/10/2017 00:30:00', 'DD/MM/YYYY HH24:MI:SS')", "CAST('2017-10-15 00:30:00' AS TIMESTAMP)",
          "TIMESTAMP('2017-10-15-00.30.00')", "CONVERT(DATETIME, '2017-10-15T00:30:00', 126)"})
      EXPECT_EQ(LiteralDataSQL(sLiteral), sLiteral);
  }
  // Refused are a day that does not exist, a condition after the literal, a bare string and a date
  // expression.
  for (const char* sLiteral :
       {"CAST('2024-02-30' AS DATE)", "CAST('2024-01-01' AS DATE) OR 1=1", "'2024-01-01'", "CURRENT_DATE"})
    EXPECT_THROW(LiteralDataSQL(sLiteral), std::invalid_argument) << sLiteral;
}

} // namespace
