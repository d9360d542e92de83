// The command-line tools under a stop (SIGTERM, SIGINT) part-way, as their user's Ctrl+C or a
// service's end sends it: atualizabanco, whose commit waits for rows another workstation holds
// (its new index is on their table), and criademo, while it applies the schema to the demo's
// database. Each ends by itself with 128 plus the signal's number, and leaves what the next run
// needs: atualizabanco a database without anything half made, which the next run brings up to date;
// criademo a folder the next run makes the demo in (one killed outright too).

#include "db/demo/BancoDemo.h"
#include "network/EncerramentoPorSinal.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/EstacoesFirebird.h"
#include "tests/support/FimPorSinal.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>

namespace encerramento_ferramentas {

// A bound on the time from the signal to the end: the stop's own limit; a commit that waits for the
// rows does so as long as they are held, here the cap.
constexpr int iMsFimLimite = iMsLimiteDoFim;

// The pause between two looks (a poll, not a wait for the event).
constexpr int iIntervaloMs = 20;

// The size of the demo's database once a part of the schema is in it.
constexpr qint64 iBancoIniciado = 2 * 1024 * 1024;

QString NomeSinal(int iSinal) { return QStringLiteral("SIG") + QLatin1String(sigabbrev_np(iSinal)); }

// The entries of a folder, hidden ones too.
QStringList Entradas(const QString& sPasta)
{
  return QDir(sPasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// atualizabanco on a dealer database that lacks the program's index on FAT_MOVIMENTO_CAPA, while
// another workstation holds one of its rows: its commit waits for them, and a stop sent once it is
// attached ends it with 128 plus the signal's number (the embedded engine cuts neither a commit nor,
// by its connection's close, the commit's wait: the end stands still and the process is ended); the
// index was not made. Once the rows are let go, the next run makes it.
TEST(EncerramentoFerramentas, AtualizaBancoEsperandoTerminaNoSinal)
{
  if (!IsqlPossivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  QTemporaryDir dir;
  const QString sPasta = dir.filePath("demo");
  QString sErro;
  ASSERT_TRUE(CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco)) << sErro.toStdString();
  // A copy this process's engine never opened, shared by the tools' processes (FIREBIRD).
  const QString sBanco = dir.filePath("banco.fdb");
  ASSERT_TRUE(QFile::copy(QDir(sPasta).filePath(sArquivoBancoDemo), sBanco));
  ASSERT_TRUE(RaizFirebirdSuperClassic(dir.filePath("firebird")));
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert("FIREBIRD", dir.filePath("firebird"));
  ambiente.insert("XDG_CONFIG_HOME", dir.filePath("config-usuario"));
  ambiente.remove("EIS_CAPTURA_SQL");
  const QString sIndice = QStringLiteral("select 'N=' || count(*) from RDB$INDICES where RDB$INDEX_NAME = "
                                         "'IX_FAT_MOVIMENTO_CAPA_CHAVE';\n");
  const QString sSemIndice =
      ConsultaIsql(ambiente, sBanco, QStringLiteral("drop index IX_FAT_MOVIMENTO_CAPA_CHAVE;\ncommit;\n") + sIndice);
  ASSERT_TRUE(sSemIndice.contains(QStringLiteral("N=0"))) << sSemIndice.toStdString();

  for (const int iSinal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(NomeSinal(iSinal).toStdString());
    TOutraEstacaoIsql outra(ambiente, sBanco,
                            "update FAT_MOVIMENTO_CAPA set VAL_ICMS_RETIDO = VAL_ICMS_RETIDO where "
                            "NUMERO_NOTA_FISCAL = 5101");
    ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(EIS_ATUALIZABANCO), {sBanco});
    ASSERT_TRUE(p.waitForStarted(iEsperaTeste));
    // Its attachment open beside the other workstation's (the monitoring tables do not show a
    // commit that waits).
    bool bAberto = false;
    for (const QDeadlineTimer prazo(iEsperaTeste); !prazo.hasExpired() && p.state() == QProcess::Running;) {
      bAberto = ConsultaIsql(ambiente, sBanco,
                             "select 'N=' || count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 and "
                             "MON$ATTACHMENT_ID <> CURRENT_CONNECTION;\n")
                    .contains(QStringLiteral("N=2"));
      if (bAberto)
        break;
      QThread::msleep(iIntervaloMs);
    }
    ASSERT_TRUE(bAberto) << p.readAllStandardError().toStdString();
    // Its commit waits once the program stands still (a loaded machine may keep it working well past
    // its attachment).
    ASSERT_TRUE(EsperaProcessoParado(p.processId(), 500, iEsperaTeste))
        << "atualizabanco never came to wait for the rows";
    const TFimPorSinal fim = EncerraPorSinal(p, {iSinal});
    EXPECT_TRUE(outra.Solta());
    RecordProperty("ms_ate_o_fim_atualizabanco_" + NomeSinal(iSinal).toStdString(), int(fim.iMs));
    ConfereFimPorSinal(fim, iSinal, iMsFimLimite);
    // Nothing reaches the commit that waits: the end stood still, and the process was ended so.
    EXPECT_TRUE(fim.sErro.contains(QStringLiteral("Sinal %1 recebido: o encerramento do programa ficou parado e o "
                                                  "programa foi encerrado de imediato.")
                                       .arg(NomeSinal(iSinal))))
        << fim.sErro.toStdString();
    EXPECT_FALSE(fim.sSaida.contains(QStringLiteral("Criado:"))) << fim.sSaida.toStdString();
    const QString sDepois = ConsultaIsql(ambiente, sBanco, sIndice);
    EXPECT_TRUE(sDepois.contains(QStringLiteral("N=0"))) << sDepois.toStdString();
  }

  QProcess p;
  p.setProcessEnvironment(ambiente);
  p.start(QStringLiteral(EIS_ATUALIZABANCO), {sBanco});
  ASSERT_TRUE(p.waitForFinished(iEsperaPrograma));
  const QString sSaida = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(sSaida.contains(QStringLiteral("Criado: índice IX_FAT_MOVIMENTO_CAPA_CHAVE de FAT_MOVIMENTO_CAPA")))
      << sSaida.toStdString();
}

// criademo sent a stop while it applies the schema to the demo's database ends with 128 plus the
// signal's number, the folder without anything of the demo; one killed (SIGKILL) there leaves it
// half-made. Either way the next run into the same folder makes the whole demo.
TEST(EncerramentoFerramentas, CriaDemoInterrompidaSeRefazNaPasta)
{
  QTemporaryDir dir;
  const QStringList lDemo{"atualizacao", "config", sArquivoBancoDemo, "log", "log-veiculos", "orvane.ini", "xml"};
  for (const int iSinal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(NomeSinal(iSinal).toStdString());
    const QString sPasta = dir.filePath(NomeSinal(iSinal));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("EIS_CAPTURA_SQL");
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(EIS_CRIADEMO), {sPasta});
    ASSERT_TRUE(p.waitForStarted(iEsperaTeste));
    // The schema being applied to its database (some 11 MB once whole): its statements run, no
    // attachment opens. (Firebird 3's engine leaves every later attachment of the machine waiting
    // when a process of it is killed while it attaches: its user mapping's shared memory stays
    // locked.)
    for (const QDeadlineTimer prazo(iEsperaTeste);
         QFileInfo(QDir(sPasta).filePath(sArquivoBancoDemo)).size() < iBancoIniciado && !prazo.hasExpired() &&
         p.state() == QProcess::Running;)
      QThread::msleep(iIntervaloMs);
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    const TFimPorSinal fim = EncerraPorSinal(p, {iSinal});
    RecordProperty("ms_ate_o_fim_criademo_" + NomeSinal(iSinal).toStdString(), int(fim.iMs));
    if (iSinal == SIGKILL) {
      EXPECT_FALSE(fim.bNormal);
    } else {
      ConfereFimPorSinal(fim, iSinal, iMsFimLimite);
      // What a stop reached after the whole demo was made keeps it whole.
      if (fim.sErro.contains(QStringLiteral("a demonstração foi criada antes do fim do programa"))) {
        EXPECT_EQ(Entradas(sPasta), lDemo);
        continue;
      }
      EXPECT_TRUE(fim.sErro.contains(
          QStringLiteral("Sinal %1 recebido: a criação da demonstração foi interrompida").arg(NomeSinal(iSinal))))
          << fim.sErro.toStdString();
      EXPECT_EQ(Entradas(sPasta), QStringList());
    }
    QProcess seguinte;
    seguinte.setProcessEnvironment(ambiente);
    seguinte.start(QStringLiteral(EIS_CRIADEMO), {sPasta});
    ASSERT_TRUE(seguinte.waitForFinished(iEsperaPrograma));
    EXPECT_EQ(seguinte.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(seguinte.exitCode(), 0) << seguinte.readAllStandardError().toStdString();
    EXPECT_EQ(Entradas(sPasta), lDemo);
    EXPECT_TRUE(QFileInfo::exists(QDir(sPasta).filePath("config/conexao.dat")));
  }
}

} // namespace encerramento_ferramentas
