#pragma once
// TBuscaDirExp: the small window in which the user names the text file a grid export writes:
// a path edit, a button that opens the save-file dialog, OK and Cancelar. The caller reads
// edtArquivo after OK; the window does not check the name. Texts in Portuguese, or Spanish
// with iPbIdioma 2.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TBuscaDirExp : public QDialog
{
  Q_OBJECT
public:
  explicit TBuscaDirExp(QWidget* pPai = nullptr);

  bool bPbForcarCSV = false; // offer CSV files
  int iPbIdioma = 1;         // 2 = Spanish

  QWidget* Panel1;
  QGroupBox* gpbArquivo;
  QLineEdit* edtArquivo;
  QToolButton* btnExplora;
  QWidget* pnlBotoesDir;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

  virtual void btnExploraClick();

protected:
  void showEvent(QShowEvent* pEvento) override;
};
