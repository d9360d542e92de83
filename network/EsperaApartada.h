#pragma once
// The waits of a thread on an outside party, and a call that blocks inside a library without
// returning to its caller's loop (libcurl 7.88's last answers of an SMTP sending, Firebird's
// client's handshake), run where that loop can wait for it.
//
// - Every wait of a thread runs through one routine: the network's transfers, EsperaApartada,
//   EsperaAte (a pause) and EsperaCondicao (a polling loop) through Aguarda, EsperaNoLaco (a modal
//   window's loop) through the same without presenting it.
// - A wait of the calling thread has a deadline (TPrazoDaEspera): whatever an event of that wait
//   begins on the same thread may not outlast it (PrazoDasEsperas), as the wait cannot end before
//   it. Every wait of a thread ends by the nearest deadline of the waits it is in, and tells so
//   (Interrompida, TextoEsperaInterrompida); a task set apart runs under that deadline on its own
//   thread.
// - The user's clicks and keys during a wait are dropped, never acted on after it (the loop runs
//   them: QEventLoop::ExcludeUserInputEvents, which would only defer them, is not passed on). On a
//   thread where the program presents its waits (ApresentacaoEsperas.h: its window's thread), a
//   wait drops them for the windows that stood when it began (a window its own events open, a
//   modal window's loop run as a wait, still works), the pointer says the program is busy and,
//   after a moment, a window says what it waits for (TDescricaoEspera) with a Cancelar.
// - Cancelar (CancelaEsperas) ends every wait of the thread, the nested ones too, as Cancelada, and
//   so does every wait begun on the thread before its event loop runs again outside them (the
//   second try of a caller that tries twice); the program's end by SIGTERM (EncerraEsperas) ends
//   them and every wait begun afterwards. Nothing a cancelled wait was waiting for is taken: the
//   caller tells the user's stop.
// - A pause is one wait, until its own end. A polling loop is one wait too, until the loop's own
//   limit, however often it looks: what its events begin keeps the loop's deadline, not a look's.
// - EsperaApartada runs a task on a thread of its own while the calling thread's event loop runs
//   (the window painting), until the task ends, the wait's deadline passes, it is cancelled or the
//   thread's loops are told to leave. A task the caller stopped waiting for goes on alone and
//   undoes what it made when its call returns: it owns whatever it uses.
// - An exception an event raises during a wait reaches the wait's caller, the wait's deadline gone
//   from the thread's and a task set apart left to go on alone, as at its deadline.
// - The process's end does not wait for a task left running: while one is, the process ends at
//   once, its standard streams flushed, instead of running the libraries' own ends (Firebird's
//   client's would wait for that task's handshake, up to its own 180 s, and then end on memory
//   already freed): at exit, and in a program's main at FimDoPrograma, before its application
//   object goes (a task ending then calls back into it: Qt's translators, for its failure's text).

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>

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

// The one wait of a thread, behind every other but a modal window's loop: runs Laco (Eventos, the
// user's input never deferred) as a wait until Prazo (TPrazoDaEspera) that keeps the thread busy.
// fEncerra(Fim) ends it iFolga ms past the nearest of Prazo and the deadlines of the waits the
// thread is in (Fim: Prazo when Prazo was the nearest, else Interrompida), or when the thread's
// waits are cancelled (Cancelada); begun while they are, Laco does not run and fEncerra(Cancelada)
// ends at once what it was to wait for. Which of those ended it (a deadline also when Laco ended
// of itself once it passed); none when Laco ended of itself before.
std::optional<TFimEspera> Aguarda(QEventLoop& Laco, QEventLoop::ProcessEventsFlags Eventos,
                                  const std::function<void(TFimEspera)>& fEncerra, const QDeadlineTimer& Prazo,
                                  qint64 iFolga);

// The calling thread waits until Prazo, its loop running (Eventos): Prazo when it passed, else
// Interrompida or Cancelada.
TFimEspera EsperaAte(const QDeadlineTimer& Prazo, QEventLoop::ProcessEventsFlags Eventos = QEventLoop::AllEvents);

// The calling thread looks whether fCondicao holds (it raises nothing) at once and, while it does
// not, waits until Prazo (one wait: TPrazoDaEspera), its loop running (Eventos), looking again
// every iIntervalo ms and a last time when Prazo passes: Terminou when it held, Prazo when Prazo
// passed first, else Interrompida or Cancelada; it looks no more once cut, nor at all when begun
// once a wait it is in was cut.
TFimEspera EsperaCondicao(const std::function<bool()>& fCondicao, int iIntervalo, const QDeadlineTimer& Prazo,
                          QEventLoop::ProcessEventsFlags Eventos = QEventLoop::AllEvents);

// Runs fLaco, a loop of the calling thread that ends of itself (a modal window's exec, the user
// working in it), as a wait until Prazo: once the nearest of Prazo and the deadlines of the waits
// it is in passes, or the thread's waits are cancelled, fEncerra ends it. Terminou when it ended of
// itself first, Prazo when Prazo passed, else Interrompida or Cancelada.
TFimEspera EsperaNoLaco(const std::function<void()>& fLaco, const std::function<void()>& fEncerra,
                        const QDeadlineTimer& Prazo);

struct TTarefaApartada
{
  // Runs on the task's thread. What it raises is raised again to the caller who waited for it.
  std::function<void()> fExecuta;
  // Then, still on the task's thread, told whether the caller still waits for it: true, it hands
  // over what fExecuta made (the caller goes on once it returns); false, it undoes it. The
  // caller's end of the wait does not happen while it runs.
  std::function<void(bool bAguardada)> fConclui;
  // On the calling thread, when it stops waiting before the task ended: asks the task to end soon.
  std::function<void()> fInterrompe;
  // A task that keeps the deadline it runs under (PrazoDasEsperas on its thread) ends at most this
  // many ms past it, and tells how: the caller waits for it that much longer. 0: a task that does
  // not keep it.
  qint64 iFolga = 0;
};

// Runs the task on a thread of its own, under Prazo and the deadlines of the waits the calling
// thread is in; the calling thread's loop runs (Eventos) meanwhile, until the task ends, until the
// nearest of those deadlines passes (a wait of the thread until Prazo: TPrazoDaEspera), until it is
// cancelled, or until the loop is told to leave. Begun once a wait it is in reached its deadline or
// was cancelled, it starts nothing.
TFimEspera EsperaApartada(TTarefaApartada Tarefa, const QDeadlineTimer& Prazo,
                          QEventLoop::ProcessEventsFlags Eventos = QEventLoop::AllEvents);

// The tasks still running that their callers left.
int TarefasSoltas();

// A program's end, once its windows and modules are gone and before its application object goes:
// with a task left running, the process ends here with iCodigo; else iCodigo, for main to return.
int FimDoPrograma(int iCodigo);
