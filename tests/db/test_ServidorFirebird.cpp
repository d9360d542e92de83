// The server of a Firebird database name, read as Firebird's client reads it, and the opening of a
// connection to a server that cannot be reached or falls silent: it ends at its limit, the
// window's loop running meanwhile, with the cause seen.

#include "db/Conexao.h"
#include "db/SQLConnection.h"
#include "db/ServidorFirebird.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/FilaCheia.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/VigiaDaEspera.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The environment of a process whose Firebird client reads sRaiz/firebird.conf (FIREBIRD), under
// the locale sLocalidade.
QProcessEnvironment AmbienteFirebird(const QString& sRaiz, const char* sLocalidade)
{
  QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
  Ambiente.insert(QStringLiteral("FIREBIRD"), sRaiz);
  Ambiente.insert(QStringLiteral("LANG"), QString::fromLatin1(sLocalidade));
  Ambiente.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(sLocalidade));
  return Ambiente;
}

// A process run to its end in Ambiente, which must end it with iSaida; its output lines.
QStringList Executa(const QString& sPrograma, const QStringList& lArgumentos, const QProcessEnvironment& Ambiente,
                    int iSaida = 0)
{
  QProcess Processo;
  Processo.setProcessEnvironment(Ambiente);
  Processo.start(sPrograma, lArgumentos);
  if (!Processo.waitForFinished(iEsperaTeste))
    ADD_FAILURE() << sPrograma.toStdString() << " did not end";
  else if (Processo.exitStatus() != QProcess::NormalExit)
    ADD_FAILURE() << sPrograma.toStdString() << " ended by a signal";
  else if (Processo.exitCode() != iSaida)
    ADD_FAILURE() << sPrograma.toStdString() << " ended with " << Processo.exitCode() << ": "
                  << Processo.readAllStandardError().toStdString();
  return QString::fromUtf8(Processo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The connection program's opening of sBanco on the silent server, in Processo as the caller set it
// up, with the cap for its limit: while it runs, the server's count of connections is polled every
// 10 ms, within the cap, until it holds iConexoes (a loaded machine's program may take long to load
// Firebird's client and reach the server: a limit of 1 s of its own ended 1 run in 8 of the
// sanitizer build before the client connected), the client's among them having sent its first
// packet (reset before it saw its connection made, the client tells a failure to connect: 3 runs in
// 48 beside 40 busy loops); then the server resets them, and the opening ends with the client's
// reason. The count then, the program's exit code (-1: it did not end) and output.
struct TAberturaNoCalado
{
  int iConexoes = 0;
  int iCodigo = -1;
  QString sSaida;
};
TAberturaNoCalado AbreNoCalado(QProcess& Processo, TOuvinteCalado& Calado, const QString& sBanco, int iConexoes)
{
  Processo.start(QStringLiteral(EIS_CONEXAO_FIREBIRD), {u"abre"_qs, sBanco, QString::number(iEsperaTeste)});
  const QDeadlineTimer Prazo(iEsperaTeste);
  while ((Calado.Conexoes() < iConexoes || (iConexoes > 0 && Calado.ConexoesQueEnviaram() < 1)) &&
         !Processo.waitForFinished(10) && !Prazo.hasExpired()) {
  }
  TAberturaNoCalado Abertura;
  Abertura.iConexoes = Calado.Conexoes();
  Calado.Fecha();
  if (Processo.state() == QProcess::NotRunning || Processo.waitForFinished(iEsperaTeste)) {
    Abertura.iCodigo = Processo.exitCode();
    Abertura.sSaida = QString::fromUtf8(Processo.readAllStandardOutput()).trimmed();
  }
  return Abertura;
}

// Whether sSaida is what Firebird's client tells of a server that reset the connection it made:
// before its first packet left, or while it waited for the answer.
bool RecusaDoCliente(const QString& sSaida)
{
  static constexpr const char* lRecusasDoCliente[] = {"connection rejected by remote interface",
                                                      "Error writing data to the connection",
                                                      "Error reading data from the connection"};
  return std::any_of(std::begin(lRecusasDoCliente), std::end(lRecusasDoCliente),
                     [&](const char* sRecusa) { return sSaida.startsWith(QLatin1String(sRecusa)); });
}

// Whether a connection to sServidor can reach the test's listeners, which are on 127.0.0.1 and ::1:
// one of them is among its addresses.
bool NoLaco(const QString& sServidor)
{
  const QList<QHostAddress> lEnderecos = QHostInfo::fromName(sServidor).addresses();
  return lEnderecos.contains(QHostAddress(QHostAddress::LocalHost)) ||
         lEnderecos.contains(QHostAddress(QHostAddress::LocalHostIPv6));
}

} // namespace

// Each name as Firebird 3's client reads it: the client itself (cliente_firebird_teste.py, through
// libfbclient) asked to open it, and the listener of the loopback its connection reached (three,
// each closing what it takes), beside the program's reading (conexao_firebird_teste), both under one
// configuration of the client's own: first a port for the names that give none
// (RemoteServicePort), then a service instead (RemoteServiceName, here a number). Only the remote
// provider is configured, so that a path the embedded engine would open reaches no server through
// the loopback provider. A port named by a service is the system's (getservbyname); a name whose
// server cannot be reached (a port the system does not know, a host that does not exist, a host
// whose brackets do not hold it whole) reaches none of the listeners, and an empty host is the
// machine's own name (gethostname), which reaches them where it is the loopback's. Both read under
// a UTF-8 locale and under LANG=C (what a scheduler gives), where a name with a "ç" is one the
// client cannot read: it opens none of it, nor gives its configuration for it, and the program,
// knowing no port then, leaves it to the client's open.
TEST(ServidorFirebird, ServidorDoNomeComoOClienteDoFirebirdLe)
{
  const servent* pGdsDb = getservbyname("gds_db", "tcp");
  const int iGdsDb = pGdsDb ? ntohs(quint16(pGdsDb->s_port)) : 3050;
  char aMaquina[256] = {};
  ASSERT_EQ(gethostname(aMaquina, sizeof aMaquina - 1), 0);
  const QString sMaquina = QString::fromLocal8Bit(aMaquina);
  struct TCaso
  {
    QString sNome;
    QString sServidor;                     // empty: a database of the embedded engine; %h: the machine's name
    int iPorta;                            // -1, -2, -3: the first, second, third listener
    std::optional<int> iPortaSemLeitura{}; // the program's where the locale cannot write the name
  };
  const struct
  {
    const char* sConfiguracao; // %1, %2, %3: the listeners' ports, as in the names
    std::vector<TCaso> Casos;
  } Rodadas[] = {
      {"RemoteServicePort = %1\n",
       {
           {"127.0.0.1/%2:/x.fdb", "127.0.0.1", -2},
           {"  127.0.0.1/%2:/x.fdb", "127.0.0.1", -2},
           {"127.0.0.1/ %3:/x.fdb", "127.0.0.1", -3},
           {"127.0.0.1:/x.fdb", "127.0.0.1", -1},
           {"127.0.0.1/:/x.fdb", "127.0.0.1", -1},
           {"localhost:/x.fdb", "localhost", -1},
           {"/%2:/x.fdb", "%h", -2},
           {"[127.0.0.1]/%3:/x.fdb", "127.0.0.1", -3},
           {"[::1]/%2:/x.fdb", "::1", -2},
           {"[]/%3:/x.fdb", "%h", -3},
           {"[]:/x.fdb", "%h", -1},
           {"[::1]x/%2:/x.fdb", "[::1]x", -2},
           {"[]x:/x.fdb", "[]x", -1},
           {"inet://127.0.0.1:%2/x.fdb", "127.0.0.1", -2},
           {"inet4://127.0.0.1/x.fdb", "127.0.0.1", -1},
           {"inet6://[::1]:%3/x.fdb", "::1", -3},
           {"inet:///x.fdb", "localhost", -1},
           {"inet://:%2/x.fdb", "%h", -2},
           {" inet://127.0.0.1/%2/x.fdb", "127.0.0.1", -1},
           {"127.0.0.1/gds_db:/x.fdb", "127.0.0.1", iGdsDb},
           {"127.0.0.1/%2 :/x.fdb", "127.0.0.1", 0},
           {"C:/x.fdb", "C", -1},
           {"127.0.0.1:/dados/ação.fdb", "127.0.0.1", -1, 0},
           {"127.0.0.1/%2:/dados/ação.fdb", "127.0.0.1", -2},
           {"inet://127.0.0.1/dados/ação.fdb", "127.0.0.1", -1, 0},
           {"/x.fdb", QString(), 0},
           {"x.fdb", QString(), 0},
           {":/x.fdb", QString(), 0},
           {"127.0.0.1/%2:", QString(), 0},
           {"[::1]", QString(), 0},
       }},
      {"RemoteServiceName = %3\n",
       {
           {"127.0.0.1:/x.fdb", "127.0.0.1", -3},
           {"inet://127.0.0.1/x.fdb", "127.0.0.1", -3},
           {"127.0.0.1:/dados/ação.fdb", "127.0.0.1", -3, 0},
       }},
  };
  for (const char* sLocalidade : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(sLocalidade);
    const bool bUtf8 = qstrcmp(sLocalidade, "C") != 0;
    for (const auto& Rodada : Rodadas) {
      SCOPED_TRACE(Rodada.sConfiguracao);
      QTemporaryDir Raiz;
      // The client reads its configuration at its first opening, once the listeners' ports are known.
      QProcess Cliente;
      Cliente.setProcessEnvironment(AmbienteFirebird(Raiz.path(), sLocalidade));
      Cliente.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(EIS_CLIENTE_FIREBIRD)});
      const QDeadlineTimer Prazo(iEsperaTeste);
      while (!Cliente.canReadLine() && Cliente.waitForReadyRead(int(Prazo.remainingTime()))) {
      }
      const QStringList lPortas = QString::fromLatin1(Cliente.readLine().trimmed()).split(u' ', Qt::SkipEmptyParts);
      ASSERT_EQ(lPortas.size(), 3) << Cliente.readAllStandardError().toStdString();
      QFile Configuracao(Raiz.filePath(QStringLiteral("firebird.conf")));
      ASSERT_TRUE(Configuracao.open(QIODevice::WriteOnly));
      const auto ComPortas = [&lPortas](QString s) {
        return s.replace(u"%1"_qs, lPortas[0]).replace(u"%2"_qs, lPortas[1]).replace(u"%3"_qs, lPortas[2]);
      };
      Configuracao.write("Providers = Remote\n" + ComPortas(QString::fromLatin1(Rodada.sConfiguracao)).toLatin1());
      Configuracao.close();

      QStringList lNomes;
      QByteArray baNomes;
      for (const TCaso& c : Rodada.Casos) {
        lNomes << ComPortas(c.sNome);
        baNomes += lNomes.last().toUtf8() + '\n';
      }
      Cliente.write(baNomes);
      Cliente.closeWriteChannel();
      ASSERT_TRUE(Cliente.waitForFinished(iEsperaTeste));
      const QStringList lDoCliente =
          QString::fromLatin1(Cliente.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
      const QStringList lDoPrograma = Executa(QStringLiteral(EIS_CONEXAO_FIREBIRD), QStringList{u"nomes"_qs} + lNomes,
                                              AmbienteFirebird(Raiz.path(), sLocalidade));
      ASSERT_EQ(lDoCliente.size(), lNomes.size()) << Cliente.readAllStandardError().toStdString();
      ASSERT_EQ(lDoPrograma.size(), lNomes.size());
      for (qsizetype i = 0; i < lNomes.size(); ++i) {
        const TCaso& c = Rodada.Casos[size_t(i)];
        SCOPED_TRACE(lNomes[i].toStdString());
        // What the locale can write, the client reads.
        const bool bLegivel =
            bUtf8 || std::all_of(lNomes[i].cbegin(), lNomes[i].cend(), [](QChar ch) { return ch.unicode() < 0x80; });
        const int iPorta = !bLegivel && c.iPortaSemLeitura ? *c.iPortaSemLeitura : c.iPorta;
        const QString sPorta = iPorta < 0 ? lPortas[-iPorta - 1] : QString::number(iPorta);
        const QString sServidor = c.sServidor == u"%h"_qs ? sMaquina : c.sServidor;
        EXPECT_EQ(lDoCliente[i], bLegivel && iPorta < 0 && NoLaco(sServidor) ? sPorta : u"-"_qs)
            << "the listener the client reached";
        EXPECT_EQ(lDoPrograma[i], sServidor.isEmpty() ? u"-"_qs : sServidor + u' ' + sPorta);
      }
    }
  }
}

// The session's connection to a server on 127.0.0.1 that refuses it, to one whose queue of
// connections is full (the handshake dropped, as by a host that is down: Firebird's client waits
// out TCP's retries, some 130 s) and to one that takes it and never answers (Firebird's client
// waits for its handshake 180 s): the start-up's error tells what ended the attempt, the last two
// at the connection's limit (1 s here), the window's loop running meanwhile. An opening left at its
// limit ends alone, closing what it made, once its server goes.
TEST(ServidorFirebird, ServidorInalcancavelTerminaNoLimiteComACausa)
{
  const TPortaFechada Fechada;
  const TFilaCheia Cheia;
  TOuvinteCalado Calado;
  const int iConexoesQt = QSqlDatabase::connectionNames().size();
  const struct
  {
    const char* sCaso;
    quint16 iPorta;
    const char* sCausa;
    bool bNoLimite;
  } casos[] = {
      {"recusada", Fechada.Porta(), "não foi alcançado: a conexão com o servidor foi recusada ou não pôde ser feita",
       false},
      {"fila cheia", Cheia.Porta(), "não foi alcançado: a conexão com o servidor não foi feita em 1 s", true},
      {"calado", Calado.Porta(), "aceitou a conexão, mas não a completou em 1 s", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sCaso);
    TAplicacao apl;
    apl.SetBancoDados("INTERBASE");
    apl.SetDataBase(QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(c.iPorta));
    TdmConexao dm(apl);
    dm.SQLConnection()->iTempoLimiteConexao = 1000;
    const TEsperaMedida Espera = TRelogioDaJanela::Durante([&] { EXPECT_FALSE(dm.AbreConexao()); });
    RecordProperty(std::string("ms_ate_o_fim, ") + c.sCaso, int(Espera.iMs));
    RecordProperty(std::string("maior_intervalo_da_janela_ms, ") + c.sCaso, int(Espera.iMaiorIntervalo));
    EXPECT_FALSE(dm.SQLConnection()->Connected());
    EXPECT_EQ(MensagemErroConexao(dm.GetMensagemErro()),
              QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\n"
                             "O servidor do banco de dados 127.0.0.1:%1 %2.")
                  .arg(c.iPorta)
                  .arg(QString::fromUtf8(c.sCausa)));
    EXPECT_TRUE(Espera.LacoRodando(dm.SQLConnection()->iTempoLimiteConexao));
    if (c.bNoLimite) {
      EXPECT_GE(Espera.iMs, 980);
      EXPECT_LT(Espera.iSemFila, 6000);
    }
  }
  EXPECT_EQ(Calado.ConexoesQuandoVierem(2), 2)
      << "the connections the silent server took: the check's and the client's";
  // The opening left at its limit ends once the server resets its connection, its connection of
  // Qt gone.
  EXPECT_EQ(TarefasSoltas(), 1);
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
  EXPECT_EQ(QSqlDatabase::connectionNames().size(), iConexoesQt);
}

namespace {

// A connection to a database of the server of 127.0.0.1 at iPorta, with a limit of iLimite ms.
TSQLConnection* NovaConexaoFirebird(quint16 iPorta, int iLimite)
{
  auto* pConexao = new TSQLConnection;
  pConexao->DriverName = QStringLiteral("Firebird");
  pConexao->Params = {QStringLiteral("DataBase=127.0.0.1/%1:/dados/banco.fdb").arg(iPorta),
                      QStringLiteral("User_Name=sysdba"), QStringLiteral("Password=x")};
  pConexao->iTempoLimiteConexao = iLimite;
  return pConexao;
}

// An opening (fAbre) whose wait runs an event that ends the object opening it (fEncerra) once
// fQuando answers true (asked every 10 ms): the opening raises sErro to the caller, and nothing of
// the object is touched afterwards (the sanitizer build reads freed memory as a failure).
void EncerraNaEspera(const std::function<void()>& fAbre, const std::function<bool()>& fQuando,
                     const std::function<void()>& fEncerra, const QString& sErro)
{
  bool bEncerrado = false;
  QTimer Vigia;
  QObject::connect(&Vigia, &QTimer::timeout, [&] {
    if (bEncerrado || !fQuando())
      return;
    fEncerra();
    bEncerrado = true;
  });
  Vigia.start(10);
  try {
    fAbre();
    ADD_FAILURE() << "the opening answered";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), sErro);
  }
  EXPECT_TRUE(bEncerrado);
}

// The same on a server that takes the connection and never answers, with a limit of 1 s, the
// object ended once Firebird's client has connected (the reach's connection and its own wait in
// the server's queue): the opening ends by its limit as it would.
void EncerraDuranteAAbertura(TOuvinteCalado& Calado, const std::function<void()>& fAbre,
                             const std::function<void()>& fEncerra)
{
  EncerraNaEspera(
      fAbre, [&] { return Calado.Conexoes() >= 2; }, fEncerra,
      QStringLiteral("O servidor do banco de dados 127.0.0.1:%1 aceitou a conexão, mas não a completou em 1 s.")
          .arg(Calado.Porta()));
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

} // namespace

// The connection object ended during its opening.
TEST(ServidorFirebird, ConexaoEncerradaDuranteAAbertura)
{
  TOuvinteCalado Calado;
  TSQLConnection* pConexao = NovaConexaoFirebird(Calado.Porta(), 1000);
  EncerraDuranteAAbertura(
      Calado, [&] { pConexao->Open(); }, [&] { delete pConexao; });
}

// The connection object ended while its server is reached (a server whose full queue the same
// event empties, so that it is reached at the handshake's next try, some 1 s in): no opening of its
// database follows, the object's end raised then instead of the error of an opening run on to its
// limit (20 s).
TEST(ServidorFirebird, ConexaoEncerradaAoAlcancarOServidor)
{
  TFilaCheia Cheia;
  const int iSoltas = TarefasSoltas();
  TSQLConnection* pConexao = NovaConexaoFirebird(Cheia.Porta(), 20000);
  EncerraNaEspera([&] { pConexao->Open(); }, [] { return true; },
                  [&] {
                    delete pConexao;
                    EXPECT_TRUE(Cheia.Esvazia());
                  },
                  QStringLiteral("A conexão com o banco de dados foi encerrada enquanto era aberta."));
  EXPECT_EQ(TarefasSoltas(), iSoltas) << "an opening was begun";
}

// The connection module ended during its opening (AbreConexao): the caller gets the opening's
// error rather than an answer it would read the module that is gone for.
TEST(ServidorFirebird, ModuloDeConexaoEncerradoDuranteAAbertura)
{
  TOuvinteCalado Calado;
  TAplicacao apl;
  auto* pDm = NovaConexaoNoServidor(apl, Calado.Porta(), 1000);
  EncerraDuranteAAbertura(
      Calado, [&] { pDm->AbreConexao(); }, [&] { delete pDm; });
}

// The opening of a server's database that never completes, for a minute: once the server was
// reached, the wait's window says the database is being opened, and its Cancelar ends the opening
// at once with the connection's error, told as the user's cancel. A second try before the thread's
// loop runs again ends at once too, without reaching the server again, told as the user's cancel of
// its reach (not as a server not reached). The opening left ends alone once its server goes.
TEST(ServidorFirebird, AberturaCanceladaNaJanelaDaEspera)
{
  TOuvinteCalado Calado;
  const std::unique_ptr<TSQLConnection> pConexao(NovaConexaoFirebird(Calado.Porta(), iEsperaTeste));
  const auto Abre = [&] {
    try {
      pConexao->Open();
    } catch (const EDatabaseError& e) {
      return e.Mensagem();
    }
    return QStringLiteral("(aberta)");
  };
  // Looked for once Firebird's client has connected (the reach's connection and its own wait in
  // the server's queue).
  std::optional<TVigiaDaEspera> Vigia;
  QTimer Quando;
  QObject::connect(&Quando, &QTimer::timeout, [&] {
    if (!Vigia && Calado.Conexoes() >= 2)
      Vigia.emplace(&ClicaCancelar);
  });
  Quando.start(10);
  TTempoMedido Relogio;
  EXPECT_EQ(Abre(), QStringLiteral("A conexão com o banco de dados não foi aberta: a espera pela resposta foi "
                                   "cancelada pelo usuário."));
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  Quando.stop();
  const int iConexoes = Calado.Conexoes();
  // Cut before its reach: no answer awaited, the connection was.
  EXPECT_EQ(Abre(),
            QStringLiteral("A conexão com o banco de dados não foi aberta: a espera pela conexão com o servidor "
                           "foi cancelada pelo usuário."));
  EXPECT_EQ(Calado.Conexoes(), iConexoes) << "the second try reached the server";
  ProcessaPostados();
  ASSERT_TRUE(Vigia);
  EXPECT_EQ(Vigia->Textos(), QStringList{QStringLiteral("Aguardando a abertura do banco de dados…")});
  EXPECT_LT(iMsSemFila, iEsperaTeste / 2) << "the opening ran on past its Cancelar";
  EXPECT_FALSE(pConexao->Connected());
  EXPECT_EQ(TarefasSoltas(), 1);
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

// A process that ends while an opening it left at its limit still waits on a server that never
// answers ends at once, with its own exit code (Firebird's client would hold the process's end
// until its own 180 s, and then end it on freed memory).
TEST(ServidorFirebird, ProcessoTerminaComAAberturaDeixadaEsperando)
{
  TOuvinteCalado Calado;
  QProcess Processo;
  Processo.start(QStringLiteral(EIS_CONEXAO_FIREBIRD),
                 {QStringLiteral("abre"), QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(Calado.Porta()),
                  QStringLiteral("3000")});
  ASSERT_TRUE(Processo.waitForStarted(iEsperaTeste));
  const TTempoMedido Relogio(TCaminhoDoFim().Processo(Processo.processId()));
  EXPECT_TRUE(AguardaOFimSemColher(Processo.processId(), iEsperaTeste))
      << "the process's end waited on the opening it left";
  const qint64 iMsSemFila = Relogio.SemFila();
  const std::string sConta = Relogio.Conta();
  ASSERT_TRUE(Processo.waitForFinished(iEsperaTeste));
  EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Processo.exitCode(), 3);
  EXPECT_EQ(QString::fromLocal8Bit(Processo.readAllStandardOutput()).trimmed(),
            QStringLiteral("O servidor do banco de dados 127.0.0.1:%1 aceitou a conexão, mas não a completou em 3 s.")
                .arg(Calado.Porta()));
  // The limit, and room for a loaded machine's start of a process, less what the process waited for
  // a processor (read once it ended, before it is reaped); far from the client's own 180 s.
  // (The limit leaves a loaded machine's child the time to load Firebird's client and connect: with
  // 1 s, the sanitizer build beside 8 busy processes ended 1 run in 48 before the client connected.)
  EXPECT_LT(iMsSemFila, 3000 + 5000) << sConta;
  EXPECT_EQ(Calado.Conexoes(), 2) << "the reach's connection and the client's, still waiting when the process ended";
}

// A name the locale cannot write (its "ç" under LANG=C, what a scheduler gives) that gives no port:
// Firebird's client gives no configuration for it, and the program leaves the port to the client's
// open, without a check of its own. The open ends with the client's reason (it cannot read the
// name), the process with its own exit code, and nothing reaches the configured server. Under a
// UTF-8 locale the same name reaches it by the configuration's port, both the check and the client
// (counted while the program runs: AbreNoCalado).
TEST(ServidorFirebird, NomeQueALocalidadeNaoEscreveFicaComOClienteDoFirebird)
{
  TOuvinteCalado Calado;
  QTemporaryDir Raiz;
  QFile Configuracao(Raiz.filePath(QStringLiteral("firebird.conf")));
  ASSERT_TRUE(Configuracao.open(QIODevice::WriteOnly));
  Configuracao.write(QByteArray("Providers = Remote\nRemoteServicePort = ") + QByteArray::number(Calado.Porta()) +
                     '\n');
  Configuracao.close();
  const QString sBanco = u"127.0.0.1:/dados/ação.fdb"_qs;

  const QString sEmC = Executa(QStringLiteral(EIS_CONEXAO_FIREBIRD), {u"abre"_qs, sBanco, u"1000"_qs},
                               AmbienteFirebird(Raiz.path(), "C"), 3)
                           .join(u'\n');
  EXPECT_TRUE(sEmC.contains(u"Cannot transliterate character between character sets"_qs)) << sEmC.toStdString();
  EXPECT_EQ(Calado.Conexoes(), 0);

  QProcess Processo;
  Processo.setProcessEnvironment(AmbienteFirebird(Raiz.path(), "C.UTF-8"));
  const TAberturaNoCalado Abertura = AbreNoCalado(Processo, Calado, sBanco, 2);
  EXPECT_EQ(Abertura.iConexoes, 2) << "the check's connection and the client's";
  EXPECT_EQ(Abertura.iCodigo, 3);
  EXPECT_TRUE(RecusaDoCliente(Abertura.sSaida))
      << "the client's reason once the server reset its connection: " << Abertura.sSaida.toStdString();
}

// Names the fuzzing of the reader found (random bytes, under LANG=C and C.UTF-8): Qt's driver hands
// Firebird's client the name's bytes, which it reads up to the first NUL, so that what follows a
// NUL names no server and a port cut by one is the part before it.
TEST(ServidorFirebird, NomeLidoAteOPrimeiroNulo)
{
  const struct
  {
    QString sNome;
    const char* sServidor; // "host port", or "-" for a database of the embedded engine
  } Casos[] = {
      {u"x.fdb"_qs + QChar(0) + u"127.0.0.1/3051:/x.fdb"_qs, "-"},
      {u"127.0.0.1/3051:/x.fdb"_qs + QChar(0) + u"/:"_qs, "127.0.0.1 3051"},
      {u"127.0.0.1/30"_qs + QChar(0) + u"51:/x.fdb"_qs, "-"},
      {u"127.0.0.1/3051"_qs + QChar(0) + u"x:/x.fdb"_qs, "-"},
      {u" "_qs + QChar(0) + u"127.0.0.1/3051:/x.fdb"_qs, "-"},
      {QString(QChar(0)) + u":]"_qs, "-"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sNome.toUtf8().toHex().toStdString());
    const std::optional<TServidorFirebird> Servidor = ServidorFirebird(c.sNome);
    EXPECT_EQ(Servidor ? Servidor->sServidor + u' ' + QString::number(Servidor->iPorta) : u"-"_qs,
              QString::fromLatin1(c.sServidor));
  }
}

// A server known by a name outside ASCII, "servidor-ação.teste", that only its UTF-8 bytes resolve
// (the /etc/hosts of a mount namespace of the program's own, beside an ASCII name for the same
// address; its /etc/nsswitch.conf looks names up in that file only): Firebird's client looks those
// bytes up and reaches it, and the program's check before it reaches it too, not refusing a name
// the client reaches. A name outside ASCII the file does not hold is refused by the check. The
// program runs under C.UTF-8, with only the remote provider; the server takes the connections and
// never answers, and counts them (the check's and the client's) while the program runs
// (AbreNoCalado).
TEST(ServidorFirebird, NomeForaDoAsciiAlcancadoComoOClienteDoFirebird)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs the superuser, to give the program a /etc/hosts of its own in a mount namespace";
  QTemporaryDir Raiz;
  const auto Grava = [&](const char* sNome, const QByteArray& baConteudo) {
    QFile Arquivo(Raiz.filePath(QString::fromLatin1(sNome)));
    EXPECT_TRUE(Arquivo.open(QIODevice::WriteOnly) && Arquivo.write(baConteudo) == baConteudo.size());
    return QFile::encodeName(Arquivo.fileName());
  };
  Grava("firebird.conf", "Providers = Remote\n");
  const QByteArray baHosts = Grava("hosts", u"127.0.0.1 servidor-ação.teste servidor-acao.teste\n"_qs.toUtf8());
  const QByteArray baNsswitch = Grava("nsswitch.conf", "hosts: files\n");
  const struct
  {
    QString sHost;
    int iConexoes;
  } Casos[] = {
      {u"servidor-acao.teste"_qs, 2},
      {u"servidor-ação.teste"_qs, 2},
      {u"servidor-ação.inexistente"_qs, 0},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sHost.toStdString());
    TOuvinteCalado Calado;
    QProcess Processo;
    Processo.setProcessEnvironment(AmbienteFirebird(Raiz.path(), "C.UTF-8"));
    // In the child, before the program runs: a mount namespace of its own, where the files above are
    // /etc/hosts and /etc/nsswitch.conf.
    Processo.setChildProcessModifier([&baHosts, &baNsswitch] {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(baHosts.constData(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0 ||
          mount(baNsswitch.constData(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0)
        _exit(77);
    });
    const TAberturaNoCalado Abertura =
        AbreNoCalado(Processo, Calado, u"%1/%2:/dados/banco.fdb"_qs.arg(c.sHost).arg(Calado.Porta()), 2);
    ASSERT_NE(Abertura.iCodigo, -1) << "the program did not end";
    if (Abertura.iCodigo == 77)
      GTEST_SKIP() << "a mount namespace cannot be made here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(Abertura.iConexoes, c.iConexoes) << "the check's connection and the client's";
    EXPECT_EQ(Abertura.iCodigo, 3);
    if (c.iConexoes == 0)
      EXPECT_EQ(Abertura.sSaida,
                u"O servidor do banco de dados %1:%2 não foi alcançado: o nome do servidor não foi encontrado."_qs
                    .arg(c.sHost)
                    .arg(Calado.Porta()));
    else
      EXPECT_TRUE(RecusaDoCliente(Abertura.sSaida))
          << "the client's reason once the server reset its connection: " << Abertura.sSaida.toStdString();
  }
}
