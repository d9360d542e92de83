#pragma once
// The print preview of the suite's listings and messages, made for the keyboard: every button of
// its toolbar is reached by Tab, Ctrl+P prints, and "Salvar PDF" (Ctrl+S, first on the bar) saves
// the document as a PDF file after asking its name. The first preview of a kind fills most of
// the screen; afterwards each opens where and as large as the user left the last one (kept
// between runs under its key). A PDF file, saved or printed to a file, is written whole or not at
// all, the older one kept byte for byte (GravaPDF, ImprimeArquivosPelaGravacao).

#include <QString>

#include <functional>
#include <memory>

class QAction;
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
  // Writes the document to a PDF file; false, with the refusal in the text given, when it cannot be
  // written whole.
  std::function<bool(const QString&, QString*)> fGeraPDF;
};

// Object name of the "Salvar PDF" action.
inline constexpr const char* AcaoSalvarPDF = "acSalvarPDF";

std::unique_ptr<QPrintPreviewDialog> CriaPreviewImpressao(QPrinter& Impressora, QWidget* pPai,
                                                          const TPreviewImpressao& Preview);

// The printer's button of a print preview: a document printed to a file (the print dialog's PDF
// printer, the only one where there is no printing system) is printed into memory and written
// whole through SubstituiArquivo, instead of by the print engine on the file itself; a failure is
// told and the preview stays open. The button's other connections and the preview's other actions
// are left as they are. Gives the button's action; nullptr when the preview has none Qt wired so.
QAction* ImprimeArquivosPelaGravacao(QPrintPreviewDialog& Preview);

// Writes what fImprime lays out on a printer set to an A4 PDF document titled sTitulo as the file
// sArquivo, whole or not at all: the printer writes a private file in memory (TArquivoEmMemoria),
// which, checked whole, SubstituiArquivo puts in place. False, with MensagemGravacao in psErro,
// when the document is not written whole: one the system cut (a full disk, a file-size limit) with
// the system's reason.
bool GravaPDF(const QString& sArquivo, const QString& sTitulo, const std::function<bool(QPrinter&)>& fImprime,
              QString* psErro = nullptr);
