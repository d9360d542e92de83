#pragma once
// SIGTERM, SIGINT, SIGHUP (a closed terminal or session) and SIGQUIT as a stop: a request to end
// the program, which it honours in order while that order moves, and within a bound whatever its
// threads are in.
//
// - A signal the program's starter set to be ignored (nohup's SIGHUP, a script's background job's
//   SIGINT and SIGQUIT) stays ignored: no handler is installed for it.
// - The handler only notes the first signal and writes its number into pipes (the async-signal-
//   safe way).
// - The window's thread reads it (QSocketNotifier) as its loop runs, in any wait too, ends every
//   wait of that thread as Cancelada and every wait begun on it afterwards at once (EncerraEsperas:
//   "o programa está sendo encerrado"), and asks the program to stop what it does (fPedido): the
//   orderly end.
// - A thread of the stop's own reads it too, whatever the window's thread is in, and watches the
//   thread that does the orderly end (the one that installed the stop) as the kernel tells
//   (network/AvancoDaThread.h): while it runs, or waits for a processor or the disk, the end moves
//   and is let finish, however slow the machine or the link to a server (where the kernel does
//   not tell, no /proc, it counts as still once the window's thread read the signal). From iMsAteCortar after
//   the signal on, every iMsEntreCortes, until the window's thread read the signal, and then each
//   time its orderly end stood still iMsAteCortar, the stop runs what the libraries registered to
//   cut a call that blocks (AoCortarNoEncerramento, TCorteDoFim::Comando: Firebird's client cancels
//   the running operation of every attachment): the work gets back to a place that reads the
//   signal, and the orderly end's own statements are cut only when they keep it still (a program
//   without that loop, which has no orderly end to wait for, cuts at once and every
//   iMsEntreCortesSemLaco).
//   Once it stood still iMsSemAvanco, the libraries close the connections whose calls still block
//   (TCorteDoFim::Conexao: a server that no longer answers), each time it stands still so after it
//   moved; when it stands still iMsSemAvanco more with nothing moved, or at iMsLimiteDoFim after
//   the signal whatever moves, the stop's thread ends the process itself with 128 plus the signal's
//   number, telling so on the standard error output first and then where the program writes its
//   messages (AoEncerrarDeImediato).
// - Signals that come together are one stop: any within iMsMesmaParada of the first, and SIGHUP
//   at any time (a closed terminal delivers it twice, a session's end beside SIGTERM). A SIGTERM,
//   SIGINT or SIGQUIT that comes later is the stop asked for again: the process ends at once.
// A library that takes these signals for its own end (Firebird's client) must be told to leave
// them to the program (db/SinalFirebird.h).

#include <functional>
#include <string>

inline constexpr int iMsAteCortar = 1000;
inline constexpr int iMsEntreCortes = 500;
inline constexpr int iMsEntreCortesSemLaco = 100;
inline constexpr int iMsSemAvanco = 2000;
inline constexpr int iMsLimiteDoFim = 60000;
inline constexpr int iMsMesmaParada = 1000;

// Installs the handlers of the four signals (but those ignored) and the stop's thread. With
// fPedido, each stop is read on the calling thread (the window's) too: it ends the thread's waits
// and calls fPedido with the first signal's number, once. Without it (a command-line program, with
// no loop to read it), what blocks is cut at once. Once per process, on the thread that does the
// program's end.
void InstalaEncerramentoPorSinal(std::function<void(int iSinal)> fPedido = {});

// Whether iSinal was ignored when the program started (and so stays).
bool SinalIgnoradoNoInicio(int iSinal);

// Reads now, on the window's thread, a signal its loop has not read yet (fPedido runs then): a
// program's end calls it, so that a stop that came while no loop of that thread ran is told as
// any other.
void LeSinalNaJanela();

// The first signal that asked the program to end, once the window's thread read it (0: none).
int SinalDeEncerramento();
// The first signal that asked the program to end, as soon as it came, whatever the other threads
// are in (0: none). Any thread.
int SinalRecebido();

// What a cut does to the calls that block: cancels the running operation (the orderly end goes on
// past it), or closes the connection whose call still blocks after the end stood still.
enum class TCorteDoFim { Comando, Conexao };

// fCorta runs at every cut (see above), on a thread the stop's thread watches but does not wait
// for, while the thread that began the call it cuts is anywhere.
void AoCortarNoEncerramento(std::function<void(TCorteDoFim)> fCorta);

// fAviso runs as the stop's thread ends the process (the end stood still, its limit, a stop asked
// again), after the notice went to the standard error output: iSinal is the first signal, sAviso
// the notice. The program writes it where its run writes its messages. It must wait on nothing:
// the other threads may be anywhere, holding any lock; the process waits for it while it moves,
// never past the stop's limit. The first one given serves the process; any thread.
void AoEncerrarDeImediato(std::function<void(int iSinal, const std::string& sAviso)> fAviso);

// The code a program stopped by a signal ends with (128 plus its number), or iCodigo.
int CodigoDoFim(int iCodigo);
