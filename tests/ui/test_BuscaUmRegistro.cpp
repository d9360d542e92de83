/*
 * Opens TfrmBuscaUmRegistro over a small table of clients and their orders and checks what it
 * shows, ticks and copies. A test declares the fields and the statement first, then hands Mostra
 * an action that works the controls while the window is open. Values that action stores in the
 * test's locals are compared after the window has closed, when the dialog's datasets can still be
 * read. Rows filled by the host need no window, so that test calls the dialog's methods directly.
 * The fixture's dialogos takes the messages raised on the way, so a test can count them and choose
 * their answers.
 */
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/Tela.h"
#include "tests/ui/FixtureUI.h"

#include "ui/BuscaUmRegistro.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct BuscaUm : ::testing::Test
{
  TConexaoTeste con;
  // Keeps the messages shown in Mensagens and gives them the answers queued with RespondeMensagem.
  TDialogoRoteirizado dialogos;

  void SetUp() override
  {
    // The rows are near misses of one another: codes 1 and 2 are parts of 12, abcdx would match
    // abc_x were "_" a wildcard, and a%bc holds a "%" of its own. Client 1 has two orders, client
    // 2 one and the others none.
    con.Banco().Executa({"CREATE TABLE CLIENTE (COD INTEGER, NOME VARCHAR(40))",
                         "INSERT INTO CLIENTE VALUES (1, 'abc Ltda')", "INSERT INTO CLIENTE VALUES (2, 'ABD')",
                         "INSERT INTO CLIENTE VALUES (12, 'abc_x')", "INSERT INTO CLIENTE VALUES (13, 'abcdx')",
                         "INSERT INTO CLIENTE VALUES (5, 'a%bc')", "INSERT INTO CLIENTE VALUES (7, 'Zeta')",
                         "CREATE TABLE PEDIDO (COD_CLIENTE INTEGER, NUMERO INTEGER)",
                         "INSERT INTO PEDIDO VALUES (1, 100)", "INSERT INTO PEDIDO VALUES (1, 101)",
                         "INSERT INTO PEDIDO VALUES (2, 200)"});
  }

  // Declares the two client fields and the statement; bBusca adds the search box.
  static void Prepara(TfrmBuscaUmRegistro& dlg, bool bBusca)
  {
    // The dataset's field is Codigo, the table's column COD: the statement, its order and
    // CampoBUSCA use the column's name, the index the field's.
    dlg.CriaCampos("Codigo", ftInteger, 0, "COD");
    dlg.CriaCampos("Nome", ftString, 40, "NOME");
    dlg.LinhaSELECT = "select COD, NOME from CLIENTE";
    dlg.LinhaORDEM = " order by COD";
    if (bBusca)
      dlg.CampoBUSCA = "NOME";
    dlg.CriaIndice("Codigo");
  }

  // Shows the dialog modally, runs pAcao once it shows and closes it with OK.
  static int Mostra(TfrmBuscaUmRegistro& dlg, const std::function<void()>& pAcao)
  {
    // Set before exec, which returns only once the window has closed: the action and the click on
    // OK must already be waiting.
    RespondeModal([&dlg, pAcao](QWidget*) {
      pAcao();
      dlg.btnOk->click();
    });
    return dlg.exec();
  }

  // Walks by record number, from 1, and so leaves the cursor on the last row: a caller that needs
  // another row must move to it again.
  static QStringList Nomes(TClientDataSet* cds, const char* sCampo = "Nome")
  {
    QStringList l;
    if (!cds->Active())
      return l;
    for (int r = 1; r <= cds->RecordCount(); ++r) {
      cds->SetRecNo(r);
      l << cds->FieldByName(sCampo)->AsString();
    }
    return l;
  }

  // The codes of the ticked rows, as text in the dataset's row order. It moves the cursor as Nomes
  // does, and expects an open dataset.
  static QStringList Marcados(TClientDataSet* cds)
  {
    QStringList l;
    for (int r = 1; r <= cds->RecordCount(); ++r) {
      cds->SetRecNo(r);
      if (cds->FieldByName("Sel")->AsBoolean())
        l << cds->FieldByName("Codigo")->AsString();
    }
    return l;
  }
};

// The dialog, 623 pixels high as drawn, opens inside its screen, its buttons within reach: on the
// suite's screen of 1366 by 768 and on one of 800 by 600.
TEST_F(BuscaUm, DialogStaysInsideItsScreen)
{
  for (const bool bEscolha : {false, true}) {
    SCOPED_TRACE(bEscolha ? "with the chosen rows' grid" : "the list alone");
    TfrmBuscaUmRegistro dlg;
    Prepara(dlg, false);
    dlg.EscolhaSelecao = bEscolha;
    // Checked inside the action because the window is on the screen only until Mostra clicks OK.
    Mostra(dlg, [&] {
      EXPECT_TRUE(DentroDaTela(&dlg));
      EXPECT_TRUE(AoAlcance(dlg.btnOk));
      EXPECT_TRUE(AoAlcance(dlg.btnCancel));
    });
  }
}

TEST_F(BuscaUm, SearchBoxRunsAPrefixSearchWithTheTextBoundAndItsWildcardsTakenLiterally)
{
  TfrmBuscaUmRegistro dlg;
  dlg.SelecaoMultipla = true; // the search box forces single selection
  Prepara(dlg, true);
  // The typed text goes in as the parameter :BUSCA, never as part of the statement, which is why
  // the quote in the last case below finds nothing instead of changing the condition.
  EXPECT_TRUE(dlg.SQLBusca().contains(" WHERE NOME LIKE :BUSCA")) << dlg.SQLBusca().toStdString();
  struct Caso
  {
    const char* sTexto;
    QStringList lNomes;
  };
  const Caso casos[] = {
      {"abc", {"abc Ltda", "abc_x", "abcdx"}}, // prefix, in the case typed
      {"abc_", {"abc_x"}},                     // "_" is no wildcard
      {"a%", {"a%bc"}},                        // nor is "%"
      {"x' or '1'='1", {}},                    // a quote is just text
  };
  QList<QStringList> lObtidos;
  // Each flag starts at the opposite of what is expected, so an action that never ran fails the
  // test.
  bool bBotaoSemTexto = true, bCheckVisivel = true, bPainelVisivel = false;
  Mostra(dlg, [&] {
    bPainelVisivel = dlg.pnlSELECAO->isVisible();
    // Read before the first case types anything: with the box empty the search button is disabled.
    bBotaoSemTexto = dlg.SpdBuscaCli->isEnabled();
    bCheckVisivel = dlg.cxgrdtvConsulta->ColunaVisivel(dlg.columnCheck) || dlg.btnMarcaTodos->isVisible();
    for (const Caso& c : casos) {
      dlg.edtSeleciona->setText(c.sTexto);
      dlg.edtSeleciona->setFocus();
      // Return in the box runs the search; its rows are read at once, since the next case replaces
      // them.
      QTest::keyClick(dlg.edtSeleciona, Qt::Key_Return);
      lObtidos << Nomes(dlg.cdsConsRegistro);
    }
  });
  EXPECT_TRUE(bPainelVisivel);
  EXPECT_FALSE(bBotaoSemTexto);
  EXPECT_FALSE(bCheckVisivel);
  // Asserted, so the loop below never indexes past the results obtained.
  ASSERT_EQ(lObtidos.size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lObtidos[i], casos[i].lNomes) << casos[i].sTexto;
  // Only the search without rows warned.
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, "Nenhum registro foi encontrado para as opções informadas.");
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
}

TEST_F(BuscaUm, CheckListTicksWholeKeysAndMarksOnlyWhatTheFindPanelShows)
{
  TfrmBuscaUmRegistro dlg;
  dlg.SelecaoMultipla = true;
  dlg.CamposSelecionados = "12,5";
  dlg.NomeCampoSelecionados = "COD";
  Prepara(dlg, false);
  QStringList lIniciais, lFiltrados;
  bool bLinhaFiltro = false;
  int nLinhasFiltradas = -1;
  Mostra(dlg, [&] {
    // The filter row: the rows whose name shows "BC", in any case.
    bLinhaFiltro = dlg.cxgrdtvConsulta->LinhaFiltroVisivel();
    QLineEdit* edtFiltroNome = dlg.cxgrdtvConsulta->EdtFiltroColuna(dlg.cxgrdtvConsulta->ColunaDoCampo("Nome"));
    edtFiltroNome->setText("BC");
    nLinhasFiltradas = dlg.cxgrdtvConsulta->Modelo()->rowCount();
    // Emptied so that only the find panel narrows the rows when they are all marked below.
    edtFiltroNome->clear();
    lIniciais = Marcados(dlg.cdsConsRegistro);
    // Takes off the initial ticks first: code 5 (a%bc) is not among the rows found by "abc" and
    // would otherwise stay ticked in the final list.
    dlg.btnNenhumClick();
    dlg.cxgrdtvConsulta->AplicaBusca("abc");
    dlg.btnMarcaTodos->click();
    lFiltrados = Marcados(dlg.cdsConsRegistro);
  });
  // "12" ticks 12 only, not 1 nor 2; the search ran when the dialog showed.
  EXPECT_TRUE(bLinhaFiltro);
  EXPECT_EQ(nLinhasFiltradas, 4); // abc Ltda, abc_x, abcdx, a%bc
  // Row order, 5 before 12, whatever the order in CamposSelecionados.
  EXPECT_EQ(lIniciais, QStringList({"5", "12"}));
  EXPECT_EQ(lFiltrados, QStringList({"1", "12", "13"}));
  EXPECT_TRUE(dlg.btnSelecionar->isEnabled());
}

TEST_F(BuscaUm, ChosenItemsKeepOneRowPerKeyAndAskBeforeCopyingAHundredRows)
{
  {
    TfrmBuscaUmRegistro dlg;
    dlg.EscolhaSelecao = true;
    Prepara(dlg, false);
    int iLarguraBotoes = 0;
    bool bSelTodosVisivel = true;
    QStringList lEscolhidos, lDepoisRemover;
    Mostra(dlg, [&] {
      iLarguraBotoes = dlg.pnlButtons->width();
      bSelTodosVisivel = dlg.btnSelTodos->isVisible();
      // Ordered by COD the rows are 1, 2, 5, 7, 12 and 13, so record 2 is ABD and record 5 is
      // abc_x.
      dlg.cdsConsRegistro->SetRecNo(2);
      dlg.btnSelecionar->click();
      dlg.btnSelecionar->click(); // the same row again
      dlg.cdsConsRegistro->SetRecNo(5);
      dlg.btnSelecionar->click();
      lEscolhidos = Nomes(dlg.cdsSelecionado);
      // Nomes left the cursor on abc_x; the removal takes the current row, so ABD has to be made
      // current to be the one that goes.
      dlg.cdsSelecionado->First();
      dlg.btnRemover->click();
      lDepoisRemover = Nomes(dlg.cdsSelecionado);
    });
    // The panel is 210 wide without the button that selects all, and 441 with it in the cases
    // below.
    EXPECT_EQ(iLarguraBotoes, 210);
    EXPECT_FALSE(bSelTodosVisivel);
    EXPECT_EQ(lEscolhidos, QStringList({"ABD", "abc_x"}));
    EXPECT_EQ(lDepoisRemover, QStringList({"abc_x"}));
  }
  struct Caso
  {
    int nLinhas;
    bool bPergunta;
    int iResposta;
    int nEscolhidos;
  };
  // Both sides of the limit: 99 rows are copied unasked, 100 bring the question, where No copies
  // nothing and Yes copies them all. The first case's answer is never queued.
  const Caso casos[] = {{99, false, mrYes, 99}, {100, true, mrNo, 0}, {100, true, mrYes, 100}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nLinhas);
    // Each pass replaces the clients with codes 1 to nLinhas, inserted by a loop in a single
    // statement.
    con.Banco().Executa({"DELETE FROM CLIENTE", QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                                        "WHILE (I <= %1) DO BEGIN INSERT INTO CLIENTE VALUES "
                                                        "(:I, 'Cliente ' || :I); I = I + 1; END END")
                                                    .arg(c.nLinhas)});
    // The fixture's list outlives a pass, so it is emptied for the count below to hold this pass's
    // messages alone.
    dialogos.Mensagens.clear();
    if (c.bPergunta)
      dialogos.RespondeMensagem(c.iResposta);
    TfrmBuscaUmRegistro dlg;
    dlg.EscolhaSelecao = true;
    dlg.PermiteSelTodos = true;
    Prepara(dlg, false);
    int iLarguraBotoes = 0, nEscolhidos = -1;
    Mostra(dlg, [&] {
      iLarguraBotoes = dlg.pnlButtons->width();
      dlg.btnSelTodos->click();
      // Counted before BitBtn2 empties the list on the next line.
      nEscolhidos = dlg.cdsSelecionado->RecordCount();
      dlg.BitBtn2->click();
    });
    EXPECT_EQ(iLarguraBotoes, 441);
    EXPECT_EQ(nEscolhidos, c.nEscolhidos);
    EXPECT_EQ(dlg.cdsSelecionado->RecordCount(), 0); // "Remove Todos"
    ASSERT_EQ(dialogos.Mensagens.size(), c.bPergunta ? 1 : 0);
    if (c.bPergunta)
      EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
                "A Consulta atual tem 100 registros. Selecionar todos eles é uma operação que pode ser "
                "demorada.\r\nContinuar mesmo assim?");
  }
}

TEST_F(BuscaUm, DetailRowsFollowTheCurrentResultRowByWholeKeyNames)
{
  TfrmBuscaUmRegistro dlg;
  dlg.TemDetalhes = true;
  dlg.CamposChave = "Codigo";
  dlg.CriaCampos("Codigo", ftInteger, 0, "COD");
  dlg.CriaCampos("Cod", ftInteger, 0, "COD"); // a name inside the key's name is not a key
  dlg.CriaCampos("Nome", ftString, 40, "NOME");
  dlg.CriaCamposDetalhe("Codigo", ftInteger, 0, "COD_CLIENTE");
  dlg.CriaCamposDetalhe("Numero", ftInteger, 0, "NUMERO");
  dlg.LinhaSELECT = "select COD, NOME from CLIENTE where COD in (1, 2, 7)";
  dlg.LinhaORDEM = " order by COD";
  dlg.LinhaSELECT_Detalhe = "select COD_CLIENTE, NUMERO from PEDIDO";
  dlg.CriaIndice("Codigo");
  QStringList lFiltros;
  QList<int> lQuantidades;
  bool bDetalheVisivel = false;
  Mostra(dlg, [&] {
    bDetalheVisivel = dlg.pnlDetalhe->isVisible() && !dlg.pnlSelecionado->isVisible();
    // Records 1 to 3 are clients 1, 2 and 7; moving the cursor alone must renew the filter and the
    // detail grid.
    for (int r = 1; r <= 3; ++r) {
      dlg.cdsConsRegistro->SetRecNo(r);
      lFiltros << dlg.FiltroDetalhe();
      lQuantidades << dlg.cxgrdDetalhe->Modelo()->rowCount();
    }
  });
  EXPECT_TRUE(bDetalheVisivel);
  EXPECT_EQ(lFiltros, QStringList({"Codigo = 1", "Codigo = 2", "Codigo = 7"}));
  EXPECT_EQ(lQuantidades, QList<int>({2, 1, 0}));
  // The dataset still counts all three orders though the current client, 7, has none: the filter
  // narrows what the grid shows, not what this count gives.
  EXPECT_EQ(dlg.cdsConsDetalhe->RecordCount(), 3);
}

TEST_F(BuscaUm, HostFilledRowsAndKeyListTicks)
{
  TfrmBuscaUmRegistro dlg;
  dlg.SelecaoMultipla = true;
  dlg.CriaCampos("Empresa", ftInteger, 0, "");
  dlg.CriaCampos("Revenda", ftInteger, 0, "");
  // With no statement to run, the dataset is made from the declared fields, whose column names are
  // left empty.
  dlg.CriaDataSet();
  // The first value is Sel, the tick's field, which comes before the declared ones.
  for (const QVariantList& l : {QVariantList{false, 1, 1}, QVariantList{false, 1, 2}, QVariantList{false, 2, 1}})
    dlg.cdsConsRegistro->AppendRecord(l);
  dlg.ListaCamposChave << "Empresa"
                       << "Revenda";
  // Commas part the keys and a dot the fields of one key, in the order of ListaCamposChave: 1.2 is
  // Empresa 1, Revenda 2.
  dlg.SelecaoString = "1.2,2.1";
  dlg.SelecionaRegistros("-1");
  QStringList l;
  for (int r = 1; r <= 3; ++r) {
    dlg.cdsConsRegistro->SetRecNo(r);
    if (dlg.cdsConsRegistro->FieldByName("Sel")->AsBoolean())
      l << dlg.cdsConsRegistro->FieldByName("Empresa")->AsString() + "." +
               dlg.cdsConsRegistro->FieldByName("Revenda")->AsString();
  }
  // Row 1.1 shares a part with each listed key and stays unticked: a row needs the whole key.
  EXPECT_EQ(l, QStringList({"1.2", "2.1"}));
  // Ends the selection by closing the dataset and forgetting the declared fields.
  dlg.FinalizaSelecao();
  EXPECT_FALSE(dlg.cdsConsRegistro->Active());
  EXPECT_TRUE(dlg.CamposDeclarados().isEmpty());
}

TEST_F(BuscaUm, AStatementErrorIsShownAndTheWindowStays)
{
  TfrmBuscaUmRegistro dlg;
  dlg.CriaCampos("Codigo", ftInteger, 0, "COD");
  dlg.LinhaSELECT = "select COD from TABELA_QUE_NAO_EXISTE";
  dlg.CriaIndice("Codigo");
  // Accepted comes from Mostra's own click on OK, so the window was still open after the failed
  // statement.
  EXPECT_EQ(Mostra(dlg, [] {}), QDialog::Accepted);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_THROW(dlg.SpdBuscaCliClick(), std::exception); // called by a host, the error reaches it
}

} // namespace
