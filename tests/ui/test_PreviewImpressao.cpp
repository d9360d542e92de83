// A printed document saved as a PDF file, by "Salvar PDF" or by the printer's button printing to
// a file (the print dialog answered as its user answers it): whole in its place (as pdfinfo reads it), or the older
// file byte for byte with the reason told. The print engine prints into memory: a full temporary folder does not touch
// it.

#include "ui/PreviewImpressao.h"

#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/Espera.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/RespostaModal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>

namespace {

QByteArray Conteudo(const QString& sArquivo)
{
  QFile arq(sArquivo);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

// Three pages, each with its number.
bool TresPaginas(QPrinter& Impressora)
{
  QPainter p;
  if (!p.begin(&Impressora))
    return false;
  for (int i = 1; i <= 3; ++i) {
    if (i > 1)
      Impressora.newPage();
    p.drawText(QPointF(200, 200), QStringLiteral("Página %1").arg(i));
  }
  return p.end();
}

// The pages poppler's pdfinfo reads in the file; -1 when it cannot read it.
int Paginas(const QString& sPdf)
{
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {sPdf});
  if (!pdfinfo.waitForFinished(iEsperaTeste) || pdfinfo.exitCode() != 0)
    return -1;
  for (const QByteArray& baLinha : pdfinfo.readAllStandardOutput().split('\n'))
    if (baLinha.startsWith("Pages:"))
      return baLinha.mid(6).trimmed().toInt();
  return -1;
}

// The document printed with the temporary folder set to sTemporarios.
bool GravaComTemporarios(const QString& sTemporarios, const QString& sPdf, QString& sErro)
{
  const QByteArray baTemporarios = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(sTemporarios));
  const bool bGravou = GravaPDF(sPdf, QStringLiteral("Listagem"), TresPaginas, &sErro);
  qputenv("TMPDIR", baTemporarios);
  return bGravou;
}

} // namespace

// The temporary folder full (a small tmpfs filled to its last byte): the PDF is written whole.
TEST(PreviewImpressao, PdfInteiroComATemporariaCheia)
{
  const TDiscoCheio disco;
  if (!disco.Posto())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
  ASSERT_TRUE(disco.Enche());
  QTemporaryDir pasta;
  const QString sPdf = pasta.filePath(QStringLiteral("listagem.pdf"));
  ASSERT_TRUE(QFile(sPdf).open(QIODevice::WriteOnly));
  QString sErro;
  EXPECT_TRUE(GravaComTemporarios(disco.Pasta(), sPdf, sErro)) << qPrintable(sErro);
  EXPECT_EQ(Paginas(sPdf), 3);
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("listagem.pdf")});
}

// A PDF that cannot be written whole leaves the older one byte for byte: on a full disk, with the
// system's reason; under a file-size limit that cuts the document the engine writes in memory, as
// a document not whole (the engine tells no reason).
TEST(PreviewImpressao, PdfRecusadoDeixaOAnteriorByteAByte)
{
  const TDiscoCheio disco(128 * 1024);
  if (!disco.Posto())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
  QTemporaryDir pasta;
  const QString sNoDiscoCheio = disco.Pasta() + QStringLiteral("/listagem.pdf");
  const QString sSobLimite = pasta.filePath(QStringLiteral("listagem.pdf"));
  QList<QByteArray> lAnteriores;
  for (const QString& sPdf : {sNoDiscoCheio, sSobLimite}) {
    ASSERT_TRUE(GravaPDF(sPdf, QStringLiteral("Anterior"), TresPaginas));
    lAnteriores << Conteudo(sPdf);
  }
  ASSERT_TRUE(disco.Enche());

  QString sErro;
  EXPECT_FALSE(GravaPDF(sNoDiscoCheio, QStringLiteral("Listagem"), TresPaginas, &sErro));
  EXPECT_EQ(sErro, QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                       .arg(sNoDiscoCheio, MotivoDiscoCheio()));
  bool bGravou = true;
  {
    const TLimiteDeArquivo limite(2000);
    ASSERT_TRUE(limite.Posto());
    bGravou = GravaPDF(sSobLimite, QStringLiteral("Listagem"), TresPaginas, &sErro);
  }
  EXPECT_FALSE(bGravou);
  EXPECT_EQ(
      sErro,
      QStringLiteral("Não foi possível gravar o arquivo [%1]: o documento gerado está incompleto").arg(sSobLimite));
  EXPECT_EQ(Conteudo(sNoDiscoCheio), lAnteriores[0]);
  EXPECT_EQ(Conteudo(sSobLimite), lAnteriores[1]);
  EXPECT_EQ(QDir(disco.Pasta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("listagem.pdf")});
}

namespace {

// Answers the print dialog as its user does: the file's name typed, OK pressed.
void RespondeImpressaoNoArquivo(const QString& sPdf)
{
  RespondeModal([sPdf](QWidget* w) {
    auto* dlg = qobject_cast<QPrintDialog*>(w);
    auto* nome = w->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!dlg || !nome || !nome->isEnabled()) {
      ADD_FAILURE() << "not the print dialog's file printer: " << w->metaObject()->className();
      w->close();
      return;
    }
    nome->setText(sPdf);
    dlg->accept();
  });
}

} // namespace

// The preview's printer button printing to a file (the print dialog's PDF printer, the only one
// where there is no printing system, as here and in CI): the document is written whole, or
// refused on a full disk with the system's reason, the older file byte for byte and the preview
// still open.
TEST(PreviewImpressao, ImpressaoNoArquivoInteiraOuRecusada)
{
  QPrinter impressora(QPrinter::HighResolution);
  if (impressora.outputFormat() != QPrinter::PdfFormat)
    GTEST_SKIP() << "a printing system is installed: the print dialog starts on a printer";
  const TDiscoCheio disco(128 * 1024);
  if (!disco.Posto())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
  TDialogoRoteirizado dialogos;
  TPreviewImpressao dados;
  dados.sTitulo = QStringLiteral("Listagem");
  dados.sChave = QStringLiteral("PreviewTeste");
  dados.sArquivoPDF = QStringLiteral("listagem.pdf");
  dados.fImprime = [](QPrinter* p) { TresPaginas(*p); };
  const std::unique_ptr<QPrintPreviewDialog> preview = CriaPreviewImpressao(impressora, nullptr, dados);
  QAction* imprimir = nullptr;
  for (QAction* a : preview->findChildren<QAction*>())
    if (a->shortcut() == QKeySequence(QKeySequence::Print))
      imprimir = a;
  ASSERT_TRUE(imprimir);

  const QString sNoDiscoCheio = disco.Pasta() + QStringLiteral("/listagem.pdf");
  ASSERT_TRUE(GravaPDF(sNoDiscoCheio, QStringLiteral("Anterior"), TresPaginas));
  const QByteArray baAnterior = Conteudo(sNoDiscoCheio);
  ASSERT_TRUE(disco.Enche());
  RespondeImpressaoNoArquivo(sNoDiscoCheio);
  imprimir->trigger();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                                 .arg(sNoDiscoCheio, MotivoDiscoCheio()));
  EXPECT_EQ(Conteudo(sNoDiscoCheio), baAnterior);
  EXPECT_NE(preview->result(), QDialog::Accepted);

  QTemporaryDir pasta;
  const QString sPdf = pasta.filePath(QStringLiteral("impresso.pdf"));
  RespondeImpressaoNoArquivo(sPdf);
  imprimir->trigger();
  EXPECT_EQ(Paginas(sPdf), 3);
  EXPECT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(preview->result(), QDialog::Accepted);
  EXPECT_EQ(QDir(disco.Pasta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("listagem.pdf")});
}
