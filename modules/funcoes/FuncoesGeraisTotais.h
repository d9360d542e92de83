#pragma once
// Invoice totals, the presence indicator and the prorating of additional data in the general-
// functions module's client half (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisTotais : public virtual TParteFuncoes
{
public:
  // (FuncoesGeraisTotais.cpp)
  void TotalizaNF(TClientDataSet* cdsCapa) { pPvServidor->TotalizaNF(cdsCapa->Data()); }
  int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
  {
    return pPvServidor->RetornaIndTotCFOP(pEmpresa, pRevenda, pCFOP);
  }
  // Whether the CFOP of the current dealership has INDTOT 1 (null counts as 1); false without a
  // row or for a code that is no number.
  bool TestaSomarAoTotalNF(const QString& pCodCFO);
  void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString& POrigem,
                                               int& PIndicadorPresenca, bool& PConsumidorFinal)
  {
    pPvServidor->RetornaIndicadorPresencaConsumidorFinal(PEmpresa, PRevenda, PContato, POrigem, PIndicadorPresenca,
                                                         PConsumidorFinal);
  }
  QString RetornaUFCliente(int Empresa, int Revenda, int Cliente)
  {
    return pPvServidor->RetornaUFCliente(Empresa, Revenda, Cliente);
  }
  // Spreads the freight, insurance, packing and financial charges of the sale's additional data
  // over the item lines of dtsTabelaRateio in proportion to their values, each rounded to
  // cents; the rounding remainder goes to the first line that carries that amount (or, when
  // none does, to the first line with a value), so the lines add up to the amount. With
  // QuantidadeQTde "QL" only the lines given are the selected part of a PTotalPecas sale and
  // carry their share. An error is shown and ends the spreading.
  void RateioDadosAdicionais(TClientDataSet* dtsTabelaRateio, int PContato, const QString& POrigem,
                             const QString& PEmpresa, const QString& PRevenda, double PTotalPecas,
                             const QString& QuantidadeQTde);
};
