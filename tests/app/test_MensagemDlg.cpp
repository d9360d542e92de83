// The Portuguese message dialog and the input box, answered by the scripted dialog service.

#include "app/Dialogos.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Checks how a message request gets its title and button labels, and what the dialog functions
// answer through the installed service. PedidoMensagemDlg builds the request without showing
// anything, so its tests need no service. MensagemDlg and InputBox go through the service that is
// set for the whole process. A TDialogoRoteirizado installs itself for its scope, answers from a
// script queued beforehand and records each request for the expectations that follow. The test
// that removes the service by hand puts the previous one back.
TEST(MensagemDlg, TituloPorTipo)
{
  const struct
  {
    TMsgDlgType Tipo;
    const char* sTitulo;
  } Casos[] = {
      {mtConfirmation, "Confirmação"}, {mtWarning, "Aviso"}, {mtError, "Erro"},
      {mtInformation, "Informação"},   {mtCustom, ""},
  };
  for (const auto& Caso : Casos)
    EXPECT_EQ(PedidoMensagemDlg("m", Caso.Tipo, mbOK).sTitulo, QString::fromUtf8(Caso.sTitulo)) << Caso.Tipo;
}

TEST(MensagemDlg, RenomeiaSoOsBotoesPresentes)
{
  const TPedidoDialogo SimNaoCancela = PedidoMensagemDlg("m", mtConfirmation, mbYes | mbNo | mbCancel);
  EXPECT_EQ(SimNaoCancela.lstRotulos,
            (QMap<TMsgDlgBtn, QString>{{mbYes, "&Sim"}, {mbNo, "&Não"}, {mbCancel, "&Cancelar"}}));

  EXPECT_TRUE(PedidoMensagemDlg("m", mtInformation, mbOK).lstRotulos.isEmpty());

  // OK goes into the set with the other buttons but is absent from the expected map: a button
  // without a Portuguese label gets no entry, not an empty one.
  TMsgDlgButtons Todos;
  for (TMsgDlgBtn Botao : BotoesDialogo)
    Todos |= Botao;
  const TPedidoDialogo Completo = PedidoMensagemDlg("m", mtWarning, Todos);
  EXPECT_EQ(Completo.lstRotulos, (QMap<TMsgDlgBtn, QString>{{mbYes, "&Sim"},
                                                            {mbNo, "&Não"},
                                                            {mbCancel, "&Cancelar"},
                                                            {mbAbort, "&Abortar"},
                                                            {mbRetry, "&Repetir"},
                                                            {mbIgnore, "&Ignorar"},
                                                            {mbAll, "&Todos"},
                                                            {mbHelp, "A&juda"}}));
}

TEST(MensagemDlg, DevolveOResultadoDoBotao)
{
  TDialogoRoteirizado Dialogos;
  Dialogos.RespondeMensagem(mrNo);
  EXPECT_EQ(MensagemDlg("Deseja continuar?", mtConfirmation, mbYes | mbNo, 77), mrNo);
  // Unscripted: the first button.
  EXPECT_EQ(MensagemDlg("Deseja continuar?", mtConfirmation, mbYes | mbNo), mrYes);
  EXPECT_EQ(MensagemDlg("Pronto.", mtInformation, mbOK), mrOk);
  // Unscripted calls are recorded too, hence three. The ASSERT stops the test before a shorter
  // list is indexed.
  ASSERT_EQ(Dialogos.Mensagens.size(), 3);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem, "Deseja continuar?");
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtConfirmation);
  EXPECT_EQ(Dialogos.Mensagens[0].Botoes, mbYes | mbNo);
  EXPECT_EQ(Dialogos.Mensagens[0].sTitulo, "Confirmação");
}

TEST(MensagemDlg, ResultadoDeCadaBotao)
{
  // Paired with BotoesDialogo by position, and the loop runs to the size of that array: a button
  // added or moved there needs the same change here.
  const int Esperados[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                           mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose};
  for (size_t i = 0; i < std::size(BotoesDialogo); ++i)
    EXPECT_EQ(ResultadoBotao(BotoesDialogo[i]), Esperados[i]) << i;
}

TEST(MensagemDlg, SemServicoInstaladoFalhaComClareza)
{
  // EXPECT_THROW does not end the test when it fails, so the service returned here is put back
  // either way.
  TServicoDialogo* pAnterior = DefineServicoDialogo(nullptr);
  EXPECT_THROW(MensagemDlg("m", mtError, mbOK), std::logic_error);
  DefineServicoDialogo(pAnterior);
}

TEST(MensagemDlg, ServicoAnteriorVoltaAoDestruirORoteiro)
{
  TDialogoRoteirizado Externo;
  {
    TDialogoRoteirizado Interno;
    MensagemDlg("dentro", mtError, mbOK);
    EXPECT_EQ(Interno.Mensagens.size(), 1);
  }
  MensagemDlg("fora", mtError, mbOK);
  ASSERT_EQ(Externo.Mensagens.size(), 1);
  EXPECT_EQ(Externo.Mensagens[0].sMensagem, "fora");
}

TEST(InputBox, DigitadoOuPadraoAoCancelar)
{
  TDialogoRoteirizado Dialogos;
  Dialogos.RespondeInputBox("25");
  // Answers are used in the order queued: the first call gets the typed 25, the second is
  // cancelled and falls back to its default of 10.
  Dialogos.CancelaInputBox();
  EXPECT_EQ(InputBox("Título", "Informe", "10"), "25");
  EXPECT_EQ(InputBox("Título", "Informe", "10"), "10");
  ASSERT_EQ(Dialogos.InputBoxes.size(), 2);
  EXPECT_EQ(Dialogos.InputBoxes[0].sTitulo, "Título");
  EXPECT_EQ(Dialogos.InputBoxes[0].sPrompt, "Informe");
  EXPECT_EQ(Dialogos.InputBoxes[0].sPadrao, "10");
}
