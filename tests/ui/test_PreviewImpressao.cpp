// A printed document saved as a PDF file, by "Salvar PDF" or by the printer's button printing to
// a file (the print dialog answered as its user answers it): whole in its place (as pdfinfo reads it), or the older
// file byte for byte with the reason told. The print engine prints into memory: a full temporary folder does not touch
// it, but where the process does not see /proc (and prints into the temporary folder).

#include "ui/PreviewImpressao.h"

#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/Espera.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/SemProc.h"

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
#include <QToolBar>

#include <optional>
#include <utility>

#include <unistd.h>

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

namespace {

// The temporary folder full: a small tmpfs filled to its last byte; the PDF to write, in a folder of
// its own.
class TemporariaCheia : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!disco.Posto())
      GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
    ASSERT_TRUE(disco.Enche());
  }

  const TDiscoCheio disco;
  QTemporaryDir pasta;
  const QString sPdf = pasta.filePath(QStringLiteral("listagem.pdf"));
};

} // namespace

// The print engine prints into memory: the PDF is written whole.
TEST_F(TemporariaCheia, PdfInteiro)
{
  ASSERT_TRUE(QFile(sPdf).open(QIODevice::WriteOnly));
  QString sErro;
  EXPECT_TRUE(GravaComTemporarios(disco.Pasta(), sPdf, sErro)) << qPrintable(sErro);
  EXPECT_EQ(Paginas(sPdf), 3);
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("listagem.pdf")});
}

// A PDF that cannot be written whole leaves the older one byte for byte: on a full disk, with the
// system's reason; under a file-size limit that cuts the document the engine writes in memory, as
// a document not whole, with the system's reason for the limit (the engine tells none).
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
  EXPECT_EQ(sErro,
            QStringLiteral("Não foi possível gravar o arquivo [%1]: %2.").arg(sNoDiscoCheio, MotivoDiscoCheio()));
  bool bGravou = true;
  {
    const TLimiteDeArquivo limite(2000);
    ASSERT_TRUE(limite.Posto());
    bGravou = GravaPDF(sSobLimite, QStringLiteral("Listagem"), TresPaginas, &sErro);
  }
  EXPECT_FALSE(bGravou);
  EXPECT_EQ(sErro, QStringLiteral("Não foi possível gravar o arquivo [%1]: o documento gerado está incompleto: %2.")
                       .arg(sSobLimite, MotivoLimiteDeArquivo()));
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

// The preview's printer button printing to a file (the print dialog's PDF printer, the only one
// where there is no printing system, as here and in CI), with a full disk at hand.
class ImpressaoNoArquivo : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (impressora.outputFormat() != QPrinter::PdfFormat)
      GTEST_SKIP() << "a printing system is installed: the print dialog starts on a printer";
    if (!disco.Posto())
      GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
  }

  // The printer's button pressed, the print dialog answered with a file on the full disk, which
  // held an older PDF: refused with the system's reason, the older file byte for byte.
  void ImprimeNoDiscoCheio(QAction& Imprimir)
  {
    const QString sNoDiscoCheio = disco.Pasta() + QStringLiteral("/listagem.pdf");
    ASSERT_TRUE(GravaPDF(sNoDiscoCheio, QStringLiteral("Anterior"), TresPaginas));
    const QByteArray baAnterior = Conteudo(sNoDiscoCheio);
    ASSERT_TRUE(disco.Enche());
    RespondeImpressaoNoArquivo(sNoDiscoCheio);
    Imprimir.trigger();
    ASSERT_EQ(dialogos.Mensagens.size(), 1);
    EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
              QStringLiteral("Não foi possível gravar o arquivo [%1]: %2.").arg(sNoDiscoCheio, MotivoDiscoCheio()));
    EXPECT_EQ(Conteudo(sNoDiscoCheio), baAnterior);
  }

  QPrinter impressora{QPrinter::HighResolution};
  const TDiscoCheio disco{128 * 1024};
  TDialogoRoteirizado dialogos;
};

} // namespace

// The document is written whole, or refused on a full disk with the system's reason, the older
// file byte for byte and the preview still open.
TEST_F(ImpressaoNoArquivo, InteiraOuRecusada)
{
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

  ImprimeNoDiscoCheio(*imprimir);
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

// The printer's button is found by what it is (Qt's "Print" action, wired to the preview's own
// print), whatever else the bar holds: with an action after it (as a later Qt might add one), the
// print to a file goes through the routine (a full disk refuses it with its reason, the older
// file byte for byte), a connection someone else made to the printer's button stays, and the
// other action keeps its own and opens no print dialog.
TEST_F(ImpressaoNoArquivo, BotaoDaImpressoraPeloQueE)
{
  QPrintPreviewDialog preview(&impressora);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [](QPrinter* p) { TresPaginas(*p); });
  auto* barra = preview.findChild<QToolBar*>();
  ASSERT_TRUE(barra);
  // Qt 6.4's bar ends with the printer's button.
  QAction* imprimir = barra->actions().last();
  int iImprimir = 0;
  int iOutra = 0;
  QObject::connect(imprimir, &QAction::triggered, &preview, [&] { ++iImprimir; });
  QAction* outra = barra->addAction(QStringLiteral("Exportar"));
  QObject::connect(outra, &QAction::triggered, &preview, [&] { ++iOutra; });
  EXPECT_EQ(ImprimeArquivosPelaGravacao(preview), imprimir);

  {
    TVigiaModal vigia;
    outra->trigger();
    EXPECT_EQ(vigia.lJanelas, QStringList());
  }
  EXPECT_EQ(iOutra, 1);
  ImprimeNoDiscoCheio(*imprimir);
  EXPECT_EQ(iImprimir, 1);
}

namespace {

// A whole PDF the print engine wrote, cut as a device that refused a part of it would leave it:
// the bytes from iInicio to iFim taken out.
QByteArray Sem(const QByteArray& ba, qsizetype iInicio, qsizetype iFim) { return ba.left(iInicio) + ba.mid(iFim); }

// The line of ba that begins with baInicio, from its first byte to its line end included.
std::pair<qsizetype, qsizetype> Linha(const QByteArray& ba, const QByteArray& baInicio, qsizetype iDe = 0)
{
  const qsizetype i = ba.indexOf("\n" + baInicio, iDe) + 1;
  return {i, ba.indexOf('\n', i) + 1};
}

} // namespace

// A document the engine wrote cut (its bytes written straight to the file the printer names, as
// the engine writes them) is refused as incomplete, the older file byte for byte, though it still
// ends with "startxref", the table's offset and "%%EOF": an entry of the cross-reference table
// missing, the trailer's /Root missing, bytes of an object missing (the offsets after it moved).
// The whole document is written.
TEST(PreviewImpressao, PdfCortadoRecusado)
{
  QTemporaryDir pasta;
  const QString sModelo = pasta.filePath(QStringLiteral("modelo.pdf"));
  ASSERT_TRUE(GravaPDF(sModelo, QStringLiteral("Modelo"), TresPaginas));
  const QByteArray baInteiro = Conteudo(sModelo);
  const qsizetype iTabela = baInteiro.lastIndexOf("\nxref\n") + 1;
  const auto [iEntrada, iFimEntrada] = Linha(baInteiro, "0000", Linha(baInteiro, "0 ", iTabela).second);
  const auto [iRoot, iFimRoot] = Linha(baInteiro, "/Root ", baInteiro.lastIndexOf("trailer"));
  const qsizetype iObjeto = baInteiro.indexOf(" 0 obj") + 20;
  ASSERT_TRUE(iTabela > 0 && iEntrada > iTabela && iRoot > iFimEntrada && iObjeto < iTabela);
  const struct
  {
    const char* sCaso;
    QByteArray baDocumento;
    bool bInteiro;
  } Casos[] = {
      {"uma entrada da tabela a menos", Sem(baInteiro, iEntrada, iFimEntrada), false},
      {"o trailer sem /Root", Sem(baInteiro, iRoot, iFimRoot), false},
      {"bytes de um objeto a menos", Sem(baInteiro, iObjeto, iObjeto + 10), false},
      {"inteiro", baInteiro, true},
  };
  const QString sPdf = pasta.filePath(QStringLiteral("listagem.pdf"));
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    ASSERT_TRUE(GravaPDF(sPdf, QStringLiteral("Anterior"), TresPaginas));
    const QByteArray baAnterior = Conteudo(sPdf);
    QString sErro;
    const bool bGravou = GravaPDF(
        sPdf, QStringLiteral("Listagem"),
        [&](QPrinter& Impressora) {
          QFile arq(Impressora.outputFileName());
          return arq.open(QIODevice::WriteOnly) && arq.write(c.baDocumento) == c.baDocumento.size();
        },
        &sErro);
    EXPECT_EQ(bGravou, c.bInteiro) << qPrintable(sErro);
    EXPECT_EQ(Conteudo(sPdf), c.bInteiro ? c.baDocumento : baAnterior);
    if (!c.bInteiro)
      EXPECT_EQ(
          sErro,
          QStringLiteral("Não foi possível gravar o arquivo [%1]: o documento gerado está incompleto.").arg(sPdf));
  }
  EXPECT_EQ(Paginas(sPdf), 3);
}

// A process that does not see /proc (in a mount namespace of its own), whose file in memory has
// then no name the engine could open: the document is printed into a private file of the
// temporary folder, written whole, and the temporary folder is left as it was.
TEST(PreviewImpressao, PdfSemProcGravado)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs the superuser, to hide /proc in a mount namespace";
  QTemporaryDir pasta;
  QTemporaryDir temporarios;
  const QString sPdf = pasta.filePath(QStringLiteral("listagem.pdf"));
  const std::optional<QStringList> lResultado = TextosDoFilho(EscondeProc, [&] {
    QString sErro;
    return QStringList{GravaComTemporarios(temporarios.path(), sPdf, sErro) ? QString() : sErro};
  });
  if (!lResultado)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(*lResultado, QStringList{QString()});
  EXPECT_EQ(Paginas(sPdf), 3);
  EXPECT_EQ(QDir(temporarios.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A process that does not see /proc prints into a private file of the temporary folder (the full
// disk, reached in its namespace): the document is cut and refused with the system's reason, and
// the file given is not made.
TEST_F(TemporariaCheia, PdfSemProcDizOMotivo)
{
  const std::optional<QStringList> lResultado =
      TextosDoFilho([&] { return disco.Entra() && EscondeProc(); },
                    [&] {
                      QString sErro;
                      return QStringList{GravaComTemporarios(disco.PastaDentro(), sPdf, sErro) ? QString() : sErro};
                    });
  if (!lResultado)
    GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
  EXPECT_EQ(
      *lResultado,
      QStringList{QStringLiteral("Não foi possível gravar o arquivo [%1]: o documento gerado está incompleto: %2.")
                      .arg(sPdf, MotivoDiscoCheio())});
  EXPECT_FALSE(QFile::exists(sPdf));
}
