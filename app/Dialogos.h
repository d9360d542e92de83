#pragma once
// Message dialogs and the dialog service every window and data module goes through.
// The application installs the widget implementation at start-up; tests install a
// scripted one, so no code path ever needs a real window to be answered.

#include <QFlags>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Dialog types, in the platform's order (codes 0 to 4).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message dialog, combined as a set: mbYes | mbNo.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
  mbClose = 1u << 11,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Every button in the order the dialog lays them out.
inline constexpr TMsgDlgBtn BotoesDialogo[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                               mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;
inline constexpr int mrClose = 11;

// Modal result a button closes its dialog with (mbHelp closes nothing: mrNone).
int ResultadoBotao(TMsgDlgBtn Botao);

// One message dialog as it must be shown.
struct TPedidoDialogo
{
  QString sMensagem;
  TMsgDlgType Tipo = mtWarning;
  TMsgDlgButtons Botoes;
  QString sTitulo;                       // empty: the platform's own caption
  QMap<TMsgDlgBtn, QString> lstRotulos;  // button captions replaced; the others keep the platform's
  std::optional<TMsgDlgBtn> BotaoPadrao; // unset: OK, else Yes, else Retry
};

// A file to open or to save.
struct TPedidoArquivo
{
  enum TModo { Abrir, Salvar };
  TModo Modo = Abrir;
  QString sTitulo;
  QString sFiltro;         // "Log|*.log" pairs of description and pattern, as the forms write them
  QString sExtensaoPadrao; // added when the typed name has none (to open: and is no file as typed)
  QString sArquivo;        // proposed name (folder and/or file)
  bool bConfirmaSobrescrever = true;
};

class TServicoDialogo
{
public:
  virtual ~TServicoDialogo() = default;

  // Shows the dialog modally and answers the modal result of the button pressed.
  virtual int Mensagem(const TPedidoDialogo& Pedido) = 0;
  // Input box; False when cancelled (sValor then keeps what it held).
  virtual bool InputBox(const QString& sTitulo, const QString& sPrompt, QString& sValor) = 0;
  // Asks for the folder of the server configuration (it must hold conexao.dat); False when cancelled.
  virtual bool PerguntaLocalServidor(QString& sPasta) = 0;
  // Folder browser; False when cancelled.
  virtual bool EscolheDiretorio(const QString& sTitulo, QString& sPasta) = 0;
  // Open or save file dialog; False when cancelled.
  virtual bool EscolheArquivo(const TPedidoArquivo& Pedido, QString& sArquivo) = 0;
};

// The service in use; throws std::logic_error when none was installed.
TServicoDialogo& ServicoDialogo();
// Installs a service (not owned); answers the one it replaces. nullptr uninstalls.
TServicoDialogo* DefineServicoDialogo(TServicoDialogo* pServico);

// Portuguese message dialog: captions "Aviso", "Erro", "Informação", "Confirmação" by type and the
// buttons "&Sim", "&Não", "&Cancelar", "&Abortar", "&Repetir", "&Ignorar", "&Todos", "A&juda".
// The help context is accepted and not used.
int MensagemDlg(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int iHelpCtx = 0);
// The same with the button that Enter presses.
int MensagemDlg(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int iHelpCtx,
                TMsgDlgBtn BotaoPadrao);
// The request MensagemDlg sends to the service.
TPedidoDialogo PedidoMensagemDlg(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes);

// Input box: the text the user leaves in the box, or sPadrao when cancelled.
QString InputBox(const QString& sTitulo, const QString& sPrompt, const QString& sPadrao);
