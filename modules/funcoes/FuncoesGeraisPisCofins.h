#pragma once
// PIS/COFINS and IPI codes of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h) (the server half's).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisPisCofins : public virtual TParteFuncoes
{
public:
  template <typename... TArgs>
  QString RetornaCSTIPI(TArgs&&... args)
  {
    return pPvServidor->RetornaCSTIPI(std::forward<TArgs>(args)...);
  }
  template <typename... TArgs>
  QString RetornaCSTPisCofins(TArgs&&... args)
  {
    return pPvServidor->RetornaCSTPisCofins(std::forward<TArgs>(args)...);
  }
  QString RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString& PCFOP, const QString& PSubTipo,
                                      const QString& PPessoaFisJur)
  {
    return pPvServidor->RetornaCSTPisCofinsPorRegra(PBasePisCofins, PCFOP, PSubTipo, PPessoaFisJur);
  }
  // Nature of the credit base of a PIS/COFINS CST: "13" for "70", "03" for 50-56 and 60-66,
  // else empty. A CST that is no number (other than "70") throws std::invalid_argument.
  QString RetornaNatBCCreditoPISCOFINSPorRegra(const QString& sPfCST);
  bool EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut, int pCodCliente)
  {
    return pPvServidor->EnquadramentoIPI(pEmpresa, pRevenda, pTipoTransacao, pCodigo_tribut, pCodCliente);
  }
  template <typename... TArgs>
  void RetornaBasePisCofinsRefNCM(TArgs&&... args)
  {
    pPvServidor->RetornaBasePisCofinsRefNCM(std::forward<TArgs>(args)...);
  }
};
