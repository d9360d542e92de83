// Fields a program gives an in-memory dataset before opening it: kept across Close and Open,
// bound to the query's columns by name, with calculated and lookup fields filled per record.
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

// Builds a field definition for CriaCampo. Only data fields get pfPadrao; calculated and lookup
// fields start with no provider flags, which marks them as having no part in what is written back.
TFieldDef Def(const char* sNome, TFieldType eTipo, int iTamanho = 0, TFieldKind eKind = fkData)
{
  TFieldDef def;
  def.Name = QString::fromLatin1(sNome);
  def.DataType = eTipo;
  def.Size = iTamanho;
  def.FieldKind = eKind;
  def.ProviderFlags = eKind == fkData ? pfPadrao : 0;
  return def;
}

// Members are destroyed in reverse order, so the client datasets go before their providers, the
// providers before the SQL datasets they point to, and the connection before the database. Keep
// that order when adding members.
struct CamposMantidos : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;
  TSQLDataSet sdsPeca, sdsGrupo;
  TDataSetProvider dspPeca{QStringLiteral("dspPeca"), &sdsPeca, nullptr};
  TDataSetProvider dspGrupo{QStringLiteral("dspGrupo"), &sdsGrupo, nullptr};
  TClientDataSet cdsPeca, cdsGrupo;

  void SetUp() override
  {
    // Each record of T_PECA serves a case: 1 and 2 have a group that exists, 3 points to group 9,
    // which does not, and has a null price, and 4 has a null group.
    banco.Executa({"CREATE TABLE T_GRUPO (GRUPO INTEGER NOT NULL PRIMARY KEY, DES_GRUPO VARCHAR(30))",
                   "CREATE TABLE T_PECA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), GRUPO INTEGER, "
                   "PRECO NUMERIC(15,2), SIGLA CHAR(3))",
                   "INSERT INTO T_GRUPO VALUES (1, 'Motor')", "INSERT INTO T_GRUPO VALUES (2, 'Freio')",
                   "INSERT INTO T_PECA VALUES (1, 'Pistão', 1, 10.5, 'PI')",
                   "INSERT INTO T_PECA VALUES (2, 'Pastilha', 2, 4, 'PA')",
                   "INSERT INTO T_PECA VALUES (3, 'Avulsa', 9, NULL, 'AV')",
                   "INSERT INTO T_PECA VALUES (4, 'Sem grupo', NULL, 1, 'SG')"});
    con.DriverName = QStringLiteral("Firebird");
    con.Params = {QStringLiteral("DataBase=") + banco.Arquivo(), QStringLiteral("User_Name=SYSDBA")};
    con.Open();
    sdsPeca.SetSQLConnection(&con);
    sdsGrupo.SetSQLConnection(&con);
    cdsPeca.SetName(QStringLiteral("cdsPeca"));
    cdsPeca.SetProvider(&dspPeca);
    cdsPeca.SetCommandText(QStringLiteral("select * from T_PECA order by ID"));
    cdsGrupo.SetName(QStringLiteral("cdsGrupo"));
    cdsGrupo.SetProvider(&dspGrupo);
    cdsGrupo.SetCommandText(QStringLiteral("select * from T_GRUPO"));
  }

  // Reads through the test database's own connection instead of con, so it checks what reached the
  // table and not what the client dataset holds. A failed statement and an empty result both give
  // a null value.
  QVariant Valor(const QString& sSql)
  {
    QSqlQuery q(banco.Conexao());
    q.exec(sSql);
    return q.next() ? q.value(0) : QVariant();
  }

  // ID, NOME (labelled), GRUPO, PRECO, the lookup DES_GRUPO and the calculated DOBRO.
  void CriaCampos()
  {
    // The order of creation is the order of Fields(), so PRECO is Fields(3). SIGLA is deliberately
    // given no field here, although the query returns it.
    cdsPeca.CriaCampo(Def("ID", ftInteger));
    cdsPeca.CriaCampo(Def("NOME", ftString, 20))->SetDisplayLabel("Descrição");
    cdsPeca.CriaCampo(Def("GRUPO", ftInteger));
    cdsPeca.CriaCampo(Def("PRECO", ftFloat));
    // After the dataset come the key field in cdsPeca, the key field in cdsGrupo and the field
    // whose value is shown. The first two merely share the name GRUPO.
    cdsPeca.CriaCampo(Def("DES_GRUPO", ftString, 30, fkLookup))->SetLookup(&cdsGrupo, "GRUPO", "GRUPO", "DES_GRUPO");
    TField* fDobro = cdsPeca.CriaCampo(Def("DOBRO", ftFloat, 0, fkCalculated));
    fDobro->SetDisplayFormat("###,##0.00");
    fDobro->SetPrecision(2);
    // A null price leaves DOBRO unassigned, and it then reads as null because calculated fields
    // are emptied before the handler runs. With 10.5 it becomes 21.
    cdsPeca.OnCalcFields = [](TClientDataSet* ds) {
      if (!ds->FieldByName("PRECO")->IsNull())
        ds->FieldByName("DOBRO")->SetAsFloat(ds->FieldByName("PRECO")->AsFloat() * 2);
    };
  }
};

} // namespace

TEST_F(CamposMantidos, SurviveOpenAndCloseBoundToTheColumnsByName)
{
  CriaCampos();
  // Taken before the first Open, so the later comparison proves that opening binds this object
  // instead of creating another.
  TField* fNome = cdsPeca.FieldByName("NOME");
  // The lookup resolves only while its dataset is open, so the groups are opened before the first
  // record of cdsPeca is read.
  cdsGrupo.Open();
  // The second round shows that Close did not discard the fields or their display settings.
  for (int iVez = 0; iVez < 2; ++iVez) {
    cdsPeca.Open();
    ASSERT_EQ(cdsPeca.FieldCount(), 6);
    EXPECT_EQ(cdsPeca.FieldByName("NOME"), fNome) << "the same field object on every open";
    EXPECT_EQ(fNome->DisplayLabel(), QString::fromUtf8("Descrição"));
    EXPECT_EQ(cdsPeca.FieldByName("DOBRO")->DisplayFormat(), "###,##0.00");
    EXPECT_EQ(cdsPeca.FieldByName("DOBRO")->Precision(), 2);
    EXPECT_EQ(cdsPeca.FindField("SIGLA"), nullptr) << "a column without a kept field is left out";
    EXPECT_EQ(cdsPeca.Fields(3)->FieldName(), "PRECO");
    ASSERT_EQ(cdsPeca.RecordCount(), 4);
    // The query orders by ID, so the cursor is on record 1: group 1 is Motor and 10.5 doubled is
    // 21.
    EXPECT_EQ(fNome->AsString(), QString::fromUtf8("Pistão"));
    EXPECT_EQ(cdsPeca.FieldByName("DES_GRUPO")->AsString(), "Motor");
    EXPECT_DOUBLE_EQ(cdsPeca.FieldByName("DOBRO")->AsFloat(), 21.0);
    cdsPeca.Close();
    // Closing takes away the records but not the six fields; a field without a record reads as
    // null.
    EXPECT_EQ(cdsPeca.FieldCount(), 6);
    EXPECT_TRUE(fNome->IsNull());
  }

  // Lookups: a key with no match, a null key.
  cdsPeca.Open();
  const struct
  {
    int iId;
    QVariant vGrupo;
    QVariant vDobro;
  } casos[] = {{2, "Freio", 8.0}, {3, QVariant(), QVariant()}, {4, QVariant(), 2.0}};
  // Record 2 finds Freio and doubles 4 to 8. Record 3 has no group 9 to find and no price, so both
  // are null. Record 4 has a null key but a price of 1, which gives 2: the two derived fields are
  // independent.
  for (const auto& c : casos) {
    ASSERT_TRUE(cdsPeca.Locate("ID", c.iId));
    EXPECT_EQ(cdsPeca.FieldByName("DES_GRUPO")->Value(), c.vGrupo) << c.iId;
    EXPECT_EQ(cdsPeca.FieldByName("DOBRO")->Value(), c.vDobro) << c.iId;
  }
}

TEST_F(CamposMantidos, EditsRefillDerivedFieldsAndWriteOnlyDataFields)
{
  CriaCampos();
  cdsGrupo.Open();
  cdsPeca.Open();
  // Record 3 starts with both derived fields null, so any value seen below comes from the edits.
  ASSERT_TRUE(cdsPeca.Locate("ID", 3));
  cdsPeca.Edit();
  cdsPeca.FieldByName("GRUPO")->SetAsInteger(2);
  cdsPeca.FieldByName("PRECO")->SetAsFloat(3);
  EXPECT_EQ(cdsPeca.FieldByName("DES_GRUPO")->AsString(), "Freio") << "resolved while editing";
  EXPECT_DOUBLE_EQ(cdsPeca.FieldByName("DOBRO")->AsFloat(), 6.0);
  cdsPeca.Post();

  cdsPeca.Append();
  // The cursor was on a record showing Freio; the new one has no GRUPO yet and must not inherit
  // that value.
  EXPECT_TRUE(cdsPeca.FieldByName("DES_GRUPO")->IsNull());
  cdsPeca.FieldByName("ID")->SetAsInteger(5);
  cdsPeca.FieldByName("NOME")->SetAsString("Nova");
  cdsPeca.FieldByName("GRUPO")->SetAsInteger(1);
  cdsPeca.Post();
  EXPECT_EQ(cdsPeca.FieldByName("DES_GRUPO")->AsString(), "Motor");

  // Zero errors is required before reading the table, as the queries below depend on the changes
  // having been written.
  ASSERT_EQ(cdsPeca.ApplyUpdates(0), 0);
  EXPECT_EQ(Valor("select GRUPO from T_PECA where ID = 3").toInt(), 2);
  EXPECT_EQ(Valor("select PRECO from T_PECA where ID = 3").toDouble(), 3.0);
  // SIGLA has no field in cdsPeca, so the update of record 3 must leave it alone. The column is
  // CHAR(3), hence the trim of its padding.
  EXPECT_EQ(Valor("select SIGLA from T_PECA where ID = 3").toString().trimmed(), "AV") << "left-out column kept";
  EXPECT_EQ(Valor("select NOME from T_PECA where ID = 5").toString(), "Nova");
}

TEST_F(CamposMantidos, DataFieldTurnedCalculatedIsFilledByTheRowsAndNeverWritten)
{
  CriaCampos();
  // SIGLA comes from the query but each row calculates it.
  cdsPeca.CriaCampo(Def("SIGLA", ftString, 3))->SetFieldKind(fkCalculated);
  // Def gave the field pfPadrao as a data field; changing its kind has to clear the flags, or the
  // calculated value could be sent to the column.
  EXPECT_EQ(cdsPeca.FieldByName("SIGLA")->ProviderFlags(), TProviderFlags(0));
  // Replaces the handler set by CriaCampos, so DOBRO is not calculated in this test.
  cdsPeca.OnCalcFields = [](TClientDataSet* ds) {
    ds->FieldByName("SIGLA")->SetAsString(ds->FieldByName("NOME")->AsString().left(1));
  };
  cdsPeca.Open();
  EXPECT_EQ(cdsPeca.FieldByName("SIGLA")->AsString(), "P") << "not the column's 'PI'";
  // The kind can change only while the dataset is closed, and the refused call leaves the field as
  // it was.
  EXPECT_THROW(cdsPeca.FieldByName("NOME")->SetFieldKind(fkCalculated), EDatabaseError) << "open";
  EXPECT_EQ(cdsPeca.FieldByName("NOME")->FieldKind(), fkData);
  cdsPeca.Edit();
  cdsPeca.FieldByName("NOME")->SetAsString("Xisto");
  cdsPeca.Post();
  EXPECT_EQ(cdsPeca.FieldByName("SIGLA")->AsString(), "X");
  ASSERT_EQ(cdsPeca.ApplyUpdates(0), 0);
  // The record was updated, as NOME shows, yet the calculated X stayed out of the statement and
  // the column keeps PI.
  EXPECT_EQ(Valor("select SIGLA from T_PECA where ID = 1").toString().trimmed(), "PI");
  EXPECT_EQ(Valor("select NOME from T_PECA where ID = 1").toString(), "Xisto");
}

TEST_F(CamposMantidos, LookupDatasetClosedOrGoneGivesNull)
{
  CriaCampos();
  cdsPeca.Open();
  // cdsGrupo is not opened in this test: a closed lookup dataset gives null instead of an error.
  EXPECT_TRUE(cdsPeca.FieldByName("DES_GRUPO")->IsNull());
  cdsPeca.Close();
  {
    // Destroyed at the end of this block while the field still refers to it, which is the case
    // under test.
    TClientDataSet temporario;
    temporario.SetProvider(&dspGrupo);
    temporario.SetCommandText("select * from T_GRUPO");
    temporario.Open();
    cdsPeca.FieldByName("DES_GRUPO")->SetLookup(&temporario, "GRUPO", "GRUPO", "DES_GRUPO");
    cdsPeca.Open();
    EXPECT_EQ(cdsPeca.FieldByName("DES_GRUPO")->AsString(), "Motor");
    cdsPeca.Close();
  }
  // The field drops its reference when the lookup dataset is destroyed, so the next Open has no
  // dangling pointer to follow.
  EXPECT_EQ(cdsPeca.FieldByName("DES_GRUPO")->LookupDataSet(), nullptr);
  cdsPeca.Open();
  EXPECT_TRUE(cdsPeca.FieldByName("DES_GRUPO")->IsNull());
}

TEST_F(CamposMantidos, RefusedDefinitionsAndMissingColumns)
{
  cdsPeca.CriaCampo(Def("ID", ftInteger));
  // Field names are compared without regard to case, so id duplicates ID.
  EXPECT_THROW(cdsPeca.CriaCampo(Def("id", ftInteger)), EDatabaseError);
  cdsPeca.CriaCampo(Def("INEXISTENTE", ftString, 5));
  try {
    cdsPeca.Open();
    FAIL() << "opened without the column";
  } catch (const EDatabaseError& e) {
    // The message begins with the name given to the dataset in SetUp.
    EXPECT_EQ(e.Mensagem(), QString::fromUtf8("cdsPeca: Campo 'INEXISTENTE' não encontrado."));
  }
  EXPECT_FALSE(cdsPeca.Active());

  TClientDataSet aberto;
  aberto.SetProvider(&dspGrupo);
  aberto.SetCommandText("select * from T_GRUPO");
  aberto.Open();
  // Fields can be created only before opening, even calculated ones that need no column.
  EXPECT_THROW(aberto.CriaCampo(Def("X", ftInteger, 0, fkCalculated)), EDatabaseError);
}

TEST(CamposCalculados, OnlyCalculatedFieldsAreSetWhileCalculating)
{
  TClientDataSet cds;
  cds.CriaCampo(Def("QTD", ftInteger));
  TField* fTotal = cds.CriaCampo(Def("TOTAL", ftInteger, 0, fkCalculated));
  // Read-only does not stop the handler from filling the field: 30 is still expected below.
  fTotal->SetReadOnly(true);
  bool bRecusou = false;
  cds.OnCalcFields = [&](TClientDataSet* ds) {
    EXPECT_EQ(ds->State(), dsCalcFields);
    EXPECT_TRUE(ds->FieldByName("TOTAL")->IsNull()) << "emptied before the handler";
    // Tried on each calculation. Were the assignment accepted, QTD would become 0 and the total of
    // 30 could not appear.
    try {
      ds->FieldByName("QTD")->SetAsInteger(0);
    } catch (const EDatabaseError&) {
      bRecusou = true;
    }
    if (ds->FieldByName("QTD")->AsInteger() > 1)
      ds->FieldByName("TOTAL")->SetAsInteger(ds->FieldByName("QTD")->AsInteger() * 10);
  };
  cds.CreateDataSet();
  cds.AppendRecord({3});
  cds.AppendRecord({1});
  EXPECT_TRUE(bRecusou);
  EXPECT_EQ(cds.FieldCount(), 2);
  cds.First();
  EXPECT_EQ(fTotal->AsInteger(), 30);
  cds.Edit();
  // Assigning QTD recalculates at once, before Post: 1 fails the handler's test, so the earlier 30
  // must give way to null.
  cds.FieldByName("QTD")->SetAsInteger(1);
  EXPECT_TRUE(fTotal->IsNull()) << "a value the handler no longer sets does not linger";
  cds.Post();
  EXPECT_EQ(cds.State(), dsBrowse);
}

TEST(CamposLookup, KeysOfAnotherKindAreComparedAsTheLookupKey)
{
  TClientDataSet grupos;
  grupos.FieldDefs() = {{"GRUPO", ftInteger}, {"DES_GRUPO", ftString, 10}};
  grupos.CreateDataSet();
  grupos.AppendRecord({1, "Motor"});
  grupos.AppendRecord({2, "Freio"});
  TClientDataSet cds;
  cds.CriaCampo(Def("COD", ftString, 5));
  cds.CriaCampo(Def("DES", ftString, 10, fkLookup))->SetLookup(&grupos, "COD", "GRUPO", "DES_GRUPO");
  cds.CreateDataSet();
  const struct
  {
    const char* sCod;
    QVariant vDes;
  } casos[] = {{"2", "Freio"}, {" 1", "Motor"}, {"x", QVariant()}, {"3", QVariant()}};
  // The text key is converted to the integer type of GRUPO, so a leading blank does not matter.
  // The text x cannot be converted and 3 matches no group; both give null without an error.
  for (const auto& c : casos) {
    cds.Append();
    cds.FieldByName("COD")->SetAsString(c.sCod);
    EXPECT_EQ(cds.FieldByName("DES")->Value(), c.vDes) << "record being edited: " << c.sCod;
    cds.Post();
  }
  // Reloading fills the lookup for the records together, while the loop above filled it for the
  // one being edited; both must agree.
  cds.SetData(cds.Data()); // a pass over every record
  // Records keep the order in which they were appended, so i also indexes casos.
  int i = 0;
  for (cds.First(); !cds.Eof(); cds.Next(), ++i)
    EXPECT_EQ(cds.FieldByName("DES")->Value(), casos[i].vDes) << "whole pass: " << casos[i].sCod;
}
