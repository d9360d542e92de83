#include "app/GravacaoArquivo.h"

#include "app/GravacaoArquivoSistema.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the log open in fd (sArquivo), which holds iTamanho bytes, ends its last line: its last
// byte read through a descriptor of its own (the append's writes only), where the user may read it.
bool TerminaALinha(int fd, const QByteArray& baArquivo, qint64 iTamanho)
{
  const int fdLeitura = GravacaoArquivo::AbreEm(AT_FDCWD, baArquivo, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fdLeitura < 0)
    return true;
  struct stat Escrita
  {};
  struct stat Leitura
  {};
  QByteArray baUltimo;
  const bool bMesmo = fstat(fd, &Escrita) == 0 && fstat(fdLeitura, &Leitura) == 0 && Escrita.st_dev == Leitura.st_dev &&
                      Escrita.st_ino == Leitura.st_ino;
  const bool bLido = bMesmo && GravacaoArquivo::LeDe(fdLeitura, iTamanho - 1, 1, baUltimo);
  close(fdLeitura);
  return !bLido || baUltimo == "\n";
}

} // namespace

bool AcrescentaArquivo(const QString& sArquivo, const QByteArray& ba, QString* psErro, TLeituraArquivo Leitura,
                       TAcrescimo Acrescimo)
{
  // A log that is not there is made exclusively: never through a link that leads nowhere (one
  // another appender made meanwhile is opened).
  const QByteArray baArquivo = QFile::encodeName(sArquivo);
  int fd = GravacaoArquivo::AbreSemEsperar(AT_FDCWD, baArquivo, O_WRONLY | O_APPEND);
  if (fd < 0 && errno == ENOENT)
    fd = GravacaoArquivo::AbreSemEsperar(AT_FDCWD, baArquivo, O_WRONLY | O_APPEND | O_CREAT | O_EXCL,
                                         Leitura == TLeituraArquivo::SoDono ? 0600 : 0666);
  if (fd < 0 && errno == EEXIST)
    fd = GravacaoArquivo::AbreSemEsperar(AT_FDCWD, baArquivo, O_WRONLY | O_APPEND);
  QString sMotivo = fd < 0 ? MotivoDoSistema(errno) : QString();
  if (fd >= 0) {
    // Appenders of this program wait for each other, so that the bytes one takes back are its own
    // and a line begins where the last one ended; a log another program holds past the wait is
    // not written (a file system that keeps no locks takes the bytes all the same).
    struct stat Antes
    {};
    const bool bRegular = fstat(fd, &Antes) == 0 && S_ISREG(Antes.st_mode);
    if (bRegular) {
      QString sTrava;
      if (GravacaoArquivo::TravaArquivo(fd, GravacaoArquivo::TTrava::Acrescimo, sArquivo, sTrava) == EWOULDBLOCK)
        sMotivo = sTrava;
      fstat(fd, &Antes);
    }
    QByteArray baAcrescimo = ba;
    if (sMotivo.isEmpty() && bRegular && Acrescimo == TAcrescimo::Linha && Antes.st_size > 0 &&
        !TerminaALinha(fd, baArquivo, Antes.st_size))
      baAcrescimo.prepend('\n');
    int iErro = 0;
    qint64 iEscrito = 0;
    while (sMotivo.isEmpty() && iErro == 0 && iEscrito < baAcrescimo.size()) {
      const ssize_t n = write(fd, baAcrescimo.constData() + iEscrito, size_t(baAcrescimo.size() - iEscrito));
      if (n > 0)
        iEscrito += n;
      else if (n == 0 || errno != EINTR)
        iErro = n == 0 ? EIO : errno;
    }
    // Bytes taken in part are taken back (as far as the file lets), when they are the last of the
    // file and begin where it ended: the next line starts where this one would have.
    struct stat Depois
    {};
    if (iErro != 0 && bRegular && iEscrito > 0 && fstat(fd, &Depois) == 0 &&
        Depois.st_size == Antes.st_size + iEscrito && lseek(fd, 0, SEEK_CUR) == Depois.st_size) {
      [[maybe_unused]] const int iDesfeito = ftruncate(fd, Antes.st_size);
    }
    if (close(fd) != 0 && errno != EINTR && iErro == 0)
      iErro = errno;
    if (sMotivo.isEmpty() && iErro != 0)
      sMotivo = MotivoDoSistema(iErro);
    if (sMotivo.isEmpty())
      return true;
  }
  if (psErro)
    *psErro = MensagemGravacao(sArquivo, sMotivo);
  return false;
}
