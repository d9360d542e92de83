#pragma once
// The consumption-tax reform (CBS, IBS, IS) in the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h): applicability and CST rules, the tax-calculation web API,
// item tax rows and invoice totals.

#include "modules/funcoes/FuncoesGeraisParte.h"

#include <array>

class TResponse_GeraMovimentoImpostos;
class TResultadoConsulta;

// Answer of the CST and classification choice: "S" or "N", the classification, its CST (the
// fourth is not used).
using TResultArray = std::array<QString, 4>;

class TFuncoesGeraisReforma : public virtual TParteFuncoes
{
public:
  // Whether the reform applies to the current company and dealership on the processing date:
  // the dealership's optional date decides alone when it is set, else the database's mandatory
  // date; a dealership in the simplified regime only with ENVIA_CBSIBSIS_SIMPLES_NACIONA "S".
  bool ConsiderarReformaTributaria2025();
  // Whether the invoice's reform values are those entered in the back office.
  bool EntraComValoresRTCNaRetaguarda(const QString& sPfModadlidade, const QString& sPfTipoNotaCredDeb) const;
  // EhNDAntecipacaoPagto: with the vehicle sale checks (FuncoesGeraisVeiculos.h).
  // Offers the tax's CST rows (narrowed by the caller's SQL fragment) for one choice; "S", the
  // chosen classification and its CST when a new one was chosen, else "N".
  TResultArray BuscaCOD_CLASSIF_CBSIBS(const QString& sPfImposto, const QString& sPfCOD_CLASSIF_CBSIBS_Atual,
                                       const QString& sPfFiltroGer_CST);
  // A column (a plain column name) of the tax's row of that classification; empty when none.
  QString BuscaStringNaGer_CST(const QString& sPfImposto, const QString& sPfCOD_CLASSIF_CBSIBS_Atual,
                               const QString& sPfField);
  // The CST rows of the classifications given and the reference rule of the transaction type and
  // the customer (category, delivery state); the integers keep their values when nothing matches.
  void RetornaIdTabelaGerCst(int& iPfIdCstIs, int& iPfIdCstIbsCbs, int& iPfIdCstRegular, QString& sPfIdReferenciaCst,
                             const QString& sPfTipoTransacao, const QString& sPfCodFornecedor,
                             const QString& sPfCodClassifIs, const QString& sPfCodClassifCbsIbs,
                             const QString& sPfClassTribReg);
  // The first inconsistency between the CSTs and the bases and regular values given, empty when
  // there is none ("O CST [...] exige ..." / "... não permite informar ...").
  QString ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg,
                                     double dPfValTribIbsMunReg, double dPfValTribIbsUfReg, const QString& sCstCbsIbs,
                                     const QString& sCstIs, const QString& sCstReg);
  // The customer of the current dealership's contact; 0 when none.
  int BuscaClienteTomador(int PContato);

  // ---- consumption-tax reform: the tax-calculation web API
  // The day's log file of the calculation in the dealership's file folder.
  QString RetornaFileLogImpostos();
  // Posts one item's request; the answer's JSON, or empty after a failure already shown. A
  // request without any answer leaves with EOperacaoCancelada (messages shown, nothing else).
  QString ChamaAPICalculoMovimentoImpostos(int PEmpresa, int PRevenda, const QString& PTipoTransacao,
                                           const QString& POrigemDaTabelaImpostos, const QString& PRealizaGravacao,
                                           int PContato, int PCodigoCliente, const QString& PVeiculoServico,
                                           int PItemEstoque, int POrdemDoItem, const QString& PNCM, double PBaseCalculo,
                                           int PPropostaVeiculo, int PNegociacaoVeiculo, int PNroOs, int PNroLancamento,
                                           int PNroSolicitacao, int PNroLancamentoSol, double PNBSServico,
                                           double dPQuantidade, const QString& sPfUf, const QString& sPfMunicipio,
                                           int iPfCategoriaCliente);

  // ---- consumption-tax reform: item tax rows and invoice totals
  // The query of the items of one invoice of one kind ("P" parts, "L" free description, "S"
  // services, "V" vehicles) with the columns the tax rows read; empty for another kind.
  QString RetornaSQLItensDaNF(int PNumeroNota, const QString& PSerieNota, const QString& PTipoTransacao,
                              const QString& PTipoItem, int PContadorNota, int iPfEmpresa, int iPfRevenda) const;
  // The tax rows of the line of a referenced invoice (found by its access key, company and
  // dealership) for an item code of a part, service, free description or, bVeiculo, vehicle.
  static QString SQLImpostosNotaReferenciada(bool bVeiculo);
  // One FAT_MOVIMENTO_IMPOSTOS row per line of the invoice and the header's totals, when the
  // reform applies (else only bPfEmitiuNFeDePecas := true). Runs in the caller's transaction, or
  // in its own when none is open. False after any stop, with the rows rolled back and the reason
  // in the day's log: sPfMensagem the user's message (customer without postal code, CST 400),
  // sPfMsgException a database error; a refused calculation was already shown by the client. A
  // request without any answer rolls back too and leaves with EOperacaoCancelada. sPfSQLInsert:
  // the last statement written. Zero companies and dealerships are the current ones.
  bool InsereMovimentoImpostos(int iPfNumeroNota, const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                               const QString& sPfTipoItem, const QString& sPfOrigemDaTabelaImpostos, int iPfContato,
                               int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                               bool bPfFormularioEhNFe, QString& sPfMensagem, bool& bPfEmitiuNFeDePecas,
                               QString& sPfSQLInsert, QString& sPfMsgException, int iPfEmpresaDest, int iPfRevendaDest,
                               int iPfEmpresaOrig, int iPfRevendaOrig);
  // The invoice's sums of its tax rows and its invoice-level values into the header; false, the
  // transaction rolled back and "[Erro 2133] ..." in sPfMsgException when that fails.
  bool AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov, int iPfTipoOperGov,
                                   int iPfContadorNota, const QString& sPfSerieNota, const QString& sPfTipoTransacao,
                                   double dPfPercentualRedutorGov, bool bPfEhSuframa, bool bPfEhOrgaoPublico,
                                   bool bPfEhZonaFranca, QString& sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                   const QString& sPfIndBemMovelUsado);
  // State, municipality code and category of the address taxed for the customer of the sale, and
  // the delivery customer (the sale's delivery place, else the customer itself).
  void RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest, int iPfRevendaDest, int iPfContato,
                                          QString& sPfUf, QString& sPfMunicipio, int& iPfCategoriaCliente,
                                          int& iPfClienteEntrega);
  // The next free ID_MOV_IMP, drawn on the shared connection (inside the caller's transaction).
  QString BuscaIdMovImp();
  // Taxable amount of a line: value + addition 1 - (taxes + addition 2), less the ICMS computed
  // but not written; a negative result becomes the taxes ("L") or the value.
  static double CalculaBaseImpostos(const QString& sPfTipoItem, const QString& sPfCalculaIcmsNaoGrava,
                                    double dPfValorItem, double dPfImpostos, double dPfIcmsOutros, double dPfAdicional1,
                                    double dPfAdicional2);

private:
  bool EnviaCBSIBSISSimplesNacional(const QString& sEnquadradoNoSimples, const QString& sLucroPresumido,
                                    int iRegimeTributario);
  bool CopiaImpostosNotaReferenciada(const QString& sPfChaveRef, const QString& sPfCodigoItem, double dPfQuantidade,
                                     const QString& sPfOrigem, int iPfEmpresaOrig, int iPfRevendaOrig,
                                     TResponse_GeraMovimentoImpostos& A);
  QString SQLInsereLinhaMovimentoImpostos(const QString& sPfIdMovImp, const TResultadoConsulta& l, qsizetype i,
                                          const QString& sPfOrigem, const TResponse_GeraMovimentoImpostos& A);
  QString SQLAtualizaValoresGovernoImpostos(const TResultadoConsulta& l, qsizetype i, const QString& sPfOrigem,
                                            const TResponse_GeraMovimentoImpostos& A);
  void BuscaEnderecoCliente(int iPfCliente, QString& sPfUf, QString& sPfMunicipio, int& iPfCategoriaCliente);
  void BuscaEnderecoFrenteCaixa(int iPfNroEndereco, int iPfClienteEntrega, int iPfEmpresaDest, int iPfRevendaDest,
                                int iPfContato, QString& sPfUf, QString& sPfMunicipio, int& iPfCategoriaCliente);
};
