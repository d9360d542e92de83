// Clock, connection number and list-item texts of each database kind; the Firebird ones run.

#include "app/DialetoBanco.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

// Checks the SQL fragments that each database kind's dialect object builds for clocks, session
// numbers, list membership, savepoints, row locks and sequences. Texts are compared character by
// character without a server, so a change of spacing fails too. The last test runs the Firebird
// fragments on a real connection and checks what they return.
TEST(DialetoRelogio, TextosPorTipo)
{
  const TDialetoBanco& Oracle = TDialetoBanco::DoTipo("ORACLE");
  const TDialetoBanco& SQLServer = TDialetoBanco::DoTipo("SQLSERVER");
  EXPECT_EQ(Oracle.DataHoraAtual(), "SYSDATE");
  EXPECT_EQ(Oracle.DataHoraAtualMaisMinutos(30), "SYSDATE + (1/24/60*30)");
  EXPECT_EQ(Oracle.ConsultaIdSessao(), "SELECT DISTINCT SID FROM V$MYSTAT");
  EXPECT_EQ(Oracle.ConsultaIdConexao(), "select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')");
  // The list is wrapped in commas so its first and last items match like the others; the bound
  // value must bring its own commas, as in ",GM,". INSTR takes the searched text first, CHARINDEX
  // takes it second.
  EXPECT_EQ(Oracle.CondicaoItemLista("MARCA", ":MARCA"), "INSTR(',' || MARCA || ',', :MARCA) > 0");
  EXPECT_EQ(SQLServer.DataHoraAtual(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(SQLServer.DataHoraAtualMaisMinutos(30), "dateadd(minute,30,CURRENT_TIMESTAMP)");
  EXPECT_EQ(SQLServer.ConsultaIdSessao(), "SELECT @@SPID SID");
  EXPECT_EQ(SQLServer.ConsultaIdConexao(), "SELECT @@SPID SID");
  EXPECT_EQ(SQLServer.CondicaoItemLista("MARCA", ":MARCA"), "CHARINDEX(:MARCA, ',' + MARCA + ',') > 0");
  EXPECT_EQ(Oracle.AbreSavepoint("X"), "SAVEPOINT X");
  EXPECT_EQ(Oracle.DesfazSavepoint("X"), "ROLLBACK TO SAVEPOINT X");
  EXPECT_EQ(SQLServer.AbreSavepoint("X"), "SAVE TRANSACTION X");
  EXPECT_EQ(SQLServer.DesfazSavepoint("X"), "ROLLBACK TRANSACTION X");
  EXPECT_EQ(TDialetoBanco::DoTipo("DB2").AbreSavepoint("X"), "SAVEPOINT X ON ROLLBACK RETAIN CURSORS");
  EXPECT_EQ(TDialetoBanco::DoTipo("DB2").DesfazSavepoint("X"), "ROLLBACK TO SAVEPOINT X");
  // Row locks not waited for: a session setting where the kind has one.
  EXPECT_EQ(SQLServer.SemEsperaDeBloqueio(), "SET LOCK_TIMEOUT 0");
  EXPECT_EQ(TDialetoBanco::DoTipo("DB2").SemEsperaDeBloqueio(), "SET CURRENT LOCK TIMEOUT NOT WAIT");
  EXPECT_EQ(Oracle.SemEsperaDeBloqueio(), "");
  EXPECT_EQ(TDialetoBanco::DoTipo("INTERBASE").SemEsperaDeBloqueio(), "");
  // Rows held to the end of the transaction, each kind in its manual's words.
  const auto retem = [](const char* sTipo) {
    // Only the kind varies between calls, so the expected texts differ just in the lock clause.
    // The condition is passed through with its placeholders still to be bound.
    return TDialetoBanco::DoTipo(sTipo).ConsultaComBloqueio("MENU", "GER_AGENDAMENTO", "MENU = ? and CONTADOR = ?");
  };
  EXPECT_EQ(retem("INTERBASE"), "select MENU from GER_AGENDAMENTO where MENU = ? and CONTADOR = ? with lock");
  EXPECT_EQ(retem("ORACLE"), "select MENU from GER_AGENDAMENTO where MENU = ? and CONTADOR = ? for update nowait");
  // Here the lock is a table hint, so it must stand before the where clause and not at the end.
  EXPECT_EQ(retem("SQLSERVER"),
            "select MENU from GER_AGENDAMENTO with (updlock, rowlock) where MENU = ? and CONTADOR = ?");
  EXPECT_EQ(retem("DB2"),
            "select MENU from GER_AGENDAMENTO where MENU = ? and CONTADOR = ? with rs use and keep update locks");
}

// The move of a sequence past a table's largest ID: one atomic draw of that many values.
TEST(DialetoRelogio, AvancoDeSequenciaPorTipo)
{
  EXPECT_EQ(TDialetoBanco::DoTipo("INTERBASE").AvancaSequencia("GEN_T", 40),
            "SELECT GEN_ID(GEN_T, 40) FROM RDB$DATABASE");
  // NEXTVAL is drawn once per row, so 40 generated rows move the sequence 40 steps. DB2 gets its
  // rows from a recursive query that counts from 1 to 40.
  EXPECT_EQ(TDialetoBanco::DoTipo("ORACLE").AvancaSequencia("GEN_T", 40),
            "SELECT GEN_T.NEXTVAL FROM DUAL CONNECT BY LEVEL <= 40");
  // NOCOUNT keeps row-count messages from coming ahead of the result. The procedure hands back the
  // last value of the range as SQL_VARIANT, hence the cast to a plain integer.
  EXPECT_EQ(TDialetoBanco::DoTipo("SQLSERVER").AvancaSequencia("GEN_T", 40),
            "SET NOCOUNT ON; DECLARE @ULTIMO SQL_VARIANT; EXEC sp_sequence_get_range @sequence_name = N'GEN_T', "
            "@range_size = 40, @range_last_value = @ULTIMO OUTPUT; SELECT CAST(@ULTIMO AS BIGINT)");
  EXPECT_EQ(TDialetoBanco::DoTipo("DB2").AvancaSequencia("GEN_T", 40),
            "WITH PASSOS (I) AS (SELECT 1 FROM SYSIBM.SYSDUMMY1 UNION ALL SELECT I + 1 FROM PASSOS WHERE I < 40) "
            "SELECT NEXT VALUE FOR GEN_T FROM PASSOS");
}

TEST(DialetoRelogio, ConsultasDoFirebird)
{
  TConexaoTeste Con;
  TdmConexao& Banco = Con.Conexao();
  const TDialetoBanco& Firebird = TDialetoBanco::DoTipo("INTERBASE");

  // Both times are read in one statement, where Firebird's clock stands still, so the difference
  // can be checked as exactly 1800 seconds.
  const TResultadoConsulta Validade = Banco.Consulta("select " + Firebird.DataHoraAtualMaisMinutos(30) + " V, " +
                                                     Firebird.DataHoraAtual() + " A from RDB$DATABASE");
  EXPECT_EQ(Validade.DataHora(0, "A").secsTo(Validade.DataHora(0, "V")), 30 * 60);
  EXPECT_LE(std::abs(Validade.DataHora(0, "A").secsTo(QDateTime::currentDateTime())), 5);

  const QVariant vSessao = Banco.Consulta(Firebird.ConsultaIdSessao()).Valor(0, 0);
  // The number itself cannot be foreseen, so it is only required to be positive and the same from
  // both queries on this connection.
  EXPECT_GT(vSessao.toLongLong(), 0);
  EXPECT_EQ(Banco.Consulta(Firebird.ConsultaIdConexao()).Valor(0, 0), vSessao);

  // A quoted literal stands in for the column. Wrapped, it reads ",GM,FIAT,", which contains
  // ",FIAT," but not ",FIA,", so part of an item does not match. RDB$DATABASE has one row, so the
  // count is 1 or 0.
  const QString sSQL = "select count(*) from RDB$DATABASE where " + Firebird.CondicaoItemLista("'GM,FIAT'", ":ITEM");
  for (const auto& [sItem, iEsperado] : {std::pair{",FIAT,", 1}, {",GM,", 1}, {",FIA,", 0}, {",IAT,", 0}})
    EXPECT_EQ(Banco.Consulta(sSQL, {{"ITEM", QString(sItem)}}).Valor(0, 0).toInt(), iEsperado) << sItem;
}
