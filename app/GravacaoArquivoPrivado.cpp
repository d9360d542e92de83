#include "app/GravacaoArquivo.h"

#include "app/GravacaoArquivoSistema.h"
#include "app/LeituraArquivo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool CopiaPrivada(const QString& sOrigem, QTemporaryFile& Copia, QString* psErro)
{
  // Where the system has files without a name (O_TMPFILE), QTemporaryFile makes one: it is given
  // its name, made exclusively from the template, only when whole (fileName()). The bytes go
  // through its descriptor, so that a refused one is told in the program's words; so does a refused
  // making (the system's reason the failed call left).
  Copia.setAutoRemove(true);
  QString sMotivo;
  errno = 0;
  bool bCopiou = Copia.open();
  if (!bCopiou && errno != 0)
    sMotivo = MotivoDoSistema(errno);
  if (bCopiou) {
    GravacaoArquivo::TDescritor Destino(int(Copia.handle()));
    Destino.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    bCopiou = CopiaConteudo(sOrigem, Destino, sMotivo) && QFile::exists(Copia.fileName()) && Copia.seek(0);
  }
  if (!bCopiou) {
    if (psErro)
      *psErro = MensagemGravacao(Copia.fileTemplate(), sMotivo.isEmpty() ? Copia.errorString() : sMotivo);
    Copia.remove();
    return false;
  }
  Copia.setAutoRemove(false);
  return true;
}

TArquivoEmMemoria::TArquivoEmMemoria()
{
  if (GravacaoArquivo::DescritoresComNome()) {
    fd = memfd_create("arquivo", MFD_CLOEXEC);
    if (fd < 0)
      iErro = errno;
    return;
  }
  // A private file of the temporary folder, held locked while this lives: one a process killed
  // while it held it left (this user's, unlocked) goes as the next one is made.
  const QByteArray baPasta = QFile::encodeName(QDir::tempPath());
  const int iPasta = GravacaoArquivo::AbreEm(AT_FDCWD, baPasta, O_RDONLY | O_DIRECTORY);
  if (iPasta < 0) {
    iErro = errno;
    return;
  }
  const QByteArray baPrefixo = QByteArray("arquivo") + GravacaoArquivo::aMarcaVaga;
  GravacaoArquivo::RemoveAbandonados(iPasta, baPrefixo, geteuid());
  errno = EEXIST;
  for (int i = 0; fd < 0 && errno == EEXIST && i < GravacaoArquivo::iSorteios; ++i) {
    const QByteArray baNomeI = baPrefixo + GravacaoArquivo::LetrasSorteadas();
    fd = GravacaoArquivo::CriaTravado(iPasta, baNomeI, O_RDWR, 0600);
    if (fd >= 0)
      baNome = baPasta + '/' + baNomeI;
  }
  if (fd < 0)
    iErro = errno;
  close(iPasta);
}

TArquivoEmMemoria::~TArquivoEmMemoria()
{
  // Removed while still locked: nobody takes it for abandoned meanwhile.
  if (!baNome.isEmpty())
    unlink(baNome.constData());
  if (fd >= 0)
    close(fd);
}

bool TArquivoEmMemoria::Criado(QString& sMotivo) const
{
  if (fd < 0)
    sMotivo = MotivoDoSistema(iErro);
  return fd >= 0;
}

QString TArquivoEmMemoria::Nome() const
{
  return baNome.isEmpty() ? QStringLiteral("/proc/self/fd/%1").arg(fd) : QFile::decodeName(baNome);
}

qint64 TArquivoEmMemoria::Tamanho(QString& sMotivo) const
{
  struct stat st
  {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    sMotivo = MotivoDoSistema(fd < 0 ? iErro : errno);
    return -1;
  }
  return st.st_size;
}

bool TArquivoEmMemoria::Le(qint64 iInicio, qint64 iTamanho, QByteArray& ba, QString& sMotivo) const
{
  if (fd < 0 || !GravacaoArquivo::LeDe(fd, iInicio, iTamanho, ba)) {
    sMotivo = MotivoDoSistema(fd < 0 ? iErro : errno);
    return false;
  }
  return true;
}

bool TArquivoEmMemoria::Copia(QIODevice& Destino, QString& sMotivo) const
{
  if (fd < 0) {
    sMotivo = MotivoDoSistema(iErro);
    return false;
  }
  return GravacaoArquivo::CopiaDoDescritor(fd, Nome(), Destino, sMotivo);
}

bool TArquivoEmMemoria::Acrescenta(const QByteArray& ba, QString& sMotivo)
{
  if (fd < 0 || lseek(fd, 0, SEEK_END) < 0) {
    sMotivo = MotivoDoSistema(fd < 0 ? iErro : errno);
    return false;
  }
  GravacaoArquivo::TDescritor Destino(fd);
  Destino.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  if (EscreveTudo(Destino, ba))
    return true;
  sMotivo = Destino.errorString();
  return false;
}
