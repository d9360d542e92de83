#pragma once
// TfrmMsgErro: the error notice "Aviso de Erro". GravaLogErro writes the error's GER_LOG_ERRO
// row through the general module's cdsLogErro and fills the form; a row that cannot be written
// does not keep the notice from being shown.

#include <QDateTime>
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TdmGeral;

class TfrmMsgErro : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmMsgErro(TdmGeral& dm, QWidget* pParent = nullptr);

  // True when the row was written.
  bool GravaLogErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                    int PUsuario, int PEmpresa, int PRevenda, const QDateTime& PDataHora);

  QLabel* IconImage;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* labFormulario;
  QLabel* labDataErro;
  QPlainTextEdit* memoLog;
  QLabel* Panel1;
  QPushButton* btnOk;

private:
  TdmGeral& dmPv;
};

// The notice while it is shown (nullptr otherwise).
extern TfrmMsgErro* frmMsgErro;
