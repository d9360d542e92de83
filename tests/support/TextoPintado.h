#pragma once
// The texts a control writes when it paints (its style's drawItemText: a box's chosen entry, a
// title of a grid), read through a proxy of its style set on it for one painting. For a control
// without a style of its own. And the tip shown, as its user reads it.

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextDocument>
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

// The text of a label as its user reads it: laid out as the label lays it out (read as markup where
// the label takes it for markup), without the places to break that show nothing (U+200B).
inline QString TextoLido(const QLabel* pRotulo)
{
  QTextDocument Documento;
  if (pRotulo->textFormat() == Qt::RichText ||
      (pRotulo->textFormat() == Qt::AutoText && Qt::mightBeRichText(pRotulo->text())))
    Documento.setHtml(pRotulo->text());
  else
    Documento.setPlainText(pRotulo->text());
  return Documento.toPlainText().remove(QChar(0x200B));
}

// The tip shown now, its text in sLida as its user reads it (TextoLido). Null when no tip shows.
inline QLabel* DicaMostrada(QString& sLida)
{
  for (QWidget* pJanela : QApplication::topLevelWidgets())
    if (auto* pDica = qobject_cast<QLabel*>(pJanela);
        pDica && pDica->objectName() == QLatin1String("qtooltip_label") && pDica->isVisible()) {
      sLida = TextoLido(pDica);
      return pDica;
    }
  return nullptr;
}
