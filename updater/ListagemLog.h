#pragma once
// TfrmImpErros: the printed listing of a run log, "LOG DE EXECUÇÃO" / "ATUALIZAÇÃO DAS NOTAS DE
// ENTRADA", on landscape pages in a fixed-width font: company and dealership, titles, issue date
// and "Página: n de m" on every page, the column header of the log over the columns of the lines
// (see Colunas), one printed line per log line (cut at 132 characters, the font fitting the
// widest line to the page) and the user's name at the foot. Never shown itself: its preview
// prints it or saves it as a PDF document (Ctrl+S, or its button, which Tab reaches); the preview
// opens as large as the screen allows and keeps the size the user gives it for the next listing.
// The printed rows are kept in a data file beside the program ("TMP" + user code + ".XML") until
// the next listing replaces it.

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class TAplicacao;

class TfrmImpErros : public QObject
{
  Q_OBJECT
public:
  explicit TfrmImpErros(TAplicacao& apl, QObject* pOwner = nullptr);

  QString VNomeArqErros;
  QString Titulo_Relatorio;
  QString Orientacao = QStringLiteral("L");
  QString NumeroDN;
  QString labTitulo1;
  QString labTitulo2;
  QString labCabecalho;
  // Folder of the data file: the program's folder.
  QString sPastaDados;

  // Names the data file for the signed-in user, deletes an older one and starts an empty list.
  void CriaArqErros();
  // Appends a printed line: one longer than a row (132 characters) goes on in the rows below it,
  // broken after a blank where the row has one in its second half, so no word of it is lost.
  void AdicionaErro(const QString& sLinha);
  const QStringList& Erros() const { return lPvErros; }
  // Writes the rows to the data file; false, with MensagemGravacao in psErro, when it cannot be
  // written whole.
  bool GravaArqErros(QString* psErro = nullptr) const;

  // Header and footer texts as the report events fill them (company, dealership, DN, user).
  QString labEmpresa() const;
  QString labRevenda() const;
  QString labNumeroDN() const { return QStringLiteral("Número DN: ") + NumeroDN; }
  QString labUsuario() const;

  // Lays the listing out on the printer's pages (landscape when Orientacao is "L"); false when
  // the printer (or the PDF file) cannot be written.
  bool Imprime(QPrinter& Impressora);
  // Writes the listing to a PDF file (GravaPDF); false, with MensagemGravacao in psErro, when the
  // file cannot be written whole.
  bool GeraPDF(const QString& sArquivo, QString* psErro = nullptr);
  // The preview of the listing on the printer (CriaPreviewImpressao), whose "Salvar PDF" writes
  // the listing to the file the user names.
  std::unique_ptr<QPrintPreviewDialog> CriaPreview(QPrinter& Impressora);
  // The modal preview (print, or save as PDF); replaced by tests.
  std::function<void(TfrmImpErros&)> ExibePreview;
  // Fills the data file (a refusal is told) and shows the preview.
  void Executa();

  static constexpr int iLarguraLinha = 132;

  // The header and the lines as printed. The outcome lines of a run have the form "left - rest"
  // (number/transaction, or dealership/number/transaction, then the access key or the message):
  // their left parts are padded to one width, so that every rest starts at one column, and the
  // header's titles (separated by two blanks or more) are placed over the columns: the first at
  // the left, the second where the rests start and a third where the message follows the 44
  // digits of an access key. Without such lines both are printed as they are.
  struct TTextoColunas
  {
    QString sCabecalho;
    QStringList lLinhas;
  };
  static TTextoColunas Colunas(const QString& sCabecalho, const QStringList& lLinhas);

private:
  TAplicacao& aplPv;
  QStringList lPvErros;
};
