#pragma once
// Whether a thread of this process moves, as the kernel tells (/proc/self/task/<tid>): it ran on a
// processor since the last look, or it is runnable now (waiting for a processor on a loaded
// machine) or waiting for the disk. A thread asleep through the look (waiting for a peer that
// does not answer, for a lock, for an event) stood still. What a stop uses to tell an end that is
// slow from one that hangs, not a quiet machine's clock.

#include <cstdint>
#include <optional>

#include <sys/types.h>

class TAvancoDaThread
{
public:
  // iThread: a thread of this process (gettid()).
  explicit TAvancoDaThread(pid_t iThread);

  // True when it moved since the last look (or since it was made); false when it stood still;
  // nothing when the kernel does not tell (no /proc, the thread gone).
  std::optional<bool> Moveu();

private:
  pid_t iPvThread;
  std::optional<std::uint64_t> iPvExecutadoNs;
};
