#pragma once
// TdmGeralServer: the server half of the general module pair. It holds the SQL datasets and
// providers of the pair (GeralDataSets.h), runs the SQL of every family and calls the two
// companion libraries (VQGeral01, VQPecas01). It never shows a dialog: it talks to the user
// through the message callback it is handed (cbPfMensagem). Created and owned by TdmGeral.

#include "modules/geral/GeralBibliotecas.h"
#include "modules/geral/OperacaoCancelada.h"

#include "app/ConsultaBanco.h"
#include "app/MensagemCallback.h"
#include "db/ClientDataSet.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"
#include "platform/CRM01.h"
#include "platform/Geral01.h"
#include "platform/Pecas01.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;
class TAplicacao;
class TdmConexao;
class TdmGeral;

// The companion libraries the pair works with (our own by default; tests may hand others).
struct TBibliotecasGeral
{
  std::shared_ptr<TGeral01> pGeral01 = std::make_shared<TGeral01>();
  std::shared_ptr<TPecas01> pPecas01 = std::make_shared<TPecas01>();
  std::shared_ptr<TCRM01> pCRM01 = std::make_shared<TCRM01>();
};

class TdmGeralServer : public TDataModule
{
  Q_OBJECT
public:
  TdmGeralServer(TdmGeral* pOwner, TAplicacao& apl, TdmConexao& con, TBibliotecasGeral bibliotecas);
  // Finalises both libraries for the session id; their errors are swallowed.
  ~TdmGeralServer() override;

  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TdmConexao& Conexao() const { return *pPvConexao; }

  // ---- creation and binding
  // Prepares every SQL dataset: default handlers, the shared connection, the dialect.
  void SetaConexao();
  // Starts the companion libraries: true when they fit the database; pVersaoDll is the text
  // of the version mismatch message.
  bool CriadmServer(QString& pVersaoDll);
  void FinalizaGeral01() {}
  void FechaSds(const QString& pNomeSds);
  // The modal answer of the web front end.
  int ShowModalTrov();

  TSQLDataSet* Sds(const QString& sNome) const { return Componente<TSQLDataSet>(sNome); }
  TDataSetProvider* Dsp(const QString& sNome) const { return Componente<TDataSetProvider>(sNome); }
  TClientDataSet* Cds(const QString& sNome) const { return Componente<TClientDataSet>(sNome); }

  // ---- dataset handlers
  // Dialect conversion of the command text before it opens; parameters stay bound.
  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
  // Every field is written by updates and inserts, none locates a row.
  void sdsPadraoAfterOpen(TSQLDataSet* DataSet);
  // True: sdsMenu opens without its key marking; false: the marking is back.
  void SetsdsMenuAfterOpen(bool pbNulo);
  void cdsPadraoAfterPost(TClientDataSet* DataSet);
  void cdsPadraoAfterDelete(TClientDataSet* DataSet);
  void cdsPadraoAfterCacel(TClientDataSet* DataSet);
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos);
  // Gives a client dataset of either half the standard handlers named by letters: P after
  // post, C after cancel, D after delete, R reconcile error.
  void LigaHandlersPadrao(TClientDataSet* cds, const QString& sHandlers);

  // ---- error notice (the channel of the client half)
  // Sends the error object to the callback; its answer is not used.
  void MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                    int PUsuario, int PEmpresa, int PRevenda, const QString& PDataHora, TDBXCallback* cbPfMensagem);

  // ---- clock, numbering, messages and query helpers
  QString DataBD();
  QString DataHoraBD(bool DataBanco, bool FusoHorario);
  int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                         TDBXCallback* cbPfMensagem, int PIncremento);
  int BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                             const QString& PCampo, int PIncremento);
  void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem);
  // Brand "SCA" and OFI_PARAMETRO.ENCERRAR_OS_POR_SOLICITACAO = "S" for the current company and
  // dealership (workshop orders are closed request by request); a failing query answers False.
  bool EncerrarOSPorSolicitacaoScania();
  void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita);
  QString SelQueryStr(const QString& pCmd);
  int SelQueryInt(const QString& pCmd);
  QString ListaDLL();
  // Folder whose libraries ListaDLL lists (the executable's; tests point it elsewhere).
  QString sPbPastaExecutavel;

  // ---- parts stock (GeralPecas.cpp)
  // The stock figure PCampo ("DISPONIVEL", "ORCADA") of the sales area Opcao ("BALCAO",
  // "OFICINA") of a part, through the parts library on PConexao: quantity 0 reads it, another
  // quantity moves it by that much and answers the new figure, -1 when the movement failed;
  // UsaTransacao lets the library commit the movement itself when the caller holds no
  // transaction.
  double MovimentaItem(TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                       const QString& Opcao, double Quantidade, bool UsaTransacao);

  // ---- fiscal lookups
  int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao, int pCodCliente,
                           const QString& NCM, int PIndicadorPresenca);
  int RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM,
                                int PIndicadorPresenca);
  int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                 const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                 double EndClienteEmissaoNF);
  int PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                            double& PBaseCofins);
  QString RetornaCodigoCST(int PEmpresa, int PCodTributacao);
  QString RetornaSubstituicao(int PEmpresa, int PCodTributacao);
  void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                              int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                              const QString& NCM, double& PctPISRefNCM, double& PctCOFINSRefNCM, double& PBasePISNCM,
                              double& PBaseCOFINSNCM);
  bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
  double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
  double BuscaAliquotaFCPSTARecolher(int pEmpresa, int pRevenda, int PCFOP, const QString& PUFFornecedor);
  double ArredondamentoISSQN(const QString& PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN);
  bool UtilizaNovaRefCTCFOP() const { return true; }
  bool AchouSchemaNfe();
  bool AchouDirNFe(QString& pPasta);

  // ---- access rights
  // The user's menus (MENU, EMPRESA, REVENDA) and functions (USUARIO, FUNCAO) as data packets.
  TPacoteDados PermissaoMenuA(int pUsuario);
  TPacoteDados PermissaoFuncaoA(int pUsuario);
  // A query on each call; user 0 holds every function.
  bool PermissaoFuncao(int PUsuario, int PFuncao);
  // The same from the server's own cache of one user's functions.
  bool PermissaoFuncaoServer(int PUsuario, int PFuncao);
  bool ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao);
  bool PermiteAlterarPorTipoDocumento(const QString& psTipoDocumento, const QString& psPagarReceber,
                                      bool pbBotaoHabilitado, bool pbManutencaoTitulo, bool pbManutencaoOutra,
                                      int piUsuario, bool& pbExistemFuncoesComplementares, QString& psMsge);
  // One GER_LOG_ACESSO_MENU row for the current user, company and dealership; errors ignored.
  void GravaLogAcessoMenu(int Menu);
  // Situation of the latest GER_APROVACAO request of the company, dealership, contact and
  // function (only of condition Condicao when it is 0 or more; only for the requested value
  // Valor_aprovacao when it is above 0): 1 pending, 2 refused ("N", "C"), 3 approved ("S", "B"),
  // 0 without a request or for any other answer. Aprovacao gets the request's number for 1 to 3
  // and 0 otherwise. Database errors raise.
  int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao,
                             double Valor_aprovacao);

  // Runs a query on the server's own query dataset, the values bound in order to the markers
  // :P1, :P2 ..., and answers the first row (nothing when there is none). Raises EDatabaseError.
  std::optional<std::vector<QVariant>> PrimeiraLinha(const QString& sComando, const QVariantList& lValores = {});

  // ---- passwords and sign-in variables
  // Whether the typed password is the user's stored one, letter case ignored.
  bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha);
  // Clears the wrong-password count, writes the workstation address and fills the session
  // variables of the application object; every error is ignored.
  void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                        QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                        int& pMecanicoUsuario);
  int BuscaGerenteUsuario(int PUsuario);
  int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
  // Runs a statement on the server's own statement dataset, values bound in order to :P1, :P2
  // ...; answers the rows affected. Raises EDatabaseError.
  int ExecutaComando(const QString& sComando, const QVariantList& lValores);

  // ---- fields added to in-memory datasets at run time (the same on both halves): each becomes
  // the last kept field of the closed MDataSet (TClientDataSet::CriaCampo), labelled Rotulo; a
  // name the dataset already has is refused. The lookup's key lists are ";"-separated.
  static void IncluiCampoInteiroCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
  static void IncluiCampoLargeIntCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
  static void IncluiCampoFloatCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Mascara,
                                        const QString& Rotulo, int Precisao);
  static void IncluiCampoStringCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo,
                                         int Tamanho);
  static void IncluiCampoDataCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
  static void IncluiCampoStringLookUp(TClientDataSet* MDataSet, TClientDataSet* LkMDataSet, const QString& Nome,
                                      const QString& Rotulo, const QString& CampoChave, const QString& LkCampoChave,
                                      const QString& LkCampoResultado, int Tamanho);
  static void IncluiCampoDataSet(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
  // Whether Campo is an entry of lista ("'A', 'B'" or "A,B": entries separated by commas,
  // blanks around them ignored, optionally between single quotes), case-sensitive.
  static bool EncontrouCampo(const QString& lista, const QString& Campo);
  // The platform's class name of a field kind ("TIntegerField" ...).
  static QString NomeClasseCampo(TFieldType eTipo);

  // ---- customer credit and payment (credito/): the credit check, the invoicing-customer test,
  //      the unbilled attendances, the monthly open titles, the zero-value condition block, the
  //      outside credit analysis and the credit-limit queue. Values reach SQL bound; errors of
  //      the database raise (ValorTitulosAbertoMensal answers false instead).
  // The exposure (open and partially paid titles, optionally the unbilled attendances, less the
  // vehicle-sale titles and the returns) of the customer or group against its limit: 14 when it
  // is over the limit (block code other than "0"), else the integration module's code (4 also
  // overrides 14 with Status 4). dPfTotPrazo gets the exposure, dPfTotVencido the overdue total.
  // The processing date and the database kind are the application's.
  int VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                              const QString& Tipo_Servico_OS, const QString& DataProcessamento,
                              const QString& BancoDados, double& dPfTotPrazo, double& dPfTotVencido,
                              const QString& pParcelas, bool pConsideraContatoAtual);
  // The credit integration module's code (TdmIntegracaoTrovDMSGeral) on this half's connection.
  int VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                              const QString& Tipo_Servico_OS, const QString& DataProcessamento,
                              const QString& BancoDados, const QString& pParcelas);
  // 0 when ClienteFat is the attendance's customer or no entry has a condition of kind "A";
  // otherwise the approval (function 368) of the contact: 1 none, 2 pending, 3 refused,
  // 4 approved.
  int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                               const QString& Tipo_Servico_os);
  // Open attendances not yet invoiced of the customer (or of pGrupo's customers when not 0),
  // by the switches of FIN_PARAMETRO; pcontato left out unless pConsideraContatoAtual.
  double BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual);
  // Rows MES ("MM/AAAA"), VALOR (open value of the month) and SALDO (limit less it), earliest
  // month first, of the open receivable titles of the customer (pGrupo < 1) or group; false
  // without titles or when a query fails (pDatset untouched).
  bool ValorTitulosAbertoMensal(TPacoteDados& pDatset, int pCliente, int pGrupo);

  // The zero-value condition block of a contact of the current company and dealership: false
  // when a return (transaction kind E, subtype D) of the contact comes from an operation whose
  // invoices total 0 where the workshop does not block zero-value orders.
  bool BloqueiaCondicaoZerada(int pContato);
  // Outside credit analysis through the web API when the dealership's integration is active
  // (GER_INTEGRA_DEPS.ATIVO P or H, read only with bPfVerificarUtilizaIntegracao): true when the
  // answer holds "OK CLIENTE" (upper-cased, "|" as line breaks, quotes removed, in sPfRetorno);
  // true without a request when inactive. A failed request answers false with its message.
  bool ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente, double dPfLimiteRequisitado,
                                   QString& sPfRetorno, bool bPfVerificarUtilizaIntegracao);
  // Queues the customer's limit for the PLR API (REN_LIMITE_CREDITO with an empty send date)
  // when the dealership uses it (read only with pbVerificaUtilizaIntegracao).
  void GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao);

  // ---- web API requests, remote logs and monitor trace
  // One request to the suite's web API (PTipo "GET", "POST", "PUT" or "DELETE"), authenticated
  // as the signed-in user with PAutenticaTrovDMS (the password as the application object holds
  // it); traced, masked, in the SQL monitor when it is on. The answer goes into pResposta when
  // given (the result is then empty). Raises EErroREST on transport and HTTP errors.
  QString RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo, bool PAjustaCodificacao,
                         bool PAutenticaTrovDMS, QIODevice* pResposta = nullptr);
  // The answer without its enclosing double quotes, with the escaped line breaks made real.
  static QString TrataRetornoTrovDMS(const QString& PRetorno);
  // Posts an application-log entry to the web API; the answer is ignored, errors raise.
  void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                        const QString& PDescricao);
  // A line of the SQL monitor's trace (written to monitor.txt) while the monitor is on.
  void RegistraMonitor(const QString& sPfRegistro);
  bool MonitorAtivo() const;

  // ---- e-mail
  // Sends an HTML mail with the current dealership's settings (GER_REVENDA): by SMTP, or through
  // the web API for an Office 365 dealership; pAnexo, when given, is attached. True when it was
  // sent; a failure (settings, message or send) is told to the dealership's return user
  // (USUARIO_RETORNO) by an internal message "Erro ao enviar e-mail" when that user is set.
  bool EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                  const QString& pAnexo, const QString& pEmailResposta, const QString& pEmailCopia,
                  const QString& pNomeConsultor);
  // An HTML body: the content followed by the dealership's logo (GER_REVENDA.LOGOMARCA) inline.
  QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo);
  // Each word's first letter upper case, the rest lower case.
  static QString CapitalizaNome(const QString& sNome);
  // Key of the mail password's stored form (nullopt: the program's setting).
  std::optional<QString> sPbChaveSenhaEmail;
  // Pause of the sender before it connects, in ms.
  int iPbEsperaEmail = 1000;

  // ---- presence indicator, final consumer and tax-benefit codes
  // indPres, final-consumer flag ("S"/"N") and free-zone flag of a contact; the outputs keep
  // the caller's values where no rule sets them. A default indicator that is not a number
  // raises std::invalid_argument; query failures raise EDatabaseError.
  void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, const QString& PUFRevenda, int& PIndPres,
                                QString& PConsFinal, bool& PEhZonaFrancaManaus);
  bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
  // The cBenef of a base reduction (CST 51, after the NT 2019.001 start date) or of a presumed
  // credit, by the customer's category and UF, else by the NCM range; empty when none applies.
  QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                   const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                   int PIndicadorPresenca);
  QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                       const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                       int PIndicadorPresenca);
  // The presumed credit from the effective rate of the CFOP (FAT_ALIQ_EFETIVA).
  void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                 double& pAliqICMSEFetiva, double& pValCredPresumido);

  // ---- invoice forms, series, numbers and duplicate check
  // The form of an entry invoice ("E") or of the origin's invoices, -1 when none; sets
  // bPbFormularioEhNFe and the series. A dealership without forms is told through the callback.
  int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem, TDBXCallback* cbPfMensagem);
  QString BuscaSerieNota(int CodFormulario, TDBXCallback* cbPfMensagem);
  // Takes the next invoice number of the form (PScan "S": the second numbering) for the current
  // company and dealership: in the caller's transaction when one is open, else in one of its
  // own; the counter row stays locked until that transaction ends.
  int BuscaNumeroNF(int PCodFormulario, const QString& PScan);
  // Whether a supplier with the same CPF/CNPJ as the typed one already has a finished entry
  // invoice of that number and series, in any company or dealership.
  bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                             const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                             QString& pSerieExistente, QString& pCodFornecNotaExistente,
                                             QString& pEmpRevenda);

  // ---- last purchase invoice and invoice tax adjustments
  // The lines of the last purchase of a part ("P") or vehicle up to a date, following the
  // transfers between dealerships back to the purchase (at most 50 steps); the first row in
  // unit values.
  TPacoteDados BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString& PCodigoProduto,
                                     const QString& PTipoProduto, const QDateTime& PDataEntSai);
  // Rewrites the tax totals of an invoice header; the values are numbers written with a point.
  // Raises EDatabaseError when a value is not a number or the update fails.
  void AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                           const QString& PSerie, const QStringList& PValores);
  TGeral01::TImpostosAjuste CalculaImpostoNFAjuste(const TGeral01::TEntradaAjuste& Entrada);
  // The ICMS of a value by its tax code, with its split into base, exempt and other amounts.
  double CalculaICMSFSEE(const QString& PArredonda, const QString& PBCReduz, double PValor, double PAliq_ICMS,
                         int PCodtributacao, double& PValIsento, double& PValOutros, double& PValBase,
                         double& PICMS_Reduzido, bool& PSubstituicao);

  // ---- parts: stock movements and costs, discounts and promotions, two-tax-regime batches,
  //      parts, workshop and vehicle checks (pecas/)
  double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
  // pDataInicialMovimento: "dd/mm/yyyy" with the time when it is not midnight.
  bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& pDataInicialMovimento,
                             bool pEncerramento);
  // Net loyalty cost of a "FORD" part (0 for other brands), less the batch percentage; with
  // pGeral the company's parts and groups are read once and kept for later calls.
  double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral);
  // The loyalty costs of each row of the packet (ITEM_ESTOQUE, DESCONTO_1..5 and the cost
  // columns they fill), for the current company and dealership.
  void CalculaCustoFidelidadeDataset(TPacoteDados& pCds);
  struct TValoresFidelidade
  {
    QString sMarca;
    double dPrecoAVista = 0, dAliquotaIPI = 0, dBasePis = 0, dBaseCofins = 0;
    double dPctDesconto = 0, dPctDescMonofasicas = 0;
    double dPercFidelidade = 0, dFatAjusteBA = 0, dFatAjusteSP = 0;
    QString sOpcCalcRepos;
  };
  static double CalculaCustoLiquido(const TValoresFidelidade& v, double Perc_Lote);
  // Cost price of the part at the dealership (stock value over accounting quantity), raised by
  // the transaction type's average-cost and PIS/COFINS increases where they apply.
  double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao, int pCliente);
  double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao,
                               double PValor);
  // The stock part that replaces a public item code; 0 when it is the item itself or none.
  int ItemSubstituido(int codempresa, int coditem);
  // Set by CalculaPrecoCusto from the customer and the transaction type.
  bool EhZonaFrancaManaus() const { return bPvEhZonaFrancaManaus; }
  bool IsentoCalculaPisCofinsZFM() const { return bPvIsentoCalculaPisCofinsZFM; }

  // Which rule an individual discount (or increase) of a part breaks: 0 allowed, 1 item
  // maximum, 2 user limit, 3 below average cost, 4 no item or an increase not cleared, 5 no
  // change allowed, 6 discounts only, 7 increases only, 8 customer's discount, 9 segment's.
  int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                          int Nro_cliente, int Politica, const QString& OrigemContato);
  // The first promotion valid on PData ("dd/mm/yyyy") for the department filter that prices
  // the part, with its price in PrecoPromocao (untouched when none: 0).
  int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, const QString& PData);
  void DefinirUtilizaPrecoMarkup(int Departamento);
  bool UsaPrecoMarkup() const { return bpvUsaPrecoMarkUp; }
  static double ArredondaUmValor(const QString& PTipoArredondamento, double PValor);

  // Balances of the entry batches of parts with two tax regimes (nothing when the application
  // does not use them), logged one line each in sPbArquivoLogBitributacao.
  void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                            const QString& SerieNotaFiscal, const QString& TipoTransacao, int Contador,
                                            int ItemEstoque, int OrdemItemNf, double quantidadeDevolvida);
  void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                               const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                               int Contador, int ItemEstoque, int OrdemItemNf,
                                               double quantidadeUtilizada);
  bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade);
  bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
  bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                            int NroLancamento, int ItemEstoque, const QString& TipoOperacao);
  // Moves a requested part into the workshop order and reserves its stock; one transaction
  // (the caller's when open): False, with nothing written, when the part or its reservation
  // fails.
  bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento, int Nro_OS,
                           TDBXCallback* cbPfMensagem);
  // The process log of the two tax regimes; empty: LogProcessoBitributacao.txt in the system's
  // temporary folder.
  QString sPbArquivoLogBitributacao;

  // The packing-list printer of a part by its store location (the user's by default).
  int ImpressoraRomaneio(int Item_Estoque);
  // Whether the transaction type is blocked by an open internal workshop order of the chassis;
  // sPfMsge lists those orders.
  bool VeiculoPossuiOSInternaAberta(const QString& psTipoTransacao, const QString& psChassi, QString& sPfMsge);

  // Whether the dealership prices parts by their origin; Percentual is then the percentage of
  // the origin ("I" imported, anything else national), else 0. Query errors raise.
  bool BuscaPoliticaOrigem(int Empresa, int Revenda, double& Percentual, const QString& Origem);

  // ---- CRM rescue user (answered by the CRM companion library)
  int BuscaUsuarioResgateCRM(int Empresa, int Revenda, int Usuario);
  // ---- CRM (crm/): the dealership calendar, campaign contacts and their distribution, post-sale
  //      and phone contacts, leads and the agenda, customer lookups. Values reach SQL bound;
  //      database errors raise. An operation that told the user why it stops (or that stops
  //      without a word) raises EOperacaoCancelada.
  // Working days of a month of the current (or the given) company and dealership: each "N" date
  // counts 1 and each half shift ("1", "2") PEC_PARAMETRO.VALOR_MEIO_TURNO. A month without a
  // calendar row gives 0 and "[Erro 2043] ..." through the callback (the company and dealership
  // written 12 by DiasUteisA, 1.2 by DiasUteisEmpRev).
  double DiasUteisA(int Mes, int Ano, TDBXCallback* cbPfMensagem);
  double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, TDBXCallback* cbPfMensagem);
  // Working days from pDataIni to pDataFim, both included (a calendar date counts when it is
  // not before pDataIni and not after pDataFim); 0 as soon as a month of the range has no
  // calendar row.
  double DiasUteisB(const QDateTime& pDataIni, const QDateTime& pDataFim);
  // The value of one date; 0 without a calendar row.
  double DiasUteisC(const QDate& DataRef);
  // Minutes of the days off between the two instants (1440 per day; a day off that is the
  // processing date counts only up to DataFim's time); with CAC_PARAMETRO.FERIADO_NACIONAL "S"
  // the regional holidays ("R") do not count.
  int NroFeriados(const QDateTime& DataIni, const QDateTime& DataFim);
  // DataBase plus NroDias days, moved on past every holiday ("F") of the calendar.
  QDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QDateTime& DataBase);

  // Creates one open CRM contact (CAC_CONTATO) for the customer and answers its number: the
  // campaign's validity and kind, the classification of the originating area, the salesperson's
  // daily quota (the date moves to the next working day while it is full). pTipoContato and
  // pSubTipoContato -1, pFormaContato and pOrigemTrafego 0 take the area's defaults;
  // pQuestionarioResp is a comma list of questionnaire numbers; pDataInicialContato a date text
  // ("dd/mm/yyyy", empty: the processing date); -1 leaves the pending repair out.
  int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                           TDBXCallback* cbPfMensagem, const QString& Descricao, const QString& Origem,
                           int pTipoRevisaoServico, const QString& pChassi, int pTipoContato, int pSubTipoContato,
                           int Ano_Agenda, int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                           int pPeriodoRespostaQues, const QString& pQuestionarioResp,
                           const QString& pDataInicialContato, int pContatoReparoPendente, int pEmpresaReparoPendente,
                           int pRevendaReparoPendente);
  bool MostrarCampanhas();
  void SetaNroCampanha(int NroCampanha, const QString& TipoCampanha);
  int BuscaNroCampanha(QString& TipoCampanha);
  void sdsConCampanhaAfterOpen(TSQLDataSet* DataSet);
  // One contact per customer of pClientes (see TdmGeral::DistribuiContatos), each with its turn
  // of the round robin taken in one transaction with the contact: the last turn (salesperson and
  // line of the list) is kept per company and dealership (CAC_VEZ_DISTRIBUICAO), so runs on any
  // workstation go on from one another and two of them never hand out the same turn.
  void DistribuiContatos(const TPacoteDados& pClientes, const TPacoteDados& pcdsVenCliente,
                         const TPacoteDados& pVeiculos, const QString& psLcOrigem, const QString& psLcChassi,
                         const QString& pedtSelCampanha, const QString& plstVendedorCampanha,
                         const QString& psLcDescricao, const QString& pDestino, const QString& pedtSelVendedorCampanha,
                         const QString& pedtDescricaoContatoGerado, int piLcTipoRevisaoServico, int piLcTipoContato,
                         int piLcSubTipoContato, int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes,
                         int pCampanha, bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                         const QString& pDataInicialContato, int pTipoEncaminhamento, int pPrioridadeEncaminhamento,
                         const QString& ListaDepartamentos, TDBXCallback* cbPfMensagem);

  // Post-sale contacts: recorded by the general library (the connection is not handed to it),
  // closed on the given connection (its transaction, when open, holds the change).
  void GravaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                            const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                            const QString& TipoVeiculo, const QString& pChassi);
  void FechaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato, const QString& Banco,
                            int TipoPesquisa);
  // Phone calls: the current call, and the closing of the customer's latest phone contact with
  // an action row.
  void SetaLigacaoTelefonica(int DDD, int Numero);
  void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, qint64 Telefone,
                              const QString& Origem);
  bool UtilizaIntegracaoCentralTelefonica();
  // Lead state 1 or 2 from the working hours since DtaContato against the alert hours; any other
  // state comes back unchanged.
  int BuscaStatusLeads(int Status, const QDateTime& DtaContato);
  // Open workshop attendances of the salesperson not yet turned into orders and past their
  // validity; their numbers are appended to contatos ("12, 15").
  bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos,
                               int Cliente);
  // The user a CRM contact is handed back to (BuscaUsuarioResgateCRM); 0: none.
  int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario);
  // The service-agenda parameters and dates (counted on the calendar's working days after the
  // processing date) into the application object, and back to the caller.
  void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                          int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados, QDateTime& pDataLembrar,
                          QDateTime& pDataPreAgendado, QDateTime& pDataToleranciaPre, QDateTime& pDataToleranciaLem,
                          TDBXCallback* cbPfMensagem);
  // Customer lookups: the name of another holder customer (not CodCli) with the e-mail or the
  // phone given; empty when there is none.
  QString Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli);
  QString Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                            const QString& celular, int CodCli);
  QString BuscaNomeCliente(int Cliente);
  int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento);

  // ---- state published through the client half
  bool AtendeLigacao = false;
  int DDDLigacaoTelefonica = 0;
  int NroLigacaoTelefonica = 0;
  bool bPbFormularioEhNFe = false;
  QString sPbSerieNFe;
  QString sPbSerieNFeContingencia;
  QString sPbDepartamentoPromocao;

protected:
  // State of the pricing and promotion families, reset by SetaConexao.
  int EmpresaA = -1;
  int RevendaA = -1;
  QStringList sPvPromocoes;
  int iPvEmpresaPromocaoAnt = -1;
  int iPvRevendaPromocaoAnt = -1;
  QDateTime tLcDataPromocaoAnt;
  QString sPvDepartamentoPromocaoAnt;
  int iPvUsuarioFuncao = -1;
  QSet<int> setPvFuncoes; // index of the server's function cache
  // Whether the dealership uses the share surcharge (set by RetornaIndPresEConsFinal).
  bool bPvUsarPctAcrescPartilha = false;
  // State of the parts family: cost flags of the last cost price, the markup switch, and the
  // loyalty caches of the company's parts (by item), discount groups (by group) and the
  // dealership's maker parameters, loaded for EmpresaA/RevendaA.
  bool bPvEhZonaFrancaManaus = false;
  bool bPvIsentoCalculaPisCofinsZFM = false;
  bool bpvUsaPrecoMarkUp = false;
  struct TItemFidelidade
  {
    QString sGrupoDesconto, sMarca;
    double dPrecoAVista = 0, dAliquotaIPI = 0, dBasePis = 0, dBaseCofins = 0;
  };
  struct TCacheFidelidade
  {
    QHash<int, TItemFidelidade> cdsPvItemEstoque;
    std::optional<TValoresFidelidade> cdsPvForParametro;          // only its maker fields
    QHash<QString, std::pair<double, double>> cdsPvGrupoDesconto; // PCT_DESCONTO, PCT_DESC_MONOFASICAS
  };
  std::unique_ptr<TCacheFidelidade> pPvCacheFidelidade;

private:
  void CriaDataSets();
  // The batches a workshop-order part (all of the request when NroLancamento is 0, all of the
  // attendance when NroSolicitacao is 0) was drawn from.
  TResultadoConsulta BuscaNotaEntradaMaisTrib(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                              int NroLancamento);
  void ExcluiPecaMaisTrib(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
  void AtualizaSaldoLote(int Empresa, int Revenda, int NumeroNotaFiscal, const QString& SerieNotaFiscal,
                         const QString& TipoTransacao, int Contador, int ItemEstoque, int OrdemItemNf,
                         double dQuantidade, bool bSoma);
  // Runs a call of the parts library after handing it the application and the shared
  // connection; its failure is raised as the connection layer's error.
  void ChamaPecas01(const std::function<void(TPecas01&)>& fChamada);
  // The after-open handler of that name (key marking), or the standard one.
  void InstalaAfterOpen(TSQLDataSet* sds, const QString& sHandler);
  // The benefit code of the column by the customer's category and UF, else by the NCM range.
  QString CodigoBeneficio(const QString& sColuna, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                          const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                          int PIndicadorPresenca);
  // Runs one call of the general library after handing it the application and the connection
  // (the shared one unless pConexao); its failure is raised as the connection layer's error.
  void ChamaGeral01(const std::function<void(TGeral01&, TConexaoGeral01&)>& fChamada,
                    TSQLConnection* pConexao = nullptr);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TBibliotecasGeral bibPv;
  TAplicacaoGeral01Adaptador aplicacaoGeral01Pv;
  TConexaoGeral01Adaptador conexaoGeral01Pv;
  // Session id handed to the libraries: the server session of the creating thread (none in
  // process: 0).
  int iPvIDSessao = 0;

  // ---- CRM (crm/)
  // The campaign kept by this half (SetaNroCampanha / BuscaNroCampanha).
  int Nro_Campanha = 0;
  QString Tipo_Campanha;
  // The first working day of the calendar after x's date, at x's hour; aborts without one.
  QDateTime ProximoDiaUtil(const QDateTime& x);
  // Open contacts forwarded to the user on that day, of origins V, R, K and the given one.
  int ContaContatosAbertos(int iUsuario, const QString& sOrigem, const QDate& dDia);
  // The salesperson of a distributed contact: the customer's linked salesperson among the
  // selected ones (sChavesVinculo: "empresa.revenda.vendedor.cliente"), or the one of the
  // customer's last contact; 0 when none.
  int BuscaVendedorContato(int iCliente, const QString& sSelecionados, const QString& sDepartamentos, int iPrioridade,
                           int iTipoEncaminhamento, const QSet<QString>& sChavesVinculo, bool bUltimoUsuario);
  // The first day within 120 days of dInicio on which the salesperson's contacts are below the
  // daily quota; an invalid date when the salesperson has no quota or no day is free.
  QDate ContaContatosPeriodo(int iVendedor, const QList<QDate>& lDiasUteis, const QDate& dInicio);
  QString BuscaDescricaoRevisao(int iTipoRevisao);
  // A turn of the distribution's round robin: the salesperson served and the line of the list
  // that named him (-1: not known).
  struct TVezDistribuicao
  {
    int iVendedor = 0;
    int iPosicao = -1;
  };
  // Runs fCorpo in a transaction that holds the distribution turn of the current company and
  // dealership: fCorpo gets the last turn (salesperson 0: none yet) and answers the one taken
  // now (salesperson 0: the turn stays). Retried when another workstation holds the turn.
  void ComVezDistribuicao(const std::function<TVezDistribuicao(TVezDistribuicao ultima)>& fCorpo);
};

// The column iColuna of a row of PrimeiraLinha as trimmed text; empty without a row or for a null.
inline QString TextoDaLinha(const std::optional<std::vector<QVariant>>& linha, size_t iColuna = 0)
{
  return linha && !linha->at(iColuna).isNull() ? linha->at(iColuna).toString().trimmed() : QString();
}

// The server half made by the general module (set while it lives).
extern TdmGeralServer* dmGeralServer;
