// Clock, connection number and list-item texts of each database kind; the Firebird ones run.

#include "app/DialetoBanco.h"
#include "tests/app/ConsultaFirebird.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

TEST(DialetoRelogio, TextosPorTipo)
{
  const TDialetoBanco& Oracle = TDialetoBanco::DoTipo("ORACLE");
  const TDialetoBanco& SQLServer = TDialetoBanco::DoTipo("SQLSERVER");
  EXPECT_EQ(Oracle.DataHoraAtual(), "SYSDATE");
  EXPECT_EQ(Oracle.DataHoraAtualMaisMinutos(30), "SYSDATE + (1/24/60*30)");
  EXPECT_EQ(Oracle.ConsultaDataHora(), "select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL");
  EXPECT_EQ(Oracle.ConsultaIdSessao(), "SELECT DISTINCT SID FROM V$MYSTAT");
  EXPECT_EQ(Oracle.ConsultaIdConexao(), "select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')");
  EXPECT_EQ(Oracle.CondicaoItemLista("MARCA"), "INSTR(',' || MARCA || ',', ?) > 0");
  EXPECT_EQ(SQLServer.DataHoraAtual(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(SQLServer.DataHoraAtualMaisMinutos(30), "dateadd(minute,30,CURRENT_TIMESTAMP)");
  EXPECT_EQ(SQLServer.ConsultaIdSessao(), "SELECT @@SPID SID");
  EXPECT_EQ(SQLServer.ConsultaIdConexao(), "SELECT @@SPID SID");
  EXPECT_EQ(SQLServer.CondicaoItemLista("MARCA"), "CHARINDEX(?, ',' + MARCA + ',') > 0");

  // Texts of the clock: a timestamp as it stands, a text in the program's format.
  EXPECT_EQ(LeDataHoraBanco(QVariant(QString("10/03/2024 14:25:07"))), QDateTime(QDate(2024, 3, 10), QTime(14, 25, 7)));
  EXPECT_EQ(LeDataHoraBanco(QVariant(QDate(2024, 3, 10))), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
  EXPECT_FALSE(LeDataHoraBanco(QVariant(QString("ontem"))).isValid());
}

TEST(DialetoRelogio, ConsultasDoFirebird)
{
  TBancoTeste Banco;
  TConsultaFirebird Consulta(Banco.Conexao());
  const TDialetoBanco& Firebird = TDialetoBanco::DoTipo("INTERBASE");

  const QDateTime dtRelogio = LeDataHoraBanco(Consulta.Consulta(Firebird.ConsultaDataHora()).Valor(0, 0));
  EXPECT_LE(std::abs(dtRelogio.secsTo(QDateTime::currentDateTime())), 5);

  const TResultadoConsulta Validade =
      Consulta.Consulta("select " + Firebird.DataHoraAtualMaisMinutos(30) + " V, " + Firebird.DataHoraAtual() +
                        " A from RDB$DATABASE");
  EXPECT_EQ(Validade.DataHora(0, "A").secsTo(Validade.DataHora(0, "V")), 30 * 60);

  EXPECT_GT(Consulta.Consulta(Firebird.ConsultaIdSessao()).Valor(0, 0).toLongLong(), 0);
  EXPECT_EQ(Consulta.Consulta(Firebird.ConsultaIdConexao()).Valor(0, 0),
            Consulta.Consulta(Firebird.ConsultaIdSessao()).Valor(0, 0));

  const QString sSQL = "select count(*) from RDB$DATABASE where " + Firebird.CondicaoItemLista("'GM,FIAT'");
  for (const auto& [sItem, iEsperado] : {std::pair{",FIAT,", 1}, {",GM,", 1}, {",FIA,", 0}, {",IAT,", 0}})
    EXPECT_EQ(Consulta.Consulta(sSQL, {QString(sItem)}).Valor(0, 0).toInt(), iEsperado) << sItem;
}
