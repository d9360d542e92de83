// Starting programs, the executable's name, process memory and the clean-up of old files.
#include "app/Processo.h"

#include "app/MensagemWeb.h"
#include "tests/support/Espera.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// The arguments of sh for a program that writes its id to sPid and sleeps iSegundos, letting go of
// the test's output (ctest waits for whoever holds it).
QStringList Dorminhoco(const QString& sPid, int iSegundos)
{
  return {"-c", QStringLiteral("echo $$ >\"$0\"; exec sleep %1 </dev/null >/dev/null 2>&1").arg(iSegundos), sPid};
}

// Ends the program that wrote its id to sPid.
void Encerra(const QString& sPid)
{
  QFile pid(sPid);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pid.size() > 0; }, iEsperaTeste));
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  EXPECT_EQ(::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGTERM), 0);
}

TEST(Processo, ExecutaEEsperaPassaOsArgumentosComoEstao)
{
  QTemporaryDir dir;
  const QString sNome = dir.filePath("a b'c; rm -rf x $(id)");
  EXPECT_EQ(ExecutaEEspera("touch", {sNome}), 0);
  EXPECT_TRUE(QFile::exists(sNome));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(Processo, ExecutaEEsperaInformaFalhas)
{
  EXPECT_EQ(ExecutaEEspera("sh", {"-c", "exit 3"}), 0); // ended: the exit code is the program's business
  EXPECT_EQ(ExecutaEEspera("/nao/existe/programa", {}), ENOENT);
  EXPECT_EQ(ExecutaEEspera("programa-que-nao-existe-no-path", {}), ENOENT);
  // Ended by its limit, long before the program would end. The program left running lets go of
  // the test's output (ctest waits for whoever holds it) and is ended by the test, its id told
  // through a file.
  QTemporaryDir dir;
  const QString sPid = dir.filePath("pid");
  TTempoMedido tempo;
  EXPECT_EQ(ExecutaEEspera("sh", Dorminhoco(sPid, 120), 100), ETIMEDOUT);
  EXPECT_LT(tempo.SemFila(), iEsperaTeste);
  Encerra(sPid);
}

// Begun by an event of a pause of 300 ms, the wait for a program ends with the pause (EINTR), the
// program left running (until the test ends it, 30 s at the most), and the pause ends near its
// time.
TEST(Processo, ExecutaEEsperaDentroDeUmaPausaTerminaComEla)
{
  QTemporaryDir dir;
  const QString sPid = dir.filePath("pid");
  int iFim = -1;
  QTimer::singleShot(0, [&] { iFim = ExecutaEEspera("sh", Dorminhoco(sPid, 30)); });
  TTempoMedido tempo;
  EXPECT_TRUE(Pausa(300));
  const qint64 iMs = tempo.Ms();
  const qint64 iMsSemFila = tempo.SemFila();
  EXPECT_EQ(iFim, EINTR);
  EXPECT_GE(iMs, 300);
  EXPECT_LT(iMsSemFila, 30000 / 2) << "the pause was held by the wait for the program";
  Encerra(sPid);
}

// The wait for a program that does not end is one wait up to its limit, however often it looks:
// a pause an event of it begins keeps that limit. The programs left running are ended by the test.
TEST(Processo, EsperaDentroDaEsperaPeloProgramaGuardaOPrazoDela)
{
  QTemporaryDir dir;
  QStringList lPids;
  ConferePausaDentroDoLaco(
      [&] {
        lPids << dir.filePath(QString::number(lPids.size()));
        EXPECT_EQ(ExecutaEEspera("sh", Dorminhoco(lPids.last(), 30), 1500), ETIMEDOUT);
      },
      1500);
  for (const QString& sPid : lPids)
    Encerra(sPid);
}

TEST(Processo, ModuloEMemoria)
{
  EXPECT_TRUE(NomeModulo().endsWith("/test_app"));
  EXPECT_TRUE(QFile::exists(NomeModulo()));
  EXPECT_GT(MemoriaProcessoKB(), 0);
  LiberaMemoria();
  EXPECT_GT(MemoriaProcessoKB(), 0);
}

// A program started apart is seen running until it ends, also when nobody collects it.
TEST(Processo, ProcessoEmExecucaoAteTerminar)
{
  EXPECT_TRUE(ProcessoEmExecucao(QCoreApplication::applicationPid()));
  EXPECT_FALSE(ProcessoEmExecucao(0));
  EXPECT_FALSE(ProcessoEmExecucao(-1));
  // It runs until the test ends it, so that it is still running when first looked at whatever the
  // machine's load.
  qint64 iPid = 0;
  ASSERT_TRUE(QProcess::startDetached("sleep", {"120"}, QString(), &iPid));
  EXPECT_TRUE(ProcessoEmExecucao(iPid));
  ASSERT_EQ(::kill(pid_t(iPid), SIGTERM), 0);
  EXPECT_TRUE(QTest::qWaitFor([iPid] { return !ProcessoEmExecucao(iPid); }, iEsperaTeste));
}

TEST(Processo, LimpaArquivosAntigosDeixaOsUltimos)
{
  QTemporaryDir dir;
  const QStringList lNomes = {"log3.txt", "log1.txt", "log5.txt", "log2.txt", "log4.txt", "outro.dat"};
  for (const QString& sNome : lNomes) {
    QFile f(dir.filePath(sNome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  LimpaArquivosAntigos(dir.filePath("log*.txt"), 2);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"log4.txt", "log5.txt", "outro.dat"}));
  LimpaArquivosAntigos(dir.filePath("log*.txt"), 5);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// In a shared folder the pattern meets other users' files and links: they are neither counted nor
// removed, even when the superuser cleans up.
TEST(Processo, LimpaArquivosAntigosSoOsDoProprioProcesso)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "giving a file to another user needs the superuser";
  QTemporaryDir dir;
  for (const char* sNome : {"log0.txt", "log1.txt", "log2.txt", "log3.txt", "log9.txt"}) {
    QFile f(dir.filePath(sNome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  for (const char* sAlheio : {"log0.txt", "log9.txt"})
    ASSERT_EQ(::chown(QFile::encodeName(dir.filePath(sAlheio)).constData(), 65534, 65534), 0);
  ASSERT_TRUE(QFile::link(dir.filePath("log1.txt"), dir.filePath("log5.txt")));
  LimpaArquivosAntigos(dir.filePath("log*.txt"), 1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name),
            QStringList({"log0.txt", "log3.txt", "log5.txt", "log9.txt"}));
}

} // namespace
