#pragma once
// SIGTERM, SIGINT, SIGHUP (a closed terminal or session) and SIGQUIT as a stop: a request to end
// the program, which it honours within a bound whatever its threads are in.
//
// - The handler only writes the signal's number into pipes (the async-signal-safe way).
// - The window's thread reads it (QSocketNotifier) as its loop runs, in any wait too, ends every
//   wait of that thread as Cancelada and every wait begun on it afterwards at once (EncerraEsperas:
//   "o programa está sendo encerrado"), and asks the program to stop what it does (fPedido): the
//   orderly end.
// - A thread of the stop's own reads it too, whatever the window's thread is in: past
//   iMsAteCortar it runs what the libraries registered to cut a call that blocks
//   (AoCortarNoEncerramento: Firebird's client cancels the running operation of every attachment),
//   and again every iMsEntreCortes, for a call begun after the last (a program without that loop,
//   which has no orderly end to wait for, cuts at once and every iMsEntreCortesSemLaco); past
//   iMsAteForcar it ends the process itself with 128 plus the signal's number, its standard streams
//   flushed, saying so on the standard error output and where the program writes its messages
//   (AoEncerrarDeImediato). A second signal ends it so at once.
// A library that takes these signals for its own end (Firebird's client) must be told to leave
// them to the program (db/SinalFirebird.h).

#include <functional>
#include <string>

// What the orderly end has before the libraries' blocking calls are cut, and before the process
// ends without it.
inline constexpr int iMsAteCortar = 1000;
inline constexpr int iMsEntreCortes = 500;
inline constexpr int iMsEntreCortesSemLaco = 100;
inline constexpr int iMsAteForcar = 2500;

// Installs the handlers of the four signals and the stop's thread. With fPedido, each signal is
// read on the calling thread (the window's) too: it ends the thread's waits and calls fPedido with
// the signal's number. Without it (a command-line program, with no loop to read it), what blocks
// is cut at once. Once per process.
void InstalaEncerramentoPorSinal(std::function<void(int iSinal)> fPedido = {});

// Reads now, on the window's thread, a signal its loop has not read yet (fPedido runs then): a
// program's end calls it, so that a stop that came while no loop of that thread ran is told as
// any other.
void LeSinalNaJanela();

// The first signal that asked the program to end, once the window's thread read it (0: none).
int SinalDeEncerramento();
// The first signal that asked the program to end, once the stop's thread read it, a moment after
// it came, whatever the other threads are in (0: none). Any thread.
int SinalRecebido();

// fCorta runs at every cut (see above), on a thread the stop's thread does not wait for, while the
// thread that began the call it cuts is anywhere.
void AoCortarNoEncerramento(std::function<void()> fCorta);

// fAviso runs as the stop's thread ends the process (at its limit, or at a second signal), before
// the notice goes to the standard error output: iSinal is the first signal, sAviso the notice. The
// program writes it where its run writes its messages. It must wait on nothing: the other threads
// may be anywhere, holding any lock (the process ends a moment later whatever fAviso is in). The
// first one given serves the process; any thread.
void AoEncerrarDeImediato(std::function<void(int iSinal, const std::string& sAviso)> fAviso);
