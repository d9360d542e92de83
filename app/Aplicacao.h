#pragma once
// The one application object: local configuration, database kind and connection data,
// signed-in user, current company and dealership with their data, and the settings every
// part of the system reads. Start-up creates it and keeps it in `Aplicacao`.

#include "app/CacheParametros.h"
#include "app/Dialogos.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class TConsultaBanco;
class TMensagemWebPergunta;
class TMensagemWebConfirmacao;
class TResultadoConsulta;

// Brand of the dealership, from `Marca`.
enum TMarca {
  tmNone,
  tmFiat,
  tmMercedes,
  tmGM,
  tmHyundai,
  tmNissan,
  tmVarrick,
  tmAudi,
  tmJeep,
  tmChrysler,
  tmQuorbel,
  tmBYD,
  tmCHER,
  tmCH,
  tmCAOA,
  tmCHE
};
// Brand kind, from `TipoMarca`.
enum TTipoMarca { ttmNone, ttmMaquinas, ttmAutomoveis, ttmCaminhoes, ttmMotos, ttmTratores, ttmPostos };
// Tables that differ by farm-machinery brand.
enum TTipoTabela { tttTabelaDIn, tttTabelaParametro, tttTabelaXML };

// User found by the federated sign-in.
struct TUsuarioAutenticacaoFederada
{
  int Usuario = -1;
  QString Login;
  QString Passwd;
};

// One property: a private field fNome with the read accessor Nome() and the write accessor SetNome().
// clang-format off
#define EIS_PROPRIEDADE_APLICACAO(Tipo, Nome)                                                                \
public:                                                                                            \
  Tipo Nome() const { return f##Nome; }                                                            \
  void Set##Nome(const Tipo& Valor) { f##Nome = Valor; }                                           \
                                                                                                   \
private:                                                                                           \
  Tipo f##Nome{};
// clang-format on

// Configuration: the local files, and the connection check (DriverBanco, VersaoSQLServer, VersaoOracle).
// clang-format off
#define EIS_APLICACAO_CONFIGURACAO(P)                                                              \
  P(QString, LocalServidor) P(QString, Conexao) P(QString, VersaoBD) P(QString, ReleaseBD)         \
  P(QString, BancoDados) P(QString, DataBase) P(QString, Espelhado) P(QString, Porta)              \
  P(QString, DirAtualizacao) P(QString, DirAtualizacaoScript) P(QString, SenhadoBanco)             \
  P(QString, DriverBanco) P(QString, Redirecionador) P(QString, UsuarioOracle)                     \
  P(QString, LoginPadrao) P(QString, SenhaPadrao) P(QString, EditorPadrao) P(QString, ModuloDanfe) \
  P(QString, NavegadorPadrao) P(QString, Desenvolvimento) P(QString, URLAzure)                     \
  P(QString, URL_API_TROV) P(QString, Sistema) P(QString, URLLoginFederado)                        \
  P(QString, EmissorLoginFederado)                                                                 \
  P(int, TempoLock) P(int, PctMaxMemoriaUsada) P(int, Idioma) P(int, VersaoSQLServer)              \
  P(double, VersaoOracle)                                                                          \
  P(bool, MonitorSQLNaAbertura) P(bool, AbrirMenusWebNoDesktop) P(bool, UsuarioPadraoFirebird)     \
  P(bool, AutenticaTrovDMS) P(bool, OcultoZIR)
// clang-format on

// Sign-in and user.
// clang-format off
#define EIS_APLICACAO_USUARIO(P)                                                                   \
  P(QString, IP) P(QString, LoginUsuario) P(QString, NomeUsuario) P(QString, StatusUsuario)        \
  P(QString, RamalUsuario) P(QString, Modalidade) P(QString, sPbSenhaUsuario)                      \
  P(QString, MenuLoginAutomatico) P(QString, ProcessoLoginAutomatico) P(QString, AgendDest)        \
  P(QString, AgendCamin) P(QString, Tenand_id) P(QString, Application_id) P(QString, scopo)        \
  P(QString, Url_Callback_Desktop) P(QString, Url_Callback_Web)                                    \
  P(int, Usuario) P(int, Gerente) P(int, GrupoUsu) P(int, TempoMaximo) P(int, MecanicoUsuario)     \
  P(int, VendedorUsuario) P(int, DepartamentoUsuario) P(int, CaixaUsuarioRevenda)                  \
  P(int, ImpressoraUsuarioRomaneio) P(int, ProcessoAgenda) P(int, UltimoMenuChamado)               \
  P(double, Pct_Usuario) P(double, Pct_Usuario_MO) P(double, Limite_Credito_Usu)                   \
  P(QDate, DataProcessamento) P(QDate, DtaUltTrocaSenha)                                           \
  P(bool, ELoginAutomatico) P(bool, UsuarioTrocaSenha) P(bool, UsuarioSenhaExpirada)               \
  P(bool, UtilizaAutenticacaoFederada)
// clang-format on

// Company and dealership (Marca, OrvaneQV, APITrovDMS and the brand lists are written out below).
// clang-format off
#define EIS_APLICACAO_EMPRESA(P)                                                                   \
  P(QString, NomeEmpresa) P(QString, RazaoSocial) P(QString, NomeFantasia) P(QString, RevendaRodape) \
  P(QString, CNPJ) P(QString, RevendaMontadora) P(QString, TipoMarca) P(QString, DirArquivos)      \
  P(QString, DirArquivosWeb) P(QString, DirArquivosWebPadrao) P(QString, DirArquivosExportacao)    \
  P(QString, Extensao_agendaProc) P(QString, UFRevenda) P(QString, URLTrovDMS)                     \
  P(QString, UrlVexaClient) P(QString, NomeLogXMLPPSo) P(QString, sPbMsgOrvaneWeb)                 \
  P(QString, Des_Politica_1) P(QString, Des_Politica_2) P(QString, Des_Politica_3)                 \
  P(QString, Des_Politica_4) P(QString, Politica_Unica)                                            \
  P(int, Empresa) P(int, Revenda) P(int, ClienteRevenda) P(int, ClienteOSGarantiaFabrica)          \
  P(int, QtdHorasDifServidor) P(int, SistemaSAT) P(int, Politica_Atual) P(int, Codigo_do_Cliente)  \
  P(double, Politica_1) P(double, Politica_2) P(double, Politica_3) P(double, Politica_4)          \
  P(QDate, DataEncerramento) P(QDateTime, DataDB) P(QDateTime, DataLembrar)                        \
  P(QDateTime, DataPreAgendado) P(QDateTime, DataToleranciaPre) P(QDateTime, DataToleranciaLem)    \
  P(bool, MostrarAGCO) P(bool, Regime_Pecas_ST) P(bool, Tributa_IPI_Pecas) P(bool, UsaPAFECF)      \
  P(bool, Homologacao) P(bool, IntegraICarros) P(bool, DownloadDocCnpjRevenda) P(bool, UsaNFCe)    \
  P(bool, Usa_FordSEIS) P(bool, UsaPPSoJSON) P(bool, Usa_Politica_Preco) P(bool, Usa_Preco_Pacote) \
  P(bool, Usa_Preco_Edicao) P(bool, Bitributacao)
// clang-format on

// NF-e settings of the dealership.
// clang-format off
#define EIS_APLICACAO_NFE(P)                                                                       \
  P(QString, NfeTipoUtilizacao) P(QString, NfeCertificado) P(QString, PathSchemaNfe)               \
  P(QString, PathNfeEmitida) P(QString, PathCertificado) P(QString, PasswordCertificado)           \
  P(QString, WsIntegracaoNfe) P(QString, WsRecepcaoDpec) P(QString, WsNfeRecepcao)                 \
  P(QString, WsNfeRetRecepcao) P(QString, WsNfeCancelamento) P(QString, WsNfeInutilizacao)         \
  P(QString, WsNfeConsultaProtocolo) P(QString, WsNfeStatusServico) P(QString, WsNfeEvento)        \
  P(QString, WsNfeCartaCorrecao) P(QString, WsNfeManifestoDest) P(QString, WsNfeDistribuicaoDFe)   \
  P(QString, WsNfeDistribuicaoCTe) P(QString, TipoContingenciaNFe) P(QString, TipoContingenciaSVC) \
  P(QString, WsNfeRecepcaoSVC) P(QString, WsNfeRetRecepcaoSVC) P(QString, WsNfeCancelamentoSVC)    \
  P(QString, WsNfeInutilizacaoSVC) P(QString, WsNfeConsultaProtocoloSVC)                           \
  P(QString, WsNfeStatusServicoSVC) P(QString, WsNfeEventoSVC) P(QString, WsNfeCartaCorrecaoSVC)   \
  P(QString, VersaoNfeOrigem) P(QString, VersaoNfeSVC) P(QString, SincroniaNfeOrigem)              \
  P(QString, SincroniaNfeSVC) P(QString, DiretorioTxtContigencia)                                  \
  P(int, NfeAmbiente) P(int, NfeCodigoUf)
// clang-format on

// Memory and log, windows and edition (the web front-end fields are written out below).
// clang-format off
#define EIS_APLICACAO_WEB_MEMORIA(P)                                                               \
  P(QString, StrMensagem) P(QString, NomeArquivoLog) P(int, PctMemoriaUsada)                       \
  P(int, MemoriaPrograma) P(int, ProcessID) P(int, LogMinutos) P(double, MemoriaUtilizada)         \
  P(bool, PodeAtualizarIcone) P(bool, MostrarParametrosQV) P(bool, MostrarParametrosQNT)           \
  P(bool, MostrarParametrosVarrick) P(bool, MostrarParametrosGearloft)
// clang-format on

// Point of sale, fiscal printer, card terminal and other settings of the suite, carried with
// their values at creation (only sPbCodigoMD5 is read, by the fiscal-printer check).
// clang-format off
#define EIS_APLICACAO_LEGADO(P)                                                                    \
  P(QString, Caixa) P(QString, ControlaECF_SC) P(QString, BancoPadrao) P(QString, Mensagem_Cupom)  \
  P(QString, TextoNFiscal) P(QString, DiretorioCupomRemoto) P(QString, DiretorioRetornoTxt)        \
  P(QString, SepararNotasPecasST) P(QString, DiretorioReqHiperCard)                                \
  P(QString, DiretorioRespHiperCard) P(QString, DiretorioReqGP) P(QString, DiretorioRespGP)        \
  P(QString, DiretorioReqTB) P(QString, DiretorioRespTB) P(QString, DiretorioReqSW)                \
  P(QString, DiretorioRespSW) P(QString, DiretorioBKP) P(QString, DiretorioXMLCupom)               \
  P(QString, sPbDirCupons) P(QString, sPbNroLaudoPAFECF) P(QString, sPbCodigoMD5)                  \
  P(QString, sPbContatoUltimoCupom) P(QString, sPbNroUltimoCupom) P(QString, sPbTipoTranUltimoCupom) \
  P(QString, sPbTipoOSUltimoCupom) P(QString, sPbOrigemUltimoCupom)                                \
  P(QString, sPbFatOperacaoUltimoCupom) P(QString, sPbTipoNFOSUltimoCupom)                         \
  P(QString, sPbOperacaoUltimoCupom) P(QString, sPbGerarCupomFiscal) P(QString, sPbCupomEmitidoOK) \
  P(QString, sPbNroImpressoraFiscal) P(QString, sPbNroSerieImpressoraFiscal)                       \
  P(QString, sPbModeloImpressoraFiscal) P(QString, spbNomeArqReq9Anexo10)                          \
  P(QString, sPbNomeArqCriptografado) P(QString, sPbContatoPV) P(QString, sPbNumeroOrcamentoPV)    \
  P(QString, sPbNomeArquivoCupom) P(QString, sPbMensagemRegEsp) P(QString, spbChavePublica)        \
  P(QString, sPbChavePrivada) P(QString, sPbUsaPISCOFINSVeicUsados) P(QString, Host)               \
  P(QString, TrovTefPasta) P(QString, TrovTefPastaReq) P(QString, PastaArquivosBlocoX)             \
  P(QString, PastaArquivosBlocoXEstoq) P(QString, PastaArquivosBlocoXLog) P(QString, UsuarioGWM)   \
  P(QString, SenhaGWM) P(QString, UF_do_Cliente) P(QString, Calcula_ICMRet_Venda_DE)               \
  P(QString, ArquivoZIR) P(QString, SenhaZIR) P(QString, AnoMesZIR) P(QString, EmpresaUsuZIR)      \
  P(QString, RevendaUsuZIR) P(QString, ModuloZIR) P(QString, ModulosZIR) P(QString, VersaoZIR)     \
  P(QString, EmpRevAutoZIR)                                                                        \
  P(int, Impressora) P(int, PortaECF) P(int, Qtd_cupons_TEF) P(int, Tempo_Atualizacao)             \
  P(int, Tempo_Nota) P(int, Tempo_Espera_NFe) P(int, iPbCodPdv) P(int, iPbUltTEFVinc)              \
  P(int, PosicaoPorta) P(int, CodigoPDVQRTrov) P(int, NroPreVenda) P(int, Nr_Contato)              \
  P(int, SinalizadorGM) P(int, EmpresaZIR) P(int, RevendaZIR) P(int, MesZIR) P(int, AnoZIR)        \
  P(double, dPbUltimoVlrNaoFiscal)                                                                 \
  P(bool, bPbEhPafECF) P(bool, bPbUsaTEF) P(bool, bPbUsouUsaComprovanteNaoFiscalVinculado)         \
  P(bool, HomologTEF) P(bool, EntraFrenteCaixa) P(bool, EmiteCupomConcomitante)                    \
  P(bool, EhEmissaoPreVendaRedZ) P(bool, ehCupomConcomitante) P(bool, CondFinanc)                  \
  P(bool, CondFatur) P(bool, CondChequePre) P(bool, CondCartao) P(bool, Cod_Item)                  \
  P(bool, Chama_Bloqueto) P(bool, Hiper_Card) P(bool, Rede_Padrao) P(bool, Tec_Ban) P(bool, Usa_ECF) \
  P(bool, Emitir_2Via_Cupom) P(bool, bPbInformaMotivoRenegociacao) P(bool, bPbInformalOTE)         \
  P(bool, bPbDedicado) P(bool, bPbDedicadoSW) P(bool, bPbDiscado) P(bool, bPbConsultaCheque)       \
  P(bool, bPbEmiteNFCeContingencia) P(bool, ImprimirDireto) P(bool, Servico_ICMS)                  \
  P(bool, ConsGerencialPecas) P(bool, VisualizarOrdemCompra) P(bool, UsaTrovTef)                   \
  P(bool, FecharAposExecucao) P(bool, EhPreVenda) P(bool, EhNFJaEmitida)                           \
  P(bool, Interesse_Obrigatorio) P(bool, Interesse_Gravado) P(bool, LogadoZIR)                     \
  P(bool, ModificadoZIR) P(bool, AtualizacaoDiretaZIR) P(bool, ConsideraMovCCustoZIR)
// clang-format on

class TAplicacao : public QObject
{
public:
  explicit TAplicacao(QObject* AOwner = nullptr);

  // Set by the sign-in window once a user has signed in.
  bool JaLogou = false;
  // Value of every "[DATABASE]=" line of conexao.dat, in file order.
  QStringList lstServers;

  // Start-up: orvane.ini beside the executable, then conexao.dat of LocalServidor with
  // senhabd.dat and memoria.txt of DirAtualizacao. Each answers False after reporting.
  bool AbriArqIni();
  bool AbriArqDat();
  bool VersaoOk() const { return true; }

  // Folder of the running executable (where orvane.ini and logeis.txt live); tests point it elsewhere.
  QString PastaExecutavel() const { return sPvPastaExecutavel; }
  void DefinePastaExecutavel(const QString& sPasta) { sPvPastaExecutavel = sPasta; }
  QString ArquivoLogEis() const;

  // A numbered message of the configuration and company loading: appended to logeis.txt in
  // hidden mode (OcultoZIR), otherwise shown in a dialog with an OK button.
  void ReportaMensagem(const QString& sMensagem, TMsgDlgType Tipo = mtError);

  // Properties whose accessors do more than copy a value.
  QString Marca() const { return fMarca; }
  void SetMarca(const QString& Valor); // also recomputes OrvaneQV
  bool OrvaneQV() const { return fOrvaneQV; }
  void SetOrvaneQV(bool Valor);          // stays True while Marca is "AUDI"
  int PosicaoForm() const { return 20; } // writes are kept, never read back
  void SetPosicaoForm(int Valor) { fPosicaoForm = Valor; }
  QString APITrovDMS() const; // the configured URL_API_TROV wins
  void SetAPITrovDMS(const QString& Valor) { fAPITrovDMS = Valor; }
  const QStringList& MarcaCherry() const { return fMarcaCherry; }
  const QStringList& MarcaHyundai() const { return fMarcaHyundai; }
  TUsuarioAutenticacaoFederada UsuarioAutenticacaoFederada() const { return fUsuarioAutenticacaoFederada; }
  void SetUsuarioAutenticacaoFederada(const TUsuarioAutenticacaoFederada& Valor)
  {
    fUsuarioAutenticacaoFederada = Valor;
  }

  // Web front end: the pending question, its JSON text (read and emptied by the party serving
  // the front end), the answer it stores, the text of the last dialog shown. Another thread
  // may read and write these; each access is guarded.
  std::shared_ptr<TMensagemWebPergunta> MensagemPergunta() const;
  void SetMensagemPergunta(std::shared_ptr<TMensagemWebPergunta> Valor);
  std::shared_ptr<TMensagemWebConfirmacao> MensagemWebConfirmacao() const;
  void SetMensagemWebConfirmacao(std::shared_ptr<TMensagemWebConfirmacao> Valor);
  QString RetornoCallback() const;
  void SetRetornoCallback(const QString& Valor);
  QString MensagemWebService() const;
  void SetMensagemWebService(const QString& Valor);
  int PilhaCallback() const { return fPilhaCallback; }
  void SetPilhaCallback(int Valor) { fPilhaCallback = Valor; }
  bool AguardandoCallback() const { return fAguardandoCallback; }
  void SetAguardandoCallback(bool Valor) { fAguardandoCallback = Valor; }

  // Asks the front end for a record selection (pdadosSelRegistro: its description as JSON) and
  // answers the JSON text of the result; empty when the front end gave no selection in 900 s.
  QString ExecutaSelRegistro(const QJsonValue& pParametrosSelRegistro);
  // Waits (letting the event loop run) until the front end took the pending question: one
  // pause, then more while RetornoCallback is not empty, at most 30 pauses in all, as one wait of
  // the thread (EsperaCondicao); cut short, it looks no more.
  void VerificaCallBack();
  // Length of one pause of the waits on the web front end (VerificaCallBack and a question's
  // wait for its answer): 1000 ms; tests shorten it.
  void DefinePausaCallback(int iMilissegundos) { iPvPausaCallbackMs = iMilissegundos; }
  int PausaCallback() const { return iPvPausaCallbackMs; }
  // The system's memory report in StrMensagem and its load in PctMemoriaUsada.
  void AtualizaMemoriaUsada(bool compheap = false);

  // Brand classification.
  TMarca Get_Marca() const;
  TTipoMarca Get_TipoMarca() const;
  bool Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const;
  bool Get_TipoMarca(TTipoMarca ATipoMarca) const;
  bool IsHyundai() const;
  QString TabelaAGCO(TTipoTabela ATipoTabela) const;

  // ---- database access -----------------------------------------------------------------
  // The queries of the loading, the flags and the projects run here (installed by start-up,
  // not owned). Without one, those operations throw std::logic_error.
  void DefineConsultaBanco(TConsultaBanco* pConsulta) { pPvConsulta = pConsulta; }
  TConsultaBanco& ConsultaBanco() const;
  TConsultaBanco* ConsultaBancoInstalada() const { return pPvConsulta; }
  // The clock of the cached answers (tests move it).
  TCacheParametros& CacheParametros() { return cachePv; }

  // ---- company, dealership and user after sign-in ----------------------------------------
  // Messages are reported when bLcExibeMsg is True: appended to logeis.txt in hidden mode
  // (OcultoZIR), else handed back in pMensagem when pTrovDMS is True, else shown.
  // The user's default company and dealership (or the given ones): False when the user has none.
  bool BuscaRevendaPadraoUsuarioWeb(const QString& EmpresaAutomatico, const QString& RevendaAutomatico,
                                    bool bLcExibeMsg, bool pTrovDMS, QString& pMensagem);
  bool BuscaRevendaPadraoUsuario(const QString& EmpresaAutomatico, const QString& RevendaAutomatico, bool bLcExibeMsg);
  // Loads the data of Empresa and Revenda after checking the processing date. On False (and
  // when a query throws) nothing of the object changes, except that Empresa and Revenda go
  // back to the pair of the last successful load, so they never name data not loaded.
  bool BuscaDadosRevendaWeb(bool bLcExibeMsg, bool pTrovDMS, QString& pMensagem);
  bool BuscaDadosRevenda(bool bLcExibeMsg);
  // Why loading the dealership (iEmpresa, iRevenda) would refuse dData as the processing date of
  // the signed-in user (the right to function 247 off the server's day, the stock closing month),
  // with the message's kind; an empty text when it would take it, or when the company or the
  // dealership is not there (the load tells that).
  std::pair<QString, TMsgDlgType> RecusaDataProcessamento(const QDate& dData, int iEmpresa, int iRevenda);
  void VerificaDataEncerramento();
  void VerificaPolitica();
  void VerificaParametrosVeiculos();
  void VerificaUsaPPSoJSON();
  bool VerificaFordSEIS();
  // Periodic password change: True when the question was asked (UsuarioTrocaSenha holds the answer).
  bool VerificaTrocaSenha();
  bool BuscaUsuarioAutenticacaoFederada(const QString& email);
  // Reads the federated sign-in settings of company 1; always True.
  bool VersaoBDValida();
  void AtualizaAplicacaoServer() {}
  QString BuscaCnpjBase(const QString& PCNPJ) const;
  // Creates DirArquivosWeb/DocumentosWeb/<empresa>.<revenda>/ as needed and answers the part
  // after DirArquivosWeb.
  QString VerificaDiretorioWeb();

  // ---- cached parameters and feature flags (answers kept 900 seconds) ----------------------
  void RelerParametros_GERProjeto();
  bool ProjetoAtivo_GerProjeto(const QString& AProjeto, const QString& AProcName, bool AConsideraTodasMarcas,
                               bool ALiberado, const QString& ATipo, bool ForcaValidacao);
  bool ProjetoAtivo_GerProjetos(const QString& AProjeto);
  bool ProjetoAtivo_StatusGerProjetos(const QString& AProjeto);
  bool ParOfi_UtilizaGarRecall();
  bool UtilizaAgendaOnline();
  bool UtilizaGarantiaRemessaPertencenteTerceiro();
  bool UtilizaGrupoEconomico();
  bool UtilizaLeadsNok();
  bool UtilizaServiceBoxPSA();
  bool UtilizaReagendamentoRenault();
  bool NaoUsaContabilidade();
  // Series-revision programme of the brand QV.
  bool VeiculoValidaRevisaoSerieQV(const QString& pChassi);
  bool PeriodoValidoRevisaoSerieQV(const QString& pChassi, int pPeriodo, const QDateTime& pdtSolicitacao);
  QString RetornaMsgPeriodoInvalidoRevisaoSerieQV(const QString& pChassi, int pPeriodo);
  int RetornaFaixaSolicitacaoRevisaoQV(int pContato, int pSolicitacao);

  EIS_APLICACAO_CONFIGURACAO(EIS_PROPRIEDADE_APLICACAO)
  EIS_APLICACAO_USUARIO(EIS_PROPRIEDADE_APLICACAO)
  EIS_APLICACAO_EMPRESA(EIS_PROPRIEDADE_APLICACAO)
  EIS_APLICACAO_NFE(EIS_PROPRIEDADE_APLICACAO)
  EIS_APLICACAO_WEB_MEMORIA(EIS_PROPRIEDADE_APLICACAO)
  EIS_APLICACAO_LEGADO(EIS_PROPRIEDADE_APLICACAO)

private:
  struct TPoliticaPreco;
  struct TDadosRevenda;

  // Installs the Portuguese texts of the packs (TraduzImpressao: the printing pack).
  void TraduzGrade();
  void TraduzImpressao();

  void LeLinhaConexao(const QString& sLinha);
  void LeArquivosAtualizacao();

  void ReportaMensagemWeb(const QString& sMensagem, bool bLcExibeMsg, bool pTrovDMS, QString& pMensagem,
                          TMsgDlgType Tipo = mtError);
  QDateTime DataHoraBanco() const;
  QDate BuscaDataBanco() const;
  // The refusal of RecusaDataProcessamento in a dealership whose day on the server is dServidor
  // and whose stock closed on dEncerramento.
  std::pair<QString, TMsgDlgType> RecusaData(const QDate& dProcessamento, const QDate& dServidor,
                                             const QDate& dEncerramento);
  void BuscaParametrosAutenticacaoFederada();
  TPoliticaPreco LePolitica() const;
  void AplicaPolitica(const TPoliticaPreco& Politica);
  void AplicaDadosRevenda(const TDadosRevenda& Dados);
  bool ParametroCache(const QString& sNome, const QString& sSQL);
  QDateTime DataBaseRevisaoQV(const QString& pChassi) const;
  QString DescricaoSolicitacao(int pContato, int pSolicitacao) const;

  TConsultaBanco* pPvConsulta = nullptr;
  TCacheParametros cachePv;
  bool bPvPovoouNaoUsaContabilidade = false;
  bool bPvNaoUsaContabilidade = false;
  // The pair of the last successful BuscaDadosRevendaWeb.
  bool bPvRevendaCarregada = false;
  int iPvEmpresaCarregada = 0;
  int iPvRevendaCarregada = 0;

  QString sPvPastaExecutavel;
  QString fMarca;
  bool fOrvaneQV = false;
  int fPosicaoForm = 0;
  QString fAPITrovDMS;
  QStringList fMarcaCherry;
  QStringList fMarcaHyundai;
  TUsuarioAutenticacaoFederada fUsuarioAutenticacaoFederada;
  mutable QMutex mtxPvWeb;
  std::shared_ptr<TMensagemWebPergunta> fMensagemPergunta;
  std::shared_ptr<TMensagemWebConfirmacao> fMensagemWebConfirmacao;
  QString fRetornoCallback;
  QString fMensagemWebService;
  std::atomic<int> fPilhaCallback = 0;
  std::atomic<bool> fAguardandoCallback = false;
  int iPvPausaCallbackMs = 1000;
};

// The application's instance, set by start-up (tests build their own).
extern TAplicacao* Aplicacao;

// The Portuguese message dialog (MensagemDlg) that also keeps its text in Aplicacao's
// MensagemWebService for the web front end; answers the modal result.
int MensagemDlgAplicacao(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int iHelpCtx = 0);

// The operating system's memory status, in bytes, as the memory report shows it.
struct TStatusMemoria
{
  int iCarga = 0; // percent of physical memory in use
  qint64 iFisicaTotal = 0, iFisicaLivre = 0;
  qint64 iPaginacaoTotal = 0, iPaginacaoLivre = 0; // commit limit and what is left of it
  qint64 iVirtualTotal = 0, iVirtualLivre = 0;     // address space of the process
};
TStatusMemoria LeStatusMemoria();
// The seven lines of the memory report, joined by line feeds.
QString TextoStatusMemoria(const TStatusMemoria& Status);

// Full names of the configuration files.
QString NomeArquivoIni(const QString& sPastaExecutavel);
QString NomeArquivoConexao(const QString& sLocalServidor);
// A file of the update folder: the folder is followed by "/" unless it already ends in a backslash or a slash.
QString NomeArquivoAtualizacao(const QString& sDirAtualizacao, const QString& sNome);
