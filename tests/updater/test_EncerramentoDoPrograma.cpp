// A stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT) sent to the program, run as a process of its own on the
// demo, while its window's thread is inside a Firebird statement that no loop of it can leave: one
// waiting for a row another workstation holds (the unattended run's invoice, the sign-in's row of
// the user, the end's own update of that row), one on a server that froze, one of a step of the
// start-up. It ends within a couple of seconds instead of waiting as long as the row is held (here,
// until it ended or the cap), in order whenever that order moves (the invoice told as not updated,
// the stop in its log), over a slow link to the server too, with 128 plus the signal's number;
// nothing of the cut invoice is written. Signals that come together are one stop; a stop asked for
// again ends it at once; a hang-up its starter left ignored (nohup) is ignored.

#include "db/demo/BancoDemo.h"
#include "network/EncerramentoPorSinal.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/EstacoesFirebird.h"
#include "tests/support/FimPorSinal.h"
#include "tests/support/TempoMedido.h"
#include "tests/updater/ServidorFirebirdTeste.h"
#include "updater/Menu.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace encerramento_programa {

// A bound on the time from the signal to the end: the stop's own limit; a statement that waits does
// so as long as the row is held, here the cap.
constexpr int iMsFimLimite = iMsLimiteDoFim;

// The pause between two looks at the database's monitoring tables (a poll, not a wait for the
// event).
constexpr int iIntervaloMs = 50;

const QString sNota5101 = QStringLiteral("35261145731089000102550010000051011417305180");

class Encerramento : public ::testing::Test
{
protected:
  Encerramento() : sPasta(dir.filePath("demo"))
  {
    QString sErro;
    // The workstations' database is a copy of the demo's, which this process's engine opened in a
    // mode of its own, named by conexao.dat; the workstations share it in the mode several
    // processes share (FIREBIRD).
    bPronta = CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco) &&
              QFile::copy(QDir(sPasta).filePath(sArquivoBancoDemo), sBanco()) && DefineBanco(sBanco()) &&
              QFile::copy(QStringLiteral(EIS_PROGRAMA), Executavel()) &&
              QFile::setPermissions(Executavel(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
              RaizFirebirdSuperClassic(dir.filePath("firebird"));
    EXPECT_TRUE(bPronta) << sErro.toStdString();
    ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    ambiente.insert("XDG_CONFIG_HOME", dir.filePath("config-usuario"));
    ambiente.insert("XDG_DATA_HOME", dir.filePath("dados-usuario"));
    ambiente.insert("FIREBIRD", dir.filePath("firebird"));
    ambiente.remove("EIS_CAPTURA_SQL");
  }

  QString sBanco() const { return QDir(sPasta).filePath("estacoes.fdb"); }
  QString Executavel() const { return QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota"); }
  QString LogDaExecucao() const { return QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log"); }

  // conexao.dat names sNome as the database (with the lines given after it).
  bool DefineBanco(const QString& sNome, const QString& sMais = QString()) const
  {
    QFile conexao(QDir(sPasta).filePath("config/conexao.dat"));
    if (!conexao.open(QIODevice::ReadOnly))
      return false;
    QString sConexao = QString::fromUtf8(conexao.readAll());
    conexao.close();
    sConexao.replace(QRegularExpression(QStringLiteral("\\[DATABASE\\]=[^\n]*")),
                     QStringLiteral("[DATABASE]=") + sNome + sMais);
    return conexao.open(QIODevice::WriteOnly | QIODevice::Truncate) && conexao.write(sConexao.toUtf8()) >= 0;
  }

  // The program started with lParametros in the demo folder's sEstacao, its standard error output
  // read by the test.
  bool Inicia(QProcess& p, const QStringList& lParametros, const char* sEstacao = "estacao") const
  {
    const QString sPastaEstacao = QDir(sPasta).filePath(QString::fromLatin1(sEstacao));
    QDir().mkpath(sPastaEstacao);
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(sPastaEstacao);
    p.start(Executavel(), lParametros);
    return p.waitForStarted(iEsperaTeste);
  }
  static QStringList Desassistido() { return {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"}; }
  static QStringList ComJanela() { return {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900"}; }

  // What isql answers on the workstations' database (sNome: another one).
  QString Consulta(const QString& sComandos, const QString& sNome = QString(), const QString& sSenha = QString()) const
  {
    return ConsultaIsql(ambiente, sNome.isEmpty() ? sBanco() : sNome, sComandos, sSenha);
  }
  // The first value a query answers, as isql writes it ("<null>" for a null), between brackets.
  QString Valor(const QString& sExpressao, const QString& sDe, const QString& sNome = QString(),
                const QString& sSenha = QString()) const
  {
    const QString sSaida = Consulta(
        QStringLiteral("select '[' || coalesce(%1, '<null>') || ']' from %2;\n").arg(sExpressao, sDe), sNome, sSenha);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(sSaida);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?") + sSaida;
  }
  QString EstacaoDoUsuario(const QString& sNome = QString(), const QString& sSenha = QString()) const
  {
    return Valor(QStringLiteral("IP"), QStringLiteral("GER_USUARIO where LOGIN = 'DEMO'"), sNome, sSenha);
  }
  // Once the user's row names the program's workstation (its user signed in) and fPronto holds, while
  // it runs: that workstation ("<null>" when it never did). The row is looked at every iIntervaloMs
  // (a poll).
  QString EsperaAEstacao(const QProcess& programa, const QString& sNome = QString(), const QString& sSenha = QString(),
                         const std::function<bool()>& fPronto = {}) const
  {
    QString sEstacao;
    for (const QDeadlineTimer prazo(iEsperaPrograma); !prazo.hasExpired() && programa.state() == QProcess::Running;) {
      sEstacao = EstacaoDoUsuario(sNome, sSenha);
      if (sEstacao != u"<null>" && !sEstacao.startsWith(u'?') && (!fPronto || fPronto()))
        return sEstacao;
      QThread::msleep(iIntervaloMs);
    }
    return QStringLiteral("<null>");
  }
  // The workstations' database, copied to a file of the server's own: its file.
  QString CopiaAoServidor() const
  {
    const QString sArquivo = dir.filePath("servidor-banco.fdb");
    EXPECT_TRUE(QFile::copy(sBanco(), sArquivo));
    return sArquivo;
  }

  // Waits until a statement of another attachment whose text holds sTrecho runs (one that waits on
  // a row another transaction holds stays so), while the program runs.
  bool ComandoEsperando(const QString& sTrecho, const QProcess& programa, const QString& sNome = QString(),
                        const QString& sSenha = QString()) const
  {
    const QString sConta = QStringLiteral("count(*)");
    const QString sDe = QStringLiteral("MON$STATEMENTS where MON$STATE = 1 and MON$ATTACHMENT_ID <> "
                                       "CURRENT_CONNECTION and upper(MON$SQL_TEXT) containing '%1'")
                            .arg(sTrecho.toUpper());
    for (const QDeadlineTimer prazo(iEsperaTeste); !prazo.hasExpired() && programa.state() == QProcess::Running;) {
      if (Valor(sConta, sDe, sNome, sSenha).toInt() > 0)
        return true;
      QThread::msleep(iIntervaloMs);
    }
    return false;
  }

  // The messages the run wrote in logorvane.txt of the demo folder's sEstacao, without their time.
  QStringList Mensagens(const char* sEstacao = "estacao") const
  {
    QFile arq(LogDeMensagens(sEstacao));
    if (!arq.open(QIODevice::ReadOnly))
      return {};
    QStringList l;
    static const QRegularExpression reData(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4}\\] \\[\\d\\d:\\d\\d:\\d\\d\\] : "));
    for (const QString& sLinha : QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch m = reData.match(sLinha);
      l << (m.hasMatch() ? sLinha.mid(m.capturedLength()) : u'?' + sLinha);
    }
    return l;
  }
  QString LogDeMensagens(const char* sEstacao = "estacao") const
  {
    return QDir(sPasta).filePath(QString::fromLatin1(sEstacao) + QStringLiteral("/logorvane.txt"));
  }

  // The run log's lines.
  QStringList LinhasDoLog() const
  {
    QFile arq(LogDaExecucao());
    if (!arq.open(QIODevice::ReadOnly))
      return {};
    QStringList l = QString::fromLatin1(arq.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
      l.removeLast();
    return l;
  }

  QTemporaryDir dir;
  QString sPasta;
  QProcessEnvironment ambiente;
  bool bPronta = false;
};

QString NomeSinal(int iSinal) { return QStringLiteral("SIG") + QLatin1String(sigabbrev_np(iSinal)); }

// The unattended run waits for invoice 5101, which another workstation holds, and is sent one
// signal of a stop (SIGHUP with its standard error output's reader gone, as with a closed
// session): the statement is cut after the orderly end's moment and the run ends in order, with
// 128 plus the signal's number, 5101 told as not updated and the stop as the log's last line; 5101
// is as it was.
TEST_F(Encerramento, UmSinalCortaAAtualizacaoQueEsperaPelaLinha)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  for (const auto& [iSinal, bSaidaSemLeitor] :
       {std::pair{SIGTERM, false}, std::pair{SIGINT, false}, std::pair{SIGHUP, true}, std::pair{SIGQUIT, false}}) {
    SCOPED_TRACE(NomeSinal(iSinal).toStdString());
    QFile::remove(LogDaExecucao());
    TOutraEstacaoIsql outra(ambiente, sBanco(), ComandoQuePrendeNota(5101));
    ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
    QProcess programa;
    // Its standard error output a pipe of the test's own, whose reader goes before the signal.
    int aErro[2] = {-1, -1};
    if (bSaidaSemLeitor) {
      ASSERT_EQ(pipe2(aErro, O_CLOEXEC), 0);
      programa.setChildProcessModifier([iEscrita = aErro[1]] { dup2(iEscrita, STDERR_FILENO); });
    }
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    if (bSaidaSemLeitor)
      close(aErro[1]);
    ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa))
        << programa.readAllStandardError().toStdString();
    if (bSaidaSemLeitor)
      close(aErro[0]);
    const TFimPorSinal fim = EncerraPorSinal(programa, {iSinal});
    EXPECT_TRUE(outra.Solta());
    RecordProperty("ms_ate_o_fim_" + NomeSinal(iSinal).toStdString(), int(fim.iMs));
    ConfereFimPorSinal(fim, iSinal, iMsFimLimite);
    if (!bSaidaSemLeitor) {
      EXPECT_TRUE(fim.sErro.contains(
          QStringLiteral("Aviso: Sinal %1 recebido: o programa está sendo encerrado.").arg(NomeSinal(iSinal))))
          << fim.sErro.toStdString();
      EXPECT_FALSE(fim.sErro.contains(QStringLiteral("encerrado de imediato"))) << fim.sErro.toStdString();
    }
    // The damaged document, then 5101 not updated, then the stop.
    const QStringList lLinhas = LinhasDoLog();
    ASSERT_EQ(lLinhas.size(), 3) << lLinhas.join(u'\n').toStdString();
    EXPECT_TRUE(lLinhas[1].startsWith(QStringLiteral("5101/E01 - ") + sNota5101 + QStringLiteral(" NOK. ")))
        << lLinhas[1].toStdString();
    // Told as the stop, the engine's words after it.
    EXPECT_TRUE(lLinhas[1].contains(QStringLiteral("Comando interrompido pelo encerramento do programa. Detalhe: ")))
        << lLinhas[1].toStdString();
    EXPECT_EQ(lLinhas[2], QStringLiteral("Atualização interrompida pelo encerramento do programa: 2 de 5 notas "
                                         "processadas."));
    EXPECT_EQ(
        Valor(QStringLiteral("VAL_ICMS_RETIDO"), QStringLiteral("FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101")),
        QStringLiteral("<null>"));
  }
}

// The same wait, sent the signals of one stop (a session's end: SIGTERM and SIGHUP; a closed
// terminal: SIGHUP twice) a moment apart: they are one stop, which ends in order as one signal does,
// with the first one's code: 5101 told as not updated, the stop in the log, the user's row no
// longer naming the workstation.
TEST_F(Encerramento, SinaisDeUmaParadaTerminamEmOrdem)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  for (const auto& [iPrimeiro, iSegundo] : {std::pair{SIGTERM, SIGHUP}, std::pair{SIGHUP, SIGHUP}}) {
    SCOPED_TRACE((NomeSinal(iPrimeiro) + u' ' + NomeSinal(iSegundo)).toStdString());
    QFile::remove(LogDaExecucao());
    TOutraEstacaoIsql outra(ambiente, sBanco(), ComandoQuePrendeNota(5101));
    ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa))
        << programa.readAllStandardError().toStdString();
    // The second 100 ms after the first: the pace is what is tested (the end is measured from it).
    ASSERT_EQ(kill(pid_t(programa.processId()), iPrimeiro), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const TFimPorSinal fim = EncerraPorSinal(programa, {iSegundo});
    EXPECT_TRUE(outra.Solta());
    ConfereFimPorSinal(fim, iPrimeiro, iMsFimLimite);
    EXPECT_FALSE(fim.sErro.contains(QStringLiteral("encerrado de imediato"))) << fim.sErro.toStdString();
    const QStringList lLinhas = LinhasDoLog();
    ASSERT_EQ(lLinhas.size(), 3) << lLinhas.join(u'\n').toStdString();
    EXPECT_EQ(lLinhas[2], QStringLiteral("Atualização interrompida pelo encerramento do programa: 2 de 5 notas "
                                         "processadas."));
    EXPECT_EQ(EstacaoDoUsuario(), QStringLiteral("<null>"));
  }
}

// Started with its hang-up and its interrupt ignored (nohup, a script's background job), the
// unattended run waiting for 5101 is sent SIGHUP and SIGINT (its terminal closed, a Ctrl+C meant for
// the script): it goes on, both still ignored (Firebird's client, which took SIGINT at its first
// attachment, gave it back), and once the row is let go it updates 5101 and ends as its run ends
// (the demo's data fail other invoices: 6).
TEST_F(Encerramento, SinaisIgnoradosNoInicioNaoParamAExecucao)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  std::optional<TOutraEstacaoIsql> outra;
  outra.emplace(ambiente, sBanco(), ComandoQuePrendeNota(5101));
  ASSERT_TRUE(outra->Presa()) << outra->Saida().toStdString();
  QProcess programa;
  programa.setChildProcessModifier([] {
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
  });
  ASSERT_TRUE(Inicia(programa, Desassistido()));
  ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa))
      << programa.readAllStandardError().toStdString();
  // The signals the process ignores, as the kernel shows them.
  QFile status(QStringLiteral("/proc/%1/status").arg(programa.processId()));
  ASSERT_TRUE(status.open(QIODevice::ReadOnly));
  QByteArray baIgnorados;
  for (const QByteArray& baLinha : status.readAll().split('\n'))
    if (baLinha.startsWith("SigIgn:"))
      baIgnorados = baLinha;
  const quint64 iIgnorados = baIgnorados.mid(7).trimmed().toULongLong(nullptr, 16);
  EXPECT_TRUE((iIgnorados >> (SIGHUP - 1) & 1) != 0 && (iIgnorados >> (SIGINT - 1) & 1) != 0)
      << baIgnorados.toStdString();
  ASSERT_EQ(kill(pid_t(programa.processId()), SIGHUP), 0);
  ASSERT_EQ(kill(pid_t(programa.processId()), SIGINT), 0);
  // Past the moment a stop's cut would have come (what is tested is that nothing comes).
  EXPECT_FALSE(programa.waitForFinished(iMsAteCortar + iMsEntreCortes));
  EXPECT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa)) << "the statement was cut";
  EXPECT_TRUE(outra->Solta());
  ASSERT_TRUE(programa.waitForFinished(iEsperaPrograma));
  const QString sErro = QString::fromLocal8Bit(programa.readAllStandardError());
  EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << sErro.toStdString();
  EXPECT_EQ(programa.exitCode(), csAgendamento) << sErro.toStdString();
  EXPECT_FALSE(sErro.contains(QStringLiteral("Sinal SIG"))) << sErro.toStdString();
  EXPECT_TRUE(LinhasDoLog().filter(QStringLiteral("5101/E01 - ") + sNota5101 + QStringLiteral(" OK.")).size() == 1)
      << LinhasDoLog().join(u'\n').toStdString();
}

// The program with its window signs in while another workstation holds the user's row: the
// sign-in's statement waits on the window's thread, and SIGTERM ends the program in order all the
// same, with 143; the row never named the workstation.
TEST_F(Encerramento, SigtermNoLoginQueEsperaPelaLinhaDoUsuario)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  TOutraEstacaoIsql outra(ambiente, sBanco(), "update GER_USUARIO set NOME = NOME where LOGIN = 'DEMO'");
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
  QProcess programa;
  ASSERT_TRUE(Inicia(programa, ComJanela()));
  ASSERT_TRUE(ComandoEsperando(QStringLiteral("update GER_USUARIO"), programa))
      << programa.readAllStandardError().toStdString();
  const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
  EXPECT_TRUE(outra.Solta());
  RecordProperty("ms_ate_o_fim", int(fim.iMs));
  ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
  EXPECT_TRUE(fim.sErro.contains(QStringLiteral("Sinal SIGTERM recebido: o programa está sendo encerrado.")))
      << fim.sErro.toStdString();
  EXPECT_EQ(EstacaoDoUsuario(), QStringLiteral("<null>"));
}

// The program with its window, its user signed in, is sent SIGTERM while another workstation holds
// the user's row: the end's update of the row does not wait for it (nor for the stop's cut), and
// the program ends with 143 no later than the same end with the row free (its own end on this
// machine, a build with the sanitizers' exit checks included) plus less than the cut's moment, the
// row still naming the workstation.
TEST_F(Encerramento, SigtermComALinhaDoUsuarioPresaNaoEspera)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  qint64 iMsComALinhaLivre = -1;
  {
    QProcess livre;
    ASSERT_TRUE(Inicia(livre, ComJanela()));
    ASSERT_NE(EsperaAEstacao(livre), QStringLiteral("<null>"));
    const TFimPorSinal fim = EncerraPorSinal(livre, {SIGTERM});
    ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
    ASSERT_EQ(EstacaoDoUsuario(), QStringLiteral("<null>"));
    iMsComALinhaLivre = fim.iMsSemFila;
  }
  QProcess programa;
  ASSERT_TRUE(Inicia(programa, ComJanela()));
  const QString sEstacao = EsperaAEstacao(programa);
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  ASSERT_NE(sEstacao, QStringLiteral("<null>"));
  TOutraEstacaoIsql outra(ambiente, sBanco(), "update GER_USUARIO set NOME = NOME where LOGIN = 'DEMO'");
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
  const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
  EXPECT_TRUE(outra.Solta());
  RecordProperty("ms_ate_o_fim", int(fim.iMs));
  // Without waiting for the row, nor for the stop's cut.
  ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
  EXPECT_LT(fim.iMsSemFila - iMsComALinhaLivre, iMsAteCortar) << fim.sConta << "; with the row free " << iMsComALinhaLivre << " ms";
  EXPECT_EQ(EstacaoDoUsuario(), sEstacao);
}

// The same on a Firebird server the test starts (servidor, not yet started), the workstations'
// database copied to a file of its own (sArquivo); skipped, saying why, where the server program
// is missing.
class EncerramentoNoServidor : public Encerramento
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(bPronta);
    if (const std::string sFalta = TServidorFirebird::Falta(); !sFalta.empty())
      GTEST_SKIP() << sFalta;
    sArquivo = CopiaAoServidor();
  }

  TServidorFirebird servidor{dir.filePath("servidor")};
  QString sArquivo;
};

// On a Firebird server the test starts: the program with its window, its user signed in, is sent
// SIGTERM after the server was restarted under it (its connection dead): it ends by itself with
// 143. And the unattended run, its statement waiting for invoice 5101 (held on the server by
// another workstation) when the server freezes (SIGSTOP), is sent SIGTERM: the cut cannot reach
// the server, and once the end stood still its connections are closed: the run ends in order, 5101
// told as not updated by the stop and the stop in its log, with 143; sent SIGINT past a moment
// after (the stop asked for again) it ends at once, with 143, saying so on its error output and in
// its messages' log.
TEST_F(EncerramentoNoServidor, ServidorReiniciadoOuCongelado)
{
  ASSERT_TRUE(servidor.Inicia());
  const QString sNoServidor = servidor.Banco(sArquivo);
  ASSERT_TRUE(DefineBanco(sNoServidor, QStringLiteral("\n[USUARIOPADRAOFIREBIRD]=S")));
  const QString sSenha = TServidorFirebird::Senha();
  {
    SCOPED_TRACE("restarted");
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, ComJanela()));
    EsperaAEstacao(programa, sNoServidor, sSenha);
    ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
    servidor.Para();
    ASSERT_TRUE(servidor.Inicia());
    const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
    RecordProperty("ms_ate_o_fim_reiniciado", int(fim.iMs));
    ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
  }
  for (const bool bDeNovo : {false, true}) {
    SCOPED_TRACE(bDeNovo ? "frozen, the stop asked for again" : "frozen");
    QFile::remove(LogDaExecucao());
    QFile::remove(LogDeMensagens());
    TOutraEstacaoIsql outra(ambiente, sNoServidor, ComandoQuePrendeNota(5101), sSenha);
    ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa, sNoServidor, sSenha))
        << programa.readAllStandardError().toStdString();
    ASSERT_EQ(kill(pid_t(servidor.Pid()), SIGSTOP), 0);
    // SIGINT past the moment that makes it one stop with the first, before the end stood still.
    std::thread DeNovo;
    if (bDeNovo)
      DeNovo = std::thread([iPid = pid_t(programa.processId())] {
        std::this_thread::sleep_for(std::chrono::milliseconds(iMsMesmaParada + 200));
        kill(iPid, SIGINT);
      });
    const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
    if (DeNovo.joinable())
      DeNovo.join();
    kill(pid_t(servidor.Pid()), SIGCONT);
    EXPECT_TRUE(outra.Solta());
    RecordProperty(bDeNovo ? "ms_ate_o_fim_pedido_de_novo" : "ms_ate_o_fim_congelado", int(fim.iMs));
    ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
    const QString sSinal = QStringLiteral("Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado.");
    if (bDeNovo) {
      EXPECT_LT(fim.iMsSemFila, iMsSemAvanco) << "the stop asked for again waited for the end";
      const QString sAviso =
          QStringLiteral("Sinal SIGINT recebido depois de SIGTERM: o programa foi encerrado de imediato.");
      EXPECT_TRUE(fim.sErro.contains(sAviso)) << fim.sErro.toStdString();
      // In the messages' log too: the signal, which the window's thread (held in the statement)
      // never wrote, and the end.
      EXPECT_EQ(Mensagens(), QStringList({sSinal, QStringLiteral("Aviso: ") + sAviso}));
    } else {
      EXPECT_GE(fim.iMs, iMsSemAvanco) << "its connections closed before the end stood still";
      EXPECT_FALSE(fim.sErro.contains(QStringLiteral("encerrado de imediato"))) << fim.sErro.toStdString();
      EXPECT_EQ(Mensagens().count(sSinal), 1) << Mensagens().join(u'\n').toStdString();
      const QStringList lLinhas = LinhasDoLog();
      ASSERT_EQ(lLinhas.size(), 3) << lLinhas.join(u'\n').toStdString();
      EXPECT_TRUE(lLinhas[1].contains(QStringLiteral("Comando interrompido pelo encerramento do programa. Detalhe: ")))
          << lLinhas[1].toStdString();
      EXPECT_EQ(lLinhas[2], QStringLiteral("Atualização interrompida pelo encerramento do programa: 2 de 5 notas "
                                           "processadas."));
    }
    EXPECT_EQ(Valor(QStringLiteral("VAL_ICMS_RETIDO"),
                    QStringLiteral("FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101"), sNoServidor, sSenha),
              QStringLiteral("<null>"));
  }
}

// Over a link to the server that takes 300 ms each way (a dealership's server over its network), a
// stop ends in order, each round trip of its end answered: the unattended run waiting for 5101 (cut,
// the stop in its log) and the program with its window, its user signed in; the user's row no
// longer names the workstation.
TEST_F(EncerramentoNoServidor, LigacaoLentaTerminaEmOrdem)
{
  ASSERT_TRUE(servidor.Inicia());
  const QString sNoServidor = servidor.Banco(sArquivo);
  const QString sSenha = TServidorFirebird::Senha();
  constexpr int iMsAtraso = 300;
  for (const bool bJanela : {false, true}) {
    SCOPED_TRACE(bJanela ? "with its window" : "unattended");
    QFile::remove(LogDaExecucao());
    // The link is quick until the stop, so that the start-up takes its usual time.
    ASSERT_TRUE(DefineBanco(servidor.BancoPorRevezamento(sArquivo, {}), QStringLiteral("\n[USUARIOPADRAOFIREBIRD]=S")));
    std::optional<TOutraEstacaoIsql> outra;
    if (!bJanela) {
      outra.emplace(ambiente, sNoServidor, ComandoQuePrendeNota(5101), sSenha);
      ASSERT_TRUE(outra->Presa()) << outra->Saida().toStdString();
    }
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, bJanela ? ComJanela() : Desassistido()));
    if (bJanela) {
      // Signed in, its start-up over: nothing passed to the server for a second.
      EsperaAEstacao(programa, sNoServidor, sSenha, [&] { return servidor.Revezamento().MsSemTrafego() >= 1000; });
    } else {
      ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa, sNoServidor, sSenha))
          << programa.readAllStandardError().toStdString();
    }
    ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
    servidor.Revezamento().DefineAtraso(iMsAtraso);
    const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
    if (outra)
      EXPECT_TRUE(outra->Solta());
    RecordProperty(bJanela ? "ms_ate_o_fim_com_janela" : "ms_ate_o_fim_desassistido", int(fim.iMs));
    ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
    EXPECT_FALSE(fim.sErro.contains(QStringLiteral("encerrado de imediato"))) << fim.sErro.toStdString();
    EXPECT_EQ(EstacaoDoUsuario(sNoServidor, sSenha), QStringLiteral("<null>"));
    if (!bJanela)
      EXPECT_EQ(LinhasDoLog().value(2), QStringLiteral("Atualização interrompida pelo encerramento do programa: 2 "
                                                       "de 5 notas processadas."));
  }
}

// The unattended run on a Firebird server the test starts, which dies (killed) as the program sends
// the statement of a step of its start-up, before the server gets it: the program ends as that
// step's failure, with its code and its message among its messages, never by an error that leaves
// start-up (an abort, 134).
TEST_F(EncerramentoNoServidor, ServidorMortoNoInicio)
{
  const QString sConexao = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
  const struct
  {
    const char* sEtapa;
    QByteArray baComando; // a piece of the step's first statement
    int iCodigo;
    QString sMensagem; // the start of its message (empty: not on the error output)
  } aCasos[] = {
      // The database's words after it.
      {"connection check", "select * from GER_DBVERSAO", csBancoDados, QStringLiteral("Erro: ") + sConexao + u' '},
      {"field preparation", "PEC_ITEM_ALTERNATIVO", csBancoDados, QStringLiteral("Erro: ") + sConexao + u' '},
      // Its refusal goes to logorvane.txt alone, as the automatic sign-in's do.
      {"sign-in", "from GER_USUARIO where LOGIN", csLogin, QString()},
      {"schedule's hold", "from GER_AGENDAMENTO where MENU", csAgendamento, QStringLiteral("Erro: ")},
  };
  for (const auto& Caso : aCasos) {
    SCOPED_TRACE(Caso.sEtapa);
    ASSERT_TRUE(servidor.Inicia());
    ASSERT_TRUE(DefineBanco(servidor.BancoQueMorreAoReceber(sArquivo, Caso.baComando),
                            QStringLiteral("\n[USUARIOPADRAOFIREBIRD]=S")));
    QFile::remove(LogDeMensagens());
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    const bool bTerminou = programa.waitForFinished(iEsperaPrograma);
    if (!bTerminou) {
      programa.kill();
      programa.waitForFinished(iEsperaTeste);
    }
    const QString sErro = QString::fromLocal8Bit(programa.readAllStandardError());
    EXPECT_TRUE(servidor.Recebeu()) << "the step's statement never came";
    servidor.Para();
    ASSERT_TRUE(bTerminou) << "the program did not end";
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << sErro.toStdString();
    EXPECT_EQ(programa.exitCode(), Caso.iCodigo) << sErro.toStdString();
    const QStringList lMensagens = Mensagens();
    ASSERT_FALSE(lMensagens.isEmpty()) << sErro.toStdString();
    if (!Caso.sMensagem.isEmpty()) {
      EXPECT_TRUE(sErro.contains(u'\n' + Caso.sMensagem) || sErro.startsWith(Caso.sMensagem)) << sErro.toStdString();
      EXPECT_TRUE(lMensagens.first().startsWith(Caso.sMensagem)) << lMensagens.join(u'\n').toStdString();
    }
  }
}

// The unattended run on a Firebird server the test starts, sent SIGTERM while a statement of each
// step of its start-up is on its way (held by a relay: a server that takes its time): the step
// ends as the stop (the statement's connection closed once the end stood still, or the statement
// answered when it is let go), every later step too; the program ends in order with 143, its
// messages telling the stop and no step's failure, and the run never began (no run log).
TEST_F(EncerramentoNoServidor, SigtermEmCadaPassoDoInicio)
{
  ASSERT_TRUE(servidor.Inicia());
  const struct
  {
    const char* sEtapa;
    QByteArray baComando; // a piece of the step's first statement
  } aCasos[] = {
      {"connection check", "select * from GER_DBVERSAO"},
      {"field preparation", "PEC_ITEM_ALTERNATIVO"},
      {"sign-in", "from GER_USUARIO where LOGIN"},
      {"catalogue check", "from RDB$RELATION_FIELDS where RDB$RELATION_NAME"},
      {"menu", "from GER_MENU"},
      {"schedule's hold", "from GER_AGENDAMENTO where MENU"},
  };
  for (const auto& Caso : aCasos) {
    for (const bool bSolta : {false, true}) {
      SCOPED_TRACE(std::string(Caso.sEtapa) + (bSolta ? ", the statement let go" : ", the statement held"));
      QFile::remove(LogDaExecucao());
      QFile::remove(LogDeMensagens());
      TRevezamento::TOpcoes Opcoes;
      Opcoes.baTrecho = Caso.baComando;
      Opcoes.Acao = TRevezamento::TAcao::Segura;
      ASSERT_TRUE(DefineBanco(servidor.BancoPorRevezamento(sArquivo, std::move(Opcoes)),
                              QStringLiteral("\n[USUARIOPADRAOFIREBIRD]=S")));
      QProcess programa;
      ASSERT_TRUE(Inicia(programa, Desassistido()));
      ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.Recebeu() || programa.state() != QProcess::Running; },
                                  iEsperaPrograma));
      ASSERT_TRUE(servidor.Recebeu()) << "the step's statement never came";
      std::thread Solta;
      if (bSolta)
        Solta = std::thread([this] {
          // The statement goes on a moment after the stop came: its step ends, the next sees the stop.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          servidor.Revezamento().Solta();
        });
      const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
      if (Solta.joinable())
        Solta.join();
      ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
      EXPECT_FALSE(fim.sErro.contains(QStringLiteral("encerrado de imediato"))) << fim.sErro.toStdString();
      EXPECT_FALSE(QFileInfo::exists(LogDaExecucao())) << "the run began";
      // The stop told, and nothing as a step's failure: a refusal there is in the stop's words.
      const QString sSinal = QStringLiteral("Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado.");
      const QStringList lMensagens = Mensagens();
      EXPECT_EQ(lMensagens.count(sSinal), 1) << lMensagens.join(u'\n').toStdString();
      for (const QString& sLinha : lMensagens)
        EXPECT_TRUE(sLinha == sSinal || sLinha.contains(QStringLiteral("encerramento do programa")))
            << sLinha.toStdString();
    }
  }
}

} // namespace encerramento_programa
