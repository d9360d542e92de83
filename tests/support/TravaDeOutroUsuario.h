#pragma once
// Locks another user's program holds on files while a test runs: a child process that takes the
// identity of nobody (OutroUsuario.h), opens each file for reading only, as any user who may read
// it can, and locks it the ways such a program can: flock (LOCK_SH, or LOCK_EX as `flock -x`
// takes it) and, where asked, a record lock of the whole file for reading (fcntl F_SETLK,
// F_RDLCK). The locks are held until the object ends (the child then lets them go and ends).

#include "tests/support/OutroUsuario.h"
#include "tests/support/ProcessoFilho.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TTravaDeOutroUsuario
{
public:
  // iFlock: LOCK_SH or LOCK_EX (0: none); bRegistro: a record lock for reading besides.
  TTravaDeOutroUsuario(const QStringList& lArquivos, int iFlock, bool bRegistro = false)
  {
    // Made before the child exists, which only makes system calls.
    QList<QByteArray> lNomes;
    for (const QString& sArquivo : lArquivos)
      lNomes << QFile::encodeName(sArquivo);
    const std::optional<TOutroUsuario> outro = OutroUsuario();
    int aPronto[2];
    if (!outro || pipe(aPronto) != 0 || pipe(aPvFim) != 0)
      return;
    pPvFilho = fork();
    if (pPvFilho == 0) {
      close(aPronto[0]);
      close(aPvFim[1]);
      if (!TomaIdentidade(*outro))
        _exit(1);
      for (const QByteArray& baNome : lNomes) {
        const int fd = open(baNome.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct flock Registro
        {};
        Registro.l_type = F_RDLCK;
        Registro.l_whence = SEEK_SET;
        if (fd < 0 || (iFlock != 0 && flock(fd, iFlock | LOCK_NB) != 0) ||
            (bRegistro && fcntl(fd, F_SETLK, &Registro) != 0))
          _exit(2);
      }
      char c;
      if (write(aPronto[1], "p", 1) != 1)
        _exit(3);
      // Held until the test closes its end.
      while (read(aPvFim[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(aPronto[1]);
    close(aPvFim[0]);
    char c;
    bPvPosta = pPvFilho > 0 && read(aPronto[0], &c, 1) == 1;
    close(aPronto[0]);
  }
  TTravaDeOutroUsuario(const QString& sArquivo, int iFlock, bool bRegistro = false)
      : TTravaDeOutroUsuario(QStringList{sArquivo}, iFlock, bRegistro)
  {}
  ~TTravaDeOutroUsuario() { Solta(); }
  TTravaDeOutroUsuario(const TTravaDeOutroUsuario&) = delete;
  TTravaDeOutroUsuario& operator=(const TTravaDeOutroUsuario&) = delete;

  // Every lock held now.
  bool Posta() const { return bPvPosta; }
  // Lets them all go (the child has ended when it returns).
  void Solta()
  {
    if (aPvFim[1] >= 0)
      close(aPvFim[1]);
    aPvFim[1] = -1;
    if (pPvFilho > 0)
      EsperaProcessoFilho(pPvFilho);
    pPvFilho = -1;
    bPvPosta = false;
  }

private:
  int aPvFim[2] = {-1, -1};
  pid_t pPvFilho = -1;
  bool bPvPosta = false;
};
