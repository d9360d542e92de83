/*
 * Wraps QListWidget items as texts with ticks addressed by position; a position outside the list
 * reads as empty or unticked, and setting it does nothing.
 */
#include "ui/CheckListBox.h"

int TCheckListBox::AddItem(const QString& sTexto, bool bMarcado)
{
  auto* pItem = new QListWidgetItem(sTexto, this);
  pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
  // Set even when unticked: an item without a check state shows no box.
  pItem->setCheckState(bMarcado ? Qt::Checked : Qt::Unchecked);
  return count() - 1;
}

QString TCheckListBox::Item(int iIndice) const
{
  const QListWidgetItem* pItem = item(iIndice);
  return pItem ? pItem->text() : QString();
}

bool TCheckListBox::Checked(int iIndice) const
{
  const QListWidgetItem* pItem = item(iIndice);
  return pItem && pItem->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int iIndice, bool bMarcado)
{
  if (QListWidgetItem* pItem = item(iIndice))
    pItem->setCheckState(bMarcado ? Qt::Checked : Qt::Unchecked);
}
