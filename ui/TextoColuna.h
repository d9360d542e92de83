#pragma once
// A grid column shown as another text (a check mark for "S", a name for a code, a number with its
// punctuation): the delegate changes what is drawn, never the value the rows hold.

#include <QStyledItemDelegate>

#include <functional>

class TTextoColuna : public QStyledItemDelegate
{
public:
  TTextoColuna(std::function<QString(const QVariant&)> fTexto, Qt::Alignment Alinhamento, QObject* pPai)
      : QStyledItemDelegate(pPai), fPvTexto(std::move(fTexto)), alinhamentoPv(Alinhamento)
  {
  }
  QString displayText(const QVariant& vValor, const QLocale&) const override { return fPvTexto(vValor); }

protected:
  void initStyleOption(QStyleOptionViewItem* pOpcao, const QModelIndex& indice) const override
  {
    QStyledItemDelegate::initStyleOption(pOpcao, indice);
    pOpcao->displayAlignment = alinhamentoPv | Qt::AlignVCenter;
  }

private:
  std::function<QString(const QVariant&)> fPvTexto;
  Qt::Alignment alinhamentoPv;
};
