#include "network/EsperaApartada.h"

#include <QEventLoop>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

namespace {

// Tasks running that nobody waits for any longer.
std::atomic<int> iTarefasSoltas{0};

// At the process's end (exit, or main's return), before the libraries' own ends: with a task
// still running, the process ends here, with the status it was given.
void FimDoProcesso(int iStatus, void*) { FimDoPrograma(iStatus); }

// What the task and its caller share: the caller's end of the wait and the task's end each take
// the lock, so the task knows whether anyone takes what it made, and reaches the caller's loop
// only while that loop exists.
struct TEstado
{
  std::mutex Trava;
  bool bAguardada = true;
  bool bFeita = false;
  QEventLoop* pLaco = nullptr;
  std::exception_ptr pExcecao;
};

} // namespace

int TarefasSoltas() { return iTarefasSoltas.load(); }

int FimDoPrograma(int iCodigo)
{
  if (iTarefasSoltas.load() > 0) {
    std::fflush(nullptr);
    _exit(iCodigo);
  }
  return iCodigo;
}

TFimEspera EsperaApartada(TTarefaApartada Tarefa, const QDeadlineTimer& Prazo)
{
  static std::once_flag Registro;
  std::call_once(Registro, [] { on_exit(&FimDoProcesso, nullptr); });

  if (const std::optional<TFimEspera> Cortada = EsperaJaCortada())
    return *Cortada;
  QEventLoop Laco;
  const auto pEstado = std::make_shared<TEstado>();
  pEstado->pLaco = &Laco;
  std::thread Linha([pEstado, Sob = std::min(Prazo, PrazoDasEsperas()), fExecuta = std::move(Tarefa.fExecuta),
                     fConclui = std::move(Tarefa.fConclui)] {
    std::exception_ptr pExcecao;
    try {
      const TPrazoDaEspera Espera(Sob);
      fExecuta();
    } catch (...) {
      pExcecao = std::current_exception();
    }
    const std::lock_guard<std::mutex> Guarda(pEstado->Trava);
    if (fConclui)
      fConclui(pEstado->bAguardada);
    if (!pEstado->bAguardada) {
      --iTarefasSoltas;
      return;
    }
    pEstado->bFeita = true;
    pEstado->pExcecao = pExcecao;
    QMetaObject::invokeMethod(pEstado->pLaco, &QEventLoop::quit, Qt::QueuedConnection);
  });

  // The wait's end, however it came (an exception of an event too): the task that ended is joined,
  // one still running is left to go on alone, asked to end. Whether it ended.
  const auto Termina = [&] {
    std::unique_lock<std::mutex> Guarda(pEstado->Trava);
    if (pEstado->bFeita) {
      Guarda.unlock();
      Linha.join();
      return true;
    }
    pEstado->bAguardada = false;
    pEstado->pLaco = nullptr;
    ++iTarefasSoltas;
    Guarda.unlock();
    Linha.detach();
    if (Tarefa.fInterrompe)
      Tarefa.fInterrompe();
    return false;
  };
  const std::function<void(TFimEspera)> fSai = [&Laco](TFimEspera) { Laco.quit(); };
  std::optional<TFimEspera> Vencido;
  try {
    Vencido = Aguarda(Laco, fSai, Prazo, Tarefa.iFolga);
  } catch (...) {
    Termina();
    throw;
  }
  if (!Termina())
    return Vencido.value_or(TFimEspera::Interrompida);
  if (pEstado->pExcecao)
    std::rethrow_exception(pEstado->pExcecao);
  return TFimEspera::Terminou;
}
