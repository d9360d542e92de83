#pragma once
// The vehicle sale checks of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h) (the server half's; nothing is changed).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisVeiculos : public virtual TParteFuncoes
{
public:
  bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, QDate& pDtLiberacao)
  {
    return pPvServidor->PortariaLiberada(pProposta, pEmpresa, pRevenda, pDtLiberacao);
  }
  bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda)
  {
    QDate dLiberacao;
    return PortariaLiberada(pProposta, pEmpresa, pRevenda, dLiberacao);
  }
  bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                 QString& pfVeiculoMaisAntigo)
  {
    return pPvServidor->ExisteVeiculosMaisAntigos(pfEmpresa, pfRevenda, pfProposta, pfVeiculo, pfVeiculoMaisAntigo);
  }
  bool VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo, const QString& sPfTransacao,
                                    QString& sPfMensErro)
  {
    return pPvServidor->VerificaTransacoesVinculadas(iPfEmpresa, sPfVeiculo, sPfTransacao, sPfMensErro);
  }
  // Of the current company and dealership.
  int VerificaCondPagto(const QString& sPfTipoDeConsulta, const QString& sPfNrContato, const QString& sPfNrProposta);
  // With an advance-payment condition on the order or proposal, whether the referenced key is
  // a debit note of payment advance of the current dealership; true otherwise.
  bool AdiantamentoReferenciadoOK(const QString& sPfChaveRef, const QString& sPfNrContato,
                                  const QString& sPfNrProposta);
  bool EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString& sPfChaveRef)
  {
    return pPvServidor->EhNDAntecipacaoPagto(pEmpresa, pRevenda, sPfChaveRef);
  }
};
