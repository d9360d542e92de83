#pragma once
// Tasks set apart (EsperaApartada) that run until the test lets them go, the cap at the latest.

#include "network/EsperaApartada.h"
#include "tests/support/Espera.h"
#include "tests/support/TarefasSoltas.h"

#include <chrono>
#include <future>

class TTarefasPresas
{
public:
  TTarefaApartada Tarefa() const
  {
    return {[f = fSolta] { f.wait_for(std::chrono::milliseconds(iEsperaTeste)); }, {}, {}};
  }
  // Lets them go, and waits (within the cap) for those left running to end: false when one did not.
  bool Solta()
  {
    pSolta.set_value();
    return AguardaTarefasSoltas();
  }

private:
  std::promise<void> pSolta;
  std::shared_future<void> fSolta = pSolta.get_future().share();
};
