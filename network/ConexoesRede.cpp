/*
 * Lends a client's successive transfers one multi handle and decides which connections may serve
 * again. ParaPedido gives the handle, Ata hooks the easy handle's socket callbacks before the
 * transfer, and DepoisDoPedido judges the connection afterwards. Those callbacks keep the socket
 * lists that the other steps read.
 */
#include "network/ConexoesRede.h"

#include "network/Curl.h"
#include "network/Soquete.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

TConexoesRede::~TConexoesRede() { Fecha(); }

CURLM* TConexoesRede::ParaPedido()
{
  if (std::any_of(lGuardadas.begin(), lGuardadas.end(), ChegouAlgo))
    Fecha();
  // Fecha leaves pMulti null, so a discarded pool is replaced within this same call.
  if (!pMulti && CurlIniciada())
    pMulti = curl_multi_init();
  return pMulti;
}

bool TConexoesRede::Ata(CURL* pEasy)
{
  // A connection calls these when it closes, whichever handle is then in use: they live as long as
  // the multi handle that holds it.
  return curl_easy_setopt(pEasy, CURLOPT_OPENSOCKETFUNCTION, &TConexoesRede::AbreSoquete) == CURLE_OK &&
         curl_easy_setopt(pEasy, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
         curl_easy_setopt(pEasy, CURLOPT_CLOSESOCKETFUNCTION, &TConexoesRede::FechaSoquete) == CURLE_OK &&
         curl_easy_setopt(pEasy, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK;
}

void TConexoesRede::DepoisDoPedido(bool bInteira, curl_socket_t iSoquete)
{
  // A socket closed meanwhile is no longer in lAbertas and is not kept; a reused one, say 7
  // already in lGuardadas, is not listed twice.
  if (!bInteira)
    Fecha();
  else if (std::find(lAbertas.begin(), lAbertas.end(), iSoquete) != lAbertas.end() &&
           std::find(lGuardadas.begin(), lGuardadas.end(), iSoquete) == lGuardadas.end())
    lGuardadas.push_back(iSoquete);
}

void TConexoesRede::Fecha()
{
  // Must precede the cleanup, whose closing callbacks erase from lAbertas.
  for (const curl_socket_t iSoquete : lAbertas)
    shutdown(iSoquete, SHUT_RDWR);
  if (pMulti)
    curl_multi_cleanup(std::exchange(pMulti, nullptr));
  lAbertas.clear();
  lGuardadas.clear();
}

// No exception crosses libcurl: a socket that cannot be listed is not opened.
curl_socket_t TConexoesRede::AbreSoquete(void* pConexoes, curlsocktype, curl_sockaddr* pEndereco)
{
  const curl_socket_t iSoquete = socket(pEndereco->family, pEndereco->socktype | SOCK_CLOEXEC, pEndereco->protocol);
  if (iSoquete == CURL_SOCKET_BAD)
    return CURL_SOCKET_BAD;
  try {
    static_cast<TConexoesRede*>(pConexoes)->lAbertas.push_back(iSoquete);
  } catch (const std::bad_alloc&) {
    // libcurl never receives this descriptor, so nothing else would close it.
    close(iSoquete);
    return CURL_SOCKET_BAD;
  }
  return iSoquete;
}

int TConexoesRede::FechaSoquete(void* pConexoes, curl_socket_t iSoquete)
{
  auto& Conexoes = *static_cast<TConexoesRede*>(pConexoes);
  // Unlisted before closing: the system may reuse the number at once, and Fecha would shut down a
  // stranger's socket.
  for (std::vector<curl_socket_t>* pLista : {&Conexoes.lAbertas, &Conexoes.lGuardadas})
    pLista->erase(std::remove(pLista->begin(), pLista->end(), iSoquete), pLista->end());
  return close(iSoquete);
}
