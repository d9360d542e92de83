#include "ui/PreviewImpressao.h"

#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "ui/GeometriaJanela.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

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
  // The bar ends with the printer's own button: Ctrl+P presses it.
  const QList<QAction*> lAcoes = barra->actions();
  for (auto it = lAcoes.crbegin(); it != lAcoes.crend(); ++it)
    if (const QWidget* botao = barra->widgetForAction(*it);
        !(*it)->isSeparator() && botao && !botao->inherits("QComboBox")) {
      (*it)->setShortcut(QKeySequence::Print);
      (*it)->setShortcutContext(Qt::WindowShortcut);
      break;
    }
  // First on the bar: a narrow window never moves it into the bar's overflow.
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

namespace {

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

} // namespace

bool GravaPDF(const QString& sArquivo, const QString& sTitulo, const std::function<bool(QPrinter&)>& fImprime,
              QString* psErro)
{
  // The print engine writes a file by its name and tells no byte its device refused: it prints
  // into a private file in memory, which, when whole, takes the file's place.
  const TArquivoEmMemoria Documento;
  QString sMotivo;
  QByteArray baPdf;
  if (Documento.Criado(sMotivo)) {
    QPrinter Impressora(QPrinter::HighResolution);
    Impressora.setOutputFormat(QPrinter::PdfFormat);
    Impressora.setOutputFileName(Documento.Nome());
    Impressora.setPageSize(QPageSize(QPageSize::A4));
    Impressora.setDocName(sTitulo);
    if (!fImprime(Impressora))
      sMotivo = QStringLiteral("o documento não pôde ser gerado");
    else if (Documento.Le(baPdf, sMotivo) && !PdfInteiro(baPdf))
      sMotivo = QStringLiteral("o documento gerado está incompleto");
  }
  if (!sMotivo.isEmpty()) {
    if (psErro)
      *psErro = MensagemGravacao(sArquivo, sMotivo);
    return false;
  }
  return SubstituiArquivo(sArquivo, baPdf, psErro);
}
