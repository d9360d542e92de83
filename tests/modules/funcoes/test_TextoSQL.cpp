/*
 * Pins the exact text the SQL helpers build and the values the key, list, date and replace helpers
 * return. Whole strings are compared, so spacing and quoting of the SQL count as behaviour. The
 * tests share no state.
 */
#include "modules/funcoes/TextoSQL.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TextoSQL, DataHoraComOpcaoDoDia)
{
  const QDate d(2024, 3, 15);
  // Midnight counts as having no time, so doEndDay moves 00:00:00 to 23:59:59.
  EXPECT_EQ(DateTimeToSQLDateTime(u"INTERBASE"_qs, QDateTime(d, QTime(0, 0)), doEndDay),
            u"CAST('2024-03-15 23:59:59' AS TIMESTAMP)"_qs);
  // The day options do not drop a time of day the value already has.
  EXPECT_EQ(DateTimeToSQLDateTime(u"INTERBASE"_qs, QDateTime(d, QTime(10, 0)), doBeginDay),
            u"CAST('2024-03-15 10:00:00' AS TIMESTAMP)"_qs);
  EXPECT_EQ(DateTimeToSQLDateTime(u"ORACLE"_qs, QDateTime(d, QTime(10, 5, 7)), doNone),
            u"TO_DATE('15/03/2024 10:05:07', 'DD/MM/YYYY HH24:MI:SS')"_qs);
}

TEST(TextoSQL, FiltroDeEmpresasERevendas)
{
  EXPECT_EQ(SQLEmpresaRevenda(u"1.1;1.2"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 0, u";"_qs),
            u"(EMPRESA = 1 and REVENDA = 1) or (EMPRESA = 1 and REVENDA = 2)"_qs);
  // Mode 1 keeps repeats: 1.1 and 1.2 give (1,1), not (1).
  EXPECT_EQ(SQLEmpresaRevenda(u"1.1;1.2"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 1, u";"_qs), u"EMPRESA in (1,1)"_qs);
  EXPECT_EQ(SQLEmpresaRevenda(u"1.1;2.3"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 2, u";"_qs), u"1,2"_qs);
  // An empty list gives no text in mode 0, but mode 1 still writes the column with empty
  // parentheses.
  EXPECT_EQ(SQLEmpresaRevenda(QString(), u"EMPRESA"_qs, u"REVENDA"_qs, 0, u";"_qs), QString());
  EXPECT_EQ(SQLEmpresaRevenda(QString(), u"EMPRESA"_qs, u"REVENDA"_qs, 1, u";"_qs), u"EMPRESA in ()"_qs);
  // A typed list cannot carry SQL of its own.
  EXPECT_THROW(SQLEmpresaRevenda(u"1.1 or 1=1"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 0, u";"_qs), std::invalid_argument);
  EXPECT_THROW(SQLEmpresaRevenda(u"1);drop table X;--.1"_qs, u"EMPRESA"_qs, u"REVENDA"_qs, 2, u";"_qs),
               std::invalid_argument);
}

TEST(TextoSQL, ChavesCompostasIdaEVolta)
{
  const QStringList lChaves = SeparaCamposChave(u"1,2;3,4"_qs, u";"_qs, false, u","_qs);
  EXPECT_EQ(lChaves, (QStringList{u"1<|>2"_qs, u"3<|>4"_qs}));
  EXPECT_EQ(AgrupaCamposChave(lChaves, u";"_qs, false, u","_qs), u"1,2;3,4"_qs);
  // The quotes wrap the whole key, not each field: 1<|>2 becomes '1,2'.
  EXPECT_EQ(AgrupaCamposChave(lChaves, u";"_qs, true, u","_qs), u"'1,2';'3,4'"_qs);
  EXPECT_EQ(SeparaCamposChave(u"'1,2';'3,4'"_qs, u";"_qs, true, u","_qs), lChaves);
  EXPECT_TRUE(SeparaCamposChave(u"   "_qs, u";"_qs, false, u","_qs).isEmpty());
  EXPECT_EQ(AgrupaCamposChave(QStringList(), u";"_qs, true, u","_qs), QString());
  // Quotes are stripped even when the flag is false, including the doubled one at the end.
  EXPECT_EQ(SeparaCamposChave(u"'A''"_qs, u";"_qs, false, u","_qs), QStringList{u"A"_qs});
}

TEST(TextoSQL, TrocaDeTextoDataIsoELista)
{
  EXPECT_EQ(ReplaceString("abcabc", "x", "y"), QByteArray("abcabc"));
  // Matching runs from the right: the last two letters become b, giving ba; from the left it would
  // be ab.
  EXPECT_EQ(ReplaceString("aaa", "aa", "b"), QByteArray("ba"));
  EXPECT_EQ(ReplaceString("abc", "", "y"), QByteArray("abc"));
  EXPECT_EQ(ReplaceString("", "a", "y"), QByteArray());

  EXPECT_EQ(StrParaData(u"2024-03-15"_qs), QDate(2024, 3, 15));
  EXPECT_EQ(StrParaData(u"2024/03/15T10:00"_qs), QDate(2024, 3, 15));
  // Text without date digits falls back to 1980-01-01, while an impossible calendar day throws.
  EXPECT_EQ(StrParaData(u"abcdefghij"_qs), QDate(1980, 1, 1));
  EXPECT_THROW(StrParaData(u"2023-02-30"_qs), std::invalid_argument);

  // Starts filled to show that old items are replaced, not appended to.
  QStringList l{u"x"_qs};
  SeparaLista(u" Nome; Valor ;"_qs, l);
  EXPECT_EQ(l, (QStringList{u"Nome"_qs, u" Valor "_qs, QString()}));
  SeparaLista(u"  "_qs, l);
  EXPECT_TRUE(l.isEmpty());
}
