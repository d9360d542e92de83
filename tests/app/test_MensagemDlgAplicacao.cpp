// The message dialog that keeps its text for the web front end.

#include "app/Aplicacao.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

#include <utility>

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
  EXPECT_EQ(A.MensagemWebService(), "Nota gravada.");
}
