#pragma once
// Whether a server can be reached: a TCP connection to its host and port, on the transfer's
// machinery (ConducaoRede.h), made within iConexao (the name's lookup included) while the calling
// thread's event loop runs, and closed at once. Nothing is sent on it.

#include "network/TransferenciaRede.h"

#include <QString>

// Terminou when the connection was made; else what ended it (Resposta.sFalha: why it failed),
// which MotivoDoFim tells.
TFimTransferencia Alcanca(const QString& sServidor, int iPorta, const TLimitesTransferencia& Limites,
                          TRespostaRede& Resposta);
