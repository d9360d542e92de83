// The message dialog that keeps its text for the web front end, and the default button asked for.

#include "app/Aplicacao.h"
#include "app/widgets/DialogoQt.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/RespostaModal.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <utility>

// Checks that the application's message function shows its text and also keeps it, and that the Qt
// box honours the default button asked for. The first test points the global Aplicacao at a local
// object and scripts the answers; the second installs the real Qt service and clicks whatever
// button the box has as default. Both put the previous global back, since the local objects die
// with the test.
TEST(MensagemDlgAplicacao, MostraEGuardaOTexto)
{
  TAplicacao A;
  TAplicacao* pAnterior = std::exchange(Aplicacao, &A);
  TDialogoRoteirizado Dialogos;
  Dialogos.RespondeMensagem(mrNo);
  EXPECT_EQ(MensagemDlgAplicacao("Gravar as alterações?", mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
  // Only an OK button: the missing ones are skipped.
  EXPECT_EQ(MensagemDlgAplicacao("Nota gravada.", mtInformation, mbOK), mrOk);
  Aplicacao = pAnterior;

  ASSERT_EQ(Dialogos.Mensagens.size(), 2);
  EXPECT_EQ(Dialogos.Mensagens[0].sTitulo, "Confirmação");
  EXPECT_EQ(Dialogos.Mensagens[0].lstRotulos.value(mbCancel), "&Cancelar");
  EXPECT_TRUE(Dialogos.Mensagens[1].lstRotulos.isEmpty());
  // The second message has replaced the first: one text is kept, not a list.
  EXPECT_EQ(A.MensagemWebService(), "Nota gravada.");
}

TEST(MensagemDlgAplicacao, BotaoPadraoPedido)
{
  TServicoDialogoQt Servico;
  TServicoDialogo* pAnterior = DefineServicoDialogo(&Servico);
  QString sPadrao;
  RespondeModal([&](QWidget* w) {
    auto* pBox = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(pBox, nullptr);
    sPadrao = pBox->defaultButton()->text();
    pBox->defaultButton()->click();
  });
  const int iResultado = MensagemDlg("Sua Senha expirou.", mtWarning, mbYes | mbNo, 0, mbNo);
  DefineServicoDialogo(pAnterior);
  EXPECT_EQ(sPadrao, QString::fromUtf8("&Não"));
  EXPECT_EQ(iResultado, mrNo);
}
