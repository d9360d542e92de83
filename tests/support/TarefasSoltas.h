#pragma once
// The end of the tasks a test's calls left running in the process (EsperaApartada), awaited
// within the cap.

#include "network/EsperaApartada.h"
#include "tests/support/Espera.h"

#include <QDeadlineTimer>
#include <QThread>

// Waits (within the cap) for every task its caller left running to end: false when one did not.
inline bool AguardaTarefasSoltas()
{
  const QDeadlineTimer Prazo(iEsperaTeste);
  while (TarefasSoltas() > 0 && !Prazo.hasExpired())
    QThread::msleep(10); // polls for other threads' end, within the cap
  return TarefasSoltas() == 0;
}
