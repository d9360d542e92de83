// The mail sender as a wait of the calling thread: its pause before connecting with the window
// painting, a sending begun inside another call's wait, the object ended during its wait and the
// program's end during a sending.
#include "tests/modules/geral/GeralEmailTeste.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TarefasSoltas.h"
#include "tests/support/TempoMedido.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// A sending begun by an event of a web call's wait (300 ms) ends by that call's deadline, whatever
// it waits for then: its pause before connecting (1.5 s) or a server that never answers MAIL FROM
// (2 s); it says so, and the web call ends near its own deadline.
TEST_F(GeralEmail, EnvioDentroDaEsperaDeOutraChamadaGuardaOPrazoDela)
{
  const int iExterna = 300;
  const struct
  {
    const char* sCaso;
    int iPausa;
    int iInterna; // ms the sending would wait for, were the outer deadline not kept
  } Casos[] = {
      {"the pause before connecting", 1500, 1500},
      {"MAIL FROM never answered", 0, 2000},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorSmtpTeste smtp("mail-mudo");
    bool bEnviado = true;
    QString sMensagem;
    TTempoMedido Relogio;
    DentroDaEsperaDeOutraChamada(iExterna, [&] {
      TEmailTrovObject email;
      email.iPbEsperaConexao = c.iPausa;
      bEnviado = email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), c.iInterna / 1000, true);
      sMensagem = email.MensagemErro;
    });
    const qint64 iMs = Relogio.Ms();
    const qint64 iMsSemFila = Relogio.SemFila();
    RecordProperty(std::string("ms_ate_o_fim, ") + c.sCaso, int(iMs));
    EXPECT_FALSE(bEnviado);
    EXPECT_EQ(sMensagem.toStdString(),
              QStringLiteral("Erro ao enviar e-mail: Falha na comunicação com o servidor de e-mail "
                             "[smtp://127.0.0.1:%1]: a espera pela resposta foi interrompida: a espera em que esta "
                             "começou chegou ao seu limite de tempo.")
                  .arg(smtp.Porta())
                  .toStdString());
    EXPECT_TRUE(smtp.Recebidas().isEmpty());
    EXPECT_GE(iMs, iExterna);
    EXPECT_LT(iMsSemFila, (iExterna + c.iInterna) / 2) << "the web call was held by the sending begun inside it";
  }
}

// The pause before connecting keeps it (1 s), the window's loop running meanwhile.
TEST_F(GeralEmail, PausaAntesDeConectarComAJanelaPintando)
{
  TServidorSmtpTeste smtp("starttls");
  TEmailTrovObject email;
  ASSERT_EQ(email.iPbEsperaConexao, 1000);
  const TEsperaMedida Espera = TRelogioDaJanela::Durante([&] {
    EXPECT_TRUE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 5, true))
        << email.MensagemErro.toStdString();
  });
  EXPECT_GE(Espera.iMs, 1000);
  EXPECT_TRUE(Espera.LacoRodando(email.iPbEsperaConexao));
  EXPECT_EQ(smtp.Recebidas().size(), 1);
}

// An event of the sender's waits ends the sender (here a timer that deletes it): during the pause
// nothing is sent; during the sending the mail goes as it would, the result told by what Enviar
// returns, and nothing of the object is touched afterwards (the sanitizer build reads freed memory
// as a failure).
TEST_F(GeralEmail, ObjetoEncerradoDuranteAEspera)
{
  const struct
  {
    const char* sCaso;
    int iPausa;
    int iEncerraEm; // ms after the call
    bool bEnviado;
    int iRecebidas;
  } Casos[] = {
      {"during the pause", 2000, 100, false, 0},
      {"while QUIT is unanswered", 0, 500, true, 1},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorSmtpTeste smtp("quit-mudo");
    auto* pEmail = new TEmailTrovObject;
    pEmail->iPbEsperaConexao = c.iPausa;
    bool bEncerrado = false;
    QTimer::singleShot(c.iEncerraEm, [&] {
      delete pEmail;
      bEncerrado = true;
    });
    EXPECT_EQ(pEmail->Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 2, true), c.bEnviado);
    EXPECT_TRUE(bEncerrado);
    EXPECT_EQ(smtp.Recebidas().size(), c.iRecebidas);
  }
}

// A sending whose wait the thread's loops are told to leave (the main window closed) ends at once:
// before the server took the message (MAIL FROM unanswered, the end 300 ms in), as interrupted; once
// it took it (QUIT unanswered, the end once QUIT came), as sent. The sending, left on its thread, is
// told to end and closes its connection alone.
TEST_F(GeralEmail, EnvioInterrompidoPeloFimDoPrograma)
{
  const struct
  {
    const char* sModo;
    bool bFimAposQuit; // else 300 ms in
    bool bEnviado;
    QString sMotivo; // of the failure, after the server's address
  } Casos[] = {
      {"mail-mudo", false, false, u"a espera pela resposta foi interrompida: o programa está sendo encerrado."_qs},
      {"quit-mudo", true, true, QString()},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sModo);
    TServidorSmtpTeste smtp(QString::fromLatin1(c.sModo));
    const int iSoquetes = SoquetesDoProcesso();
    bool bEnviado = !c.bEnviado;
    QString sMensagem = QStringLiteral("não retornou");
    qint64 iMs = -1;
    QTimer Fim;
    QObject::connect(&Fim, &QTimer::timeout, [&] {
      if (!c.bFimAposQuit || smtp.RecebeuQuit())
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [&] {
      Fim.start(c.bFimAposQuit ? 10 : 300);
      TTempoMedido Relogio;
      TEmailTrovObject email;
      email.iPbEsperaConexao = 0;
      bEnviado = email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 20, true);
      sMensagem = email.MensagemErro;
      iMs = Relogio.SemFila();
      Fim.stop();
    });
    QTimer Limite;
    Limite.setSingleShot(true);
    QObject::connect(&Limite, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    Limite.start(iEsperaTeste);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the program's end never came";
    EXPECT_EQ(bEnviado, c.bEnviado);
    EXPECT_EQ(sMensagem.toStdString(),
              (c.sMotivo.isEmpty() ? QString()
                                   : QStringLiteral("Erro ao enviar e-mail: Falha na comunicação com o servidor de "
                                                    "e-mail [smtp://127.0.0.1:%1]: ")
                                             .arg(smtp.Porta()) +
                                         c.sMotivo)
                  .toStdString());
    EXPECT_LT(iMs, 300 + 3000);
    EXPECT_EQ(smtp.Recebidas().size(), c.bEnviado ? 1 : 0);
    EXPECT_TRUE(AguardaTarefasSoltas()) << "the sending left alone did not end";
    EXPECT_EQ(SoquetesDoProcesso(), iSoquetes) << "the sending left alone kept its connection";
  }
}

} // namespace
