#include "network/Soquete.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstddef>

namespace {

// The system's record of a TCP connection, as far as field iAte; false for a socket that is not
// one, or a kernel whose record is shorter.
bool InfoTcp(curl_socket_t iSoquete, tcp_info& Info, size_t iAte)
{
  socklen_t iTamanho = sizeof(Info);
  return getsockopt(iSoquete, IPPROTO_TCP, TCP_INFO, &Info, &iTamanho) == 0 && iTamanho >= iAte;
}

} // namespace

qint64 BytesRecebidos(curl_socket_t iSoquete)
{
  tcp_info Info{};
  if (!InfoTcp(iSoquete, Info, offsetof(tcp_info, tcpi_bytes_received) + sizeof(Info.tcpi_bytes_received)))
    return 0;
  return qint64(Info.tcpi_bytes_received);
}

std::optional<TVidaDoPar> VidaDoPar(curl_socket_t iSoquete)
{
  tcp_info Info{};
  if (!InfoTcp(iSoquete, Info, offsetof(tcp_info, tcpi_snd_wnd) + sizeof(Info.tcpi_snd_wnd)))
    return std::nullopt;
  TVidaDoPar Vida;
  Vida.iMsDesdeUltimoByte = qint64(Info.tcpi_last_data_recv);
  Vida.iMsDesdeUltimoAck = qint64(Info.tcpi_last_ack_recv);
  Vida.iConfirmados = quint64(Info.tcpi_bytes_acked);
  Vida.iJanela = quint64(Info.tcpi_snd_wnd);
  // TCP_ESTABLISHED of the kernel's states (include/net/tcp_states.h), which linux/tcp.h leaves out.
  constexpr quint8 iEstabelecida = 1;
  Vida.bFeita = Info.tcpi_state == iEstabelecida;
  // The system backs off (tcpi_backoff) while it probes a closed window, or sends again what was
  // not acknowledged: then no ACK is near.
  Vida.bConfirmacaoProxima = (Info.tcpi_unacked > 0 || Info.tcpi_notsent_bytes > 0) && Info.tcpi_backoff == 0;
  return Vida;
}

bool ChegouAlgo(curl_socket_t iSoquete)
{
  pollfd Soquete{iSoquete, POLLIN, 0};
  return poll(&Soquete, 1, 0) != 0;
}
