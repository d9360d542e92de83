#pragma once
// What the system tells of a connection's socket that libcurl does not: the bytes that came on it,
// what the peer's kernel showed of itself lately, and whether anything came that nobody read.

#include <QtGlobal>

#include <curl/curl.h>

#include <optional>

// The bytes the peer sent on a TCP connection so far (read or not); 0 for a socket that is not one.
qint64 BytesRecebidos(curl_socket_t iSoquete);

// What the peer's kernel showed of itself on a TCP connection, by the system's own count (its times
// in ms, to the system's tick).
struct TVidaDoPar
{
  qint64 iMsDesdeUltimoByte = 0; // since its last byte came (read or not)
  qint64 iMsDesdeUltimoAck = 0;  // since its last ACK came: of our bytes, of its window, or of a probe of it
  quint64 iConfirmados = 0;      // the bytes of ours it acknowledged so far
  quint64 iJanela = 0;           // the window it last offered (bytes): it opens as its reader reads
  bool bFeita = false;           // the connection stands (made, not yet closed)
  // Bytes of ours wait for its ACK, which comes within a round trip: sent and not acknowledged, or
  // held back by a window the system does not yet probe (once it probes a closed window, only the
  // peer's reading opens it again).
  bool bConfirmacaoProxima = false;
};

// Empty for a socket that is not a TCP connection (or a kernel older than these counts, 5.4).
std::optional<TVidaDoPar> VidaDoPar(curl_socket_t iSoquete);

// Whether anything waits on the socket to be read (bytes, the peer's close, an error).
bool ChegouAlgo(curl_socket_t iSoquete);
