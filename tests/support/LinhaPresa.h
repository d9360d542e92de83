#pragma once
// Another workstation's open transaction on a test database, on a thread and connections of its
// own: it runs a write and holds the rows it wrote until Libera, or until a statement of another
// attachment waits on them (a statement whose text holds sEsperado), when it commits so that the
// statement waiting meets the conflict instead of waiting for ever. It holds them iEsperaTeste at
// most: rows still held then are let go, and Libera fails the test. Also: a wait, from outside,
// for a statement of the test's own that waits on rows held.

#include "tests/support/Espera.h"

#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

// Waits until a statement of another attachment of the database sBanco whose text holds sTrecho
// is running (a statement that waits on a row another transaction holds stays so); false when none
// was seen within iEsperaTeste.
bool ComandoEmEspera(const QString& sBanco, const QString& sTrecho);

// Waits for fFeito within iPrazoMs; past it runs fCancela and waits iPrazoMs again. Still not
// done then, it ends the test process with the test's name: what it waits for uses the test's
// objects (a thread inside the database client) and cannot be let go. Answers fFeito's value.
bool EsperaOuCancela(std::future<bool>& fFeito, const std::function<void()>& fCancela, int iPrazoMs = iEsperaTeste);

class TLinhaPresa
{
public:
  // Returns once the write was run; Presa() tells whether it was (a write still waiting on rows
  // another transaction holds after iEsperaTeste is cancelled; one that does not end the cap after
  // that ends the test process, EsperaOuCancela).
  TLinhaPresa(const QString& sBanco, const QString& sComando, const QString& sEsperado);
  ~TLinhaPresa();
  TLinhaPresa(const TLinhaPresa&) = delete;
  TLinhaPresa& operator=(const TLinhaPresa&) = delete;

  bool Presa() const { return bPvPresa; }
  // Whether a statement of another attachment waited on the rows.
  bool Esperada() const { return bPvEsperada; }
  // Commits (when not done yet) and ends the thread; fails the test when the rows were let go
  // at the cap.
  void Libera();

private:
  QString sPvEsperado;
  std::atomic<bool> bPvLiberar = false;
  std::atomic<bool> bPvEsperada = false;
  std::atomic<bool> bPvPrazoEsgotado = false;
  std::atomic<qint64> iPvConexao = 0; // the holder's attachment
  bool bPvPresa = false;
  std::promise<bool> prPvPresa;
  std::thread tPv;
};
