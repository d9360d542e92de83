#pragma once
// TdmFuncoesGerais: the client half of the general-functions pair. The main window creates it
// once at start-up (after the general module); it creates its server half in process, binds its
// client datasets to the server providers by name ("cds" -> "dsp", or "sds" -> "dsp" for the
// suite's datasets; exact case, first occurrence only) and opens the companion-library session,
// whose version must fit the database version or the application ends. Operations that have a
// server operation of the same name forward to it unchanged.

#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/TextoSQL.h"

#include "app/MensagemWeb.h"
#include "ui/DialogosFuncoes.h"

#include <functional>

class TdmGeral;
class TSQLDataSetTrov;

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

  // ---- state read by the record selection and the SQL builders
  bool bPbMontaSQLMostraMarca = false;
  bool FApenasConfirmaMultiSelecaoRegistros = false;
  QString FTextoJanela;
  int EmpresaA = -1;
  QString RevendaA = QStringLiteral("-1");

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
  // Reports nothing: a failed statement is recorded by the connection layer.
  void GravaLogAlteracao(TClientDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                         const QString& sPfTipo, int pEmpresa = -1, int pRevenda = -1);
  // Before-post and after-delete handlers that take table and key from the dataset's aggregates:
  // the first one names the table, those named "CHAVE:F1;F2" the key fields (TAggregates).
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
    return pPvServidor->VerificaServidoNFeZEP(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe,
                                              pTipoNota);
  }
  bool DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo,
                       const QString& pCNPJ);
  bool DistribuicaoCTe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo,
                       const QString& pCNPJ);

private:
  void SetaConexao();
  void CriaDataSets();
  QString ChaveDosAgregados(TClientDataSet* DataSet) const;

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  std::shared_ptr<TFuncoesGerais01> pPvBiblioteca;
  std::function<void()> fPvFinalizaAplicacao;
  std::shared_ptr<ITrovDmsNfeCon> pPvBibliotecaNfe;
  std::unique_ptr<TdmFuncoesGeraisServer> pPvServidor;
  bool bPvVersaoIncompativel = false;
};

// The general-functions module of the application, set by start-up (tests build their own).
extern TdmFuncoesGerais* dmFuncoesGerais;
