/*
 * Groups the columns of a grid table into bands and paints the band captions in a strip above the
 * column headers. A band is known by its index, which stays fixed, while its Position says where
 * it is shown; the band of a column is kept in a list by column index. Changes of membership or
 * order end in ArrumaColunas, which moves the columns to match. The strip keeps no geometry of its
 * own: while painting it asks RetanguloBanda, which reads the live header. The bands join the
 * stored layout through ArmazenaExtra and RestauraExtra.
 */
#include "ui/cxGridBandedView.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace {

const QString sFormatoBandas = QStringLiteral("eis-layout-banded");

// The row of band captions, drawn like header sections over the columns of each band.
class TFaixaBandas : public QWidget
{
public:
  TFaixaBandas(TcxGridDBBandedTableView* pView, QWidget* pPai) : QWidget(pPai), pView(pView)
  {
    setObjectName(pView->Name() + QStringLiteral("_Bandas"));
    setFixedHeight(pView->Tabela()->horizontalHeader()->sizeHint().height());
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    // Without a header style the colour stays invalid, and the loop then lets the widget style
    // draw the section background instead of a plain fill.
    const QColor corTitulo = pView->StyleHeader ? CorQt(pView->StyleHeader->Color) : QColor();
    for (int b = 0; b < pView->BandCount(); ++b) {
      const QRect r = pView->RetanguloBanda(b);
      if (r.isEmpty())
        continue;
      QStyleOptionHeader opt;
      opt.initFrom(this);
      opt.rect = r;
      opt.text = pView->Banda(b).Caption;
      opt.textAlignment = Qt::AlignCenter;
      opt.position = QStyleOptionHeader::Middle;
      if (corTitulo.isValid())
        p.fillRect(r, corTitulo);
      else
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
      style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, this);
      p.setPen(palette().color(QPalette::Mid));
      // drawRect reaches one pixel past the width and height it is given, so 1 is taken off to
      // keep the right and bottom lines inside the band.
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }

private:
  TcxGridDBBandedTableView* pView;
};

} // namespace

TcxGridDBBandedTableView::TcxGridDBBandedTableView(const QString& sNome, QWidget* pPai) : TcxGridTableView(sNome, pPai)
{
  pPvFaixa = new TFaixaBandas(this, this);
  InsereAcimaDaTabela(pPvFaixa);
  QHeaderView* h = Tabela()->horizontalHeader();
  // The band rectangles follow the header's section positions, so a resize, a move or a horizontal
  // scroll leaves the painted strip stale until it is drawn again.
  auto repinta = [this] { pPvFaixa->update(); };
  connect(h, &QHeaderView::sectionResized, this, repinta);
  connect(h, &QHeaderView::sectionMoved, this, repinta);
  connect(Tabela()->horizontalScrollBar(), &QScrollBar::valueChanged, this, repinta);
}

int TcxGridDBBandedTableView::CriaBanda(const QString& sCaption)
{
  // BandCount() is read before the push: with two bands present, the new one gets Position 2 and
  // the method returns index 2.
  lPvBandas.push_back(TcxGridBand{sCaption, BandCount(), true});
  pPvFaixa->update();
  return BandCount() - 1;
}

void TcxGridDBBandedTableView::SetCaptionBanda(int iBanda, const QString& sCaption)
{
  if (iBanda < 0 || iBanda >= BandCount())
    return;
  lPvBandas[size_t(iBanda)].Caption = sCaption;
  pPvFaixa->update();
}

void TcxGridDBBandedTableView::SetBandaVisivel(int iBanda, bool b)
{
  if (iBanda < 0 || iBanda >= BandCount())
    return;
  lPvBandas[size_t(iBanda)].Visible = b;
  // Sets the columns one by one, so showing a band also shows those of its columns that had been
  // hidden singly.
  for (int c = 0; c < ColumnCount(); ++c)
    if (BandaColuna(c) == iBanda)
      SetColunaVisivel(c, b);
  pPvFaixa->update();
}

std::vector<int> TcxGridDBBandedTableView::BandasEmOrdem() const
{
  std::vector<int> lOrdem(lPvBandas.size());
  for (size_t i = 0; i < lOrdem.size(); ++i)
    lOrdem[i] = int(i);
  // A restored layout may give two bands the same Position; the stable sort then leaves them in
  // index order.
  std::stable_sort(lOrdem.begin(), lOrdem.end(),
                   [this](int a, int b) { return lPvBandas[size_t(a)].Position < lPvBandas[size_t(b)].Position; });
  return lOrdem;
}

void TcxGridDBBandedTableView::MoveBanda(int iBanda, int iPosicao)
{
  if (iBanda < 0 || iBanda >= BandCount())
    return;
  std::vector<int> lOrdem = BandasEmOrdem();
  // The list holds every valid index, so find always hits. With bands 0, 1, 2 in order,
  // MoveBanda(0, 2) leaves {1, 2}, inserts at 2 and gives {1, 2, 0}, so band 0 gets Position 2,
  // band 1 gets 0 and band 2 gets 1.
  lOrdem.erase(std::find(lOrdem.begin(), lOrdem.end(), iBanda));
  iPosicao = std::clamp(iPosicao, 0, int(lOrdem.size()));
  lOrdem.insert(lOrdem.begin() + iPosicao, iBanda);
  for (size_t p = 0; p < lOrdem.size(); ++p)
    lPvBandas[size_t(lOrdem[p])].Position = int(p);
  ArrumaColunas();
}

int TcxGridDBBandedTableView::CriaColuna(const QString& sCampo, const QString& sTitulo, int iLargura, int iBanda)
{
  const int iColuna = TcxGridTableView::CriaColuna(sCampo, sTitulo, iLargura);
  SetBandaColuna(iColuna, iBanda);
  return iColuna;
}

// Gives -1 only while there are no bands. Otherwise the result is a valid index: a column without
// an entry, or with a stored band out of range, counts as in band 0.
int TcxGridDBBandedTableView::BandaColuna(int iColuna) const
{
  if (lPvBandas.empty())
    return -1;
  const int b = iColuna >= 0 && iColuna < int(lPvBandaColuna.size()) ? lPvBandaColuna[size_t(iColuna)] : 0;
  return b >= 0 && b < BandCount() ? b : 0;
}

void TcxGridDBBandedTableView::SetBandaColuna(int iColuna, int iBanda)
{
  if (iColuna < 0 || iColuna >= ColumnCount())
    return;
  if (int(lPvBandaColuna.size()) <= iColuna)
    lPvBandaColuna.resize(size_t(iColuna + 1), 0);
  // Stored unchecked, since BandaColuna does the range check on reading.
  lPvBandaColuna[size_t(iColuna)] = iBanda;
  ArrumaColunas();
}

void TcxGridDBBandedTableView::ArrumaColunas()
{
  // Needed before the sort: with no bands BandaColuna gives -1, which must not index
  // lPosicaoBanda.
  if (lPvBandas.empty())
    return;
  std::vector<int> lPosicaoBanda(lPvBandas.size());
  for (size_t b = 0; b < lPvBandas.size(); ++b)
    lPosicaoBanda[b] = lPvBandas[b].Position;
  std::vector<int> lColunas(static_cast<size_t>(ColumnCount()));
  for (int c = 0; c < ColumnCount(); ++c)
    lColunas[size_t(c)] = c;
  // Sorts by the band's place, then by the column's current place. With columns 0, 1, 2 in bands
  // 1, 0, 1 and everything in index order, the result is 1, 0, 2.
  std::stable_sort(lColunas.begin(), lColunas.end(), [&](int a, int b) {
    const int pa = lPosicaoBanda[size_t(BandaColuna(a))], pb = lPosicaoBanda[size_t(BandaColuna(b))];
    return pa != pb ? pa < pb : PosicaoColuna(a) < PosicaoColuna(b);
  });
  // Moves start only after the sort is done, because the comparison reads the current column
  // places. Filling from the left keeps the places already set.
  for (size_t p = 0; p < lColunas.size(); ++p)
    MoveColuna(lColunas[p], int(p));
  pPvFaixa->update();
}

QRect TcxGridDBBandedTableView::RetanguloBanda(int iBanda) const
{
  if (iBanda < 0 || iBanda >= BandCount() || !lPvBandas[size_t(iBanda)].Visible)
    return QRect();
  QHeaderView* h = Tabela()->horizontalHeader();
  // Shift from the header viewport's coordinates to those of the strip, as the two need not start
  // at the same x.
  const int iDeslocamento = h->viewport()->mapTo(this, QPoint(0, 0)).x() - pPvFaixa->x();
  int iEsquerda = INT_MAX, iDireita = INT_MIN;
  for (int c = 0; c < ColumnCount(); ++c) {
    if (BandaColuna(c) != iBanda || !ColunaVisivel(c))
      continue;
    // Already takes the horizontal scroll into account, so it can be negative for a column
    // scrolled off to the left.
    const int x = h->sectionViewportPosition(c);
    iEsquerda = std::min(iEsquerda, x);
    iDireita = std::max(iDireita, x + h->sectionSize(c));
  }
  // Also true when no column matched, as the two limits still hold their starting values.
  if (iEsquerda >= iDireita)
    return QRect();
  return QRect(iDeslocamento + iEsquerda, 0, iDireita - iEsquerda, pPvFaixa->height());
}

QString TcxGridDBBandedTableView::FormatoLayout() const { return sFormatoBandas; }

void TcxGridDBBandedTableView::ArmazenaExtra(QJsonObject& raiz) const
{
  QJsonArray lBandas;
  for (const TcxGridBand& b : lPvBandas)
    lBandas.append(QJsonObject{{QStringLiteral("caption"), b.Caption},
                               {QStringLiteral("posicao"), b.Position},
                               {QStringLiteral("visivel"), b.Visible}});
  raiz[QStringLiteral("bandas")] = lBandas;
  QJsonArray lColunas = raiz.value(QStringLiteral("colunas")).toArray();
  // The place in the array is taken as the column index, so the entries must already be in raiz,
  // in column order.
  for (int c = 0; c < lColunas.size(); ++c) {
    QJsonObject o = lColunas[c].toObject();
    o[QStringLiteral("banda")] = BandaColuna(c);
    lColunas[c] = o;
  }
  // toArray gave a copy, so the changed list has to be put back.
  raiz[QStringLiteral("colunas")] = lColunas;
}

void TcxGridDBBandedTableView::RestauraExtra(const QJsonObject& raiz)
{
  const QJsonArray lBandas = raiz.value(QStringLiteral("bandas")).toArray();
  // Bands the layout names and the view lacks are created, as columns are.
  for (int b = 0; b < lBandas.size(); ++b) {
    const QJsonObject o = lBandas[b].toObject();
    if (b >= BandCount())
      lPvBandas.push_back(TcxGridBand{});
    // Taken after the push_back, which may move the elements and would leave an earlier reference
    // dangling.
    TcxGridBand& banda = lPvBandas[size_t(b)];
    banda.Caption = o.value(QStringLiteral("caption")).toString();
    banda.Position = o.value(QStringLiteral("posicao")).toInt(b);
    banda.Visible = o.value(QStringLiteral("visivel")).toBool(true);
  }
  // Columns are matched by field name, not by place, and fields the view does not have are
  // skipped. The band list is written directly so that the columns are arranged once, at the end.
  for (const QJsonValue& v : raiz.value(QStringLiteral("colunas")).toArray()) {
    const QJsonObject o = v.toObject();
    const int iColuna = ColunaDoCampo(o.value(QStringLiteral("campo")).toString());
    if (iColuna < 0)
      continue;
    if (int(lPvBandaColuna.size()) <= iColuna)
      lPvBandaColuna.resize(size_t(iColuna + 1), 0);
    lPvBandaColuna[size_t(iColuna)] = o.value(QStringLiteral("banda")).toInt(0);
  }
  ArrumaColunas();
}
