/*
 * Shows the rows of a TModeloDataSet in a QTableView, with a find edit and an optional filter row
 * above it, and saves or restores its look as JSON. The model holds the columns, sort and filters,
 * the header holds the visual order, and lPvLarguras keeps the widths that a hidden section cannot
 * report. The current row runs both ways: a selection positions the dataset, and
 * LinhaAtualAlterada moves the selection without echoing back. Typed find text reaches the model
 * through a single-shot timer.
 */
#include "ui/cxGridView.h"

#include "db/ClientDataSet.h"

#include <QEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Marks a stored layout of a table view.
const QString sFormatoTabela = QStringLiteral("eis-layout-view");
constexpr int iLarguraPadrao = 100;

// Text that is not JSON, or whose top level is not an object, gives an empty mark instead of an
// error, so a caller can compare the result with a kind's mark directly.
QString FormatoDe(const QByteArray& bLayout)
{
  const QJsonDocument doc = QJsonDocument::fromJson(bLayout);
  return doc.isObject() ? doc.object().value(QStringLiteral("formato")).toString() : QString();
}
} // namespace

// ---------------------------------------------------------------- TcxCustomGridView

TcxCustomGridView::TcxCustomGridView(const QString& sNome, QWidget* pPai) : QWidget(pPai) { setObjectName(sNome); }

void TcxCustomGridView::VigiaPintura(QWidget* pWidget)
{
  pPvPintado = pWidget;
  pWidget->installEventFilter(this);
}

bool TcxCustomGridView::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // The filter runs before the widget handles its paint, so the signal is queued: it goes out once
  // control is back in the event loop, and a slot may then resize or change the view without doing
  // so inside a paint.
  if (pObjeto == pPvPintado && pEvento->type() == QEvent::Paint)
    QMetaObject::invokeMethod(this, &TcxCustomGridView::Pintada, Qt::QueuedConnection);
  return QWidget::eventFilter(pObjeto, pEvento);
}

// ---------------------------------------------------------------- TcxGridTableView

TcxGridTableView::TcxGridTableView(const QString& sNome, QWidget* pPai) : TcxCustomGridView(sNome, pPai)
{
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  edtPvBusca = new QLineEdit(this);
  edtPvBusca->setObjectName(sNome + QStringLiteral("_Busca"));
  edtPvBusca->setPlaceholderText(QStringLiteral("Digite o texto a procurar..."));
  edtPvBusca->setClearButtonEnabled(true);
  edtPvBusca->hide();
  tvPvTabela = new QTableView(this);
  tvPvTabela->setObjectName(sNome + QStringLiteral("_Tabela"));
  pPvModelo = new TModeloDataSet(this);
  // setModel gives the table a new selection model, so it has to come before the connection to
  // selectionModel() below.
  tvPvTabela->setModel(pPvModelo);
  tvPvTabela->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvPvTabela->setSelectionMode(QAbstractItemView::SingleSelection);
  tvPvTabela->horizontalHeader()->setSectionsMovable(true);
  tvPvTabela->horizontalHeader()->setHighlightSections(false);
  tvPvTabela->verticalHeader()->setDefaultSectionSize(tvPvTabela->fontMetrics().height() + 6);
  tvPvTabela->verticalHeader()->setFixedWidth(12);
  tvPvTabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvPvTabela->setWordWrap(false);
  lay->addWidget(edtPvBusca);
  lay->addWidget(tvPvTabela);
  // A QTableView draws its cells on its viewport, so the paints to watch arrive there and not at
  // the table itself.
  VigiaPintura(tvPvTabela->viewport());

  tmrPvBusca = new QTimer(this);
  tmrPvBusca->setSingleShot(true);
  connect(tmrPvBusca, &QTimer::timeout, this, [this] { FiltraPelaBusca(edtPvBusca->text()); });
  // Each change restarts the timer: with a delay of 500 ms, keys at 0 and 300 ms filter once, at
  // 800 ms. AtrasoBusca is read here, so a new delay counts from the next change.
  connect(edtPvBusca, &QLineEdit::textChanged, this, [this] { tmrPvBusca->start(AtrasoBusca); });
  connect(pPvModelo, &TModeloDataSet::LinhaAtualAlterada, this, &TcxGridTableView::SincronizaAtual);
  // The other direction of SincronizaAtual: a row picked in the table positions the dataset. An
  // invalid index, as left by clearCurrentIndex, stops here.
  connect(tvPvTabela->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (atual.isValid())
              pPvModelo->PosicionaDataSet(atual.row());
          });
  connect(pPvModelo, &QAbstractItemModel::modelReset, this, [this] {
    // Sizes of the columns survive a reload of the rows.
    for (int i = 0; i < int(lPvLarguras.size()) && i < pPvModelo->columnCount(); ++i)
      if (lPvLarguras[size_t(i)] > 0 && !tvPvTabela->isColumnHidden(i))
        tvPvTabela->setColumnWidth(i, lPvLarguras[size_t(i)]);
  });
}

int TcxGridTableView::CriaColuna(const QString& sCampo, const QString& sTitulo, int iLargura)
{
  const int i = pPvModelo->AdicionaColuna(TColunaModelo{sCampo, sTitulo, QString(), false, true});
  lPvLarguras.resize(size_t(i + 1), 0);
  SetLarguraColuna(i, iLargura > 0 ? iLargura : iLarguraPadrao);
  return i;
}

int TcxGridTableView::CriaColunaCheck(const QString& sCampo, const QString& sTitulo, int iLargura)
{
  const int i = pPvModelo->AdicionaColuna(TColunaModelo{sCampo, sTitulo, QString(), true, false});
  lPvLarguras.resize(size_t(i + 1), 0);
  SetLarguraColuna(i, iLargura > 0 ? iLargura : 40);
  return i;
}

QString TcxGridTableView::CampoColuna(int iColuna) const
{
  const auto& c = pPvModelo->Colunas();
  return iColuna >= 0 && iColuna < int(c.size()) ? c[size_t(iColuna)].sCampo : QString();
}

QString TcxGridTableView::TituloColuna(int iColuna) const
{
  return pPvModelo->headerData(iColuna, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool TcxGridTableView::ColunaVisivel(int iColuna) const { return !tvPvTabela->isColumnHidden(iColuna); }

void TcxGridTableView::SetColunaVisivel(int iColuna, bool b)
{
  if (iColuna < 0 || iColuna >= ColumnCount())
    return;
  tvPvTabela->setColumnHidden(iColuna, !b);
  if (b && iColuna < int(lPvLarguras.size()) && lPvLarguras[size_t(iColuna)] > 0)
    tvPvTabela->setColumnWidth(iColuna, lPvLarguras[size_t(iColuna)]);
  PosicionaFiltros();
}

int TcxGridTableView::LarguraColuna(int iColuna) const
{
  if (iColuna < 0 || iColuna >= ColumnCount())
    return 0;
  if (!tvPvTabela->isColumnHidden(iColuna))
    return tvPvTabela->columnWidth(iColuna);
  // The table reports width 0 for a hidden column, so its kept width is returned instead;
  // ArmazenaLayout relies on this to store a usable width.
  return iColuna < int(lPvLarguras.size()) ? lPvLarguras[size_t(iColuna)] : 0;
}

void TcxGridTableView::SetLarguraColuna(int iColuna, int iLargura)
{
  // A width of 0 or less is dropped, so a stored layout without a width leaves the column as it
  // is.
  if (iColuna < 0 || iColuna >= ColumnCount() || iLargura <= 0)
    return;
  if (int(lPvLarguras.size()) <= iColuna)
    lPvLarguras.resize(size_t(iColuna + 1), 0);
  lPvLarguras[size_t(iColuna)] = iLargura;
  if (!tvPvTabela->isColumnHidden(iColuna))
    tvPvTabela->setColumnWidth(iColuna, iLargura);
}

int TcxGridTableView::PosicaoColuna(int iColuna) const { return tvPvTabela->horizontalHeader()->visualIndex(iColuna); }

void TcxGridTableView::MoveColuna(int iColuna, int iPosicao)
{
  QHeaderView* h = tvPvTabela->horizontalHeader();
  // visualIndex gives -1 for a column the header does not have. With A, B, C shown, moving A to
  // position 2 gives B, C, A.
  const int iDe = h->visualIndex(iColuna);
  if (iDe < 0 || iPosicao < 0 || iPosicao >= ColumnCount() || iDe == iPosicao)
    return;
  h->moveSection(iDe, iPosicao);
}

void TcxGridTableView::EscondeTodasColunas()
{
  for (int i = 0; i < ColumnCount(); ++i) {
    // The width is read before hiding, and only from shown columns: a hidden one reports 0, which
    // would overwrite the width kept for it.
    if (!tvPvTabela->isColumnHidden(i)) {
      if (int(lPvLarguras.size()) <= i)
        lPvLarguras.resize(size_t(i + 1), 0);
      lPvLarguras[size_t(i)] = tvPvTabela->columnWidth(i);
    }
    tvPvTabela->setColumnHidden(i, true);
  }
}

namespace {

// The entries of an index text: field name and whether it is descending.
std::vector<std::pair<QString, bool>> EntradasIndice(const QString& sIndice)
{
  std::vector<std::pair<QString, bool>> l;
  for (const QString& s : sIndice.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The space before DESC is part of the test, so a field named PRECODESC stays ascending.
    // "NOME;DATA DESC" gives NOME ascending and DATA descending.
    const bool bDesc = s.trimmed().endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
    l.emplace_back(bDesc ? s.trimmed().chopped(5).trimmed() : s.trimmed(), bDesc);
  }
  return l;
}

} // namespace

int TcxGridTableView::SortIndex(int iColuna) const
{
  const QString sCampo = CampoColuna(iColuna);
  const auto l = EntradasIndice(pPvModelo->IndexFieldNames());
  // Field names compare without regard to case. The test for an empty name keeps an unknown column
  // from matching a blank entry, which the split keeps when it holds spaces.
  for (size_t i = 0; i < l.size(); ++i)
    if (!sCampo.isEmpty() && l[i].first.compare(sCampo, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

TcxDataSortOrder TcxGridTableView::SortOrder(int iColuna) const
{
  const int i = SortIndex(iColuna);
  if (i < 0)
    return soNone;
  return EntradasIndice(pPvModelo->IndexFieldNames())[size_t(i)].second ? soDescending : soAscending;
}

void TcxGridTableView::SetOrdenacaoColuna(int iColuna, int iSortIndex, TcxDataSortOrder eOrdem)
{
  const QString sCampo = CampoColuna(iColuna);
  if (sCampo.isEmpty())
    return;
  auto l = EntradasIndice(pPvModelo->IndexFieldNames());
  // The column leaves the list before it is put back, so it cannot appear twice and iSortIndex
  // counts places without it. From "A;B;C", placing C at 0 descending gives "C DESC;A;B"; an index
  // past the end, such as 9, appends.
  std::erase_if(l, [&](const auto& e) { return e.first.compare(sCampo, Qt::CaseInsensitive) == 0; });
  if (iSortIndex >= 0 && eOrdem != soNone)
    l.insert(l.begin() + std::min<qsizetype>(iSortIndex, qsizetype(l.size())), {sCampo, eOrdem == soDescending});
  QStringList lTexto;
  for (const auto& [s, bDesc] : l)
    lTexto << (bDesc ? s + QStringLiteral(" DESC") : s);
  pPvModelo->SetIndexFieldNames(lTexto.join(u';'));
}

void TcxGridTableView::SetFormatoColuna(int iColuna, const QString& sFormato)
{
  auto lColunas = pPvModelo->Colunas();
  if (iColuna < 0 || iColuna >= int(lColunas.size()))
    return;
  lColunas[size_t(iColuna)].sFormato = sFormato;
  // Redefining keeps sizes and positions: the header sections stay as they are.
  QHeaderView* h = tvPvTabela->horizontalHeader();
  const QByteArray estado = h->saveState();
  pPvModelo->DefineColunas(lColunas);
  h->restoreState(estado);
}

void TcxGridTableView::SetPainelBuscaVisivel(bool b) { edtPvBusca->setVisible(b); }

// isHidden tells whether the panel itself was hidden; isVisible would also be false while the view
// or a parent is not on screen.
bool TcxGridTableView::PainelBuscaVisivel() const { return !edtPvBusca->isHidden(); }

void TcxGridTableView::AplicaBusca(const QString& sTexto)
{
  // With textChanged blocked, setting the text does not start the delay, and the filter below runs
  // at once.
  QSignalBlocker bloqueio(edtPvBusca);
  edtPvBusca->setText(sTexto);
  FiltraPelaBusca(sTexto);
}

void TcxGridTableView::AplicaBuscaPendente()
{
  if (tmrPvBusca->isActive())
    FiltraPelaBusca(edtPvBusca->text());
}

void TcxGridTableView::FiltraPelaBusca(const QString& sTexto)
{
  tmrPvBusca->stop();
  pPvModelo->SetTextoFiltro(sTexto);
  if (pPvModelo->LinhaAtual() >= 0)
    return;
  // Rows for which Registro gives 0 or less are passed over when looking for a new current row. If
  // none qualifies, for instance with no rows left, the dataset is not moved.
  for (int i = 0; i < pPvModelo->rowCount(); ++i)
    if (pPvModelo->Registro(i) > 0) {
      pPvModelo->PosicionaDataSet(i);
      return;
    }
}

void TcxGridTableView::SetLinhaFiltroVisivel(bool b)
{
  // The row is built on the first call, even one that hides it, so its connections are made once.
  // The edits lie outside any layout, so header changes and scrolling have to call
  // PosicionaFiltros.
  if (!pPvLinhaFiltro) {
    pPvLinhaFiltro = new QWidget(this);
    pPvLinhaFiltro->setObjectName(Name() + QStringLiteral("_LinhaFiltro"));
    pPvLinhaFiltro->setFixedHeight(edtPvBusca->sizeHint().height());
    InsereAcimaDaTabela(pPvLinhaFiltro);
    QHeaderView* h = tvPvTabela->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, &TcxGridTableView::PosicionaFiltros);
    connect(h, &QHeaderView::sectionMoved, this, &TcxGridTableView::PosicionaFiltros);
    connect(h, &QHeaderView::geometriesChanged, this, &TcxGridTableView::PosicionaFiltros);
    connect(tvPvTabela->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TcxGridTableView::PosicionaFiltros);
    connect(pPvModelo, &QAbstractItemModel::modelReset, this, &TcxGridTableView::PosicionaFiltros);
    connect(pPvModelo, &QAbstractItemModel::headerDataChanged, this, &TcxGridTableView::PosicionaFiltros);
  }
  pPvLinhaFiltro->setVisible(b);
  PosicionaFiltros();
}

bool TcxGridTableView::LinhaFiltroVisivel() const { return pPvLinhaFiltro && !pPvLinhaFiltro->isHidden(); }

QLineEdit* TcxGridTableView::EdtFiltroColuna(int iColuna) const
{
  return iColuna >= 0 && size_t(iColuna) < lPvFiltros.size() ? lPvFiltros[size_t(iColuna)] : nullptr;
}

void TcxGridTableView::PosicionaFiltros()
{
  if (!pPvLinhaFiltro)
    return;
  // Edits are added as columns appear and are not removed; a surplus is hidden below. An edit's
  // place in lPvFiltros is its model column, and c is captured by value to keep that number.
  while (int(lPvFiltros.size()) < ColumnCount()) {
    const int c = int(lPvFiltros.size());
    auto* e = new QLineEdit(pPvLinhaFiltro);
    e->setObjectName(Name() + QStringLiteral("_Filtro") + QString::number(c));
    e->setClearButtonEnabled(true);
    connect(e, &QLineEdit::textChanged, this, [this, c](const QString& s) { pPvModelo->SetFiltroColuna(c, s); });
    lPvFiltros.push_back(e);
  }
  QHeaderView* h = tvPvTabela->horizontalHeader();
  // Section positions count from the header's viewport, which starts to the right of the indicator
  // when that is shown. With the viewport at x 13 and the filter row at x 0, a section at 100 gets
  // its edit at 113.
  const int iDeslocamento = h->viewport()->mapTo(this, QPoint(0, 0)).x() - pPvLinhaFiltro->x();
  for (int c = 0; c < int(lPvFiltros.size()); ++c) {
    QLineEdit* e = lPvFiltros[size_t(c)];
    const bool bMostra = c < ColumnCount() && !tvPvTabela->isColumnHidden(c) && !pPvModelo->Colunas()[size_t(c)].bCheck;
    e->setVisible(bMostra);
    if (bMostra)
      e->setGeometry(iDeslocamento + h->sectionViewportPosition(c), 0, h->sectionSize(c), pPvLinhaFiltro->height());
  }
}

void TcxGridTableView::SetIndicador(bool b) { tvPvTabela->verticalHeader()->setVisible(b); }

void TcxGridTableView::SetEdicao(bool b)
{
  tvPvTabela->setEditTriggers(b ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

void TcxGridTableView::AplicaEstilos()
{
  QPalette pal = tvPvTabela->palette();
  // Starting from the view's own palette means that a style taken away, or one without a valid
  // colour, brings back the normal background rather than the last one applied.
  const QPalette base = palette();
  const QColor corConteudo = StyleContent ? CorQt(StyleContent->Color) : QColor();
  pal.setColor(QPalette::Base, corConteudo.isValid() ? corConteudo : base.color(QPalette::Base));
  const QColor corImpar = StyleContentOdd ? CorQt(StyleContentOdd->Color) : QColor();
  tvPvTabela->setAlternatingRowColors(corImpar.isValid());
  if (corImpar.isValid())
    pal.setColor(QPalette::AlternateBase, corImpar);
  tvPvTabela->setPalette(pal);
  const QColor corTitulo = StyleHeader ? CorQt(StyleHeader->Color) : QColor();
  tvPvTabela->horizontalHeader()->setStyleSheet(
      corTitulo.isValid() ? QStringLiteral("QHeaderView::section { background-color: %1; }").arg(corTitulo.name())
                          : QString());
}

void TcxGridTableView::InsereAcimaDaTabela(QWidget* pWidget)
{
  // The cast holds because the constructor installs a QVBoxLayout. Inserting at the table's index
  // puts a later widget below an earlier one.
  auto* lay = static_cast<QVBoxLayout*>(layout());
  lay->insertWidget(lay->indexOf(tvPvTabela), pWidget);
}

QByteArray TcxGridTableView::ArmazenaLayout() const
{
  QJsonArray lColunas;
  for (int i = 0; i < ColumnCount(); ++i) {
    QJsonObject c;
    c[QStringLiteral("campo")] = CampoColuna(i);
    c[QStringLiteral("titulo")] = pPvModelo->Colunas()[size_t(i)].sTitulo;
    c[QStringLiteral("largura")] = LarguraColuna(i);
    c[QStringLiteral("visivel")] = ColunaVisivel(i);
    c[QStringLiteral("posicao")] = PosicaoColuna(i);
    lColunas.append(c);
  }
  QJsonObject raiz;
  raiz[QStringLiteral("formato")] = FormatoLayout();
  raiz[QStringLiteral("view")] = Name();
  raiz[QStringLiteral("colunas")] = lColunas;
  raiz[QStringLiteral("ordem")] = pPvModelo->IndexFieldNames();
  raiz[QStringLiteral("filtro")] = pPvModelo->TextoFiltro();
  ArmazenaExtra(raiz);
  return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

bool TcxGridTableView::EhLayoutProprio(const QByteArray& bLayout) const
{
  return FormatoDe(bLayout) == FormatoLayout();
}

bool TcxGridTableView::RestauraLayout(const QByteArray& bLayout)
{
  // This test precedes any change, so a foreign or unreadable text leaves the view untouched.
  if (!EhLayoutProprio(bLayout))
    return false;
  const QJsonObject raiz = QJsonDocument::fromJson(bLayout).object();
  struct TPosicao
  {
    int iColuna;
    int iPosicao;
  };
  std::vector<TPosicao> lPosicoes;
  for (const QJsonValue& v : raiz.value(QStringLiteral("colunas")).toArray()) {
    const QJsonObject c = v.toObject();
    const QString sCampo = c.value(QStringLiteral("campo")).toString();
    int iColuna = ColunaDoCampo(sCampo);
    if (iColuna < 0)
      iColuna = CriaColuna(sCampo);
    SetTituloColuna(iColuna, c.value(QStringLiteral("titulo")).toString());
    SetLarguraColuna(iColuna, c.value(QStringLiteral("largura")).toInt());
    SetColunaVisivel(iColuna, c.value(QStringLiteral("visivel")).toBool(true));
    lPosicoes.push_back({iColuna, c.value(QStringLiteral("posicao")).toInt(-1)});
  }
  // Going from the lowest position up, a move to place p shifts only sections at p or later, so
  // places already settled stay put. For A, B, C stored as C=0, A=1, B=2, moving C to 0 gives C,
  // A, B and the other two moves do nothing.
  std::sort(lPosicoes.begin(), lPosicoes.end(),
            [](const TPosicao& a, const TPosicao& b) { return a.iPosicao < b.iPosicao; });
  for (const TPosicao& p : lPosicoes)
    if (p.iPosicao >= 0)
      MoveColuna(p.iColuna, p.iPosicao);
  pPvModelo->SetIndexFieldNames(raiz.value(QStringLiteral("ordem")).toString());
  AplicaBusca(raiz.value(QStringLiteral("filtro")).toString());
  RestauraExtra(raiz);
  return true;
}

void TcxGridTableView::SincronizaAtual(int iLinha)
{
  QItemSelectionModel* sel = tvPvTabela->selectionModel();
  if (iLinha < 0) {
    sel->clearCurrentIndex();
    return;
  }
  if (sel->currentIndex().row() == iLinha)
    return;
  // Keeps the column of the current cell; with no current index column() is -1, which becomes 0.
  const int iColuna = qMax(0, sel->currentIndex().column());
  // Blocked, the selection does not send the row back to PosicionaDataSet. The table misses the
  // change as well, hence the explicit repaint below.
  QSignalBlocker bloqueio(sel);
  sel->setCurrentIndex(pPvModelo->index(iLinha, iColuna),
                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tvPvTabela->viewport()->update();
}

// ---------------------------------------------------------------- TcxGridDBTableView

QString TcxGridDBTableView::FormatoLayout() const { return sFormatoTabela; }

bool TcxGridDBTableView::EhLayout(const QByteArray& bLayout) { return FormatoDe(bLayout) == sFormatoTabela; }
