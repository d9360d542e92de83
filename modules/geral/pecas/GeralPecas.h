#pragma once
// Parts in the general module's client half (TdmGeral, Geral.h): stock movements and costs,
// discounts and promotions, two-tax-regime batches, parts, workshop and vehicle checks; most
// forward to the server half. The department of the promotions in use is kept by the server half.

#include "modules/geral/GeralParte.h"

class TGeralPecas : public virtual TParteGeral
{
public:
  // Parts stock (forwarded): quantity 0 reads the figure, another moves it (see the server
  // half); without a connection the shared one, without UsaTransacao a transaction of its own.
  double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo, const QString& Opcao,
                       double Quantidade)
  {
    return MovimentaItem(PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade, true);
  }
  double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo, const QString& Opcao,
                       double Quantidade, bool UsaTransacao);
  double MovimentaItem(TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                       const QString& Opcao, double Quantidade, bool UsaTransacao)
  {
    return pPvServidor->MovimentaItem(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                                      UsaTransacao);
  }

  // The department whose promotions apply.
  QString sPbDepartamentoPromocao() const { return pPvServidor->sPbDepartamentoPromocao; }
  void SetsPbDepartamentoPromocao(const QString& s) { pPvServidor->sPbDepartamentoPromocao = s; }

  // Costs, discounts and promotions, two-tax-regime batches, parts, workshop and vehicle checks
  // (pecas/).
  double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno)
  {
    return pPvServidor->CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno);
  }
  bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QDateTime& pDataInicialMovimento,
                             bool pEncerramento);
  double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral)
  {
    return pPvServidor->CalculaCustoFidelidade(PEmpresa, PRevenda, Codigo_Interno, Perc_Lote, pGeral);
  }
  void CalculaCustoFidelidadeDataset(TPacoteDados& pCds) { pPvServidor->CalculaCustoFidelidadeDataset(pCds); }
  double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao, int pCliente)
  {
    return pPvServidor->CalculaPrecoCusto(Empresa, Revenda, ItemEstoque, TipoTransacao, pCliente);
  }
  double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao,
                               double PValor)
  {
    return pPvServidor->CalculaPrecoAcrescimo(PEmpresa, PRevenda, PItemEstoque, PTipoTransacao, PValor);
  }
  int ItemSubstituido(int codempresa, int coditem) { return pPvServidor->ItemSubstituido(codempresa, coditem); }
  int Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                          const QString& OrigemContato)
  {
    return Desconto_Individual(Item_Estoque, Pct_Desconto, 0, VerificarPermissaoItem, Nro_cliente, 0, OrigemContato);
  }
  int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                          int Nro_cliente, int Politica, const QString& OrigemContato)
  {
    return pPvServidor->Desconto_Individual(Item_Estoque, Pct_Desconto, Vlr_Peca, VerificarPermissaoItem, Nro_cliente,
                                            Politica, OrigemContato);
  }
  // On the processing date; the last form discards the price.
  int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao);
  int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, const QDate& PData);
  int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno);
  void DefinirUtilizaPrecoMarkup(int Departamento) { pPvServidor->DefinirUtilizaPrecoMarkup(Departamento); }
  static double ArredondaUmValor(const QString& PTipoArredondamento, double PValor)
  {
    return TdmGeralServer::ArredondaUmValor(PTipoArredondamento, PValor);
  }
  void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                            const QString& SerieNotaFiscal, const QString& TipoTransacao, int Contador,
                                            int ItemEstoque, int OrdemItemNf, double quantidadeDevolvida)
  {
    pPvServidor->SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                      TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                      quantidadeDevolvida);
  }
  void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                               const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                               int Contador, int ItemEstoque, int OrdemItemNf,
                                               double quantidadeUtilizada)
  {
    pPvServidor->SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                         TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                         quantidadeUtilizada);
  }
  bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade)
  {
    return pPvServidor->DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento, Quantidade);
  }
  bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
  {
    return pPvServidor->ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
  }
  bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                            int NroLancamento, int ItemEstoque, const QString& TipoOperacao)
  {
    return pPvServidor->Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao,
                                                             NroLancamento, ItemEstoque, TipoOperacao);
  }
  bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento, int Nro_OS)
  {
    return pPvServidor->GravaPecaPendenteOS(Empresa, Revenda, Contato, Nro_Solicitacao, Nro_Lancamento, Nro_OS,
                                            pPvCallback);
  }
  int ImpressoraRomaneio(int Item_Estoque) { return pPvServidor->ImpressoraRomaneio(Item_Estoque); }
  bool EncerrarOSPorSolicitacaoScania() { return pPvServidor->EncerrarOSPorSolicitacaoScania(); }
  bool VeiculoPossuiOSInternaAberta(const QString& psTipoTransacao, const QString& psChassi, QString& sPfMsge)
  {
    return pPvServidor->VeiculoPossuiOSInternaAberta(psTipoTransacao, psChassi, sPfMsge);
  }
  // The query of the stored goods of a part still available (the callers run it).
  QString VerificaArmazem(int Contato, int item, const QString& tipo);
  // Empty when the warranty service reached its minimum completion (or none applies); else the
  // message (shown as a warning with pPfMsg).
  QString VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico, double dPfTPR,
                                       double dPfTempoAtual, const QString& sPfTipoServ, bool pPfMsg,
                                       const QString& sPfModelo, const QString& sPfMo);
  // Days a reconditioned part may take to come back (999: no reconditioned part involved).
  int VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString& tipo);
  // Empty when the parts report may run for the period; else why not.
  QString BloqueiaRelPecas(const QDate& PDataFim, const QString& PRevendaRel, const QString& PTipoRel);
  bool UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo);
  bool BuscaPoliticaOrigem(int Empresa, int Revenda, double& Percentual, const QString& Origem)
  {
    return pPvServidor->BuscaPoliticaOrigem(Empresa, Revenda, Percentual, Origem);
  }
  int BuscaUsuarioResgateCRM(int Empresa, int Revenda, int Usuario)
  {
    return pPvServidor->BuscaUsuarioResgateCRM(Empresa, Revenda, Usuario);
  }
};
