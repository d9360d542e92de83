// Whole-file and growing text logs.

#include "app/LogTexto.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray Le(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

void Grava(const QString& sArquivo, const QByteArray& baConteudo)
{
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
  arq.write(baConteudo);
}

} // namespace

TEST(GravaLogTexto, AcrescentaLinhaComDataEHora)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath("logeis.txt");
  EXPECT_EQ(GravaLogTexto(sArquivo, "primeira"), "NULL");
  EXPECT_EQ(GravaLogTexto(sArquivo, QString::fromUtf8("[Erro 2001] Não foi possível")), "NULL");
  const QStringList lstLinhas = QString::fromUtf8(Le(sArquivo)).split('\n');
  ASSERT_EQ(lstLinhas.size(), 3);
  EXPECT_TRUE(
      QRegularExpression(R"(^\[\d\d/\d\d/\d{4}\] \[\d\d:\d\d:\d\d\] : primeira$)").match(lstLinhas[0]).hasMatch())
      << qPrintable(lstLinhas[0]);
  EXPECT_TRUE(lstLinhas[1].endsWith(QString::fromUtf8("] : [Erro 2001] Não foi possível")));
  EXPECT_EQ(lstLinhas[2], "");
}

TEST(GravaLogTexto, PreservaOConteudoAnterior)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath("logeis.txt");
  Grava(sArquivo, "linha antiga sem quebra");
  GravaLogTexto(sArquivo, "nova");
  const QStringList lstLinhas = QString::fromUtf8(Le(sArquivo)).split('\n');
  ASSERT_EQ(lstLinhas.size(), 3);
  EXPECT_EQ(lstLinhas[0], "linha antiga sem quebra");
  EXPECT_TRUE(lstLinhas[1].endsWith("] : nova"));
}

TEST(GravaLogTexto, FalhaDeGravacaoChegaAoChamador)
{
  QTemporaryDir dir;
  EXPECT_THROW(GravaLogTexto(dir.filePath("nao-existe/logeis.txt"), "x"), std::runtime_error);
  // A file that cannot be written keeps every earlier line.
  const QString sArquivo = dir.filePath("somente-leitura.txt");
  Grava(sArquivo, "anterior\n");
  QFile::setPermissions(sArquivo, QFile::ReadOwner);
  if (QFile(sArquivo).open(QIODevice::WriteOnly | QIODevice::Append))
    GTEST_SKIP() << "running with rights that ignore file permissions";
  EXPECT_THROW(GravaLogTexto(sArquivo, "x"), std::runtime_error);
  EXPECT_EQ(Le(sArquivo), "anterior\n");
}

// The break a log's last line lacks is looked for under the append's lock: while a line waits for
// the log (a child process), another appender of the program holding it (this process, as an
// appender holds it) leaves its own line without a break. The child's line begins on a line of its
// own, after the other's.
TEST(GravaLogTexto, QuebraDaUltimaLinhaVistaSobATrava)
{
  QTemporaryDir dir;
  const QString sLog = dir.filePath("logeis.txt");
  Grava(sLog, "primeira\n");
  const TEsperaPelaTrava Espera = EsperaPelaTravaDoTeste(
      sLog, O_WRONLY | O_APPEND, false, [] { return true; }, [&] { return AcrescentaLinha(sLog, "do filho") ? 0 : 2; },
      [](int fd) { EXPECT_EQ(write(fd, "sem quebra", 10), 10); });
  EXPECT_TRUE(Espera.bEsperou);
  EXPECT_EQ(Espera.iResultado, 0);
  EXPECT_EQ(Le(sLog), "primeira\nsem quebra\ndo filho\n");
}

TEST(GravaLogArquivo, FormatoDaLinha)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath("AtualizaDados.log");
  EXPECT_EQ(GravaLogArquivo(sArquivo, "texto", " extra"), "");
  GravaLogArquivo(sArquivo, "outro", "");
  const QStringList lstLinhas = QString::fromUtf8(Le(sArquivo)).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lstLinhas.size(), 2);
  EXPECT_TRUE(
      QRegularExpression(R"(^\d{4}/\d\d/\d\d - \d\d:\d\d:\d\d:\d{3} : texto extra$)").match(lstLinhas[0]).hasMatch())
      << qPrintable(lstLinhas[0]);
  EXPECT_TRUE(lstLinhas[1].endsWith(" : outro"));
}

TEST(GravaLogArquivo, GuardaOArquivoQuePassaDoTamanho)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath("AtualizaDados.log");
  Grava(sArquivo, QByteArray(499999, 'x') + '\n');
  // 500,000 + one short line: 3906 whole blocks of 128 bytes are 499,968 bytes, not past the limit.
  GravaLogArquivo(sArquivo, "cabe", "");
  ASSERT_TRUE(QFile::exists(sArquivo));
  EXPECT_LT(QFile(sArquivo).size(), 500096);
  EXPECT_TRUE(Le(sArquivo).endsWith(" : cabe\n"));

  // Past 3907 whole blocks: the file is set aside under a time-stamped name.
  GravaLogArquivo(sArquivo, QString(200, 'y'), "");
  EXPECT_FALSE(QFile::exists(sArquivo));
  const QStringList lstGuardados = QDir(dir.path()).entryList({"Log*.txt"}, QDir::Files);
  ASSERT_EQ(lstGuardados.size(), 1);
  EXPECT_TRUE(QRegularExpression(R"(^Log\d{17}\.txt$)").match(lstGuardados[0]).hasMatch())
      << qPrintable(lstGuardados[0]);
  EXPECT_TRUE(Le(dir.filePath(lstGuardados[0])).endsWith(QString(200, 'y').toUtf8() + '\n'));

  GravaLogArquivo(sArquivo, "novo", "");
  EXPECT_EQ(QString::fromUtf8(Le(sArquivo)).count('\n'), 1);
}

TEST(GravaLogArquivo, NuncaFalha)
{
  QTemporaryDir dir;
  EXPECT_NO_THROW(GravaLogArquivo(dir.filePath("nao-existe/x.log"), "x", "y"));
  EXPECT_FALSE(QFile::exists(dir.filePath("nao-existe/x.log")));
}
