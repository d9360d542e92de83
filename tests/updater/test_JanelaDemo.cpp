// The main window and its working window on the demo, used as a back-office user uses them:
// signed in as DEMO, driven with the mouse and the keyboard, dialogs answered by script. The
// window acts on what it shows: the dealership in use, the run log, the found invoices.

#include "db/demo/BancoDemo.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/ComandoJanela.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Espera.h"
#include "tests/support/RespostaModal.h"
#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/TextoMostrado.h"
#include "updater/AtualizaDados.h"
#include "updater/Login.h"
#include "updater/Menu.h"
#include "updater/MntAmbiente.h"
#include "updater/MntSenha.h"

#include "platform/Utilitarios.h"

#include "app/Aplicacao.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "modules/geral/correio/Correio.h"
#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "ui/ModeloDataSet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString sPerguntaSair = QStringLiteral("O log de execução não foi salvo. Sair assim mesmo?");
// A switch of the environment closes the working window: the question names the switch.
const QString sPerguntaTrocar = QStringLiteral("O log de execução não foi salvo. Alterar o ambiente assim mesmo?");
const QString sPerguntaApagar = QStringLiteral("O log de execução não foi salvo. Apagá-lo assim mesmo?");

class JanelaDemo : public ::testing::Test
{
protected:
  JanelaDemo() : sPasta(dir.filePath("demo")), sAnterior(QDir::currentPath())
  {
    QString sErro;
    EXPECT_TRUE(CriaPastaDemo(sPasta, &sErro, CopiaModeloBanco)) << sErro.toStdString();
    QFile exe(QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota"));
    if (exe.open(QIODevice::WriteOnly))
      exe.write("#!/bin/sh\n");
    QDir::setCurrent(sPasta);
  }
  ~JanelaDemo() override
  {
    janela.reset();
    QDir::setCurrent(sAnterior);
  }

  // Signed in as DEMO, the main window on screen at that size, active, the working window in it.
  void Abre(const QSize& tamanho = QSize(1024, 768))
  {
    TInicioPrograma inicio;
    inicio.lParametros = QStringList{"/USU=DEMO", "/SEN=DEMO"};
    inicio.sExecutavel = QDir(sPasta).filePath("AtualizaDadosXMLEntradaNota");
    janela = std::make_unique<TfrmMenu>(inicio);
    ASSERT_TRUE(janela->FormCreate());
    ASSERT_TRUE(janela->FormShow());
    janela->showNormal();
    janela->resize(tamanho);
    Ativa();
    form = janela->frmAtualizaDados;
    ASSERT_TRUE(form);
  }
  // A dialog that closed leaves the offscreen platform without an active window.
  void Ativa()
  {
    janela->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get(), iEsperaTeste));
  }

  void Executa(const QStringList& lComandos)
  {
    for (const QString& s : lComandos)
      Executa(s, {});
  }
  void Executa(const QString& sComando, const QVariantList& lValores)
  {
    QSqlQuery q(janela->ConexaoPrograma()->SQLConnection()->Banco());
    q.prepare(sComando);
    for (const QVariant& v : lValores)
      q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sComando.toStdString() << ": " << q.lastError().text().toStdString();
  }
  QVariant Valor(const QString& sSql)
  {
    QSqlQuery q(janela->ConexaoPrograma()->SQLConnection()->Banco());
    EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }

  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l << p.sMensagem;
    return l;
  }
  int Encontradas() const { return form && form->NotasEncontradas() ? form->NotasEncontradas()->RecordCount() : 0; }
  // An entry of a menu of the menu bar, clicked with the mouse: the menu opened from the bar, then
  // the entry clicked (a modal window it opens is answered meanwhile).
  void Menu(const char* sMenu, const char* sItem)
  {
    QMenuBar* barra = janela->menuBar();
    QAction* pMenu = janela->findChild<QAction*>(sMenu);
    ASSERT_TRUE(pMenu && pMenu->menu()) << sMenu;
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(pMenu).center());
    ASSERT_TRUE(QTest::qWaitFor([pMenu] { return pMenu->menu()->isVisible(); }, iEsperaTeste)) << sMenu;
    QAction* pItem = janela->findChild<QAction*>(sItem);
    ASSERT_TRUE(pItem) << sItem;
    QTest::mouseClick(pMenu->menu(), Qt::LeftButton, {}, pMenu->menu()->actionGeometry(pItem).center());
  }
  // The inner windows, once the closed ones are gone.
  QList<QMdiSubWindow*> Janelas()
  {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return janela->mdiArea->subWindowList();
  }
  // A check box or an option is clicked on its box, a button in its middle.
  void Clica(QWidget* w)
  {
    const bool bCaixa = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, bCaixa ? QPoint(6, w->height() / 2) : w->rect().center());
  }
  // The parts invoices of the demo found (5101, 5102 and 5104 were entered) and run: 5102 fails
  // (a part missing from its invoice), so the log holds an error; it is not saved.
  void BuscaEExecuta()
  {
    form->edtTransacoes->setText("'E01'");
    Clica(form->btnBuscar);
    ASSERT_EQ(Encontradas(), 3);
    Clica(form->btnExecutar);
    ASSERT_EQ(LinhasDoLog(form->Log()).size(), 3);
    ASSERT_FALSE(form->Log().Salvo());
    Ativa();
  }

  QTemporaryDir dir;
  QString sPasta;
  QString sAnterior;
  TDialogoRoteirizado dialogos;
  std::unique_ptr<TfrmMenu> janela;
  QPointer<TfrmAtualizaDados> form;
};

// Another dealership chosen in Ambiente while the run log is not saved: the question comes
// before anything changes, and Não leaves the program on the first dealership with the working
// window, its invoices found and its log as they were: Executar then updates those invoices.
// Sim switches, without a second question, to a new working window.
TEST_F(JanelaDemo, AmbientePerguntaAntesDeTrocar)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, UF)"
           " values (1, 2, 'FILIAL DEMONSTRACAO LTDA', 'FILIAL DEMO', 'S', 'SP')"});
  BuscaEExecuta();
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 3);
  const QStringList lLog = LinhasDoLog(form->Log());
  const QPointer<TfrmAtualizaDados> anterior = form;
  const qint64 iSessao = janela->ConexaoPrograma()->RetornaIDSessaoUsuario();
  const auto escolheFilial = [](QWidget* w) {
    auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
    ASSERT_TRUE(dlg);
    dlg->cbxRevenda->setCurrentIndex(dlg->cbxRevenda->findText("[1.2]", Qt::MatchStartsWith));
    QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
  };

  dialogos.Mensagens.clear();
  dialogos.RespondeMensagem(mrNo);
  RespondeModal(escolheFilial);
  QTest::mouseDClick(janela->statusBar(), Qt::LeftButton);
  ASSERT_EQ(Mensagens(), QStringList{sPerguntaTrocar});
  EXPECT_EQ(dialogos.Mensagens.first().BotaoPadrao, mbNo);
  TAplicacao& apl = *janela->AplicacaoPrograma();
  EXPECT_EQ(apl.Empresa(), 1);
  EXPECT_EQ(apl.Revenda(), 1);
  EXPECT_EQ(janela->TextoPainel(3), "Empresa/Revenda [1.1] - AUTO CENTER DEMO");
  EXPECT_EQ(Valor(QStringLiteral("select REVENDA from GER_SESSAO_USUARIO where ID = %1").arg(iSessao)).toInt(), 1);
  ASSERT_TRUE(anterior);
  EXPECT_EQ(janela->frmAtualizaDados, anterior);
  EXPECT_EQ(Encontradas(), 3);
  EXPECT_EQ(LinhasDoLog(form->Log()), lLog);

  // The invoices found under dealership 1.1 are updated there.
  Ativa();
  dialogos.Mensagens.clear();
  Clica(form->btnExecutar);
  EXPECT_EQ(Mensagens().first(), sPerguntaApagar);
  const QStringList lNovo = LinhasDoLog(form->Log());
  EXPECT_EQ(lNovo.filter(" OK.").size(), 2) << lNovo.join('\n').toStdString();
  EXPECT_TRUE(lNovo.filter("não encontrada").isEmpty()) << lNovo.join('\n').toStdString();

  // Sim: the switch is made, and the working window opens anew without asking again.
  Ativa();
  dialogos.Mensagens.clear();
  dialogos.RespondeMensagem(mrYes);
  RespondeModal(escolheFilial);
  QTest::mouseDClick(janela->statusBar(), Qt::LeftButton);
  EXPECT_EQ(Mensagens(), QStringList{sPerguntaTrocar});
  EXPECT_EQ(apl.Revenda(), 2);
  EXPECT_EQ(janela->TextoPainel(3), "Empresa/Revenda [1.2] - FILIAL DEMO");
  EXPECT_EQ(Valor(QStringLiteral("select REVENDA from GER_SESSAO_USUARIO where ID = %1").arg(iSessao)).toInt(), 2);
  EXPECT_FALSE(anterior);
  ASSERT_TRUE(janela->frmAtualizaDados);
  EXPECT_TRUE(janela->frmAtualizaDados->Log().Vazio());
}

// Another user signs in through Arquivo > Trocar Usuário while DEMO's search is listed, his mail
// open and his run log unsaved. The question about the log comes first: Não leaves all as it was,
// without the sign-in; Sim with the sign-in cancelled keeps DEMO's session whole. Sim and BETO
// signed in (of dealership 1.2, no menus of his own): none of what DEMO searched, ran or received is
// shown to him; the working window is a new one, with no rows and no log.
TEST_F(JanelaDemo, TrocarUsuarioNaoMostraOQueOAnteriorViu)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, UF)"
           " values (1, 2, 'FILIAL DEMONSTRACAO LTDA', 'FILIAL DEMO', 'S', 'SP')",
           "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (7, 'Oficina')"});
  Executa("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, NOME, STATUS, ATIVO, BLOQUEADO, GRUPO) values "
          "(2, 'BETO', ?, 'BETO LIMA', 'A', 'S', 'N', 7)",
          {Utilitarios::Cript("BETO")});
  Executa({"insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (2, 1, 2, 'S')"});
  BuscaEExecuta();
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 3);
  const QStringList lLog = LinhasDoLog(form->Log());
  ASSERT_NO_FATAL_FAILURE(Menu("mni10000", "mni16000"));
  ASSERT_EQ(Janelas().size(), 2);
  const auto trocar = [this] {
    Ativa();
    Menu("mni10000", "mni12000");
  };
  const QPointer<TfrmAtualizaDados> anterior = form;
  TAplicacao& apl = *janela->AplicacaoPrograma();
  const QString sPergunta = QStringLiteral("O log de execução não foi salvo. Trocar de usuário assim mesmo?");
  const auto comoEstava = [&] {
    EXPECT_EQ(apl.LoginUsuario(), "DEMO");
    EXPECT_EQ(janela->frmAtualizaDados, anterior);
    EXPECT_EQ(Encontradas(), 3);
    EXPECT_EQ(form->gridResultado->Modelo()->rowCount(), 3);
    EXPECT_EQ(LinhasDoLog(form->Log()), lLog);
    EXPECT_EQ(Janelas().size(), 2);
  };

  {
    SCOPED_TRACE("Não");
    TVigiaModal vigia;
    dialogos.Mensagens.clear();
    dialogos.RespondeMensagem(mrNo);
    trocar();
    EXPECT_EQ(Mensagens(), QStringList{sPergunta});
    EXPECT_EQ(dialogos.Mensagens.first().BotaoPadrao, mbNo);
    EXPECT_TRUE(vigia.lJanelas.isEmpty()) << vigia.lJanelas.join(", ").toStdString();
    comoEstava();
  }
  {
    SCOPED_TRACE("Sim, identificação cancelada");
    dialogos.Mensagens.clear();
    dialogos.RespondeMensagem(mrYes);
    RespondeModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    trocar();
    EXPECT_EQ(Mensagens(), QStringList{sPergunta});
    comoEstava();
  }
  {
    SCOPED_TRACE("Sim, BETO");
    dialogos.Mensagens.clear();
    dialogos.RespondeMensagem(mrYes);
    RespondeModal([](QWidget* w) {
      auto* login = qobject_cast<TfrmLogin*>(w);
      ASSERT_TRUE(login);
      login->edtUsuario->setFocus();
      QTest::keyClicks(login->edtUsuario, "BETO");
      login->edtSenha->setFocus();
      QTest::keyClicks(login->edtSenha, "BETO");
      QTest::keyClick(login->edtSenha, Qt::Key_Return);
    });
    trocar();
    EXPECT_EQ(Mensagens().value(0), sPergunta);
    EXPECT_EQ(apl.LoginUsuario(), "BETO");
    EXPECT_EQ(apl.Revenda(), 2);
    EXPECT_EQ(janela->TextoPainel(1), "Usuário: BETO");
    EXPECT_FALSE(anterior);
    const QList<QMdiSubWindow*> lJanelas = Janelas();
    ASSERT_EQ(lJanelas.size(), 1);
    form = janela->frmAtualizaDados;
    ASSERT_TRUE(form);
    EXPECT_EQ(lJanelas.first()->widget(), form.data());
    EXPECT_EQ(Encontradas(), 0);
    EXPECT_EQ(form->gridResultado->Modelo()->rowCount(), 0);
    EXPECT_TRUE(form->Log().Vazio());
    EXPECT_TRUE(form->mmoLog->toPlainText().isEmpty());
    EXPECT_EQ(form->gridResultado->Usuario, 2);
  }
}

// The date typed in Ambiente is the one its own Alt+O confirms, the dialog opened by Arquivo >
// Ambiente or by a double click on the status bar: the environment switches to it, after the
// question about the unsaved run log. A date that is no date, confirmed by Alt+O or by Enter, is
// told, and the dialog stays open with it for the user to correct; Cancelar then changes nothing.
TEST_F(JanelaDemo, AmbienteConfirmaADataDigitada)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  // DEMO may change the processing date (function 247).
  Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 247)"});
  BuscaEExecuta();
  QAction* pAmbiente = janela->findChild<QAction*>("mni11000");
  ASSERT_TRUE(pAmbiente);
  TAplicacao& apl = *janela->AplicacaoPrograma();
  const std::function<void()> pelaBarra = [this] { QTest::mouseDClick(janela->statusBar(), Qt::LeftButton); };
  const std::function<void()> peloMenu = [pAmbiente] { pAmbiente->trigger(); };
  const QDate dOntem = QDate::currentDate().addDays(-1);
  const QDate dAnteontem = QDate::currentDate().addDays(-2);
  const struct
  {
    const char* sComo;
    const std::function<void()>& fAbre;
    QString sDigitos;
    Qt::Key eTecla;
    Qt::KeyboardModifiers eModificadores;
    QDate dNova; // null: refused
  } Casos[] = {
      {"menu, Alt+O", peloMenu, dOntem.toString("ddMMyyyy"), Qt::Key_O, Qt::AltModifier, dOntem},
      {"barra, Alt+O", pelaBarra, dAnteontem.toString("ddMMyyyy"), Qt::Key_O, Qt::AltModifier, dAnteontem},
      {"barra, Alt+O, inválida", pelaBarra, "31132020", Qt::Key_O, Qt::AltModifier, QDate()},
      {"menu, Enter, inválida", peloMenu, "31132020", Qt::Key_Return, Qt::NoModifier, QDate()},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sComo);
    const QDate dAntes = apl.DataProcessamento();
    const bool bLogNaoSalvo = form && !form->Log().Salvo();
    dialogos.Mensagens.clear();
    if (bLogNaoSalvo)
      dialogos.RespondeMensagem(mrYes);
    bool bRespondido = false;
    RespondeModal([&](QWidget* w) {
      bRespondido = true;
      auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
      if (!dlg) {
        ADD_FAILURE() << "Ambiente não abriu";
        w->close();
        return;
      }
      // The offscreen platform activates no window by itself.
      dlg->activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([dlg] { return QApplication::activeWindow() == dlg; }, iEsperaTeste));
      // The keyboard starts in the date.
      QLineEdit* edt = dlg->dtpData->Edit();
      EXPECT_EQ(QApplication::focusWidget(), edt);
      QTest::keyClick(edt, Qt::Key_Home);
      QTest::keyClicks(edt, c.sDigitos);
      QTest::keyClick(edt, c.eTecla, c.eModificadores);
      if (c.dNova.isValid()) {
        // The mnemonic presses OK the way a click looks (after a short while).
        EXPECT_TRUE(QTest::qWaitFor([dlg] { return !dlg->isVisible(); }, iEsperaTeste));
      } else {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogos.Mensagens.isEmpty(); }, iEsperaTeste));
        EXPECT_EQ(Mensagens(), QStringList{"'31/13/2020' não é uma data válida"});
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(edt->text(), "31/13/2020");
        EXPECT_EQ(QApplication::focusWidget(), edt);
      }
      if (dlg->isVisible())
        dlg->btnCancelar->click();
    });
    c.fAbre();
    ASSERT_TRUE(bRespondido);
    if (c.dNova.isValid()) {
      EXPECT_EQ(Mensagens(), bLogNaoSalvo ? QStringList{sPerguntaTrocar} : QStringList{});
      EXPECT_EQ(apl.DataProcessamento(), c.dNova);
      EXPECT_EQ(janela->TextoPainel(0), c.dNova.toString("dd/MM/yyyy"));
    } else {
      EXPECT_EQ(apl.DataProcessamento(), dAntes);
    }
    Ativa();
    form = janela->frmAtualizaDados;
  }
}

// The run log goes only when a run starts: Limpar and a new run ask first (Não, the default,
// keeps it), a run refused for its empty dates neither asks nor clears it, and closing asks
// with Não as the default too.
TEST_F(JanelaDemo, LogSoSeApagaQuandoAExecucaoComeca)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  BuscaEExecuta();
  const QStringList lLog = LinhasDoLog(form->Log());
  const auto perguntado = [this](const QString& sPergunta) {
    return !dialogos.Mensagens.isEmpty() && dialogos.Mensagens.last().sMensagem == sPergunta &&
           dialogos.Mensagens.last().BotaoPadrao == mbNo;
  };

  dialogos.RespondeMensagem(mrNo);
  Clica(form->btnLimpar);
  EXPECT_TRUE(perguntado(sPerguntaApagar));
  EXPECT_EQ(LinhasDoLog(form->Log()), lLog);
  EXPECT_EQ(form->edtTransacoes->text(), "'E01'");

  // Serviços without dates: refused before the run starts.
  dialogos.Mensagens.clear();
  Clica(form->rbtTipoItensServicos);
  Clica(form->btnExecutar);
  EXPECT_EQ(Mensagens(), QStringList{"Datas devem ser preenchidas"});
  EXPECT_EQ(LinhasDoLog(form->Log()), lLog);
  Clica(form->rbtTipoItensPecas);

  // A new run over invoices found: Não runs nothing.
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 3);
  dialogos.Mensagens.clear();
  dialogos.RespondeMensagem(mrNo);
  Clica(form->btnExecutar);
  EXPECT_EQ(Mensagens(), QStringList{sPerguntaApagar});
  EXPECT_EQ(LinhasDoLog(form->Log()), lLog);
  EXPECT_EQ(Encontradas(), 3);

  dialogos.RespondeMensagem(mrNo);
  Clica(form->btnFechar);
  EXPECT_TRUE(perguntado(sPerguntaSair));
  EXPECT_TRUE(form && form->isVisible());
  EXPECT_TRUE(janela->isVisible());

  // Sim: Limpar empties it.
  dialogos.RespondeMensagem(mrYes);
  Clica(form->btnLimpar);
  EXPECT_TRUE(form->Log().Vazio());
  EXPECT_TRUE(form->mmoLog->toPlainText().isEmpty());
}

// "Imprimir Erros" is enabled while the log holds an error only: not after a clean run made on
// the log tab, not after Limpar. The bar of "Processamento concluído" goes after a refused
// search, a refused folder and Limpar.
TEST_F(JanelaDemo, ImprimirErrosEBarraSeguemOLog)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  EXPECT_FALSE(form->btnImprimir->isEnabled());
  BuscaEExecuta();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabLog);
  EXPECT_TRUE(form->btnImprimir->isEnabled());
  EXPECT_TRUE(form->cxProgressBar->isVisible());
  EXPECT_EQ(form->cxProgressBar->text(), "Processamento concluído");

  // Invoice 5101 alone, run from the log tab: no error.
  form->edtNumeroNota->setValue(5101);
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 1);
  QTabBar* abas = form->PageControl1->tabBar();
  QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(form->PageControl1->indexOf(form->tabLog)).center());
  ASSERT_EQ(form->PageControl1->currentWidget(), form->tabLog);
  Clica(form->btnExecutar);
  ASSERT_EQ(LinhasDoLog(form->Log()).size(), 1);
  EXPECT_TRUE(LinhasDoLog(form->Log()).first().endsWith(" OK."));
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tabLog);
  EXPECT_FALSE(form->btnImprimir->isEnabled());
  EXPECT_TRUE(form->cxProgressBar->isVisible());

  // A search refused (the period ends before it starts).
  Ativa();
  form->edtNumeroNota->setValue(0);
  form->PageControl1->setCurrentWidget(form->tabBusca);
  form->edtDataIni->SetDate(QDate(2026, 11, 30));
  form->edtDataFin->SetDate(QDate(2026, 11, 1));
  Clica(form->btnBuscar);
  EXPECT_EQ(Mensagens().last(), "A data final não pode ser anterior à data inicial.");
  EXPECT_FALSE(form->cxProgressBar->isVisible());

  // A folder refused.
  form->edtDataIni->Clear();
  form->edtDataFin->Clear();
  BuscaEExecuta();
  ASSERT_TRUE(form->cxProgressBar->isVisible());
  form->PageControl1->setCurrentWidget(form->tabBusca);
  Clica(form->chkLerDiretorio);
  ASSERT_TRUE(form->chkLerDiretorio->isChecked());
  Ativa();
  form->edtDirEntradaXML->setFocus();
  QTest::keyClicks(form->edtDirEntradaXML, QDir(sPasta).filePath("nao-existe"));
  QTest::keyClick(form->edtDirEntradaXML, Qt::Key_Tab);
  EXPECT_EQ(Mensagens().last(), "Informe um diretório de entrada válido.");
  EXPECT_FALSE(form->cxProgressBar->isVisible());

  // Limpar after a run with errors, on the log tab.
  Ativa();
  form->edtDirEntradaXML->clear();
  Clica(form->chkLerDiretorio);
  ASSERT_FALSE(form->chkLerDiretorio->isChecked());
  dialogos.RespondeMensagem(mrYes); // the previous log goes
  BuscaEExecuta();
  ASSERT_EQ(form->PageControl1->currentWidget(), form->tabLog);
  ASSERT_TRUE(form->btnImprimir->isEnabled());
  dialogos.RespondeMensagem(mrYes);
  Clica(form->btnLimpar);
  EXPECT_TRUE(form->Log().Vazio());
  EXPECT_FALSE(form->btnImprimir->isEnabled());
  EXPECT_FALSE(form->cxProgressBar->isVisible());
}

// During a run what would act looks disabled, as it does nothing then: the main window's menus,
// the form's buttons, the kind, the fields of the option pages and of the search, the tabs and
// the log's buttons; Esc still asks to stop. Once it ends they are enabled again (Imprimir Erros
// for the error the run logged; Executar not, its rows gone with the run) and the keyboard is
// back in the field it was in.
TEST_F(JanelaDemo, DuranteAExecucaoOQueNaoAgeFicaDesabilitado)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  form->edtTransacoes->setText("'E01'");
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 3);
  const std::vector<std::pair<const char*, QWidget*>> lControles{
      {"menus", janela->menuBar()},
      {"Limpar", form->btnLimpar},
      {"Executar", form->btnExecutar},
      {"Fechar", form->btnFechar},
      {"Tipo", form->rbtTipoItensPecas},
      {"Empresa/Revenda", form->edtEmpresaRevenda},
      {"Transações de Entrada", form->edtTransacoes},
      {"Ler XMLs do diretório", form->chkLerDiretorio},
      {"Prefixos", form->edtPrefixos},
      {"Zeros à esquerda", form->ckbRemoverZeros},
      {"Retirar", form->EdtRetirar},
      {"Número", form->edtNumeroNota},
      {"CNPJ do emitente", form->edtCNPJ},
      {"Data Inicial", form->edtDataIni->Edit()},
      {"Buscar", form->btnBuscar},
      {"abas", form->PageControl1->tabBar()},
      {"Salvar Log", form->btnSalvarLog},
      {"Imprimir Erros", form->btnImprimir},
  };
  const auto habilitados = [&] {
    QStringList l;
    for (const auto& [sNome, w] : lControles)
      if (w->isEnabled())
        l << QString::fromUtf8(sNome);
    return l;
  };
  QStringList lDurante;
  int iAvancos = 0;
  QObject::connect(form->cxProgressBar, &QProgressBar::valueChanged, form, [&] {
    ++iAvancos;
    lDurante << habilitados();
    if (iAvancos == 1) {
      dialogos.RespondeMensagem(mrNo);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : janela.get(), Qt::Key_Escape);
    }
  });
  form->edtPrefixos->setFocus();
  ASSERT_TRUE(ComandoPorAtalho(form->btnExecutar, Qt::Key_E, janela.get()));
  ASSERT_EQ(LinhasDoLog(form->Log()).size(), 3);
  EXPECT_GT(iAvancos, 1);
  EXPECT_TRUE(lDurante.isEmpty()) << lDurante.join(", ").toStdString();
  EXPECT_TRUE(Mensagens().contains("Interromper a atualização após a nota em andamento?"));
  EXPECT_EQ(habilitados().join(", "),
            "menus, Limpar, Fechar, Tipo, Empresa/Revenda, Transações de Entrada, Ler XMLs do "
            "diretório, Prefixos, Zeros à esquerda, Retirar, Número, CNPJ do emitente, Data "
            "Inicial, Buscar, abas, Salvar Log, Imprimir Erros");
  EXPECT_EQ(QApplication::focusWidget(), form->edtPrefixos);
}

// Serviços: the client's document shown as its kind says, a company's CNPJ of few digits
// (00.000.000/0001-91) as a CNPJ, a person's number as a CPF.
TEST_F(JanelaDemo, ServicosMostramCpfOuCnpjPeloTipoDoCliente)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  Executa({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CGCCPF) values (30, 'BANCO DO BRASIL SA', 'J', 191)",
           "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CGCCPF) values (31, 'JOSE DA SILVA', 'F', 39053344705)",
           "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
           " CONTADOR, CLIENTE, STATUS, DTA_ENTRADA_SAIDA, VAL_ICMS) values (1, 1, 9001, '1', 'E01', 1, 30, 'F',"
           " '2026-11-20', 18)",
           "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
           " CONTADOR, CLIENTE, STATUS, DTA_ENTRADA_SAIDA, VAL_ICMS) values (1, 1, 9002, '1', 'E01', 1, 31, 'F',"
           " '2026-11-21', 18)"});
  Clica(form->rbtTipoItensServicos);
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 2);
  QMap<int, QString> lMostrados;
  const QAbstractItemModel* m = form->gridResultado->model();
  const int iNumero = form->gridResultado->Modelo()->ColunaDoCampo("NUMERO_NOTA_FISCAL");
  const int iCliente = form->gridResultado->Modelo()->ColunaDoCampo("CNPJ_CLIENTE");
  for (int i = 0; i < m->rowCount(); ++i)
    lMostrados.insert(m->index(i, iNumero).data().toInt(), TextoMostrado(form->gridResultado, m->index(i, iCliente)));
  EXPECT_EQ(lMostrados.value(9001), "00.000.000/0001-91");
  EXPECT_EQ(lMostrados.value(9002), "390.533.447-05");
  // Its caption is true of both.
  EXPECT_EQ(m->headerData(iCliente, Qt::Horizontal).toString(), "CPF/CNPJ do cliente");
  Clica(form->rbtTipoItensPecas);
  EXPECT_EQ(form->gridResultado->model()->headerData(4, Qt::Horizontal).toString(), "CNPJ do emitente");
}

// An issuer with an alphanumeric CNPJ: the public sample issued by 12.ABC.345/01DE-35 (its key
// carries the CNPJ; the numeric column of the stored document cannot), entered by the
// dealership, is found by that CNPJ typed in the filter and shown with it and its name in the
// grid. A CNPJ of digits finds the invoices it found before.
TEST_F(JanelaDemo, EmitenteComCnpjAlfanumericoPeloFiltro)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  const QString sChaveOriginal = "41170706117473000150550010000463201612756527";
  const QString sChave = "41170712ABC34501DE35550010000463201612756521";
  QFile arq(ArquivoFixture("samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml"));
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  QString sXml = QString::fromUtf8(arq.readAll());
  ASSERT_EQ(sXml.count(sChaveOriginal), 3);
  sXml.replace(sChaveOriginal, sChave)
      .replace("<CNPJ>06117473000150</CNPJ>", "<CNPJ>12ABC34501DE35</CNPJ>")
      .replace("<cDV>7</cDV>", "<cDV>1</cDV>");
  Executa({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (40, 'UNIMAKE SOLUCOES CORPORATIVAS LTDA', 'J')",
           "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (40, '12ABC34501DE35')"});
  Executa("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
          " CONTADOR, CLIENTE, STATUS, DTA_ENTRADA_SAIDA, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 1, 46320, '1',"
          " 'E01', 1, 40, 'F', '2017-07-14', 'PR', ?)",
          {sChave});
  Executa("insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, CNPJ_EMISSOR, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
          " DTA_EMISSAO, CNPJ_DESTINATARIO, VAL_NOTA, CONHECIMENTO_FRETE, XML_NOTA) values (100, ?, null, 46320, 1,"
          " '2017-07-12', 27373722000148, 84.90, 'N', ?)",
          {sChave, sXml});

  form->edtCNPJ->setFocus();
  QTest::keyClick(form->edtCNPJ, Qt::Key_Home);
  QTest::keyClicks(form->edtCNPJ, "12abc34501de35");
  EXPECT_EQ(form->edtCNPJ->text(), "12.ABC.345/01DE-35");
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 1) << Mensagens().join('\n').toStdString();
  const QAbstractItemModel* m = form->gridResultado->model();
  EXPECT_EQ(m->index(0, 3).data().toString(), sChave);
  EXPECT_EQ(TextoMostrado(form->gridResultado, m->index(0, 4)), "12.ABC.345/01DE-35");
  EXPECT_EQ(m->index(0, 5).data().toString(), "UNIMAKE SOLUCOES CORPORATIVAS LTDA");

  // A CNPJ of digits: the distributor's three entered invoices, as before.
  form->edtCNPJ->clear();
  QTest::keyClicks(form->edtCNPJ, "45731089000102");
  Clica(form->btnBuscar);
  ASSERT_EQ(Encontradas(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(TextoMostrado(form->gridResultado, m->index(i, 4)), "45.731.089/0001-02");
}

// The mnemonics of a window: each key with the texts that carry it, from the visible widgets
// (buttons, labels of a field, tabs, group titles) and the menu bar.
QMultiMap<QKeySequence, QString> Mnemonicos(QWidget* pJanela)
{
  QMultiMap<QKeySequence, QString> l;
  const auto anota = [&l](const QString& sTexto) {
    const QKeySequence tecla = QKeySequence::mnemonic(sTexto);
    if (!tecla.isEmpty())
      l.insert(tecla, sTexto);
  };
  for (QWidget* w : pJanela->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(pJanela))
      continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      anota(b->text());
    else if (auto* lbl = qobject_cast<QLabel*>(w); lbl && lbl->buddy())
      anota(lbl->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      anota(g->title());
    else if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i)
        anota(t->tabText(i));
    else if (auto* mb = qobject_cast<QMenuBar*>(w))
      for (QAction* a : mb->actions())
        anota(a->text());
  }
  return l;
}

// The keys used twice in a window.
QStringList Repetidos(const QMultiMap<QKeySequence, QString>& l)
{
  QStringList lRepetidos;
  for (const QKeySequence& k : l.uniqueKeys())
    if (l.count(k) > 1)
      lRepetidos << QStringList(l.values(k)).join(" / ");
  return lRepetidos;
}

// Every choice of the working window has its mnemonic (the kinds, the folder source, the
// prefixes, the five cleanings of the code), and no key serves two things in the main window,
// whatever kind, page and tab show; Alt with a field's letter brings the keyboard to it. Alterar
// Senha and the sign-in reach each field by its label's mnemonic, each key used once.
TEST_F(JanelaDemo, MnemonicosSemRepeticao)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  TfrmMntSenha senha(*janela->AplicacaoPrograma(), *janela->ConexaoPrograma(), *janela->GeralPrograma());
  TfrmLogin* login = janela->LoginPrograma();
  ASSERT_TRUE(login);
  for (QDialog* dlg : std::initializer_list<QDialog*>{&senha, login}) {
    QList<QLineEdit*> lSemRotulo;
    for (QLineEdit* edt : dlg->findChildren<QLineEdit*>()) {
      if (!edt->isVisibleTo(dlg) || qobject_cast<QAbstractSpinBox*>(edt->parentWidget()))
        continue;
      bool bComRotulo = false;
      for (QLabel* lbl : dlg->findChildren<QLabel*>())
        bComRotulo = bComRotulo || (lbl->buddy() == edt && !QKeySequence::mnemonic(lbl->text()).isEmpty());
      if (!bComRotulo)
        lSemRotulo << edt;
    }
    EXPECT_TRUE(lSemRotulo.isEmpty()) << dlg->windowTitle().toStdString() << ": "
                                      << (lSemRotulo.isEmpty() ? "" : lSemRotulo.first()->objectName().toStdString());
    EXPECT_TRUE(Repetidos(Mnemonicos(dlg)).isEmpty())
        << dlg->windowTitle().toStdString() << ": " << Repetidos(Mnemonicos(dlg)).join("; ").toStdString();
  }

  for (QWidget* w :
       std::initializer_list<QWidget*>{form->rbtTipoItensPecas, form->rbtTipoItensVeiculos, form->rbtTipoItensServicos,
                                       form->chkLerDiretorio, form->ckbRemoverZeros, form->ckbRemoverEspacos,
                                       form->ckbRemoverBarras, form->ckbRemoveponto, form->ckbRemovertraco})
    EXPECT_FALSE(QKeySequence::mnemonic(static_cast<QAbstractButton*>(w)->text()).isEmpty())
        << w->objectName().toStdString();
  EXPECT_FALSE(QKeySequence::mnemonic(form->lblPrefixos->text()).isEmpty());
  EXPECT_EQ(form->lblPrefixos->buddy(), form->edtPrefixos);

  for (QRadioButton* tipo : {form->rbtTipoItensPecas, form->rbtTipoItensServicos})
    for (QWidget* aba : {form->tabBusca, form->tabResultado, form->tabLog}) {
      tipo->setChecked(true);
      form->PageControl1->setCurrentWidget(aba);
      const QStringList lRepetidos = Repetidos(Mnemonicos(janela.get()));
      EXPECT_TRUE(lRepetidos.isEmpty()) << tipo->text().toStdString() << " " << aba->objectName().toStdString() << ": "
                                        << lRepetidos.join("; ").toStdString();
    }
  form->rbtTipoItensPecas->setChecked(true);
  form->PageControl1->setCurrentWidget(form->tabBusca);
  ASSERT_FALSE(QKeySequence::mnemonic(form->lblPrefixos->text()).isEmpty());
  QTest::keyClick(form->rbtTipoItensPecas, QKeySequence::mnemonic(form->lblPrefixos->text())[0].key(), Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), form->edtPrefixos);
  ASSERT_FALSE(QKeySequence::mnemonic(form->ckbRemoverBarras->text()).isEmpty());
  QTest::keyClick(form->edtPrefixos, QKeySequence::mnemonic(form->ckbRemoverBarras->text())[0].key(), Qt::AltModifier);
  // A mnemonic clicks its button the way a click by the user looks (after a short while).
  EXPECT_TRUE(QTest::qWaitFor([this] { return form->ckbRemoverBarras->isChecked(); }, iEsperaTeste));
}

// After Lado a Lado, after a restore of the working window and in a smaller main window, the
// inner window that cannot be made as small as the area, without squeezing its controls, is
// reached by the area's scroll bars: its buttons can be brought into view.
TEST_F(JanelaDemo, LadoALadoERestauracaoComBarrasDeRolagem)
{
  ASSERT_NO_FATAL_FAILURE(Abre(QSize(800, 600)));
  QMdiArea* area = janela->mdiArea;
  QMdiSubWindow* trabalho = area->subWindowList().first();
  const auto alcancavel = [&](const char* sQuando) {
    QApplication::processEvents();
    const QSize tamanho = area->viewport()->size();
    const QRect r = trabalho->geometry();
    // Not squeezed below what its controls need.
    EXPECT_GE(r.width(), trabalho->minimumSizeHint().width()) << sQuando;
    EXPECT_GE(r.height(), trabalho->minimumSizeHint().height()) << sQuando;
    EXPECT_TRUE(r.width() <= tamanho.width() || area->horizontalScrollBar()->isVisible()) << sQuando;
    EXPECT_TRUE(r.height() <= tamanho.height() || area->verticalScrollBar()->isVisible()) << sQuando;
    // Scrolled to the right, the buttons at the window's top right are in view; scrolled down, its
    // status bar at the bottom.
    const auto visto = [&](QWidget* w, int iHorizontal, int iVertical) {
      area->horizontalScrollBar()->setValue(iHorizontal);
      area->verticalScrollBar()->setValue(iVertical);
      QApplication::processEvents();
      // Its left end (the status bar is wider than the area).
      const QRect rVisto(w->mapTo(area->viewport(), QPoint(0, 0)), QSize(std::min(w->width(), 100), w->height()));
      EXPECT_TRUE(area->viewport()->rect().contains(rVisto)) << sQuando << " " << w->objectName().toStdString();
    };
    visto(form->btnFechar, area->horizontalScrollBar()->maximum(), 0);
    visto(form->bar, 0, area->verticalScrollBar()->maximum());
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
  };
  janela->ExecutaMenuFixo(983000); // Lado a Lado
  alcancavel("lado a lado");
  trabalho->showMaximized();
  trabalho->showNormal();
  alcancavel("restaurada");
  janela->resize(640, 480);
  alcancavel("janela menor");
}

// After Cascata in a small main window, and after a restore, the area shows only part of the
// working window: Tab into a field outside that part scrolls the area to it.
TEST_F(JanelaDemo, TabLevaAAreaAoCampo)
{
  ASSERT_NO_FATAL_FAILURE(Abre(QSize(640, 480)));
  QMdiArea* area = janela->mdiArea;
  QMdiSubWindow* trabalho = area->subWindowList().first();
  const QList<std::pair<const char*, std::function<void()>>> lComo{
      {"cascata", [this] { janela->ExecutaMenuFixo(982000); }},
      {"restaurada",
       [trabalho] {
         trabalho->showMaximized();
         trabalho->showNormal();
       }},
  };
  for (const auto& [sComo, fArruma] : lComo) {
    SCOPED_TRACE(sComo);
    fArruma();
    QApplication::processEvents();
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    form->rbtTipoItensPecas->setFocus();
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    bool bRolou = false;
    // Tab round the form's fields and buttons: each one reached is in view (its start, when it is
    // larger than the area).
    for (int i = 0; i < 24; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* w = QApplication::focusWidget();
      ASSERT_TRUE(w && form->isAncestorOf(w));
      const QRect rVisto(w->mapTo(area->viewport(), QPoint(0, 0)),
                         w->size().boundedTo(area->viewport()->size() - QSize(8, 8)));
      EXPECT_TRUE(area->viewport()->rect().contains(rVisto)) << w->objectName().toStdString();
      bRolou = bRolou || area->verticalScrollBar()->value() > 0;
    }
    EXPECT_TRUE(bRolou);
  }
}

// Beside a working window that is not maximised, the mailbox is wide enough for Enviados as for
// Entrada: a sent message whose subject needs more room than the received ones is seen whole
// when its tab is shown, without sideways scrolling, the window inside the area.
TEST_F(JanelaDemo, CorreioEnviadosSemRolarDeLado)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  const QString sHoje = QDate::currentDate().toString("yyyy-MM-dd");
  Executa({"insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (2, 'BETO', 'ROBERTO DE ALMEIDA', 'S')",
           QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, MENSAGEM,"
                          " SITUACAO) values (2, 1, '%1 10:00:00', 'Notas ok', 'ok', 'N')")
               .arg(sHoje),
           QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, MENSAGEM,"
                          " SITUACAO) values (1, 2, '%1 11:00:00', 'CONFERENCIA DAS NOTAS DE NOVEMBRO E DEZ', 'ok',"
                          " 'N')")
               .arg(sHoje)});
  janela->mdiArea->subWindowList().first()->showNormal();
  janela->ExecutaMenuFixo(16000);
  QApplication::processEvents();
  TfrmCorreio* correio = janela->mdiArea->findChild<TfrmCorreio*>();
  ASSERT_TRUE(correio);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([correio] { return correio->pgeCaixa->currentWidget() == correio->tabEnviados; }, iEsperaTeste));
  QApplication::processEvents();
  QTableView* grd = correio->grdEnviados;
  ASSERT_EQ(grd->model()->rowCount(), 1);
  EXPECT_LE(grd->horizontalHeader()->length(), grd->viewport()->width());
  EXPECT_EQ(grd->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(janela->mdiArea->viewport()->rect().contains(correio->parentWidget()->geometry()));
}

// Beside a working window that is not maximised, the mailbox opens wide enough for its grid:
// the columns need no sideways scrolling, and the window lies inside the area.
TEST_F(JanelaDemo, CorreioAoLadoSemRolarDeLado)
{
  ASSERT_NO_FATAL_FAILURE(Abre());
  Executa({"insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO) values (2, 'BETO', 'ROBERTO DE ALMEIDA', 'S')",
           QStringLiteral("insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, MENSAGEM,"
                          " SITUACAO) values (2, 1, '%1 10:00:00', 'Notas de novembro conferidas', 'ok', 'N')")
               .arg(QDate::currentDate().toString("yyyy-MM-dd"))});
  janela->mdiArea->subWindowList().first()->showNormal();
  janela->ExecutaMenuFixo(16000);
  QApplication::processEvents();
  TfrmCorreio* correio = janela->mdiArea->findChild<TfrmCorreio*>();
  ASSERT_TRUE(correio);
  QTableView* grd = correio->grdEntrada;
  ASSERT_EQ(grd->model()->rowCount(), 1);
  EXPECT_LE(grd->horizontalHeader()->length(), grd->viewport()->width());
  EXPECT_EQ(grd->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(janela->mdiArea->viewport()->rect().contains(correio->parentWidget()->geometry()));
}

} // namespace
