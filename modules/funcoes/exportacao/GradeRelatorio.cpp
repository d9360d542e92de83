// Operations of the report and query windows on their grids and charts: the printed page
// header and footer, the stock-age colours, the legend dialog, the chart series and the sort
// column of a grid.
#include "modules/funcoes/FuncoesGerais.h"

#include "ui/cxDBGridZEP.h"
#include "ui/dxGridReportLink.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

void TFuncoesGeraisExportacao::PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo,
                                               const QString& pUsuario, const QString& pEmpresa,
                                               const QString& pRevenda, const QString& pFiltro1,
                                               const QString& pFiltro2, const QString& pFiltro3,
                                               const QString& pFiltro4, const QString& pFiltro5)
{
  // The top margin grows with the left header: 25000 for five lines, 28000 when pFiltro4 is given,
  // 31000 when pFiltro5 is given. The later test wins, so pFiltro5 decides whenever it is filled.
  pLink->PrinterPage.MarginTop = 25000;
  if (!pFiltro4.isEmpty())
    pLink->PrinterPage.MarginTop = 28000;
  if (!pFiltro5.isEmpty())
    pLink->PrinterPage.MarginTop = 31000;
  pLink->ReportTitleText.clear();

  // The first three filters keep their lines even when empty; only the fourth and fifth are left
  // out when blank.
  QStringList lEsquerda = {QStringLiteral("Empresa: ") + pEmpresa, QStringLiteral("Revenda: ") + pRevenda, pFiltro1,
                           pFiltro2, pFiltro3};
  // Blank lines push the title down, one more for each extra filter: it stands on the third line
  // without them and on the fifth with both.
  QStringList lCentro = {QString(), QString()};
  if (!pFiltro4.isEmpty()) {
    lEsquerda << pFiltro4;
    lCentro << QString();
  }
  if (!pFiltro5.isEmpty()) {
    lEsquerda << pFiltro5;
    lCentro << QString();
  }
  lCentro << pTitulo;
  pLink->PageHeader.LeftTitle = lEsquerda;
  pLink->PageHeader.CenterTitle = lCentro;
  // The time is taken when the header is built, not when the page is printed.
  pLink->PageHeader.RightTitle = {QStringLiteral("Página: [Página #]"),
                                  QStringLiteral(" Data: ") +
                                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))};
  pLink->PageFooter.RightTitle = {pUsuario};
}

void TFuncoesGeraisExportacao::ImprimeGridGrafico(TdxGridReportLink* pLink, TcxCustomGridView* pLevelChart,
                                                  const QString& pTitulo, const QString& pUsuario,
                                                  const QString& pEmpresa, const QString& pRevenda,
                                                  const QString& pFiltro1, const QString& pFiltro2,
                                                  const QString& pFiltro3, const QString& pFiltro4,
                                                  const QString& pFiltro5)
{
  TdmFuncoesGerais* dm = dmFuncoesGerais ? dmFuncoesGerais : &Modulo();
  dm->PadraoRelatorio(pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1, pFiltro2, pFiltro3, pFiltro4, pFiltro5);
  // The chart scaling applies only when the chart is the view active in the grid.
  if (pLink->Component() && pLink->Component()->ActiveView() == pLevelChart)
    pLink->PrinterPage.ScaleMode = smAdjust;
  pLink->Preview();
  // The link is left at smFit whatever its scale mode was before the call.
  pLink->PrinterPage.ScaleMode = smFit;
}

void TFuncoesGeraisExportacao::CorDiasEstoque(int pColuna, const TcxGridTableDataCellViewInfo& pAViewInfo,
                                              TcxCanvas& pACanvas) const
{
  // The value is compared as a double, so the limits have no gaps: 15.5 is still black, 30 is grey
  // and 30.5 already falls in the band up to 60. A value that does not convert to a number counts
  // as 0 and gives black.
  const double dDias = pAViewInfo.Values(pColuna).toDouble();
  if (dDias < 16)
    pACanvas.FontColor = QColor(0, 0, 0);
  else if (dDias <= 30)
    pACanvas.FontColor = QColor(128, 128, 128);
  else if (dDias <= 60)
    pACanvas.FontColor = QColor(0, 128, 128);
  else if (dDias <= 90)
    pACanvas.FontColor = QColor(0, 0, 255);
  else
    pACanvas.FontColor = QColor(255, 0, 0);
}

void TFuncoesGeraisExportacao::AbreFormLegenda(const QString& pCaption, QWidget* pPanel)
{
  // Parent and position must be read before the panel moves into the dialog, since setParent
  // changes both.
  QWidget* pPaiAnterior = pPanel->parentWidget();
  const QPoint posAnterior = pPanel->pos();
  QDialog frm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  frm.setWindowTitle(pCaption);
  // Two extra pixels each way, with the panel at (1, 1), leave a one-pixel edge all round: a 300 x
  // 200 panel gets a 302 x 202 dialog.
  frm.setFixedSize(pPanel->size() + QSize(2, 2));
  if (const QScreen* tela = QGuiApplication::primaryScreen())
    frm.move(tela->availableGeometry().center() - frm.rect().center());
  pPanel->setParent(&frm);
  pPanel->move(1, 1);
  // setParent hides a widget, so the panel has to be shown again explicitly.
  pPanel->setVisible(true);
  // The panel goes back to its parent also when the dialog ends by an error.
  struct TDevolve
  {
    QWidget* p;
    QWidget* pPai;
    QPoint pos;
    // devolve is declared after frm and so is destroyed before it. The panel has left the dialog
    // by then; otherwise the dialog would delete it together with its other children.
    ~TDevolve()
    {
      p->setVisible(false);
      p->setParent(pPai);
      // The position is restored last because setParent puts the widget at (0, 0) of its new
      // parent.
      p->move(pos);
    }
  } devolve{pPanel, pPaiAnterior, posAnterior};
  if (ExibeFormLegenda)
    ExibeFormLegenda(frm);
  else
    frm.exec();
}

void TFuncoesGeraisExportacao::TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView* pView)
{
  if (pContador < 0 || pContador >= pView->SeriesCount())
    return;
  // The match is case-sensitive and may fall anywhere in the name: for "_QTD", a series on
  // TOTAL_QTD is shown and one on TOTAL_VLR is hidden.
  pView->SetSerieVisivel(pContador, pView->Serie(pContador).Campo.contains(pTipo));
}

void TFuncoesGeraisExportacao::ConfiguraGrafico(TcxGridDBChartView* pLevel, int pItem)
{
  // The view does not need to be a direct child of the grid: the nearest TcxDBGridZEP above it is
  // made to show it. Without such a grid, the view is only made visible.
  for (QWidget* w = pLevel->parentWidget(); w; w = w->parentWidget())
    if (auto* pGrade = qobject_cast<TcxDBGridZEP*>(w)) {
      pGrade->SetActiveView(pLevel);
      break;
    }
  pLevel->setVisible(true);
  static const char* const Tipos[] = {"_VLR", "_QTD", "_PER"};
  // A pItem outside 0 to 3 leaves the visibility of the series as it was.
  for (int i = 0; i < pLevel->SeriesCount(); ++i) {
    if (pItem >= 0 && pItem <= 2)
      TipoGrafico(QString::fromLatin1(Tipos[pItem]), i, pLevel);
    else if (pItem == 3)
      pLevel->SetSerieVisivel(i, true);
  }
}

void TFuncoesGeraisExportacao::AgrupaExpandeGrid(QAbstractButton* pBotao, TcxGridTableView* pView)
{
  // The action depends on the exact object name of the button, so renaming the button in its
  // window turns it off.
  if (pBotao->objectName() == u"spdExpande")
    pView->FullExpand();
  else if (pBotao->objectName() == u"spdAgrupa")
    pView->FullCollapse();
}

QString TFuncoesGeraisExportacao::RetornarIndiceCxGridZEP(QString& AscDesc, bool& IndiceDefault,
                                                          TcxGridTableView* Grade) const
{
  QString sResultado;
  for (int c = 0; c < Grade->ColumnCount(); ++c)
    if (Grade->SortIndex(c) >= 0) {
      sResultado = Grade->CampoColuna(c);
      AscDesc = Grade->SortOrder(c) == soAscending ? QStringLiteral("A") : QStringLiteral("D");
      IndiceDefault = true;
    }
  return sResultado;
}
