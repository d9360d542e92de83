#pragma once
// The text a grid's cell shows: what its delegate draws, which may differ from the value the
// model holds (a CNPJ with its punctuation, a name for a code).

#include <QAbstractItemView>
#include <QStyledItemDelegate>

inline QString TextoMostrado(const QAbstractItemView* pGrade, const QModelIndex& indice)
{
  // The delegate's own preparation of the cell, reached through a class that makes it public.
  struct TAcesso : QStyledItemDelegate
  {
    using QStyledItemDelegate::initStyleOption;
  };
  const auto* pDelegado = qobject_cast<const QStyledItemDelegate*>(pGrade->itemDelegateForIndex(indice));
  if (!pDelegado)
    return indice.data().toString();
  QStyleOptionViewItem opcao;
  (pDelegado->*(&TAcesso::initStyleOption))(&opcao, indice);
  return opcao.text;
}
