#pragma once
// A timer ticking on the calling thread's loop (the window's), for the tests of a wait that must
// keep that loop running (the window painting meanwhile): how many of its events were handled and
// the longest time without one, from its start to Para; Durante measures a call so. A loop held
// inside a call stands still through that call's wait; a loaded machine, however long it keeps the
// thread from a processor, leaves it running. So each time without an event counts, as the loop's
// own standing still, only what its thread did outside the loop's own wait for events (from the
// dispatcher's aboutToBlock to the next event it delivers, a late wake-up included): its work,
// and where it left the processor of its own there (a call that sleeps) that time less what it
// waited for a processor (the kernel's counts: its processor time, its voluntary switches and its
// schedstat); a stretch it never left the processor of its own is its work alone, whatever else
// the machine kept it from. TEsperaMedida::LacoRodando bounds what is left by the wait's own
// length, LacoRodandoACada (a polling wait: the loop runs between its looks) by the interval of its
// looks.

#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#include <sys/resource.h>
#include <time.h>

// What a call took (ms), and the window's loop meanwhile.
struct TEsperaMedida
{
  qint64 iMs = 0;
  qint64 iSemFila = 0;        // iMs less what its path waited for a processor (TTempoMedido)
  qint64 iMaiorIntervalo = 0; // the longest time without an event of the loop
  qint64 iMaiorParada = 0;    // the longest such time the loop stood still of its own (see above)
  int iEventos = 0;

  // The loop kept running through a wait that lasts iEspera ms: held inside that wait, it would
  // stand still the whole of it; it stood still of its own less than half.
  ::testing::AssertionResult LacoRodando(qint64 iEspera) const
  {
    if (2 * iMaiorParada < iEspera)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window's loop stood still " << iMaiorParada
                                         << " ms of its own, half the wait of " << iEspera
                                         << " ms or more (the longest time without an event " << iMaiorIntervalo
                                         << " ms; " << iEventos << " events in " << iMs << " ms)";
  }

  // The loop kept running through a polling wait that looks every iIntervalo ms: it stood still of
  // its own no longer than one interval and a look (iMargemDaConsulta ms).
  static constexpr qint64 iMargemDaConsulta = 100;
  ::testing::AssertionResult LacoRodandoACada(qint64 iIntervalo) const
  {
    if (iMaiorParada <= iIntervalo + iMargemDaConsulta)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window's loop stood still " << iMaiorParada
                                         << " ms of its own, more than a look every " << iIntervalo
                                         << " ms allows (the longest time without an event " << iMaiorIntervalo
                                         << " ms; " << iEventos << " events in " << iMs << " ms)";
  }
};

class TRelogioDaJanela
{
public:
  // A tick every iIntervalo ms.
  explicit TRelogioDaJanela(int iIntervalo = 50)
  {
    tmrPv.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tmrPv, &QTimer::timeout, [this] { Marca(); });
    // The loop's own wait begins as its dispatcher is about to block, and ends with the first
    // event it delivers after that.
    if (QAbstractEventDispatcher* pDespachante = QAbstractEventDispatcher::instance())
      cnPvBloqueio = QObject::connect(pDespachante, &QAbstractEventDispatcher::aboutToBlock, [this] { Bloqueia(); });
    if (QCoreApplication* pAplicacao = QCoreApplication::instance())
      pAplicacao->installEventFilter(&FiltroPv);
    relPv.start();
    InicioPv = Leitura();
    tmrPv.start(iIntervalo);
  }
  ~TRelogioDaJanela() { Para(); }
  TRelogioDaJanela(const TRelogioDaJanela&) = delete;
  TRelogioDaJanela& operator=(const TRelogioDaJanela&) = delete;

  // Stops it: the time since the last event counts as a gap too.
  void Para()
  {
    if (!tmrPv.isActive())
      return;
    tmrPv.stop();
    QObject::disconnect(cnPvBloqueio);
    if (QCoreApplication* pAplicacao = QCoreApplication::instance())
      pAplicacao->removeEventFilter(&FiltroPv);
    Intervalo();
  }

  int Eventos() const { return iPvEventos; }
  qint64 MaiorIntervalo() const { return iPvMaior / 1000000; }
  qint64 MaiorParada() const { return iPvMaiorParada / 1000000; }

  // The call's end goes through the calling thread and Caminho's threads (TTempoMedido). The loop
  // is watched over the call alone: the time's own start and reading are none of its standing still.
  template <class F>
  static TEsperaMedida Durante(F&& fChamada, TCaminhoDoFim Caminho = {})
  {
    const TTempoMedido Tempo(std::move(Caminho));
    TRelogioDaJanela Janela;
    std::forward<F>(fChamada)();
    Janela.Para();
    const qint64 iMs = Tempo.Ms(), iSemFila = Tempo.SemFila();
    return {iMs, iSemFila, Janela.MaiorIntervalo(), Janela.MaiorParada(), Janela.Eventos()};
  }

private:
  // What the thread had done by a moment (ns since the start; ns of processor time and of waiting
  // for one; times it left the processor of its own).
  struct TLeitura
  {
    qint64 iAgora = 0;
    qint64 iTrabalho = 0;
    qint64 iFila = 0;
    qint64 iSaidas = 0;
  };
  TLeitura Leitura() const
  {
    TLeitura l;
    l.iAgora = relPv.nsecsElapsed();
    timespec Processador{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Processador);
    l.iTrabalho = qint64(Processador.tv_sec) * 1000000000 + Processador.tv_nsec;
    // 0 where the kernel does not tell it: every sleep then counts whole.
    const std::optional<TContaDaThread> Conta = ContaDaThread(QStringLiteral("/proc/thread-self"));
    l.iFila = Conta ? Conta->iFila : 0;
    rusage Uso{};
    l.iSaidas = getrusage(RUSAGE_THREAD, &Uso) == 0 ? Uso.ru_nvcsw : 0;
    return l;
  }

  // The events the loop delivers on this thread: the first after its dispatcher blocked ends the
  // loop's wait.
  class TFiltro : public QObject
  {
  public:
    explicit TFiltro(TRelogioDaJanela& Relogio) : Relogio(Relogio) {}
    bool eventFilter(QObject*, QEvent*) override
    {
      if (QThread::currentThread() == thread())
        Relogio.Acorda();
      return false;
    }

  private:
    TRelogioDaJanela& Relogio;
  };

  // The stretch since InicioPv, outside the loop's wait, ends now: what of it the loop stood still.
  void FechaTrecho(const TLeitura& Agora)
  {
    iPvParadaNoIntervalo +=
        Agora.iSaidas == InicioPv.iSaidas
            ? Agora.iTrabalho - InicioPv.iTrabalho
            : std::max<qint64>(0, Agora.iAgora - InicioPv.iAgora - (Agora.iFila - InicioPv.iFila));
  }
  void Bloqueia()
  {
    if (bPvNaEspera)
      return;
    FechaTrecho(Leitura());
    bPvNaEspera = true;
  }
  void Acorda()
  {
    if (!bPvNaEspera)
      return;
    bPvNaEspera = false;
    InicioPv = Leitura();
  }

  void Marca()
  {
    Intervalo();
    ++iPvEventos;
  }

  // The gap since the last event (or the start) ends now.
  void Intervalo()
  {
    Acorda();
    const TLeitura Agora = Leitura();
    FechaTrecho(Agora);
    iPvMaior = std::max(iPvMaior, Agora.iAgora - iPvUltimo);
    iPvMaiorParada = std::max(iPvMaiorParada, iPvParadaNoIntervalo);
    iPvUltimo = Agora.iAgora;
    iPvParadaNoIntervalo = 0;
    InicioPv = Agora;
  }

  QTimer tmrPv;
  QElapsedTimer relPv;
  TFiltro FiltroPv{*this};
  QMetaObject::Connection cnPvBloqueio;
  bool bPvNaEspera = false;
  // Where the stretch outside the loop's wait began; the last event's time and what the loop stood
  // still since it; the longest gaps, in ns.
  TLeitura InicioPv;
  qint64 iPvUltimo = 0;
  qint64 iPvParadaNoIntervalo = 0;
  qint64 iPvMaior = 0;
  qint64 iPvMaiorParada = 0;
  int iPvEventos = 0;
};
