// The dialog service's input box asked with texts it did not write, as its user meets it: a prompt
// with a long file name (228 characters, without a blank) and a long value given (300 characters,
// and one longer than an edit holds by default).
// The box stays inside the screen's available area, OK and Cancel within reach; the prompt shows
// every character it has, wrapped where its lines end; the value given, and what the user types
// after it, come back whole.

#include "app/widgets/DialogoQt.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/RespostaModal.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <climits>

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

struct TCasoEntrada
{
  const char* sCaso;
  QString sPrompt;
  QString sValor;
  QString sDigitado; // typed at the end of the value given
  QDialogButtonBox::StandardButton Botao;
};

} // namespace

TEST(EntradaNaTela, PromptEValorLongos)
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
