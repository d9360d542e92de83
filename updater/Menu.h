#pragma once
// TfrmMenu: the main window. It creates the whole runtime at start-up (connection module,
// application object, data modules, sign-in), reads the command line, runs the update check and
// the sign-in, opens the working form inside itself, starts the message timer, and then waits
// for the user or, in the unattended mode (/PRO with /MEN), runs one stored schedule and closes.
// On close it clears the user's workstation address in GER_USUARIO.
//
// Start-up failures end the program with their message (through the dialog service) and an
// exit code of TCodigoSaida.

#include "app/Listas.h"
#include "modules/geral/GeralServer.h"
#include "platform/FuncoesGerais01.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class TAplicacao;
class TAgenda;
class TClientDataSet;
class TdmConexao;
class TdmGeral;
class TdmFuncoesGerais;
class TdmGeralBD;
class TClientDataSet;
class TdmRelatoriosOrvane;
class TEscritaApartada;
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
  // The session's end at this workstation, as closing the window ends it without asking anything
  // (the program ended by a signal): the monitor stops and the user's row no longer names it.
  void DeixaAEstacao();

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
  // Every inner window closes; the working form, whose unsaved run log the user already agreed to
  // lose, without asking again.
  void FechaJanelasRespondidas(TfrmAtualizaDados* frmAtualiza);
  // Environment switch: date, company and dealership (also a double click on the status bar).
  void TrocaAmbiente();
  // The about box inside the window: shown when it is there, otherwise created.
  void ExibeSobre();
  void Abretelaprograma1Click();
  // The working form inside the window: shown when it is there, otherwise created.
  TfrmAtualizaDados* AbreAtualizaDados();
  void MonitordeSQLmonitortxt1Click();
  // True when the form is one of the window's inner forms.
  bool JaExiste(const QWidget* PForm) const;
  QString TextoPainel(int iPainel) const;

  // ---- background and status bar
  // The background picture for a screen of that width, beside the executable.
  QString ArquivoFundo(int iLarguraTela) const;
  // Paints the background picture of the screen's width behind the inner forms, when it exists.
  void FormPaint();
  // Hint handler while the menu is built: a menu's number into status panel 2.
  void DisplayHint(const QString& sHint);

  // ---- menu builder over GER_MENU
  // The menu bar of the signed-in user, built afresh; hidden when the database holds no entry
  // for him.
  void ConstroiMenuPrincipal();
  // Builds the entries under an item (nullptr: the first level, in the menu bar).
  void MontaMenu(QAction* pItem);
  // Adds the first entry under the item so that it shows as a parent; True when it added one.
  bool MontaSubMenu(QAction* pItem);
  // An item with entries is completed when it is opened.
  void MenuPrincipalHighlighted(QAction* pItem);
  // Starts the outside program of a GER_MENU entry.
  void mniItemVariavelClick(int iTag);
  // Numbers of the entries built, and of the entries whose entries are complete.
  TIntList lstMenus;
  TIntList lstPossuiTodosFilhos;

  // ---- per-user defaults of a form's input controls (GER_DEFAULT)
  // PGravar: stores the controls under PPai as the user's defaults of the form; otherwise
  // deletes them. A value the defaults text cannot keep (holding ";;" or ending in ";", or a list
  // line holding a line break) is told in a message naming its control, and the stored defaults
  // stay as they were.
  void GravaDefault(QWidget* PForm, QWidget* PPai, bool PGravar);
  // Writes the user's stored defaults into the controls under PPai.
  void RestauraDefault(QWidget* PForm, QWidget* PPai);
  // Appends the entries of the controls under PPai to Config; a value it cannot keep raises
  // ConfiguracaoControles::EValorNaoGuardavel.
  void ObjetoToDefault(QWidget* PForm, QWidget* PPai);
  void DefaultToObjeto(QWidget* PForm, QWidget* PPai);
  // The defaults text being written or read.
  QString Config;
  // Read-only switch of the data controls owned by a component.
  void HabilitaDesabilitaCampos(QObject* Compo, bool Habilita);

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
  // The data source of the received messages: the general database module's dataset once the
  // message timer is set up.
  TClientDataSet* dtsMensagemRec = nullptr;

  TAplicacao* AplicacaoPrograma() const { return pPvAplicacao.get(); }
  TdmConexao* ConexaoPrograma() const { return pPvConexao.get(); }
  TdmGeral* GeralPrograma() const { return pPvGeral.get(); }
  TdmFuncoesGerais* FuncoesGeraisPrograma() const { return pPvFuncoes.get(); }
  TdmGeralBD* GeralBDPrograma() const { return pPvGeralBD.get(); }
  TdmRelatoriosOrvane* RelatoriosPrograma() const { return pPvRelatorios.get(); }
  TfrmLogin* LoginPrograma() const { return pPvLogin; }

protected:
  void closeEvent(QCloseEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
  bool event(QEvent* pEvento) override;
  void showEvent(QShowEvent* pEvento) override;

private:
  bool Encerra(TCodigoSaida Codigo);
  // An error a start-up step raised ends the program as that step's failure (Codigo), told: never
  // by leaving start-up; one that came with a stop (a statement the stop cut) ends it as the stop,
  // the step's failure untold. False.
  bool FalhaNoInicio(TCodigoSaida Codigo, const std::exception& e);
  // Whether a stop came: read now on the window's thread (told as any stop), so that the start-up
  // ends at the step it reached.
  static bool Parado();
  // FormCreate past the connection's set-up: the data modules, the connection check, the fields.
  // Etapa: the failure an error raised now would be.
  bool CriaModulosEConfereConexao(TCodigoSaida& Etapa);
  // FormShow's steps: the sign-in, the window, the command of the command line.
  bool EntraEMostra();
  void PreenchePaineis();
  // After a sign-in: one warning naming what the database lacks of ObjetosPrograma.h.
  void AvisaObjetosFaltantes();
  // A built menu entry: caption, number, name and hint, its click as the entry's kind asks.
  QAction* CriaItemMenu(QWidget* pDono, int iMenu, const QString& sDescricao, const QString& sTipo,
                        const QString& sPrograma, bool bSubMenu);
  // The rows of the menu query under the item on the dataset, in the shape the user asks for.
  void ConsultaMenus(TClientDataSet* cds, QAction* pItem, bool bSeparadores);
  QWidget* FormularioPorNome(const QString& sNome) const;
  // A schedule as a scheduled run holds it: the hold (none when the schedule does not exist) and
  // the columns of its row the run works from, as read through the hold.
  struct TAgendaReservada
  {
    std::unique_ptr<TEscritaApartada> reserva;
    QVariantHash linha;
  };
  // The scheduled run's hold on its schedule: the schedule's row locked, and read, by a
  // transaction of its own on a connection of its own (the program's connection and its
  // transactions go on as they are), until the run commits it at its end or the program ends,
  // however it ends. Nullopt when another run holds the row: its message then says that another
  // workstation is on it and to run again when it ends. Any other database error raises.
  std::optional<TAgendaReservada> ReservaAgendamento(int iMenu, int iContador);
  // Stores the schedule again from its form before the run, and the date of the run, on the row
  // the run holds (kept when the hold commits). A store that fails raises; a date that fails is
  // told and the run goes on.
  void GravaAgendaDaExecucao(TEscritaApartada& reserva, QWidget* pForm, QWidget* pPainel, int iContador, int iMenu,
                             const QString& sBotao, bool bSemFrequencia);
  // Writes the run log of the scheduled form into its folder (the working form's log is then
  // saved); the file's path, empty when it could not be written.
  QString GravaLogExecucao(QWidget* pForm, const QString& sPasta);

  TInicioPrograma inicioPv;
  int iPvCodigoSaida = csSucesso;
  std::unique_ptr<TAplicacao> pPvAplicacao;
  std::unique_ptr<TdmConexao> pPvConexao;
  std::unique_ptr<TdmGeral> pPvGeral;
  std::unique_ptr<TdmFuncoesGerais> pPvFuncoes;
  std::unique_ptr<TdmGeralBD> pPvGeralBD;
  std::unique_ptr<TdmRelatoriosOrvane> pPvRelatorios;
  std::unique_ptr<TAgenda> pPvAgenda;
  TfrmLogin* pPvLogin = nullptr;
  std::unique_ptr<TVariaveisComponentes> pPvVariaveis;
  bool bPvFinalizar = false;
  bool bPvEstacaoDeixada = false;
  // The hint handler is on once the menu builder ran.
  bool bPvDisplayHint = false;
};

// The main window of the application, set by start-up.
extern TfrmMenu* frmMenu;

// Title of the program, and the caption of its main window.
inline constexpr const char* TituloPrograma = "Atualiza os dados do XML de Entrada na Nota fiscal";
inline constexpr const char* TituloJanelaPrincipal = "Atualiza dados da NF a partir do XML de entrada";
// The environment variable that carries the signed-in user's password to the suite's programs
// started with the same user (never their command line).
inline constexpr const char* VariavelSenhaPrograma = "TROVDMS_SENHA";
// The primary IPv4 address of the machine as dotted text.
QString EnderecoLocal();
