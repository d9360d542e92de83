#include "app/GravacaoArquivo.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int AbreDescritor(const QByteArray& baNome, int iModo, mode_t iPermissoes = 0)
{
  int fd = -1;
  do
    fd = open(baNome.constData(), iModo | O_CLOEXEC, iPermissoes);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Opened without waiting for a reader (a pipe nobody reads refuses at once: ENXIO); the writes then
// wait for a reader that takes them, as a pipe's writer does.
int AbreSemEsperar(const QByteArray& baNome, int iModo, mode_t iPermissoes = 0)
{
  const int fd = AbreDescritor(baNome, iModo | O_NONBLOCK | O_NOCTTY, iPermissoes);
  if (fd >= 0)
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool Sincroniza(int fd)
{
  while (fsync(fd) != 0)
    if (errno != EINTR)
      return false;
  return true;
}

// The folder synced, so that the name given to the new file reaches the disk too; a file system
// that syncs no folder (EINVAL) has nothing more to write.
bool SincronizaPasta(const QByteArray& baPasta)
{
  const int fd = AbreDescritor(baPasta, O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return false;
  const bool bSincronizou = Sincroniza(fd) || errno == EINVAL;
  const int iErro = errno;
  close(fd);
  errno = iErro;
  return bSincronizou;
}

} // namespace

bool EscreveTudo(QIODevice& Destino, const QByteArray& ba)
{
  for (qint64 iFeito = 0; iFeito < ba.size();) {
    const qint64 n = Destino.write(ba.constData() + iFeito, ba.size() - iFeito);
    if (n <= 0)
      return false;
    iFeito += n;
  }
  return true;
}

QString MensagemGravacao(const QString& sArquivo, const QString& sMotivo)
{
  return QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(sArquivo, sMotivo);
}

struct TArquivoNovo::TDados
{
  QString sArquivo; // as the caller names it
  TLeituraArquivo Leitura;
  QByteArray baDestino;    // where it goes: a link's target
  QByteArray baTemporario; // the file written beside it; empty when it is written in place
  bool bRegular = true;    // in place: a regular file, cut to what was written and synced
  int fd = -1;
  QFile arq;

  // Closes and removes what was begun.
  void Descarta()
  {
    arq.close();
    if (fd >= 0)
      close(fd);
    fd = -1;
    if (!baTemporario.isEmpty())
      unlink(baTemporario.constData());
    baTemporario.clear();
  }

  // A new file beside the destination, under a hidden name of its own: readable by its owner alone
  // until it takes the place of a file whose owner, group and mode it then takes; a new one is made
  // as the umask lets, or for its owner alone.
  int CriaAoLado(bool bSubstitui)
  {
    const QFileInfo info(QFile::decodeName(baDestino));
    const QByteArray baPrefixo = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + '.';
    const mode_t iPermissoes = bSubstitui || Leitura == TLeituraArquivo::SoDono ? 0600 : 0666;
    for (int i = 0; i < 100; ++i) {
      baTemporario = baPrefixo + QByteArray::number(QRandomGenerator::global()->generate(), 36);
      const int iNovo = AbreDescritor(baTemporario, O_WRONLY | O_CREAT | O_EXCL, iPermissoes);
      if (iNovo >= 0 || errno != EEXIST) {
        if (iNovo < 0)
          baTemporario.clear();
        return iNovo;
      }
    }
    baTemporario.clear();
    return -1;
  }

  // The owner, group and mode of the file replaced; false when the owner cannot be kept (the
  // system lets only the superuser give a file away).
  bool TomaDonoEModo(const struct stat& Anterior)
  {
    struct stat Novo
    {};
    if (fstat(fd, &Novo) != 0)
      return false;
    if ((Novo.st_uid != Anterior.st_uid || Novo.st_gid != Anterior.st_gid) &&
        fchown(fd, Anterior.st_uid, Anterior.st_gid) != 0)
      return false;
    mode_t iModo = Anterior.st_mode & 07777;
    if (Leitura == TLeituraArquivo::SoDono)
      iModo &= ~mode_t(S_IRWXO);
    return fchmod(fd, iModo) == 0;
  }
};

TArquivoNovo::TArquivoNovo(const QString& sArquivo, TLeituraArquivo Leitura) : d(std::make_unique<TDados>())
{
  d->sArquivo = sArquivo;
  d->Leitura = Leitura;
}

TArquivoNovo::~TArquivoNovo() { d->Descarta(); }

bool TArquivoNovo::Abre()
{
  const QFileInfo info(d->sArquivo);
  d->baDestino = QFile::encodeName(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
  struct stat Anterior
  {};
  const bool bExiste = stat(d->baDestino.constData(), &Anterior) == 0;
  if (bExiste && S_ISDIR(Anterior.st_mode)) {
    Recusa(qt_error_string(EISDIR));
    return false;
  }
  if (bExiste && !S_ISREG(Anterior.st_mode)) {
    d->bRegular = false;
    d->fd = AbreSemEsperar(d->baDestino, O_WRONLY);
  } else {
    d->fd = d->CriaAoLado(bExiste);
    // Another user's file, which this one may write but not give back to its owner, or a file in a
    // folder this one may not add to: written in place.
    const bool bPastaFechada = d->fd < 0 && (errno == EACCES || errno == EPERM);
    if (bExiste && (bPastaFechada || (d->fd >= 0 && !d->TomaDonoEModo(Anterior)))) {
      d->Descarta();
      d->fd = AbreDescritor(d->baDestino, O_WRONLY);
    }
  }
  if (d->fd < 0 || !d->arq.open(d->fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
    Recusa(qt_error_string(errno));
    return false;
  }
  return true;
}

QIODevice& TArquivoNovo::Destino() { return d->arq; }

bool TArquivoNovo::Conclui()
{
  d->arq.close();
  const bool bNoLugar = d->baTemporario.isEmpty();
  bool bGravou = d->fd >= 0;
  if (bGravou && bNoLugar && d->bRegular) {
    const off_t iFim = lseek(d->fd, 0, SEEK_CUR);
    bGravou = iFim >= 0 && ftruncate(d->fd, iFim) == 0;
  }
  bGravou = bGravou && (!d->bRegular || Sincroniza(d->fd));
  if (bGravou) {
    bGravou = close(d->fd) == 0 || errno == EINTR;
    d->fd = -1;
  }
  if (bGravou && !bNoLugar) {
    bGravou = rename(d->baTemporario.constData(), d->baDestino.constData()) == 0;
    if (bGravou) {
      d->baTemporario.clear();
      bGravou = SincronizaPasta(QFile::encodeName(QFileInfo(QFile::decodeName(d->baDestino)).absolutePath()));
    }
  }
  if (!bGravou)
    Recusa(qt_error_string(errno));
  return bGravou;
}

void TArquivoNovo::Recusa(const QString& sMotivo)
{
  const int iErro = errno;
  d->Descarta();
  errno = iErro;
  sPvErro = MensagemGravacao(d->sArquivo, sMotivo);
}

bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro,
                      TLeituraArquivo Leitura)
{
  TArquivoNovo arq(sArquivo, Leitura);
  bool bGravou = arq.Abre();
  if (bGravou) {
    QString sMotivo;
    bGravou = fEscreve(arq.Destino(), sMotivo);
    if (!bGravou)
      arq.Recusa(sMotivo.isEmpty() ? arq.Destino().errorString() : sMotivo);
    else
      bGravou = arq.Conclui();
  }
  if (!bGravou && psErro)
    *psErro = arq.Erro();
  return bGravou;
}

bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro, TLeituraArquivo Leitura)
{
  return SubstituiArquivo(
      sArquivo, [&baConteudo](QIODevice& Destino, QString&) { return EscreveTudo(Destino, baConteudo); }, psErro,
      Leitura);
}

bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  QFile Origem(sOrigem);
  if (!Origem.open(QIODevice::ReadOnly)) {
    sMotivo = QStringLiteral("o arquivo [%1] não pôde ser lido: %2").arg(sOrigem, Origem.errorString());
    return false;
  }
  for (;;) {
    const QByteArray baBloco = Origem.read(64 * 1024);
    if (Origem.error() != QFileDevice::NoError) {
      sMotivo = QStringLiteral("o arquivo [%1] não pôde ser lido: %2").arg(sOrigem, Origem.errorString());
      return false;
    }
    if (baBloco.isEmpty())
      return true;
    if (!EscreveTudo(Destino, baBloco)) {
      sMotivo = Destino.errorString();
      return false;
    }
  }
}

bool CopiaArquivo(const QString& sOrigem, const QString& sDestino, QString* psErro, TLeituraArquivo Leitura)
{
  return SubstituiArquivo(
      sDestino, [&sOrigem](QIODevice& Destino, QString& sMotivo) { return CopiaConteudo(sOrigem, Destino, sMotivo); },
      psErro, Leitura);
}

bool AcrescentaArquivo(const QString& sArquivo, const QByteArray& ba, QString* psErro, TLeituraArquivo Leitura)
{
  const int fd = AbreSemEsperar(QFile::encodeName(sArquivo), O_WRONLY | O_APPEND | O_CREAT,
                                Leitura == TLeituraArquivo::SoDono ? 0600 : 0666);
  QString sMotivo = qt_error_string(errno);
  if (fd >= 0) {
    struct stat Antes
    {};
    const bool bRegular = fstat(fd, &Antes) == 0 && S_ISREG(Antes.st_mode);
    QFile arq;
    bool bGravou = arq.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) &&
                   EscreveTudo(arq, ba);
    sMotivo = arq.errorString();
    arq.close();
    // Bytes taken in part are taken back (as far as the file lets): the next line starts where
    // this one would have.
    if (!bGravou && bRegular) {
      [[maybe_unused]] const int iDesfeito = ftruncate(fd, Antes.st_size);
    }
    if (close(fd) != 0 && errno != EINTR && bGravou) {
      bGravou = false;
      sMotivo = qt_error_string(errno);
    }
    if (bGravou)
      return true;
  }
  if (psErro)
    *psErro = MensagemGravacao(sArquivo, sMotivo);
  return false;
}
