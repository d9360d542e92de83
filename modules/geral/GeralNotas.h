#pragma once
// Invoice forms, series, numbers and the duplicate check of the general module's client half
// (TdmGeral, Geral.h); the NF-e series in use are kept by the server half.

#include "modules/geral/GeralParte.h"

class TGeralNotas : public virtual TParteGeral
{
public:
  // The invoice form in use is an NF-e one, and its series.
  bool bPbFormularioEhNFe() const { return pPvServidor->bPbFormularioEhNFe; }
  void SetbPbFormularioEhNFe(bool b) { pPvServidor->bPbFormularioEhNFe = b; }
  QString sPbSerieNFe() const { return pPvServidor->sPbSerieNFe; }
  void SetsPbSerieNFe(const QString& s) { pPvServidor->sPbSerieNFe = s; }
  QString sPbSerieNFeContingencia() const { return pPvServidor->sPbSerieNFeContingencia; }
  void SetsPbSerieNFeContingencia(const QString& s) { pPvServidor->sPbSerieNFeContingencia = s; }

  // The server half's lookups, told through the shared-utilities callback.
  int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem);
  QString BuscaSerieNota(int CodFormulario);
  int BuscaNumeroNF(int PCodFormulario, const QString& PScan)
  {
    return pPvServidor->BuscaNumeroNF(PCodFormulario, PScan);
  }
  // True when the typed invoice must not be entered: the same supplier (CPF/CNPJ) already has it
  // and the user, told so, either lacks function 456 or answered No to going on.
  bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                             const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                             QString& pSerieExistente, QString& pCodFornecNotaExistente);
};
