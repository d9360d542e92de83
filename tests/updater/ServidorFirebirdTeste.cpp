/*
 * Prepares a private Firebird root, runs the server program on it and hands out connection names
 * to its databases, direct or through relays. The constructor picks a port, writes the
 * configuration and has isql create the security database with its SYSDBA user; Inicia refuses to
 * start unless all of that worked. The same environment serves isql and the server, so both use
 * the same root and lock folder. Relays belong to this object and live as long as it does, even
 * after the server has ended.
 */
#include "tests/updater/ServidorFirebirdTeste.h"

#include "tests/support/Espera.h"
#include "tests/support/EstacoesFirebird.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

QString TServidorFirebird::Programa() { return QStringLiteral(EIS_SERVIDOR_FIREBIRD); }

std::string TServidorFirebird::Falta()
{
  if (QFileInfo(Programa()).isExecutable() && IsqlPossivel())
    return {};
  return "Firebird's server program (" + Programa().toStdString() +
         ", taken out of firebird3.0-server by scripts/setup.sh) and isql-fb are needed";
}

TServidorFirebird::TServidorFirebird(const QString& sRaiz) : sPvRaiz(sRaiz)
{
  // A port of the system's, free when asked for.
  QTcpServer Livre;
  // Listening on port 0 finds a free port; the listener is closed so that the server can bind it
  // later.
  if (!Livre.listen(QHostAddress::LocalHost, 0))
    return;
  iPvPorta = Livre.serverPort();
  Livre.close();
  if (!RaizFirebirdSuperClassic(sRaiz) || !QDir(sRaiz).mkpath(QStringLiteral("trava")))
    return;
  QFile conf(QDir(sRaiz).filePath(QStringLiteral("firebird.conf")));
  if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return;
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
  // Both signs are needed: the file may exist although a later statement, such as the user's
  // creation, failed.
  bPvPronto = QFileInfo::exists(Seguranca()) && !sSaida.contains(QStringLiteral("SQLSTATE"));
  EXPECT_TRUE(bPvPronto) << sSaida.toStdString();
}

bool TServidorFirebird::Inicia()
{
  if (!bPvPronto)
    return false;
  prcPv.setProcessEnvironment(Ambiente());
  prcPv.setProcessChannelMode(QProcess::MergedChannels);
  prcPv.start(Programa(), {});
  if (!prcPv.waitForStarted(iEsperaTeste))
    return false;
  // Its port is looked at every 50 ms (a poll, not a wait for the event).
  for (const QDeadlineTimer prazo(iEsperaTeste); !prazo.hasExpired() && prcPv.state() == QProcess::Running;) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(iPvPorta));
    if (s.waitForConnected(iEsperaTeste))
      return true;
    QThread::msleep(50);
  }
  return false;
}

void TServidorFirebird::Para()
{
  // Nothing happens when the process is not running, so a test may call this and the destructor
  // call it again.
  if (prcPv.state() != QProcess::NotRunning) {
    kill(pid_t(prcPv.processId()), SIGCONT);
    prcPv.kill();
    prcPv.waitForFinished(iEsperaTeste);
  }
}

QString TServidorFirebird::Banco(const QString& sArquivo) const
{
  return QStringLiteral("127.0.0.1/%1:%2").arg(iPvPorta).arg(sArquivo);
}

QString TServidorFirebird::BancoPorRevezamento(const QString& sArquivo, TRevezamento::TOpcoes Opcoes)
{
  // Whatever port the caller set is replaced by this server's. Earlier relays keep working, but
  // Recebeu and Revezamento look at the newest one.
  Opcoes.iPortaDestino = quint16(iPvPorta);
  vPvRevezamentos.push_back(std::make_unique<TRevezamento>(std::move(Opcoes)));
  return QStringLiteral("127.0.0.1/%1:%2").arg(vPvRevezamentos.back()->Porta()).arg(sArquivo);
}

QString TServidorFirebird::BancoQueMorreAoReceber(const QString& sArquivo, const QByteArray& baTrecho)
{
  TRevezamento::TOpcoes Opcoes;
  Opcoes.baTrecho = baTrecho;
  // The pid is copied now, so Inicia must have succeeded before this call, and a server started
  // again later is not the one killed. The action stays Corta, so the relay resets its connections
  // as well.
  Opcoes.fAoReceber = [iPid = pid_t(Pid())] { kill(iPid, SIGKILL); };
  return BancoPorRevezamento(sArquivo, std::move(Opcoes));
}

QString TServidorFirebird::Seguranca() const { return QDir(sPvRaiz).filePath(QStringLiteral("security3.fdb")); }

QProcessEnvironment TServidorFirebird::Ambiente() const
{
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("FIREBIRD"), sPvRaiz);
  ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(sPvRaiz).filePath(QStringLiteral("trava")));
  return ambiente;
}
