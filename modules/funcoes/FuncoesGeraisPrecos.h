#pragma once
// Part prices and the parts price selection of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisPrecos : public virtual TParteFuncoes
{
public:
  // the general module's message callback)
  double RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
  {
    return pPvServidor->RetornaPrecoPublico(pValorizacao, pUsaPrecoMarkUp, CodItem);
  }
  bool UsaPrecoMarkUp(int pEmpresa, int pRevenda) { return pPvServidor->UsaPrecoMarkUp(pEmpresa, pRevenda); }
  double DescontoLoteEconomico(int cod_item, int num_lote)
  {
    return pPvServidor->DescontoLoteEconomico(cod_item, num_lote);
  }
  bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda);
  template <typename... TArgs>
  void InsereSelecao(TArgs&&... args)
  {
    pPvServidor->InsereSelecao(std::forward<TArgs>(args)...);
  }
  template <typename... TArgs>
  void InsereUmItem(TArgs&&... args)
  {
    pPvServidor->InsereUmItem(std::forward<TArgs>(args)...);
  }
};
