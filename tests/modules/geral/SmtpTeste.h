#pragma once
// An SMTP server on 127.0.0.1 for the mail sender's tests: Python's aiosmtpd run by
// servidor_smtp_teste.py, with STARTTLS, implicit TLS or no TLS, optionally requiring a login,
// and a certificate of 127.0.0.1 made once per test run with openssl. Received messages are
// read back from its folder.

#include "tests/support/Espera.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// A header of the received message, its encoded words turned back into text.
inline QString Cabecalho(const QByteArray& baMensagem, const QByteArray& baNome)
{
  const QByteArray baCabecalhos = baMensagem.left(baMensagem.indexOf("\r\n\r\n"));
  for (const QByteArray& baLinha : baCabecalhos.split('\n'))
    if (baLinha.toLower().startsWith(baNome.toLower() + ":")) {
      QString s = QString::fromLatin1(baLinha.mid(baNome.size() + 1).trimmed());
      static const QRegularExpression rePalavra(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=(\\s+(?==\\?))?"));
      QString sTexto;
      qsizetype iUltimo = 0;
      for (auto it = rePalavra.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        sTexto += s.mid(iUltimo, m.capturedStart() - iUltimo) +
                  QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        iUltimo = m.capturedEnd();
      }
      return sTexto + s.mid(iUltimo);
    }
  return QString();
}

class TServidorSmtpTeste
{
public:
  struct TRecebida
  {
    QByteArray baMensagem;
    QStringList lEnvelope; // sender, then each recipient
  };

  TServidorSmtpTeste(const QString& sModo, const QString& sUsuario = QString(), const QString& sSenha = QString())
  {
    QStringList lArgumentos = {QStringLiteral(EIS_SERVIDOR_SMTP), dirPv.path(), sModo, Pasta() + "/certificado.pem",
                               Pasta() + "/chave.pem"};
    if (!sUsuario.isEmpty())
      lArgumentos << sUsuario << sSenha;
    prcPv.start(QStringLiteral("/usr/bin/python3"), lArgumentos);
    // Its first line is the port: a line may come in more than one read.
    const QDeadlineTimer prazo(iEsperaTeste);
    while (!prcPv.canReadLine() && prcPv.waitForReadyRead(int(prazo.remainingTime()))) {
    }
    if (!prcPv.canReadLine())
      ADD_FAILURE() << "SMTP server did not start: " << prcPv.readAllStandardError().toStdString();
    iPvPorta = prcPv.readLine().trimmed().toInt();
  }
  ~TServidorSmtpTeste()
  {
    // Its input closed, it stops; one that does not is killed.
    prcPv.closeWriteChannel();
    if (!prcPv.waitForFinished(iEsperaTeste)) {
      prcPv.kill();
      prcPv.waitForFinished(iEsperaTeste);
    }
  }

  int Porta() const { return iPvPorta; }
  // pausa-nos-dados: Pausou runs on the calling thread's loop once the server stops reading; the
  // server reads on at Continua.
  void AoPausar(std::function<void()> Pausou)
  {
    QObject::connect(&prcPv, &QProcess::readyReadStandardOutput, [this, Pausou] {
      while (prcPv.canReadLine())
        if (prcPv.readLine().trimmed() == "pausado")
          Pausou();
    });
  }
  void Continua() { prcPv.write("continua\n"); }
  bool Autenticado() const { return QFile::exists(dirPv.filePath("autenticado")); }
  // Whether a client said QUIT (after the server's answer to its message, when it sent one).
  bool RecebeuQuit() const { return QFile::exists(dirPv.filePath("quit")); }
  // calado-no-fim: the ms from message i's end to the client's leaving (from 1), as the server's
  // system saw them (N.tempos), awaited within the cap; none when the client did not leave. Each
  // event came between what the server's thread saw and that less its wait for a processor in the
  // read that met it: the time lies between iMenor (the leaving at its earliest, the end at its
  // latest) and iMaior (the other way).
  struct TIntervaloDoServidor
  {
    double dMenor = 0;
    double dMaior = 0;
  };
  std::optional<TIntervaloDoServidor> DoFimDaMensagemASaida(int i) const
  {
    const QList<QByteArray> lTempos = Arquivo(QStringLiteral("%1.tempos").arg(i)).split(' ');
    if (lTempos.size() != 4)
      return std::nullopt;
    return TIntervaloDoServidor{lTempos[2].toDouble() - lTempos[1].toDouble(),
                                lTempos[3].toDouble() - lTempos[0].toDouble()};
  }
  // What the server wrote in a file of its own (servidor_smtp_teste.py), awaited within the cap;
  // empty when it did not come.
  QByteArray Arquivo(const QString& sArquivo) const
  {
    const QDeadlineTimer prazo(iEsperaTeste);
    while (!QFile::exists(dirPv.filePath(sArquivo)) && !prazo.hasExpired())
      QThread::msleep(10); // polls for the server's file, within the cap
    QFile arq(dirPv.filePath(sArquivo));
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
  }
  QList<TRecebida> Recebidas() const
  {
    QList<TRecebida> l;
    for (int i = 1; QFile::exists(dirPv.filePath(QStringLiteral("%1.eml").arg(i))); ++i) {
      QFile eml(dirPv.filePath(QStringLiteral("%1.eml").arg(i)));
      QFile env(dirPv.filePath(QStringLiteral("%1.env").arg(i)));
      eml.open(QIODevice::ReadOnly);
      env.open(QIODevice::ReadOnly);
      l.append({eml.readAll(), QString::fromUtf8(env.readAll()).split(u'\n')});
    }
    return l;
  }

  // The certificate and key of 127.0.0.1 shared by the servers of the run.
  static QString Pasta()
  {
    static QTemporaryDir dir;
    static const bool bFeito = [] {
      QProcess openssl;
      openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("chave.pem"),
                                "-out", dir.filePath("certificado.pem"), "-days", "2", "-subj", "/CN=127.0.0.1",
                                "-addext", "subjectAltName=IP:127.0.0.1"});
      return openssl.waitForFinished(iEsperaTeste) && openssl.exitCode() == 0;
    }();
    if (!bFeito)
      ADD_FAILURE() << "openssl could not make the SMTP certificate";
    return dir.path();
  }
  static QSslCertificate Certificado()
  {
    QFile arq(Pasta() + "/certificado.pem");
    arq.open(QIODevice::ReadOnly);
    return QSslCertificate(arq.readAll());
  }

private:
  QTemporaryDir dirPv;
  QProcess prcPv;
  int iPvPorta = 0;
};
