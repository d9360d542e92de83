#include "app/widgets/LarguraEntradas.h"

#include <QHelpEvent>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The least width a control had before it widened for its entries.
const char* const sLarguraAntes = "larguraAntesDasEntradas";
// A label of its window's text that RolaTextoNaTela keeps within the screen's height.
const char* const sTextoNaTela = "textoNaAlturaDaTela";

// The frame the window system gives the window, asked of it afresh: a window manager may frame a
// window only once it is on screen. None before the window is created.
QMargins MolduraDaJanela(const QWidget* pJanela)
{
  const QWindow* pNativa = pJanela->windowHandle();
  return pNativa ? pNativa->frameMargins() : QMargins();
}

// Where the window itself may lie: the available area of its screen less the window's frame.
QRect AreaDaJanela(const QWidget* pJanela)
{
  const QScreen* pTela = pJanela->screen();
  if (!pTela)
    return pJanela->geometry();
  return pTela->availableGeometry().marginsRemoved(MolduraDaJanela(pJanela));
}

// Fits a window, and the controls of it that widen for their entries, to its screen again when it
// shows with another frame than the one it was fitted with: a window manager that frames a window
// once it is shown puts the frame around it, past the screen's edge where the window reached it.
// The user's own moves keep the frame, and the window where he put it.
class TVigiaMoldura : public QObject
{
public:
  explicit TVigiaMoldura(QWidget* pJanela) : QObject(pJanela), pPvJanela(pJanela)
  {
    setObjectName(QString::fromLatin1(sNome));
    pJanela->windowHandle()->installEventFilter(this);
  }

  static constexpr const char* sNome = "vigiaMoldura";
  // The frame of the window's last fit.
  QMargins Moldura;

protected:
  bool eventFilter(QObject*, QEvent* pEvento) override
  {
    if (pEvento->type() == QEvent::Expose && MolduraDaJanela(pPvJanela) != Moldura) {
      for (TCaixaEntradas* pCaixa : pPvJanela->findChildren<TCaixaEntradas*>())
        pCaixa->AjustaLargura();
      for (QListWidget* pLista : pPvJanela->findChildren<QListWidget*>())
        if (pLista->property(sLarguraAntes).isValid())
          MostraEntradasInteiras(pLista);
      for (QLabel* pRotulo : pPvJanela->findChildren<QLabel*>())
        if (pRotulo->property(sTextoNaTela).toBool())
          RolaTextoNaTela(pRotulo);
      CabeNaTela(pPvJanela);
    }
    return false;
  }

private:
  QWidget* pPvJanela;
};

// The layouts of a window forget the sizes they keep, so that its preferred size is read afresh.
void EsqueceTamanhos(QLayoutItem* pItem)
{
  pItem->invalidate();
  if (QLayout* pLayout = pItem->layout())
    for (int i = 0; QLayoutItem* pFilho = pLayout->itemAt(i); ++i)
      EsqueceTamanhos(pFilho);
}

int LarguraPreferidaDaJanela(QWidget* pJanela)
{
  if (pJanela->layout())
    EsqueceTamanhos(pJanela->layout());
  return pJanela->sizeHint().width();
}

// The window on screen at the width its controls prefer (iPreferida), where the user would have it.
// A left edge or a width other than the ones this gave it last, as the window had them before its
// controls changed (antes: their least widths widen it at once), are the user's (or those of the
// program that opened it), kept as the user's place. The window is never narrower than the user's
// width, so that a width the user dragged is where it narrows back to; and it stands where widening
// from the user's place to its width puts it: its left edge the user's, moved left only as far as
// the screen's edge needs. Narrowing thus brings it back where it stood before it widened, its
// buttons (at its right) under where they were, whatever entries came between.
void LugarNaTela(QWidget* pJanela, const QRect& antes, int iPreferida)
{
  static const char* const sLugarDado = "lugarDadoPelasEntradas";
  static const char* const sLugarDoUsuario = "lugarDoUsuario";
  // The least size the layout keeps for the window follows its controls' before it narrows.
  if (pJanela->layout())
    pJanela->layout()->activate();
  const QRect dado = pJanela->property(sLugarDado).toRect();
  if (!pJanela->property(sLugarDoUsuario).isValid() || dado.left() != antes.left() || dado.width() != antes.width())
    pJanela->setProperty(sLugarDoUsuario, antes);
  const QRect usuario = pJanela->property(sLugarDoUsuario).toRect();
  QRect r = pJanela->geometry();
  r.setWidth(std::max(usuario.width(), iPreferida));
  r.moveLeft(usuario.left());
  if (r != pJanela->geometry())
    pJanela->setGeometry(r);
  CabeNaTela(pJanela);
  pJanela->setProperty(sLugarDado, pJanela->geometry());
}

// Gives the control the least width iDesejada, less what would take its window's preferred width
// past the room its screen leaves, and never less than the least width it had before; the window on
// screen takes its preferred width within that room, never less than the width the user gave it,
// and stands where widening from the user's place would put it (see LugarNaTela). The least width
// given.
int LarguraNaTela(QWidget* pControle, int iDesejada)
{
  if (!pControle->property(sLarguraAntes).isValid())
    pControle->setProperty(sLarguraAntes, pControle->minimumWidth());
  const int iAntes = pControle->property(sLarguraAntes).toInt();
  QWidget* pJanela = pControle->window();
  const QRect antes = pJanela->geometry();
  const int iLivre = AreaDaJanela(pJanela).width();
  int iLargura = std::max(iAntes, iDesejada);
  pControle->setMinimumWidth(iLargura);
  // The window grows with the control until another control of its column is the wider one: a few
  // steps find the width that fits.
  for (int i = 0; i < 3 && pJanela != pControle && iLargura > iAntes; ++i) {
    const int iExcesso = LarguraPreferidaDaJanela(pJanela) - iLivre;
    if (iExcesso <= 0)
      break;
    iLargura = std::max(iAntes, iLargura - iExcesso);
    pControle->setMinimumWidth(iLargura);
  }
  if (pJanela->isVisible() && pJanela != pControle)
    LugarNaTela(pJanela, antes, std::min(LarguraPreferidaDaJanela(pJanela), iLivre));
  return iLargura;
}

} // namespace

void CabeNaTela(QWidget* pJanela)
{
  if (pJanela->windowHandle()) {
    auto* pVigia = static_cast<TVigiaMoldura*>(
        pJanela->findChild<QObject*>(QString::fromLatin1(TVigiaMoldura::sNome), Qt::FindDirectChildrenOnly));
    if (!pVigia)
      pVigia = new TVigiaMoldura(pJanela);
    pVigia->Moldura = MolduraDaJanela(pJanela);
  }
  CabeEm(pJanela, AreaDaJanela(pJanela), pJanela->minimumSize());
}

bool RolaTextoNaTela(QLabel* pRotulo)
{
  // Looked at again when the window's frame changes.
  pRotulo->setProperty(sTextoNaTela, true);
  QWidget* pJanela = pRotulo->window();
  // The window's frame (a window manager's title and borders) within the area, not only the window.
  const int iExcesso = pJanela->height() - AreaDaJanela(pJanela).height();
  QLayout* pLayout = pJanela->layout();
  if (iExcesso <= 0 || !pLayout)
    return false;
  auto* pRolagem = qobject_cast<QScrollArea*>(pRotulo->parentWidget()->parentWidget());
  const QSize tamanho = pRolagem ? pRolagem->size() : pRotulo->size();
  if (!pRolagem) {
    pRolagem = new QScrollArea(pJanela);
    pRolagem->setFrameShape(QFrame::NoFrame);
    pRolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pRolagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pRolagem->setWidgetResizable(true);
    QLayoutItem* pItem = pLayout->replaceWidget(pRotulo, pRolagem);
    if (!pItem) {
      delete pRolagem;
      return false;
    }
    delete pItem;
    // As wide as the area leaves it (a dialog may keep its label at least as wide as its text would
    // have it), as tall as its text is at that width.
    QSizePolicy Politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Politica.setHeightForWidth(true);
    pRotulo->setSizePolicy(Politica);
    pRolagem->setWidget(pRotulo);
  }
  // At least a line of the text in view.
  const int iAltura = std::max(tamanho.height() - iExcesso, pRotulo->fontMetrics().lineSpacing());
  pRolagem->setFixedSize(tamanho.width(), iAltura);
  pRolagem->show();
  // The window's layout keeps it at least as tall as it was: as much shorter as the text's area.
  const int iJanela = pJanela->height() - (tamanho.height() - iAltura);
  pJanela->setMinimumHeight(std::min(pJanela->minimumHeight(), iJanela));
  pJanela->setMaximumHeight(iJanela);
  pLayout->activate();
  pJanela->resize(pJanela->width(), iJanela);
  return true;
}

QString TextoQuebravel(const QString& sTexto, const QFontMetrics& fm, const QWidget* pNaTela)
{
  const int iLargura = pNaTela->screen()->availableGeometry().width() / 4;
  QString sQuebravel;
  QTextBoundaryFinder Linha(QTextBoundaryFinder::Line, sTexto);
  qsizetype iInicio = 0;
  for (qsizetype iFim = Linha.toNextBoundary(); iFim > 0; iInicio = iFim, iFim = Linha.toNextBoundary()) {
    const QString sTrecho = sTexto.mid(iInicio, iFim - iInicio);
    if (fm.horizontalAdvance(sTrecho) <= iLargura) {
      sQuebravel += sTrecho;
      continue;
    }
    QTextBoundaryFinder Letra(QTextBoundaryFinder::Grapheme, sTrecho);
    qsizetype iLetra = 0;
    for (qsizetype iProxima = Letra.toNextBoundary(); iProxima > 0;
         iLetra = iProxima, iProxima = Letra.toNextBoundary()) {
      // A blank is a place to break of its own: none before it, so that no line begins with it.
      if (iLetra > 0 && !sTrecho.at(iLetra).isSpace())
        sQuebravel += cQuebra;
      sQuebravel += sTrecho.mid(iLetra, iProxima - iLetra);
    }
  }
  return sQuebravel;
}

void CabeEm(QWidget* pJanela, const QRect& area, const QSize& minimo)
{
  QRect r = pJanela->geometry();
  r.setSize(r.size().boundedTo(area.size()).expandedTo(minimo));
  r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
  r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
  if (r != pJanela->geometry())
    pJanela->setGeometry(r);
}

// ---------------------------------------------------------------- box

TCaixaEntradas::TCaixaEntradas(QWidget* pPai) : QComboBox(pPai)
{
  // Its width follows the entry chosen, not the widest of its list.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(this, &QComboBox::currentIndexChanged, this, &TCaixaEntradas::AjustaLargura);
}

QRect TCaixaEntradas::AreaDoTexto() const
{
  QStyleOptionComboBox opcao;
  initStyleOption(&opcao);
  // The style writes the entry one pixel inside each side of its field.
  return style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, this).adjusted(1, 0, -1, 0);
}

QString TCaixaEntradas::TextoMostrado() const
{
  return fontMetrics().elidedText(currentText(), Qt::ElideRight, AreaDoTexto().width());
}

void TCaixaEntradas::AjustaLargura()
{
  // The box's frame and arrow take the same room at any width; the text, its width to the next
  // whole pixel (the elision compares the exact width).
  const int iMargens = width() - AreaDoTexto().width();
  LarguraNaTela(this, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(currentText()))) + iMargens);
  AtualizaDicas();
}

void TCaixaEntradas::AtualizaDicas()
{
  const int iArea = AreaDoTexto().width();
  const QFontMetrics fm = fontMetrics();
  for (int i = 0; i < count(); ++i) {
    const QString s = itemText(i);
    const QVariant vDica = fm.elidedText(s, Qt::ElideRight, iArea) != s ? QVariant(s) : QVariant();
    if (itemData(i, Qt::ToolTipRole) != vDica)
      setItemData(i, vDica, Qt::ToolTipRole);
  }
  setToolTip(TextoMostrado() != currentText() ? currentText() : QString());
}

void TCaixaEntradas::resizeEvent(QResizeEvent* pEvento)
{
  QComboBox::resizeEvent(pEvento);
  AtualizaDicas();
}

void TCaixaEntradas::showPopup()
{
  // Entries added since the box last measured them.
  AtualizaDicas();
  QComboBox::showPopup();
}

void TCaixaEntradas::paintEvent(QPaintEvent*)
{
  // As the box paints itself, with the entry elided to its field.
  QStylePainter p(this);
  p.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opcao;
  initStyleOption(&opcao);
  p.drawComplexControl(QStyle::CC_ComboBox, opcao);
  opcao.currentText = TextoMostrado();
  p.drawControl(QStyle::CE_ComboBoxLabel, opcao);
}

// ---------------------------------------------------------------- label

TRotuloEntrada::TRotuloEntrada(QWidget* pPai) : QLabel(pPai) {}

QRect TRotuloEntrada::AreaDoTexto() const
{
  QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // Without an indent of its own, a framed label is indented by half an "x".
  const int iRecuo = indent() >= 0      ? indent()
                     : frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 - margin()
                                        : 0;
  if (iRecuo > 0) {
    const Qt::Alignment Alinhamento = QStyle::visualAlignment(layoutDirection(), alignment());
    if (Alinhamento & Qt::AlignLeft)
      r.setLeft(r.left() + iRecuo);
    if (Alinhamento & Qt::AlignRight)
      r.setRight(r.right() - iRecuo);
  }
  return r;
}

void TRotuloEntrada::DefineElisao(Qt::TextElideMode Modo)
{
  ePvElisao = Modo;
  update();
}

QString TRotuloEntrada::TextoMostrado() const
{
  return fontMetrics().elidedText(text(), ePvElisao, AreaDoTexto().width());
}

QSize TRotuloEntrada::minimumSizeHint() const
{
  // Room for the ellipsis alone.
  const QSize minimo = QLabel::minimumSizeHint();
  return QSize(
      std::min(minimo.width(), width() - AreaDoTexto().width() + fontMetrics().horizontalAdvance(QChar(0x2026))),
      minimo.height());
}

bool TRotuloEntrada::event(QEvent* pEvento)
{
  if (pEvento->type() == QEvent::ToolTip && TextoMostrado() != text()) {
    const QString sDica = toolTip().isEmpty() ? text() : text() + u'\n' + toolTip();
    // A tip wraps its text only when it reads it as markup: the text as a paragraph of it, escaped.
    QToolTip::showText(static_cast<QHelpEvent*>(pEvento)->globalPos(),
                       Qt::convertFromPlainText(TextoQuebravel(sDica, QFontMetrics(QToolTip::font()), this)), this);
    return true;
  }
  return QLabel::event(pEvento);
}

void TRotuloEntrada::paintEvent(QPaintEvent*)
{
  // As the label paints plain text, elided to its width.
  QPainter p(this);
  drawFrame(&p);
  style()->drawItemText(&p, AreaDoTexto(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), TextoMostrado(), foregroundRole());
}

// ---------------------------------------------------------------- list

void MostraEntradasInteiras(QListWidget* pLista)
{
  const int iMargens = 2 * pLista->frameWidth() + pLista->verticalScrollBar()->sizeHint().width();
  const int iVisivel = LarguraNaTela(pLista, pLista->sizeHintForColumn(0) + iMargens) - iMargens;
  for (int i = 0; i < pLista->count(); ++i) {
    QListWidgetItem* pItem = pLista->item(i);
    pItem->setToolTip(pLista->sizeHintForIndex(pLista->indexFromItem(pItem)).width() > iVisivel ? pItem->text()
                                                                                                : QString());
  }
}
