#pragma once
// TDataSource: the link between a dataset and the controls or routines that show it; a named
// component of its module, so it is found by name like the datasets.

#include "db/ClientDataSet.h"

#include <QPointer>

class TDataSource : public QObject
{
  Q_OBJECT
public:
  explicit TDataSource(QObject* pOwner = nullptr, TClientDataSet* pDataSet = nullptr)
      : QObject(pOwner), pPvDataSet(pDataSet)
  {}
  QString Name() const { return objectName(); }
  void SetName(const QString& s) { setObjectName(s); }
  TClientDataSet* DataSet() const { return pPvDataSet; }
  void SetDataSet(TClientDataSet* pDataSet) { pPvDataSet = pDataSet; }

private:
  QPointer<TClientDataSet> pPvDataSet;
};
