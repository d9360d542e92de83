#pragma once
// Each kind of wait of a thread, run for iMs with nothing ending it sooner (a condition that never
// holds, a task held until the test lets it go, a server that never answers): how it ended.

#include "network/EsperaApartada.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/TarefasPresas.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <functional>
#include <vector>

struct TTipoEspera
{
  const char* sNome;
  std::function<TFimEspera(int iMs)> fEspera;
};

inline std::vector<TTipoEspera> TiposDeEspera(const TTarefasPresas& Presas)
{
  return {
      {"pause", [](int iMs) { return EsperaAte(QDeadlineTimer(iMs, Qt::PreciseTimer)); }},
      {"polling loop",
       [](int iMs) { return EsperaCondicao([] { return false; }, 50, QDeadlineTimer(iMs, Qt::PreciseTimer)); }},
      {"task set apart",
       [&Presas](int iMs) { return EsperaApartada(Presas.Tarefa(), QDeadlineTimer(iMs, Qt::PreciseTimer)); }},
      {"transfer",
       [](int iMs) {
         TRespostaRede Resposta;
         switch (ChamadaSemResposta(iMs, Resposta)) {
         case TFimTransferencia::Prazo: return TFimEspera::Prazo;
         case TFimTransferencia::Interrompida: return TFimEspera::Interrompida;
         case TFimTransferencia::Cancelada: return TFimEspera::Cancelada;
         default: return TFimEspera::Terminou;
         }
       }},
  };
}

// Runs f for each kind, its name traced, with tasks of its own (Presas), which are let go after
// it: one still running within the cap fails the test.
inline void ParaCadaTipoDeEspera(const std::function<void(const TTipoEspera&, TTarefasPresas& Presas)>& f)
{
  for (size_t i = 0;; ++i) {
    TTarefasPresas Presas;
    const std::vector<TTipoEspera> lTipos = TiposDeEspera(Presas);
    if (i >= lTipos.size())
      return;
    SCOPED_TRACE(lTipos[i].sNome);
    f(lTipos[i], Presas);
    EXPECT_TRUE(Presas.Solta()) << "a task left running did not end";
  }
}
