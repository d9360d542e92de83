/*
 * Declares three operations on periodic maintenance, two keyed by chassis and odometer reading and
 * one by periodic table code, which all run on the connection the caller passes in. The virtual
 * base lets a class that joins several such parts hold one TParteFuncoes.
 */
#pragma once
// Periodic maintenance in the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisPeriodicos : public virtual TParteFuncoes
{
public:
  void CalculaPeriodicos(TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual, bool pGeral,
                         const QString& pMarca, const QString& pFamilia, const QString& pModelo,
                         const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                         bool pAtualizarDataRealizados);
  void AtualizaTipoRevisaoContatos(TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico);
  bool KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM, int pNroVirada, const QString& pDataEmissao);
};
