// The window's loop as TRelogioDaJanela measures it: held inside a call through a wait, the loop
// stands still, whether its processor is idle or taken by other threads; running on a processor
// other threads take, its events kept waiting several times as long as they run, it does not.

#include "network/Esperas.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/support/Espera.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <csignal>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Threads of this process, or other processes, that only spend processor time, on the calling
// thread's processor, the calling thread kept there with them while this lives: a loaded machine,
// on the window's loop alone.
class TProcessadorDisputado
{
public:
  enum class TQuem { Threads, Processos };
  // The name of the busy threads (a path may name them).
  static inline const QByteArray baNomeDasOcupadas = "ocupada";

  explicit TProcessadorDisputado(int iOcupadas, TQuem Quem = TQuem::Threads)
  {
    pthread_getaffinity_np(pthread_self(), sizeof(PvAntes), &PvAntes);
    cpu_set_t Um;
    CPU_ZERO(&Um);
    CPU_SET(sched_getcpu(), &Um);
    EXPECT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(Um), &Um), 0);
    for (int i = 0; i < iOcupadas; ++i) {
      if (Quem == TQuem::Processos) {
        // The child keeps the calling thread's processor.
        const pid_t pid = fork();
        if (pid == 0)
          for (;;) {
          }
        if (pid > 0)
          lPvProcessos.push_back(pid);
        continue;
      }
      lPvOcupadas.emplace_back([this] {
        while (!bPvFim.load(std::memory_order_relaxed)) {
        }
      });
      EXPECT_EQ(pthread_setaffinity_np(lPvOcupadas.back().native_handle(), sizeof(Um), &Um), 0);
      pthread_setname_np(lPvOcupadas.back().native_handle(), baNomeDasOcupadas.constData());
    }
  }
  ~TProcessadorDisputado()
  {
    bPvFim = true;
    for (std::thread& Ocupada : lPvOcupadas)
      Ocupada.join();
    for (const pid_t pid : lPvProcessos) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pthread_setaffinity_np(pthread_self(), sizeof(PvAntes), &PvAntes);
  }
  TProcessadorDisputado(const TProcessadorDisputado&) = delete;
  TProcessadorDisputado& operator=(const TProcessadorDisputado&) = delete;

private:
  cpu_set_t PvAntes;
  std::atomic<bool> bPvFim{false};
  std::vector<std::thread> lPvOcupadas;
  std::vector<pid_t> lPvProcessos;
};

// Spends iMs of the calling thread's processor time.
void GastaProcessador(int iMs)
{
  const double dFim = ProcessadorDaThread() + iMs / 1000.0;
  while (ProcessadorDaThread() < dFim) {
  }
}

} // namespace

// Held inside a call through a wait of 1 s, asleep in it (Firebird's client's handshake) or
// spending processor in it, the loop stands still: on its processor alone, and beside three
// threads that take that processor. Time itself is tested: the call holds the loop 1 s.
TEST(RelogioDaJanela, LacoPresoNaEsperaFicaParado)
{
  for (const int iOcupadas : {0, 3}) {
    SCOPED_TRACE(iOcupadas);
    const TProcessadorDisputado Disputa(iOcupadas);
    const TEsperaMedida Dormindo = TRelogioDaJanela::Durante([] { QThread::msleep(1000); });
    EXPECT_FALSE(Dormindo.LacoRodando(1000)) << "asleep";
    const TEsperaMedida Gastando = TRelogioDaJanela::Durante([] { GastaProcessador(1000); });
    EXPECT_FALSE(Gastando.LacoRodando(1000)) << "spending processor";
  }
}

// The loop runs 1.5 s (time itself is tested), one of its events spending 250 ms of processor,
// beside three threads that take the same processor: the machine keeps it from its events far
// longer than that event runs, and it ran.
TEST(RelogioDaJanela, LacoNumaMaquinaOcupadaRoda)
{
  const TProcessadorDisputado Disputa(3);
  const TEsperaMedida Espera = TRelogioDaJanela::Durante([] {
    QEventLoop Laco;
    QTimer::singleShot(0, [] { GastaProcessador(250); });
    QTimer::singleShot(1500, &Laco, &QEventLoop::quit);
    Laco.exec();
  });
  EXPECT_GE(Espera.iMaiorIntervalo, 500) << "the processor was not taken from the loop";
  EXPECT_TRUE(Espera.LacoRodando(1000));
}

// A polling wait (a look every 300 ms for 1.5 s) whose loop an event holds 590 ms: less than half
// the wait, yet longer than one look's interval allows, so it stood still; with no such event it
// ran.
TEST(RelogioDaJanela, EsperaPorConsultasParadaAlemDoIntervalo)
{
  for (const int iParada : {0, 590}) {
    SCOPED_TRACE(iParada);
    const TEsperaMedida Espera = TRelogioDaJanela::Durante([iParada] {
      if (iParada > 0)
        QTimer::singleShot(300, [iParada] { QThread::msleep(iParada); });
      EsperaCondicao([] { return false; }, 300, QDeadlineTimer(1500, Qt::PreciseTimer));
    });
    EXPECT_TRUE(Espera.LacoRodando(Espera.iMs)) << "half the wait";
    EXPECT_EQ(bool(Espera.LacoRodandoACada(300)), iParada == 0) << Espera.LacoRodandoACada(300).message();
  }
}

// The loop's thread kept from running while it waits in the loop for its next event (stopped 700 ms
// by another process: as a loaded machine wakes a thread past its timer without counting that as
// its wait for a processor): nothing of its own held the loop, and it ran. The loop ticks once a
// second in a child process, stopped once it sleeps after its first event. Time itself is tested:
// the stop lasts 700 ms.
TEST(RelogioDaJanela, ParadoNaEsperaDoLacoRodou)
{
  int aPronto[2], aMedida[2];
  ASSERT_EQ(pipe(aPronto), 0);
  ASSERT_EQ(pipe(aMedida), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TRelogioDaJanela Relogio(1000);
    QEventLoop Laco;
    QTimer::singleShot(0, [&] { [[maybe_unused]] const ssize_t n = write(aPronto[1], "p", 1); });
    QTimer::singleShot(2500, &Laco, &QEventLoop::quit);
    Laco.exec();
    Relogio.Para();
    const qint64 aValores[] = {Relogio.MaiorIntervalo(), Relogio.MaiorParada()};
    _exit(write(aMedida[1], aValores, sizeof aValores) == sizeof aValores ? 0 : 1);
  }
  close(aPronto[1]);
  close(aMedida[1]);
  char c = 0;
  EXPECT_EQ(read(aPronto[0], &c, 1), 1);
  const QString sEstado = QStringLiteral("/proc/%1/stat").arg(pid);
  const QDeadlineTimer Teto(iEsperaTeste);
  const auto Dormindo = [&] {
    QFile Estado(sEstado);
    if (!Estado.open(QIODevice::ReadOnly))
      return false;
    const QByteArray baEstado = Estado.readAll();
    return baEstado.mid(baEstado.lastIndexOf(')') + 2, 1) == "S";
  };
  while (!Dormindo() && !Teto.hasExpired())
    QThread::msleep(1);
  kill(pid, SIGSTOP);
  QThread::msleep(700);
  kill(pid, SIGCONT);
  qint64 aValores[2] = {-1, -1};
  EXPECT_EQ(read(aMedida[0], aValores, sizeof aValores), ssize_t(sizeof aValores));
  close(aPronto[0]);
  close(aMedida[0]);
  EXPECT_EQ(EsperaProcessoFilho(pid), 0);
  EXPECT_GE(aValores[0], 700) << "the stop fell outside a time without an event";
  EXPECT_LT(aValores[1], 700 / 2) << "the loop's wait for its next event counted as the loop standing still";
}

// A time measured less what its path waited for a processor: 300 ms of work beside three other
// programs, or three threads of this process, on its processor take about four times as long, and
// that less the calling thread's wait is about the work's own time; an end late of its own (a sleep
// of 1 s past a bound of 1 s) stays whole beside the same threads, whose own wait for the processor
// is no part of its path, so a bound of 1 s passes the work, with room for the sanitizer build on a
// loaded machine, and catches the sleep.
TEST(TempoMedido, EsperaPorProcessadorDescontadaAtrasoProprioNao)
{
  const int iLimite = 1000;
  for (const auto Quem : {TProcessadorDisputado::TQuem::Processos, TProcessadorDisputado::TQuem::Threads}) {
    SCOPED_TRACE(Quem == TProcessadorDisputado::TQuem::Processos ? "beside three other programs"
                                                                  : "beside three threads of this process");
    const TProcessadorDisputado Disputa(3, Quem);
    {
      SCOPED_TRACE("300 ms of work");
      const TTempoMedido Tempo;
      GastaProcessador(300);
      EXPECT_GE(Tempo.Ms(), 600) << "the processor was not taken from the work";
      EXPECT_GE(Tempo.SemFila(), 250);
      EXPECT_LT(Tempo.SemFila(), iLimite);
    }
    {
      SCOPED_TRACE("a sleep of 1 s past the bound");
      const TTempoMedido Tempo;
      QThread::msleep(iLimite + 1000);
      EXPECT_GE(Tempo.SemFila(), iLimite) << "a late end passed the bound (" << Tempo.Ms() << " ms, "
                                          << Tempo.FilaMs() << " of them discounted)";
    }
  }
  {
    SCOPED_TRACE("a sleep of 1 s past the bound on an idle processor");
    const TTempoMedido Tempo;
    QThread::msleep(iLimite + 1000);
    EXPECT_GE(Tempo.SemFila(), iLimite);
  }
}

// The path's other threads count only where the end waited on them in sequence. A thread of the
// path the measuring thread waits for, doing 300 ms of work beside three other programs on its
// processor, takes about four times as long, and that less its wait is about the work's own time.
// A sleep of the measuring thread past a bound of 1 s beside two busy threads the path names and
// six other programs on its processor stays whole: the busy threads wait for the processor nearly
// all the while, never handing the end on, and none of that is the end's.
TEST(TempoMedido, CaminhoDescontadoSoOndeOFimEsperouPorEle)
{
  const int iLimite = 1000;
  const QByteArray baNome = "caminho";
  {
    SCOPED_TRACE("300 ms of work of a thread the end waits for");
    const TProcessadorDisputado Disputa(3, TProcessadorDisputado::TQuem::Processos);
    // The thread is named, and so in the path, before the time begins.
    std::promise<void> Comeca;
    std::thread Trabalho([&, Sinal = Comeca.get_future()] {
      Sinal.wait();
      GastaProcessador(300);
    });
    pthread_setname_np(Trabalho.native_handle(), baNome.constData());
    const TTempoMedido Tempo(TCaminhoDoFim().Threads(baNome));
    Comeca.set_value();
    Trabalho.join();
    EXPECT_GE(Tempo.Ms(), 600) << "the processor was not taken from the work";
    EXPECT_LT(Tempo.SemFila(), iLimite) << Tempo.Conta();
  }
  {
    SCOPED_TRACE("a sleep of 1 s past the bound beside two busy threads of the path");
    const TProcessadorDisputado Ocupadas(2);
    const TProcessadorDisputado Programas(6, TProcessadorDisputado::TQuem::Processos);
    const TTempoMedido Tempo(TCaminhoDoFim().Threads(TProcessadorDisputado::baNomeDasOcupadas));
    QThread::msleep(iLimite + 1000);
    EXPECT_GE(Tempo.SemFila(), iLimite) << "a late end passed the bound: " << Tempo.Conta();
  }
}

// A program's process the measuring thread waits for is read after its end and before it is reaped
// (AguardaOFimSemColher): 300 ms of its work beside three other programs on its processor take
// about four times as long, and that less its main thread's wait is about the work's own time; a
// sleep of its main thread past a bound of 1 s beside two busy threads of its own (which end with
// it, never having handed the end on) stays whole.
TEST(TempoMedido, ProcessoLidoAntesDeColhido)
{
  const int iLimite = 1000;
  for (const bool bDorme : {false, true}) {
    SCOPED_TRACE(bDorme ? "a sleep of 1 s past the bound beside busy threads" : "300 ms of work");
    const TProcessadorDisputado Disputa(3, TProcessadorDisputado::TQuem::Processos);
    int aComeca[2];
    ASSERT_EQ(pipe(aComeca), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char c = 0;
      if (read(aComeca[0], &c, 1) != 1)
        _exit(1);
      if (!bDorme) {
        GastaProcessador(300);
        _exit(0);
      }
      for (int i = 0; i < 2; ++i)
        std::thread([] {
          for (;;) {
          }
        }).detach();
      QThread::msleep(iLimite + 1000);
      _exit(0);
    }
    close(aComeca[0]);
    const TTempoMedido Tempo(TCaminhoDoFim().Processo(pid));
    EXPECT_EQ(write(aComeca[1], "c", 1), 1);
    close(aComeca[1]);
    EXPECT_TRUE(AguardaOFimSemColher(pid, iEsperaTeste));
    const qint64 iMs = Tempo.Ms(), iSemFila = Tempo.SemFila();
    const std::string sConta = Tempo.Conta();
    EXPECT_EQ(EsperaProcessoFilho(pid), 0);
    if (bDorme) {
      EXPECT_GE(iSemFila, iLimite) << "a late end passed the bound: " << sConta;
      continue;
    }
    EXPECT_GE(iMs, 600) << "the processor was not taken from the work";
    EXPECT_LT(iSemFila, iLimite) << sConta;
  }
}
