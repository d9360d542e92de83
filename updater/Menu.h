#pragma once
// TfrmMenu: the main window. It creates the whole runtime at start-up (connection module,
// application object, data modules, sign-in), reads the command line, runs the update check and
// the sign-in, opens the working form inside itself, starts the message timer, and then waits
// for the user or, in the unattended mode (/PRO with /MEN), runs one stored schedule and closes.
// On close it clears the user's workstation address in GER_USUARIO.
//
// Start-up failures end the program with their message (through the dialog service) and an
// exit code of TCodigoSaida.

#include "modules/geral/GeralServer.h"
#include "platform/FuncoesGerais01.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class TAplicacao;
class TAgenda;
class TdmConexao;
class TdmGeral;
class TdmFuncoesGerais;
class TdmRelatoriosOrvane;
class TfrmAtualizaDados;
class TfrmLogin;
struct TVariaveisComponentes;

// Exit codes of the program.
enum TCodigoSaida {
  csSucesso = 0,
  csConfiguracao = 1,     // orvane.ini or conexao.dat missing, folder question cancelled
  csConexao = 2,          // the connection could not be set up
  csVersaoBiblioteca = 3, // a companion library does not fit the database
  csBancoDados = 4,       // the connection check failed
  csLogin = 5,            // sign-in refused or cancelled
  csAgendamento = 6,      // the unattended run failed
};

// What start-up is given: the command line and the running executable; tests also hand in
// the companion libraries and a step that adjusts the application object right after it is made.
struct TInicioPrograma
{
  QStringList lParametros; // without the program itself
  QString sExecutavel;     // full path of the running executable (orvane.ini lives beside it)
  TBibliotecasGeral bibliotecasGeral;
  std::shared_ptr<TFuncoesGerais01> pFuncoesGerais01 = std::make_shared<TFuncoesGerais01>();
  std::function<void(TAplicacao&)> fPreparaAplicacao;
};

class TfrmMenu : public QMainWindow
{
  Q_OBJECT
public:
  explicit TfrmMenu(TInicioPrograma inicio, QWidget* pParent = nullptr);
  // FormDestroy: the forms inside, then the modules, then the application object.
  ~TfrmMenu() override;

  // Start-up up to the connection check; False when the program must end (CodigoSaida).
  bool FormCreate();
  // Command line, update check, sign-in, timers, the command of the command line. False when
  // the program must end; after an unattended run the window is closed and this is False too.
  bool FormShow();
  int CodigoSaida() const { return iPvCodigoSaida; }

  // Update check and sign-in with the given values (empty: the dialog), status bar, working
  // form, message timer. False when the program must end.
  bool EfetuaLogin(const QString& Usuario, const QString& Senha, const QString& Empresa, const QString& Revenda);
  // True when the updater was started with the newer executable of the update folder.
  bool VerificaNovaVersao();
  void ConfiguraTimerMensagens();
  void tmrIntervaloMsgTimer();
  // The unattended run of the stored schedule (Menu, ProcessoLoginAutomatico).
  void ExecutaProcessoAgendado(const QString& Menu);
  // A fixed command by number (the tag of a menu item).
  void ExecutaMenuFixo(int iNumero);
  void mniItemFixoClick(int iTag);
  void FechaJanelasFilhas();
  void Abretelaprograma1Click();
  // The working form inside the window: shown when it is there, otherwise created.
  TfrmAtualizaDados* AbreAtualizaDados();
  void MonitordeSQLmonitortxt1Click();
  // True when the form is one of the window's inner forms.
  bool JaExiste(const QWidget* PForm) const;
  QString TextoPainel(int iPainel) const;

  QMdiArea* mdiArea;
  QLabel* barAmbientePaineis[4];
  QTimer* tmrIntervaloMsg;
  QTimer* tmrMonitorando;
  QMenu* popMenu;
  QAction* MonitordeSQLmonitortxt1;
  QAction* Abretelaprograma1;
  // Counter of the stored schedule given by /PRO; non-empty means the unattended mode.
  QString ProcessoLoginAutomatico;
  // The working form while it is open.
  QPointer<TfrmAtualizaDados> frmAtualizaDados;
  int iPbUltimoTagMenu = 0;

  TAplicacao* AplicacaoPrograma() const { return pPvAplicacao.get(); }
  TdmConexao* ConexaoPrograma() const { return pPvConexao.get(); }
  TdmGeral* GeralPrograma() const { return pPvGeral.get(); }
  TdmFuncoesGerais* FuncoesGeraisPrograma() const { return pPvFuncoes.get(); }
  TdmRelatoriosOrvane* RelatoriosPrograma() const { return pPvRelatorios.get(); }
  TfrmLogin* LoginPrograma() const { return pPvLogin; }

protected:
  void closeEvent(QCloseEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  bool Encerra(TCodigoSaida Codigo);
  void PreenchePaineis();
  void TrocaAmbiente();
  QWidget* FormularioPorNome(const QString& sNome) const;
  // Writes the working form's run log of an unattended run into its folder; the file's path.
  QString GravaLogExecucao(QWidget* pForm, const QString& sPasta);

  TInicioPrograma inicioPv;
  int iPvCodigoSaida = csSucesso;
  std::unique_ptr<TAplicacao> pPvAplicacao;
  std::unique_ptr<TdmConexao> pPvConexao;
  std::unique_ptr<TdmGeral> pPvGeral;
  std::unique_ptr<TdmFuncoesGerais> pPvFuncoes;
  std::unique_ptr<TdmRelatoriosOrvane> pPvRelatorios;
  std::unique_ptr<TAgenda> pPvAgenda;
  TfrmLogin* pPvLogin = nullptr;
  std::unique_ptr<TVariaveisComponentes> pPvVariaveis;
  bool bPvFinalizar = false;
};

// The main window of the application, set by start-up.
extern TfrmMenu* frmMenu;

// Title of the program, and the caption of its main window.
inline constexpr const char* TituloPrograma = "Atualiza os dados do XML de Entrada na Nota fiscal";
inline constexpr const char* TituloJanelaPrincipal = "Atualiza dados da NF a partir do XML de entrada";
// The primary IPv4 address of the machine as dotted text.
QString EnderecoLocal();
