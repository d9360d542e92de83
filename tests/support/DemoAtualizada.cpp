/*
 * Makes a database that lacks the program's objects and records what atualizabanco does to it.
 * DemoAtualizada creates the demo, runs the removal statements from ComandosRemoveObjetosPrograma
 * plus the insertion of a period, closes that connection and calls ExecutaAtualizaBanco twice on
 * the same file. The result sits in function statics, so later calls return it without repeating
 * the work.
 */
#include "tests/support/DemoAtualizada.h"

#include "db/CriaBanco.h"
#include "db/ObjetosPrograma.h"
#include "db/demo/BancoDemo.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <mutex>

QStringList ComandosRemoveObjetosPrograma()
{
  QStringList lTabelas, l;
  for (const TObjetoPrograma& o : ObjetosPrograma()) {
    switch (o.Tipo) {
    case TObjetoPrograma::TTipo::Tabela:
      lTabelas << o.sTabela;
      l << u"DROP TABLE "_qs + o.sTabela;
      break;
    case TObjetoPrograma::TTipo::Coluna:
      // Dropping a table takes its columns along, so a column of a table already seen gets no
      // statement: table T followed by column T.C gives only DROP TABLE T. This needs the list to
      // name a table before its columns.
      if (!lTabelas.contains(o.sTabela))
        l << QStringLiteral("ALTER TABLE %1 DROP %2").arg(o.sTabela, o.sNome);
      break;
    case TObjetoPrograma::TTipo::Indice: l << u"DROP INDEX "_qs + o.sNome; break;
    case TObjetoPrograma::TTipo::Sequencia: l << u"DROP SEQUENCE "_qs + o.sNome; break;
    }
  }
  return l;
}

TExecucaoComando ExecutaAtualizaBanco(const QStringList& lArgumentos)
{
  QProcess p;
  p.start(QStringLiteral(EIS_ATUALIZABANCO), lArgumentos);
  TExecucaoComando e;
  // Not started, past the cap or crashed: the result keeps iCodigo -1 and empty texts.
  if (!p.waitForFinished(iEsperaPrograma) || p.exitStatus() != QProcess::NormalExit)
    return e;
  e.iCodigo = p.exitCode();
  e.sSaida = QString::fromUtf8(p.readAllStandardOutput());
  e.sErros = QString::fromUtf8(p.readAllStandardError());
  return e;
}

const TDemoAtualizada& DemoAtualizada()
{
  // Static, so the folder and the database in it last until the process ends.
  static QTemporaryDir dir;
  static TDemoAtualizada demo;
  static std::once_flag flag;
  std::call_once(flag, [] {
    const QString sPasta = dir.filePath(QStringLiteral("demo"));
    QString sErro;
    if (!CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco))
      qFatal("Could not make the demo: %s", qPrintable(sErro));
    demo.sArquivo = QDir(sPasta).filePath(sArquivoBancoDemo);
    const QString sConexao = QStringLiteral("demo-antiga-") + QUuid::createUuid().toString(QUuid::Id128);
    {
      // In a block of its own: removeDatabase needs db, which holds the connection, to be gone by
      // then.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), sConexao);
      db.setDatabaseName(demo.sArquivo);
      db.setUserName(QStringLiteral("SYSDBA"));
      if (!db.open())
        qFatal("Could not open the demo: %s", qPrintable(db.lastError().text()));
      const QString sPeriodo =
          QStringLiteral("INSERT INTO GER_PERIODO (ID, EMPRESA, REVENDA, MENU, DATA_INICIO, "
                         "DATA_FIM, STATUS) VALUES (41, 1, 1, 999, '2023-01-01', '2023-01-31', 'C')");
      if (!AplicaScripts(db, {(ComandosRemoveObjetosPrograma() << sPeriodo).join(u";\n"_qs) + u';'}, &sErro))
        qFatal("Could not take the program's objects out of the demo: %s", qPrintable(sErro));
      db.close();
    }
    QSqlDatabase::removeDatabase(sConexao);
    demo.primeira = ExecutaAtualizaBanco({demo.sArquivo});
    demo.segunda = ExecutaAtualizaBanco({demo.sArquivo});
  });
  return demo;
}
