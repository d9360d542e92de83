// Starting programs, the executable's name, process memory and the clean-up of old files.
#include "app/Processo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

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
  QElapsedTimer tempo;
  tempo.start();
  EXPECT_EQ(ExecutaEEspera("sleep", {"5"}, 100), ETIMEDOUT);
  EXPECT_LT(tempo.elapsed(), 3000);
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
  qint64 iPid = 0;
  ASSERT_TRUE(QProcess::startDetached("sleep", {"0.3"}, QString(), &iPid));
  EXPECT_TRUE(ProcessoEmExecucao(iPid));
  QElapsedTimer tempo;
  tempo.start();
  while (ProcessoEmExecucao(iPid) && tempo.elapsed() < 10000)
    QThread::msleep(20);
  EXPECT_FALSE(ProcessoEmExecucao(iPid));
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

} // namespace
