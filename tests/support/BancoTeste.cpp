#include "tests/support/BancoTeste.h"

#include "app/DialetoBanco.h"
#include "db/CriaBanco.h"
#include "db/ObjetosPrograma.h"
#include "tests/support/CapturaComandos.h"
#include "tests/support/Espera.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <ibase.h>

// The SHA-256 of the db library this program links (tests/support/CMakeLists.txt).
extern const char sCriadorModeloBanco[];

namespace {

// Pages a test database keeps in memory (see CriaModelo).
constexpr quint32 iPaginasEmCacheTeste = 64;

} // namespace

QByteArray CriadorModeloBanco() { return QByteArray(sCriadorModeloBanco); }

QString NomeModeloBanco(const QByteArray& aCriador)
{
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(aCriador + '\0');
  hash.addData(QByteArrayLiteral("escrita-forcada=0;paginas=") + QByteArray::number(iPaginasEmCacheTeste) + '\0');
  for (const QString& sScript : ScriptsDoSchema())
    hash.addData(sScript.toUtf8() + '\0');
  const TDialetoBanco& dialeto = TDialetoBanco::DoTipo(QStringLiteral("INTERBASE"));
  for (const TObjetoPrograma& o : ObjetosPrograma())
    hash.addData(ComandoDoObjeto(o, dialeto).toUtf8() + '\0');
  char sVersao[256] = {};
  isc_get_client_version(sVersao);
  hash.addData(QByteArrayView(sVersao));
  return QStringLiteral("modelo-%1.fdb").arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

namespace {

// Makes the template sArquivo: under a name of its own beside it, renamed whole, so that a process
// beside never copies half of it.
void CriaModelo(const QString& sArquivo)
{
  const QString sNovo = sArquivo + u'.' + QUuid::createUuid().toString(QUuid::Id128);
  // Test databases write asynchronously: a commit does not wait for the disk. And they keep few
  // pages in memory: the engine maps, zeroes and unmaps its default cache of 2,048 pages (16 MB)
  // at each open of a database, much of a suite's system time. Production databases keep the
  // engine's forced writes and cache.
  QString sErro;
  if (!CriaBancoFirebird(sNovo, &sErro) || !DefineEscritaForcada(sNovo, false, &sErro) ||
      !DefinePaginasEmCache(sNovo, iPaginasEmCacheTeste, &sErro))
    qFatal("Could not create the template database: %s", qPrintable(sErro));
  if (::rename(QFile::encodeName(sNovo).constData(), QFile::encodeName(sArquivo).constData()) != 0)
    qFatal("Could not name the template database %s: %s", qPrintable(sArquivo), strerror(errno));
}

// The template of this schema, made once for the build folder (EIS_DIR_MODELO_BANCO) by the first
// test process that needs it, while the processes beside it wait on its lock; the templates of
// other schemas go then. Where the folder cannot be written or its lock is not had within
// iEsperaPrograma, the process makes one of its own in a temporary folder.
QString FazModelo()
{
  const QString sNome = NomeModeloBanco(CriadorModeloBanco());
  const QDir pasta(QStringLiteral(EIS_DIR_MODELO_BANCO));
  const QString sArquivo = pasta.filePath(sNome);
  if (QFileInfo::exists(sArquivo))
    return sArquivo;
  QLockFile trava(pasta.filePath(QStringLiteral("modelo.lock")));
  // Its holder may take long on a loaded machine: only a holder no longer running leaves it stale.
  trava.setStaleLockTime(0);
  if (QDir().mkpath(pasta.path()) && trava.tryLock(iEsperaPrograma)) {
    if (!QFileInfo::exists(sArquivo)) {
      CriaModelo(sArquivo);
      for (const QString& sVelho : pasta.entryList({QStringLiteral("modelo-*.fdb*")}, QDir::Files))
        if (sVelho != sNome)
          QFile::remove(pasta.filePath(sVelho));
    }
    return sArquivo;
  }
  static QTemporaryDir dirProprio;
  const QString sProprio = dirProprio.filePath(sNome);
  CriaModelo(sProprio);
  return sProprio;
}

const QString& ArquivoModelo()
{
  static const QString sModelo = FazModelo();
  return sModelo;
}

// A copy of the database file sOrigem that only its owner reads and writes.
bool CopiaBanco(const QString& sOrigem, const QString& sArquivo)
{
  return QFile::copy(sOrigem, sArquivo) && QFile::setPermissions(sArquivo, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

bool CopiaModeloBanco(const QString& sArquivo, QString* psErro)
{
  if (CopiaBanco(ArquivoModelo(), sArquivo))
    return true;
  if (psErro)
    *psErro = QStringLiteral("Could not copy the template database to %1").arg(sArquivo);
  return false;
}

TBancoTeste::TBancoTeste() : TBancoTeste(ArquivoModelo()) {}

TBancoTeste::TBancoTeste(const QString& sModelo)
{
  InstalaCapturaComandos();
  sPvArquivo = dirPv.filePath(QStringLiteral("teste.fdb"));
  if (!CopiaBanco(sModelo.isEmpty() ? ArquivoModelo() : sModelo, sPvArquivo))
    qFatal("Could not copy the template database %s", qPrintable(sModelo));
  sPvNomeConexao = QStringLiteral("teste-") + QUuid::createUuid().toString(QUuid::Id128);
}

TBancoTeste::~TBancoTeste() { Fecha(); }

void TBancoTeste::Fecha()
{
  if (QSqlDatabase::contains(sPvNomeConexao)) {
    QSqlDatabase::database(sPvNomeConexao, false).close();
    QSqlDatabase::removeDatabase(sPvNomeConexao);
  }
}

QSqlDatabase TBancoTeste::Conexao()
{
  if (!QSqlDatabase::contains(sPvNomeConexao)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), sPvNomeConexao);
    db.setDatabaseName(sPvArquivo);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
  }
  QSqlDatabase db = QSqlDatabase::database(sPvNomeConexao);
  if (!db.isOpen())
    ADD_FAILURE() << "test database did not open: " << db.lastError().text().toStdString();
  return db;
}

void TBancoTeste::Executa(const QStringList& lComandos)
{
  QSqlDatabase db = Conexao();
  for (const QString& sComando : lComandos) {
    db.transaction();
    QSqlQuery q(db);
    if (!q.exec(sComando))
      ADD_FAILURE() << sComando.toStdString() << ": " << q.lastError().text().toStdString();
    q.finish();
    db.commit();
  }
}

QString ArquivoFixture(const QString& sRelativo)
{
  return QDir(QStringLiteral(EIS_FIXTURES_DIR)).absoluteFilePath(sRelativo);
}
