#pragma once
// A grid column shown as another text (a check mark for "S", a name for a code, a number with its
// punctuation): the delegate changes what is drawn, never the value the rows hold. The text comes
// from the cell's value, or from its whole row when another field of the row decides it.

#include <QStyledItemDelegate>

#include <functional>

class TTextoColuna : public QStyledItemDelegate
{
public:
  TTextoColuna(std::function<QString(const QVariant&)> fTexto, Qt::Alignment Alinhamento, QObject* pPai)
      : QStyledItemDelegate(pPai), fPvTexto(std::move(fTexto)), alinhamentoPv(Alinhamento)
  {
  }
  // The text of a cell made from its row (the model index of the cell).
  static TTextoColuna* DaLinha(std::function<QString(const QModelIndex&)> fTexto, Qt::Alignment Alinhamento,
                               QObject* pPai)
  {
    auto* p = new TTextoColuna([](const QVariant& v) { return v.toString(); }, Alinhamento, pPai);
    p->fPvTextoLinha = std::move(fTexto);
    return p;
  }
  QString displayText(const QVariant& vValor, const QLocale&) const override { return fPvTexto(vValor); }

protected:
  void initStyleOption(QStyleOptionViewItem* pOpcao, const QModelIndex& indice) const override
  {
    QStyledItemDelegate::initStyleOption(pOpcao, indice);
    pOpcao->displayAlignment = alinhamentoPv | Qt::AlignVCenter;
    if (fPvTextoLinha) {
      pOpcao->features |= QStyleOptionViewItem::HasDisplay;
      pOpcao->text = fPvTextoLinha(indice);
    }
  }

private:
  std::function<QString(const QVariant&)> fPvTexto;
  std::function<QString(const QModelIndex&)> fPvTextoLinha;
  Qt::Alignment alinhamentoPv;
};
