// The dialog service's boxes shown with texts they did not write, as their user meets them: an
// input box with a prompt holding a long file name (228 characters, without a blank) and a long
// value given (300 characters, and one longer than an edit holds by default); a message and a
// prompt taller than the screen (a database's error with its statement), framed as they are laid
// out or, as an X window manager frames them, only once shown. Each box's frame stays inside the
// screen's available area, its buttons within reach; its text shows every character it has,
// wrapped where its lines end, every line within reach (scrolled to where it is too tall); the
// value given, and what the user types after it, come back whole. A text that looks like markup (a
// server's error page) is shown as written.

#include "app/widgets/DialogoQt.h"
#include "tests/app/CaixaDeMensagemTeste.h"
#include "tests/app/MolduraTardiaTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/Tela.h"
#include "tests/support/TextoPintado.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <climits>
#include <optional>

namespace {

// An unbroken run of iTamanho characters, as a long file name is.
QString Corrida(qsizetype iTamanho)
{
  QString s;
  while (s.size() < iTamanho)
    s += QStringLiteral("notas_de_entrada_conferidas_");
  return s.left(iTamanho - 4) + QStringLiteral(".log");
}

// Whether a plain label shows its whole text: laid out from its top as it paints it (its
// horizontal alignment, wrapped where words end when it wraps), every line within its width and
// all of them within its height.
::testing::AssertionResult MostraTudo(const QLabel* pRotulo)
{
  const QRect area = pRotulo->contentsRect();
  const int iModo =
      int(pRotulo->alignment() & Qt::AlignHorizontal_Mask) | (pRotulo->wordWrap() ? int(Qt::TextWordWrap) : 0);
  const QRect ocupada =
      pRotulo->fontMetrics().boundingRect(QRect(0, 0, area.width(), INT_MAX / 2), iModo, pRotulo->text());
  if (ocupada.width() <= area.width() && ocupada.height() <= area.height())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the text takes " << ocupada.width() << 'x' << ocupada.height()
                                       << " where the label has " << area.width() << 'x' << area.height();
}

// Whether every line of the label's text can be brought into view: shown whole at the label's
// size, and the label wholly in view, or in a scrolled area whose ends bring its top and its bottom
// into view, its scroll bar within reach.
::testing::AssertionResult TodoAoAlcance(QLabel* pRotulo)
{
  if (::testing::AssertionResult r = MostraTudo(pRotulo); !r)
    return r;
  auto* pRolagem = qobject_cast<QScrollArea*>(pRotulo->parentWidget()->parentWidget());
  QWidget* pVista = pRolagem ? pRolagem->viewport() : pRotulo->window();
  auto Visivel = [&] {
    return QRect(pRotulo->mapTo(pVista, QPoint(0, 0)), pRotulo->size()).intersected(pVista->rect());
  };
  if (!pRolagem)
    return Visivel().size() == pRotulo->size() ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure() << "the label is not wholly in view";
  if (Visivel().width() != pRotulo->width() || !AoAlcance(pRolagem->verticalScrollBar()))
    return ::testing::AssertionFailure() << "the scrolled label: " << Visivel().width() << " of its "
                                         << pRotulo->width() << " px wide in view, its scroll bar in reach: "
                                         << bool(AoAlcance(pRolagem->verticalScrollBar()));
  QScrollBar* pBarra = pRolagem->verticalScrollBar();
  pBarra->setValue(pBarra->minimum());
  ProcessaPostados();
  const bool bTopo = Visivel().top() == 0;
  pBarra->setValue(pBarra->maximum());
  ProcessaPostados();
  const bool bFim = Visivel().bottom() == pRotulo->height() - 1 + pRotulo->mapTo(pVista, QPoint(0, 0)).y();
  if (bTopo && bFim)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "scrolled, the label's top in view: " << bTopo << ", its bottom: " << bFim;
}

struct TCasoEntrada
{
  const char* sCaso;
  QString sPrompt;
  QString sValor;
  QString sDigitado; // typed at the end of the value given
  QDialogButtonBox::StandardButton Botao;
};

} // namespace

TEST(DialogoNaTela, InputBoxComPromptEValorLongos)
{
  const QString sNome = Corrida(228);
  ASSERT_EQ(sNome.size(), 228);
  const QString sValor = Corrida(300);
  const TCasoEntrada Casos[] = {
      {"the name alone, OK", sNome, sValor, QString(), QDialogButtonBox::Ok},
      {"the name in a sentence, typed after the value, OK",
       u"Informe o novo nome do arquivo ["_qs + sNome + u"], que já existe na pasta de destino:"_qs, sValor,
       QStringLiteral("_revisado"), QDialogButtonBox::Ok},
      {"the name alone, Cancel", sNome, sValor, QStringLiteral("_x"), QDialogButtonBox::Cancel},
      // Past the 32,767 characters an edit holds unless told otherwise.
      {"a value of 40,000 characters, typed after, OK", sNome, Corrida(40000), QStringLiteral("_fim"),
       QDialogButtonBox::Ok},
  };
  for (const TCasoEntrada& Caso : Casos) {
    SCOPED_TRACE(Caso.sCaso);
    TServicoDialogoQt Servico;
    QString sPrompt;
    QString sMostrado;
    RespondeModal([&](QWidget* w) {
      auto* pDialogo = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(pDialogo, nullptr);
      ProcessaPostados();
      auto* pRotulo = pDialogo->findChild<QLabel*>();
      auto* pEdicao = pDialogo->findChild<QLineEdit*>();
      auto* pBotoes = pDialogo->findChild<QDialogButtonBox*>();
      ASSERT_TRUE(pRotulo && pEdicao && pBotoes);
      ASSERT_GT(pRotulo->fontMetrics().horizontalAdvance(sNome), pDialogo->screen()->availableGeometry().width())
          << "the case: a name wider than the screen";
      EXPECT_TRUE(DentroDaTela(pDialogo));
      for (auto Botao : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
        EXPECT_TRUE(AoAlcance(pBotoes->button(Botao)));
      EXPECT_TRUE(MostraTudo(pRotulo));
      sPrompt = pRotulo->text();
      sMostrado = pEdicao->text();
      // The user goes to the end of the value and types on.
      pEdicao->setFocus();
      QTest::keyClick(pEdicao, Qt::Key_End);
      QTest::keyClicks(pEdicao, Caso.sDigitado);
      ComandoPorClique(pBotoes->button(Caso.Botao));
    });
    QString sResposta = Caso.sValor;
    const bool bOk = Servico.InputBox(QStringLiteral("Renomear"), Caso.sPrompt, sResposta);
    // Every character the prompt has, and none it has not but invisible breaks.
    EXPECT_EQ(QString(sPrompt).remove(QChar(0x200B)), Caso.sPrompt);
    EXPECT_TRUE(sMostrado == Caso.sValor) << sMostrado.size() << " characters of " << Caso.sValor.size();
    EXPECT_EQ(bOk, Caso.Botao == QDialogButtonBox::Ok);
    const QString sEsperada = bOk ? Caso.sValor + Caso.sDigitado : Caso.sValor;
    EXPECT_TRUE(sResposta == sEsperada) << sResposta.size() << " characters of " << sEsperada.size() << ", ending in "
                                        << sResposta.right(8).toStdString();
  }
}

TEST(DialogoNaTela, TextoMaisAltoQueATela)
{
  // A database's refusal with the statement it refused, some 6,000 characters in words.
  QString sComando = QStringLiteral("update FIS_NOTA_ITEM set ");
  for (int i = 0; sComando.size() < 6000; ++i)
    sComando += QStringLiteral("VAL_BASE_ICMS_%1 = :VAL_BASE_ICMS_%1, ").arg(i);
  const QString sErro = u"Não foi possível gravar a nota: arithmetic exception, numeric overflow, or string "
                        u"truncation; numeric value is out of range. Comando: "_qs +
                        sComando + u"where NOTA = :NOTA"_qs;

  // Framed as the box is laid out, and framed only once on screen, as an X window manager frames it.
  for (const bool bMolduraTardia : {false, true}) {
    SCOPED_TRACE(bMolduraTardia ? "framed once shown" : "framed when laid out");
    std::optional<TMolduraTardia> Moldura;
    if (bMolduraTardia)
      Moldura.emplace();
    const auto Emoldurada = [&](QWidget* w) {
      if (Moldura)
        ASSERT_TRUE(QTest::qWaitFor([&] { return Moldura->Emoldurada(w); }, iEsperaTeste));
      ProcessaPostados();
    };
    TServicoDialogoQt Servico;
    QString sMensagem;
    RespondeModal([&](QWidget* w) {
      Emoldurada(w);
      QLabel* pRotulo = RotuloDaCaixaNaTela(w);
      ASSERT_NE(pRotulo, nullptr);
      EXPECT_TRUE(TodoAoAlcance(pRotulo));
      sMensagem = pRotulo->text();
      ComandoPorClique(qobject_cast<QMessageBox*>(w)->buttons().constFirst());
    });
    EXPECT_EQ(Servico.Mensagem(PedidoMensagemDlg(sErro, mtError, mbOK)), mrOk);
    EXPECT_EQ(QString(sMensagem).remove(QChar(0x200B)), sErro);

    QString sPrompt;
    RespondeModal([&](QWidget* w) {
      auto* pDialogo = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(pDialogo, nullptr);
      Emoldurada(w);
      auto* pRotulo = pDialogo->findChild<QLabel*>();
      auto* pBotoes = pDialogo->findChild<QDialogButtonBox*>();
      ASSERT_TRUE(pRotulo && pBotoes);
      EXPECT_TRUE(DentroDaTela(pDialogo));
      for (auto Botao : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
        EXPECT_TRUE(AoAlcance(pBotoes->button(Botao)));
      EXPECT_TRUE(AoAlcance(pDialogo->findChild<QLineEdit*>()));
      EXPECT_TRUE(TodoAoAlcance(pRotulo));
      sPrompt = pRotulo->text();
      ComandoPorClique(pBotoes->button(QDialogButtonBox::Ok));
    });
    QString sValor = QStringLiteral("1");
    EXPECT_TRUE(Servico.InputBox(QStringLiteral("Gravar"), sErro + u"\n\nInforme o novo valor:"_qs, sValor));
    EXPECT_EQ(QString(sPrompt).remove(QChar(0x200B)), sErro + u"\n\nInforme o novo valor:"_qs);
    EXPECT_EQ(sValor, QStringLiteral("1"));
  }
}

TEST(DialogoNaTela, TextoComoMarcacaoMostradoComoEscrito)
{
  const QString sPagina = QStringLiteral("<html><body><h1>503 Service Unavailable</h1><p>Tente novamente.</p>"
                                         "</body></html>");
  TServicoDialogoQt Servico;
  QString sCopiado;
  RespondeModal([&](QWidget* w) {
    auto* pBox = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(pBox, nullptr);
    auto* pRotulo = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(pRotulo, nullptr);
    sCopiado = CopiaDoRotulo(pRotulo);
    ComandoPorClique(pBox->buttons().constFirst());
  });
  Servico.Mensagem(PedidoMensagemDlg(sPagina, mtError, mbOK));
  EXPECT_EQ(sCopiado.toStdString(), sPagina.toStdString());

  QStringList lPintados;
  RespondeModal([&](QWidget* w) {
    auto* pDialogo = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(pDialogo, nullptr);
    // What the prompt writes when it paints: its text as plain text (markup is drawn otherwise).
    lPintados = TextosPintados(pDialogo->findChild<QLabel*>());
    ComandoPorClique(pDialogo->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
  });
  QString sValor;
  EXPECT_FALSE(Servico.InputBox(QStringLiteral("Resposta"), sPagina, sValor));
  EXPECT_EQ(lPintados.join(u'|').toStdString(), sPagina.toStdString());
}
