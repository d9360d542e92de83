/*
 * Keeps a check box and a dataset field in step: field changes reach the box through the data
 * link, and clicks write the field through nextCheckState.
 */
#include "ui/DBCheckBox.h"

TDBCheckBox::TDBCheckBox(QWidget* pPai) : QCheckBox(pPai)
{
  setTristate(true);
  FDataLink = new TFieldDataLink(this);
  FDataLink->OnDataChange = [this] { MostraCampo(); };
}

void TDBCheckBox::MostraCampo()
{
  TField* f = FDataLink->Field();
  const QString sValor = f && !f->IsNull() ? f->AsString() : QString();
  if (f && !f->IsNull() && sValor == ValueChecked)
    setCheckState(Qt::Checked);
  else if (f && !f->IsNull() && sValor == ValueUnchecked)
    setCheckState(Qt::Unchecked);
  else
    setCheckState(Qt::PartiallyChecked);
}

void TDBCheckBox::nextCheckState()
{
  TField* f = FDataLink->Field();
  // Without a field, or when Edit is refused, the click leaves the mark as it was.
  if (!f || !FDataLink->Edit())
    return;
  const bool bMarca = checkState() != Qt::Checked;
  f->SetAsString(bMarca ? ValueChecked : ValueUnchecked);
  setCheckState(bMarca ? Qt::Checked : Qt::Unchecked);
}
