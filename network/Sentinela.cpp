#include "network/Sentinela.h"

#include <QDeadlineTimer>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr qint64 iNunca = std::numeric_limits<qint64>::max();

qint64 Instante() { return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs(); }

struct TVigias
{
  std::mutex Trava;
  std::condition_variable Acorda;
  std::vector<std::pair<TVigiado*, qint64>> lVigiados; // and when each is looked at next
  qint64 iAcordaEm = iNunca; // when the thread wakes by itself next
  bool bIniciada = false;
};

// Made once and never destroyed: the thread, which never ends, may use it while the process exits.
TVigias& Vigias()
{
  static TVigias* const pEstado = new TVigias;
  return *pEstado;
}

[[noreturn]] void Corre()
{
  TVigias& e = Vigias();
  std::unique_lock<std::mutex> Guarda(e.Trava);
  for (;;) {
    const qint64 iAgora = Instante();
    e.iAcordaEm = iNunca;
    for (auto& [pVigiado, iQuando] : e.lVigiados) {
      if (iQuando <= iAgora) {
        const qint64 iProxima = pVigiado->Olha(iAgora);
        iQuando = iProxima < 0 ? iNunca : iProxima;
      }
      e.iAcordaEm = std::min(e.iAcordaEm, iQuando);
    }
    // The clock is read again on waking: a wait that returns early looks at nothing yet.
    if (e.iAcordaEm == iNunca)
      e.Acorda.wait(Guarda);
    else
      e.Acorda.wait_for(Guarda, std::chrono::nanoseconds(e.iAcordaEm - iAgora));
  }
}

} // namespace

std::mutex& Sentinela::Trava() { return Vigias().Trava; }

void Sentinela::Vigia(TVigiado& Vigiado, qint64 iQuando)
{
  TVigias& e = Vigias();
  // Without a thread or the memory to list it, nothing is looked at here: what asked keeps looking
  // by itself, as late as its own waits allow.
  try {
    if (!e.bIniciada) {
      std::thread Linha(&Corre);
      // Named before the transfer that starts it goes on, so that the system's counts of it can be
      // found (its time waiting for a processor) and it is told apart from the threads a call makes.
      pthread_setname_np(Linha.native_handle(), "sentinela");
      Linha.detach();
      e.bIniciada = true;
    }
    const auto it =
        std::find_if(e.lVigiados.begin(), e.lVigiados.end(), [&](const auto& v) { return v.first == &Vigiado; });
    if (it == e.lVigiados.end())
      e.lVigiados.emplace_back(&Vigiado, iQuando);
    else
      it->second = std::min(it->second, iQuando);
  } catch (const std::exception&) {
    return;
  }
  if (iQuando < e.iAcordaEm) {
    e.iAcordaEm = iQuando;
    e.Acorda.notify_one();
  }
}

void Sentinela::Solta(TVigiado& Vigiado)
{
  auto& l = Vigias().lVigiados;
  l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& v) { return v.first == &Vigiado; }), l.end());
}
