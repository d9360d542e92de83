// SQL Server conversion: golden texts, every blank significant.
#include "db/ConverteSQL.h"
#include "db/SubstituiPreco.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Runs ConverteSQL on whole statements and compares each result, blank for blank, with a stored
// text. Four tables of TCaso feed one parameterised test, split by concern: dialect words and ON
// conditions, sub-selects inside aggregates, || concatenations, and quoted or commented text.
// Their rows share no state and are converted for SQLSERVER with dealership 5. The standalone
// tests that follow cover what a pair of fixed texts cannot show: a generated statement, the case
// of the database name, the other databases, and a second conversion of text already converted.
struct TCaso
{
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // characters that GoogleTest accepts there, such as letters and digits.
  const char* sNome;
  const char* sEntrada;
  // UTF-8 like the input, because the result is compared as the bytes that toStdString gives.
  const char* sEsperado;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TCaso.
// Without it a parameter would be printed as the raw bytes of three pointers.
void PrintTo(const TCaso& c, std::ostream* os) { *os << c.sNome; }

class ConverteSQLServer : public ::testing::TestWithParam<TCaso>
{};

// Runs once per row of each instantiated table; a failing row is named like
// Dialeto/ConverteSQLServer.ReproduzTextoEsperado/TiposEFuncoes.
TEST_P(ConverteSQLServer, ReproduzTextoEsperado)
{
  const TCaso& c = GetParam();
  // The std::string on the left makes this a comparison of contents, not of pointers.
  EXPECT_EQ(ConverteSQL(QString::fromUtf8(c.sEntrada), "SQLSERVER", 5, false).toStdString(), c.sEsperado);
}

// An ON condition gets parentheses only when something after it ends it, such as WHERE, a comma or
// LEFT JOIN; one that runs to the end of the text stays as it is. A plain JOIN does not start the
// wrapping: "ON B.K = A.K JOIN C ON C.K = B.K" is left alone, but with a WHERE behind it both
// conditions are wrapped, the first one up to JOIN. A WHERE inside a nested sub-select does not
// end the outer condition. Outer blanks are trimmed and \n becomes a blank, while \r stays.
const TCaso aDialeto[] = {
    {"TiposEFuncoes",
     "SELECT CURRENT_DATE D, CAST(A.X AS NUMBER(10,2)) V, SUBSTR(A.N,1,2) S, COALESCE(SUBSTR(A.N,1,2),'') S2 FROM TAB1 "
     "A",
     "SELECT CURRENT_TIMESTAMP D, CAST(A.X AS NUMERIC(10,2)) V, SUBSTRING( A.N,1,2) S, COALESCE(SUBSTRING(A.N,1,2),'') "
     "S2 FROM TAB1 A"},
    {"TiposComBrancos",
     "SELECT CAST(A.X AS DATE) D, CAST(A.Y AS number) N, SUBSTR A.N FROM TAB1 A WHERE A.D > CAST(A.E AS DATE )",
     "SELECT CAST(A.X AS DATETIME) D, CAST(A.Y AS NUMERIC) N, SUBSTRING  A.N FROM TAB1 A WHERE A.D > CAST(A.E AS "
     "DATETIME )"},
    {"UmBrancoAntesDoParentesesDoAgregado", "SELECT  SUM (A.X), SUM  (A.Y) FROM TAB1 A",
     "SELECT  SUM(A.X), SUM  (A.Y) FROM TAB1 A"},
    {"AgregadosAposVirgulaEMinusculas", "SELECT A.K,count (*),max (A.X) FROM TAB1 A GROUP BY A.K",
     "SELECT A.K,COUNT(*),MAX(A.X) FROM TAB1 A GROUP BY A.K"},
    {"CondicoesONEntreParenteses", "A INNER JOIN B ON B.K = A.K LEFT JOIN C ON C.K = B.K WHERE A.X = 1",
     "A INNER JOIN B ON (B.K = A.K) LEFT JOIN C ON (C.K = B.K) WHERE A.X = 1"},
    {"CondicaoONTerminaNaVirgula", "SELECT * FROM A LEFT JOIN B ON B.K = A.K, C WHERE C.K = A.K",
     "SELECT * FROM A LEFT JOIN B ON (B.K = A.K) , C WHERE C.K = A.K"},
    {"CondicaoONJaEntreParentesesFica",
     "SELECT * FROM A INNER JOIN B ON (B.K = A.K) INNER JOIN C ON C.K = B.K WHERE A.X = 1",
     "SELECT * FROM A INNER JOIN B ON (B.K = A.K) INNER JOIN C ON (C.K = B.K) WHERE A.X = 1"},
    {"UltimaCondicaoONFica", "SELECT A.X, SUM (A.Y) FROM TAB1 A INNER JOIN TAB2 B ON B.K = A.K",
     "SELECT A.X, SUM(A.Y) FROM TAB1 A INNER JOIN TAB2 B ON B.K = A.K"},
    {"JoinSimplesNaoTerminaCondicao", "SELECT * FROM A JOIN B ON B.K = A.K JOIN C ON C.K = B.K",
     "SELECT * FROM A JOIN B ON B.K = A.K JOIN C ON C.K = B.K"},
    {"JoinSimplesTerminaCondicaoQueSeraEnvolvida",
     "SELECT * FROM A JOIN B ON B.K = A.K JOIN C ON C.K = B.K WHERE A.X = 1",
     "SELECT * FROM A JOIN B ON (B.K = A.K) JOIN C ON (C.K = B.K) WHERE A.X = 1"},
    {"CondicaoDentroDeTabelaDerivada",
     "SELECT * FROM (SELECT X.K FROM X INNER JOIN Y ON Y.K = X.K) T LEFT JOIN Z ON Z.K = T.K WHERE T.K > 0",
     "SELECT * FROM (SELECT X.K FROM X INNER JOIN Y ON (Y.K = X.K) ) T LEFT JOIN Z ON (Z.K = T.K) WHERE T.K > 0"},
    {"SubSelectDentroDaCondicao",
     "SELECT * FROM A INNER JOIN B ON B.K = A.K AND B.X IN (SELECT C.X FROM C WHERE C.Y = 1) WHERE A.Z = 2",
     "SELECT * FROM A INNER JOIN B ON (B.K = A.K AND B.X IN (SELECT C.X FROM C WHERE C.Y = 1)) WHERE A.Z = 2"},
    {"VariasLinhas", "  SELECT A.X\nFROM TAB1 A\r\nWHERE A.Y = 1\n", "SELECT A.X FROM TAB1 A\r WHERE A.Y = 1"},
};
// The prefix must differ between instantiations of the same fixture, since it is what separates
// their test names.
INSTANTIATE_TEST_SUITE_P(Dialeto, ConverteSQLServer, ::testing::ValuesIn(aDialeto),
                         [](const auto& info) { return std::string(info.param.sNome); });

// SQL Server rejects an aggregate over a sub-select, so a correlated one moves to a derived table
// joined to the outer table, and T1.VALOR takes its place. In the first row B.E = A.E and B.K =
// A.K leave the WHERE to become the join condition, and B.TIPO = 'E' stays inside. An aggregating
// sub-select is grouped by its correlation columns, giving one row per key, and the left outer
// join keeps outer rows without a match. With two sub-selects the join of T2 is written before
// that of T1. A sub-select without correlation stays in place.
const TCaso aSubSelects[] = {
    {"CorrelacaoComJuncaoNaConsulta",
     "SELECT A.K, SUM((SELECT SUM(B.Q) FROM TAB2 B WHERE B.E = A.E AND B.K = A.K AND B.TIPO = 'E')) QTD FROM TAB1 A "
     "INNER JOIN TAB3 C ON C.G = A.G WHERE A.E = 1 GROUP BY A.K",
     "SELECT A.K, SUM((T1.VALOR)) QTD FROM TAB1 A  left outer join (select B.K, B.E, SUM(B.Q) VALOR  FROM TAB2 B WHERE "
     "    B.TIPO = 'E' Group by B.E, B.K) T1 on ( T1.E = A.E  and  T1.K = A.K )INNER JOIN TAB3 C ON (C.G = A.G) WHERE "
     "A.E = 1 GROUP BY A.K"},
    {"ColunaDePrecoDentroDoAgregado",
     "SELECT PIE.EMPRESA, SUM(PIE.PRECO_PUBLICO_ATUAL) TOTAL FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.EMPRESA = 1 GROUP BY "
     "PIE.EMPRESA",
     "SELECT PIE.EMPRESA, SUM( coalesce((T1.VALOR),PIE.PRECO_PUBLICO_ATUAL) ) TOTAL FROM PEC_ITEM_ESTOQUE PIE  left "
     "outer join (select ZZY.ITEM_ESTOQUE,  ZZY.EMPRESA, PRECO             VALOR from PEC_TABELA_PRECO_ITEM ZZY        "
     "         inner join PEC_PARAMETRO PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                    "
     "    and PPZ.REVENDA = 5                       and PPZ.PRECO_PUBLICO_ATUAL = ZZY.TABELA)) T1 on ( T1.EMPRESA      "
     "= PIE.EMPRESA  and  T1.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE)WHERE PIE.EMPRESA = 1 GROUP BY PIE.EMPRESA"},
    {"DuasTabelasDerivadas",
     "SELECT SUM((SELECT SUM(B.Q) FROM TAB2 B WHERE B.K = A.K)) Q1, MAX((SELECT MAX(C.D) FROM TAB3 C WHERE C.K = A.K)) "
     "D1 FROM TAB1 A WHERE A.E = 1",
     "SELECT SUM((T1.VALOR)) Q1, MAX((T2.VALOR)) D1 FROM TAB1 A  left outer join (select C.K,  MAX(C.D) VALOR  FROM "
     "TAB3 C  Group by C.K) T2 on ( T2.K = A.K) left outer join (select B.K,  SUM(B.Q) VALOR  FROM TAB2 B  Group by "
     "B.K) T1 on ( T1.K = A.K)WHERE A.E = 1"},
    {"CountSemAgregarNoSubSelect", "SELECT COUNT((SELECT B.X FROM TAB2 B WHERE B.K = A.K)) N FROM TAB1 A WHERE A.E = 1",
     "SELECT COUNT((T1.VALOR)) N FROM TAB1 A  left outer join (select B.K,  B.X  VALOR FROM TAB2 B) T1 on ( T1.K = "
     "A.K)WHERE A.E = 1"},
    {"TabelaExternaSeguidaDeVirgula",
     "SELECT MAX(A.D), SUM(COALESCE((SELECT MAX(B.V) FROM TAB2 B WHERE B.K = A.K AND B.E = 1), 0)) V FROM TAB1 A, TAB3 "
     "C WHERE C.K = A.K",
     "SELECT MAX(A.D), SUM(COALESCE((T1.VALOR), 0)) V FROM TAB1 A left outer join (select B.K, MAX(B.V) VALOR  FROM "
     "TAB2 B WHERE   B.E = 1 Group by B.K) T1 on ( T1.K = A.K ), TAB3 C WHERE C.K = A.K"},
    {"AgregadoSemSubSelectFica", "SELECT MAX(A.D), SUM(A.V) FROM TAB1 A WHERE A.K IN (SELECT B.K FROM TAB2 B)",
     "SELECT MAX(A.D), SUM(A.V) FROM TAB1 A WHERE A.K IN (SELECT B.K FROM TAB2 B)"},
    {"TabelaExternaNoFimDoTexto", "SELECT SUM((SELECT SUM(B.Q) FROM TAB2 B WHERE B.K = A.K)) Q FROM TAB1 A",
     "SELECT SUM((T1.VALOR)) Q FROM TAB1 A left outer join (select B.K,  SUM(B.Q) VALOR  FROM TAB2 B  Group by B.K) T1 "
     "on ( T1.K = A.K)"},
    {"TabelaExternaNoFimDaLinha",
     "SELECT SUM((SELECT SUM(B.Q) FROM TAB2 B WHERE B.K = A.K)) Q FROM TAB1 A\nWHERE A.E = 1",
     "SELECT SUM((T1.VALOR)) Q FROM TAB1 A  left outer join (select B.K,  SUM(B.Q) VALOR  FROM TAB2 B  Group by B.K) "
     "T1 on ( T1.K = A.K)WHERE A.E = 1"},
    {"SubSelectSemCorrelacaoFicaNoLugar", "SELECT SUM((SELECT MAX(B.Q) FROM TAB2 B WHERE B.E = 1)) Q FROM TAB1 A",
     "SELECT SUM((SELECT MAX(B.Q) FROM TAB2 B WHERE B.E = 1)) Q FROM TAB1 A"},
    {"TabelaSemApelidoNoSubSelect",
     "SELECT SUM((SELECT SUM(TAB2.Q) FROM TAB2 WHERE TAB2.K = A.K)) Q FROM TAB1 A WHERE A.E = 1",
     "SELECT SUM((T1.VALOR)) Q FROM TAB1 A  left outer join (select TAB2.K,  SUM(TAB2.Q) VALOR  FROM TAB2  Group by "
     "TAB2.K) T1 on ( T1.K = A.K)WHERE A.E = 1"},
    {"ApelidoQueTerminaComONomeExterno",
     "SELECT SUM((SELECT SUM(BA.Q) FROM TAB2 BA WHERE BA.K = A.K)) Q FROM TAB1 A WHERE A.E = 1",
     "SELECT SUM((T1.VALOR)) Q FROM TAB1 A  left outer join (select BA.K,  SUM(BA.Q) VALOR  FROM TAB2 BA  Group by "
     "BA.K) T1 on ( T1.K = A.K)WHERE A.E = 1"},
};
// The same array is read again by SegundaConversaoNaoMoveNadaDeNovo, so a row added here must also
// survive a second conversion.
INSTANTIATE_TEST_SUITE_P(SubSelects, ConverteSQLServer, ::testing::ValuesIn(aSubSelects),
                         [](const auto& info) { return std::string(info.param.sNome); });

// The + of SQL Server adds when an operand is numeric, hence the casts to varchar(1000). Operands
// that open with COALESCE or CAST pass without a cast, as does a literal between two others, while
// TRIM and SUBSTRING calls are cast. The blank after the last operand is lost, so "A.NOME ||
// B.NOME FROM" ends in "varchar(1000))FROM"; a last operand in parentheses keeps it and is written
// "cast ((A.Y) as".
const TCaso aConcatenacoes[] = {
    {"LiteralPassaPalavraPorPalavra", "SELECT A.K, A.NOME || ' - ' || A.COD NOME FROM TAB1 A WHERE A.D >= CURRENT_DATE",
     "SELECT A.K, cast(A.NOME as varchar(1000))+' - '+cast(A.COD as varchar(1000))NOME FROM TAB1 A WHERE A.D >= "
     "CURRENT_TIMESTAMP"},
    {"CoalesceEUltimoOperandoEntreParenteses", "SELECT COALESCE(A.X, 0) || (A.Y) NOME FROM TAB1 A",
     "SELECT COALESCE(A.X, 0)+cast ((A.Y) as varchar(1000)) NOME FROM TAB1 A"},
    {"DuasColunas", "SELECT A.NOME || B.NOME FROM TAB1 A, TAB2 B",
     "SELECT cast(A.NOME as varchar(1000))+cast(B.NOME as varchar(1000))FROM TAB1 A, TAB2 B"},
    {"CastPassaInteiro", "SELECT CAST(A.X AS VARCHAR(10)) || A.Y FROM TAB1 A",
     "SELECT CAST(A.X AS VARCHAR(10))+cast(A.Y as varchar(1000))FROM TAB1 A"},
    {"PalavraQueAbreOperandoEhConvertida", "SELECT A.X || A.Y + 1 || A.Z FROM TAB1 A",
     "SELECT cast(A.X as varchar(1000))+ cast(A.Y  as varchar(1000)) + cast(1 as varchar(1000))+cast(A.Z as "
     "varchar(1000))FROM TAB1 A"},
    {"UltimoOperandoSeguidoDeVirgula", "SELECT A.X || A.Y, A.Z FROM TAB1 A",
     "SELECT cast(A.X as varchar(1000))+cast(A.Y as varchar(1000)), A.Z FROM TAB1 A"},
    {"UltimoOperandoNoFimDoTexto", "SELECT A.X FROM TAB1 A WHERE A.N = A.X || A.Y",
     "SELECT A.X FROM TAB1 A WHERE A.N = cast(A.X as varchar(1000))+cast(A.Y as varchar(1000))"},
    {"ChamadasDeFuncao", "SELECT TRIM(A.X) || SUBSTR(A.N,1,2) S FROM TAB1 A",
     "SELECT cast(TRIM(A.X) as varchar(1000))+cast(SUBSTRING(A.N,1,2) as varchar(1000))S FROM TAB1 A"},
    {"OperandosDentroDeParenteses", "SELECT (A.X || A.Y) || A.Z S FROM TAB1 A",
     "SELECT (cast(A.X as varchar(1000))+cast(A.Y as varchar(1000)))+cast(A.Z as varchar(1000))S FROM TAB1 A"},
};
// A table's rows run only through a line like this one; an array without it compiles and tests
// nothing.
INSTANTIATE_TEST_SUITE_P(Concatenacoes, ConverteSQLServer, ::testing::ValuesIn(aConcatenacoes),
                         [](const auto& info) { return std::string(info.param.sNome); });

// Text inside quotes and comments is data or a note, never SQL to rewrite.
const TCaso aLiterais[] = {
    {"ConcatenacaoDentroDoLiteral", "SELECT A.X FROM TAB1 A WHERE A.N = 'A || B'",
     "SELECT A.X FROM TAB1 A WHERE A.N = 'A || B'"},
    {"PalavrasDentroDoLiteral",
     "SELECT ' DATE ', ' SUM (', 'x ON y LEFT z' FROM TAB1 A INNER JOIN B ON B.K = A.K WHERE A.X = 'CURRENT_DATE'",
     "SELECT ' DATE ', ' SUM (', 'x ON y LEFT z' FROM TAB1 A INNER JOIN B ON (B.K = A.K) WHERE A.X = 'CURRENT_DATE'"},
    {"AspaDobradaNoLiteral", "SELECT A.NOME || 'd''agua' FROM TAB1 A",
     "SELECT cast(A.NOME as varchar(1000))+cast('d''agua' as varchar(1000))FROM TAB1 A"},
    {"QuebraDeLinhaDentroDoLiteral", "SELECT 'a\nb' X\nFROM TAB1 A", "SELECT 'a\nb' X FROM TAB1 A"},
    {"ComentarioDeLinha", "SELECT A.X -- soma || DATE ON\nFROM TAB1 A", "SELECT A.X -- soma || DATE ON\nFROM TAB1 A"},
    {"ComentarioDeBloco", "SELECT /* SUM (x) || CURRENT_DATE */ A.X FROM TAB1 A",
     "SELECT /* SUM (x) || CURRENT_DATE */ A.X FROM TAB1 A"},
    {"NomeEntreAspasDuplas", "SELECT A.\"DATE \" FROM TAB1 A", "SELECT A.\"DATE \" FROM TAB1 A"},
    {"AcentosNoLiteral", "SELECT A.X || 'São José' FROM TAB1 A",
     "SELECT cast(A.X as varchar(1000))+cast('São José' as varchar(1000))FROM TAB1 A"},
};
// Two of these rows keep a line break that elsewhere turns into a blank: inside 'a\nb', where it
// is data, and after a -- comment, where joining the lines would pull FROM into the comment.
INSTANTIATE_TEST_SUITE_P(Literais, ConverteSQLServer, ::testing::ValuesIn(aLiterais),
                         [](const auto& info) { return std::string(info.param.sNome); });

TEST(ConverteSQL, SubSelectComMuitasTabelas)
{
  // The outer name is the one qualifier that none of the sub-select's tables carries, however
  // many tables it reads.
  QStringList lTabelas, lJuncoes;
  // Names run from B1 to B24, so some are the beginning of others (B2 and B24) and have to be
  // compared whole.
  for (int i = 1; i <= 24; ++i) {
    lTabelas << QString("TAB%1 B%1").arg(i);
    // The first table has no predecessor: 24 tables give 23 conditions, from "B2.K = B1.K" to
    // "B24.K = B23.K".
    if (i > 1)
      lJuncoes << QString("B%1.K = B%2.K").arg(i).arg(i - 1);
  }
  // Only B24.K = A.K refers to the outer table; the chained conditions stay among the sub-select's
  // own tables.
  const QString sSQL =
      QString("SELECT SUM((SELECT SUM(B1.Q) FROM %1 WHERE %2 AND B24.K = A.K)) Q FROM TAB0 A WHERE A.E = 1")
          .arg(lTabelas.join(", "), lJuncoes.join(" AND "));
  const QString sConvertido = ConverteSQL(sSQL, "SQLSERVER", 5, false);
  // Only the two ends are compared, as the long list of tables between them is of no interest
  // here; the full text is printed on failure.
  EXPECT_TRUE(sConvertido.startsWith("SELECT SUM((T1.VALOR)) Q FROM TAB0 A  left outer join (select B24.K,"))
      << sConvertido.toStdString();
  // Grouping and joining by B24.K alone shows that no chained condition was taken for a
  // correlation.
  EXPECT_TRUE(sConvertido.endsWith("Group by B24.K) T1 on ( T1.K = A.K)WHERE A.E = 1")) << sConvertido.toStdString();
  // One sub-select must give one derived table. The search cannot hit a table name by accident,
  // because TAB2 and TAB20 do not contain "T2".
  EXPECT_FALSE(sConvertido.contains("T2"));
}

TEST(ConverteSQL, TipoDoBancoEmMinusculasConverte)
{
  // The input ends in a blank that the expected text lacks, so the trimming is checked along with
  // the lower-case name.
  EXPECT_EQ(ConverteSQL("SELECT CURRENT_DATE FROM TAB1 ", "sqlserver", 1, false).toStdString(),
            "SELECT CURRENT_TIMESTAMP FROM TAB1");
}

TEST(ConverteSQL, OutrosBancosSoTrocamPrecos)
{
  // Holds what the SQL Server conversion would change: leading blanks, ||, SUBSTR and a final line
  // break. Equality therefore shows that none of those steps ran.
  const QString sSemPreco = "  SELECT A.X || A.Y, SUBSTR(A.N,1,2) FROM TAB1 A\n";
  const QString sComPreco = "SELECT PIE.PRECO_A_VISTA, PIE.QTDE FROM PEC_ITEM_ESTOQUE PIE";
  for (const char* sBanco : {"ORACLE", "INTERBASE", "DB2"}) {
    // Adds the database name to a failure message, which would otherwise not tell which pass of
    // the loop failed.
    SCOPED_TRACE(sBanco);
    EXPECT_EQ(ConverteSQL(sSemPreco, sBanco, 5, false).toStdString(), sSemPreco.toStdString());
    const QString sConvertido = ConverteSQL(sComPreco, sBanco, 5, false);
    // Compared with SubstituiPrecoItem itself, so a change in the wording of the price expression
    // needs no edit here.
    EXPECT_EQ(sConvertido.toStdString(), SubstituiPrecoItem(sComPreco, 5, false).toStdString());
    // Without this check the comparison above would also pass if both functions returned the text
    // unchanged.
    EXPECT_TRUE(sConvertido.contains("PEC_TABELA_PRECO_ITEM ZZY"));
  }
}

TEST(ConverteSQL, SegundaConversaoNaoMoveNadaDeNovo)
{
  // Texts converted at set-up are converted again before each open: only blanks may change.
  for (const TCaso& c : aSubSelects) {
    SCOPED_TRACE(c.sNome);
    // The first result serves as the expected text; whether it is correct is settled by the golden
    // texts of the same rows.
    const QString sUmaVez = ConverteSQL(c.sEntrada, "SQLSERVER", 5, false);
    // simplified() trims the ends and reduces each run of white space to one blank. A longer run
    // passes, but a blank added where there was none, a further derived table or a second cast
    // still fails.
    EXPECT_EQ(ConverteSQL(sUmaVez, "SQLSERVER", 5, false).simplified().toStdString(),
              sUmaVez.simplified().toStdString());
  }
}

} // namespace
