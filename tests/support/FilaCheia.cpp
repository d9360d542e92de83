/*
 * Keeps a listening socket's queue full by connecting to it and not accepting. The constructor
 * makes both sockets or throws; Esvazia accepts and closes one waiting connection, which frees its
 * place.
 */
#include "tests/support/FilaCheia.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

TFilaCheia::TFilaCheia()
{
  // Non-blocking: taking a connection never waits for one.
  iPvOuvinte = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  iPvNaFila = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Endereco{};
  Endereco.sin_family = AF_INET;
  Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t iTamanho = sizeof(Endereco);
  // The port is left 0, so the system picks a free one, which getsockname then reads into Endereco
  // for the connect and for Porta.
  if (iPvOuvinte < 0 || iPvNaFila < 0 || ::bind(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), iTamanho) != 0 ||
      ::listen(iPvOuvinte, 0) != 0 ||
      ::getsockname(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), &iTamanho) != 0 ||
      ::connect(iPvNaFila, reinterpret_cast<sockaddr*>(&Endereco), iTamanho) != 0) {
    // Read before Fecha, whose close calls may change errno.
    const std::string sErro = std::strerror(errno);
    // A constructor that throws gets no destructor call, so the sockets are closed here.
    Fecha();
    throw std::runtime_error("no full listener of 127.0.0.1 could be made: " + sErro);
  }
  iPvPorta = ntohs(Endereco.sin_port);
}

TFilaCheia::~TFilaCheia() { Fecha(); }

bool TFilaCheia::Esvazia()
{
  const int iTomada = ::accept4(iPvOuvinte, nullptr, nullptr, SOCK_CLOEXEC);
  if (iTomada < 0)
    return false;
  ::close(iTomada);
  return true;
}

void TFilaCheia::Fecha()
{
  for (const int iDescritor : {iPvNaFila, iPvOuvinte})
    if (iDescritor >= 0)
      ::close(iDescritor);
}
