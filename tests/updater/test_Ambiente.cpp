// The environment dialog and the environment switch of the main window on a real database:
// the dealerships offered, the stock recount in the chosen dealership, the user's cashier,
// salesman and department there, the session row, and the switch applied or undone.

#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/LarguraMostrada.h"
#include "tests/support/Tela.h"
#include "tests/support/TextoPintado.h"
#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"
#include "ui/DatePicker.h"
#include "updater/AtualizaDados.h"
#include "updater/MntAmbiente.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

namespace {

class Ambiente : public ::testing::Test, public TProgramaComando
{
protected:
  void SetUp() override
  {
    Programa.Banco().Executa({
        "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, UF) "
        "values (1, 2, 'FILIAL LTDA', 'FILIAL', 'N', 'SP')",
        "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, UF) "
        "values (2, 1, 'OUTRA EMPRESA LTDA', 'OUTRA', 'N', 'SP')",
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, PADRAO) values (1, 1, 2, 7, 'N')",
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 2, 33, 1, 4)",
    });
    ASSERT_TRUE(Inicia());
  }
  TAplicacao& Apl() { return *Janela->AplicacaoPrograma(); }
  std::unique_ptr<TfrmMntAmbiente> Dialogo()
  {
    auto dlg = std::make_unique<TfrmMntAmbiente>(Apl(), *Janela->ConexaoPrograma(), *Janela->GeralPrograma());
    dlg->FormShow();
    return dlg;
  }
  QStringList Itens(const TfrmMntAmbiente& dlg)
  {
    QStringList l;
    for (int i = 0; i < dlg.cbxRevenda->count(); ++i)
      l << dlg.cbxRevenda->itemText(i);
    return l;
  }
  void Escolhe(TfrmMntAmbiente& dlg, const QString& sInicio)
  {
    for (int i = 0; i < dlg.cbxRevenda->count(); ++i)
      if (dlg.cbxRevenda->itemText(i).startsWith(sInicio))
        dlg.cbxRevenda->setCurrentIndex(i);
  }
  QVariantList Sessao()
  {
    QSqlQuery q(Programa.Banco().Conexao());
    q.exec(QStringLiteral("select EMPRESA, REVENDA from GER_SESSAO_USUARIO where ID = %1")
               .arg(qint64(Janela->ConexaoPrograma()->RetornaIDSessaoUsuario())));
    return q.next() ? QVariantList{q.value(0), q.value(1)} : QVariantList{};
  }
};

TEST_F(Ambiente, RevendasOferecidas)
{
  // A user without group reaches every dealership; the name follows the footer switch.
  auto dlg = Dialogo();
  EXPECT_EQ(Itens(*dlg), (QStringList{"[1.1] AUTO CENTER", "[1.2] FILIAL LTDA", "[2.1] OUTRA EMPRESA LTDA"}));
  EXPECT_EQ(dlg->cbxRevenda->currentIndex(), 0);
  EXPECT_EQ(dlg->dtpData->Date(), Apl().DataProcessamento());
  EXPECT_EQ(dlg->windowTitle(), "Ambiente");
  EXPECT_EQ(dlg->lblBanco->text(), "INTERBASE");
  EXPECT_EQ(dlg->lblLocal->text(), "ZEP - " + Apl().DataBase());

  // A user of a group reaches his own dealerships only.
  Apl().SetGrupoUsu(3);
  Apl().SetRevenda(2);
  dlg = Dialogo();
  EXPECT_EQ(Itens(*dlg), (QStringList{"[1.1] AUTO CENTER", "[1.2] FILIAL LTDA"}));
  EXPECT_EQ(dlg->cbxRevenda->currentText(), "[1.2] FILIAL LTDA");
  // The current dealership out of the list: the first one is chosen.
  Apl().SetEmpresa(2);
  Apl().SetRevenda(1);
  dlg = Dialogo();
  EXPECT_EQ(dlg->cbxRevenda->currentIndex(), 0);
  Apl().SetEmpresa(1);
  Apl().SetRevenda(1);
  Apl().SetGrupoUsu(0);
}

// Laid out, the dialog shows the dealership chosen whole, however long its name: the part of the
// box's text area in view is as wide as the entry's text.
TEST_F(Ambiente, RevendaLongaMostradaInteira)
{
  const QString sLonga = u"[1.2] FILIAL NORTE COMERCIO DE PECAS E SERVICOS AUTOMOTIVOS LTDA"_qs;
  Programa.Banco().Executa({"update GER_REVENDA set RAZAO_SOCIAL = 'FILIAL NORTE COMERCIO DE PECAS E SERVICOS "
                            "AUTOMOTIVOS LTDA' where EMPRESA = 1 and REVENDA = 2"});
  TfrmMntAmbiente dlg(Apl(), *Janela->ConexaoPrograma(), *Janela->GeralPrograma());
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, iEsperaTeste));
  Escolhe(dlg, "[1.2]");
  ASSERT_EQ(dlg.cbxRevenda->currentText(), sLonga);
  const int iTexto = dlg.cbxRevenda->fontMetrics().horizontalAdvance(sLonga);
  EXPECT_TRUE(QTest::qWaitFor([&] { return LarguraMostradaDoTexto(dlg.cbxRevenda) >= iTexto; }, iEsperaTeste))
      << LarguraMostradaDoTexto(dlg.cbxRevenda) << " < " << iTexto;
  dlg.reject();
}

// On a screen of 1366 by 768, Ambiente opened by a double click on the main window's status bar,
// a dealership of 100 characters chosen from the keyboard, or already the current one when it
// opens: the dialog's frame stays on the screen and its buttons within reach; the name is shown
// whole where the screen leaves room for it, else elided with the whole name as the box's tip.
TEST_F(Ambiente, RevendaLongaCabeNaTela)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sReal =
      u"COMERCIO DE PECAS E SERVICOS AUTOMOTIVOS DA REGIAO METROPOLITANA NORTE DE SAO PAULO FILIAL LTDA"_qs;
  const struct
  {
    QString sNome;
    bool bInteira; // the name fits on the screen
    bool bCorrente; // the current dealership when the dialog opens
  } Casos[] = {
      {sReal + QString(100 - sReal.size(), u'.'), true, false},
      {QString(100, u'W'), false, false},
      {sReal + QString(100 - sReal.size(), u'.'), true, true},
      {QString(100, u'W'), false, true},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sNome.left(12).toStdString() + (c.bCorrente ? ", current" : ", chosen"));
    Apl().SetRevenda(c.bCorrente ? 2 : 1);
    ASSERT_EQ(c.sNome.size(), 100);
    QSqlQuery q(Programa.Banco().Conexao());
    q.prepare("update GER_REVENDA set RAZAO_SOCIAL = ? where EMPRESA = 1 and REVENDA = 2");
    q.addBindValue(c.sNome);
    ASSERT_TRUE(q.exec());
    const QString sEntrada = u"[1.2] "_qs + c.sNome;
    sModal.clear();
    RespondeProximoModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
      dlg->cbxRevenda->setFocus();
      if (!c.bCorrente)
        QTest::keyClick(dlg->cbxRevenda, Qt::Key_Down);
      EXPECT_EQ(dlg->cbxRevenda->currentText(), sEntrada);
      // The dialog takes its new size and lays itself out.
      ProcessaPostados();
      EXPECT_TRUE(QTest::qWaitFor([&] { return DentroDaTela(dlg); }, iEsperaTeste)) << DentroDaTela(dlg).message();
      for (QWidget* b : {dlg->btnOk, dlg->btnCancelar})
        EXPECT_TRUE(AoAlcance(b));
      const int iTexto = dlg->cbxRevenda->fontMetrics().horizontalAdvance(sEntrada);
      const QStringList lPintados = TextosPintados(dlg->cbxRevenda);
      if (c.bInteira) {
        EXPECT_GE(LarguraMostradaDoTexto(dlg->cbxRevenda), iTexto);
        EXPECT_EQ(lPintados, QStringList{sEntrada});
      } else {
        ASSERT_EQ(lPintados.size(), 1);
        EXPECT_TRUE(lPintados[0].endsWith(QChar(0x2026))) << lPintados[0].toStdString();
        EXPECT_TRUE(sEntrada.startsWith(lPintados[0].chopped(1)));
        EXPECT_LE(dlg->cbxRevenda->fontMetrics().horizontalAdvance(lPintados[0]),
                  LarguraMostradaDoTexto(dlg->cbxRevenda));
        EXPECT_EQ(dlg->cbxRevenda->toolTip(), sEntrada);
      }
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QTest::mouseDClick(Janela->statusBar(), Qt::LeftButton);
    EXPECT_EQ(sModal, "Ambiente");
    EXPECT_EQ(Apl().Revenda(), c.bCorrente ? 2 : 1);
  }
  Apl().SetRevenda(1);
}

TEST_F(Ambiente, OkPreparaOUsuarioEMoveASessao)
{
  // A date the new dealership takes: the user may move it (function 247), inside its month.
  Programa.Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 247)"});
  ASSERT_EQ(Sessao(), (QVariantList{1, 1}));
  auto dlg = Dialogo();
  Escolhe(*dlg, "[1.2]");
  const QDate dNova = QDate::currentDate().addDays(QDate::currentDate().day() == 1 ? 1 : -1);
  dlg->dtpData->SetDate(dNova);
  dlg->btnOk->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->NovaData, dNova);
  EXPECT_EQ(dlg->NovaEmpresa, 1);
  EXPECT_EQ(dlg->NovaRevenda, 2);
  EXPECT_EQ(Apl().CaixaUsuarioRevenda(), 7);
  EXPECT_EQ(Apl().VendedorUsuario(), 33);
  EXPECT_EQ(Apl().DepartamentoUsuario(), 4);
  // The session row moves with the caller's confirmation, in the same transaction.
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
  EXPECT_TRUE(dlg->ConfirmaTroca());
  EXPECT_EQ(Sessao(), (QVariantList{1, 2}));
  // The application object itself is the caller's to change.
  EXPECT_EQ(Apl().Revenda(), 1);
}

// A switch left unconfirmed (the dialog goes without it) is undone: session row, cashier,
// salesman and department as they were.
TEST_F(Ambiente, OkSemConfirmacaoEDesfeito)
{
  Apl().SetCaixaUsuarioRevenda(3);
  Apl().SetVendedorUsuario(11);
  Apl().SetDepartamentoUsuario(12);
  {
    auto dlg = Dialogo();
    Escolhe(*dlg, "[1.2]");
    dlg->btnOk->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Apl().VendedorUsuario(), 33);
  }
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
  EXPECT_EQ(Apl().CaixaUsuarioRevenda(), 3);
  EXPECT_EQ(Apl().VendedorUsuario(), 11);
  EXPECT_EQ(Apl().DepartamentoUsuario(), 12);
  EXPECT_FALSE(Janela->ConexaoPrograma()->EmTransacao());
}

// A switch whose transaction cannot start is refused with the reason, and nothing moves.
TEST_F(Ambiente, TransacaoQueNaoComecaRecusaATroca)
{
  TdmConexao& con = *Janela->ConexaoPrograma();
  ASSERT_TRUE(con.IniciaTransacao());
  auto dlg = Dialogo();
  Escolhe(*dlg, "[1.2]");
  dlg->btnOk->click();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_TRUE(UltimaMensagem().startsWith("Troca de ambiente não realizada: ")) << UltimaMensagem().toStdString();
  EXPECT_EQ(Dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_EQ(dlg->NovaRevenda, 0);
  con.RollbackTransacao();
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
}

TEST_F(Ambiente, CancelarNaoMudaNada)
{
  auto dlg = Dialogo();
  Escolhe(*dlg, "[1.2]");
  dlg->btnCancelar->click();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_FALSE(dlg->NovaData.isValid());
  EXPECT_EQ(dlg->NovaEmpresa, 0);
  EXPECT_EQ(dlg->NovaRevenda, 0);
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
}

TEST_F(Ambiente, ApuracaoDeEstoqueNaRevendaEscolhida)
{
  Programa.Banco().Executa({"insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) "
                            "values (-5, 2, 1, 2, 'S')"});
  const QString sApuracao = "O usuário USUARIO INATIVO está executando o processo de Apuração de quantidades "
                            "e saldos do estoque, para todo o estoque.";
  // A signed-in user may not switch.
  auto dlg = Dialogo();
  Escolhe(*dlg, "[1.2]");
  dlg->btnOk->click();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(UltimaMensagem(), sApuracao + " Troca de ambiente não permitida.");
  EXPECT_EQ(Dialogos.Mensagens.last().Tipo, mtInformation);
  EXPECT_EQ(dlg->NovaEmpresa, 0);
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
  // The administrator is asked; No keeps the environment, Yes switches.
  Apl().SetUsuario(0);
  for (int iResposta : {mrNo, mrYes}) {
    dlg = Dialogo();
    Escolhe(*dlg, "[1.2]");
    Dialogos.RespondeMensagem(iResposta);
    dlg->btnOk->click();
    EXPECT_EQ(UltimaMensagem(), sApuracao + " Continuar a troca de ambiente?");
    EXPECT_EQ(Dialogos.Mensagens.last().Tipo, mtWarning);
    EXPECT_EQ(dlg->result(), iResposta == mrYes ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dlg->NovaRevenda, iResposta == mrYes ? 2 : 0);
  }
  Apl().SetUsuario(1);
  // Another dealership is free.
  dlg = Dialogo();
  Escolhe(*dlg, "[1.1]");
  dlg->btnOk->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The command 11000 applies the chosen environment to the program.
TEST_F(Ambiente, TrocaDeAmbienteDaJanelaPrincipal)
{
  // Moving the processing date is a right of its own.
  Programa.Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 247)"});
  const QDate dNova = QDate::currentDate().addDays(-3);
  RespondeProximoModal([dNova](QWidget* w) {
    auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
    dlg->cbxRevenda->setCurrentIndex(1);
    dlg->dtpData->SetDate(dNova);
    dlg->btnOk->click();
  });
  Janela->ExecutaMenuFixo(11000);
  EXPECT_EQ(sModal, "Ambiente");
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty()) << UltimaMensagem().toStdString();
  EXPECT_EQ(Apl().Empresa(), 1);
  EXPECT_EQ(Apl().Revenda(), 2);
  EXPECT_EQ(Apl().DataProcessamento(), dNova);
  EXPECT_EQ(Apl().VendedorUsuario(), 33);
  EXPECT_EQ(Janela->TextoPainel(0), dNova.toString("dd/MM/yyyy"));
  EXPECT_EQ(Janela->TextoPainel(2), "");
  EXPECT_EQ(Janela->TextoPainel(3), "Empresa/Revenda [1.2] - " + Apl().RevendaRodape());
  EXPECT_EQ(Apl().RevendaRodape(), "FILIAL LTDA");
  EXPECT_EQ(Sessao(), (QVariantList{1, 2}));
  EXPECT_FALSE(Janela->ConexaoPrograma()->EmTransacao());
  // The working form was closed and opened again.
  ASSERT_EQ(Janelas().size(), 1);
  EXPECT_EQ(Janelas().first()->widget(), Janela->frmAtualizaDados);
}

// On a screen of 1366 by 768, the status bar's dealership panel after a switch to a dealership of
// 100 characters: the panel lies whole in the window and writes what its width holds, elided, the
// whole text and the hint to change it in its tip; back to a short name, it is written whole and
// the tip is the hint alone. Read from what the panel paints and the tip shown.
TEST_F(Ambiente, PainelDaRevendaMostraOQueCabe)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sLongo(100, u'W');
  QSqlQuery q(Programa.Banco().Conexao());
  q.prepare("update GER_REVENDA set RAZAO_SOCIAL = ? where EMPRESA = 1 and REVENDA = 2");
  q.addBindValue(sLongo);
  ASSERT_TRUE(q.exec());
  const QString sDica = u"Duplo clique para alterar ambiente"_qs;
  const struct
  {
    int iItem; // of the dialog's list
    QString sPainel;
    bool bInteiro;
  } Casos[] = {
      {1, u"Empresa/Revenda [1.2] - "_qs + sLongo, false},
      {0, u"Empresa/Revenda [1.1] - AUTO CENTER"_qs, true},
  };
  auto* pPainel = Janela->findChild<QLabel*>("barAmbientePainel3");
  ASSERT_TRUE(pPainel);
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sPainel.left(30).toStdString());
    RespondeProximoModal([&c](QWidget* w) {
      auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
      dlg->cbxRevenda->setCurrentIndex(c.iItem);
      dlg->btnOk->click();
    });
    Janela->ExecutaMenuFixo(11000);
    ASSERT_EQ(Janela->TextoPainel(3), c.sPainel);
    ProcessaPostados();
    EXPECT_EQ(LarguraMostrada(pPainel, pPainel->rect()), pPainel->width());
    const QStringList lPintados = TextosPintados(pPainel);
    ASSERT_EQ(lPintados.size(), 1);
    EXPECT_LE(pPainel->fontMetrics().horizontalAdvance(lPintados[0]), pPainel->contentsRect().width());
    QHelpEvent pedido(QEvent::ToolTip, pPainel->rect().center(), pPainel->mapToGlobal(pPainel->rect().center()));
    QApplication::sendEvent(pPainel, &pedido);
    QString sDicaLida;
    EXPECT_TRUE(DicaMostrada(sDicaLida));
    if (c.bInteiro) {
      EXPECT_EQ(lPintados[0], c.sPainel);
      EXPECT_EQ(sDicaLida, sDica);
    } else {
      EXPECT_TRUE(lPintados[0].endsWith(QChar(0x2026))) << lPintados[0].toStdString();
      EXPECT_TRUE(c.sPainel.startsWith(lPintados[0].chopped(1)));
      EXPECT_EQ(sDicaLida, c.sPainel + u'\n' + sDica);
    }
    QToolTip::hideText();
  }
}

// The working window stays, with its log, until the switch is made: a switch cancelled from the
// keyboard, or refused, leaves it as it was.
TEST_F(Ambiente, JanelaDeTrabalhoFicaAteATrocaSerFeita)
{
  ASSERT_EQ(Janelas().size(), 1);
  QPointer<TfrmAtualizaDados> form = Janela->frmAtualizaDados.data();
  ASSERT_TRUE(form);
  form->Log().Adiciona("linha ainda não salva");

  // Opened by the double click on the status bar, cancelled with Esc.
  RespondeProximoModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  QTest::mouseDClick(Janela->statusBar(), Qt::LeftButton);
  EXPECT_EQ(sModal, "Ambiente");
  ASSERT_TRUE(form);
  ASSERT_EQ(Janelas().size(), 1);
  EXPECT_EQ(Janelas().first()->widget(), form.data());
  EXPECT_EQ(LinhasDoLog(form->Log()), QStringList{"linha ainda não salva"});

  // A dealership whose data cannot be loaded, chosen and confirmed from the keyboard.
  sModal.clear();
  RespondeProximoModal([](QWidget* w) {
    auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
    dlg->cbxRevenda->setFocus();
    QTest::keyClick(dlg->cbxRevenda, Qt::Key_End);
    QTest::keyClick(dlg->cbxRevenda, Qt::Key_Return);
  });
  QTest::mouseDClick(Janela->statusBar(), Qt::LeftButton);
  EXPECT_EQ(sModal, "Ambiente");
  EXPECT_EQ(UltimaMensagem(), "[Erro 2006] Empresa não encontrada. Código [2]");
  ASSERT_TRUE(form);
  ASSERT_EQ(Janelas().size(), 1);
  EXPECT_EQ(LinhasDoLog(form->Log()), QStringList{"linha ainda não salva"});
  EXPECT_EQ(Apl().Revenda(), 1);
}

// OK while the database fails a statement of its checks or preparations (a column they read is
// gone, as any statement fails when the server went): the switch is refused in Portuguese with the
// database's words, the dialog stays open as it was filled, nothing prepared (no transaction, the
// user's cashier, salesman and department and the session row as they were); Cancelar then closes
// it. Each case breaks a step earlier than the one before, the columns staying dropped.
TEST_F(Ambiente, ErroDoBancoNoOkFicaNoDialogo)
{
  const struct
  {
    const char* sPasso;
    const char* sQuebra;
    const char* sColuna;
  } Casos[] = {
      {"the user's salesman", "alter table FAT_VENDEDOR drop DEPARTAMENTO", "DEPARTAMENTO"},
      {"the stock recount", "alter table GER_SESSAO_USUARIO drop ACERTA_ESTOQUE", "ACERTA_ESTOQUE"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sPasso);
    Programa.Banco().Executa({QString::fromLatin1(c.sQuebra)});
    Dialogos.Mensagens.clear();
    Apl().SetCaixaUsuarioRevenda(3);
    Apl().SetVendedorUsuario(11);
    Apl().SetDepartamentoUsuario(12);
    auto dlg = Dialogo();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get(), iEsperaTeste));
    Escolhe(*dlg, "[1.2]");
    ComandoPorClique(dlg->btnOk);
    ASSERT_EQ(Dialogos.Mensagens.size(), 1);
    EXPECT_EQ(Dialogos.Mensagens.last().Tipo, mtError);
    EXPECT_TRUE(UltimaMensagem().startsWith("Troca de ambiente não realizada: ")) << UltimaMensagem().toStdString();
    EXPECT_TRUE(UltimaMensagem().contains(QString::fromLatin1(c.sColuna))) << UltimaMensagem().toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(dlg->cbxRevenda->currentText().startsWith("[1.2]"));
    EXPECT_EQ(dlg->NovaRevenda, 0);
    EXPECT_FALSE(Janela->ConexaoPrograma()->EmTransacao());
    EXPECT_EQ(Apl().CaixaUsuarioRevenda(), 3);
    EXPECT_EQ(Apl().VendedorUsuario(), 11);
    EXPECT_EQ(Apl().DepartamentoUsuario(), 12);
    EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
    ComandoPorClique(dlg->btnCancelar);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
  }
  EXPECT_EQ(Apl().Revenda(), 1);
}

// A dealership whose data cannot be loaded puts the previous environment back.
TEST_F(Ambiente, RevendaQueNaoCarregaVoltaAoAmbienteAnterior)
{
  const QDate dAnterior = Apl().DataProcessamento();
  RespondeProximoModal([](QWidget* w) {
    auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
    dlg->cbxRevenda->setCurrentIndex(2);
    dlg->dtpData->SetDate(QDate(2020, 1, 1));
    dlg->btnOk->click();
  });
  Janela->ExecutaMenuFixo(11000);
  EXPECT_EQ(UltimaMensagem(), "[Erro 2006] Empresa não encontrada. Código [2]");
  EXPECT_EQ(Apl().Empresa(), 1);
  EXPECT_EQ(Apl().Revenda(), 1);
  EXPECT_EQ(Apl().DataProcessamento(), dAnterior);
  EXPECT_EQ(Apl().RevendaRodape(), "AUTO CENTER");
  EXPECT_EQ(Janela->TextoPainel(3), "Empresa/Revenda [1.1] - AUTO CENTER");
}

// The dealership refused after the dialog prepared the user for it: the session row and the
// user's cashier, salesman and department of the new dealership are undone together.
TEST_F(Ambiente, RevendaRecusadaDesfazSessaoECaixaVendedorDepartamento)
{
  Programa.Banco().Executa({
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, PADRAO) values (1, 2, 1, 8, 'N')",
      "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (2, 1, 55, 1, 9)",
  });
  Apl().SetCaixaUsuarioRevenda(3);
  Apl().SetVendedorUsuario(11);
  Apl().SetDepartamentoUsuario(12);
  ASSERT_EQ(Sessao(), (QVariantList{1, 1}));
  RespondeProximoModal([](QWidget* w) {
    auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
    dlg->cbxRevenda->setCurrentIndex(2);
    dlg->btnOk->click();
  });
  Janela->ExecutaMenuFixo(11000);
  EXPECT_EQ(UltimaMensagem(), "[Erro 2006] Empresa não encontrada. Código [2]");
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
  EXPECT_EQ(Apl().CaixaUsuarioRevenda(), 3);
  EXPECT_EQ(Apl().VendedorUsuario(), 11);
  EXPECT_EQ(Apl().DepartamentoUsuario(), 12);
  EXPECT_FALSE(Janela->ConexaoPrograma()->EmTransacao());
}

} // namespace

// From the keyboard: the dialog starts on its first field and reaches the others by their
// mnemonics; confirmed as it was (Alt+O), the working form stays with its results.
TEST_F(Ambiente, ConfirmadoSemMudancaMantemAJanelaDeTrabalho)
{
  QPointer<TfrmAtualizaDados> form = Janela->frmAtualizaDados.data();
  ASSERT_TRUE(form);
  form->Log().Adiciona("resultado da última execução");
  QStringList lFocos;
  RespondeProximoModal([&lFocos](QWidget* w) {
    auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w, iEsperaTeste));
    const auto foco = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    const auto tecla = [w](Qt::Key Tecla) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Tecla, Qt::AltModifier);
    };
    lFocos << foco();
    tecla(Qt::Key_R);
    lFocos << foco();
    tecla(Qt::Key_D);
    lFocos << foco();
    tecla(Qt::Key_O);
    EXPECT_TRUE(QTest::qWaitFor([dlg] { return !dlg->isVisible(); }, iEsperaTeste));
  });
  Janela->ExecutaMenuFixo(11000);
  EXPECT_EQ(sModal, "Ambiente");
  EXPECT_EQ(lFocos, (QStringList{"FEdit", "cbxRevenda", "FEdit"}));
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty()) << UltimaMensagem().toStdString();
  ASSERT_TRUE(form);
  ASSERT_EQ(Janelas().size(), 1);
  EXPECT_EQ(Janelas().first()->widget(), form.data());
  EXPECT_EQ(LinhasDoLog(form->Log()), QStringList{"resultado da última execução"});
  EXPECT_EQ(Apl().Revenda(), 1);
  EXPECT_EQ(Sessao(), (QVariantList{1, 1}));
  EXPECT_FALSE(Janela->ConexaoPrograma()->EmTransacao());
}

// Ambiente with its date emptied, or moved off the server's day by a user without the right to
// (function 247) after another dealership was chosen, confirmed from the keyboard however (Alt+O,
// Enter in the date, Enter or Alt+O after leaving it), opened by the menu command or the status
// bar: the refusal is told, the dialog stays with the keyboard in the date and the dealership
// chosen, and nothing else happens (no question about the working form's unsaved log); Cancelar
// then leaves the environment as it was.
TEST_F(Ambiente, DataRecusadaEAvisadaENaoFechaODialogo)
{
  QPointer<TfrmAtualizaDados> form = Janela->frmAtualizaDados.data();
  ASSERT_TRUE(form);
  form->Log().Adiciona("linha ainda não salva");
  const QDate dAntes = Apl().DataProcessamento();
  const QString sPainel = Janela->TextoPainel(0);
  const std::function<void()> peloMenu = [this] { Janela->ExecutaMenuFixo(11000); };
  const std::function<void()> pelaBarra = [this] { QTest::mouseDClick(Janela->statusBar(), Qt::LeftButton); };
  const QDate dOutroDia = dAntes.addDays(dAntes.day() == 1 ? 1 : -1);
  const char* s2454 = "[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento. (Função 247)";
  const struct
  {
    const char* sComo;
    const std::function<void()>& fAbre;
    bool bSai; // Tab to the dealership before confirming
    Qt::Key eTecla;
    Qt::KeyboardModifiers eModificadores;
    QDate dDigitada;      // null: the date emptied
    const char* sRevenda; // chosen first; null: as it was
    const char* sMensagem;
  } Casos[] = {
      {"menu, Alt+O", peloMenu, false, Qt::Key_O, Qt::AltModifier, QDate(), nullptr, "Informe a data."},
      {"barra, Enter na data", pelaBarra, false, Qt::Key_Return, Qt::NoModifier, QDate(), nullptr, "Informe a data."},
      {"menu, Tab, Enter", peloMenu, true, Qt::Key_Return, Qt::NoModifier, QDate(), nullptr, "Informe a data."},
      {"barra, Tab, Alt+O", pelaBarra, true, Qt::Key_O, Qt::AltModifier, QDate(), nullptr, "Informe a data."},
      {"outro dia, menu, Alt+O", peloMenu, false, Qt::Key_O, Qt::AltModifier, dOutroDia, "[1.2]", s2454},
      {"outro dia, barra, Tab, Enter", pelaBarra, true, Qt::Key_Return, Qt::NoModifier, dOutroDia, "[1.2]", s2454},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sComo);
    Dialogos.Mensagens.clear();
    sModal.clear();
    bool bFicou = false;
    bool bFocoNaData = false;
    QString sTexto;
    QString sEscolhida;
    RespondeProximoModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TfrmMntAmbiente*>(w);
      if (!dlg) {
        w->close();
        return;
      }
      // The offscreen platform activates no window by itself.
      w->activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, iEsperaTeste));
      if (c.sRevenda)
        Escolhe(*dlg, QString::fromLatin1(c.sRevenda));
      QLineEdit* edt = dlg->dtpData->Edit();
      edt->selectAll();
      QTest::keyClick(edt, Qt::Key_Delete);
      edt->setCursorPosition(0);
      QTest::keyClicks(edt, c.dDigitada.toString("ddMMyyyy"));
      if (c.bSai)
        QTest::keyClick(edt, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), c.eTecla, c.eModificadores);
      EXPECT_TRUE(QTest::qWaitFor([this, dlg] { return !Dialogos.Mensagens.isEmpty() || !dlg->isVisible(); }, iEsperaTeste));
      bFicou = dlg->isVisible();
      bFocoNaData = QApplication::focusWidget() == edt;
      sTexto = edt->displayText();
      sEscolhida = dlg->cbxRevenda->currentText();
      if (dlg->isVisible())
        dlg->btnCancelar->click();
    });
    c.fAbre();
    EXPECT_EQ(sModal, "Ambiente");
    EXPECT_TRUE(bFicou);
    EXPECT_TRUE(bFocoNaData);
    EXPECT_EQ(sTexto, c.dDigitada.isValid() ? c.dDigitada.toString("dd/MM/yyyy") : "  /  /    ");
    if (c.sRevenda)
      EXPECT_TRUE(sEscolhida.startsWith(QString::fromLatin1(c.sRevenda))) << sEscolhida.toStdString();
    QStringList lMensagens;
    for (const TPedidoDialogo& m : Dialogos.Mensagens)
      lMensagens << m.sMensagem;
    EXPECT_EQ(lMensagens, QStringList{QString::fromUtf8(c.sMensagem)});
    EXPECT_EQ(Apl().DataProcessamento(), dAntes);
    EXPECT_EQ(Apl().Revenda(), 1);
    EXPECT_EQ(Janela->TextoPainel(0), sPainel);
    ASSERT_TRUE(form);
    ASSERT_EQ(Janelas().size(), 1);
    EXPECT_EQ(Janelas().first()->widget(), form.data());
    EXPECT_EQ(LinhasDoLog(form->Log()), QStringList{"linha ainda não salva"});
    EXPECT_FALSE(Janela->ConexaoPrograma()->EmTransacao());
    Janela->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Janela.get(), iEsperaTeste));
  }
}
