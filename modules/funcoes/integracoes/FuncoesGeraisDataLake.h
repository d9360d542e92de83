/*
 * Passes the data-lake exports, the customer lookup, the Quellmot update and the origin lookup on
 * to the server half through pPvServidor. The calls keep no state and check nothing: arguments go
 * on unchanged, and results and exceptions come straight back from the server half.
 */
#pragma once
// The data-lake export and library calls of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

// The virtual base lets a class that combines several of these parts hold one shared TParteFuncoes
// instead of one per part.
class TFuncoesGeraisDataLake : public virtual TParteFuncoes
{
public:
  bool UtilizaDataLake(int PEmpresa) const { return pPvServidor->UtilizaDataLake(PEmpresa); }
  // Sends one invoice, identified by the whole key. Most of the key is plain integers, so the
  // compiler does not notice two of them swapped.
  void EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString& pSerieNota,
                              const QString& pTipoTransacao, int pContato, int pContador)
  {
    pPvServidor->EnviaSoldItemsDataLake(pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao, pContato,
                                        pContador);
  }
  // Takes a date range where EnviaSoldItemsDataLake takes a single invoice.
  void EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio, const QDateTime& pDtaFim)
  {
    pPvServidor->EnviaSoldItemsFullDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
  }
  void EnviaStoresDataLake(int pEmpresa, int pRevenda) { pPvServidor->EnviaStoresDataLake(pEmpresa, pRevenda); }
  void EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
  {
    pPvServidor->EnviaCustomersDataLake(pEmpresa, pRevenda, pCliente);
  }
  void EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
  {
    pPvServidor->EnviaItemEstoqueDataLake(pEmpresa, pRevenda, pItemEstoque);
  }
  void EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio,
                                       const QDateTime& pDtaFim)
  {
    pPvServidor->EnviaProductInventoriesDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
  }
  void EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString& pVeiculo)
  {
    pPvServidor->EnviaVeiculoDataLake(pEmpresa, pRevenda, pVeiculo);
  }
  void EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico)
  {
    pPvServidor->EnviaMaoDeObraDataLake(pEmpresa, pRevenda, pServico);
  }
  QString BuscaClienteDataLake(const QString& pCpf, const QString& pUsuario, const QString& pCgcEmpresa,
                               const QString& pEnderecoWeb)
  {
    return pPvServidor->BuscaClienteDataLake(pCpf, pUsuario, pCgcEmpresa, pEnderecoWeb);
  }
  void AtualizaQuellmot(int pAvaliacao, int pIDQuellmot, const QString& pJSon)
  {
    pPvServidor->AtualizaQuellmot(pAvaliacao, pIDQuellmot, pJSon);
  }
  // Here PContador comes before the series and the transaction type, while EnviaSoldItemsDataLake
  // takes its counter last; arguments cannot be copied from one call to the other.
  QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                      const QString& PTipoTransacao)
  {
    return pPvServidor->BuscaOrigem(PEmpresa, PRevenda, PNumeroNota, PContador, PSerieNota, PTipoTransacao);
  }
};
