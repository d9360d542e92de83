// A wait for a file with a long name (228 characters, without a blank, beginning as markup does), as
// its user meets it: the waits' window and the error box that follows stay inside the screen's
// available area, their buttons within reach; the window shows what of its text fits, the whole
// text in its tip, as written and wrapped within the screen, and the box shows every character of
// its message, wrapped where a line ends, and copies it as it is.

#include "app/GravacaoArquivo.h"
#include "app/widgets/DialogoQt.h"
#include "app/widgets/JanelaEspera.h"
#include "tests/app/CaixaDeMensagemTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/Tela.h"
#include "tests/support/TextoPintado.h"
#include "tests/support/VigiaDaEspera.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The text a label of a message box lays out for its width as Qt lays out a selectable label's
// text (a document without margin, wrapped at word boundaries): whether every line of it fits the
// label's width and all of them its height; else what is cut.
::testing::AssertionResult MostraTudoSelecionavel(const QLabel* pRotulo)
{
  QTextDocument Documento;
  Documento.setDocumentMargin(0);
  Documento.setDefaultFont(pRotulo->font());
  QTextOption Opcao = Documento.defaultTextOption();
  Opcao.setWrapMode(QTextOption::WordWrap);
  Documento.setDefaultTextOption(Opcao);
  Documento.setPlainText(pRotulo->text());
  const QRect area = pRotulo->contentsRect();
  Documento.setTextWidth(area.width());
  if (Documento.idealWidth() <= area.width() && Documento.size().height() <= area.height())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the text takes " << Documento.idealWidth() << 'x'
                                       << Documento.size().height() << " where the label has " << area.width() << 'x'
                                       << area.height();
}

// What a window shows of its label, read as the user reads it.
struct TJanelaVista
{
  ::testing::AssertionResult bDentro = ::testing::AssertionFailure();
  ::testing::AssertionResult bBotao = ::testing::AssertionFailure();
  QStringList lPintados;
  int iLarguraPintada = 0;
  int iLarguraRotulo = 0;
  QString sDica;
  ::testing::AssertionResult bDicaDentro = ::testing::AssertionFailure();
};

} // namespace

TEST(JanelaEsperaNaTela, NomeLongoNaEsperaENaMensagemQueSegue)
{
  QTemporaryDir Pasta;
  ASSERT_TRUE(Pasta.isValid());
  QString sNome = u"<b>"_qs;
  while (sNome.size() < 224)
    sNome += QStringLiteral("notas_de_entrada_conferidas_");
  sNome = sNome.left(224) + QStringLiteral(".log");
  ASSERT_EQ(sNome.size(), 228);
  const QString sArquivo = Pasta.filePath(sNome);
  // Another program's lock on it (flock: another open of the file is another holder).
  const int fd = ::open(QFile::encodeName(sArquivo).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const QString sEspera = u"Aguardando a liberação do arquivo ["_qs + sArquivo + u"], travado por outro programa…"_qs;

  std::optional<TJanelaVista> Vista;
  TVigiaDaEspera Vigia([&](TfrmEspera& Janela) {
    // The window as laid out once shown.
    ProcessaPostados();
    TJanelaVista v;
    v.bDentro = DentroDaTela(&Janela);
    v.bBotao = AoAlcance(Janela.btnCancelar);
    v.lPintados = TextosPintados(Janela.lblTexto);
    if (v.lPintados.size() == 1)
      v.iLarguraPintada = Janela.lblTexto->fontMetrics().horizontalAdvance(v.lPintados[0]);
    v.iLarguraRotulo = Janela.lblTexto->contentsRect().width();
    const QPoint centro = Janela.lblTexto->rect().center();
    QHelpEvent Pedido(QEvent::ToolTip, centro, Janela.lblTexto->mapToGlobal(centro));
    QApplication::sendEvent(Janela.lblTexto, &Pedido);
    if (QWidget* pDica = DicaMostrada(v.sDica))
      v.bDicaDentro = DentroDaTela(pDica);
    QToolTip::hideText();
    ASSERT_GT(Janela.fontMetrics().horizontalAdvance(sEspera), Janela.screen()->availableGeometry().width())
        << "the case: a text wider than the screen";
    Vista = v;
    ClicaCancelar(Janela);
  });
  QString sErro;
  EXPECT_FALSE(AcrescentaArquivo(sArquivo, "linha\n", &sErro));
  ::close(fd);
  ASSERT_TRUE(Vista) << "the wait's window did not show";
  EXPECT_EQ(Vigia.Textos(), QStringList{sEspera});
  EXPECT_TRUE(Vista->bDentro);
  EXPECT_TRUE(Vista->bBotao);
  ASSERT_EQ(Vista->lPintados.size(), 1) << Vista->lPintados.join(u'|').toStdString();
  // The whole text with a piece of it given as "…" (the text ends with one of its own).
  const QString sPintado = Vista->lPintados[0];
  bool bElidido = false;
  for (qsizetype i = sPintado.indexOf(QChar(0x2026)); i >= 0 && i + 1 < sPintado.size() && !bElidido;
       i = sPintado.indexOf(QChar(0x2026), i + 1))
    bElidido = sEspera.startsWith(sPintado.left(i)) && sEspera.endsWith(sPintado.mid(i + 1)) &&
               sPintado.size() < sEspera.size();
  EXPECT_TRUE(bElidido) << sPintado.toStdString();
  EXPECT_LE(Vista->iLarguraPintada, Vista->iLarguraRotulo);
  EXPECT_EQ(Vista->sDica.toStdString(), sEspera.toStdString());
  EXPECT_TRUE(Vista->bDicaDentro);
  ASSERT_TRUE(sErro.contains(u"cancelada pelo usuário"_qs)) << sErro.toStdString();
  ASSERT_TRUE(sErro.contains(sArquivo));

  // The error box that follows.
  TServicoDialogoQt Servico;
  QString sTexto, sCopiado;
  RespondeModal([&](QWidget* w) {
    QLabel* pRotulo = RotuloDaCaixaNaTela(w);
    ASSERT_NE(pRotulo, nullptr);
    EXPECT_TRUE(MostraTudoSelecionavel(pRotulo));
    sTexto = pRotulo->text();
    sCopiado = CopiaDoRotulo(pRotulo);
    qobject_cast<QMessageBox*>(w)->buttons().constFirst()->click();
  });
  Servico.Mensagem(PedidoMensagemDlg(sErro, mtError, mbOK));
  // Every character the message has, and none it has not but invisible breaks.
  EXPECT_EQ(QString(sTexto).remove(QChar(0x200B)), sErro);
  EXPECT_EQ(sCopiado, sErro);
}
