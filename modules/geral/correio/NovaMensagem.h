#pragma once
// TfrmNovaMensagem ("Nova Mensagem"): composes an internal message. The recipients are logins
// separated by commas (typed in upper case or chosen in the recipient picker); sending checks
// the recipients, the subject and the text, and writes one GER_MENSAGEM row per recipient.
// The window ends with OK only after the rows are stored; when the database refuses them the
// user is told and the message stays in the window. A message written or changed since the
// window opened is not dropped (Cancelar, Esc, closing the window) without the user's yes.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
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
  QPlainTextEdit* mmoMensagem;
  QPushButton* btnPara;
  QPushButton* btnEnviar;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;
  QPushButton* btnAbrir;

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
  TAplicacao& aplPv;
  TdmGeral& geralPv;
  TDadosCorreio& dadosPv;
};
