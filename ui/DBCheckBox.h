#pragma once
// TDBCheckBox: a check box tied to one field of a dataset. The field's text equal to
// ValueChecked shows it checked, equal to ValueUnchecked unchecked, and anything else (null
// included) undecided (grayed). A click toggles between checked and unchecked only and writes
// the matching text into the field (the dataset is put into edit state when it browses).

#include "ui/DataLink.h"

#include <QCheckBox>

class TDBCheckBox : public QCheckBox
{
  Q_OBJECT
public:
  explicit TDBCheckBox(QWidget* pPai = nullptr);

  TClientDataSet* DataSet() const { return FDataLink->DataSet(); }
  void SetDataSet(TClientDataSet* pDataSet) { FDataLink->SetDataSet(pDataSet); }
  QString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const QString& s) { FDataLink->SetFieldName(s); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink; }

  QString ValueChecked = QStringLiteral("True");
  QString ValueUnchecked = QStringLiteral("False");

protected:
  void nextCheckState() override;

private:
  void MostraCampo();

  TFieldDataLink* FDataLink;
};
