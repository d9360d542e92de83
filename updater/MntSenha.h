#pragma once
// TfrmMntSenha ("Altera Senha"): the signed-in user changes his password. The rules are
// TdmSenhaFrm's; the window checks what it can on its own (empty, confirmation, same as the
// current one), shows the strength of the new password while it is typed, and shows the
// answer of the change.

#include "updater/SenhaFrm.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMntSenha : public QDialog
{
  Q_OBJECT
public:
  TfrmMntSenha(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QWidget* pParent = nullptr);
  ~TfrmMntSenha() override;

  QLineEdit* edtSenhaAtual;
  QLineEdit* edtNovaSenha;
  QLineEdit* edtConfirmacao;
  QPushButton* btnOk;
  QPushButton* btnCancelar;
  QLabel* pnlFraca;
  QLabel* pnlMedia;
  QLabel* pnlForte;
  TPreparaSenhaResposta PreparaSenhaResposta;

  void btnOkClick();
  void edtNovaSenhaChange();
  // The rules while the window is open; nullptr once it closed.
  TdmSenhaFrm* dmSenhaFrm() const { return pPvSenhaFrm.get(); }

  // Creates the window, shows it modally and frees it; True when the password was changed.
  static bool Executa(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QWidget* pParent = nullptr);

  void done(int iResultado) override;

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  // Refusal of the window: a warning, then the new password is typed again (VoltaANovaSenha).
  void Recusa(const QString& sMensagem);
  // The new password gets the focus, its text selected, and the confirmation is emptied.
  void VoltaANovaSenha();
  void VoltaAoCampo(QLineEdit* pCampo);

  TAplicacao* pPvAplicacao;
  std::unique_ptr<TdmSenhaFrm> pPvSenhaFrm;
  bool bPvPreparado = false;
};
