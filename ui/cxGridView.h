#pragma once
// The views of the suite's grid (TcxDBGridZEP). Every view has a name, stores its layout as a
// small JSON document of its own kind and restores itself from one, and tells the grid when it
// has been painted (the grid prepares a view at its first paint).
//
// TcxGridDBTableView: a table over an in-memory dataset with named columns, an optional find
// panel above it, and styles assigned by the grid; its layout holds the columns (order, widths,
// captions, visibility), the sort and the find text. The banded table view
// (cxGridBandedView.h) and the chart view (cxGridChartView.h) are the other kinds.

#include "ui/Cores.h"
#include "ui/ModeloDataSet.h"

#include <QTableView>
#include <QWidget>

class QJsonObject;
class QLineEdit;
class QTimer;
class TClientDataSet;

enum TcxDataSortOrder { soNone, soAscending, soDescending };

// A named style: a background colour and a free integer.
class TcxStyle
{
public:
  explicit TcxStyle(const QString& sNome, TColor cor = clDefault) : Name(sNome), Color(cor) {}
  QString Name;
  TColor Color = clDefault;
  int Tag = 0;
};

// Base of the grid's views.
class TcxCustomGridView : public QWidget
{
  Q_OBJECT
public:
  explicit TcxCustomGridView(const QString& sNome, QWidget* pPai = nullptr);

  QString Name() const { return objectName(); }
  // Caption of the view's tab when the grid shows its views as tabs; empty shows the name.
  QString Caption;

  // The layout as stored, and a restore from a stored layout; False (and nothing changed) for
  // a text that is not a layout of this view's kind.
  virtual QByteArray ArmazenaLayout() const = 0;
  virtual bool RestauraLayout(const QByteArray& bLayout) = 0;
  virtual bool EhLayoutProprio(const QByteArray& bLayout) const = 0;

signals:
  // The view was painted.
  void Pintada();

protected:
  // Reports the paints of a widget of the view as paints of the view.
  void VigiaPintura(QWidget* pWidget);
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  QWidget* pPvPintado = nullptr;
};

// A table over an in-memory dataset: the common part of the table and banded table views.
class TcxGridTableView : public TcxCustomGridView
{
  Q_OBJECT
public:
  explicit TcxGridTableView(const QString& sNome, QWidget* pPai = nullptr);

  QTableView* Tabela() const { return tvPvTabela; }
  TModeloDataSet* Modelo() const { return pPvModelo; }

  // Data source of the view.
  TClientDataSet* DataSet() const { return pPvModelo->DataSet(); }
  void SetDataSet(TClientDataSet* pDataSet) { pPvModelo->SetDataSet(pDataSet); }

  // Columns, in model order (the visual order may differ).
  int CriaColuna(const QString& sCampo, const QString& sTitulo = QString(), int iLargura = 0);
  int CriaColunaCheck(const QString& sCampo, const QString& sTitulo, int iLargura = 0);
  int ColumnCount() const { return pPvModelo->columnCount(); }
  int ColunaDoCampo(const QString& sCampo) const { return pPvModelo->ColunaDoCampo(sCampo); }
  QString CampoColuna(int iColuna) const;
  QString TituloColuna(int iColuna) const;
  void SetTituloColuna(int iColuna, const QString& sTitulo) { pPvModelo->SetTituloColuna(iColuna, sTitulo); }
  bool ColunaVisivel(int iColuna) const;
  void SetColunaVisivel(int iColuna, bool b);
  int LarguraColuna(int iColuna) const;
  void SetLarguraColuna(int iColuna, int iLargura);
  // Visual position (0 = first shown column) and back.
  int PosicaoColuna(int iColuna) const;
  void MoveColuna(int iColuna, int iPosicao);
  void EscondeTodasColunas();
  void SetColunaSomenteLeitura(int iColuna, bool b) { pPvModelo->SetSomenteLeitura(iColuna, b); }
  void SetFormatoColuna(int iColuna, const QString& sFormato);
  // Sort of a column: its place among the sorted columns (-1: not sorted) and direction, kept
  // as the model's IndexFieldNames. iSortIndex -1 removes the column from the sort.
  int SortIndex(int iColuna) const;
  TcxDataSortOrder SortOrder(int iColuna) const;
  void SetOrdenacaoColuna(int iColuna, int iSortIndex, TcxDataSortOrder eOrdem = soAscending);
  // Groups of the rows: the fields grouped (outer first; none: no groups), and all groups
  // expanded or collapsed to their outer group rows.
  void SetCamposGrupo(const QStringList& lCampos) { pPvModelo->SetCamposGrupo(lCampos); }
  void FullExpand() { pPvModelo->SetGruposExpandidos(true); }
  void FullCollapse() { pPvModelo->SetGruposExpandidos(false); }

  // Find panel: always shown or hidden; the text filters the rows after a delay. A record the
  // find hides is no longer current: the first record shown takes its place.
  void SetPainelBuscaVisivel(bool b);
  bool PainelBuscaVisivel() const;
  QLineEdit* EdtBusca() const { return edtPvBusca; }
  int AtrasoBusca = 500;
  QString TextoBusca() const { return pPvModelo->TextoFiltro(); }
  // Applies a find text at once (as if typed and the delay elapsed).
  void AplicaBusca(const QString& sTexto);
  // The text typed in the find panel whose delay has not yet elapsed is applied now: a command
  // that reads the rows shown reads the ones the text leaves.
  void AplicaBuscaPendente();

  // Filter row: one edit over each shown column (the check column has none); the text typed
  // keeps the rows whose cell shows it.
  void SetLinhaFiltroVisivel(bool b);
  bool LinhaFiltroVisivel() const;
  QLineEdit* EdtFiltroColuna(int iColuna) const;

  // Options.
  void SetIndicador(bool b);
  void SetEdicao(bool b);

  // Styles the grid assigns; null styles use the widget's colours.
  TcxStyle* StyleContent = nullptr;
  TcxStyle* StyleHeader = nullptr;
  TcxStyle* StyleFooter = nullptr;
  TcxStyle* StyleGroup = nullptr;
  TcxStyle* StyleContentOdd = nullptr;
  // Paints with the styles' current colours.
  void AplicaEstilos();

  // Columns the stored layout names and the view lacks are created.
  QByteArray ArmazenaLayout() const override;
  bool RestauraLayout(const QByteArray& bLayout) override;
  bool EhLayoutProprio(const QByteArray& bLayout) const override;

protected:
  // The kind's mark in its stored layouts.
  virtual QString FormatoLayout() const = 0;
  // What a kind adds to the stored layout, and reads back after the columns.
  virtual void ArmazenaExtra(QJsonObject&) const {}
  virtual void RestauraExtra(const QJsonObject&) {}
  // Widget placed between the find panel and the table (the bands' captions).
  void InsereAcimaDaTabela(QWidget* pWidget);

private:
  void SincronizaAtual(int iLinha);
  void FiltraPelaBusca(const QString& sTexto);
  void PosicionaFiltros();

  QWidget* pPvLinhaFiltro = nullptr;
  std::vector<QLineEdit*> lPvFiltros;
  QLineEdit* edtPvBusca;
  QTableView* tvPvTabela;
  TModeloDataSet* pPvModelo;
  QTimer* tmrPvBusca;
  std::vector<int> lPvLarguras; // widths of hidden columns, kept for when they show again
};

// The data-aware table view.
class TcxGridDBTableView : public TcxGridTableView
{
  Q_OBJECT
public:
  explicit TcxGridDBTableView(const QString& sNome, QWidget* pPai = nullptr) : TcxGridTableView(sNome, pPai) {}

  // Whether a stored text is a layout of a table view.
  static bool EhLayout(const QByteArray& bLayout);

protected:
  QString FormatoLayout() const override;
};
