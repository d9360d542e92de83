/*
 * Ties a button group and a grid together by one number: an item's insertion order is its id in
 * the group, its cell in the grid and the index reported when it is checked.
 */
#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(const QString& sTitulo, int iColunas, QWidget* pPai)
    : QGroupBox(sTitulo, pPai),
      grupoPv(new QButtonGroup(this)),
      layoutPv(new QGridLayout(this)),
      iPvColunas(std::max(iColunas, 1))
{
  // Moving the check toggles two buttons; only the one gaining it is reported.
  connect(grupoPv, &QButtonGroup::idToggled, this, [this](int iItem, bool bMarcado) {
    if (bMarcado)
      emit ItemIndexChanged(iItem);
  });
}

QRadioButton* TRadioGroup::AdicionaItem(const QString& sTexto, const QString& sNome)
{
  const int iItem = Count();
  auto* botao = new QRadioButton(sTexto, this);
  if (!sNome.isEmpty())
    botao->setObjectName(sNome);
  grupoPv->addButton(botao, iItem);
  // Filled row by row: with 3 columns, item 4 goes to row 1, column 1.
  layoutPv->addWidget(botao, iItem / iPvColunas, iItem % iPvColunas);
  return botao;
}

int TRadioGroup::Count() const { return int(grupoPv->buttons().size()); }

QRadioButton* TRadioGroup::Botao(int iItem) const { return static_cast<QRadioButton*>(grupoPv->button(iItem)); }

int TRadioGroup::ItemIndex() const { return grupoPv->checkedId(); }

void TRadioGroup::SetItemIndex(int iItem)
{
  iItem = std::clamp(iItem, -1, Count() - 1);
  if (iItem == ItemIndex())
    return;
  if (iItem >= 0) {
    Botao(iItem)->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked: release it to check none.
  QAbstractButton* marcado = grupoPv->checkedButton();
  grupoPv->setExclusive(false);
  marcado->setChecked(false);
  grupoPv->setExclusive(true);
  // The constructor's handler ignores a released button, so the change to none is signalled here.
  emit ItemIndexChanged(-1);
}
