#include "app/Aplicacao.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "ui/PreviewImpressao.h"
#include "updater/ListagemLog.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <QFile>
#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

class LogListagem : public ::testing::Test
{
protected:
  LogListagem() : listagem(apl)
  {
    apl.SetUsuario(7);
    apl.SetNomeEmpresa(u"EMPRESA DEMONSTRACAO"_qs);
    apl.SetRazaoSocial(u"REVENDA DEMONSTRACAO LTDA"_qs);
    apl.SetNomeUsuario(u"JOSÉ DA SILVA"_qs);
    listagem.sPastaDados = pasta.path();
    listagem.labTitulo1 = u"LOG DE EXECUÇÃO"_qs;
    listagem.labTitulo2 = u"ATUALIZAÇÃO DAS NOTAS DE ENTRADA"_qs;
    listagem.labCabecalho = u"Nota/Transação       Chave NFe                                  Mensagem"_qs;
  }

  QByteArray Arquivo(const QString& s)
  {
    QFile f(s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir pasta;
  TAplicacao apl;
  TfrmImpErros listagem;
};

QString TextoPDF(const QString& sPDF);

TEST_F(LogListagem, LinhasLongasSeguemAbaixoEArquivoDeDadosRecomecaACadaImpressao)
{
  listagem.CriaArqErros();
  EXPECT_EQ(listagem.VNomeArqErros, pasta.filePath(u"TMP7.XML"_qs));
  // A row holds 132 characters: the rest goes on below, after the row's last blank when it has
  // one in its second half (the demo's vehicle invoice under parts is 134 characters long).
  const QString sVeiculos = u"7701/E02 - 35261161820437000166550010000077011904177253 NOK. Nenhum item da nota foi "
                            "encontrado no estoque de peças: nota de veículos."_qs;
  ASSERT_EQ(sVeiculos.size(), 134);
  listagem.AdicionaErro(QString(140, u'x'));
  listagem.AdicionaErro(sVeiculos);
  listagem.AdicionaErro(u"47649/E01 - 3518 OK."_qs);
  EXPECT_EQ(listagem.Erros(),
            (QStringList{QString(132, u'x'), QString(8, u'x'), sVeiculos.left(124), u"veículos."_qs,
                         u"47649/E01 - 3518 OK."_qs}));
  int iPreviews = 0;
  listagem.ExibePreview = [&](TfrmImpErros&) { ++iPreviews; };
  listagem.Executa();
  EXPECT_EQ(iPreviews, 1);
  QByteArray baDados = Arquivo(listagem.VNomeArqErros);
  EXPECT_TRUE(baDados.contains("DES_ERRO=\"" + QByteArray(132, 'x') + "\""));
  EXPECT_FALSE(baDados.contains(QByteArray(133, 'x')));
  EXPECT_TRUE(baDados.contains("47649/E01 - 3518 OK."));

  // The second listing of the run starts from an empty data file.
  listagem.CriaArqErros();
  EXPECT_FALSE(QFile::exists(listagem.VNomeArqErros));
  listagem.AdicionaErro(u"segunda"_qs);
  listagem.Executa();
  baDados = Arquivo(listagem.VNomeArqErros);
  EXPECT_FALSE(baDados.contains("47649"));
  EXPECT_EQ(baDados.count("<ROW "), 1);
  EXPECT_EQ(listagem.labNumeroDN(), u"Número DN: "_qs);
}

// A data file the system refuses (its folder gone) is told, with the file and the system's reason,
// and the listing, laid out from the rows in memory, is still shown.
TEST_F(LogListagem, ArquivoDeDadosRecusadoEDito)
{
  TDialogoRoteirizado dialogos;
  listagem.CriaArqErros();
  listagem.VNomeArqErros = pasta.filePath(u"sem-pasta/TMP7.XML"_qs);
  listagem.AdicionaErro(u"47605/E01 - 3518 Item não Encontrado na Nota (1123)."_qs);
  int iPreviews = 0;
  listagem.ExibePreview = [&](TfrmImpErros&) { ++iPreviews; };
  listagem.Executa();
  EXPECT_EQ(iPreviews, 1);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            u"Não foi possível gravar o arquivo [%1]: %2."_qs.arg(listagem.VNomeArqErros,
                                                                 u"o arquivo ou a pasta não existe"_qs));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
}

TEST_F(LogListagem, PDFComPaginasParaVer)
{
  listagem.CriaArqErros();
  for (int i = 1; i <= 70; ++i)
    listagem.AdicionaErro(
        u"%1/E01 - 35180834128745000152550010000476491552806942 Item não Encontrado na Nota (%2)."_qs.arg(47600 + i)
            .arg(1000 + i));
  listagem.AdicionaErro(QString(131, u'-') + u"|"_qs + u"cortado"_qs);
  const QString sPDF = pasta.filePath(u"listagem.pdf"_qs);
  ASSERT_TRUE(listagem.GeraPDF(sPDF));
  const QByteArray baPDF = Arquivo(sPDF);
  ASSERT_TRUE(baPDF.startsWith("%PDF"));

  const QString sPdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_qs);
  if (sPdfinfo.isEmpty())
    GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
  QProcess info;
  info.start(sPdfinfo, {sPDF});
  ASSERT_TRUE(info.waitForFinished(iEsperaTeste));
  const QString sInfo = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(sInfo.contains(QRegularExpression(u"Pages:\\s+2"_qs))) << sInfo.toStdString();
  EXPECT_TRUE(sInfo.contains(u"landscape"_qs) || sInfo.contains(u"842 x 595"_qs) ||
              sInfo.contains(QRegularExpression(u"841\\.\\d+ x 595"_qs)))
      << sInfo.toStdString();

  // Text of the pages, for the header, the long line's rest and the footer.
  QProcess texto;
  texto.start(QStandardPaths::findExecutable(u"pdftotext"_qs), {u"-layout"_qs, sPDF, u"-"_qs});
  ASSERT_TRUE(texto.waitForFinished(iEsperaTeste));
  const QString sTexto = QString::fromUtf8(texto.readAllStandardOutput());
  for (const QString& s : {u"EMPRESA DEMONSTRACAO"_qs, u"REVENDA DEMONSTRACAO LTDA"_qs, u"LOG DE EXECUÇÃO"_qs,
                           u"ATUALIZAÇÃO DAS NOTAS DE ENTRADA"_qs, u"Página: 2"_qs, u"JOSÉ DA SILVA"_qs,
                           u"Chave NFe"_qs, u"47670/E01"_qs})
    EXPECT_TRUE(sTexto.contains(s)) << s.toStdString();
  EXPECT_TRUE(sTexto.contains(u"cortado"_qs));
  // No DN number in this system: no empty "Número DN:" line.
  EXPECT_FALSE(sTexto.contains(u"Número DN"_qs));

  // A company of one dealership (the same name for both): the name once on each page.
  listagem.NumeroDN = u"1234"_qs;
  apl.SetRazaoSocial(u"EMPRESA DEMONSTRACAO"_qs);
  ASSERT_TRUE(listagem.GeraPDF(sPDF));
  const QString sUmaRevenda = TextoPDF(sPDF);
  EXPECT_EQ(sUmaRevenda.count(u"EMPRESA DEMONSTRACAO"_qs), 2) << sUmaRevenda.toStdString();
  EXPECT_EQ(sUmaRevenda.count(u"Número DN: 1234"_qs), 2);

  // Pages as images for a look (kept when EIS_LISTAGEM_PNG names a folder).
  const QString sDestino = qEnvironmentVariable("EIS_LISTAGEM_PNG");
  if (!sDestino.isEmpty()) {
    QProcess png;
    png.start(QStandardPaths::findExecutable(u"pdftoppm"_qs),
              {u"-png"_qs, u"-r"_qs, u"80"_qs, sPDF, sDestino + u"/listagem"_qs});
    ASSERT_TRUE(png.waitForFinished(iEsperaTeste));
    EXPECT_EQ(png.exitCode(), 0);
  }
}

// The text of a PDF as pdftotext lays it out (columns kept), or empty without poppler-utils.
QString TextoPDF(const QString& sPDF)
{
  const QString sPdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
  if (sPdftotext.isEmpty())
    return QString();
  QProcess texto;
  texto.start(sPdftotext, {u"-layout"_qs, sPDF, u"-"_qs});
  texto.waitForFinished(iEsperaTeste);
  return QString::fromUtf8(texto.readAllStandardOutput());
}

// Left edge (points) of each word of a PDF, by pdftotext's word boxes; empty without
// poppler-utils.
QMultiMap<QString, double> EsquerdaDasPalavras(const QString& sPDF)
{
  QMultiMap<QString, double> lPalavras;
  const QString sPdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
  if (sPdftotext.isEmpty())
    return lPalavras;
  QProcess texto;
  texto.start(sPdftotext, {u"-bbox"_qs, sPDF, u"-"_qs});
  texto.waitForFinished(iEsperaTeste);
  static const QRegularExpression rePalavra(uR"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re"_qs);
  const QString sSaida = QString::fromUtf8(texto.readAllStandardOutput());
  for (auto it = rePalavra.globalMatch(sSaida); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    lPalavras.insert(m.captured(2), m.captured(1).toDouble());
  }
  return lPalavras;
}

// The column header stands over the columns of the lines: the same font, the same left edge,
// so each title starts where its column does.
TEST_F(LogListagem, CabecalhoDasColunasAlinhadoComAsLinhas)
{
  listagem.CriaArqErros();
  // A line laid out as the header's columns are: number/transaction, key at 21, message at 64.
  const QString sLinha =
      u"47649/E01"_qs.leftJustified(21) + u"351808341287450001525500"_qs.leftJustified(43) + u"OK."_qs;
  listagem.AdicionaErro(sLinha);
  const QString sPDF = pasta.filePath(u"colunas.pdf"_qs);
  ASSERT_TRUE(listagem.GeraPDF(sPDF));
  const QMultiMap<QString, double> lPalavras = EsquerdaDasPalavras(sPDF);
  if (lPalavras.isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
  const struct
  {
    const char16_t* sTitulo;
    const char16_t* sValor;
  } Colunas[] = {{u"Nota/Transação", u"47649/E01"}, {u"Chave", u"351808341287450001525500"}, {u"Mensagem", u"OK."}};
  for (const auto& c : Colunas) {
    const QString sTitulo = QString::fromUtf16(c.sTitulo);
    const QString sValor = QString::fromUtf16(c.sValor);
    ASSERT_TRUE(lPalavras.contains(sTitulo)) << sTitulo.toStdString();
    ASSERT_TRUE(lPalavras.contains(sValor)) << sValor.toStdString();
    EXPECT_NEAR(lPalavras.value(sTitulo), lPalavras.value(sValor), 0.5) << sTitulo.toStdString();
  }
}

// The outcome lines as the runs write them, whatever the width of their number: each title
// stands over its column in the printed page, and the page count is on every page.
TEST_F(LogListagem, TitulosSobreAsColunasDasLinhasDoLog)
{
  const QString sChave1 = u"35261145731089000102550010000051011417305180"_qs;
  const QString sChave2 = u"35261161820437000166550010000077011904177253"_qs;
  const QString sChave3 = u"35261161820437000166550010000077021915200364"_qs;
  listagem.CriaArqErros();
  listagem.AdicionaErro(u"5101/E01 - "_qs + sChave1 + u" OK."_qs);
  listagem.AdicionaErro(u"123456789/E02 - "_qs + sChave2 + u" NOK. Nenhum item da nota foi encontrado."_qs);
  listagem.AdicionaErro(u"           - "_qs + sChave3 + u" NOK. Nota Fiscal não encontrada."_qs);
  // 132 characters: padded into the columns it is still printed whole.
  const QString sCheia = (u"5102/E01 - "_qs + sChave1 + u" NOK."_qs).leftJustified(126, u'x') + u" FINAL"_qs;
  ASSERT_EQ(sCheia.size(), TfrmImpErros::iLarguraLinha);
  listagem.AdicionaErro(sCheia);
  for (int i = 0; i < 60; ++i)
    listagem.AdicionaErro(u"Nenhum registro encontrado para os parâmetros informados!"_qs);
  const QString sPDF = pasta.filePath(u"log.pdf"_qs);
  ASSERT_TRUE(listagem.GeraPDF(sPDF));
  const QMultiMap<QString, double> lPalavras = EsquerdaDasPalavras(sPDF);
  if (lPalavras.isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
  const auto esquerda = [&](const QString& s) {
    EXPECT_TRUE(lPalavras.contains(s)) << s.toStdString();
    return lPalavras.value(s, -1);
  };
  const double xNota = esquerda(u"Nota/Transação"_qs);
  const double xChave = esquerda(u"Chave"_qs);
  const double xMensagem = esquerda(u"Mensagem"_qs);
  EXPECT_NEAR(esquerda(u"5101/E01"_qs), xNota, 0.5);
  EXPECT_NEAR(esquerda(u"123456789/E02"_qs), xNota, 0.5);
  for (const QString& s : {sChave1, sChave2, sChave3})
    EXPECT_NEAR(esquerda(s), xChave, 0.5) << s.toStdString();
  EXPECT_NEAR(esquerda(u"OK."_qs), xMensagem, 0.5);
  for (const double x : lPalavras.values(u"NOK."_qs))
    EXPECT_NEAR(x, xMensagem, 0.5);
  EXPECT_EQ(lPalavras.values(u"NOK."_qs).size(), 2);
  EXPECT_TRUE(lPalavras.contains(u"FINAL"_qs));

  const QString sTexto = TextoPDF(sPDF);
  EXPECT_TRUE(sTexto.contains(u"Página: 1 de 2"_qs)) << sTexto.toStdString();
  EXPECT_TRUE(sTexto.contains(u"Página: 2 de 2"_qs));

  // The services run: dealership/number/transaction, then the message.
  listagem.labCabecalho = u"Revenda/Nota/Transação      Mensagem"_qs;
  listagem.CriaArqErros();
  listagem.AdicionaErro(u"1.1/47605/E01 - OK"_qs);
  listagem.AdicionaErro(u"1.12/1234567/E01 - NOK. Erro na atualização das notas: falhou"_qs);
  ASSERT_TRUE(listagem.GeraPDF(sPDF));
  const QMultiMap<QString, double> lServicos = EsquerdaDasPalavras(sPDF);
  ASSERT_TRUE(lServicos.contains(u"Mensagem"_qs));
  EXPECT_NEAR(lServicos.value(u"OK"_qs), lServicos.value(u"Mensagem"_qs), 0.5);
  EXPECT_NEAR(lServicos.value(u"NOK."_qs), lServicos.value(u"Mensagem"_qs), 0.5);
  EXPECT_NEAR(lServicos.value(u"1.1/47605/E01"_qs), lServicos.value(u"Revenda/Nota/Transação"_qs), 0.5);
}

// The preview from the keyboard: Ctrl+S saves the PDF, and Tab reaches the button too; it opens
// within the screen and keeps the size the user gave it for the next listing.
TEST_F(LogListagem, PreviewPeloTecladoEComTamanhoMantido)
{
  TDialogoRoteirizado dialogos;
  listagem.CriaArqErros();
  listagem.AdicionaErro(u"47649/E01 - 35180834128745000152550010000476491552806942 NOK. Falhou."_qs);
  QPrinter impressora(QPrinter::HighResolution);
  std::unique_ptr<QPrintPreviewDialog> preview = listagem.CriaPreview(impressora);
  preview->show();
  preview->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get(), iEsperaTeste));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(area.contains(preview->frameGeometry())) << preview->width() << "x" << preview->height();

  const QString sPDF = pasta.filePath(u"teclado.pdf"_qs);
  dialogos.RespondeArquivo(sPDF);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview.get(), Qt::Key_S,
                  Qt::ControlModifier);
  ASSERT_EQ(dialogos.Arquivos.size(), 1);
  EXPECT_TRUE(Arquivo(sPDF).startsWith("%PDF"));

  // Tab walks to the button; Space presses it.
  auto* salvar = preview->findChild<QAction*>(QString::fromLatin1(AcaoSalvarPDF));
  ASSERT_TRUE(salvar);
  bool bAlcancado = false;
  for (int i = 0; i < 40 && !bAlcancado; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview.get(), Qt::Key_Tab);
    auto* botao = qobject_cast<QToolButton*>(QApplication::focusWidget());
    bAlcancado = botao && botao->defaultAction() == salvar;
  }
  ASSERT_TRUE(bAlcancado);
  dialogos.RespondeArquivo(sPDF);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(dialogos.Arquivos.size(), 2);

  // The size given is the size of the next one.
  const QSize tamanho(area.width() / 2, area.height() / 2);
  preview->resize(tamanho);
  preview->accept();
  preview.reset();
  preview = listagem.CriaPreview(impressora);
  EXPECT_EQ(preview->size(), tamanho);
}

// The preview saves the listing as a PDF document itself.
TEST_F(LogListagem, PreviewSalvaPDF)
{
  TDialogoRoteirizado dialogos;
  listagem.CriaArqErros();
  listagem.AdicionaErro(u"47649/E01 - 35180834128745000152550010000476491552806942 OK."_qs);
  QPrinter impressora(QPrinter::HighResolution);
  const std::unique_ptr<QPrintPreviewDialog> preview = listagem.CriaPreview(impressora);
  auto* salvar = preview->findChild<QAction*>(QString::fromLatin1(AcaoSalvarPDF));
  ASSERT_TRUE(salvar);
  EXPECT_EQ(salvar->text(), u"Salvar PDF"_qs);

  const QString sPDF = pasta.filePath(u"salvo.pdf"_qs);
  dialogos.RespondeArquivo(sPDF);
  salvar->trigger();
  ASSERT_EQ(dialogos.Arquivos.size(), 1);
  EXPECT_EQ(dialogos.Arquivos[0].sFiltro, u"Documento PDF|*.pdf"_qs);
  EXPECT_TRUE(Arquivo(sPDF).startsWith("%PDF"));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  const QString sTexto = TextoPDF(sPDF);
  if (!sTexto.isEmpty())
    EXPECT_TRUE(sTexto.contains(u"47649/E01"_qs)) << sTexto.toStdString();

  // Cancelled: nothing written. A folder that does not exist: the error is shown.
  salvar->trigger();
  dialogos.RespondeArquivo(pasta.filePath(u"nao/existe/x.pdf"_qs));
  salvar->trigger();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_TRUE(dialogos.Mensagens[0].sMensagem.startsWith(u"Não foi possível gravar o arquivo"_qs));
}

} // namespace
