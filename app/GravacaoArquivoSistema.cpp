#include "app/GravacaoArquivoSistema.h"

#include "app/GravacaoArquivo.h"

#include "network/Esperas.h"

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace GravacaoArquivo {

int Repete(const std::function<int()>& f)
{
  int iResultado = -1;
  do
    iResultado = f();
  while (iResultado < 0 && errno == EINTR);
  return iResultado;
}

int AbreEm(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes)
{
  return Repete([&] { return openat(iPasta, baNome.constData(), iModo | O_CLOEXEC, iPermissoes); });
}

int AbreSemEsperar(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes)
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

bool DescritoresComNome() { return access("/proc/self/fd", X_OK) == 0; }

QByteArray LetrasSorteadas()
{
  QByteArray ba(iLetrasSorteadas, '\0');
  for (char& c : ba)
    c = Letras[QRandomGenerator::system()->bounded(int(Letras.size()))];
  return ba;
}

int CriaTravado(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes)
{
  const int fd = AbreEm(iPasta, baNome, iModo | O_CREAT | O_EXCL | O_NOFOLLOW, iPermissoes);
  if (fd < 0)
    return -1;
  struct stat st
  {};
  if (Repete([&] { return flock(fd, LOCK_EX); }) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
    close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

bool RemoveAbandonado(int iPasta, const QByteArray& baNome, uid_t iOutroDono)
{
  struct stat st
  {};
  if (fstatat(iPasta, baNome.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  if (!S_ISREG(st.st_mode) || (st.st_uid != geteuid() && st.st_uid != iOutroDono))
    return false;
  const int f = AbreEm(iPasta, baNome, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (f < 0)
    return false;
  struct stat stAberto
  {};
  struct stat stAgora
  {};
  // Still the file locked, under that name.
  const bool bRemovido = flock(f, LOCK_EX | LOCK_NB) == 0 && fstat(f, &stAberto) == 0 &&
                         fstatat(iPasta, baNome.constData(), &stAgora, AT_SYMLINK_NOFOLLOW) == 0 &&
                         stAberto.st_ino == stAgora.st_ino && stAberto.st_dev == stAgora.st_dev &&
                         unlinkat(iPasta, baNome.constData(), 0) == 0;
  close(f);
  return bRemovido;
}

void RemoveAbandonados(int iPasta, const QByteArray& baPrefixo, uid_t iOutroDono)
{
  const int iLista = AbreEm(iPasta, ".", O_RDONLY | O_DIRECTORY);
  DIR* pPasta = iLista >= 0 ? fdopendir(iLista) : nullptr;
  if (!pPasta) {
    if (iLista >= 0)
      close(iLista);
    return;
  }
  QList<QByteArray> lNomes;
  while (const dirent* pItem = readdir(pPasta)) {
    const QByteArrayView Nome(pItem->d_name);
    if (Nome.size() == baPrefixo.size() + iLetrasSorteadas && Nome.startsWith(baPrefixo) &&
        std::all_of(Nome.begin() + baPrefixo.size(), Nome.end(), [](char c) { return Letras.contains(c); }))
      lNomes << Nome.toByteArray();
  }
  closedir(pPasta);
  for (const QByteArray& baNome : std::as_const(lNomes))
    RemoveAbandonado(iPasta, baNome, iOutroDono);
}

qint64 TDescritor::writeData(const char* p, qint64 n)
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

QString EsperaDaTrava(const QString& sArquivo)
{
  return QStringLiteral("a liberação do arquivo [%1], travado por outro programa").arg(sArquivo);
}

namespace {

// A file as the system knows it, whatever its name: its device, its number and, where the file
// system keeps one, its birth time, so that a number a removed file gave back is not taken for it.
struct TIdentidade
{
  dev_t iDispositivo = 0;
  ino_t iNumero = 0;
  qint64 iNascimento = 0;
  bool operator==(const TIdentidade&) const = default;
};

std::optional<TIdentidade> Identidade(int fd)
{
  struct statx stx
  {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &stx) != 0)
    return std::nullopt;
  return TIdentidade{makedev(stx.stx_dev_major, stx.stx_dev_minor), stx.stx_ino,
                     stx.stx_mask & STATX_BTIME ? qint64(stx.stx_btime.tv_sec) * 1000000000 + stx.stx_btime.tv_nsec
                                                : 0};
}

// The logs whose lock another program held past an append's wait, until an append finds them free:
// recorded by what the system knows them by, never by a descriptor (one would hold the lock).
std::mutex mtxVencidas;
std::vector<TIdentidade> vVencidas;
// Whether any log is so recorded: until one is, a lock costs no look at the file.
std::atomic<bool> bHaVencidas{false};

// The file's identity when it is recorded.
std::optional<TIdentidade> TravaJaVencida(int fd)
{
  if (!bHaVencidas.load(std::memory_order_acquire))
    return std::nullopt;
  const std::optional<TIdentidade> Arquivo = Identidade(fd);
  const std::lock_guard<std::mutex> Guarda(mtxVencidas);
  if (!Arquivo || std::find(vVencidas.begin(), vVencidas.end(), *Arquivo) == vVencidas.end())
    return std::nullopt;
  return Arquivo;
}

void MarcaTravaVencida(int fd)
{
  const std::optional<TIdentidade> Arquivo = Identidade(fd);
  if (!Arquivo)
    return;
  const std::lock_guard<std::mutex> Guarda(mtxVencidas);
  if (std::find(vVencidas.begin(), vVencidas.end(), *Arquivo) == vVencidas.end())
    vVencidas.push_back(*Arquivo);
  bHaVencidas.store(true, std::memory_order_release);
}

void EsqueceTravaVencida(const TIdentidade& Arquivo)
{
  const std::lock_guard<std::mutex> Guarda(mtxVencidas);
  std::erase(vVencidas, Arquivo);
  bHaVencidas.store(!vVencidas.empty(), std::memory_order_release);
}

// A lock of the open file description over the whole file (F_RDLCK or F_WRLCK), without waiting:
// 0 when taken, EWOULDBLOCK while another holds one that excludes it; a file system that keeps no
// record locks takes none (0).
int TravaRegistro(int fd, short iTipo)
{
  struct flock Trava
  {};
  Trava.l_type = iTipo;
  Trava.l_whence = SEEK_SET;
  if (Repete([&] { return fcntl(fd, F_OFD_SETLK, &Trava); }) == 0)
    return 0;
  return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : 0;
}

// The limit of a wait in the user's words: "5 s", "0,5 s".
QString Segundos(int iMs)
{
  return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(iMs / 1000.0, 'g', 3) + QStringLiteral(" s");
}

} // namespace

TFimEspera EsperaOuDorme(const std::function<bool()>& fPronto, const QDeadlineTimer& Prazo, const QString& sDescricao)
{
  constexpr int iIntervalo = 50;
  if (QCoreApplication::instance()) {
    // The window tells what it waits for after a moment, and its Cancelar ends the wait.
    const TDescricaoEspera Descricao(sDescricao);
    return EsperaCondicao(fPronto, iIntervalo, Prazo);
  }
  // A program without an event loop (a command-line tool) has no window to paint: the thread
  // sleeps between looks.
  if (fPronto())
    return TFimEspera::Terminou;
  while (!Prazo.hasExpired()) {
    usleep(useconds_t(std::clamp<qint64>(Prazo.remainingTime(), 1, iIntervalo) * 1000));
    if (fPronto())
      return TFimEspera::Terminou;
  }
  return TFimEspera::Prazo;
}

int TravaArquivo(int fd, TTrava Trava, const QString& sArquivo, QString& sMotivo)
{
  const std::optional<TIdentidade> Vencida = Trava == TTrava::Acrescimo ? TravaJaVencida(fd) : std::nullopt;
  int iErro = 0;
  bool bFlock = Trava == TTrava::Leitura;
  const auto fTomada = [&] {
    if (!bFlock) {
      iErro = Repete([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0 ? 0 : errno;
      bFlock = iErro == 0;
    }
    if (bFlock && Trava != TTrava::Acrescimo)
      iErro = TravaRegistro(fd, Trava == TTrava::Leitura ? F_RDLCK : F_WRLCK);
    return iErro != EWOULDBLOCK;
  };
  // A lock that is free costs one look: nothing of the wait is made.
  if (fTomada()) {
    if (Vencida)
      EsqueceTravaVencida(*Vencida);
    if (iErro != 0)
      sMotivo = MotivoDoSistema(iErro);
    return iErro;
  }
  // A log another program held past an append's wait is not waited for again: looked at once.
  if (Vencida) {
    sMotivo = QStringLiteral("o arquivo continua em uso por outro programa, que já o manteve travado além da espera");
    return EWOULDBLOCK;
  }
  const int iLimite = TTransacaoNaThread::Aberta() ? iEsperaTravaEmTransacao : iEsperaTravaArquivo;
  switch (EsperaOuDorme(fTomada, QDeadlineTimer(iLimite, Qt::PreciseTimer), EsperaDaTrava(sArquivo))) {
  case TFimEspera::Terminou:
    if (iErro != 0)
      sMotivo = MotivoDoSistema(iErro);
    return iErro;
  case TFimEspera::Prazo:
    if (Trava == TTrava::Acrescimo)
      MarcaTravaVencida(fd);
    sMotivo = QStringLiteral("o arquivo está em uso por outro programa, que o manteve travado por mais de %1")
                  .arg(Segundos(iLimite));
    return EWOULDBLOCK;
  case TFimEspera::Cancelada:
  case TFimEspera::Interrompida: break;
  }
  // The message it ends names the file.
  sMotivo = TextoEsperaInterrompida(QStringLiteral("pela liberação do arquivo"));
  return EWOULDBLOCK;
}

} // namespace GravacaoArquivo

namespace {
thread_local int iTransacoesNaThread = 0;
}

TTransacaoNaThread::TTransacaoNaThread() : pPvContador(&iTransacoesNaThread) { ++*pPvContador; }
TTransacaoNaThread::~TTransacaoNaThread() { --*pPvContador; }
bool TTransacaoNaThread::Aberta() { return iTransacoesNaThread > 0; }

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
  return QStringLiteral("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, sMotivo);
}
