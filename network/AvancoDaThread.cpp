#include "network/AvancoDaThread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The text of /proc/self/task/<iThread>/<sArquivo>, read into aTexto (empty when it cannot be):
// plain system calls, no lock that another thread may hold.
bool LeArquivoDaThread(pid_t iThread, const char* sArquivo, char (&aTexto)[512])
{
  char aNome[64];
  std::snprintf(aNome, sizeof aNome, "/proc/self/task/%d/%s", int(iThread), sArquivo);
  const int fd = open(aNome, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const ssize_t n = read(fd, aTexto, sizeof aTexto - 1);
  close(fd);
  if (n <= 0)
    return false;
  aTexto[n] = '\0';
  return true;
}

} // namespace

TAvancoDaThread::TAvancoDaThread(pid_t iThread) : iPvThread(iThread) { Moveu(); }

std::optional<bool> TAvancoDaThread::Moveu()
{
  char aTexto[512];
  // schedstat: the time on a processor (ns), the time waiting for one, the turns it had.
  if (!LeArquivoDaThread(iPvThread, "schedstat", aTexto))
    return std::nullopt;
  const std::uint64_t iExecutadoNs = std::strtoull(aTexto, nullptr, 10);
  const bool bRodou = iPvExecutadoNs && *iPvExecutadoNs != iExecutadoNs;
  iPvExecutadoNs = iExecutadoNs;
  // stat: "pid (name) S ...", the state after the name's closing parenthesis (the name may hold one).
  if (!LeArquivoDaThread(iPvThread, "stat", aTexto))
    return std::nullopt;
  const char* pFim = std::strrchr(aTexto, ')');
  if (!pFim || pFim[1] != ' ')
    return std::nullopt;
  const char cEstado = pFim[2];
  return bRodou || cEstado == 'R' || cEstado == 'D';
}
