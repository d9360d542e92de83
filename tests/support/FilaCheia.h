#pragma once
// A listener on 127.0.0.1 whose queue of connections is full (its backlog 0, one connection made
// and never accepted), for the tests of a server that does not take a connection: a new
// connection is never made, its handshake dropped, as with a host that drops it on the way.

#include <QtGlobal>

class TFilaCheia
{
public:
  TFilaCheia();
  ~TFilaCheia();
  TFilaCheia(const TFilaCheia&) = delete;
  TFilaCheia& operator=(const TFilaCheia&) = delete;

  quint16 Porta() const { return iPvPorta; }

  // Takes the connection waiting in its queue, and closes it: the next one is made (and never
  // answered) at its next try of the handshake. False when none was waiting.
  bool Esvazia();

private:
  void Fecha();

  int iPvOuvinte = -1;
  int iPvNaFila = -1;
  quint16 iPvPorta = 0;
};
