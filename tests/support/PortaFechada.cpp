/*
 * Binds a loopback socket to port 0 so the kernel picks a free port, reads the number back and
 * keeps the descriptor open until destruction.
 */
#include "tests/support/PortaFechada.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

TPortaFechada::TPortaFechada()
{
  // Bound without SO_REUSEADDR, so that no other socket binds the port while this one holds it.
  iPvDescritor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Endereco{};
  Endereco.sin_family = AF_INET;
  Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t iTamanho = sizeof(Endereco);
  if (iPvDescritor < 0 || ::bind(iPvDescritor, reinterpret_cast<sockaddr*>(&Endereco), sizeof(Endereco)) != 0 ||
      ::getsockname(iPvDescritor, reinterpret_cast<sockaddr*>(&Endereco), &iTamanho) != 0) {
    // Copied before close, which may overwrite errno.
    const std::string sErro = std::strerror(errno);
    // A constructor that throws never gets its destructor run, so the descriptor must be closed
    // here.
    if (iPvDescritor >= 0)
      ::close(iPvDescritor);
    throw std::runtime_error("no port of 127.0.0.1 could be held: " + sErro);
  }
  iPvPorta = ntohs(Endereco.sin_port);
}

TPortaFechada::~TPortaFechada() { ::close(iPvDescritor); }
