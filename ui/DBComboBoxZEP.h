#pragma once
// TDBComboBoxZEP: a combo box bound to a dataset field. Items are the texts shown, Values the
// texts stored in the field (an entry without a value stores its item's text). Choosing an
// entry writes its value to the field (the record goes into edit state); a change of record
// chooses the entry whose value the field holds. Value reads and chooses the entry by its stored
// value from code; comparisons are exact.
//
//   auto* cb = new TDBComboBoxZEP(form);
//   cb->SetItems({"Mensal", "Anual"});
//   cb->SetValues({"M", "A"});
//   cb->SetDataSet(cdsParametro);
//   cb->SetDataField("PERIODICIDADE");

#include "ui/DataLink.h"

#include <QComboBox>

#include <functional>

class TDBComboBoxZEP : public QComboBox
{
  Q_OBJECT
public:
  explicit TDBComboBoxZEP(QWidget* pPai = nullptr);

  QStringList Items() const;
  void SetItems(const QStringList& l);
  QStringList Values() const { return lPvValores; }
  void SetValues(const QStringList& l) { lPvValores = l; }

  TClientDataSet* DataSet() const { return FDataLink->DataSet(); }
  void SetDataSet(TClientDataSet* p) { FDataLink->SetDataSet(p); }
  QString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const QString& s) { FDataLink->SetFieldName(s); }

  // The stored value of the chosen entry (empty without one); written, the first entry with
  // that value is chosen, or none.
  QString Value() const;
  void SetValue(const QString& s);

  // Raised by every change of the chosen entry.
  std::function<void(TDBComboBoxZEP*)> OnChange;

private:
  QString ValorItem(int i) const;
  void Change();
  void MostraCampo();

  TFieldDataLink* FDataLink;
  QStringList lPvValores;
  bool bPvMostrando = false;
};
