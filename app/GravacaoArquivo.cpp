#include "app/GravacaoArquivo.h"

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file written in place keeps its old bytes in memory, and gathers the new ones there, up to
// this size.
constexpr qint64 iLimiteNoLugar = 32 * 1024 * 1024;

// The hidden names a new file may take beside the old one just before it replaces it
// ("." + name + ".~grava" + n; the name cut where the whole would pass NAME_MAX): one a writer
// left is removed by the next write that replaces the file (a writer killed between its link and
// its rename, found when the name is wanted) or that has to write under such a name (where the
// system has no file without a name, every one is looked at first).
constexpr int iVagas = 8;
constexpr char aMarcaVaga[] = ".~grava";

int Repete(const std::function<int()>& f)
{
  int iResultado = -1;
  do
    iResultado = f();
  while (iResultado < 0 && errno == EINTR);
  return iResultado;
}

int AbreEm(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes = 0)
{
  return Repete([&] { return openat(iPasta, baNome.constData(), iModo | O_CLOEXEC, iPermissoes); });
}

// Opened without waiting for a reader (a pipe nobody reads refuses at once: ENXIO); the writes then
// wait for a reader that takes them, as a pipe's writer does.
int AbreSemEsperar(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes = 0)
{
  const int fd = AbreEm(iPasta, baNome, iModo | O_NONBLOCK | O_NOCTTY, iPermissoes);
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

// Writes the bytes from the file's start, counting in iFeito those it took; false, with errno,
// when it refuses one.
bool EscreveDoInicio(int fd, const QByteArray& ba, qint64 iTamanho, qint64& iFeito)
{
  for (iFeito = 0; iFeito < iTamanho;) {
    const ssize_t n = pwrite(fd, ba.constData() + iFeito, size_t(iTamanho - iFeito), off_t(iFeito));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      errno = n < 0 ? errno : EIO;
      return false;
    }
    iFeito += n;
  }
  return true;
}

// A file without a name is given one through its descriptor's name (/proc/self/fd/N), where the
// process sees /proc.
bool DescritoresComNome() { return access("/proc/self/fd", X_OK) == 0; }

QString Motivo(int iErro) { return qt_error_string(iErro); }

// Where a name leads: its last part followed while it is a link (the folders on the way are the
// system's to resolve), or the name itself, made absolute, when a link leads nowhere (the link is
// then replaced, never followed to make a file where it points).
QByteArray DestinoDoNome(const QByteArray& baArquivo)
{
  QByteArray baNome = baArquivo;
  if (!baNome.startsWith('/')) {
    char aPasta[PATH_MAX];
    baNome.prepend(QByteArray(getcwd(aPasta, sizeof aPasta) ? aPasta : ".") + '/');
  }
  QByteArray baDestino = baNome;
  for (int i = 0; i < 40; ++i) { // the links a path walk of the system follows at most
    struct stat st
    {};
    if (lstat(baDestino.constData(), &st) != 0)
      return baNome;
    if (!S_ISLNK(st.st_mode))
      return baDestino;
    QByteArray baAlvo(PATH_MAX, '\0');
    const ssize_t n = readlink(baDestino.constData(), baAlvo.data(), size_t(baAlvo.size()));
    if (n <= 0 || n >= baAlvo.size())
      return baNome;
    baAlvo.truncate(n);
    if (!baAlvo.startsWith('/'))
      baAlvo.prepend(baDestino.left(baDestino.lastIndexOf('/') + 1));
    baDestino = baAlvo;
  }
  return baNome;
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
  // The new bytes of a file written in place, gathered in memory up to iLimiteNoLugar.
  class TBytesNoLugar : public QIODevice
  {
  public:
    QByteArray ba;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* p, qint64 n) override
    {
      if (ba.size() + n > iLimiteNoLugar) {
        setErrorString(QStringLiteral("o arquivo novo passa de 32 MiB, o limite da gravação no lugar"));
        return -1;
      }
      ba.append(p, n);
      return n;
    }
  };

  enum class TModo { AoLado, NoLugar, Dispositivo };

  QString sArquivo; // as the caller names it
  TLeituraArquivo Leitura;
  TModo Modo = TModo::AoLado;
  QByteArray baNome;         // the name in its folder (a link's target's)
  int iPasta = -1;           // the folder; only a path (O_PATH) when the user may not read it
  int iErroPasta = 0;        // why the folder could not be opened for reading (it is then not synced)
  bool bExistia = false;     // a file stood under the name
  struct stat Anterior = {}; // and this was it
  int fd = -1;
  bool bSemNome = false; // the new file has no name yet (O_TMPFILE)
  QByteArray baVaga;     // the hidden name it has beside the old one
  QFile arq;             // fd, as a device
  TBytesNoLugar NoLugar; // in place: the new bytes
  QByteArray baAntigo;   // in place: the old ones

  ~TDados()
  {
    Descarta();
    if (iPasta >= 0)
      close(iPasta);
  }

  // Closes and removes what was begun.
  void Descarta()
  {
    arq.close();
    NoLugar.close();
    if (!baVaga.isEmpty())
      unlinkat(iPasta, baVaga.constData(), 0);
    baVaga.clear();
    if (fd >= 0)
      close(fd);
    fd = -1;
  }

  QByteArray Vaga(int i) const
  {
    const qsizetype iMaximo = NAME_MAX - 1 - qsizetype(sizeof aMarcaVaga - 1) - 1;
    return '.' + baNome.left(iMaximo) + aMarcaVaga + QByteArray::number(i);
  }

  // A hidden name a writer left: a regular file of this user or of the file's owner that no
  // writer holds (a writer holds its file locked until it has its name) is removed. True when the
  // name is free now.
  bool RemoveVagaAbandonada(const QByteArray& baVagaI) const
  {
    struct stat st
    {};
    if (fstatat(iPasta, baVagaI.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT;
    if (!S_ISREG(st.st_mode) || (st.st_uid != geteuid() && !(bExistia && st.st_uid == Anterior.st_uid)))
      return false;
    const int f = AbreEm(iPasta, baVagaI, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (f < 0)
      return false;
    struct stat stAberto
    {};
    struct stat stAgora
    {};
    // Still the file locked, under that name.
    const bool bRemovida = flock(f, LOCK_EX | LOCK_NB) == 0 && fstat(f, &stAberto) == 0 &&
                           fstatat(iPasta, baVagaI.constData(), &stAgora, AT_SYMLINK_NOFOLLOW) == 0 &&
                           stAberto.st_ino == stAgora.st_ino && stAberto.st_dev == stAgora.st_dev &&
                           unlinkat(iPasta, baVagaI.constData(), 0) == 0;
    close(f);
    return bRemovida;
  }

  // The new file beside the destination: without a name, or under a hidden one of its own
  // (created exclusively), locked while it is being written. Readable by its owner alone until it
  // takes the place of a file whose owner, group and mode it then takes; a new one is made as the
  // umask lets, or for its owner alone. -1, with errno, when the folder takes no file.
  int CriaAoLado()
  {
    const mode_t iPermissoes = bExistia || Leitura == TLeituraArquivo::SoDono ? 0600 : 0666;
    int iNovo = -1;
    if (DescritoresComNome())
      iNovo = AbreEm(iPasta, ".", O_TMPFILE | O_WRONLY, iPermissoes);
    else
      errno = EOPNOTSUPP;
    bSemNome = iNovo >= 0;
    // The file system has no file without a name: a hidden one, made exclusively (a writer killed
    // while it wrote left its own, which go first).
    if (!bSemNome && (errno == EOPNOTSUPP || errno == EISDIR)) {
      for (int i = 0; i < iVagas; ++i)
        RemoveVagaAbandonada(Vaga(i));
      errno = EOPNOTSUPP;
    }
    for (int i = 0; iNovo < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EEXIST) && i < iVagas; ++i) {
      baVaga = Vaga(i);
      iNovo = AbreEm(iPasta, baVaga, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, iPermissoes);
      if (iNovo < 0) {
        baVaga.clear();
        continue;
      }
      // Taken for abandoned before it was locked: another name.
      struct stat st
      {};
      if (Repete([&] { return flock(iNovo, LOCK_EX); }) != 0 || fstat(iNovo, &st) != 0 || st.st_nlink == 0) {
        close(iNovo);
        iNovo = -1;
        baVaga.clear();
        errno = EEXIST;
      }
    }
    if (bSemNome)
      flock(iNovo, LOCK_EX);
    return iNovo;
  }

  // The owner, group and mode of the file replaced; false when the owner cannot be kept (the
  // system lets only the superuser give a file away).
  bool TomaDonoEModo()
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

  // The file itself, opened to be written in place, its old bytes read; an empty text when it
  // is, the reason otherwise. iErroAoLado is why it could not be replaced.
  QString AbreNoLugar(int iErroAoLado)
  {
    const QString sPorque = QStringLiteral("o arquivo não pode ser substituído inteiro (%1)").arg(Motivo(iErroAoLado));
    if (Leitura == TLeituraArquivo::SoDono)
      return sPorque + QStringLiteral(" e, por guardar um dado sigiloso, não é regravado no lugar");
    if (Anterior.st_size > iLimiteNoLugar)
      return sPorque + QStringLiteral(" e, com mais de 32 MiB, não é regravado no lugar");
    fd = AbreEm(iPasta, baNome, O_RDWR | O_NOFOLLOW);
    struct stat st
    {};
    if (fd < 0 || fstat(fd, &st) != 0)
      return sPorque + QStringLiteral(" nem lido para ser regravado no lugar: ") + Motivo(errno);
    if (st.st_ino != Anterior.st_ino || st.st_dev != Anterior.st_dev || st.st_size > iLimiteNoLugar)
      return sPorque + QStringLiteral(" e mudou enquanto era aberto");
    baAntigo.resize(st.st_size);
    for (qint64 iLido = 0; iLido < baAntigo.size();) {
      const ssize_t n = pread(fd, baAntigo.data() + iLido, size_t(baAntigo.size() - iLido), off_t(iLido));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return sPorque + QStringLiteral(" nem lido para ser regravado no lugar: ") + Motivo(n < 0 ? errno : EIO);
      iLido += n;
    }
    NoLugar.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    Modo = TModo::NoLugar;
    return {};
  }

  // The new bytes over the old ones, in the room reserved for them first; refused part-way, the
  // old bytes are put back. An empty text when the file holds the new ones, the reason otherwise.
  QString GravaNoLugar()
  {
    const QByteArray& baNovo = NoLugar.ba;
    const qint64 iAntigo = baAntigo.size();
    qint64 iEscrito = 0;
    int iErro = baNovo.size() > iAntigo ? posix_fallocate(fd, 0, off_t(baNovo.size())) : 0;
    if (iErro == 0 && !(EscreveDoInicio(fd, baNovo, baNovo.size(), iEscrito) &&
                        Repete([&] { return ftruncate(fd, off_t(baNovo.size())); }) == 0 && Sincroniza(fd)))
      iErro = errno;
    if (iErro == 0)
      return {};
    // Refused before a byte was written (the room): the file was not touched. Otherwise only the
    // bytes written over were changed (and the length, which the room may have grown).
    struct stat st
    {};
    if (iEscrito == 0 && fstat(fd, &st) == 0 && st.st_size == iAntigo)
      return Motivo(iErro);
    qint64 iReposto = 0;
    if (EscreveDoInicio(fd, baAntigo, std::min(iAntigo, iEscrito), iReposto) &&
        Repete([&] { return ftruncate(fd, off_t(iAntigo)); }) == 0 && Sincroniza(fd))
      return Motivo(iErro);
    return Motivo(iErro) + QStringLiteral("; o conteúdo anterior não pôde ser reposto: ") + Motivo(errno);
  }

  // The new file, whole and synced, under its name: linked straight to it when it is new,
  // otherwise linked beside and renamed over the old one. False, with errno, when it is not there.
  bool DaONome()
  {
    const QByteArray baDescritor = "/proc/self/fd/" + QByteArray::number(fd);
    const auto Liga = [&](const QByteArray& baNovoNome) {
      return linkat(AT_FDCWD, baDescritor.constData(), iPasta, baNovoNome.constData(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (bSemNome) {
      if (!bExistia && Liga(baNome))
        return true;
      // A name taken: by a living writer, or left by one killed between its link and its rename,
      // which is removed and the name taken.
      for (int i = 0; baVaga.isEmpty() && i < iVagas; ++i) {
        const QByteArray baVagaI = Vaga(i);
        int iErro = Liga(baVagaI) ? 0 : errno;
        if (iErro == EEXIST && RemoveVagaAbandonada(baVagaI))
          iErro = Liga(baVagaI) ? 0 : errno;
        if (iErro == 0)
          baVaga = baVagaI;
        else if (iErro != EEXIST) {
          errno = iErro;
          return false;
        }
      }
      if (baVaga.isEmpty()) {
        errno = EEXIST;
        return false;
      }
    }
    if (renameat(iPasta, baVaga.constData(), iPasta, baNome.constData()) != 0)
      return false;
    baVaga.clear();
    return true;
  }
};

TArquivoNovo::TArquivoNovo(const QString& sArquivo, TLeituraArquivo Leitura) : d(std::make_unique<TDados>())
{
  d->sArquivo = sArquivo;
  d->Leitura = Leitura;
}

TArquivoNovo::~TArquivoNovo() = default;

bool TArquivoNovo::Abre()
{
  // The name as given is looked at first, so that the system's own rule on links (a link in a
  // shared folder followed only for its owner) holds.
  struct stat st
  {};
  if (stat(QFile::encodeName(d->sArquivo).constData(), &st) != 0 && errno != ENOENT) {
    Recusa(Motivo(errno));
    return false;
  }
  const QByteArray baDestino = DestinoDoNome(QFile::encodeName(d->sArquivo));
  const qsizetype iBarra = baDestino.lastIndexOf('/');
  d->baNome = baDestino.mid(iBarra + 1);
  const QByteArray baPasta = iBarra > 0 ? baDestino.left(iBarra) : QByteArray("/");
  d->iPasta = AbreEm(AT_FDCWD, baPasta, O_RDONLY | O_DIRECTORY);
  if (d->iPasta < 0) {
    d->iErroPasta = errno;
    d->iPasta = AbreEm(AT_FDCWD, baPasta, O_PATH | O_DIRECTORY);
  }
  if (d->iPasta < 0 || d->baNome.isEmpty()) {
    Recusa(Motivo(d->iPasta < 0 ? errno : ENOENT));
    return false;
  }
  d->bExistia = fstatat(d->iPasta, d->baNome.constData(), &d->Anterior, AT_SYMLINK_NOFOLLOW) == 0;
  if (!d->bExistia && errno != ENOENT) {
    Recusa(Motivo(errno));
    return false;
  }
  // A link that leads nowhere is replaced by the file, never followed to make one where it points.
  const mode_t iTipo = d->Anterior.st_mode & S_IFMT;
  d->bExistia = d->bExistia && iTipo != S_IFLNK;
  if (d->bExistia && iTipo == S_IFDIR) {
    Recusa(Motivo(EISDIR));
    return false;
  }
  QString sRecusa;
  if (d->bExistia && iTipo != S_IFREG) {
    d->Modo = TDados::TModo::Dispositivo;
    d->fd = AbreSemEsperar(d->iPasta, d->baNome, O_WRONLY);
    if (d->fd < 0)
      sRecusa = Motivo(errno);
  } else if (d->bExistia && faccessat(d->iPasta, d->baNome.constData(), W_OK, AT_EACCESS) != 0) {
    sRecusa = Motivo(errno);
  } else {
    d->fd = d->CriaAoLado();
    int iErroAoLado = errno;
    // Another user's file, which this one may write but not give back to its owner, or a file in
    // a folder this one may not add to: written in place.
    if (d->fd >= 0 && d->bExistia && !d->TomaDonoEModo()) {
      iErroAoLado = errno;
      d->Descarta();
    }
    if (d->fd < 0 && !(d->bExistia && (iErroAoLado == EACCES || iErroAoLado == EPERM)))
      sRecusa = Motivo(iErroAoLado);
    else if (d->fd < 0)
      sRecusa = d->AbreNoLugar(iErroAoLado);
  }
  if (sRecusa.isEmpty() && d->Modo != TDados::TModo::NoLugar &&
      !d->arq.open(d->fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
    sRecusa = d->arq.errorString();
  if (!sRecusa.isEmpty()) {
    Recusa(sRecusa);
    return false;
  }
  return true;
}

QIODevice& TArquivoNovo::Destino()
{
  if (d->Modo == TDados::TModo::NoLugar)
    return d->NoLugar;
  return d->arq;
}

bool TArquivoNovo::Conclui()
{
  d->arq.close();
  QString sRecusa;
  switch (d->Modo) {
  case TDados::TModo::Dispositivo:
    if (close(d->fd) != 0 && errno != EINTR)
      sRecusa = Motivo(errno);
    d->fd = -1;
    break;
  case TDados::TModo::NoLugar: sRecusa = d->GravaNoLugar(); break;
  case TDados::TModo::AoLado:
    if (!Sincroniza(d->fd) || !d->DaONome())
      sRecusa = Motivo(errno);
    else if (d->iErroPasta != 0 || (!Sincroniza(d->iPasta) && errno != EINVAL))
      // In place already: told as written, its folder's sync not confirmed (a file system that
      // syncs no folder, EINVAL, has nothing more to write).
      sPvAviso = QStringLiteral("O arquivo [%1] foi gravado, mas a pasta não confirmou a gravação no disco: %2")
                     .arg(d->sArquivo, Motivo(d->iErroPasta != 0 ? d->iErroPasta : errno));
    break;
  }
  if (!sRecusa.isEmpty()) {
    Recusa(sRecusa);
    return false;
  }
  d->Descarta();
  return true;
}

void TArquivoNovo::Recusa(const QString& sMotivo)
{
  d->Descarta();
  sPvErro = MensagemGravacao(d->sArquivo, sMotivo);
}

bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro,
                      TLeituraArquivo Leitura, QString* psAviso)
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
  if (bGravou && psAviso)
    *psAviso = arq.Aviso();
  return bGravou;
}

bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro, TLeituraArquivo Leitura,
                      QString* psAviso)
{
  return SubstituiArquivo(
      sArquivo, [&baConteudo](QIODevice& Destino, QString&) { return EscreveTudo(Destino, baConteudo); }, psErro,
      Leitura, psAviso);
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

bool CopiaPrivada(const QString& sOrigem, QTemporaryFile& Copia, QString* psErro)
{
  // Where the system has files without a name (O_TMPFILE), QTemporaryFile makes one: it is given
  // its name, made exclusively from the template, only when whole (fileName()).
  Copia.setAutoRemove(true);
  QString sMotivo;
  const bool bCopiou = Copia.open() && CopiaConteudo(sOrigem, Copia, sMotivo) && Copia.flush() &&
                       QFile::exists(Copia.fileName()) && Copia.seek(0);
  if (!bCopiou) {
    if (psErro)
      *psErro = MensagemGravacao(Copia.fileTemplate(), sMotivo.isEmpty() ? Copia.errorString() : sMotivo);
    Copia.remove();
    return false;
  }
  Copia.setAutoRemove(false);
  return true;
}

bool AcrescentaArquivo(const QString& sArquivo, const QByteArray& ba, QString* psErro, TLeituraArquivo Leitura)
{
  // A log that is not there is made exclusively: never through a link that leads nowhere (one
  // another appender made meanwhile is opened).
  const QByteArray baArquivo = QFile::encodeName(sArquivo);
  int fd = AbreSemEsperar(AT_FDCWD, baArquivo, O_WRONLY | O_APPEND);
  if (fd < 0 && errno == ENOENT)
    fd = AbreSemEsperar(AT_FDCWD, baArquivo, O_WRONLY | O_APPEND | O_CREAT | O_EXCL,
                        Leitura == TLeituraArquivo::SoDono ? 0600 : 0666);
  if (fd < 0 && errno == EEXIST)
    fd = AbreSemEsperar(AT_FDCWD, baArquivo, O_WRONLY | O_APPEND);
  int iErro = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // Appenders of this program wait for each other, so that the bytes one takes back are its own.
    struct stat Antes
    {};
    const bool bRegular = fstat(fd, &Antes) == 0 && S_ISREG(Antes.st_mode);
    if (bRegular) {
      Repete([&] { return flock(fd, LOCK_EX); });
      fstat(fd, &Antes);
    }
    qint64 iEscrito = 0;
    while (iErro == 0 && iEscrito < ba.size()) {
      const ssize_t n = write(fd, ba.constData() + iEscrito, size_t(ba.size() - iEscrito));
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
    if (iErro == 0)
      return true;
  }
  if (psErro)
    *psErro = MensagemGravacao(sArquivo, Motivo(iErro));
  return false;
}

TArquivoEmMemoria::TArquivoEmMemoria() : fd(memfd_create("arquivo", MFD_CLOEXEC))
{
  if (fd < 0)
    iErro = errno;
}

TArquivoEmMemoria::~TArquivoEmMemoria()
{
  if (fd >= 0)
    close(fd);
}

bool TArquivoEmMemoria::Criado(QString& sMotivo) const
{
  if (fd < 0)
    sMotivo = Motivo(iErro);
  return fd >= 0;
}

QString TArquivoEmMemoria::Nome() const { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

bool TArquivoEmMemoria::Le(QByteArray& baConteudo, QString& sMotivo) const
{
  struct stat st
  {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    sMotivo = Motivo(fd < 0 ? iErro : errno);
    return false;
  }
  baConteudo.resize(st.st_size);
  for (qint64 iLido = 0; iLido < baConteudo.size();) {
    const ssize_t n = pread(fd, baConteudo.data() + iLido, size_t(baConteudo.size() - iLido), off_t(iLido));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      sMotivo = Motivo(n < 0 ? errno : EIO);
      return false;
    }
    iLido += n;
  }
  return true;
}
