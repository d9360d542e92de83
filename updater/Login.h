#pragma once
// TfrmLogin: the sign-in. It identifies the user against GER_USUARIO, applies the
// single-session, password-change and dealership rules, fills the application object with the
// user's data, registers the user session and checks the program version. LogaUsuario runs it
// automatically (user and password switches; the login as a plain parameter with the password in
// the environment variable TROVDMS_SENHA, which comes first; or two plain command-line
// parameters), through the federated sign-in (the identity platform names the user, who then
// confirms the date) or as a modal dialog. A login so given is kept and looked up whole, past the
// 15 characters the user field takes as typed. Refusals of a sign-in by the user and password
// switches go to the automatic sign-in log "logorvane.txt" in the current folder instead of a
// dialog (those of plain parameters are shown); the password itself is never written anywhere.

#include <QDialog>
#include <QStringList>

#include <functional>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAplicacao;
class TdmConexao;
class TdmGeral;
class TdmFuncoesGerais;
class QUrl;
struct TInicioNavegador;

class TfrmLogin : public QDialog
{
  Q_OBJECT
public:
  // lParametros: the program's command line without the program itself.
  TfrmLogin(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais* funcoes,
            const QStringList& lParametros, QWidget* pParent = nullptr);

  // Runs the sign-in; True when the user is signed in.
  bool LogaUsuario(const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                   const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico,
                   const QString& DtaRetroativaAutomatica, const QString& tokenAutomatico);
  // The sign-in checks ("OK").
  void btnOkClick();
  // True when the user may not open another session of this program.
  bool VerificaSessaoUnica();
  // Validates sPvToken with the suite's web API.
  bool ValidaToken();
  void FormShow();
  // The general-functions module, created after the sign-in form (its version check runs at sign-in).
  void DefineFuncoesGerais(TdmFuncoesGerais* funcoes) { pPvFuncoes = funcoes; }

  QFrame* pnlGeral;
  QLabel* Label3;
  QLabel* lblVersoes;
  QDateEdit* dtpData;
  QFrame* pnlQV;
  QLabel* imgQV;
  QLabel* imgQNT;
  QLabel* imgHlv;
  QLabel* imgBsk;
  QLabel* imgVarrick;
  QLabel* imgGearloft;
  QFrame* pnlDadosUsuario;
  QLabel* Label1;
  QLineEdit* edtUsuario;
  QLabel* Label2;
  QLineEdit* edtSenha;
  QPushButton* btnCancelar;
  QPushButton* btnOk;

  // Company 1, dealership 1: strong-password criterion and password control.
  int iPvForcaSenha = 0;
  QString sPvUsaControleSenhas = QStringLiteral("N");
  int iPvNroSenhas = 0;
  int iPvLimiteSenhas = 0;
  // The program's version text handed to the version check.
  QString dta_compilacao;
  QString EmpresaAutomatico;
  QString RevendaAutomatico;
  QString sPvToken;
  // Set when the sign-in must end the program.
  bool bPbEncerra = false;
  bool bPbTokenValido = false;
  // mrOk once the checks passed.
  int ModalResult = 0;
  // Federated sign-in: the opener of the authorization page (empty: the workstation's browser)
  // and the time limit of the wait for the browser's return, in ms.
  std::function<bool(const QUrl&, TInicioNavegador&)> AbreNavegadorFederado;
  int iTempoLimiteFederado = 300000;

protected:
  void showEvent(QShowEvent* pEvento) override;
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  // btnOkClick, an error its checks raise (the database gone) refusing the sign-in in the error's
  // words: "OK" in the dialog runs it so, inside the dialog's loop, which no error may leave.
  void Entra();
  // A refusal: to the automatic sign-in log when the sign-in is automatic, else a dialog.
  void Recusa(const QString& sMensagem, int Tipo);
  // Unknown user or wrong password: "Usuário ou senha inválida.", or the token's text when a
  // token was given and refused.
  void RecusaCredenciais(const QString& sMensagemToken);
  // The dialog closes without success.
  void FechaSemSucesso();
  // The sign-in through the identity platform: the user confirms the date once identified.
  bool LogaFederado();
  bool ExecutaSucesso(const QVariantMap& lUsuario);
  QVariantMap LeUsuario();

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  TdmFuncoesGerais* pPvFuncoes;
  QStringList lPvParametros;
  QString sPvSenhaDoBanco;
};

// The sign-in form of the application, set by start-up.
extern TfrmLogin* frmLogin;

// The program's version shown by the sign-in and handed to the version check.
inline constexpr const char* VersaoPrograma = "V 5.19";
inline constexpr const char* DataCompilacaoPrograma = "28/03/2026 - 04:14";
// The identity platform's login address when the workstation's configuration names none.
inline constexpr const char* HostLoginFederadoPadrao = "https://login.microsoftonline.com";
// Workstation address of an unattended run.
inline constexpr const char* EnderecoDesassistido = "999.999.999.999";
