#include "tests/support/BancoTeste.h"

#include "db/CriaBanco.h"
#include "tests/support/CapturaComandos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <mutex>

namespace {

const QString& ArquivoModelo()
{
  static QTemporaryDir dirModelo;
  static QString sModelo;
  static std::once_flag flag;
  std::call_once(flag, [] {
    const QString sArquivo = dirModelo.filePath(QStringLiteral("modelo.fdb"));
    // Test databases write asynchronously: a commit does not wait for the disk. Production
    // databases keep the engine's forced writes.
    QString sErro;
    if (!CriaBancoFirebird(sArquivo, &sErro) || !DefineEscritaForcada(sArquivo, false, &sErro))
      qFatal("Could not create the template database: %s", qPrintable(sErro));
    sModelo = sArquivo;
  });
  return sModelo;
}

} // namespace

TBancoTeste::TBancoTeste() : TBancoTeste(ArquivoModelo()) {}

TBancoTeste::TBancoTeste(const QString& sModelo)
{
  InstalaCapturaComandos();
  sPvArquivo = dirPv.filePath(QStringLiteral("teste.fdb"));
  if (!QFile::copy(sModelo.isEmpty() ? ArquivoModelo() : sModelo, sPvArquivo))
    qFatal("Could not copy the template database %s", qPrintable(sModelo));
  QFile::setPermissions(sPvArquivo, QFile::ReadOwner | QFile::WriteOwner);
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
