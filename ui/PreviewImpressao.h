#pragma once
// The print preview of the suite's listings and messages, made for the keyboard: every button of
// its toolbar is reached by Tab, Ctrl+P prints, and "Salvar PDF" (Ctrl+S, first on the bar) saves
// the document as a PDF file after asking its name. The first preview of a kind fills most of
// the screen; afterwards each opens where and as large as the user left the last one (kept
// between runs under its key).

#include <QString>

#include <functional>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

struct TPreviewImpressao
{
  QString sTitulo;     // the window's title
  QString sChave;      // key of its kept size and position
  QString sArquivoPDF; // the PDF file name proposed
  // Lays the document out on the printer's pages.
  std::function<void(QPrinter*)> fImprime;
  // Writes the document to a PDF file; false when it cannot be written.
  std::function<bool(const QString&)> fGeraPDF;
};

// Object name of the "Salvar PDF" action.
inline constexpr const char* AcaoSalvarPDF = "acSalvarPDF";

std::unique_ptr<QPrintPreviewDialog> CriaPreviewImpressao(QPrinter& Impressora, QWidget* pPai,
                                                          const TPreviewImpressao& Preview);

// Sets the printer to write an A4 PDF document to sArquivo, with sTitulo as the document's title.
void PreparaImpressoraPDF(QPrinter& Impressora, const QString& sArquivo, const QString& sTitulo);
