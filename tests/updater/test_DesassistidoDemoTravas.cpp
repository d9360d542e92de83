// Another program's locks on the files of the unattended run: its messages file held is waited for
// once and briefly; what it only reads (the settings and the documents of the input folder) never
// holds it.

#include "tests/updater/test_DesassistidoDemo.h"

namespace {

// Another program keeps the unattended run's logorvane.txt locked (any program that may read it
// can take the lock): the run waits for it once, as the write routine waits outside a database
// transaction (the run's hold on its schedule's row, which other runs fail on at once, keeps
// nobody waiting: 5 s), says where its messages are read that they are not written there, and
// ends as it would. Sent SIGTERM once its first message is told (the demo's run tells its invoices not
// updated; the lock's wait begins then), it ends with 143: the wait either cut by the signal or
// ended at its limit, told either way, and the file untouched.
TEST_F(Demonstracao, LogDeMensagensTravadoPorOutroPrograma)
{
  ASSERT_TRUE(bCriada);
  ASSERT_TRUE(ProgramaNaPasta());
  const QString sMensagens = QDir(sPasta).filePath("estacao/logorvane.txt");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(sMensagens).path()));
  ASSERT_TRUE(SubstituiArquivo(sMensagens, QByteArray()));
  const int iOutro = open(QFile::encodeName(sMensagens).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(iOutro, 0);
  ASSERT_EQ(flock(iOutro, LOCK_SH), 0);
  const QString sNoLimite = "Aviso: Não foi possível gravar o arquivo [logorvane.txt]: o arquivo está em uso por outro "
                            "programa, que o manteve travado por mais de 5 s. As próximas mensagens serão gravadas "
                            "nele assim que ele as aceitar.";
  for (const bool bSigterm : {false, true}) {
    SCOPED_TRACE(bSigterm ? "SIGTERM" : "até o fim");
    QProcess programa;
    programa.setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(IniciaDesassistido(programa, AmbienteDoPrograma(), "estacao"));
    QString sSaida;
    if (!bSigterm) {
      EXPECT_TRUE(programa.waitForFinished(iEsperaPrograma));
      sSaida = QString::fromLocal8Bit(programa.readAllStandardError());
      EXPECT_EQ(programa.exitCode(), 6) << sSaida.toStdString();
      EXPECT_EQ(sSaida.count("Não foi possível gravar o arquivo [logorvane.txt]"), 1) << sSaida.toStdString();
      EXPECT_TRUE(sSaida.contains(sNoLimite)) << sSaida.toStdString();
      continue;
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          sSaida += QString::fromLocal8Bit(programa.readAllStandardError());
          return sSaida.contains("Erro: ") || programa.state() == QProcess::NotRunning;
        },
        iEsperaPrograma));
    ASSERT_EQ(programa.state(), QProcess::Running) << sSaida.toStdString();
    programa.terminate();
    sSaida += EncerradoPorSigterm(programa);
    EXPECT_TRUE(sSaida.contains(sNoLimite) ||
                sSaida.contains("Não foi possível gravar o arquivo [logorvane.txt]: a espera pela liberação do "
                                "arquivo foi interrompida: o programa está sendo encerrado."))
        << sSaida.toStdString();
  }
  close(iOutro);
  QFile Mensagens(sMensagens);
  ASSERT_TRUE(Mensagens.open(QIODevice::ReadOnly));
  EXPECT_EQ(Mensagens.readAll(), QByteArray());
}

// Another user's program holds, as the unattended run starts, every file the run reads that it
// never writes, locked every way a program that may only read them can (flock -x, and a record
// lock for reading): orvane.ini, conexao.dat, senhabd.dat and the documents of the input folder.
// The run is not held by any of them: it ends as it ends without them (the demo's failed invoices,
// exit 6), its log whole, nothing said of a file in use, and it takes less than one wait for a
// lock (5 s; held, each file would cost one, 40 s in all), less what its process waited for a
// processor (read once it ended, before it is reaped: on a loaded machine most of the run).
TEST_F(Demonstracao, TravasDeQuemSoLeNaoParamOInicioNemOsDocumentos)
{
  ASSERT_TRUE(bCriada);
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  ASSERT_TRUE(ProgramaNaPasta());
  const std::optional<QString> sSenha = CodificaSenhaBD("masterkey");
  ASSERT_TRUE(sSenha);
  const QString sSenhaBD = QDir(sPasta).filePath("atualizacao/senhabd.dat");
  ASSERT_TRUE(SubstituiArquivo(sSenhaBD, sSenha->toLatin1() + "\r\n"));
  ASSERT_EQ(chmod(QFile::encodeName(sSenhaBD).constData(), 0644), 0);
  // The other user reaches the files as any user of the machine reaches the program's.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  QStringList lArquivos{QDir(sPasta).filePath("orvane.ini"), QDir(sPasta).filePath("config/conexao.dat"), sSenhaBD};
  const QDir pecas(QDir(sPasta).filePath("xml/pecas"));
  for (const QString& sDocumento : pecas.entryList({"*.xml"}, QDir::Files))
    lArquivos << pecas.filePath(sDocumento);
  ASSERT_EQ(lArquivos.size(), 8);
  const TTravaDeOutroUsuario Trava(lArquivos, LOCK_EX, true);
  ASSERT_TRUE(Trava.Posta());

  QProcess programa;
  programa.setProcessChannelMode(QProcess::SeparateChannels);
  ASSERT_TRUE(IniciaDesassistido(programa, AmbienteDoPrograma(), "estacao"));
  const TTempoMedido relogio(TCaminhoDoFim().Processo(programa.processId()));
  EXPECT_TRUE(AguardaOFimSemColher(programa.processId(), iEsperaPrograma));
  const qint64 iMsSemFila = relogio.SemFila();
  const std::string sConta = relogio.Conta();
  RecordProperty("ms_da_execucao", int(relogio.Ms()));
  EXPECT_TRUE(programa.waitForFinished(iEsperaPrograma));
  const QString sSaida = QString::fromLocal8Bit(programa.readAllStandardError());
  EXPECT_EQ(programa.exitCode(), csAgendamento) << sSaida.toStdString();
  EXPECT_FALSE(sSaida.contains("Erro 2001")) << sSaida.toStdString();
  EXPECT_FALSE(sSaida.contains("em uso por outro programa")) << sSaida.toStdString();
  QFile log(QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(), baLogPecas);
  EXPECT_LT(iMsSemFila, iEsperaTravaArquivo) << sConta;
}

} // namespace
