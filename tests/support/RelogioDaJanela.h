#pragma once
// A timer ticking on the calling thread's loop, for the tests of a wait that must keep that loop
// running (the window painting meanwhile): how many of its events were handled and the longest
// time without one, from its start to Para; Durante measures a call so. A loop held inside a call
// stands still through that call's wait; a loaded machine, however long it keeps the thread from
// a processor, leaves it running: each time without an event counts without the time the thread
// waited for a processor in it (the kernel's count, /proc/thread-self/schedstat), and
// TEsperaMedida::LacoRodando bounds what is left by the wait's own length, LacoRodandoACada (a
// polling wait: the loop runs between its looks) by the interval of its looks.

#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

// What a call took (ms), and the window's loop meanwhile.
struct TEsperaMedida
{
  qint64 iMs = 0;
  qint64 iSemFila = 0;        // iMs less what its path waited for a processor (TTempoMedido)
  qint64 iMaiorIntervalo = 0; // the longest time without an event of the loop
  qint64 iMaiorParada = 0;    // the longest such time without the time its thread waited for a processor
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
    relPv.start();
    iPvFilaUltimo = TempoNaFila();
    tmrPv.start(iIntervalo);
  }

  // Stops it: the time since the last event counts as a gap too.
  void Para()
  {
    if (!tmrPv.isActive())
      return;
    tmrPv.stop();
    Intervalo();
  }

  int Eventos() const { return iPvEventos; }
  qint64 MaiorIntervalo() const { return iPvMaior / 1000000; }
  qint64 MaiorParada() const { return iPvMaiorParada / 1000000; }

  // The call's end goes through the calling thread and Caminho's threads (TTempoMedido).
  template <class F>
  static TEsperaMedida Durante(F&& fChamada, TCaminhoDoFim Caminho = {})
  {
    TRelogioDaJanela Janela;
    const TTempoMedido Tempo(std::move(Caminho));
    std::forward<F>(fChamada)();
    const qint64 iMs = Tempo.Ms(), iSemFila = Tempo.SemFila();
    Janela.Para();
    return {iMs, iSemFila, Janela.MaiorIntervalo(), Janela.MaiorParada(), Janela.Eventos()};
  }

private:
  // The time (ns) the calling thread has waited for a processor so far; 0 where the kernel does
  // not tell it, every gap then counting whole.
  static qint64 TempoNaFila()
  {
    const std::optional<TContaDaThread> Conta = ContaDaThread(QStringLiteral("/proc/thread-self"));
    return Conta ? Conta->iFila : 0;
  }

  void Marca()
  {
    Intervalo();
    ++iPvEventos;
  }

  // The gap since the last event (or the start) ends now.
  void Intervalo()
  {
    const qint64 iAgora = relPv.nsecsElapsed(), iFila = TempoNaFila();
    iPvMaior = std::max(iPvMaior, iAgora - iPvUltimo);
    iPvMaiorParada = std::max(iPvMaiorParada, iAgora - iPvUltimo - (iFila - iPvFilaUltimo));
    iPvUltimo = iAgora;
    iPvFilaUltimo = iFila;
  }

  QTimer tmrPv;
  QElapsedTimer relPv;
  // The last event's time and the time the thread had waited for a processor by then, and the
  // longest gaps, in ns.
  qint64 iPvUltimo = 0;
  qint64 iPvFilaUltimo = 0;
  qint64 iPvMaior = 0;
  qint64 iPvMaiorParada = 0;
  int iPvEventos = 0;
};
