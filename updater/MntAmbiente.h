#pragma once
// TfrmMntAmbiente ("Ambiente"): the signed-in user chooses the processing date and the company
// and dealership to work in. Only the dealerships the user may reach are offered; the switch is
// refused while another user runs the stock recount of the chosen dealership. On OK the user's
// cashier, salesman and department of the new dealership are prepared and the user's session
// row moves there; the caller applies NovaData, NovaEmpresa and NovaRevenda.

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TAplicacao;
class TClientDataSet;
class TDatePicker;
class TdmConexao;
class TdmGeral;

// Login of the built-in administrator (user 0), used when no user is signed in.
inline constexpr const char* LoginAdministrador = "ADMIN";

class TfrmMntAmbiente : public QDialog
{
  Q_OBJECT
public:
  TfrmMntAmbiente(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QWidget* pParent = nullptr);

  TDatePicker* dtpData;
  QComboBox* cbxRevenda;
  QLabel* lblBanco;
  QLabel* lblLocal;
  QPushButton* btnOk;
  QPushButton* btnCancelar;

  // Set by OK only.
  QDate NovaData;
  int NovaEmpresa = 0;
  int NovaRevenda = 0;

  // Fills the dialog (done when it is shown).
  void FormShow();
  // The checks and preparations of OK; the dialog closes with OK or as cancelled.
  void btnOkClick();

  // Company and dealership of an item text "[company.dealership] name"; False for another text.
  static bool EmpresaRevendaItem(const QString& sItem, int& iEmpresa, int& iRevenda);

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  void PreparaUsuario(int iEmpresa, int iRevenda);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  bool bPvMostrado = false;
};
