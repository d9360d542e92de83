#pragma once
// The ERP credit check, rental and other checks of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisVerificacoes : public virtual TParteFuncoes
{
public:
  // Shows the waiting window while the server polls for the ERP's answer.
  bool VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                          int& pCodClienteFaturamento);
  bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString& pMensagemInativo)
  {
    return pPvServidor->VerificaCentroCustoInativo(pEmpresa, pRevenda, pVendedor, pMensagemInativo);
  }
  void ConsisteMovimentosLocacoes();
  bool RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta)
  {
    return pPvServidor->RetornaCMC7Dividido(pCMC7, pBanco, pAgencia, pNroCheque, pConta);
  }
  QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo,
                                                 const QDateTime& DataLimite, int& pCliente, QString& pFisJur);
  QString RetornaContratosManutencao(const QString& PChassi)
  {
    return pPvServidor->RetornaContratosManutencao(PChassi);
  }
};
