/*
 * Draws the rows of a dataset as a Qt chart, with a small toolbox above it. The series list, the
 * active diagram, the caption positions and the legend place are the state; the chart itself is
 * disposable, and Atualiza builds a new one from that state and swaps it in. Setters that affect
 * the drawing call Atualiza at once, while dataset signals go through AgendaAtualizacao, which
 * merges bursts into one redraw. Line and area diagrams get their value captions as separate text
 * items, which PosicionaRotulos places again whenever the plot area changes.
 */
#include "ui/cxGridChartView.h"

#include "db/ClientDataSet.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Written into each stored layout and compared by EhLayoutProprio, so changing it makes layouts
// saved earlier be refused.
const QString sFormatoGrafico = QStringLiteral("eis-layout-chart");

// Sets the order of the diagram selector and which entries of lPvDiagramas get their Kind. That
// array is indexed by the enum value, so a new kind also needs a larger array and a wider range
// check in RestauraLayout.
const TcxGridChartDiagramKind lKinds[] = {gdkColumn, gdkBar, gdkPie, gdkLine, gdkArea};

// Bar labels have no leader lines, so both outside positions give the same result. Positions
// without a bar equivalent, such as cvcpAbove, fall to the centre; cvcpNone does too, but the
// caller hides the labels then.
QAbstractBarSeries::LabelsPosition PosicaoBarra(TcxGridChartValueCaptionPosition e)
{
  switch (e) {
  case cvcpInsideBase: return QAbstractBarSeries::LabelsInsideBase;
  case cvcpInsideEnd: return QAbstractBarSeries::LabelsInsideEnd;
  case cvcpOutsideEnd:
  case cvcpOutsideEndWithLeaderLines: return QAbstractBarSeries::LabelsOutsideEnd;
  default: return QAbstractBarSeries::LabelsCenter;
  }
}

void PosicionaFatia(QPieSlice* f, TcxGridChartValueCaptionPosition e)
{
  f->setLabelVisible(e != cvcpNone);
  switch (e) {
  case cvcpInsideEnd: f->setLabelPosition(QPieSlice::LabelInsideNormal); break;
  case cvcpInsideBase: f->setLabelPosition(QPieSlice::LabelInsideTangential); break;
  case cvcpOutsideEnd:
    f->setLabelPosition(QPieSlice::LabelOutside);
    // The arm length is a share of the pie's radius: with a radius of 100 pixels this gives 2, and
    // the leader line case below gives 15.
    f->setLabelArmLengthFactor(0.02);
    break;
  case cvcpOutsideEndWithLeaderLines:
    f->setLabelPosition(QPieSlice::LabelOutside);
    f->setLabelArmLengthFactor(0.15);
    break;
  default: f->setLabelPosition(QPieSlice::LabelInsideHorizontal); break;
  }
}

Qt::Alignment AlinhamentoLegenda(TcxGridChartLegendPosition e)
{
  switch (e) {
  case cppLeft: return Qt::AlignLeft;
  case cppTop: return Qt::AlignTop;
  case cppBottom: return Qt::AlignBottom;
  // Serves cppDefault and cppRight; cppNone does not get here, as Atualiza asks for an alignment
  // only when the legend is shown.
  default: return Qt::AlignRight;
  }
}

// A value that does not convert counts as 0 rather than being left out, so the value lists stay as
// long as the category list.
double Numero(const QVariant& v)
{
  bool bOk = false;
  const double d = v.toDouble(&bOk);
  return bOk ? d : 0.0;
}

} // namespace

TcxGridDBChartView::TcxGridDBChartView(const QString& sNome, QWidget* pPai) : TcxCustomGridView(sNome, pPai)
{
  for (TcxGridChartDiagramKind e : lKinds)
    lPvDiagramas[e].Kind = e;
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);

  frmPvFerramentas = new QFrame(this);
  frmPvFerramentas->setObjectName(sNome + QStringLiteral("_ToolBox"));
  auto* layFerramentas = new QHBoxLayout(frmPvFerramentas);
  layFerramentas->setContentsMargins(2, 2, 2, 2);
  cbPvDiagrama = new QComboBox(frmPvFerramentas);
  cbPvDiagrama->setObjectName(sNome + QStringLiteral("_Diagrama"));
  // The kind travels as item data, so neither the choice handler nor SetDiagramaAtivo depends on
  // the order of the items.
  for (TcxGridChartDiagramKind e : lKinds)
    cbPvDiagrama->addItem(NomeDiagrama(e), int(e));
  btnPvPersonalizar = new QToolButton(frmPvFerramentas);
  btnPvPersonalizar->setObjectName(sNome + QStringLiteral("_Personalizar"));
  btnPvPersonalizar->setText(QStringLiteral("Personalizar"));
  btnPvPersonalizar->setPopupMode(QToolButton::InstantPopup);
  mnuPvSeries = new QMenu(btnPvPersonalizar);
  btnPvPersonalizar->setMenu(mnuPvSeries);
  layFerramentas->addWidget(cbPvDiagrama);
  layFerramentas->addWidget(btnPvPersonalizar);
  layFerramentas->addStretch(1);
  lay->addWidget(frmPvFerramentas);

  pPvGrafico = new QChartView(this);
  pPvGrafico->setObjectName(sNome + QStringLiteral("_Grafico"));
  pPvGrafico->setRenderHint(QPainter::Antialiasing);
  lay->addWidget(pPvGrafico, 1);
  VigiaPintura(pPvGrafico->viewport());

  // activated fires only on a choice by the user, so the setCurrentIndex call in SetDiagramaAtivo
  // does not come back here.
  connect(cbPvDiagrama, &QComboBox::activated, this,
          [this](int i) { SetDiagramaAtivo(TcxGridChartDiagramKind(cbPvDiagrama->itemData(i).toInt())); });
  // The menu is filled anew each time it opens, so it needs no upkeep when series are added,
  // renamed, moved or hidden.
  connect(mnuPvSeries, &QMenu::aboutToShow, this, [this] {
    mnuPvSeries->clear();
    for (int i : SeriesEmOrdem()) {
      QAction* a = mnuPvSeries->addAction(lPvSeries[size_t(i)].Caption);
      a->setCheckable(true);
      // Checked before toggled is connected, otherwise filling the menu would itself call
      // SetSerieVisivel and redraw the chart.
      a->setChecked(lPvSeries[size_t(i)].Visible);
      connect(a, &QAction::toggled, this, [this, i](bool b) { SetSerieVisivel(i, b); });
    }
  });
  AtualizaFerramentas();
  Atualiza();
}

QChart* TcxGridDBChartView::Chart() const { return pPvGrafico->chart(); }

QString TcxGridDBChartView::NomeDiagrama(TcxGridChartDiagramKind eKind)
{
  switch (eKind) {
  case gdkBar: return QStringLiteral("Barras");
  case gdkPie: return QStringLiteral("Pizza");
  case gdkLine: return QStringLiteral("Linhas");
  case gdkArea: return QStringLiteral("Áreas");
  default: return QStringLiteral("Colunas");
  }
}

void TcxGridDBChartView::SetDataSet(TClientDataSet* pDataSet)
{
  // Drops all connections from the old dataset to this view, so its later changes no longer cause
  // redraws. The QPointer turns null by itself if the dataset is destroyed, and this step is
  // skipped then.
  if (pPvDataSet)
    disconnect(pPvDataSet, nullptr, this, nullptr);
  pPvDataSet = pDataSet;
  if (pDataSet) {
    connect(pDataSet, &TClientDataSet::DadosAlterados, this, &TcxGridDBChartView::AgendaAtualizacao);
    connect(pDataSet, &TClientDataSet::RegistroAtualAlterado, this, &TcxGridDBChartView::AgendaAtualizacao);
  }
  Atualiza();
}

void TcxGridDBChartView::SetCampoCategorias(const QString& sCampo)
{
  sPvCategorias = sCampo;
  Atualiza();
}

int TcxGridDBChartView::CriaSerie(const QString& sCampo, const QString& sCaption)
{
  // SeriesCount() is read before the push, so the first series gets Order 0 and the second 1. The
  // returned index stays valid when MoveSerie changes the order, because only Order is rewritten.
  lPvSeries.push_back(TcxGridChartSeries{sCampo, sCaption.isEmpty() ? sCampo : sCaption, true, SeriesCount()});
  Atualiza();
  return SeriesCount() - 1;
}

int TcxGridDBChartView::SerieDoCampo(const QString& sCampo) const
{
  // The match ignores case, and with two series on one field the one created first is found.
  for (int i = 0; i < SeriesCount(); ++i)
    if (lPvSeries[size_t(i)].Campo.compare(sCampo, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void TcxGridDBChartView::SetSerieVisivel(int i, bool b)
{
  if (i < 0 || i >= SeriesCount())
    return;
  lPvSeries[size_t(i)].Visible = b;
  Atualiza();
}

void TcxGridDBChartView::SetCaptionSerie(int i, const QString& sCaption)
{
  if (i < 0 || i >= SeriesCount())
    return;
  lPvSeries[size_t(i)].Caption = sCaption;
  Atualiza();
}

std::vector<int> TcxGridDBChartView::SeriesEmOrdem() const
{
  std::vector<int> l(lPvSeries.size());
  for (size_t i = 0; i < l.size(); ++i)
    l[i] = int(i);
  std::stable_sort(l.begin(), l.end(),
                   [this](int a, int b) { return lPvSeries[size_t(a)].Order < lPvSeries[size_t(b)].Order; });
  return l;
}

void TcxGridDBChartView::MoveSerie(int i, int iPosicao)
{
  if (i < 0 || i >= SeriesCount())
    return;
  std::vector<int> l = SeriesEmOrdem();
  // Same scheme as for the bands: take out, clamp, insert, renumber from 0. With four series in
  // index order, MoveSerie(3, -5) clamps to 0 and gives {3, 0, 1, 2}.
  l.erase(std::find(l.begin(), l.end(), i));
  iPosicao = std::clamp(iPosicao, 0, int(l.size()));
  l.insert(l.begin() + iPosicao, i);
  for (size_t p = 0; p < l.size(); ++p)
    lPvSeries[size_t(l[p])].Order = int(p);
  Atualiza();
}

void TcxGridDBChartView::SetValueCaptionPosition(TcxGridChartDiagramKind eKind,
                                                 TcxGridChartValueCaptionPosition ePosicao)
{
  lPvDiagramas[eKind].ValueCaptionPosition = ePosicao;
  // Other diagrams only remember the setting until they become active. A change made through the
  // reference from Diagrama() does not redraw, so it needs a call to Atualiza.
  if (eKind == ePvAtivo)
    Atualiza();
}

void TcxGridDBChartView::SetDiagramaAtivo(TcxGridChartDiagramKind eKind)
{
  ePvAtivo = eKind;
  cbPvDiagrama->setCurrentIndex(cbPvDiagrama->findData(int(eKind)));
  Atualiza();
}

void TcxGridDBChartView::SetLegendPosition(TcxGridChartLegendPosition e)
{
  ePvLegenda = e;
  Atualiza();
}

void TcxGridDBChartView::SetToolBoxBorder(bool b)
{
  bPvBordaFerramentas = b;
  AtualizaFerramentas();
}

void TcxGridDBChartView::SetToolBoxCustomizeButton(bool b)
{
  bPvBotaoPersonalizar = b;
  AtualizaFerramentas();
}

void TcxGridDBChartView::SetToolBoxDiagramSelector(bool b)
{
  bPvSeletorDiagrama = b;
  AtualizaFerramentas();
}

void TcxGridDBChartView::AtualizaFerramentas()
{
  frmPvFerramentas->setFrameStyle(bPvBordaFerramentas ? QFrame::StyledPanel | QFrame::Raised : QFrame::NoFrame);
  cbPvDiagrama->setVisible(bPvSeletorDiagrama);
  btnPvPersonalizar->setVisible(bPvBotaoPersonalizar);
  // The frame goes away when both tools are off, so no empty bordered row is left above the chart.
  frmPvFerramentas->setVisible(bPvSeletorDiagrama || bPvBotaoPersonalizar);
}

// Loading many records can raise a signal for each one; the flag lets only the first start a
// timer, which runs once control is back in the event loop. So 500 signals in a row cost one
// redraw.
void TcxGridDBChartView::AgendaAtualizacao()
{
  if (bPvAtualizacaoAgendada)
    return;
  bPvAtualizacaoAgendada = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the redraw, so a change signalled while it runs can schedule another one.
    bPvAtualizacaoAgendada = false;
    Atualiza();
  });
}

void TcxGridDBChartView::PosicionaRotulos()
{
  for (const TRotuloValor& r : lPvRotulos) {
    // Gives chart coordinates, which suit the labels directly because they are child items of the
    // chart.
    const QPointF p = Chart()->mapToPosition(r.ponto, r.pSerie);
    const QRectF b = r.pItem->boundingRect();
    // For a point at (100, 50) and a label of 30 by 12, the corner is (85, 44) centred, (85, 54)
    // below, (64, 44) to the left and (85, 34) above. Inside and outside positions have no meaning
    // beside a point and are placed above.
    QPointF canto(p.x() - b.width() / 2, p.y() - b.height() / 2); // centred
    if (r.ePosicao == cvcpBelow)
      canto.setY(p.y() + 4);
    else if (r.ePosicao == cvcpLeft)
      canto = QPointF(p.x() - b.width() - 6, p.y() - b.height() / 2);
    else if (r.ePosicao != cvcpCenter)
      canto.setY(p.y() - b.height() - 4); // above
    r.pItem->setPos(canto);
  }
}

void TcxGridDBChartView::Atualiza()
{
  // The labels belong to the old chart, which is deleted further down, so the list must not keep
  // pointers to them.
  lPvRotulos.clear();
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  // Rows: one category each.
  QStringList lCategorias;
  std::vector<std::vector<double>> lValores; // per visible series, in order
  std::vector<int> lVisiveis;
  // lVisiveis holds series indexes in display order, and lValores runs parallel to it: lValores[s]
  // belongs to series lVisiveis[s].
  for (int i : SeriesEmOrdem())
    if (lPvSeries[size_t(i)].Visible)
      lVisiveis.push_back(i);
  if (pPvDataSet && pPvDataSet->Active()) {
    const TField* pCategoria = sPvCategorias.isEmpty() ? nullptr : pPvDataSet->FindField(sPvCategorias);
    std::vector<const TField*> lCampos;
    // Fields are looked up once, not for each row. A field that is not found stays in the list as
    // null and yields zeros, which keeps the lists parallel.
    for (int i : lVisiveis)
      lCampos.push_back(pPvDataSet->FindField(lPvSeries[size_t(i)].Campo));
    lValores.resize(lCampos.size());
    for (int r = 0; r < pPvDataSet->RecordCount(); ++r) {
      // Without a category field, or when it is not found, the records are labelled 1, 2, 3 and so
      // on.
      lCategorias << (pCategoria ? ValorComoTexto(pPvDataSet->Valor(r, pCategoria->Index())) : QString::number(r + 1));
      for (size_t s = 0; s < lCampos.size(); ++s)
        lValores[s].push_back(lCampos[s] ? Numero(pPvDataSet->Valor(r, lCampos[s]->Index())) : 0.0);
    }
  } else {
    // One empty list for each visible series, so the drawing code below can index lValores without
    // checking whether there is data.
    lValores.resize(lVisiveis.size());
  }
  const TcxGridChartValueCaptionPosition ePosicao = lPvDiagramas[ePvAtivo].ValueCaptionPosition;

  if (ePvAtivo == gdkPie) {
    auto* pizza = new QPieSeries;
    // A pie can show one series, so the first visible one in order is taken; with none visible the
    // pie stays empty.
    if (!lVisiveis.empty()) {
      pizza->setName(lPvSeries[size_t(lVisiveis[0])].Caption);
      for (int r = 0; r < lCategorias.size(); ++r)
        PosicionaFatia(pizza->append(lCategorias[r], lValores[0][size_t(r)]), ePosicao);
    }
    chart->addSeries(pizza);
  } else if (ePvAtivo == gdkColumn || ePvAtivo == gdkBar) {
    QAbstractBarSeries* barras =
        ePvAtivo == gdkColumn ? static_cast<QAbstractBarSeries*>(new QBarSeries) : new QHorizontalBarSeries;
    for (size_t s = 0; s < lVisiveis.size(); ++s) {
      auto* conjunto = new QBarSet(lPvSeries[size_t(lVisiveis[s])].Caption);
      for (double d : lValores[s])
        conjunto->append(d);
      barras->append(conjunto);
    }
    barras->setLabelsVisible(ePosicao != cvcpNone);
    barras->setLabelsPosition(PosicaoBarra(ePosicao));
    chart->addSeries(barras);
    auto* eixoCategorias = new QBarCategoryAxis;
    eixoCategorias->append(lCategorias);
    auto* eixoValores = new QValueAxis;
    // The horizontal diagram swaps the sides: categories on the left and values at the bottom.
    chart->addAxis(eixoCategorias, ePvAtivo == gdkColumn ? Qt::AlignBottom : Qt::AlignLeft);
    chart->addAxis(eixoValores, ePvAtivo == gdkColumn ? Qt::AlignLeft : Qt::AlignBottom);
    // attachAxis works only once both the series and the axis have been added to the chart, hence
    // the order of these calls.
    barras->attachAxis(eixoCategorias);
    barras->attachAxis(eixoValores);
  } else {
    auto* eixoCategorias = new QBarCategoryAxis;
    eixoCategorias->append(lCategorias);
    auto* eixoValores = new QValueAxis;
    chart->addAxis(eixoCategorias, Qt::AlignBottom);
    chart->addAxis(eixoValores, Qt::AlignLeft);
    // Starting both at 0 keeps the zero line in view: values 40 and 90 give a range of 0 to 90,
    // and -5 and 20 give -5 to 20.
    double dMinimo = 0, dMaximo = 0;
    for (size_t s = 0; s < lVisiveis.size(); ++s) {
      auto* linha = new QLineSeries;
      for (size_t r = 0; r < lValores[s].size(); ++r) {
        linha->append(double(r), lValores[s][r]);
        dMinimo = std::min(dMinimo, lValores[s][r]);
        dMaximo = std::max(dMaximo, lValores[s][r]);
      }
      QAbstractSeries* serie = linha;
      if (ePvAtivo == gdkArea) {
        auto* area = new QAreaSeries(linha);
        // An area series does not take ownership of its boundary line, so the line is made its
        // child and is deleted with it.
        linha->setParent(area);
        serie = area;
      }
      // Named on the series that is added to the chart, since the legend shows that one and not
      // the line inside an area.
      serie->setName(lPvSeries[size_t(lVisiveis[s])].Caption);
      chart->addSeries(serie);
      serie->attachAxis(eixoCategorias);
      serie->attachAxis(eixoValores);
      // Value captions placed by the diagram's setting, beside each point.
      if (ePosicao != cvcpNone)
        for (size_t r = 0; r < lValores[s].size(); ++r)
          lPvRotulos.push_back({new QGraphicsSimpleTextItem(QString::number(lValores[s][r]), chart),
                                QPointF(double(r), lValores[s][r]), serie, ePosicao});
    }
    // Set after the loop so that it covers every visible series. With no rows or only zeros both
    // limits are 0, and the axis runs from 0 to 1 instead of having no height.
    eixoValores->setRange(dMinimo, dMaximo > dMinimo ? dMaximo : dMinimo + 1);
  }
  chart->legend()->setVisible(ePvLegenda != cppNone);
  if (ePvLegenda != cppNone)
    chart->legend()->setAlignment(AlinhamentoLegenda(ePvLegenda));

  QChart* pAnterior = pPvGrafico->chart();
  pPvGrafico->setChart(chart);
  // setChart hands the old chart back to the caller, so it is deleted here, after the swap; its
  // series, axes and labels go with it.
  delete pAnterior;
  connect(chart, &QChart::plotAreaChanged, this, &TcxGridDBChartView::PosicionaRotulos);
  // Changes of the plot area made before the connection were not heard, so the labels need this
  // first placement.
  PosicionaRotulos();
}

// ---------------------------------------------------------------- layout

QByteArray TcxGridDBChartView::ArmazenaLayout() const
{
  QJsonArray lSeries;
  for (const TcxGridChartSeries& s : lPvSeries)
    lSeries.append(QJsonObject{{QStringLiteral("campo"), s.Campo},
                               {QStringLiteral("caption"), s.Caption},
                               {QStringLiteral("visivel"), s.Visible},
                               {QStringLiteral("ordem"), s.Order}});
  QJsonObject raiz;
  raiz[QStringLiteral("formato")] = sFormatoGrafico;
  raiz[QStringLiteral("view")] = Name();
  // Diagram and legend are stored as enum numbers, so reordering those enums would change the
  // meaning of saved layouts. Caption positions and toolbox settings are not stored.
  raiz[QStringLiteral("diagrama")] = int(ePvAtivo);
  raiz[QStringLiteral("categorias")] = sPvCategorias;
  raiz[QStringLiteral("series")] = lSeries;
  raiz[QStringLiteral("legenda")] = int(ePvLegenda);
  return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

bool TcxGridDBChartView::EhLayoutProprio(const QByteArray& bLayout) const
{
  // Bytes that are not valid JSON give a null document, for which isObject is false.
  const QJsonDocument doc = QJsonDocument::fromJson(bLayout);
  return doc.isObject() && doc.object().value(QStringLiteral("formato")).toString() == sFormatoGrafico;
}

bool TcxGridDBChartView::RestauraLayout(const QByteArray& bLayout)
{
  // Checked before anything is changed, so a refused layout leaves the view as it was.
  if (!EhLayoutProprio(bLayout))
    return false;
  const QJsonObject raiz = QJsonDocument::fromJson(bLayout).object();
  for (const QJsonValue& v : raiz.value(QStringLiteral("series")).toArray()) {
    const QJsonObject o = v.toObject();
    const QString sCampo = o.value(QStringLiteral("campo")).toString();
    // Series are matched by field; unknown ones are created, and those the layout does not mention
    // stay as they are.
    int i = SerieDoCampo(sCampo);
    if (i < 0) {
      lPvSeries.push_back(TcxGridChartSeries{sCampo, sCampo, true, SeriesCount()});
      i = SeriesCount() - 1;
    }
    // Taken only after the possible push_back, which could move the elements. A missing caption or
    // order keeps the present value, while a missing visibility means shown.
    TcxGridChartSeries& s = lPvSeries[size_t(i)];
    s.Caption = o.value(QStringLiteral("caption")).toString(s.Caption);
    s.Visible = o.value(QStringLiteral("visivel")).toBool(true);
    s.Order = o.value(QStringLiteral("ordem")).toInt(s.Order);
  }
  const QString sCategorias = raiz.value(QStringLiteral("categorias")).toString();
  if (!sCategorias.isEmpty())
    sPvCategorias = sCategorias;
  const int iDiagrama = raiz.value(QStringLiteral("diagrama")).toInt(int(ePvAtivo));
  const int iLegenda = raiz.value(QStringLiteral("legenda")).toInt(int(ePvLegenda));
  // Assigned directly, without a redraw, because SetDiagramaAtivo below draws once for all the
  // restored settings.
  ePvLegenda = iLegenda >= cppNone && iLegenda <= cppBottom ? TcxGridChartLegendPosition(iLegenda) : ePvLegenda;
  // The range is checked before the cast because the number also indexes lPvDiagramas: a stored 9
  // keeps the present diagram, a stored 2 selects the pie.
  SetDiagramaAtivo(iDiagrama >= gdkColumn && iDiagrama <= gdkArea ? TcxGridChartDiagramKind(iDiagrama) : ePvAtivo);
  return true;
}
