// Part prices of the client half: the price history with the general module's message callback.
#include "modules/funcoes/FuncoesGerais.h"

#include "modules/geral/Geral.h"

bool TFuncoesGeraisPrecos::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda)
{
  return pPvServidor->GravaPrecoHistorico(pEmpresa, pItemEstoque, pPreco, pPvGeral->MensagemCallback(), bPfAgenda);
}
