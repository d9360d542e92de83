#include "network/EsperaApartada.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

// The deadlines of this thread's waits, the outermost first.
thread_local std::vector<QDeadlineTimer> lPrazosDasEsperas;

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

// Runs fLaco, a loop of the calling thread, as a wait until Prazo (TPrazoDaEspera): fEncerra ends
// it iFolga ms past the nearest of Prazo and the deadlines of the waits the thread is in, unless it
// ended before. Which passed, if one did: Prazo when it was the nearest, else Interrompida.
std::optional<TFimEspera> Aguarda(const std::function<void()>& fLaco, const std::function<void()>& fEncerra,
                                  const QDeadlineTimer& Prazo, qint64 iFolga)
{
  const QDeadlineTimer Final = std::min(Prazo, PrazoDasEsperas());
  QTimer tmrPrazo;
  tmrPrazo.setSingleShot(true);
  tmrPrazo.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tmrPrazo, &QTimer::timeout, fEncerra);
  if (!Final.isForever())
    tmrPrazo.start(std::chrono::milliseconds(std::max<qint64>(0, Final.remainingTime() + iFolga)));
  {
    const TPrazoDaEspera Espera(Prazo);
    fLaco();
  }
  if (!Final.hasExpired())
    return std::nullopt;
  return Prazo <= PrazoDasEsperas() ? TFimEspera::Prazo : TFimEspera::Interrompida;
}

// Runs Laco (Eventos) as a wait until Prazo, as Aguarda.
std::optional<TFimEspera> Aguarda(QEventLoop& Laco, const QDeadlineTimer& Prazo, qint64 iFolga,
                                  QEventLoop::ProcessEventsFlags Eventos)
{
  return Aguarda([&] { Laco.exec(Eventos); }, [&] { Laco.quit(); }, Prazo, iFolga);
}

} // namespace

TPrazoDaEspera::TPrazoDaEspera(const QDeadlineTimer& Prazo) { lPrazosDasEsperas.push_back(Prazo); }

TPrazoDaEspera::~TPrazoDaEspera() { lPrazosDasEsperas.pop_back(); }

QDeadlineTimer PrazoDasEsperas()
{
  const auto it = std::min_element(lPrazosDasEsperas.begin(), lPrazosDasEsperas.end());
  return it == lPrazosDasEsperas.end() ? QDeadlineTimer(QDeadlineTimer::Forever) : *it;
}

int TarefasSoltas() { return iTarefasSoltas.load(); }

int FimDoPrograma(int iCodigo)
{
  if (iTarefasSoltas.load() > 0) {
    std::fflush(nullptr);
    _exit(iCodigo);
  }
  return iCodigo;
}

QString TextoEsperaInterrompida()
{
  if (PrazoDasEsperas().hasExpired())
    return QStringLiteral(
        "a espera pela resposta foi interrompida: a espera em que esta começou chegou ao seu limite de tempo");
  const QCoreApplication* pAplicacao = QCoreApplication::instance();
  return pAplicacao && QThread::currentThread() == pAplicacao->thread()
             ? QStringLiteral("a espera pela resposta foi interrompida: o programa está sendo encerrado")
             : QStringLiteral("a espera pela resposta foi interrompida: a tarefa que a fazia está sendo encerrada");
}

TFimEspera EsperaAte(const QDeadlineTimer& Prazo, QEventLoop::ProcessEventsFlags Eventos)
{
  QEventLoop Laco;
  return Aguarda(Laco, Prazo, 0, Eventos).value_or(TFimEspera::Interrompida);
}

TFimEspera EsperaCondicao(const std::function<bool()>& fCondicao, int iIntervalo, const QDeadlineTimer& Prazo,
                          QEventLoop::ProcessEventsFlags Eventos)
{
  QEventLoop Laco;
  bool bHouve = false;
  QTimer tmrOlha;
  tmrOlha.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tmrOlha, &QTimer::timeout, &Laco, [&] {
    // None once a deadline passed: the look due when Prazo passes is the one after the loop.
    if (!bHouve && !PrazoDasEsperas().hasExpired() && fCondicao()) {
      bHouve = true;
      Laco.quit();
    }
  });
  tmrOlha.start(std::max(0, iIntervalo));
  const std::optional<TFimEspera> Vencido = Aguarda(Laco, Prazo, 0, Eventos);
  if (bHouve || (Vencido == TFimEspera::Prazo && fCondicao()))
    return TFimEspera::Terminou;
  return Vencido.value_or(TFimEspera::Interrompida);
}

TFimEspera EsperaNoLaco(const std::function<void()>& fLaco, const std::function<void()>& fEncerra,
                        const QDeadlineTimer& Prazo)
{
  return Aguarda(fLaco, fEncerra, Prazo, 0).value_or(TFimEspera::Terminou);
}

TFimEspera EsperaApartada(TTarefaApartada Tarefa, const QDeadlineTimer& Prazo, QEventLoop::ProcessEventsFlags Eventos)
{
  static std::once_flag Registro;
  std::call_once(Registro, [] { on_exit(&FimDoProcesso, nullptr); });

  if (PrazoDasEsperas().hasExpired())
    return TFimEspera::Interrompida;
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

  const std::optional<TFimEspera> Vencido = Aguarda(Laco, Prazo, Tarefa.iFolga, Eventos);

  std::unique_lock<std::mutex> Guarda(pEstado->Trava);
  if (pEstado->bFeita) {
    Guarda.unlock();
    Linha.join();
    if (pEstado->pExcecao)
      std::rethrow_exception(pEstado->pExcecao);
    return TFimEspera::Terminou;
  }
  pEstado->bAguardada = false;
  pEstado->pLaco = nullptr;
  ++iTarefasSoltas;
  Guarda.unlock();
  Linha.detach();
  if (Tarefa.fInterrompe)
    Tarefa.fInterrompe();
  return Vencido.value_or(TFimEspera::Interrompida);
}
