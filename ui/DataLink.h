#pragma once
// TFieldDataLink: ties a data-aware control to one field of an in-memory dataset. The control
// learns when the record or the dataset changes (OnDataChange) and writes its text back when
// it is left (UpdateRecord calls OnUpdateData while the control holds a change).

#include "db/ClientDataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TFieldDataLink : public QObject
{
  Q_OBJECT
public:
  explicit TFieldDataLink(QObject* pOwner = nullptr);

  TClientDataSet* DataSet() const { return pPvDataSet; }
  void SetDataSet(TClientDataSet* pDataSet);
  QString FieldName() const { return sPvCampo; }
  void SetFieldName(const QString& s);
  // The bound field; nullptr without dataset, closed dataset or unknown name.
  TField* Field() const;

  bool Active() const { return pPvDataSet && pPvDataSet->Active(); }
  bool Editing() const;
  // Puts the dataset into edit state (browse only); True when it is editing or inserting.
  bool Edit();
  bool Modified() const { return bPvModificado; }
  void Modifica() { bPvModificado = true; }
  void Reset();
  // Writes the control's value when it holds a change.
  void UpdateRecord();

  std::function<void()> OnDataChange;
  std::function<void()> OnUpdateData;

private:
  void Avisa();

  QPointer<TClientDataSet> pPvDataSet;
  QString sPvCampo;
  bool bPvModificado = false;
};
