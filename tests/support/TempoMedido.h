#pragma once
// A time a test measures and bounds (an end, a length, a limit), and how much of it a loaded
// machine explains: what delayed the end waiting for a processor, as the kernel counts it (the
// second field of a thread's schedstat, counted as each wait ends). The end's path is the thread
// that measures (the one that waits for the end) and the threads the test names (TCaminhoDoFim: a
// program's process, threads of this process by their name).
//
// What the measuring thread waited for a processor delayed the end, all of it. Another thread of
// the path delayed it only where the end waited on it in sequence: while the measuring thread
// slept (waited for the end), and only by the waits of a stretch that thread closed itself,
// handing the end on: leaving the processor of its own (to wait or sleep) before its exit began,
// or ending (a thread of this process; a program's process by its main thread's end: its other
// threads are killed with it, and what they leave in their exit hands nothing on). A thread that
// never leaves the processor of its own (a busy loop) runs beside the path, whatever the test
// names, and its wait is none of the end's. Those threads' waits are never summed where they fall at the same moment
// (looked at every 10 ms): the longest one counts, never more than the measuring thread slept
// then. So a stall of the code's own beside busy threads stays whole.
//
// The looks keep the kernel's count of a thread's waits honest: no wait is placed in a time the
// thread slept through (asleep at both looks around it, never having left the processor of its own
// between them), whatever its count says (the kernel may count a sleep as a wait); and a time it
// was runnable through (so at both looks, no voluntary switch between) is its work and the rest its
// wait, where the kernel left that wait out of its count (a wake-up it made late).
//
// A bound set above a time (a late end) is put on the time less that discount, SemFila; a bound
// below it (an end too early) on the time itself: load never makes a time shorter, and on an idle
// machine both bounds are whole. A program's process is read once more after its end, before it
// is reaped (AguardaOFimSemColher): once reaped, its main thread's count is gone.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a thread has done so far, from its folder (/proc/<pid>/task/<tid>, /proc/thread-self): its
// time on a processor and its time waiting for one (ns, its schedstat), how many times it left the
// processor of its own (to wait or sleep), whether it sleeps now, whether its exit has begun (its
// stat's PF_EXITING: a thread killed with its process leaves the processor in its exit) and whether
// it ended (a process's main thread not yet reaped: its status, bComEstado where it was read);
// nothing where the kernel does not tell it.
struct TContaDaThread
{
  qint64 iTrabalho = 0;
  qint64 iFila = 0;
  qint64 iSaidas = 0;
  bool bComEstado = false;
  bool bDormindo = false;
  bool bSaindo = false;
  bool bTerminou = false;
  char cEstado = '?'; // its state's letter (status "State:"): S asleep, R, D, Z...
};
std::optional<TContaDaThread> ContaDaThread(const QString& sThread);

// The threads a measured end goes through: the one that measures it (unless the end is another's
// alone: a time a server measured of its own), every thread of a process the test started (a
// program), the threads of this process of a name (the network's sentinel, "sentinela"; a test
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
  // From now, on the calling thread and the path's other threads (looked at every 10 ms by a thread
  // of its own while this lives).
  explicit TTempoMedido(TCaminhoDoFim Caminho = {});
  ~TTempoMedido();
  TTempoMedido(const TTempoMedido&) = delete;
  TTempoMedido& operator=(const TTempoMedido&) = delete;

  void Reinicia();

  // The time since the start, ms.
  qint64 Ms() const { return relPv.elapsed(); }
  // What delayed the path waiting for a processor since the start, ms (see above).
  qint64 FilaMs() const;
  // The time since the start less FilaMs, ms.
  qint64 SemFila() const;
  // The time since the start the measuring thread stood still, ms: neither on a processor nor
  // waiting for one (asleep, blocked). What a bound on waits is put on, leaving out the work
  // between them, however slow the build or the machine makes it; the whole time where the
  // kernel does not tell it. Called on the measuring thread.
  qint64 ParadoMs() const;
  // The time and its discount told, for a failure's message: "1011 ms, 3 of them the measuring
  // thread's wait for a processor and 0 its path's".
  std::string Conta() const;

  // The processor time every look of every TTempoMedido of this process has taken so far, s: what
  // measuring a time adds to the process's own.
  static double ProcessadorDasOlhadas();

private:
  // The time between two looks (ns) and what the path did in it. The kernel counts a wait for a
  // processor once it ended: a look places what it found in the time before it, back from it, as
  // far as the wait goes.
  struct TIntervalo
  {
    qint64 iNs = 0;
    qint64 iTrabalhoDaQueMede = 0;
    qint64 iFilaDaQueMede = 0;
    bool bQueMedeDormiu = false; // the measuring thread slept through it
    qint64 iFilaDoCaminho = 0;   // the longest wait of one thread of the path that handed the end on
  };
  // A thread of the path besides the measuring one: as the last look saw it (none before its first),
  // its waits by interval, the intervals it slept through, and the intervals of the waits it has
  // not handed on yet.
  struct TThreadVista
  {
    TContaDaThread Ultima;
    std::map<std::size_t, qint64> mFila;
    std::set<std::size_t> sDormiu;
    std::vector<std::size_t> lPendentes;
    bool bVista = false;
  };
  struct TDesconto
  {
    qint64 iDaQueMede = 0;
    qint64 iDoCaminho = 0;
  };

  // Each thread of the path alive now (or ended, not reaped), by process and thread.
  std::map<std::pair<qint64, qint64>, TContaDaThread> Contas() const;
  // One look: what the path did since the last one. Under mtxPv.
  void Olha() const;
  // A wait of iFila ns that ended by look iOlhada, placed back from it: each interval takes what
  // fLivre(j) leaves it room for, fColoca(j, ns) keeps it. Under mtxPv.
  template <class FLivre, class FColoca>
  void ColocaParaTras(qint64 iFila, std::size_t iOlhada, FLivre fLivre, FColoca fColoca) const;
  // The waits thread v had not handed on count now. Under mtxPv.
  void Entrega(TThreadVista& v) const;
  // A look now, then the discount so far.
  TDesconto Desconto() const;

  TCaminhoDoFim CaminhoPv;
  qint64 iPvProcesso;
  qint64 iPvThread;
  QElapsedTimer relPv;

  mutable std::mutex mtxPv;
  mutable qint64 iPvUltimaOlhada = 0;
  mutable std::optional<TContaDaThread> PvQueMede;
  std::optional<TContaDaThread> InicioDaQueMedePv;
  mutable std::map<std::pair<qint64, qint64>, TThreadVista> mPvVistas;
  mutable std::vector<TIntervalo> lPvIntervalos;

  std::condition_variable cvPvFim;
  bool bPvFim = false;
  std::thread thPvOlhos;
};

// Waits within iMsLimite for process iProcesso to stand still iMsParado ms on end: at every look
// (every 20 ms) no thread of it on a processor, runnable or in the disk's wait, and their processor
// time grown less than 1 ms since the look before (a timer thread's wake-up). What tells a test
// that a program waits for something outside it (another's lock) which nothing else shows, by its
// own progress, not a quiet machine's clock. False when it had not by then, or it ended.
bool EsperaProcessoParado(qint64 iProcesso, int iMsParado, int iMsLimite);

// Waits within iMs for process iProcesso, a child of this one, to end, without reaping it: what its
// main thread did (TTempoMedido) stays readable until its parent reaps it. False when it had not
// ended by then.
bool AguardaOFimSemColher(qint64 iProcesso, int iMs);
