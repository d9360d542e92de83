#pragma once
// A timer ticking on the calling thread's loop, for the tests of a wait that must keep that loop
// running (the window painting meanwhile): how many of its events were handled and the longest
// time without one, from its start to Para.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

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
