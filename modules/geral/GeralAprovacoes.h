#pragma once
// Approval requests in the general module's client half (TdmGeral, Geral.h).

#include "modules/geral/GeralParte.h"

class TGeralAprovacoes : public virtual TParteGeral
{
public:
  int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao,
                             double Valor_aprovacao)
  {
    return pPvServidor->BuscaSituacaoAprovacao(Empresa, Revenda, Contato, Funcao, Aprovacao, Condicao, Valor_aprovacao);
  }

  // Whether the latest request of the contact and function was approved for exactly these
  // amounts (each positive one compared to 0.001); with bPfVerificaTipoTela only users of
  // request screen "L" are answered, and a request still waiting is told and flagged.
  bool SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                           double dPfVlrSolicitado, double dPfVlrSolicitadoMO, double dPfPerSolicitado,
                           double dPfPerSolicitadoMO, bool bPfVerificaTipoTela, bool& bPfAguardandoAprovacao);
  // Whether the value is covered by the request's approved value (told when it is not).
  bool AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor);
  // The approver of the request; 0 when no request matches.
  int BuscaUsuarioAprovacao(int Empresa, int Revenda, int Aprovacao, int Funcao, int Contato);
  // New request rows take their keys from the dataset's parameters (and today's date).
  void cdsAprovacaoBeforePost(TClientDataSet* DataSet);
  void cdsMntAprovacaoBeforePost(TClientDataSet* DataSet);

protected:
  // Gives the approval datasets their before-post handlers.
  void LigaHandlersAprovacao();
};
