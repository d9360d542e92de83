#pragma once
// A disk that refuses the bytes, for as long as the object lives: the process's limit on the size
// of a file it writes (RLIMIT_FSIZE, which binds the superuser too) set to iBytes, with SIGXFSZ
// ignored, so that a write past it fails with EFBIG where a full disk fails with ENOSPC. Only the
// soft limit moves, and it is put back.

#include "tests/support/ProcessoFilho.h"

#include <QString>

#include <csignal>

#include <sys/resource.h>

// What the user reads of a byte the limit refused (EFBIG), in the program's words.
inline QString MotivoLimiteDeArquivo() { return QStringLiteral("o arquivo passa do tamanho máximo permitido"); }

class TLimiteDeArquivo
{
public:
  explicit TLimiteDeArquivo(rlim_t iBytes) : sinalAnterior(std::signal(SIGXFSZ, SIG_IGN))
  {
    getrlimit(RLIMIT_FSIZE, &limiteAnterior);
    rlimit limite = limiteAnterior;
    limite.rlim_cur = iBytes;
    bPosto = setrlimit(RLIMIT_FSIZE, &limite) == 0;
  }
  ~TLimiteDeArquivo()
  {
    setrlimit(RLIMIT_FSIZE, &limiteAnterior);
    std::signal(SIGXFSZ, sinalAnterior);
  }
  TLimiteDeArquivo(const TLimiteDeArquivo&) = delete;
  TLimiteDeArquivo& operator=(const TLimiteDeArquivo&) = delete;

  // The limit holds (the system took it).
  bool Posto() const { return bPosto; }

private:
  rlimit limiteAnterior{};
  void (*sinalAnterior)(int);
  bool bPosto = false;
};

// Runs f in a child process under the limit (EmProcessoFilho) and gives what it returned (0 to
// 99), 100 when the limit did not hold, -1 when the child was not made or did not end by itself.
// The child has the calling thread only: the threads of an embedded database, which would write
// its pages past the limit, go on in the parent untouched.
template <class F>
int EmFilhoComLimite(rlim_t iBytes, F&& f)
{
  return EmProcessoFilho([&] {
    const TLimiteDeArquivo limite(iBytes);
    return limite.Posto() ? f() : 100;
  });
}
