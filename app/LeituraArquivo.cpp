#include "app/LeituraArquivo.h"

#include "app/GravacaoArquivo.h"
#include "app/GravacaoArquivoSistema.h"

#include "network/Esperas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GravacaoArquivo {

namespace {

// Why a file to copy was not read: "o arquivo [name] não pôde ser lido: reason".
QString NaoLido(const QString& sOrigem, const QString& sMotivo)
{
  return QStringLiteral("o arquivo [%1] não pôde ser lido: %2").arg(sOrigem, sMotivo);
}

bool EhRecurso(const QString& sArquivo) { return sArquivo.startsWith(u':'); }

// A size as the user reads it: "3,2 GiB", "1 MiB", "700 bytes".
QString TamanhoEmPalavras(qint64 iBytes)
{
  static const char* const aUnidades[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double d = double(iBytes);
  size_t i = 0;
  for (; d >= 1024 && i + 1 < std::size(aUnidades); ++i)
    d /= 1024;
  QString sNumero = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, 'f', i == 0 ? 0 : 1);
  if (sNumero.endsWith(QStringLiteral(",0")))
    sNumero.chop(2);
  return sNumero + u' ' + QLatin1String(aUnidades[i]);
}

// Why something that is not a regular file is not read.
QString NaoEhArquivoComum(mode_t iModo)
{
  switch (iModo & S_IFMT) {
  case S_IFDIR: return MotivoDoSistema(EISDIR);
  case S_IFIFO: return QStringLiteral("é um pipe, não um arquivo comum");
  case S_IFCHR:
  case S_IFBLK: return QStringLiteral("é um dispositivo, não um arquivo comum");
  case S_IFSOCK: return QStringLiteral("é um soquete, não um arquivo comum");
  default: return QStringLiteral("não é um arquivo comum");
  }
}

// Why a file of iTamanho bytes is not read as what Limite names; in bytes where the sizes, told
// short, would read the same.
QString MaiorQueOLimite(qint64 iTamanho, const TLimiteLeitura& Limite)
{
  QString sTamanho = TamanhoEmPalavras(iTamanho), sLimite = TamanhoEmPalavras(Limite.iBytes);
  if (sTamanho == sLimite) {
    const QLocale Portugues(QLocale::Portuguese, QLocale::Brazil);
    sTamanho = Portugues.toString(iTamanho) + QStringLiteral(" bytes");
    sLimite = Portugues.toString(Limite.iBytes) + QStringLiteral(" bytes");
  }
  return QStringLiteral("o arquivo tem %1, mais que os %2 que %3 pode ter")
      .arg(sTamanho, sLimite, QString::fromUtf8(Limite.sOQue));
}

// A resource of the program (":/..."), which Qt reads from the program's own memory, read whole
// when it holds no more than pLimite->iBytes (any size without one); the reason otherwise.
QString LeRecurso(const QString& sRecurso, const TLimiteLeitura* pLimite, QByteArray& ba)
{
  QFile Recurso(sRecurso);
  if (!Recurso.open(QIODevice::ReadOnly))
    return MotivoDoSistema(ENOENT);
  if (pLimite && Recurso.size() > pLimite->iBytes)
    return MaiorQueOLimite(Recurso.size(), *pLimite);
  ba = Recurso.readAll();
  return {};
}

} // namespace

int AbreParaLeitura(const QString& sArquivo, const TLimiteLeitura* pLimite, QString& sMotivo, struct stat& st)
{
  sMotivo.clear();
  const int fd = AbreEm(AT_FDCWD, QFile::encodeName(sArquivo), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  st = {};
  if (fd < 0 || fstat(fd, &st) != 0)
    sMotivo = MotivoDoSistema(errno);
  else if (!S_ISREG(st.st_mode))
    sMotivo = NaoEhArquivoComum(st.st_mode);
  else if (pLimite && st.st_size > pLimite->iBytes)
    sMotivo = MaiorQueOLimite(st.st_size, *pLimite);
  // A file system that keeps no locks is read all the same.
  else if (QString sTrava; TravaArquivo(fd, TTrava::Leitura, sArquivo, sTrava) == EWOULDBLOCK)
    sMotivo = sTrava;
  if (!sMotivo.isEmpty()) {
    if (fd >= 0)
      close(fd);
    return -1;
  }
  return fd;
}

bool CopiaDoDescritor(int fdOrigem, const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  QByteArray baBloco;
  for (qint64 iInicio = 0;; iInicio += baBloco.size()) {
    if (!LeDe(fdOrigem, iInicio, 64 * 1024, baBloco)) {
      sMotivo = NaoLido(sOrigem, MotivoDoSistema(errno));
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

namespace {

// ms a file a read cannot yet believe (emptied or cut since the read opened it, or changed while it
// was read: another program's rewrite without a lock, a shell's ">" that empties the file and then
// writes it, may have paused in the middle) is watched for: once it stood still this long since
// its last change, it is taken as it stands.
constexpr int iAssentamento = 1000;
// The longest a watch lasts by the clock, however loaded the machine.
constexpr int iVigiaMaxima = 10 * iAssentamento;
// Reads of a file that changed while it was read, or while it was watched, before it is refused.
constexpr int iTentativas = 5;

bool MesmoArquivo(const struct stat& a, const struct stat& b)
{
  const auto MesmoInstante = [](const timespec& x, const timespec& y) {
    return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
  };
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         MesmoInstante(a.st_mtim, b.st_mtim) && MesmoInstante(a.st_ctim, b.st_ctim);
}

// A read made while the file stood still (the same size and times before and after it) that gave
// iLidos bytes, fewer than iAberto, those the file held when the read opened it, or none: what
// another program's rewrite leaves while it is paused.
bool EsvaziadoOuCortado(qint64 iLidos, qint64 iAberto) { return iLidos == 0 || iLidos < iAberto; }

enum class TVigia {
  Parado, // it stood still iAssentamento since its last change
  Mudou,  // it changed meanwhile
  Cortada // the wait was cut short (the reason in sMotivo), or the file could not be looked at
};

// ns the calling thread has waited for a processor so far, as the kernel counts it (the second
// field of /proc/thread-self/schedstat); 0 where it is not told.
qint64 FilaDaThread()
{
  const int f = AbreEm(AT_FDCWD, "/proc/thread-self/schedstat", O_RDONLY);
  if (f < 0)
    return 0;
  char aTexto[96] = {};
  const ssize_t n = read(f, aTexto, sizeof aTexto - 1);
  close(f);
  long long iTrabalho = 0;
  long long iFila = 0;
  return n > 0 && std::sscanf(aTexto, "%lld %lld", &iTrabalho, &iFila) == 2 ? iFila : 0;
}

// The file open in fd (sArquivo), last seen as Visto, watched until it has stood still
// iAssentamento since its last change (its change time, the kernel's, which nobody sets back; one
// ahead of the clock, a network share's server's, counts as now), looked at every 50 ms, the
// calling thread's loop running (EsperaOuDorme): a file changed longer ago costs no wait. The
// moment is judged by whether the machine runs its programs, not by a quiet machine's clock: what
// the watching thread waited for a processor meanwhile does not count (the other program's writer
// waits as much on a loaded machine), up to iVigiaMaxima of the clock.
TVigia Vigia(int fd, const QString& sArquivo, const struct stat& Visto, QString& sMotivo)
{
  timespec Agora{};
  clock_gettime(CLOCK_REALTIME, &Agora);
  const qint64 iIdade = std::max<qint64>(
      (qint64(Agora.tv_sec) - Visto.st_ctim.tv_sec) * 1000 + (Agora.tv_nsec - Visto.st_ctim.tv_nsec) / 1000000, 0);
  if (iIdade >= iAssentamento)
    return TVigia::Parado;
  QElapsedTimer Relogio;
  Relogio.start();
  const qint64 iFilaAntes = FilaDaThread();
  int iErro = 0;
  bool bMudou = false;
  const auto fFim = [&] {
    struct stat Atual
    {};
    if (fstat(fd, &Atual) != 0)
      iErro = errno;
    else
      bMudou = !MesmoArquivo(Visto, Atual);
    return iErro != 0 || bMudou ||
           iIdade + Relogio.elapsed() - (FilaDaThread() - iFilaAntes) / 1000000 >= iAssentamento;
  };
  switch (EsperaOuDorme(fFim, QDeadlineTimer(iVigiaMaxima, Qt::PreciseTimer),
                        QStringLiteral("que outro programa termine de gravar o arquivo [%1]").arg(sArquivo))) {
  case TFimEspera::Prazo: return TVigia::Parado;
  case TFimEspera::Terminou:
    if (iErro == 0)
      return bMudou ? TVigia::Mudou : TVigia::Parado;
    sMotivo = MotivoDoSistema(iErro);
    return TVigia::Cortada;
  case TFimEspera::Cancelada:
  case TFimEspera::Interrompida: break;
  }
  sMotivo =
      TextoEsperaInterrompida(QStringLiteral("pelo fim da gravação do arquivo [%1] por outro programa").arg(sArquivo));
  return TVigia::Cortada;
}

// Why a file that tells no size (a file of /proc, made as it is read) is not read as what Limite
// names.
QString SemTamanhoMaiorQueOLimite(const TLimiteLeitura& Limite)
{
  return QStringLiteral("o arquivo não informa o seu tamanho (é gerado pelo sistema ao ser lido, como os de /proc) "
                        "e passa dos %1 que %2 pode ter")
      .arg(TamanhoEmPalavras(Limite.iBytes), QString::fromUtf8(Limite.sOQue));
}

const QString& MudouAoSerLido()
{
  static const QString s = QStringLiteral("o arquivo foi alterado por outro programa enquanto era lido");
  return s;
}

// Copies the file open in fd (sOrigem, opened as Aberto) into the device as it is read: one that
// changes meanwhile is refused, not read again, and one copied empty or shorter than at its open is
// taken only once it stood still (Vigia). An empty text when it went whole, the reason otherwise.
QString CopiaParada(int fd, const QString& sOrigem, const struct stat& Aberto, QIODevice& Destino)
{
  struct stat Antes
  {};
  struct stat Depois
  {};
  if (fstat(fd, &Antes) != 0)
    return NaoLido(sOrigem, MotivoDoSistema(errno));
  if (QString sMotivo; !CopiaDoDescritor(fd, sOrigem, Destino, sMotivo))
    return sMotivo;
  if (fstat(fd, &Depois) != 0 || !MesmoArquivo(Antes, Depois))
    return NaoLido(sOrigem, MudouAoSerLido());
  if (!EsvaziadoOuCortado(Depois.st_size, Aberto.st_size))
    return {};
  QString sCortada;
  switch (Vigia(fd, sOrigem, Depois, sCortada)) {
  case TVigia::Parado: return {};
  case TVigia::Mudou: return NaoLido(sOrigem, MudouAoSerLido());
  case TVigia::Cortada: break;
  }
  return NaoLido(sOrigem, sCortada);
}

} // namespace

} // namespace GravacaoArquivo

bool LeArquivo(const QString& sArquivo, const TLimiteLeitura& Limite, QByteArray& baConteudo, QString& sMotivo)
{
  baConteudo.clear();
  sMotivo.clear();
  if (GravacaoArquivo::EhRecurso(sArquivo)) {
    sMotivo = GravacaoArquivo::LeRecurso(sArquivo, &Limite, baConteudo);
    return sMotivo.isEmpty();
  }
  struct stat Aberto
  {};
  const int fd = GravacaoArquivo::AbreParaLeitura(sArquivo, &Limite, sMotivo, Aberto);
  if (fd < 0)
    return false;
  // Read while the file stands still: what another program's rewrite leaves part-way (emptied,
  // cut, half written; it takes no lock) is read again, and refused when it never stands still. A
  // read that gave less than the file held at the open, or nothing, or saw the file change, is
  // believed only once the file stood still iAssentamento.
  bool bLido = false;
  bool bVigiado = false;
  for (int iTentativa = 0; !bLido && sMotivo.isEmpty() && iTentativa < GravacaoArquivo::iTentativas; ++iTentativa) {
    struct stat Antes
    {};
    struct stat Depois
    {};
    if (fstat(fd, &Antes) != 0) {
      sMotivo = MotivoDoSistema(errno);
      break;
    }
    if (Antes.st_size > Limite.iBytes) {
      sMotivo = GravacaoArquivo::MaiorQueOLimite(Antes.st_size, Limite);
      break;
    }
    // Its size and one byte past it; to its end, and one byte past the limit at most, a block at
    // a time, when it tells none (a file of /proc).
    const qint64 iAte = Antes.st_size > 0 ? Antes.st_size + 1 : Limite.iBytes + 1;
    baConteudo.clear();
    bool bLeu = true;
    for (QByteArray baBloco; bLeu && baConteudo.size() < iAte;) {
      const qint64 iFeito = baConteudo.size();
      bLeu = GravacaoArquivo::LeDe(
          fd, iFeito, Antes.st_size > 0 ? iAte - iFeito : std::min<qint64>(iAte - iFeito, 64 * 1024), baBloco);
      if (!bLeu || baBloco.isEmpty())
        break;
      baConteudo += baBloco;
    }
    if (!bLeu || fstat(fd, &Depois) != 0) {
      sMotivo = MotivoDoSistema(errno);
      break;
    }
    const bool bInteiro =
        GravacaoArquivo::MesmoArquivo(Antes, Depois) && (Antes.st_size == 0 || baConteudo.size() == Antes.st_size);
    bVigiado = bVigiado || !bInteiro || GravacaoArquivo::EsvaziadoOuCortado(baConteudo.size(), Aberto.st_size);
    if (bVigiado) {
      const GravacaoArquivo::TVigia Fim = GravacaoArquivo::Vigia(fd, sArquivo, Depois, sMotivo);
      if (Fim == GravacaoArquivo::TVigia::Cortada)
        break;
      // Changed meanwhile, or read while it changed: read again.
      if (Fim == GravacaoArquivo::TVigia::Mudou || !bInteiro)
        continue;
    }
    if (baConteudo.size() > Limite.iBytes)
      sMotivo = GravacaoArquivo::SemTamanhoMaiorQueOLimite(Limite);
    bLido = sMotivo.isEmpty();
  }
  close(fd);
  if (!bLido && sMotivo.isEmpty())
    sMotivo = GravacaoArquivo::MudouAoSerLido();
  if (!bLido)
    baConteudo.clear();
  return bLido;
}

bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo)
{
  if (GravacaoArquivo::EhRecurso(sOrigem)) {
    QByteArray baRecurso;
    if (const QString sNaoLido = GravacaoArquivo::LeRecurso(sOrigem, nullptr, baRecurso); !sNaoLido.isEmpty()) {
      sMotivo = GravacaoArquivo::NaoLido(sOrigem, sNaoLido);
      return false;
    }
    if (!EscreveTudo(Destino, baRecurso)) {
      sMotivo = Destino.errorString();
      return false;
    }
    return true;
  }
  QString sNaoAberto;
  struct stat Aberto
  {};
  const int fd = GravacaoArquivo::AbreParaLeitura(sOrigem, nullptr, sNaoAberto, Aberto);
  if (fd < 0) {
    sMotivo = GravacaoArquivo::NaoLido(sOrigem, sNaoAberto);
    return false;
  }
  const QString sNaoCopiado = GravacaoArquivo::CopiaParada(fd, sOrigem, Aberto, Destino);
  close(fd);
  if (!sNaoCopiado.isEmpty())
    sMotivo = sNaoCopiado;
  return sNaoCopiado.isEmpty();
}
