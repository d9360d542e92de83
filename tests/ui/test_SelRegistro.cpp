/*
 * Exercises a record picker against a test database holding two small tables. A typical test sets
 * the statement, the columns, the key fields and a scripted answer, then calls Execute, which runs
 * the modal window and returns once it closes. The answer gets to the dialog through the
 * AntesDeExibir hook, works on its grid or data set and presses a button. The checks then read the
 * selected keys and descriptions back from the picker, or the messages it gave.
 */
#include "tests/ui/FixtureUI.h"
#include "tests/support/Espera.h"

#include "ui/FindRegistro.h"
#include "ui/SelRegistro.h"
#include "ui/VariaveisComponentes.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// GoogleTest makes a new fixture for each test, so no selection, hook or count reaches the next
// one. Within a test the hook stays: a second Execute is answered the same way unless it is
// replaced.
struct Seletor : BancoUI
{
  TSelRegistro sel;
  TVariaveisComponentes var;
  int iExibicoes = 0;

  void SetUp() override
  {
    BancoUI::SetUp();
    // The global points at a member of this fixture, so TearDown resets it before the member is
    // destroyed.
    VariaveisComponentes = &var;
    // The codes go in as 7, 1, 5, 3, so a result of 1, 3, 5, 7 comes from the picker's ordering.
    // Only 5 is marked inactive, and by description the order is 3, 1, 7, 5.
    banco.Executa({"CREATE TABLE TRANSACAO (COD INTEGER, DESCRICAO VARCHAR(40), INATIVO_CONSULTAS CHAR(1))",
                   "INSERT INTO TRANSACAO VALUES (7, 'Compra para revenda', NULL)",
                   "INSERT INTO TRANSACAO VALUES (1, 'Compra de ativo', NULL)",
                   "INSERT INTO TRANSACAO VALUES (5, 'Entrada em consignação', 'S')",
                   "INSERT INTO TRANSACAO VALUES (3, 'ABC devolução', NULL)",
                   "CREATE TABLE REVENDA (EMPRESA INTEGER, REVENDA INTEGER, NOME VARCHAR(30))",
                   "INSERT INTO REVENDA VALUES (1, 1, 'Matriz')", "INSERT INTO REVENDA VALUES (1, 2, 'Filial Centro')",
                   "INSERT INTO REVENDA VALUES (2, 1, 'Outra empresa')"});
    sel.SetConnection(&con);
  }
  void TearDown() override { VariaveisComponentes = nullptr; }

  void PickerDeTransacoes()
  {
    // Columns pair with the statement's fields by position, as their titles differ from the SQL
    // names. In the dialog a field is named by its title without accents: "Cód." becomes "Cod.".
    sel.SetCommandText("select COD, DESCRICAO from TRANSACAO");
    sel.Columns().Add(QString::fromUtf8("Cód."), 3, "");
    sel.Columns().Add(QString::fromUtf8("Descrição"), 43, "");
    sel.SetCampoChave(QString::fromUtf8("Cód."));
    sel.SetCampoDescricao(QString::fromUtf8("Descrição"));
    sel.SetChaveTipoString(true);
  }

  // The updater's company and dealership picker: one row, its key "company.dealership".
  void PickerDeRevendas()
  {
    sel.SetCommandText("select EMPRESA, REVENDA, NOME from REVENDA");
    sel.Columns().Add("Empresa", 4, "");
    sel.Columns().Add("Revenda", 4, "");
    sel.Columns().Add("Nome", 30, "");
    // Two key fields, split by a semicolon. Their values are joined with the separator set below:
    // company 1 and dealership 2 give "1.2".
    sel.SetCampoChave("Empresa;Revenda");
    sel.SetCampoDescricao("Nome");
    sel.SetSeparadorCampos(".");
    sel.SetSeparadorRegistros(", ");
    sel.SetMultiplaEscolha(false);
  }

  // Answers the dialog: runs pAcao on it once shown, then presses OK (or Cancel).
  void Responde(std::function<void(TfrmFindRegistro*)> pAcao, bool bOk = true)
  {
    // The hook runs before the window is on screen, so it leaves the answer with RespondeModal, to
    // act once the window is up. The action is captured by value because it runs after Responde
    // has returned; what it captures by reference must live until Execute ends.
    sel.AntesDeExibir = [this, pAcao, bOk](TfrmFindRegistro* dlg) {
      ++iExibicoes;
      RespondeModal([dlg, pAcao, bOk](QWidget*) {
        if (pAcao)
          pAcao(dlg);
        (bOk ? dlg->btnOk : dlg->btnCancel)->click();
      });
    };
  }

  static QStringList Marcados(TfrmFindRegistro* dlg)
  {
    QStringList l;
    TClientDataSet* cds = dlg->cdsConsRegistro;
    // Record numbers start at 1. The walk leaves the data set on its last record, which matters
    // where the current record is the choice.
    for (int r = 1; r <= cds->RecordCount(); ++r) {
      cds->SetRecNo(r);
      if (cds->FieldByName("Sel")->AsBoolean())
        l << cds->FieldByName("Cod.")->AsString();
    }
    return l;
  }

  // Ticks through the model's check role instead of writing the Sel field. A code that is not
  // found ticks nothing and reports no failure.
  static void Marca(TfrmFindRegistro* dlg, const QString& sCodigo)
  {
    TModeloDataSet* m = dlg->cxgrdbtblvwConsulta->Modelo();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->Valor(r, "Cod.").toString() == sCodigo)
        m->setData(m->index(r, dlg->columnCheck), Qt::Checked, Qt::CheckStateRole);
  }
};

TEST_F(Seletor, TransactionPickerPreTicksAndReturnsQuotedKeys)
{
  PickerDeTransacoes();
  sel.SetSelecionados("'1','5'");
  QStringList lMarcadosAoAbrir;
  QStringList lTitulos;
  Responde([&](TfrmFindRegistro* dlg) {
    lMarcadosAoAbrir = Marcados(dlg);
    for (int c = 0; c < dlg->cxgrdbtblvwConsulta->ColumnCount(); ++c)
      lTitulos << dlg->cxgrdbtblvwConsulta->TituloColuna(c);
    Marca(dlg, "7");
  });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(lMarcadosAoAbrir, QStringList({"1", "5"})); // in key order
  EXPECT_EQ(lTitulos, QStringList({"Sel.", QString::fromUtf8("Cód."), QString::fromUtf8("Descrição")}));
  EXPECT_EQ(sel.Selecionados(), "'1','5','7'");
  EXPECT_EQ(sel.ListaSelecionados(), QStringList({"1", "5", "7"}));
  // Descriptions are not gathered in multiple selection, the mode used here without being set.
  EXPECT_EQ(sel.DescSelecionados(), "");
}

TEST_F(Seletor, CompanyAndDealershipPickerReturnsACompositeKey)
{
  PickerDeRevendas();
  // In single choice there is nothing to tick, so the button and the column for it are hidden and
  // OK takes the current record.
  Responde([](TfrmFindRegistro* dlg) {
    EXPECT_FALSE(dlg->btnMarcaTodos->isVisible());
    EXPECT_FALSE(dlg->cxgrdbtblvwConsulta->ColunaVisivel(dlg->columnCheck));
    dlg->cdsConsRegistro->SetRecNo(2); // ordered by the key: (1,1), (1,2), (2,1)
  });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "1.2");
  // The list form joins the key's parts with its own mark, not with the "." set for the text form.
  EXPECT_EQ(sel.ListaSelecionados(), QStringList({"1<|>2"}));
  EXPECT_EQ(sel.DescSelecionados(), "Filial Centro");
}

// A code column narrower than its title shows the whole title; the picker opens as large as the
// user left it (closed with Esc here), also in a later run.
TEST_F(Seletor, TitlesShowWholeAndTheSizeIsKept)
{
  sel.SetCommandText("select EMPRESA, REVENDA, NOME from REVENDA");
  sel.Columns().Add("Empresa", 4, "");
  sel.Columns().Add("Revenda", 4, "");
  sel.Columns().Add("Nome", 30, "");
  sel.SetCampoChave("Empresa;Revenda");
  sel.SetMultiplaEscolha(false);
  sel.SetCaption(QString::fromUtf8("Seleção de revenda para o teste de tamanho"));
  QList<std::pair<int, int>> lLarguras;
  QSize tamanho;
  // Set directly because Responde would press a button, while this window must close by Escape. It
  // runs in both Execute calls: the first notes the opening size and then resizes, the second
  // finds 640 by 480 already there.
  sel.AntesDeExibir = [&](TfrmFindRegistro* dlg) {
    RespondeModal([&, dlg](QWidget*) {
      QTableView* grd = dlg->cxgrdbtblvwConsulta->Tabela();
      for (int c = 0; c < grd->model()->columnCount(); ++c)
        if (!grd->isColumnHidden(c))
          lLarguras << std::pair{grd->columnWidth(c), grd->horizontalHeader()->sectionSizeHint(c)};
      tamanho = dlg->size();
      if (tamanho != QSize(640, 480))
        dlg->resize(640, 480);
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
  };
  EXPECT_FALSE(sel.Execute());
  ASSERT_EQ(lLarguras.size(), 3);
  for (const auto& [iLargura, iTitulo] : lLarguras)
    EXPECT_GE(iLargura, iTitulo);
  // Had the window first opened at 640 by 480, the second opening would prove nothing.
  EXPECT_NE(tamanho, QSize(640, 480));
  EXPECT_FALSE(sel.Execute());
  EXPECT_EQ(tamanho, QSize(640, 480));
}

TEST_F(Seletor, NothingTickedGivesNothingExceptForFunction284)
{
  // OK with nothing ticked still makes Execute return true, with an empty selection. Under
  // function 284 the same answer gives every key, 5 included, since no current menu hides inactive
  // records.
  PickerDeTransacoes();
  Responde(nullptr);
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "");
  sel.SetFuncaoPermissao(284); // no user: no right check
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "'1','3','5','7'");
}

TEST_F(Seletor, RightRefusedShowsTheMessageAndNoWindow)
{
  PickerDeTransacoes();
  sel.SetFuncaoPermissao(12);
  sel.SetUsuario(3);
  // Installed here to count openings: iExibicoes staying at 0 proves that the refusal comes before
  // the window.
  Responde(nullptr);
  EXPECT_FALSE(sel.Execute());
  EXPECT_EQ(iExibicoes, 0);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Usuário não possui permissão na Função [0012]\nnecessária para alteração deste campo."));

  // Language 2 gives the Spanish text. Messages pile up over the test, so this second refusal is
  // at index 1.
  sel.SetIdioma(2);
  EXPECT_FALSE(sel.Execute());
  EXPECT_EQ(dialogos.Mensagens[1].sMensagem,
            QString::fromUtf8(
                "Usuario no tiene permiso en la Función [0012]\nnecesaria para la modificación de este campo."));

  banco.Executa({"INSERT INTO GER_FUNCAO_USUARIO (USUARIO, FUNCAO) VALUES (3, 12)"});
  EXPECT_TRUE(sel.Execute());
  EXPECT_EQ(iExibicoes, 1);

  // A host's own rights service replaces the table question.
  std::vector<std::pair<int, int>> lPerguntas;
  // The table still grants function 12 to user 3, so the refusal comes from this callback, asked
  // once, with the user first.
  sel.VerificaPermissao = [&](int iUsuario, int iFuncao) {
    lPerguntas.push_back({iUsuario, iFuncao});
    return false;
  };
  EXPECT_FALSE(sel.Execute());
  EXPECT_EQ(lPerguntas, (std::vector<std::pair<int, int>>{{3, 12}}));
}

TEST_F(Seletor, ExtraQueryFieldsAreTitledByTheirNames)
{
  sel.SetCommandText("select COD, DESCRICAO, INATIVO_CONSULTAS from TRANSACAO");
  // Only the first of the three fields gets a column here; the other two still appear after it.
  sel.Columns().Add("Código", 5, "#,##0.00");
  sel.SetCampoChave("Código");
  QStringList lTitulos;
  QString sCelula;
  Responde([&](TfrmFindRegistro* dlg) {
    auto* v = dlg->cxgrdbtblvwConsulta;
    for (int c = 1; c < v->ColumnCount(); ++c)
      lTitulos << v->TituloColuna(c);
    sCelula = v->Modelo()->TextoCelula(0, v->ColunaDoCampo("Codigo"));
  });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(lTitulos, QStringList({QString::fromUtf8("Código"), "DESCRICAO", "INATIVO_CONSULTAS"}));
  EXPECT_EQ(sCelula, "1,00"); // a masked column is a float shown with its mask
}

TEST_F(Seletor, SearchOnlyResolvesAKeyWithoutAWindow)
{
  PickerDeTransacoes();
  sel.SetChaveTipoString(false);
  sel.SetMultiplaEscolha(false);
  // Execute now only looks the key up and fills in its description. An unknown key is no failure:
  // 99 returns true and leaves both empty, so the result alone does not tell whether a record was
  // found.
  sel.SetSoPesquisa(true);
  Responde(nullptr);
  sel.SetSelecionados("7");
  EXPECT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "7");
  EXPECT_EQ(sel.DescSelecionados(), "Compra para revenda");
  sel.SetSelecionados("99");
  EXPECT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "");
  EXPECT_EQ(sel.DescSelecionados(), "");
  EXPECT_EQ(iExibicoes, 0);
}

TEST_F(Seletor, OrderFieldsFallBackToTheKey)
{
  PickerDeTransacoes();
  QStringList lOrdem;
  // Runs at each Execute, so it empties the list before walking the data set in its current order.
  auto ordem = [&](TfrmFindRegistro* dlg) {
    lOrdem.clear();
    TClientDataSet* cds = dlg->cdsConsRegistro;
    for (cds->First(); !cds->Eof(); cds->Next())
      lOrdem << cds->FieldByName("Cod.")->AsString();
  };
  Responde(ordem);
  sel.SetCamposOrdenacao("Descrição");
  sel.Execute();
  EXPECT_EQ(lOrdem, QStringList({"3", "1", "7", "5"}));
  // An order field that does not exist raises no error; the rows come by key instead.
  sel.SetCamposOrdenacao("Inexistente");
  sel.Execute();
  EXPECT_EQ(lOrdem, QStringList({"1", "3", "5", "7"}));
}

TEST_F(Seletor, MarkAllWithAFindTextTicksOnlyTheMatchingRows)
{
  PickerDeTransacoes();
  sel.SetSelecionados("'5'");
  Responde([](TfrmFindRegistro* dlg) {
    // The find ignores case and shows 1 and 7. Marking all adds those two and keeps the tick on 5,
    // which the find hides.
    dlg->cxgrdbtblvwConsulta->AplicaBusca("compra");
    dlg->btnMarcaTodos->click();
    dlg->cxgrdbtblvwConsulta->AplicaBusca("");
  });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "'1','5','7'");
  sel.SetSelecionados("'1','5'");
  Responde([](TfrmFindRegistro* dlg) { dlg->btnNenhum->click(); });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "");
}

TEST_F(Seletor, CancelKeepsThePreviousResult)
{
  PickerDeTransacoes();
  sel.SetSelecionados("'3'");
  // The false presses Cancel after the tick, so 7 must be dropped and the earlier '3' kept.
  Responde([](TfrmFindRegistro* dlg) { Marca(dlg, "7"); }, false);
  EXPECT_FALSE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "'3'");
}

TEST_F(Seletor, QuotedKeysDoubleTheirApostrophes)
{
  banco.Executa({"INSERT INTO TRANSACAO VALUES (9, 'D''Ávila', NULL)"});
  sel.SetCommandText("select DESCRICAO from TRANSACAO where COD in (7, 9)");
  sel.Columns().Add("Nome", 20, "");
  sel.SetCampoChave("Nome");
  sel.SetChaveTipoString(true);
  // The list is read with SQL's rule for doubled apostrophes, so this key matches the stored
  // D'Ávila and its row opens ticked. The "x" below matches no row and adds nothing.
  sel.SetSelecionados(QString::fromUtf8("'D''Ávila'"));
  Responde([](TfrmFindRegistro* dlg) { Marca(dlg, "x"); });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), QString::fromUtf8("'D''Ávila'"));
  // The result is a valid SQL list.
  EXPECT_EQ(Valor("select count(*) from TRANSACAO where DESCRICAO in (" + sel.Selecionados() + ")").toInt(), 1);
}

TEST_F(Seletor, InactiveRecordsAreHiddenOnMaintenanceScreens)
{
  // Until menu 40 is the current one, inactive code 5 is offered like the others. After that the
  // statement takes in INATIVO_CONSULTAS and 5 drops out, while rows with a null there stay.
  banco.Executa({"INSERT INTO GER_MENU (MENU, TIPO_TELA) VALUES (40, 'M')"});
  PickerDeTransacoes();
  Responde([](TfrmFindRegistro* dlg) { dlg->btnMarcaTodos->click(); });
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "'1','3','5','7'");
  var.MenuAtual = 40;
  ASSERT_TRUE(sel.Execute());
  EXPECT_EQ(sel.Selecionados(), "'1','3','7'");
  EXPECT_TRUE(sel.CommandText().contains("INATIVO_CONSULTAS"));
}

TEST_F(Seletor, SqlServerDriversConvertTheStatement)
{
  TSQLConnection sqlServer;
  sqlServer.DriverName = "MSSQL";
  sel.SetConnection(&sqlServer);
  sel.SetCommandText("select COD || DESCRICAO from TRANSACAO");
  EXPECT_THROW(sel.Execute(), EDatabaseError); // no SQL Server here: the query itself fails
  // The converted text is kept in the picker, so it can be read even though Execute threw.
  EXPECT_FALSE(sel.CommandText().contains("||"));
}

TEST_F(Seletor, SettingsObjectCarriesTheRows)
{
  PickerDeTransacoes();
  auto props = sel.BuscaRegistro();
  EXPECT_EQ(props->ListaSelecao->RecordCount(), 4);
  const QJsonObject json = props->ToJson();
  EXPECT_EQ(json["fCampoChave"].toString(), "Cod.");
  EXPECT_EQ(json["FTClientDataSet"].toArray().size(), 4);
  // Execute without a new search uses the rows BuscaRegistro read.
  Responde([](TfrmFindRegistro* dlg) { Marca(dlg, "3"); });
  ASSERT_TRUE(sel.Execute(false));
  EXPECT_EQ(sel.Selecionados(), "'3'");
  // The rows read ahead serve one Execute: the call above used them, so another without a search
  // throws.
  EXPECT_THROW(sel.Execute(false), EDatabaseError);
}

TEST_F(Seletor, ScreenshotOfThePickerWindow)
{
  PickerDeTransacoes();
  sel.SetSelecionados("'1','5'");
  sel.SetCaption("Transações de entrada");
  QImage imagem;
  Responde([&](TfrmFindRegistro* dlg) {
    dlg->cxgrdbtblvwConsulta->EdtBusca()->setText("compra");
    QApplication::processEvents();
    // Taken inside the answer, after the events that show the typed text and before OK closes the
    // window.
    imagem = dlg->grab().toImage();
  });
  ASSERT_TRUE(sel.Execute());
  ASSERT_FALSE(imagem.isNull());
  EXPECT_EQ(imagem.width(), 411);
}

// The company and dealership picker answered from the keyboard and the mouse with a text typed in
// its find panel: OK, however given, takes the row the grid shows, the find applied first when
// Enter or Alt+O comes before its delay; with no row shown it says so and the window stays, the
// keyboard in the find panel. In multiple selection with nothing ticked, the one row the find
// shows is taken; several shown and none ticked are told the same way.
TEST_F(Seletor, OkTakesTheRowTheFindShows)
{
  PickerDeRevendas();
  enum TComo { Enter, AltO, CliqueOk, DuploClique };
  const char* sNenhumExibido = "Nenhum registro exibido para selecionar.";
  // "centro" matches only 1.2; "outra" only 2.1, which is not the first row, so taking it proves
  // the find decides. "2" matches both 1.2 and 2.1 by their codes, so with nothing ticked there is
  // no single row to take.
  const struct
  {
    const char* sBusca;
    bool bAplicada; // the find's delay elapsed before OK
    TComo eComo;
    const char* sEscolhida; // null: none taken
    const char* sNome;
    bool bMultipla;
    const char* sAviso; // told when none is taken
  } Casos[] = {
      {"centro", false, Enter, "1.2", "Filial Centro", false, nullptr},
      {"centro", false, AltO, "1.2", "Filial Centro", false, nullptr},
      {"centro", true, CliqueOk, "1.2", "Filial Centro", false, nullptr},
      {"centro", true, DuploClique, "1.2", "Filial Centro", false, nullptr},
      {"outra", true, Enter, "2.1", "Outra empresa", false, nullptr},
      {"nenhuma", false, Enter, nullptr, "", false, sNenhumExibido},
      {"nenhuma", true, CliqueOk, nullptr, "", false, sNenhumExibido},
      {"centro", false, Enter, "1.2", "", true, nullptr},
      {"centro", true, CliqueOk, "1.2", "", true, nullptr},
      {"2", true, Enter, nullptr, "", true, "Nenhum dos registros exibidos foi marcado."},
      {"nenhuma", false, Enter, nullptr, "", true, sNenhumExibido},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::string(c.sBusca) + " " + std::to_string(c.eComo) + (c.bAplicada ? " aplicada" : "") +
                 (c.bMultipla ? " múltipla" : ""));
    // One picker serves all the cases, so messages and selection are emptied; otherwise an earlier
    // message would be counted and an earlier row could open ticked.
    dialogos.Mensagens.clear();
    sel.SetMultiplaEscolha(c.bMultipla);
    sel.SetSelecionados("");
    bool bFicou = false;
    sel.AntesDeExibir = [&](TfrmFindRegistro* dlg) {
      RespondeModal([&, dlg](QWidget*) {
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg, iEsperaTeste));
        TcxGridDBTableView* view = dlg->cxgrdbtblvwConsulta;
        QLineEdit* edtBusca = view->EdtBusca();
        // Where the find must have been applied before OK, its delay need not be waited for.
        if (c.bAplicada)
          view->AtrasoBusca = 1;
        edtBusca->setFocus();
        QTest::keyClicks(edtBusca, QString::fromLatin1(c.sBusca));
        // In the case without the wait, three rows still on show prove that the find is pending
        // when OK comes, so OK itself must apply it.
        if (c.bAplicada)
          EXPECT_TRUE(QTest::qWaitFor([view, &c] { return view->TextoBusca() == QLatin1String(c.sBusca); }, iEsperaTeste));
        else
          EXPECT_EQ(view->Modelo()->rowCount(), 3);
        switch (c.eComo) {
        case Enter: QTest::keyClick(edtBusca, Qt::Key_Return); break;
        case AltO: QTest::keyClick(edtBusca, Qt::Key_O, Qt::AltModifier); break;
        case CliqueOk: QTest::mouseClick(dlg->btnOk, Qt::LeftButton); break;
        case DuploClique: {
          QTableView* grd = view->Tabela();
          const QRect r = grd->visualRect(view->Modelo()->index(0, view->ColunaDoCampo("Nome")));
          // A widget's double click in Qt Test is its second press alone.
          QTest::mouseClick(grd->viewport(), Qt::LeftButton, {}, r.center());
          QTest::mouseDClick(grd->viewport(), Qt::LeftButton, {}, r.center());
          break;
        }
        }
        if (c.sEscolhida) {
          EXPECT_TRUE(QTest::qWaitFor([dlg] { return !dlg->isVisible(); }, iEsperaTeste));
        } else {
          EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogos.Mensagens.isEmpty(); }, iEsperaTeste));
          // Read before the Cancel below closes the window.
          bFicou = dlg->isVisible();
          EXPECT_EQ(QApplication::focusWidget(), edtBusca);
          EXPECT_EQ(edtBusca->text(), QString::fromLatin1(c.sBusca));
        }
        // The window must close in every case or Execute would not return. A refused OK thus ends
        // as a cancel, and Execute gives false.
        if (dlg->isVisible())
          dlg->btnCancel->click();
      });
    };
    const bool bEscolheu = sel.Execute();
    if (c.sEscolhida) {
      EXPECT_TRUE(bEscolheu);
      EXPECT_EQ(sel.Selecionados(), QString::fromLatin1(c.sEscolhida));
      EXPECT_EQ(sel.DescSelecionados(), QString::fromLatin1(c.sNome));
      EXPECT_TRUE(dialogos.Mensagens.isEmpty());
    } else {
      EXPECT_FALSE(bEscolheu);
      EXPECT_TRUE(bFicou);
      ASSERT_EQ(dialogos.Mensagens.size(), 1);
      EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8(c.sAviso));
      EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
    }
  }
}

// From the keyboard: the picker opens with the keyboard in its find box, so what is typed finds
// (and Enter takes the row shown) instead of being lost on the grid. Tab goes from the find box to
// the grid and out of it to OK, not through its cells; Shift+Tab comes back the same way, and
// neither moves the grid's current row.
TEST_F(Seletor, KeyboardStartsInTheFindBoxAndTabLeavesTheGrid)
{
  PickerDeRevendas();
  QList<QWidget*> lFocos;
  QList<int> lLinhas;
  QWidget *pBusca = nullptr, *pGrade = nullptr, *pOk = nullptr;
  QString sBusca;
  sel.AntesDeExibir = [&](TfrmFindRegistro* dlg) {
    RespondeModal([&, dlg](QWidget*) {
      dlg->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dlg, iEsperaTeste));
      TcxGridDBTableView* view = dlg->cxgrdbtblvwConsulta;
      pBusca = view->EdtBusca();
      pGrade = view->Tabela();
      pOk = dlg->btnOk;
      // Notes focus and current row together: one entry on opening and one after each of the four
      // keys, hence five in each list.
      const auto anota = [&, view] {
        lFocos << QApplication::focusWidget();
        lLinhas << view->Modelo()->LinhaAtual();
      };
      anota();
      for (const Qt::Key Tecla : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}) {
        // Each key goes to whichever widget has the focus at that moment, as from a real keyboard.
        // Qt reports Shift+Tab as Key_Backtab with Shift held.
        QTest::keyClick(QApplication::focusWidget(), Tecla,
                        Tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        anota();
      }
      // Sent to the focused widget, not to the find box by name; reading the box afterwards proves
      // that the focus came back to it.
      QTest::keyClicks(QApplication::focusWidget(), "centro");
      sBusca = view->EdtBusca()->text();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      // If Enter did not take the row, Cancel lets the test fail instead of hanging.
      if (dlg->isVisible())
        dlg->btnCancel->click();
    });
  };
  EXPECT_TRUE(sel.Execute());
  EXPECT_EQ(lFocos, (QList<QWidget*>{pBusca, pGrade, pOk, pGrade, pBusca}));
  EXPECT_EQ(lLinhas, (QList<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(sBusca, "centro");
  EXPECT_EQ(sel.Selecionados(), "1.2");
}

} // namespace
