#pragma once
// Miscellaneous lookups and the database space check of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisConsultasDiversas : public virtual TParteFuncoes
{
public:
  // Miscellaneous lookups (the server half's; integracoes/ConsultasDiversas.cpp).
  bool BuscaMenuLiberado(int PMenu, int PUsuario) { return pPvServidor->BuscaMenuLiberado(PMenu, PUsuario); }
  QString VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu, int iPfUsuario)
  {
    return pPvServidor->VerificaEmpresaRevenda(sPfCampo, sPfEmpresaRevenda, iPfMenu, iPfUsuario);
  }
  bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda)
  {
    return pPvServidor->UsaIntegracaoSimova(iPfEmpresa, iPfRevenda);
  }
  QString BuscaDescricaoFuncao(int pfFuncao) { return pPvServidor->BuscaDescricaoFuncao(pfFuncao); }
  double BuscaValorCompraVeicUsado(const QString& pEmpresa, const QString& pVeiculo)
  {
    return pPvServidor->BuscaValorCompraVeicUsado(pEmpresa, pVeiculo);
  }
  int BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato)
  {
    return pPvServidor->BuscaFormularioNotaLocacao(PTransacao, PContato);
  }
  int BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato)
  {
    return pPvServidor->BuscaFormularioBloquetoLocacao(PTransacao, PContato);
  }
  // With the general module's message callback; the source arrives as a decimal number.
  bool PartwellLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem);
  QString BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, bool ExibirMsgErro);
  QString BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo, bool ExibirMsgErro);

  // Database space check (the server half's, with the general module's callback).
  void VerificaTablespaces();
};
