/*
 * A repeating timer measures memory through one replaceable function and calls another only above
 * the limit.
 */
#include "db/MonitorMemoria.h"

#include "app/Processo.h"

#include <QTimer>

TMonitorMemoria::TMonitorMemoria(QObject* pOwner)
    : QObject(pOwner), tmrMemoria(new QTimer(this)), MemoriaKB(&MemoriaProcessoKB), Libera(&LiberaMemoria)
{
  tmrMemoria->setObjectName(QStringLiteral("tmrMemoria"));
  tmrMemoria->setInterval(IntervaloMs);
  connect(tmrMemoria, &QTimer::timeout, this, [this] { tmrMemoriaTimer(); });
  tmrMemoria->start();
}

void TMonitorMemoria::tmrMemoriaTimer()
{
  // Restarting after the work makes the next interval count from its end.
  tmrMemoria->stop();
  if (MemoriaKB() > LimiteKB)
    Libera();
  tmrMemoria->start();
}
