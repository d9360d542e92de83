#pragma once
// Workshop diagnostics, the inspection check-list, maker orders, budget availability and the
// closing of counter attendances in the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisOficina : public virtual TParteFuncoes
{
public:
  // DTC grid: one row per system of the vehicle (TIPO_DTC 1 to 7, its description, DTC1 to
  // DTC6), filled from the stored rows of the source (COD_DTC_1 to COD_DTC_6) from its current
  // row on; bPfCriarLinhas makes the seven rows anew.
  void CarregaGridDTC(TClientDataSet* dPfCdsGrid, TClientDataSet* dPfCdsFonte, bool bPfCriarLinhas);
  // Whether a code was typed for the engine (types 1 to 3) or the communication (6).
  bool VerificaDTC(TClientDataSet* dPfCdsGrid);
  // Writes the grid into the order's stored rows: emptied types deleted, others changed or
  // inserted (with LINHA and SEQUENCIA 1 unless iPfNroLinha is -1).
  void AtualizaDTC(TClientDataSet* dPfCdsGrid, TClientDataSet* dPfCdsDestino, int iPfNroOS, int iPfNroLinha);
  // Fills cdsRelCheckListInspecao with the check-list of the order's kits for the printed kinds
  // ("N": not printed); true when it has rows.
  bool GravaCheckListInspecao(int pNrOS, const QString& Impressao_Externa, const QString& Impressao_Interna,
                              const QString& Impressao_Garantia, const QString& Impressao_Revisao);
  bool AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString& pStatus)
  {
    return pPvServidor->AtualizaPedidoSalesFord(pEmpresa, pRevenda, pPedido, pStatus);
  }
  // The amount as a negative number, from a text edit (Sender), then from the row whose CODIGO
  // is sLcConta in dtsValor's dataset, then in cdsValor; each source given replaces the result
  // of the one before. Any error gives 0.
  double SnapOn_ObtemValorContaNegativa(QObject* Sender, TClientDataSet* dtsValor, const QString& sLcConta,
                                        TClientDataSet* cdsValor);

  // ---- budget availability and closing of counter attendances
  double VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente, int iEmpresa, int iRevenda,
                                         double dValorSol, int& iOrcamento)
  {
    return pPvServidor->VerificarValorDisponivelEmpenho(iOrigem, iDepartamento, icliente, iEmpresa, iRevenda, dValorSol,
                                                        iOrcamento);
  }
  // Returns the quantities of the day's counter parts never sent to the cash desk to their
  // two-tax-regime batches and deletes them, part by part, in one transaction (the caller's,
  // or one of its own). sPDataCaixa is the day as the workstation writes it ("dd/mm/yyyy").
  // The first failing statement is shown in the error notice and stops the clean-up: in its
  // own transaction everything is rolled back, in the caller's the caller must roll back.
  // False then, or when the cash desk or the day is no number or date (nothing runs).
  bool VerificaAtendemintosBalcaoPendentes(const QString& sPCaixa, const QString& sPDataCaixa);
};
