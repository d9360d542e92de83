#include "db/ParametrosNoTexto.h"
#include "db/SQLDataSet.h"

#include <gtest/gtest.h>

namespace {

struct TCasoTexto
{
  const char* sBanco;
  bool bSoComSubSelect;
  const char* sTexto;
  std::vector<std::pair<const char*, QVariant>> lParametros;
  const char* sEsperado;
  int iParametrosDepois;
  bool bApara = false;
};

} // namespace

TEST(ParametrosNoTexto, EscritaNoSQLServerEParametrosNosDemais)
{
  const TCasoTexto aCasos[] = {
      // On SQL Server the values go into the text behind their markers (the converter trims the
      // text it is given); no parameter is left.
      {"SQLSERVER",
       false,
       "select * from FOR_FORD_FACIL where EMPRESA = :Empresa and REVENDA = :Revenda order by CONTATO",
       {{"Empresa", 3}, {"Revenda", 7}},
       "select * from FOR_FORD_FACIL where EMPRESA = /*Empresa*/'3' and REVENDA = /*Revenda*/'7' order by CONTATO",
       0},
      // Referenced three times, written in capitals, closed by a parenthesis or a comma.
      {"SQLSERVER",
       false,
       "select A from T where (B = :Empresa) or C = :EMPRESA and D in (:Empresa, 1)",
       {{"Empresa", 5}},
       "select A from T where (B = /*Empresa*/'5') or C = /*Empresa*/'5' and D in (/*Empresa*/'5', 1)",
       0},
      // A list of transaction codes: every item written, a longer name never taken for a shorter
      // one, a line end closes a name too.
      {"SQLSERVER",
       false,
       "select A from T where TIPO_TRANSACAO in (:TRANSACAO1, :TRANSACAO2,:TRANSACAO10)\r\nand B = :B",
       {{"TRANSACAO1", "E01"}, {"TRANSACAO2", "E12"}, {"TRANSACAO10", "S05"}, {"B", 2}},
       "select A from T where TIPO_TRANSACAO in (/*TRANSACAO1*/'E01', /*TRANSACAO2*/'E12',/*TRANSACAO10*/'S05')\r"
       " and B = /*B*/'2'",
       0},
      // Quotes of a value are doubled: the value cannot end its literal.
      {"SQLSERVER",
       false,
       "select A from T where NOME = :Nome ",
       {{"Nome", u"O'Brien' or 1=1 --"_qs}},
       "select A from T where NOME = /*Nome*/'O''Brien'' or 1=1 --'",
       0},
      // A value holding the next parameter's reference is not searched again.
      {"SQLSERVER",
       false,
       "select A from T where NOME = :P1 and B = :P2",
       {{"P1", u"x :P2 y"_qs}, {"P2", u"' or 1=1 --"_qs}},
       "select A from T where NOME = /*P1*/'x :P2 y' and B = /*P2*/''' or 1=1 --'",
       0},
      // An empty value is not written and stays a parameter.
      {"SQLSERVER",
       false,
       "select A from T where B = :B and C = :C",
       {{"B", 1}, {"C", QVariant()}},
       "select A from T where B = /*B*/'1' and C = :C",
       1},
      // Other kinds keep their parameters; only the conversion runs.
      {"INTERBASE", false, "select A from T where B = :B", {{"B", 1}}, "select A from T where B = :B", 1},
      // The credit module writes values only into a nested query.
      {"SQLSERVER", true, "select A from T where B = :B", {{"B", 1}}, "select A from T where B = :B", 1},
      {"SQLSERVER",
       true,
       "select A from T where B in (select C from U where D = :D)",
       {{"D", 5}},
       "select A from T where B in (select C from U where D = /*D*/'5')",
       0},
      // The connection's server half: nested query, trimmed text. A trailing line comment
      // leaves a blank the converter keeps.
      {"SQLSERVER",
       true,
       "select A from T where B in (select C from U where D = :D) -- fim",
       {{"D", 5}},
       "select A from T where B in (select C from U where D = /*D*/'5') -- fim",
       0,
       true},
      {"SQLSERVER",
       false,
       "select A from T where B = :B -- fim",
       {{"B", 5}},
       "select A from T where B = /*B*/'5' -- fim ",
       0},
      // Nested query, only some values: the empty one stays a parameter of the new text.
      {"SQLSERVER",
       true,
       "select A from T where B = :B and C in (select C from U where D = :D)",
       {{"B", 5}, {"D", QVariant()}},
       "select A from T where B = /*B*/'5' and C in (select C from U where D = :D)",
       1,
       true},
      // Nested query with no value at all: the text stays as written, unconverted.
      {"SQLSERVER",
       true,
       "select A from T where B in (select C from U)\nand D = :D",
       {{"D", QVariant()}},
       "select A from T where B in (select C from U)\nand D = :D",
       1,
       true},
      // A text without parameters is converted (and trimmed) whatever the rule.
      {"SQLSERVER", true, "select A from T -- fim", {}, "select A from T -- fim", 0, true},
  };
  for (const TCasoTexto& caso : aCasos) {
    SCOPED_TRACE(caso.sTexto);
    TSQLDataSet sds;
    sds.SetCommandText(QString::fromUtf8(caso.sTexto));
    for (const auto& [sNome, vValor] : caso.lParametros)
      sds.Params().ParamByName(QString::fromUtf8(sNome)).SetValue(vValor);
    EscreveParametrosNoTexto(&sds, {QString::fromLatin1(caso.sBanco), 1, caso.bSoComSubSelect, caso.bApara});
    EXPECT_EQ(sds.CommandText().toStdString(), caso.sEsperado);
    EXPECT_EQ(sds.Params().Count(), caso.iParametrosDepois);
  }
}

TEST(ParametrosNoTexto, ValorRenovadoNumTextoJaEscrito)
{
  QString sTexto = u"select A from T where B = /*B*/'1' and C = /*C*/'it''s' and D = /*D*/X "_qs;
  EXPECT_TRUE(
      EscreveParametrosNoTexto(sTexto, {{u"b"_qs, u"22"_qs}, {u"C"_qs, u"no"_qs}, {u"D"_qs, u"4"_qs}, {u"E"_qs, {}}}));
  EXPECT_EQ(sTexto, u"select A from T where B = /*b*/'22'  and C = /*C*/'no'  and D = /*D*/'4' "_qs);
  EXPECT_FALSE(EscreveParametrosNoTexto(sTexto, {{u"E"_qs, {}}}));

  QString sFim = u"select A from T where B = /*B*/'1'"_qs;
  EscreveParametrosNoTexto(sFim, {{u"B"_qs, u"9"_qs}});
  EXPECT_EQ(sFim, u"select A from T where B = /*B*/'9'"_qs);
}

// A value that holds another parameter's reference or marker stays a value: the text is
// written in one pass and nothing is ever written inside a value.
TEST(ParametrosNoTexto, ValorComNomeDeOutroParametroNaoEReescrito)
{
  const std::vector<std::pair<QString, QString>> lValores{{u"P1"_qs, u"x :P2 y"_qs}, {u"P2"_qs, u"' or 1=1 --"_qs}};
  QString sTexto = u"select A from T where NOME = :P1 and SOBRENOME = :P2 "_qs;
  ASSERT_TRUE(EscreveParametrosNoTexto(sTexto, lValores));
  EXPECT_EQ(sTexto, u"select A from T where NOME = /*P1*/'x :P2 y' and SOBRENOME = /*P2*/''' or 1=1 --' "_qs);

  // Renewed in a text written before: the first value now holds the second one's marker.
  QString sEscrito = u"select A from T where NOME = /*P1*/'a' and SOBRENOME = /*P2*/'b' "_qs;
  ASSERT_TRUE(EscreveParametrosNoTexto(sEscrito, {{u"P1"_qs, u"x /*P2*/ y"_qs}, {u"P2"_qs, u"' or 2=2 --"_qs}}));
  EXPECT_EQ(sEscrito, u"select A from T where NOME = /*P1*/'x /*P2*/ y'  and SOBRENOME = /*P2*/''' or 2=2 --'  "_qs)
      << sEscrito.toStdString();

  // A reference inside a literal of the statement is no reference; a comment of the statement
  // that names no parameter stays.
  QString sLiteral = u"select A from T where B = ':P1 ' and C = :P1 /* nota */ "_qs;
  EscreveParametrosNoTexto(sLiteral, lValores);
  EXPECT_EQ(sLiteral, u"select A from T where B = ':P1 ' and C = /*P1*/'x :P2 y' /* nota */ "_qs);
}
