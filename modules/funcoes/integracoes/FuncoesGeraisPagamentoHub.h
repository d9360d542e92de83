/*
 * Passes the payment-hub calls on to the server half through pPvServidor, adding neither checks
 * nor state. The caller supplies the token and order identifiers that the later calls need, since
 * nothing is remembered between calls.
 */
#pragma once
// The payment hub of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisPagamentoHub : public virtual TParteFuncoes
{
public:
  bool UtilizaVelmo(int PEmpresa, int PRevenda) { return pPvServidor->UtilizaVelmo(PEmpresa, PRevenda); }
  // Overload for callers that give no company and branch.
  bool UtilizaVelmo();
  bool UtilizaPagarme(int PEmpresa, int PRevenda) { return pPvServidor->UtilizaPagarme(PEmpresa, PRevenda); }
  bool UtilizaPagarme();
  QString AutenticacaoVelmo(int pEmpresa, int pRevenda) { return pPvServidor->AutenticacaoVelmo(pEmpresa, pRevenda); }
  QString BuscaPagamentoVelMo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pOrder)
  {
    return pPvServidor->BuscaPagamentoVelMo(pEmpresa, pRevenda, pNroOs, pToken, pOrder);
  }
  // Four adjacent strings: token, secret key, merchant order and request must be given in this
  // order, as the compiler cannot tell them apart.
  QString EnviaCancelVelMo(int pEmpresa, int pRevenda, const QString& pToken, const QString& pSecretKey,
                           const QString& pMerchantOrderId, const QString& pRequestId)
  {
    return pPvServidor->EnviaCancelVelMo(pEmpresa, pRevenda, pToken, pSecretKey, pMerchantOrderId, pRequestId);
  }
  QString BuscaPagamentoMundipagg(const QString& pOrder) { return pPvServidor->BuscaPagamentoMundipagg(pOrder); }
  // The total comes before the discount, both plain doubles; payments come before items, both of
  // the same packet type.
  QString PreCheckoutVelmo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pEmailCliente,
                           double pValTotal, double pValDesconto, const TPacoteDados& pDatasetPagamentos,
                           const TPacoteDados& pDatasetItens, const QString& pTipo)
  {
    return pPvServidor->PreCheckoutVelmo(pEmpresa, pRevenda, pNroOs, pToken, pEmailCliente, pValTotal, pValDesconto,
                                         pDatasetPagamentos, pDatasetItens, pTipo);
  }
};
