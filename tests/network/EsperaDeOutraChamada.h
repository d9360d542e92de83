#pragma once
// A call of the transfer to a server that takes it and never answers, ending at iMilissegundos:
// alone, or with a call made inside its wait, as a timer or a click starts it.

#include "network/TransferenciaRede.h"

#include <functional>

// The call alone; Resposta tells why it ended.
TFimTransferencia ChamadaSemResposta(int iMilissegundos, TRespostaRede& Resposta);

void DentroDaEsperaDeOutraChamada(int iMilissegundos, const std::function<void()>& fChamada);
