#pragma once
// TfrmOpcoesCorreio ("Opções de Correio Eletrônico"): the interval, in minutes, at which the main
// window looks for new internal messages (GER_USUARIO.INTERVALO_MSG of the signed-in user).

#include <QDialog>

class QPushButton;
class QSpinBox;
class TAplicacao;
class TClientDataSet;
class TdmGeral;

class TfrmOpcoesCorreio : public QDialog
{
  Q_OBJECT
public:
  TfrmOpcoesCorreio(TAplicacao& apl, TdmGeral& geral, QWidget* pPai = nullptr);

  QSpinBox* edtIntervaloMsg;
  QPushButton* btnOk;
  QPushButton* btnCancelar;

  void FormShow();
  void edtIntervaloMsgChange();
  void btnOkClick();

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  // The general module's user list, read again from the database.
  TClientDataSet* UsuariosGravados();

  TAplicacao& aplPv;
  TdmGeral& geralPv;
};
