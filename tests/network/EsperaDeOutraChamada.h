#pragma once
// A call made inside the wait of another call of the transfer, as a timer or a click starts it:
// the other call waits for a silent server of its own and ends at iMilissegundos.

#include <functional>

void DentroDaEsperaDeOutraChamada(int iMilissegundos, const std::function<void()>& fChamada);
