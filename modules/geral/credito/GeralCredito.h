#pragma once
// Customer credit and payment in the general module's client half (TdmGeral, Geral.h): forwarded
// to the server half, the dates as texts of the workstation's format; the discount block, the
// payment conditions, the online payment page and the minimum margins run here.

#include "modules/geral/GeralParte.h"

class TGeralCredito : public virtual TParteGeral
{
public:
  int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                             const QString& Tipo_Servico_OS, const QDateTime& DataProcessamento,
                             const QString& BancoDados, const QString& pParcelas);
  int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                             const QString& Tipo_Servico_OS, const QDateTime& DataProcessamento,
                             const QString& BancoDados, double& dPfTotPrazo, double& dPfTotVencido,
                             const QString& pParcelas, bool pConsideraContatoAtual);
  int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                               const QString& Tipo_Servico_os)
  {
    return pPvServidor->ValidaClienteFaturamento(Empresa, Revenda, Contato, Nro_os, ClienteFat, Tipo_Servico_os);
  }
  // Whether the customer is blocked for discounts (FAT_CLIENTE.BLOQUEADO_PARA_DESCONTO 'S').
  bool ValidaClienteBloqueadoParaDesconto(int Cliente);
  // The same, telling the user where the block is set.
  void ValidaClienteBloqueadoParaDescontoAviso(int Cliente);
  double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual);
  // A new in-memory dataset owned by this module with the monthly list (loaded only when the
  // server answers true).
  bool ValorTitulosAbertoMensal(TClientDataSet*& pDatset, int pCliente, int pGrupo);

  // Payment of attendances (kind "B" counter, "O" workshop order; another kind: none). The
  // entries that go through the card terminals (POS-connected) and the others, and whether every
  // POS-connected entry has a completed payment item (false also when the query fails).
  bool BloqueiaCondicaoZerada(int pContato) { return pPvServidor->BloqueiaCondicaoZerada(pContato); }
  double ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato, const QString& pTipoAtendimento,
                                              const QString& pTiposervicoOS);
  double ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                  const QString& pTipoAtendimento, int pNroOS, const QString& pTipoServicoOS);
  bool CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato, const QString& pTipoAtendimento,
                                            const QString& pTipoServicoOS);
  bool CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao);
  // The online payment page: opens the web front end's "meios-de-pagamento" page in the user's
  // browser, signed in by a short-lived token of the web API, and waits in a window that checks
  // FAT_PAGTO_QRTROV_ITEM every iPbIntervaloPagamentoOnline ms until the payment is complete, the
  // user gives up, the browser started for the page ends or iPbTempoLimitePagamentoOnline ms
  // pass; the last two, unpaid, are told to the user. A page that cannot be opened (a browser
  // that does not start; none configured and an address that is not http(s)) is told at once,
  // without a wait. Answers whether the payment is complete (with pFrenteCaixa: every
  // POS-connected entry paid).
  bool PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString& TipoAtendimento,
                      const QString& TipoServicoOS, double valorTotal, double valorCond,
                      const QString& sPfSolicitacoesOs, bool pFrenteCaixa);
  int iPbIntervaloPagamentoOnline = 2000;
  int iPbTempoLimitePagamentoOnline = 15 * 60 * 1000;
  // Minimum margins of a user (0 when not set), and the one of a department's modality ("A"
  // wholesale, anything else retail).
  void RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double& dPfPerMargemMinRentAtacadoUsuario,
                                           double& dPfPerMargemMinRentVarejoUsuario);
  double RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento);
  bool ConsultarAnaliseCreditoDeps(int piEmpresa, int piRevenda, int piCliente, double pdLimiteRequisitado,
                                   QString& psRetorno, bool pbVerificarUtilizaIntegracao)
  {
    return pPvServidor->ConsultarAnaliseCreditoDeps(piEmpresa, piRevenda, piCliente, pdLimiteRequisitado, psRetorno,
                                                    pbVerificarUtilizaIntegracao);
  }
  void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao)
  {
    pPvServidor->GravaLimiteCredito(piEmpresa, piRevenda, piCliente, pbVerificaUtilizaIntegracao);
  }
};
