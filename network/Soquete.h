#pragma once
// What the system tells of a connection's socket that libcurl does not: the bytes that came on it,
// and whether anything came that nobody read.

#include <QtGlobal>

#include <curl/curl.h>

// The bytes the peer sent on a TCP connection so far (read or not); 0 for a socket that is not one.
qint64 BytesRecebidos(curl_socket_t iSoquete);

// Whether anything waits on the socket to be read (bytes, the peer's close, an error).
bool ChegouAlgo(curl_socket_t iSoquete);
