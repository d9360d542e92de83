#include "ui/PreviewImpressao.h"

#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "ui/GeometriaJanela.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTemporaryFile>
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
    if (const QWidget* botao = barra->widgetForAction(*it); !(*it)->isSeparator() && botao && !botao->inherits("QComboBox")) {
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

bool GravaPDF(const QString& sArquivo, const QString& sTitulo, const std::function<bool(QPrinter&)>& fImprime,
              QString* psErro)
{
  QTemporaryFile Temporario(QDir(QDir::tempPath()).filePath(QStringLiteral("pdf-XXXXXX.pdf")));
  bool bImpresso = Temporario.open();
  if (bImpresso) {
    QPrinter Impressora(QPrinter::HighResolution);
    Impressora.setOutputFormat(QPrinter::PdfFormat);
    Impressora.setOutputFileName(Temporario.fileName());
    Impressora.setPageSize(QPageSize(QPageSize::A4));
    Impressora.setDocName(sTitulo);
    bImpresso = fImprime(Impressora);
  }
  if (!bImpresso) {
    if (psErro)
      *psErro = MensagemGravacao(sArquivo, QStringLiteral("o documento não pôde ser gerado"));
    return false;
  }
  return CopiaArquivo(Temporario.fileName(), sArquivo, psErro);
}
