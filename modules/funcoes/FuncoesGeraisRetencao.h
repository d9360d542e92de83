#pragma once
// Income-tax and PCC withholding in the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisRetencao : public virtual TParteFuncoes
{
public:
  // computed in turn (PContadorItem 1 to PQtdServico); the caller keeps the accumulators, zero
  // before the first. Rounding mode "A" rounds to cents, any other text truncates (TruncaValor).
  double BuscaAliquotaIR(int PCliente, const QString& PTipo) { return pPvServidor->BuscaAliquotaIR(PCliente, PTipo); }
  void CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico, const QString& PTipoCalculo,
                        double PValTotal, double& PBaseTotalIR, double& PValorIrItem, double& PValorTotalItem,
                        double& PSomatorioIRItem, double& PAliquotaIrServico, const QString& PArredondaTruncaIR);
  void CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString& sPfTipoCalculo,
                         const QString& sPfArredondaTruncaPCC, double dPfValServico, double dPfPAliquota,
                         double& dPfValBaseAcumulada, double& dPfValItemAcumulado, double& dPfValItemCalculado,
                         double& dPfDiferenca);
  // IR of one part: its kind (fiscal class, else category; "P" for an unknown part) and rate,
  // its base (with the withheld ICMS for a public body that sums it) and value (not rounded).
  void CalcularIrPecas_PorItem(const QString& PEmpresa, const QString& PTipoNota, const QString& PSomaICMSRetido,
                               const QString& POrgaoPublico, int PProduto, int PCliente, double PValTotal,
                               double PValIcmsRetido, QString& Pcategoria, QString& PDescCategoria, double& PBaseIRItem,
                               double& PBaseTotalIR, double& PValorIrItem, double& PSomatorioIRItem,
                               double& PAliquotaIRItem);
  // IR of all the parts of a workshop order ("O"), counter sale ("B") or contact's requested
  // parts ("R"), summed per run of equal kinds; PValorIrItem is kept when the last run sums 0.
  void CalcularIrPecas_PorTotal(const QString& PEmpresa, const QString& PTipoNota, const QString& PTipoServicoS,
                                const QString& PSomaICMSRetido, const QString& POrgaoPublico, int PIdentificador,
                                int& PCliente, double& PValorIrItem);
};
