#pragma once
// How a program with windows presents the waits of its window's thread (Esperas.h): the
// network library links no widget, so the program hands it its presentation at start-up (tests
// install it too). A thread with none (a program without windows, a thread of its own) waits
// without it: its user's input, if any, is neither dropped nor deferred.

#include <QString>

#include <memory>

// What a wait shows while it lives; it goes when the wait ends, however it ends.
class TVistaEspera
{
public:
  virtual ~TVistaEspera() = default;
};

class TApresentacaoEsperas
{
public:
  virtual ~TApresentacaoEsperas() = default;
  // A wait that keeps the thread busy begins: from now until the object returned goes, the user's
  // input to the windows that stand now is dropped and the pointer says the program is busy;
  // after a moment (at once when bImediata) a window says what it waits for (sDescricao, in the
  // user's words; empty when the caller gave none), with a Cancelar (Esc too) that calls
  // CancelaEsperas.
  virtual std::unique_ptr<TVistaEspera> Mostra(const QString& sDescricao, bool bImediata) = 0;
};

// The waits of the calling thread are presented by pApresentacao (nullptr: none) from now on; the
// one before is returned.
TApresentacaoEsperas* InstalaApresentacaoEsperas(TApresentacaoEsperas* pApresentacao);
