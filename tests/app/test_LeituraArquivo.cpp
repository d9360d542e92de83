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

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reads of a file rewritten meanwhile between two contents: how many gave each whole, and what
// else any gave (a reason, the bytes told short).
struct TLeiturasDeDois
{
  QByteArray baLongo, baCurto;
  int iLongos = 0, iCurtos = 0;
  QStringList lOutros;

  void Le(const QString& sArquivo)
  {
    constexpr TLimiteLeitura Limite{8 * 1024 * 1024, "o teste"};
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

// Another program rewrites a settings file or a document without a lock, as a shell's ">" does
// (emptied, then written a block at a time), and pauses for a moment (100 to 500 ms) after
// emptying it or after its first 64 KiB, while this process reads it; the read opened the file
// before the rewrite began (this process held it, as a writer of the program holds it, until the
// read waited for it: what the read knows is what the file held at its open). Emptied, or shorter
// than at the open, the file is watched before it is believed: each read gives the new content
// whole, never the empty or cut file of the pause. The writer's pause is time itself, slept on
// purpose. A read opened after such a rewrite began, or of a rewrite that pauses once the file
// holds as many bytes as at the open, cannot know it and is not claimed here.
TEST(GravacaoArquivo, LeituraNuncaTomaUmaRegravacaoSemTravaPelaMetade)
{
  QTemporaryDir pasta;
  const QByteArray baVelho(300000, 'v');
  const QByteArray baNovo(300000, 'n');
  constexpr qint64 iPrimeiroBloco = 64 * 1024;
  const struct
  {
    const char* sArquivo;
    const TLimiteLeitura& Limite;
    qint64 iAntesDaPausa; // bytes of the new content written before the pause
    int iPausa;           // ms
  } Casos[] = {
      {"conexao.dat", LimiteConfiguracao, 0, 100}, {"conexao.dat", LimiteConfiguracao, iPrimeiroBloco, 300},
      {"conexao.dat", LimiteConfiguracao, 0, 500}, {"nota.xml", LimiteDocumentoXml, iPrimeiroBloco, 100},
      {"nota.xml", LimiteDocumentoXml, 0, 300},    {"nota.xml", LimiteDocumentoXml, iPrimeiroBloco, 500},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(QString("%1, pausa de %2 ms depois de %3 bytes")
                     .arg(c.sArquivo)
                     .arg(c.iPausa)
                     .arg(c.iAntesDaPausa)
                     .toStdString());
    const QString sArquivo = pasta.filePath(c.sArquivo);
    ASSERT_TRUE(SubstituiArquivo(sArquivo, baVelho));
    const QByteArray baArquivo = QFile::encodeName(sArquivo);
    int aLido[2];
    ASSERT_EQ(pipe(aLido), 0);
    std::thread Escritor;
    const TEsperaPelaTrava Espera = EsperaPelaTravaDoTeste(
        sArquivo, O_RDWR, true, [] { return true; },
        [&] {
          QByteArray baLido;
          QString sMotivo;
          const QByteArray ba =
              LeArquivo(sArquivo, c.Limite, baLido, sMotivo) ? Trechos(baLido).toUtf8() : sMotivo.toUtf8();
          return write(aLido[1], ba.constData(), size_t(ba.size())) == ba.size() ? 0 : 1;
        },
        [&](int fd) {
          // The rewrite's first step, then its pause and the rest, without a lock (the lock the
          // test held goes as this returns).
          if (ftruncate(fd, 0) != 0 || pwrite(fd, baNovo.constData(), size_t(c.iAntesDaPausa), 0) != c.iAntesDaPausa)
            return;
          Escritor = std::thread([&] {
            const int fdEscrita = open(baArquivo.constData(), O_WRONLY | O_CLOEXEC);
            usleep(useconds_t(c.iPausa) * 1000);
            qint64 iFeito = c.iAntesDaPausa;
            for (ssize_t n = 1; fdEscrita >= 0 && n > 0 && iFeito < baNovo.size(); iFeito += n)
              n = pwrite(fdEscrita, baNovo.constData() + iFeito,
                         size_t(std::min<qint64>(iPrimeiroBloco, baNovo.size() - iFeito)), off_t(iFeito));
            if (fdEscrita >= 0)
              close(fdEscrita);
          });
        });
    if (Escritor.joinable())
      Escritor.join();
    close(aLido[1]);
    QByteArray baResultado;
    char aBloco[4096];
    for (ssize_t n; (n = read(aLido[0], aBloco, sizeof aBloco)) > 0;)
      baResultado.append(aBloco, n);
    close(aLido[0]);
    EXPECT_TRUE(Espera.bEsperou) << "the read did not wait for the test's lock";
    EXPECT_EQ(Espera.iResultado, 0);
    EXPECT_EQ(QString::fromUtf8(baResultado), Trechos(baNovo));
    EXPECT_EQ(Conteudo(sArquivo), baNovo);
  }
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
