#pragma once
// SIGTERM (and SIGINT) as a request to end the program, which the program honours: the handler
// only writes the signal's number into a pipe of its own (the async-signal-safe way); the window's
// thread reads it (QSocketNotifier) as its loop runs, in any wait too, ends every wait of that
// thread as Cancelada and every wait begun on it afterwards at once (EncerraEsperas: "o programa
// está sendo encerrado"), and asks the program to stop what it does (fPedido). A library that
// takes these signals for its own end (Firebird's client) must be told to leave them to the
// program (db/SinalFirebird.h).

#include <functional>

// Installs the handlers of SIGTERM and SIGINT, read on the calling thread (the window's): each
// signal that comes then ends the thread's waits and calls fPedido with its number. Once per
// process.
void InstalaEncerramentoPorSinal(std::function<void(int iSinal)> fPedido);

// The first signal that asked the program to end, once read (0: none).
int SinalDeEncerramento();
