#pragma once
// TCheckListBox: a list of texts, each with a tick box (the user lists of the publishing
// windows: one login an item).

#include <QListWidget>

class TCheckListBox : public QListWidget
{
  Q_OBJECT
public:
  explicit TCheckListBox(QWidget* pPai = nullptr) : QListWidget(pPai) {}

  int Count() const { return count(); }
  // Adds an unticked item; answers its position.
  int AddItem(const QString& sTexto, bool bMarcado = false);
  QString Item(int iIndice) const;
  bool Checked(int iIndice) const;
  void SetChecked(int iIndice, bool bMarcado);
};
