#include "network/Esperas.h"

#include "network/ApresentacaoEsperas.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A wait of the thread: its deadline and, for a loop of the thread, how it is ended from outside
// and what ended it so.
struct TQuadroEspera
{
  QDeadlineTimer Prazo;
  const std::function<void(TFimEspera)>* pEncerra = nullptr;
  std::optional<TFimEspera> Fim;
  // An exception an event raised during it (EntregaExcecaoAEspera), raised to its caller.
  std::exception_ptr pExcecao;
};

// The waits of this thread, the outermost first.
thread_local std::vector<TQuadroEspera> lEsperas;

// While it lasts, every wait of the thread ends as Cancelada: the user's stop until the thread's
// loop runs again outside the waits it ended, the program's end for good.
enum class TCancelamento { Usuario, Encerramento };
thread_local std::optional<TCancelamento> Cancelamento;
thread_local QMetaObject::Connection LigacaoAcordou, LigacaoBloqueia;

thread_local TApresentacaoEsperas* pApresentacao = nullptr;
thread_local const TDescricaoEspera* pDescricao = nullptr;

// The frame of a wait on the thread's stack while it lives.
class TNaPilha
{
public:
  TNaPilha(const QDeadlineTimer& Prazo, const std::function<void(TFimEspera)>* pEncerra) : iPvIndice(lEsperas.size())
  {
    lEsperas.push_back({Prazo, pEncerra, std::nullopt, nullptr});
  }
  ~TNaPilha() { lEsperas.pop_back(); }
  TNaPilha(const TNaPilha&) = delete;
  TNaPilha& operator=(const TNaPilha&) = delete;

  TQuadroEspera& Quadro() const { return lEsperas[iPvIndice]; }

private:
  size_t iPvIndice;
};

// The thread's loop runs outside every wait: the user's stop is over.
void CancelamentoCumprido()
{
  if (!lEsperas.empty())
    return;
  if (Cancelamento == TCancelamento::Usuario)
    Cancelamento.reset();
  QObject::disconnect(LigacaoAcordou);
  QObject::disconnect(LigacaoBloqueia);
}

// Ends the waits of the thread as Cancelada, the innermost first.
void Cancela(TCancelamento Motivo)
{
  if (Cancelamento != TCancelamento::Encerramento)
    Cancelamento = Motivo;
  if (Motivo == TCancelamento::Usuario && !LigacaoAcordou)
    if (QAbstractEventDispatcher* pDespachante = QAbstractEventDispatcher::instance()) {
      // Each turn of a loop of the thread (processEvents) tells one of them.
      LigacaoAcordou = QObject::connect(pDespachante, &QAbstractEventDispatcher::awake, &CancelamentoCumprido);
      LigacaoBloqueia = QObject::connect(pDespachante, &QAbstractEventDispatcher::aboutToBlock, &CancelamentoCumprido);
    }
  for (size_t i = lEsperas.size(); i-- > 0;) {
    // An end may change the stack (a window hidden runs its events): looked at again each time.
    if (i >= lEsperas.size() || !lEsperas[i].pEncerra || lEsperas[i].Fim)
      continue;
    lEsperas[i].Fim = TFimEspera::Cancelada;
    const std::function<void(TFimEspera)>& fEncerra = *lEsperas[i].pEncerra;
    fEncerra(TFimEspera::Cancelada);
  }
}

// The one wait: fLaco, a loop of the calling thread, run as a wait until Prazo; fEncerra ends it
// iFolga ms past the nearest of Prazo and the deadlines of the waits the thread is in, or when the
// thread's waits are cancelled. A busy one is presented as such.
std::optional<TFimEspera> AguardaLaco(const std::function<void()>& fLaco,
                                      const std::function<void(TFimEspera)>& fEncerra, const QDeadlineTimer& Prazo,
                                      qint64 iFolga, bool bOcupada)
{
  if (Cancelamento) {
    fEncerra(TFimEspera::Cancelada);
    return TFimEspera::Cancelada;
  }
  const QDeadlineTimer Externo = PrazoDasEsperas();
  const QDeadlineTimer Final = std::min(Prazo, Externo);
  const TFimEspera FimNoPrazo = Prazo <= Externo ? TFimEspera::Prazo : TFimEspera::Interrompida;
  const TNaPilha Pilha(Prazo, &fEncerra);
  std::unique_ptr<TVistaEspera> pVista;
  if (bOcupada && pApresentacao)
    pVista = pApresentacao->Mostra(pDescricao ? pDescricao->Texto() : QString(), pDescricao && pDescricao->Imediata());
  // What its events begin is none of its caller's: undescribed, unless they say.
  struct TSemDescricao
  {
    const TDescricaoEspera* pAntes = std::exchange(pDescricao, nullptr);
    ~TSemDescricao() { pDescricao = pAntes; }
  } SemDescricao;
  QTimer tmrPrazo;
  tmrPrazo.setSingleShot(true);
  tmrPrazo.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tmrPrazo, &QTimer::timeout, [&] {
    if (Pilha.Quadro().Fim)
      return;
    Pilha.Quadro().Fim = FimNoPrazo;
    fEncerra(FimNoPrazo);
  });
  if (!Final.isForever())
    tmrPrazo.start(std::chrono::milliseconds(std::max<qint64>(0, Final.remainingTime() + iFolga)));
  fLaco();
  if (Pilha.Quadro().pExcecao)
    std::rethrow_exception(Pilha.Quadro().pExcecao);
  if (const std::optional<TFimEspera> Fim = Pilha.Quadro().Fim)
    return Fim;
  return Final.hasExpired() ? std::optional(FimNoPrazo) : std::nullopt;
}

// Aguarda for a loop that the wait's end leaves.
std::optional<TFimEspera> AguardaSaindo(QEventLoop& Laco, const QDeadlineTimer& Prazo, qint64 iFolga)
{
  const std::function<void(TFimEspera)> fSai = [&Laco](TFimEspera) { Laco.quit(); };
  return Aguarda(Laco, fSai, Prazo, iFolga);
}

} // namespace

TPrazoDaEspera::TPrazoDaEspera(const QDeadlineTimer& Prazo) { lEsperas.push_back({Prazo, nullptr, std::nullopt, nullptr}); }

TPrazoDaEspera::~TPrazoDaEspera() { lEsperas.pop_back(); }

QDeadlineTimer PrazoDasEsperas()
{
  QDeadlineTimer Proximo(QDeadlineTimer::Forever);
  for (const TQuadroEspera& q : lEsperas)
    Proximo = std::min(Proximo, q.Prazo);
  return Proximo;
}

TDescricaoEspera::TDescricaoEspera(const QString& sDescricao, bool bImediata)
    : pPvAnterior(pDescricao), sPvDescricao(sDescricao), bPvImediata(bImediata)
{
  pDescricao = this;
}

TDescricaoEspera::~TDescricaoEspera() { pDescricao = pPvAnterior; }

const TDescricaoEspera* TDescricaoEspera::Atual() { return pDescricao; }

TApresentacaoEsperas* InstalaApresentacaoEsperas(TApresentacaoEsperas* pNova)
{
  return std::exchange(pApresentacao, pNova);
}

void CancelaEsperas() { Cancela(TCancelamento::Usuario); }

void EncerraEsperas() { Cancela(TCancelamento::Encerramento); }

QString TextoEsperaInterrompida(const QString& sPeloQue)
{
  const QString sEspera = QStringLiteral("a espera ") + sPeloQue;
  if (Cancelamento == TCancelamento::Usuario)
    return sEspera + QStringLiteral(" foi cancelada pelo usuário");
  if (Cancelamento == TCancelamento::Encerramento)
    return sEspera + QStringLiteral(" foi interrompida: o programa está sendo encerrado");
  if (PrazoDasEsperas().hasExpired())
    return sEspera + QStringLiteral(" foi interrompida: a espera em que esta começou chegou ao seu limite de tempo");
  const QCoreApplication* pAplicacao = QCoreApplication::instance();
  return sEspera + (pAplicacao && QThread::currentThread() == pAplicacao->thread()
                        ? QStringLiteral(" foi interrompida: o programa está sendo encerrado")
                        : QStringLiteral(" foi interrompida: a tarefa que a fazia está sendo encerrada"));
}

std::optional<TFimEspera> Aguarda(QEventLoop& Laco, const std::function<void(TFimEspera)>& fEncerra,
                                  const QDeadlineTimer& Prazo, qint64 iFolga)
{
  // Every event, the user's input too: dropped by the presentation, never deferred to after the wait.
  return AguardaLaco([&] { Laco.exec(); }, fEncerra, Prazo, iFolga, true);
}

TFimEspera EsperaAte(const QDeadlineTimer& Prazo)
{
  QEventLoop Laco;
  return AguardaSaindo(Laco, Prazo, 0).value_or(TFimEspera::Interrompida);
}

TFimEspera EsperaCondicao(const std::function<bool()>& fCondicao, int iIntervalo, const QDeadlineTimer& Prazo)
{
  if (const std::optional<TFimEspera> Cortada = EsperaJaCortada())
    return *Cortada;
  if (fCondicao())
    return TFimEspera::Terminou;
  // The look at once was the one due when Prazo passes.
  if (Prazo.hasExpired())
    return TFimEspera::Prazo;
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
  const std::optional<TFimEspera> Vencido = AguardaSaindo(Laco, Prazo, 0);
  if (bHouve || (Vencido == TFimEspera::Prazo && fCondicao()))
    return TFimEspera::Terminou;
  return Vencido.value_or(TFimEspera::Interrompida);
}

TFimEspera EsperaNoLaco(const std::function<void()>& fLaco, const std::function<void()>& fEncerra,
                        const QDeadlineTimer& Prazo)
{
  const std::function<void(TFimEspera)> fTermina = [&](TFimEspera) { fEncerra(); };
  return AguardaLaco(fLaco, fTermina, Prazo, 0, false).value_or(TFimEspera::Terminou);
}

bool EntregaExcecaoAEspera(std::exception_ptr pExcecao)
{
  for (size_t i = lEsperas.size(); i-- > 0;) {
    if (!lEsperas[i].pEncerra)
      continue;
    if (lEsperas[i].pExcecao)
      return false;
    lEsperas[i].pExcecao = std::move(pExcecao);
    // Ended already (a deadline, a cancel), its loop is leaving.
    if (!lEsperas[i].Fim) {
      lEsperas[i].Fim = TFimEspera::Interrompida;
      const std::function<void(TFimEspera)>& fEncerra = *lEsperas[i].pEncerra;
      fEncerra(TFimEspera::Interrompida);
    }
    return true;
  }
  return false;
}

std::optional<TFimEspera> EsperaJaCortada()
{
  if (Cancelamento)
    return TFimEspera::Cancelada;
  if (PrazoDasEsperas().hasExpired())
    return TFimEspera::Interrompida;
  return std::nullopt;
}
