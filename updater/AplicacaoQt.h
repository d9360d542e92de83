#pragma once
// The program's Qt application, with the net for the exceptions of its windows' events: an
// exception an event's handler lets out is caught where the event is delivered, never unwound
// through Qt's code (a modal window's exec so left points its dialog at a loop that went, and the
// program crashes when the dialog closes), and the event is left unaccepted: what the handler was
// deciding is not done (a close whose handler raised leaves the window open).
//
// - During a wait of the thread (network/Esperas.h) it reaches the wait's caller: the wait ends as
//   at its deadline and raises it once its loop returned.
// - Outside every wait, on the window's thread, the user is told through the dialog service, and
//   the program goes on: in the program's words (a database error's as every database error reads,
//   db/OutraEstacao.h); a standard library's error, whose words are its own (English), after words
//   of the program's, as their detail. An unattended run's service writes it in its log, failing
//   the run. The same text is not shown again over itself while it is on screen (a paint that
//   raises would stack its messages for ever).
// - On another thread, outside its waits, it is raised again: no window can tell it there.

#include <QApplication>
#include <QStringList>

#include <exception>

class TAplicacaoQt : public QApplication
{
public:
  TAplicacaoQt(int& argc, char** argv);

  bool notify(QObject* pReceptor, QEvent* pEvento) override;

private:
  // What the net does with the exception an event let out (pExcecao, not null).
  void TrataExcecao(std::exception_ptr pExcecao);

  // The texts on screen now, each told once however often its event raises it meanwhile.
  QStringList lPvMostradas;
};
