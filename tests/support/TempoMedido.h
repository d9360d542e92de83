#pragma once
// A time a test measures and bounds (an end, a length, a limit), and how much of it a loaded
// machine explains: the time the threads its end went through (its path) waited for a processor
// meanwhile, as the kernel counts it (the second field of each thread's schedstat). The path is the
// thread that measures (the one that waits for the end) and the threads the test names
// (TCaminhoDoFim: a server's process, a thread of the code's own by its name); never the process's
// other threads, which a wait of the path leaves to run and so to wait for a processor beside it. The
// threads of a path wait at the same time too: what is discounted is never more than the time
// measured less the work the path's threads did meanwhile (the first field). A bound set above a
// time (a late end) is put on the time less that discount, SemFila; a bound below it (an end too
// early) on the time itself: load never makes a time shorter, and on an idle machine both bounds
// are whole. A thread of the path that ends before the measure does takes its counts with it
// (counted as none: the bound only stricter).

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

// What a thread has done so far (ns), from its schedstat file (/proc/<pid>/task/<tid>/schedstat,
// /proc/thread-self/schedstat): its time on a processor and its time waiting for one; nothing
// where the kernel does not tell it.
struct TContaDaThread
{
  qint64 iTrabalho = 0;
  qint64 iFila = 0;
};
inline std::optional<TContaDaThread> ContaDaThread(const QString& sSchedstat)
{
  QFile Estatistica(sSchedstat);
  if (!Estatistica.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QList<QByteArray> lCampos = Estatistica.readAll().split(' ');
  if (lCampos.size() < 2)
    return std::nullopt;
  return TContaDaThread{lCampos[0].toLongLong(), lCampos[1].toLongLong()};
}

// The threads a measured end goes through: the one that measures it (unless the end is another's
// alone: a time a server measured of its own), every thread of a process the test started (a
// server), the threads of this process of a name (the network's sentinel, "sentinela"; a test
// server's thread named by the test).
class TCaminhoDoFim
{
public:
  TCaminhoDoFim& SemAThreadQueMede()
  {
    bPvThreadQueMede = false;
    return *this;
  }
  TCaminhoDoFim& Processo(qint64 iProcesso)
  {
    lPvProcessos.append(iProcesso);
    return *this;
  }
  TCaminhoDoFim& Threads(const QByteArray& baNome)
  {
    lPvNomes.append(baNome);
    return *this;
  }

  bool ThreadQueMede() const { return bPvThreadQueMede; }
  const QList<qint64>& Processos() const { return lPvProcessos; }
  const QList<QByteArray>& Nomes() const { return lPvNomes; }

private:
  bool bPvThreadQueMede = true;
  QList<qint64> lPvProcessos;
  QList<QByteArray> lPvNomes;
};

class TTempoMedido
{
public:
  // From now, on the calling thread and the path's other threads.
  explicit TTempoMedido(TCaminhoDoFim Caminho = {}) : CaminhoPv(std::move(Caminho)), iPvThread(gettid())
  {
    Reinicia();
  }

  void Reinicia()
  {
    mPvInicio = Contas();
    relPv.start();
  }

  // The time since the start, ms.
  qint64 Ms() const { return relPv.elapsed(); }
  // What the path's threads waited for a processor since the start, ms, no more than the time less
  // the work they did meanwhile.
  qint64 FilaMs() const
  {
    const qint64 iNs = relPv.nsecsElapsed();
    qint64 iFila = 0, iTrabalho = 0;
    for (const auto& [Thread, Conta] : Contas()) {
      const auto itInicio = mPvInicio.find(Thread);
      const TContaDaThread Inicio = itInicio == mPvInicio.end() ? TContaDaThread() : itInicio->second;
      // A thread's number used again by a new thread counts none of the old one's.
      iFila += std::max<qint64>(0, Conta.iFila - Inicio.iFila);
      iTrabalho += std::max<qint64>(0, Conta.iTrabalho - Inicio.iTrabalho);
    }
    return std::clamp<qint64>(iFila, 0, std::max<qint64>(0, iNs - iTrabalho)) / 1000000;
  }
  // The time since the start less what the path's threads waited for a processor meanwhile, ms.
  qint64 SemFila() const { return std::max<qint64>(0, Ms() - FilaMs()); }

private:
  // Each live thread's counts of the path, by process and thread; none where the kernel does not
  // tell them, every time then counting whole.
  std::map<std::pair<qint64, qint64>, TContaDaThread> Contas() const
  {
    std::map<std::pair<qint64, qint64>, TContaDaThread> mContas;
    const auto Conta = [&](qint64 iProcesso, qint64 iThread) {
      if (const std::optional<TContaDaThread> c =
              ContaDaThread(QStringLiteral("/proc/%1/task/%2/schedstat").arg(iProcesso).arg(iThread)))
        mContas[{iProcesso, iThread}] = *c;
    };
    const qint64 iEste = getpid();
    if (CaminhoPv.ThreadQueMede())
      Conta(iEste, iPvThread);
    const auto Threads = [](qint64 iProcesso) {
      const QString sTarefas = QStringLiteral("/proc/%1/task").arg(iProcesso);
      QList<qint64> lThreads;
      for (const QString& sThread : QDir(sTarefas).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        lThreads.append(sThread.toLongLong());
      return lThreads;
    };
    if (!CaminhoPv.Nomes().isEmpty())
      for (const qint64 iThread : Threads(iEste)) {
        QFile Nome(QStringLiteral("/proc/%1/task/%2/comm").arg(iEste).arg(iThread));
        if (Nome.open(QIODevice::ReadOnly) && CaminhoPv.Nomes().contains(Nome.readAll().trimmed()))
          Conta(iEste, iThread);
      }
    for (const qint64 iProcesso : CaminhoPv.Processos())
      for (const qint64 iThread : Threads(iProcesso))
        Conta(iProcesso, iThread);
    return mContas;
  }

  TCaminhoDoFim CaminhoPv;
  qint64 iPvThread;
  std::map<std::pair<qint64, qint64>, TContaDaThread> mPvInicio;
  QElapsedTimer relPv;
};
