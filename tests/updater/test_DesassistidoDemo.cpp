// The demo folder of the main command: built fresh, the program starts on it and signs in with
// the demo user, and the update of its documents gives updated invoices and every kind of
// failure line.

#include "db/demo/BancoDemo.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/TempoMedido.h"
#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/test_InicioBase.h"
#include "updater/AtualizaDados.h"
#include "updater/ExecucaoAtualizacao.h"
#include "updater/MenuDesassistido.h"
#include "updater/Sobre.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/MonitorSQL.h"
#include "modules/geral/Geral.h"

#include <gtest/gtest.h>

#include <firebird/Interface.h>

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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The run log of the demo's parts schedule (42900/1), as its documents and invoices make it
// (Windows-1252, CR LF): one line per document, in the order of their file names.
const QByteArray
    baLogPecas("           - 3526110003905334470555001000000088181200417 NOK. Chave de acesso inv\xE1lida.\r\n"
               "5101/E01 - 35261145731089000102550010000051011417305180 OK.\r\n"
               "5102/E01 - 35261145731089000102550010000051021529044173 Item n\xE3o Encontrado na Nota (9912).\r\n"
               "           - 35261145731089000102550010000051031603188428 NOK. Nota Fiscal n\xE3o encontrada.\r\n"
               "5104/E01 - 35261145731089000102550010000051041711552906 OK.\r\n");

bool RaizFirebirdCompartilhada(const QString& sPasta);

// Another workstation (Firebird's isql) holding invoice iNota's header in a transaction of its own
// on sBanco, until Solta.
class TEstacaoQuePrende
{
public:
  // Whether isql-fb (firebird3.0-utils) and stdbuf (coreutils) are here.
  static bool Possivel()
  {
    return !QStandardPaths::findExecutable("isql-fb").isEmpty() && !QStandardPaths::findExecutable("stdbuf").isEmpty();
  }

  TEstacaoQuePrende(const QProcessEnvironment& ambiente, const QString& sBanco, int iNota)
  {
    prcPv.setProcessEnvironment(ambiente);
    prcPv.setProcessChannelMode(QProcess::MergedChannels);
    prcPv.start(QStandardPaths::findExecutable("stdbuf"),
                {"-oL", QStandardPaths::findExecutable("isql-fb"), "-user", "SYSDBA", "-q", sBanco});
    if (!prcPv.waitForStarted(iEsperaTeste))
      return;
    prcPv.write(QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_ICMS_RETIDO = VAL_ICMS_RETIDO where "
                               "NUMERO_NOTA_FISCAL = %1;\nselect 'PRESA' from RDB$DATABASE;\n")
                    .arg(iNota)
                    .toLatin1());
    while (!baPvSaida.contains("PRESA") && prcPv.waitForReadyRead(iEsperaTeste))
      baPvSaida += prcPv.readAll();
  }
  ~TEstacaoQuePrende() { Solta(); }

  // Holds it now; what it said so far.
  bool Presa() const { return baPvSaida.contains("PRESA"); }
  const QByteArray& Saida() const { return baPvSaida; }
  // Lets it go, and ends.
  bool Solta()
  {
    if (prcPv.state() == QProcess::NotRunning)
      return true;
    prcPv.write("rollback;\nquit;\n");
    return prcPv.waitForFinished(iEsperaTeste);
  }

private:
  QProcess prcPv;
  QByteArray baPvSaida;
};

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
                         ProgramaNaPasta() && RaizFirebirdCompartilhada(sRaiz);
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

TEST_F(Demonstracao, PastaNaoVaziaERecusada)
{
  QString sErro;
  EXPECT_FALSE(CriaPastaDemo(sPasta, &sErro));
  EXPECT_TRUE(sErro.contains("não está vazia")) << sErro.toStdString();
}

TEST_F(Demonstracao, AtualizaNotasComCadaTipoDeFalha)
{
  ASSERT_TRUE(bCriada);
  TfrmMenu janela(Inicio({"/USU=demo", "/SEN=demo"}));
  ASSERT_TRUE(janela.FormCreate());
  ASSERT_TRUE(janela.EfetuaLogin("DEMO", "DEMO", QString(), QString()));
  EXPECT_EQ(janela.AplicacaoPrograma()->RevendaRodape(), "AUTO CENTER DEMO");
  EXPECT_EQ(servico.Erros(), 0);

  TdmConexao& con = *janela.ConexaoPrograma();
  TLogExecucao log;
  TExecucaoAtualizacao execucao(con, *janela.GeralPrograma(), *janela.FuncoesGeraisPrograma(), log);
  TOpcoesAtualizacao opcoes;
  opcoes.Empresa = 1;
  opcoes.Revenda = 1;
  opcoes.Limpeza.bRemoverZeros = opcoes.Limpeza.bRemoverBarras = opcoes.Limpeza.bRemoverTraco = true;
  execucao.Atualizacao().DefineOpcoes(opcoes);
  ASSERT_TRUE(execucao.ExecutaDiretorio(QDir(sPasta).filePath("xml/pecas")));
  EXPECT_FALSE(execucao.Sucesso());
  EXPECT_EQ(LinhasDoLog(log),
            QStringList({"           - 3526110003905334470555001000000088181200417 NOK. Chave de acesso inválida.",
                         "5101/E01 - 35261145731089000102550010000051011417305180 OK.",
                         "5102/E01 - 35261145731089000102550010000051021529044173 Item não Encontrado na Nota (9912).",
                         "           - 35261145731089000102550010000051031603188428 NOK. Nota Fiscal não encontrada.",
                         "5104/E01 - 35261145731089000102550010000051041711552906 OK."}));

  // 5101: the header and its three parts (the spark plugs through their replacement, entered in boxes).
  EXPECT_EQ(Linha(con, "select VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO, BASE_ICMS_AUX_OUTROS, VALOR_ICMS_AUX_OUTROS"
                       " from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101"),
            QStringList({"721.84", "37.12", "564.6", "98.69"}));
  EXPECT_EQ(
      Linha(
          con,
          "select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 5101 and N_ITEM_NF_ENTRADA is not null"),
      QStringList({"3"}));
  EXPECT_EQ(Linha(con, "select VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO, N_ITEM_NF_ENTRADA, CST_NF_ENTRADA"
                       " from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 5101 and ORDEM = 3"),
            QStringList({"218.4", "11.23", "3", "10"}));
  // 5102 rolled back whole.
  EXPECT_EQ(Linha(con, "select VAL_ICMS_RETIDO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5102"),
            QStringList({""}));
  EXPECT_EQ(
      Linha(
          con,
          "select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 5102 and N_ITEM_NF_ENTRADA is not null"),
      QStringList({"0"}));

  opcoes.Tipo = tiVeiculos;
  execucao.Atualizacao().DefineOpcoes(opcoes);
  log.Limpa();
  ASSERT_TRUE(execucao.ExecutaDiretorio(QDir(sPasta).filePath("xml/veiculos")));
  EXPECT_EQ(
      LinhasDoLog(log),
      QStringList(
          {"7701/E02 - 35261161820437000166550010000077011904177253 OK.",
           "7702/E02 - 35261161820437000166550010000077021915200364 Item não Encontrado na nota (MDV2.0TURBO)."}));
  EXPECT_EQ(Linha(con,
                  "select BASE_ICMS_AUX_OUTROS, ALIQ_ICMS_AUX_OUTROS, VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_VEICULO"
                  " where NUMERO_NOTA_FISCAL = 7701"),
            QStringList({"78500", "12", "9420"}));
}

// Opened in the window, the demo's stored documents are found by the search and updated.
TEST_F(Demonstracao, JanelaBuscaEAtualizaAsNotasArmazenadas)
{
  ASSERT_TRUE(bCriada);
  TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO"}));
  ASSERT_TRUE(janela.FormCreate());
  ASSERT_TRUE(janela.FormShow());
  TfrmAtualizaDados* form = janela.frmAtualizaDados;
  ASSERT_TRUE(form);
  form->edtTransacoes->setText("'E01'");
  form->btnBuscarClick();
  ASSERT_TRUE(form->NotasEncontradas());
  EXPECT_EQ(form->NotasEncontradas()->RecordCount(), 3);
  form->ckbRemoverZeros->setChecked(true);
  form->ckbRemoverBarras->setChecked(true);
  form->ckbRemovertraco->setChecked(true);
  form->btnExecutarClick();
  EXPECT_EQ(LinhasDoLog(form->Log()).size(), 3);
  EXPECT_EQ(LinhasDoLog(form->Log()).filter(" OK.").size(), 2);
  EXPECT_EQ(LinhasDoLog(form->Log()).filter("Item não Encontrado na Nota (9912).").size(), 1);
}

// The demo's menu bar holds the program's commands, and the user reaches them from the keyboard:
// the working window opens with the keyboard on its first field, the environment dialog, the
// inner windows and the about box (closed by Esc) come from the menus by their mnemonics.
TEST_F(Demonstracao, MenuDosComandosPeloTeclado)
{
  ASSERT_TRUE(bCriada);
  TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO"}));
  ASSERT_TRUE(janela.FormCreate());
  ASSERT_TRUE(janela.FormShow());
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, iEsperaTeste));
  ASSERT_TRUE(janela.frmAtualizaDados);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == janela.frmAtualizaDados->rbtTipoItensPecas; },
                              iEsperaTeste));

  const auto textos = [](const QList<QAction*>& lAcoes) {
    QStringList l;
    for (const QAction* a : lAcoes)
      l.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return l;
  };
  const auto abre = [&](Qt::Key Tecla) {
    // A dialog that closed leaves the offscreen platform without an active window.
    janela.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&janela, iEsperaTeste));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &janela, Tecla, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, iEsperaTeste));
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  ASSERT_TRUE(janela.menuBar()->isVisible());
  EXPECT_EQ(textos(janela.menuBar()->actions()), (QStringList{"&Arquivo", "&Janelas", "Aj&uda"}));
  QMenu* menu = abre(Qt::Key_A);
  ASSERT_TRUE(menu);
  EXPECT_EQ(textos(menu->actions()),
            (QStringList{"A&mbiente", "Trocar &Usuário", "Alterar &Senha", "&Correio Eletrônico", "-", "Sai&r"}));
  // The separator is a plain line: no text drawn beside it.
  EXPECT_EQ(menu->actions().at(4)->text(), QString());

  // The environment dialog from the menu, cancelled with Esc.
  QString sModal;
  const auto cancela = [&](QWidget* w) {
    sModal = w->windowTitle();
    QTest::keyClick(w, Qt::Key_Escape);
  };
  RespondeModal(cancela);
  QTest::keyClick(menu, Qt::Key_M);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sModal.isEmpty(); }, iEsperaTeste));
  EXPECT_EQ(sModal, "Ambiente");
  ASSERT_TRUE(janela.frmAtualizaDados);

  // The about box, closed by Esc.
  menu = abre(Qt::Key_U);
  ASSERT_TRUE(menu);
  EXPECT_EQ(textos(menu->actions()), QStringList{"&Sobre"});
  QTest::keyClick(menu, Qt::Key_S);
  ASSERT_TRUE(QTest::qWaitFor([] { return FrmSobre && FrmSobre->isVisible(); }, iEsperaTeste));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FrmSobre, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([] { return FrmSobre == nullptr; }, iEsperaTeste));

  // The inner windows closed, and the working window again, from the same menu.
  menu = abre(Qt::Key_J);
  ASSERT_TRUE(menu);
  EXPECT_EQ(textos(menu->actions()),
            (QStringList{"&Atualiza Dados do XML", "&Cascata", "&Lado a Lado", "&Fechar Todas"}));
  QTest::keyClick(menu, Qt::Key_F);
  EXPECT_TRUE(QTest::qWaitFor([&] { return janela.mdiArea->subWindowList().isEmpty(); }, iEsperaTeste));
  menu = abre(Qt::Key_J);
  ASSERT_TRUE(menu);
  QTest::keyClick(menu, Qt::Key_A);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return janela.frmAtualizaDados && janela.frmAtualizaDados->isVisible(); }, iEsperaTeste));

  // Trocar Usuário from the menu, cancelled with Esc: the session goes on, its window and all.
  const QPointer<TfrmAtualizaDados> form = janela.frmAtualizaDados.data();
  sModal.clear();
  RespondeModal(cancela);
  menu = abre(Qt::Key_A);
  ASSERT_TRUE(menu);
  QTest::keyClick(menu, Qt::Key_U);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sModal.isEmpty(); }, iEsperaTeste));
  EXPECT_EQ(sModal, "Identificação ");
  EXPECT_TRUE(janela.isVisible());
  EXPECT_EQ(janela.CodigoSaida(), csSucesso);
  EXPECT_EQ(janela.TextoPainel(1), "Usuário: DEMO");
  EXPECT_EQ(janela.frmAtualizaDados, form);
}

// The main command's road: the stored schedule restored into the working form, run by its
// button, the run log written into the schedule's folder, the exit code of the run.
TEST_F(Demonstracao, ExecucaoDesassistidaDoAgendamento)
{
  ASSERT_TRUE(bCriada);
  // Nobody sits at the screen: no window is shown, and Qt has nothing to say about one on the
  // terminal (the offscreen platform warns when a shown window's size hints change).
  static QStringList lAvisosQt;
  const auto executa = [this](const QString& sProcesso) {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=" + sProcesso}));
    lAvisosQt.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType Tipo, const QMessageLogContext&, const QString& s) {
          if (Tipo == QtWarningMsg)
            lAvisosQt << s;
        });
    EXPECT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    qInstallMessageHandler(anterior);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.windowHandle(), nullptr); // never on screen
    EXPECT_TRUE(lAvisosQt.filter("propagateSizeHints").isEmpty()) << lAvisosQt.join('\n').toStdString();
    return janela.CodigoSaida();
  };
  const auto log = [this](const char* sPasta) {
    QFile arq(QDir(sPasta).isAbsolute() ? QString::fromLatin1(sPasta) : QDir(this->sPasta).filePath(sPasta));
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray("(sem log)");
  };

  // Parts: failed invoices give the failure exit code; the log holds every line.
  EXPECT_EQ(executa("1"), csAgendamento);
  EXPECT_EQ(log("log/AtualizaDadosXMLEntradaNota.log"), baLogPecas);
  EXPECT_TRUE(servico.Erros() > 0);

  // The schedule was stored again from the form and its run recorded.
  const QString sBanco = QDir(sPasta).filePath(sArquivoBancoDemo);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "demo-verifica");
    db.setDatabaseName(sBanco);
    db.setUserName("SYSDBA");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select CONFIGURACAO, ULTIMA_GERACAO, FREQUENCIA from GER_AGENDAMENTO where MENU = 42900 and "
                       "CONTADOR = 1") &&
                q.next());
    const QString sConfig = q.value(0).toString();
    EXPECT_TRUE(sConfig.startsWith("rbtTipoItens||0;;")) << sConfig.toStdString();
    EXPECT_TRUE(sConfig.contains("edtDirEntradaXML||" + QDir(sPasta).filePath("xml/pecas") + ";;"))
        << sConfig.toStdString();
    EXPECT_TRUE(sConfig.contains("rgpRetirar||2;;")) << sConfig.toStdString();
    EXPECT_FALSE(sConfig.contains("rgpRetirarNenhum")) << sConfig.toStdString();
    EXPECT_LE(std::abs(q.value(1).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(q.value(2).toString(), "D");
    ASSERT_TRUE(q.exec("select VAL_ICMS_RETIDO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 5101") && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 37.12);
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-verifica");

  // Vehicles, without the document whose invoice lacks its vehicle: every invoice updated, exit 0.
  ASSERT_TRUE(QFile::remove(QDir(sPasta).filePath("xml/veiculos/7702-nfe.xml")));
  servico.ZeraErros();
  EXPECT_EQ(executa("2"), csSucesso);
  EXPECT_EQ(log("log-veiculos/AtualizaDadosXMLEntradaNota.log"),
            QByteArray("7701/E02 - 35261161820437000166550010000077011904177253 OK.\r\n"));
}

// Another workstation's run holds the schedule (its open transaction holds the schedule's row):
// this run of the same schedule stops at once, before the working form opens or any invoice is
// touched, with the failure exit code, and its messages (standard error output and
// logorvane.txt) say that another workstation is updating the same invoices and to run again
// when it ends; the other run's log file stays as it is, and nothing is left to ask on closing.
TEST_F(Demonstracao, OutraEstacaoComOMesmoAgendamentoParaAntesDeTudo)
{
  ASSERT_TRUE(bCriada);
  const QString sBanco = QDir(sPasta).filePath(sArquivoBancoDemo);
  // The log the other workstation's run is writing.
  const QString sLogOutra = QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log");
  const QByteArray baLogOutra("5101/E01 - 35261145731089000102550010000051011417305180 OK.\r\n");
  {
    QFile arq(sLogOutra);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write(baLogOutra);
  }
  TLinhaPresa outraEstacao(sBanco, "update GER_AGENDAMENTO set SITUACAO = SITUACAO where MENU = 42900 and CONTADOR = 1",
                           "UPDATE GER_AGENDAMENTO");
  ASSERT_TRUE(outraEstacao.Presa());
  int iCodigo = -1;
  bool bFormAberto = true;
  {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"}));
    ASSERT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    EXPECT_FALSE(janela.isVisible());
    iCodigo = janela.CodigoSaida();
    bFormAberto = janela.frmAtualizaDados && janela.frmAtualizaDados->isVisible();
  }
  EXPECT_FALSE(outraEstacao.Esperada()) << "the run waited for the other workstation";
  outraEstacao.Libera();

  EXPECT_EQ(iCodigo, csAgendamento);
  EXPECT_FALSE(bFormAberto);
  QFile mensagens(dir.filePath("logorvane.txt"));
  ASSERT_TRUE(mensagens.open(QIODevice::ReadOnly));
  const QString sMensagens = QString::fromUtf8(mensagens.readAll());
  const qsizetype iAviso = sMensagens.indexOf(
      "Erro: Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. Detalhe: ");
  ASSERT_GE(iAviso, 0) << sMensagens.toStdString();
  // The engine's own words follow.
  EXPECT_TRUE(sMensagens.mid(iAviso).section(u'\n', 0, 0).contains("update conflicts with concurrent update"))
      << sMensagens.toStdString();
  EXPECT_FALSE(sMensagens.contains("Confirmação")) << sMensagens.toStdString();
  QFile logOutra(sLogOutra);
  ASSERT_TRUE(logOutra.open(QIODevice::ReadOnly));
  EXPECT_EQ(logOutra.readAll(), baLogOutra);

  // Nothing of the schedule and no invoice was written: the demo's values stand.
  const TGravado gravado = Gravado(sBanco);
  EXPECT_GT(gravado.dUltimaGeracao.secsTo(QDateTime::currentDateTime()), 12 * 3600);
  EXPECT_TRUE(gravado.vIcmsRetido5101.isNull());
}

// Another workstation's run of the same schedule ends (commits the date of its run) just after
// this run first reads the schedule: this run never works from the row as it was before that
// run ended. Its hold is taken when it first reads the row, so it meets the other run there and
// stops at once; the date the other run stored stays.
TEST_F(Demonstracao, AgendamentoLidoSoPelaReservaNaoUsaDataVelha)
{
  ASSERT_TRUE(bCriada);
  const QString sBanco = QDir(sPasta).filePath(sArquivoBancoDemo);
  TLinhaPresa outraEstacao(sBanco,
                           "update GER_AGENDAMENTO set ULTIMA_GERACAO = '2026-03-04 05:06:07' where MENU = 42900 and "
                           "CONTADOR = 1",
                           "GER_AGENDAMENTO WITH LOCK NUNCA ESPERADO");
  ASSERT_TRUE(outraEstacao.Presa());
  // The other run commits as soon as this one sends its second statement on the schedule.
  int iComandosAgenda = 0;
  std::function<void(const QString&, const QString&)> fAnterior;
  fAnterior = TMonitorSQL::DefineObservador([&](const QString& sTipo, const QString& sComando) {
    if (fAnterior)
      fAnterior(sTipo, sComando);
    if (sComando.contains("GER_AGENDAMENTO", Qt::CaseInsensitive) && ++iComandosAgenda == 2)
      outraEstacao.Libera();
  });
  int iCodigo = -1;
  {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=1"}));
    if (janela.FormCreate())
      janela.FormShow();
    iCodigo = janela.CodigoSaida();
  }
  TMonitorSQL::DefineObservador(fAnterior);
  outraEstacao.Libera();

  EXPECT_EQ(iCodigo, csAgendamento);
  QFile mensagens(dir.filePath("logorvane.txt"));
  ASSERT_TRUE(mensagens.open(QIODevice::ReadOnly));
  const QString sMensagens = QString::fromUtf8(mensagens.readAll());
  EXPECT_TRUE(sMensagens.contains("Erro: Outra estação está atualizando as mesmas notas; execute novamente quando ela "
                                  "terminar. Detalhe: "))
      << sMensagens.toStdString();
  const TGravado gravado = Gravado(sBanco);
  EXPECT_EQ(gravado.dUltimaGeracao, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
  EXPECT_TRUE(gravado.vIcmsRetido5101.isNull());
}

// The Firebird root of the engine this process loaded, in a folder of links to its files with a
// configuration of its own: the mode in which several processes share one embedded database
// (SuperClassic), as several workstations share a dealership's server.
bool RaizFirebirdCompartilhada(const QString& sPasta)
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
  for (const QFileInfo& fi : raiz.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (fi.fileName() != u"firebird.conf" && !QFile::link(fi.absoluteFilePath(), QDir(sPasta).filePath(fi.fileName())))
      return false;
  return true;
}

// Two workstations start the same schedule at once on one database: the program itself, run
// twice as processes of their own. While the first run holds the schedule (an open transaction of
// a third workstation keeps it at its last invoice), the second stops at once, before any
// invoice, with the exit code of a failed run and the message that another workstation is
// updating the same invoices, in its standard error output and its logorvane.txt, and without
// touching the first run's log; the first run then ends with its whole log, every invoice
// updated once.
TEST_F(Demonstracao, DuasEstacoesNoMesmoAgendamento)
{
  ASSERT_TRUE(bCriada);
  if (!TEstacaoQuePrende::Possivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  const QString sBanco = QDir(sPasta).filePath("estacoes.fdb");
  const QProcessEnvironment ambiente = EstacoesNoMesmoBanco(sBanco);

  // The third workstation holds the last invoice of the schedule's documents.
  TEstacaoQuePrende terceira(ambiente, sBanco, 5104);
  ASSERT_TRUE(terceira.Presa()) << terceira.Saida().toStdString();

  const QString sLog = QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log");
  const auto log = [&sLog] {
    QFile arq(sLog);
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
  };
  QProcess primeira, segunda;
  ASSERT_TRUE(IniciaDesassistido(primeira, ambiente, "estacao1"));
  // The first run at its last invoice: its log holds the four before it.
  const QByteArray baAntes = baLogPecas.left(baLogPecas.indexOf("5104/E01"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return log() == baAntes || primeira.state() == QProcess::NotRunning; }, iEsperaPrograma));
  ASSERT_EQ(log(), baAntes) << primeira.readAllStandardError().toStdString();

  ASSERT_TRUE(IniciaDesassistido(segunda, ambiente, "estacao2"));
  const bool bSegundaTerminou = segunda.waitForFinished(iEsperaPrograma);
  const QByteArray baLogNaSegunda = log();
  EXPECT_TRUE(terceira.Solta());
  EXPECT_TRUE(primeira.waitForFinished(iEsperaPrograma));
  if (!bSegundaTerminou) {
    segunda.kill();
    segunda.waitForFinished(iEsperaTeste);
  }
  ASSERT_TRUE(bSegundaTerminou) << "the second run did not stop while the first held the schedule";

  // The second: stopped at once, told why, wrote no log line and touched no log file.
  const QString sAviso =
      QString::fromUtf8("Erro: Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. "
                        "Detalhe: ");
  const QString sSaidaSegunda = QString::fromLocal8Bit(segunda.readAllStandardError());
  EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(segunda.exitCode(), csAgendamento) << sSaidaSegunda.toStdString();
  EXPECT_TRUE(sSaidaSegunda.contains(sAviso)) << sSaidaSegunda.toStdString();
  EXPECT_FALSE(sSaidaSegunda.contains("Log de execução")) << sSaidaSegunda.toStdString();
  QFile mensagens(QDir(sPasta).filePath("estacao2/logorvane.txt"));
  ASSERT_TRUE(mensagens.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(mensagens.readAll()).contains(sAviso));
  EXPECT_EQ(baLogNaSegunda, baAntes);

  // The first: its whole log, its failures the demo's own.
  const QString sSaidaPrimeira = QString::fromLocal8Bit(primeira.readAllStandardError());
  EXPECT_EQ(primeira.exitCode(), csAgendamento) << sSaidaPrimeira.toStdString();
  EXPECT_FALSE(sSaidaPrimeira.contains("Outra estação")) << sSaidaPrimeira.toStdString();
  EXPECT_EQ(log(), baLogPecas);
  const TGravado gravado = Gravado(sBanco);
  EXPECT_DOUBLE_EQ(gravado.vIcmsRetido5101.toDouble(), 37.12);
  EXPECT_LE(std::abs(gravado.dUltimaGeracao.secsTo(QDateTime::currentDateTime())), 600);
}

// The unattended run, its program's window thread waiting for its database's server, which takes
// the connection and never completes it (within the connection's limit of 10 s, twice: the
// connection check tries twice), is sent SIGTERM: it ends well before that limit, with 143 (128 +
// SIGTERM), telling in its messages that the program is being ended and why its connection did
// not open.
TEST_F(Demonstracao, SigtermNaEsperaPeloBancoEncerraOPrograma)
{
  ASSERT_TRUE(bCriada);
  TOuvinteCalado Calado;
  ASSERT_TRUE(DefineBanco(QStringLiteral("127.0.0.1/%1:/dados/banco.fdb").arg(Calado.Porta())));
  ASSERT_TRUE(ProgramaNaPasta());
  QProcess programa;
  programa.setProcessChannelMode(QProcess::SeparateChannels);
  ASSERT_TRUE(IniciaDesassistido(programa, AmbienteDoPrograma(), "estacao"));
  // Its connection check reached the server, and Firebird's client connected to it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Calado.Conexoes() >= 2 || programa.state() == QProcess::NotRunning; },
                              iEsperaPrograma));
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  TTempoMedido relogio;
  programa.terminate();
  const QString sSaida = EncerradoPorSigterm(programa);
  const qint64 iMs = relogio.Ms();
  const qint64 iMsSemFila = relogio.SemFila();
  RecordProperty("ms_ate_o_fim", int(iMs));
  EXPECT_TRUE(sSaida.contains("a espera pela resposta foi interrompida: o programa está sendo encerrado."))
      << sSaida.toStdString();
  EXPECT_LT(iMsSemFila, 10000) << "the program waited on to its connection's limit";
}

// The program with its window, its user signed in (the user's row names the workstation), is sent
// SIGTERM: it ends with 143, asking nothing, and the user's row no longer names the workstation, as
// when the window is closed.
TEST_F(Demonstracao, SigtermComAJanelaDeixaAEstacao)
{
  ASSERT_TRUE(bCriada);
  if (!TEstacaoQuePrende::Possivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  const QString sBanco = QDir(sPasta).filePath("estacoes.fdb");
  const QProcessEnvironment ambiente = EstacoesNoMesmoBanco(sBanco);
  // The workstation DEMO's row names, read by another workstation's isql.
  const auto EstacaoDoUsuario = [&] {
    QProcess isql;
    isql.setProcessEnvironment(ambiente);
    isql.start(QStandardPaths::findExecutable("isql-fb"), {"-user", "SYSDBA", "-q", sBanco});
    isql.write("select '[' || coalesce(IP, '') || ']' from GER_USUARIO where LOGIN = 'DEMO';\n");
    isql.closeWriteChannel();
    isql.waitForFinished(iEsperaTeste);
    const QString sSaida = QString::fromLocal8Bit(isql.readAll());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(sSaida);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?") + sSaida;
  };
  ASSERT_EQ(EstacaoDoUsuario(), QString());
  QProcess programa;
  programa.setProcessEnvironment(ambiente);
  programa.setWorkingDirectory(sPasta);
  programa.start(Executavel(), {"/USU=DEMO", "/SEN=DEMO", "/MEN=42900"});
  ASSERT_TRUE(programa.waitForStarted(iEsperaTeste));
  QString sEstacao;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        sEstacao = EstacaoDoUsuario();
        return (!sEstacao.isEmpty() && !sEstacao.startsWith(u'?')) || programa.state() == QProcess::NotRunning;
      },
      iEsperaPrograma))
      << sEstacao.toStdString();
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  programa.terminate();
  ASSERT_TRUE(programa.waitForFinished(iEsperaPrograma)) << "the program did not end";
  EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(programa.exitCode(), 128 + SIGTERM);
  EXPECT_TRUE(QString::fromLocal8Bit(programa.readAllStandardError())
                  .contains("Sinal SIGTERM recebido: o programa está sendo encerrado."));
  EXPECT_EQ(EstacaoDoUsuario(), QString());
}

// Another program keeps the unattended run's logorvane.txt locked (any program that may read it
// can take the lock): the run waits for it once, as long as the write routine waits, says where its
// messages are read that they are not written there, and ends as it would. Sent SIGTERM once its
// first message is told (the demo's run tells its invoices not updated; the lock's wait begins
// then), it ends with 143, that wait cut by the signal, not at its limit.
TEST_F(Demonstracao, LogDeMensagensTravadoPorOutroPrograma)
{
  ASSERT_TRUE(bCriada);
  ASSERT_TRUE(ProgramaNaPasta());
  const QString sMensagens = QDir(sPasta).filePath("estacao/logorvane.txt");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(sMensagens).path()));
  ASSERT_TRUE(SubstituiArquivo(sMensagens, QByteArray()));
  const int iOutro = open(QFile::encodeName(sMensagens).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(iOutro, 0);
  ASSERT_EQ(flock(iOutro, LOCK_SH), 0);
  for (const bool bSigterm : {false, true}) {
    SCOPED_TRACE(bSigterm ? "SIGTERM" : "até o fim");
    QProcess programa;
    programa.setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(IniciaDesassistido(programa, AmbienteDoPrograma(), "estacao"));
    QString sSaida;
    if (!bSigterm) {
      EXPECT_TRUE(programa.waitForFinished(iEsperaPrograma));
      sSaida = QString::fromLocal8Bit(programa.readAllStandardError());
      EXPECT_EQ(programa.exitCode(), 6) << sSaida.toStdString();
      EXPECT_TRUE(sSaida.contains("Aviso: Não foi possível gravar o arquivo [logorvane.txt]: o arquivo está em uso por "
                                  "outro programa, que o manteve travado por mais de 5 s. As próximas mensagens não "
                                  "serão gravadas nele."))
          << sSaida.toStdString();
      continue;
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          sSaida += QString::fromLocal8Bit(programa.readAllStandardError());
          return sSaida.contains("Erro: ") || programa.state() == QProcess::NotRunning;
        },
        iEsperaPrograma));
    ASSERT_EQ(programa.state(), QProcess::Running) << sSaida.toStdString();
    programa.terminate();
    sSaida += EncerradoPorSigterm(programa);
    EXPECT_TRUE(sSaida.contains("Não foi possível gravar o arquivo [logorvane.txt]: a espera pela liberação do arquivo "
                                "[logorvane.txt] foi interrompida: o programa está sendo encerrado."))
        << sSaida.toStdString();
  }
  close(iOutro);
  QFile Mensagens(sMensagens);
  ASSERT_TRUE(Mensagens.open(QIODevice::ReadOnly));
  EXPECT_EQ(Mensagens.readAll(), QByteArray());
}

// The unattended run is sent SIGTERM once its first document is done and before it is past its
// second (another workstation holds that document's invoice, 5101, until the signal was sent): it
// stops before its next document, its log holding the lines of the documents it did and the stop,
// its messages telling the signal and the stop, and ends with 143.
TEST_F(Demonstracao, SigtermParaAAtualizacaoAntesDaProximaNota)
{
  ASSERT_TRUE(bCriada);
  if (!TEstacaoQuePrende::Possivel())
    GTEST_SKIP() << "isql-fb (firebird3.0-utils) and stdbuf (coreutils) are needed";
  const QString sBanco = QDir(sPasta).filePath("estacoes.fdb");
  const QProcessEnvironment ambiente = EstacoesNoMesmoBanco(sBanco);
  TEstacaoQuePrende outra(ambiente, sBanco, 5101);
  ASSERT_TRUE(outra.Presa()) << outra.Saida().toStdString();

  QProcess programa;
  ASSERT_TRUE(IniciaDesassistido(programa, ambiente, "estacao"));
  // Sent once the run did its first document (and so, long before, took the signal).
  QFile arqLog(QDir(sPasta).filePath("log/AtualizaDadosXMLEntradaNota.log"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return arqLog.size() > 0 || programa.state() == QProcess::NotRunning; }, iEsperaPrograma));
  ASSERT_EQ(programa.state(), QProcess::Running) << programa.readAllStandardError().toStdString();
  programa.terminate();
  EXPECT_TRUE(outra.Solta());
  const QString sSaida = EncerradoPorSigterm(programa);

  // The documents done (the first, and the second, which waited for its invoice, at the most),
  // then the stop.
  ASSERT_TRUE(arqLog.open(QIODevice::ReadOnly));
  QList<QByteArray> lLinhas = arqLog.readAll().split('\n');
  ASSERT_FALSE(lLinhas.isEmpty());
  EXPECT_EQ(lLinhas.takeLast(), QByteArray());
  ASSERT_FALSE(lLinhas.isEmpty());
  const QByteArray baParada = lLinhas.takeLast();
  const qsizetype iFeitas = lLinhas.size();
  RecordProperty("documentos_feitos", int(iFeitas));
  EXPECT_GE(iFeitas, 1);
  EXPECT_LE(iFeitas, 2);
  EXPECT_EQ(baParada, QStringLiteral("Atualização interrompida pelo encerramento do programa: %1 de 5 notas "
                                     "processadas.\r")
                          .arg(iFeitas)
                          .toLatin1());
  const QList<QByteArray> lTodas = baLogPecas.split('\n');
  EXPECT_EQ(lLinhas, lTodas.mid(0, iFeitas));
  // Told as an error: the first document failed (its access key is damaged).
  EXPECT_TRUE(sSaida.contains(QStringLiteral("Erro: Atualização interrompida pelo encerramento do programa: %1 de 5 "
                                             "notas processadas.")
                                  .arg(iFeitas)))
      << sSaida.toStdString();
}

// Tells the test of each message of the unattended run before logging it.
class TServicoEspiao : public TServicoDialogoDesassistido
{
public:
  using TServicoDialogoDesassistido::TServicoDialogoDesassistido;
  std::function<void(const TPedidoDialogo&)> AoMostrar;
  int Mensagem(const TPedidoDialogo& Pedido) override
  {
    if (AoMostrar)
      AoMostrar(Pedido);
    return TServicoDialogoDesassistido::Mensagem(Pedido);
  }
};

// A schedule over the stored documents searches with its stored filters, as the user would;
// one whose filters find nothing says so and fails, and so does one whose period has its start
// date alone (it is not dropped: nothing is searched or updated). The log file holds each line
// before the run ends.
TEST_F(Demonstracao, AgendamentoDasNotasArmazenadasBuscaAntes)
{
  ASSERT_TRUE(bCriada);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "demo-agenda");
    db.setDatabaseName(QDir(sPasta).filePath(sArquivoBancoDemo));
    db.setUserName("SYSDBA");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    for (const auto& [iContador, sFiltro] :
         {std::pair{3, QString("edtTransacoes||'E01';;")}, std::pair{4, QString("edtNumeroNota||999;;")},
          std::pair{5, QString("edtDataIni||05/11/2026;;")}})
      ASSERT_TRUE(q.exec(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, "
                                        "CONFIGURACAO, FREQUENCIA, DIRETORIO, PERIODO) values (42900, %1, "
                                        "'frmAtualizaDados', 'pnlGeral', 'btnExecutar', '%2', 'D', '%3', 'AU')")
                             .arg(iContador)
                             .arg(QString("rbtTipoItens||0;;chkLerDiretorio||False;;" + sFiltro +
                                          "ckbRemoverZeros||True;;ckbRemoverBarras||True;;ckbRemovertraco||True;;")
                                      .replace(u'\'', QLatin1String("''")),
                                  sPasta)))
          << q.lastError().text().toStdString();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-agenda");

  const QString sLog = QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota.log");
  const auto log = [&sLog] {
    QFile arq(sLog);
    return arq.open(QIODevice::ReadOnly) ? QString::fromLatin1(arq.readAll()) : QString("(sem log)");
  };
  TServicoEspiao espiao(dir.filePath("logorvane.txt"));
  QString sLogNoAviso;
  espiao.AoMostrar = [&](const TPedidoDialogo& p) {
    if (p.sMensagem.startsWith("Problemas na atualização"))
      sLogNoAviso = log();
  };
  const auto executa = [this](const QString& sProcesso) {
    TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=" + sProcesso}));
    EXPECT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    return janela.CodigoSaida();
  };

  EXPECT_EQ(executa("3"), csAgendamento); // 5102 lacks a part
  const QStringList lLinhas = log().split("\r\n", Qt::SkipEmptyParts);
  EXPECT_EQ(lLinhas.size(), 3) << log().toStdString();
  EXPECT_EQ(lLinhas.filter(" OK.").size(), 2) << log().toStdString();
  // The lines were in the file already when the run reported its failure.
  EXPECT_EQ(sLogNoAviso, log());

  espiao.ZeraErros();
  EXPECT_EQ(executa("4"), csAgendamento);
  EXPECT_EQ(log(), u"Nenhum registro encontrado para os parâmetros informados!\r\n"_qs);

  // Invoices 5101 and 5102 were issued on 03/11/2026 and 04/11/2026, before the start date.
  espiao.ZeraErros();
  QList<TPedidoDialogo> lMensagens;
  espiao.AoMostrar = [&](const TPedidoDialogo& p) { lMensagens << p; };
  EXPECT_EQ(executa("5"), csAgendamento);
  ASSERT_EQ(lMensagens.size(), 1);
  EXPECT_EQ(lMensagens[0].sMensagem, u"Período de Emissão incompleto: informe a data final."_qs);
  EXPECT_EQ(lMensagens[0].Tipo, mtError);
  EXPECT_EQ(log(), QString());
}

// Damaged and hostile documents through the unattended run on the demo database: only the
// good invoice changes, and every bad document has a line of its own that says what is wrong.
TEST_F(Demonstracao, DocumentosDanificadosNaExecucaoDesassistida)
{
  ASSERT_TRUE(bCriada);
  QFile arq(QDir(sPasta).filePath("xml/pecas/5101-nfe.xml"));
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QString sDoc = QString::fromUtf8(arq.readAll());
  arq.close();
  const QString sDanificados = QDir(sPasta).filePath("danificados");
  ASSERT_TRUE(QDir().mkpath(sDanificados));
  const auto grava = [&](const QString& sNome, const QString& sTexto) {
    QFile f(QDir(sDanificados).filePath(sNome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sTexto.toUtf8());
  };
  const auto troca = [&](const QString& sAntigo, const QString& sNovo) {
    EXPECT_TRUE(sDoc.contains(sAntigo)) << sAntigo.toStdString();
    return QString(sDoc).replace(sDoc.indexOf(sAntigo), sAntigo.size(), sNovo);
  };
  const qsizetype iInicioNFe = sDoc.indexOf("<NFe ");
  const qsizetype iFimNFe = sDoc.indexOf("</NFe>") + 6;
  ASSERT_GT(iInicioNFe, 0);
  grava("a-valor-enorme.xml", troca("<vICMS>64.73</vICMS>", "<vICMS>92233720368547758.08</vICMS>"));
  grava("b-nao-numerico.xml", troca("<vBC>564.60</vBC>", "<vBC>abc</vBC>"));
  grava("c-truncado.xml", sDoc.left(sDoc.size() / 2));
  grava("d-duas-nfe.xml", QString(sDoc).insert(iFimNFe, sDoc.mid(iInicioNFe, iFimNFe - iInicioNFe)));
  grava("e-cfop.xml", troca("<CFOP>5405</CFOP>", "<CFOP>54A5</CFOP>"));
  ASSERT_TRUE(QFile::copy(QDir(sPasta).filePath("xml/pecas/5104-nfe.xml"), QDir(sDanificados).filePath("f-bom.xml")));

  const auto banco = [this](const char* sNome) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", QString::fromLatin1(sNome));
    db.setDatabaseName(QDir(sPasta).filePath(sArquivoBancoDemo));
    db.setUserName("SYSDBA");
    EXPECT_TRUE(db.open());
    return db;
  };
  {
    QSqlDatabase db = banco("demo-agenda-danificados");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, "
                                      "CONFIGURACAO, FREQUENCIA, DIRETORIO, PERIODO) values (42900, 5, "
                                      "'frmAtualizaDados', 'pnlGeral', 'btnExecutar', 'rbtTipoItens||0;;"
                                      "chkLerDiretorio||True;;edtDirEntradaXML||%1;;ckbRemoverZeros||True;;"
                                      "ckbRemoverBarras||True;;ckbRemovertraco||True;;rgpRetirar||2;;', 'D', '%2', "
                                      "'AU')")
                           .arg(sDanificados, sPasta)))
        << q.lastError().text().toStdString();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-agenda-danificados");

  TfrmMenu janela(Inicio({"/USU=DEMO", "/SEN=DEMO", "/MEN=42900", "/PRO=5"}));
  ASSERT_TRUE(janela.FormCreate());
  EXPECT_FALSE(janela.FormShow());
  EXPECT_EQ(janela.CodigoSaida(), csAgendamento);

  QFile log(QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lLinhas = QString::fromLatin1(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
  const std::string sLog = lLinhas.join('\n').toStdString();
  ASSERT_EQ(lLinhas.size(), 6) << sLog;
  // The unreadable ones by their file, with the reader's error.
  const char* aArquivos[] = {"a-valor-enorme.xml", "b-nao-numerico.xml", "c-truncado.xml", "d-duas-nfe.xml"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(lLinhas[i].startsWith("           - " + QDir(sDanificados).filePath(aArquivos[i]) +
                                      " NOK. Erro ao montar Nota"))
        << sLog;
  }
  EXPECT_TRUE(lLinhas[0].contains("vICMS")) << sLog;
  EXPECT_TRUE(lLinhas[1].contains("vBC")) << sLog;
  // The bad code: its invoice's own failed line; the good one updated.
  EXPECT_TRUE(lLinhas[4].startsWith("5101/E01 - 35261145731089000102550010000051011417305180 NOK.")) << sLog;
  EXPECT_TRUE(lLinhas[4].contains("54A5")) << sLog;
  EXPECT_EQ(lLinhas[5], "5104/E01 - 35261145731089000102550010000051041711552906 OK.") << sLog;

  // Only the good invoice changed.
  {
    QSqlDatabase db = banco("demo-verifica-danificados");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select NUMERO_NOTA_FISCAL, VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_CAPA"
                       " where NUMERO_NOTA_FISCAL in (5101, 5104) order by 1"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(1).isNull()) << "5101";
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(1).isNull()) << "5104";
    ASSERT_TRUE(q.exec("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 5101"
                       " and N_ITEM_NF_ENTRADA is not null") &&
                q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("demo-verifica-danificados");
}

} // namespace
