#pragma once
// What the tests of the write and read routines share (test_GravacaoArquivo*.cpp,
// test_LeituraArquivo.cpp): a file's bytes and the system's record of it, the folder's entries,
// the reasons as the user should read them, another user acting in a folder every user may write.

#include "tests/support/DiscoCheio.h"
#include "tests/support/Espera.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

inline QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

// The bytes as runs of one byte each ("12000 'n', 8000 0x00"): the whole content, told short.
inline QString Trechos(const QByteArray& ba)
{
  QStringList l;
  for (qsizetype i = 0, j = 0; i < ba.size(); i = j) {
    while (j < ba.size() && ba[j] == ba[i])
      ++j;
    l << QString("%1 %2").arg(j - i).arg(std::isprint(uchar(ba[i]))
                                             ? QString("'%1'").arg(QChar(ba[i]))
                                             : QString("0x%1").arg(uchar(ba[i]), 2, 16, QChar('0')));
  }
  return l.join(", ");
}

// The file as the system records it (stat(2)); st_ino 0 when it is not there.
inline struct stat Estado(const QString& sArquivo)
{
  struct stat st
  {};
  if (stat(QFile::encodeName(sArquivo).constData(), &st) != 0)
    st = {};
  return st;
}

// The mode of the file, as the system records it (stat(2)).
inline mode_t Modo(const QString& sArquivo)
{
  const struct stat st = Estado(sArquivo);
  return st.st_ino != 0 ? st.st_mode & 07777 : mode_t(-1);
}

// What the user reads for a system error: the program's own Portuguese words, whatever the
// machine's locale, written here as the user should read them.
inline QString Sistema(int iErro)
{
  switch (iErro) {
  case EACCES: return "permissão negada";
  case EPERM: return "operação não permitida";
  case ENOENT: return "o arquivo ou a pasta não existe";
  case ENOSPC: return MotivoDiscoCheio();
  case EFBIG: return MotivoLimiteDeArquivo();
  case EDQUOT: return "a cota de disco do usuário se esgotou";
  case EIO: return "erro de leitura ou gravação no disco";
  case EROFS: return "o sistema de arquivos só permite leitura";
  case ENXIO: return "o dispositivo não responde, ou o pipe não tem leitor";
  case ENOTDIR: return "uma parte do caminho não é uma pasta";
  case EISDIR: return "é uma pasta, não um arquivo";
  case ENAMETOOLONG: return "o nome do arquivo é longo demais";
  case ELOOP: return "ligações simbólicas demais no caminho";
  case EMFILE: return "o programa tem arquivos abertos demais";
  default: return QString("(sem texto no teste para o erro %1)").arg(iErro);
  }
}

inline QString Recusa(const QString& sArquivo, const QString& sMotivo)
{
  return QString("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, sMotivo);
}
inline QString Recusa(const QString& sArquivo, int iErro) { return Recusa(sArquivo, Sistema(iErro)); }

// The folder's files, hidden ones too: a temporary file left behind shows here.
inline QStringList Arquivos(const QString& sPasta)
{
  return QDir(sPasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
inline QStringList Arquivos(const QTemporaryDir& pasta) { return Arquivos(pasta.path()); }

// A file of the superuser's that every user may write (0666), as it stands before a test.
inline void ArquivoDoSuperusuario(const QString& sArquivo, const QByteArray& ba)
{
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(arq.write(ba), ba.size());
  arq.close();
  ASSERT_EQ(chown(QFile::encodeName(sArquivo).constData(), 0, 0), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0666), 0);
}

// A test where another user (nobody:nogroup, OutroUsuario.h) writes, reads or holds files of a
// folder every user may write (0777; a test that needs another mode or owner sets it): skipped,
// saying why in the test's own output, where this process cannot be that user (only the superuser
// can take its identity).
class GravacaoOutroUsuario : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::optional<TOutroUsuario> o = OutroUsuario();
    if (!o)
      GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
    outro = *o;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
  }

  TOutroUsuario outro;
  QTemporaryDir pasta;
};

// "" for a file written, its refusal otherwise: what a child process sends back.
inline QString Resultado(bool bGravou, const QString& sErro) { return bGravou ? QString() : sErro; }

// A child process tells the test, through a pipe, that a call it makes waits for a lock: the
// routine's wait runs the calling thread's loop, and the child runs none of its own, so its loop's
// first turn is that wait.
class TAvisoDeEspera
{
public:
  TAvisoDeEspera()
  {
    if (pipe(aPvCano) != 0)
      aPvCano[0] = aPvCano[1] = -1;
  }
  ~TAvisoDeEspera()
  {
    for (const int fd : aPvCano)
      if (fd >= 0)
        close(fd);
  }
  TAvisoDeEspera(const TAvisoDeEspera&) = delete;
  TAvisoDeEspera& operator=(const TAvisoDeEspera&) = delete;

  // In the child, before the call: one byte at the loop's first turn.
  void AvisaAoEsperar() const
  {
    const int fd = aPvCano[1];
    QTimer::singleShot(0, [fd] { [[maybe_unused]] const ssize_t n = write(fd, "e", 1); });
  }

  // In the test, once the child is made: true when it told it waits; false when it ended without
  // telling, or the cap passed first.
  bool Esperou()
  {
    if (aPvCano[1] >= 0)
      close(aPvCano[1]);
    aPvCano[1] = -1;
    pollfd Cano{aPvCano[0], POLLIN, 0};
    char c;
    return aPvCano[0] >= 0 && poll(&Cano, 1, iEsperaTeste) == 1 && read(aPvCano[0], &c, 1) == 1;
  }

private:
  int aPvCano[2];
};

// What a child process did while this process held a file as a writer of the program holds it.
struct TEsperaPelaTrava
{
  bool bEsperou = false; // the child told that its call waited for the lock
  int iResultado = -1;   // what the child returned (EsperaProcessoFilho)
};

// This process holds sArquivo (opened with iModo) as a writer of the program holds it (flock
// LOCK_EX; with bRegistro, also the record lock a write in place takes against the reads) and
// starts a child that runs fAntes, then fChamada, a call that waits for that lock (and tells so:
// TAvisoDeEspera). Once it waits, fComATrava runs here on the held descriptor (what the other
// writer writes meanwhile), and the lock is let go.
inline TEsperaPelaTrava EsperaPelaTravaDoTeste(const QString& sArquivo, int iModo, bool bRegistro,
                                               const std::function<bool()>& fAntes,
                                               const std::function<int()>& fChamada,
                                               const std::function<void(int fd)>& fComATrava)
{
  TEsperaPelaTrava Espera;
  int aVai[2];
  if (pipe(aVai) != 0)
    return Espera;
  TAvisoDeEspera Aviso;
  const pid_t pid = fork();
  if (pid == 0) {
    char c;
    if (!fAntes() || read(aVai[0], &c, 1) != 1)
      _exit(10);
    Aviso.AvisaAoEsperar();
    _exit(fChamada());
  }
  const int fd = open(QFile::encodeName(sArquivo).constData(), iModo | O_CLOEXEC);
  struct flock Registro
  {};
  Registro.l_type = F_WRLCK;
  Registro.l_whence = SEEK_SET;
  if (pid > 0 && fd >= 0 && flock(fd, LOCK_EX) == 0 && (!bRegistro || fcntl(fd, F_OFD_SETLK, &Registro) == 0) &&
      write(aVai[1], "x", 1) == 1) {
    Espera.bEsperou = Aviso.Esperou();
    if (Espera.bEsperou)
      fComATrava(fd);
  }
  if (fd >= 0)
    close(fd);
  close(aVai[1]);
  Espera.iResultado = pid > 0 ? EsperaProcessoFilho(pid) : -1;
  close(aVai[0]);
  return Espera;
}
