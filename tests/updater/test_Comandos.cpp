// The main window's fixed commands, each run from the command line (/MEN=n) after an automatic
// sign-in and recorded in the menu access log; the popup menu, the status bar and the
// background picture.

#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "tests/support/DialogoRoteirizado.h"
#include "updater/AtualizaDados.h"
#include "updater/Login.h"
#include "updater/MntAmbiente.h"
#include "updater/MntSenha.h"
#include "updater/Sobre.h"

#include "modules/geral/correio/Correio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

namespace {

class Comandos : public ::testing::Test, public TProgramaComando
{};

TEST_F(Comandos, CadaComandoPelaLinhaDeComando)
{
  const struct
  {
    int iMenu;
    bool bModal; // a modal window opens (and is cancelled)
    const char* sModal;
    bool bVisivel; // the main window stays open
    std::function<void(TProgramaComando&)> fConfere;
  } Casos[] = {
      {11000, true, "Ambiente", true,
       // Cancelled: nothing happened, the inner windows stay as they were.
       [](TProgramaComando& t) {
         ASSERT_EQ(t.Janelas().size(), 1);
         EXPECT_EQ(t.Janelas().first()->widget(), t.Janela->frmAtualizaDados);
       }},
      // Cancelled: the session goes on as it was, its working form and all.
      {12000, true, "Identificação ", true,
       [](TProgramaComando& t) {
         EXPECT_EQ(t.Janela->CodigoSaida(), csSucesso);
         EXPECT_EQ(t.Janela->TextoPainel(1), "Usuário: DEMO");
         ASSERT_EQ(t.Janelas().size(), 1);
         EXPECT_EQ(t.Janelas().first()->widget(), t.Janela->frmAtualizaDados);
       }},
      {14000, true, "Altera Senha", true, [](TProgramaComando& t) { EXPECT_EQ(t.Janelas().size(), 1); }},
      {16000, false, "", true,
       [](TProgramaComando& t) {
         // The mailbox opens inside the main window.
         bool bCorreio = false;
         for (QMdiSubWindow* j : t.Janelas())
           bCorreio = bCorreio || qobject_cast<TfrmCorreio*>(j->widget());
         EXPECT_TRUE(bCorreio);
       }},
      {19000, false, "", false, [](TProgramaComando& t) { EXPECT_EQ(t.Janela->CodigoSaida(), csSucesso); }},
      {42900, false, "", true,
       [](TProgramaComando& t) {
         ASSERT_EQ(t.Janelas().size(), 1);
         EXPECT_EQ(t.Janelas().first()->widget(), t.Janela->frmAtualizaDados);
       }},
      {982000, false, "", true,
       [](TProgramaComando& t) {
         ASSERT_EQ(t.Janelas().size(), 1);
         EXPECT_FALSE(t.Janelas().first()->isMaximized());
       }},
      {983000, false, "", true,
       [](TProgramaComando& t) {
         ASSERT_EQ(t.Janelas().size(), 1);
         EXPECT_FALSE(t.Janelas().first()->isMaximized());
       }},
      {984000, false, "", true, [](TProgramaComando& t) { EXPECT_TRUE(t.Janelas().isEmpty()); }},
      {999000, false, "", true,
       [](TProgramaComando& t) {
         ASSERT_TRUE(FrmSobre);
         EXPECT_TRUE(t.Janela->JaExiste(FrmSobre));
         EXPECT_EQ(FrmSobre->lblVerPrograma->text(), "Programa versão: 5.19");
         // A second request shows the open box.
         TFrmSobre* frm = FrmSobre;
         t.Janela->ExecutaMenuFixo(999000);
         EXPECT_EQ(FrmSobre, frm);
         EXPECT_EQ(t.Janelas().size(), 2);
         // Esc closes it.
         QTest::keyClick(frm, Qt::Key_Escape);
         EXPECT_EQ(FrmSobre, nullptr);
         EXPECT_EQ(t.Janelas().size(), 1);
       }},
      {0, false, "", true, [](TProgramaComando& t) { EXPECT_EQ(t.UltimaMensagem(), "Função Inválida. Opção: 0"); }},
      {777, false, "", true, [](TProgramaComando& t) { EXPECT_EQ(t.UltimaMensagem(), "Função Inválida. Opção: 777"); }},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.iMenu);
    TProgramaComando t;
    if (c.bModal)
      t.FechaProximoModal();
    const bool bAberta = t.Inicia({QStringLiteral("/MEN=%1").arg(c.iMenu)});
    EXPECT_EQ(bAberta, c.bVisivel);
    EXPECT_EQ(t.Janela->isVisible(), c.bVisivel);
    EXPECT_EQ(t.sModal, QString::fromUtf8(c.sModal));
    EXPECT_EQ(t.Janela->iPbUltimoTagMenu, c.iMenu);
    EXPECT_EQ(t.AcessosMenu(c.iMenu), 1);
    c.fConfere(t);
  }
}

// Sobre's release-notes button opens the page in the browser; when none opens, the user is told
// so with the page's address.
TEST_F(Comandos, NotasDeAlteracoesSemNavegador)
{
  ASSERT_TRUE(Inicia());
  Janela->ExecutaMenuFixo(999000);
  ASSERT_TRUE(FrmSobre);
  const QString sEndereco = "https://documentacao.trovdms.com.br/pages/viewpage.action?pageId=304502307";
  for (const bool bAbre : {true, false}) {
    SCOPED_TRACE(bAbre);
    QStringList lPedidas;
    FrmSobre->AbreNavegador = [&lPedidas, bAbre](const QUrl& url) {
      lPedidas << url.toString();
      return bAbre;
    };
    Dialogos.Mensagens.clear();
    QTest::mouseClick(FrmSobre->btnAlteracoes, Qt::LeftButton);
    EXPECT_EQ(lPedidas, QStringList{sEndereco});
    if (bAbre) {
      EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
    } else {
      ASSERT_EQ(Dialogos.Mensagens.size(), 1);
      EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
                "Não foi possível abrir o navegador. Acesse as notas de alterações no endereço:\n" + sEndereco);
      EXPECT_EQ(Dialogos.Mensagens[0].Tipo, mtWarning);
    }
  }
}

// The popup menu opens on the main window's own area only; its two entries.
TEST_F(Comandos, MenuPopup)
{
  ASSERT_TRUE(Inicia());
  QWidget* area = Janela->mdiArea->viewport();
  // On the working form: no popup.
  Janela->frmAtualizaDados->resize(100, 100);
  QTest::mouseClick(Janela->frmAtualizaDados, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_FALSE(Janela->popMenu->isVisible());

  Janela->ExecutaMenuFixo(984000);
  ASSERT_TRUE(Janelas().isEmpty());
  QTest::mouseClick(area, Qt::RightButton, {}, QPoint(20, 20));
  EXPECT_TRUE(Janela->popMenu->isVisible());
  const QList<QAction*> acoes = Janela->popMenu->actions();
  ASSERT_EQ(acoes.size(), 2);
  EXPECT_EQ(acoes[0]->text(), "Monitor de SQL (monitor.txt)");
  EXPECT_EQ(acoes[1]->text(), "Abre tela programa");
  Janela->popMenu->hide();

  // "Abre tela programa" opens the working form again.
  acoes[1]->trigger();
  ASSERT_EQ(Janelas().size(), 1);
  EXPECT_TRUE(Janela->JaExiste(Janela->frmAtualizaDados));

  // The SQL monitor: "Monitor" in panel 0 while on, the processing date again when off.
  acoes[0]->trigger();
  EXPECT_TRUE(acoes[0]->isChecked());
  EXPECT_EQ(Janela->TextoPainel(0), "Monitor");
  EXPECT_TRUE(Janela->tmrMonitorando->isActive());
  acoes[0]->trigger();
  EXPECT_EQ(Janela->TextoPainel(0), Janela->AplicacaoPrograma()->DataProcessamento().toString("dd/MM/yyyy"));
  EXPECT_FALSE(Janela->tmrMonitorando->isActive());
}

// The popup menu as a user drives it: right click on the empty area, arrow keys and Enter.
TEST_F(Comandos, MenuPopupPeloTeclado)
{
  ASSERT_TRUE(Inicia());
  Janela->ExecutaMenuFixo(984000);
  ASSERT_TRUE(Janelas().isEmpty());
  QTest::mouseClick(Janela->mdiArea->viewport(), Qt::RightButton, {}, QPoint(20, 20));
  ASSERT_TRUE(Janela->popMenu->isVisible());
  QTest::keyClick(Janela->popMenu, Qt::Key_Down);
  QTest::keyClick(Janela->popMenu, Qt::Key_Down);
  EXPECT_EQ(Janela->popMenu->activeAction(), Janela->Abretelaprograma1);
  QTest::keyClick(Janela->popMenu, Qt::Key_Return);
  EXPECT_FALSE(Janela->popMenu->isVisible());
  ASSERT_EQ(Janelas().size(), 1);
  EXPECT_EQ(Janelas().first()->widget(), Janela->frmAtualizaDados);

  // The SQL monitor on and off again; Escape closes the menu without running anything.
  for (const QString& sPainel :
       {QStringLiteral("Monitor"), Janela->AplicacaoPrograma()->DataProcessamento().toString("dd/MM/yyyy")}) {
    Janela->ExecutaMenuFixo(984000);
    QTest::mouseClick(Janela->mdiArea->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::keyClick(Janela->popMenu, Qt::Key_Down);
    EXPECT_EQ(Janela->popMenu->activeAction(), Janela->MonitordeSQLmonitortxt1);
    QTest::keyClick(Janela->popMenu, Qt::Key_Return);
    EXPECT_EQ(Janela->TextoPainel(0), sPainel);
  }
  QTest::mouseClick(Janela->mdiArea->viewport(), Qt::RightButton, {}, QPoint(20, 20));
  QTest::keyClick(Janela->popMenu, Qt::Key_Escape);
  EXPECT_FALSE(Janela->popMenu->isVisible());
  EXPECT_TRUE(Janelas().isEmpty());
}

TEST_F(Comandos, DuploCliqueNaBarraTrocaOAmbiente)
{
  ASSERT_TRUE(Inicia());
  FechaProximoModal();
  QTest::mouseDClick(Janela->statusBar(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(sModal, "Ambiente");
}

TEST_F(Comandos, DicaDeMenuNoPainelDois)
{
  ASSERT_TRUE(Inicia());
  Janela->DisplayHint("MenuOpcao:42900");
  EXPECT_EQ(Janela->TextoPainel(2), "42900");
  Janela->DisplayHint("MenuOpcao:123456789012345678901234567890");
  EXPECT_EQ(Janela->TextoPainel(2), "12345678901234567890");
  Janela->DisplayHint("Outra dica");
  EXPECT_EQ(Janela->TextoPainel(2), "");
  // Once the menu builder ran, the hints of the menu entries reach the panel.
  Janela->MontaMenu(nullptr);
  QStatusTipEvent dica("MenuOpcao:999000");
  QApplication::sendEvent(Janela.get(), &dica);
  EXPECT_EQ(Janela->TextoPainel(2), "999000");
}

TEST_F(Comandos, FiguraDeFundoPelaLarguraDaTela)
{
  ASSERT_TRUE(Inicia());
  const QString sPasta = QFileInfo(Programa.Executavel()).absolutePath();
  EXPECT_EQ(Janela->ArquivoFundo(800), sPasta + "/Fundo800.bmp");
  EXPECT_EQ(Janela->ArquivoFundo(801), sPasta + "/Fundo1024.bmp");
  EXPECT_EQ(Janela->ArquivoFundo(1024), sPasta + "/Fundo1024.bmp");
  EXPECT_EQ(Janela->ArquivoFundo(1025), sPasta + "/Fundo1280.bmp");

  // Without the picture nothing is painted; with it, it is the background.
  const QBrush padrao = Janela->mdiArea->background();
  Janela->FormPaint();
  EXPECT_EQ(Janela->mdiArea->background(), padrao);
  QImage figura(4, 4, QImage::Format_RGB32);
  figura.fill(Qt::darkCyan);
  ASSERT_TRUE(figura.save(Janela->ArquivoFundo(Janela->screen()->geometry().width()), "BMP"));
  Janela->FormPaint();
  EXPECT_EQ(Janela->mdiArea->background().texture().toImage().pixelColor(1, 1), QColor(Qt::darkCyan));
}

} // namespace

namespace {

// Signing in again, a wrong password and then Esc: the session goes on, marked at this
// workstation again. An unsaved run log is not lost without a question: Fechar Todas and the inner
// window's close button ask about its window, Sair and the working window's own Fechar about the
// program's end, once, and No keeps everything; a saved log asks nothing.
TEST_F(Comandos, TrocaCanceladaVoltaESaidaComLogNaoSalvoPergunta)
{
  ASSERT_TRUE(Inicia());
  QPointer<TfrmAtualizaDados> form = Janela->frmAtualizaDados.data();
  ASSERT_TRUE(form);
  const auto ip = [this] {
    QSqlQuery q(Programa.Banco().Conexao());
    q.exec("select IP from GER_USUARIO where USUARIO = 1");
    return q.next() ? q.value(0).toString() : QString("?");
  };
  ASSERT_EQ(ip(), Janela->AplicacaoPrograma()->IP());
  RespondeProximoModal([](QWidget* w) {
    auto* login = qobject_cast<TfrmLogin*>(w);
    login->edtUsuario->setText("DEMO");
    login->edtSenha->setText("ERRADA");
    QTest::keyClick(login->edtSenha, Qt::Key_Return);
    QTest::keyClick(login->edtSenha, Qt::Key_Escape);
  });
  Janela->ExecutaMenuFixo(12000);
  EXPECT_EQ(sModal, "Identificação ");
  // Signed in by the switches, the refusal goes to the sign-in log.
  EXPECT_TRUE(Programa.LinhasLogLogin().join("\n").contains("Usuário ou senha inválida."));
  EXPECT_TRUE(Janela->isVisible());
  EXPECT_EQ(Janela->CodigoSaida(), csSucesso);
  EXPECT_EQ(Janela->AplicacaoPrograma()->LoginUsuario(), "DEMO");
  EXPECT_EQ(ip(), Janela->AplicacaoPrograma()->IP());
  ASSERT_TRUE(form);

  form->Log().Adiciona("linha não salva");
  // Each asks what it does: "Fechar Todas" closes the windows only, Sair and Fechar end the program.
  const QString sSair = "O log de execução não foi salvo. Sair assim mesmo?";
  const QString sFechar = "O log de execução não foi salvo. Fechar a janela assim mesmo?";
  const auto fecha = [&](const QString& sPergunta, const std::function<void()>& fFecha) {
    Dialogos.Mensagens.clear();
    Dialogos.RespondeMensagem(mrNo);
    fFecha();
    QApplication::processEvents();
    EXPECT_EQ(Dialogos.Mensagens.size(), 1);
    EXPECT_EQ(UltimaMensagem(), sPergunta);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Janela->isVisible());
    EXPECT_EQ(Janelas().size(), 1);
  };
  fecha(sFechar, [this] { Janela->ExecutaMenuFixo(984000); });
  fecha(sFechar, [this] { Janelas().first()->close(); });
  fecha(sSair, [this] { Janela->ExecutaMenuFixo(19000); });
  fecha(sSair, [&] {
    form->btnFechar->setFocus();
    QTest::keyClick(form->btnFechar, Qt::Key_Space);
  });

  // Saved: nothing to ask, and Sair ends the program.
  const QString sArquivo = QDir(Programa.Pasta()).filePath("log.txt");
  Dialogos.RespondeArquivo(sArquivo);
  form->btnSalvarLog->click();
  ASSERT_TRUE(QFile::exists(sArquivo));
  Dialogos.Mensagens.clear();
  Janela->ExecutaMenuFixo(19000);
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty());
  EXPECT_FALSE(Janela->isVisible());
}

} // namespace
