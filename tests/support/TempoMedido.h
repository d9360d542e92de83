#pragma once
// A time a test measures and bounds (an end, a length, a limit), and how much of it a loaded
// machine explains: the time the threads that could carry it waited for a processor meanwhile, as
// the kernel counts it (the second field of each thread's schedstat). Those threads are every
// thread of this process and of the processes the test names (a server it started): a late end
// passes through them, one waking the next, so what the machine kept them waiting is the most the
// load can add to it. A bound set above a time (a late end) is put on the time less that wait,
// SemFila; a bound below it (an end too early) on the time itself: load never makes a time
// shorter, and on an idle machine both bounds are whole. A thread that ends before the measure
// does takes its wait with it (counted as none: the bound only stricter).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <algorithm>
#include <map>
#include <utility>

#include <optional>

#include <sys/types.h>
#include <unistd.h>

// The time (ns) a thread has waited for a processor so far, from its schedstat file
// (/proc/<pid>/task/<tid>/schedstat, /proc/thread-self/schedstat); nothing where the kernel does
// not tell it.
inline std::optional<qint64> EsperaPorProcessadorNs(const QString& sSchedstat)
{
  QFile Estatistica(sSchedstat);
  if (!Estatistica.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QList<QByteArray> lCampos = Estatistica.readAll().split(' ');
  if (lCampos.size() < 2)
    return std::nullopt;
  return lCampos[1].toLongLong();
}

class TTempoMedido
{
public:
  // From now, on this process's threads and those of lOutros.
  explicit TTempoMedido(QList<qint64> lOutros = {}) : lPvProcessos(std::move(lOutros))
  {
    lPvProcessos.prepend(getpid());
    Reinicia();
  }

  void Reinicia()
  {
    mPvFilaInicio = FilaPorThread();
    relPv.start();
  }

  // The time since the start, ms.
  qint64 Ms() const { return relPv.elapsed(); }
  // What the threads waited for a processor since the start, ms.
  qint64 FilaMs() const
  {
    qint64 iNs = 0;
    for (const auto& [Thread, iFila] : FilaPorThread()) {
      const auto itInicio = mPvFilaInicio.find(Thread);
      // A thread's number used again by a new thread counts none of the old one's wait.
      iNs += std::max<qint64>(0, iFila - (itInicio == mPvFilaInicio.end() ? 0 : itInicio->second));
    }
    return iNs / 1000000;
  }
  // The time since the start less what the threads waited for a processor meanwhile, ms.
  qint64 SemFila() const { return std::max<qint64>(0, Ms() - FilaMs()); }

private:
  // Each live thread's wait for a processor so far (ns), by process and thread; none where the
  // kernel does not tell it, every time then counting whole.
  std::map<std::pair<qint64, QString>, qint64> FilaPorThread() const
  {
    std::map<std::pair<qint64, QString>, qint64> mFila;
    for (const qint64 iProcesso : lPvProcessos) {
      const QString sTarefas = QStringLiteral("/proc/%1/task").arg(iProcesso);
      for (const QString& sThread : QDir(sTarefas).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const std::optional<qint64> iFila = EsperaPorProcessadorNs(sTarefas + '/' + sThread + "/schedstat"))
          mFila[{iProcesso, sThread}] = *iFila;
    }
    return mFila;
  }

  QList<qint64> lPvProcessos;
  std::map<std::pair<qint64, QString>, qint64> mPvFilaInicio;
  QElapsedTimer relPv;
};
