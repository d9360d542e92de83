/*
 * Builds a demonstration folder: documents copied from the program's resources, a Firebird
 * database filled from a script and from those documents, and the configuration files that lead to
 * it. CriaPastaDemo runs the steps in order and stops at the first failure. A marker file stands
 * in the folder from the first write until the last step, and DescartaDemoIncompleta clears only a
 * folder that holds it, which is how an interrupted creation can be repeated in the same place.
 */
#include "db/demo/BancoDemo.h"

#include "app/GravacaoArquivo.h"
#include "db/CriaBanco.h"
#include "db/MonitorSQL.h"
#include "db/SinalFirebird.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString sRecursos = QStringLiteral(":/demo");
const QString sMarcaPasta = QStringLiteral("{PASTA_DEMO}");

// Written first in the folder and removed last: a folder that holds it holds a demo whose creation
// did not end, and only what a creation makes there.
const QString sMarcaIncompleta = QStringLiteral(".demo-incompleta");
// Whatever else CriaPastaDemo comes to write must be added here, or an interrupted demo would
// leave it behind and the folder would be refused as not empty.
const char* const aEntradasDemo[] = {"config", "atualizacao", "log", "log-veiculos", "xml", "demo.fdb", "orvane.ini"};

// Returns false in every case, so that callers can report and fail in one expression; psErro may
// be null.
bool Falha(QString* psErro, const QString& sTexto)
{
  if (psErro)
    *psErro = sTexto;
  return false;
}

// A resource that cannot be opened gives an empty array, which GravaDados reports as missing data.
QByteArray LeRecurso(const QString& sNome)
{
  QFile arq(sRecursos + u'/' + sNome);
  return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
}

// Copies the documents into xml/ of the demo folder; the copies, by their path below xml/.
bool CopiaDocumentos(const QDir& demo, QStringList& lDocumentos, QString* psErro)
{
  QDirIterator it(sRecursos + QStringLiteral("/xml"), {QStringLiteral("*.xml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString sOrigem = it.next();
    // ":/demo/xml/a/1.xml" becomes "xml/a/1.xml", so the copy keeps its subfolder.
    const QString sRelativo = sOrigem.mid(sRecursos.size() + 1);
    const QString sDestino = demo.filePath(sRelativo);
    if (!demo.mkpath(QFileInfo(sRelativo).path()))
      return Falha(psErro, QStringLiteral("Não foi possível copiar o documento [%1].").arg(sDestino));
    if (!CopiaArquivo(sOrigem, sDestino, psErro))
      return false;
    lDocumentos.append(sDestino);
  }
  // QDirIterator promises no order; sorting fixes the order in which GravaDados writes the
  // documents.
  lDocumentos.sort();
  return true;
}

// The demo data, then the XML text of each received document by the number in its file name.
bool GravaDados(QSqlDatabase& db, const QString& sPasta, const QStringList& lDocumentos, QString* psErro)
{
  QString sScript = QString::fromUtf8(LeRecurso(QStringLiteral("demo.sql")));
  if (sScript.isEmpty())
    return Falha(psErro, QStringLiteral("Os dados da demonstração não foram encontrados no programa."));
  // Apostrophes are doubled as an SQL literal needs: /tmp/d'agua goes in as /tmp/d''agua.
  sScript.replace(sMarcaPasta, QString(sPasta).replace(u'\'', QStringLiteral("''")));
  if (!AplicaScripts(db, {sScript}, psErro))
    return false;

  // One transaction holds the updates of all the documents, so a failure at one undoes those
  // before it.
  db.transaction();
  QSqlQuery q(db);
  const QString sGrava = QStringLiteral("update FAT_XMLNFE_RECEBIDO set XML_NOTA = ? where NUMERO_NOTA_FISCAL = ?");
  q.prepare(sGrava);
  for (const QString& sDocumento : lDocumentos) {
    QFile arq(sDocumento);
    if (!arq.open(QIODevice::ReadOnly)) {
      db.rollback();
      return Falha(psErro, QStringLiteral("Não foi possível ler o documento [%1].").arg(sDocumento));
    }
    q.addBindValue(QString::fromUtf8(arq.readAll()));
    // The part before the first hyphen is the number: 123-nota.xml gives 123. A part that is not a
    // number gives 0.
    q.addBindValue(QFileInfo(sDocumento).fileName().section(u'-', 0, 0).toInt());
    TMonitorSQL::Registra(q.driver(), sGrava);
    // An update that runs but matches no row, or several, is a failure too: each document must
    // have exactly one row in the demo data.
    if (!q.exec() || q.numRowsAffected() != 1) {
      const QString sErro = q.lastError().text();
      db.rollback();
      return Falha(psErro, QStringLiteral("O documento [%1] não foi gravado: %2").arg(sDocumento, sErro));
    }
  }
  q.finish();
  db.commit();
  return true;
}

} // namespace

bool DescartaDemoIncompleta(const QString& sPasta)
{
  const QDir demo(sPasta);
  if (!QFileInfo::exists(demo.filePath(sMarcaIncompleta)))
    return false;
  bool bRemovida = true;
  for (const char* sEntrada : aEntradasDemo) {
    const QFileInfo fi(demo.filePath(QString::fromLatin1(sEntrada)));
    // isDir follows links, so a link to a folder is sent to the other branch, where the link goes
    // and its target stays. A link whose target is gone does not count as existing, hence the
    // second isSymLink. The removal stands left of && so that it is tried even after an earlier
    // one failed.
    if (fi.isDir() && !fi.isSymLink())
      bRemovida = QDir(fi.filePath()).removeRecursively() && bRemovida;
    else if (fi.exists() || fi.isSymLink())
      bRemovida = QFile::remove(fi.filePath()) && bRemovida;
  }
  // The marker goes only once the rest is gone, so a partial removal can be tried again.
  return bRemovida && QFile::remove(demo.filePath(sMarcaIncompleta));
}

bool CriaPastaDemo(const QString& sPasta, QString* psErro, const TCriaBancoDemo& criaBanco)
{
  // Absolute, because paths below it are written into conexao.dat and orvane.ini and must not
  // depend on the working directory.
  const QDir demo(QDir(sPasta).absolutePath());
  // The result is not needed: whatever could not be removed makes the next check refuse the
  // folder. That check asks for hidden entries too, as the marker's name starts with a dot.
  DescartaDemoIncompleta(demo.path());
  if (demo.exists() && !demo.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    return Falha(psErro, QStringLiteral("A pasta [%1] já existe e não está vazia.").arg(demo.path()));
  if (!demo.mkpath(QStringLiteral(".")))
    return Falha(psErro, QStringLiteral("Não foi possível criar a pasta [%1].").arg(demo.path()));
  if (!SubstituiArquivo(demo.filePath(sMarcaIncompleta),
                        QByteArrayLiteral("Demonstração incompleta: criademo a refaz nesta pasta.\n"), psErro))
    return false;
  for (const char* sSub : {"config", "atualizacao", "log", "log-veiculos"})
    if (!demo.mkpath(QString::fromLatin1(sSub)))
      return Falha(
          psErro, QStringLiteral("Não foi possível criar a pasta [%1].").arg(demo.filePath(QString::fromLatin1(sSub))));

  QStringList lDocumentos;
  if (!CopiaDocumentos(demo, lDocumentos, psErro))
    return false;

  const QString sBanco = demo.filePath(sArquivoBancoDemo);
  if (!(criaBanco ? criaBanco(sBanco, psErro) : CriaBancoFirebird(sBanco, psErro)))
    return false;
  // A fresh name keeps this connection from replacing another one of the process.
  const QString sConexao = QStringLiteral("demo-") + QUuid::createUuid().toString(QUuid::Id128);
  bool bOk = false;
  {
    // db lives in a block of its own because Qt wants no QSqlDatabase or query of a connection
    // left when removeDatabase is called.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), sConexao);
    db.setDatabaseName(sBanco);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
      Falha(psErro, db.lastError().text());
    else {
      AnexoAberto(db);
      bOk = GravaDados(db, demo.path(), lDocumentos, psErro);
      AnexoFechado(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(sConexao);
  // On failure the marker stays, so the next call can start over. Otherwise each step below runs
  // only if the one before succeeded, and the marker is removed last.
  if (!bOk)
    return false;

  // The program beside orvane.ini finds the configuration folder, and there the database.
  return SubstituiArquivo(demo.filePath(QStringLiteral("config/conexao.dat")),
                          QStringLiteral("// Demonstração: banco Firebird embutido\n[BANCODADOS]=INTERBASE\n"
                                         "[DATABASE]=%1\n[DIRATUALIZACAO]=%2\n")
                              .arg(sBanco, demo.filePath(QStringLiteral("atualizacao")))
                              .toUtf8(),
                          psErro) &&
         SubstituiArquivo(demo.filePath(QStringLiteral("orvane.ini")),
                          (demo.filePath(QStringLiteral("config")) + u'\n').toUtf8(), psErro) &&
         (QFile::remove(demo.filePath(sMarcaIncompleta)) ||
          Falha(psErro, QStringLiteral("Não foi possível concluir a pasta [%1].").arg(demo.path())));
}
