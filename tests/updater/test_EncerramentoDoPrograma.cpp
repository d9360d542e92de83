// A stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT) sent to the program, run as a process of its own on the
// demo, while its window's thread is inside a Firebird statement that no loop of it can leave: one
// waiting for a row another workstation holds (the unattended run's invoice, the sign-in's row of
// the user, the end's own update of that row) or one on a server that froze. It ends within a
// couple of seconds instead of waiting as long as the row is held (here, until it ended or the
// cap), in order when the statement could be cut (the invoice told as not updated, the stop in
// its log), with 128 plus the signal's number; nothing of the cut invoice is written; a second
// signal ends it at once.

#include "db/demo/BancoDemo.h"
#include "network/EncerramentoPorSinal.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/EstacoesFirebird.h"
#include "tests/support/FimPorSinal.h"
#include "tests/support/TempoMedido.h"
#include "updater/Menu.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace encerramento_programa {

// A bound on the time from the signal to the end: the program's own limit is iMsAteForcar; a
// statement that waits does so as long as the row is held, here the cap.
constexpr int iMsFimLimite = 4 * iMsAteForcar;

// The pause between two looks at the database's monitoring tables (a poll, not a wait for the
// event).
constexpr int iIntervaloMs = 50;

const QString sNota5101 = QStringLiteral("35261145731089000102550010000051011417305180");

// A relay on 127.0.0.1 between the program and a server's port, which passes every byte until a
// client sends one holding baTrecho (a statement's text): it then runs fAoReceber before those
// bytes go on (they never do), resets every connection it relays and stops listening, so that
// later ones are refused, as at a server that is gone.
class TRevezamento
{
public:
  TRevezamento(quint16 iPortaDestino, QByteArray baTrecho, std::function<void()> fAoReceber)
      : iPvDestino(iPortaDestino), baPvTrecho(std::move(baTrecho)), fPvAoReceber(std::move(fAoReceber))
  {
    iPvOuvinte = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Endereco = EnderecoLocal(0);
    socklen_t iTamanho = sizeof(Endereco);
    if (iPvOuvinte < 0 || bind(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), iTamanho) != 0 ||
        listen(iPvOuvinte, 64) != 0 || getsockname(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), &iTamanho) != 0 ||
        pipe2(aPvParada, O_CLOEXEC) != 0)
      return;
    iPvPorta = ntohs(Endereco.sin_port);
    thPv = std::thread([this] { Executa(); });
  }
  ~TRevezamento()
  {
    if (thPv.joinable()) {
      [[maybe_unused]] const ssize_t n = write(aPvParada[1], "p", 1);
      thPv.join();
    }
    for (const int fd : {iPvOuvinte, aPvParada[0], aPvParada[1]})
      if (fd >= 0)
        close(fd);
  }
  TRevezamento(const TRevezamento&) = delete;
  TRevezamento& operator=(const TRevezamento&) = delete;

  quint16 Porta() const { return iPvPorta; }
  bool Recebeu() const { return bPvRecebeu; }

private:
  struct TPar
  {
    int fdCliente;
    int fdServidor;
    QByteArray baCauda; // the client's last bytes, for a text that comes in two pieces
  };

  static sockaddr_in EnderecoLocal(quint16 iPorta)
  {
    sockaddr_in Endereco{};
    Endereco.sin_family = AF_INET;
    Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Endereco.sin_port = htons(iPorta);
    return Endereco;
  }
  static void Reinicia(int fd)
  {
    const linger Agora{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &Agora, sizeof Agora);
    close(fd);
  }
  static bool EnviaTudo(int fd, const char* p, ssize_t n)
  {
    for (ssize_t i = 0, k; i < n; i += k)
      if ((k = send(fd, p + i, size_t(n - i), MSG_NOSIGNAL)) <= 0)
        return false;
    return true;
  }

  void Executa()
  {
    std::vector<TPar> vPares;
    for (;;) {
      std::vector<pollfd> vVigia{{aPvParada[0], POLLIN, 0}, {iPvOuvinte, POLLIN, 0}};
      for (const TPar& Par : vPares) {
        vVigia.push_back({Par.fdCliente, POLLIN, 0});
        vVigia.push_back({Par.fdServidor, POLLIN, 0});
      }
      if (poll(vVigia.data(), nfds_t(vVigia.size()), -1) < 0 && errno != EINTR)
        return;
      if (vVigia[0].revents != 0)
        break;
      const size_t iVigiados = vPares.size();
      if (vVigia[1].revents != 0 && !bPvRecebeu) {
        const int fdCliente = accept4(iPvOuvinte, nullptr, nullptr, SOCK_CLOEXEC);
        const int fdServidor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in Destino = EnderecoLocal(iPvDestino);
        if (fdCliente >= 0 && fdServidor >= 0 &&
            connect(fdServidor, reinterpret_cast<const sockaddr*>(&Destino), sizeof Destino) == 0) {
          vPares.push_back({fdCliente, fdServidor, {}});
        } else {
          for (const int fd : {fdCliente, fdServidor})
            if (fd >= 0)
              Reinicia(fd);
        }
      }
      char aDados[65536];
      std::vector<size_t> vFeitos;
      for (size_t i = 0; i < iVigiados && !bPvRecebeu; ++i) {
        TPar& Par = vPares[i];
        const pollfd& Cliente = vVigia[2 + 2 * i];
        const pollfd& Servidor = vVigia[3 + 2 * i];
        bool bAberto = true;
        if (Cliente.revents != 0) {
          const ssize_t n = recv(Par.fdCliente, aDados, sizeof aDados, 0);
          if (n > 0 && (Par.baCauda + QByteArray::fromRawData(aDados, n)).contains(baPvTrecho)) {
            bPvRecebeu = true;
            fPvAoReceber();
            break;
          }
          if (n > 0)
            Par.baCauda = (Par.baCauda + QByteArray(aDados, n)).right(baPvTrecho.size());
          bAberto = n > 0 && EnviaTudo(Par.fdServidor, aDados, n);
        }
        if (bAberto && Servidor.revents != 0) {
          const ssize_t n = recv(Par.fdServidor, aDados, sizeof aDados, 0);
          bAberto = n > 0 && EnviaTudo(Par.fdCliente, aDados, n);
        }
        if (!bAberto)
          vFeitos.push_back(i);
      }
      if (bPvRecebeu) {
        close(iPvOuvinte);
        iPvOuvinte = -1;
        vFeitos.clear();
        for (size_t i = 0; i < vPares.size(); ++i)
          vFeitos.push_back(i);
      }
      for (auto it = vFeitos.rbegin(); it != vFeitos.rend(); ++it) {
        Reinicia(vPares[*it].fdCliente);
        Reinicia(vPares[*it].fdServidor);
        vPares.erase(vPares.begin() + qsizetype(*it));
      }
    }
    for (const TPar& Par : vPares) {
      Reinicia(Par.fdCliente);
      Reinicia(Par.fdServidor);
    }
  }

  quint16 iPvDestino;
  QByteArray baPvTrecho;
  std::function<void()> fPvAoReceber;
  int iPvOuvinte = -1;
  int aPvParada[2] = {-1, -1};
  quint16 iPvPorta = 0;
  std::atomic<bool> bPvRecebeu{false};
  std::thread thPv;
};

// A Firebird server the test starts on 127.0.0.1 (the server program of Debian's firebird3.0-server,
// which scripts/setup.sh takes out of the package: EIS_SERVIDOR_FIREBIRD), with a root, a user
// database and a lock folder of its own, SYSDBA's password the program's default one.
class TServidorFirebird
{
public:
  static QString Programa() { return QStringLiteral(EIS_SERVIDOR_FIREBIRD); }
  // Why a test of it cannot run here; empty when it can.
  static std::string Falta()
  {
    if (QFileInfo(Programa()).isExecutable() && IsqlPossivel())
      return {};
    return "Firebird's server program (" + Programa().toStdString() +
           ", taken out of firebird3.0-server by scripts/setup.sh) and isql-fb are needed";
  }
  static QString Senha() { return QStringLiteral("pirendulo"); }

  explicit TServidorFirebird(const QString& sRaiz) : sPvRaiz(sRaiz)
  {
    // A port of the system's, free when asked for.
    QTcpServer Livre;
    if (!Livre.listen(QHostAddress::LocalHost, 0))
      return;
    iPvPorta = Livre.serverPort();
    Livre.close();
    if (!RaizFirebirdSuperClassic(sRaiz) || !QDir(sRaiz).mkpath(QStringLiteral("trava")))
      return;
    QFile conf(QDir(sRaiz).filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return;
    // Its traffic plain: a relay reads the statements (TRevezamento).
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                              "AuthServer = Srp\nUserManager = Srp\nServerMode = Super\nWireCrypt = Disabled\n")
                   .arg(iPvPorta)
                   .arg(Seguranca())
                   .toUtf8());
    conf.close();
    const QString sSaida = ConsultaIsql(Ambiente(), QString(),
                                        QStringLiteral("create database '%1';\ncreate user SYSDBA password '%2';\n"
                                                       "commit;\n")
                                            .arg(Seguranca(), Senha()));
    bPvPronto = QFileInfo::exists(Seguranca()) && !sSaida.contains(QStringLiteral("SQLSTATE"));
    EXPECT_TRUE(bPvPronto) << sSaida.toStdString();
  }
  ~TServidorFirebird() { Para(); }

  // Starts it; true once it takes connections.
  bool Inicia()
  {
    if (!bPvPronto)
      return false;
    prcPv.setProcessEnvironment(Ambiente());
    prcPv.setProcessChannelMode(QProcess::MergedChannels);
    prcPv.start(Programa(), {});
    if (!prcPv.waitForStarted(iEsperaTeste))
      return false;
    for (const QDeadlineTimer prazo(iEsperaTeste); !prazo.hasExpired() && prcPv.state() == QProcess::Running;) {
      QTcpSocket s;
      s.connectToHost(QHostAddress::LocalHost, quint16(iPvPorta));
      if (s.waitForConnected(iEsperaTeste))
        return true;
      QThread::msleep(iIntervaloMs);
    }
    return false;
  }
  // Ends it as a crash would (its connections cut).
  void Para()
  {
    if (prcPv.state() != QProcess::NotRunning) {
      kill(pid_t(prcPv.processId()), SIGCONT);
      prcPv.kill();
      prcPv.waitForFinished(iEsperaTeste);
    }
  }
  qint64 Pid() const { return prcPv.processId(); }
  // The name of its database sArquivo, as conexao.dat and isql write it.
  QString Banco(const QString& sArquivo) const { return QStringLiteral("127.0.0.1/%1:%2").arg(iPvPorta).arg(sArquivo); }
  // The same database reached through a relay that kills the server (as a crash would) as soon as
  // a statement holding baTrecho comes, before the server gets it: a server that dies at that step.
  // Until the relay goes.
  QString BancoQueMorreAoReceber(const QString& sArquivo, const QByteArray& baTrecho)
  {
    revezamento.emplace(quint16(iPvPorta), baTrecho, [iPid = pid_t(Pid())] { kill(iPid, SIGKILL); });
    return QStringLiteral("127.0.0.1/%1:%2").arg(revezamento->Porta()).arg(sArquivo);
  }
  // The relay's statement came (and the server died).
  bool Morreu() const { return revezamento && revezamento->Recebeu(); }

private:
  QString Seguranca() const { return QDir(sPvRaiz).filePath(QStringLiteral("security3.fdb")); }
  QProcessEnvironment Ambiente() const
  {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("FIREBIRD"), sPvRaiz);
    ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(sPvRaiz).filePath(QStringLiteral("trava")));
    return ambiente;
  }

  QString sPvRaiz;
  int iPvPorta = 0;
  bool bPvPronto = false;
  QProcess prcPv;
  std::optional<TRevezamento> revezamento;
};

class Encerramento : public ::testing::Test
{
protected:
  Encerramento() : sPasta(dir.filePath("demo"))
  {
    QString sErro;
    // The workstations' database is a copy of the demo's, which this process's engine opened in a
    // mode of its own, named by conexao.dat; the workstations share it in the mode several
    // processes share (FIREBIRD).
    bPronta = CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco) &&
              QFile::copy(QDir(sPasta).filePath(sArquivoBancoDemo), sBanco()) && DefineBanco(sBanco()) &&
              QFile::copy(QStringLiteral(EIS_PROGRAMA), Executavel()) &&
              QFile::setPermissions(Executavel(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
              RaizFirebirdSuperClassic(dir.filePath("firebird"));
    EXPECT_TRUE(bPronta) << sErro.toStdString();
    ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    ambiente.insert("XDG_CONFIG_HOME", dir.filePath("config-usuario"));
    ambiente.insert("XDG_DATA_HOME", dir.filePath("dados-usuario"));
    ambiente.insert("FIREBIRD", dir.filePath("firebird"));
    ambiente.remove("EIS_CAPTURA_SQL");
  }

  QString sBanco() const { return QDir(sPasta).filePath("estacoes.fdb"); }
  QString Executavel() const { return QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota"); }
  QString LogDaExecucao() const { return QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log"); }

  // conexao.dat names sNome as the database (with the lines given after it).
  bool DefineBanco(const QString& sNome, const QString& sMais = QString()) const
  {
    QFile conexao(QDir(sPasta).filePath("config/conexao.dat"));
    if (!conexao.open(QIODevice::ReadOnly))
      return false;
    QString sConexao = QString::fromUtf8(conexao.readAll());
    conexao.close();
    sConexao.replace(QRegularExpression(QStringLiteral("\\[DATABASE\\]=[^\n]*")),
                     QStringLiteral("[DATABASE]=") + sNome + sMais);
    return conexao.open(QIODevice::WriteOnly | QIODevice::Truncate) && conexao.write(sConexao.toUtf8()) >= 0;
  }

  // The program started with lParametros in the demo folder's sEstacao, its standard error output
  // read by the test.
  bool Inicia(QProcess& p, const QStringList& lParametros, const char* sEstacao = "estacao") const
  {
    const QString sPastaEstacao = QDir(sPasta).filePath(QString::fromLatin1(sEstacao));
    QDir().mkpath(sPastaEstacao);
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(sPastaEstacao);
    p.start(Executavel(), lParametros);
    return p.waitForStarted(iEsperaTeste);
  }
  static QStringList Desassistido() { return {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"}; }
  static QStringList ComJanela() { return {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900"}; }

  // What isql answers on the workstations' database (sNome: another one).
  QString Consulta(const QString& sComandos, const QString& sNome = QString(), const QString& sSenha = QString()) const
  {
    return ConsultaIsql(ambiente, sNome.isEmpty() ? sBanco() : sNome, sComandos, sSenha);
  }
  // The first value a query answers, as isql writes it ("<null>" for a null), between brackets.
  QString Valor(const QString& sExpressao, const QString& sDe, const QString& sNome = QString(),
                const QString& sSenha = QString()) const
  {
    const QString sSaida = Consulta(
        QStringLiteral("select '[' || coalesce(%1, '<null>') || ']' from %2;\n").arg(sExpressao, sDe), sNome, sSenha);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(sSaida);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?") + sSaida;
  }
  QString EstacaoDoUsuario(const QString& sNome = QString(), const QString& sSenha = QString()) const
  {
    return Valor(QStringLiteral("IP"), QStringLiteral("GER_USUARIO where LOGIN = 'DEMO'"), sNome, sSenha);
  }

  // Waits until a statement of another attachment whose text holds sTrecho runs (one that waits on
  // a row another transaction holds stays so), while the program runs.
  bool ComandoEsperando(const QString& sTrecho, const QProcess& programa, const QString& sNome = QString(),
                        const QString& sSenha = QString()) const
  {
    const QString sConta = QStringLiteral("count(*)");
    const QString sDe = QStringLiteral("MON$STATEMENTS where MON$STATE = 1 and MON$ATTACHMENT_ID <> "
                                       "CURRENT_CONNECTION and upper(MON$SQL_TEXT) containing '%1'")
                            .arg(sTrecho.toUpper());
    for (const QDeadlineTimer prazo(iEsperaTeste); !prazo.hasExpired() && programa.state() == QProcess::Running;) {
      if (Valor(sConta, sDe, sNome, sSenha).toInt() > 0)
        return true;
      QThread::msleep(iIntervaloMs);
    }
    return false;
  }

  // The messages the run wrote in logorvane.txt of the demo folder's sEstacao, without their time.
  QStringList Mensagens(const char* sEstacao = "estacao") const
  {
    QFile arq(LogDeMensagens(sEstacao));
    if (!arq.open(QIODevice::ReadOnly))
      return {};
    QStringList l;
    static const QRegularExpression reData(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4}\\] \\[\\d\\d:\\d\\d:\\d\\d\\] : "));
    for (const QString& sLinha : QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch m = reData.match(sLinha);
      l << (m.hasMatch() ? sLinha.mid(m.capturedLength()) : u'?' + sLinha);
    }
    return l;
  }
  QString LogDeMensagens(const char* sEstacao = "estacao") const
  {
    return QDir(sPasta).filePath(QString::fromLatin1(sEstacao) + QStringLiteral("/logorvane.txt"));
  }

  // The run log's lines.
  QStringList LinhasDoLog() const
  {
    QFile arq(LogDaExecucao());
    if (!arq.open(QIODevice::ReadOnly))
      return {};
    QStringList l = QString::fromLatin1(arq.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
      l.removeLast();
    return l;
  }

  QTemporaryDir dir;
  QString sPasta;
  QProcessEnvironment ambiente;
  bool bPronta = false;
};

QString NomeSinal(int iSinal) { return QStringLiteral("SIG") + QLatin1String(sigabbrev_np(iSinal)); }

// The unattended run waits for invoice 5101, which another workstation holds, and is sent one
// signal of a stop (SIGHUP with its standard error output's reader gone, as with a closed
// session): the statement is cut after the orderly end's moment and the run ends in order, with
// 128 plus the signal's number, 5101 told as not updated and the stop as the log's last line; 5101
// is as it was.
TEST_F(Encerramento, UmSinalCortaAAtualizacaoQueEsperaPelaLinha)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  for (const auto& [iSinal, bSaidaSemLeitor] :
       {std::pair{SIGTERM, false}, std::pair{SIGINT, false}, std::pair{SIGHUP, true}, std::pair{SIGQUIT, false}}) {
    SCOPED_TRACE(NomeSinal(iSinal).toStdString());
    QFile::remove(LogDaExecucao());
    TOutraEstacaoIsql outra(ambiente, sBanco(), ComandoQuePrendeNota(5101));
    ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
    QProcess programa;
    // Its standard error output a pipe of the test's own, whose reader goes before the signal.
    int aErro[2] = {-1, -1};
    if (bSaidaSemLeitor) {
      ASSERT_EQ(pipe2(aErro, O_CLOEXEC), 0);
      programa.setChildProcessModifier([iEscrita = aErro[1]] { dup2(iEscrita, STDERR_FILENO); });
    }
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    if (bSaidaSemLeitor)
      close(aErro[1]);
    ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa))
        << programa.readAllStandardError().toStdString();
    if (bSaidaSemLeitor)
      close(aErro[0]);
    const TFimPorSinal fim = EncerraPorSinal(programa, {iSinal});
    EXPECT_TRUE(outra.Solta());
    RecordProperty("ms_ate_o_fim_" + NomeSinal(iSinal).toStdString(), int(fim.iMs));
    ConfereFimPorSinal(fim, iSinal, iMsFimLimite);
    if (!bSaidaSemLeitor) {
      EXPECT_TRUE(fim.sErro.contains(
          QStringLiteral("Aviso: Sinal %1 recebido: o programa está sendo encerrado.").arg(NomeSinal(iSinal))))
          << fim.sErro.toStdString();
      EXPECT_FALSE(fim.sErro.contains(QStringLiteral("encerrado de imediato"))) << fim.sErro.toStdString();
    }
    // The damaged document, then 5101 not updated, then the stop.
    const QStringList lLinhas = LinhasDoLog();
    ASSERT_EQ(lLinhas.size(), 3) << lLinhas.join(u'\n').toStdString();
    EXPECT_TRUE(lLinhas[1].startsWith(QStringLiteral("5101/E01 - ") + sNota5101 + QStringLiteral(" NOK. ")))
        << lLinhas[1].toStdString();
    // Told as the stop, the engine's words after it.
    EXPECT_TRUE(lLinhas[1].contains(QStringLiteral("Comando interrompido pelo encerramento do programa. Detalhe: ")))
        << lLinhas[1].toStdString();
    EXPECT_EQ(lLinhas[2], QStringLiteral("Atualização interrompida pelo encerramento do programa: 2 de 5 notas "
                                         "processadas."));
    EXPECT_EQ(
        Valor(QStringLiteral("VAL_ICMS_RETIDO"), QStringLiteral("FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101")),
        QStringLiteral("<null>"));
  }
}

// The same wait, sent SIGTERM and SIGINT one right after the other: the second to come ends the
// program at once, before any cut, with the first one's code, and says so, in its messages' log
// too; 5101 is as it was.
TEST_F(Encerramento, SegundoSinalEncerraDeImediato)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  TOutraEstacaoIsql outra(ambiente, sBanco(), ComandoQuePrendeNota(5101));
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
  QProcess programa;
  ASSERT_TRUE(Inicia(programa, Desassistido()));
  ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa))
      << programa.readAllStandardError().toStdString();
  const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM, SIGINT});
  EXPECT_TRUE(outra.Solta());
  RecordProperty("ms_ate_o_fim", int(fim.iMs));
  // At once: before the cut. (Sent one right after the other, they reach it in either order.)
  const int iPrimeiro = fim.iCodigo == 128 + SIGINT ? SIGINT : SIGTERM;
  ConfereFimPorSinal(fim, iPrimeiro, iMsAteCortar);
  const QString sAviso = QStringLiteral("Sinal %1 recebido depois de %2: o programa foi encerrado de imediato.")
                             .arg(NomeSinal(iPrimeiro == SIGTERM ? SIGINT : SIGTERM), NomeSinal(iPrimeiro));
  EXPECT_TRUE(fim.sErro.contains(sAviso)) << fim.sErro.toStdString();
  // Where the run writes its messages too, after the first signal's line, which the window's
  // thread (held in the statement) never wrote.
  EXPECT_EQ(Mensagens(), QStringList({QStringLiteral("Aviso: Sinal %1 recebido: o programa está sendo encerrado.")
                                          .arg(NomeSinal(iPrimeiro)),
                                      QStringLiteral("Aviso: ") + sAviso}));
  EXPECT_EQ(
      Valor(QStringLiteral("VAL_ICMS_RETIDO"), QStringLiteral("FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101")),
      QStringLiteral("<null>"));
}

// The program with its window signs in while another workstation holds the user's row: the
// sign-in's statement waits on the window's thread, and SIGTERM ends the program in order all the
// same, with 143; the row never named the workstation.
TEST_F(Encerramento, SigtermNoLoginQueEsperaPelaLinhaDoUsuario)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  TOutraEstacaoIsql outra(ambiente, sBanco(), "update GER_USUARIO set NOME = NOME where LOGIN = 'DEMO'");
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
  QProcess programa;
  ASSERT_TRUE(Inicia(programa, ComJanela()));
  ASSERT_TRUE(ComandoEsperando(QStringLiteral("update GER_USUARIO"), programa))
      << programa.readAllStandardError().toStdString();
  const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
  EXPECT_TRUE(outra.Solta());
  RecordProperty("ms_ate_o_fim", int(fim.iMs));
  ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
  EXPECT_TRUE(fim.sErro.contains(QStringLiteral("Sinal SIGTERM recebido: o programa está sendo encerrado.")))
      << fim.sErro.toStdString();
  EXPECT_EQ(EstacaoDoUsuario(), QStringLiteral("<null>"));
}

// The program with its window, its user signed in, is sent SIGTERM while another workstation holds
// the user's row: the end's update of the row does not wait for it (nor for the stop's cut), and
// the program ends at once with 143, the row still naming the workstation.
TEST_F(Encerramento, SigtermComALinhaDoUsuarioPresaNaoEspera)
{
  ASSERT_TRUE(bPronta);
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  QProcess programa;
  ASSERT_TRUE(Inicia(programa, ComJanela()));
  QString sEstacao;
  for (const QDeadlineTimer prazo(iEsperaPrograma);
       !prazo.hasExpired() && programa.state() == QProcess::Running &&
       ((sEstacao = EstacaoDoUsuario()) == u"<null>" || sEstacao.startsWith(u'?'));)
    QThread::msleep(iIntervaloMs);
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  ASSERT_NE(sEstacao, QStringLiteral("<null>"));
  TOutraEstacaoIsql outra(ambiente, sBanco(), "update GER_USUARIO set NOME = NOME where LOGIN = 'DEMO'");
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
  const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
  EXPECT_TRUE(outra.Solta());
  RecordProperty("ms_ate_o_fim", int(fim.iMs));
  // Without waiting for the row, nor for the stop's cut.
  ConfereFimPorSinal(fim, SIGTERM, iMsAteCortar);
  EXPECT_EQ(EstacaoDoUsuario(), sEstacao);
}

// On a Firebird server the test starts: the program with its window, its user signed in, is sent
// SIGTERM after the server was restarted under it (its connection dead): it ends by itself with
// 143. And the unattended run, its statement waiting for invoice 5101 (held on the server by
// another workstation) when the server freezes (SIGSTOP), is sent SIGTERM: the cut cannot reach the
// server, and the program ends at the stop's limit, with 143, saying so on its error output and in
// its messages' log, whose lock another program holds.
TEST_F(Encerramento, ServidorReiniciadoOuCongelado)
{
  ASSERT_TRUE(bPronta);
  if (const std::string sFalta = TServidorFirebird::Falta(); !sFalta.empty())
    GTEST_SKIP() << sFalta;
  TServidorFirebird servidor(dir.filePath("servidor"));
  ASSERT_TRUE(servidor.Inicia());
  const QString sArquivo = dir.filePath("servidor-banco.fdb");
  ASSERT_TRUE(QFile::copy(sBanco(), sArquivo));
  const QString sNoServidor = servidor.Banco(sArquivo);
  ASSERT_TRUE(DefineBanco(sNoServidor, QStringLiteral("\n[USUARIOPADRAOFIREBIRD]=S")));
  const QString sSenha = TServidorFirebird::Senha();
  {
    SCOPED_TRACE("restarted");
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, ComJanela()));
    QString sEstacao;
    for (const QDeadlineTimer prazo(iEsperaPrograma);
         !prazo.hasExpired() && programa.state() == QProcess::Running &&
         ((sEstacao = EstacaoDoUsuario(sNoServidor, sSenha)) == u"<null>" || sEstacao.startsWith(u'?'));)
      QThread::msleep(iIntervaloMs);
    ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
    servidor.Para();
    ASSERT_TRUE(servidor.Inicia());
    const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
    RecordProperty("ms_ate_o_fim_reiniciado", int(fim.iMs));
    ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
  }
  {
    SCOPED_TRACE("frozen");
    QFile::remove(LogDaExecucao());
    TOutraEstacaoIsql outra(ambiente, sNoServidor, ComandoQuePrendeNota(5101), sSenha);
    ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
    // Another program holds the lock of the messages' log meanwhile (as the window's thread may).
    QFile mensagens(LogDeMensagens());
    ASSERT_TRUE(mensagens.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(flock(mensagens.handle(), LOCK_EX | LOCK_NB), 0);
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    ASSERT_TRUE(ComandoEsperando(QStringLiteral("update FAT_MOVIMENTO_CAPA"), programa, sNoServidor, sSenha))
        << programa.readAllStandardError().toStdString();
    ASSERT_EQ(kill(pid_t(servidor.Pid()), SIGSTOP), 0);
    const TFimPorSinal fim = EncerraPorSinal(programa, {SIGTERM});
    kill(pid_t(servidor.Pid()), SIGCONT);
    EXPECT_TRUE(outra.Solta());
    RecordProperty("ms_ate_o_fim_congelado", int(fim.iMs));
    ConfereFimPorSinal(fim, SIGTERM, iMsFimLimite);
    EXPECT_GE(fim.iMs, iMsAteForcar);
    const QString sAviso =
        QStringLiteral("Sinal SIGTERM recebido: o programa não terminou em 2,5 s e foi encerrado de imediato.");
    EXPECT_TRUE(fim.sErro.contains(sAviso)) << fim.sErro.toStdString();
    // In the messages' log too, its lock held: the signal, which the window's thread (held in the
    // statement) never wrote, and the end.
    EXPECT_EQ(Mensagens(), QStringList({QStringLiteral("Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado."),
                                        QStringLiteral("Aviso: ") + sAviso}));
    EXPECT_EQ(Valor(QStringLiteral("VAL_ICMS_RETIDO"),
                    QStringLiteral("FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101"), sNoServidor, sSenha),
              QStringLiteral("<null>"));
  }
}

// The unattended run on a Firebird server the test starts, which dies (killed) as the program sends
// the statement of a step of its start-up, before the server gets it: the program ends as that
// step's failure, with its code and its message among its messages, never by an error that leaves
// start-up (an abort, 134).
TEST_F(Encerramento, ServidorMortoNoInicio)
{
  ASSERT_TRUE(bPronta);
  if (const std::string sFalta = TServidorFirebird::Falta(); !sFalta.empty())
    GTEST_SKIP() << sFalta;
  TServidorFirebird servidor(dir.filePath("servidor"));
  const QString sArquivo = dir.filePath("servidor-banco.fdb");
  ASSERT_TRUE(QFile::copy(sBanco(), sArquivo));
  const QString sConexao = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
  const struct
  {
    const char* sEtapa;
    QByteArray baComando; // a piece of the step's first statement
    int iCodigo;
    QString sMensagem; // the start of its message (empty: not on the error output)
  } aCasos[] = {
      // The database's words after it.
      {"connection check", "select * from GER_DBVERSAO", csBancoDados, QStringLiteral("Erro: ") + sConexao + u' '},
      {"field preparation", "PEC_ITEM_ALTERNATIVO", csBancoDados, QStringLiteral("Erro: ") + sConexao + u' '},
      // Its refusal goes to logorvane.txt alone, as the automatic sign-in's do.
      {"sign-in", "from GER_USUARIO where LOGIN", csLogin, QString()},
      {"schedule's hold", "from GER_AGENDAMENTO where MENU", csAgendamento, QStringLiteral("Erro: ")},
  };
  for (const auto& Caso : aCasos) {
    SCOPED_TRACE(Caso.sEtapa);
    ASSERT_TRUE(servidor.Inicia());
    ASSERT_TRUE(DefineBanco(servidor.BancoQueMorreAoReceber(sArquivo, Caso.baComando),
                            QStringLiteral("\n[USUARIOPADRAOFIREBIRD]=S")));
    QFile::remove(LogDeMensagens());
    QProcess programa;
    ASSERT_TRUE(Inicia(programa, Desassistido()));
    const bool bTerminou = programa.waitForFinished(iEsperaPrograma);
    if (!bTerminou) {
      programa.kill();
      programa.waitForFinished(iEsperaTeste);
    }
    const QString sErro = QString::fromLocal8Bit(programa.readAllStandardError());
    EXPECT_TRUE(servidor.Morreu()) << "the step's statement never came";
    servidor.Para();
    ASSERT_TRUE(bTerminou) << "the program did not end";
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << sErro.toStdString();
    EXPECT_EQ(programa.exitCode(), Caso.iCodigo) << sErro.toStdString();
    const QStringList lMensagens = Mensagens();
    ASSERT_FALSE(lMensagens.isEmpty()) << sErro.toStdString();
    if (!Caso.sMensagem.isEmpty()) {
      EXPECT_TRUE(sErro.contains(u'\n' + Caso.sMensagem) || sErro.startsWith(Caso.sMensagem)) << sErro.toStdString();
      EXPECT_TRUE(lMensagens.first().startsWith(Caso.sMensagem)) << lMensagens.join(u'\n').toStdString();
    }
  }
}

} // namespace encerramento_programa
