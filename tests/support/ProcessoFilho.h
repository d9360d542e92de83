#pragma once
// A part of a test run in a child process of its own (fork), its end awaited within the cap.

#include "tests/support/Espera.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// Waits for the child process pid to end, within the cap: what it returned (0 to 255), -1 when it
// did not end by itself (one still running after iEsperaTeste is killed). psComo, when given, tells
// an end that was not a return: the signal that ended it, or why it could not be awaited.
inline int EsperaProcessoFilho(pid_t pid, std::string* psComo = nullptr)
{
  // Its end is looked for every 10 ms (a poll, not a wait of a fixed time).
  int iStatus = 0;
  const QDeadlineTimer prazo(iEsperaTeste);
  for (;;) {
    const pid_t iFim = waitpid(pid, &iStatus, WNOHANG);
    if (iFim == pid) {
      if (psComo && WIFSIGNALED(iStatus))
        *psComo = std::string("ended by SIG") + sigabbrev_np(WTERMSIG(iStatus));
      return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    if (iFim < 0 && errno != EINTR) {
      if (psComo)
        *psComo = std::string("not awaited: ") + strerrordesc_np(errno);
      return -1;
    }
    if (prazo.hasExpired()) {
      if (psComo)
        *psComo = "killed at the cap";
      kill(pid, SIGKILL);
      waitpid(pid, &iStatus, 0);
      return -1;
    }
    usleep(10000);
  }
}

// Runs f in a child process and gives what it returned (0 to 255), -1 when the child was not made
// or did not end by itself (a child still running after iEsperaTeste is killed). The child has the
// calling thread only, and ends without running the parent's destructors: f touches files and
// the process's own state only (no database, no window).
template <class F>
int EmProcessoFilho(F&& f)
{
  const pid_t pid = fork();
  if (pid == 0)
    _exit(f());
  return pid < 0 ? -1 : EsperaProcessoFilho(pid);
}
