#pragma once
// A listener on 127.0.0.1 that takes connections and never answers, for the tests of a server
// that falls silent once connected (a Firebird server whose handshake never comes): it accepts
// none of them, the system completing each in its queue, and its end resets them all, so that a
// client still waiting on one ends then.

#include "tests/support/Espera.h"
#include "tests/support/TarefasSoltas.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QThread>
#include <QtGlobal>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

class TOuvinteCalado
{
public:
  TOuvinteCalado()
  {
    iPvOuvinte = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Endereco{};
    Endereco.sin_family = AF_INET;
    Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t iTamanho = sizeof(Endereco);
    if (iPvOuvinte < 0 || ::bind(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), iTamanho) != 0 ||
        ::listen(iPvOuvinte, 64) != 0 ||
        ::getsockname(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), &iTamanho) != 0) {
      const std::string sErro = std::strerror(errno);
      Fecha();
      throw std::runtime_error("no silent listener of 127.0.0.1 could be made: " + sErro);
    }
    iPvPorta = ntohs(Endereco.sin_port);
  }
  ~TOuvinteCalado() { Fecha(); }
  TOuvinteCalado(const TOuvinteCalado&) = delete;
  TOuvinteCalado& operator=(const TOuvinteCalado&) = delete;

  quint16 Porta() const { return iPvPorta; }

  // The connections waiting in its queue now (what the system tells of a listener).
  int Conexoes() const
  {
    tcp_info Info{};
    socklen_t iTamanho = sizeof(Info);
    return ::getsockopt(iPvOuvinte, IPPROTO_TCP, TCP_INFO, &Info, &iTamanho) == 0 ? int(Info.tcpi_unacked) : -1;
  }

  // The connections waiting in its queue on which the client sent something and still waits (a first
  // packet it waits to have answered), as the system's table of TCP connections tells
  // (/proc/net/tcp: the server's end of each on its port, established, with bytes to read).
  int ConexoesQueEnviaram() const
  {
    QFile Tabela(QStringLiteral("/proc/net/tcp"));
    if (!Tabela.open(QIODevice::ReadOnly))
      return -1;
    const QByteArray baLocal = "0100007F:" + QByteArray::number(iPvPorta, 16).toUpper().rightJustified(4, '0');
    int iEnviaram = 0;
    for (const QByteArray& baLinha : Tabela.readAll().split('\n')) {
      // sl local_address rem_address st tx_queue:rx_queue ...
      const QList<QByteArray> lCampos = baLinha.simplified().split(' ');
      if (lCampos.size() > 4 && lCampos[1] == baLocal && lCampos[3] == "01" &&
          lCampos[4].mid(lCampos[4].indexOf(':') + 1).toLongLong(nullptr, 16) > 0)
        ++iEnviaram;
    }
    return iEnviaram;
  }

  // The connections waiting in its queue once iConexoes came, polled every 10 ms within the cap: a
  // task its caller left running (EsperaApartada) may connect after the caller's wait ended. Fewer
  // when they did not come.
  int ConexoesQuandoVierem(int iConexoes) const
  {
    const QDeadlineTimer Prazo(iEsperaTeste);
    while (Conexoes() < iConexoes && !Prazo.hasExpired())
      QThread::msleep(10);
    return Conexoes();
  }

  // Resets every connection it took, and takes no more.
  void Fecha()
  {
    if (iPvOuvinte >= 0)
      ::close(iPvOuvinte);
    iPvOuvinte = -1;
  }

  // Fecha, then waits (within the cap) for every task its caller left running in the process
  // (EsperaApartada) to end, as one waiting on this server ends then: false when one did not.
  bool FechaEAguardaAsSoltas()
  {
    Fecha();
    return AguardaTarefasSoltas();
  }

private:
  int iPvOuvinte = -1;
  quint16 iPvPorta = 0;
};
