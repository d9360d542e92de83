#include "network/ConexoesRede.h"

#include "network/Curl.h"
#include "network/Soquete.h"

#include <algorithm>
#include <utility>

TConexoesRede::~TConexoesRede() { Fecha(); }

CURLM* TConexoesRede::ParaPedido()
{
  if (std::any_of(lGuardadas.begin(), lGuardadas.end(), ChegouAlgo))
    Fecha();
  if (!pMulti && CurlIniciada())
    pMulti = curl_multi_init();
  return pMulti;
}

void TConexoesRede::DepoisDoPedido(bool bInteira, curl_socket_t iSoquete)
{
  if (!bInteira)
    Fecha();
  else if (iSoquete != CURL_SOCKET_BAD && std::find(lGuardadas.begin(), lGuardadas.end(), iSoquete) == lGuardadas.end())
    lGuardadas.push_back(iSoquete);
}

void TConexoesRede::Fecha()
{
  lGuardadas.clear();
  if (pMulti)
    curl_multi_cleanup(std::exchange(pMulti, nullptr));
}
