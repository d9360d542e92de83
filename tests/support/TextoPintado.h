#pragma once
// The texts a control writes when it paints (its style's drawItemText: a box's chosen entry, a
// title of a grid), read through a proxy of its style set on it for one painting. For a control
// without a style of its own.

#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

inline QStringList TextosPintados(QWidget* pControle)
{
  class TEstiloQueLe : public QProxyStyle
  {
  public:
    using QProxyStyle::QProxyStyle;
    void drawItemText(QPainter* p, const QRect& r, int iAlinhamento, const QPalette& paleta, bool bHabilitado,
                      const QString& sTexto, QPalette::ColorRole Papel) const override
    {
      lTextos << sTexto;
      QProxyStyle::drawItemText(p, r, iAlinhamento, paleta, bHabilitado, sTexto, Papel);
    }
    mutable QStringList lTextos;
  };
  TEstiloQueLe estilo(QStyleFactory::create(pControle->style()->name()));
  pControle->setStyle(&estilo);
  pControle->grab();
  pControle->setStyle(nullptr);
  return estilo.lTextos;
}
