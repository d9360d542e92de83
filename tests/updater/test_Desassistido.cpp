// The unattended run (/PRO with /MEN): the stored schedule restored into its form, its dates
// moved, stored again, its button pressed, the run log written, the program closed with the
// exit code of the run; dialogs answered without a window.

#include "tests/support/Espera.h"
#include "tests/support/TempoMedido.h"
#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "updater/MenuDesassistido.h"

#include "db/ClientDataSet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(Desassistido, RespostaQueNaoMudaNada)
{
  EXPECT_EQ(RespostaDesassistida(mbYes | mbNo), mrNo);
  EXPECT_EQ(RespostaDesassistida(mbOK | mbCancel), mrCancel);
  EXPECT_EQ(RespostaDesassistida(mbAbort | mbRetry | mbIgnore), mrAbort);
  EXPECT_EQ(RespostaDesassistida(mbOK), mrOk);
  EXPECT_EQ(RespostaDesassistida(mbYes), mrYes);
}

TEST(Desassistido, MensagensVaoAoLogEErrosSaoContados)
{
  QTemporaryDir dir;
  const QString sLog = dir.filePath("logorvane.txt");
  TServicoDialogoDesassistido servico(sLog);
  EXPECT_EQ(&ServicoDialogo(), &servico);
  EXPECT_EQ(MensagemDlg("Processo Concluído com Sucesso.", mtInformation, mbOK), mrOk);
  EXPECT_EQ(MensagemDlg("Falhou.\r\nSegunda linha", mtError, mbOK), mrOk);
  EXPECT_EQ(InputBox("Título", "Valor", "padrão"), "padrão");
  EXPECT_EQ(servico.Erros(), 1);
  QFile arq(sLog);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QStringList l = QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(l.size(), 3);
  EXPECT_TRUE(l[0].endsWith(" : Informação: Processo Concluído com Sucesso."));
  EXPECT_TRUE(l[1].endsWith(" : Erro: Falhou. Segunda linha"));
}

// A log another program keeps locked (any program that may read it can): the first message waits
// for the lock as long as the write routine waits, and is not written; the run says so once where
// its messages are read, and the later messages go there without waiting again; once the lock is let
// go, the next message is written, after a line that counts those the log missed.
TEST(Desassistido, LogTravadoPorOutroProgramaVoltaAReceberAsMensagens)
{
  QTemporaryDir dir;
  const QString sLog = dir.filePath("logorvane.txt");
  ASSERT_TRUE(SubstituiArquivo(sLog, QByteArray("antes\n")));
  const int iOutro = open(QFile::encodeName(sLog).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(iOutro, 0);
  ASSERT_EQ(flock(iOutro, LOCK_SH), 0);
  QTemporaryFile Saida;
  ASSERT_TRUE(Saida.open());
  std::fflush(stderr);
  const int iErroAntes = dup(STDERR_FILENO);
  ASSERT_GE(dup2(int(Saida.handle()), STDERR_FILENO), 0);
  TTempoMedido Relogio;
  {
    TServicoDialogoDesassistido servico(sLog);
    for (const char* sMensagem : {"primeira", "segunda", "terceira"})
      MensagemDlg(QString::fromUtf8(sMensagem), mtWarning, mbOK);
    close(iOutro);
    MensagemDlg(QStringLiteral("quarta"), mtWarning, mbOK);
  }
  const qint64 iMsSemFila = Relogio.SemFila();
  std::fflush(stderr);
  dup2(iErroAntes, STDERR_FILENO);
  close(iErroAntes);
  // One wait for the lock, not one a message: three would take three times the routine's wait.
  EXPECT_LT(iMsSemFila, 2 * iEsperaTravaArquivo);
  QFile Lida(Saida.fileName());
  ASSERT_TRUE(Lida.open(QIODevice::ReadOnly));
  const QStringList lSaida = QString::fromLocal8Bit(Lida.readAll()).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lSaida, QStringList({"Aviso: primeira",
                                 "Aviso: Não foi possível gravar o arquivo [" + sLog +
                                     "]: o arquivo está em uso por outro programa, que o manteve travado por mais de 5 "
                                     "s. As próximas mensagens serão gravadas nele assim que ele as aceitar.",
                                 "Aviso: segunda", "Aviso: terceira", "Aviso: quarta"}));
  QFile Log(sLog);
  ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
  const QStringList lLog = QString::fromUtf8(Log.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lLog.size(), 3) << lLog.join(u'\n').toStdString();
  EXPECT_EQ(lLog[0], QStringLiteral("antes"));
  EXPECT_TRUE(lLog[1].endsWith(QStringLiteral(" : Aviso: 3 mensagens não foram gravadas neste arquivo enquanto ele as "
                                              "recusava: estão na saída de erros do programa.")))
      << lLog[1].toStdString();
  EXPECT_TRUE(lLog[2].endsWith(QStringLiteral(" : Aviso: quarta"))) << lLog[2].toStdString();
}

TEST(Desassistido, AlteracaoRecusadaVaiAoLogEContaComoErro)
{
  QTemporaryDir dir;
  const QString sLog = dir.filePath("logorvane.txt");
  TServicoDialogoDesassistido servico(sLog);
  TClientDataSet cds;
  cds.SetName("cdsAgenda");
  cds.FieldDefs() = {{"MENU", ftInteger}};
  cds.CreateDataSet();
  TAlteracao alteracao{ukModify, 0, {42900}, {42901}, {true}};
  EXPECT_EQ(TrataErroReconciliacao(&cds, ukModify, EReconcileError{"violation of PRIMARY KEY", {}, &alteracao, nullptr},
                                   nullptr),
            raAbort);
  EXPECT_EQ(servico.Erros(), 1);
  QFile arq(sLog);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QString sTexto = QString::fromUtf8(arq.readAll());
  EXPECT_TRUE(sTexto.contains("Erro: Problema na alteração - cdsAgenda")) << sTexto.toStdString();
  EXPECT_TRUE(sTexto.contains("violation of PRIMARY KEY")) << sTexto.toStdString();
}

// A form of the program as the schedule names it: dates and a folder under its panel, a run
// button that is disabled (as the working form's is until a search) and a run log.
struct TFormAgendado : QWidget
{
  TFormAgendado()
  {
    setObjectName("frmAgendaTeste");
    pnlGeral = new QFrame(this);
    pnlGeral->setObjectName("pnlGeral");
    edtDiretorio = new QLineEdit(pnlGeral);
    edtDiretorio->setObjectName("edtDiretorio");
    edtDataIni = new QDateEdit(pnlGeral);
    edtDataIni->setObjectName("edtDataIni");
    edtDataFim = new QDateEdit(pnlGeral);
    edtDataFim->setObjectName("edtDataFim");
    btnExecutar = new QPushButton("Executar", this);
    btnExecutar->setObjectName("btnExecutar");
    btnExecutar->setEnabled(false);
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName("mmoLog");
    QObject::connect(btnExecutar, &QPushButton::clicked, [this] {
      ++iCliques;
      sDiretorioNoClique = edtDiretorio->text();
      dIniNoClique = edtDataIni->date();
      mmoLog->setPlainText("1/A01       12345678901234567890123456789012345678901234 Atualização OK.\n"
                           "2/A01       Nota Fiscal não encontrada.");
      if (bFalha)
        MensagemDlg("Problemas na atualização das notas. Verificar Log de Execução.", mtError, mbOK);
    });
  }
  QFrame* pnlGeral;
  QLineEdit* edtDiretorio;
  QDateEdit* edtDataIni;
  QDateEdit* edtDataFim;
  QPushButton* btnExecutar;
  QPlainTextEdit* mmoLog;
  int iCliques = 0;
  bool bFalha = false;
  QString sDiretorioNoClique;
  QDate dIniNoClique;
};

class Desassistida : public ::testing::Test
{
protected:
  Desassistida() : servico(QDir(Programa.Pasta()).filePath("logorvane.txt"))
  {
    form.show();
    const QDate dAnterior = QDate::currentDate().addDays(-10);
    Programa.Banco().Executa(
        {QStringLiteral(
             "insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, FORMULARIO, PANEL, BOTAO, CONFIGURACAO, "
             "PERIODO, ULTIMA_GERACAO, DIRETORIO, EMAIL_DESTINO) values (42900, 3, 'D', 'frmAgendaTeste', "
             "'pnlGeral', 'btnExecutar', 'edtDiretorio||/xml;;edtDataIni||%1;;edtDataFim||%2;;', 'AU', '%3', "
             "'%4', 'fiscal@revenda.com.br')")
             .arg(QDate(2024, 1, 1).toString("dd/MM/yyyy"), QDate(2024, 1, 10).toString("dd/MM/yyyy"),
                  QDateTime(dAnterior, QTime(6, 30)).toString(Qt::ISODate).replace(u'T', u' '), Programa.Pasta())});
  }

  int Executa(const QStringList& lParametros)
  {
    TfrmMenu janela(Programa.Inicio(lParametros));
    if (!janela.FormCreate())
      return -1;
    EXPECT_FALSE(janela.FormShow());
    EXPECT_FALSE(janela.isVisible());
    return janela.CodigoSaida();
  }

  TProgramaTeste Programa;
  TServicoDialogoDesassistido servico;
  TFormAgendado form;
};

TEST_F(Desassistida, RestauraMoveGravaExecutaEFecha)
{
  EXPECT_EQ(Executa({"/USU=DEMO", "/SEN=SEGREDO", "/MEN=42900", "/PRO=3"}), csSucesso);
  EXPECT_EQ(form.iCliques, 1);
  EXPECT_EQ(form.sDiretorioNoClique, "/xml");
  // "AU": the dates moved by the ten days since the last run.
  EXPECT_EQ(form.dIniNoClique, QDate(2024, 1, 11));
  EXPECT_FALSE(form.isVisible());

  QSqlQuery q(Programa.Banco().Conexao());
  ASSERT_TRUE(
      q.exec(
          "select CONFIGURACAO, ULTIMA_GERACAO, FREQUENCIA from GER_AGENDAMENTO where MENU = 42900 and CONTADOR = 3") &&
      q.next());
  EXPECT_EQ(q.value(0).toString(), "edtDiretorio||/xml;;edtDataIni||11/01/2024;;edtDataFim||20/01/2024;;");
  EXPECT_LE(std::abs(q.value(1).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
  EXPECT_EQ(q.value(2).toString(), "D");

  QFile log(QDir(Programa.Pasta()).filePath("AtualizaDadosXMLEntradaNota.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(),
            QByteArray("1/A01       12345678901234567890123456789012345678901234 Atualiza\xE7\xE3o OK.\r\n"
                       "2/A01       Nota Fiscal n\xE3o encontrada.\r\n"));
}

// A schedule folder where the run log cannot be written: the lines go to the current folder.
TEST_F(Desassistida, PastaDoAgendamentoSemEscritaGravaNaPastaAtual)
{
  const QString sPasta = QDir(Programa.Pasta()).filePath("somente-leitura");
  ASSERT_TRUE(QDir().mkpath(QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota.log")));
  QFile::setPermissions(sPasta, QFile::ReadOwner | QFile::ExeOwner);
  QSqlQuery q(Programa.Banco().Conexao());
  ASSERT_TRUE(q.exec(QStringLiteral("update GER_AGENDAMENTO set DIRETORIO = '%1'").arg(sPasta)));

  EXPECT_EQ(Executa({"/USU=DEMO", "/SEN=SEGREDO", "/MEN=42900", "/PRO=3"}), csSucesso);
  QFile::setPermissions(sPasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile log(QDir::current().filePath("AtualizaDadosXMLEntradaNota.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(),
            QByteArray("1/A01       12345678901234567890123456789012345678901234 Atualiza\xE7\xE3o OK.\r\n"
                       "2/A01       Nota Fiscal n\xE3o encontrada.\r\n"));
  QFile mensagens(QDir(Programa.Pasta()).filePath("logorvane.txt"));
  if (mensagens.open(QIODevice::ReadOnly))
    EXPECT_FALSE(QString::fromUtf8(mensagens.readAll()).contains(QString::fromUtf8("Não foi possível gravar")));
}

TEST_F(Desassistida, ErroNaExecucaoDaCodigoDeFalha)
{
  form.bFalha = true;
  EXPECT_EQ(Executa({"/USU=DEMO", "/SEN=SEGREDO", "/MEN=42900", "/PRO=3"}), csAgendamento);
  EXPECT_EQ(form.iCliques, 1);
}

// An unattended run never waits for a window of the sign-in: without the password (neither /SEN
// nor the environment), with a wrong one, or with a password the user must change first, it ends
// with the sign-in's exit code and the reason in logorvane.txt; the environment's password serves
// the scheduled form as well.
TEST_F(Desassistida, SemSenhaTerminaSemJanela)
{
  const struct
  {
    const char* sCaso;
    const char* sSenhaAmbiente; // nullptr: not set
    int iCodigo;
    const char* sMotivo;
    QStringList lPreparo;
  } Casos[] = {
      {"sem senha",
       nullptr,
       csLogin,
       "A execução agendada precisa do usuário (/USU=) e da senha (/SEN= ou a variável de ambiente TROVDMS_SENHA).",
       {}},
      {"senha errada no ambiente", "ERRADA", csLogin, "Usuário ou senha inválida.", {}},
      {"senha no ambiente", "SEGREDO", csSucesso, nullptr, {}},
      {"troca de senha no primeiro acesso",
       "SEGREDO",
       csLogin,
       "O usuário [DEMO] deve trocar a senha no primeiro acesso: entre no programa e troque-a antes da execução "
       "agendada.",
       {"update GER_REVENDA set TROCA_SENHA_USR_NOVO = 'S'",
        "update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S' where LOGIN = 'DEMO'"}},
  };
  // A window that waits for an answer is closed at once, and named.
  TVigiaModal vigia;
  QStringList& lJanelas = vigia.lJanelas;
  for (const auto& c : Casos) {
    QFile::remove(QDir(Programa.Pasta()).filePath("logorvane.txt"));
    lJanelas.clear();
    if (!c.lPreparo.isEmpty())
      Programa.Banco().Executa(c.lPreparo);
    if (c.sSenhaAmbiente)
      qputenv(VariavelSenhaPrograma, c.sSenhaAmbiente);
    EXPECT_EQ(Executa({"/USU=DEMO", "/MEN=42900", "/PRO=3"}), c.iCodigo) << c.sCaso;
    qunsetenv(VariavelSenhaPrograma);
    EXPECT_TRUE(lJanelas.isEmpty()) << c.sCaso << ": " << lJanelas.join(", ").toStdString();
    if (c.sMotivo) {
      const QStringList lLog = Programa.LinhasLogLogin();
      EXPECT_TRUE(!lLog.isEmpty() && lLog.last().endsWith(QString::fromUtf8(c.sMotivo)))
          << c.sCaso << ": " << lLog.join('\n').toStdString();
    }
  }
  EXPECT_EQ(form.iCliques, 1);
}

TEST_F(Desassistida, AgendamentoAusenteNaoExecutaNada)
{
  EXPECT_EQ(Executa({"/USU=DEMO", "/SEN=SEGREDO", "/MEN=42900", "/PRO=4"}), csAgendamento);
  EXPECT_EQ(form.iCliques, 0);
  QFile arq(QDir(Programa.Pasta()).filePath("logorvane.txt"));
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(arq.readAll()).contains("Função Inválida. Opção: 0"));
}

// A database that does not open: the unattended run's log (and its standard error output)
// holds the suite's [Erro 2004] text followed by the reason the database gave.
TEST_F(Desassistida, BancoQueNaoAbreDizOMotivo)
{
  const QString sDanificado = QDir(Programa.Pasta()).filePath("danificado.fdb");
  {
    QFile arq(sDanificado);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write(QByteArray(16384, 'x'));
  }
  const QString sDesligado = QDir(Programa.Pasta()).filePath("desligado.fdb");
  ASSERT_TRUE(QFile::copy(Programa.Banco().Arquivo(), sDesligado));
  const QString sGfix = QStandardPaths::findExecutable("gfix");
  const auto conexao = [this](const QString& sTexto) {
    QFile arq(QDir(Programa.Pasta()).filePath("config/conexao.dat"));
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arq.write(sTexto.toUtf8());
  };
  const struct
  {
    const char* sCaso;
    std::function<void()> fPrepara;
    QString sMotivo;
  } Casos[] = {
      {"arquivo danificado", [&] { Programa.EscreveConexao(sDanificado); }, "danificado.fdb"},
      {"conexao.dat truncado", [&] { conexao("[BANCODADOS]=INTERBA"); },
       "Nenhum driver de banco de dados configurado."},
      {"banco desligado",
       [&] {
         // Shut down by its owner: nobody may attach to it.
         QProcess gfix;
         gfix.start(sGfix, {"-shut", "full", "-force", "0", "-user", "SYSDBA", sDesligado});
         ASSERT_TRUE(gfix.waitForFinished(iEsperaTeste));
         Programa.EscreveConexao(sDesligado);
       },
       "shutdown"},
  };
  for (const auto& c : Casos) {
    if (sGfix.isEmpty() && QString(c.sCaso) == "banco desligado")
      continue;
    QFile::remove(QDir(Programa.Pasta()).filePath("logorvane.txt"));
    c.fPrepara();
    TfrmMenu janela(Programa.Inicio({"/USU=DEMO", "/SEN=SEGREDO", "/MEN=42900", "/PRO=3"}));
    EXPECT_FALSE(janela.FormCreate()) << c.sCaso;
    EXPECT_EQ(janela.CodigoSaida(), csBancoDados) << c.sCaso;
    const QStringList lLog = Programa.LinhasLogLogin();
    ASSERT_FALSE(lLog.isEmpty()) << c.sCaso;
    EXPECT_TRUE(lLog.last().contains("Erro: [Erro 2004] Não consegui conectar com o banco de dados. "))
        << lLog.last().toStdString();
    EXPECT_TRUE(lLog.last().contains(c.sMotivo, Qt::CaseInsensitive)) << c.sCaso << ": " << lLog.last().toStdString();
  }
  EXPECT_EQ(form.iCliques, 0);
}

} // namespace
