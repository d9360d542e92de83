#pragma once
// One request and its answer (a step of a transfer, without redirects) on a multi handle of
// libcurl that the transfer's client keeps, driven by the calling thread's event loop.

#include "network/TransferenciaRede.h"

#include <QDeadlineTimer>

#include <curl/curl.h>

// Sends the request with sMetodo and pCorpo (none: no body) to Resposta.url and takes the answer
// into Resposta within the limits, the whole call ending at Prazo. When it returns, the request
// has left pMulti and nothing of it is watched. A null pMulti is libcurl failing to start.
TFimTransferencia Troca(CURLM* pMulti, const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo,
                        const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo, TRespostaRede& Resposta);
