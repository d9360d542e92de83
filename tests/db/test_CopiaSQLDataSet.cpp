// Copy of an open SQL dataset into a new in-memory dataset.

#include "db/CopiaSQLDataSet.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

namespace {

struct CopiaSQLDataSet : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;
  TSQLDataSet sds;

  void SetUp() override
  {
    banco.Executa({"CREATE TABLE LOTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), SIGLA CHAR(3), "
                   "QUANTIDADE NUMERIC(15,2), DTA DATE)",
                   "INSERT INTO LOTE VALUES (1, 'Um', 'U', 1.5, '2024-03-10')",
                   "INSERT INTO LOTE VALUES (2, NULL, NULL, NULL, NULL)",
                   "INSERT INTO LOTE VALUES (3, 'Três', 'T', 3, '2024-12-31')"});
    con.DriverName = QStringLiteral("Firebird");
    con.Params = {QStringLiteral("DataBase=") + banco.Arquivo(), QStringLiteral("User_Name=SYSDBA")};
    con.Open();
    sds.SetSQLConnection(&con);
  }
};

} // namespace

TEST_F(CopiaSQLDataSet, CopiesFieldsAndRowsAndStandsOnTheFirstRow)
{
  sds.SetCommandText("select * from LOTE order by ID");
  sds.Open();
  std::unique_ptr<TClientDataSet> cds;
  ASSERT_TRUE(CopiaSQLDataSetParaCds(cds, sds));
  ASSERT_TRUE(cds && cds->Active());

  // One field per source field, with its name, type and size.
  ASSERT_EQ(cds->FieldCount(), 5);
  for (int i = 0; i < cds->FieldCount(); ++i) {
    const TFieldDef& origem = sds.Campos()[size_t(i)];
    EXPECT_EQ(cds->Fields(i)->FieldName(), origem.Name);
    EXPECT_EQ(cds->Fields(i)->DataType(), origem.DataType) << origem.Name.toStdString();
    EXPECT_EQ(cds->Fields(i)->Size(), origem.Size) << origem.Name.toStdString();
  }
  EXPECT_GT(cds->FieldByName("NOME")->Size(), 0);

  // Every row, nulls kept, positioned on the first one; nothing pending.
  ASSERT_EQ(cds->RecordCount(), 3);
  EXPECT_EQ(cds->RecNo(), 1);
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(cds->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(cds->FieldByName("SIGLA")->AsString(), "U");
  EXPECT_DOUBLE_EQ(cds->FieldByName("QUANTIDADE")->AsFloat(), 1.5);
  EXPECT_EQ(cds->FieldByName("DTA")->AsDateTime().date(), QDate(2024, 3, 10));
  cds->Next();
  EXPECT_TRUE(cds->FieldByName("NOME")->IsNull());
  EXPECT_TRUE(cds->FieldByName("DTA")->IsNull());
  cds->Next();
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), QString::fromUtf8("Três"));
  EXPECT_TRUE(sds.Eof()); // the source was read to its end
}

// The copy walks the source from its first row, also when the source was moved on before.
TEST_F(CopiaSQLDataSet, CopiesFromTheFirstRowOfAMovedSource)
{
  sds.SetCommandText("select ID from LOTE order by ID");
  sds.Open();
  sds.Next();
  sds.Next();
  ASSERT_EQ(sds.Valor(0).toInt(), 3);
  std::unique_ptr<TClientDataSet> cds;
  ASSERT_TRUE(CopiaSQLDataSetParaCds(cds, sds));
  ASSERT_EQ(cds->RecordCount(), 3);
  EXPECT_EQ(cds->RecNo(), 1);
  for (int iId = 1; iId <= 3; ++iId, cds->Next())
    EXPECT_EQ(cds->FieldByName("ID")->AsInteger(), iId);
  EXPECT_EQ(cds->ChangeCount(), 0);
}

TEST_F(CopiaSQLDataSet, EmptyResultAndClosedSource)
{
  sds.SetCommandText("select ID, NOME from LOTE where ID < 0");
  sds.Open();
  std::unique_ptr<TClientDataSet> cds;
  ASSERT_TRUE(CopiaSQLDataSetParaCds(cds, sds));
  EXPECT_EQ(cds->FieldCount(), 2);
  EXPECT_TRUE(cds->IsEmpty());

  // A closed source is an error: False, and the variable holds a new dataset without rows.
  sds.Close();
  std::unique_ptr<TClientDataSet> cdsFalha;
  EXPECT_FALSE(CopiaSQLDataSetParaCds(cdsFalha, sds));
  ASSERT_TRUE(cdsFalha);
  EXPECT_FALSE(cdsFalha->Active());
}
