#pragma once
// Another workstation's open transaction on a test database, on a thread and connections of its
// own: it runs a write and holds the rows it wrote until Libera, or until a statement of another
// attachment waits on them (a statement whose text holds sEsperado), when it commits so that the
// statement waiting meets the conflict instead of waiting for ever. Also: a wait, from outside,
// for a statement of the test's own that waits on rows held.

#include <QString>

#include <atomic>
#include <future>
#include <thread>

// Waits until a statement of another attachment of the database sBanco whose text holds sTrecho
// is running (a statement that waits on a row another transaction holds stays so); false when none
// was seen within iEsperaTeste.
bool ComandoEmEspera(const QString& sBanco, const QString& sTrecho);

class TLinhaPresa
{
public:
  // Returns once the write was run; Presa() tells whether it was.
  TLinhaPresa(const QString& sBanco, const QString& sComando, const QString& sEsperado);
  ~TLinhaPresa();
  TLinhaPresa(const TLinhaPresa&) = delete;
  TLinhaPresa& operator=(const TLinhaPresa&) = delete;

  bool Presa() const { return bPvPresa; }
  // Whether a statement of another attachment waited on the rows.
  bool Esperada() const { return bPvEsperada; }
  // Commits (when not done yet) and ends the thread.
  void Libera();

private:
  std::atomic<bool> bPvLiberar = false;
  std::atomic<bool> bPvEsperada = false;
  bool bPvPresa = false;
  std::promise<bool> prPvPresa;
  std::thread tPv;
};
