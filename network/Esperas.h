#pragma once
// The waits of a thread on an outside party.
//
// - Every wait of a thread runs through one routine: the network's transfers, EsperaApartada
//   (EsperaApartada.h), EsperaAte (a pause) and EsperaCondicao (a polling loop) through Aguarda,
//   EsperaNoLaco (a modal window's loop) through the same without presenting it.
// - A wait of the calling thread has a deadline (TPrazoDaEspera): whatever an event of that wait
//   begins on the same thread may not outlast it (PrazoDasEsperas), as the wait cannot end before
//   it. Every wait of a thread ends by the nearest deadline of the waits it is in, and tells so
//   (Interrompida, TextoEsperaInterrompida); a task set apart runs under that deadline on its own
//   thread.
// - The user's clicks and keys during a wait are dropped, never acted on after it (the loop runs
//   every event: QEventLoop::ExcludeUserInputEvents would only defer them). On a thread where the
//   program presents its waits (ApresentacaoEsperas.h: its window's thread), a wait drops them for
//   the windows that stood when it began (a window its own events open, a modal window's loop run
//   as a wait, still works), the pointer says the program is busy and, after a moment, a window
//   says what it waits for (TDescricaoEspera) with a Cancelar.
// - Cancelar (CancelaEsperas) ends every wait of the thread, the nested ones too, as Cancelada, and
//   so does every wait begun on the thread before its event loop runs again outside them (the
//   second try of a caller that tries twice); the program's end by a signal (EncerraEsperas) ends
//   them and every wait begun afterwards. Nothing a cancelled wait was waiting for is taken: the
//   caller tells the user's stop.
// - A pause is one wait, until its own end. A polling loop is one wait too, until the loop's own
//   limit, however often it looks: what its events begin keeps the loop's deadline, not a look's.
// - An exception an event raises during a wait reaches the wait's caller, the wait's deadline gone
//   from the thread's, as at its deadline. Unwound through the wait's loop, it would leave Qt's
//   state broken (a modal window's exec leaves its dialog pointing at the loop that went, which
//   crashes when the dialog closes; a repeating timer whose slot raised never fires again): the
//   program's net for the exceptions of events (updater/AplicacaoQt.h) catches it where the event
//   was delivered and hands it over (EntregaExcecaoAEspera), the wait ending as at its deadline and
//   raising it once its loop returned.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// The calling thread waits, until Prazo at the latest, while this lives.
class TPrazoDaEspera
{
public:
  explicit TPrazoDaEspera(const QDeadlineTimer& Prazo);
  ~TPrazoDaEspera();
  TPrazoDaEspera(const TPrazoDaEspera&) = delete;
  TPrazoDaEspera& operator=(const TPrazoDaEspera&) = delete;
};

// The nearest deadline of the waits the calling thread is in (Forever when none).
QDeadlineTimer PrazoDasEsperas();

// What the waits its caller begins on the calling thread while this lives wait for, in the user's
// words: the wait's window says "Aguardando " and it ("a abertura do banco de dados"). The
// innermost one counts; a wait begun by an event of another is not described by the other's.
// bImediata: that window shows as the wait begins (no window of the program stands to show the
// user the program is busy: the federated sign-in).
class TDescricaoEspera
{
public:
  explicit TDescricaoEspera(const QString& sDescricao, bool bImediata = false);
  ~TDescricaoEspera();
  TDescricaoEspera(const TDescricaoEspera&) = delete;
  TDescricaoEspera& operator=(const TDescricaoEspera&) = delete;

  // The innermost of the calling thread (none: nullptr).
  static const TDescricaoEspera* Atual();
  const QString& Texto() const { return sPvDescricao; }
  bool Imediata() const { return bPvImediata; }

private:
  const TDescricaoEspera* pPvAnterior;
  QString sPvDescricao;
  bool bPvImediata;
};

// What ended a wait cut short (Interrompida or Cancelada), in the user's words, told on the thread
// that waited, within that wait or after it, before the thread's loop runs again: the wait was
// cancelled by the user, the program is being ended, a wait it began in reached its deadline, or
// the thread's loops were told to leave. sPeloQue says what was waited for ("pela resposta").
QString TextoEsperaInterrompida(const QString& sPeloQue = QStringLiteral("pela resposta"));

enum class TFimEspera {
  Terminou,     // the task ended, and fConclui ran for the caller
  Prazo,        // its own deadline passed first
  Interrompida, // a wait it began in reached its deadline first, or the thread's loops were told to leave
  Cancelada,    // the user cancelled it (CancelaEsperas), or the program is being ended (EncerraEsperas)
};
// (In the last three, the task was asked to end, and goes on alone.)

// Ends every wait of the calling thread as Cancelada, the user's own stop (the wait's window calls
// it), and every wait begun on the thread before its event loop runs again outside them.
void CancelaEsperas();
// The program is being ended: every wait of the calling thread ends as Cancelada, and every wait
// begun on it from now on at once.
void EncerraEsperas();

// The one wait of a thread, behind every other but a modal window's loop: runs Laco (every event,
// the user's input never deferred) as a wait until Prazo (TPrazoDaEspera) that keeps the thread busy.
// fEncerra(Fim) ends it iFolga ms past the nearest of Prazo and the deadlines of the waits the
// thread is in (Fim: Prazo when Prazo was the nearest, else Interrompida), or when the thread's
// waits are cancelled (Cancelada); begun while they are, Laco does not run and fEncerra(Cancelada)
// ends at once what it was to wait for. Which of those ended it (a deadline also when Laco ended
// of itself once it passed); none when Laco ended of itself before.
std::optional<TFimEspera> Aguarda(QEventLoop& Laco, const std::function<void(TFimEspera)>& fEncerra,
                                  const QDeadlineTimer& Prazo, qint64 iFolga);

// The calling thread waits until Prazo, its loop running: Prazo when it passed, else
// Interrompida or Cancelada.
TFimEspera EsperaAte(const QDeadlineTimer& Prazo);

// The calling thread looks whether fCondicao holds (it raises nothing) at once and, while it does
// not, waits until Prazo (one wait: TPrazoDaEspera), its loop running, looking again
// every iIntervalo ms and a last time when Prazo passes: Terminou when it held, Prazo when Prazo
// passed first, else Interrompida or Cancelada; it looks no more once cut, nor at all when begun
// once a wait it is in was cut.
TFimEspera EsperaCondicao(const std::function<bool()>& fCondicao, int iIntervalo, const QDeadlineTimer& Prazo);

// Runs fLaco, a loop of the calling thread that ends of itself (a modal window's exec, the user
// working in it), as a wait until Prazo: once the nearest of Prazo and the deadlines of the waits
// it is in passes, or the thread's waits are cancelled, fEncerra ends it. Terminou when it ended of
// itself first, Prazo when Prazo passed, else Interrompida or Cancelada.
TFimEspera EsperaNoLaco(const std::function<void()>& fLaco, const std::function<void()>& fEncerra,
                        const QDeadlineTimer& Prazo);

// An exception an event raised, caught where the event was delivered: the innermost wait of the
// calling thread that runs a loop (Aguarda, EsperaNoLaco, the waits behind them) ends as at its
// deadline and raises it to its caller once its loop returned. False outside every such wait, or
// when that wait already raises an earlier one.
bool EntregaExcecaoAEspera(std::exception_ptr pExcecao);

// What a wait begun now on the calling thread ends by at once, starting nothing: Cancelada while
// the thread's waits are cancelled, Interrompida once a wait it is in reached its deadline.
std::optional<TFimEspera> EsperaJaCortada();
