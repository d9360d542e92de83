// Files read whole (LeArquivo): a regular file of the size the reader accepts, checked before a
// byte is read, read under a lock that only a writer of the file can hold off, so that a rewrite
// in place is never seen half-way, and kept only when the file stood still while it was read, so
// that another program's rewrite without a lock is never told as read half-way either.

#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "tests/app/GravacaoArquivoTeste.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/TravaDeOutroUsuario.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reads of a file rewritten meanwhile between two contents: how many gave each whole, how many
// were refused because it changed while it was read, and what else any gave (a reason, the
// bytes told short).
struct TLeiturasDeDois
{
  QByteArray baLongo, baCurto;
  int iLongos = 0, iCurtos = 0, iRecusas = 0;
  QStringList lOutros;

  void Le(const QString& sArquivo)
  {
    constexpr TLimiteLeitura Limite{8 * 1024 * 1024, "o teste"};
    QByteArray baLido;
    QString sMotivo;
    if (!LeArquivo(sArquivo, Limite, baLido, sMotivo) &&
        sMotivo == "o arquivo foi alterado por outro programa enquanto era lido")
      ++iRecusas;
    else if (!sMotivo.isEmpty())
      lOutros << sMotivo;
    else if (baLido == baLongo)
      ++iLongos;
    else if (baLido == baCurto)
      ++iCurtos;
    else
      lOutros << Trechos(baLido);
  }
};

} // namespace

// A file or a resource of the program that cannot be read is refused with the reason in the
// program's words; one that can is read whole.
TEST(GravacaoArquivo, LeArquivoMotivosNasPalavrasDoPrograma)
{
  QTemporaryDir pasta;
  ASSERT_TRUE(SubstituiArquivo(pasta.filePath("arquivo.txt"), "x"));
  QByteArray baLido;
  QString sMotivo;
  EXPECT_FALSE(LeArquivo(pasta.filePath("nao-existe.txt"), LimiteConfiguracao, baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(ENOENT));
  EXPECT_FALSE(LeArquivo(pasta.path(), LimiteConfiguracao, baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(EISDIR));
  EXPECT_FALSE(LeArquivo(":/nao/existe.txt", LimiteConfiguracao, baLido, sMotivo));
  EXPECT_EQ(sMotivo, Sistema(ENOENT));
  EXPECT_TRUE(LeArquivo(pasta.filePath("arquivo.txt"), LimiteConfiguracao, baLido, sMotivo));
  EXPECT_EQ(baLido, "x");
  // A file the system makes as it is read tells no size: past the limit, it is told as such.
  constexpr TLimiteLeitura Pequeno{64, "o teste"};
  EXPECT_FALSE(LeArquivo("/proc/self/maps", Pequeno, baLido, sMotivo));
  EXPECT_EQ(sMotivo, "o arquivo não informa o seu tamanho (é gerado pelo sistema ao ser lido, como os de /proc) e "
                     "passa dos 64 bytes que o teste pode ter");
  EXPECT_TRUE(LeArquivo("/proc/self/stat", LimiteConfiguracao, baLido, sMotivo)) << qPrintable(sMotivo);
  EXPECT_TRUE(baLido.startsWith(QByteArray::number(getpid()) + " (")) << baLido.constData();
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
      {"grande.txt", "o arquivo tem 3,2 GiB, mais que os 1 MiB que um arquivo de configuração pode ter"},
      {"limite.txt", "o arquivo tem 1.048.577 bytes, mais que os 1.048.576 bytes que um arquivo de configuração pode ter"},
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
                        const bool bLido = LeArquivo(pasta.filePath(c.sArquivo), LimiteConfiguracao, baLido, sMotivo);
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
TEST_F(GravacaoOutroUsuario, LeituraNuncaMisturaUmaRegravacaoNoLugar)
{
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
    if (!TomaIdentidade(outro))
      _exit(10);
    char c;
    for (int i = 1; i <= iRegravacoes; ++i)
      if (!SubstituiArquivo(sArquivo, i % 2 ? baCurto : baLongo) || read(aLido[0], &c, 1) != 1)
        _exit(i);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  close(aLido[0]);
  TLeiturasDeDois Leituras{baLongo, baCurto};
  for (int i = 1; i <= iRegravacoes; ++i) {
    Leituras.Le(sArquivo);
    if (send(aLido[1], "l", 1, MSG_NOSIGNAL) != 1)
      break;
  }
  close(aLido[1]);
  EXPECT_EQ(EsperaProcessoFilho(pid), 0);
  EXPECT_EQ(Leituras.lOutros, QStringList());
  EXPECT_EQ(Leituras.iLongos + Leituras.iCurtos, iRegravacoes);
}

// Another program rewrites a file without a lock while this process reads it, the two ways a
// program does: emptied and written again (a shell's ">"), and written over in place and then cut
// (a program that saves in place). Each read begins once the rewrite has begun (the writer tells
// the reader after its first step, then writes the rest a block at a time, and begins the next one
// once that read ended): each is one of the two contents whole, or refused in words when the file
// never stood still; never an empty, cut or mixed content told as read.
TEST(GravacaoArquivo, LeituraNuncaTomaUmaRegravacaoSemTravaPelaMetade)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath("conexao.dat");
  const QByteArray baLongo(4 * 1024 * 1024, 'l');
  const QByteArray baCurto(1024 * 1024, 'c');
  ASSERT_TRUE(SubstituiArquivo(sArquivo, baLongo));
  constexpr int iRegravacoes = 40;
  int aCanal[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aCanal), 0);
  const QByteArray baArquivo = QFile::encodeName(sArquivo);
  const pid_t pid = fork();
  if (pid == 0) {
    close(aCanal[1]);
    char c;
    for (int i = 1; i <= iRegravacoes; ++i) {
      const QByteArray& baNovo = i % 2 ? baCurto : baLongo;
      // Odd rounds as ">" does; even ones written over in place, then cut.
      const bool bEsvazia = i % 4 < 2;
      const int fd = open(baArquivo.constData(), O_WRONLY | O_CLOEXEC | (bEsvazia ? O_TRUNC : 0));
      if (fd < 0)
        _exit(i);
      qint64 iFeito = 0;
      bool bAvisado = false;
      while (iFeito < baNovo.size()) {
        const ssize_t n = pwrite(fd, baNovo.constData() + iFeito,
                                 size_t(std::min<qint64>(64 * 1024, baNovo.size() - iFeito)), off_t(iFeito));
        if (n <= 0)
          _exit(100 + i);
        iFeito += n;
        if (!bAvisado && send(aCanal[0], "r", 1, MSG_NOSIGNAL) != 1)
          _exit(200 + i);
        bAvisado = true;
      }
      if (ftruncate(fd, off_t(baNovo.size())) != 0 || close(fd) != 0 || read(aCanal[0], &c, 1) != 1)
        _exit(300 + i);
    }
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  close(aCanal[0]);
  TLeiturasDeDois Leituras{baLongo, baCurto};
  for (int i = 1; i <= iRegravacoes; ++i) {
    char c;
    if (recv(aCanal[1], &c, 1, 0) != 1)
      break;
    Leituras.Le(sArquivo);
    if (send(aCanal[1], "l", 1, MSG_NOSIGNAL) != 1)
      break;
  }
  close(aCanal[1]);
  EXPECT_EQ(EsperaProcessoFilho(pid), 0);
  RecordProperty("recusadas", Leituras.iRecusas);
  EXPECT_EQ(Leituras.lOutros, QStringList());
  EXPECT_EQ(Leituras.iLongos + Leituras.iCurtos + Leituras.iRecusas, iRegravacoes);
  // The writer stops once each rewrite is done: the file then stands still, and is read whole.
  EXPECT_GT(Leituras.iLongos + Leituras.iCurtos, iRegravacoes / 2);
}

// Another user's program holds a settings file locked every way a program that may only read it
// can (flock -x, and a record lock for reading): the read is not held, read whole at once, and so
// is a copy of it; only a writer of the file could hold it off.
TEST_F(GravacaoOutroUsuario, LeituraNaoEsperaPelaTravaDeQuemSoLe)
{
  const QString sArquivo = pasta.filePath("conexao.dat");
  ASSERT_TRUE(SubstituiArquivo(sArquivo, "[BANCODADOS]=INTERBASE\n"));
  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0644), 0);
  const TTravaDeOutroUsuario Trava(sArquivo, LOCK_EX, true);
  ASSERT_TRUE(Trava.Posta());
  const std::optional<QStringList> l =
      TextosDoFilho([] { return true; },
                    [&] {
                      const TTempoMedido Tempo;
                      QByteArray baLido;
                      QString sMotivo;
                      const bool bLido = LeArquivo(sArquivo, LimiteConfiguracao, baLido, sMotivo);
                      QString sErro;
                      const bool bCopiado = CopiaArquivo(sArquivo, pasta.filePath("copia.dat"), &sErro);
                      return QStringList{bLido ? QString::fromUtf8(baLido) : sMotivo, Resultado(bCopiado, sErro),
                                         QString::number(Tempo.SemFila())};
                    });
  ASSERT_TRUE(l && l->size() == 3);
  EXPECT_EQ(l->at(0), "[BANCODADOS]=INTERBASE\n");
  EXPECT_EQ(l->at(1), QString());
  EXPECT_EQ(Conteudo(pasta.filePath("copia.dat")), "[BANCODADOS]=INTERBASE\n");
  // Not one wait for the lock.
  EXPECT_LT(l->at(2).toLongLong(), iEsperaTravaArquivo);
}
