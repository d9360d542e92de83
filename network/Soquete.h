#pragma once
// What the system tells of a connection's socket that libcurl does not: the bytes that came on it,
// when the last of them came, and whether anything came that nobody read.

#include <QtGlobal>

#include <curl/curl.h>

// The bytes the peer sent on a TCP connection so far (read or not); 0 for a socket that is not one.
qint64 BytesRecebidos(curl_socket_t iSoquete);

// The ms since the peer's last byte came on a TCP connection (read or not); -1 for a socket that is
// not one.
qint64 MsDesdeUltimoByte(curl_socket_t iSoquete);

// Whether anything waits on the socket to be read (bytes, the peer's close, an error).
bool ChegouAlgo(curl_socket_t iSoquete);
