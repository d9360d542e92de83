#pragma once
// The waits of a thread on an outside party, and a call that blocks inside a library without
// returning to its caller's loop (libcurl 7.88's last answers of an SMTP sending, Firebird's
// client's handshake), run where that loop can wait for it.
//
// - A wait of the calling thread has a deadline (TPrazoDaEspera): whatever an event of that wait
//   begins on the same thread may not outlast it (PrazoDasEsperas), as the wait cannot end before
//   it. Every wait of a thread ends by the nearest deadline of the waits it is in, and tells so
//   (Interrompida, TextoEsperaInterrompida): the network's transfers, EsperaApartada, EsperaAte (a
//   pause), EsperaCondicao (a polling loop) and EsperaNoLaco (a modal window's loop); a task set
//   apart runs under that deadline on its own thread.
// - A pause is one wait, until its own end. A polling loop is one wait too, until the loop's own
//   limit, however often it looks: what its events begin keeps the loop's deadline, not a look's.
// - EsperaApartada runs a task on a thread of its own while the calling thread's event loop runs
//   (the window painting), until the task ends, the wait's deadline passes or the thread's loops
//   are told to leave. A task the caller stopped waiting for goes on alone and undoes what it made
//   when its call returns: it owns whatever it uses.
// - The process's end does not wait for a task left running: while one is, the process ends at
//   once, its standard streams flushed, instead of running the libraries' own ends (Firebird's
//   client's would wait for that task's handshake, up to its own 180 s, and then end on memory
//   already freed): at exit, and in a program's main at FimDoPrograma, before its application
//   object goes (a task ending then calls back into it: Qt's translators, for its failure's text).

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>

#include <functional>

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

// What ended a wait cut short (Interrompida), in the user's words, told on the thread that waited,
// within or after that wait: a wait it began in reached its deadline, or the thread's loops were
// told to leave.
QString TextoEsperaInterrompida();

enum class TFimEspera {
  Terminou,     // the task ended, and fConclui ran for the caller
  Prazo,        // its own deadline passed first
  Interrompida, // a wait it began in reached its deadline first, or the thread's loops were told to leave
};
// (In both of the last, the task was asked to end, and goes on alone.)

// The calling thread waits until Prazo, its loop running (Eventos): Prazo when it passed, else
// Interrompida.
TFimEspera EsperaAte(const QDeadlineTimer& Prazo, QEventLoop::ProcessEventsFlags Eventos);

// The calling thread waits until Prazo (one wait: TPrazoDaEspera), its loop running (Eventos),
// looking whether fCondicao holds (it raises nothing) every iIntervalo ms, the first time
// iIntervalo ms after it begins and the last when Prazo passes: Terminou when it held, Prazo when
// Prazo passed first, else Interrompida; it looks no more once cut. A caller that looks at once
// does so before.
TFimEspera EsperaCondicao(const std::function<bool()>& fCondicao, int iIntervalo, const QDeadlineTimer& Prazo,
                          QEventLoop::ProcessEventsFlags Eventos);

// Runs fLaco, a loop of the calling thread that ends of itself (a modal window's exec), as a wait
// until Prazo: once the nearest of Prazo and the deadlines of the waits it is in passes, fEncerra
// ends it. Terminou when it ended of itself first, Prazo when Prazo passed, else Interrompida.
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
// nearest of those deadlines passes (a wait of the thread until Prazo: TPrazoDaEspera), or until
// the loop is told to leave. Begun once a wait it is in reached its deadline, it starts nothing.
TFimEspera EsperaApartada(TTarefaApartada Tarefa, const QDeadlineTimer& Prazo, QEventLoop::ProcessEventsFlags Eventos);

// The tasks still running that their callers left.
int TarefasSoltas();

// A program's end, once its windows and modules are gone and before its application object goes:
// with a task left running, the process ends here with iCodigo; else iCodigo, for main to return.
int FimDoPrograma(int iCodigo);
