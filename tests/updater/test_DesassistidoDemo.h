#pragma once
// What the tests of the demo folder share (test_DesassistidoDemo*.cpp): the demo built fresh for
// each test (Demonstracao), its program run as a process of its own, the log its parts schedule
// writes; other workstations are those of tests/support/EstacoesFirebird.h.

#include "db/demo/BancoDemo.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/EstacoesFirebird.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/TravaDeOutroUsuario.h"
#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/test_InicioBase.h"
#include "updater/AtualizaDados.h"
#include "updater/ExecucaoAtualizacao.h"
#include "updater/MenuDesassistido.h"
#include "updater/Sobre.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "app/SenhaBD.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/MonitorSQL.h"
#include "modules/geral/Geral.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The run log of the demo's parts schedule (42900/1), as its documents and invoices make it
// (Windows-1252, CR LF): one line per document, in the order of their file names.
inline const QByteArray
    baLogPecas("           - 3526110003905334470555001000000088181200417 NOK. Chave de acesso inv\xE1lida.\r\n"
               "5101/E01 - 35261145731089000102550010000051011417305180 OK.\r\n"
               "5102/E01 - 35261145731089000102550010000051021529044173 Item n\xE3o Encontrado na Nota (9912).\r\n"
               "           - 35261145731089000102550010000051031603188428 NOK. Nota Fiscal n\xE3o encontrada.\r\n"
               "5104/E01 - 35261145731089000102550010000051041711552906 OK.\r\n");

class Demonstracao : public ::testing::Test
{
protected:
  Demonstracao() : sPasta(dir.filePath("demo")), sAnterior(QDir::currentPath()), servico(dir.filePath("logorvane.txt"))
  {
    QString sErro;
    bCriada = CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco);
    EXPECT_TRUE(bCriada) << sErro.toStdString();
    QFile exe(Executavel());
    if (exe.open(QIODevice::WriteOnly))
      exe.write("#!/bin/sh\n");
    QDir::setCurrent(sPasta);
  }
  ~Demonstracao() override { QDir::setCurrent(sAnterior); }

  QString Executavel() const { return QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota"); }

  TInicioPrograma Inicio(const QStringList& lParametros) const
  {
    TInicioPrograma inicio;
    inicio.lParametros = lParametros;
    inicio.sExecutavel = Executavel();
    return inicio;
  }

  // Columns of the first row, as text.
  QStringList Linha(TdmConexao& con, const QString& sSql)
  {
    QSqlQuery q(con.SQLConnection()->Banco());
    EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString();
    QStringList l;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i)
        l.append(q.value(i).isNull() ? QString() : q.value(i).toString());
    return l;
  }

  // What the runs left in a demo database (a file of the demo folder), read on a connection of the
  // test's own: the date of the last run of schedule 42900/1 and invoice 5101's ICMS-ST value
  // (null until it is updated).
  struct TGravado
  {
    QDateTime dUltimaGeracao;
    QVariant vIcmsRetido5101;
  };
  static TGravado Gravado(const QString& sBanco)
  {
    TGravado g;
    const QString sNome = QUuid::createUuid().toString();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", sNome);
      db.setDatabaseName(sBanco);
      db.setUserName("SYSDBA");
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("select ULTIMA_GERACAO from GER_AGENDAMENTO where MENU = 42900 and CONTADOR = 1") && q.next());
      g.dUltimaGeracao = q.value(0).toDateTime();
      EXPECT_TRUE(q.exec("select VAL_ICMS_RETIDO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101") && q.next());
      g.vIcmsRetido5101 = q.value(0);
      q.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase(sNome);
    return g;
  }

  // conexao.dat names sBanco as the database.
  bool DefineBanco(const QString& sBanco) const
  {
    QFile conexao(QDir(sPasta).filePath("config/conexao.dat"));
    if (!conexao.open(QIODevice::ReadOnly))
      return false;
    QString sConexao = QString::fromUtf8(conexao.readAll());
    conexao.close();
    sConexao.replace(QDir(sPasta).filePath(sArquivoBancoDemo), sBanco);
    return conexao.open(QIODevice::WriteOnly | QIODevice::Truncate) && conexao.write(sConexao.toUtf8()) >= 0;
  }

  // The program beside its orvane.ini, as the main command puts it; the environment of its runs
  // (no screen, the user's folders the test's own, no statement capture).
  bool ProgramaNaPasta() const
  {
    return QFile::remove(Executavel()) && QFile::copy(QStringLiteral(EIS_PROGRAMA), Executavel()) &&
           QFile::setPermissions(Executavel(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QProcessEnvironment AmbienteDoPrograma() const
  {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    ambiente.insert("XDG_CONFIG_HOME", dir.filePath("config-usuario"));
    ambiente.insert("XDG_DATA_HOME", dir.filePath("dados-usuario"));
    ambiente.remove("EIS_CAPTURA_SQL");
    return ambiente;
  }

  // Workstations on one database: a copy of the demo's, which this process's engine never opened
  // (it opened the demo's own in its own mode), named by conexao.dat and opened in the mode several
  // processes share; the environment of their processes (the program's, AmbienteDoPrograma).
  QProcessEnvironment EstacoesNoMesmoBanco(const QString& sBanco) const
  {
    QProcessEnvironment ambiente = AmbienteDoPrograma();
    const QString sRaiz = dir.filePath("firebird");
    const bool bPronto = QFile::copy(QDir(sPasta).filePath(sArquivoBancoDemo), sBanco) && DefineBanco(sBanco) &&
                         ProgramaNaPasta() && RaizFirebirdSuperClassic(sRaiz);
    EXPECT_TRUE(bPronto) << "the workstations' database was not made";
    ambiente.insert("FIREBIRD", sRaiz);
    return ambiente;
  }

  // The program sent SIGTERM, awaited (within the cap): it must end by itself, with 143 (128 +
  // SIGTERM), its messages telling the signal. Its standard error output.
  static QString EncerradoPorSigterm(QProcess& programa)
  {
    const bool bTerminou = programa.waitForFinished(iEsperaPrograma);
    if (!bTerminou) {
      programa.kill();
      programa.waitForFinished(iEsperaTeste);
    }
    const QString sSaida = QString::fromLocal8Bit(programa.readAllStandardError());
    EXPECT_TRUE(bTerminou) << "the program did not end";
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(programa.exitCode(), 128 + SIGTERM) << sSaida.toStdString();
    EXPECT_TRUE(sSaida.contains("Aviso: Sinal SIGTERM recebido: o programa está sendo encerrado."))
        << sSaida.toStdString();
    return sSaida;
  }

  // The lines of the messages file (logorvane.txt) of the demo folder's sEstacao.
  QStringList Mensagens(const char* sEstacao) const
  {
    QFile arq(QDir(sPasta).filePath(QString::fromLatin1(sEstacao) + "/logorvane.txt"));
    return arq.open(QIODevice::ReadOnly) ? QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                         : QStringList();
  }

  // The program's unattended run of schedule 42900/1, started in the demo folder's sEstacao.
  bool IniciaDesassistido(QProcess& p, const QProcessEnvironment& ambiente, const char* sEstacao) const
  {
    const QString sPastaEstacao = QDir(sPasta).filePath(QString::fromLatin1(sEstacao));
    QDir().mkpath(sPastaEstacao);
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(sPastaEstacao);
    p.start(Executavel(), {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"});
    return p.waitForStarted(iEsperaTeste);
  }

  QTemporaryDir dir;
  QString sPasta;
  QString sAnterior;
  TServicoDialogoDesassistido servico;
  bool bCriada = false;
};
