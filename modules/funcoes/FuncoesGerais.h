#pragma once
// TdmFuncoesGerais: the client half of the general-functions pair. The main window creates it
// once at start-up (after the general module); it creates its server half in process, binds its
// client datasets to the server providers by name ("cds" -> "dsp", or "sds" -> "dsp" for the
// suite's datasets; exact case, first occurrence only) and opens the companion-library session,
// whose version must fit the database version or the application ends. Operations that have a
// server operation of the same name forward to it unchanged.

#include "modules/funcoes/Anonimizacao.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/RateioLote.h"
#include "modules/funcoes/SqlCusteioVeiculo.h"
#include "modules/funcoes/SqlEstoqueVeiculos.h"
#include "modules/funcoes/SqlPecasTerceiros.h"
#include "modules/funcoes/TextoSQL.h"
#include "modules/funcoes/Validacoes.h"
#include "modules/funcoes/exportacao/PellamAPI.h"
#include "modules/geral/EmailTrov.h"

#include "app/MensagemWeb.h"
#include "ui/DialogosFuncoes.h"

#include <array>
#include <functional>

class QWidget;
class TdmGeral;
class TfrmBuscaUmRegistro;
class TfrmBuscaDiretorioExportacao;
class TDataSource;
class QAbstractButton;
class QDialog;
class TcxCustomGridView;
class TcxGridTableView;
class TcxGridDBChartView;
class TdxGridReportLink;
struct TcxGridTableDataCellViewInfo;
struct TcxCanvas;
class TSQLDataSetTrov;
class TResponse_GeraMovimentoImpostos;
class TNFRequest_bitributacao;
class TNFRequest_Bitrib_Oficina;
class TResultadoConsulta;

// Answer of the CST and classification choice: "S" or "N", the classification, its CST (the
// fourth is not used).
using TResultArray = std::array<QString, 4>;

class TdmFuncoesGerais : public TDataModule
{
  Q_OBJECT
public:
  // fFinalizaAplicacao: how creation tells the application to end after the version message
  // (empty: the event loop quits as soon as it runs). pBibliotecaNfe: the fiscal service
  // library of the fiscal operations.
  TdmFuncoesGerais(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QObject* pOwner = nullptr,
                   std::shared_ptr<TFuncoesGerais01> pBiblioteca = std::make_shared<TFuncoesGerais01>(),
                   std::function<void()> fFinalizaAplicacao = {},
                   std::shared_ptr<ITrovDmsNfeCon> pBibliotecaNfe = BibliotecaNfeConPadrao());
  ~TdmFuncoesGerais() override;

  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TdmConexao& Conexao() const { return *pPvConexao; }
  TdmGeral& Geral() const { return *pPvGeral; }
  TdmFuncoesGeraisServer* Servidor() const { return pPvServidor.get(); }
  TClientDataSet* Cds(const QString& sNome) const { return Componente<TClientDataSet>(sNome); }
  TSQLDataSetTrov* SdsTrov(const QString& sNome) const;

  // ---- state read by the record selection
  bool FApenasConfirmaMultiSelecaoRegistros = false;
  QString FTextoJanela;

  // ---- life cycle
  // Whether creation ended in the version message (the application was told to end).
  bool VersaoIncompativel() const { return bPvVersaoIncompativel; }
  // The default before-open handler: binds the dataset again to the provider named by the rule.
  void VinculaProvedorDataset(TClientDataSet* DataSet);
  // Version check of the program: pAplicacao empty stands for the executable's file name,
  // upper-cased. What the library raises reaches the caller.
  void VerificaVersao(const QString& pVersao, const QString& pAplicacao);
  // The module as a modal exchange with the web front end; answers the modal result there.
  int ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }
  // Whether the menu is served by the web front end (the desktop must not open it); opens it
  // in the browser when bPfAbreNavegador. The general module decides.
  bool VerificaMenuWeb(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);

  // ---- dataset hooks (the server half's)
  void cdsPadraoAfterPost(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterPost(DataSet); }
  void cdsPadraoAfterDelete(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterDelete(DataSet); }
  void cdsPadraoAfterCancel(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterCancel(DataSet); }
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos)
  {
    return pPvServidor->cdsPadraoReconcileError(DataSet, UpdateKind, E, pCorrigidos);
  }
  void FechaSds(const QString& pNomeSds) { pPvServidor->FechaSds(pNomeSds); }

  // ---- change log and error log
  // Logs the change of the dataset's current record ("I", "A" or "E") in GER_LOG_CADASTROS and
  // one GER_LOG_CADASTROS_ITENS row per logged field; pEmpresa/pRevenda -1 for the current ones.
  // The rows are written together on a connection of their own, so a rollback of the caller's
  // transaction keeps them. Reports nothing: a failure is recorded by the connection layer.
  void GravaLogAlteracao(TClientDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                         const QString& sPfTipo, int pEmpresa = -1, int pRevenda = -1);
  // Before-post and after-delete handlers that take table and key from the dataset's aggregates:
  // the first one names the table, those named "CHAVE:F1;F2" the key fields (TAggregates). Each
  // change is logged once the dataset's apply wrote it (LogAposAplicar, LogExclusaoAposAplicar).
  void GravaLogAlteracaoBeforePost(TClientDataSet* DataSet);
  void GravaLogAlteracaoAfterDelete(TClientDataSet* DataSet);
  // One GER_LOG_ERRO row for an error the caller reports; true when it was written.
  bool GravaLogErro(int PUsuario, const QString& PFormulario, const QString& PEMessage, const QString& PSQL,
                    const QString& PMensagem, int PEmpresa, int PRevenda, const QString& pTrovDMS);

  // ---- SQL text and key helpers
  QString DateTimeToSQLDateTime(const QDateTime& ADateTime, TDateOpc AOpc) const;
  QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                            int Opcao, const QString& Separador) const
  {
    return ::SQLEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao, Separador);
  }
  QString SQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& SeparadorCampos,
                           const QString& SeparadorRegistros, const QString& PFormato) const
  {
    return pPvServidor->SQLChaveComposta(PLista, PCampos, SeparadorCampos, SeparadorRegistros, PFormato);
  }
  QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                                const QString& SeparadorCampos) const
  {
    return ::SeparaCamposChave(XStr, SeparadorRegistros, aspasSimples, SeparadorCampos);
  }
  QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                            const QString& separadorCampos) const
  {
    return ::AgrupaCamposChave(XStrs, separadorRegistros, entreAspas, separadorCampos);
  }
  QByteArray ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace) const
  {
    return ::ReplaceString(Value, Search, Replace);
  }
  QDate StrParaData(const QString& pTexto) const { return ::StrParaData(pTexto); }

  // ---- record selection
  // Offers the rows of SqlString in the record-search dialog and answers whether the user
  // confirmed. TituloJanela starting with "NOTMULT" asks for one row (captioned with the rest),
  // otherwise several may be ticked. CampoChave: the key columns separated by ";", named by
  // their titles; ListaTitulos: "Title|width;..." (fields beyond them take their own names).
  // SeleStList holds the keys ticked on entry and receives the chosen ones on OK (fields of a
  // key joined by "<|>"); with one key column the entry keys are the texts of the query field
  // at SeleIndex. A width that is no number throws std::invalid_argument, an unknown key column
  // and a failing query EDatabaseError (no dialog is shown then).
  bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                          const QString& ListaTitulos, int SeleIndex, QStringList& SeleStList);
  bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                          const QString& ListaTitulos, QStringList& SeleStList)
  {
    return SelecionaRegistros(SqlString, CampoChave, TituloJanela, ListaTitulos, 0, SeleStList);
  }
  // Called with the selection dialog just before it is shown modally (tests answer it).
  std::function<void(TfrmBuscaUmRegistro*)> AntesDeExibirSelecao;

  // ---- validations and formatting (brand rules of the current dealership)
  int ChassiValido(const QString& chassi) const;
  bool ChecaCEP(int pfCep, const QString& pfEstado) const { return ::ChecaCEP(pfCep, pfEstado); }
  QString FaixaCEPValidos(const QString& pfEstado) const { return ::FaixaCEPValidos(pfEstado); }
  // The problems of a dealer number for the brand, empty when valid; with bExibeMensagem they
  // are also shown for the brands that require the number.
  QString ValidarNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN, const QString& sMarca,
                          bool bExibeMensagem, const QString& sMsg);
  QString ExtraiDigito7DoNumeroDN(const QString& sPfNumeroDN) const { return ::ExtraiDigito7DoNumeroDN(sPfNumeroDN); }
  QString IncluiDigito7NoNumeroDN(const QString& sPfNumeroDN, const QString& sPfTabela) const
  {
    return ::IncluiDigito7NoNumeroDN(sPfNumeroDN, sPfTabela);
  }
  // The digit is not used.
  QString FormataNumeroDN(const QString& sPvNumeroDN, const QString& sPvDigitoDN, bool bFormata) const;
  QString FormataCNPJCPF(const QString& sPfCNPJCPF) const { return ::FormataCNPJCPF(sPfCNPJCPF); }
  QString ValidarFormatoAnoMes(const QString& sPfAnoMes) const { return ::ValidarFormatoAnoMes(sPfAnoMes); }
  bool ValidaMarca() const;
  // Warns and answers true when pCampo holds pCaracter.
  bool ProcuraStringEmString(const QString& pCampo, const QString& pCaracter);
  QString RetiraZeros(const QString& Codigo) const { return ::RetiraZeros(Codigo); }
  QString RetiraBarras(const QString& Codigo) const { return ::RetiraBarras(Codigo); }
  QString RetiraEspacos(const QString& Codigo) const { return ::RetiraEspacos(Codigo); }
  QString RetiraPontos(const QString& Codigo) const { return ::RetiraPontos(Codigo); }
  QString Retiratraco(const QString& Codigo) const { return ::Retiratraco(Codigo); }

  // ---- personal-data masking (brand and brand type of the current dealership)
  QString RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo) const;
  QString AjustaNomeClienteLGPD(const QString& pNome, const QString& sLcMarca) const
  {
    return ::AjustaNomeClienteLGPD(pNome, sLcMarca);
  }
  QString AjustaPlacaLGPD(const QString& Placa) const { return ::AjustaPlacaLGPD(Placa); }

  // ---- workstation, folders and images
  // The Oracle client's language is a Windows registry setting there; here the client reads
  // NLS_LANG from the environment of the program, so there is nothing to check or repair.
  void VerificaNLSLang() {}
  // Undecided data-aware check boxes (TDBCheckBox) of the form whose dataset is being edited
  // or inserted get their unchecked value written into the field.
  void AjustaCampoIndeterminado(QWidget* PForm);
  // Open the vehicle's attachment folder (root/chassis) or the proposal's linked documents
  // (root/company-dealership-proposal), offering to create a missing one. Paths with ".."
  // are refused.
  void AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi);
  void AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString& PProposta);
  // Opens every image file of the customer and sequence found under the configured
  // extensions; true when one was opened, and also when the parameters are incomplete (after
  // saying so).
  bool VisualizaImagemCliente(int PCliente, int PSequencia);
  // Starts the browser with the link (its first 299 characters) as its argument after "--" and
  // waits for it to end (ExecutaEEspera: the window painting, the user's input dropped, its
  // Cancelar leaving the browser running); true when it started. A link that is no http, https or
  // file address is not opened (the user is told) and gives false.
  bool VisualizaLink(const QString& PNavegador, const QString& PLink);
  // Opens a folder or a file with the desktop's own program (no shell line); answers whether it
  // started. Unset: QDesktopServices. Tests record what would be opened.
  std::function<bool(const QString& sCaminho)> AbreNoSistema;
  // Image parameters of the current dealership (CarregaParametrosImagem) and the customer's
  // CPF/CNPJ as 14 digits.
  QString dir_imagem_cliente;
  QString dir_imagem_nota_fiscal;
  QString separador;
  QString terminacao;
  QString Cliente;

  // ---- lookups, parameter switches and small computations
  // Texts of the company, dealership and brand pickers: a user with a group (PUsuario not 0)
  // sees only the dealerships where the menu PMenu is granted to him.
  QString BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario);
  QString BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario);
  QString BuscaRevendaUsuario(int PMenu, int PUsuario);
  QString BuscaEmpresaUsuario(int PMenu, int PUsuario);
  QString BuscaMarcaUsuario(int PMenu, int PUsuario);
  // PSelecao "N": PMarca is a comma list of brands and the user is not considered.
  QString BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca, const QString& PSelecao);
  QList<int> EmpresasDuplicacao(int PEmpresaOrigem) { return pPvServidor->EmpresasDuplicacao(PEmpresaOrigem); }
  QString PegaDescricaoCategoria(const QString& pTipoCategPeca) const;
  // Whether the menu is granted in the company and dealership; warns when it is not.
  bool PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo, const QString& Duplicata,
                                const QString& txtTipo, const QString& txtCaminho, const QString& txtTipoOrig);
  // Brand programmes of the current dealership. The FORD sales platform switch is read once
  // per run.
  bool UtilizaSalesForceFord();
  bool UtilizaAgendaOnlineFCA();
  bool UtilizaWebVeiculos();
  // The fiscal-printer program's code of the dealership's state, else of "SP", else "".
  QString RetornaCodigoMD5();
  // Field Campo (from 1) of the line split at Separador, without points; "" beyond the last.
  QString BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo) const;
  // The next entry number of the workshop contact's parts requests (1 for the first; 1, after
  // the error is shown, when the query fails).
  int BuscaProximoNroLancamento(int Contato);
  // Monthly average mileage since the sale, up to the processing date.
  int CalculaKmMedia(int KmAtual, const QDate& DtaVenda) const;
  // With BAlteraPeriodicidade the period kind ("H", "D", "M") and whole quantity are derived
  // from the two dates; then PDtaExclusaoAlt is the start plus that period. A quantity that is
  // no whole number throws std::invalid_argument.
  void CalculaTempo(const QDateTime& PDtaInclusao, const QDateTime& PDtaExclusao, bool BAlteraPeriodicidade,
                    QString& SPeriodicidade, QString& SQtdPeriodicidade, QDateTime& PDtaExclusaoAlt) const;

  // ---- vehicle sale checks (the server half's; nothing is changed)
  bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, QDate& pDtLiberacao)
  {
    return pPvServidor->PortariaLiberada(pProposta, pEmpresa, pRevenda, pDtLiberacao);
  }
  bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda)
  {
    QDate dLiberacao;
    return PortariaLiberada(pProposta, pEmpresa, pRevenda, dLiberacao);
  }
  bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                 QString& pfVeiculoMaisAntigo)
  {
    return pPvServidor->ExisteVeiculosMaisAntigos(pfEmpresa, pfRevenda, pfProposta, pfVeiculo, pfVeiculoMaisAntigo);
  }
  bool VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo, const QString& sPfTransacao,
                                    QString& sPfMensErro)
  {
    return pPvServidor->VerificaTransacoesVinculadas(iPfEmpresa, sPfVeiculo, sPfTransacao, sPfMensErro);
  }
  // Of the current company and dealership.
  int VerificaCondPagto(const QString& sPfTipoDeConsulta, const QString& sPfNrContato, const QString& sPfNrProposta);
  // With an advance-payment condition on the order or proposal, whether the referenced key is
  // a debit note of payment advance of the current dealership; true otherwise.
  bool AdiantamentoReferenciadoOK(const QString& sPfChaveRef, const QString& sPfNrContato,
                                  const QString& sPfNrProposta);
  bool EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString& sPfChaveRef)
  {
    return pPvServidor->EhNDAntecipacaoPagto(pEmpresa, pRevenda, sPfChaveRef);
  }

  // ---- workshop diagnostics, inspection check-list and maker orders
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

  // ---- forwarded to the server half
  double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                              const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                              const QString& PItemOriginal)
  {
    return pPvServidor->BuscaPercMargemLucro(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM,
                                             PItemOriginal);
  }
  bool UtilizaWebVeiculos(int pEmpresa, int pRevenda) { return pPvServidor->UtilizaWebVeiculos(pEmpresa, pRevenda); }
  // The user's GRUPO in GER_USUARIO; 0 when the user has none or does not exist.
  int BuscaGrupo(int PUsuario) { return pPvServidor->BuscaGrupo(PUsuario); }
  void PovoaUsa4CasasDecimais() { pPvServidor->PovoaUsa4CasasDecimais(); }

  // ---- ICMS relief, ICMS-ST, FCP-ST and DIFAL (the server half's, with the general module's
  // message callback; FuncoesGeraisICMS.cpp)
  QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
  {
    return pPvServidor->RetornaICMSDESONERADO_NOVAFORMULA(PCodigoClienteNFrm);
  }
  double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao, double PValLiquidoItem_I,
                         int pEmpresa, int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
  double CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente, const QString& PCodigoTransacao,
                                      int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo, int pEmpresa,
                                      int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
  double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao, int PCodigoTributacao,
                                        int PCodigoOperacao, double PValLiquido, int pEmpresa, int pRevenda,
                                        int PIndicadorPresenca, double PValorPisMaisValorCofins);
  // Whether the relief reason fits the CST text; otherwise false with the reasons it accepts
  // in sPErro. A CST of no known family accepts any reason.
  bool VerificaMotivoDesoneracaoPorCST(const QString& sPCST, const QString& sPMotivoDesoneracao, QString& sPErro);
  template <typename... TArgs>
  void CalculaValorICMSRetido(TArgs&&... args)
  {
    pPvServidor->CalculaValorICMSRetido(std::forward<TArgs>(args)...);
  }
  void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria)
  {
    pPvServidor->CalculaValorICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item, Pct_Margem_Lucro,
                                          Aliquota_ICMS_Ret, Basef_ICMS_Retido, Valor_ICMS_Retido,
                                          Valor_ICMS_Operacao_Propria);
  }
  double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString& pUFRevenda)
  {
    return pPvServidor->RetornaAliqFCPST(pEmpresa, pRevenda, pCodCFO, pCodCliente, pUFRevenda);
  }
  bool RetornaICMSSTPelaDIFAL(const QString& pUFCliente) { return pPvServidor->RetornaICMSSTPelaDIFAL(pUFCliente); }
  bool CalculaStVeiculoNovoPorDIFAL(const QString& pUFCliente)
  {
    return pPvServidor->CalculaStVeiculoNovoPorDIFAL(pUFCliente);
  }
  bool RetornaFCPCompoeICMSSTDIFAL(const QString& pUFCliente)
  {
    return pPvServidor->RetornaFCPCompoeICMSSTDIFAL(pUFCliente);
  }
  // Whether the customer is an ICMS taxpayer for the DIFAL (rural producer or company with a
  // state registration, indicator 1, or a natural person whose indicator is neither 9 nor null).
  bool ClienteAptoParaDifal(int PCliente);

  // ---- PIS/COFINS and IPI codes (the server half's; FuncoesGeraisPisCofins.cpp)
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

  // ---- income-tax and PCC withholding (FuncoesGeraisRetencao.cpp). Each item of an invoice is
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

  // ---- invoice totals, presence indicator and prorating of additional data
  // (FuncoesGeraisTotais.cpp)
  void TotalizaNF(TClientDataSet* cdsCapa) { pPvServidor->TotalizaNF(cdsCapa->Data()); }
  int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
  {
    return pPvServidor->RetornaIndTotCFOP(pEmpresa, pRevenda, pCFOP);
  }
  // Whether the CFOP of the current dealership has INDTOT 1 (null counts as 1); false without a
  // row or for a code that is no number.
  bool TestaSomarAoTotalNF(const QString& pCodCFO);
  void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString& POrigem,
                                               int& PIndicadorPresenca, bool& PConsumidorFinal)
  {
    pPvServidor->RetornaIndicadorPresencaConsumidorFinal(PEmpresa, PRevenda, PContato, POrigem, PIndicadorPresenca,
                                                         PConsumidorFinal);
  }
  QString RetornaUFCliente(int Empresa, int Revenda, int Cliente)
  {
    return pPvServidor->RetornaUFCliente(Empresa, Revenda, Cliente);
  }
  // Spreads the freight, insurance, packing and financial charges of the sale's additional data
  // over the item lines of dtsTabelaRateio in proportion to their values, each rounded to
  // cents; the rounding remainder goes to the first line that carries that amount (or, when
  // none does, to the first line with a value), so the lines add up to the amount. With
  // QuantidadeQTde "QL" only the lines given are the selected part of a PTotalPecas sale and
  // carry their share. An error is shown and ends the spreading.
  void RateioDadosAdicionais(TClientDataSet* dtsTabelaRateio, int PContato, const QString& POrigem,
                             const QString& PEmpresa, const QString& PRevenda, double PTotalPecas,
                             const QString& QuantidadeQTde);

  // ---- part prices and the parts price selection (the server half's; GravaPrecoHistorico with
  // the general module's message callback)
  double RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
  {
    return pPvServidor->RetornaPrecoPublico(pValorizacao, pUsaPrecoMarkUp, CodItem);
  }
  bool UsaPrecoMarkUp(int pEmpresa, int pRevenda) { return pPvServidor->UsaPrecoMarkUp(pEmpresa, pRevenda); }
  double DescontoLoteEconomico(int cod_item, int num_lote)
  {
    return pPvServidor->DescontoLoteEconomico(cod_item, num_lote);
  }
  bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda);
  template <typename... TArgs>
  void InsereSelecao(TArgs&&... args)
  {
    pPvServidor->InsereSelecao(std::forward<TArgs>(args)...);
  }
  template <typename... TArgs>
  void InsereUmItem(TArgs&&... args)
  {
    pPvServidor->InsereUmItem(std::forward<TArgs>(args)...);
  }

  // ---- fiscal document helpers (FuncoesGeraisDocumentos.cpp)
  // Whether every electronic entry invoice of the operation is authorised (none pending, "A");
  // false when the query fails (its error kept by the connection).
  bool NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao);
  // The number as shown: its last nine characters when it has ten or more.
  QString DefineNumeroNota(const QString& sPfNumeroNF) const;
  // Block of the PIS/COFINS bookkeeping file (EFD) of a document model and CFOP: "A100", "C100",
  // "C500", "D100", "D500" or "F".
  QString RetornaBlocoPisCofins(const QString& sPfModeloDoc, const QString& sPfCFOP) const;
  bool VaiParaC500(const QString& sPfModelo, const QString& sPfCFOP) const;
  // Document model of an invoice by its series, model, keys, CFOP, services and caller.
  QString fRetornaModeloNF(const QString& sPfSERIE_NOTA_FISCAL, const QString& sPfCOD_MODELO_NF_USOFISCAL,
                           const QString& sPfNFE_CHAVE_ACESSO, const QString& sPfNFSE_CHAVE_ACESSO,
                           const QString& sPfCFOP, double dPfTOT_servicos, const QString& sPfChamadoDe,
                           const QString& sPfVersaoLayOut) const;
  // Copies the DANFE file into the dealership's invoice-image folder as customer key, number,
  // series and "Danfe" (separated by the dealership's separator) with the source's extension;
  // sPbNomeArquivo gets that name. False for a missing source, a number or series that would
  // leave the folder, or a failed copy.
  bool GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota, const QString& PSerie);
  // Opens a stored DANFE file of the invoice-image folder; true for an empty name; false when
  // the name is not a plain file name there or the file is missing.
  bool VisualizaArquivoDanfe(const QString& PNomeArquivo);
  // Opens every image of the invoice (one per configured extension) that exists.
  bool VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie);
  // Name of the last DANFE file stored.
  QString sPbNomeArquivo;

  // ---- interstate sale to a final consumer: ICMS sharing and FCP (FuncoesGeraisPartilha.cpp).
  // PCliente and PCodCFOP are codes given as text (a text that is no number raises
  // EDatabaseError); other database errors raise too, except the two method lookups.
  void VeSeCalcICMSOperInter(const QString& PCliente, const QString& PCodCFOP, const QString& Porigem, int PContato,
                             double PValorLiq, double PValIPI, QString& PUFCliente, bool& PCalcICMSOperInter,
                             double& PPctParilhaICMSInter, double& PAliqICMSUFDest, double& PAliqICMSUFEnvol,
                             double& PAliqICMSCombPobre, double& PValICMSPartilUFRem, double& PValICMSPartilUFDest,
                             double& PValICMSCombPobreza, double& PVBCUFDest, double& PBCFCP, double& pPCT_FCP_DIFERIDO,
                             double& pVAL_FCP_DIFERIDO, double& pVAL_FCP_EFETIVO, double& pVAL_ICMS_Normal);
  // Data of a separate delivery customer: state, final-consumer flag, state registration and
  // presence indicator; kept when the customer is not found.
  void ConfereEnderecoEntrega(const QString& PCliente, const QString& POrigem, int PContato,
                              QString& pUF_ClienteEntrega, QString& pConsumidorFinal_ClienteEntrega,
                              QString& pContribuinte_ClienteEntrega, QString& pIndicadorPresencao_ClienteEntrega);

  // ---- special-customer classification (credito/): the server half's, the processing date
  //      turned into the workstation's date text.
  int ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                        const QDateTime& DataProcessamento, int Opcao);
  bool TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao,
                                   int Condicao, const QString& Marca, const QString& Modelo, const QString& Local,
                                   const QString& NovoUsado, const QString& BancoDados,
                                   const QDateTime& DataProcessamento);
  int BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa, const QDateTime& DataProcessamento,
                       int& TotalRevisoes);

  // ---- small dialogs and the confirmation mode of the record selection
  // A prompt and a drop-down list; True on OK, with Selecao the chosen text.
  bool InputComboBox(const QString& ACaption, const QString& APrompt, const QStringList& Lista, QString& Selecao)
  {
    return ::InputComboBox(ACaption, APrompt, Lista, Selecao);
  }
  // The function rights of the comma-separated codes (code and description), read-only.
  void MostraGrigFuncoes(const QString& pfFuncoes, const QString& pfCaption)
  {
    ::MostraGrigFuncoes(*pPvConexao, pfFuncoes, pfCaption);
  }
  // The next SelecionaRegistros shows its rows all ticked, for confirmation only, under this
  // caption ("Confirme os dados" when empty).
  void ApenasConfirmaMultiSelecaoRegistros(const QString& ATextoJanela)
  {
    FApenasConfirmaMultiSelecaoRegistros = true;
    FTextoJanela = ATextoJanela;
  }

  // ---- fiscal web services and document download (the server half's, with the general
  // module's message callback)
  void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota)
  {
    pPvServidor->CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
  }
  // Empties both out texts before the call.
  bool VerificaServidoNFeZEP(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                             bool pEmissaoNfe, const QString& pTipoNota)
  {
    PDescrStatusNFE.clear();
    PStatusNFE.clear();
    return pPvServidor->VerificaServidoNFeZEP(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe, pTipoNota);
  }
  bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, QString& pStatus, QString& pMotivo,
                       const QString& pCNPJ);
  bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, QString& pStatus, QString& pMotivo,
                       const QString& pCNPJ);

  // ---- NF-e events, voiding, query, DANFE settings, key validation, MF-e payment, fiscal
  // printer and certificates (FuncoesGeraisFiscal.cpp). The event operations pass the
  // dealership's time zone and receiving organ to the server half; the others forward with the
  // general module's message callback where the server takes one.
  bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                 const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                 QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                 const QString& pCNPJ);
  bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                             const QString& pChaveAcesso, const QString& pWebService, const QString& sPfMotivoEvento,
                             const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                             QString& pProtEnvioEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                             const QString& pCNPJ);
  bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                             const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                             double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                             QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                             const QString& pCNPJ, const QString& pCNPJAutorizado, const QString& pTpAutorizacao);
  bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                    const QString& pOrdem, const QString& pWebService, const QString& sPfMotivoEvento,
                    const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                    QString& pProtEnvioEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                    const QString& pCNPJ, const QString& pUNIDADE, double pIBS, double pCBS, double pQUANTIDADE,
                    double pCRED_IBS, double pCRED_CBS, const QDateTime& dtPfData, double pBC, double pPCRED_IBS,
                    double pPCRED_CBS, int pCCredPres);
  bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QString& sPfMotivoEvento, double PNrRequisicao,
                   QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                   QString& pXmlEnvioEvento, const QString& pCNPJ, const QString& sPfTPAG, const QString& sPfIndPag,
                   const QString& sPfCNPJPag, const QString& sPfUFPag, const QString& sPfCNPJIF,
                   const QString& sPftBand, const QString& sPfcAut, const QString& sPfCNPJReceb,
                   const QString& sPfUFReceb, double dPfValor, const QDateTime& dtPfDataRec);
  bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                        const QString& MotivoCC, double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento,
                        int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento);
  bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                  const QString& pJustificativa, const QString& pWebService, const QString& pVersao,
                  double PNrRequisicao, QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                  QString& pXmlCancel, QString& pDanfe, const QString& sPfTipoEvento, int iPfSequencia);
  // FUSO_HORARIO of the current dealership (through the statement API: -1 without a row or on
  // error); 0 or null: the workstation's time-zone bias (FuncoesGeraisDocumentos.cpp).
  int ObtemFusoHorario();
  bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                    double pNroFinal, QString& pStatus, QString& pMotivo, QString& pProtocolo,
                    QString& pXmlInutilizacao)
  {
    return pPvServidor->InutilizaNFE(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pStatus, pMotivo,
                                     pProtocolo, pXmlInutilizacao);
  }
  template <typename... TArgs>
  bool InutilizaNFEServer(TArgs&&... args)
  {
    return pPvServidor->InutilizaNFEServer(std::forward<TArgs>(args)...);
  }
  // pDtHrProcessamento goes as text in the application's format and comes back as a date-time.
  void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                   QDateTime& pDtHrProcessamento, int pRequisicao);
  // Any number other than 0 and 1 leaves pTipoIntegracaoNFe as it was.
  void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, TTipoIntegracaoNFe& pTipoIntegracaoNFe,
                        QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas);
  // The typed key of an NF-e (model 55): check digit, the state's service and the invoice's
  // situation at the authority; a refusal is shown as the [Erro 2647] warning. An empty key or
  // one of another model is valid. The application's query address and state code are put
  // back whatever happens.
  bool ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString& pChaveAcesso);
  bool IniciaVendaSatVexa(int pEmpresa, int pRevenda, const QString& pEstabelecimento, const QString& pSerialPos,
                          const QString& pCnpj, double pIcmsBaseSAT, double pValorTotalVenda,
                          QString& pReferenciaClient, QString& pIdPagamento, const QString& pGuidPOS)
  {
    return pPvServidor->IniciaVendaSatVexa(pEmpresa, pRevenda, pEstabelecimento, pSerialPos, pCnpj, pIcmsBaseSAT,
                                           pValorTotalVenda, pReferenciaClient, pIdPagamento, pGuidPOS);
  }
  bool ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave);
  bool ImpressoraFiscalOK(const QString& PCaixa);
  void AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal)
  {
    pPvServidor->AtualizaVendaBrutaEcf(PPastaArqCriptECF, PSerieECF, PGrandeTotal);
  }
  // PDataReducao goes as text in the application's format and comes back as a date-time.
  void RetornaDadosUltimaRedZOrvane(const QString& Pimpressora, QDateTime& PDataReducao,
                                    QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                    QString& PUltimaContadorCRO, QString& PUltimaVendaBruta);
  bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta, const QString& PConteudo,
                                const QString& PSerieOuValor, const QString& PImpressora)
  {
    return pPvServidor->PodeRecomporArquivoEcfSC(PContadorReducaoZ, PContadorCRO, PVendaBruta, PConteudo, PSerieOuValor,
                                                 PImpressora);
  }
  void VerificaCertificados() { pPvServidor->VerificaCertificados(); }

  // ---- consumption-tax reform (CBS, IBS, IS): applicability and CST rules
  // Whether the reform applies to the current company and dealership on the processing date:
  // the dealership's optional date decides alone when it is set, else the database's mandatory
  // date; a dealership in the simplified regime only with ENVIA_CBSIBSIS_SIMPLES_NACIONA "S".
  bool ConsiderarReformaTributaria2025();
  // Whether the invoice's reform values are those entered in the back office.
  bool EntraComValoresRTCNaRetaguarda(const QString& sPfModadlidade, const QString& sPfTipoNotaCredDeb) const;
  // EhNDAntecipacaoPagto: with the vehicle sale checks above.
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
                                           int PItemEstoque, int POrdemDoItem, const QString& PNCM,
                                           double PBaseCalculo, int PPropostaVeiculo, int PNegociacaoVeiculo,
                                           int PNroOs, int PNroLancamento, int PNroSolicitacao,
                                           int PNroLancamentoSol, double PNBSServico, double dPQuantidade,
                                           const QString& sPfUf, const QString& sPfMunicipio,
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
                               QString& sPfSQLInsert, QString& sPfMsgException, int iPfEmpresaDest,
                               int iPfRevendaDest, int iPfEmpresaOrig, int iPfRevendaOrig);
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
                                    double dPfValorItem, double dPfImpostos, double dPfIcmsOutros,
                                    double dPfAdicional1, double dPfAdicional2);

  // ---- parts with two tax regimes: entry batches of invoices, budgets and workshop orders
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

  // ---- CRM SMS messages (the server half's, with the general module's message callback)
  bool UsaSMS(int iPfEmpresa, int iPfRevenda) { return pPvServidor->UsaSMS(iPfEmpresa, iPfRevenda); }
  bool SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular)
  {
    return pPvServidor->SMSCliente(iPfCliente, iPfCodPais, iPfDDD, iPfCelular);
  }
  bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS)
  {
    return pPvServidor->SMSConfigurado(iPfEmpresa, iPfRevenda, sPfTipoSMS, sPfTipoOS);
  }
  // Then cdsEnviaSMS takes the integer parameters EMPRESA, REVENDA, EMPRESA, REVENDA (one pair
  // for each half of the query, in order).
  void SetSQLsdsEnviaSMS();
  bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                      const QString& sPfTextoTAG, bool bPfPerguntar, const QString& sPfTipoOS, int iPfNroOS,
                      int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                      int iPfTipoRevisaoServico, const QString& iPfChassi, const QString& iPfCampanhaRecall);
  bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                             int iPfFormaContato, const QDateTime& tPfDtaProvidencia, const QString& sPfTexto);
  bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais, int iPfDDD,
                           int iPfCelular, int iPfFormaContato, const QDateTime& tPfDtaProvidencia,
                           const QString& sPfTexto, const QString& sPfTipoSMS);
  QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor);
  QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                              const QString& sPfProvedor);
  int ConfereSMSNaoConfirmados(int iPfEmpresa, int iPfRevenda);
  int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda)
  {
    return pPvServidor->BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda);
  }

  // ---- contacts, visits and working days (the server half's; date-times travel as text)
  QDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QDateTime& dLcParamDataReferencia,
                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
  {
    return TdmFuncoesGeraisServer::TextoParaDataHora(pPvServidor->ProximoDiaUtil(
        iLcEmpresa, iLcRevenda, iLcQtdDias, TdmFuncoesGeraisServer::DataHoraParaTexto(dLcParamDataReferencia),
        bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, bLcDiasCorridos));
  }
  bool DiaMeioExpediente(const QDateTime& dLcParamDataReferencia)
  {
    return pPvServidor->DiaMeioExpediente(TdmFuncoesGeraisServer::DataHoraParaTexto(dLcParamDataReferencia));
  }
  bool AjustaVisitas(const QDateTime& dLcParamDataReferencia, int iLcParamUsuarioVisita, bool bLcParamConsiderarSabado,
                     bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto,
                     int iLcParamContadorSalto);
  bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica)
  {
    return pPvServidor->VerificaContatos(PMes, PAno, PUsuario, PSistematica);
  }
  int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                int iLcParamPropensaoCompra, const QString& sPfRegiao)
  {
    return pPvServidor->ObtemQtdDiasProximaVisita(iLcParamEmpresa, iLcParamRevenda, iLcParamTamanhoFrota,
                                                  iLcParamPropensaoCompra, sPfRegiao);
  }
  int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota)
  {
    return pPvServidor->ObtemTamanhoFrota(iLcParamEmpresa, iLcParamRevenda, iLcParamContato, iLcFrota);
  }
  int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
  {
    return pPvServidor->ObtemPropensaoCompra(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
  }
  bool ExisteInteresse(int iE, int iR, int iC) { return pPvServidor->ExisteInteresse(iE, iR, iC); }
  bool ExisteProvidencia(int iE, int iR, int iC) { return pPvServidor->ExisteProvidencia(iE, iR, iC); }
  bool ExisteContatoLead(int iE, int iR, int iC) { return pPvServidor->ExisteContatoLead(iE, iR, iC); }
  QString BuscaTipoFamilia(const QString& sPfChassi) { return pPvServidor->BuscaTipoFamilia(sPfChassi); }

  // ---- periodic maintenance (the server half's, with the general module's callback)
  void CalculaPeriodicos(TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual, bool pGeral,
                         const QString& pMarca, const QString& pFamilia, const QString& pModelo,
                         const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                         bool pAtualizarDataRealizados);
  void AtualizaTipoRevisaoContatos(TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico);
  bool KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM, int pNroVirada, const QString& pDataEmissao);

  // ---- maker programmes and workshop order reopening (the server half's)
  int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaFordFacil(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaFordSEIS(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaAgendaFord(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaFrequenciaAgendaRemessa(pEmpresa, pRevenda);
  }
  int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda)
  {
    return pPvServidor->BuscaFrequenciaPartnet(iPfTipo, iPfEmpresa, iPfRevenda);
  }
  void PesquisaContatosFordFacil() { pPvServidor->PesquisaContatosFordFacil(); }
  bool DeveReabrirOS(int iPfFatOperacaoOri, QString& sPfTipoOS, QString& sPfTipoNFOS, int& iPfContatoOS,
                     QString& sPfSolicitacoesOs)
  {
    return pPvServidor->DeveReabrirOS(iPfFatOperacaoOri, sPfTipoOS, sPfTipoNFOS, iPfContatoOS, sPfSolicitacoesOs);
  }

  // ---- miscellaneous lookups (the server half's; integracoes/ConsultasDiversas.cpp)
  bool BuscaMenuLiberado(int PMenu, int PUsuario) { return pPvServidor->BuscaMenuLiberado(PMenu, PUsuario); }
  QString VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu,
                                 int iPfUsuario)
  {
    return pPvServidor->VerificaEmpresaRevenda(sPfCampo, sPfEmpresaRevenda, iPfMenu, iPfUsuario);
  }
  bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda)
  {
    return pPvServidor->UsaIntegracaoSimova(iPfEmpresa, iPfRevenda);
  }
  QString BuscaDescricaoFuncao(int pfFuncao) { return pPvServidor->BuscaDescricaoFuncao(pfFuncao); }
  double BuscaValorCompraVeicUsado(const QString& pEmpresa, const QString& pVeiculo)
  {
    return pPvServidor->BuscaValorCompraVeicUsado(pEmpresa, pVeiculo);
  }
  int BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato)
  {
    return pPvServidor->BuscaFormularioNotaLocacao(PTransacao, PContato);
  }
  int BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato)
  {
    return pPvServidor->BuscaFormularioBloquetoLocacao(PTransacao, PContato);
  }
  // With the general module's message callback; the source arrives as a decimal number.
  bool PartwellLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem);
  QString BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, bool ExibirMsgErro);
  QString BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo, bool ExibirMsgErro);

  // ---- invoice salespeople and customer pool (the server half's; integracoes/VendedoresNota.cpp)
  bool ExisteVendedorTipo(int Empresa, int Revenda, int NotaFiscal, const QString& Serie,
                          const QString& TipoTransacao, int Contador, const QString& TipoVendedor, int Vendedor)
  {
    return pPvServidor->ExisteVendedorTipo(Empresa, Revenda, double(NotaFiscal), Serie, TipoTransacao, Contador,
                                           TipoVendedor, Vendedor);
  }
  // With the general module's message callback.
  bool ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                              const QString& Serie, const QString& TipoTransacao, int Contador, int Vendedor,
                              const QString& TipoVendedor, int NovoVendedor);
  void AtualizaClienteBolsao(int pCliente, const QString& pValor);

  // ---- data-lake export and library calls (the server half's; integracoes/DataLake*.cpp)
  bool UtilizaDataLake(int PEmpresa) const { return pPvServidor->UtilizaDataLake(PEmpresa); }
  void EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString& pSerieNota,
                              const QString& pTipoTransacao, int pContato, int pContador)
  {
    pPvServidor->EnviaSoldItemsDataLake(pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao, pContato,
                                        pContador);
  }
  void EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio, const QDateTime& pDtaFim)
  {
    pPvServidor->EnviaSoldItemsFullDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
  }
  void EnviaStoresDataLake(int pEmpresa, int pRevenda) { pPvServidor->EnviaStoresDataLake(pEmpresa, pRevenda); }
  void EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
  {
    pPvServidor->EnviaCustomersDataLake(pEmpresa, pRevenda, pCliente);
  }
  void EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
  {
    pPvServidor->EnviaItemEstoqueDataLake(pEmpresa, pRevenda, pItemEstoque);
  }
  void EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio,
                                       const QDateTime& pDtaFim)
  {
    pPvServidor->EnviaProductInventoriesDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
  }
  void EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString& pVeiculo)
  {
    pPvServidor->EnviaVeiculoDataLake(pEmpresa, pRevenda, pVeiculo);
  }
  void EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico)
  {
    pPvServidor->EnviaMaoDeObraDataLake(pEmpresa, pRevenda, pServico);
  }
  QString BuscaClienteDataLake(const QString& pCpf, const QString& pUsuario, const QString& pCgcEmpresa,
                               const QString& pEnderecoWeb)
  {
    return pPvServidor->BuscaClienteDataLake(pCpf, pUsuario, pCgcEmpresa, pEnderecoWeb);
  }
  void AtualizaQuellmot(int pAvaliacao, int pIDQuellmot, const QString& pJSon)
  {
    pPvServidor->AtualizaQuellmot(pAvaliacao, pIDQuellmot, pJSon);
  }
  QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                      const QString& PTipoTransacao)
  {
    return pPvServidor->BuscaOrigem(PEmpresa, PRevenda, PNumeroNota, PContador, PSerieNota, PTipoTransacao);
  }

  // ---- database space check (the server half's, with the general module's callback)
  void VerificaTablespaces();

  // ---- grid layouts and published queries (the server half's; integracoes/LayoutsGrade.cpp)
  void GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView, int iLcPContador,
                       const QString& sLcPDesConfiguracao);
  void RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxGridDBTableView* pView, int pContador);
  bool PlublicaConsultaCxGrid(TCheckListBox* LstUsuarios, const QString& pFormulario, int PConsultaSalvar);

  // ---- stock, cost and parts statements of the reports (SQL text only; the builders keep
  // the state their calls share: ordering and dialect of the last MontaSQL, the parameter cache)
  TMontaSQLVeiculos& SqlVeiculos() { return sqlVeiculos; }
  TMontaSQLPecasTerceiros& SqlPecasTerceiros() { return sqlPecasTerceiros; }
  QString MontaSQL(const TParametrosMontaSQL& p) { return sqlVeiculos.MontaSQL(p); }
  QString MontaSQL(int iPfRevenda, TParametrosMontaSQL p)
  {
    p.sPfRevendas = QString::number(iPfRevenda);
    return sqlVeiculos.MontaSQL(p);
  }
  QString DesconsideraServicos(const QString& pEmpresa, const QString& pRevenda_Origem, const QString& pChassi) const
  {
    return sqlVeiculos.DesconsideraServicos(pEmpresa, pRevenda_Origem, pChassi);
  }
  QString MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda, const QString& PTransaPoderTerceiros,
                                   const QString& PDataInvVeiculo, const QString& PDataIniTerc,
                                   const QString& PDataFimTerc, const QString& PSQLValCustoContabil,
                                   const QString& PIndicaPropriedade, const QString& sPfVeiculos)
  {
    return sqlVeiculos.MontaSQLQtdVeicTerceiros(PEmpresa, PRevenda, PTransaPoderTerceiros, PDataInvVeiculo,
                                                PDataIniTerc, PDataFimTerc, PSQLValCustoContabil, PIndicaPropriedade,
                                                sPfVeiculos);
  }
  QString MontaSQLValorCustoHistorico(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorCustoHistorico(P, V);
  }
  QString MontaSQLValorCustoPresente(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorCustoPresente(P, V);
  }
  QString MontaSQLValorLucroBruto(const QString& P, const QString& V) const { return ::MontaSQLValorLucroBruto(P, V); }
  QString MontaSQLValorLucroGerencial(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorLucroGerencial(P, V);
  }
  QString MontaSQLValorPresenteVenda(const QString& P, const QString& V) const
  {
    return ::MontaSQLValorPresenteVenda(P, V);
  }
  TCamposTabelaDetalhe GeraCamposParaTabelaDetalhe(const TValoresItemLote& v) const
  {
    return ::GeraCamposParaTabelaDetalhe(v);
  }
  QString MontaSQLQtdPecasPertenceTerceiros(const TFiltroPecasSQL& f, const QString& pMostrarPT, bool PBalcao)
  {
    return sqlPecasTerceiros.MontaSQLQtdPecasPertenceTerceiros(f, pMostrarPT, PBalcao);
  }
  QString MontaSQLQtdPecasTerceiros(const TFiltroPecasSQL& f, int PAno, int PMes, bool PConsideraTransfTerceiros)
  {
    return sqlPecasTerceiros.MontaSQLQtdPecasTerceiros(f, PAno, PMes, PConsideraTransfTerceiros);
  }
  QString MontaSQLQtdFulfillment(const TFiltroPecasSQL& f, const QString& pTipoFulfillment)
  {
    return sqlPecasTerceiros.MontaSQLQtdFulfillment(f, pTipoFulfillment);
  }

  // ---- moving weighted average of the item taxes
  void BuscaMediaImpostos(int pEmpresa, int pRevenda, int pItemestoque, const QDateTime& pDtaInicio,
                          const QDateTime& pDtaFim, const QString& pPastaLog)
  {
    pPvServidor->BuscaMediaImpostos(pEmpresa, pRevenda, pItemestoque, pDtaInicio, pDtaFim, pPastaLog);
  }

  // ---- payment hub (integracoes/PagamentoHub.cpp, PagamentoHubPreCheckout.cpp)
  bool UtilizaVelmo(int PEmpresa, int PRevenda) { return pPvServidor->UtilizaVelmo(PEmpresa, PRevenda); }
  bool UtilizaVelmo();
  bool UtilizaPagarme(int PEmpresa, int PRevenda) { return pPvServidor->UtilizaPagarme(PEmpresa, PRevenda); }
  bool UtilizaPagarme();
  QString AutenticacaoVelmo(int pEmpresa, int pRevenda) { return pPvServidor->AutenticacaoVelmo(pEmpresa, pRevenda); }
  QString BuscaPagamentoVelMo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pOrder)
  {
    return pPvServidor->BuscaPagamentoVelMo(pEmpresa, pRevenda, pNroOs, pToken, pOrder);
  }
  QString EnviaCancelVelMo(int pEmpresa, int pRevenda, const QString& pToken, const QString& pSecretKey,
                           const QString& pMerchantOrderId, const QString& pRequestId)
  {
    return pPvServidor->EnviaCancelVelMo(pEmpresa, pRevenda, pToken, pSecretKey, pMerchantOrderId, pRequestId);
  }
  QString BuscaPagamentoMundipagg(const QString& pOrder) { return pPvServidor->BuscaPagamentoMundipagg(pOrder); }
  QString PreCheckoutVelmo(int pEmpresa, int pRevenda, int pNroOs, const QString& pToken, const QString& pEmailCliente,
                           double pValTotal, double pValDesconto, const TPacoteDados& pDatasetPagamentos,
                           const TPacoteDados& pDatasetItens, const QString& pTipo)
  {
    return pPvServidor->PreCheckoutVelmo(pEmpresa, pRevenda, pNroOs, pToken, pEmailCliente, pValTotal, pValDesconto,
                                         pDatasetPagamentos, pDatasetItens, pTipo);
  }

  // ---- e-mail sending rules (integracoes/EmailRegras.cpp)
  // pdatapagto goes as text in the application's date-time format.
  void EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda,
                       const QString& PNrotitulo, const QString& pnroduplicata, double pvalor,
                       const QDateTime& pdatapagto);
  void EnviaEmailGenerico(const QString& sPfDestinatario, const QString& sPfAssunto, const QString& sPfCorpo,
                          const QString& sPfAnexo)
  {
    pPvServidor->EnviaEmailGenerico(sPfDestinatario, sPfAssunto, sPfCorpo, sPfAnexo);
  }
  void EnviaEmails(const QString& Anexo, const QString& Padrao) { pPvServidor->EnviaEmails(Anexo, Padrao); }
  void EnviaEmailsNFSe(const QStringList& pMensagem) { pPvServidor->EnviaEmailsNFSe(pMensagem); }
  void EnviaEmailsLocacao(const QString& Anexo, int Recibo, const QDateTime& DataEmissao, QString& Retorno,
                          const QString& NumeroNota, const QString& SerieNota, const QString& NomeCliente);
  // The attachment travels as a read stream on a copy "OSTemp<time>.pdf" in the temporary
  // folder, where at most five such copies are kept.
  QString EnviaEmailVelmo(const QString& pEmail, const QString& pUrl, const QString& pAnexo, const QString& pNroOS,
                          const QString& pTipo, const QString& pStatus);

  // ---- storage-return and receivable-title mails (integracoes/EmailTitulos.cpp)
  void PreparaEmailArmazenagem(const TPacoteDados& pcdsPvAux) { pPvServidor->PreparaEmailarmazenagem(pcdsPvAux); }
  void PreparaEmailTitulosReceber(const TPacoteDados& pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto)
  {
    pPvServidor->PreparaEmailTitulosReceber(pcdsPvAux, pEnvUsuario, pSenhaBoleto);
  }
  bool EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                 const QString& pDestinatarios, const TPacoteDados& pArquivos, bool pEnvUsuario)
  {
    return pPvServidor->EnviaEmailsTitulosReceber(pAssunto, pConteudo, pEmailUsuario, pDestinatarios, pArquivos,
                                                  pEnvUsuario);
  }

  // ---- rental and other checks (integracoes/Verificacoes.cpp)
  bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString& pMensagemInativo)
  {
    return pPvServidor->VerificaCentroCustoInativo(pEmpresa, pRevenda, pVendedor, pMensagemInativo);
  }
  void ConsisteMovimentosLocacoes();
  bool RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta)
  {
    return pPvServidor->RetornaCMC7Dividido(pCMC7, pBanco, pAgencia, pNroCheque, pConta);
  }
  QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo,
                                                 const QDateTime& DataLimite, int& pCliente, QString& pFisJur);
  QString RetornaContratosManutencao(const QString& PChassi)
  {
    return pPvServidor->RetornaContratosManutencao(PChassi);
  }
  // ---- report text export and field selection (exportacao/ExportacaoTexto.cpp)
  // Field lists: the chosen names, each in single quotes, joined by commas ('A','B'); "Cancelou"
  // after the user cancelled the choice (no field matches it).
  QString CamposTabelaMaster;
  QString CamposTabelaDetalhe;
  // File of the master-only export with two arguments; blank: the export folder or the dialog.
  QString CaminhoeNomeArquivo;
  // Positions the detail dataset on the first detail row of the current master row.
  using TFuncaoCarregaTabelaDetalhe = std::function<void()>;
  TFuncaoCarregaTabelaDetalhe vGetFuncaoCarregaTabelaDetalhe;
  // Data source of cdsCamposArquivo.
  TDataSource* DtsCamposArquivo = nullptr;
  void CriaDatasetCamposArquivo();
  void SelecionaCamposArquivo(TClientDataSet* dtsTabela, bool TabelaMaster, const QString& NomeTabela);
  // Master-detail export: the export folder's file, else the name asked in the dialog.
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe, TClientDataSet* dtsTabelaDetalhe,
                           const TFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe);
  // Master-only export into CaminhoeNomeArquivo when it is set; a file that cannot be created
  // is told ([Erro 2633]) and ends the export with EOperacaoCancelada.
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe);
  // Master-only export; PedeNomeArquivo (or no export folder) asks for the name.
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo);
  // How the field-choice dialog and the export-file dialog are shown (modally); tests answer them.
  std::function<int(TfrmBuscaUmRegistro&)> ExibeSelecaoCampos;
  std::function<int(TfrmBuscaDiretorioExportacao&)> ExibeArquivoExportacao;

  // ---- fixed-width text layouts and the payroll movement export (exportacao/)
  ILayoutTXTPtr CriaLayoutTXT(const QString& Separador) const { return std::make_shared<TLayoutTxt>(Separador); }
  ILayoutTXTPtr CriaLayoutTXTPellam() const { return ::CriaLayoutTXTPellam(); }
  IPellamAPIPtr CriaPellamAPI() const { return std::make_shared<TPellamAPI>(*pPvAplicacao, *pPvConexao); }

  // ---- grid, chart, spreadsheet and filter-description operations (exportacao/)
  // cdsParametrosRel emptied and filled with the filters the user filled in on the form: one
  // row (NOME_CAMPO, VALOR_CAMPO) per control of the container and its inner containers whose
  // help keyword (the widget property "HelpKeyword") names it.
  void ExportaFiltro(QWidget* PForm, QWidget* PPai);
  // cdsPlanilhaExcel (re)created empty and open, and one cell appended (a sheet and cell
  // already present raise EDatabaseError, the row not added). Rows are kept in sheet and cell
  // order.
  void CriaDatasetPlanilhaExcel();
  void GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula, const QString& PValor,
                                 const QString& PAlinhamento, int PCor, bool PNegrito, const QString& PNomeFonte,
                                 int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge,
                                 const QString& PVersaoPlanilha);
  // The grid's rows (all of them, the visible columns in their order, numbers as numbers) as a
  // spreadsheet (.xlsx) named pArquivo with the extension "xlsx"; opened when pAbreAuto and the
  // user has the right 269. Rows past what a sheet holds go on in further sheets, each under the
  // titles, and the user is told so; a cell the library refuses (a text longer than a cell holds)
  // refuses the spreadsheet, naming it. Answers the file written (empty, after the warning, when
  // the name is not a plain file name in an existing folder).
  QString ExportaGridExcel(const QString& pArquivo, TcxGridTableView* pView, bool pAbreAuto);
  // Standard page header and footer of a printed grid.
  void PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario,
                       const QString& pEmpresa, const QString& pRevenda, const QString& pFiltro1,
                       const QString& pFiltro2, const QString& pFiltro3, const QString& pFiltro4,
                       const QString& pFiltro5);
  // The same, then the preview (modal); a chart is adjusted to the page during the preview.
  void ImprimeGridGrafico(TdxGridReportLink* pLink, TcxCustomGridView* pLevelChart, const QString& pTitulo,
                          const QString& pUsuario, const QString& pEmpresa, const QString& pRevenda,
                          const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                          const QString& pFiltro4, const QString& pFiltro5);
  // The font colour of a cell by the days in stock held in column pColuna of its record;
  // a column outside the record raises std::out_of_range.
  void CorDiasEstoque(int pColuna, const TcxGridTableDataCellViewInfo& pAViewInfo, TcxCanvas& pACanvas) const;
  // The panel shown alone in a modal dialog, then given back to its parent, hidden.
  void AbreFormLegenda(const QString& pCaption, QWidget* pPanel);
  std::function<int(QDialog&)> ExibeFormLegenda;
  // Shows the chart view in its grid and chooses the series: 0 "_VLR", 1 "_QTD", 2 "_PER", 3 all.
  void ConfiguraGrafico(TcxGridDBChartView* pLevel, int pItem);
  // Series pContador shown when its field name contains pTipo, hidden otherwise.
  void TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView* pView);
  // "spdExpande" expands every group of the view, "spdAgrupa" collapses them; others nothing.
  void AgrupaExpandeGrid(QAbstractButton* pBotao, TcxGridTableView* pView);
  // The field of the last sorted column in column order ("A"/"D" and IndiceDefault True); empty,
  // and the out values untouched, without a sorted column.
  QString RetornarIndiceCxGridZEP(QString& AscDesc, bool& IndiceDefault, TcxGridTableView* Grade) const;

  // ---- mail of the general-functions operations: the SMTP client and its message
  TEmailTrovObject SMTP;
  TIdMessage IdMsg;

private:
  void SetaConexao();
  void CriaDataSets();
  QString ChaveDosAgregados(TClientDataSet* DataSet) const;
  // Record selection, workstation helpers and brand switches.
  bool CarregaParametrosImagem();
  // The customer's CPF/CNPJ as 14 digits into Cliente.
  void CarregaChaveCliente(int PCliente);
  // The invoice-image folder and separator of the current dealership into the module fields;
  // false, after the information dialog, when the folder is not set.
  bool CarregaPastaDanfe();
  // A folder or file opened with AbreNoSistema, or the desktop's program when it is unset.
  bool AbreArquivo(const QString& sCaminho);
  // Time-zone bias of the workstation in minutes west of UTC, as the fiscal services compute it.
  void ObtemActiveTimeBias(int& iBias);
  bool AbrePasta(const QString& sRaiz, const QString& sMensagemSemRaiz, const QString& sPasta);
  // Consumption-tax reform.
  bool EnviaCBSIBSISSimplesNacional(const QString& sEnquadradoNoSimples, const QString& sLucroPresumido,
                                    int iRegimeTributario);
  bool CopiaImpostosNotaReferenciada(const QString& sPfChaveRef, const QString& sPfCodigoItem, double dPfQuantidade,
                                     const QString& sPfOrigem, int iPfEmpresaOrig, int iPfRevendaOrig,
                                     TResponse_GeraMovimentoImpostos& A);
  QString SQLInsereLinhaMovimentoImpostos(const QString& sPfIdMovImp, const TResultadoConsulta& l, qsizetype i,
                                          const QString& sPfOrigem, const TResponse_GeraMovimentoImpostos& A);
  QString SQLAtualizaValoresGovernoImpostos(const TResultadoConsulta& l, qsizetype i, const QString& sPfOrigem,
                                            const TResponse_GeraMovimentoImpostos& A);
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
  QString SQLInsereMaisTrib(const QString& sTabela, const QString& sColunaDocumento,
                            const TNFRequest_Bitrib_Oficina& r, int iLancamento, const TResultadoConsulta& Lotes,
                            qsizetype i);
  void BuscaEnderecoCliente(int iPfCliente, QString& sPfUf, QString& sPfMunicipio, int& iPfCategoriaCliente);
  void BuscaEnderecoFrenteCaixa(int iPfNroEndereco, int iPfClienteEntrega, int iPfEmpresaDest, int iPfRevendaDest,
                                int iPfContato, QString& sPfUf, QString& sPfMunicipio, int& iPfCategoriaCliente);
  QString sPvUtilizaSalesForce;

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  std::shared_ptr<TFuncoesGerais01> pPvBiblioteca;
  std::function<void()> fPvFinalizaAplicacao;
  std::shared_ptr<ITrovDmsNfeCon> pPvBibliotecaNfe;
  std::unique_ptr<TdmFuncoesGeraisServer> pPvServidor;
  TMontaSQLVeiculos sqlVeiculos;
  TMontaSQLPecasTerceiros sqlPecasTerceiros;
  bool bPvVersaoIncompativel = false;
};

// The general-functions module of the application, set by start-up (tests build their own).
extern TdmFuncoesGerais* dmFuncoesGerais;
