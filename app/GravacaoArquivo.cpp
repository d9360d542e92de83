#include "app/GravacaoArquivo.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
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
// system has no file without a name, every one is looked at first). Where all are held by entries
// that are not this program's (another user's links in a shared folder), the name ends in random
// letters instead: made exclusively, it is one nobody could prepare; one of those a writer left is
// removed by the next write that finds the fixed names held.
constexpr int iVagas = 8;
constexpr char aMarcaVaga[] = ".~grava";
constexpr qsizetype iLetrasSorteadas = 8;
// Random names tried before the folder is taken for one that takes none (mkstemp's way).
constexpr int iSorteios = 100;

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

// Writes iTamanho bytes of ba from its iInicio at the same place of the file, counting in iFeito
// those it took; false, with errno, when it refuses one.
bool EscreveEm(int fd, const QByteArray& ba, qint64 iInicio, qint64 iTamanho, qint64& iFeito)
{
  for (iFeito = 0; iFeito < iTamanho;) {
    const ssize_t n = pwrite(fd, ba.constData() + iInicio + iFeito, size_t(iTamanho - iFeito), off_t(iInicio + iFeito));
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

// Up to iTamanho bytes of the file from iInicio into ba (fewer only at its end); false, with
// errno, when one cannot be read.
bool LeDe(int fd, qint64 iInicio, qint64 iTamanho, QByteArray& ba)
{
  ba.resize(iTamanho);
  qint64 iLido = 0;
  while (iLido < iTamanho) {
    const ssize_t n = pread(fd, ba.data() + iLido, size_t(iTamanho - iLido), off_t(iInicio + iLido));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0)
      break;
    iLido += n;
  }
  ba.truncate(iLido);
  return true;
}

// A file without a name is given one through its descriptor's name (/proc/self/fd/N), where the
// process sees /proc.
bool DescritoresComNome() { return access("/proc/self/fd", X_OK) == 0; }

// The letters of a name made exclusively, drawn from the system's random source: nobody can
// foresee them.
constexpr QByteArrayView Letras("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

QByteArray LetrasSorteadas()
{
  QByteArray ba(iLetrasSorteadas, '\0');
  for (char& c : ba)
    c = Letras[QRandomGenerator::system()->bounded(int(Letras.size()))];
  return ba;
}

// A descriptor as a device that writes unbuffered: a byte the system refuses fails where it is
// written, with the program's words for the system's reason in errorString().
class TDescritor : public QIODevice
{
public:
  explicit TDescritor(int fd) : fd(fd) {}

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* p, qint64 n) override
  {
    ssize_t iFeito = -1;
    do
      iFeito = ::write(fd, p, size_t(n));
    while (iFeito < 0 && errno == EINTR);
    if (iFeito > 0 || n == 0)
      return iFeito;
    setErrorString(MotivoDoSistema(iFeito < 0 ? errno : EIO));
    return -1;
  }

private:
  int fd;
};

// Why a file to copy was not read: "o arquivo [name] não pôde ser lido: reason".
QString NaoLido(const QString& sOrigem, int iErro)
{
  return QStringLiteral("o arquivo [%1] não pôde ser lido: %2").arg(sOrigem, MotivoDoSistema(iErro));
}

// Copies the file open in fdOrigem (sOrigem, as the user names it) into the device, block by block.
bool CopiaDoDescritor(int fdOrigem, const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  QByteArray baBloco;
  for (qint64 iInicio = 0;; iInicio += baBloco.size()) {
    if (!LeDe(fdOrigem, iInicio, 64 * 1024, baBloco)) {
      sMotivo = NaoLido(sOrigem, errno);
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

// A resource of the program (":/..."), which Qt reads from the program's own memory, read whole;
// false, with ENOENT in errno, when there is none of that name.
bool LeRecurso(const QString& sRecurso, QByteArray& ba)
{
  QFile Recurso(sRecurso);
  if (!Recurso.open(QIODevice::ReadOnly)) {
    errno = ENOENT;
    return false;
  }
  ba = Recurso.readAll();
  return true;
}

bool EhRecurso(const QString& sArquivo) { return sArquivo.startsWith(u':'); }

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

QString MotivoDoSistema(int iErro)
{
  switch (iErro) {
  case EACCES: return QStringLiteral("permissão negada");
  case EPERM: return QStringLiteral("operação não permitida");
  case EROFS: return QStringLiteral("o sistema de arquivos só permite leitura");
  case EDQUOT: return QStringLiteral("a cota de disco do usuário se esgotou");
  case EFBIG: return QStringLiteral("o arquivo passa do tamanho máximo permitido");
  case ENOSPC: return QStringLiteral("não há espaço livre no disco");
  case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
  case EEXIST: return QStringLiteral("o arquivo já existe");
  case ENOENT: return QStringLiteral("o arquivo ou a pasta não existe");
  case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
  case EISDIR: return QStringLiteral("é uma pasta, não um arquivo");
  case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
  case ELOOP: return QStringLiteral("ligações simbólicas demais no caminho");
  case EMFILE: return QStringLiteral("o programa tem arquivos abertos demais");
  case ENFILE: return QStringLiteral("o sistema tem arquivos abertos demais");
  case ENOMEM: return QStringLiteral("memória insuficiente");
  case ETXTBSY: return QStringLiteral("o arquivo é um programa em execução");
  case EBUSY: return QStringLiteral("o arquivo ou o dispositivo está em uso");
  case EXDEV: return QStringLiteral("a origem e o destino estão em sistemas de arquivos diferentes");
  case ENXIO: return QStringLiteral("o dispositivo não responde, ou o pipe não tem leitor");
  case ENODEV: return QStringLiteral("o dispositivo não existe");
  case EBADF: return QStringLiteral("o arquivo não está aberto para esta operação");
  case EINVAL: return QStringLiteral("operação inválida para este arquivo");
  case EOPNOTSUPP: return QStringLiteral("o sistema de arquivos não permite esta operação");
  case ENOSYS: return QStringLiteral("o sistema não oferece esta operação");
  case EAGAIN: return QStringLiteral("o recurso está ocupado no momento");
  case EINTR: return QStringLiteral("a operação foi interrompida");
  case EPIPE: return QStringLiteral("o leitor do pipe o fechou");
  case EMLINK: return QStringLiteral("o arquivo tem ligações demais");
  case ENOLCK: return QStringLiteral("o sistema de arquivos não oferece mais travas");
  case ESTALE: return QStringLiteral("o arquivo da rede não vale mais (removido no servidor)");
  case ETIMEDOUT: return QStringLiteral("o tempo de espera se esgotou");
  default: break;
  }
  const char* sNome = strerrorname_np(iErro);
  return QStringLiteral("erro %1 do sistema (%2)")
      .arg(sNome ? QString::fromLatin1(sNome) : QString::number(iErro), QString::fromLocal8Bit(strerror(iErro)));
}

bool LeArquivo(const QString& sArquivo, QByteArray& baConteudo, QString& sMotivo)
{
  if (EhRecurso(sArquivo)) {
    if (!LeRecurso(sArquivo, baConteudo))
      sMotivo = MotivoDoSistema(errno);
    return sMotivo.isEmpty();
  }
  const int fd = AbreEm(AT_FDCWD, QFile::encodeName(sArquivo), O_RDONLY);
  struct stat st
  {};
  bool bLido = fd >= 0 && fstat(fd, &st) == 0;
  baConteudo.clear();
  // Read to its end, whatever the size told (a file of /proc tells none).
  for (QByteArray baBloco; bLido;) {
    bLido = LeDe(fd, baConteudo.size(), std::max<qint64>(st.st_size - baConteudo.size(), 64 * 1024), baBloco);
    if (!bLido || baBloco.isEmpty())
      break;
    baConteudo += baBloco;
  }
  if (!bLido)
    sMotivo = MotivoDoSistema(errno);
  if (fd >= 0)
    close(fd);
  return bLido;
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
  bool bSemNome = false;              // the new file has no name yet (O_TMPFILE)
  QByteArray baVaga;                  // the hidden name it has beside the old one
  std::unique_ptr<QIODevice> Escrita; // fd, as a device (TDescritor)
  TBytesNoLugar NoLugar;              // in place: the new bytes
  QByteArray baAntigo;                // in place: the old ones

  ~TDados()
  {
    Descarta();
    if (iPasta >= 0)
      close(iPasta);
  }

  // Closes and removes what was begun (closing the file lets its lock go).
  void Descarta()
  {
    Escrita.reset();
    NoLugar.close();
    if (!baVaga.isEmpty())
      unlinkat(iPasta, baVaga.constData(), 0);
    baVaga.clear();
    if (fd >= 0)
      close(fd);
    fd = -1;
  }

  // "." + the name + the mark, the name cut where a suffix of iSufixo letters would pass NAME_MAX.
  QByteArray PrefixoVaga(qsizetype iSufixo) const
  {
    const qsizetype iMaximo = NAME_MAX - 1 - qsizetype(sizeof aMarcaVaga - 1) - iSufixo;
    return '.' + baNome.left(iMaximo) + aMarcaVaga;
  }

  // The hidden name of the fixed ones (i < iVagas) or, past them, one with random letters.
  QByteArray Vaga(int i) const
  {
    return i < iVagas ? PrefixoVaga(1) + QByteArray::number(i) : PrefixoVaga(iLetrasSorteadas) + LetrasSorteadas();
  }

  // Whether a name of the folder is one of the hidden names with random letters.
  bool EhVagaSorteada(QByteArrayView Nome) const
  {
    const QByteArray baPrefixo = PrefixoVaga(iLetrasSorteadas);
    return Nome.size() == baPrefixo.size() + iLetrasSorteadas && Nome.startsWith(baPrefixo) &&
           std::all_of(Nome.begin() + baPrefixo.size(), Nome.end(), [](char c) { return Letras.contains(c); });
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

  // The hidden names with random letters writers left in the folder (read when the user may).
  void RemoveVagasSorteadasAbandonadas() const
  {
    const int iLista = AbreEm(iPasta, ".", O_RDONLY | O_DIRECTORY);
    DIR* pPasta = iLista >= 0 ? fdopendir(iLista) : nullptr;
    if (!pPasta) {
      if (iLista >= 0)
        close(iLista);
      return;
    }
    QList<QByteArray> lVagas;
    while (const dirent* pItem = readdir(pPasta))
      if (EhVagaSorteada(pItem->d_name))
        lVagas << QByteArray(pItem->d_name);
    closedir(pPasta);
    for (const QByteArray& baVagaI : std::as_const(lVagas))
      RemoveVagaAbandonada(baVagaI);
  }

  // Gives the new file a hidden name: fToma takes the name it is given (0) or answers why not
  // (errno; EEXIST when another entry holds it). The fixed names first, one a writer left removed
  // when it is wanted; then, where all are held, random ones. False, with errno, when none is
  // taken.
  bool TomaVaga(const std::function<int(const QByteArray&)>& fToma)
  {
    for (int i = 0; i < iVagas + iSorteios; ++i) {
      if (i == iVagas)
        RemoveVagasSorteadasAbandonadas();
      const QByteArray baVagaI = Vaga(i);
      int iErro = fToma(baVagaI);
      if (iErro == EEXIST && i < iVagas && RemoveVagaAbandonada(baVagaI))
        iErro = fToma(baVagaI);
      if (iErro == 0) {
        baVaga = baVagaI;
        return true;
      }
      if (iErro != EEXIST) {
        errno = iErro;
        return false;
      }
    }
    errno = EEXIST;
    return false;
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
    if (bSemNome) {
      flock(iNovo, LOCK_EX);
      return iNovo;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR)
      return -1;
    // The file system has no file without a name: a hidden one, made exclusively (a writer killed
    // while it wrote left its own, which go first).
    for (int i = 0; i < iVagas; ++i)
      RemoveVagaAbandonada(Vaga(i));
    TomaVaga([&](const QByteArray& baVagaI) {
      iNovo = AbreEm(iPasta, baVagaI, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, iPermissoes);
      if (iNovo < 0)
        return errno;
      // Taken for abandoned before it was locked: another name.
      struct stat st
      {};
      if (Repete([&] { return flock(iNovo, LOCK_EX); }) != 0 || fstat(iNovo, &st) != 0 || st.st_nlink == 0) {
        close(iNovo);
        iNovo = -1;
        return EEXIST;
      }
      return 0;
    });
    return iNovo;
  }

  // The owner, group and mode of the file replaced; false when the owner cannot be kept (the
  // system lets only the superuser give a file away), or the mode where the new one would give
  // someone more than the old one did (a file system that keeps no mode of its own refuses every
  // change, and its files all have the same).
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
    if (fchmod(fd, iModo) == 0)
      return true;
    const int iErro = errno;
    if (fstat(fd, &Novo) == 0 && (Novo.st_mode & 07777 & ~iModo) == 0)
      return true;
    errno = iErro;
    return false;
  }

  // The file itself, opened to be written in place, held against the other writers of this
  // program (who wait), and its old bytes read; an empty text when it is, the reason otherwise.
  // iErroAoLado is why it could not be replaced.
  QString AbreNoLugar(int iErroAoLado)
  {
    const QString sPorque =
        QStringLiteral("o arquivo não pode ser substituído inteiro (%1)").arg(MotivoDoSistema(iErroAoLado));
    if (Leitura == TLeituraArquivo::SoDono)
      return sPorque + QStringLiteral(" e, por guardar um dado sigiloso, não é regravado no lugar");
    if (Anterior.st_size > iLimiteNoLugar)
      return sPorque + QStringLiteral(" e, com mais de 32 MiB, não é regravado no lugar");
    fd = AbreEm(iPasta, baNome, O_RDWR | O_NOFOLLOW);
    if (fd < 0)
      return sPorque + QStringLiteral(" nem lido para ser regravado no lugar: ") + MotivoDoSistema(errno);
    if (Repete([&] { return flock(fd, LOCK_EX); }) != 0)
      return sPorque + QStringLiteral(" e não pôde ser travado contra outra gravação: ") + MotivoDoSistema(errno);
    // Still the file under the name, now that the writer before let it go.
    struct stat st
    {};
    struct stat stNome
    {};
    if (fstat(fd, &st) != 0 || fstatat(iPasta, baNome.constData(), &stNome, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_ino != Anterior.st_ino || st.st_dev != Anterior.st_dev || stNome.st_ino != st.st_ino ||
        stNome.st_dev != st.st_dev || st.st_size > iLimiteNoLugar)
      return sPorque + QStringLiteral(" e mudou enquanto era aberto");
    if (!LeDe(fd, 0, st.st_size, baAntigo))
      return sPorque + QStringLiteral(" nem lido para ser regravado no lugar: ") + MotivoDoSistema(errno);
    NoLugar.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    Modo = TModo::NoLugar;
    return {};
  }

  // The new bytes over the old ones: the room they need reserved first (the size kept), written,
  // synced, and only then the file cut to their length and synced again. Refused at any step, the
  // old bytes changed are put back with the old length, and synced. An empty text when the file
  // holds the new ones, the reason otherwise.
  QString GravaNoLugar()
  {
    const QByteArray& baNovo = NoLugar.ba;
    const qint64 iNovo = baNovo.size();
    const qint64 iAntigo = baAntigo.size();
    qint64 iEscrito = 0;
    bool bCortado = false;
    // A file system that reserves no room takes the bytes as they come.
    int iErro = iNovo > 0 && Repete([&] { return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(iNovo)); }) != 0 &&
                        errno != EOPNOTSUPP
                    ? errno
                    : 0;
    if (iErro == 0 && !(EscreveEm(fd, baNovo, 0, iNovo, iEscrito) && Sincroniza(fd)))
      iErro = errno;
    if (iErro == 0 && iNovo < iAntigo) {
      bCortado = true;
      if (Repete([&] { return ftruncate(fd, off_t(iNovo)); }) != 0 || !Sincroniza(fd))
        iErro = errno;
    }
    if (iErro == 0)
      return {};
    if (iEscrito == 0 && !bCortado)
      return MotivoDoSistema(iErro);
    // The old bytes written over, and those past the new length where the file was cut.
    qint64 iReposto = 0;
    const bool bReposto = EscreveEm(fd, baAntigo, 0, std::min(iEscrito, iAntigo), iReposto) &&
                          (!bCortado || EscreveEm(fd, baAntigo, iNovo, iAntigo - iNovo, iReposto)) &&
                          Repete([&] { return ftruncate(fd, off_t(iAntigo)); }) == 0;
    if (bReposto && Sincroniza(fd))
      return MotivoDoSistema(iErro);
    return MotivoDoSistema(iErro) +
           (bReposto ? QStringLiteral("; o conteúdo anterior foi reposto, mas o disco não confirmou a gravação: ")
                     : QStringLiteral("; o conteúdo anterior não pôde ser reposto: ")) +
           MotivoDoSistema(errno);
  }

  // The new file, whole and synced, under its name: linked straight to it when it is new,
  // otherwise linked beside and renamed over the old one. False, with errno, when it is not there.
  bool DaONome()
  {
    const QByteArray baDescritor = "/proc/self/fd/" + QByteArray::number(fd);
    const auto Liga = [&](const QByteArray& baNovoNome) {
      return linkat(AT_FDCWD, baDescritor.constData(), iPasta, baNovoNome.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                               : errno;
    };
    if (bSemNome) {
      if (!bExistia && Liga(baNome) == 0)
        return true;
      // A name taken: by a living writer, or left by one killed between its link and its rename,
      // which is removed and the name taken.
      if (!TomaVaga(Liga))
        return false;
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
    Recusa(MotivoDoSistema(errno));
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
    Recusa(MotivoDoSistema(d->iPasta < 0 ? errno : ENOENT));
    return false;
  }
  d->bExistia = fstatat(d->iPasta, d->baNome.constData(), &d->Anterior, AT_SYMLINK_NOFOLLOW) == 0;
  if (!d->bExistia && errno != ENOENT) {
    Recusa(MotivoDoSistema(errno));
    return false;
  }
  // A link that leads nowhere is replaced by the file, never followed to make one where it points.
  const mode_t iTipo = d->Anterior.st_mode & S_IFMT;
  d->bExistia = d->bExistia && iTipo != S_IFLNK;
  if (d->bExistia && iTipo == S_IFDIR) {
    Recusa(MotivoDoSistema(EISDIR));
    return false;
  }
  QString sRecusa;
  if (d->bExistia && iTipo != S_IFREG) {
    d->Modo = TDados::TModo::Dispositivo;
    d->fd = AbreSemEsperar(d->iPasta, d->baNome, O_WRONLY);
    if (d->fd < 0)
      sRecusa = MotivoDoSistema(errno);
  } else if (d->bExistia && faccessat(d->iPasta, d->baNome.constData(), W_OK, AT_EACCESS) != 0) {
    sRecusa = MotivoDoSistema(errno);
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
      sRecusa = MotivoDoSistema(iErroAoLado);
    else if (d->fd < 0)
      sRecusa = d->AbreNoLugar(iErroAoLado);
  }
  if (sRecusa.isEmpty() && d->Modo != TDados::TModo::NoLugar) {
    d->Escrita = std::make_unique<TDescritor>(d->fd);
    d->Escrita->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  if (!sRecusa.isEmpty()) {
    Recusa(sRecusa);
    return false;
  }
  return true;
}

QIODevice& TArquivoNovo::Destino()
{
  // Not open (refused, or concluded): a device that takes no byte.
  if (d->Modo == TDados::TModo::NoLugar || !d->Escrita)
    return d->NoLugar;
  return *d->Escrita;
}

bool TArquivoNovo::Conclui()
{
  d->Escrita.reset();
  QString sRecusa;
  switch (d->Modo) {
  case TDados::TModo::Dispositivo:
    if (close(d->fd) != 0 && errno != EINTR)
      sRecusa = MotivoDoSistema(errno);
    d->fd = -1;
    break;
  case TDados::TModo::NoLugar: sRecusa = d->GravaNoLugar(); break;
  case TDados::TModo::AoLado:
    if (!Sincroniza(d->fd) || !d->DaONome())
      sRecusa = MotivoDoSistema(errno);
    else if (d->iErroPasta != 0 || (!Sincroniza(d->iPasta) && errno != EINVAL))
      // In place already: told as written, its folder's sync not confirmed (a file system that
      // syncs no folder, EINVAL, has nothing more to write).
      sPvAviso = QStringLiteral("O arquivo [%1] foi gravado, mas a pasta não confirmou a gravação no disco: %2")
                     .arg(d->sArquivo, MotivoDoSistema(d->iErroPasta != 0 ? d->iErroPasta : errno));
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
  if (EhRecurso(sOrigem)) {
    QByteArray baRecurso;
    if (!LeRecurso(sOrigem, baRecurso)) {
      sMotivo = NaoLido(sOrigem, errno);
      return false;
    }
    if (!EscreveTudo(Destino, baRecurso)) {
      sMotivo = Destino.errorString();
      return false;
    }
    return true;
  }
  const int fd = AbreEm(AT_FDCWD, QFile::encodeName(sOrigem), O_RDONLY);
  if (fd < 0) {
    sMotivo = NaoLido(sOrigem, errno);
    return false;
  }
  const bool bCopiou = CopiaDoDescritor(fd, sOrigem, Destino, sMotivo);
  close(fd);
  return bCopiou;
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
    TDescritor Destino(int(Copia.handle()));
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
    *psErro = MensagemGravacao(sArquivo, MotivoDoSistema(iErro));
  return false;
}

TArquivoEmMemoria::TArquivoEmMemoria()
{
  if (DescritoresComNome()) {
    fd = memfd_create("arquivo", MFD_CLOEXEC);
  } else {
    const QByteArray baPasta = QFile::encodeName(QDir::tempPath()) + '/';
    errno = EEXIST;
    for (int i = 0; fd < 0 && errno == EEXIST && i < iSorteios; ++i) {
      baNome = baPasta + "arquivo" + LetrasSorteadas();
      fd = AbreEm(AT_FDCWD, baNome, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    }
    if (fd < 0)
      baNome.clear();
  }
  if (fd < 0)
    iErro = errno;
}

TArquivoEmMemoria::~TArquivoEmMemoria()
{
  if (fd >= 0)
    close(fd);
  if (!baNome.isEmpty())
    unlink(baNome.constData());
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
  if (fd < 0 || !LeDe(fd, iInicio, iTamanho, ba)) {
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
  return CopiaDoDescritor(fd, Nome(), Destino, sMotivo);
}
