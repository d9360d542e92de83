#pragma once
// A data-aware table view of the suite's grid (TcxDBGridZEP): a table over an in-memory
// dataset with named columns, an optional find panel above it, and styles assigned by the
// grid. The view stores its layout (columns, order, widths, captions, visibility, sort and
// filter) as a small JSON document and restores itself from one.

#include "ui/Cores.h"
#include "ui/ModeloDataSet.h"

#include <QTableView>
#include <QWidget>

class QLineEdit;
class QTimer;
class TClientDataSet;

// A named style: a background colour and a free integer.
class TcxStyle
{
public:
  explicit TcxStyle(const QString& sNome, TColor cor = clDefault) : Name(sNome), Color(cor) {}
  QString Name;
  TColor Color = clDefault;
  int Tag = 0;
};

class TcxGridDBTableView : public QWidget
{
  Q_OBJECT
public:
  explicit TcxGridDBTableView(const QString& sNome, QWidget* pPai = nullptr);

  QString Name() const { return objectName(); }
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

  // Find panel: always shown or hidden; the text filters the rows after a delay.
  void SetPainelBuscaVisivel(bool b);
  bool PainelBuscaVisivel() const;
  QLineEdit* EdtBusca() const { return edtPvBusca; }
  int AtrasoBusca = 500;
  QString TextoBusca() const { return pPvModelo->TextoFiltro(); }
  // Applies a find text at once (as if typed and the delay elapsed).
  void AplicaBusca(const QString& sTexto);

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

  // The layout as stored, and a restore from a stored layout: columns the layout names and
  // the view lacks are created; False (and nothing changed) for a text of another format.
  QByteArray ArmazenaLayout() const;
  bool RestauraLayout(const QByteArray& bLayout);
  // Whether a stored text is a layout of this format.
  static bool EhLayout(const QByteArray& bLayout);

signals:
  // The table's viewport was painted.
  void Pintada();

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
  void SincronizaAtual(int iLinha);

  QLineEdit* edtPvBusca;
  QTableView* tvPvTabela;
  TModeloDataSet* pPvModelo;
  QTimer* tmrPvBusca;
  std::vector<int> lPvLarguras; // widths of hidden columns, kept for when they show again
};
