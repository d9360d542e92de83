#include "ui/LarguraEntradas.h"

#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QScrollBar>

namespace {

void LarguraMinima(QWidget* pControle, int iLargura)
{
  if (iLargura <= pControle->minimumWidth())
    return;
  pControle->setMinimumWidth(iLargura);
  // The window, made only as wide as its controls' least widths, would take the room from the
  // others: it gets the width it prefers, each control's preferred one.
  QWidget* pJanela = pControle->window();
  if (!pJanela->isVisible() || !pJanela->layout())
    return;
  pJanela->layout()->activate();
  const int iPreferida = pJanela->sizeHint().width();
  if (pJanela->width() < iPreferida)
    pJanela->resize(iPreferida, pJanela->height());
}

} // namespace

void MostraEntradasInteiras(QComboBox* pCaixa)
{
  // Its size hint follows its entries (its own least width stays the one it had with none).
  pCaixa->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  LarguraMinima(pCaixa, pCaixa->sizeHint().width());
}

void MostraEntradasInteiras(QListWidget* pLista)
{
  LarguraMinima(pLista, pLista->sizeHintForColumn(0) + 2 * pLista->frameWidth() +
                            pLista->verticalScrollBar()->sizeHint().width());
}
