#pragma once
// TdxGridReportLink: the printing link of the suite's grid. It prints the grid's active view
// (a table: the shown columns in their order, every row, across as many pages as needed; a
// chart: its picture on one page) with a page header and footer made of three parts each (left,
// centre, right: lines of text, the parts aligned on their last line) and an optional report
// title above the rows. "[Página #]" in a title line stands for the number of the page.
//
//   TdxGridReportLink link(grid);
//   link.PageHeader.CenterTitle = {"Estoque"};
//   link.PrinterPage.MarginTop = 25000;        // thousandths of a millimetre
//   link.Preview();                            // modal preview, printing from there
//   link.ExportaPDF("/tmp/estoque.pdf");        // or straight to a PDF file
//
// Also the drawing helpers of the grid's cells: the values of the record of a cell being drawn
// and the canvas whose colours the drawing uses.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPagedPaintDevice;
class TcxDBGridZEP;
class TcxGridTableView;

enum TdxScaleMode {
  smAdjust, // natural size (a chart keeps its proportions)
  smFit     // fitted to the page
};

// Page settings; lengths in thousandths of a millimetre.
struct TdxPrinterPage
{
  int MarginTop = 12700;
  int MarginBottom = 12700;
  int MarginLeft = 12700;
  int MarginRight = 12700;
  TdxScaleMode ScaleMode = smAdjust;
};

struct TdxPageTitleParts
{
  QStringList LeftTitle;
  QStringList CenterTitle;
  QStringList RightTitle;
};

class TdxGridReportLink : public QObject
{
  Q_OBJECT
public:
  explicit TdxGridReportLink(TcxDBGridZEP* pGrade, QObject* pOwner = nullptr);

  TcxDBGridZEP* Component() const { return pPvGrade; }
  TdxPrinterPage PrinterPage;
  QString ReportTitleText;
  TdxPageTitleParts PageHeader;
  TdxPageTitleParts PageFooter;

  // Paints every page on the device (a printer or a PDF writer); answers the page count.
  int Imprime(QPagedPaintDevice& Dispositivo);
  // The pages as a PDF file; false, with MensagemGravacao in psErro, when the file cannot be
  // written whole.
  bool ExportaPDF(const QString& sArquivo, QString* psErro = nullptr);
  // The print preview, modal. Tests answer it through ExibePreview instead.
  void Preview();
  std::function<void(TdxGridReportLink&)> ExibePreview;

  // A title line with its fields replaced for a page.
  static QString TextoDaPagina(const QString& sLinha, int iPagina);

private:
  QPointer<TcxDBGridZEP> pPvGrade;
};

// The record of a cell being drawn: the row of the view and the values of its columns.
struct TcxGridTableDataCellViewInfo
{
  TcxGridTableView* GridView = nullptr;
  int RecordIndex = -1; // row of the view
  // The value of the column of the view in this record; std::out_of_range outside the columns.
  QVariant Values(int iColuna) const;
};

// The canvas a cell is drawn on: its font and brush colours.
struct TcxCanvas
{
  QColor FontColor = Qt::black;
  QColor BrushColor = Qt::white;
};
