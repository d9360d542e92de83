// The dialog model handed to the web front end.

#include "app/DlgFrontend.h"

#include <gtest/gtest.h>

namespace {

// Exercises a dialog model that queues messages, keeps one interruption and an error flag for the
// whole run, and looks up the front end's answers by variable name. Each test builds its own
// dialog, so no state passes between them. The class here stands for an object attached to a
// message; its fixed JSON must turn up inside the message's own JSON.
class TNotaFront : public TObjetoFront
{
public:
  QString ToJson() const override { return "{\"nota\":123}"; }
};

} // namespace

// The first interruption other than itSemInterrupcao stays: none then itAbort gives itAbort, but
// itExit then itAbort remains itExit.
TEST(DlgFrontend, PrimeiraInterrupcaoVence)
{
  const struct
  {
    TDlgFrontInterruptType Primeira, Segunda, Esperada;
    bool bErro;
  } Casos[] = {
      {itSemInterrupcao, itAbort, itAbort, true},
      {itExit, itAbort, itExit, true},
      {itSemInterrupcao, itSemInterrupcao, itSemInterrupcao, false},
  };
  for (const auto& Caso : Casos) {
    TDlgFrontend Dlg;
    Dlg.DialogoAviso("Cliente bloqueado.", 5, Caso.Primeira, 101);
    Dlg.DialogoAbortar("Nota sem itens.", 5, Caso.Segunda, 102);
    // Asserted, not merely expected, because the next lines index both messages.
    ASSERT_EQ(Dlg.TotalMsgs(), 2);
    // Each message keeps the status of the method that queued it, even when its interruption is
    // not the one kept.
    EXPECT_EQ(Dlg.ListaDlgMsg[0]->StatusCode, 412);
    EXPECT_EQ(Dlg.ListaDlgMsg[1]->StatusCode, 413);
    EXPECT_EQ(Dlg.Interrupcao, Caso.Esperada);
    // The error flag follows the interruption, not the method: in the last row DialogoAbortar runs
    // with itSemInterrupcao and the flag stays false.
    EXPECT_EQ(Dlg.ErroProcesso, Caso.bErro);
    EXPECT_EQ(Dlg.SemInterrupcao(), Caso.Esperada == itSemInterrupcao);
    EXPECT_EQ(Dlg.InterrupcaoExit(), Caso.Esperada == itExit);
    EXPECT_EQ(Dlg.InterrupcaoAbort(), Caso.Esperada == itAbort);
  }
}

TEST(DlgFrontend, RespostasSobrevivemAoLimpar)
{
  TDlgFrontend Dlg;
  Dlg.DialogoConfirmacao("Gravar a nota?", 3, itExit, 7, "GRAVAR");
  const TDlgMensagem& Confirmacao = *Dlg.ListaDlgMsg[0];
  EXPECT_EQ(Confirmacao.StatusCode, 208);
  EXPECT_EQ(Confirmacao.IdentificadorIcone, u'?');
  EXPECT_EQ(Confirmacao.VarResposta, "GRAVAR");
  ASSERT_EQ(Confirmacao.ListaDeBotoes.size(), 2u);
  EXPECT_EQ(Confirmacao.ListaDeBotoes[0]->TextoDoBotao, "Sim");
  EXPECT_EQ(Confirmacao.ListaDeBotoes[1]->IdentificadorIcone, u'D');

  // GRAVAR is answered N and then S, with another variable between, so the lookup must return the
  // later answer.
  for (const auto& [sVariavel, cResposta] : {std::pair{"GRAVAR", u'N'}, {"OUTRA", u'X'}, {"GRAVAR", u'S'}}) {
    auto pResposta = std::make_unique<TRespostaFront>();
    pResposta->Variavel = sVariavel;
    pResposta->Resposta = cResposta;
    // The move hands the answer over to the dialog, so the pointer must not be used after this
    // call.
    Dlg.AddRespostaFront(std::move(pResposta));
  }
  EXPECT_EQ(Dlg.BuscarResposta("GRAVAR"), "S");
  // Names match by exact case, and an unknown one gives an empty text.
  EXPECT_EQ(Dlg.BuscarResposta("gravar"), "");

  // Clearing drops the messages, the interruption and the error flag but keeps the answers, so
  // GRAVAR still gives S.
  Dlg.Limpar();
  EXPECT_FALSE(Dlg.TemMensagem());
  EXPECT_TRUE(Dlg.SemInterrupcao());
  EXPECT_FALSE(Dlg.ErroProcesso);
  EXPECT_EQ(Dlg.BuscarResposta("GRAVAR"), "S");
  EXPECT_THROW(Dlg.BuscarMensagem(0), std::out_of_range);
}

TEST(DlgFrontend, LimparMensagemGuardaStatusEVariavel)
{
  TDlgFrontend Dlg;
  Dlg.DialogoConfirmacao("Gravar?", 3, itSemInterrupcao, 7, "GRAVAR");
  TDlgMensagem& Mensagem = *Dlg.ListaDlgMsg[0];
  // Clearing a single message empties its text and buttons and sets its numbers to -1.
  Mensagem.Limpar();
  EXPECT_TRUE(Mensagem.TextoDeConfirmacao.isEmpty());
  EXPECT_EQ(Mensagem.FFuncao, -1);
  EXPECT_EQ(Mensagem.UsuarioAprovador, -1);
  EXPECT_EQ(Mensagem.IdentificadorIcone, u' ');
  EXPECT_TRUE(Mensagem.ListaDeBotoes.empty());
  EXPECT_EQ(Mensagem.StatusCode, 208);
  EXPECT_EQ(Mensagem.VarResposta, "GRAVAR");
}

TEST(DlgFrontend, Json)
{
  // Declared before the dialog, so it is destroyed after it; the dialog is given only its address.
  TNotaFront Nota;
  TDlgFrontend Dlg;
  Dlg.DialogoAviso("Atenção", 9, itExit, 55, &Nota);
  EXPECT_EQ(Dlg.BuscarMensagem(0), QString::fromUtf8("Atenção"));
  // The whole text is compared, so key order counts; itExit is written as 1 and the attached
  // object as nested JSON, not as a quoted string.
  EXPECT_EQ(Dlg.ToJson(),
            QString::fromUtf8(
                "{\"Interrupcao\":1,\"ListaDlgMsg\":[{\"TextoDeConfirmacao\":\"Atenção\",\"FFuncao\":55,"
                "\"IdentificadorIcone\":\"!\",\"UsuarioAprovador\":9,\"ListaDeBotoes\":[{\"IdentificadorIcone\":"
                "\"V\",\"PosicaoDoIcone\":\"L\",\"TextoDoBotao\":\"Ok\",\"Valor\":null}],"
                "\"InformacoesComplementares\":{\"nota\":123},\"StatusCode\":412,\"VarResposta\":\"\"}],"
                "\"ErroProcesso\":true,\"ListaRespFront\":[],\"InformacoesComplementares\":null}"));
  // The same message has a second form with other key names: FFuncao becomes funcao here.
  EXPECT_EQ(
      Dlg.ListaDlgMsg[0]->ToJsonString(),
      QString::fromUtf8("{\"textoDeConfirmacao\":\"Atenção\",\"funcao\":55,\"identificadorIcone\":\"!\","
                        "\"usuarioAprovador\":9,\"listaDeBotoes\":[{\"identificadorIcone\":\"V\",\"posicaoDoIcone\":"
                        "\"L\",\"textoDoBotao\":\"Ok\",\"valor\":null}],\"informacoesComplementares\":{\"nota\":123},"
                        "\"statusCode\":412,\"varResposta\":\"\"}"));
}
