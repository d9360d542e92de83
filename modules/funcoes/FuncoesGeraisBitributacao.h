#pragma once
// Parts with two tax regimes in the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h): entry batches of invoices, budgets and workshop orders.

#include "modules/funcoes/FuncoesGeraisParte.h"

class TNFRequest_Bitrib_Oficina;
class TNFRequest_bitributacao;
class TResultadoConsulta;

class TFuncoesGeraisBitributacao : public virtual TParteFuncoes
{
public:
  // Registers the entry invoice's batches through the web API (service kind "A", "O" or "P" from
  // its transaction type); warns with the API's message when it answers an error code.
  void ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal,
                                            const QString& pSerieNotaFiscal, const QString& pTipoTransacao,
                                            int pContador);
  // The item's batches with a balance, oldest first; a new dataset owned by the caller.
  TClientDataSet* BuscaQtdDisponivel_PecPecaDuasTributacoes(int Empresa, int Revenda, int pItemEstoque);
  // One outgoing invoice item takes from one batch (the caller's query's first row, else the
  // oldest batch), at most its balance (for a batch of the caller's query the stored one, unless
  // pOpcao is "E"): the reference is recorded and, unless pOpcao is "E", the balance reduced,
  // both or neither; the quantity taken, or 100000 when no batch (with balance) is left. A
  // reference or a reduction that cannot be written raises EDatabaseError and leaves nothing.
  double GravaFatMovimentoItemReferencia(TNFRequest_bitributacao& sLcClasseBitTribut, int pItemEstoque, int pOrdem,
                                         double pQuantidade, TClientDataSet* cdsConsultaInvent,
                                         const QString& pComandText, const QString& pOpcao);
  // The first part row of the workshop order ("O") or budget request, allotted to its batches.
  void ChamaGravaOSPecPecaDuasTributacoes(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut);
  // Allots a workshop-order part (oldest batch, its balance reduced once) or a budget part (the
  // oldest batch it is not yet allotted to, nothing reserved); the quantity allotted. An order's
  // row and its batch's reduction are written together: when either fails, neither is kept and
  // EDatabaseError is raised; other errors of the allotment are logged and swallowed.
  double GravaOficinaMaisTrib(TNFRequest_Bitrib_Oficina& sLcClasseBitTribut, int pItemEstoque, double pQuantidade);
  bool VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque,
                                            const TNFRequest_Bitrib_Oficina& sLcClasseBitTribut);

private:
  QString SQLLotesDisponiveis(int Empresa, int Revenda, int pItemEstoque) const;
  void SubtraiSaldoLoteBitributacao(const TResultadoConsulta& Lote, qsizetype i, double dQuantidade);
  // The stored balance of batch row i (0 when the batch is not found).
  double SaldoLoteBitributacao(const TResultadoConsulta& Lote, qsizetype i);
  // Runs the statement of a batch use and reduces the batch by dCarga (none when 0), in the
  // caller's transaction or one of its own: both or neither; a failure raises EDatabaseError.
  void GravaUsoDoLote(const QString& sComando, const TResultadoConsulta& Lote, qsizetype i, double dCarga);
  QString TipoAtendimentoNotaEntrada(const QString& sTipoTransacao);
  bool VerificaLancamentoOS(const TNFRequest_Bitrib_Oficina& r, int iLancamento, int pItemEstoque);
  bool BuscaItensOrcamentoMaisTrib(const TNFRequest_Bitrib_Oficina& r, int iLancamento, int pItemEstoque,
                                   int iNumeroLote, int iContadorLote, const QString& sTipoTransacaoLote,
                                   const QString& sSerieLote);
  QString SQLInsereMaisTrib(const QString& sTabela, const QString& sColunaDocumento, const TNFRequest_Bitrib_Oficina& r,
                            int iLancamento, const TResultadoConsulta& Lotes, qsizetype i);
};
