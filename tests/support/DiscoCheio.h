#pragma once
// A small disk that fills up, for as long as the object lives: a tmpfs of iBytes mounted by a
// child process in a mount namespace of its own (no other process of the machine sees it, and it
// goes when the child ends), reached by this process under Pasta() (/proc/<child>/root/...).
// Pasta() is a folder of the superuser's (0755) on it; Enche() fills the rest of the disk to its
// last byte with a file kept in another folder, so that Pasta() holds only what the test puts
// there. A child process enters the namespace with Entra() and finds the folder at PastaDentro().
// Mounting needs CAP_SYS_ADMIN: Posto() is false without it.

#include "tests/support/Espera.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// What the user reads of a byte a full disk refused (ENOSPC), in the program's words.
inline QString MotivoDiscoCheio() { return QStringLiteral("não há espaço livre no disco"); }

class TDiscoCheio
{
public:
  explicit TDiscoCheio(qint64 iBytes = 512 * 1024)
  {
    int aPronto[2];
    int aFim[2];
    if (!pontoMontagem.isValid() || chmod(QFile::encodeName(pontoMontagem.path()).constData(), 0755) != 0 ||
        pipe(aPronto) != 0)
      return;
    if (pipe(aFim) != 0) {
      close(aPronto[0]);
      close(aPronto[1]);
      return;
    }
    const QByteArray baPonto = QFile::encodeName(pontoMontagem.path());
    const QByteArray baOpcoes = "size=" + QByteArray::number(iBytes) + ",mode=0755";
    pid = fork();
    if (pid == 0) {
      close(aPronto[0]);
      close(aFim[1]);
      const char c = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("tmpfs", baPonto.constData(), "tmpfs", 0, baOpcoes.constData()) == 0
                         ? '1'
                         : '0';
      [[maybe_unused]] const ssize_t nEscrito = write(aPronto[1], &c, 1);
      // Until this process closes its end (or ends).
      char x;
      [[maybe_unused]] const ssize_t nLido = read(aFim[0], &x, 1);
      _exit(0);
    }
    close(aPronto[1]);
    close(aFim[0]);
    iFim = aFim[1];
    pollfd espera{aPronto[0], POLLIN, 0};
    char c = '0';
    bPosto = pid > 0 && poll(&espera, 1, iEsperaTeste) == 1 && read(aPronto[0], &c, 1) == 1 && c == '1' &&
             mkdir(QFile::encodeName(Raiz() + QStringLiteral("/dados")).constData(), 0755) == 0 &&
             mkdir(QFile::encodeName(Raiz() + QStringLiteral("/enchimento")).constData(), 0700) == 0;
    close(aPronto[0]);
  }
  ~TDiscoCheio()
  {
    if (iFim >= 0)
      close(iFim);
    if (pid > 0)
      waitpid(pid, nullptr, 0);
  }
  TDiscoCheio(const TDiscoCheio&) = delete;
  TDiscoCheio& operator=(const TDiscoCheio&) = delete;

  bool Posto() const { return bPosto; }
  QString Pasta() const { return Raiz() + QStringLiteral("/dados"); }
  QString PastaDentro() const { return pontoMontagem.path() + QStringLiteral("/dados"); }

  // Fills the disk: true when it refuses the next byte (ENOSPC).
  bool Enche() const
  {
    const int fd = open(QFile::encodeName(Raiz() + QStringLiteral("/enchimento/cheio")).constData(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
      return false;
    const QByteArray baBloco(64 * 1024, 'x');
    for (qsizetype iBloco = baBloco.size(); iBloco > 0; iBloco /= 2)
      while (write(fd, baBloco.constData(), size_t(iBloco)) > 0) {
      }
    const bool bCheio = errno == ENOSPC;
    close(fd);
    return bCheio;
  }

  // In a child process of this one, run as the superuser: enters the disk's namespace.
  bool Entra() const
  {
    const int fd = open(QStringLiteral("/proc/%1/ns/mnt").arg(pid).toLatin1().constData(), O_RDONLY | O_CLOEXEC);
    const bool bEntrou = fd >= 0 && setns(fd, CLONE_NEWNS) == 0;
    if (fd >= 0)
      close(fd);
    return bEntrou;
  }

private:
  QString Raiz() const { return QStringLiteral("/proc/%1/root").arg(pid) + pontoMontagem.path(); }

  QTemporaryDir pontoMontagem;
  pid_t pid = -1;
  int iFim = -1;
  bool bPosto = false;
};
