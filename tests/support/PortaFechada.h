#pragma once
// A port of 127.0.0.1 where nobody listens, for the tests of a server that cannot be reached. A
// socket bound to it, never listening, holds it while the object lives: a connection to it is
// refused, and no server started beside the test (another copy of the suite, another suite) is
// given it, as one may be given a port looked up and let go.

#include <QtGlobal>

class TPortaFechada
{
public:
  TPortaFechada();
  ~TPortaFechada();
  TPortaFechada(const TPortaFechada&) = delete;
  TPortaFechada& operator=(const TPortaFechada&) = delete;

  quint16 Porta() const { return iPvPorta; }

private:
  int iPvDescritor = -1;
  quint16 iPvPorta = 0;
};
