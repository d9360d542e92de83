#pragma once
// The connections a client keeps between its requests, in a multi handle of libcurl.

#include <curl/curl.h>

#include <vector>

// The connections of a client. A connection is kept after a whole answer only, and used again
// only while nothing arrived on it since that answer: bytes there are no answer to the next
// request (a stray answer would be taken for it), so it is closed and a new one opened. libcurl
// 8.0 and later refuse such a connection by themselves (a pooled connection with input pending is
// not reused); 7.88, Debian 12's, reuses it whatever arrived, so the check stays here.
// Connections close at once: libcurl's farewell to a server (SMTP's QUIT, whose answer it would
// wait for without returning) goes out on a socket already shut, and waits for nothing.
class TConexoesRede
{
public:
  TConexoesRede() = default;
  ~TConexoesRede();
  TConexoesRede(const TConexoesRede&) = delete;
  TConexoesRede& operator=(const TConexoesRede&) = delete;

  // The multi handle for the next request, every kept connection closed when anything arrived on
  // one of them; null when libcurl cannot start.
  CURLM* ParaPedido();
  // The connections the request opens are known to these from their opening to their closing:
  // false when libcurl refused the options.
  bool Ata(CURL* pEasy);
  // After a request: its connection (iSoquete) is kept when its answer came whole; otherwise
  // every connection is closed.
  void DepoisDoPedido(bool bInteira, curl_socket_t iSoquete);
  // The sockets of the connections libcurl holds, from their opening (before libcurl watches them).
  const std::vector<curl_socket_t>& Abertas() const { return lAbertas; }

  bool bOcupado = false; // a call of the client waits on them

private:
  void Fecha();
  static curl_socket_t AbreSoquete(void* pConexoes, curlsocktype, curl_sockaddr* pEndereco);
  static int FechaSoquete(void* pConexoes, curl_socket_t iSoquete);

  CURLM* pMulti = nullptr;
  std::vector<curl_socket_t> lAbertas;   // the sockets of the connections libcurl holds
  std::vector<curl_socket_t> lGuardadas; // of them, those kept after a whole answer
};
