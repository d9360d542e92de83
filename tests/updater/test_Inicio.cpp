// The program's start-up: the command line, each start-up failure with its message and exit
// code, the update check, and the automatic sign-ins of the command line.

#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "db/ClientDataSet.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/soap/BindingsSoap.h"
#include "modules/geral/Geral.h"
#include "modules/geralbd/GeralBD.h"
#include "modules/relatorios/RelatoriosOrvane.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "ui/VariaveisComponentes.h"
#include "updater/AtualizaDados.h"
#include "updater/LinhaComando.h"
#include "updater/Login.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>

namespace {

// How the login switches are read. Names match in any case but whole, so /USUARIO=X is not /USU.
// User and password are turned to capitals, and of a repeated switch the last counts: /USU=A,
// /USU=B gives B. A value ends at a second equals sign, /SEN=ab=cd giving AB, and /REV= 2 keeps
// its blank. A switch without a value, or a plain word, gives nothing.
TEST(LinhaComando, Switches)
{
  const struct
  {
    QStringList lParametros;
    const char* sUsuario;
    const char* sSenha;
    const char* sEmpresa;
    const char* sRevenda;
    const char* sMenu;
  } Casos[] = {
      {{"/usu=demo", "/sen=segredo"}, "DEMO", "SEGREDO", "", "", ""},
      {{"/USU=demo ", " /USU=X", "/SEN=ab=cd", "/EMP=1", "/REV= 2", "/MEN=42900"}, "DEMO", "AB", "1", " 2", "42900"},
      {{"/USU=A", "/USU=B", "/MEN"}, "B", "", "", "", ""},
      {{"/USUARIO=X", "/SENHA=Y", "demo", "segredo"}, "", "", "", "", ""},
  };
  for (const auto& c : Casos) {
    const TSwitchesLogin sw = LeSwitchesLogin(c.lParametros);
    // The parameters are printed with the first comparison, since the rows have no name.
    EXPECT_EQ(sw.sUsuario, QString::fromLatin1(c.sUsuario)) << c.lParametros.join(u' ').toStdString();
    EXPECT_EQ(sw.sSenha, QString::fromLatin1(c.sSenha));
    EXPECT_EQ(sw.sEmpresa, QString::fromLatin1(c.sEmpresa));
    EXPECT_EQ(sw.sRevenda, QString::fromLatin1(c.sRevenda));
    EXPECT_EQ(sw.sMenu, QString::fromLatin1(c.sMenu));
  }
}

// The process switch follows other rules than the login ones: /PRO is matched as a beginning, so
// /PROCESSO=7 gives 7, and the value keeps its case and any further equals sign, Ab=c. The last
// one still wins. Without an equals sign the whole parameter comes back, and without the switch an
// empty text.
TEST(LinhaComando, ProcessoAutomatico)
{
  EXPECT_EQ(ProcessoAutomatico({"/MEN=42900", "/PRO=3"}), "3");
  EXPECT_EQ(ProcessoAutomatico({"/PROCESSO=7"}), "7");
  EXPECT_EQ(ProcessoAutomatico({"/pro=1", "/Pro=Ab=c"}), "Ab=c");
  EXPECT_EQ(ProcessoAutomatico({"/PRO"}), "/PRO");
  EXPECT_EQ(ProcessoAutomatico({"/MEN=42900", "demo"}), "");
  EXPECT_EQ(MarcaLinhaComando({"/marca=halvern "}), "HALVERN");
}

// Runs the real main window against a test installation, with dialogs answered by a script.
// Start-up has two steps: FormCreate, called by Cria, covers configuration, connection and
// modules; FormShow, called by the test, covers the update check and the sign-in. Either returns
// false when the program must end, and CodigoSaida then says why.
class Inicio : public ::testing::Test
{
protected:
  // Start-up up to FormCreate; the window lives until the test ends.
  bool Cria(const QStringList& lParametros, std::function<void(TAplicacao&)> fPrepara = {})
  {
    TInicioPrograma inicio = Programa.Inicio(lParametros);
    // A hook that start-up runs on the application object, for changes that cannot be made through
    // files. Empty by default.
    inicio.fPreparaAplicacao = std::move(fPrepara);
    // The new window is built before the assignment destroys an old one. A test that starts the
    // program twice has to reset Janela first, or two windows would be alive together.
    Janela = std::make_unique<TfrmMenu>(std::move(inicio));
    return Janela->FormCreate();
  }
  // The text of each dialog so far, for the output of a failed start.
  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : Dialogos.Mensagens)
      l.append(p.sMensagem);
    return l;
  }

  // The order matters: members are destroyed from last to first, so the window closes while the
  // scripted dialogs and the test installation it uses still exist.
  TProgramaTeste Programa;
  TDialogoRoteirizado Dialogos;
  std::unique_ptr<TfrmMenu> Janela;
};

TEST_F(Inicio, FalhasDoInicioTerminamComMensagemECodigo)
{
  // Paths in the fixture's folder, while each case runs in a folder of its own. The expected
  // message has the one replaced by the other before it is compared.
  const QString sIni = QDir(Programa.Pasta()).filePath("orvane.ini");
  const QString sConexao = QDir(Programa.Pasta()).filePath("config/conexao.dat");
  const struct
  {
    const char* sCaso;
    // fPrepara spoils the installation before the program starts; fAplicacao acts later, from
    // inside the start-up, through the hook.
    std::function<void(TProgramaTeste&, TDialogoRoteirizado&)> fPrepara;
    std::function<void(TAplicacao&)> fAplicacao;
    QString sMensagem;
    int iCodigo;
  } Casos[] = {
      {"orvane.ini ausente, pergunta cancelada",
       [](TProgramaTeste& p, TDialogoRoteirizado& d) {
         // Without the file the program asks for the server's place; cancelling that question is
         // what makes the missing file fatal.
         p.ApagaIni();
         d.CancelaLocalServidor();
       },
       {},
       QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(sIni),
       csConfiguracao},
      {"conexao.dat ausente",
       [](TProgramaTeste& p, TDialogoRoteirizado&) { p.ApagaConexao(); },
       {},
       QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(sConexao),
       csConfiguracao},
      {"banco inalcançável",
       [](TProgramaTeste& p, TDialogoRoteirizado&) { p.EscreveConexao(QDir(p.Pasta()).filePath("nao/existe.fdb")); },
       {},
       QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."),
       csBancoDados},
      {"versão da biblioteca", [](TProgramaTeste&, TDialogoRoteirizado&) {},
       [](TAplicacao& apl) { apl.SetVersaoBD(QStringLiteral("1999.1")); },
       QStringLiteral("Versão da DLL VQGeral01.dll 2025.01.1 incompatível com banco versão 1999.1"),
       csVersaoBiblioteca},
  };
  for (const auto& c : Casos) {
    TProgramaTeste programa;
    TDialogoRoteirizado dialogos;
    c.fPrepara(programa, dialogos);
    // The login is valid in all cases, so a wrong password cannot be the reason a start fails.
    TInicioPrograma inicio = programa.Inicio({"/USU=DEMO", "/SEN=SEGREDO"});
    inicio.fPreparaAplicacao = c.fAplicacao;
    TfrmMenu janela(std::move(inicio));
    EXPECT_FALSE(janela.FormCreate()) << c.sCaso;
    EXPECT_EQ(janela.CodigoSaida(), c.iCodigo) << c.sCaso;
    // An ASSERT, because last() needs a list that is not empty. The last message is the one that
    // ends the start.
    ASSERT_FALSE(dialogos.Mensagens.isEmpty()) << c.sCaso;
    // The connection failure goes on with the driver's reason.
    EXPECT_TRUE(dialogos.Mensagens.last().sMensagem.startsWith(
        QString(c.sMensagem).replace(Programa.Pasta(), programa.Pasta())))
        << c.sCaso << ": " << dialogos.Mensagens.last().sMensagem.toStdString();
    EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError) << c.sCaso;
    EXPECT_FALSE(janela.isVisible());
  }
}

TEST_F(Inicio, OrvaneIniAusenteRespondidoGravaOArquivo)
{
  Programa.ApagaIni();
  // The answer is set before the start, which asks the question while FormCreate runs.
  Dialogos.RespondeLocalServidor(QDir(Programa.Pasta()).filePath("config"));
  ASSERT_TRUE(Cria({}));
  EXPECT_TRUE(QFile::exists(QDir(Programa.Pasta()).filePath("orvane.ini")));
  // Asked once: the answer is used and written in the same start.
  EXPECT_EQ(Dialogos.iPerguntasLocalServidor, 1);
}

TEST_F(Inicio, SwitchesEntramSemDialogoEPreenchemABarra)
{
  ASSERT_TRUE(Cria({"/usu=demo", "/sen=segredo"}));
  // Without a process switch the workstation's own address is used, not the fixed one of
  // unattended runs.
  EXPECT_NE(Janela->AplicacaoPrograma()->IP(), QString::fromLatin1(EnderecoDesassistido));
  // Start-up registered the SOAP bindings.
  for (const char* sInterface : {"ITrovOssGM", "StatusPortType", "VendaPortType", "SmsService"})
    EXPECT_TRUE(RegistroSoapPrograma().Interface(QLatin1String(sInterface))) << sInterface;
  ASSERT_TRUE(Janela->FormShow()) << Mensagens().join(u'|').toStdString();
  const TAplicacao& apl = *Janela->AplicacaoPrograma();
  EXPECT_EQ(apl.LoginUsuario(), "DEMO");
  EXPECT_EQ(apl.Usuario(), 1);
  // Both user and password came as switches, which is what makes a sign-in automatic, with its
  // refusals sent to the log.
  EXPECT_TRUE(apl.ELoginAutomatico());
  EXPECT_TRUE(Janela->isVisible());
  EXPECT_EQ(Janela->windowTitle(), "Atualiza dados da NF a partir do XML de entrada");
  EXPECT_EQ(Janela->statusBar()->toolTip(), "Duplo clique para alterar ambiente");
  // The working form is open inside the window.
  ASSERT_TRUE(Janela->frmAtualizaDados);
  EXPECT_TRUE(Janela->JaExiste(Janela->frmAtualizaDados));
  EXPECT_EQ(Janela->frmAtualizaDados->objectName(), "frmAtualizaDados");
  EXPECT_EQ(Janela->TextoPainel(0), apl.DataProcessamento().toString("dd/MM/yyyy"));
  EXPECT_EQ(Janela->TextoPainel(1), "Usuário: DEMO");
  EXPECT_EQ(Janela->TextoPainel(2), "");
  EXPECT_EQ(Janela->TextoPainel(3), "Empresa/Revenda [1.1] - AUTO CENTER");
  // Signed in: the workstation and the session are recorded.
  QSqlQuery q(Programa.Banco().Conexao());
  // A query stands before its first row until next() is called, so both calls have to succeed
  // before a value is read.
  ASSERT_TRUE(q.exec("select count(*) from GER_SESSAO_USUARIO where USUARIO = 1") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  for (const TPedidoDialogo& p : Dialogos.Mensagens)
    EXPECT_NE(p.Tipo, mtError) << p.sMensagem.toStdString();
}

// A database made before objects the program uses: the sign-in names them in one warning and
// the program starts; with them all there, nothing is said.
TEST_F(Inicio, LoginAvisaOQueFaltaNoBancoESegue)
{
  // Picks the warnings by the command they name, so other dialogs do not disturb the comparison.
  // It reads the list when called, and serves both starts.
  const auto Avisos = [this] {
    QStringList l;
    for (const TPedidoDialogo& p : Dialogos.Mensagens)
      if (p.sMensagem.contains(u"atualizabanco"_qs))
        l << p.sMensagem;
    return l;
  };
  ASSERT_TRUE(Cria({"/usu=demo", "/sen=segredo"}));
  ASSERT_TRUE(Janela->FormShow()) << Mensagens().join(u'|').toStdString();
  EXPECT_EQ(Avisos(), QStringList());
  // The first window goes before the list is cleared, so anything told on its closing is dropped
  // too and the second start begins with no messages.
  Janela.reset();
  Dialogos.Mensagens.clear();

  // One object of each kind the check covers: a table, a sequence and a column. The warning lists
  // them by kind, not in the order they were dropped here.
  Programa.Banco().Executa({u"drop table FAT_NFE_DOWNLOAD_ESPERA"_qs, u"drop sequence GEN_GER_PERIODO_MOV_LOG"_qs,
                            u"alter table VEI_VEICULO drop ENVIADO_DATALAKE"_qs});
  Programa.Banco().Fecha();
  ASSERT_TRUE(Cria({"/usu=demo", "/sen=segredo"}));
  ASSERT_TRUE(Janela->FormShow()) << Mensagens().join(u'|').toStdString();
  EXPECT_TRUE(Janela->isVisible());
  EXPECT_EQ(Avisos(), QStringList{u"O banco de dados não tem o que esta versão do programa usa: tabela "
                                  "FAT_NFE_DOWNLOAD_ESPERA, coluna VEI_VEICULO.ENVIADO_DATALAKE, sequência "
                                  "GEN_GER_PERIODO_MOV_LOG.\nO comando atualizabanco, com o banco de dados do "
                                  "conexao.dat, cria o que falta."_qs});
  // One dialog in all: the three missing objects share it, and nothing else is told on this start.
  ASSERT_EQ(Dialogos.Mensagens.size(), 1);
  EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
}

TEST_F(Inicio, ModuloGeralBDCriadoEMensagensLigadas)
{
  ASSERT_TRUE(Cria({"/usu=demo", "/sen=segredo"}));
  // Start-up creates the general database module and prepares its fields after the connection check.
  TdmGeralBD* bd = Janela->GeralBDPrograma();
  ASSERT_NE(bd, nullptr);
  // The window's module and the global pointer are the same object.
  EXPECT_EQ(dmGeralBD, bd);
  EXPECT_TRUE(bd->CamposPreparados());
  // The data source is still unset here: FormShow makes the link, not the creation of the module.
  EXPECT_EQ(Janela->dtsMensagemRec, nullptr);
  ASSERT_TRUE(Janela->FormShow()) << Mensagens().join(u'|').toStdString();
  // The message timer's data source shows the module's received messages.
  EXPECT_EQ(Janela->dtsMensagemRec, bd->Cds(QStringLiteral("cdsMensagemRec")));
}

TEST_F(Inicio, ModuloGeralBDAntesDoModuloDeRelatorios)
{
  // Watches the report module being filled with its datasets: the general database module must
  // be there already.
  struct TObservador : QObject
  {
    bool bRelatoriosVisto = false;
    bool bGeralBDJaCriado = false;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override
    {
      // Installed on the application, the filter sees the events of all objects of this thread.
      // The first child added to a report module is the moment of interest; the flag keeps later
      // children from overwriting what was seen then.
      if (pEvento->type() == QEvent::ChildAdded && !bRelatoriosVisto && qobject_cast<TdmRelatoriosOrvane*>(pObjeto)) {
        bRelatoriosVisto = true;
        bGeralBDJaCriado = dmGeralBD != nullptr;
      }
      // False lets the event go on to its receiver, so watching does not change the start-up.
      return false;
    }
  } observador;
  // The pointer has to be null beforehand, or finding it set later would prove nothing about the
  // order.
  ASSERT_EQ(dmGeralBD, nullptr);
  qApp->installEventFilter(&observador);
  // Kept instead of asserted on the spot, so the filter is removed even when the start fails.
  const bool bCriado = Cria({"/usu=demo", "/sen=segredo"});
  qApp->removeEventFilter(&observador);
  ASSERT_TRUE(bCriado);
  // If the report module were never seen, the next check would fail as well; this one tells the
  // two reasons apart.
  EXPECT_TRUE(observador.bRelatoriosVisto);
  EXPECT_TRUE(observador.bGeralBDJaCriado);
  EXPECT_EQ(dmGeralBD, Janela->GeralBDPrograma());
}

TEST_F(Inicio, VersaoDoBancoCarregaAAutenticacaoFederada)
{
  Programa.Banco().Executa({"update GER_EMPRESA set AUTENTICACAO_FEDERADA = 'S', TENANT_ID = 't1', "
                            "APPLICATION_ID = 'a1', ESCOPO_AUTH_FEDERADA = 'openid' where EMPRESA = 1"});
  // No login is given and FormShow is not called, so the values can have come from FormCreate
  // alone.
  ASSERT_TRUE(Cria({}));
  const TAplicacao& apl = *Janela->AplicacaoPrograma();
  // Start-up has read the federated sign-in settings before any sign-in.
  EXPECT_TRUE(apl.UtilizaAutenticacaoFederada());
  EXPECT_EQ(apl.Tenand_id(), "t1");
  EXPECT_EQ(apl.Application_id(), "a1");
  EXPECT_EQ(apl.scopo(), "openid");
}

TEST_F(Inicio, ComponentesRecebemOTipoDeBanco)
{
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  // The components reach the program's variables through a global pointer, which the window's
  // destruction sets back to null, as the end of this test checks.
  ASSERT_EQ(VariaveisComponentes, &Variaveis());
  EXPECT_EQ(Variaveis().BancoDadosPadrao, "INTERBASE");
  EXPECT_TRUE(Variaveis().TecnologiaPadrao.isEmpty());
  Janela.reset();
  EXPECT_EQ(VariaveisComponentes, nullptr);
}

TEST_F(Inicio, DoisParametrosSimplesSaoUsuarioESenha)
{
  // Two parameters without switches, in lower case; the login is recorded in capitals.
  ASSERT_TRUE(Cria({"demo", "segredo"}));
  ASSERT_TRUE(Janela->FormShow()) << Mensagens().join(u'|').toStdString();
  EXPECT_EQ(Janela->AplicacaoPrograma()->LoginUsuario(), "DEMO");
}

// Another program of the suite starts this one with the login alone and the password in its
// environment, where no other user of the machine can read it; it comes before a second plain
// parameter. It is read once and removed: the programs this one starts do not inherit it. The
// switches of a scheduled run keep their own password.
TEST_F(Inicio, SenhaDoAmbienteVemPrimeiro)
{
  const QStringList Casos[] = {{"demo"}, {"demo", "errada"}, {"/USU=DEMO", "/SEN=SEGREDO"}};
  for (const QStringList& lParametros : Casos) {
    // The wrong password goes where it must be ignored. For the switches the environment holds
    // "errada", so signing in proves that /SEN was used; for "demo errada" it holds the right one,
    // so signing in proves that the environment came before the parameter.
    qputenv(VariavelSenhaPrograma, lParametros.size() == 2 && lParametros[0].startsWith(u'/') ? "errada" : "segredo");
    TProgramaTeste programa;
    TDialogoRoteirizado dialogos;
    TfrmMenu janela(programa.Inicio(lParametros));
    ASSERT_TRUE(janela.FormCreate());
    // A sign-in dialog that opens instead is closed: the sign-in is cancelled.
    const TVigiaModal vigia;
    EXPECT_TRUE(janela.FormShow()) << lParametros.join(u' ').toStdString();
    EXPECT_EQ(janela.AplicacaoPrograma()->LoginUsuario(), "DEMO") << lParametros.join(u' ').toStdString();
    // Checked for the switches too: the variable is removed even when its password is not used.
    EXPECT_FALSE(qEnvironmentVariableIsSet(VariavelSenhaPrograma)) << lParametros.join(u' ').toStdString();
    // Removed here as well, so that a failed check does not leave the password to the next case.
    qunsetenv(VariavelSenhaPrograma);
  }
  // A switch alone is no login, whatever the environment holds.
  qputenv(VariavelSenhaPrograma, "segredo");
  TProgramaTeste programa;
  TDialogoRoteirizado dialogos;
  TfrmMenu janela(programa.Inicio({"/MEN=42900"}));
  ASSERT_TRUE(janela.FormCreate());
  const TVigiaModal vigia;
  // The environment holds the right password, yet a dialog opens because there is no user; the
  // watcher closes it and the program ends as a refused login.
  EXPECT_FALSE(janela.FormShow());
  EXPECT_EQ(janela.CodigoSaida(), csLogin);
  qunsetenv(VariavelSenhaPrograma);
}

TEST_F(Inicio, SenhaErradaVaiAoLogSemDialogoETermina)
{
  const struct
  {
    // The second row adds a menu and a process, as an unattended run has, and must be refused in
    // the same way.
    QStringList lParametros;
  } Casos[] = {{{"/USU=DEMO", "/SEN=ERRADA"}}, {{"/usu=demo", "/sen=errada", "/MEN=42900", "/PRO=1"}}};
  for (const auto& c : Casos) {
    TProgramaTeste programa;
    TDialogoRoteirizado dialogos;
    TfrmMenu janela(programa.Inicio(c.lParametros));
    ASSERT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    EXPECT_EQ(janela.CodigoSaida(), csLogin);
    EXPECT_FALSE(janela.isVisible());
    const QStringList lLog = programa.LinhasLogLogin();
    // One line for each refused start, and in the program's own folder, so the two cases do not
    // add up.
    ASSERT_EQ(lLog.size(), 1) << c.lParametros.join(u' ').toStdString();
    EXPECT_TRUE(lLog[0].endsWith(" : Usuário ou senha inválida.")) << lLog[0].toStdString();
    // The password never reaches the log.
    EXPECT_FALSE(lLog[0].contains("ERRADA", Qt::CaseInsensitive));
    // Other dialogs may appear; what must not is the refusal, since nobody may be there to close
    // it.
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      EXPECT_FALSE(p.sMensagem.contains("inválida")) << p.sMensagem.toStdString();
  }
}

TEST_F(Inicio, DoisParametrosSimplesMostramAsRecusas)
{
  // Two plain parameters are user and password, but not the silent sign-in of the switches:
  // the refusal is a dialog, nothing goes to the log, and the program ends.
  const QStringList Casos[] = {{"demo", "errada"}, {"/MEN=42900", "/PRO=1"}};
  for (const QStringList& lParametros : Casos) {
    TProgramaTeste programa;
    TDialogoRoteirizado dialogos;
    TfrmMenu janela(programa.Inicio(lParametros));
    ASSERT_TRUE(janela.FormCreate());
    EXPECT_FALSE(janela.FormShow());
    EXPECT_EQ(janela.CodigoSaida(), csLogin);
    EXPECT_FALSE(janela.AplicacaoPrograma()->ELoginAutomatico());
    EXPECT_TRUE(programa.LinhasLogLogin().isEmpty()) << lParametros.join(u' ').toStdString();
    ASSERT_FALSE(dialogos.Mensagens.isEmpty()) << lParametros.join(u' ').toStdString();
    EXPECT_EQ(dialogos.Mensagens.last().sMensagem, QString::fromUtf8("Usuário ou senha inválida."));
    // A warning, not an error as in the failures of FormCreate: the installation works, the login
    // does not.
    EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
  }
}

TEST_F(Inicio, SoUmSwitchMostraODialogo)
{
  // A user without a password is neither the automatic sign-in nor two plain parameters, so it is
  // asked for.
  ASSERT_TRUE(Cria({"/USU=DEMO"}));
  // The dialog is answered by closing it: the sign-in is cancelled and the program ends.
  RespondeModal([](QWidget* w) { w->close(); });
  // The answer had to be arranged before this call, which does not return while the modal dialog
  // is open.
  EXPECT_FALSE(Janela->FormShow());
  EXPECT_EQ(Janela->CodigoSaida(), csLogin);
  EXPECT_FALSE(Janela->AplicacaoPrograma()->ELoginAutomatico());
}

TEST_F(Inicio, ExecutavelNovoNaPastaDeAtualizacaoChamaOAtualizador)
{
  const QString sArgs = QDir(Programa.Pasta()).filePath("args.txt");
  const QString sAtualizador = QDir(Programa.Pasta()).filePath("ZEPUpd");
  {
    // The block closes the file before it is run: its text is then on disk, and the system may
    // refuse to execute a file still open for writing.
    QFile arq(sAtualizador);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    // Written aside and moved in: the file shows only once whole.
    arq.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(sArgs).toUtf8());
  }
  // Without the owner's execute permission the script could not be started.
  QFile::setPermissions(sAtualizador, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString sNovo = QDir(Programa.PastaAtualizacao()).filePath("AtualizaDadosXMLEntradaNota");
  ASSERT_TRUE(QFile::copy(Programa.Executavel(), sNovo));
  QFile novo(sNovo);
  ASSERT_TRUE(novo.open(QIODevice::ReadWrite));
  // The copy has the same content, so it is the date that makes it new: one minute ahead of now.
  // Setting a file's time needs the file open, hence ReadWrite above.
  novo.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  novo.close();

  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  // False with the success code: the program gives way to the updater, which is no failure. The
  // empty login below shows that the sign-in was not reached.
  EXPECT_FALSE(Janela->FormShow());
  EXPECT_EQ(Janela->CodigoSaida(), csSucesso);
  EXPECT_TRUE(Janela->AplicacaoPrograma()->LoginUsuario().isEmpty());

  // The updater was started apart: what it wrote comes when it ran.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(sArgs); }, iEsperaTeste));
  QFile args(sArgs);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // The updater gets three arguments in this order: the new file, the running executable and the
  // program's name, both paths absolute.
  EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{QFileInfo(sNovo).absoluteFilePath(), QFileInfo(Programa.Executavel()).absoluteFilePath(),
                         "AtualizaDadosXMLEntradaNota"}));
}

TEST_F(Inicio, ExecutavelIgualOuSemAtualizadorSegueParaOLogin)
{
  // An older copy in the update folder is ignored.
  const QString sVelho = QDir(Programa.PastaAtualizacao()).filePath("AtualizaDadosXMLEntradaNota");
  ASSERT_TRUE(QFile::copy(Programa.Executavel(), sVelho));
  QFile velho(sVelho);
  ASSERT_TRUE(velho.open(QIODevice::ReadWrite));
  // An hour older than now, while the content is identical: the date decides.
  velho.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
  velho.close();
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  EXPECT_TRUE(Janela->FormShow());

  // A newer copy without the updater program: "[Erro 2099]" and the sign-in goes on.
  TProgramaTeste programa;
  TDialogoRoteirizado dialogos;
  const QString sNovo = QDir(programa.PastaAtualizacao()).filePath("AtualizaDadosXMLEntradaNota");
  ASSERT_TRUE(QFile::copy(programa.Executavel(), sNovo));
  QFile novo(sNovo);
  ASSERT_TRUE(novo.open(QIODevice::ReadWrite));
  // Newer by a minute again, but this installation has no updater beside it, so the program tells
  // the failure and signs in with the version it has.
  novo.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  novo.close();
  TfrmMenu janela(programa.Inicio({"/USU=DEMO", "/SEN=SEGREDO"}));
  ASSERT_TRUE(janela.FormCreate());
  EXPECT_TRUE(janela.FormShow());
  ASSERT_FALSE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(dialogos.Mensagens.first().sMensagem,
            "[Erro 2099] Não foi possível realizar a atualização do Trov DMS.\r\nArquivo OrvanUpd.exe não encontrado.");
}

TEST_F(Inicio, PastaDeAtualizacaoAusenteAvisaESegue)
{
  // Removed after the installation was made, so the configuration still points to a folder that is
  // gone.
  QDir(Programa.PastaAtualizacao()).removeRecursively();
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  // The check comes before the sign-in but does not stop it.
  EXPECT_TRUE(Janela->FormShow());
  ASSERT_FALSE(Dialogos.Mensagens.isEmpty());
  EXPECT_EQ(Dialogos.Mensagens.first().sMensagem,
            "Não foi possível localizar o diretório configurado para verificar se há nova versão do Trov DMS.\r\n"
            "Configure-o para poder utilizar o sistema.");
  EXPECT_EQ(Dialogos.Mensagens.first().Tipo, mtConfirmation);
}

TEST_F(Inicio, ProcessoDesassistidoUsaOEnderecoFixo)
{
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO", "/PROCESSO=7"}));
  // The window and the application both keep the process, taken here from the long form /PROCESSO.
  EXPECT_EQ(Janela->ProcessoLoginAutomatico, "7");
  EXPECT_EQ(Janela->AplicacaoPrograma()->ProcessoLoginAutomatico(), "7");
  EXPECT_EQ(Janela->AplicacaoPrograma()->IP(), QString::fromLatin1(EnderecoDesassistido));
  // Without /MEN no schedule runs: the window stays open.
  EXPECT_TRUE(Janela->FormShow());
  EXPECT_TRUE(Janela->isVisible());
}

TEST_F(Inicio, FormularioDeTrabalhoAbreUmaVezEFechaOPrograma)
{
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  ASSERT_TRUE(Janela->FormShow());
  // A QPointer turns null when the form is destroyed, which a plain pointer would not show.
  QPointer<TfrmAtualizaDados> form = Janela->frmAtualizaDados;
  ASSERT_TRUE(form);
  // The command 42900 shows the open form instead of making another.
  Janela->ExecutaMenuFixo(42900);
  EXPECT_EQ(Janela->frmAtualizaDados, form);
  EXPECT_EQ(Janela->mdiArea->subWindowList().size(), 1);
  // Closed, the form and its inner window go; the command makes a new one.
  form->close();
  // Two calls are needed: the plain one does not deliver deferred deletions outside an event loop,
  // so the second asks for them by type. Without it the closed form would still exist at the next
  // check.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
  EXPECT_TRUE(Janela->mdiArea->subWindowList().isEmpty());
  Janela->ExecutaMenuFixo(42900);
  // The window's pointer is filled again, so closing the form did not leave it unable to open
  // another.
  ASSERT_TRUE(Janela->frmAtualizaDados);
  EXPECT_EQ(Janela->mdiArea->subWindowList().size(), 1);
  // "Fechar" closes the program.
  Janela->frmAtualizaDados->btnFechar->click();
  EXPECT_FALSE(Janela->isVisible());
}

TEST_F(Inicio, FecharLimpaOEnderecoDoUsuario)
{
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  ASSERT_TRUE(Janela->FormShow());
  // The address is written by hand, so the null found afterwards must come from the closing and
  // not from a column that was empty all along.
  Programa.Banco().Executa(
      {QStringLiteral("update GER_USUARIO set IP = '%1' where USUARIO = 1").arg(Janela->AplicacaoPrograma()->IP())});
  Janela->close();
  QSqlQuery q(Programa.Banco().Conexao());
  ASSERT_TRUE(q.exec("select IP from GER_USUARIO where USUARIO = 1") && q.next());
  EXPECT_TRUE(q.value(0).isNull());
}

// Menu changes made through the general module reach the change log once both modules exist.
TEST_F(Inicio, AlteracaoDeMenuVaiAoLogDeAlteracoes)
{
  // The record to be changed goes in by plain SQL, before the start and outside the modules, so it
  // leaves no entry of its own in the log.
  Programa.Banco().Executa(
      {"insert into GER_MENU (MENU, MENU_PAI, DES_MENU, ATIVO) values (42900, 0, 'ATUALIZA', 'S')"});
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  // The change has to go through the module's dataset, because posting it is what writes the log;
  // an update statement would leave no trace.
  TClientDataSet* cdsMenu = Janela->GeralPrograma()->Cds("cdsMenu");
  cdsMenu->Open();
  ASSERT_TRUE(cdsMenu->Locate("MENU", 42900));
  cdsMenu->Edit();
  cdsMenu->FieldByName("DES_MENU")->SetAsString("ATUALIZA XML");
  cdsMenu->Post();
  QSqlQuery q(Programa.Banco().Conexao());
  ASSERT_TRUE(q.exec("select c.TABELA, i.CAMPO, i.VALOR_ANTERIOR, i.VALOR_ATUAL from GER_LOG_CADASTROS c "
                     "join GER_LOG_CADASTROS_ITENS i on i.LOG_CADASTROS = c.LOG_CADASTROS") &&
              q.next());
  // Names are compared without trailing blanks, the old and new values exactly.
  EXPECT_EQ(q.value(0).toString().trimmed(), "GER_MENU");
  EXPECT_EQ(q.value(1).toString().trimmed(), "DES_MENU");
  EXPECT_EQ(q.value(2).toString(), "ATUALIZA");
  EXPECT_EQ(q.value(3).toString(), "ATUALIZA XML");
  // One field was changed, so there is one item: the fields left alone are not logged.
  EXPECT_FALSE(q.next());
}

// The sign-in loads the four-decimals switch of parts prices of the dealership it signs into.
TEST_F(Inicio, LoginCarregaQuatroDecimaisDaRevenda)
{
  Programa.Banco().Executa({"update GER_REVENDA set USAR_4DECIMAIS_PECAS = 'S' where EMPRESA = 1 and REVENDA = 1"});
  ASSERT_TRUE(Cria({"/USU=DEMO", "/SEN=SEGREDO"}));
  // Still off after FormCreate, though the database already says 'S': the dealership is known once
  // the sign-in is done.
  EXPECT_FALSE(Janela->FuncoesGeraisPrograma()->Servidor()->Utiliza4DecimaisPecas());
  ASSERT_TRUE(Janela->FormShow()) << Mensagens().join(u'|').toStdString();
  EXPECT_TRUE(Janela->FuncoesGeraisPrograma()->Servidor()->Utiliza4DecimaisPecas());
}

} // namespace

namespace {

// Restored from maximized, the working form's inner window fits the main window.
TEST_F(Inicio, JanelaInternaRestauradaCabeNaPrincipal)
{
  ASSERT_TRUE(Cria({"/usu=demo", "/sen=segredo"}));
  ASSERT_TRUE(Janela->FormShow());
  // The area wraps the form in a QMdiSubWindow, its parent widget, and that frame is what gets
  // maximized and restored.
  auto* janela = qobject_cast<QMdiSubWindow*>(Janela->frmAtualizaDados->parentWidget());
  ASSERT_TRUE(janela);
  EXPECT_TRUE(janela->isMaximized());
  janela->showNormal();
  // Lets the pending layout and resize events run before the geometry is read.
  QApplication::processEvents();
  // The inner window's geometry is relative to the viewport, whose own rectangle starts at 0,0, so
  // the two can be compared directly.
  const QRect area = janela->mdiArea()->viewport()->rect();
  EXPECT_TRUE(area.contains(janela->geometry())) << janela->geometry().width() << "x" << janela->geometry().height()
                                                 << " in " << area.width() << "x" << area.height();
}

} // namespace
