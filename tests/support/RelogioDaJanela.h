#pragma once
// A timer ticking on the calling thread's loop, for the tests of a wait that must keep that loop
// running (the window painting meanwhile): how many of its events were handled and the longest
// time without one, from its start to Para; Durante measures a call so.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

// What a call took (ms), and the window's loop meanwhile.
struct TEsperaMedida
{
  qint64 iMs = 0;
  qint64 iMaiorIntervalo = 0; // the longest time without an event of the loop
  int iEventos = 0;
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
    tmrPv.start(iIntervalo);
  }

  // Stops it: the time since the last event counts as a gap too.
  void Para()
  {
    if (!tmrPv.isActive())
      return;
    tmrPv.stop();
    iPvMaior = std::max(iPvMaior, relPv.elapsed() - iPvUltimo);
  }

  int Eventos() const { return iPvEventos; }
  qint64 MaiorIntervalo() const { return iPvMaior; }

  template <class F>
  static TEsperaMedida Durante(F&& fChamada)
  {
    TRelogioDaJanela Janela;
    QElapsedTimer Relogio;
    Relogio.start();
    std::forward<F>(fChamada)();
    const qint64 iMs = Relogio.elapsed();
    Janela.Para();
    return {iMs, Janela.MaiorIntervalo(), Janela.Eventos()};
  }

private:
  void Marca()
  {
    const qint64 iAgora = relPv.elapsed();
    iPvMaior = std::max(iPvMaior, iAgora - iPvUltimo);
    iPvUltimo = iAgora;
    ++iPvEventos;
  }

  QTimer tmrPv;
  QElapsedTimer relPv;
  qint64 iPvUltimo = 0;
  qint64 iPvMaior = 0;
  int iPvEventos = 0;
};
