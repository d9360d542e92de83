#pragma once
// The reconcile-error window: the rejected change field by field and the OK / Cancelar answer.

#include "db/ReconcileError.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

class TReconcileErrorForm : public QDialog
{
  Q_OBJECT
public:
  explicit TReconcileErrorForm(TDadosReconciliacao& Dados, QWidget* pPai = nullptr);

  // Fills the grid from the data and the check boxes (the form's OnShow and OnClick handler).
  void DisplayFieldValues();

protected:
  void showEvent(QShowEvent* e) override;

private:
  TDadosReconciliacao& dadosPv;
  QLabel* UpdateType;
  QPlainTextEdit* ErrorMsg;
  QTableWidget* UpdateData;
  QCheckBox* ConflictsOnly;
  QCheckBox* ChangedOnly;
  QGroupBox* ActionGroup;
};

// The reconcile service of the application: shows TReconcileErrorForm.
class TServicoReconciliacaoQt : public TServicoReconciliacao
{
public:
  bool Mostra(TDadosReconciliacao& Dados) override;
};
