#pragma once
// Firebird's client and the program's stop (network/EncerramentoPorSinal.h).
//
// The client takes SIGTERM and SIGINT once it is first used (at the first attachment): it shuts its
// engine down (every connection of the process, "connection shutdown") from a thread of its own
// and leaves the process running, its default end gone, and takes them even where the program's
// starter left them ignored. The program's stop tells the client to leave them to the program,
// which stops its work and closes its connections itself, and gives back to the system a signal
// the starter left ignored (it stays ignored). A statement that keeps a thread from that end (one
// waiting for a row another workstation holds, one on a server that fell silent) is cut at the
// stop's cut: the client cancels the running operation of every attachment the program opened
// (AnexoAberto), as another thread may (fb_cancel_raise). The statement then fails ("operation was
// cancelled") and its transaction is left for the caller to roll back, or for the engine, as after
// any cut connection: nothing is committed half-way. An attachment running nothing is not touched:
// the engine answers "nothing to cancel" and keeps nothing pending for its next statement (a cut
// that reaches it just after its statement ended cancels nothing; one that finds the next
// statement already sent cancels that one, as the stop means to). When the end stands still (the
// server no longer answers, a commit the engine does not cut), the client closes its side of every
// attachment still busy (fb_cancel_abort): its call fails at once ("Error reading data from the
// connection"), the engine rolls back what it held, and the end goes on.

#include <functional>

class QSqlDatabase;

// The program's stop (InstalaEncerramentoPorSinal, with fPedido for a program with a window's loop),
// with Firebird's client leaving the signals to it: what every program of the project installs
// first, on the thread that does its end.
void InstalaEncerramentoDoPrograma(std::function<void(int iSinal)> fPedido = {});

// The attachment of db, just opened, is cut at a stop, until AnexoFechado, called before it closes.
// Any Qt connection: only Firebird's are kept. Any thread.
void AnexoAberto(const QSqlDatabase& db);
void AnexoFechado(const QSqlDatabase& db);

// While it lives, the stop cuts no statement of db's attachment (fb_cancel_disable): what the end
// itself runs there (the user's row let go) is not cut half-way by a stop's cut meant for the work
// before it. Such a statement must not wait on another's lock.
class TSemCorteNoFim
{
public:
  explicit TSemCorteNoFim(const QSqlDatabase& db);
  ~TSemCorteNoFim();
  TSemCorteNoFim(const TSemCorteNoFim&) = delete;
  TSemCorteNoFim& operator=(const TSemCorteNoFim&) = delete;

private:
  unsigned int hPvAnexo;
};
