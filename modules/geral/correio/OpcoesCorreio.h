#pragma once
// TfrmOpcoesCorreio ("Opções de Correio Eletrônico"): the interval, in minutes, at which the main
// window looks for new internal messages (GER_USUARIO.INTERVALO_MSG of the signed-in user). OK
// stands enabled while the box shows a value of its range other than the stored one; a value out
// of the range is refused, its range named, and the keyboard stays in the box.

#include <QDialog>

#include <optional>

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
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  // The general module's user list, read again from the database.
  TClientDataSet* UsuariosGravados();

  TAplicacao& aplPv;
  TdmGeral& geralPv;
  // The interval stored for the user when the dialog was shown (none when the column is empty).
  std::optional<int> iPvGravado;
};
