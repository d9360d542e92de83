#pragma once
// TdmFuncoesGeraisServer: the server half of the general-functions pair. It holds the pair's SQL
// datasets and providers on the shared connection, runs the SQL of the pair's operations and
// talks to the companion library VQFuncoesGerais01 (our TFuncoesGerais01), whose session it
// opens at creation and ends at destruction. It never shows a dialog. Created and owned by
// TdmFuncoesGerais.

#include "modules/funcoes/MargemLucroST.h"
#include "modules/funcoes/integracoes/DataLake.h"
#include "modules/funcoes/integracoes/MediaMovelPonderada.h"
#include "modules/funcoes/soap/GatewaySms.h"
#include "modules/geral/EmailTrov.h"

#include "app/Arredonda.h"
#include "app/ConsultaBanco.h"
#include "app/MensagemWeb.h"
#include "db/ClientDataSet.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"
#include "modules/fiscal/ServicosFiscais.h"
#include "modules/geral/GeralBibliotecas.h"
#include "platform/DataLakeNFePdt.h"
#include "platform/FuncoesGerais01.h"

#include <memory>
#include <thread>
#include <vector>

class QIODevice;
class TAplicacao;
class TCheckListBox;
class TcxGridDBTableView;
class TdmConexao;

class TdmFuncoesGeraisServer : public TDataModule
{
  Q_OBJECT
public:
  TdmFuncoesGeraisServer(QObject* pOwner, TAplicacao& apl, TdmConexao& con,
                         std::shared_ptr<TFuncoesGerais01> pBiblioteca);
  // Ends the library session of iPvIDSessao; its errors are swallowed.
  ~TdmFuncoesGeraisServer() override;

  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TdmConexao& Conexao() const { return *pPvConexao; }
  TSQLDataSet* Sds(const QString& sNome) const { return Componente<TSQLDataSet>(sNome); }
  TDataSetProvider* Dsp(const QString& sNome) const { return Componente<TDataSetProvider>(sNome); }
  TClientDataSet* Cds(const QString& sNome) const { return Componente<TClientDataSet>(sNome); }

  // ---- life cycle
  // Prepares every SQL dataset: the default before-open handler where none is set, the shared
  // connection, and a text with parameters converted once for the database kind.
  void SetaConexao();
  // Opens the library session: true when the library fits the database version; pVersaoDll
  // receives the library's version text.
  bool CriadmServer(QString& pVersaoDll);
  // Version check of a program through the library (after handing it the application and the
  // connection). What the library raises (EGeral01) reaches the caller.
  void VerificaVersao(const QString& pPrograma, const QString& pVersao);
  // Closes the SQL dataset of that name; nothing for an unknown name.
  void FechaSds(const QString& pNomeSds);
  // The module as a modal exchange with the web front end; answers the modal result there.
  int ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

  // ---- dataset hooks
  // On SQL Server the non-empty parameter values are written into the text; then the dialect.
  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
  // Every field written by updates, none used to find the row.
  void sdsPadraoAfterOpen(TSQLDataSet* DataSet);
  void sdsAuxAfterOpen(TSQLDataSet* DataSet);
  void sdsEnviaSMSAfterOpen(TSQLDataSet* DataSet);
  void sdsFordFacilAfterOpen(TSQLDataSet* DataSet);
  // Write-through handlers of client datasets (both halves use these).
  void cdsPadraoAfterPost(TClientDataSet* DataSet);
  void cdsPadraoAfterDelete(TClientDataSet* DataSet);
  void cdsPadraoAfterCancel(TClientDataSet* DataSet);
  // The reconcile-error question; answers the action chosen there.
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos);
  void LigaHandlersPadrao(TClientDataSet* DataSet);

  // ---- statements and text logs
  // Runs the statement as written on the given connection (no parameters, no conversion, no
  // error row); false with the error kept in MensagemErro().
  bool ExecutaDML(TSQLConnection* tConexao, const QString& sPfComando);
  const QString& MensagemErro() const { return sPvMensagemErro; }
  // Appends the line to the text file (created when missing); answers "NULL".
  QString EscreveLogSemData(const QString& sLcArquivo, const QString& sLcErro);

  // ---- SQL text helpers
  QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                            int Opcao, const QString& Separador);
  QString SQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& SeparadorCampos,
                           const QString& SeparadorRegistros, const QString& PFormato);

  // ---- tax rules
  // ICMS-ST profit margin in percent (see TMargemLucroST); statement errors and an NCM that is
  // not digits raise EDatabaseError.
  double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                              const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                              const QString& PItemOriginal);

  // ---- ICMS relief, ICMS-ST, FCP-ST and DIFAL switches (FuncoesGeraisICMSServer.cpp). Values
  // are bound; money is rounded to cents with Arredonda at every step (the ST computations half
  // away from zero); a zero divisor gives 0. Database errors raise EDatabaseError.
  // Relief formula of the customer's state: GER_ESTADO.ICMSDESONERADO_NOVAFORMULA ("S" for
  // null); the state text itself when the state has no row (empty for an unknown customer).
  QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm);
  // Relieved ICMS of a part, a vehicle and a free-description line; pEmpresa/pRevenda -1 for the
  // current ones. Without a CFOP for the situation the callback gets the [Erro 2081] warning
  // and the result is 0.
  double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao, double PValLiquidoItem_I,
                         TDBXCallback* cbPfMensagem, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                         bool PConsumidorFinal);
  double CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente, const QString& PCodigoTransacao,
                                      int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo,
                                      TDBXCallback* cbPfMensagem, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                      bool PConsumidorFinal);
  double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao, int PCodigoTributacao,
                                        int PCodigoOperacao, double PValLiquido, TDBXCallback* cbPfMensagem,
                                        int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                        double PValorPisMaisValorCofins);
  // The shared ICMS-ST computation with the current dealership's state; PValFCP is kept unless
  // the poverty fund applies.
  void CalculaValorICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                              double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                              double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                              double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria,
                              double& PValFCP, const QString& PSuframa, double ValorTotalItemICMSNormal,
                              double PPctCargaTribMedia, bool PUtilizaSuframaNordeste,
                              const QString& PSomaIPIICMSCalcST, double PctBaseICMSRetido, const QString& PUFCliente,
                              double PPctFECP, double PAliqFCPST, bool PbFCPCompoeICMSSTDIFAL,
                              const QString& PEhOrgaoPublico, bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto,
                              int PNroOS, const QString& PConsumidorFinal);
  void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria)
  {
    ::CalculaValorICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item, Pct_Margem_Lucro,
                               Aliquota_ICMS_Ret, Basef_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria);
  }
  // FCP-ST rate of the CFOP for the customer's delivery state (pUFRevenda when it has none);
  // 0 for an unknown customer or without a FAT_CFOP_UF row.
  double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString& pUFRevenda);
  // State switches of GER_ESTADO (exactly "S"; false for a state without a row).
  bool RetornaICMSSTPelaDIFAL(const QString& pUFCliente);
  bool CalculaStVeiculoNovoPorDIFAL(const QString& pUFCliente);
  bool RetornaFCPCompoeICMSSTDIFAL(const QString& pUFCliente);

  // ---- PIS/COFINS and IPI codes, income tax, invoice totals (FuncoesGeraisPisCofinsServer.cpp,
  // FuncoesGeraisTotaisServer.cpp). Values are bound; codes given as text that are no number
  // raise EDatabaseError, as do database errors.
  // CST of IPI and of PIS/COFINS for the item's situation; person kind "O" falls back to "F";
  // an empty fiscal position is 0; a one-character CST gets a leading "0".
  QString RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                        const QString& PCFOP, const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI,
                        const QString& PPosicaoFiscal, const QString& PComSemBaseIPI);
  QString RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                              const QString& PCFOP, const QString& PPessoaFisicaJurica,
                              const QString& PComSemValorPisCofins, const QString& PPosicaoFiscal,
                              QString& sPfNatOperacaoCred, const QString& PComSemBasePisCofins, QString& sPfNAT_REC);
  // CST of PIS/COFINS of an entry by the fixed rule of the base, the CFOP, the sub-type and the
  // person kind ("50", "60", "70", "73" or "98").
  QString RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString& PCFOP, const QString& PSubTipo,
                                      const QString& PPessoaFisJur);
  // Whether the tax code has an IPI framing in the transaction type for the customer (a row for
  // customer 0 or less frames every customer).
  bool EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut, int pCodCliente);
  // PIS/COFINS bases and rates of the NCM reference for the customer's state; for an unknown
  // customer the four outputs are left as they are, otherwise both bases are set (0 without a
  // reference row) and the rates only from a row.
  void RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao,
                                  int Cliente, int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                                  const QString& NCM, int PIndicadorPresenca, double& PBasePISRefNCM,
                                  double& PBaseCOFINSRefNCM, double& PPctPisRefNCM, double& PPctCofinsRefNCM);
  // Income-tax rate (percent) of the customer for a kind of item (its first letter: A, C, L, O,
  // P, S, V): the customer's own when it withholds and has one, else the dealership's rate of
  // parts, of services or of services to a public body of another state.
  double BuscaAliquotaIR(int PCliente, const QString& PTipo);
  // Recomputes the header totals of the packet's invoice (its first row) from its items; numbers
  // are bound, so no locale reaches the statement. Runs in the caller's transaction.
  void TotalizaNF(const TPacoteDados& cdsPCapa);
  // INDTOT of the CFOP (1 for null or no row).
  int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP);
  // Final consumer and presence indicator of the sale's additional data; without a row True
  // and 0.
  void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString& POrigem,
                                               int& PIndicadorPresenca, bool& PConsumidorFinal);
  // State of the customer by its address kind, else the dealership's; empty for an unknown one.
  QString RetornaUFCliente(int Empresa, int Revenda, int Cliente);

  // ---- part prices and the parts price selection (FuncoesGeraisPrecosServer.cpp,
  // FuncoesGeraisSelecaoPecasServer.cpp). Prices are read through the dealership's price table
  // as every price column of PEC_ITEM_ESTOQUE is. Database errors raise EDatabaseError unless
  // said otherwise.
  // Price of a part of the current company by the valuation: "G" guarantee, "M"/"R" cost, with
  // mark-up the mark-up price when above 0, else the public price; 0 for an unknown part.
  double RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem);
  // PEC_PARAMETRO.USA_PRECO_MARKUP of the company and dealership is "S".
  bool UsaPrecoMarkUp(int pEmpresa, int pRevenda);
  // Discount 1 to 5 of the part's economic batch; 0 for another number or without a batch.
  double DescontoLoteEconomico(int cod_item, int num_lote);
  // Records the public price of a part for the processing date (one row per date, the last
  // price); false on any error, told through the callback unless bPfAgenda.
  bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, TDBXCallback* cbPfMensagem, bool bPfAgenda);
  // The selected rows of pcdsSelecionado become item rows of pcdsSelecao (see InsereItemSelecao);
  // the p*Campo* arguments name the fields of the selected rows.
  void InsereSelecao(TPacoteDados& pcdsSelecao, const TPacoteDados& pcdsSelecionado, const QString& Para_ICMS_Retido,
                     const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda,
                     const QString& pValorizacao, const QString& SubTipoTransacao, const QString& pIpiVendaTransacao,
                     const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE, const QString& pUFCliente,
                     const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
                     bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
                     double pPctCargaTribMedia, const QString& pCampoOrdem, const QString& pCampoCodigo,
                     const QString& pCampoQuantidade, const QString& pCampoPreco, const QString& pCampoDesconto,
                     const QString& pCampoPreco4Casas, const QString& pCampoPerDesconto, int PIndicadorPresenca,
                     bool pCalculaComDifal);
  // One part given by its values becomes an item row of pcdsSelecao.
  void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
                    double val_frete, TPacoteDados& pcdsSelecao, const QString& Para_ICMS_Retido,
                    const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda,
                    const QString& pValorizacao, const QString& SubTipoTransacao, const QString& pIpiVendaTransacao,
                    const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE, const QString& pUFCliente,
                    const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
                    bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
                    double pPctCargaTribMedia, const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra,
                    int PIndicadorPresenca, bool pCalculaComDifal);

  // ---- lookups
  // GER_USUARIO.GRUPO of the user; 0 when none. Database errors raise.
  int BuscaGrupo(int PUsuario);
  // VEI_PARAMETRO.UTILIZA_WEBMOTORS of the company and dealership is "S". Database errors raise.
  bool UtilizaWebVeiculos(int pEmpresa, int pRevenda);
  // Loads the four-decimals switch of parts prices (GER_REVENDA.USAR_4DECIMAIS_PECAS = "S") of the
  // current company and dealership; set at sign-in. Database errors raise.
  void PovoaUsa4CasasDecimais();
  bool Utiliza4DecimaisPecas() const { return bPvUtiliza4DecimaisPecas; }

  // ---- special-customer classification (credito/): one classification module per call, on
  //      the caller's connection (see TdmIntegracaoTrovDMSFuncoesGerais); dates as texts.
  int ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                        const QString& DataProcessamento, int Opcao);
  bool TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao,
                                   int Condicao, const QString& Marca, const QString& Modelo, const QString& Local,
                                   const QString& NovoUsado, const QString& BancoDados,
                                   const QString& DataProcessamento);
  // The database kind is the application's.
  int BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa, const QString& DataProcessamento,
                       int& TotalRevisoes);

  // ---- folders, images, lookups and brand parameters of the general functions (the client
  // half shows the dialogs); database errors raise
  // Roots of the vehicles' attachment folders and of the proposals' linked documents
  // (VEI_PARAMETRO), trimmed; "" when not set.
  QString DirPastaAnexos(int pEmpresa, int pRevenda);
  QString DirPastaDocVinculado(int pEmpresa, int pRevenda);
  struct TParametrosImagem
  {
    QString sDirImagemCliente;
    QString sDirImagemNotaFiscal;
    QString sSeparador;
    QString sTerminacao;
  };
  // Customer-image settings of GER_REVENDA; all empty for an unknown dealership.
  TParametrosImagem ParametrosImagem(int pEmpresa, int pRevenda);
  // The customer's CPF plus CNPJ as one number, each 0 when missing or not a number.
  qint64 NumeroCPFCNPJCliente(int PCliente);
  // Destination companies of a master company (EMPRESAS_DESTINO split at ","; 0 for a piece that
  // is no number); empty for another company.
  QList<int> EmpresasDuplicacao(int PEmpresaOrigem);
  // FOR_PARAMETRO.UTILIZA_SALES_FORCE and FCA_PARAMETRO.UTILIZA_AGENDAMENTO_ONLINE_FCA; "" when
  // there is no row.
  QString UtilizaSalesForce(int pEmpresa, int pRevenda);
  QString UtilizaAgendamentoOnlineFCA(int pEmpresa, int pRevenda);
  // GER_DADOS_PAF_ECF.CODIGO_MD5 of the state, else of "SP"; "" when neither exists.
  QString RetornaCodigoMD5(const QString& sUF);
  // Highest NRO_LANCAMENTO of the contact's OFI_PECA_SOLICITADA rows; 0 when none.
  int UltimoNroLancamento(int pEmpresa, int pRevenda, int pContato);

  // ---- vehicle sale checks (read only; database errors raise unless said otherwise)
  // False when the proposal has no row or a gatehouse row of its invoices holds the vehicle
  // ("N"); pDtLiberacao: the expected delivery date of the last row read.
  bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, QDate& pDtLiberacao);
  // An identical vehicle in stock bought from the factory earlier and not reserved by another
  // proposal; the most recently bought of them in pfVeiculoMaisAntigo (emptied when none). A
  // vehicle code that is no number finds none.
  bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                 QString& pfVeiculoMaisAntigo);
  // Whether an invoice of type sPfTransacao may follow the vehicle's last finished invoice; the
  // explanation in sPfMensErro when it may not.
  bool VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo, const QString& sPfTransacao,
                                    QString& sPfMensErro);
  // Payment conditions of the kind ("D", "B", "A", other: any) of the proposal (when given) or
  // the workshop contact: their count; 0 for neither number; -1 when the query fails or the
  // number is no number (kept and logged by the connection).
  int VerificaCondPagto(int pEmpresa, int pRevenda, const QString& sPfTipoDeConsulta, const QString& sPfNrContato,
                        const QString& sPfNrProposta);
  // Whether the access key is a debit note of payment advance of the dealership.
  bool EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString& sPfChaveRef);

  // ---- workshop check-list and maker orders
  // Check-list rows of the kits used in the order by services of the given kinds of order.
  TPacoteDados CheckListInspecao(int pEmpresa, int pRevenda, int pNrOS, const QStringList& lTiposServicoOS);
  // The order's state on the FORD sales platform ("Entrega" is sent as "Billed"), marked to be
  // sent, with the proposal's expected delivery date; false (error kept in the connection's
  // GetMensagemErro) when the statement fails.
  bool AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString& pStatus);

  // ---- budget availability and counter closing
  // Available value of the first budget in force (by number) of the origin and department above
  // dValorSol, whose number goes to iOrcamento; 0 when none (iOrcamento unchanged).
  double VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente, int iEmpresa, int iRevenda,
                                         double dValorSol, int& iOrcamento);
  // Parts of the day's counter attendances not sent to the cash desk (SITUACAO 'N') that came
  // from an entry batch, for an existing cash desk of the dealership.
  TResultadoConsulta AtendimentosBalcaoPendentes(int pEmpresa, int pRevenda, int iCaixa, const QDate& dCaixa);
  // One pending part (a row of AtendimentosBalcaoPendentes): its quantity back to its batch's
  // balance, its counter row deleted. Each raises EDatabaseError; sComando receives the statement
  // with its values for the error notice.
  void DevolveSaldoDuasTributacoes(const TResultadoConsulta& Pecas, qsizetype iLinha, QString& sComando);
  void ExcluiPecaBalcao(const TResultadoConsulta& Pecas, qsizetype iLinha, QString& sComando);

  // ---- fiscal web services and document download (TServicosFiscais, modules/fiscal)
  // Made by the client half once it is created: the general module's server half numbers the
  // stored documents, pBiblioteca is the fiscal service library.
  void CriaServicosFiscais(TdmGeralServer& geral, std::shared_ptr<ITrovDmsNfeCon> pBiblioteca);
  TServicosFiscais& ServicosFiscais() const { return *pPvServicosFiscais; }
  void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota)
  {
    pPvServicosFiscais->CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
  }
  bool VerificaServidoNFeZEP(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                             bool pEmissaoNfe, const QString& pTipoNota)
  {
    return pPvServicosFiscais->VerificaServidoNFeZEP(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe,
                                                     pTipoNota);
  }
  bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                       QString& pMotivo, const QString& pCNPJ)
  {
    return pPvServicosFiscais->DistribuicaoDFe(pEmpresa, pRevenda, pNSU, cbPfMensagem, pStatus, pMotivo, pCNPJ);
  }
  bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                       QString& pMotivo, const QString& pCNPJ)
  {
    return pPvServicosFiscais->DistribuicaoCTe(pEmpresa, pRevenda, pNSU, cbPfMensagem, pStatus, pMotivo, pCNPJ);
  }

  // ---- NF-e events, voiding, query, DANFE settings, MF-e payment, fiscal printer
  // (TServicosFiscais, modules/fiscal: same names and parameters)
#define EIS_REPASSA_SERVICO_FISCAL(Nome)                                                                               \
  template <typename... TArgs>                                                                                         \
  decltype(auto) Nome(TArgs&&... args)                                                                                 \
  {                                                                                                                    \
    return pPvServicosFiscais->Nome(std::forward<TArgs>(args)...);                                                     \
  }
  EIS_REPASSA_SERVICO_FISCAL(EventoNFe)
  EIS_REPASSA_SERVICO_FISCAL(EventoProrrogSuspICMS)
  EIS_REPASSA_SERVICO_FISCAL(EventoAtorInteressado)
  EIS_REPASSA_SERVICO_FISCAL(EventoCBSIBS)
  EIS_REPASSA_SERVICO_FISCAL(EventoECONF)
  EIS_REPASSA_SERVICO_FISCAL(CartaCorrecaoNFe)
  EIS_REPASSA_SERVICO_FISCAL(CancelaNFe)
  EIS_REPASSA_SERVICO_FISCAL(InutilizaNFE)
  EIS_REPASSA_SERVICO_FISCAL(InutilizaNFEServer)
  EIS_REPASSA_SERVICO_FISCAL(ConsultaNfe)
  EIS_REPASSA_SERVICO_FISCAL(CriaImprimeDanfe)
  EIS_REPASSA_SERVICO_FISCAL(IniciaVendaSatVexa)
  EIS_REPASSA_SERVICO_FISCAL(ConciliarCFeMFE)
  EIS_REPASSA_SERVICO_FISCAL(ImpressoraFiscalOK)
  EIS_REPASSA_SERVICO_FISCAL(AtualizaVendaBrutaEcf)
  EIS_REPASSA_SERVICO_FISCAL(RetornaDadosUltimaRedZOrvane)
  EIS_REPASSA_SERVICO_FISCAL(PodeRecomporArquivoEcfSC)
#undef EIS_REPASSA_SERVICO_FISCAL

  // ---- CRM SMS messages (FuncoesGeraisCrmSms.cpp). Dates travel as text in the application's
  // date-time format ("dd/MM/yyyy HH:mm:ss").
  bool UsaSMS(int iPfEmpresa, int iPfRevenda);
  // The customer's mobile number when the current dealership sends SMS and the customer accepts
  // them; the numbers are left untouched otherwise.
  bool SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular);
  bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS);
  // Points sdsEnviaSMS at the waiting messages (contacts and follow-ups) of the parameters
  // EMPRESA, REVENDA (one pair for each half of the query).
  void SetSQLsdsEnviaSMS();
  // Makes the message of the kind from the dealership's template and records it as a contact
  // (with a reminder before a workshop appointment); False when nothing was recorded, or when a
  // contact failed to be written (reported through the callback).
  bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                      const QString& sPfTextoTAG, bool bPfPerguntar, TDBXCallback* cbPfMensagem,
                      const QString& sPfTipoOS, int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta,
                      int iPfRevendaProposta, int iPfPropostaProposta, int iPfTipoRevisaoServico,
                      const QString& iPfChassi, const QString& iPfCampanhaRecall);
  // Follow-ups of a contact, numbered under a lock of the contact (in the caller's transaction
  // or one of their own).
  bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                             int iPfFormaContato, const QString& tPfDtaProvidencia, const QString& sPfTexto,
                             TDBXCallback* cbPfMensagem);
  bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais, int iPfDDD,
                           int iPfCelular, int iPfFormaContato, const QString& tPfDtaProvidencia,
                           const QString& sPfTexto, const QString& sPfTipoSMS, TDBXCallback* cbPfMensagem);
  // Sending and the job's frequency belong to the general-functions library, which this module
  // hands its SMS gateway (provider "HUMAN", settings read when the module is created).
  void DefineAjustesGatewaySms(const Human_Sms::TAjustesGatewaySms& a) { *pPvAjustesGatewaySms = a; }
  QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor,
                   TDBXCallback* cbPfMensagem);
  QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                              const QString& sPfProvedor, TDBXCallback* cbPfMensagem);
  // The first step of a run of the SMS job: messages a stopped send left "P" become "N"
  // (envio não confirmado); those of the dealership are reported as one mtWarning and counted.
  int ConfereSMSNaoConfirmados(int iPfEmpresa, int iPfRevenda, TDBXCallback* cbPfMensagem);
  int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda);
  static QDateTime TextoParaDataHora(const QString& sTexto);
  static QString DataHoraParaTexto(const QDateTime& dt);

  // ---- contacts, visits and working days (FuncoesGeraisVisitas.cpp)
  // The next working day of the dealership's calendar after the reference (calendar days, or
  // the iLcQtdDias-th counted working day). A calendar that ends first raises EDatabaseError.
  QString ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QString& pParamDataReferencia,
                         bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos);
  bool DiaMeioExpediente(const QString& dLcParamDataReferencia);
  // Moves the salesperson's lowest-propensity visits of a day over the daily maximum to the next
  // working day, day after day; False after reporting an error.
  bool AjustaVisitas(const QString& dLcParamDataReferencia, int iLcParamUsuarioVisita, TDBXCallback* cbPfMensagem,
                     bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia,
                     int iLcParamTamanhoSalto, int iLcParamContadorSalto);
  bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica);
  // sPfRegiao: the comparison of the region ("= 'SUL'"), whose region is bound; any other form
  // raises EDatabaseError.
  int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                int iLcParamPropensaoCompra, const QString& sPfRegiao);
  int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota);
  int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
  bool ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
  bool ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
  bool ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
  QString BuscaTipoFamilia(const QString& sPfChassi);

  // ---- periodic maintenance (FuncoesGeraisPeriodicos.cpp)
  // Rebuilds the schedule of periodic services (OFI_FICHA_PERIODICOS) of one chassis, or of every
  // vehicle with a maintenance cycle narrowed by brand, family, model and periodic table, in one
  // transaction (the caller's when one is open). Done rows and rows entered by hand are kept.
  // The statements run on the shared connection whatever Conexao is; pGeral and
  // pAtualizarDataRealizados have no effect. Row updates that fail are reported through the
  // callback and the run goes on; other errors roll back and raise EDatabaseError.
  void CalculaPeriodicos(TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual, TDBXCallback* cbPfMensagem,
                         bool pGeral, const QString& pMarca, const QString& pFamilia, const QString& pModelo,
                         const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                         bool pAtualizarDataRealizados);
  // Links the contacts whose services carried out a revision of the periodic table to that
  // revision, and the schedule rows to the contact. A table that is no number raises.
  void AtualizaTipoRevisaoContatos(TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico,
                                   TDBXCallback* cbPfMensagem);
  // Whether the kilometres typed into a new workshop order fit the chassis' previous order.
  bool KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM, TDBXCallback* cbPfMensagem, int pNroVirada,
                const QString& pDataEmissao);

  // ---- maker programmes and workshop order reopening (FuncoesGeraisProgramas.cpp); the
  // frequencies are the current company's and dealership's, whatever is passed
  int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda);
  int BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda);
  int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda);
  int BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda);
  int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda);
  // Records in FOR_FORD_FACIL the vehicle-department contacts changed since yesterday.
  void PesquisaContatosFordFacil();
  void sdsFordSEISAfterOpen(TSQLDataSet* DataSet);
  bool DeveReabrirOS(int iPfFatOperacaoOri, QString& sPfTipoOS, QString& sPfTipoNFOS, int& iPfContatoOS,
                     QString& sPfSolicitacoesOs);

  // ---- miscellaneous lookups (integracoes/ConsultasDiversas.cpp); read only. BuscaGrupo and
  // UtilizaWebVeiculos are in the lookups above. The current company and dealership are the
  // application's. Database errors raise unless said otherwise.
  // True for user 0 without a group; otherwise whether the menu is granted to the user here.
  bool BuscaMenuLiberado(int PMenu, int PUsuario);
  // The items of the comma list (up to the first empty one) whose company ("E"), dealership of
  // the current company ("R") or company.dealership pair ("ER") has the menu granted to the
  // user; the whole list for a user without a group; "" for another mode.
  QString VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu,
                                 int iPfUsuario);
  // QVB_PARAMETRO.PARTWELL is "S" (-1: the current company or dealership); false on any error,
  // warning the user when ExibirMensagem.
  bool PartwellLiberado(TDBXCallback* cbPfMensagem, int PEmpresa, int PRevenda, bool ExibirMensagem);
  // SIM_PARAMETRO.USA_INTEGRACAO is "S"; false on any error.
  bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda);
  // One column, named by the caller, of the transaction type or of the supplier source, as text
  // ("" when there is no row). A name that is not a column of the table, or any error, answers
  // "" and, with ExibirMsgErro, reports the error through the callback.
  QString BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, TDBXCallback* cbPfMensagem,
                                 bool ExibirMsgErro);
  QString BuscaAtributoFonteFornecedora(int Fonte, const QString& Atributo, TDBXCallback* cbPfMensagem,
                                        bool ExibirMsgErro);
  // GER_FUNCAO.DES_FUNCAO, or "FUNÇÃO NÃO ENCONTRADA".
  QString BuscaDescricaoFuncao(int pfFuncao);
  // VAL_CUSTO of the vehicle's entry invoice line; 0 when none. A company that is no number
  // raises EDatabaseError.
  double BuscaValorCompraVeicUsado(const QString& pEmpresa, const QString& pVeiculo);
  // The rental invoice and bank collection form numbers (LOC_PARAMETRO) when every invoice of
  // the transaction and contact is a rental one ("O"); 0 otherwise and on any error.
  int BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato);
  int BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato);

  // ---- invoice salespeople and customer pool (integracoes/VendedoresNota.cpp)
  // Whether the invoice has a salesperson of the type ("A" aggregated, "N" normal or null; any
  // other: of any type), the given one or any when Vendedor is -1. Database errors raise.
  bool ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString& Serie,
                          const QString& TipoTransacao, int Contador, const QString& TipoVendedor, int Vendedor);
  // "INSERT", "UPDATE" (to NovoVendedor) or "DELETE" of a salesperson of the invoice, keeping
  // one normal salesperson, the aggregated ones after it and each salesperson once; refusals go
  // through the callback. True when a change was made; never raises.
  bool ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                              const QString& Serie, const QString& TipoTransacao, int Contador, int Vendedor,
                              const QString& TipoVendedor, TDBXCallback* cbPfMensagem, int NovoVendedor);
  // Writes FAT_CLIENTE.BOLSAO (nothing for an empty value), in a transaction of its own when
  // none is open; a failure is reported through the callback.
  void AtualizaClienteBolsao(int pCliente, const QString& pValor, TDBXCallback* cbPfMensagem);

  // ---- database space check (integracoes/EspacoBanco.cpp)
  // Warns through the callback when the database is short of space (GER_REVENDA 1/1
  // PCT_LIVRE_BD, TAMANHO_MAXIMO_BD) and when the updater service has not fetched scripts for
  // over a day (also logged in GER_LOG_ERRO). Errors of the space part raise; a kind without
  // a space statement is told the check is not available.
  void VerificaTablespaces(TDBXCallback* cbPfMensagem);
  // The space statement of the database kind; "" for a kind that has none.
  static QString SQLEspacoBanco(const QString& sBancoDados);
  // One row of the space statement (sizes in megabytes) and the warnings its rows give.
  struct TEspacoBanco
  {
    QString sNome;
    QString sAutoExtensivel; // "YES" or "NO"
    double dTamanhoMaximo = 0;
    double dTamanhoReal = 0;
    double dEspacoOcupado = 0;
    double dPercentualLivre = 0;
  };
  static QStringList AvisosEspacoBanco(const std::vector<TEspacoBanco>& lEspacos, double dPctLivre,
                                       int iTamanhoMaximoBD);

  // ---- grid layouts and published queries (integracoes/LayoutsGrade.cpp)
  // Stores the view's layout as layout iLcPContador of the user, unit and view (names upper
  // case), replacing the old one in one transaction (the caller's when open). Errors raise.
  void GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView, int iLcPContador,
                       const QString& sLcPDesConfiguracao);
  // Restores the view from the stored layout; nothing for a layout never stored. Errors raise.
  void RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView, int pContador);
  // Copies the signed-in user's query PConsultaSalvar of the form to every ticked login, each
  // under its next number, in one transaction (the caller's when open); false, all undone, on
  // the first error.
  bool PlublicaConsultaCxGrid(TCheckListBox* LstUsuarios, const QString& pFormulario, int PConsultaSalvar);

  // ---- certificate check (FuncoesGeraisCertificados.cpp)
  // Starts the library's check of the dealerships' certificates on a thread of its own, with a
  // database connection of its own, and returns at once.
  void VerificaCertificados();
  // Waits for the checks started by this module (tests, and the module's end).
  void AguardaVerificacoesCertificados();

  // ---- payment hub (integracoes/PagamentoHub.cpp, PagamentoHubPreCheckout.cpp). Every request
  // goes over TLS 1.2 with the hub's certificate verified and with the settings of the
  // dealership it names; an error status of the hub comes back as the answer, any other failure
  // raises EErroREST. Each exchange is written to the hub log beside the executable
  // ("TrovVelmo_yyyymmdd.log"), bearer tokens and personal documents masked.
  // USA_VELMO "S" with the five hub settings filled (blanks count as filled).
  bool UtilizaVelmo(int pEmpresa, int pRevenda);
  // The older gateway: USA_VELMO "S" and USR_VELMO filled, but not the hub.
  bool UtilizaPagarme(int pEmpresa, int pRevenda);
  // The token request with the current dealership's client credentials (whatever is passed).
  QString AutenticacaoVelmo(int pEmpresa, int pRevenda);
  // The state of one hub order (pNroOs is not read).
  QString BuscaPagamentoVelMo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pOrder);
  // Cancels a hub sale, signed with the merchant's secret key (which is never logged).
  QString EnviaCancelVelMo(int pEmpresa, int pRevenda, const QString& pToken, const QString& pSecretKey,
                           const QString& pMerchantOrderId, const QString& pRequestId);
  // The order of the older gateway through the suite's web API; an error's text is the answer.
  QString BuscaPagamentoMundipagg(const QString& pOrder);
  // Asks the hub to prepare the payment of a workshop order (or of CRM attendance pNroOs when
  // pTipo is "B"); answers the hub's answer with the merchant order id put before its
  // requestId, the item error, or the hub's error document.
  QString PreCheckoutVelmo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pEmailCliente,
                           double pValTotal, double pValDesconto, const TPacoteDados& pDatasetPagamentos,
                           const TPacoteDados& pDatasetItens, const QString& pTipo);
  // The pieces of the pre-checkout document (each ends with a line break).
  QString MontaJsonItensVelmo(const TPacoteDados& pDatasetItens);
  QString MontaJsonClienteVelmo(int pEmpresa, int pRevenda, const QString& pEmailCliente, const QString& pTipo,
                                int pNumero);
  QString MontaJsonParcelasVelmo(const TPacoteDados& pDatasetPagamentos);
  QString MontaJsonVendedorVelmo(int pEmpresa, int pRevenda, const QString& pTipo, int pNumero);
  // SHA-256 of the text's Latin-1 bytes as 64 lower-case hexadecimal digits.
  static QString AssinaturaSha256(const QString& sTexto);
  // One entry of the hub log ("[login hh:nn:ss]-> text"; an empty text is an empty line).
  void EscreveLogVelmo(const QString& sTexto);
  // The last item error of a pre-checkout.
  const QString& ErroVelmo() const { return sPvErroVelmo; }

  // ---- e-mail sending rules (integracoes/EmailRegras.cpp). The current dealership's general
  // or NF-e account of GER_REVENDA; a mail the sender could not send is a failure like any
  // other: it is told as each operation says (note to USUARIO_RETORNO, Retorno or result).
  // The supplier notice that a payable title was paid, from the NF-e account; silent.
  void EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda,
                       const QString& PNrotitulo, const QString& pnroduplicata, double pvalor,
                       const QString& pdatapagto);
  void EnviaEmailGenerico(const QString& sPfDestinatario, const QString& sPfAssunto, const QString& sPfCorpo,
                          const QString& sPfAnexo);
  // The result of the scheduled run being executed (TAplicacao::AgendDest).
  void EnviaEmails(const QString& Anexo, const QString& Padrao);
  void EnviaEmailsNFSe(const QStringList& pMensagem);
  // The rental receipt or invoice from the NF-e account; Retorno receives the failure text.
  void EnviaEmailsLocacao(const QString& Anexo, int Recibo, const QString& DataEmissao, QString& Retorno,
                          const QString& NumeroNota, const QString& SerieNota, const QString& NomeCliente);
  // The payment link (or confirmation, pTipo "R") of the hub; empty when sent, else the error.
  QString EnviaEmailVelmo(const QString& pEmail, const QString& pUrl, const QString& pAnexo, const QString& pNroOS,
                          QIODevice* pFileStr, const QString& pTipo, const QString& pStatus);
  // The generic failure note to the user.
  void NotificaErroEmail(const QString& sErro, int iUsuario);
  // The module's shared message, cleared after every operation that uses it.
  TIdMessage IdMsg;

  // ---- storage-return and receivable-title mails (integracoes/EmailTitulos.cpp); HTML bodies
  // whose values are escaped, sent from the general account.
  void PreparaEmailarmazenagem(const TPacoteDados& pcdsPvAux);
  bool EnviaEmailsarmazenagem(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                              const QString& pDestinatarios);
  // One mail per customer of the list; its titles are marked as e-mailed only once it was sent.
  void PreparaEmailTitulosReceber(const TPacoteDados& pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto);
  // pArquivos: rows of PDF_BOLETO (content) and PDF_NOME (file name), attached under their base
  // names from a temporary folder. False when the mail did not leave.
  bool EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                 const QString& pDestinatarios, const TPacoteDados& pArquivos, bool pEnvUsuario);
  bool ValidaDadosLinkBoleto(const TPacoteDados& pcdsPvAux, int pCliente);

  // ---- rental, ERP credit and other checks (integracoes/Verificacoes.cpp)
  // Asks the ERP for the customer's credit through IWS_COMANDO and waits for the answer of that
  // command (one wait of the thread, polling every iPbIntervaloSAP ms); false on any failure, with
  // the limit -1 when no answer came in the check's own time (not when cut short, nor when the
  // last poll failed), and the database's message of a failed poll in MensagemErro(). Raises
  // EDatabaseError, placing no command, when the database lacks the objects it needs
  // (ExigeObjetos).
  bool VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                          int& pCodClienteFaturamento);
  // Pause between two polls of the ERP answer, in ms.
  int iPbIntervaloSAP = 500;
  bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString& pMensagemInativo);
  // Rental invoices whose total differs from their contracts' billed movements: a report left as
  // an internal message, and for methods "A" and "L" a warning.
  void ConsisteMovimentosLocacoes(TDBXCallback* cbPfMensagem);
  QString MontaRelatorioInconsistenciasLocacao();
  void GravaMensagemUsuario(int iOrigem, int iDestino, const QString& sAssunto, bool bSubstitui, bool bLida,
                            const QString& sTexto);
  bool RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta);
  // "0", "1" or "2": the ownership of the vehicle at the date (a date-time text).
  QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo,
                                                 const QString& DataLimite, int& pCliente, QString& pFisJur);
  QString RetornaContratosManutencao(const QString& PChassi);
  bool VerificaSeNotaCumpas(const QString& PEmpresa, const QString& PRevenda, const QString& NroNota);
  // The origin letter of an invoice ("A", "L", "P", "V", "S", "E", "O" ...).
  QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                      const QString& PTipoTransacao);

  // ---- moving weighted average of the item taxes (digital tax bookkeeping)
  void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, const QDateTime& pDtaInicio,
                          const QDateTime& pDtaFim, const QString& pPastaLog)
  {
    TMediaMovelPonderada(*pPvAplicacao, *pPvConexao)
        .BuscaMediaImpostos(pEmpresa, pRevenda, PitemEstoque, pDtaInicio, pDtaFim, pPastaLog);
  }

  // ---- data-lake export (integracoes/DataLake*.cpp). Each export builds its document on the
  // caller's thread and posts it on a thread of its own; the rows it flags are marked once the
  // post is accepted. Errors of the configuration and of the builds raise to the caller.
  bool UtilizaDataLake(int PEmpresa) const;
  void EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString& pSerieNota,
                              const QString& pTipoTransacao, int pContato, int pContador);
  void EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio, const QDateTime& pDtaFim);
  void EnviaStoresDataLake(int pEmpresa, int pRevenda);
  void EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente);
  void EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque);
  void EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio,
                                       const QDateTime& pDtaFim);
  // Waits for the posts started so far and writes their marks (tests, and before the module ends).
  void AguardaEnviosDataLake() { pPvDataLake->AguardaEnvios(); }
  TDataLake& DataLake() const { return *pPvDataLake; }
  // The vehicle or labour service through the data-lake library (integracoes/DataLakeVeiculos.h;
  // its errors reach the caller).
  void EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString& pVeiculo);
  void EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico);
  // The data-lake customer of a CPF and the vehicle-evaluation update, through the
  // general-functions library.
  QString BuscaClienteDataLake(const QString& pCpf, const QString& pUsuario, const QString& pCgcEmpresa,
                               const QString& pEnderecoWeb);
  void AtualizaQuellmot(int pAvaliacao, int pIDQuellmot, const QString& pJSon);

private:
  // Payment hub: the settings of the last loaded dealership and the last item error.
  void CarregaConfigVelmo(int pEmpresa, int pRevenda);
  QString FUsernameVelmo, FPasswordVelmo, FUrlCredencialVelmo, FUrlEnvioPagtoVelmo, FUrlBuscaPagtoVelmo;
  QString sPvErroVelmo;
  // Mail: sends the message with the general ("") or the NF-e ("NFE_") account of the current
  // dealership's row; false with the sender's error text in sErro.
  struct TContaEmail
  {
    QString sServidor, sUsuario, sSenha, sRemetente, sAssunto, sMensagem;
    int iPorta = 0;
    int iTempoLimite = 10; // seconds
    bool bSSL = false, bRequerTLS = false, bOffice365 = false;
    QVariant vUsuarioRetorno; // null: nobody is told
    QString sNomeFantasia;
  };
  TContaEmail ContaEmail(bool bNFe);
  bool EnviaComConta(const TContaEmail& conta, const TIdMessage& msg, QString& sErro);
  // The internal message of a failed mail to the return user (apostrophes removed).
  void NotaFalhaEmail(const QVariant& vUsuarioRetorno, const QString& sAssunto, const QString& sTexto);
  // The rental form column of LOC_PARAMETRO (integracoes/ConsultasDiversas.cpp).
  int FormularioLocacao(const QString& PTransacao, int PContato, const QString& sColuna);
  // CRM SMS.
  struct TContatoSMS
  {
    QString sMensagem, sTipo;
    QDateTime dtContato;
    int iTipoContato = 0, iSubTipoContato = 0, iFormaContato = 0, iOrigemTrafego = 0;
    int iCodPais = 0, iDDD = 0, iCelular = 0, iCliente = 0, iNroOS = 0, iContatoOrigem = 0, iTipoRevisao = 0;
    QString sChassi, sCampanhaRecall;
  };
  bool SMSTipoOSConfigurado(const QString& sTipoOS, const TResultadoConsulta& Parametros);
  static QString PrimeiraPalavra(const QString& sTexto);
  bool GravaContatoSMS(const TContatoSMS& c, TDBXCallback* cbPfMensagem);
  void EntregaGatewaySms();
  // The company and dealership of the contact of that number and customer: kept when it exists
  // there, else those of its latest row elsewhere.
  void EmpresaRevendaDoContato(int iPfContato, int iPfCliente, int& iEmpresa, int& iRevenda);
  int ProximaProvidencia(int iEmpresa, int iRevenda, int iContato);
  bool GravaProvidencia(int iEmpresa, int iRevenda, int iContato, QVariantMap v, TDBXCallback* cb,
                        const QString& sErro);
  static TCallbackGeral01 CallbackBiblioteca(TDBXCallback* cb);
  TdmGeralServer* pPvGeralServer = nullptr;
  // Periodic maintenance.
  int CalculaDataPeriodico(int iQuantidade, const QDate& dInicio);
  TResultadoConsulta ConsultaEm(TSQLConnection* pConexao, const QString& sComando, const QVariantMap& lValores);
  void ExecutaEm(TSQLConnection* pConexao, const QString& sComando, const QVariantMap& lValores);
  // Visits and programmes.
  // The query limited to its first row in the dialect of the application's database kind.
  QString LimitaAUmaLinha(const QString& sConsulta) const;
  TResultadoConsulta CalendarioApos(int iEmpresa, int iRevenda, const QDate& dData, bool bSoUteis);
  bool ExisteDoContato(const char* sTabela, int iEmpresa, int iRevenda, int iContato);
  int FrequenciaDe(const char* sTabela, const char* sColuna);

  TSQLDataSet* NovaSds(const QString& sNome, const QString& sComando = QString());
  TDataSetProvider* NovoDsp(const QString& sNome, const QString& sDataSet);
  TClientDataSet* NovoCds(const QString& sNome);
  void MarcaChaves(TSQLDataSet* DataSet, std::initializer_list<const char*> lCampos);
  // ---- tax rules
  struct TItemDesonerado;
  double CalculaICMSDesonerado(const TItemDesonerado& item, TDBXCallback* cbPfMensagem);
  TdmGeralServer& GeralServidor() const;
  // The settings of a parts selection, as InsereSelecao and InsereUmItem receive them.
  struct TConfigSelecao
  {
    QString Para_ICMS_Retido, TipoTransacao;
    bool pEnquadradoSimples = false;
    int CEmpresa = 0, CRevenda = 0;
    QString pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,
        pFisjur, pSuframa, pSomaIPIICMSCalcST;
    bool pUsaPrecoMarkUp = false, pCalculaIPIValorizacao = false;
    double ICMS_InterEstadual = 0, pPctCargaTribMedia = 0;
    int PIndicadorPresenca = 0;
    bool pCalculaComDifal = false;
  };
  // One item row of the open item dataset: the part, its price, discount, IPI, ICMS-ST and FCP.
  void InsereItemSelecao(TClientDataSet& cdsSelecao, int Ordem, int itemestoque, double quantidade, double valor,
                         double desconto, double pctdesconto, double val_frete, const TConfigSelecao& cfg,
                         const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra);
  // Query or statement with bound values on sdsAuxiliar (raise EDatabaseError).
  TPacoteDados AbrePacote(const QString& sComando, const QVariantMap& lValores);
  void ExecutaComValores(const QString& sComando, const QVariantMap& lValores, QString& sComandoComValores);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  std::shared_ptr<TFuncoesGerais01> pPvBiblioteca;
  TAplicacaoGeral01Adaptador aplBibliotecaPv;
  int iPvIDSessao = 0;
  QString sPvMensagemErro;
  TMargemLucroST margemPv;
  bool bPvUtiliza4DecimaisPecas = false;
  QString sPvUFClienteAux; // the customer's state handed to the ST computation when DIFAL applies
  std::unique_ptr<TServicosFiscais> pPvServicosFiscais;
  std::vector<std::thread> lPvVerificacoesCertificados;
  std::shared_ptr<Human_Sms::TAjustesGatewaySms> pPvAjustesGatewaySms;
  std::unique_ptr<TDataLake> pPvDataLake;
  std::shared_ptr<TDataLakeNFePdt> pPvBibliotecaDataLake;
};

// The server half created by the general-functions module (nullptr before).
extern TdmFuncoesGeraisServer* dmFuncoesGeraisServer;
