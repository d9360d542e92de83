// Clock, connection number and list-item texts of each database kind; the Firebird ones run.

#include "app/DialetoBanco.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

TEST(DialetoRelogio, TextosPorTipo)
{
  const TDialetoBanco& Oracle = TDialetoBanco::DoTipo("ORACLE");
  const TDialetoBanco& SQLServer = TDialetoBanco::DoTipo("SQLSERVER");
  EXPECT_EQ(Oracle.DataHoraAtual(), "SYSDATE");
  EXPECT_EQ(Oracle.DataHoraAtualMaisMinutos(30), "SYSDATE + (1/24/60*30)");
  EXPECT_EQ(Oracle.ConsultaIdSessao(), "SELECT DISTINCT SID FROM V$MYSTAT");
  EXPECT_EQ(Oracle.ConsultaIdConexao(), "select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')");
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
}

TEST(DialetoRelogio, ConsultasDoFirebird)
{
  TConexaoTeste Con;
  TdmConexao& Banco = Con.Conexao();
  const TDialetoBanco& Firebird = TDialetoBanco::DoTipo("INTERBASE");

  const TResultadoConsulta Validade = Banco.Consulta("select " + Firebird.DataHoraAtualMaisMinutos(30) + " V, " +
                                                     Firebird.DataHoraAtual() + " A from RDB$DATABASE");
  EXPECT_EQ(Validade.DataHora(0, "A").secsTo(Validade.DataHora(0, "V")), 30 * 60);
  EXPECT_LE(std::abs(Validade.DataHora(0, "A").secsTo(QDateTime::currentDateTime())), 5);

  const QVariant vSessao = Banco.Consulta(Firebird.ConsultaIdSessao()).Valor(0, 0);
  EXPECT_GT(vSessao.toLongLong(), 0);
  EXPECT_EQ(Banco.Consulta(Firebird.ConsultaIdConexao()).Valor(0, 0), vSessao);

  const QString sSQL = "select count(*) from RDB$DATABASE where " + Firebird.CondicaoItemLista("'GM,FIAT'", ":ITEM");
  for (const auto& [sItem, iEsperado] : {std::pair{",FIAT,", 1}, {",GM,", 1}, {",FIA,", 0}, {",IAT,", 0}})
    EXPECT_EQ(Banco.Consulta(sSQL, {{"ITEM", QString(sItem)}}).Valor(0, 0).toInt(), iEsperado) << sItem;
}
