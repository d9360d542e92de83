// The start-up's connection check cancelled by its user in the wait's window, on a server that
// never takes the connection (its reach waits) and on one that takes it and never answers (the
// database's opening waits): the check ends at once, after one try, and tells the user's stop.

#include "modules/geral/Geral.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "tests/support/FilaCheia.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/VigiaDaEspera.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

// What the check did, cancelled in the first waits' window fPronto lets show.
struct TVerificacaoCancelada
{
  bool bAberta = true;
  QStringList lMensagens;
  QString sDriver;
  QStringList lJanelas;       // the waits' windows answered (one: the one cancelled)
  QStringList lJanelasDepois; // those that showed after the Cancelar
  qint64 iMsSemFila = 0;
};

TVerificacaoCancelada VerificaECancela(quint16 iPorta, const std::function<bool()>& fPronto)
{
  TVerificacaoCancelada r;
  TDialogoRoteirizado Dialogos;
  TAplicacao apl;
  const std::unique_ptr<TdmConexao> pCon(NovaConexaoNoServidor(apl, iPorta, iEsperaTeste));
  TdmGeral Geral(apl, *pCon, nullptr, {}, [] {});
  // Every waits' window that shows, looked at every 10 ms: the one answered, then any other.
  const char* const sVista = "vistaPeloTeste";
  std::optional<TVigiaDaEspera> Vigia;
  bool bCancelada = false;
  QTimer Olhos;
  QObject::connect(&Olhos, &QTimer::timeout, [&] {
    for (TfrmEspera* pJanela : TVigiaDaEspera::Mostradas()) {
      if (pJanela->property(sVista).toBool())
        continue;
      pJanela->setProperty(sVista, true);
      if (bCancelada)
        r.lJanelasDepois.append(pJanela->lblTexto->text());
    }
    if (!Vigia && fPronto())
      Vigia.emplace([&](TfrmEspera& Janela) {
        Janela.setProperty(sVista, true);
        ClicaCancelar(Janela);
        bCancelada = true;
      });
  });
  Olhos.start(10);
  TTempoMedido Relogio;
  r.bAberta = Geral.ConexaoOK();
  r.iMsSemFila = Relogio.SemFila();
  Olhos.stop();
  for (const TPedidoDialogo& m : Dialogos.Mensagens)
    r.lMensagens.append(m.sMensagem);
  r.sDriver = apl.DriverBanco();
  if (Vigia)
    r.lJanelas = Vigia->Textos();
  ProcessaPostados();
  return r;
}

// Cancelled while it waited for what (the server's connection, the database's answer).
QString Cancelada(const char* sPeloQue)
{
  return QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\nA conexão com o banco de dados não "
                        "foi aberta: a espera %1 foi cancelada pelo usuário.")
      .arg(QString::fromUtf8(sPeloQue));
}

} // namespace

// Cancelled while the server is reached (its queue full: the connection is never made), and while
// the database is opened (Firebird's client connected to a server that never answers): the check
// ends with the user's stop, not as a server not reached, after its first try (its first driver
// kept; the server not reached again), no waits' window after the Cancelar.
TEST(GeralConexaoCancelada, UmaTentativaEAParadaDoUsuario)
{
  {
    SCOPED_TRACE("reach");
    TFilaCheia Cheia;
    const TVerificacaoCancelada r = VerificaECancela(Cheia.Porta(), [] { return true; });
    EXPECT_FALSE(r.bAberta);
    EXPECT_EQ(r.lJanelas.join(u'|').toStdString(),
              u"Aguardando o servidor do banco de dados 127.0.0.1:%1…"_qs.arg(Cheia.Porta()).toStdString());
    EXPECT_EQ(r.lMensagens.join(u"\n--\n"_qs).toStdString(), Cancelada("pela conexão com o servidor").toStdString());
    EXPECT_EQ(r.sDriver.toStdString(), "dbexpida40.dll") << "a second try was made";
    EXPECT_EQ(r.lJanelasDepois.join(u'|').toStdString(), "") << "a waits' window showed after the Cancelar";
    EXPECT_LT(r.iMsSemFila, iEsperaTeste / 2) << "the check ran on past its Cancelar";
  }
  {
    SCOPED_TRACE("opening");
    TOuvinteCalado Calado;
    // Once Firebird's client has connected (the reach's connection and its own in the queue).
    const TVerificacaoCancelada r = VerificaECancela(Calado.Porta(), [&] { return Calado.Conexoes() >= 2; });
    EXPECT_FALSE(r.bAberta);
    EXPECT_EQ(r.lJanelas.join(u'|').toStdString(), "Aguardando a abertura do banco de dados…");
    EXPECT_EQ(r.lMensagens.join(u"\n--\n"_qs).toStdString(), Cancelada("pela resposta").toStdString());
    EXPECT_EQ(r.sDriver.toStdString(), "dbexpida40.dll") << "a second try was made";
    EXPECT_EQ(Calado.Conexoes(), 2) << "the server was reached again";
    EXPECT_EQ(r.lJanelasDepois.join(u'|').toStdString(), "") << "a waits' window showed after the Cancelar";
    EXPECT_LT(r.iMsSemFila, iEsperaTeste / 2) << "the check ran on past its Cancelar";
    EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
  }
}
