#pragma once
// TcxDBGridZEP: the suite's grid with per-user view layouts.
//
// The grid holds one or more views (one shown at a time: the active view): table views,
// banded table views and chart views; it can show them as tabs at its top. For each
// view the user's layouts are kept in GER_GRID_USUARIO under the user, the owning form, the
// view's name and a layout number (Contador, 0 = the user's default). The first paint of a
// view takes a snapshot of its design and applies layout 0; LimpaConfiguracao goes back to
// the snapshot. Four style colours (header, group rows, content rows, footer) and a chart
// caption setting travel with each stored layout as a tagged text after the view's own part.
// The colours are the table and banded views' styles; the caption setting (0 to 4) places the
// value captions of the chart views' diagrams.
//
// Typical use:
//   auto* grid = new TcxDBGridZEP(this);               // owner form named, e.g. "frmAtualizaDados"
//   auto* view = grid->CriaView("grdResultadoView");
//   view->SetDataSet(cdsResultado);
//   view->CriaColuna("NUMERO_NOTA", "Nota", 80);
//   grid->SetSQLConnection(conexao);
//   grid->SetUsuario(Aplicacao->Usuario());
//   ...  grid->GravaPadraoGrid(false) stores the current layout as the user's default.
// Failures of the four layout operations raise EDatabaseError whose text is a fixed message,
// a line feed and the cause.

#include "ui/cxGridBandedView.h"
#include "ui/cxGridChartView.h"
#include "ui/cxGridView.h"

#include <QByteArray>
#include <QStackedLayout>

#include <functional>
#include <memory>

class QTabBar;
class TSQLConnection;

// Where the grid shows the tabs of its views.
enum TcxGridDetailTabsPosition { dtpNone, dtpTop };

class TcxDBGridZEP : public QWidget
{
  Q_OBJECT
public:
  explicit TcxDBGridZEP(QWidget* pPai = nullptr);
  ~TcxDBGridZEP() override;

  // ---- views
  TcxGridDBTableView* CriaView(const QString& sNome);
  TcxGridDBBandedTableView* CriaBandedView(const QString& sNome);
  TcxGridDBChartView* CriaChartView(const QString& sNome);
  TcxCustomGridView* ActiveView() const { return pPvViewAtiva; }
  void SetActiveView(TcxCustomGridView* pView);
  const std::vector<TcxCustomGridView*>& Views() const { return lPvViews; }
  // Tabs of the views (the root level's detail tabs): none, or at the top.
  TcxGridDetailTabsPosition DetailTabsPosition() const { return ePvAbas; }
  void SetDetailTabsPosition(TcxGridDetailTabsPosition e);
  QTabBar* Abas() const { return tabPvViews; }

  // ---- properties
  int Usuario() const { return fUsuario; }
  void SetUsuario(int i) { fUsuario = i; }
  int Contador() const { return fContador; }
  void SetContador(int i) { fContador = i; }
  int Idioma() const { return fIdioma; }
  void SetIdioma(int i) { fIdioma = i; }
  TSQLConnection* SQLConnection() const { return fSQLConnection; }
  void SetSQLConnection(TSQLConnection* p) { fSQLConnection = p; }
  QString Tecnologia() const { return fTecnologia; }
  void SetTecnologia(const QString& s) { fTecnologia = s; }
  QString ArqExcelExporta() const { return fsPvNomeArquivoExcel; }
  void SetArqExcelExporta(const QString& s) { fsPvNomeArquivoExcel = s; }
  QString ArqHTMLExporta() const { return fsPvNomeArquivoHTML; }
  void SetArqHTMLExporta(const QString& s) { fsPvNomeArquivoHTML = s; }
  bool Zebrar() const { return fZebrar; }
  void SetZebrar(bool b) { AjustaZebra(b); }
  // Raised after every RestauraPadraoGrid that did not fail, with the grid as sender.
  std::function<void(QObject*)> AfterRestore;

  // Owning form's name (NOME_UNIT, upper-cased when used); searched while empty.
  QString NomeFormPai;
  // True: each view is prepared (snapshot and layout 0) at its first paint.
  bool RestauraConfig = true;

  // Styles, owned by the grid and assigned to its views by name.
  TcxStyle* cxEstiloTitulo;
  TcxStyle* cxEstiloGrupo;
  TcxStyle* cxEstiloLinha;
  TcxStyle* cxEstiloTotalTitulo;
  TcxStyle* cxEstiloGraficoLegenda; // Tag: chart caption setting 0 to 4
  TcxStyle* cxEstiloZebrado;
  TcxStyle* cxEstiloNormal;
  TcxStyle* Estilo(const QString& sNome) const;

  // ---- layouts
  // Reads layout Contador of the user, form and active view and applies it; True when the
  // route's connection was available (whether or not a row existed).
  bool RestauraPadraoGrid();
  // Stores the active view's layout as layout Contador, in one transaction; with
  // bLcSomenteUpdate only an existing row's layout is replaced. True when the connection was
  // available.
  bool GravaPadraoGrid(bool bLcSomenteUpdate);
  // Prepares the active view once: design snapshot, then layout 0.
  void RestauraConfiguracaoPadrao();
  // Back to the active view's design snapshot with the default colours; stored rows stay.
  void LimpaConfiguracao();
  void SetarVariaveisPadrao();
  void AjustaPropriedadesDefault(bool bLcReiniciaCores);
  void AjustaZebra(bool Value);
  // Chart defaults: no legend, a toolbox without border with the customize button and the
  // diagram selector, and the views' tabs at the top of the grid.
  void SetarPadraoGraficoZEP(TcxGridDBChartView* grafico);
  // Value of one tag of a colour text: "0" for LEG-BKG-VALOR and "clDefault" for the others
  // when the tag is missing.
  static QString ObtemTagConfiguracao(const QString& sTexto, const QString& sLcTagIni);
  // The colour text of the current colours (seven CRLF-ended lines).
  QString StringConfigAuxiliar() const;
  void AfterRestoreConf(QObject* pSender);

  // The view's own part of a stored layout (without the colour text that may follow it), and
  // the restore of a view from a stored layout: False, and the view unchanged, for a layout of
  // another kind or format.
  static QByteArray ParteDaView(const QByteArray& bBlob);
  static bool RestauraLayoutView(TcxCustomGridView* pView, const QByteArray& bBlob);

  // Whether the active view has been prepared.
  bool ViewPreparada(const TcxCustomGridView* pView) const;

private:
  void AdicionaView(TcxCustomGridView* pView);
  QString NomeUnit();
  QByteArray MontaConfiguracao() const;
  void AplicaConfiguracao(const QByteArray& bBlob);
  void AplicaEstilosViews();
  QString Mensagem(const char* sPortugues, const char* sEspanhol) const;

  int fUsuario = 0;
  int fContador = 0;
  int fIdioma = 1;
  TSQLConnection* fSQLConnection = nullptr;
  QString fTecnologia;
  QString fsPvNomeArquivoExcel;
  QString fsPvNomeArquivoHTML;
  bool fZebrar = false;
  QString sPvListaAbasCriadas;
  QByteArray sPvConfiguracoes;
  std::vector<std::unique_ptr<TcxStyle>> lPvEstilos;
  std::vector<TcxCustomGridView*> lPvViews;
  TcxCustomGridView* pPvViewAtiva = nullptr;
  QStackedLayout* layPvViews;
  QTabBar* tabPvViews;
  TcxGridDetailTabsPosition ePvAbas = dtpNone;
};

// Name of the form that owns a widget for the layout tables: the nearest window around it,
// or empty when that window belongs to a non-visual component (see MarcaDonoNaoVisual).
QString NomeFormDono(const QWidget* pWidget);
// Marks a window created and owned by a non-visual component (the record picker's dialog):
// grids inside it store their layouts under an empty form name.
void MarcaDonoNaoVisual(QWidget* pJanela);
