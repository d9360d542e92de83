/*
 * Checks how TdmConexao configures its connection, runs statements, handles transactions and
 * reports failures. Settings enter through TAplicacao, and AtribuiConexao turns them into the
 * driver, library and parameters of the TSQLConnection; those tests need no database. The tests
 * built on TConexaoTeste work on a live Firebird database, running statements through the module
 * and checking the stored result with t.Valor or a query of their own. A failure shows up as a
 * return value (false, -1 or an empty string) plus the text in GetMensagemErro, and a failed
 * statement also leaves a row in GER_LOG_ERRO, except through ExecutaDireto.
 */
#include "db/ComandoPreparado.h"
#include "db/Conexao.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/FusoDoProcesso.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The first five fields are settings fed to TAplicacao; the last three are what the connection
// must hold afterwards.
struct CasoConfiguracao
{
  const char* pBanco;
  const char* pDriverBanco;
  const char* pDataBase;
  const char* pEspelhado;
  bool bUsuarioPadrao;
  const char* pDriver;
  const char* pLibrary;
  // Compared as a whole list, so the order of the entries counts as well as their text.
  QStringList lParams;
};

} // namespace

TEST(Conexao, AtribuiConexaoWritesTheSettingsOfEachKind)
{
  // Three choices show in these rows. For Oracle and SQL Server the driver setting picks between
  // two driver names and becomes the library name, while Firebird ignores it. SQL Server splits
  // its database at the colon, SRV\INST:DEALER giving HostName=SRV\INST and DataBase=DEALER, and
  // leaves HostName empty without one; Firebird keeps srv:/dados/banco.fdb whole. The failover
  // entry appears when a mirror is set.
  const CasoConfiguracao casos[] = {
      {" INTERBASE ",
       "",
       "/dados/banco.fdb",
       "",
       true,
       "Firebird",
       "dbxfb.dll",
       {"EnableBCD=False", "BlobSize=-1", "CommitRetain=False", "LocaleCode=0000", "RoleName=RoleName",
        "IsolationLevel=ReadCommited", "WaitOnLocks=True", "SQLDialect=3", "VendorLib=fbclient.dll",
        "DataBase=/dados/banco.fdb", "User_Name=sysdba", "Password=pirendulo"}},
      {"INTERBASE",
       "dbexpida40.dll",
       "srv:/dados/banco.fdb",
       "",
       false,
       "Firebird",
       "dbxfb.dll",
       {"EnableBCD=False", "BlobSize=-1", "CommitRetain=False", "LocaleCode=0000", "RoleName=RoleName",
        "IsolationLevel=ReadCommited", "WaitOnLocks=True", "SQLDialect=3", "VendorLib=fbclient.dll",
        "DataBase=srv:/dados/banco.fdb", "User_Name=sysdba", "Password=brenvi"}},
      {"ORACLE",
       "dbexpoda40.dll",
       "XE",
       "",
       false,
       "DevartOracle",
       "dbexpoda40.dll",
       {"EnableBCD=False", "BlobSize=-1", "Oracle TransIsolation=ReadCommited", "DataBase=XE", "User_Name=ZEP",
        "Password=segredo", "UseUnicode=True", "CharLength=1", "TrimFixedChar=True"}},
      {"ORACLE",
       "",
       "XE",
       "",
       false,
       "ORACLE",
       "dbxora.dll",
       {"EnableBCD=False", "BlobSize=-1", "Oracle TransIsolation=ReadCommited", "DataBase=XE", "User_Name=ZEP",
        "Password=segredo", "UseUnicode=True", "CharLength=1", "TrimFixedChar=True"}},
      {"SQLSERVER",
       "dbexpsda40.dll",
       "SRV\\INST:DEALER",
       "SRV2",
       false,
       "DevartSQLServer",
       "dbexpsda40.dll",
       {"EnableBCD=False", "BlobSize=-1", "HostName=SRV\\INST", "DataBase=DEALER", "Custom String=FailoverPartner=SRV2",
        "User_Name=ZEP", "Password=segredo", "ErrorResourceFile=", "LocaleCode=0000",
        "MSSQL TransIsolation=ReadCommited", "OS Authentication=False"}},
      {"SQLSERVER",
       "",
       "DEALER",
       "",
       false,
       "MSSQL",
       "dbxmss.dll",
       {"EnableBCD=False", "BlobSize=-1", "HostName=", "DataBase=DEALER", "User_Name=ZEP", "Password=segredo",
        "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited", "OS Authentication=False"}},
      {"DB2",
       "",
       "DEALER",
       "",
       false,
       "DB2",
       "dbexpdb2.dll",
       {"EnableBCD=False", "BlobSize=-1", "LocaleCode=0000", "DB2 TransIsolation=ReadCommited", "DataBase=DEALER",
        "User_Name=ZEP", "Password=segredo"}},
      {"oracle", "", "XE", "", false, "", "", {}}, // not a known kind: nothing configured
  };
  for (const CasoConfiguracao& c : casos) {
    // New objects for each case: nothing configured by the previous row can leak in, which matters
    // most for the last row, where everything must stay empty.
    TAplicacao apl;
    apl.SetBancoDados(QString::fromLatin1(c.pBanco));
    apl.SetDriverBanco(QString::fromLatin1(c.pDriverBanco));
    apl.SetDataBase(QString::fromLatin1(c.pDataBase));
    apl.SetEspelhado(QString::fromLatin1(c.pEspelhado));
    apl.SetUsuarioPadraoFirebird(c.bUsuarioPadrao);
    apl.SetSenhadoBanco("segredo");
    TdmConexao dm(apl);
    // The Firebird rows expect the struct's default login, so it is put in place before
    // AtribuiConexao reads it. bUsuarioPadrao then decides which of its two passwords is used, and
    // the password set on apl does not appear in those rows.
    dm.credFirebird = TCredenciaisFirebird();
    dm.AtribuiConexao();
    SCOPED_TRACE(c.pBanco);
    // The kind is matched without its surrounding blanks, but with its case: " INTERBASE " is
    // accepted and "oracle" is not.
    EXPECT_EQ(apl.BancoDados(), QString::fromLatin1(c.pBanco).trimmed());
    EXPECT_EQ(dm.SQLConnection()->DriverName, QString::fromLatin1(c.pDriver));
    EXPECT_EQ(dm.SQLConnection()->LibraryName, QString::fromLatin1(c.pLibrary));
    EXPECT_EQ(dm.SQLConnection()->Params, c.lParams);
    ASSERT_NE(dm.Servidor(), nullptr); // the server half exists whatever the kind
    // The global pointer must follow the module just configured, not one from an earlier round.
    EXPECT_EQ(dmConexaoServer, dm.Servidor());
  }
}

TEST(Conexao, FirebirdLoginComesFromSettingsWithTheSuiteDefaults)
{
  QTemporaryDir dir;
  QSettings cfg(dir.filePath("cfg.ini"), QSettings::IniFormat);
  // The ini file does not exist yet in the new directory, so all three values are the defaults.
  TCredenciaisFirebird padrao = CredenciaisFirebird(cfg);
  EXPECT_EQ(padrao.sUsuario, "sysdba");
  EXPECT_EQ(padrao.sSenhaPadrao, "pirendulo");
  EXPECT_EQ(padrao.sSenha, "brenvi");
  cfg.setValue("BancoDados/UsuarioFirebird", "DEALER");
  cfg.setValue("BancoDados/SenhaFirebird", "outra");
  const TCredenciaisFirebird c = CredenciaisFirebird(cfg);
  EXPECT_EQ(c.sUsuario, "DEALER");
  EXPECT_EQ(c.sSenha, "outra");
  // The default password has no part in the two keys written above and keeps its value.
  EXPECT_EQ(c.sSenhaPadrao, "pirendulo");
}

TEST(Conexao, MissingDriverIsAnErrorNotACrash)
{
  TAplicacao apl;
  apl.SetBancoDados("ORACLE");
  apl.SetDataBase("XE");
  TdmConexao dm(apl);
  // Opening answers false instead of throwing, so a caller has to test the result and read the
  // message.
  EXPECT_FALSE(dm.AbreConexao());
  EXPECT_FALSE(dm.GetMensagemErro().isEmpty());
  EXPECT_FALSE(dm.SQLConnection()->Connected());
  EXPECT_EQ(MensagemErroConexao(), "[Erro 2004] Não consegui conectar com o banco de dados.");
  // The detail is trimmed and put on a second line; without a detail there is no trailing line
  // break.
  EXPECT_EQ(MensagemErroConexao(" lock time-out on wait transaction\n"),
            "[Erro 2004] Não consegui conectar com o banco de dados.\nlock time-out on wait transaction");
  // The statement API answers its failure values.
  EXPECT_EQ(dm.ExecutaSQLInteger("select 1 from RDB$DATABASE"), -1);
  EXPECT_FALSE(dm.ExecutaDML("delete from T"));
  EXPECT_FALSE(dm.IniciaTransacao());
}

TEST(Conexao, SecondConfigurationWhileConnectedChangesNothing)
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  TdmConexaoServer* pServidor = dm.Servidor();
  const QStringList lAntes = dm.SQLConnection()->Params;
  t.Apl().SetDriverBanco("dbxint30.dll");
  t.Apl().SetBancoDados("ORACLE");
  // On a closed connection this same call would write the Oracle settings. Here t has already
  // opened it, so parameters, driver and server object must all stay, or an open connection would
  // disagree with its own settings.
  dm.AtribuiConexao();
  EXPECT_EQ(dm.SQLConnection()->Params, lAntes);
  EXPECT_EQ(dm.SQLConnection()->DriverName, "Firebird");
  EXPECT_EQ(dm.Servidor(), pServidor);
}

// A clock the database answers as text (Oracle's query, answered here by a Firebird table and
// function of those names) is read as written, also in the hour summer time skipped:
// 15/10/2017 00:30 in America/Sao_Paulo.
TEST(Conexao, RelogioEmTextoNaHoraQueOHorarioDeVeraoPulou)
{
  // Declared before t, so the time zone is still in force while the connection object is
  // destroyed.
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TConexaoTeste t;
  t.Banco().Executa({"create table DUAL (SYSDATE varchar(19))", "insert into DUAL values ('15/10/2017 00:30:00')",
                     "create function TO_CHAR (D varchar(19), F varchar(30)) returns varchar(19) as "
                     "begin return D; end"});
  // Changed after the connection is open: the link stays Firebird, and just the choice of clock
  // query follows the new kind.
  t.Apl().SetBancoDados("ORACLE");
  const QDateTime dt = t.Conexao().DataHora(true, false);
  ASSERT_TRUE(dt.isValid());
  // Date and time are compared apart, since a conversion through the zone would move 00:30, an
  // hour that did not exist that night, to another one.
  EXPECT_EQ(dt.date(), QDate(2017, 10, 15));
  EXPECT_EQ(dt.time(), QTime(0, 30));
}

TEST(Conexao, QueriesAnswerTheirValuesOrTheFailureValue)
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  t.Banco().Executa(
      {"CREATE TABLE T (A INTEGER, B VARCHAR(10), C DOUBLE PRECISION)", "INSERT INTO T VALUES (7, 'sete', 7.25)"});
  // A marker text: if it is still there after the next two queries, neither of them touched the
  // error message.
  dm.SetMensagemErro("anterior");
  // A count returns a row even when nothing matches, so 0 is a real answer; the next query has no
  // row at all and gives -1. A caller that sees -1 cannot tell an empty result from a failure by
  // the number alone.
  EXPECT_EQ(dm.ExecutaSQLInteger("select count(*) from T where 1 = 0"), 0);
  EXPECT_EQ(dm.ExecutaSQLInteger("select A from T where 1 = 0"), -1);
  EXPECT_EQ(dm.GetMensagemErro(), "anterior"); // no row is no error
  EXPECT_EQ(dm.ExecutaSQLString("select B from T"), "sete");
  EXPECT_EQ(dm.ExecutaSQLString("select B from T where 1 = 0"), "");
  EXPECT_DOUBLE_EQ(dm.ExecutaSQLFloat("select C from T"), 7.25);
  EXPECT_EQ(dm.ExecutaSQLInteger("select B from T"), -1); // not a number
  EXPECT_FALSE(dm.GetMensagemErro().isEmpty());
  // One row, from the text read as a number. The earlier -1 for an empty result must not have been
  // logged.
  EXPECT_EQ(
      t.Valor("select count(*) from GER_LOG_ERRO where MENSAGEM = 'Erro ao executar a rotina [ExecutaSQLInteger]'")
          .toInt(),
      1);
  EXPECT_TRUE(dm.ExecutaDireto("update T set A = 8"));
  EXPECT_EQ(dm.ExecutaSQLInteger("select A from T"), 8);
  // The table has no column X, and the database's own text, which names it, must reach the
  // message.
  EXPECT_FALSE(dm.ExecutaDireto("update T set X = 1"));
  EXPECT_TRUE(dm.GetMensagemErro().contains("X")) << dm.GetMensagemErro().toStdString();

  TSQLDataSet sds;
  // Values are bound by name, in any order. The row is found through A = 8, set by the update
  // above; with the original 7 nothing would match and B would stay "sete".
  sds.SetCommandText("update T set B = :B where A = :A");
  sds.Params().ParamByName("B").SetAsString("oito");
  sds.Params().ParamByName("A").SetAsInteger(8);
  EXPECT_TRUE(dm.ExecutaDMLParam(&sds));
  EXPECT_EQ(dm.ExecutaSQLString("select B from T"), "oito");
  EXPECT_EQ(dm.RetornaScriptsPendentes(), "");
}

TEST(Conexao, FailedStatementLeavesAnErrorRowWithTheSuiteColumns)
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  // User, company and dealer get different numbers, so two swapped columns in the error row would
  // show.
  t.Apl().SetUsuario(12);
  t.Apl().SetEmpresa(3);
  t.Apl().SetRevenda(4);
  t.Apl().SetDataProcessamento(QDate(2024, 3, 5));
  const QString sComando = "select   'X'  from\nNAO_EXISTE   where A = 'it''s'";
  EXPECT_EQ(dm.ExecutaSQLString(sComando), "");
  // Taken right after the failure, because a later call may replace the message; the logged text
  // must equal it.
  const QString sErro = dm.GetMensagemErro();
  EXPECT_TRUE(sErro.contains("NAO_EXISTE"));

  QSqlQuery q(t.Banco().Conexao());
  ASSERT_TRUE(q.exec("select USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, REVENDA, TROV_DMS "
                     "from GER_LOG_ERRO"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 12);
  EXPECT_EQ(q.value(1).toDateTime().date(), QDate(2024, 3, 5)); // processing date, database time of day
  EXPECT_EQ(q.value(2).toString(), "udmConexaoServer");
  EXPECT_EQ(QString::fromUtf8(q.value(3).toByteArray()), sErro);
  // Runs of blanks shrink to one, while the line break and the doubled quote survive. The
  // statement in sComando has three blanks after "select" and two after 'X'.
  EXPECT_EQ(QString::fromUtf8(q.value(4).toByteArray()), "select 'X' from\nNAO_EXISTE where A = 'it''s'");
  EXPECT_EQ(QString::fromUtf8(q.value(5).toByteArray()), "Erro ao executar a rotina [ExecutaSQLString]");
  EXPECT_EQ(q.value(6).toInt(), 3);
  EXPECT_EQ(q.value(7).toInt(), 4);
  EXPECT_EQ(q.value(8).toString().trimmed(), "N");
  // One failure, one row: a second one would mean the error was logged twice on its way up.
  EXPECT_FALSE(q.next());

  // A statement longer than 4000 characters is stored cut.
  const QString sLongo = "update NAO_EXISTE set A = '" + QString(5000, 'x') + "'";
  EXPECT_FALSE(dm.ExecutaDML(sLongo));
  EXPECT_EQ(
      t.Valor("select char_length(SQL) from GER_LOG_ERRO where MENSAGEM = 'Erro ao executar a rotina [ExecutaDML]'")
          .toInt(),
      4000);
  // ExecutaDireto keeps the error text and writes no row.
  EXPECT_FALSE(dm.ExecutaDireto("delete from NAO_EXISTE"));
  // Two rows in total: the failed ExecutaSQLString and the failed ExecutaDML.
  EXPECT_EQ(t.Valor("select count(*) from GER_LOG_ERRO").toInt(), 2);
}

// A kept prepared statement that fails inside a transaction leaves its error row (the
// statement and its values) after the caller rolls the transaction back.
TEST(Conexao, FailedPreparedStatementLeavesAnErrorRowThatSurvivesTheRollback)
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  t.Banco().Executa({"CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(5))"});
  TComandoPreparado cmd(u"insert into T (A, B) values (?, ?)"_qs);
  ASSERT_TRUE(dm.IniciaTransacao());
  // The statement runs straight on the connection, not through a routine of dm, and its failures
  // must be logged all the same. Key 1 succeeds once and then collides; key 2 is free, but its
  // text has 12 characters for a column of 5.
  cmd.Executa(*dm.SQLConnection(), {1, u"um"_qs});
  EXPECT_THROW(cmd.Executa(*dm.SQLConnection(), {1, u"it's"_qs}), EDatabaseError); // duplicate key
  EXPECT_THROW(cmd.Executa(*dm.SQLConnection(), {2, u"longo demais"_qs}), EDatabaseError);
  EXPECT_TRUE(dm.RollbackTransacao());
  // The rollback removed even the good insert, so error rows found below cannot have belonged to
  // that transaction.
  EXPECT_EQ(t.Valor("select count(*) from T").toInt(), 0);

  QSqlQuery q(t.Banco().Conexao());
  ASSERT_TRUE(q.exec("select SQL, MENSAGEM, EMESSAGE from GER_LOG_ERRO order by DTA_ERRO"));
  QStringList lComandos;
  while (q.next()) {
    lComandos.append(QString::fromUtf8(q.value(0).toByteArray()));
    EXPECT_EQ(QString::fromUtf8(q.value(1).toByteArray()), "Erro ao executar a rotina [ComandoPreparado]");
    EXPECT_FALSE(q.value(2).toByteArray().isEmpty());
  }
  // Two failures may carry the same time, which leaves their order open; sorting the texts makes
  // the comparison stable.
  lComandos.sort();
  // The values follow the statement as an SQL comment: numbers bare, texts in quotes with inner
  // quotes doubled, so it's is stored as 'it''s'.
  EXPECT_EQ(lComandos, QStringList({"insert into T (A, B) values (?, ?) -- valores: 1, 'it''s'",
                                    "insert into T (A, B) values (?, ?) -- valores: 2, 'longo demais'"}));

  // Not prepared either: the trail too.
  TComandoPreparado invalido(u"select X from NAO_EXISTE where A = ?"_qs);
  // This one fails while being prepared and outside a transaction. A null value is written as the
  // bare word null.
  EXPECT_THROW(invalido.Executa(*dm.SQLConnection(), {QVariant()}), EDatabaseError);
  EXPECT_EQ(t.Valor("select count(*) from GER_LOG_ERRO where SQL starting with 'select X from NAO_EXISTE where A = ? "
                    "-- valores: null'")
                .toInt(),
            1);
}

TEST(Conexao, TransactionsCommitRollBackAndRefuseNesting)
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  t.Banco().Executa({"CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY)"});

  // A rollback leaves nothing behind.
  ASSERT_TRUE(dm.IniciaTransacao());
  EXPECT_TRUE(dm.EmTransacao());
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (1)"));
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (2)"));
  EXPECT_TRUE(dm.RollbackTransacao());
  EXPECT_FALSE(dm.EmTransacao());
  EXPECT_EQ(t.Valor("select count(*) from T").toInt(), 0);

  // A second begin is refused and the open transaction is kept: its commit still commits.
  ASSERT_TRUE(dm.IniciaTransacao());
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (1)"));
  // The refusal must not commit, roll back or replace the open transaction: row 1 came before it
  // and row 2 comes after, and the commit has to keep both.
  EXPECT_FALSE(dm.IniciaTransacao());
  EXPECT_EQ(dm.GetMensagemErro(), "A transaction is already active");
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (2)"));
  EXPECT_TRUE(dm.ComitaTransacao());
  EXPECT_EQ(t.Valor("select count(*) from T").toInt(), 2);

  // Nothing open: commit and rollback fail.
  EXPECT_FALSE(dm.ComitaTransacao());
  EXPECT_EQ(dm.GetMensagemErro(), "Invalid transaction Object");
  EXPECT_FALSE(dm.RollbackTransacao());

  // The error row of a failed statement survives the caller's rollback.
  ASSERT_TRUE(dm.IniciaTransacao());
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (3)"));
  // The failed insert does not end the transaction; the rollback after it still finds one open and
  // takes away the first row 3.
  EXPECT_FALSE(dm.ExecutaDML("insert into T values (3)")); // duplicate key
  EXPECT_TRUE(dm.RollbackTransacao());
  EXPECT_EQ(t.Valor("select count(*) from T where A = 3").toInt(), 0);
  EXPECT_EQ(
      t.Valor("select count(*) from GER_LOG_ERRO where MENSAGEM = 'Erro ao executar a rotina [ExecutaDML]'").toInt(),
      1);

  // A cloned connection commits on its own.
  ASSERT_TRUE(dm.IniciaTransacao());
  // The second argument runs the statement on a clone, outside the transaction just begun, so the
  // rollback cannot undo row 4.
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (4)", true));
  EXPECT_TRUE(dm.RollbackTransacao());
  EXPECT_EQ(t.Valor("select count(*) from T where A = 4").toInt(), 1);

  // TratarTransacao acts only outside a caller's transaction, and only on I, C and R.
  dm.TratarTransacao("X", false);
  EXPECT_FALSE(dm.EmTransacao());
  dm.TratarTransacao("I", false);
  EXPECT_TRUE(dm.EmTransacao());
  // True says the transaction belongs to the caller, so the commit is ignored and the one begun by
  // "I" stays open until "R" arrives with false.
  dm.TratarTransacao("C", true);
  EXPECT_TRUE(dm.EmTransacao());
  dm.TratarTransacao("R", false);
  EXPECT_FALSE(dm.EmTransacao());
}

TEST(Conexao, ClonedConnectionFailuresAreReported)
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  TdmConexaoServer& srv = *dm.Servidor();
  t.Banco().Executa({"CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY)"});

  // A clone that refuses to close: the statement ran and stays committed, the call fails.
  bool bCloneFechado = false;
  // ClonaConexao is the replaceable step that supplies the clone. This version makes a normal one
  // and has it throw as it is about to disconnect, after the statement has run.
  srv.ClonaConexao = [&](const TSQLConnection& con) {
    std::unique_ptr<TSQLConnection> pClone = con.CloneConnection();
    pClone->BeforeDisconnect = [&](TSQLConnection*) {
      bCloneFechado = true;
      throw EDatabaseError("conexão presa");
    };
    return pClone;
  };
  // False here does not mean that nothing was written: row 1 is already committed, so repeating
  // the call would hit a duplicate key.
  EXPECT_FALSE(dm.ExecutaDML("insert into T values (1)", true));
  EXPECT_TRUE(bCloneFechado);
  EXPECT_EQ(dm.GetMensagemErro(), QString::fromUtf8("Erro ao liberar a conexão - conexão presa"));
  EXPECT_EQ(t.Valor("select count(*) from T").toInt(), 1);
  // The shared connection is untouched and still runs statements.
  EXPECT_TRUE(dm.ExecutaDML("insert into T values (2)"));

  // A clone that cannot open runs nothing.
  srv.ClonaConexao = [](const TSQLConnection& con) {
    std::unique_ptr<TSQLConnection> pClone = con.CloneConnection();
    // The old entry goes first, in whatever case it was written, so the bad path is the one
    // DataBase value left.
    pClone->Params.removeIf([](const QString& s) { return s.startsWith("DataBase=", Qt::CaseInsensitive); });
    pClone->Params.append("DataBase=/nao/existe/banco.fdb");
    return pClone;
  };
  EXPECT_FALSE(dm.ExecutaDML("insert into T values (3)", true));
  // The prefix tells the stages apart: this one for getting the clone, the earlier one for
  // releasing it.
  EXPECT_TRUE(dm.GetMensagemErro().startsWith(QString::fromUtf8("Erro ao buscar/clonar a conexão - ")))
      << dm.GetMensagemErro().toStdString();
  // Rows 1 and 2 remain. Row 3 must not have been written through the shared connection as a
  // fallback.
  EXPECT_EQ(t.Valor("select count(*) from T").toInt(), 2);
}

TEST(Conexao, DataHoraShiftsAndMovesOntoTheProcessingDate)
{
  const QDateTime dtRelogio(QDate(2024, 3, 10), QTime(14, 25));
  // The first flag keeps the clock's date when true and moves the time onto the processing date
  // when false; the second turns on the shift in hours. Here 14:25 stays as it is and lands on 5
  // March.
  EXPECT_EQ(AjustaDataHora(dtRelogio, false, false, 0, QDate(2024, 3, 5)), QDateTime(QDate(2024, 3, 5), QTime(14, 25)));
  // 01:30 less three hours crosses midnight, so the date goes back to 9 March too.
  EXPECT_EQ(AjustaDataHora(QDateTime(QDate(2024, 3, 10), QTime(1, 30)), true, true, -3, QDate(2024, 3, 5)),
            QDateTime(QDate(2024, 3, 9), QTime(22, 30)));
  // With the second flag off, the shift of -3 has no effect.
  EXPECT_EQ(AjustaDataHora(dtRelogio, true, false, -3, QDate(2024, 3, 5)), dtRelogio);
  {
    // Over the start of summer time in Sao Paulo (4 November 2018, midnight became 01:00) the
    // hours are still hours of the clock.
    const TFusoDoProcesso Fuso("America/Sao_Paulo");
    // Clock arithmetic gives 02:30 - 3 = 23:30 of the day before. Counting elapsed time instead
    // would give 22:30, because that night lacked the hour from 00:00 to 01:00.
    const QDateTime dt = AjustaDataHora(QDateTime(QDate(2018, 11, 4), QTime(2, 30)), true, true, -3, QDate());
    EXPECT_EQ(dt.date(), QDate(2018, 11, 3));
    EXPECT_EQ(dt.time(), QTime(23, 30));
    // An hour the zone skipped is a valid answer all the same.
    const QDateTime dtPulada = AjustaDataHora(QDateTime(QDate(2018, 11, 4), QTime(3, 30)), true, true, -3, QDate());
    ASSERT_TRUE(dtPulada.isValid());
    EXPECT_EQ(dtPulada.time(), QTime(0, 30));
    // 14:25 - 14 gives 00:25, which is then placed on 4 November 2018, where that time was
    // skipped; it must come back unchanged and valid.
    const QDateTime dtProcessamento = AjustaDataHora(dtRelogio, false, true, -14, QDate(2018, 11, 4));
    ASSERT_TRUE(dtProcessamento.isValid());
    EXPECT_EQ(dtProcessamento.date(), QDate(2018, 11, 4));
    EXPECT_EQ(dtProcessamento.time(), QTime(0, 25));
  }

  TConexaoTeste t;
  t.Apl().SetDataProcessamento(QDate(2020, 1, 2));
  const QDateTime dtAgora = QDateTime::currentDateTime();
  const QDateTime dtBanco = t.Conexao().DataHora(true, false);
  // The database's clock is compared with this process's, allowing under a minute of difference;
  // had the 2020 processing date been applied, the gap would be years.
  EXPECT_LT(qAbs(dtBanco.secsTo(dtAgora)), 60);
  EXPECT_EQ(t.Conexao().DataHora(false, false).date(), QDate(2020, 1, 2));
  // DataHora does not close the query it used, so code that shares cdsConsulta finds it open
  // afterwards.
  EXPECT_TRUE(t.Conexao().cdsConsulta->Active()); // left open
}
