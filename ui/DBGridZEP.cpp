/*
 * Shows a dataset in a table view with sortable titles, columns fixed at the left, check marks in
 * a column SEL, a layout saved per user and an export to text. Row moves travel both ways between
 * the selection model and the dataset through pPvModelo. The fixed columns are a second view,
 * tvPvFixas, laid over the first with the same model and selection, and AtualizaFixas must run
 * again when columns move or change size. With GravarEstado on, paintEvent reads the saved layout
 * once the form's name is known, and mouse releases write it back.
 */
#include "ui/DBGridZEP.h"

#include "app/Dialogos.h"
#include "app/FiltrosSql.h"
#include "app/GravacaoArquivo.h"
#include "db/ConexaoServerClient.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "ui/BuscaDirExp.h"
#include "ui/CodificacaoAnsi.h"
#include "ui/UtilComponentes.h"
#include "ui/VariaveisComponentes.h"
#include "ui/cxDBGridZEP.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Added to the end of the sorted column's title, in the model itself. Code that saves or measures
// a title therefore takes it out first, as GravaLayoutUsuario and TituloSoltoComBotaoDireito do.
const QString sMarcaOrdem = QStringLiteral("[*]");

// Zebra rows, and the check-mark images of the column SEL.
class TDelegateDBGridZEP : public QStyledItemDelegate
{
public:
  explicit TDelegateDBGridZEP(TDBGridZEP* pGrade) : QStyledItemDelegate(pGrade), pPvGrade(pGrade) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
  {
    if (pPvGrade->Zebrar())
      PintaLinhaZebrada(p, opcao, indice);
    // Two images are needed, unmarked at 0 and marked at 1; with fewer, the column SEL is painted
    // as an ordinary cell by the base class.
    if (pPvGrade->GridSelecao && pPvGrade->ImageListSelecao.size() >= 2 &&
        pPvGrade->CampoColuna(indice.column()).toUpper() == QLatin1String("SEL")) {
      if (opcao.state & QStyle::State_Selected)
        p->fillRect(opcao.rect, Qt::white);
      if (pPvGrade->DataSet() && !pPvGrade->DataSet()->IsEmpty()) {
        const bool bMarcado = indice.data(Qt::EditRole).toBool();
        p->drawPixmap(opcao.rect.left() + 10, opcao.rect.top() + 1, pPvGrade->ImageListSelecao[bMarcado ? 1 : 0]);
      }
      return;
    }
    QStyledItemDelegate::paint(p, opcao, indice);
  }

private:
  TDBGridZEP* pPvGrade;
};

// The title row, which tells the grid of each mouse release once it has handled it: a column
// dragged is in its new place, a click on one title (press and release on it, no drag) has been
// told by sectionClicked.
class TTitulosGrade : public QHeaderView
{
public:
  // A QHeaderView made by hand does not take clicks, unlike the one QTableView makes for itself;
  // without this, sectionClicked would not be raised and no title would sort.
  explicit TTitulosGrade(QWidget* pPai) : QHeaderView(Qt::Horizontal, pPai) { setSectionsClickable(true); }

  std::function<void(const QMouseEvent&)> AoSoltar;

protected:
  void mouseReleaseEvent(QMouseEvent* pEvento) override
  {
    QHeaderView::mouseReleaseEvent(pEvento);
    if (AoSoltar)
      AoSoltar(*pEvento);
  }

  // The sorted column's mark stays in view: a title too long for its column is elided before it.
  void initStyleOptionForIndex(QStyleOptionHeader* pOpcao, int iColuna) const override
  {
    QHeaderView::initStyleOptionForIndex(pOpcao, iColuna);
    if (!pOpcao->text.endsWith(sMarcaOrdem))
      return;
    // The copy is given the column's full size to ask the style how much of it is left for text,
    // leaving pOpcao's own rect alone.
    QStyleOptionHeader medida = *pOpcao;
    medida.rect = QRect(0, 0, sectionSize(iColuna), height());
    const int iLargura = style()->subElementRect(QStyle::SE_HeaderLabel, &medida, this).width();
    const QFontMetrics& fm = pOpcao->fontMetrics;
    if (fm.horizontalAdvance(pOpcao->text) <= iLargura)
      return;
    // The mark's width is set aside before the title is shortened: in a label of 80 pixels with a
    // mark of 15, the title gets 65. The max keeps that width from going below zero in a column
    // narrower than the mark.
    pOpcao->text = fm.elidedText(pOpcao->text.chopped(sMarcaOrdem.size()), Qt::ElideRight,
                                 std::max(0, iLargura - fm.horizontalAdvance(sMarcaOrdem))) +
                   sMarcaOrdem;
    // The style must not shorten the text a second time, or it would cut off the mark just put at
    // the end.
    if (auto* pOpcaoV2 = qstyleoption_cast<QStyleOptionHeaderV2*>(pOpcao))
      pOpcaoV2->textElideMode = Qt::ElideNone;
  }
};

} // namespace

TDBGridZEP::TDBGridZEP(QWidget* pPai) : QTableView(pPai)
{
  auto* pTitulos = new TTitulosGrade(this);
  setHorizontalHeader(pTitulos);
  pPvModelo = new TModeloDataSet(this);
  setModel(pPvModelo);
  setItemDelegate(new TDelegateDBGridZEP(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setFixedWidth(12);
  Tecnologia = Variaveis().TecnologiaPadrao;

  tvPvFixas = new QTableView(this);
  tvPvFixas->setObjectName(QStringLiteral("tvFixas"));
  auto* pTitulosFixas = new TTitulosGrade(tvPvFixas);
  tvPvFixas->setHorizontalHeader(pTitulosFixas);
  tvPvFixas->setModel(pPvModelo);
  // One selection model serves both views, so a row chosen in either is chosen in both. This has
  // to come after setModel, which gives the view a selection model of its own.
  tvPvFixas->setSelectionModel(selectionModel());
  tvPvFixas->setFocusPolicy(Qt::NoFocus);
  tvPvFixas->verticalHeader()->hide();
  tvPvFixas->horizontalHeader()->setSectionsMovable(false);
  tvPvFixas->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  tvPvFixas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tvPvFixas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tvPvFixas->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvPvFixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvPvFixas->setFrameShape(QFrame::NoFrame);
  tvPvFixas->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  tvPvFixas->hide();
  // The bars drive each other in both directions; the loop ends because setValue raises
  // valueChanged only when the value differs. The horizontal bars are not linked, which is what
  // holds the fixed columns still.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, tvPvFixas->verticalScrollBar(), &QScrollBar::setValue);
  connect(tvPvFixas->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);

  for (auto sinal : {&QHeaderView::sectionMoved, &QHeaderView::sectionResized})
    connect(horizontalHeader(), sinal, this, [this] {
      AjustaUltimaColuna();
      AtualizaFixas();
    });
  connect(pPvModelo, &QAbstractItemModel::modelReset, this, &TDBGridZEP::AtualizaFixas);
  connect(pPvModelo, &TModeloDataSet::LinhaAtualAlterada, this, [this](int iLinha) {
    if (iLinha < 0 || selectionModel()->currentIndex().row() == iLinha)
      return;
    // The dataset has already moved; blocking the signals keeps currentRowChanged from sending the
    // position back to it. The views are not told of the change either, hence the two updates by
    // hand below.
    QSignalBlocker bloqueio(selectionModel());
    selectionModel()->setCurrentIndex(pPvModelo->index(iLinha, qMax(0, selectionModel()->currentIndex().column())),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    viewport()->update();
    tvPvFixas->viewport()->update();
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
    if (atual.isValid())
      pPvModelo->PosicionaDataSet(atual.row());
  });
  // Titles: a click sorts; every release (a click, a drag that moved or resized a column, the
  // right button's gestures) saves the layout as the release left it.
  for (TTitulosGrade* t : {pTitulos, pTitulosFixas}) {
    connect(t, &QHeaderView::sectionClicked, this, [this](int iColuna) {
      if (Ordenar && CampoColuna(iColuna) != QLatin1String("SEL"))
        OrdenaPorColuna(iColuna);
    });
    // Both title rows share the model, so the logical index found in either names the same column;
    // beyond the last title it is -1.
    t->AoSoltar = [this, t](const QMouseEvent& m) { TituloSolto(m, t->logicalIndexAt(m.position().toPoint())); };
  }
  if (auto* pCanto = findChild<QAbstractButton*>())
    pCanto->installEventFilter(this);
}

TDBGridZEP::~TDBGridZEP() = default;

QString TDBGridZEP::Texto(const char* sPortugues, const char* sEspanhol) const
{
  return QString::fromUtf8(Idioma == 2 ? sEspanhol : sPortugues);
}

// ---------------------------------------------------------------- columns

int TDBGridZEP::AdicionaColuna(const QString& sCampo, const QString& sTitulo, int iLargura)
{
  const int i = pPvModelo->AdicionaColuna(TColunaModelo{sCampo, sTitulo, QString(), false, true});
  setColumnWidth(i, iLargura);
  return i;
}

void TDBGridZEP::DefineColunas(const std::vector<TColunaModelo>& lColunas, const QString& sLayout)
{
  pPvModelo->DefineColunas(lColunas);
  // The places, fixed columns and sort of the set shown before are not this set's.
  pPvModelo->SetIndexFieldNames(QString());
  QHeaderView* h = horizontalHeader();
  // Each column goes back to the position of its own number. Going up from 0, a move to c leaves
  // the positions below c, already settled, untouched.
  for (int c = 0; c < ColumnCount(); ++c)
    h->moveSection(h->visualIndex(c), c);
  SetFixedCols(1);
  sPvLayout = sLayout;
  // Lets paintEvent read the saved layout again, this time onto the new columns.
  estado_gravado = false;
}

QString TDBGridZEP::CampoColuna(int iColuna) const
{
  const auto& l = pPvModelo->Colunas();
  return iColuna >= 0 && iColuna < int(l.size()) ? l[size_t(iColuna)].sCampo : QString();
}

QString TDBGridZEP::TituloColuna(int iColuna) const
{
  const auto& l = pPvModelo->Colunas();
  return iColuna >= 0 && iColuna < int(l.size()) ? l[size_t(iColuna)].sTitulo : QString();
}

// A column number is its place in the model and does not change when the column is dragged; a
// position is where it is shown. After column 2 is dragged to the front, PosicaoColuna(2) is 0 and
// ColunaNaPosicao(0) is 2.
int TDBGridZEP::PosicaoColuna(int iColuna) const { return horizontalHeader()->visualIndex(iColuna); }

int TDBGridZEP::ColunaNaPosicao(int iPosicao) const { return horizontalHeader()->logicalIndex(iPosicao); }

void TDBGridZEP::MoveColuna(int iColuna, int iPosicao)
{
  const int iDe = PosicaoColuna(iColuna);
  if (iDe < 0 || iPosicao < 0 || iPosicao >= ColumnCount() || iDe == iPosicao)
    return;
  horizontalHeader()->moveSection(iDe, iPosicao);
}

// The count includes the indicator, so 1 fixes no data column and 3 fixes the first two shown. A
// grid of five columns takes 1 to 6; values outside are brought to the nearest end.
void TDBGridZEP::SetFixedCols(int i)
{
  // The grid holds at most its data columns plus the indicator.
  iPvFixas = qBound(1, i, ColumnCount() + 1);
  AtualizaFixas();
  viewport()->update();
}

void TDBGridZEP::SetUltimaColunaOcupaOResto(bool b)
{
  bPvUltimaOcupaOResto = b;
  AjustaUltimaColuna();
}

// Sizes the last visible column to fill the room the others leave. With visible widths 50, 80 and
// 100 in a viewport of 400, the others take 130 and the last becomes 270, unless its title or
// contents ask for more.
void TDBGridZEP::AjustaUltimaColuna()
{
  QHeaderView* h = horizontalHeader();
  if (!bPvUltimaOcupaOResto || bPvAjustandoUltima)
    return;
  int iUltima = -1;
  int iOutras = 0;
  for (int p = 0; p < h->count(); ++p) {
    const int c = h->logicalIndex(p);
    if (h->isSectionHidden(c))
      continue;
    if (iUltima >= 0)
      iOutras += h->sectionSize(iUltima);
    iUltima = c;
  }
  if (iUltima < 0)
    return;
  const int iLargura =
      std::max({h->sectionSizeHint(iUltima), sizeHintForColumn(iUltima), viewport()->width() - iOutras});
  if (h->sectionSize(iUltima) == iLargura)
    return;
  // resizeSection raises sectionResized, whose handler calls this method again; the flag makes
  // that inner call return at once.
  bPvAjustandoUltima = true;
  h->resizeSection(iUltima, iLargura);
  bPvAjustandoUltima = false;
}

void TDBGridZEP::SetZebrar(bool b)
{
  fZebrar = b;
  viewport()->update();
}

// Rebuilds the overlay from the main grid: which columns it shows, their widths, their order and
// its place. The overlay is placed by hand, outside any layout, so resizeEvent calls this as well.
void TDBGridZEP::AtualizaFixas()
{
  const int n = qMin(iPvFixas - 1, ColumnCount());
  if (n <= 0) {
    tvPvFixas->hide();
    return;
  }
  int iLargura = 0;
  for (int c = 0; c < ColumnCount(); ++c) {
    // Fixed goes by position, not by column number: with iPvFixas at 3, n is 2 and the columns now
    // at positions 0 and 1 stay visible.
    const bool bFixa = PosicaoColuna(c) < n && !isColumnHidden(c);
    tvPvFixas->setColumnHidden(c, !bFixa);
    if (bFixa) {
      tvPvFixas->setColumnWidth(c, columnWidth(c));
      iLargura += columnWidth(c);
    }
  }
  QHeaderView* h = tvPvFixas->horizontalHeader();
  for (int p = 0; p < n; ++p)
    h->moveSection(h->visualIndex(ColunaNaPosicao(p)), p);
  // Starts right of the row indicators and covers titles and rows, so the overlay's rows line up
  // with those beneath it.
  tvPvFixas->setGeometry(frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0), frameWidth(),
                         iLargura, viewport()->height() + horizontalHeader()->height());
  tvPvFixas->verticalScrollBar()->setValue(verticalScrollBar()->value());
  tvPvFixas->show();
  tvPvFixas->raise();
}

void TDBGridZEP::resizeEvent(QResizeEvent* pEvento)
{
  QTableView::resizeEvent(pEvento);
  AtualizaFixas();
}

void TDBGridZEP::updateGeometries()
{
  // The view lays itself out again after a resize of the grid or its viewport (a scroll bar shown
  // or gone) and after its columns were sized to their contents, which tells no column's new size:
  // the last column takes the room left then.
  QTableView::updateGeometries();
  AjustaUltimaColuna();
}

void TDBGridZEP::scrollContentsBy(int dx, int dy)
{
  QTableView::scrollContentsBy(dx, dy);
  tvPvFixas->viewport()->update();
}

// ---------------------------------------------------------------- marks

void TDBGridZEP::MarcarTodos() { MarcaTodos(true); }

void TDBGridZEP::DesMarcarTodos() { MarcaTodos(false); }

void TDBGridZEP::MarcaTodos(bool bMarca)
{
  TClientDataSet* cds = DataSet();
  if (!GridSelecao || !cds || !cds->Active() || cds->IsEmpty())
    return;
  TField* pSel = cds->FieldByName(QStringLiteral("SEL"));
  // The loop moves the dataset's one cursor through the records. Controls are disabled so that the
  // views do not follow each step, and enabled again once the cursor is back on the record it
  // started from.
  const int iRegistro = cds->RecNo();
  cds->DisableControls();
  for (cds->First(); !cds->Eof(); cds->Next()) {
    cds->Edit();
    pSel->SetAsBoolean(bMarca);
    cds->Post();
  }
  cds->SetRecNo(iRegistro);
  cds->EnableControls();
}

// ---------------------------------------------------------------- layout

QString TDBGridZEP::NomeForm() const { return NomeFormPai.isEmpty() ? NomeFormDono(this) : NomeFormPai; }

// Decides how the layout is written and removed: by the application server, or else by
// SQLConnection. LeLayoutUsuario does not ask it.
bool TDBGridZEP::RotaRemota() const { return Tecnologia == TecnologiaRemota; }

void TDBGridZEP::LeEstado()
{
  if (!GravarEstado)
    return;
  LeLayoutUsuario(NomeForm());
  estado_gravado = true;
}

void TDBGridZEP::GravaEstado()
{
  if (GravarEstado)
    GravaLayoutUsuario(NomeForm());
}

// Works even with GravarEstado off, and leaves the columns on the screen as they are; with it on,
// the next mouse release saves them again.
void TDBGridZEP::RemoveEstado() { RemoveLayoutUsuario(NomeForm()); }

// The result 0 means no known limit, and TituloSoltoComBotaoDireito then takes a title of any
// length.
int TDBGridZEP::TamanhoMaximoTitulo() const
{
  return RotaRemota() || !SQLConnection
             ? 0
             : SQLConnection->TamanhoTexto(QStringLiteral("GER_USUARIO_GRID"), QStringLiteral("TITULO_CAMPO"));
}

void TDBGridZEP::LeLayoutUsuario(const QString& sForm)
{
  // The remote reader needs an application server, which this system does not have.
  if (!SQLConnection)
    return;
  TSQLDataSet sds;
  sds.SetSQLConnection(SQLConnection);
  // ORDER BY POSICAO matters: columns are moved one by one, and in rising order a move leaves the
  // places already filled alone. From A, B, C with B saved at 0, A at 1 and C at 2, the first move
  // gives B, A, C and the other two change nothing.
  sds.SetCommandText(QStringLiteral("SELECT NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, TITULO_CAMPO FROM "
                                    "GER_USUARIO_GRID WHERE USUARIO = :USUARIO "
                                    "AND NOME_UNIT = :NOMEUNIT AND NOME_GRID = :NOMEGRID ORDER BY POSICAO"));
  sds.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(Usuario);
  sds.Params().ParamByName(QStringLiteral("NOMEUNIT")).SetAsString(sForm.toUpper());
  sds.Params().ParamByName(QStringLiteral("NOMEGRID")).SetAsString(NomeLayout().toUpper());
  sds.Open();
  int nFixas = 0;
  for (; !sds.Eof(); sds.Next()) {
    const QString sGrade = sds.Valor(0).toString().trimmed();
    const QString sCampo = sds.Valor(1).toString();
    const QString sTitulo = sds.Valor(5).toString();
    for (int c = 0; c < ColumnCount(); ++c) {
      // GravaLayoutUsuario stores field names in upper case, so the column's is raised before the
      // exact comparison. A saved field that no column has moves and sizes nothing.
      if (CampoColuna(c).toUpper() != sCampo)
        continue;
      // A blank saved title keeps the grid's own, and so do the DEMANDA_ fields of GRIDDEMANDA,
      // whatever was saved.
      if (!sTitulo.trimmed().isEmpty() &&
          !(sGrade == QLatin1String("GRIDDEMANDA") && sCampo.contains(QLatin1String("DEMANDA_"))))
        SetTituloColuna(c, sTitulo);
      if (sds.Valor(3).isValid())
        setColumnWidth(c, sds.Valor(3).toInt());
      const QVariant vPosicao = sds.Valor(2);
      if (vPosicao.isValid() && vPosicao.toInt() < ColumnCount())
        MoveColuna(c, vPosicao.toInt());
    }
    if (sds.Valor(4).toString() == QLatin1String("S"))
      ++nFixas;
  }
  sds.Close();
  // The indicator is added to the count. With no row marked "S", the present number of fixed
  // columns stays.
  if (nFixas > 0)
    SetFixedCols(nFixas + 1);
}

void TDBGridZEP::GravaLayoutUsuario(const QString& sForm)
{
  if (sForm.trimmed().isEmpty())
    return;
  struct TLinha
  {
    QString sCampo;
    int iPosicao;
    int iLargura;
    QString sFixo;
    QString sTitulo;
  };
  std::vector<TLinha> lLinhas;
  for (int p = 0; p < ColumnCount(); ++p) {
    const int c = ColunaNaPosicao(p);
    // The indicator counts in iPvFixas, so position p needs at least p + 2: with 3, positions 0
    // and 1 get "S" and position 2, which would need 4, gets "N".
    lLinhas.push_back({CampoColuna(c).toUpper(), p, columnWidth(c),
                       iPvFixas >= p + 2 ? QStringLiteral("S") : QStringLiteral("N"),
                       QString(TituloColuna(c)).remove(sMarcaOrdem)});
  }
  const QString sUnit = sForm.toUpper();
  const QString sGrade = NomeLayout().toUpper();

  if (!RotaRemota()) {
    if (!SQLConnection)
      return;
    // Delete and inserts in one transaction: a failure leaves the previous layout.
    const bool bPropria = !SQLConnection->InTransaction();
    // A transaction opened by the caller is joined and left for him to commit or roll back; only
    // one begun here is ended here.
    const int iTransacao = bPropria ? SQLConnection->BeginTransaction() : 0;
    try {
      TSQLDataSet sds;
      sds.SetSQLConnection(SQLConnection);
      sds.SetCommandText(
          QStringLiteral("DELETE FROM GER_USUARIO_GRID WHERE USUARIO = :USUARIO AND NOME_UNIT = :NOMEUNIT "
                         "AND NOME_GRID = :NOMEGRID"));
      sds.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(Usuario);
      sds.Params().ParamByName(QStringLiteral("NOMEUNIT")).SetAsString(sUnit);
      sds.Params().ParamByName(QStringLiteral("NOMEGRID")).SetAsString(sGrade);
      sds.ExecSQL();
      sds.SetCommandText(
          QStringLiteral("INSERT INTO GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, "
                         "FIXO, TITULO_CAMPO) "
                         "VALUES (:USUARIO, :NOMEUNIT, :NOMEGRID, :NOMECAMPO, :POSICAO, :LARGURA, :FIXO, :TITULO)"));
      for (const TLinha& l : lLinhas) {
        sds.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(Usuario);
        sds.Params().ParamByName(QStringLiteral("NOMEUNIT")).SetAsString(sUnit);
        sds.Params().ParamByName(QStringLiteral("NOMEGRID")).SetAsString(sGrade);
        sds.Params().ParamByName(QStringLiteral("NOMECAMPO")).SetAsString(l.sCampo);
        sds.Params().ParamByName(QStringLiteral("POSICAO")).SetAsInteger(l.iPosicao);
        sds.Params().ParamByName(QStringLiteral("LARGURA")).SetAsInteger(l.iLargura);
        sds.Params().ParamByName(QStringLiteral("FIXO")).SetAsString(l.sFixo);
        sds.Params().ParamByName(QStringLiteral("TITULO")).SetAsString(l.sTitulo);
        sds.ExecSQL();
      }
      if (bPropria)
        SQLConnection->Commit(iTransacao);
    } catch (...) {
      if (bPropria && SQLConnection->InTransaction())
        SQLConnection->Rollback(iTransacao);
      throw;
    }
    return;
  }

  if (!ConexaoServerClient || lLinhas.empty())
    return;
  TdmConexaoServerClient* sc = ConexaoServerClient;
  if (!sc->IniciaTransacao())
    throw EDatabaseError(sc->GetMensagemErro());
  const QString sChave = QStringLiteral(" WHERE USUARIO = ") + QString::number(Usuario) +
                         QStringLiteral(" AND NOME_UNIT = ") + QuotedStr(sUnit) + QStringLiteral(" AND NOME_GRID = ") +
                         QuotedStr(sGrade);
  bool bOk = sc->ExecutaDML(QStringLiteral("DELETE FROM GER_USUARIO_GRID") + sChave, false);
  for (size_t i = 0; bOk && i < lLinhas.size(); ++i) {
    const TLinha& l = lLinhas[i];
    bOk = sc->ExecutaDML(
        QStringLiteral(
            "INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, POSICAO, LARGURA, FIXO, "
            "TITULO_CAMPO)  VALUES (") +
            QString::number(Usuario) + QStringLiteral(", ") + QuotedStr(sUnit) + QStringLiteral(", ") +
            QuotedStr(sGrade) + QStringLiteral(", ") + QuotedStr(l.sCampo) + QStringLiteral(", ") +
            QString::number(l.iPosicao) + QStringLiteral(", ") + QString::number(l.iLargura) + QStringLiteral(", ") +
            QuotedStr(l.sFixo) + QStringLiteral(", ") + QuotedStr(l.sTitulo) + QLatin1Char(')'),
        false);
  }
  if (!bOk) {
    // The message is taken before the rollback, itself another call to the server, so that it is
    // the one of the failed statement.
    const QString sErro = sc->GetMensagemErro();
    sc->RollbackTransacao();
    throw EDatabaseError(sErro.isEmpty() ? QStringLiteral("Erro ao executar DML.") : sErro);
  }
  sc->ComitaTransacao();
}

void TDBGridZEP::RemoveLayoutUsuario(const QString& sForm)
{
  if (RotaRemota()) {
    if (ConexaoServerClient)
      ConexaoServerClient->ExecutaDML(QStringLiteral("DELETE FROM GER_USUARIO_GRID WHERE USUARIO = ") +
                                          QString::number(Usuario) + QStringLiteral(" AND NOME_UNIT = ") +
                                          QuotedStr(sForm.toUpper()) + QStringLiteral(" AND NOME_GRID = ") +
                                          QuotedStr(NomeLayout().toUpper()),
                                      false);
    return;
  }
  if (!SQLConnection)
    return;
  TSQLDataSet sds;
  sds.SetSQLConnection(SQLConnection);
  sds.SetCommandText(QStringLiteral(
      "DELETE FROM GER_USUARIO_GRID WHERE USUARIO = :USUARIO AND NOME_UNIT = :NOMEUNIT AND NOME_GRID = :NOMEGRID"));
  sds.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(Usuario);
  sds.Params().ParamByName(QStringLiteral("NOMEUNIT")).SetAsString(sForm.toUpper());
  sds.Params().ParamByName(QStringLiteral("NOMEGRID")).SetAsString(NomeLayout().toUpper());
  sds.ExecSQL();
}

// ---------------------------------------------------------------- sorting

void TDBGridZEP::OrdenaPorColuna(int iColuna)
{
  TClientDataSet* cds = DataSet();
  if (!cds || iColuna < 0 || iColuna >= ColumnCount())
    return;
  QString sPrefixo;
  const QString sFixa = CamposOrdenacaoFixa.trimmed();
  if (!sFixa.isEmpty() && cds->FindField(sFixa))
    sPrefixo = sFixa + QLatin1Char(';');
  // Clears the mark wherever it stands, so that the one added at the end is the only one.
  for (int c = 0; c < ColumnCount(); ++c) {
    const QString sTitulo = TituloColuna(c);
    const int i = int(sTitulo.indexOf(sMarcaOrdem));
    if (i >= 0)
      SetTituloColuna(c, QString(sTitulo).remove(i, int(sMarcaOrdem.size())));
  }
  TField* pCampo = cds->FindField(CampoColuna(iColuna));
  if (!pCampo || pCampo->FieldKind() == fkCalculated)
    return;
  const QString sCampo = pCampo->FieldName();
  // Clicking DATA with GRUPO as the fixed field sorts by GRUPO;DATA_ORD when the dataset has
  // DATA_ORD, else by GRUPO;_ORDEMLINHA;DATA when it has _ORDEMLINHA, else by GRUPO;DATA. Without
  // a fixed field the prefix is empty.
  QString sIndice;
  if (cds->FindField(sCampo + QStringLiteral("_ORD")))
    sIndice = sPrefixo + sCampo + QStringLiteral("_ORD");
  else if (cds->FindField(QStringLiteral("_ORDEMLINHA")))
    sIndice = sPrefixo + QStringLiteral("_ORDEMLINHA;") + sCampo;
  else
    sIndice = sPrefixo + sCampo;
  pPvModelo->SetIndexFieldNames(sIndice);
  SetTituloColuna(iColuna, TituloColuna(iColuna) + sMarcaOrdem);
}

// ---------------------------------------------------------------- gestures

std::optional<QString> TDBGridZEP::TituloSoltoComBotaoDireito(int iColuna, bool bCtrl)
{
  if (bCtrl) {
    // The clicked column and every column left of it become fixed (-1: the indicator).
    SetFixedCols(iColuna < 0 ? 1 : PosicaoColuna(iColuna) + 2);
    return std::nullopt;
  }
  if (iColuna < 0)
    return std::nullopt;
  const QString sAnterior = TituloColuna(iColuna);
  const int iMaximo = TamanhoMaximoTitulo();
  const QLocale local(QLocale::Portuguese, QLocale::Brazil);
  const QString sPrompt = iMaximo > 0 ? Texto("Informe o Rótulo da Coluna (até %1 caracteres)",
                                              "Informe el Rótulo de la Columna (hasta %1 caracteres)")
                                            .arg(local.toString(iMaximo))
                                      : Texto("Informe o Rótulo da Coluna", "Informe el Rótulo de la Columna");
  // A title longer than the stored layout keeps (the sort's mark is not kept) is refused, and asked
  // again as typed for the user to shorten.
  QString sTitulo = sAnterior;
  // The typed text stays in sTitulo, so the next round opens with it. The loop ends by cancelling,
  // which changes nothing, or by a title that fits; the length is counted without the sort's mark,
  // as it would be saved.
  for (;;) {
    if (!ServicoDialogo().InputBox(Texto("Rótulo da Coluna", "Rótulo de la Columna"), sPrompt, sTitulo))
      return std::nullopt;
    const qsizetype nTitulo = QString(sTitulo).remove(sMarcaOrdem).size();
    if (iMaximo <= 0 || nTitulo <= iMaximo)
      break;
    MensagemDlg(Texto("O rótulo tem %1 caracteres, mais que os %2 que o rótulo de uma coluna pode ter: encurte-o.",
                      "El rótulo tiene %1 caracteres, más que los %2 que puede tener el rótulo de una columna: "
                      "acórtelo.")
                    .arg(local.toString(nTitulo), local.toString(iMaximo)),
                mtWarning, mbOK);
  }
  SetTituloColuna(iColuna, sTitulo);
  // The old title is returned so that TituloSolto can put it back if the save fails.
  return sAnterior;
}

// Called from event handlers, and Qt does not support an exception passing through its event loop,
// so a failure becomes a message and a false. With GravarEstado off nothing is written and the
// result is true.
bool TDBGridZEP::GravaEstadoOuAvisa(const QString& sAto)
{
  try {
    GravaEstado();
    return true;
  } catch (const std::exception& e) {
    MensagemDlg(Texto("Não foi possível %1: %2", "No fue posible %1: %2").arg(sAto, QString::fromUtf8(e.what())),
                mtError, mbOK);
    return false;
  }
}

QString TDBGridZEP::AtoGravaDisposicao() const
{
  return Texto("gravar a disposição das colunas da grade", "grabar la disposición de las columnas de la rejilla");
}

// Runs after a title's release has been handled, so a drag or a sort has already taken effect when
// the layout is saved. sAnterior has a value only after a rename, and it decides both the wording
// of the error and whether a title is put back.
void TDBGridZEP::TituloSolto(const QMouseEvent& m, int iColuna)
{
  std::optional<QString> sAnterior;
  if (m.button() == Qt::RightButton)
    sAnterior = TituloSoltoComBotaoDireito(iColuna, m.modifiers() & Qt::ControlModifier);
  const bool bGravado = GravaEstadoOuAvisa(
      sAnterior ? Texto("gravar o rótulo da coluna", "grabar el rótulo de la columna") : AtoGravaDisposicao());
  // What is shown is what is kept.
  if (!bGravado && sAnterior)
    SetTituloColuna(iColuna, *sAnterior);
}

bool TDBGridZEP::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // The corner over the row indicators: its release is a release on the indicator's title.
  if (pEvento->type() == QEvent::MouseButtonRelease && qobject_cast<QAbstractButton*>(pObjeto) &&
      pObjeto->parent() == this)
    TituloSolto(*static_cast<QMouseEvent*>(pEvento), -1);
  return QTableView::eventFilter(pObjeto, pEvento);
}

void TDBGridZEP::mousePressEvent(QMouseEvent* pEvento)
{
  if (pEvento->button() == Qt::LeftButton && GridSelecao && !ImageListSelecao.isEmpty()) {
    const QModelIndex indice = indexAt(pEvento->position().toPoint());
    TClientDataSet* cds = DataSet();
    if (indice.isValid() && cds && CampoColuna(indice.column()).toUpper() == QLatin1String("SEL")) {
      // The edit works on the dataset's current record, so the cursor must go to the clicked row
      // first; otherwise the mark of another record could flip.
      pPvModelo->PosicionaDataSet(indice.row());
      TField* pSel = cds->FieldByName(QStringLiteral("SEL"));
      cds->Edit();
      pSel->SetAsBoolean(!pSel->AsBoolean());
      cds->Post();
    }
  }
  QTableView::mousePressEvent(pEvento);
}

void TDBGridZEP::mouseReleaseEvent(QMouseEvent* pEvento)
{
  QTableView::mouseReleaseEvent(pEvento);
  GravaEstadoOuAvisa(AtoGravaDisposicao());
}

void TDBGridZEP::keyPressEvent(QKeyEvent* pEvento)
{
  // Shift+R removes the saved layout and Shift+E exports. Returning early keeps the key from
  // QTableView, which would use the letter for its keyboard search.
  if (pEvento->modifiers() & Qt::ShiftModifier) {
    if (pEvento->key() == Qt::Key_R) {
      RemoveEstado();
      return;
    }
    if (pEvento->key() == Qt::Key_E) {
      ExportToTxt();
      return;
    }
  }
  QTableView::keyPressEvent(pEvento);
}

void TDBGridZEP::paintEvent(QPaintEvent* pEvento)
{
  // A SEL column painted with images gets no title. Only a title with text is cleared, so the
  // change, made while painting, is not repeated at each paint.
  if (GridSelecao && ImageListSelecao.size() >= 2)
    for (int c = 0; c < ColumnCount(); ++c)
      if (CampoColuna(c).toUpper() == QLatin1String("SEL") && !TituloColuna(c).isEmpty())
        SetTituloColuna(c, QString());
  QTableView::paintEvent(pEvento);
  // While NomeForm is empty, each paint looks again. Once the layout is read, the flag keeps later
  // paints from reading it until DefineColunas clears it.
  if (GravarEstado && !estado_gravado && !NomeForm().isEmpty()) {
    try {
      LeEstado();
    } catch (const std::exception& e) {
      estado_gravado = true; // one report, not one per paint
      MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
  }
}

// ---------------------------------------------------------------- export

void TDBGridZEP::ExportToTxt()
{
  TClientDataSet* cds = DataSet();
  if (!cds || !cds->Active() || cds->IsEmpty())
    return;
  // The override cursors form a stack: the wait cursor goes on here, and the arrow on top of it
  // while the dialog is open. Each return below first takes the wait cursor off, or it would stay
  // over the whole program.
  QApplication::setOverrideCursor(Qt::WaitCursor);

  QString sArquivo;
  {
    TBuscaDirExp dlg(this);
    dlg.resize(dlg.width(), 150);
    dlg.bPbForcarCSV = true;
    dlg.iPbIdioma = Idioma;
    if (AntesDeExibirExportacao)
      AntesDeExibirExportacao(&dlg);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int iResultado = dlg.exec();
    QApplication::restoreOverrideCursor();
    sArquivo = dlg.edtArquivo->text();
    if (iResultado != QDialog::Accepted) {
      QApplication::restoreOverrideCursor();
      return;
    }
  }
  if (sArquivo.isEmpty()) {
    QApplication::restoreOverrideCursor();
    MensagemDlg(Texto("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]",
                      "Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"),
                mtWarning, mbOK);
    return;
  }
  const int iRegistro = cds->RecNo();
  setUpdatesEnabled(false);
  QString sAviso;
  try {
    std::vector<int> lColunas;
    QStringList lTitulos;
    // Columns go out in the order shown, not that of the model, and lColunas keeps that order for
    // the rows.
    for (int p = 0; p < ColumnCount(); ++p) {
      const int c = ColunaNaPosicao(p);
      lColunas.push_back(c);
      // The format has no quoting, so a semicolon inside a title or a cell is removed rather than
      // left to shift the columns: "A;B" is written AB.
      lTitulos
          << QString(pPvModelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()).remove(QLatin1Char(';'));
    }
    QString sTexto = lTitulos.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (int r = 0; r < pPvModelo->rowCount(); ++r) {
      QStringList lCelulas;
      for (int c : lColunas) {
        const QString sCampo = CampoColuna(c);
        // A column with no field still writes an empty cell, so each line has as many cells as
        // there are titles.
        const QVariant v = sCampo.trimmed().isEmpty() ? QVariant() : pPvModelo->Valor(r, sCampo);
        if (!v.isValid())
          lCelulas << QString();
        else if (GridSelecao && sCampo.compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0)
          lCelulas << (v.toBool() ? QStringLiteral("X") : QString());
        else
          lCelulas << TextoExibicao(v).remove(QLatin1Char(';'));
      }
      sTexto += lCelulas.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    QString sErro;
    // A refused write is raised as an exception so that it ends in the same handler as an error
    // while reading the rows.
    if (!SubstituiArquivo(sArquivo, CodificaWindows1252(sTexto), &sErro, TLeituraArquivo::Todos, &sAviso))
      throw EDatabaseError(sErro);
  } catch (const std::exception& e) {
    // Undone before the message, which would otherwise appear over a frozen grid with the wait
    // cursor still on.
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // The reason follows the message (the file and the system's words, when the write was refused).
    MensagemDlg(
        Texto("Não foi possível gerar o arquivo de exportação!", "¡No fue posible generar el archivo de exportación!") +
            u'\n' + QString::fromUtf8(e.what()),
        mtError, mbOK);
    return;
  }
  setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
  if (iRegistro > 0)
    cds->SetRecNo(iRegistro);
  MensagemDlg(Texto("Arquivo Texto [", "Archivo Texto [") + sArquivo + Texto("] gerado.", "] generado.") +
                  (sAviso.isEmpty() ? QString() : u'\n' + sAviso),
              mtInformation, mbOK);
}
