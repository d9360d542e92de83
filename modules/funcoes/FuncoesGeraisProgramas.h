/*
 * Forwards each call unchanged to the server object pPvServidor and hands back its result, without
 * keeping state or checking arguments. The reference parameters of DeveReabrirOS are filled
 * directly by the server.
 */
#pragma once
// Maker programmes and the reopening of workshop orders in the general-functions module's client
// half (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

// The virtual base lets a class that combines several such parts hold a single TParteFuncoes.
class TFuncoesGeraisProgramas : public virtual TParteFuncoes
{
public:
  // The server's method ignores both arguments and uses the application's current company and
  // dealership; the other frequency calls do the same.
  int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaFordFacil(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaFordSEIS(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaAgendaFord(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaAgendaRemessa(pEmpresa, pRevenda);
  }
  // Only iPfTipo affects the answer: 0 selects one frequency column, anything else the other.
  int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda)
  {
    return pPvServidor->BuscaFrequenciaPartnet(iPfTipo, iPfEmpresa, iPfRevenda);
  }
  void PesquisaContatosFordFacil() { pPvServidor->PesquisaContatosFordFacil(); }
  bool DeveReabrirOS(int iPfFatOperacaoOri, QString& sPfTipoOS, QString& sPfTipoNFOS, int& iPfContatoOS,
                     QString& sPfSolicitacoesOs)
  {
    return pPvServidor->DeveReabrirOS(iPfFatOperacaoOri, sPfTipoOS, sPfTipoNFOS, iPfContatoOS, sPfSolicitacoesOs);
  }
};
