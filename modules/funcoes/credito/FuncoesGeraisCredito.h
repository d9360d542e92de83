/*
 * Declares calls that take the processing date as a QDateTime and hand the work to the server
 * half, keeping no state of their own.
 */
#pragma once
// The special-customer classification of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

// The virtual base lets a class that joins several such parts hold a single TParteFuncoes, and
// with it one shared set of members.
class TFuncoesGeraisCredito : public virtual TParteFuncoes
{
public:
  int ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                        const QDateTime& DataProcessamento, int Opcao);
  bool TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao,
                                   int Condicao, const QString& Marca, const QString& Modelo, const QString& Local,
                                   const QString& NovoUsado, const QString& BancoDados,
                                   const QDateTime& DataProcessamento);
  int BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa, const QDateTime& DataProcessamento,
                       int& TotalRevisoes);
};
