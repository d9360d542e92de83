#pragma once
// Invoice salespeople and the customer pool in the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisVendedoresNota : public virtual TParteFuncoes
{
public:
  bool ExisteVendedorTipo(int Empresa, int Revenda, int NotaFiscal, const QString& Serie, const QString& TipoTransacao,
                          int Contador, const QString& TipoVendedor, int Vendedor)
  {
    return pPvServidor->ExisteVendedorTipo(Empresa, Revenda, double(NotaFiscal), Serie, TipoTransacao, Contador,
                                           TipoVendedor, Vendedor);
  }
  // With the general module's message callback.
  bool ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                              const QString& Serie, const QString& TipoTransacao, int Contador, int Vendedor,
                              const QString& TipoVendedor, int NovoVendedor);
  void AtualizaClienteBolsao(int pCliente, const QString& pValor);
};
