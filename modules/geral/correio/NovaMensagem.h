#pragma once
// TfrmNovaMensagem ("Nova Mensagem"): composes an internal message. The recipients are logins
// separated by commas (typed in upper case or chosen in the recipient picker); sending checks
// the recipients, the subject and the text, and writes one GER_MENSAGEM row per recipient.
// The window ends with OK only after the rows are stored; when the database refuses them the
// user is told and the message stays in the window. A message written or changed since the
// window opened is not dropped (Cancelar, Esc, closing the window) without the user's yes.
// The subject holds 40 characters (UTF-16 units, as its edit counts them; its column takes them
// all) and the text 2,000 (characters as the user sees them, each line break one): typed, pasted
// or dropped, nothing goes in past them, and the window says the text reached its limit and what
// was left out. What the caller fills in (a reply or a forward quoting a long message) is kept
// whole, past the limits too: the window says by how much, and Enviar and Salvar refuse it until
// the user shortens it; Abrir refuses a file of more characters than a message holds, the text
// typed staying, and Salvar a text of more bytes than Abrir reads.

#include "modules/geral/correio/MemoLimitado.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TAplicacao;
class TDadosCorreio;
class TdmGeral;
class TfrmSelUsuario;

class TfrmNovaMensagem : public QDialog
{
  Q_OBJECT
public:
  TfrmNovaMensagem(TAplicacao& apl, TdmGeral& geral, QWidget* pPai = nullptr);

  QLineEdit* edtPara;
  QLineEdit* edtAssunto;
  TMemoLimitado* mmoMensagem;
  // Under the text: what passes a limit or was left out at one; hidden when nothing does.
  QLabel* lblLimite;
  QPushButton* btnPara;
  QPushButton* btnEnviar;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;
  QPushButton* btnAbrir;

  // What the caller fills in before showing the window, each kept whole.
  void Preenche(const QString& sPara, const QString& sAssunto, const QString& sTexto);
  void FormShow();
  void btnParaClick();
  bool btnEnviarClick();
  void btnCancelarClick() { reject(); }
  // Closes without sending; asks first when the message was written or changed.
  void reject() override;
  // Whether the recipients, the subject or the text differ from what the window opened with.
  bool Alterada() const;
  void btnSalvarClick();
  void btnAbrirClick();

  // How the recipient picker is shown (modally); tests answer it.
  std::function<int(TfrmSelUsuario&)> ExibeSelUsuario;

  static constexpr int iMaxAssunto = 40;
  static constexpr int iMaxMensagem = 2000;

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  // What the window opened with: recipients, subject and text.
  QStringList lPvAbertura{QString(), QString(), QString()};
  QStringList Conteudo() const;
  // The subject (when bAssunto) or the text past its limit, in the user's words ("... encurte-a
  // antes de enviar."); empty when it fits.
  QString Excesso(bool bAssunto, const char* sAntesDe) const;
  // A field past its limit refuses the command sAntesDe ("enviar"): told, the field given the
  // focus; false when it does.
  bool CabeNosLimites(bool bAssunto, const char* sAntesDe);
  void MostraLimites();
  // Characters the user put in and the text left out, since it last stood below its limit.
  int iPvDeFora = 0;
  TAplicacao& aplPv;
  TdmGeral& geralPv;
  TDadosCorreio& dadosPv;
};
