#include "ui/PreviewImpressao.h"

#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "ui/GeometriaJanela.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace {

// The bar ends with the printer's own button (the zoom and page boxes are no buttons).
QAction* AcaoDaImpressora(QToolBar& barra)
{
  const QList<QAction*> lAcoes = barra.actions();
  for (auto it = lAcoes.crbegin(); it != lAcoes.crend(); ++it)
    if (const QWidget* botao = barra.widgetForAction(*it);
        !(*it)->isSeparator() && botao && !botao->inherits("QComboBox"))
      return *it;
  return nullptr;
}

// A PDF the print engine wrote to its end: the file ends with "%%EOF", and the cross-reference
// table sits where the end says, at the offset the engine counted from the bytes it wrote (a part
// the device refused moves it).
bool PdfInteiro(const QByteArray& ba)
{
  if (!ba.startsWith("%PDF-") || !ba.trimmed().endsWith("%%EOF"))
    return false;
  const qsizetype iInicio = ba.lastIndexOf("startxref");
  if (iInicio < 0)
    return false;
  bool bNumero = false;
  const qsizetype iTabela = ba.mid(iInicio + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&bNumero);
  return bNumero && iTabela > 0 && iTabela < iInicio && ba.mid(iTabela, 4) == "xref";
}

// The print engine writes a file by its name and tells no byte its device refused: Impressora,
// set to a PDF document, prints (fImprime) into a private file in memory, which, when whole,
// takes the place of sArquivo (SubstituiArquivo). The printer is left naming sArquivo.
bool ImprimeNoArquivo(QPrinter& Impressora, const std::function<bool()>& fImprime, const QString& sArquivo,
                      QString* psErro)
{
  const TArquivoEmMemoria Documento;
  QString sMotivo;
  QByteArray baPdf;
  if (Documento.Criado(sMotivo)) {
    Impressora.setOutputFormat(QPrinter::PdfFormat);
    Impressora.setOutputFileName(Documento.Nome());
    const bool bImpresso = fImprime();
    Impressora.setOutputFileName(sArquivo);
    if (!bImpresso)
      sMotivo = QStringLiteral("o documento não pôde ser gerado");
    else if (Documento.Le(0, Documento.Tamanho(sMotivo), baPdf, sMotivo) && !PdfInteiro(baPdf))
      sMotivo = QStringLiteral("o documento gerado está incompleto");
  }
  if (!sMotivo.isEmpty()) {
    if (psErro)
      *psErro = MensagemGravacao(sArquivo, sMotivo);
    return false;
  }
  return SubstituiArquivo(sArquivo, baPdf, psErro);
}

// The printer's button, as the preview's own (the print dialog, then the print), but a document
// printed to a file (the dialog's PDF printer) goes through ImprimeNoArquivo; a failure is told
// and the preview stays.
void Imprime(QPrintPreviewDialog& Preview)
{
  QPrinter& Impressora = *Preview.printer();
  auto* quadro = Preview.findChild<QPrintPreviewWidget*>();
  QPrintDialog dlg(&Impressora, &Preview);
  if (!quadro || dlg.exec() != QDialog::Accepted)
    return;
  const QString sArquivo = Impressora.outputFormat() == QPrinter::PdfFormat ? Impressora.outputFileName() : QString();
  QString sErro;
  if (sArquivo.isEmpty())
    quadro->print();
  else if (!ImprimeNoArquivo(
               Impressora,
               [quadro] {
                 quadro->print();
                 return true;
               },
               sArquivo, &sErro)) {
    MensagemDlg(sErro, mtError, mbOK);
    return;
  }
  Preview.accept();
}

} // namespace

void ImprimeArquivosPelaGravacao(QPrintPreviewDialog& Preview)
{
  auto* barra = Preview.findChild<QToolBar*>();
  QAction* acao = barra ? AcaoDaImpressora(*barra) : nullptr;
  if (!acao)
    return;
  QObject::disconnect(acao, nullptr, &Preview, nullptr);
  QObject::connect(acao, &QAction::triggered, &Preview, [&Preview] { Imprime(Preview); });
}

std::unique_ptr<QPrintPreviewDialog> CriaPreviewImpressao(QPrinter& Impressora, QWidget* pPai,
                                                          const TPreviewImpressao& Preview)
{
  auto preview = std::make_unique<QPrintPreviewDialog>(&Impressora, pPai);
  preview->setWindowTitle(Preview.sTitulo);
  QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(), Preview.fImprime);
  if (!RestauraGeometria(preview.get(), Preview.sChave))
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
      const QRect area = tela->availableGeometry();
      preview->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, area.size() * 9 / 10, area));
    }
  GuardaGeometriaAoFechar(preview.get(), Preview.sChave);

  auto* barra = preview->findChild<QToolBar*>();
  if (!barra)
    return preview;
  // Ctrl+P presses the printer's button.
  if (QAction* imprimir = AcaoDaImpressora(*barra)) {
    imprimir->setShortcut(QKeySequence::Print);
    imprimir->setShortcutContext(Qt::WindowShortcut);
  }
  ImprimeArquivosPelaGravacao(*preview);
  // First on the bar: a narrow window never moves it into the bar's overflow.
  const QList<QAction*> lAcoes = barra->actions();
  auto* salvar = new QAction(QStringLiteral("Salvar PDF"), barra);
  barra->insertAction(lAcoes.value(0), salvar);
  barra->insertSeparator(lAcoes.value(0));
  salvar->setObjectName(QString::fromLatin1(AcaoSalvarPDF));
  salvar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  salvar->setShortcutContext(Qt::WindowShortcut);
  salvar->setToolTip(QStringLiteral("Salvar como documento PDF (Ctrl+S)"));
  QObject::connect(salvar, &QAction::triggered, preview.get(), [Preview] {
    TPedidoArquivo pedido;
    pedido.Modo = TPedidoArquivo::Salvar;
    pedido.sTitulo = QStringLiteral("Salvar PDF");
    pedido.sFiltro = QStringLiteral("Documento PDF|*.pdf");
    pedido.sExtensaoPadrao = QStringLiteral("pdf");
    pedido.sArquivo = Preview.sArquivoPDF;
    QString sArquivo;
    QString sErro;
    if (ServicoDialogo().EscolheArquivo(pedido, sArquivo) && !Preview.fGeraPDF(sArquivo, &sErro))
      MensagemDlg(sErro, mtError, mbOK);
  });
  // Every button is reached by Tab.
  for (QAction* a : barra->actions())
    if (QWidget* botao = barra->widgetForAction(a))
      botao->setFocusPolicy(Qt::StrongFocus);
  return preview;
}

bool GravaPDF(const QString& sArquivo, const QString& sTitulo, const std::function<bool(QPrinter&)>& fImprime,
              QString* psErro)
{
  QPrinter Impressora(QPrinter::HighResolution);
  Impressora.setOutputFormat(QPrinter::PdfFormat);
  Impressora.setPageSize(QPageSize(QPageSize::A4));
  Impressora.setDocName(sTitulo);
  return ImprimeNoArquivo(
      Impressora, [&] { return fImprime(Impressora); }, sArquivo, psErro);
}
