#pragma once
// A call that blocks inside a library without returning to its caller's loop (libcurl 7.88's last
// answers of an SMTP sending, Firebird's client's handshake, a name's lookup), run on a thread of
// its own as a wait of the calling thread (Esperas.h), and the process's end while such a task
// its caller left still runs.
//
// - EsperaApartada runs a task on a thread of its own while the calling thread's event loop runs
//   (the window painting), until the task ends, the wait's deadline passes, it is cancelled or the
//   thread's loops are told to leave. A task the caller stopped waiting for goes on alone and
//   undoes what it made when its call returns: it owns whatever it uses. An exception an event
//   raises during the wait leaves it to go on alone, as at its deadline.
// - The process's end does not wait for a task left running: while one is, the process ends at
//   once, its standard streams flushed, instead of running the libraries' own ends (Firebird's
//   client's would wait for that task's handshake, up to its own 180 s, and then end on memory
//   already freed): at exit, and in a program's main at FimDoPrograma, before its application
//   object goes (a task ending then calls back into it: Qt's translators, for its failure's text).

#include "network/Esperas.h"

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
// thread is in; the calling thread's loop runs meanwhile, until the task ends, until the
// nearest of those deadlines passes (a wait of the thread until Prazo: TPrazoDaEspera), until it is
// cancelled, or until the loop is told to leave. Begun once a wait it is in reached its deadline or
// was cancelled, it starts nothing.
TFimEspera EsperaApartada(TTarefaApartada Tarefa, const QDeadlineTimer& Prazo);

// The tasks still running that their callers left.
int TarefasSoltas();

// A program's end, once its windows and modules are gone and before its application object goes:
// with a task left running, the process ends here with iCodigo; else iCodigo, for main to return.
int FimDoPrograma(int iCodigo);
