#pragma once
// TdmGeralServer: the server half of the general module pair. It holds the SQL datasets and
// providers of the pair (GeralDataSets.h), runs the SQL of every family and calls the two
// companion libraries (VQGeral01, VQPecas01). It never shows a dialog: it talks to the user
// through the message callback it is handed (cbPfMensagem). Created and owned by TdmGeral.

#include "modules/geral/GeralBibliotecas.h"

#include "app/MensagemCallback.h"
#include "db/ClientDataSet.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"
#include "platform/Geral01.h"
#include "platform/Pecas01.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class TAplicacao;
class TdmConexao;
class TdmGeral;

// The companion libraries the pair works with (our own by default; tests may hand others).
struct TBibliotecasGeral
{
  std::shared_ptr<TGeral01> pGeral01 = std::make_shared<TGeral01>();
  std::shared_ptr<TPecas01> pPecas01 = std::make_shared<TPecas01>();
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
  void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita);
  QString SelQueryStr(const QString& pCmd);
  int SelQueryInt(const QString& pCmd);
  QString ListaDLL();
  // Folder whose libraries ListaDLL lists (the executable's; tests point it elsewhere).
  QString sPbPastaExecutavel;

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

private:
  void CriaDataSets();
  // The after-open handler of that name (key marking), or the standard one.
  void InstalaAfterOpen(TSQLDataSet* sds, const QString& sHandler);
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
};

// The server half made by the general module (set while it lives).
extern TdmGeralServer* dmGeralServer;
