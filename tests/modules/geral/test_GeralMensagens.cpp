// The general module's message channel: every message type answered by the test, and the error
// notice queued, shown by the timer and written to GER_LOG_ERRO.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/Espera.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Checks how messages sent through the callback reach the user: texts of the form type#$#text
// become dialogs answered by the test's script, while error objects are queued, shown later by a
// timer and written to GER_LOG_ERRO. CreateCallback has to run before Envia, which executes the
// callback and returns its answer as JSON. Notices shown are collected in lAvisos; the timer needs
// a running event loop, so tests call EsperaAviso before reading them.
class GeralMensagens : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    dm->CreateCallback();
  }
  QJsonValue Envia(const QJsonValue& v) { return dm->MensagemCallback()->Execute(v); }
  // Runs the event loop until the notice was shown, iEsperaTeste at most.
  void EsperaAviso()
  {
    QEventLoop loop;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The queued connection lets the timer's directly connected handlers finish before the loop
    // quits, so the notice is already in lAvisos when the wait ends.
    QObject::connect(dm->tmrMensagemErro, &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Reaching the limit also just ends the loop, with no failure of its own; callers have to
    // check lAvisos afterwards.
    limite.start(iEsperaTeste);
    loop.exec();
  }
};

TEST_F(GeralMensagens, CadaTipoDeMensagem)
{
  // The type is read only from the part before the separator: "houve mtError" inside an
  // information text stays information. A text with no separator, or with an unknown type, is
  // shown as a warning. The answer is true only for a confirmation answered with Yes; the other
  // types give false even after OK.
  struct TCaso
  {
    const char* sTexto;
    int iResposta;
    TMsgDlgType Tipo;
    const char* sMostrado;
    TMsgDlgButtons Botoes;
    bool bResposta;
  } casos[] = {
      {"mtError#$#Falha", mrOk, mtError, "Falha", mbOK, false},
      {"Falha", mrOk, mtWarning, "Falha", mbOK, false},
      {"mtInformation#$#Pronto", mrOk, mtInformation, "Pronto", mbOK, false},
      {"mtInformation#$#houve mtError", mrOk, mtInformation, "houve mtError", mbOK, false},
      {"mtCustom#$#Sem ícone", mrOk, mtCustom, "Sem ícone", mbOK, false},
      {"mtConfirmation#$#Continua?", mrYes, mtConfirmation, "Continua?", mbYes | mbNo, true},
      {"mtConfirmation#$#Continua?", mrNo, mtConfirmation, "Continua?", mbYes | mbNo, false},
      {"outro#$#Cuidado", mrOk, mtWarning, "Cuidado", mbOK, false},
  };
  for (const TCaso& c : casos) {
    // Cleared for each case, so that the size of 1 below counts this case's dialog alone.
    dialogos.Mensagens.clear();
    dialogos.RespondeMensagem(c.iResposta);
    EXPECT_EQ(Envia(QString::fromUtf8(c.sTexto)), QJsonValue(c.bResposta)) << c.sTexto;
    ASSERT_EQ(dialogos.Mensagens.size(), 1) << c.sTexto;
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, c.Tipo) << c.sTexto;
    EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8(c.sMostrado)) << c.sTexto;
    EXPECT_EQ(dialogos.Mensagens[0].Botoes, c.Botoes) << c.sTexto;
  }
  // Values that are neither a text nor an object show nothing.
  dialogos.Mensagens.clear();
  EXPECT_EQ(Envia(QJsonValue(12)), QJsonValue(false));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(GeralMensagens, InputBoxDevolveOTextoDigitado)
{
  // The parts after InputBox are title, prompt and default value, in that order.
  dialogos.RespondeInputBox(QStringLiteral("25"));
  EXPECT_EQ(Envia(QStringLiteral("InputBox#$#Título#$#Informe#$#10")), QJsonValue(QStringLiteral("25")));
  ASSERT_EQ(dialogos.InputBoxes.size(), 1);
  EXPECT_EQ(dialogos.InputBoxes[0].sTitulo, QStringLiteral("Título"));
  EXPECT_EQ(dialogos.InputBoxes[0].sPrompt, QStringLiteral("Informe"));
  EXPECT_EQ(dialogos.InputBoxes[0].sPadrao, QStringLiteral("10"));
  // Cancelling gives back the default "10", so the sender cannot tell it from a user who accepted
  // the default.
  dialogos.CancelaInputBox();
  EXPECT_EQ(Envia(QStringLiteral("InputBox#$#Título#$#Informe#$#10")), QJsonValue(QStringLiteral("10")));
}

TEST_F(GeralMensagens, AvisoDeErroNaFilaMostradoPeloTimerComOSegundoObjeto)
{
  // Quotes, a colon and the separator itself must come through whole, both in the notice and in
  // the log, because an error object is not split like a text message.
  const QString sMensagem = QStringLiteral("Falhou \"x\":\"y\" #$# fim");
  // Both notices are sent before the event loop runs. The second replaces the first, so one notice
  // is shown and one row is written, both for frmSegundo.
  dm->Servidor()->MensagemErro("frmPrimeiro", "primeiro", "select 1", "E1", 1, 1, 1, QString(), dm->MensagemCallback());
  dm->Servidor()->MensagemErro("frmSegundo", sMensagem, "update X", "E2", 7, 2, 3, QString(), dm->MensagemCallback());
  EXPECT_TRUE(lAvisos.isEmpty()) << "the notice waits for the timer";
  EXPECT_TRUE(dm->tmrMensagemErro->isActive());
  EXPECT_EQ(dm->tmrMensagemErro->interval(), 1000);
  EsperaAviso();
  ASSERT_EQ(lAvisos.size(), 1);
  EXPECT_FALSE(dm->tmrMensagemErro->isActive());
  EXPECT_EQ(lAvisos[0].sFormulario, QStringLiteral("frmSegundo"));
  EXPECT_EQ(lAvisos[0].sMensagem, sMensagem);
  EXPECT_EQ(Valor("select count(*) from GER_LOG_ERRO").toInt(), 1);
  EXPECT_EQ(Valor("select FORMULARIO from GER_LOG_ERRO").toString(), QStringLiteral("frmSegundo"));
  EXPECT_EQ(Valor("select MENSAGEM from GER_LOG_ERRO").toString(), sMensagem);
  EXPECT_EQ(Valor("select SQL from GER_LOG_ERRO").toString(), QStringLiteral("update X"));
  EXPECT_EQ(Valor("select EMESSAGE from GER_LOG_ERRO").toString(), QStringLiteral("E2"));
  // Joined into one text to check four columns with one query: user 7, company 2, dealership 3 and
  // the flag N.
  EXPECT_EQ(Valor("select USUARIO || '/' || EMPRESA || '/' || REVENDA || '/' || TROV_DMS from GER_LOG_ERRO").toString(),
            QStringLiteral("7/2/3/N"));
  const QDateTime dtErro = Valor("select DTA_ERRO from GER_LOG_ERRO").toDateTime();
  // The notice and the row must carry the same moment, to the second, and its date must be the
  // application's processing date.
  EXPECT_EQ(lAvisos[0].sData, dtErro.toString("dd/MM/yyyy HH:mm:ss"));
  EXPECT_EQ(dtErro.date(), Apl().DataProcessamento());
}

// A server operation running on another thread still gets its dialogs and its error notice on
// the user interface thread, and waits for the answer.
TEST_F(GeralMensagens, MensagemDeOutraThreadRespondidaNaThreadDaInterface)
{
  // Notes the thread on which the dialog is asked, then answers from the script as usual.
  struct TDialogoComThread : TDialogoRoteirizado
  {
    QThread* pThread = nullptr;
    int Mensagem(const TPedidoDialogo& Pedido) override
    {
      pThread = QThread::currentThread();
      return TDialogoRoteirizado::Mensagem(Pedido);
    }
  } dialogo;
  dialogo.RespondeMensagem(mrYes);
  QJsonValue resposta;
  // Atomic because this thread polls it while the other one sets it. The plain variable resposta
  // is read only after the join.
  std::atomic<bool> bTerminou{false};
  std::thread servidor([&] {
    resposta = Envia(QStringLiteral("mtConfirmation#$#Continua?"));
    Envia(udmGeral::ObjetoAvisoErro("frmThread", "de outra thread", "", "", 1, 1, 1));
    bTerminou = true;
  });
  // A thread still running at the cap ends the test process (a std::thread destroyed unjoined).
  ASSERT_TRUE(QTest::qWaitFor([&] { return bTerminou.load(); }, iEsperaTeste));
  // Joined only after the wait above, which keeps handling events. Joining at once would block the
  // very thread that has to show the dialog, while the other thread waits for its answer.
  servidor.join();
  EXPECT_EQ(resposta, QJsonValue(true));
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(dialogo.pThread, QCoreApplication::instance()->thread());
  // Sending the error object did not wait for the notice to be shown: the thread has ended and the
  // timer is still running.
  EXPECT_TRUE(dm->tmrMensagemErro->isActive());
  EsperaAviso();
  ASSERT_EQ(lAvisos.size(), 1);
  EXPECT_EQ(lAvisos[0].sFormulario, QStringLiteral("frmThread"));
}

TEST_F(GeralMensagens, NumeroInvalidoNoObjetoDeErroVoltaAoServidor)
{
  QJsonObject obj = udmGeral::ObjetoAvisoErro("frm", "m", "", "", 1, 1, 1);
  // "1,5" is not a whole number. The exception goes back to the sender, and the timer stays off,
  // so no half-read notice is left in the queue.
  obj["PUsuario"] = "1,5";
  EXPECT_THROW(Envia(obj), std::invalid_argument);
  EXPECT_FALSE(dm->tmrMensagemErro->isActive());
}

TEST_F(GeralMensagens, FalhaAoGravarOLogAindaMostraOAviso)
{
  // A form name longer than the column cannot be written.
  const QString sForm(300, u'F');
  // Called directly, MensagemErro shows the notice at once, so no EsperaAviso is needed, and it
  // uses the date given. The failed insert neither raises an exception nor leaves a row.
  dm->MensagemErro(sForm, "mensagem", "", "", 1, 1, 1, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
  ASSERT_EQ(lAvisos.size(), 1);
  EXPECT_EQ(lAvisos[0].sMensagem, QStringLiteral("mensagem"));
  EXPECT_EQ(lAvisos[0].sData, QStringLiteral("06/05/2024 07:08:09"));
  EXPECT_EQ(Valor("select count(*) from GER_LOG_ERRO").toInt(), 0);
}

} // namespace
