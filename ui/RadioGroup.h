#pragma once
// TRadioGroup: a titled group of mutually exclusive options, one radio button per item, laid
// out in a number of columns. Its value is the index of the checked item (ItemIndex, -1 when
// none), which is what the scheduled runs store for it. Setting an index out of range takes
// the nearest valid one (below -1: -1; past the last item: the last item), as the suite's radio
// groups do. Each item's button may carry an object name of its own.

#include <QGroupBox>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TRadioGroup : public QGroupBox
{
  Q_OBJECT
public:
  explicit TRadioGroup(const QString& sTitulo, int iColunas = 1, QWidget* pPai = nullptr);

  // Adds an item at the end; its button gets the object name sNome when one is given.
  QRadioButton* AdicionaItem(const QString& sTexto, const QString& sNome = QString());
  int Count() const;
  QRadioButton* Botao(int iItem) const;

  int ItemIndex() const;
  void SetItemIndex(int iItem);

signals:
  // The checked item changed (by the user or by SetItemIndex).
  void ItemIndexChanged(int iItem);

private:
  QButtonGroup* grupoPv;
  QGridLayout* layoutPv;
  int iPvColunas;
};
