// Price columns of PEC_ITEM_ESTOQUE read through the dealership's price table.
#include "db/ConverteSQL.h"
#include "db/SubstituiPreco.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Checks the rewriting of price columns in two layers. The first tests pin the text that
// MontaSubSelectPreco builds for one column: a lookup in the price table inside a coalesce that
// falls back on the item's own column. The cases for SubstituiPrecoItem build on that, as Expande
// fills the placeholders of their expected texts with MontaSubSelectPreco's output, so they check
// where and in which form a reference is replaced. The last test feeds a rewritten text back in
// and expects no change.
TEST(MontaSubSelectPreco, TextoExato)
{
  // The fallback applies when the lookup finds no row or a null PRECO. The column name after the
  // closing parenthesis is the output name, which lets the result set keep the name its readers
  // ask for.
  const std::string sEsperado =
      " coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join PEC_PARAMETRO PPZ "
      "on"
      "                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = 5"
      "                       and PPZ.PRECO_PUBLICO_ATUAL = ZZY.TABELA)           where ZZY.EMPRESA      = PIE.EMPRESA"
      "             and ZZY.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE),PIE.PRECO_PUBLICO_ATUAL) PRECO_PUBLICO_ATUAL";
  const QString s = MontaSubSelectPreco("PRECO_PUBLICO_ATUAL", "PIE", 5);
  EXPECT_EQ(s.toStdString(), sEsperado);
  // The dealership number starts at index 208. Neither the column nor the qualifier occurs before
  // it, so this position does not depend on them.
  EXPECT_TRUE(s.left(208).endsWith("PPZ.REVENDA = "));
}

TEST(MontaSubSelectPreco, SemQualificadorLeATabelaDoItem)
{
  // With an empty qualifier the table's full name is used. A bare EMPRESA or ITEM_ESTOQUE inside
  // the lookup would refer to ZZY's own columns and no longer tie the price to the item.
  const QString s = MontaSubSelectPreco("PRECO_A_VISTA", QString(), 12);
  EXPECT_TRUE(s.contains("PPZ.REVENDA = 12                       and PPZ.PRECO_A_VISTA = ZZY.TABELA)"));
  EXPECT_TRUE(s.contains("= PEC_ITEM_ESTOQUE.EMPRESA"));
  EXPECT_TRUE(s.endsWith("),PEC_ITEM_ESTOQUE.PRECO_A_VISTA) PRECO_A_VISTA"));
}

struct TCasoPreco
{
  const char* sNome;
  const char* sEntrada;
  // Allows rewriting a text with a colon outside quotes, such as :EMP. When false such a text is
  // left alone, but a colon inside a literal does not count, as LiteralFica shows.
  bool bParametros;
  // "<COLUNA|qualificador>" stands for the price expression of dealership 5, "<COLUNA|qualificador|->"
  // for the same expression without its output name.
  const char* sEsperado;
};

void PrintTo(const TCasoPreco& c, std::ostream* os) { *os << c.sNome; }

// Turns a model into the full expected text, using the same function that the rewriting is
// expected to match.
QString Expande(const char* sModelo)
{
  // The qualifier may be empty but its bar may not be missing, so the SQL operator <> in a model
  // is never taken for a placeholder.
  static const QRegularExpression re(QStringLiteral("<([A-Z_]+)\\|([A-Z_]*)(\\|-)?>"));
  QString sTexto = QString::fromUtf8(sModelo);
  // Matching restarts from the beginning after each replacement, since the offsets have moved. It
  // ends because the inserted expression contains no < that could form a new placeholder.
  for (auto m = re.match(sTexto); m.hasMatch(); m = re.match(sTexto)) {
    QString sExpressao = MontaSubSelectPreco(m.captured(1), m.captured(2), 5);
    // Group 3 has length 0 when "|-" is absent. Only the name is cut, 13 characters for
    // PRECO_A_VISTA, and the blank before it stays, so "<PRECO_A_VISTA|PIE|-> * 2" expands to two
    // blanks before the asterisk.
    if (m.capturedLength(3) > 0)
      sExpressao.chop(m.captured(1).size());
    sTexto.replace(m.capturedStart(), m.capturedLength(), sExpressao);
  }
  return sTexto;
}

class SubstituiPreco : public ::testing::TestWithParam<TCasoPreco>
{};

TEST_P(SubstituiPreco, ReescreveReferencias)
{
  const TCasoPreco& c = GetParam();
  // The dealership must be the same 5 that Expande uses.
  EXPECT_EQ(SubstituiPrecoItem(QString::fromUtf8(c.sEntrada), 5, c.bParametros).toStdString(),
            Expande(c.sEsperado).toStdString());
}

// A reference standing alone as a column keeps its output name; inside a larger expression, or
// before a name of its own, it loses it, because a name there would be invalid SQL. The expression
// starts with a blank: an unqualified column gives up the blanks before it, hence
// "ITEM_ESTOQUE,<", while a qualified one keeps them. PRECO_GARANTIA is rewritten only if a comma
// follows it somewhere in the text, and then its other uses are too.
const TCasoPreco aCasos[] = {
    {"ColunaQualificadaGuardaONome",
     "SELECT PIE.ITEM_ESTOQUE, PIE.PRECO_PUBLICO_ATUAL, PIE.QTDE FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.EMPRESA = 1",
     false,
     "SELECT PIE.ITEM_ESTOQUE, <PRECO_PUBLICO_ATUAL|PIE>, PIE.QTDE FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.EMPRESA = 1"},
    {"DoisPontosSemPermissaoFica", "SELECT ITEM_ESTOQUE, PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE WHERE EMPRESA = :EMP",
     false, "SELECT ITEM_ESTOQUE, PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE WHERE EMPRESA = :EMP"},
    {"DoisPontosComPermissao", "SELECT ITEM_ESTOQUE, PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE WHERE EMPRESA = :EMP", true,
     "SELECT ITEM_ESTOQUE,<PRECO_A_VISTA|> FROM PEC_ITEM_ESTOQUE WHERE EMPRESA = :EMP"},
    {"GarantiaSemVirgulaFica", "SELECT PIE.PRECO_GARANTIA * 2 FROM PEC_ITEM_ESTOQUE PIE", false,
     "SELECT PIE.PRECO_GARANTIA * 2 FROM PEC_ITEM_ESTOQUE PIE"},
    {"GarantiaComVirgula", "SELECT PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA * 2 FROM PEC_ITEM_ESTOQUE PIE", false,
     "SELECT <PRECO_GARANTIA|PIE>, <PRECO_GARANTIA|PIE|-> * 2 FROM PEC_ITEM_ESTOQUE PIE"},
    {"ExpressaoPerdeONome", "SELECT PIE.PRECO_A_VISTA * PIE.QTDE TOTAL FROM PEC_ITEM_ESTOQUE PIE", false,
     "SELECT <PRECO_A_VISTA|PIE|-> * PIE.QTDE TOTAL FROM PEC_ITEM_ESTOQUE PIE"},
    {"NomeDeSaidaIgualAColuna",
     "SELECT PIE.PRECO_PUBLICO_ATUAL PRECO_PUBLICO_ATUAL, PIE.QTDE FROM PEC_ITEM_ESTOQUE PIE", false,
     "SELECT <PRECO_PUBLICO_ATUAL|PIE|-> PRECO_PUBLICO_ATUAL, PIE.QTDE FROM PEC_ITEM_ESTOQUE PIE"},
    {"NomeDeSaidaDeOutraExpressaoFica", "SELECT COALESCE(PIE.X,0)PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE", false,
     "SELECT COALESCE(PIE.X,0) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE"},
    {"JaLeATabelaDePreco", "SELECT PIE.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE, PEC_TABELA_PRECO_ITEM ZZY WHERE 1 = 1",
     false, "SELECT PIE.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE, PEC_TABELA_PRECO_ITEM ZZY WHERE 1 = 1"},
    {"AgrupamentoFinalFica", "SELECT PIE.PRECO_A_VISTA, COUNT(*) FROM PEC_ITEM_ESTOQUE PIE GROUP BY PIE.PRECO_A_VISTA",
     false, "SELECT <PRECO_A_VISTA|PIE>, COUNT(*) FROM PEC_ITEM_ESTOQUE PIE GROUP BY PIE.PRECO_A_VISTA"},
    {"SemTabelaDeItensFicaComQuebras", "SELECT PRECO_A_VISTA\r\nFROM PEC_ITEM\n\rWHERE X = 1", false,
     "SELECT PRECO_A_VISTA\r\nFROM PEC_ITEM\n\rWHERE X = 1"},
    {"QuebrasViramBranco", "SELECT PIE.PRECO_A_VISTA\r\nFROM PEC_ITEM_ESTOQUE PIE\n\rWHERE PIE.K = 1", false,
     "SELECT <PRECO_A_VISTA|PIE> FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.K = 1"},
    {"BrancoDuploAntesDaColuna", "SELECT ITEM_ESTOQUE,  PRECO_ALTERNATIVO FROM PEC_ITEM_ESTOQUE", false,
     "SELECT ITEM_ESTOQUE,<PRECO_ALTERNATIVO|> FROM PEC_ITEM_ESTOQUE"},
    {"QualificadorLongoInteiro", "SELECT PEC_ITEM_ESTOQUE.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE", false,
     "SELECT <PRECO_A_VISTA|PEC_ITEM_ESTOQUE> FROM PEC_ITEM_ESTOQUE"},
    {"QualificadorAposOperador", "SELECT A.X+PIE.PRECO_A_VISTA V FROM PEC_ITEM_ESTOQUE PIE, TAB A", false,
     "SELECT A.X+<PRECO_A_VISTA|PIE|-> V FROM PEC_ITEM_ESTOQUE PIE, TAB A"},
    {"SoOMesmoQualificador",
     "SELECT PIE.PRECO_A_VISTA, XPIE.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE, PEC_ITEM_ESTOQUE XPIE", false,
     "SELECT <PRECO_A_VISTA|PIE>, XPIE.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE, PEC_ITEM_ESTOQUE XPIE"},
    {"LiteralFica", "SELECT PIE.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.OBS <> ' PIE.PRECO_A_VISTA: x'",
     false, "SELECT <PRECO_A_VISTA|PIE> FROM PEC_ITEM_ESTOQUE PIE WHERE PIE.OBS <> ' PIE.PRECO_A_VISTA: x'"},
    {"TabelaSoNoLiteral", "SELECT X FROM T WHERE Y = ' PEC_ITEM_ESTOQUE PRECO_A_VISTA '", false,
     "SELECT X FROM T WHERE Y = ' PEC_ITEM_ESTOQUE PRECO_A_VISTA '"},
};
// Some rows expect the input back untouched: the price table is already read, or PEC_ITEM_ESTOQUE
// is absent or appears only in a literal. Line breaks turn into blanks only when the item table is
// read.
INSTANTIATE_TEST_SUITE_P(Preco, SubstituiPreco, ::testing::ValuesIn(aCasos),
                         [](const auto& info) { return std::string(info.param.sNome); });

// Shares its suite name with the fixture above without a clash, since the instantiated suite is
// called Preco/SubstituiPreco.
TEST(SubstituiPreco, SaidaNaoEhReescritaDeNovo)
{
  const QString sUmaVez =
      SubstituiPrecoItem("SELECT PIE.PRECO_A_VISTA, PIE.PRECO_GARANTIA, PIE.QTDE FROM PEC_ITEM_ESTOQUE PIE", 5, false);
  // The output still contains PIE.PRECO_A_VISTA as the coalesce fallback; rewriting that again
  // would nest one lookup in another. The comparison is exact, blanks included.
  EXPECT_EQ(SubstituiPrecoItem(sUmaVez, 5, false).toStdString(), sUmaVez.toStdString());
}

} // namespace
