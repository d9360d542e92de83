/*
 * Paints and selects rows of text that stay with their owner and are fetched through two
 * callbacks. The owner calls DefineLinhas first and then reports its changes with LinhaAdicionada
 * or Esvaziada, since nothing here notices them by itself. A click, a drag or a key that moves the
 * current row ends in VaiPara, which sets anchor and current row, scrolls and repaints. The scroll
 * bars hold the position of the view: the vertical value is the first painted row, and
 * AtualizaBarras fits their ranges to the row count, the widest line and the viewport.
 */
#include "ui/MemoLinhas.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// Room left of the text, as a text edit leaves it.
constexpr int iMargem = 4;

} // namespace

TMemoLinhas::TMemoLinhas(QWidget* pPai) : QAbstractScrollArea(pPai)
{
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setCursor(Qt::IBeamCursor);
  auto* copiar = new QAction(QStringLiteral("&Copiar"), this);
  copiar->setShortcut(QKeySequence::Copy);
  // Keeps the shortcut to the memo that has the focus; with a window-wide one, two memos in the
  // same window would make Ctrl+C ambiguous.
  copiar->setShortcutContext(Qt::WidgetShortcut);
  connect(copiar, &QAction::triggered, this, [this] { Copia(); });
  auto* tudo = new QAction(QStringLiteral("Selecionar &tudo"), this);
  tudo->setShortcut(QKeySequence::SelectAll);
  tudo->setShortcutContext(Qt::WidgetShortcut);
  connect(tudo, &QAction::triggered, this, [this] { SelecionaTudo(); });
  addActions({copiar, tudo});
  setContextMenuPolicy(Qt::ActionsContextMenu);
  AtualizaBarras();
}

void TMemoLinhas::DefineLinhas(std::function<qsizetype()> fQuantidade, std::function<QString(qsizetype)> fLinha)
{
  fPvQuantidade = std::move(fQuantidade);
  fPvLinha = std::move(fLinha);
  // Drops the width and selection of the former lines before the new ones are measured, each read
  // once.
  Esvaziada();
  for (qsizetype i = 0; i < Quantidade(); ++i)
    iPvLargura = std::max(iPvLargura, fontMetrics().horizontalAdvance(fPvLinha(i)));
  AtualizaBarras();
}

void TMemoLinhas::LinhaAdicionada(const QString& sLinha)
{
  // Only the new line is measured, so the width can only grow here. The owner must have added the
  // line before the call: AtualizaBarras asks for the count, and with the old one the view would
  // stop a row short.
  iPvLargura = std::max(iPvLargura, fontMetrics().horizontalAdvance(sLinha));
  AtualizaBarras();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

void TMemoLinhas::Esvaziada()
{
  iPvLargura = 0;
  // A current row of -1 means no selection, whatever the anchor holds; both are reset so that the
  // next move starts a new one.
  iPvAncora = iPvAtual = -1;
  AtualizaBarras();
  viewport()->update();
}

QString TMemoLinhas::toPlainText() const
{
  QStringList l;
  for (qsizetype i = 0; i < Quantidade(); ++i)
    l.append(fPvLinha(i));
  return l.join(u'\n');
}

QString TMemoLinhas::TextoSelecionado() const
{
  if (iPvAtual < 0)
    return QString();
  QStringList l;
  // The anchor may lie on either side of the current row: anchor 5 and current 2 give rows 2 to 5.
  // The end is held to the last line the owner still has.
  const qsizetype iUltima = std::min(std::max(iPvAncora, iPvAtual), Quantidade() - 1);
  for (qsizetype i = std::min(iPvAncora, iPvAtual); i <= iUltima; ++i)
    l.append(fPvLinha(i));
  return l.join(u'\n');
}

void TMemoLinhas::SelecionaTudo()
{
  if (Quantidade() == 0)
    return;
  iPvAncora = 0;
  iPvAtual = Quantidade() - 1;
  MostraLinha(iPvAtual);
  viewport()->update();
}

void TMemoLinhas::Copia() const
{
  const QString s = TextoSelecionado();
  // With nothing selected the clipboard keeps what it had.
  if (!s.isEmpty())
    QApplication::clipboard()->setText(s);
}

// At least 1, because other methods divide by it.
int TMemoLinhas::AlturaLinha() const { return std::max(1, fontMetrics().lineSpacing()); }

// At least 1 even in a viewport lower than a row, so that Page Up and Page Down still move.
int TMemoLinhas::LinhasVisiveis() const { return std::max(1, viewport()->height() / AlturaLinha()); }

void TMemoLinhas::AtualizaBarras()
{
  const int iVisiveis = LinhasVisiveis();
  QScrollBar* vertical = verticalScrollBar();
  // 100 rows with 20 visible give a range of 0 to 80, so the last position shows a full page. The
  // clamp works on qsizetype, before the value is narrowed to int.
  vertical->setRange(0, int(std::clamp<qsizetype>(Quantidade() - iVisiveis, 0, INT_MAX)));
  vertical->setPageStep(iVisiveis);
  vertical->setSingleStep(1);
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, std::max(0, iPvLargura + 2 * iMargem - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
}

qsizetype TMemoLinhas::LinhaEm(int y) const
{
  // Integer division would turn y = -5 into 0, so a point above the viewport is counted as one row
  // up. A drag past either edge thus gives a row out of view, and VaiPara scrolls to it.
  const qsizetype i = verticalScrollBar()->value() + (y < 0 ? -1 : y / AlturaLinha());
  return std::clamp<qsizetype>(i, 0, std::max<qsizetype>(Quantidade() - 1, 0));
}

void TMemoLinhas::MostraLinha(qsizetype iLinha)
{
  QScrollBar* vertical = verticalScrollBar();
  // Scrolls no further than needed: with 20 rows visible from row 0, row 25 moves the top to 25 -
  // 20 + 1 = 6.
  if (iLinha < vertical->value())
    vertical->setValue(int(iLinha));
  else if (iLinha >= vertical->value() + LinhasVisiveis())
    vertical->setValue(int(iLinha - LinhasVisiveis() + 1));
}

void TMemoLinhas::VaiPara(qsizetype iLinha, bool bEstende)
{
  if (Quantidade() == 0)
    return;
  iLinha = std::clamp<qsizetype>(iLinha, 0, Quantidade() - 1);
  // A plain move restarts the selection at this row; an extending one does so only when there is
  // no anchor yet.
  if (!bEstende || iPvAncora < 0)
    iPvAncora = iLinha;
  iPvAtual = iLinha;
  MostraLinha(iLinha);
  viewport()->update();
}

void TMemoLinhas::paintEvent(QPaintEvent*)
{
  QPainter p(viewport());
  const int iAltura = AlturaLinha();
  const int iAscendente = fontMetrics().ascent();
  const int x = iMargem - horizontalScrollBar()->value();
  const qsizetype iPrimeira = verticalScrollBar()->value();
  // One row more than fits whole, so that a row cut by the lower edge is painted too.
  const qsizetype iUltima = std::min(Quantidade(), iPrimeira + LinhasVisiveis() + 1);
  const qsizetype iSelInicio = iPvAtual < 0 ? -1 : std::min(iPvAncora, iPvAtual);
  const qsizetype iSelFim = std::max(iPvAncora, iPvAtual);
  const QPalette& paleta = palette();
  for (qsizetype i = iPrimeira; i < iUltima; ++i) {
    const int y = int(i - iPrimeira) * iAltura;
    const bool bSelecionada = i >= iSelInicio && i <= iSelFim && iSelInicio >= 0;
    if (bSelecionada)
      p.fillRect(QRect(0, y, viewport()->width(), iAltura), paleta.brush(QPalette::Highlight));
    p.setPen(paleta.color(bSelecionada ? QPalette::HighlightedText : QPalette::Text));
    // A line break inside a line is shown as a blank: the row stays one row.
    QString sLinha = fPvLinha(i);
    sLinha.replace(u'\n', u' ').replace(u'\r', u' ');
    p.drawText(x, y + iAscendente, sLinha);
  }
}

void TMemoLinhas::resizeEvent(QResizeEvent* pEvento)
{
  QAbstractScrollArea::resizeEvent(pEvento);
  // The height decides how many rows fit and the width how far the text can scroll, so both ranges
  // are stale after a resize.
  AtualizaBarras();
}

void TMemoLinhas::changeEvent(QEvent* pEvento)
{
  QAbstractScrollArea::changeEvent(pEvento);
  if (pEvento->type() != QEvent::FontChange)
    return;
  // The widths change with the font: measured again.
  iPvLargura = 0;
  for (qsizetype i = 0; i < Quantidade(); ++i)
    iPvLargura = std::max(iPvLargura, fontMetrics().horizontalAdvance(fPvLinha(i)));
  AtualizaBarras();
}

void TMemoLinhas::keyPressEvent(QKeyEvent* pEvento)
{
  const bool bEstende = pEvento->modifiers() & Qt::ShiftModifier;
  const bool bControle = pEvento->modifiers() & Qt::ControlModifier;
  // Keys count from the current row, or from the top visible row when there is none or it lies
  // above the view.
  const qsizetype iAtual = std::max<qsizetype>(iPvAtual, verticalScrollBar()->value());
  QScrollBar* horizontal = horizontalScrollBar();
  switch (pEvento->key()) {
  // With no current row, the first Up or Down selects the top visible row instead of stepping past
  // it.
  case Qt::Key_Up: VaiPara(iPvAtual < 0 ? iAtual : iAtual - 1, bEstende); break;
  case Qt::Key_Down: VaiPara(iPvAtual < 0 ? iAtual : iAtual + 1, bEstende); break;
  case Qt::Key_PageUp: VaiPara(iAtual - LinhasVisiveis(), bEstende); break;
  case Qt::Key_PageDown: VaiPara(iAtual + LinhasVisiveis(), bEstende); break;
  case Qt::Key_Home:
    if (bControle)
      VaiPara(0, bEstende);
    else
      horizontal->setValue(0);
    break;
  case Qt::Key_End:
    if (bControle)
      VaiPara(Quantidade() - 1, bEstende);
    else
      horizontal->setValue(horizontal->maximum());
    break;
  case Qt::Key_Left: horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
  case Qt::Key_Right: horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
  // Returns before accept(), leaving it to the base class whether the key was used.
  default: QAbstractScrollArea::keyPressEvent(pEvento); return;
  }
  pEvento->accept();
}

void TMemoLinhas::mousePressEvent(QMouseEvent* pEvento)
{
  if (pEvento->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(pEvento);
    return;
  }
  VaiPara(LinhaEm(pEvento->position().toPoint().y()), pEvento->modifiers() & Qt::ShiftModifier);
}

void TMemoLinhas::mouseMoveEvent(QMouseEvent* pEvento)
{
  // In a move event button() is empty; the buttons held down are in buttons().
  if (pEvento->buttons() & Qt::LeftButton)
    VaiPara(LinhaEm(pEvento->position().toPoint().y()), true);
}

void TMemoLinhas::mouseReleaseEvent(QMouseEvent* pEvento)
{
  // The selection was made while the button was down.
  if (pEvento->button() != Qt::LeftButton)
    QAbstractScrollArea::mouseReleaseEvent(pEvento);
}
