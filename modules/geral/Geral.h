#pragma once
// TdmGeral: the client half of the general module pair. Created by the main window, it creates
// its server half in process, binds each of its client datasets to the server provider of the
// same name ("cds"/"sds" -> "dsp", case ignored), starts the companion libraries and checks
// their version against the database. Most operations forward unchanged to the server half;
// the message channel, the error notice, the rights caches and the password counters live here.

#include "modules/geral/GerLogLgpd.h"
#include "modules/geral/GeralMensagens.h"
#include "modules/geral/GeralServer.h"
#include "modules/geral/GeralWeb.h"

#include "app/Encaminhamento.h"

#include "platform/Skins.h"

#include <QTimer>

#include <map>

class QTableView;
class TDatePicker;
class TSQLDataSetTrov;
class TfrmMsgErro;

class TdmGeral : public TDataModule
{
  Q_OBJECT
public:
  // fFinalizaAplicacao: how creation tells the application to end on a version mismatch
  // (empty: the event loop quits as soon as it runs).
  TdmGeral(TAplicacao& apl, TdmConexao& con, QObject* pOwner = nullptr, TBibliotecasGeral bibliotecas = {},
           std::function<void()> fFinalizaAplicacao = {});
  ~TdmGeral() override;

  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TdmConexao& Conexao() const { return *pPvConexao; }
  TdmGeralServer* Servidor() const { return pPvServidor.get(); }
  TClientDataSet* Cds(const QString& sNome) const { return Componente<TClientDataSet>(sNome); }
  TSQLDataSetTrov* SdsTrov(const QString& sNome) const;

  // ---- creation and connection check
  // The start-up connection check: driver for the kind, connect, database version, callbacks,
  // server version. False after "[Erro 2004] ..." (not shown with bPbNaoMostraTela); the opening's
  // EDatabaseError raised when an event of its wait ended the connection module.
  bool ConexaoOK();
  void FinalizaGeral01() { pPvServidor->FinalizaGeral01(); }
  int ShowModalTrov();
  // Whether creation ended in the version mismatch (the application was told to end).
  bool VersaoIncompativel() const { return bPvVersaoIncompativel; }

  // ---- standard dataset handlers
  void cdsPadraoAfterPost(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterPost(DataSet); }
  void cdsPadraoAfterDelete(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterDelete(DataSet); }
  void cdsPadraoAfterCacel(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterCacel(DataSet); }
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos)
  {
    return pPvServidor->cdsPadraoReconcileError(DataSet, UpdateKind, E, pCorrigidos);
  }
  void VinculaProvedorDataset(TClientDataSet* DataSet);
  void SetsdsMenuAfterOpen(bool pbNulo) { pPvServidor->SetsdsMenuAfterOpen(pbNulo); }

  // ---- message channel and error notice
  // The callback handed to server operations (set by ConexaoOK; nullptr before).
  udmGeral::TMessageCallback* MensagemCallback() const { return pPvCallback.get(); }
  // Creates the callback around this module's routine (ConexaoOK does it).
  void CreateCallback();
  // The routine behind the callback: dialogs for "#$#" texts, the queue for error objects.
  QJsonValue ExecutaMensagem(const QJsonValue& Arg);
  // Shows the error notice at once and writes its GER_LOG_ERRO row.
  void MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                    int PUsuario, int PEmpresa, int PRevenda, const QDateTime& PDataHora);
  void tmrMensagemErroTimer();
  QTimer* tmrMensagemErro;
  // Shows the notice form modally; tests replace it to read the form without a window.
  std::function<void(TfrmMsgErro&)> ExibeAvisoErro;
  // The pending notice (one at a time).
  const udmGeral::TAvisoErro& AvisoPendente() const { return avisoPt; }

  // ---- clock, numbering, messages and query helpers (forwarded)
  QDate DataBD();
  QDateTime DataHoraBD(bool DataBanco, bool FusoHorario);
  int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo, int PIncremento);
  int BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                             const QString& PCampo, int PIncremento)
  {
    return pPvServidor->BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
  }
  void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem)
  {
    pPvServidor->GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem);
  }
  void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita)
  {
    pPvServidor->IntervaloMsgTimer(pUsuario, pAbreMensagem, pAbreAutoriza, pAbreSolicita);
  }
  QString SelQueryStr(const QString& pCmd) { return pPvServidor->SelQueryStr(pCmd); }
  int SelQueryInt(const QString& pCmd) { return pPvServidor->SelQueryInt(pCmd); }
  QString ListaDLL() { return pPvServidor->ListaDLL(); }

  // ---- parts stock (forwarded): quantity 0 reads the figure, another moves it (see the server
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

  // ---- fiscal lookups (forwarded)
  int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao, int pCodCliente,
                           const QString& NCM, int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM,
                                             PIndicadorPresenca);
  }
  int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                           QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM, int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, vCodBeneficioFiscal,
                                                  pCodCliente, NCM, PIndicadorPresenca);
  }
  int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                 QChar TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                 double EndClienteEmissaoNF)
  {
    return pPvServidor->RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, QString(TipoItem),
                                   UFForaMunicipio, NCM, PIndicadorPresenca, EndClienteEmissaoNF);
  }
  int PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                            double& PBaseCofins)
  {
    return pPvServidor->PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins);
  }
  QString RetornaCodigoCST(int PEmpresa, int PCodTributacao)
  {
    return pPvServidor->RetornaCodigoCST(PEmpresa, PCodTributacao);
  }
  QString RetornaSubstituicao(int PEmpresa, int PCodTributacao)
  {
    return pPvServidor->RetornaSubstituicao(PEmpresa, PCodTributacao);
  }
  void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                              int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                              const QString& NCM, double& PctPISRefNCM, double& PctCOFINSRefNCM, double& PBasePISNCM,
                              double& PBaseCOFINSNCM)
  {
    pPvServidor->RetornaPctPisPctCofins(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem,
                                        UFForaMunicipio, NCM, PctPISRefNCM, PctCOFINSRefNCM, PBasePISNCM,
                                        PBaseCOFINSNCM);
  }
  bool ItemTributaIPI(int PEmpresa, int CodigoInterno) { return pPvServidor->ItemTributaIPI(PEmpresa, CodigoInterno); }
  double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaAliquotaICMS(PCfop, pEmpresa, pRevenda);
  }
  double ArredondamentoISSQN(const QString& PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN)
  {
    return pPvServidor->ArredondamentoISSQN(PArredondaISSQN, PBaseISSQN, PAliquotaISSQN);
  }
  bool UtilizaNovaRefCTCFOP() const { return pPvServidor->UtilizaNovaRefCTCFOP(); }
  QString RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                               const QString& pfTipoTransacaoOrigem);
  QString RetornaCNPJAPlicacao() const;

  // ---- files and approval requests
  // The files folder of a dealership (GER_REVENDA.DIR_ARQUIVOS), or the executable's folder
  // (with its final separator) when the column is empty; empty when there is no such dealership.
  QString BuscaDirArquivo(int pfEmpresa, int pfRevenda);
  int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao,
                             double Valor_aprovacao)
  {
    return pPvServidor->BuscaSituacaoAprovacao(Empresa, Revenda, Contato, Funcao, Aprovacao, Condicao, Valor_aprovacao);
  }
  bool AchouSchemaNfe() { return pPvServidor->AchouSchemaNfe(); }
  bool AchouDirNFe(QString& pPasta) { return pPvServidor->AchouDirNFe(pPasta); }

  // ---- access rights
  // Menus of the signed-in user: in any company and dealership, or in the given ones. A user of
  // group 0 and the always-visible menus pass.
  bool PermissaoMenu(int TagMenu);
  bool PermissaoMenu(int TagMenu, int empresa, int revenda);
  // Functions of a user from the cache; user 0 holds every function.
  bool PermissaoFuncao(int PUsuario, int PFuncao);
  // " and <column> in ('A','B')" for the transaction types the user may use on invoices, or an
  // empty text when the user is not restricted. Raises EDatabaseError when the query fails.
  QString TransacoesPermitidasGrupoUsuario(int piUsuario, const QString& psCampoTransacao, bool pbIncluirAndNoWhere);
  // Whether the user may use every transaction type of psTransacoes (separated by blanks).
  bool ValidaTransacaoGrupoUsuario(int piUsuario, const QString& psTransacoes, bool pbMostratrMensagem,
                                   const QString& psComplementoMsg);
  bool ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao)
  {
    return pPvServidor->ValidaFuncao(piEmpresa, piRevenda, piUsuario, piFuncao);
  }
  bool PermiteAlterarPorTipoDocumento(const QString& psTipoDocumento, const QString& psPagarReceber,
                                      bool pbBotaoHabilitado, bool pbManutencaoTitulo, bool pbManutencaoOutra,
                                      int piUsuario, bool& pbExistemFuncoesComplementares, QString& psMsge)
  {
    return pPvServidor->PermiteAlterarPorTipoDocumento(psTipoDocumento, psPagarReceber, pbBotaoHabilitado,
                                                       pbManutencaoTitulo, pbManutencaoOutra, piUsuario,
                                                       pbExistemFuncoesComplementares, psMsge);
  }
  void GravaLogAcessoMenu(int Menu) { pPvServidor->GravaLogAcessoMenu(Menu); }
  // Maintenance of groups and menus.
  void cdsGrupoAfterScroll(TClientDataSet* DataSet);
  void cdsGrupoMenuBeforeOpen(TClientDataSet* DataSet);
  void cdsGrupoMenuAfterInsert(TClientDataSet* DataSet);
  void cdsMenuBeforePost(TClientDataSet* DataSet);
  void cdsMenuBeforeDelete(TClientDataSet* DataSet);
  void cdsMenuAfterDelete(TClientDataSet* DataSet);
  // The change log of the general-functions module (GravaLogAlteracao: dataset, table, key, kind
  // "I"/"A"/"E", company, dealership), wired by start-up; menu changes are audited through it.
  std::function<void(TClientDataSet*, const QString&, const QString&, const QString&, int, int)> GravaLogAlteracao;
  // Copy of the dataset taken before a deletion, on the row being deleted.
  std::shared_ptr<TClientDataSet> cdsLcDelete;
  // The deletion just made on DataSet written to the database with its other pending changes.
  // Each deletion the database took is logged "E" under sTabela, keyed by the values as read of
  // the fields sChaves (";"-separated, joined by "-"), at once or at the commit of the caller's
  // transaction. When any change was refused, the pending changes are cancelled: a refused
  // deletion's record is back, and it is not logged.
  void AplicaExclusaoRegistrada(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves);

  // ---- passwords, sign-in variables and production marker
  bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha)
  {
    return pPvServidor->ValidaSenhaUsuario(PUsuario, PSenha);
  }
  // Counts a wrong password of the processing date; false when the user has just been locked.
  bool GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString& pfUsaControleSenhas);
  void InicializaContagemSenha(int pfUsuario);
  // pfNovaSenha in stored form; true when it differs from each of the last pfNroSenhas passwords.
  // A history that cannot be read answers False, with the database's error in *pErro.
  bool VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString& pfNovaSenha, QString* pErro = nullptr);
  // pfSenha in stored form, stamped with the database clock.
  void GravaHistoricoSenha(int pfUsuario, const QString& pfSenha);
  // The session variables of the signed-in user (server half), then the user's skin.
  void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                        QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                        int& pMecanicoUsuario);
  // Whether this is the production database (the first database the check ran on) rather than a
  // copy restored under another database name or user.
  bool EhBaseDeProducao();
  int BuscaGerenteUsuario(int PUsuario) { return pPvServidor->BuscaGerenteUsuario(PUsuario); }
  int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
  {
    return pPvServidor->BuscaUsuarioPorVendedor(Empresa, Revenda, Vendedor);
  }

  // ---- fields added to in-memory datasets at run time
  // One kept data field per column of the query (its current shape when pJaAberto), appended
  // to MDataSet; a column of a kind the suite does not copy stops with an error dialog.
  void PreparaCamposSds(const QString& sPfComando, TClientDataSet* MDataSet, bool pJaAberto);
  // The field-adding family, the same on both halves.
  static constexpr auto* IncluiCampoInteiroCalculado = &TdmGeralServer::IncluiCampoInteiroCalculado;
  static constexpr auto* IncluiCampoLargeIntCalculado = &TdmGeralServer::IncluiCampoLargeIntCalculado;
  static constexpr auto* IncluiCampoFloatCalculado = &TdmGeralServer::IncluiCampoFloatCalculado;
  static constexpr auto* IncluiCampoStringCalculado = &TdmGeralServer::IncluiCampoStringCalculado;
  static constexpr auto* IncluiCampoDataCalculado = &TdmGeralServer::IncluiCampoDataCalculado;
  static constexpr auto* IncluiCampoStringLookUp = &TdmGeralServer::IncluiCampoStringLookUp;
  static constexpr auto* IncluiCampoDataSet = &TdmGeralServer::IncluiCampoDataSet;
  static bool EncontrouCampo(const QString& lista, const QString& Campo)
  {
    return TdmGeralServer::EncontrouCampo(lista, Campo);
  }

  // ---- customer credit and payment (credito/): forwarded to the server half, the dates as
  //      texts of the workstation's format; the discount block, the payment conditions, the
  //      online payment page and the minimum margins run here.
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
  // ---- state forwarded to the server half
  bool AtendeLigacao() const { return pPvServidor->AtendeLigacao; }
  void SetAtendeLigacao(bool b) { pPvServidor->AtendeLigacao = b; }
  int DDDLigacaoTelefonica() const { return pPvServidor->DDDLigacaoTelefonica; }
  void SetDDDLigacaoTelefonica(int i) { pPvServidor->DDDLigacaoTelefonica = i; }
  int NroLigacaoTelefonica() const { return pPvServidor->NroLigacaoTelefonica; }
  void SetNroLigacaoTelefonica(int i) { pPvServidor->NroLigacaoTelefonica = i; }
  bool bPbFormularioEhNFe() const { return pPvServidor->bPbFormularioEhNFe; }
  void SetbPbFormularioEhNFe(bool b) { pPvServidor->bPbFormularioEhNFe = b; }
  QString sPbSerieNFe() const { return pPvServidor->sPbSerieNFe; }
  void SetsPbSerieNFe(const QString& s) { pPvServidor->sPbSerieNFe = s; }
  QString sPbSerieNFeContingencia() const { return pPvServidor->sPbSerieNFeContingencia; }
  void SetsPbSerieNFeContingencia(const QString& s) { pPvServidor->sPbSerieNFeContingencia = s; }
  QString sPbDepartamentoPromocao() const { return pPvServidor->sPbDepartamentoPromocao; }
  void SetsPbDepartamentoPromocao(const QString& s) { pPvServidor->sPbDepartamentoPromocao = s; }

  // ---- CRM (crm/): forwarded to the server half (see there); the month counts tell through the
  //      shared utilities' callback, the other operations through this module's.
  double DiasUteis(int Mes, int Ano) { return pPvServidor->DiasUteisA(Mes, Ano, ::MensagemCallback); }
  double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano)
  {
    return pPvServidor->DiasUteisEmpRev(Empresa, Revenda, Mes, Ano, ::MensagemCallback);
  }
  double DiasUteis(const QDateTime& DataIni, const QDateTime& DataFim)
  {
    return pPvServidor->DiasUteisB(DataIni, DataFim);
  }
  double DiasUteis(const QDateTime& DataRef) { return pPvServidor->DiasUteisC(DataRef.date()); }
  int NroFeriados(const QDateTime& DataIni, const QDateTime& DataFim)
  {
    return pPvServidor->NroFeriados(DataIni, DataFim);
  }
  QDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QDateTime& DataBase)
  {
    return pPvServidor->CalculaDataValidade(Empresa, Revenda, NroDias, DataBase);
  }
  int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor, const QString& Descricao,
                           const QString& Origem, int pTipoRevisaoServico, const QString& pChassi, int pTipoContato,
                           int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                           int pPeriodoRespostaQues, const QString& pQuestionarioResp,
                           const QString& pDataInicialContato, int pContatoReparoPendente, int pEmpresaReparoPendente,
                           int pRevendaReparoPendente)
  {
    return pPvServidor->GravaContatoCampanha(Empresa, Revenda, Cliente, Campanha, Vendedor, pPvCallback.get(),
                                             Descricao, Origem, pTipoRevisaoServico, pChassi, pTipoContato,
                                             pSubTipoContato, Ano_Agenda, Mes_Agenda, pFormaContato, pOrigemTrafego,
                                             pPeriodoRespostaQues, pQuestionarioResp, pDataInicialContato,
                                             pContatoReparoPendente, pEmpresaReparoPendente, pRevendaReparoPendente);
  }
  bool MostrarCampanhas() { return pPvServidor->MostrarCampanhas(); }
  // The client half keeps a campaign of its own (not forwarded).
  void SetaNroCampanha(int NroCampanha, const QString& TipoCampanha)
  {
    iPvNroCampanha = NroCampanha;
    sPvTipoCampanha = TipoCampanha;
  }
  int BuscaNroCampanha(QString& TipoCampanha) const
  {
    TipoCampanha = sPvTipoCampanha;
    return iPvNroCampanha;
  }
  // One contact per customer of pClientes (CLIENTE; TIPO_REVISAO_SERVICO for origin "R";
  // optionally CONTATO with CHASSI, EMPRESA_ORIGEM, REVENDA_ORIGEM), forwarded to the customer's
  // linked salesperson among pedtSelVendedorCampanha ("emp.rev.vendedor" comma list, links in
  // pcdsVenCliente), the salesperson of the last contact, or the next of plstVendedorCampanha
  // (one per line): contacts of the campaign pCampanha when pedtSelCampanha is filled, otherwise
  // generated contacts of origin psLcOrigem. pDataInicialContato invalid: no start date.
  void DistribuiContatos(const TPacoteDados& pClientes, const TPacoteDados& pcdsVenCliente,
                         const TPacoteDados& pVeiculos, const QString& psLcOrigem, const QString& psLcChassi,
                         const QString& pedtSelCampanha, const QString& plstVendedorCampanha,
                         const QString& psLcDescricao, const QString& pDestino, const QString& pedtSelVendedorCampanha,
                         const QString& pedtDescricaoContatoGerado, int piLcTipoRevisaoServico, int piLcTipoContato,
                         int piLcSubTipoContato, int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes,
                         int pCampanha, bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                         const QDate& pDataInicialContato, TTipoEncaminhamento TipoEncaminhamento,
                         TPrioridadeEncaminhamento PrioridadeEncaminhamento, const QString& ListaDepartamentos);
  void GravaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                            const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                            const QString& TipoVeiculo, const QString& pChassi)
  {
    pPvServidor->GravaContatoPosVenda(Conexao, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS,
                                      TipoVeiculo, pChassi);
  }
  void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString& Tipo,
                            const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo,
                            const QString& pChassi);
  void FechaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato, const QString& Banco,
                            int TipoPesquisa)
  {
    pPvServidor->FechaContatoPosVenda(Conexao, Empresa, Revenda, Contato, Banco, TipoPesquisa);
  }
  void FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa);
  void SetaLigacaoTelefonica(int DDD, int Numero)
  {
    SetDDDLigacaoTelefonica(DDD);
    SetNroLigacaoTelefonica(Numero);
  }
  void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, qint64 Telefone,
                              const QString& Origem)
  {
    pPvServidor->FechaContatoLigacaoTel(Empresa, Revenda, Cliente, Contato, DDD, Telefone, Origem);
  }
  bool UtilizaIntegracaoCentralTelefonica() { return pPvServidor->UtilizaIntegracaoCentralTelefonica(); }
  int BuscaStatusLeads(int Status, const QDateTime& DtaContato)
  {
    return pPvServidor->BuscaStatusLeads(Status, DtaContato);
  }
  bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos,
                               int Cliente)
  {
    return pPvServidor->PossuiAtendimentoAberto(Empresa, Revenda, Vendedor, Tipo, contatos, Cliente);
  }
  int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
  {
    return pPvServidor->BuscaUsuarioResgate(iPfEmpresa, iPfRevenda, iPfUsuario);
  }
  void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                          int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados, QDateTime& pDataLembrar,
                          QDateTime& pDataPreAgendado, QDateTime& pDataToleranciaPre, QDateTime& pDataToleranciaLem)
  {
    pPvServidor->AtualizaParametros(pClienteOSGarantiaFabrica, iDiasLembrar, iDiasPreAgendado, iDiasToleranciaPre,
                                    iDiasToleranciaLem, pBuscarDados, pDataLembrar, pDataPreAgendado,
                                    pDataToleranciaPre, pDataToleranciaLem, pPvCallback.get());
  }
  QString Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli)
  {
    return pPvServidor->Procura_Email(email_casa, email_trabalho, CodCli);
  }
  QString Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                            const QString& celular, int CodCli)
  {
    return pPvServidor->Procura_Telefones(ddd, telefone, dddcelular, celular, CodCli);
  }
  QString BuscaNomeCliente(int Cliente) { return pPvServidor->BuscaNomeCliente(Cliente); }
  int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento)
  {
    return pPvServidor->BuscaVendedorPorUsuario(Empresa, Revenda, Usuario, Departamento);
  }
  // Dataset handlers of the call centre: the call's customer written back, and three read-only
  // lists whose edits are never sent to the database.
  void cdsRealizaChamadaAfterPost(TClientDataSet* DataSet);
  void cdsDigitroStatusAfterOpen(TClientDataSet* DataSet);
  void cdsContatosAbertosAfterOpen(TClientDataSet* DataSet);
  void cdsBuscaClienteAfterOpen(TClientDataSet* DataSet);
  // The call window's switch: a posted call also writes the customer's phone back.
  bool bPbGravaTelefoneChamada = false;

  // ---- presence indicator, final consumer and tax-benefit codes (forwarded)
  void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, const QString& PUFRevenda, int& PIndPres,
                                QString& PConsFinal, bool& PEhZonaFrancaManaus)
  {
    pPvServidor->RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PUFRevenda, PIndPres, PConsFinal,
                                          PEhZonaFrancaManaus);
  }
  bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
  {
    return pPvServidor->ExisteIndicadorPresenca(PEmpresa, PRevenda, PContato);
  }
  QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                   const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                   int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodBenefFiscalRBC(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                 PNCM, PIndicadorPresenca);
  }
  QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                       const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                       int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodBenefCredPresumido(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                     PNCM, PIndicadorPresenca);
  }
  void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                 double& pAliqICMSEFetiva, double& pValCredPresumido)
  {
    pPvServidor->CalculaValorCredPresumido(pBaseICMS, pAliqICMS, pValICMS, PCodFiscal, pAliqICMSEFetiva,
                                           pValCredPresumido);
  }

  // ---- invoice forms, series, numbers and duplicate check
  // The server half's lookups, told through the shared-utilities callback.
  int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem);
  QString BuscaSerieNota(int CodFormulario);
  int BuscaNumeroNF(int PCodFormulario, const QString& PScan)
  {
    return pPvServidor->BuscaNumeroNF(PCodFormulario, PScan);
  }
  // True when the typed invoice must not be entered: the same supplier (CPF/CNPJ) already has it
  // and the user, told so, either lacks function 456 or answered No to going on.
  bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                             const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                             QString& pSerieExistente, QString& pCodFornecNotaExistente);

  // ---- last purchase invoice and invoice tax adjustments (forwarded)
  TPacoteDados BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString& PCodigoProduto,
                                     const QString& PTipoProduto, const QDateTime& PDataEntSai)
  {
    return pPvServidor->BuscaUltimaNotaCompra(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto, PDataEntSai);
  }
  void AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                           const QString& PSerie, const QStringList& PValores)
  {
    pPvServidor->AtualizaTotalOutros(PNrContato, PNrNota, PTransacao, PSerie, PValores);
  }
  TGeral01::TImpostosAjuste CalculaImpostoNFAjuste(const TGeral01::TEntradaAjuste& Entrada)
  {
    return pPvServidor->CalculaImpostoNFAjuste(Entrada);
  }

  // ---- approval requests
  // Whether the latest request of the contact and function was approved for exactly these
  // amounts (each positive one compared to 0.001); with bPfVerificaTipoTela only users of
  // request screen "L" are answered, and a request still waiting is told and flagged.
  bool SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                           double dPfVlrSolicitado, double dPfVlrSolicitadoMO, double dPfPerSolicitado,
                           double dPfPerSolicitadoMO, bool bPfVerificaTipoTela, bool& bPfAguardandoAprovacao);
  // Whether the value is covered by the request's approved value (told when it is not).
  bool AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor);
  // The approver of the request; 0 when no request matches.
  int BuscaUsuarioAprovacao(int Empresa, int Revenda, int Aprovacao, int Funcao, int Contato);
  // New request rows take their keys from the dataset's parameters (and today's date).
  void cdsAprovacaoBeforePost(TClientDataSet* DataSet);
  void cdsMntAprovacaoBeforePost(TClientDataSet* DataSet);

  // ---- web API requests, remote logs and monitor trace
  // One request to the suite's web API; with PAutenticaTrovDMS the signed-in user's password is
  // first read from GER_USUARIO when the application object has none. The answer goes into
  // PMemoryRetorno when given (authenticated requests only; the result is then empty). Raises
  // EErroREST on transport and HTTP errors.
  QString RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo, bool PAjustaCodificacao,
                         bool PAutenticaTrovDMS, QIODevice* PMemoryRetorno = nullptr);
  static QString TrataRetornoTrovDMS(const QString& PRetorno) { return TdmGeralServer::TrataRetornoTrovDMS(PRetorno); }
  void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                        const QString& PDescricao)
  {
    pPvServidor->GravaSisLogAsync(PEmpresa, PRevenda, PUsuario, PProcesso, POperacao, PSeveridade, PDescricao);
  }
  void RegistraMonitor(const QString& sPfRegistro) { pPvServidor->RegistraMonitor(sPfRegistro); }
  bool MonitorAtivo() const { return pPvServidor->MonitorAtivo(); }
  // Tells the web API that an incoming XML-batch invoice was cancelled or deleted; True when it
  // answered "true". Never raises.
  bool CancelaNotaEntradaLoteXml(NotaFiscalModel& request);
  // Whether the web application's build is more than ten days older than the processing date;
  // a failure is written to GER_LOG_ERRO (GravaLogErro) and gives False.
  bool TrovDMSWebDesatualizado();
  // The error log of the general-functions module (GravaLogErro: user, form, exception text,
  // SQL, message, company, dealership, web flag), wired when that module is created.
  std::function<bool(int, const QString&, const QString&, const QString&, const QString&, int, int, const QString&)>
      GravaLogErro;

  // ---- LGPD log of personal-data transfers
  // Collects the entries of one operation under Key (the collection exists from the first
  // CriaLogLgpd until the last container is sent).
  void CriaLogLgpd(int Key);
  // One entry for Key (its container made when missing); nothing before any CriaLogLgpd.
  // PJSONDadosEnviados: the JSON of MontaDadosEnviadosLgpd; an invalid one records no data.
  void AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente, const QString& PProcesso,
                       const QString& PTipoDeInformacao, const QString& PInstituicao, const QString& PCnpj,
                       const QString& PJSONDadosEnviados);
  // Posts the entries of Key to the web API and drops its container; False when there was none,
  // it was empty or the post failed.
  bool EnviaLogLgpd(int Key);
  static QString MontaDadosEnviadosLgpd(const QString& PNome, const QString& PEndereco, const QString& PCidade,
                                        const QString& PBairro, const QString& PUF, const QString& PCep,
                                        const QString& PTelefone);
  // The customer of a CPF by the web API; 0 when there is none or the request fails.
  int BuscaCodCliente(const QString& CPF);
  // The containers being collected, by key (nullopt: none).
  const std::optional<std::map<int, TGerLogLgpdContainer>>& LogContainer() const { return mapPvLogContainer; }

  // ---- partner web pages (F&I platform, bank leads and cross-sell)
  // The partner addresses of the dealership ('' when not configured or not in use).
  QString BuscaURLAvonale(int pfEmpresa, int pfRevenda);
  QString BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda);
  QString BuscaURLLeadsItau(int pfEmpresa, int pfRevenda);
  // Opens the F&I page of the kind pfTipo ("I" proposal, "S", "M" monitoring, "OD" and "MD"
  // dispatcher) for the seller's CPF and the store's CNPJ; False with pfMensagem when the address
  // or a value is missing. pfMonitoracao is not consulted.
  bool IntegracaoFIAvonale(const QString& pfTipo, const QString& pfCnpjLoja, int pfVendedor, int pfEmpresa,
                           int pfRevenda, int pfProposta, bool pfMonitoracao, QString& pfMensagem);
  bool IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString& pfMensagem);
  // Opens the bank's lead page with the values present (texts not empty, numbers and dates
  // above zero); nothing when the dealership has no lead address. pfPossuiSeguro is not consulted.
  void IndiqueItau(int pfEmpresa, int pfRevenda, const QString& pfDMS, const QString& pfIndicadorVenda,
                   const QString& pfMomentoAtendimento, const QString& pfCNPJPDV, const QString& pfCNPJCORBAN,
                   const QString& pfRazaoSocial, const QString& pfFantasia, const QString& pfMunicipio,
                   const QString& pfUF, double pfCPF, const QString& pfNome, const QString& pfTelefone,
                   const QString& pfEmail, const QDate& pfDataNascimento, const QDate& pfDataRenovacaoSeguro,
                   const QString& pfPossuiSeguro, int pfAno, const QString& pfMarca, const QString& pfModelo,
                   const QString& pfChassi, const QString& pfPlaca);
  // FAT_VENDEDOR.CPF of the seller; 0 without a row.
  double BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor);

  // ---- e-mail
  bool EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                  const QString& pAnexo, const QString& pEmailResposta, const QString& pEmailCopia,
                  const QString& pNomeConsultor)
  {
    return pPvServidor->EnviaEmail(pAssunto, pMensagem, pDestinatario, pAnexo, pEmailResposta, pEmailCopia,
                                   pNomeConsultor);
  }
  QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo)
  {
    return pPvServidor->RetornaLogoCorpoEmail(pEmpresa, pRevenda, pConteudo);
  }
  // The address with only letters a-z and A-Z, digits and "_.@-" kept, in order.
  static QString RemoveCaracterEspecialEmail(const QString& Email);

  // ---- web front end
  // After sign-in: when the web application of the system that runs (TAplicacao::Sistema) is
  // controlled for the current company and dealership in GER_CONTROLE_MENU, opens it in the
  // browser. True when it was opened (the desktop program then ends); any error, a web API that
  // gives no token included, gives False.
  bool AbrirWebControleMenus();
  // Opens a route (or a menu number) of the web front end in a browser window in application
  // mode, signed in by the external-login token (it carries a short-lived token of the web API,
  // never the password; without one the user is told and nothing opens); sPfParametros go to
  // the page as urlParams. True when the browser was started.
  bool AbreMenuWeb(const QString& sPfMenu, const QStringList& sPfParametros = {});
  // Starts the browser (sNavegador: TAplicacao::NavegadorPadrao, empty for the desktop's
  // default) with its arguments, without waiting; tests replace it. The arguments carry a
  // token that signs the user in: never log them.
  std::function<void(const QString& sNavegador, const QStringList& lArgumentos)> IniciaNavegador;
  // Starts the browser in application mode on pURL followed by pParametros; only an http or
  // https address is opened, and a browser that does not start is told to the user.
  void AbrirNavegador(const QString& pURL, const QString& pParametros);
  // Opens the web page where the dealership's Microsoft mail consent is configured.
  void ConfiguracaoMicrosoftOAuth2();
  // Before a desktop menu opens: True when the web front end serves it for the user (opened in
  // the browser with bPfAbreNavegador) or only the web front end has it ("Este menu só pode ser
  // acessado através do Trov DMS (Web)..." shown); False: the desktop opens it. A web menu
  // whose number is not a number raises std::invalid_argument.
  bool VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);
  // Whether the web API lists the menu among the user's web menus (the list is kept per user,
  // company and dealership); sets the web application that serves it.
  bool MenuDisponivelWEB(int iPfMenu, int iPfMenuPai);
  // Whether the user holds the menu with privilege "L" in GER_USUARIO_MENU (kept per user,
  // company and dealership).
  bool ForcarAberturaMenuWEB(int iPfMenu);
  bool MenuAtivo();
  // The menus only the web front end serves, in ascending order.
  static const std::vector<int>& MenusSomenteWeb();
  // The user's web menus as last loaded (nullptr before the first load).
  const TListaMenus* ListaMenusTrovDMS() const { return pPvListaMenusTrovDMS.get(); }

  // ---- master data: change log, copy before a deletion, defaults, dealership and numbering
  //      rules of the maintenance screens' datasets (cadastros/)
  // The logged datasets write one change-log entry per insertion or alteration (wired before the
  // post) and per deletion (after it; AplicaExclusaoRegistrada) that the database took, under
  // their table and the key fields' values joined by "-".
  void LogCadastroBeforePost(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves);
  void CopiaAntesDeExcluir(TClientDataSet* DataSet);
  void LogCadastroAfterDelete(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves);
  void cdsEmpresaAfterScroll(TClientDataSet* DataSet);
  void cdsDepartamentoAfterInsert(TClientDataSet* DataSet);
  void cdsCadDepartamentoBeforePost(TClientDataSet* DataSet);
  void cdsDocumentoAfterInsert(TClientDataSet* DataSet);
  void cdsMotivoAfterInsert(TClientDataSet* DataSet);
  void cdsRomaneioUsuarioBeforePost(TClientDataSet* DataSet);
  void cdsServidorNFeAfterInsert(TClientDataSet* DataSet);
  // A check constraint broken by a tax-code update asks for the complementary script; any
  // other error goes to the reconcile dialog, whose action is handed back.
  TReconcileAction cdsCodigoTributacaoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                     const EReconcileError& E,
                                                     std::vector<std::pair<int, QVariant>>* pCorrigidos);
  // 'S' when the signed-in dealership sends the PDF with its NF-e mail, else 'N'.
  QString PadraoEnviaPdfNFe();
  QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                            int Opcao);
  // Whether the database accepts listagg (Oracle only).
  bool UsaListag();
  // Dealership rules of cdsRevenda: CNPJ checks, defaults, FlyChat fields, single head office
  // and the copy of the settings to the destination companies of a master company.
  void cdsRevendaBeforeOpen(TClientDataSet* DataSet);
  void cdsRevendaAfterOpen(TClientDataSet* DataSet);
  void cdsRevendaAfterInsert(TClientDataSet* DataSet);
  void cdsRevendaBeforePost(TClientDataSet* DataSet);
  void cdsRevendaAfterPost(TClientDataSet* DataSet);
  // Refuses a next number that would repeat one already used in the numbered table.
  void cdsMntNumeradorBeforePost(TClientDataSet* DataSet);
  // The destination companies of a master company (the general-functions module's
  // EmpresasDuplicacao, wired by start-up); unset: none.
  std::function<QList<int>(int)> EmpresasDuplicacao;
  // The ZIR link of the dealership maintenance window that is open (set by that window for the
  // posted cdsRevenda row); unset: no such window, nothing to link.
  std::function<void(TClientDataSet*)> AtualizaRevendaZIR;

  // ---- parts: stock movements and costs, discounts and promotions, two-tax-regime batches,
  //      parts, workshop and vehicle checks (pecas/); most forward to the server half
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
                                            pPvCallback.get());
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

  // ---- public fields
  bool bPbNaoMostraTela = false;
  bool bPbNotaEntradaERRO = false;
  QString sPbSelect;

protected:
  udmGeral::TAvisoErro avisoPt;

private:
  void SetaConexao();
  void CriaDataSets();
  bool AbreConexaoEVersao();

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  std::unique_ptr<TdmGeralServer> pPvServidor;
  std::unique_ptr<udmGeral::TMessageCallback> pPvCallback;
  std::function<void()> fPvFinalizaAplicacao;
  bool bPvVersaoIncompativel = false;
  int iPvUsuarioMenu = -1;
  int iPvUsuarioFuncao = -1;
  int iPvUsuarioAnt = -1;
  int iPvEmpresaAnt = 0;
  int iPvRevendaAnt = 0;
  QString sPvNomeUnitAnt;
  // Web application of the last web menu found ("TrovDMSOficina"...); empty for the main one.
  QString sPvAplicacaoWeb;
  std::optional<std::map<int, TGerLogLgpdContainer>> mapPvLogContainer;
  // The user's web menus and the user, company and dealership they were loaded for.
  std::unique_ptr<TListaMenus> pPvListaMenusTrovDMS;
  // Menus of privilege "L" of the user, and the user, company and dealership they are of.
  std::optional<QSet<int>> setPvMenuWeb;
  int iPvUsuarioMenuWeb = -1;
  int iPvEmpresaMenuWeb = -1;
  int iPvRevendaMenuWeb = -1;
  void CarregaMenusWeb(int iPfMenuPai);
  // Gives the approval datasets their before-post handlers.
  void LigaHandlersAprovacao();
  // Gives the master-data datasets their handlers and their server datasets their key fields.
  void LigaHandlersCadastros();
  // Copies the dealership settings of company S, dealership R to dealership R of company D.
  void CopiaParametrosRevenda(int iEmpresaOrigem, int iRevenda, int iEmpresaDestino);
  // Stamps the e-commerce price change of the current dealership's integrated items, active
  // integrated kits and integrated groups with the database clock.
  void MarcaAlteracaoPrecoEcommerce();
  // Gives the call-centre datasets their handlers.
  void LigaHandlersCRM();
  // The campaign kept by the client half.
  int iPvNroCampanha = 0;
  QString sPvTipoCampanha;
  // Starts the browser (the test's starter when set, taken as started) with the arguments;
  // False, the user told why, when no browser started.
  bool Navega(const QString& sNavegador, const QStringList& lArgumentos);
  void AtualizaCacheMenu(bool bPorRevenda);
  void AtualizaCacheFuncao(int iUsuario);
  // The list of transaction types of the user (or of the user's group); empty: no restriction.
  QString TransacoesDoUsuario(int piUsuario);
  QSet<int> setPvMenusA;
  QSet<QString> setPvMenusB; // "MENU;EMPRESA;REVENDA"
  QSet<int> setPvFuncoes;

  // ---- per-user interface persistence: grid layouts and skins, export periods and screen
  //      snapshots, screen configuration files, grid text export and file services
  //      (GeralPersistencia*.cpp). Forms are given as their root object; their components are
  //      its named descendants (GeralPersistencia.h lists the controls that keep a value).
public:
  // Column layouts of a data grid (a QTableView over a TModeloDataSet; TDBGridZEP keeps its
  // fixed columns too) in GER_USUARIO_GRID, under the signed-in user, the upper-cased NomeUnit
  // and the upper-cased grid name, with bound values. LeGrid reads the rows of a form once and
  // keeps them until the next save or removal, or until another form is read; a read that fails
  // keeps its error (GetMensagemErro) and leaves the grid as designed.
  void LeGrid(const QString& NomeUnit, QTableView* XGrid);
  // Replaces the stored layout in one transaction (a failure keeps the previous one); nothing
  // for a blank NomeUnit.
  void SalvaGrid(const QString& NomeUnit, QTableView* XGrid);
  // Deletes the stored layout; a failure is shown and logged as the error notice.
  void RemoveGrid(const QString& NomeUnit, QTableView* XGrid);
  // Skins (Qt style sheets of the skin library): VerificaSkin after sign-in applies the user's
  // GER_USUARIO.SKIN; TrocaSkin("Padrão") switches skins off.
  void VerificaSkin();
  void TrocaSkin(const QString& pSkin);
  const QStringList& RetornaListaSkins() const { return sPvSkinList; }
  // The skin controller: the skin name ("UserSkin" while a user skin is in use) and the switch.
  QString SkinName() const { return sPvSkinNome; }
  bool UseSkins() const { return bPvUsaSkins; }
  std::shared_ptr<TSkins> Skins = std::make_shared<TSkins>();

  // Export periods (GER_PERIODO and its movements): a save with "F" (with the generated file),
  // "A", "C" or "G" (with a snapshot of the form's controls and grid datasets, and a change-log
  // row per changed control). One transaction per save; identifiers are read inside it.
  void SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio, const QDate& pdDataFim,
                    const QString& psStatus, QObject* PForm, const QString& pArquivo, bool pExibeTela);
  // Writes the latest stored file of the period (or of a movement) into the folder and answers
  // its full name; empty when there is none. The stored name is reduced to a plain file name.
  QString BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                              const QDate& pdDataFim, const QString& pCaminhoArquivo);
  QString BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString& pCaminhoArquivo);
  QString BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                               const QDate& pdDataFim);
  // Restores the form from the latest snapshot; answers the name of the last component visited.
  // A grid dataset whose stored rows cannot be read keeps its rows, and the user is told.
  QString CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                                 const QDate& pdDataFim, QObject* PForm);
  // The generation date of an export screen ("Data da geração inválida." once per two checks).
  bool PeriodoOK(TDatePicker* DatePicker);

  // Screen configuration: a value of a screen text, a value put into a component (errors end it
  // silently, but for a dataset's rows that cannot be read: told, the rows kept), the restore
  // from the database or from a configuration file, and the file.
  static QString LeValor(const QString& ComponentName, const QString& Config);
  void ConfiguraComponente(QObject* Component, const QString& ValorComp, const QString& Config);
  void CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataIni,
                                 const QDate& pdDataFim, QObject* PForm);
  void CarregaConfig(const QString& Arquivo, QObject* PForm, bool pExibeTela);
  void GravaConfig(const QString& Arquivo, int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataIni,
                   const QDate& pdDataFim, QObject* PForm, bool pExibeTela, bool pLimpaTabelas);

  // Text export of a grid's visible columns (";"-separated, a value holding ";" or a quote
  // written between double quotes), into the dealership's export folder or a chosen file.
  void GeraTexto(QTableView* grdAux, const QString& PArquivo);
  void GeraTexto(const QString& PExtensao, QTableView* grdAux, const QString& PArquivo);
  void GeraTexto(QTableView* grdAux, const QString& PArquivo, const QString& PDiretorio, const QString& pExtensao);
  QString ObterDirFotoVei(int pEmpresa);
  // Opens a document or address with the desktop (tests replace AbreNoShell).
  void ExecutaShell(const QString& pfComando);
  std::function<void(const QString&)> AbreNoShell;
  // A picture file as a JPEG of largura × altura into a blob field of the current record (left
  // in edit state).
  void ReduzImagemJPG(const QString& CaminhoArquivo, int altura, int largura, TClientDataSet* cds,
                      const QString& NomeCampo);

private:
  void CarregaSkinRecurso(const QString& sSkin, const QString& sRecurso);
  void AplicaSkin();
  QString SalvaTela(QObject* PForm, int iMovimentacao, const QString& sAnterior);
  std::unique_ptr<TClientDataSet> cdsPvLeGrid;
  QStringList sPvSkinList;
  QString sPvSkinNome;
  bool bPvUsaSkins = false;
  QString sPvFolhaSkin;
};

// A post or delete refused after the user was told why (the platform's silent abort).
class EOperacaoCancelada : public std::runtime_error
{
public:
  EOperacaoCancelada() : std::runtime_error("Operação cancelada") {}
};

// The general module of the application, set by start-up (tests build their own).
extern TdmGeral* dmGeral;

// ---- menus every user may open
// Whether the menu number is one of them, whatever the user's rights.
bool MenuSempreVisivel(int iMenu);
// Their numbers as a comma list ("10000, 19000, ..."), for an SQL "in" list.
QString LstMenuSempreVisivel();
