// Preloaded into atualizabanco by its tests (LD_PRELOAD): counts the writes the process makes on
// one file, its database (EIS_ESCRITAS_ARQUIVO), from every thread, into a counter the test reads
// (EIS_ESCRITAS_CONTADOR: a file of 8 bytes, mapped and shared), and with EIS_ESCRITAS_LIMITE=N
// kills the process (SIGKILL) in place of its N-th write: the writes before it are all done whole,
// the N-th and any after it never start. Firebird's engine writes the database's pages with
// pwrite64, from the thread that runs the program's statements and from threads of its own; it
// also calls write, counted too on that file. The counted writes are made one at a time, so that
// none of another thread is half done when the kill falls.

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TContagemEscritas
{
  bool bPosta = false;
  dev_t iDispositivo = 0;
  ino_t iInode = 0;
  std::uint64_t* pContador = nullptr;
  std::uint64_t iLimite = 0; // 0: never killed
};

// Read from the environment at the first write.
const TContagemEscritas& ContagemEscritas()
{
  static const TContagemEscritas c = [] {
    TContagemEscritas r;
    const char* sArquivo = std::getenv("EIS_ESCRITAS_ARQUIVO");
    const char* sContador = std::getenv("EIS_ESCRITAS_CONTADOR");
    struct stat st;
    if (!sArquivo || !sContador || stat(sArquivo, &st) != 0)
      return r;
    const int fd = open(sContador, O_RDWR | O_CLOEXEC);
    if (fd < 0)
      return r;
    void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
      return r;
    r.iDispositivo = st.st_dev;
    r.iInode = st.st_ino;
    r.pContador = static_cast<std::uint64_t*>(p);
    if (const char* sLimite = std::getenv("EIS_ESCRITAS_LIMITE"))
      r.iLimite = std::strtoull(sLimite, nullptr, 10);
    r.bPosta = true;
    return r;
  }();
  return c;
}

std::mutex mtxEscritasContadas;

// The call to the library's function of that name, counted when fd is the counted file.
template <typename TFuncao, typename... TArgs>
ssize_t EscritaContada(const char* sFuncao, int fd, TArgs... args)
{
  static const auto pReal = reinterpret_cast<TFuncao>(dlsym(RTLD_NEXT, sFuncao));
  const TContagemEscritas& c = ContagemEscritas();
  struct stat st;
  if (!c.bPosta || fstat(fd, &st) != 0 || st.st_dev != c.iDispositivo || st.st_ino != c.iInode)
    return pReal(fd, args...);
  const std::lock_guard trava(mtxEscritasContadas);
  if (++*c.pContador == c.iLimite) {
    kill(getpid(), SIGKILL);
    for (;;)
      pause();
  }
  return pReal(fd, args...);
}

} // namespace

extern "C" ssize_t pwrite64(int fd, const void* pDados, size_t iBytes, off64_t iPosicao)
{
  return EscritaContada<decltype(&pwrite64)>("pwrite64", fd, pDados, iBytes, iPosicao);
}

extern "C" ssize_t write(int fd, const void* pDados, size_t iBytes)
{
  return EscritaContada<decltype(&write)>("write", fd, pDados, iBytes);
}
