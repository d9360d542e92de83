#pragma once
// Workstations at work at the same moment, each on a thread of Qt of its own (its modules live
// there).

#include <functional>

// Runs fEstacao(0) to fEstacao(iEstacoes - 1) at once, one thread each, and returns once every one
// ended. A thread still running after iEsperaTeste ends the test process with the test's name: it
// would go on using the test's objects after their end.
void EstacoesSimultaneas(int iEstacoes, const std::function<void(int)>& fEstacao);
