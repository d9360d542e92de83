#pragma once
// The connections a client keeps between its requests, in a multi handle of libcurl.

#include <curl/curl.h>

#include <vector>

// The connections of a client. A connection is kept after a whole answer only, and used again
// only while nothing arrived on it since that answer: bytes there are no answer to the next
// request (a stray answer would be taken for it), so it is closed and a new one opened.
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
  // After a request: its connection (iSoquete) is kept when its answer came whole; otherwise
  // every connection is closed.
  void DepoisDoPedido(bool bInteira, curl_socket_t iSoquete);

  bool bOcupado = false; // a call of the client waits on them

private:
  void Fecha();

  CURLM* pMulti = nullptr;
  // The sockets of the connections kept after a whole answer. One libcurl closed by itself stays
  // listed until they all close: were its number given to another file, a look at it would at most
  // close them once more than needed.
  std::vector<curl_socket_t> lGuardadas;
};
