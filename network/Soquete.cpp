#include "network/Soquete.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstddef>

qint64 BytesRecebidos(curl_socket_t iSoquete)
{
  tcp_info Info{};
  socklen_t iTamanho = sizeof(Info);
  // A kernel older than the field (4.1) gives a shorter record.
  if (getsockopt(iSoquete, IPPROTO_TCP, TCP_INFO, &Info, &iTamanho) != 0 ||
      iTamanho < offsetof(tcp_info, tcpi_bytes_received) + sizeof(Info.tcpi_bytes_received))
    return 0;
  return qint64(Info.tcpi_bytes_received);
}

qint64 MsDesdeUltimoByte(curl_socket_t iSoquete)
{
  tcp_info Info{};
  socklen_t iTamanho = sizeof(Info);
  if (getsockopt(iSoquete, IPPROTO_TCP, TCP_INFO, &Info, &iTamanho) != 0 ||
      iTamanho < offsetof(tcp_info, tcpi_last_data_recv) + sizeof(Info.tcpi_last_data_recv))
    return -1;
  return qint64(Info.tcpi_last_data_recv);
}

bool ChegouAlgo(curl_socket_t iSoquete)
{
  pollfd Soquete{iSoquete, POLLIN, 0};
  return poll(&Soquete, 1, 0) != 0;
}
