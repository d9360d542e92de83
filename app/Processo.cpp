#include "app/Processo.h"

#include "network/Esperas.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

QString NomeModulo() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

int ExecutaEEspera(const QString& sPrograma, const QStringList& lArgumentos, int iTempoLimiteMs)
{
  std::vector<QByteArray> lTextos;
  lTextos.reserve(size_t(lArgumentos.size()) + 1);
  lTextos.push_back(QFile::encodeName(sPrograma));
  for (const QString& sArgumento : lArgumentos)
    lTextos.push_back(sArgumento.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& sTexto : lTextos)
    argv.push_back(sTexto.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int iErro = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (iErro != 0)
    return iErro;

  const QDeadlineTimer Prazo(std::max(0, iTempoLimiteMs), Qt::PreciseTimer);
  const auto fTerminou = [pid] {
    int iStatus = 0;
    const pid_t r = waitpid(pid, &iStatus, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
  };
  // One wait up to the limit, looking at once and every 50 ms (what its events begin keeps that
  // limit); the window paints meanwhile, the user's input dropped.
  const TDescricaoEspera Descricao(QStringLiteral("o fim do programa %1").arg(QFileInfo(sPrograma).fileName()));
  const TFimEspera Fim = EsperaCondicao(fTerminou, 50, Prazo);
  if (Fim == TFimEspera::Terminou)
    return 0;
  // Left running: collect it when it ends, so it does not stay behind as a zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return Fim == TFimEspera::Prazo ? ETIMEDOUT : Fim == TFimEspera::Cancelada ? ECANCELED : EINTR;
}

bool ProcessoEmExecucao(qint64 iPid)
{
  if (iPid <= 0)
    return false;
  QFile arq(QStringLiteral("/proc/%1/stat").arg(iPid));
  if (!arq.open(QIODevice::ReadOnly))
    return false;
  // "pid (name) state ...": the state follows the name's closing parenthesis.
  const QByteArray baStat = arq.readAll();
  const qsizetype i = baStat.lastIndexOf(')');
  if (i < 0 || i + 2 >= baStat.size())
    return false;
  const char cEstado = baStat.at(i + 2);
  return cEstado != 'Z' && cEstado != 'X';
}

void LiberaMemoria()
{
  malloc_trim(0);
  if (QCoreApplication::instance())
    QCoreApplication::processEvents();
}

void AjustaHeapDoPrograma()
{
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

void TrataLimiteDeArquivo()
{
  struct sigaction acao
  {};
  acao.sa_handler = [](int) {};
  sigemptyset(&acao.sa_mask);
  sigaction(SIGXFSZ, &acao, nullptr);
}

qint64 MemoriaProcessoKB()
{
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> lCampos = f.readAll().split(' ');
  if (lCampos.size() < 2)
    return 0;
  bool bOk = false;
  const qint64 iPaginas = lCampos.at(1).toLongLong(&bOk);
  return bOk ? iPaginas * sysconf(_SC_PAGESIZE) / 1024 : 0;
}

void LimpaArquivosAntigos(const QString& sMascara, int iMaximo)
{
  const QFileInfo info(sMascara);
  QDir dir = info.dir();
  // In a shared folder (the temporary one) the pattern also matches other users' files: only the
  // process's own are counted and removed, even by the superuser.
  const uint iDono = geteuid();
  QStringList lArquivos;
  for (const QFileInfo& arquivo :
       dir.entryInfoList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (!arquivo.isSymLink() && arquivo.ownerId() == iDono)
      lArquivos << arquivo.fileName();
  for (qsizetype i = 0; i < lArquivos.size() - qMax(iMaximo, 0); ++i)
    dir.remove(lArquivos.at(i));
}
