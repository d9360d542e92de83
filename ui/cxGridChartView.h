#pragma once
// TcxGridDBChartView: the grid's chart view over an in-memory dataset (Qt Charts). Each record
// is one category (the text of the category field); each series is a numeric field drawn in the
// active diagram: columns, horizontal bars, a pie (the first visible series), lines or areas.
// Every diagram keeps where its value captions go; the grid sets them from its caption setting
// (bars and the pie place them with the chart's own labels, lines and areas beside each point).
// A toolbox above the chart offers the diagram selector and a customize button (which series
// are shown); the legend may be hidden.
// Its stored layout holds the active diagram, the category field, the series (caption,
// visibility, order) and the legend's place.
//
//   auto* graf = grid->CriaChartView("grdNotasChart");
//   graf->SetDataSet(cds);
//   graf->SetCampoCategorias("EMITENTE");
//   graf->CriaSerie("VALOR_TOTAL", "Total");
//   grid->SetarPadraoGraficoZEP(graf);

#include "ui/cxGridView.h"

#include <QPointF>
#include <QPointer>

class QAbstractSeries;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QComboBox;
class QFrame;
class QMenu;
class QToolButton;

enum TcxGridChartDiagramKind { gdkColumn, gdkBar, gdkPie, gdkLine, gdkArea };

// Where the value captions of a diagram go.
enum TcxGridChartValueCaptionPosition {
  cvcpNone,
  cvcpCenter,
  cvcpInsideBase,
  cvcpInsideEnd,
  cvcpOutsideEnd,
  cvcpOutsideEndWithLeaderLines,
  cvcpAbove,
  cvcpBelow,
  cvcpLeft,
};

enum TcxGridChartLegendPosition { cppNone, cppDefault, cppLeft, cppTop, cppRight, cppBottom };

struct TcxGridChartDiagram
{
  TcxGridChartDiagramKind Kind = gdkColumn;
  TcxGridChartValueCaptionPosition ValueCaptionPosition = cvcpNone;
};

struct TcxGridChartSeries
{
  QString Campo;
  QString Caption;
  bool Visible = true;
  int Order = 0; // place among the series, 0 = first
};

class TcxGridDBChartView : public TcxCustomGridView
{
  Q_OBJECT
public:
  explicit TcxGridDBChartView(const QString& sNome, QWidget* pPai = nullptr);

  TClientDataSet* DataSet() const { return pPvDataSet; }
  void SetDataSet(TClientDataSet* pDataSet);

  // ---- categories and series
  QString CampoCategorias() const { return sPvCategorias; }
  void SetCampoCategorias(const QString& sCampo);
  int CriaSerie(const QString& sCampo, const QString& sCaption = QString());
  int SeriesCount() const { return int(lPvSeries.size()); }
  const TcxGridChartSeries& Serie(int i) const { return lPvSeries[size_t(i)]; }
  int SerieDoCampo(const QString& sCampo) const;
  void SetSerieVisivel(int i, bool b);
  void SetCaptionSerie(int i, const QString& sCaption);
  void MoveSerie(int i, int iPosicao);

  // ---- diagrams
  static QString NomeDiagrama(TcxGridChartDiagramKind eKind);
  TcxGridChartDiagram& Diagrama(TcxGridChartDiagramKind eKind) { return lPvDiagramas[size_t(eKind)]; }
  const TcxGridChartDiagram& Diagrama(TcxGridChartDiagramKind eKind) const { return lPvDiagramas[size_t(eKind)]; }
  void SetValueCaptionPosition(TcxGridChartDiagramKind eKind, TcxGridChartValueCaptionPosition ePosicao);
  TcxGridChartDiagramKind DiagramaAtivo() const { return ePvAtivo; }
  void SetDiagramaAtivo(TcxGridChartDiagramKind eKind);

  // ---- legend and toolbox
  TcxGridChartLegendPosition LegendPosition() const { return ePvLegenda; }
  void SetLegendPosition(TcxGridChartLegendPosition e);
  bool ToolBoxBorder() const { return bPvBordaFerramentas; }
  void SetToolBoxBorder(bool b);
  bool ToolBoxCustomizeButton() const { return bPvBotaoPersonalizar; }
  void SetToolBoxCustomizeButton(bool b);
  bool ToolBoxDiagramSelector() const { return bPvSeletorDiagrama; }
  void SetToolBoxDiagramSelector(bool b);
  QComboBox* SeletorDiagrama() const { return cbPvDiagrama; }
  QToolButton* BotaoPersonalizar() const { return btnPvPersonalizar; }

  QChartView* Grafico() const { return pPvGrafico; }
  QChart* Chart() const;
  // The value captions of a line or area diagram, each beside its point as the diagram's
  // setting says (above, below, left or centred on it).
  struct TRotuloValor
  {
    QGraphicsSimpleTextItem* pItem; // owned by the chart
    QPointF ponto;                  // category index and value
    QAbstractSeries* pSerie;
    TcxGridChartValueCaptionPosition ePosicao;
  };
  const std::vector<TRotuloValor>& RotulosValores() const { return lPvRotulos; }
  // Draws the chart again from the dataset's rows (done by itself when the rows change).
  void Atualiza();

  QByteArray ArmazenaLayout() const override;
  bool RestauraLayout(const QByteArray& bLayout) override;
  bool EhLayoutProprio(const QByteArray& bLayout) const override;

private:
  std::vector<int> SeriesEmOrdem() const;
  void AgendaAtualizacao();
  void AtualizaFerramentas();
  void PosicionaRotulos();

  QPointer<TClientDataSet> pPvDataSet;
  QString sPvCategorias;
  std::vector<TcxGridChartSeries> lPvSeries;
  TcxGridChartDiagram lPvDiagramas[5];
  TcxGridChartDiagramKind ePvAtivo = gdkColumn;
  TcxGridChartLegendPosition ePvLegenda = cppDefault;
  bool bPvBordaFerramentas = true;
  bool bPvBotaoPersonalizar = false;
  bool bPvSeletorDiagrama = false;
  bool bPvAtualizacaoAgendada = false;

  QFrame* frmPvFerramentas;
  QComboBox* cbPvDiagrama;
  QToolButton* btnPvPersonalizar;
  QMenu* mnuPvSeries;
  QChartView* pPvGrafico;
  std::vector<TRotuloValor> lPvRotulos;
};
