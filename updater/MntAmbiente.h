#pragma once
// TfrmMntAmbiente ("Ambiente"): the signed-in user chooses the processing date and the company
// and dealership to work in. Only the dealerships the user may reach are offered; a date the
// chosen dealership would refuse (the user's right to move it, its stock closing) is told and the
// dialog stays as it was filled; the switch is refused while another user runs the stock recount
// of the chosen dealership. On OK the user's cashier, salesman and department of the new
// dealership are prepared and the user's session row moves there; the caller applies NovaData,
// NovaEmpresa and NovaRevenda.
//
// The preparations of OK are one transaction of the connection, left open for the caller: it
// confirms them (ConfirmaTroca) once the new dealership is loaded, or undoes them (DesfazTroca)
// when the dealership is refused: the session row stays where it was and the user gets back his
// cashier, salesman and department. A dialog that goes with neither undoes them.

#include <QDate>
#include <QDialog>

#include <optional>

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
  ~TfrmMntAmbiente() override;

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
  // The checks and preparations of OK; the dialog closes with OK or as cancelled. An error one
  // raises (the database gone) is told, nothing prepared, and the dialog stays open.
  void btnOkClick();
  // Commits the preparations of OK; false, with the message, when the database refuses them
  // (they are undone then).
  bool ConfirmaTroca();
  // Rolls the preparations of OK back and puts the user's cashier, salesman and department back.
  void DesfazTroca();

  // Company and dealership of an item text "[company.dealership] name"; False for another text.
  static bool EmpresaRevendaItem(const QString& sItem, int& iEmpresa, int& iRevenda);

protected:
  void showEvent(QShowEvent* pEvento) override;

private:
  // btnOkClick, which lets out what a check or a preparation raises.
  void ConfirmaAmbiente();
  void PreparaUsuario(int iEmpresa, int iRevenda);

  // The user's values before OK changed them; set while the preparations await the caller.
  struct TUsuarioAnterior
  {
    int iCaixa = 0;
    int iVendedor = 0;
    int iDepartamento = 0;
  };
  std::optional<TUsuarioAnterior> usuarioAnteriorPv;

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  bool bPvMostrado = false;
};
