#pragma once
// TcxGridDBBandedTableView: the table view whose columns are grouped into bands, captioned
// groups shown in a row above the column headers. Each column belongs to one band (the first
// one unless said otherwise); the columns of a band stay side by side, bands in their order.
// Hiding a band hides its columns. The grid gives it the same four styles as a table view (the
// band captions take the header colour); zebra rows are for plain table views only.
// Its stored layout holds the table's part plus the bands (caption, place, visibility) and the
// band of each column.
//
//   auto* v = grid->CriaBandedView("grdNotasBanded");
//   v->SetDataSet(cds);
//   const int iNota = v->CriaBanda("Nota"), iValores = v->CriaBanda("Valores");
//   v->CriaColuna("NUMERO", "Número", 70, iNota);
//   v->CriaColuna("VALOR_TOTAL", "Total", 90, iValores);

#include "ui/cxGridView.h"

struct TcxGridBand
{
  QString Caption;
  int Position = 0; // place among the bands, 0 = first
  bool Visible = true;
};

class TcxGridDBBandedTableView : public TcxGridTableView
{
  Q_OBJECT
public:
  explicit TcxGridDBBandedTableView(const QString& sNome, QWidget* pPai = nullptr);

  // ---- bands
  int CriaBanda(const QString& sCaption);
  int BandCount() const { return int(lPvBandas.size()); }
  const TcxGridBand& Banda(int iBanda) const { return lPvBandas[size_t(iBanda)]; }
  void SetCaptionBanda(int iBanda, const QString& sCaption);
  void SetBandaVisivel(int iBanda, bool b);
  // Moves a band (with its columns) to a place among the bands.
  void MoveBanda(int iBanda, int iPosicao);

  // ---- columns with their band
  using TcxGridTableView::CriaColuna;
  int CriaColuna(const QString& sCampo, const QString& sTitulo, int iLargura, int iBanda);
  int BandaColuna(int iColuna) const;
  void SetBandaColuna(int iColuna, int iBanda);

  // The row of band captions, and where a band's caption lies in it (empty when the band
  // shows no column).
  QWidget* Faixa() const { return pPvFaixa; }
  QRect RetanguloBanda(int iBanda) const;

protected:
  QString FormatoLayout() const override;
  void ArmazenaExtra(QJsonObject& raiz) const override;
  void RestauraExtra(const QJsonObject& raiz) override;

private:
  // Places the columns band by band, keeping their order inside each band.
  void ArrumaColunas();
  std::vector<int> BandasEmOrdem() const;

  std::vector<TcxGridBand> lPvBandas;
  std::vector<int> lPvBandaColuna;
  QWidget* pPvFaixa;
};
