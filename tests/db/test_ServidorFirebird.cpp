// The server of a Firebird database name, read as Firebird's client reads it, and the opening of a
// connection to a server that cannot be reached or falls silent: it ends at its limit, the
// window's loop running meanwhile, with the cause seen.

#include "db/Conexao.h"
#include "db/SQLConnection.h"
#include "db/ServidorFirebird.h"
#include "tests/support/Espera.h"
#include "tests/support/FilaCheia.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/RelogioDaJanela.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>

#include <netdb.h>

namespace {

// A process run to its end with FIREBIRD naming sRaiz (the root whose firebird.conf Firebird's
// client reads), its standard input given; its output lines.
QStringList Executa(const QString& sPrograma, const QStringList& lArgumentos, const QString& sRaiz,
                    const QByteArray& baEntrada = {})
{
  QProcess Processo;
  QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
  Ambiente.insert(QStringLiteral("FIREBIRD"), sRaiz);
  Processo.setProcessEnvironment(Ambiente);
  Processo.start(sPrograma, lArgumentos);
  Processo.write(baEntrada);
  Processo.closeWriteChannel();
  if (!Processo.waitForFinished(iEsperaTeste) || Processo.exitCode() != 0)
    ADD_FAILURE() << sPrograma.toStdString() << " failed: " << Processo.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(Processo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Each name as Firebird 3's client reads it: the client itself (cliente_firebird_teste.py, through
// libfbclient) asked to open it, and the listener of the loopback its connection reached (three,
// each closing what it takes), beside the program's reading (conexao_firebird_teste), both under one
// configuration of the client's own: first a port for the names that give none
// (RemoteServicePort), then a service instead (RemoteServiceName, here a number). Only the remote
// provider is configured, so that a path the embedded engine would open reaches no server through
// the loopback provider. A port named by a service is the system's (getservbyname); a name whose
// server cannot be reached (a port the system does not know, a host that does not exist) reaches
// none of the listeners.
TEST(ServidorFirebird, ServidorDoNomeComoOClienteDoFirebirdLe)
{
  const servent* pGdsDb = getservbyname("gds_db", "tcp");
  const int iGdsDb = pGdsDb ? ntohs(quint16(pGdsDb->s_port)) : 3050;
  struct TCaso
  {
    QString sNome;
    QString sServidor; // empty: a database of the embedded engine
    int iPorta;        // -1, -2, -3: the first, second, third listener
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
           {"/%2:/x.fdb", "localhost", -2},
           {"[127.0.0.1]/%3:/x.fdb", "127.0.0.1", -3},
           {"[::1]/%2:/x.fdb", "::1", -2},
           {"inet://127.0.0.1:%2/x.fdb", "127.0.0.1", -2},
           {"inet4://127.0.0.1/x.fdb", "127.0.0.1", -1},
           {"inet6://[::1]:%3/x.fdb", "::1", -3},
           {"inet:///x.fdb", "localhost", -1},
           {" inet://127.0.0.1/%2/x.fdb", "127.0.0.1", -1},
           {"127.0.0.1/gds_db:/x.fdb", "127.0.0.1", iGdsDb},
           {"127.0.0.1/%2 :/x.fdb", "127.0.0.1", 0},
           {"C:/x.fdb", "C", -1},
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
       }},
  };
  for (const auto& Rodada : Rodadas) {
    SCOPED_TRACE(Rodada.sConfiguracao);
    QTemporaryDir Raiz;
    // The client reads its configuration at its first opening, once the listeners' ports are known.
    QProcess Cliente;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    Ambiente.insert(QStringLiteral("FIREBIRD"), Raiz.path());
    Cliente.setProcessEnvironment(Ambiente);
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
      baNomes += lNomes.last().toLocal8Bit() + '\n';
    }
    Cliente.write(baNomes);
    Cliente.closeWriteChannel();
    ASSERT_TRUE(Cliente.waitForFinished(iEsperaTeste));
    const QStringList lDoCliente =
        QString::fromLatin1(Cliente.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList lDoPrograma =
        Executa(QStringLiteral(EIS_CONEXAO_FIREBIRD), QStringList{QStringLiteral("nomes")} + lNomes, Raiz.path());
    ASSERT_EQ(lDoCliente.size(), lNomes.size()) << Cliente.readAllStandardError().toStdString();
    ASSERT_EQ(lDoPrograma.size(), lNomes.size());
    for (qsizetype i = 0; i < lNomes.size(); ++i) {
      const TCaso& c = Rodada.Casos[size_t(i)];
      SCOPED_TRACE(lNomes[i].toStdString());
      const QString sPorta = c.iPorta < 0 ? lPortas[-c.iPorta - 1] : QString::number(c.iPorta);
      const bool bAlcancavel =
          c.iPorta < 0 && QStringList{u"127.0.0.1"_qs, u"::1"_qs, u"localhost"_qs}.contains(c.sServidor);
      EXPECT_EQ(lDoCliente[i], bAlcancavel ? sPorta : u"-"_qs) << "the listener the client reached";
      EXPECT_EQ(lDoPrograma[i], c.sServidor.isEmpty() ? u"-"_qs : c.sServidor + u' ' + sPorta);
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
      EXPECT_LT(Espera.iMs, 6000);
    }
  }
  EXPECT_EQ(Calado.Conexoes(), 2) << "the connections the silent server took: the check's and the client's";
  // The opening left at its limit ends once the server resets its connection, its connection of
  // Qt gone.
  EXPECT_EQ(TarefasSoltas(), 1);
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
  EXPECT_EQ(QSqlDatabase::connectionNames().size(), iConexoesQt);
}

// An event of the opening's wait ends the connection object (a timer that deletes it): the
// opening ends by its limit as it would, and nothing of the object is touched afterwards (the
// sanitizer build reads freed memory as a failure).
TEST(ServidorFirebird, ConexaoEncerradaDuranteAAbertura)
{
  TOuvinteCalado Calado;
  auto* pConexao = new TSQLConnection;
  pConexao->DriverName = QStringLiteral("Firebird");
  pConexao->Params = {QStringLiteral("DataBase=127.0.0.1/%1:/dados/banco.fdb").arg(Calado.Porta()),
                      QStringLiteral("User_Name=sysdba"), QStringLiteral("Password=x")};
  pConexao->iTempoLimiteConexao = 1000;
  bool bEncerrada = false;
  QTimer::singleShot(100, [&] {
    delete pConexao;
    bEncerrada = true;
  });
  try {
    pConexao->Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), QStringLiteral("O servidor do banco de dados 127.0.0.1:%1 aceitou a conexão, mas não a "
                                           "completou em 1 s.")
                                .arg(Calado.Porta()));
  }
  EXPECT_TRUE(bEncerrada);
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

// A process that ends while an opening it left at its limit still waits on a server that never
// answers ends at once, with its own exit code (Firebird's client would hold the process's end
// until its own 180 s, and then end it on freed memory).
TEST(ServidorFirebird, ProcessoTerminaComAAberturaDeixadaEsperando)
{
  TOuvinteCalado Calado;
  QProcess Processo;
  QElapsedTimer Relogio;
  Relogio.start();
  Processo.start(QStringLiteral(EIS_CONEXAO_FIREBIRD),
                 {QStringLiteral("abre"), QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(Calado.Porta()),
                  QStringLiteral("1000")});
  ASSERT_TRUE(Processo.waitForFinished(iEsperaTeste)) << "the process's end waited on the opening it left";
  const qint64 iMs = Relogio.elapsed();
  EXPECT_EQ(Processo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Processo.exitCode(), 3);
  EXPECT_EQ(QString::fromLocal8Bit(Processo.readAllStandardOutput()).trimmed(),
            QStringLiteral("O servidor do banco de dados 127.0.0.1:%1 aceitou a conexão, mas não a completou em 1 s.")
                .arg(Calado.Porta()));
  // The limit, and room for a loaded machine's start of a process.
  EXPECT_LT(iMs, 6000);
  EXPECT_EQ(Calado.Conexoes(), 2) << "the reach's connection and the client's, still waiting when the process ended";
}
