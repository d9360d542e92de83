#pragma once
// A thread of the process that looks at what others watch at the times they ask, also while the
// thread that asked is held inside a library that does not return to it (libcurl waits for SMTP's
// last answers inside one call, asking whether to go on only once a second): a look runs here,
// on time however loaded that thread, and may wake that wait itself (a connection shut down makes
// the library's poll on it return).

#include <QtGlobal>

#include <mutex>

class TVigiado
{
public:
  // Runs on the sentinel's thread at the time asked or later, never earlier; iAgora on the
  // monotonic clock of the deadlines (QDeadlineTimer), in ns: when to look next, or a negative
  // value for never.
  virtual qint64 Olha(qint64 iAgora) = 0;

protected:
  ~TVigiado() = default;
};

namespace Sentinela {

// What the watched share with their looks: every look runs with it held.
std::mutex& Trava();
// With Trava held: Vigiado is looked at by iQuando (ns, as Olha's) at the latest.
void Vigia(TVigiado& Vigiado, qint64 iQuando);
// With Trava held: Vigiado is looked at no more (no look of it runs meanwhile).
void Solta(TVigiado& Vigiado);

} // namespace Sentinela
