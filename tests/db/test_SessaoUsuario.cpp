// User sessions on a Firebird test database with an injected clock; the memory watch; the SQL
// trace into monitor.txt; the modal answer of the server half.

#include "app/MensagemWeb.h"
#include "app/Processo.h"
#include "db/SessaoUsuario.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// Fixture shared by the database tests. googletest builds a new object for each test, so the
// connection, the clock and the session identifier start afresh. Timer ticks are called directly
// as methods instead of being awaited, and results are read back from the tables.
class SessaoUsuario : public ::testing::Test
{
protected:
  // Servidor is a reference obtained from Con, so Con has to stay declared before it: members are
  // initialised in declaration order.
  SessaoUsuario() : Servidor(*Con.Conexao().Servidor())
  {
    // The time of the last sweep is kept in a column of this row; without the row the tests would
    // have nothing to read or update there.
    Con.Banco().Executa({"insert into GER_EMPRESA (EMPRESA) values (1)"});
    // The lambda captures the fixture and reads dtLocal at each call, so a test moves the clock
    // just by assigning dtLocal.
    Servidor.RelogioLocal = [this] { return dtLocal; };
  }

  // The condition is pasted into the SQL as it stands. Expired rows count too unless the condition
  // excludes them.
  int Contagem(const QString& sCondicao)
  {
    return Con.Valor("select count(*) from GER_SESSAO_USUARIO where " + sCondicao).toInt();
  }
  // Plants a session row that belongs to some other program. sValidade is inserted unquoted
  // because it is an SQL expression evaluated by the database; the default lies one day ahead, and
  // "current_timestamp - 1" gives a row that expired a day ago.
  void OutraSessao(int iId, int iUsuario, const QString& sAplicativo,
                   const QString& sValidade = "current_timestamp + 1")
  {
    Con.Banco().Executa({QString("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
                                 "values (%1, %2, %3, '%4')")
                             .arg(iId)
                             .arg(iUsuario)
                             .arg(sValidade, sAplicativo)});
  }
  // The identifier is a floating-point number. Format 'f' with no decimals keeps every digit,
  // where the default format would turn 120009999 into 1.2001e+08 and match no row.
  QString ProprioId() const { return QString::number(Servidor.RetornaIDSessaoUsuario(), 'f', 0); }

  TConexaoTeste Con;
  TdmConexaoServer& Servidor;
  QDateTime dtLocal = QDateTime::currentDateTime();
  const QString sPrograma = QFileInfo(NomeModulo()).fileName();
};

} // namespace

TEST(SessaoUsuarioId, NumeroDoBancoZerosESorteio)
{
  // The draw is padded to four digits and appended to the database number: "7" and 5 give "7" +
  // "0005", that is 70005. A draw of 9999 fills all four places and needs no padding.
  EXPECT_EQ(IdSessaoUsuario("7", 5), 70005.0);
  EXPECT_EQ(IdSessaoUsuario("53", 7), 530007.0);
  EXPECT_EQ(IdSessaoUsuario("12", 9999), 120009999.0);
}

TEST_F(SessaoUsuario, AberturaGravaUmaLinhaDoPrograma)
{
  EXPECT_EQ(Con.Conexao().RetornaIDSessaoUsuario(), -1);
  EXPECT_FALSE(Servidor.tmrSessoes->isActive());
  // Fixing the draw before the session opens makes the end of the identifier predictable, here
  // "0005".
  Servidor.SorteioSessao = [] { return 5; };
  Con.Apl().SetEmpresa(3);
  Con.Apl().SetRevenda(4);

  Con.Conexao().IncluiSessaoUsuario(8);
  // Signing in again as the same user must leave one row for the program, not two.
  Con.Conexao().IncluiSessaoUsuario(8);

  const QString sConexao = Servidor.RetornaIDBD();
  ASSERT_FALSE(sConexao.isEmpty());
  EXPECT_EQ(ProprioId(), sConexao + "0005");
  EXPECT_EQ(Contagem("NOME_APLICATIVO = '" + sPrograma + "'"), 1);
  // The validity is 30 minutes, checked with a minute of tolerance on either side. It is compared
  // with the database's clock, not with dtLocal.
  EXPECT_EQ(Contagem("ID = " + ProprioId() +
                     " and USUARIO = 8 and EMPRESA = 3 and REVENDA = 4 and ID_BANCO = " + sConexao +
                     " and DTA_VALIDADE between dateadd(minute, 29, current_timestamp) and "
                     "dateadd(minute, 31, current_timestamp)"),
            1);
  EXPECT_TRUE(Servidor.tmrSessoes->isActive());
  // Five minutes in milliseconds, so several ticks fit into the 30 minutes of validity.
  EXPECT_EQ(Servidor.tmrSessoes->interval(), 300000);
  // The session number is a query of the configured kind: no error row at sign-in.
  EXPECT_EQ(Con.Valor("select count(*) from GER_LOG_ERRO").toInt(), 0);
}

// A session row the database refuses opens no session: no identifier, no renewal, the error
// recorded.
TEST_F(SessaoUsuario, LinhaRecusadaNaoAbreSessao)
{
  // The trigger makes the database itself reject every insert into the session table, so the
  // failure takes the real error path.
  Con.Banco().Executa({"create exception E_SESSAO 'sessao recusada'",
                       "create trigger T_SESSAO for GER_SESSAO_USUARIO before insert as begin exception E_SESSAO; end"});
  Con.Conexao().IncluiSessaoUsuario(8);
  EXPECT_EQ(Con.Conexao().RetornaIDSessaoUsuario(), -1);
  EXPECT_FALSE(Servidor.tmrSessoes->isActive());
  EXPECT_EQ(Contagem("USUARIO = 8"), 0);
  EXPECT_TRUE(Con.Conexao().GetMensagemErro().contains("sessao recusada"))
      << Con.Conexao().GetMensagemErro().toStdString();
}

TEST_F(SessaoUsuario, RemocaoLevaAsLinhasWebDoUsuarioSozinho)
{
  Con.Conexao().IncluiSessaoUsuario(8);
  OutraSessao(1, 8, "TrovDMSPrincipal");
  OutraSessao(2, 9, "TrovDMSPrincipal");
  Con.Conexao().RemoveSessaoAtiva();
  EXPECT_EQ(Contagem("USUARIO = 8"), 0);
  EXPECT_EQ(Contagem("USUARIO = 9"), 1);
  EXPECT_TRUE(Servidor.tmrSessoes->isActive()); // renewing a missing row changes nothing

  // Another program of the user is open: its web rows stay.
  Con.Conexao().IncluiSessaoUsuario(9);
  OutraSessao(3, 9, "OutroPrograma.exe");
  Con.Conexao().RemoveSessaoAtiva();
  // User 9 had three rows: web row 2, row 3 of the other program and the session's own. Only the
  // last one goes, which leaves two.
  EXPECT_EQ(Contagem("USUARIO = 9"), 2);
  EXPECT_EQ(Contagem("ID = " + ProprioId()), 0);
}

TEST_F(SessaoUsuario, DestruirOServidorRemoveASessao)
{
  TAplicacao Apl2;
  Apl2.SetBancoDados("INTERBASE");
  Apl2.SetDataBase(Con.Banco().Arquivo());
  Apl2.SetUsuarioPadraoFirebird(true);
  // A second connection to the same database file, so that Con can still count the rows after this
  // one is destroyed.
  auto pConexao = std::make_unique<TdmConexao>(Apl2);
  ASSERT_TRUE(pConexao->AbreConexao());
  pConexao->IncluiSessaoUsuario(12);
  EXPECT_EQ(Contagem("USUARIO = 12"), 1);
  pConexao.reset();
  EXPECT_EQ(Contagem("USUARIO = 12"), 0);
}

TEST_F(SessaoUsuario, TickVarreQuandoNinguemVarreuHa20Minutos)
{
  Con.Conexao().IncluiSessaoUsuario(8);
  OutraSessao(1, 9, "Velho.exe", "current_timestamp - 1");

  // Never swept: the first tick sweeps.
  Servidor.tmrSessoesTimer();
  EXPECT_EQ(Contagem("ID = 1"), 0);
  const QDateTime dtVarredura = Con.Valor("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA").toDateTime();
  ASSERT_TRUE(dtVarredura.isValid());

  OutraSessao(2, 9, "Velho.exe", "current_timestamp - 1");
  // The clock is set relative to the stored sweep time, so the margins are exact: at 19 minutes
  // the expired row stays, at 21 it is removed.
  dtLocal = dtVarredura.addSecs(19 * 60);
  Servidor.tmrSessoesTimer();
  EXPECT_EQ(Contagem("ID = 2"), 1);

  dtLocal = dtVarredura.addSecs(21 * 60);
  Servidor.tmrSessoesTimer();
  EXPECT_EQ(Contagem("ID = 2"), 0);
  EXPECT_EQ(Contagem("ID = " + ProprioId()), 1);
}

TEST_F(SessaoUsuario, TickRenovaASessao)
{
  Con.Conexao().IncluiSessaoUsuario(8);
  // A sweep stamped just now means none is due, so the new validity comes from the renewal alone.
  // The session's own row is expired first to make that renewal visible.
  Con.Banco().Executa({"update GER_EMPRESA set ULTIMA_ATUALIZACAO_SESSAO = current_timestamp",
                       "update GER_SESSAO_USUARIO set DTA_VALIDADE = current_timestamp - 1"});
  Servidor.tmrSessoesTimer();
  EXPECT_EQ(Contagem("DTA_VALIDADE > dateadd(minute, 29, current_timestamp)"), 1);
}

TEST_F(SessaoUsuario, TickDentroDeTransacaoNaoGravaNada)
{
  Con.Conexao().IncluiSessaoUsuario(8);
  OutraSessao(1, 9, "Velho.exe", "current_timestamp - 1");
  // With its own row expired as well, a renewal would lower the final count of two, as would a
  // sweep or a removal. The commit comes before the checks so that any write made inside the
  // transaction would show.
  Con.Banco().Executa({"update GER_SESSAO_USUARIO set DTA_VALIDADE = current_timestamp - 1"});
  ASSERT_TRUE(Con.Conexao().IniciaTransacao());
  Servidor.tmrSessoesTimer();
  Servidor.RemoveSessoesExpiradas();
  Con.Conexao().RemoveSessaoAtiva();
  ASSERT_TRUE(Con.Conexao().ComitaTransacao());
  EXPECT_TRUE(Con.Valor("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA").isNull());
  EXPECT_EQ(Contagem("DTA_VALIDADE < current_timestamp"), 2);
}

TEST(MonitorMemoria, LiberaAcimaDoLimite)
{
  TMonitorMemoria Monitor;
  EXPECT_TRUE(Monitor.tmrMemoria->isActive());
  EXPECT_EQ(Monitor.tmrMemoria->interval(), 150000);
  // The limit itself, 120000 KB, releases nothing; one KB more does.
  for (const auto& [iKB, bLibera] : {std::pair{qint64(120000), false}, {qint64(120001), true}}) {
    int iLiberacoes = 0;
    // The init-capture makes a copy because a structured binding cannot be captured directly
    // before C++20.
    Monitor.MemoriaKB = [iKB = iKB] { return iKB; };
    Monitor.Libera = [&] {
      // The timer is stopped during the release, so a slow release cannot be entered again by the
      // next tick. It runs again afterwards, whether or not anything was released.
      EXPECT_FALSE(Monitor.tmrMemoria->isActive());
      ++iLiberacoes;
    };
    Monitor.tmrMemoriaTimer();
    EXPECT_EQ(iLiberacoes, bLibera ? 1 : 0) << iKB;
    EXPECT_TRUE(Monitor.tmrMemoria->isActive());
  }
}

TEST_F(SessaoUsuario, TraceDoSQLEmMonitorTxt)
{
  Con.Apl().DefinePastaExecutavel(Con.Banco().Pasta());
  const QString sArquivo = Con.Banco().Pasta() + "/monitor.txt";
  TdmConexao& Conexao = Con.Conexao();

  Conexao.ExecutaSQLString("select count(*) from GER_EMPRESA");
  EXPECT_FALSE(QFile::exists(sArquivo)); // off by default

  Conexao.HabilitaMonitor(true);
  // The extra spaces are deliberate: the trace is expected to collapse them to single ones.
  Conexao.ExecutaSQLString("select  EMPRESA   from GER_EMPRESA");
  Conexao.ExecutaDML("update GER_USUARIO set SENHA = 'segredo' where LOGIN = 'ANA'");
  // The value travels as a parameter and must not reach the file. It contains "segredo", so the
  // one search below covers both this value and the literal in the update.
  Conexao.Consulta("select count(*) from GER_USUARIO where SENHA = :SENHA", {{"SENHA", "outro-segredo"}});
  // A line of the driver itself is dropped.
  Conexao.SQLMonitor1->TraceList.append("INTERBASE  Error  -  isc_dsql_prepare");
  Conexao.SQLMonitor1LogTrace(Conexao.SQLMonitor1);
  Conexao.HabilitaMonitor(false);
  Conexao.ExecutaSQLString("select 'depois' from GER_EMPRESA");
  EXPECT_TRUE(Conexao.SQLMonitor1->TraceList.isEmpty());

  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QStringList lstLinhas = QString::fromUtf8(arq.readAll()).split('\n', Qt::SkipEmptyParts);
  // One line for each of the three statements run while the monitor was on.
  ASSERT_EQ(lstLinhas.size(), 3) << lstLinhas.join('\n').toStdString();
  const QRegularExpression reCarimbo("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d -  ");
  for (const QString& sLinha : lstLinhas)
    EXPECT_TRUE(reCarimbo.match(sLinha).hasMatch()) << sLinha.toStdString();
  EXPECT_TRUE(lstLinhas[0].endsWith(" -  select EMPRESA from GER_EMPRESA"));
  EXPECT_TRUE(lstLinhas[1].endsWith("set SENHA = '***' where LOGIN = '***'")) << lstLinhas[1].toStdString();
  const QString sTexto = lstLinhas.join('\n');
  EXPECT_FALSE(sTexto.contains("segredo"));
  EXPECT_FALSE(sTexto.contains("depois"));
  EXPECT_FALSE(sTexto.contains("INTERBASE"));
}

TEST_F(SessaoUsuario, ShowModalTrovPerguntaAWeb)
{
  QString sComponente;
  Con.Apl().DefinePausaCallback(10);
  // ShowModalTrov does not return until it has an answer, so the reply is scheduled beforehand and
  // runs from the event loop while the call waits.
  QTimer::singleShot(20, [&] {
    auto pConfirmacao = std::make_shared<TMensagemWebConfirmacao>();
    // The answer carries the identifier of the pending question, which exists only once
    // ShowModalTrov has asked it.
    pConfirmacao->id = Con.Apl().MensagemPergunta()->id;
    pConfirmacao->Resposta = mrYes;
    sComponente = Con.Apl().MensagemPergunta()->nomeComponente;
    Con.Apl().SetMensagemWebConfirmacao(pConfirmacao);
  });
  EXPECT_EQ(Servidor.ShowModalTrov(), mrYes);
  EXPECT_EQ(sComponente, "TdmConexaoServer");
}
