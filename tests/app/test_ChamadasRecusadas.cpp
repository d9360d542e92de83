// The test support that refuses chosen system calls in a child process: the calls it names are
// refused, its own thread's calls are not held, and its end does not wait on a call it refuses.

#include "tests/support/ChamadasRecusadas.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the child tells: 0 all as expected, 1 the filter not made, 2 the call not refused.
constexpr int iSemFiltro = 1;
constexpr int iNaoRecusada = 2;

} // namespace

// Every write and every fsync refused with EIO: the named call fails so each time, and the child
// ends by itself (the thread that answers neither holds its own calls nor is stopped by one).
TEST(ChamadasRecusadas, ChamadaRecusadaEFimSemEsperarPorEla)
{
  for (const long iChamada : {long(SYS_write), long(SYS_fsync)}) {
    SCOPED_TRACE(iChamada);
    const int iFim = EmProcessoFilho([iChamada] {
      char sArquivo[] = "/tmp/chamadasXXXXXX";
      const int fd = mkstemp(sArquivo);
      unlink(sArquivo);
      const TChamadasRecusadas chamadas({{iChamada, 0, EIO}});
      if (!chamadas.Posto())
        return iSemFiltro;
      for (int i = 0; i < 2; ++i) {
        const long iResultado = iChamada == SYS_write ? long(write(fd, "x", 1)) : long(fsync(fd));
        if (iResultado != -1 || errno != EIO || chamadas.Vezes(iChamada) != i + 1)
          return iNaoRecusada;
      }
      return 0;
    });
    if (iFim == iSemFiltro)
      GTEST_SKIP() << "the kernel holds no system call for a test here (seccomp user notification)";
    EXPECT_EQ(iFim, 0) << "-1: the child did not end by itself";
  }
}
