// The demo folder of the main command: built fresh, the program starts on it and signs in with
// the demo user, the update of its documents gives updated invoices and every kind of failure
// line, and its window reaches its commands from the keyboard. The shared folder's Firebird root of
// the tests where several workstations share its database.

#include "tests/updater/test_DesassistidoDemo.h"

namespace {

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

} // namespace

