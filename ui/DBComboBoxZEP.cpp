/*
 * Links a combo box's choice with a dataset field through the stored value of each entry, as
 * ValorItem gives it. The field's changes come in by MostraCampo; the user's choice and SetValue
 * go out by Change. Both check the flag bPvMostrando, so that one direction does not set off the
 * other.
 */
#include "ui/DBComboBoxZEP.h"

TDBComboBoxZEP::TDBComboBoxZEP(QWidget* pPai) : QComboBox(pPai)
{
  setEditable(false);
  FDataLink = new TFieldDataLink(this);
  FDataLink->OnDataChange = [this] { MostraCampo(); };
  // activated is raised by the user's choice only, so the setCurrentIndex calls in this class do
  // not reach Change through it.
  connect(this, &QComboBox::activated, this, [this] { Change(); });
}

QStringList TDBComboBoxZEP::Items() const
{
  QStringList l;
  for (int i = 0; i < count(); ++i)
    l << itemText(i);
  return l;
}

void TDBComboBoxZEP::SetItems(const QStringList& l)
{
  bPvMostrando = true;
  clear();
  addItems(l);
  setCurrentIndex(-1);
  bPvMostrando = false;
  MostraCampo();
}

// With values {"M"} only, entry 1 gives its own text.
QString TDBComboBoxZEP::ValorItem(int i) const
{
  if (i >= 0 && i < lPvValores.size() && !lPvValores[i].isEmpty())
    return lPvValores[i];
  if (i >= 0 && i < count())
    return itemText(i);
  return QString();
}

QString TDBComboBoxZEP::Value() const { return currentIndex() < 0 ? QString() : ValorItem(currentIndex()); }

void TDBComboBoxZEP::SetValue(const QString& s)
{
  if (currentIndex() >= 0 && ValorItem(currentIndex()) == s)
    return;
  int iEscolhido = -1;
  for (int i = 0; i < count() && iEscolhido < 0; ++i)
    if (ValorItem(i) == s)
      iEscolhido = i;
  // With no match the index is -1, Value is empty and Change clears the field.
  setCurrentIndex(iEscolhido);
  Change();
}

void TDBComboBoxZEP::Change()
{
  if (bPvMostrando)
    return;
  // The choice goes to the bound field.
  if (TField* f = FDataLink->Field()) {
    const QString sValor = Value();
    bPvMostrando = true;
    if (FDataLink->Edit()) {
      if (sValor.isEmpty())
        f->Clear();
      else
        f->SetAsString(sValor);
    }
    bPvMostrando = false;
  }
  if (OnChange)
    OnChange(this);
}

void TDBComboBoxZEP::MostraCampo()
{
  if (bPvMostrando)
    return;
  TField* f = FDataLink->Field();
  if (!f)
    return;
  bPvMostrando = true;
  const QString sValor = f->AsString();
  int iEscolhido = -1;
  for (int i = 0; i < count() && iEscolhido < 0 && !f->IsNull(); ++i)
    if (ValorItem(i) == sValor)
      iEscolhido = i;
  setCurrentIndex(iEscolhido);
  bPvMostrando = false;
}
