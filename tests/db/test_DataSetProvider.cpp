/*
 * Takes rows from a Firebird test database through the chain of connection, dataset, provider and
 * client dataset, changes them on the client and sends them back. The client logs its changes
 * until ApplyUpdates, which returns the number of refused ones and takes the highest number to
 * accept, -1 for no maximum. Results are checked over a second connection, so only committed data
 * counts there. The closing tests need no Firebird database: they cover driver names, Qt
 * connection settings and the parsing of SQL parameters.
 */
#include "db/ClientDataSet.h"
#include "db/DataSetProvider.h"
#include "db/MonitorSQL.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

struct ProviderTeste : ::testing::Test
{
  // The order of declaration matters: members are destroyed in reverse, so the client goes before
  // its provider, the provider before its dataset, and the connection before the database.
  TBancoTeste banco;
  TSQLConnection con;
  TSQLDataSet sds;
  TDataSetProvider dsp{QStringLiteral("dspTeste"), &sds, nullptr};
  TClientDataSet cds;

  void SetUp() override
  {
    // Row 2 leaves VALOR, OBS and DTA null for the null checks, and 'U' in a CHAR(3) column comes
    // back padded unless the reader trims it.
    banco.Executa({"CREATE TABLE TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                   "SIGLA CHAR(3), VALOR NUMERIC(15,2), OBS BLOB SUB_TYPE TEXT, DTA TIMESTAMP)",
                   "INSERT INTO TESTE VALUES (1, 'Um', 'U', 1.5, 'observação', '2024-03-10 14:25:00')",
                   "INSERT INTO TESTE VALUES (2, 'Dois', 'D', NULL, NULL, NULL)"});
    con.DriverName = QStringLiteral("Firebird");
    // Opens the same file as banco, which gives the tests two independent connections: con for the
    // code under test, banco for checks and for changes made by "someone else".
    con.Params = {QStringLiteral("DataBase=") + banco.Arquivo(), QStringLiteral("User_Name=SYSDBA")};
    con.Open();
    sds.SetSQLConnection(&con);
    cds.SetName(QStringLiteral("cdsTeste"));
    cds.SetProvider(&dsp);
  }

  // Gives the first column of the first row. The result of exec is not looked at: without a row,
  // or after a failed statement, the QVariant is invalid and reads as 0 or an empty text.
  QVariant Valor(const QString& sSql)
  {
    QSqlQuery q(banco.Conexao());
    q.exec(sSql);
    return q.next() ? q.value(0) : QVariant();
  }
};

} // namespace

TEST_F(ProviderTeste, ReadsTypedCanonicalValues)
{
  cds.SetCommandText("select * from TESTE where ID >= :ID order by ID");
  // Builds the parameter list from the command text, so it has to come before ParamByName. The
  // lookup ignores case: "id" finds :ID.
  cds.FetchParams();
  cds.Params().ParamByName("id").SetAsInteger(1);
  cds.Open();
  ASSERT_EQ(cds.RecordCount(), 2);
  EXPECT_EQ(cds.FieldByName("ID")->DataType(), ftInteger);
  EXPECT_EQ(cds.FieldByName("VALOR")->DataType(), ftFloat);
  EXPECT_EQ(cds.FieldByName("OBS")->DataType(), ftMemo);
  EXPECT_EQ(cds.FieldByName("SIGLA")->DataType(), ftFixedChar);
  EXPECT_EQ(cds.FieldByName("DTA")->DataType(), ftTimeStamp);
  EXPECT_EQ(cds.FieldByName("OBS")->AsString(), QString::fromUtf8("observação"));
  EXPECT_EQ(cds.FieldByName("SIGLA")->AsString(), "U"); // fixed width, trailing blanks gone
  EXPECT_EQ(cds.FieldByName("DTA")->AsString(), "10/03/2024 14:25:00");
  cds.Next();
  EXPECT_TRUE(cds.FieldByName("VALOR")->IsNull());
  EXPECT_EQ(cds.FieldByName("SIGLA")->ProviderFlags(), pfPadrao);

  // A parameter without a value is refused.
  TClientDataSet outro;
  // The second client shares the provider, and so sds. The refused open must leave sds closed for
  // whoever uses it next.
  outro.SetProvider(&dsp);
  outro.SetCommandText("select * from TESTE where ID = :ID");
  outro.FetchParams();
  EXPECT_THROW(outro.Open(), EDatabaseError);
  EXPECT_FALSE(sds.Active());
}

TEST_F(ProviderTeste, WritesBackLocatedByAllFieldsOrByKey)
{
  cds.SetCommandText("select * from TESTE order by ID");
  cds.Open();
  // Opening leaves the cursor on the first row, ID 1. The log then collects an update of 1, an
  // insert of 3 and a delete of 2, which go out in a single apply.
  cds.Edit();
  cds.FieldByName("NOME")->SetAsString("Úm");
  cds.FieldByName("OBS")->SetAsString("nova observação");
  cds.Post();
  cds.Append();
  cds.FieldByName("ID")->SetAsInteger(3);
  cds.FieldByName("NOME")->SetAsString("Três");
  cds.Post();
  // Needed because Append left the cursor on the new row 3, and Delete works on the current row.
  cds.Locate("ID", 2);
  cds.Delete();
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  EXPECT_EQ(cds.ChangeCount(), 0);
  EXPECT_EQ(Valor("select NOME from TESTE where ID = 1").toString(), QString::fromUtf8("Úm"));
  EXPECT_EQ(Valor("select OBS from TESTE where ID = 1").toString(), QString::fromUtf8("nova observação"));
  EXPECT_EQ(Valor("select NOME from TESTE where ID = 3").toString(), QString::fromUtf8("Três"));
  EXPECT_EQ(Valor("select count(*) from TESTE where ID = 2").toInt(), 0);

  // Located by all fields: a row changed by someone else is not found.
  cds.Locate("ID", 1);
  // The client still holds 1.5 for VALOR while the table now has 7, so a WHERE comparing all the
  // fields matches no row.
  banco.Executa({"UPDATE TESTE SET VALOR = 7 WHERE ID = 1"});
  cds.Edit();
  cds.FieldByName("NOME")->SetAsString("Outro");
  cds.Post();
  QString sErro;
  std::optional<std::vector<QVariant>> vAtuais;
  cds.OnReconcileError = [&](TClientDataSet*, TUpdateKind, const EReconcileError& e, auto*) {
    sErro = e.sMensagem;
    // Skipping leaves the refused change in the log, hence the count of 1 below.
    return raSkip;
  };
  EXPECT_EQ(cds.ApplyUpdates(0), 1);
  EXPECT_TRUE(sErro.contains("alterado por outro usuário"));
  EXPECT_EQ(cds.ChangeCount(), 1);

  // Located by key: the same change goes through.
  cds.CancelUpdates();
  dsp.UpdateMode = upWhereKeyOnly;
  // Locating by key relies on a field flagged pfInKey, and the default flags seen in the first
  // test are replaced here for ID.
  cds.FieldByName("ID")->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  cds.Edit();
  cds.FieldByName("NOME")->SetAsString("Outro");
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  EXPECT_EQ(Valor("select NOME from TESTE where ID = 1").toString(), "Outro");
  // Only the changed column is written: the client's old 1.5 does not overwrite the 7.
  EXPECT_EQ(Valor("select VALOR from TESTE where ID = 1").toDouble(), 7.0);
}

TEST_F(ProviderTeste, RejectedChangesCarryTheCurrentRowAndRollBackAboveTheMaximum)
{
  dsp.UpdateMode = upWhereAll;
  // The two columns fix the layout of the current row handed to the handler: index 0 is ID, index
  // 1 is NOME.
  cds.SetCommandText("select ID, NOME from TESTE order by ID");
  cds.Open();
  cds.FieldByName("ID")->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  cds.Edit();
  cds.FieldByName("NOME")->SetAsString("Primeiro");
  cds.Post();
  cds.Next();
  cds.Edit();
  cds.FieldByName("NOME")->SetAsString("Segundo");
  cds.Post();
  // Makes the second logged change fail while the first can still be written, so the apply has
  // something to undo.
  banco.Executa({"UPDATE TESTE SET NOME = 'Mudou' WHERE ID = 2"});

  std::vector<QVariant> vAtuais;
  cds.OnReconcileError = [&](TClientDataSet*, TUpdateKind k, const EReconcileError& e, auto*) {
    EXPECT_EQ(k, ukModify);
    // The current row is optional, so the pointer is tested before it is copied.
    if (e.pAtuais)
      vAtuais = *e.pAtuais;
    return raSkip;
  };
  EXPECT_EQ(cds.ApplyUpdates(0), 1);
  ASSERT_EQ(vAtuais.size(), 2u);
  EXPECT_EQ(vAtuais[1].toString(), "Mudou");
  // One error above a maximum of 0: the first change was rolled back and stays logged.
  EXPECT_EQ(Valor("select NOME from TESTE where ID = 1").toString(), "Um");
  EXPECT_EQ(cds.ChangeCount(), 2);

  // With no maximum the accepted change is committed and merged.
  EXPECT_EQ(cds.ApplyUpdates(-1), 1);
  EXPECT_EQ(Valor("select NOME from TESTE where ID = 1").toString(), "Primeiro");
  EXPECT_EQ(cds.ChangeCount(), 1);
}

TEST_F(ProviderTeste, WritesInsideTheOpenTransaction)
{
  cds.SetCommandText("select * from TESTE where ID = 1");
  cds.Open();
  const int iTransacao = con.BeginTransaction();
  // Transactions do not nest on a connection, which is why ApplyUpdates has to work within the one
  // already open.
  EXPECT_THROW(con.BeginTransaction(), EDatabaseError);
  cds.Edit();
  cds.FieldByName("NOME")->SetAsString("Dentro");
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  // The apply neither commits nor ends a transaction it did not begin; the rollback that follows
  // takes its write away.
  EXPECT_TRUE(con.InTransaction());
  con.Rollback(iTransacao);
  EXPECT_EQ(Valor("select NOME from TESTE where ID = 1").toString(), "Um");
  EXPECT_THROW(con.Commit(0), EDatabaseError); // none open: "Invalid transaction Object"
}

// Inside the caller's transaction, changes undone above the maximum go back to where the apply
// began: they stay pending and the caller's commit writes none of them, while the caller's own
// earlier write and its transaction go on. At or below the maximum the written change is the
// caller's to commit.
TEST_F(ProviderTeste, AboveTheMaximumInsideTheCallersTransactionUndoesTheApplyOnly)
{
  const struct
  {
    int iMaxErros;
    int iGravadas; // rows of ID 3 after the caller's commit
    // With a maximum of 0, the single refusal exceeds it, so row 3 is undone and both inserts stay
    // pending. With 1 or -1 it does not, so row 3 stays and only the refused insert is pending.
    int iPendentes;
  } casos[] = {{0, 0, 2}, {1, 1, 1}, {-1, 1, 1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.iMaxErros);
    // Clears what the previous case committed. It runs before con begins its transaction, which
    // will update row 2 itself.
    banco.Executa({"DELETE FROM TESTE WHERE ID > 2", "UPDATE TESTE SET NOME = 'Dois' WHERE ID = 2"});
    cds.Close();
    cds.SetCommandText("select ID, NOME from TESTE order by ID");
    cds.Open();
    const int iTransacao = con.BeginTransaction();
    // The caller's own write, made before the apply. It must survive the undoing, as the check for
    // 'Antes' shows.
    con.ExecuteDirect("UPDATE TESTE SET NOME = 'Antes' WHERE ID = 2");
    cds.AppendRecord({3, "Tres"});
    cds.AppendRecord({1, "Repetido"}); // the key is taken: refused
    EXPECT_EQ(cds.ApplyUpdates(c.iMaxErros), 1);
    EXPECT_TRUE(con.InTransaction());
    con.Commit(iTransacao);
    EXPECT_EQ(Valor("select count(*) from TESTE where ID = 3").toInt(), c.iGravadas);
    EXPECT_EQ(Valor("select NOME from TESTE where ID = 1").toString(), "Um");
    EXPECT_EQ(Valor("select NOME from TESTE where ID = 2").toString(), "Antes");
    EXPECT_EQ(cds.ChangeCount(), c.iPendentes);
  }
}

// Inside the caller's transaction a savepoint is set only where an apply can write a change and
// then pass its maximum: one change alone is written whole or not at all, and with no maximum
// nothing is undone.
TEST_F(ProviderTeste, SavepointOnlyWhereAWrittenChangeCanBeUndone)
{
  const struct
  {
    int nAlteracoes;
    int iMaxErros;
    // Undoing needs one written change plus one refusal more than the maximum, so a savepoint is
    // due when nAlteracoes > iMaxErros + 1. With maximum 1, two changes can pass it only if both
    // fail, leaving nothing to undo; with three, one may be written and two refused.
    int nSavepoints;
  } casos[] = {{1, 0, 0}, {2, 0, 1}, {2, 1, 0}, {3, 1, 1}, {2, -1, 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.nAlteracoes << " changes, maximum " << c.iMaxErros);
    cds.Close();
    cds.SetCommandText("select ID, NOME from TESTE order by ID");
    cds.Open();
    for (int i = 0; i < c.nAlteracoes; ++i)
      cds.AppendRecord({10 + i, "Novo"});
    QStringList lEnviados;
    std::function<void(const QString&, const QString&)> fAnterior;
    // The call returns the observer that was in place. The lambda captures fAnterior by reference,
    // so it sees the value assigned here and passes each command on.
    fAnterior = TMonitorSQL::DefineObservador([&](const QString& sTipo, const QString& sComando) {
      lEnviados << sComando;
      if (fAnterior)
        fAnterior(sTipo, sComando);
    });
    const int iTransacao = con.BeginTransaction();
    const int iErros = cds.ApplyUpdates(c.iMaxErros);
    // Put back before lEnviados and fAnterior go out of scope, as the lambda refers to both.
    TMonitorSQL::DefineObservador(fAnterior);
    // Frees the IDs from 10 upwards for the next case.
    con.Rollback(iTransacao);
    EXPECT_EQ(iErros, 0);
    // Anchored at the start so that a command merely mentioning a savepoint further on, such as
    // ROLLBACK TO SAVEPOINT, is not counted.
    EXPECT_EQ(lEnviados.filter(QRegularExpression("^SAVEPOINT ")).size(), c.nSavepoints)
        << lEnviados.join("\n").toStdString();
  }
}

// The database kind of each driver name the connection settings use.
TEST(SQLConnection, KindOfTheDriverName)
{
  // The match is exact, including case: "firebird" gives an empty kind, as an empty name does.
  const std::pair<const char*, const char*> casos[] = {{"Firebird", "INTERBASE"},
                                                       {"ORACLE", "ORACLE"},
                                                       {"DevartOracle", "ORACLE"},
                                                       {"MSSQL", "SQLSERVER"},
                                                       {"DevartSQLServer", "SQLSERVER"},
                                                       {"DB2", "DB2"},
                                                       {"", ""},
                                                       {"firebird", ""}};
  for (const auto& [sDriver, sTipo] : casos) {
    TSQLConnection con;
    con.DriverName = QString::fromLatin1(sDriver);
    EXPECT_EQ(con.TipoBanco(), QLatin1String(sTipo)) << sDriver;
  }
}

TEST(SQLConnection, MapsSettingsToTheQtDriver)
{
  TSQLConnection con;
  con.DriverName = "MSSQL";
  // A value may contain "=" itself: "Custom String" holds a whole further setting, which reaches
  // the ODBC text under the name Failover_Partner.
  con.Params = {"HostName=SRV\\INST", "DataBase=DEALER", "Custom String=FailoverPartner=SRV2", "User_Name=ZEP",
                "Password=a;b}c"};
  const auto cfg = con.ConfiguracaoQt();
  EXPECT_EQ(cfg.sDriver, "QODBC");
  // A password holding ";" or "}" cannot add options to the connection string.
  EXPECT_EQ(cfg.sBanco, "DRIVER={ODBC Driver 17 for SQL Server};SERVER=SRV\\INST;DATABASE=DEALER;UID=ZEP;"
                        "PWD={a;b}}c};Failover_Partner=SRV2;");

  TSQLConnection oracle;
  oracle.DriverName = "ORACLE";
  oracle.Params = {"DataBase=XE"};
  EXPECT_EQ(oracle.ConfiguracaoQt().sDriver, "QOCI");
  // The Oracle client is not installed here: opening fails with an error, never a crash.
  try {
    oracle.Open();
    // FAIL returns from the test at once, so the checks below run only when opening threw.
    FAIL() << "opened without a driver";
  } catch (const EDatabaseError& e) {
    EXPECT_FALSE(e.Mensagem().isEmpty());
  }
  EXPECT_FALSE(oracle.Connected());

  // Without a DriverName there is no driver to choose, and Open throws.
  TSQLConnection nenhum;
  EXPECT_THROW(nenhum.Open(), EDatabaseError);
}

TEST(Parametros, NamesOutsideLiteralsAndComments)
{
  // Literals, quoted names and comments are copied unchanged. The "--" comment ends at the line
  // break, so :A after it is a parameter again.
  const TComandoPosicional c = AnalisaParametros(
      "select ':X', \"A:B\" from T /* :C */ where A = :A and B = :b -- :D\n and H = '10:30' and E = :A");
  // One name for each "?", repeats included, so that values can be bound by position.
  EXPECT_EQ(c.lNomes, (QStringList{"A", "b", "A"}));
  EXPECT_EQ(c.sTexto, "select ':X', \"A:B\" from T /* :C */ where A = ? and B = ? -- :D\n and H = '10:30' and E = ?");
  // Here each name is listed once, ignoring case, in its first spelling: :a adds nothing after :A.
  EXPECT_EQ(NomesDosParametros("update T set A = :A where B = :B and C = :a"), (QStringList{"A", "B"}));
  EXPECT_EQ(IdentificadorSQL("GER_EMPRESA"), "GER_EMPRESA");
  // A name that is not a plain identifier is quoted whole, and a quote inside it is doubled, so it
  // remains a single identifier.
  EXPECT_EQ(IdentificadorSQL("X; drop table T"), "\"X; drop table T\"");
  EXPECT_EQ(IdentificadorSQL("a\"b"), "\"a\"\"b\"");
}
