#pragma once
// Asks for the folder of the server configuration when orvane.ini is missing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLocalServidor : public QDialog
{
public:
  explicit TfrmLocalServidor(QWidget* pParent = nullptr);

  QLabel* Label1;
  QLineEdit* edtLocalServidor;
  QPushButton* btnOk;
  QPushButton* btnCancelar;

  void edtLocalServidorChange();
  void btnOkClick();
};
