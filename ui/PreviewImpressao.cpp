#include "ui/PreviewImpressao.h"

#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "ui/GeometriaJanela.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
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

#include <algorithm>
#include <cctype>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The offset a cross-reference entry or the end names: ten digits at most (no sign, no blank).
qint64 Posicao(QByteArrayView Texto)
{
  bool bNumero = false;
  const qint64 i = Texto.size() > 0 && Texto.size() <= 10 && std::isdigit(uchar(Texto.front())) != 0
                       ? Texto.toLongLong(&bNumero)
                       : -1;
  return bNumero ? i : -1;
}

// A PDF the print engine wrote whole: it begins as a PDF, and its end is the cross-reference
// table where the end says it sits (at the offset the engine counted from the bytes it wrote: a
// part the device refused moves everything after it), every entry whole, each object in use where
// its entry says, then the trailer (its /Size the table's, its /Root), startxref and %%EOF. Read
// piece by piece from the file in memory; false, with the reason in sMotivo when it could not be
// read, when it is not whole.
bool PdfInteiro(const TArquivoEmMemoria& Documento, QString& sMotivo)
{
  const qint64 iTamanho = Documento.Tamanho(sMotivo);
  QByteArray baInicio;
  QByteArray baFim;
  if (iTamanho < 0 || !Documento.Le(0, 5, baInicio, sMotivo) ||
      !Documento.Le(std::max<qint64>(iTamanho - 1024, 0), 1024, baFim, sMotivo) || baInicio != "%PDF-")
    return false;
  const qsizetype iStartxref = baFim.lastIndexOf("startxref");
  const QList<QByteArray> lFim = baFim.mid(iStartxref).simplified().split(' ');
  const qint64 iTabela = iStartxref < 0 || lFim.size() != 3 || lFim[2] != "%%EOF" ? -1 : Posicao(lFim[1]);
  QByteArray baTabela;
  if (iTabela < 0 || iTabela >= iTamanho || !Documento.Le(iTabela, iTamanho - iTabela, baTabela, sMotivo))
    return false;
  // "xref", then sections of "first count" and count entries of 20 bytes ("offset generation n|f"
  // and a two-byte end of line), then the trailer.
  const auto Linha = [&](qsizetype& i) {
    const qsizetype iFimLinha = baTabela.indexOf('\n', i);
    const QByteArray ba = iFimLinha < 0 ? QByteArray() : baTabela.mid(i, iFimLinha - i).trimmed();
    i = iFimLinha < 0 ? baTabela.size() : iFimLinha + 1;
    return ba;
  };
  qsizetype i = 0;
  if (Linha(i) != "xref")
    return false;
  qint64 iObjetos = 0;
  QByteArray baObjeto;
  for (QByteArray baSecao = Linha(i); baSecao != "trailer"; baSecao = Linha(i)) {
    const QList<QByteArray> lSecao = baSecao.split(' ');
    const qint64 iPrimeiro = lSecao.size() == 2 ? Posicao(lSecao[0]) : -1;
    const qint64 iQuantos = lSecao.size() == 2 ? Posicao(lSecao[1]) : -1;
    if (iPrimeiro < 0 || iQuantos < 0 || i + iQuantos * 20 > baTabela.size())
      return false;
    for (qint64 iObjeto = iPrimeiro; iObjeto < iPrimeiro + iQuantos; ++iObjeto, i += 20) {
      const QByteArray baEntrada = baTabela.mid(i, 20);
      const QByteArrayView Fim = QByteArrayView(baEntrada).last(2);
      const qint64 iPosicao = Posicao(QByteArrayView(baEntrada).first(10));
      const qint64 iGeracao = Posicao(QByteArrayView(baEntrada).sliced(11, 5));
      if (iPosicao < 0 || iGeracao < 0 || baEntrada[10] != ' ' || baEntrada[16] != ' ' ||
          (baEntrada[17] != 'n' && baEntrada[17] != 'f') || (Fim != " \n" && Fim != "\r\n" && Fim != " \r"))
        return false;
      if (baEntrada[17] == 'n' &&
          (iPosicao >= iTabela || !Documento.Le(iPosicao, 32, baObjeto, sMotivo) ||
           !baObjeto.startsWith(QByteArray::number(iObjeto) + ' ' + QByteArray::number(iGeracao) + " obj")))
        return false;
    }
    iObjetos = std::max(iObjetos, iPrimeiro + iQuantos);
  }
  // The trailer's dictionary, then the end read first.
  const qsizetype iFimDicionario = baTabela.indexOf(">>", i);
  const QByteArray baTrailer = iFimDicionario < 0 ? QByteArray() : baTabela.mid(i, iFimDicionario + 2 - i).simplified();
  const qsizetype iSize = baTrailer.indexOf("/Size ");
  return baTrailer.startsWith("<<") && iSize >= 0 && baTrailer.contains("/Root ") &&
         Posicao(baTrailer.mid(iSize + 6).split(' ').value(0)) == iObjetos &&
         baTabela.mid(iFimDicionario + 2).simplified() == "startxref " + lFim[1] + " %%EOF";
}

// Why the document the print engine wrote is cut, when the system refused its bytes (a full disk
// under a private file of the temporary folder, the process's file-size limit): the engine tells
// no byte refused, so the next byte is written where the engine's next would have gone, past the
// document's end, and the system's refusal of it is the reason (MotivoDoSistema); empty when the
// system takes it (the document was cut otherwise). The document is discarded either way.
QString MotivoDoCorte(const TArquivoEmMemoria& Documento)
{
  const int fd = open(QFile::encodeName(Documento.Nome()).constData(), O_WRONLY | O_CLOEXEC);
  struct stat st
  {};
  const bool bRecusado = fd >= 0 && fstat(fd, &st) == 0 && pwrite(fd, "\n", 1, st.st_size) < 0;
  const int iErro = errno;
  if (fd >= 0)
    close(fd);
  return bRecusado ? MotivoDoSistema(iErro) : QString();
}

// The print engine writes a file by its name and tells no byte its device refused: Impressora,
// set to a PDF document, prints (fImprime) into a private file in memory, which, when whole,
// is copied into the place of sArquivo (SubstituiArquivo). The printer is left naming sArquivo.
bool ImprimeNoArquivo(QPrinter& Impressora, const std::function<bool()>& fImprime, const QString& sArquivo,
                      QString* psErro)
{
  const TArquivoEmMemoria Documento;
  QString sMotivo;
  if (Documento.Criado(sMotivo)) {
    Impressora.setOutputFormat(QPrinter::PdfFormat);
    Impressora.setOutputFileName(Documento.Nome());
    const bool bImpresso = fImprime();
    Impressora.setOutputFileName(sArquivo);
    if (!bImpresso)
      sMotivo = QStringLiteral("o documento não pôde ser gerado");
    else if (!PdfInteiro(Documento, sMotivo) && sMotivo.isEmpty()) {
      const QString sCorte = MotivoDoCorte(Documento);
      sMotivo = QStringLiteral("o documento gerado está incompleto") +
                (sCorte.isEmpty() ? QString() : QStringLiteral(": ") + sCorte);
    }
  }
  if (!sMotivo.isEmpty()) {
    if (psErro)
      *psErro = MensagemGravacao(sArquivo, sMotivo);
    return false;
  }
  return SubstituiArquivo(
      sArquivo,
      [&Documento](QIODevice& Destino, QString& sMotivoCopia) { return Documento.Copia(Destino, sMotivoCopia); },
      psErro);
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

QAction* ImprimeArquivosPelaGravacao(QPrintPreviewDialog& Preview)
{
  // The printer's button is the dialog's action named as Qt names it ("Print", in the user's
  // language), wired to the dialog's print slot: only that connection is replaced.
  const QString sImprimir = QCoreApplication::translate("QPrintPreviewDialog", "Print");
  for (QAction* acao : Preview.findChildren<QAction*>())
    if (acao->text() == sImprimir && QObject::disconnect(acao, SIGNAL(triggered(bool)), &Preview, SLOT(_q_print()))) {
      QObject::connect(acao, &QAction::triggered, &Preview, [&Preview] { Imprime(Preview); });
      return acao;
    }
  return nullptr;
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
  if (QAction* imprimir = ImprimeArquivosPelaGravacao(*preview)) {
    imprimir->setShortcut(QKeySequence::Print);
    imprimir->setShortcutContext(Qt::WindowShortcut);
  }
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
