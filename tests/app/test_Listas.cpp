// The suite's string list and integer list.
#include "app/Listas.h"

#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <stdexcept>

namespace {

// Checks how a list of strings and a list of 64-bit integers are searched, filled, sorted and
// edited. A search answers twice, with a bool and with an index it sets. The string list's loaders
// replace what the list held, so one list serves several calls in a row. The query tests share a
// fixture with a test database, whose executed query the loaders read by column number.
TEST(Listas, EncontraDistingueMaiusculas)
{
  const TStringLista l{"a", "A"};
  // Starts at 9, an index no search here gives, so the checks prove that the call wrote it, on a
  // miss too.
  int i = 9;
  EXPECT_TRUE(l.Encontra("A", i));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(l.Encontra("a", i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(l.Encontra("b", i));
  EXPECT_EQ(i, -1);
}

TEST(Listas, EncontraGrupo)
{
  const TStringLista l{"10 - 20", "30-40", "50"};
  int i = 9;
  EXPECT_TRUE(l.EncontraGrupo("20", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(l.EncontraGrupo("30", i));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(l.EncontraGrupo("50", i));
  EXPECT_EQ(i, 2);
  // The text sought is taken as it stands: the trailing space makes it miss, though the spaces
  // around the dash in "10 - 20" do not stop "20" from matching.
  EXPECT_FALSE(l.EncontraGrupo("10 ", i));
  EXPECT_EQ(i, -1);
}

TEST(Listas, CarregaDeStringVirgula)
{
  TStringLista l{"velho"};
  l.CarregaDeStringVirgula("um,\"dois\", tres");
  EXPECT_EQ(l, QStringList({"um", "dois", "tres"}));
  // A trailing comma leaves an empty last item, and an empty text gives one empty item, not an
  // empty list.
  l.CarregaDeStringVirgula("a,b,");
  EXPECT_EQ(l, QStringList({"a", "b", ""}));
  l.CarregaDeStringVirgula("");
  EXPECT_EQ(l, QStringList({""}));
}

TEST(Listas, SortIntOrdenaALista)
{
  TStringLista l{" 10", "9", "100", "-3", "9"};
  l.SortInt();
  // " 10" sorts as the number 10 but keeps its space, and the repeated 9 stays.
  EXPECT_EQ(l, QStringList({"-3", "9", "9", " 10", "100"}));
  // Items that are no integer go after the numbers, in their order; nothing is lost.
  TStringLista m{"x", "5", "", "2", "a1", "12345678901"};
  m.SortInt();
  EXPECT_EQ(m, QStringList({"2", "5", "12345678901", "x", "", "a1"}));
}

TEST(Listas, CarregaDatasGrupo)
{
  TStringLista l;
  // The third argument starts the compared period, which advances in step with the first:
  // 31/01/2024 pairs with 31/12/2023.
  l.CarregaDatasGrupo("30/01/2024", "01/02/2024", "30/12/2023", "Diario");
  EXPECT_EQ(l, QStringList({"30/01/2024- 30/12/2023", "31/01/2024- 31/12/2023", "01/02/2024- 01/01/2024"}));
  l.CarregaDatasGrupo("202311", "202402", "202211", "Mensal");
  EXPECT_EQ(l, QStringList({"202311- 202211", "202312- 202212", "202401- 202301", "202402- 202302"}));
  l.ConvAmPMa();
  EXPECT_EQ(l.first(), "11/2023-11/2022");
  // A start after the end gives an empty list, while a date that does not exist, such as 31/02,
  // throws.
  l.CarregaDatasGrupo("202403", "202402", "202303", "Mensal");
  EXPECT_TRUE(l.isEmpty());
  EXPECT_THROW(l.CarregaDatasGrupo("31/02/2024", "01/03/2024", "01/01/2024", "Diario"), std::invalid_argument);
  EXPECT_THROW(l.CarregaDatasGrupo("2024", "202402", "202301", "Mensal"), std::invalid_argument);
}

class ListasBanco : public ::testing::Test
{
protected:
  TBancoTeste banco;
  QSqlQuery Consulta()
  {
    // Rows (value, group): A1 B1 / A2 B2 / A1 B3 / A4 B4 / (group 2) C1 C2
    QSqlQuery q(banco.Conexao());
    EXPECT_TRUE(
        q.exec("select cast('A1' as varchar(4)) as v, 1 as g, cast('2024-01-31' as date) as d from rdb$database "
               "union all select 'A2', 1, cast('2024-02-01' as date) from rdb$database "
               "union all select 'A1', 1, cast('2024-01-31' as date) from rdb$database "
               "union all select 'C1', 2, null from rdb$database "
               "union all select 'C2', 2, null from rdb$database "
               "union all select 'D1', 3, null from rdb$database"));
    return q;
  }
};

TEST_F(ListasBanco, CarregaQueryValoresDistintosEmOrdem)
{
  QSqlQuery q = Consulta();
  TStringLista l;
  l.CarregaQuery(q, 0);
  EXPECT_EQ(l, QStringList({"A1", "A2", "C1", "C2", "D1"}));
  EXPECT_FALSE(q.isValid()); // after the last row
  // The query was left past its last row, yet it loads again from the first. Null dates become one
  // empty item.
  l.CarregaQuery(q, 2);
  EXPECT_EQ(l, QStringList({"31/01/2024", "01/02/2024", ""}));
  l.CarregaQuery(q, 7);
  EXPECT_TRUE(l.isEmpty());
  QSqlQuery qFechada(banco.Conexao());
  EXPECT_THROW(l.CarregaQuery(qFechada, 0), std::logic_error);
}

TEST_F(ListasBanco, CarregaQueryGrupoJuntaOsGruposPorPosicao)
{
  QSqlQuery q = Consulta();
  TStringLista l;
  l.CarregaQueryGrupo(q, 0, 1, ";");
  // Item n joins the nth row of each group; a group that has run out adds no separator.
  EXPECT_EQ(l, QStringList({"A1;C1;D1", "A2;C2", "A1"}));
  l.CarregaQueryGrupo(q, 5, 1, ";");
  EXPECT_TRUE(l.isEmpty());
}

TEST(Listas, IntList)
{
  TIntList l;
  for (qint64 v : {5LL, -1LL, 4294967296LL + 7, -4294967296LL, 0LL})
    l.Add(v);
  EXPECT_EQ(l.Count(), 5);
  int iPos = 9;
  EXPECT_TRUE(l.Find(-1, iPos));
  EXPECT_EQ(iPos, 1);
  EXPECT_FALSE(l.Find(7, iPos)); // 2^32 + 7 is not 7
  // A miss leaves 0, also a valid index, so only the bool tells them apart.
  EXPECT_EQ(iPos, 0);
  l.Sort();
  EXPECT_EQ(l.GetInts(0), -4294967296LL);
  EXPECT_EQ(l.GetInts(1), -1);
  EXPECT_EQ(l.GetInts(4), 4294967296LL + 7);
  EXPECT_EQ(l.Delete(4), 7); // low 32 bits
  EXPECT_EQ(l.Count(), 4);
  l.SetInts(0, 42);
  // Writing outside the list is ignored, whereas reading or deleting there throws.
  l.SetInts(10, 1);
  l.SetInts(-1, 1);
  EXPECT_EQ(l.GetInts(0), 42);
  EXPECT_THROW(l.GetInts(4), std::out_of_range);
  EXPECT_THROW(l.Delete(-1), std::out_of_range);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  l.Sort();
}

} // namespace
