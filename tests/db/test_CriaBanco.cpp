#include "db/CriaBanco.h"
#include "db/demo/BancoDemo.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

TEST(CriaBanco, SplitsScriptsHonouringSetTerm)
{
  const QString sScript = QStringLiteral("-- comment\n"
                                         "CREATE TABLE A (X INTEGER);\n"
                                         "\n"
                                         "SET TERM ^ ;\n"
                                         "CREATE TRIGGER T FOR A BEFORE INSERT AS\n"
                                         "BEGIN\n"
                                         "  NEW.X = 1;\n"
                                         "END^\n"
                                         "SET TERM ; ^\n"
                                         "INSERT INTO A VALUES ('x;y');\n");
  const QStringList l = ComandosDoScript(sScript);
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], "CREATE TABLE A (X INTEGER)");
  EXPECT_TRUE(l[1].startsWith("CREATE TRIGGER T"));
  EXPECT_TRUE(l[1].endsWith("END"));
  EXPECT_EQ(l[2], "INSERT INTO A VALUES ('x;y')");
}

TEST(CriaBanco, FreshDatabaseHasTheSchemaAndKeepsAccents)
{
  TBancoTeste banco;
  banco.Executa({"INSERT INTO GER_LOG_ERRO (USUARIO, MENSAGEM) VALUES (7, 'Não ação')"});
  QSqlQuery q(banco.Conexao());
  ASSERT_TRUE(q.exec("SELECT USUARIO, MENSAGEM FROM GER_LOG_ERRO"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 7);
  EXPECT_EQ(q.value(1).toString(), QString::fromUtf8("Não ação"));
}

TEST(CriaBanco, RefusesAnExistingFile)
{
  TBancoTeste banco;
  QString sErro;
  EXPECT_FALSE(CriaArquivoFirebird(banco.Arquivo(), &sErro));
  EXPECT_FALSE(sErro.isEmpty());
}

TEST(CriaBanco, DdlFailingAtCommitStopsTheScripts)
{
  TBancoTeste banco;
  QSqlDatabase db = banco.Conexao();
  // Firebird builds an index when its statement commits: that is where a duplicate fails.
  QString sErro;
  EXPECT_FALSE(AplicaScripts(db,
                             {QStringLiteral("CREATE TABLE DUPLA (A INTEGER);\nINSERT INTO DUPLA VALUES (1);\n"
                                             "INSERT INTO DUPLA VALUES (1);\nCREATE UNIQUE INDEX UX_DUPLA ON DUPLA (A);\n"
                                             "CREATE TABLE DEPOIS (B INTEGER);\n")},
                             &sErro));
  EXPECT_TRUE(sErro.contains(QStringLiteral("UX_DUPLA"))) << sErro.toStdString();
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DEPOIS'"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
}

namespace {

// The one value a query gives on a database file (-1 when it gives none).
int ValorDoBanco(const QString& sArquivo, const QString& sConsulta)
{
  const QString sNome = QStringLiteral("valor-do-banco");
  int iValor = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), sNome);
    db.setDatabaseName(sArquivo);
    db.setUserName(QStringLiteral("SYSDBA"));
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec(sConsulta) && q.next())
        iValor = q.value(0).toInt();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(sNome);
  return iValor;
}

// The engine's own word on the file's settings (MON$DATABASE).
int EscritaForcada(const QString& sArquivo)
{
  return ValorDoBanco(sArquivo, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
}
int PaginasEmCache(const QString& sArquivo)
{
  return ValorDoBanco(sArquivo, QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE"));
}

} // namespace

// A new database is built with forced writes off and handed over with them on, as the engine keeps
// a dealership's database, with the engine's default cache (2,048 pages in Debian's configuration);
// a test database copies a template with them off and a cache of 64 pages.
TEST(CriaBanco, EscritaForcadaLigadaAoFimDaCriacao)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath(QStringLiteral("nova.fdb"));
  QString sErro;
  ASSERT_TRUE(CriaBancoFirebird(sArquivo, &sErro)) << sErro.toStdString();
  EXPECT_EQ(EscritaForcada(sArquivo), 1);
  EXPECT_EQ(PaginasEmCache(sArquivo), 2048);
  ASSERT_TRUE(DefineEscritaForcada(sArquivo, false, &sErro)) << sErro.toStdString();
  EXPECT_EQ(EscritaForcada(sArquivo), 0);
  ASSERT_TRUE(DefinePaginasEmCache(sArquivo, 300, &sErro)) << sErro.toStdString();
  EXPECT_EQ(PaginasEmCache(sArquivo), 300);
  EXPECT_EQ(EscritaForcada(sArquivo), 0);

  TBancoTeste banco;
  EXPECT_EQ(EscritaForcada(banco.Arquivo()), 0);
  EXPECT_EQ(PaginasEmCache(banco.Arquivo()), 64);

  EXPECT_FALSE(DefinePaginasEmCache(dir.filePath(QStringLiteral("nao-existe.fdb")), 64, &sErro));
  EXPECT_FALSE(sErro.isEmpty());
  sErro.clear();
  EXPECT_FALSE(DefineEscritaForcada(dir.filePath(QStringLiteral("nao-existe.fdb")), true, &sErro));
  EXPECT_FALSE(sErro.isEmpty());
}

// The test databases' template is named by what makes it, the bytes of the db library among them
// (its page size, character set, script splitter): the name follows the library this program links,
// read here from its file, and the bytes of another library name another template.
TEST(CriaBanco, ModeloDosTestesNomeadoPelaBibliotecaQueOCria)
{
  QFile biblioteca(QStringLiteral(EIS_BIBLIOTECA_DB));
  ASSERT_TRUE(biblioteca.open(QIODevice::ReadOnly)) << biblioteca.fileName().toStdString();
  const QByteArray aCriador = QCryptographicHash::hash(biblioteca.readAll(), QCryptographicHash::Sha256).toHex();
  EXPECT_EQ(CriadorModeloBanco(), aCriador);
  QByteArray aOutro = aCriador;
  aOutro[0] = aOutro[0] == '0' ? '1' : '0';
  EXPECT_NE(NomeModeloBanco(aOutro), NomeModeloBanco(aCriador));
}

// The demo folder as criademo makes it (the suites make theirs from the test template): its
// database has a dealership's settings and holds the text of each document of xml/, and the
// program beside orvane.ini finds it.
TEST(CriaBanco, PastaDemoComOsAjustesDeUmaRevenda)
{
  QTemporaryDir dir;
  const QDir demo(dir.filePath(QStringLiteral("demo")));
  QString sErro;
  ASSERT_TRUE(CriaPastaDemo(demo.path(), &sErro)) << sErro.toStdString();
  const QString sBanco = demo.filePath(sArquivoBancoDemo);
  EXPECT_EQ(EscritaForcada(sBanco), 1);
  EXPECT_EQ(PaginasEmCache(sBanco), 2048);

  int iDocumentos = 0;
  for (QDirIterator it(demo.filePath(QStringLiteral("xml")), {QStringLiteral("*.xml")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext(); it.next())
    ++iDocumentos;
  EXPECT_GT(iDocumentos, 0);
  EXPECT_EQ(ValorDoBanco(sBanco, QStringLiteral("select count(*) from FAT_XMLNFE_RECEBIDO where XML_NOTA is not null")),
            iDocumentos);
  QFile orvane(demo.filePath(QStringLiteral("orvane.ini")));
  ASSERT_TRUE(orvane.open(QIODevice::ReadOnly));
  EXPECT_EQ(orvane.readAll(), (demo.filePath(QStringLiteral("config")) + u'\n').toUtf8());
  EXPECT_TRUE(QFileInfo::exists(demo.filePath(QStringLiteral("config/conexao.dat"))));
}
