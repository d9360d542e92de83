#pragma once
// One request and its answer (a step of a transfer, without redirects) on the connections a
// client keeps, in a multi handle of libcurl, driven by the calling thread's event loop.

#include "network/ConexoesRede.h"
#include "network/TransferenciaRede.h"

#include <QDeadlineTimer>

// Sends the request with sMetodo and pCorpo (none: no body) to Resposta.url and takes the answer
// into Resposta within the limits, the whole call ending at Prazo. When it returns, the request
// has left the connections and nothing of it is watched.
TFimTransferencia Troca(TConexoesRede& Conexoes, const TPedidoRede& Pedido, const QByteArray& sMetodo,
                        const QByteArray* pCorpo, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
                        TRespostaRede& Resposta);
