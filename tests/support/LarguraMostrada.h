#pragma once
// How much of a control its laid-out window shows, in pixels wide: the part of a rectangle of the
// control that every widget holding it, up to the window, leaves in view.

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

// The part of r (in pControle's coordinates) in view.
inline int LarguraMostrada(const QWidget* pControle, QRect r)
{
  for (const QWidget* w = pControle; !w->isWindow() && w->parentWidget(); w = w->parentWidget())
    r = r.translated(w->pos()).intersected(w->parentWidget()->rect());
  return r.width();
}

// The text area of a closed box (where the style writes the chosen entry) in view.
inline int LarguraMostradaDoTexto(const QComboBox* pCaixa)
{
  QStyleOptionComboBox opcao;
  opcao.initFrom(pCaixa);
  const QRect texto =
      pCaixa->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, pCaixa);
  return LarguraMostrada(pCaixa, texto.adjusted(1, 0, -1, 0));
}
