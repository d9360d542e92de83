/*
 * Lays the grid's active view out on a paged device: titles around the body of each page, then the
 * chart scaled as one picture or the table row by row. Imprime does the drawing, and ExportaPDF
 * and the preview dialog only give it a different device, so a change there shows in both. Page
 * breaks come only between table rows, following a running y that the drawing lambdas share. Apart
 * from this, Values reads one cell of a record by column number.
 */
#include "ui/dxGridReportLink.h"

#include "app/GravacaoArquivo.h"
#include "ui/PreviewImpressao.h"
#include "ui/cxDBGridZEP.h"

#include <QBuffer>
#include <QChartView>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <stdexcept>

namespace {

// Millimetre thousandths to device pixels.
double Px(int iMilesimos, const QPagedPaintDevice& d) { return iMilesimos / 25400.0 * d.logicalDpiY(); }

// One part of a header or footer: its lines, the last one on the base line, aligned to a side.
void DesenhaParte(QPainter& p, const QStringList& lLinhas, int iPagina, const QRectF& area, Qt::Alignment eLado)
{
  const double dAltura = p.fontMetrics().lineSpacing();
  // Counting back from the bottom puts the last line on the base line: with bottom 500 and three
  // lines of 40, y starts at 380 and the lines fall at 380, 420 and 460.
  double y = area.bottom() - dAltura * lLinhas.size();
  for (const QString& s : lLinhas) {
    p.drawText(QRectF(area.left(), y, area.width(), dAltura), int(eLado | Qt::AlignVCenter),
               TdxGridReportLink::TextoDaPagina(s, iPagina));
    y += dAltura;
  }
}

} // namespace

TdxGridReportLink::TdxGridReportLink(TcxDBGridZEP* pGrade, QObject* pOwner) : QObject(pOwner), pPvGrade(pGrade) {}

QString TdxGridReportLink::TextoDaPagina(const QString& sLinha, int iPagina)
{
  QString s = sLinha;
  return s.replace(QStringLiteral("[Página #]"), QString::number(iPagina));
}

int TdxGridReportLink::Imprime(QPagedPaintDevice& d)
{
  // The margins come from PrinterPage instead, so coordinate 0 has to be the sheet's edge; they
  // are set before the painter begins so that the first page has them.
  d.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&d);
  if (!p.isActive())
    return 0;
  QFont fonte(QStringLiteral("DejaVu Sans"));
  fonte.setPointSizeF(8);
  p.setFont(fonte);
  const QRectF pagina(0, 0, d.width(), d.height());
  // A margin of 12700 at 300 dots an inch is 12700 / 25400 * 300 = 150 dots.
  const QRectF corpo = pagina.adjusted(Px(PrinterPage.MarginLeft, d), Px(PrinterPage.MarginTop, d),
                                       -Px(PrinterPage.MarginRight, d), -Px(PrinterPage.MarginBottom, d));
  const double dLinha = p.fontMetrics().lineSpacing() * 1.3;
  int iPagina = 0;
  // Header above the body, footer below it.
  auto NovaPagina = [&] {
    // A paged device starts with its first page open, so newPage is called from the second page
    // on.
    if (iPagina > 0)
      d.newPage();
    ++iPagina;
    const QRectF cabecalho(corpo.left(), 0, corpo.width(), corpo.top() - Px(1000, d));
    DesenhaParte(p, PageHeader.LeftTitle, iPagina, cabecalho, Qt::AlignLeft);
    DesenhaParte(p, PageHeader.CenterTitle, iPagina, cabecalho, Qt::AlignHCenter);
    DesenhaParte(p, PageHeader.RightTitle, iPagina, cabecalho, Qt::AlignRight);
    // The tallest of the three parts sets the height, so their last lines share one base line.
    const double dRodape =
        p.fontMetrics().lineSpacing() * std::max({qsizetype(1), PageFooter.LeftTitle.size(),
                                                  PageFooter.CenterTitle.size(), PageFooter.RightTitle.size()});
    const QRectF rodape(corpo.left(), corpo.bottom() + Px(1000, d), corpo.width(), dRodape);
    DesenhaParte(p, PageFooter.LeftTitle, iPagina, rodape, Qt::AlignLeft);
    DesenhaParte(p, PageFooter.CenterTitle, iPagina, rodape, Qt::AlignHCenter);
    DesenhaParte(p, PageFooter.RightTitle, iPagina, rodape, Qt::AlignRight);
  };
  NovaPagina();
  double y = corpo.top();
  // Drawn once, below the header of the first page; NovaPagina does not repeat it.
  if (!ReportTitleText.isEmpty()) {
    p.drawText(QRectF(corpo.left(), y, corpo.width(), dLinha), Qt::AlignHCenter | Qt::AlignVCenter, ReportTitleText);
    y += dLinha;
  }
  // Without a grid, or with a view that is neither chart nor table, the page keeps just its titles
  // and the result is 1.
  TcxCustomGridView* pView = pPvGrade ? pPvGrade->ActiveView() : nullptr;
  if (auto* pGrafico = qobject_cast<TcxGridDBChartView*>(pView)) {
    QWidget* w = pGrafico->Grafico();
    const double dPontos = d.logicalDpiX() / 96.0;
    const QRectF area(corpo.left(), y, corpo.width(), corpo.bottom() - y);
    // The chart drawn at a screen size and scaled to the device: the page's own size when
    // fitted (or never shown), else the size it has on screen, kept in proportion.
    const QSize tamanhoAnterior = w->size();
    const QSize tamanhoPagina = (area.size() / dPontos).toSize();
    if (PrinterPage.ScaleMode == smFit || !w->isVisible())
      w->resize(tamanhoPagina);
    const double dEscala = std::min(area.width() / w->width(), area.height() / w->height());
    p.save();
    p.translate(area.topLeft());
    p.scale(dEscala, dEscala);
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.restore();
    // The widget on screen is the one that was resized, so its size is put back.
    if (w->size() != tamanhoAnterior)
      w->resize(tamanhoAnterior);
  } else if (auto* pTabela = qobject_cast<TcxGridTableView*>(pView)) {
    // The shown columns in their visual order, widths fitted to the page when wider.
    std::vector<int> lColunas;
    // Positions count hidden columns too, so the outer loop runs over ColumnCount and the
    // visibility test drops them.
    for (int iPos = 0; iPos < pTabela->ColumnCount(); ++iPos)
      for (int c = 0; c < pTabela->ColumnCount(); ++c)
        if (pTabela->PosicaoColuna(c) == iPos && pTabela->ColunaVisivel(c))
          lColunas.push_back(c);
    // Screen widths (96 dots an inch) in the device's dots.
    const double dPontos = d.logicalDpiX() / 96.0;
    auto Largura = [&](int c) { return std::max(pTabela->LarguraColuna(c), 20) * dPontos; };
    double dTotal = 0;
    for (int c : lColunas)
      dTotal += Largura(c);
    // A total of 3000 dots on a body of 2250 gives 0.75. A total of 1500 stays at 1, except with
    // smFit, which stretches it by 1.5. Each width is at least 20 screen dots, so the total is 0
    // only when no column is shown.
    const double dEscala = dTotal <= 0                                                ? 1
                           : PrinterPage.ScaleMode == smFit || dTotal > corpo.width() ? corpo.width() / dTotal
                                                                                      : 1;
    auto Linha = [&](const std::function<QString(int)>& fTexto, bool bNegrito) {
      QFont f = fonte;
      f.setBold(bNegrito);
      p.setFont(f);
      double x = corpo.left();
      for (int c : lColunas) {
        const double w = Largura(c) * dEscala;
        const double dMargem = 2 * dPontos;
        p.drawText(QRectF(x + dMargem, y, w - 2 * dMargem, dLinha), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(fTexto(c), Qt::ElideRight, int(w - 2 * dMargem)));
        x += w;
      }
      p.setFont(fonte);
      y += dLinha;
    };
    auto Cabecalho = [&] { Linha([&](int c) { return pTabela->TituloColuna(c); }, true); };
    Cabecalho();
    TModeloDataSet* m = pTabela->Modelo();
    for (int r = 0; r < m->rowCount(); ++r) {
      // The test comes before drawing, so a row is not split between pages. NovaPagina leaves y
      // alone, so it goes back to the top before the captions repeat.
      if (y + dLinha > corpo.bottom()) {
        NovaPagina();
        y = corpo.top();
        Cabecalho();
      }
      if (m->EhLinhaGrupo(r)) {
        // A group row: its text across the row.
        QFont f = fonte;
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(corpo.left(), y, corpo.width(), dLinha), Qt::AlignLeft | Qt::AlignVCenter,
                   QString(m->NivelGrupo(r) * 4, u' ') + m->TextoCelula(r, 0));
        p.setFont(fonte);
        y += dLinha;
        continue;
      }
      Linha([&](int c) { return m->TextoCelula(r, c); }, false);
    }
  }
  return iPagina;
}

bool TdxGridReportLink::ExportaPDF(const QString& sArquivo, QString* psErro)
{
  // Laid out in memory, then written whole (SubstituiArquivo): the PDF writer does not tell a byte
  // its device refused.
  QByteArray baPdf;
  {
    // The block ends before baPdf is handed on, so the writer and the buffer are closed by then.
    QBuffer Documento(&baPdf);
    Documento.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&Documento);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    if (Imprime(pdf) <= 0) {
      if (psErro)
        *psErro = MensagemGravacao(sArquivo, QStringLiteral("o documento não pôde ser gerado"));
      return false;
    }
  }
  return SubstituiArquivo(sArquivo, baPdf, psErro);
}

void TdxGridReportLink::Preview()
{
  if (ExibePreview) {
    ExibePreview(*this);
    return;
  }
  QPrinter impressora(QPrinter::HighResolution);
  QPrintPreviewDialog dlg(&impressora, pPvGrade ? pPvGrade->window() : nullptr);
  // The dialog asks for the pages again when its settings change, so Imprime can run several times
  // on one link.
  connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { Imprime(*p); });
  ImprimeArquivosPelaGravacao(dlg);
  dlg.exec();
}

QVariant TcxGridTableDataCellViewInfo::Values(int iColuna) const
{
  // A null GridView raises the same exception as a column outside 0 to ColumnCount - 1.
  if (!GridView || iColuna < 0 || iColuna >= GridView->ColumnCount())
    throw std::out_of_range(QStringLiteral("Índice de coluna fora dos limites: %1").arg(iColuna).toStdString());
  return GridView->Modelo()->Valor(RecordIndex, GridView->CampoColuna(iColuna));
}
