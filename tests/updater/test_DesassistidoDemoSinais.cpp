// The program sent SIGTERM: waiting for its database, with its window, part-way through a run and
// as it starts; it ends with 143 and writes its stop where it writes its messages, the end the
// stop's thread makes too.

#include "tests/updater/test_DesassistidoDemo.h"

#include <chrono>
#include <future>

namespace {

// The unattended run, its program's window thread waiting for its database's server, which takes
// the connection and never completes it (within the connection's limit of 10 s, twice: the
// connection check tries twice), is sent SIGTERM: it ends well before that limit, with 143 (128 +
// SIGTERM), its messages telling that the program is being ended, and the check it cut not told as
// the connection's failure.
TEST_F(Demonstracao, SigtermNaEsperaPeloBancoEncerraOPrograma)
{
  ASSERT_TRUE(bCriada);
  TOuvinteCalado Calado;
  ASSERT_TRUE(DefineBanco(QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(Calado.Porta())));
  ASSERT_TRUE(ProgramaNaPasta());
  QProcess programa;
  programa.setProcessChannelMode(QProcess::SeparateChannels);
  ASSERT_TRUE(IniciaDesassistido(programa, AmbienteDoPrograma(), "estacao"));
  // Its connection check reached the server, and Firebird's client connected to it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Calado.Conexoes() >= 2 || programa.state() == QProcess::NotRunning; },
                              iEsperaPrograma));
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  TTempoMedido relogio;
  programa.terminate();
  const QString sSaida = EncerradoPorSigterm(programa);
  const qint64 iMs = relogio.Ms();
  const qint64 iMsSemFila = relogio.SemFila();
  RecordProperty("ms_ate_o_fim", int(iMs));
  EXPECT_TRUE(sSaida.contains("Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado."))
      << sSaida.toStdString();
  EXPECT_FALSE(sSaida.contains("[Erro 2004]")) << sSaida.toStdString();
  EXPECT_LT(iMsSemFila, 10000) << "the program waited on to its connection's limit";
}

// The program with its window, its user signed in (the user's row names the workstation), is sent
// SIGTERM: it ends with 143, asking nothing, and the user's row no longer names the workstation, as
// when the window is closed.
TEST_F(Demonstracao, SigtermComAJanelaDeixaAEstacao)
{
  ASSERT_TRUE(bCriada);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  const QString sBanco = QDir(sPasta).filePath("estacoes.fdb");
  const QProcessEnvironment ambiente = EstacoesNoMesmoBanco(sBanco);
  // The workstation DEMO's row names, read by another workstation's isql.
  const auto EstacaoDoUsuario = [&] {
    const QString sSaida = ConsultaIsql(
        ambiente, sBanco, "select '[' || coalesce(IP, '') || ']' from GER_USUARIO where LOGIN = 'DEMO';\n");
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(sSaida);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?") + sSaida;
  };
  ASSERT_EQ(EstacaoDoUsuario(), QString());
  QProcess programa;
  programa.setProcessEnvironment(ambiente);
  programa.setWorkingDirectory(sPasta);
  programa.start(Executavel(), {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900"});
  ASSERT_TRUE(programa.waitForStarted(iEsperaTeste));
  QString sEstacao;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        sEstacao = EstacaoDoUsuario();
        return (!sEstacao.isEmpty() && !sEstacao.startsWith(u'?')) || programa.state() == QProcess::NotRunning;
      },
      iEsperaPrograma))
      << sEstacao.toStdString();
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  programa.terminate();
  ASSERT_TRUE(programa.waitForFinished(iEsperaPrograma)) << "the program did not end";
  EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(programa.exitCode(), 128 + SIGTERM);
  EXPECT_TRUE(QString::fromLocal8Bit(programa.readAllStandardError())
                  .contains("Sinal SIGTERM recebido: o programa está sendo encerrado."));
  EXPECT_EQ(EstacaoDoUsuario(), QString());
}

// The unattended run is sent SIGTERM once its first document is done and before it is past its
// second (another workstation holds that document's invoice, 5101, until the signal was sent): it
// stops before its next document (the second done, or cut when its wait outlasts the stop's
// moment), its log holding the lines of the documents it did and the stop, its messages telling
// the signal and the stop, and ends with 143.
TEST_F(Demonstracao, SigtermParaAAtualizacaoAntesDaProximaNota)
{
  ASSERT_TRUE(bCriada);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  const QString sBanco = QDir(sPasta).filePath("estacoes.fdb");
  const QProcessEnvironment ambiente = EstacoesNoMesmoBanco(sBanco);
  TOutraEstacaoIsql outra(ambiente, sBanco, ComandoQuePrendeNota(5101));
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();

  QProcess programa;
  ASSERT_TRUE(IniciaDesassistido(programa, ambiente, "estacao"));
  // Sent once the run did its first document (and so, long before, took the signal).
  QFile arqLog(QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return arqLog.size() > 0 || programa.state() == QProcess::NotRunning; }, iEsperaPrograma));
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  programa.terminate();
  EXPECT_TRUE(outra.Solta());
  const QString sSaida = EncerradoPorSigterm(programa);

  // The documents done (the first, and the second, which waited for its invoice, at the most),
  // then the stop.
  ASSERT_TRUE(arqLog.open(QIODevice::ReadOnly));
  QList<QByteArray> lLinhas = arqLog.readAll().split('\n');
  ASSERT_FALSE(lLinhas.isEmpty());
  EXPECT_EQ(lLinhas.takeLast(), QByteArray());
  ASSERT_FALSE(lLinhas.isEmpty());
  const QByteArray baParada = lLinhas.takeLast();
  const qsizetype iFeitas = lLinhas.size();
  RecordProperty("documentos_feitos", int(iFeitas));
  EXPECT_GE(iFeitas, 1);
  EXPECT_LE(iFeitas, 2);
  EXPECT_EQ(baParada, QStringLiteral("Atualização interrompida pelo encerramento do programa: %1 de 5 notas "
                                     "processadas.\r")
                          .arg(iFeitas)
                          .toLatin1());
  const QList<QByteArray> lTodas = baLogPecas.split('\n');
  // The second, when its wait outlasted the moment the stop leaves the orderly end (a loaded
  // machine's other workstation slow to let the invoice go), is cut instead: not updated.
  if (iFeitas == 2 && lLinhas[1] != lTodas[1]) {
    EXPECT_TRUE(lLinhas[1].contains(" NOK. ") &&
                QString::fromUtf8(lLinhas[1]).contains("Comando interrompido pelo encerramento do programa."))
        << lLinhas[1].toStdString();
    lLinhas[1] = lTodas[1];
  }
  EXPECT_EQ(lLinhas, lTodas.mid(0, iFeitas));
  // Told as an error: the first document failed (its access key is damaged).
  EXPECT_TRUE(sSaida.contains(QStringLiteral("Erro: Atualização interrompida pelo encerramento do programa: %1 de 5 "
                                             "notas processadas.")
                                  .arg(iFeitas)))
      << sSaida.toStdString();
  // Where the run writes its messages too: the signal and the stop.
  const QStringList lMensagens = Mensagens("estacao");
  EXPECT_EQ(lMensagens.filter(" : Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado.").size(), 1)
      << lMensagens.join('\n').toStdString();
  EXPECT_EQ(lMensagens.filter(" : Erro: Atualização interrompida pelo encerramento do programa").size(), 1)
      << lMensagens.join('\n').toStdString();
  EXPECT_FALSE(sSaida.contains("Não foi possível gravar")) << sSaida.toStdString();
}

// Sent SIGTERM at once (as soon as the program takes the signal), the unattended run writes its
// stop where it writes its messages: logorvane.txt holds the signal's line, nobody holding it, and
// the program ends with 143. (Part-way: SigtermParaAAtualizacaoAntesDaProximaNota.)
TEST_F(Demonstracao, SigtermAoComecarDitoNoLogDeMensagens)
{
  ASSERT_TRUE(bCriada);
  ASSERT_TRUE(ProgramaNaPasta());
  QProcess programa;
  programa.setProcessChannelMode(QProcess::SeparateChannels);
  ASSERT_TRUE(IniciaDesassistido(programa, AmbienteDoPrograma(), "estacao"));
  // It takes SIGTERM once its handler is set: the signal's bit in the caught set of its status.
  const auto TrataSigterm = [&] {
    QFile status(QStringLiteral("/proc/%1/status").arg(programa.processId()));
    if (!status.open(QIODevice::ReadOnly))
      return false;
    for (const QByteArray& baLinha : status.readAll().split('\n'))
      if (baLinha.startsWith("SigCgt:"))
        return (baLinha.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    return false;
  };
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return TrataSigterm() || programa.state() == QProcess::NotRunning; }, iEsperaPrograma));
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  programa.terminate();
  const QString sSaida = EncerradoPorSigterm(programa);
  EXPECT_EQ(Mensagens("estacao").filter(" : Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado.").size(), 1)
      << sSaida.toStdString();
  EXPECT_FALSE(sSaida.contains("Não foi possível gravar")) << sSaida.toStdString();
}

// What the stop's thread runs as it ends the process (AvisaFimImediato): the end is written in the
// unattended run's messages, as they are written (stamped, "Aviso: "), after the first signal's
// line when the window's thread never wrote it (once when it did); after a last line that lacks
// its break, on a line of its own; with the log's lock held by another program, at once.
TEST_F(Demonstracao, FimImediatoNoLogDeMensagens)
{
  const QString sSinal = QStringLiteral("Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado.");
  const QString sAvisoFim =
      QStringLiteral("Sinal SIGTERM recebido: o encerramento do programa ficou parado e o programa foi encerrado "
                     "de imediato.");
  const QString sFim = QStringLiteral("Aviso: ") + sAvisoFim;
  const struct
  {
    const char* sCaso;
    bool bSinalAvisado; // the window's thread wrote the signal's line
    QByteArray baAntes; // what the log held
    bool bTravado;      // another program holds its lock
    QStringList lLinhas;
  } aCasos[] = {
      {"nothing written before", false, {}, false, {sSinal, sFim}},
      {"the signal's line written", true, {}, false, {sSinal, sFim}},
      {"a last line without its break",
       false,
       "[01/02/2026] [03:04:05] : Erro: antes",
       false,
       {QStringLiteral("Erro: antes"), sSinal, sFim}},
      {"its lock held", false, {}, true, {sSinal, sFim}},
  };
  const QRegularExpression reCarimbo(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4}\\] \\[\\d\\d:\\d\\d:\\d\\d\\] : "));
  int iCaso = 0;
  for (const auto& Caso : aCasos) {
    SCOPED_TRACE(Caso.sCaso);
    const QString sLog = dir.filePath(QStringLiteral("mensagens%1.txt").arg(++iCaso));
    QFile log(sLog);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.write(Caso.baAntes) == Caso.baAntes.size());
    log.close();
    TServicoDialogoDesassistido servicoDoCaso(sLog);
    if (Caso.bSinalAvisado)
      AvisaEncerramentoDesassistido(SIGTERM);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    if (Caso.bTravado)
      ASSERT_EQ(flock(log.handle(), LOCK_EX | LOCK_NB), 0);
    // Within the cap: one that waited for the lock would wait for good.
    auto Feito = std::async(std::launch::async, [&] { AvisaFimImediato(SIGTERM, sAvisoFim.toStdString()); });
    EXPECT_EQ(Feito.wait_for(std::chrono::milliseconds(iEsperaTeste)), std::future_status::ready)
        << "it waited for the lock";
    flock(log.handle(), LOCK_UN);
    Feito.wait();
    QStringList lLinhas;
    for (const QString& sLinha : QString::fromUtf8(log.readAll()).split(u'\n')) {
      const QRegularExpressionMatch m = reCarimbo.match(sLinha);
      lLinhas << (m.hasMatch() ? sLinha.mid(m.capturedLength()) : sLinha);
    }
    EXPECT_EQ(lLinhas, Caso.lLinhas + QStringList{QString()});
  }
}

} // namespace
