/*
 * Runs Firebird's isql as separate processes against a database. ConsultaIsql feeds it commands
 * and waits for its end; TOutraEstacaoIsql keeps it alive on an open transaction, so the rows its
 * command wrote stay locked until Solta rolls back. RaizFirebirdSuperClassic prepares the
 * configuration folder such processes can share.
 */
#include "tests/support/EstacoesFirebird.h"

#include "tests/support/Espera.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QStringList ArgumentosIsql(const QString& sBanco, const QString& sSenha)
{
  QStringList l{QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q")};
  if (!sSenha.isEmpty())
    l << QStringLiteral("-password") << sSenha;
  if (!sBanco.isEmpty())
    l << sBanco;
  return l;
}

} // namespace

bool RaizFirebirdSuperClassic(const QString& sPasta)
{
  const QDir raiz(QString::fromLocal8Bit(Firebird::fb_get_master_interface()->getConfigManager()->getRootDirectory()));
  QFile conf(raiz.filePath("firebird.conf"));
  if (!conf.open(QIODevice::ReadOnly) || !QDir().mkpath(sPasta))
    return false;
  // Firebird takes a setting's first line: the machine's own mode goes.
  QByteArray baConf;
  for (const QByteArray& baLinha : conf.readAll().split('\n'))
    if (!baLinha.trimmed().startsWith("ServerMode"))
      baConf += baLinha + '\n';
  QFile nova(QDir(sPasta).filePath("firebird.conf"));
  if (!nova.open(QIODevice::WriteOnly) || nova.write(baConf + "ServerMode = SuperClassic\n") < 0)
    return false;
  // Everything but firebird.conf is linked to the machine's root. A name already present in sPasta
  // makes the link fail, so the folder must not hold these entries beforehand.
  for (const QFileInfo& fi : raiz.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (fi.fileName() != u"firebird.conf" && !QFile::link(fi.absoluteFilePath(), QDir(sPasta).filePath(fi.fileName())))
      return false;
  return true;
}

bool IsqlPossivel()
{
  return !QStandardPaths::findExecutable("isql-fb").isEmpty() && !QStandardPaths::findExecutable("stdbuf").isEmpty();
}

QString ConsultaIsql(const QProcessEnvironment& ambiente, const QString& sBanco, const QString& sComandos,
                     const QString& sSenha)
{
  QProcess isql;
  isql.setProcessEnvironment(ambiente);
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start(QStandardPaths::findExecutable("isql-fb"), ArgumentosIsql(sBanco, sSenha));
  isql.write(sComandos.toUtf8());
  // Unless sComandos quits by itself, isql ends only at the end of its input.
  isql.closeWriteChannel();
  if (!isql.waitForFinished(iEsperaTeste))
    isql.kill();
  return QString::fromUtf8(isql.readAll());
}

QString ComandoQuePrendeNota(int iNota)
{
  // Setting the column to itself keeps its value, yet the update locks the row until its
  // transaction ends.
  return QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_ICMS_RETIDO = VAL_ICMS_RETIDO where NUMERO_NOTA_FISCAL = %1")
      .arg(iNota);
}

TOutraEstacaoIsql::TOutraEstacaoIsql(const QProcessEnvironment& ambiente, const QString& sBanco,
                                     const QString& sComando, const QString& sSenha)
{
  prcPv.setProcessEnvironment(ambiente);
  prcPv.setProcessChannelMode(QProcess::MergedChannels);
  // Line-buffered by stdbuf: into a pipe isql would hold its output back in a block, and PRESA
  // would not arrive while the transaction is open.
  prcPv.start(QStandardPaths::findExecutable("stdbuf"),
              QStringList{"-oL", QStandardPaths::findExecutable("isql-fb")} + ArgumentosIsql(sBanco, sSenha));
  if (!prcPv.waitForStarted(iEsperaTeste))
    return;
  // isql's transaction began when it connected: a new one sees what was committed since.
  prcPv.write("commit;\n" + sComando.toUtf8() + ";\nselect 'PRESA' from RDB$DATABASE;\n");
  // The marker is printed whether the command ran or failed; Presa tells the two apart by the
  // error text in the merged output. The loop gives up when nothing arrives within the cap.
  while (!baPvSaida.contains("PRESA") && prcPv.waitForReadyRead(iEsperaTeste))
    baPvSaida += prcPv.readAll();
}

bool TOutraEstacaoIsql::Solta()
{
  // The destructor calls this again after a test's own call; an ended process counts as released.
  if (prcPv.state() == QProcess::NotRunning)
    return true;
  prcPv.write("rollback;\nquit;\n");
  return prcPv.waitForFinished(iEsperaTeste);
}
