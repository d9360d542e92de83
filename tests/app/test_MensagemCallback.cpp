// The server-to-user message channel: the "type#$#message" grammar and the answers.

#include "app/MensagemCallback.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

// Checks how a value sent by the server becomes a dialog and how the user's answer becomes the
// JSON value sent back. A scripted dialog stands in for the user: answers are queued first, the
// message is shown, then the recorded request is compared. The same path is then taken through the
// callback object, through its global instance and from a second thread.
TEST(MensagemCallback, GramaticaDaMensagem)
{
  // With a separator present, the type word is looked for in the whole text, not just before the
  // separator, and mtInformation wins over mtError whatever their order. Only the first separator
  // cuts the text, so "Desconhecido#$#a#$#b" shows "a#$#b".
  const struct
  {
    const char* sTexto;
    int iResposta;
    TMsgDlgType Tipo;
    const char* sMostrada;
    // A confirmation answers true or false. The word mtConfirmationDLL turns the answer into "SIM"
    // or "NAO" even when another type wins: the mtInformation case shows just OK and, as that is
    // not Yes, gives "NAO".
    QJsonValue Esperada;
  } Casos[] = {
      {"mtError#$#Nota não encontrada.", mrOk, mtError, "Nota não encontrada.", false},
      {"mtInformation#$#Concluído.", mrOk, mtInformation, "Concluído.", false},
      {"mtCustom#$#Livre", mrOk, mtCustom, "Livre", false},
      {"mtConfirmation#$#Continuar?", mrYes, mtConfirmation, "Continuar?", true},
      {"mtConfirmation#$#Continuar?", mrNo, mtConfirmation, "Continuar?", false},
      {"mtConfirmationDLL#$#Gravar?", mrYes, mtConfirmation, "Gravar?", "SIM"},
      {"mtConfirmationDLL#$#Gravar?", mrNo, mtConfirmation, "Gravar?", "NAO"},
      {"Sem separador mtError", mrOk, mtWarning, "Sem separador mtError", false},
      {"mtWarning#$#Atenção", mrOk, mtWarning, "Atenção", false},
      {"Desconhecido#$#a#$#b", mrOk, mtWarning, "a#$#b", false},
      {"Aviso#$#falhou com mtError no meio", mrOk, mtError, "falhou com mtError no meio", false},
      {"mtError#$#mtInformation primeiro", mrOk, mtInformation, "mtInformation primeiro", false},
      {"mtInformation#$#vindo da mtConfirmationDLL", mrOk, mtInformation, "vindo da mtConfirmationDLL", "NAO"},
      {"#$#", mrOk, mtWarning, "", false},
      {"", mrOk, mtWarning, "", false},
  };
  for (const auto& Caso : Casos) {
    // A new script for each case, so the single recorded message is that case's own.
    TDialogoRoteirizado Dialogos;
    Dialogos.RespondeMensagem(Caso.iResposta);
    const QString sTexto = QString::fromUtf8(Caso.sTexto);
    EXPECT_EQ(ExibeMensagemServidor(sTexto), Caso.Esperada) << Caso.sTexto;
    ASSERT_EQ(Dialogos.Mensagens.size(), 1) << Caso.sTexto;
    const TPedidoDialogo& Pedido = Dialogos.Mensagens[0];
    EXPECT_EQ(Pedido.Tipo, Caso.Tipo) << Caso.sTexto;
    EXPECT_EQ(Pedido.sMensagem, QString::fromUtf8(Caso.sMostrada)) << Caso.sTexto;
    EXPECT_EQ(Pedido.Botoes, Caso.Tipo == mtConfirmation ? mbYes | mbNo : TMsgDlgButtons(mbOK)) << Caso.sTexto;
    // The platform's own dialog, not the Portuguese one.
    EXPECT_TRUE(Pedido.sTitulo.isEmpty());
    EXPECT_TRUE(Pedido.lstRotulos.isEmpty());
    EXPECT_TRUE(Dialogos.InputBoxes.isEmpty());
  }
}

TEST(MensagemCallback, InputBox)
{
  TDialogoRoteirizado Dialogos;
  // Answers are used in the order queued: the first call gets "25", the second is cancelled and
  // falls back to its default, "10".
  Dialogos.RespondeInputBox("25");
  Dialogos.CancelaInputBox();
  EXPECT_EQ(ExibeMensagemServidor(QString::fromUtf8("InputBox#$#Título#$#Informe#$#10")), QJsonValue("25"));
  EXPECT_EQ(ExibeMensagemServidor(QString::fromUtf8("InputBox#$#Título#$#Informe#$#10")), QJsonValue("10"));
  // With only a title given, prompt and default are empty, and so is the answer.
  EXPECT_EQ(ExibeMensagemServidor(QString::fromUtf8("InputBox#$#Só o título")), QJsonValue(""));
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
  ASSERT_EQ(Dialogos.InputBoxes.size(), 3);
  EXPECT_EQ(Dialogos.InputBoxes[0].sTitulo, QString::fromUtf8("Título"));
  EXPECT_EQ(Dialogos.InputBoxes[0].sPrompt, "Informe");
  EXPECT_EQ(Dialogos.InputBoxes[0].sPadrao, "10");
  EXPECT_EQ(Dialogos.InputBoxes[2].sTitulo, QString::fromUtf8("Só o título"));
  EXPECT_EQ(Dialogos.InputBoxes[2].sPrompt, "");
}

TEST(MensagemCallback, InterpretaMensagemDeEntrada)
{
  const TMensagemServidor Mensagem = InterpretaMensagemServidor("InputBox#$#Título#$#Valor#$#1#$#2");
  EXPECT_TRUE(Mensagem.bInputBox);
  EXPECT_EQ(Mensagem.sTitulo, QString::fromUtf8("Título"));
  EXPECT_EQ(Mensagem.sPrompt, "Valor");
  // The default is the last part and keeps any further separators whole.
  EXPECT_EQ(Mensagem.sPadrao, "1#$#2");
  // A type word wins over InputBox; without a separator nothing is parsed.
  EXPECT_FALSE(InterpretaMensagemServidor("InputBox#$#mtError").bInputBox);
  EXPECT_FALSE(InterpretaMensagemServidor("InputBox").bInputBox);
}

TEST(MensagemCallback, ValorQueNaoEhTextoViraAviso)
{
  TDialogoRoteirizado Dialogos;
  // An object is no text, so its compact JSON is shown as a warning, with no parsing of a type.
  EXPECT_EQ(ExibeMensagemServidor(QJsonObject{{"PForm", "frmTeste"}}), QJsonValue(false));
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
  EXPECT_EQ(Dialogos.Mensagens[0].sMensagem, R"({"PForm":"frmTeste"})");
}

TEST(MensagemCallback, ExecuteRepassaAoMetodo)
{
  QJsonValue Recebido;
  TMessageCallback Callback([&](const QJsonValue& Arg) {
    Recebido = Arg;
    return QJsonValue(42);
  });
  // Execute hands the argument over unparsed and returns the method's own value, here 42, so no
  // dialog is involved.
  EXPECT_EQ(Callback.Execute("mtError#$#x"), QJsonValue(42));
  EXPECT_EQ(Recebido, QJsonValue("mtError#$#x"));
}

TEST(MensagemCallback, CreateCallbackSubstituiOGlobal)
{
  TDialogoRoteirizado Dialogos;
  TMessageCallback::CreateCallback();
  TMessageCallback* pPrimeiro = MensagemCallback;
  ASSERT_NE(pPrimeiro, nullptr);
  Dialogos.RespondeMensagem(mrYes);
  EXPECT_EQ(MensagemCallback->Execute("mtConfirmation#$#Ok?"), QJsonValue(true));
  // The second creation replaces the global, so pPrimeiro is not used from here on; callers must
  // go through MensagemCallback.
  TMessageCallback::CreateCallback();
  EXPECT_NE(MensagemCallback, nullptr);
  EXPECT_EQ(MensagemCallback->Execute("mtError#$#x"), QJsonValue(false));
  EXPECT_EQ(Dialogos.Mensagens.size(), 2);
}

namespace {

// Records the thread each dialog is shown on.
class TDialogoThread : public TDialogoRoteirizado
{
public:
  QThread* pThread = nullptr;
  // Notes the thread before handing over to the scripted answer, so the queue works as in the
  // other tests.
  int Mensagem(const TPedidoDialogo& Pedido) override
  {
    pThread = QThread::currentThread();
    return TDialogoRoteirizado::Mensagem(Pedido);
  }
};

} // namespace

TEST(MensagemCallback, DeOutraThreadMostraNaThreadDaInterface)
{
  TDialogoThread Dialogos;
  Dialogos.RespondeMensagem(mrYes);
  // Set after Resposta is stored and polled from the test's thread, hence atomic.
  std::atomic<bool> bTerminou = false;
  QJsonValue Resposta;
  // The worker needs its answer from a dialog shown on the interface thread, which is the one
  // running this test. That thread must therefore keep handling events while it waits, as qWaitFor
  // does; joining at once would leave both waiting for each other.
  std::thread Trabalho([&] {
    Resposta = ExibeMensagemServidor(QJsonValue("mtConfirmation#$#De outra thread?"));
    bTerminou = true;
  });
  // A thread still running at the cap ends the test process (a std::thread destroyed unjoined).
  ASSERT_TRUE(QTest::qWaitFor([&] { return bTerminou.load(); }, iEsperaTeste));
  // Resposta is a plain variable, read only once the worker has been joined.
  Trabalho.join();
  EXPECT_EQ(Resposta, QJsonValue(true));
  EXPECT_EQ(Dialogos.pThread, QCoreApplication::instance()->thread());
}
