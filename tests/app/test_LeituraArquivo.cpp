// Files read whole (LeArquivo): a regular file of the size the reader accepts, checked before a
// byte is read, and read under the writers' lock, so that a rewrite in place is never seen
// half-way.

#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A file or a resource of the program that cannot be read is refused with the reason in the
// program's words; one that can is read whole.
TEST(GravacaoArquivo, LeArquivoMotivosNasPalavrasDoPrograma)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(SubstituiArquivo(pasta.filePath("arquivo.txt"), "x"));
  QByteArray baLido;
  QString sMotivo;
  EXPECT_FALSE(LeArquivo(pasta.filePath("nao-existe.txt"), LimiteMensagem, baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(ENOENT));
  EXPECT_FALSE(LeArquivo(pasta.path(), LimiteMensagem, baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(EISDIR));
  EXPECT_FALSE(LeArquivo(":/nao/existe.txt", LimiteMensagem, baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(ENOENT));
  EXPECT_TRUE(LeArquivo(pasta.filePath("arquivo.txt"), LimiteMensagem, baLido, sMotivo));
  EXPECT_EQ(baLido, "x");
}

// What is not a file of a message's size is refused before a byte is read, with its reason: a
// pipe nobody writes to (opened, it would wait for a writer), a link to an endless device
// (/dev/zero, as a log of many gigabytes would be), a file larger than a message (3.2 GiB, sparse;
// one byte more than 1 MiB), a folder. A file of exactly 1 MiB is read whole. Read in a child
// process awaited within the cap, so that a read that waits without end fails.
TEST(GravacaoArquivo, LeArquivoSoArquivoComumDoTamanhoAceito)
{
  QTemporaryDir pasta;
  ASSERT_EQ(mkfifo(QFile::encodeName(pasta.filePath("mensagem.fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", pasta.filePath("sem-fim.txt")));
  const auto Esparso = [&](const char* sNome, qint64 iTamanho) {
    QFile arq(pasta.filePath(sNome));
    return arq.open(QIODevice::WriteOnly) && arq.resize(iTamanho);
  };
  ASSERT_TRUE(Esparso("grande.txt", 3435973837)); // 3.2 GiB
  ASSERT_TRUE(Esparso("limite.txt", 1024 * 1024 + 1));
  ASSERT_TRUE(SubstituiArquivo(pasta.filePath("exato.txt"), QByteArray(1024 * 1024, 'm')));
  ASSERT_TRUE(QDir(pasta.path()).mkdir("pasta.txt"));
  const struct
  {
    const char* sArquivo;
    QString sMotivo; // empty: read whole
  } Casos[] = {
      {"mensagem.fifo", "é um pipe, não um arquivo comum"},
      {"sem-fim.txt", "é um dispositivo, não um arquivo comum"},
      {"grande.txt", "o arquivo tem 3,2 GiB, mais que os 1 MiB que uma mensagem pode ter"},
      {"limite.txt", "o arquivo tem 1.048.577 bytes, mais que os 1.048.576 bytes que uma mensagem pode ter"},
      {"pasta.txt", Sistema(EISDIR)},
      {"exato.txt", QString()},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sArquivo);
    const std::optional<QStringList> l =
        TextosDoFilho([] { return true; },
                      [&] {
                        QByteArray baLido = "não tocado";
                        QString sMotivo;
                        const bool bLido = LeArquivo(pasta.filePath(c.sArquivo), LimiteMensagem, baLido, sMotivo);
                        return QStringList{bLido ? QString() : sMotivo, QString::number(baLido.size())};
                      });
    if (!l) {
      ADD_FAILURE() << "the read did not end by itself within the cap";
      continue;
    }
    EXPECT_EQ(l->value(0), c.sMotivo);
    EXPECT_EQ(l->value(1), c.sMotivo.isEmpty() ? "1048576" : "0");
  }
}

// A file another user rewrites in place (a writer of this program in a child process, the
// superuser's file it may write, in a folder every user may write) while this process reads it:
// each read begins as a rewrite begins (the writer goes on to the next one once a read ended), and
// each is one of the two contents whole, never the new bytes over part of the old ones.
TEST(GravacaoArquivo, LeituraNuncaMisturaUmaRegravacaoNoLugar)
{
  const std::optional<TOutroUsuario> outro = OutroUsuario();
  if (!outro)
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  QTemporaryDir pasta;
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
  const QString sArquivo = pasta.filePath("comum.txt");
  const QByteArray baLongo(4 * 1024 * 1024, 'l');
  const QByteArray baCurto(1024 * 1024, 'c');
  ArquivoDoSuperusuario(sArquivo, baLongo);
  constexpr int iRegravacoes = 40;
  // The reads told to the writer, without a signal when it has gone.
  int aLido[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aLido), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(aLido[1]);
    if (!TomaIdentidade(*outro))
      _exit(10);
    char c;
    for (int i = 1; i <= iRegravacoes; ++i)
      if (!SubstituiArquivo(sArquivo, i % 2 ? baCurto : baLongo) || read(aLido[0], &c, 1) != 1)
        _exit(i);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  close(aLido[0]);
  int iLongos = 0, iCurtos = 0;
  QStringList lOutros;
  constexpr TLimiteLeitura Limite{8 * 1024 * 1024, "o teste"};
  for (int i = 1; i <= iRegravacoes; ++i) {
    QByteArray baLido;
    QString sMotivo;
    if (!LeArquivo(sArquivo, Limite, baLido, sMotivo))
      lOutros << sMotivo;
    else if (baLido == baLongo)
      ++iLongos;
    else if (baLido == baCurto)
      ++iCurtos;
    else
      lOutros << Trechos(baLido);
    if (send(aLido[1], "l", 1, MSG_NOSIGNAL) != 1)
      break;
  }
  close(aLido[1]);
  EXPECT_EQ(EsperaProcessoFilho(pid), 0);
  EXPECT_EQ(lOutros, QStringList());
  EXPECT_EQ(iLongos + iCurtos, iRegravacoes);
}
