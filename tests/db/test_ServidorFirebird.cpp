// The server of a Firebird database name, and the connection to a server that cannot be reached:
// it ends at its limit, the window's loop running meanwhile, with the cause seen.

#include "db/Conexao.h"
#include "db/ServidorFirebird.h"
#include "tests/support/FilaCheia.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/PortaFechada.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

// Each name as Firebird 3's client (3.0.11) reads it: the host it connected to, or a file of the
// embedded engine. A drive letter is left to the engine here, where that client would take the
// letter for a host; so is a port named by a service.
TEST(ServidorFirebird, ServidorDoNomeComoOClienteDoFirebirdLe)
{
  const struct
  {
    const char* sBanco;
    std::optional<TServidorFirebird> Servidor;
  } casos[] = {
      {"/dados/banco.fdb", std::nullopt},
      {"banco.fdb", std::nullopt},
      {"srv:/dados/banco.fdb", TServidorFirebird{"srv", 3050}},
      {"srv/3051:/dados/banco.fdb", TServidorFirebird{"srv", 3051}},
      {"192.168.0.10:C:\\dados\\banco.fdb", TServidorFirebird{"192.168.0.10", 3050}},
      {"[::1]:/dados/banco.fdb", TServidorFirebird{"::1", 3050}},
      {"[fe80::1]/3051:/dados/banco.fdb", TServidorFirebird{"fe80::1", 3051}},
      {"[127.0.0.1]/3051:/dados/banco.fdb", TServidorFirebird{"127.0.0.1", 3051}},
      {"/3051:/dados/banco.fdb", TServidorFirebird{"localhost", 3051}},
      {"inet://srv/dealer", TServidorFirebird{"srv", 3050}},
      {"inet://srv:3051//dados/banco.fdb", TServidorFirebird{"srv", 3051}},
      {"inet://srv/3051/banco.fdb", TServidorFirebird{"srv", 3050}},
      {"inet4://srv:3051/dealer", TServidorFirebird{"srv", 3051}},
      {"inet6://[::1]:3051/dealer", TServidorFirebird{"::1", 3051}},
      {"inet:///dados/banco.fdb", TServidorFirebird{"localhost", 3050}},
      {"INET://srv/dealer", TServidorFirebird{"INET", 3050}}, // the protocol only in lower case
      {"C:\\dados\\banco.fdb", std::nullopt},
      {"c:/dados/banco.fdb", std::nullopt},
      {"srv/gds_db:/dados/banco.fdb", std::nullopt},
      {"srv/70000:/dados/banco.fdb", std::nullopt},
      {"srv/3051:", std::nullopt},
      {":/dados/banco.fdb", std::nullopt},
      {"[::1]", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sBanco);
    const std::optional<TServidorFirebird> Servidor = ServidorFirebird(QString::fromLatin1(c.sBanco));
    ASSERT_EQ(Servidor.has_value(), c.Servidor.has_value());
    if (Servidor) {
      EXPECT_EQ(Servidor->sServidor, c.Servidor->sServidor);
      EXPECT_EQ(Servidor->iPorta, c.Servidor->iPorta);
    }
  }
}

// The session's connection to a server on 127.0.0.1 that refuses it, and to one whose queue of
// connections is full (the handshake dropped, as by a host that is down: Firebird's client waits
// out TCP's retries, some 130 s): the start-up's error tells what ended the attempt, the full one
// at the connection's limit (1 s here), an event of the window's loop handled meanwhile.
TEST(ServidorFirebird, ServidorInalcancavelTerminaNoLimiteComACausa)
{
  const TPortaFechada Fechada;
  const TFilaCheia Cheia;
  const struct
  {
    const char* sCaso;
    quint16 iPorta;
    const char* sCausa;
    bool bNoLimite;
  } casos[] = {
      {"recusada", Fechada.Porta(), "a conexão com o servidor foi recusada ou não pôde ser feita", false},
      {"fila cheia", Cheia.Porta(), "a conexão com o servidor não foi feita em 1 s", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sCaso);
    TAplicacao apl;
    apl.SetBancoDados("INTERBASE");
    apl.SetDataBase(QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(c.iPorta));
    TdmConexao dm(apl);
    dm.SQLConnection()->iTempoLimiteConexao = 1000;
    bool bEvento = false;
    QTimer::singleShot(0, [&bEvento] { bEvento = true; });
    QElapsedTimer Relogio;
    Relogio.start();
    EXPECT_FALSE(dm.AbreConexao());
    const qint64 iMs = Relogio.elapsed();
    EXPECT_FALSE(dm.SQLConnection()->Connected());
    EXPECT_EQ(MensagemErroConexao(dm.GetMensagemErro()),
              QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\n"
                             "O servidor do banco de dados 127.0.0.1:%1 não foi alcançado: %2.")
                  .arg(c.iPorta)
                  .arg(QString::fromUtf8(c.sCausa)));
    if (c.bNoLimite) {
      EXPECT_TRUE(bEvento) << "the loop did not run while the connection was awaited";
      EXPECT_GE(iMs, 980);
      EXPECT_LT(iMs, 6000);
    }
  }
}
