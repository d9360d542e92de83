/*
 * Relays three dataset signals to one callback and keeps a mark that says whether the control
 * holds a change not yet written.
 */
#include "ui/DataLink.h"

TFieldDataLink::TFieldDataLink(QObject* pOwner) : QObject(pOwner) {}

void TFieldDataLink::SetDataSet(TClientDataSet* pDataSet)
{
  if (pPvDataSet == pDataSet)
    return;
  // Without this the control would still be refreshed by the dataset it left.
  if (pPvDataSet)
    disconnect(pPvDataSet, nullptr, this, nullptr);
  pPvDataSet = pDataSet;
  if (pDataSet) {
    connect(pDataSet, &TClientDataSet::DadosAlterados, this, &TFieldDataLink::Avisa);
    connect(pDataSet, &TClientDataSet::RegistroAtualAlterado, this, &TFieldDataLink::Avisa);
    connect(pDataSet, &TClientDataSet::EstadoAlterado, this, &TFieldDataLink::Avisa);
  }
  Avisa();
}

void TFieldDataLink::SetFieldName(const QString& s)
{
  sPvCampo = s;
  Avisa();
}

TField* TFieldDataLink::Field() const
{
  if (!Active() || sPvCampo.isEmpty())
    return nullptr;
  return pPvDataSet->FindField(sPvCampo);
}

bool TFieldDataLink::Editing() const
{
  return pPvDataSet && (pPvDataSet->State() == dsEdit || pPvDataSet->State() == dsInsert);
}

bool TFieldDataLink::Edit()
{
  if (Active() && pPvDataSet->State() == dsBrowse)
    pPvDataSet->Edit();
  return Editing();
}

void TFieldDataLink::Reset()
{
  bPvModificado = false;
  Avisa();
}

void TFieldDataLink::UpdateRecord()
{
  // The mark is cleared only after the callback returns, so when OnUpdateData throws the change is
  // still held and a later call tries again.
  if (!bPvModificado)
    return;
  if (OnUpdateData)
    OnUpdateData();
  bPvModificado = false;
}

void TFieldDataLink::Avisa()
{
  if (OnDataChange)
    OnDataChange();
}
