#pragma once
// How late a thread of the process wakes from a timed sleep while this lives: the machine's
// scheduling delay, measured beside a wait whose end comes from such a wake-up (a library waking
// from its poll to see whether a limit passed), so that a bound on that end holds on a loaded
// machine and still fails by more than the load explains.

#include <atomic>
#include <chrono>
#include <thread>

class TAtrasoAoAcordar
{
public:
  TAtrasoAoAcordar()
      : Linha([this] {
          using namespace std::chrono;
          while (!bPara.load()) {
            const steady_clock::time_point Marcado = steady_clock::now() + milliseconds(20);
            // The wake-up's lateness is what is measured: a sleep on purpose.
            std::this_thread::sleep_until(Marcado);
            const qint64 iMs = duration_cast<milliseconds>(steady_clock::now() - Marcado).count();
            if (iMs > iMaior.load())
              iMaior.store(iMs);
          }
        })
  {}
  ~TAtrasoAoAcordar() { Maior(); }
  TAtrasoAoAcordar(const TAtrasoAoAcordar&) = delete;
  TAtrasoAoAcordar& operator=(const TAtrasoAoAcordar&) = delete;

  // Stops it: the longest delay of a wake-up, in ms.
  qint64 Maior()
  {
    bPara.store(true);
    if (Linha.joinable())
      Linha.join();
    return iMaior.load();
  }

private:
  std::atomic<bool> bPara{false};
  std::atomic<qint64> iMaior{0};
  std::thread Linha;
};
