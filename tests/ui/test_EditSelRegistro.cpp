/*
 * Tests a lookup edit that turns a typed code into a description, using real focus changes and key
 * presses against a test database. The fixture sets the edit beside a plain QLineEdit on a shown
 * form; Digita types into the first and Sai moves the focus to the second, which is what gets the
 * code validated. Event counters and the messages gathered in dialogos show what a step raised.
 * Later tests cover the search dialog, property copying, JSON marshalling and the data-aware
 * control.
 */
#include "tests/ui/FixtureUI.h"

#include "ui/ConfirmaEdicao.h"
#include "ui/EditSelRegistro.h"
#include "ui/FindRegistro.h"
#include "ui/VariaveisComponentes.h"

#include "db/Marshal.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct EditSel : BancoUI
{
  TVariaveisComponentes var;
  QWidget form;
  TEditSelRegistro* edt = nullptr;
  QLineEdit* outro = nullptr;
  int iAntes = 0;
  int iDepois = 0;

  void SetUp() override
  {
    BancoUI::SetUp();
    VariaveisComponentes = &var;
    // Company 7 is the one marked inactive; NULL counts as active. SIGLA is CHAR(3) with
    // two-letter codes, so the database pads them with a blank that must not reach the results
    // expected below.
    banco.Executa({"CREATE TABLE EMPRESA (EMPRESA INTEGER, NOME VARCHAR(30), INATIVO_CONSULTAS CHAR(1))",
                   "INSERT INTO EMPRESA VALUES (12, 'Concessionária Sul', NULL)",
                   "INSERT INTO EMPRESA VALUES (1, 'Matriz', NULL)",
                   "INSERT INTO EMPRESA VALUES (7, 'Desativada', 'S')",
                   "CREATE TABLE MARCA (SIGLA CHAR(3), NOME VARCHAR(30))", "INSERT INTO MARCA VALUES ('FI', 'Fiat')",
                   "INSERT INTO MARCA VALUES ('BY', 'BYD')"});
    form.setObjectName("frmFiltros");
    auto* lay = new QVBoxLayout(&form);
    edt = new TEditSelRegistro(&form);
    outro = new QLineEdit(&form);
    lay->addWidget(edt);
    lay->addWidget(outro);
    edt->SetConnection(&con);
    edt->SetCommandText("select EMPRESA, NOME from EMPRESA");
    edt->SetFieldIndex("EMPRESA");
    edt->SetFieldLabel("NOME");
    edt->Columns().Add("Empresa", 5, true, "");
    edt->Columns().Add("Nome", 30, false, "");
    edt->OnBeforeFind = [this](TEditSelRegistro*) { ++iAntes; };
    edt->OnAfterFind = [this](TEditSelRegistro*) { ++iDepois; };
    // Focus events reach the edits only in a shown, active window, and the loading and validation
    // tested here depend on them.
    form.show();
    form.activateWindow();
    QApplication::processEvents();
  }
  // Runs before the members are destroyed, so the global never points to a dead var.
  void TearDown() override { VariaveisComponentes = nullptr; }

  void Digita(const QString& s)
  {
    // Keys go in at the cursor, beside what is already there: a test that wants a new code clears
    // or selects the old one first.
    edt->EditCampo()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(edt->EditCampo(), s);
  }
  void Sai()
  {
    outro->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(EditSel, TypingANumericCodeDropsOtherCharactersAndShowsTheDescription)
{
  // LabelTexto follows the typing, while LabelCaption holds the description of an accepted code
  // and stays empty until then.
  Digita("12");
  EXPECT_EQ(edt->LabelTexto()->text(), QString::fromUtf8("Concessionária Sul"));
  EXPECT_EQ(edt->LabelCaption(), ""); // typing does not validate
  Digita("a");
  EXPECT_EQ(edt->EditCampo()->text(), "12");
  edt->EditCampo()->clear();
  Digita("1.234");
  EXPECT_EQ(edt->EditCampo()->text(), "1.234"); // the point is allowed and looked up as typed
  EXPECT_EQ(edt->LabelTexto()->text(), "");
}

TEST_F(EditSel, LeavingWithAnUnknownCodeWarnsEmptiesAndKeepsTheFocus)
{
  Digita("99");
  Sai();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8("Registro não encontrado!"));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_EQ(edt->EditCampo()->text(), "");
  EXPECT_EQ(edt->Text(), "");
  EXPECT_TRUE(edt->EditCampo()->hasFocus());

  // With LiberaInvalidos an unknown code passes: the count stays at the one message given for 99,
  // and 98 becomes the code without a description.
  edt->LiberaInvalidos = true;
  Digita("98");
  Sai();
  EXPECT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(edt->Text(), "98");
  EXPECT_EQ(edt->LabelCaption(), "");
}

// A command started while the code is still being typed (ConfirmaEdicao) validates it as
// leaving the edit does: a known code is taken, an unknown one refused and the command stopped.
TEST_F(EditSel, ACommandValidatesTheCodeBeingTyped)
{
  Digita("12");
  EXPECT_EQ(edt->Text(), "");
  EXPECT_TRUE(ConfirmaEdicao(&form));
  EXPECT_EQ(edt->Text(), "12");
  EXPECT_EQ(edt->LabelCaption(), QString::fromUtf8("Concessionária Sul"));
  EXPECT_EQ(iDepois, 1);
  EXPECT_TRUE(ConfirmaEdicao(&form)); // read once
  EXPECT_EQ(iDepois, 1);

  edt->EditCampo()->clear();
  Digita("99");
  EXPECT_FALSE(ConfirmaEdicao(&form));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8("Registro não encontrado!"));
  EXPECT_EQ(edt->EditCampo()->text(), "");
  EXPECT_EQ(edt->Text(), "");
  EXPECT_EQ(QApplication::focusWidget(), edt->EditCampo());
}

TEST_F(EditSel, SettingTextShowsTheDescriptionAndOnlyLeavingRaisesAfterFind)
{
  // SetText finds the description by itself but raises no OnAfterFind; the event comes on leaving,
  // even though the code was not retyped.
  edt->Carrega();
  edt->SetText("1");
  EXPECT_EQ(edt->LabelCaption(), "Matriz");
  EXPECT_EQ(edt->LabelTexto()->text(), "Matriz");
  EXPECT_EQ(iDepois, 0);
  edt->EditCampo()->setFocus();
  QApplication::processEvents();
  Sai();
  EXPECT_EQ(iDepois, 1);
  EXPECT_EQ(edt->Text(), "1");
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(EditSel, RowsLoadOncePerStatement)
{
  // Entering the edit is enough to load the rows. All 3 companies count, the inactive 7 too, as no
  // maintenance menu is set here.
  edt->EditCampo()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(edt->Carregado());
  EXPECT_EQ(edt->Registros().RecordCount(), 3);
  banco.Executa({"INSERT INTO EMPRESA VALUES (20, 'Nova', NULL)"});
  Sai();
  edt->EditCampo()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(edt->Registros().RecordCount(), 3); // same statement: not read again
  EXPECT_GE(iAntes, 2);
  Sai();
  edt->SetCommandText("select EMPRESA, NOME from EMPRESA where EMPRESA > 1");
  edt->EditCampo()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(edt->Registros().RecordCount(), 3); // 12, 7, 20
}

TEST_F(EditSel, InactiveRecordsAreLeftOutOnMaintenanceScreens)
{
  // Menu 31 has type 'M', which makes the current screen a maintenance one; the filter then drops
  // company 7 and leaves 12 and 1.
  banco.Executa({"INSERT INTO GER_MENU (MENU, TIPO_TELA) VALUES (31, 'M')"});
  var.MenuAtual = 31;
  var.BancoDadosPadrao = "INTERBASE";
  // Close discards what may be loaded already, so that Carrega reads again under the settings just
  // made.
  edt->Close();
  edt->Carrega();
  EXPECT_EQ(edt->Registros().RecordCount(), 2);
}

TEST_F(EditSel, SearchButtonPicksARowAndValidatesIt)
{
  edt->SetText("12");
  int iLinhaInicial = 0;
  // AntesDeExibir gets the dialog before it is shown, the moment to arm RespondeModal, since
  // click() returns only after the modal dialog closes. The inner lambda runs later, so it copies
  // the dlg pointer.
  edt->AntesDeExibir = [&](TfrmFindRegistro* dlg) {
    iLinhaInicial = dlg->cdsConsRegistro->RecNo(); // positioned on the typed code, rows by code
    RespondeModal([dlg](QWidget*) {
      dlg->cdsConsRegistro->First();
      dlg->btnOk->click();
    });
  };
  edt->Botao()->click();
  // By code the rows are 1, 7, 12, so 12 stands third; First() then moves to 1, which the OK
  // button returns.
  EXPECT_EQ(iLinhaInicial, 3);
  EXPECT_EQ(edt->Selecionados, "1");
  EXPECT_EQ(edt->EditCampo()->text(), "1");
  EXPECT_EQ(edt->Text(), "1");
  EXPECT_EQ(edt->LabelCaption(), "Matriz");
  EXPECT_EQ(iDepois, 1);
}

TEST_F(EditSel, TextualCodesComeBackQuotedForSqlAndPlainInTheEdit)
{
  edt->SetCommandText("select SIGLA, NOME from MARCA");
  edt->SetFieldIndex("SIGLA");
  edt->Columns().Clear();
  edt->Columns().Add("Sigla", 3, true, "");
  edt->AntesDeExibir = [](TfrmFindRegistro* dlg) {
    RespondeModal([dlg](QWidget*) {
      dlg->cdsConsRegistro->First(); // BY before FI
      dlg->btnOk->click();
    });
  };
  edt->Botao()->click();
  EXPECT_EQ(edt->Selecionados, "'BY'");
  EXPECT_EQ(edt->EditCampo()->text(), "BY");
  EXPECT_EQ(edt->LabelCaption(), "BYD");
  Digita("x1"); // a textual code takes any character
  EXPECT_EQ(edt->EditCampo()->text(), "BYx1");
}

TEST_F(EditSel, ColumnsWithoutTheCodeFlagGiveAnEmptyResult)
{
  edt->Columns().Clear();
  edt->Columns().Add("Empresa", 5, false, "");
  // The row is accepted with OK, but no column is flagged as the code, so there is no value to
  // hand back.
  edt->AntesDeExibir = [](TfrmFindRegistro* dlg) { RespondeModal([dlg](QWidget*) { dlg->btnOk->click(); }); };
  edt->Botao()->click();
  EXPECT_EQ(edt->Selecionados, "");
  EXPECT_EQ(edt->EditCampo()->text(), "");
}

TEST_F(EditSel, CopyingFromAnEditWithoutStatementChangesNothing)
{
  TEditSelRegistro vazio;
  vazio.SetFieldIndex("OUTRO");
  edt->CopiaPropriedades(&vazio);
  EXPECT_EQ(edt->FieldIndex(), "EMPRESA");
  TEditSelRegistro copia;
  copia.CopiaPropriedades(edt);
  EXPECT_EQ(copia.CommandText(), edt->CommandText());
  EXPECT_EQ(copia.Columns().Count(), 2);
  EXPECT_TRUE(copia.Columns().Items(0).CampoChave);
}

TEST_F(EditSel, AFieldIndexTheQueryLacksIsReportedWhenTyping)
{
  edt->SetFieldIndex("CODIGO");
  // Closing makes the typing load the rows again and look for CODIGO; the error comes as a message
  // and the rows still count as loaded.
  edt->Close();
  Digita("1");
  ASSERT_FALSE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_TRUE(edt->Carregado());
}

TEST_F(EditSel, MarshallerWritesOnlyTheFourFieldsOfBothControls)
{
  TDBEditSelRegistro db(&form);
  db.SetCaption("Empresas");
  db.SetFieldIndex("EMPRESA");
  db.SetFieldLabel("NOME");
  db.SetCommandText("select EMPRESA, NOME from EMPRESA");
  db.SetListaRegsitros("1,12");
  edt->SetCaption("Empresa");
  edt->SetListaRegsitros("7");
  edt->SetText("1");
  TSuperRttiContext ctx;
  // QJsonObject::keys() is sorted, so this list must be in alphabetical order. Text and
  // CommandText are set above but must not appear.
  const QStringList lQuatro{"fCaption", "fFieldIndex", "fFieldLabel", "fListaRegsitros"};
  const QJsonObject e = ctx.ToJson(*edt).toObject();
  EXPECT_EQ(e.keys(), lQuatro);
  EXPECT_EQ(e.value("fCaption").toString(), "Empresa");
  EXPECT_EQ(e.value("fListaRegsitros").toString(), "7");
  const QJsonObject d = ctx.ToJson(db).toObject();
  EXPECT_EQ(d.keys(), lQuatro);
  EXPECT_EQ(d.value("fFieldLabel").toString(), "NOME");
  EXPECT_EQ(d.value("fListaRegsitros").toString(), "1,12");

  // The data-aware form reads nothing back; the plain one reads its fields.
  const QJsonObject novo{{"fCaption", "Outro"}, {"fListaRegsitros", "9"}};
  // FromJson returns true though nothing changes, so its result does not tell whether values were
  // taken.
  EXPECT_TRUE(ctx.FromJson(novo, db));
  EXPECT_EQ(db.Caption(), "Empresas");
  EXPECT_EQ(db.ListaRegsitros(), "1,12");
  EXPECT_TRUE(ctx.FromJson(novo, *edt));
  EXPECT_EQ(edt->Caption(), "Outro");
  EXPECT_EQ(edt->ListaRegsitros(), "9");
}

TEST_F(EditSel, DataAwareFormShowsTheFieldAndWritesTheValidatedCode)
{
  TClientDataSet cds;
  PreencheDataSet(cds, {{"EMPRESA", ftInteger}, {"OBS", ftString, 10}}, {{12, "a"}, {QVariant(), "b"}});
  auto* db = new TDBEditSelRegistro(&form);
  form.layout()->addWidget(db);
  db->SetConnection(&con);
  db->SetCommandText("select EMPRESA, NOME from EMPRESA");
  db->SetFieldIndex("EMPRESA");
  db->SetFieldLabel("NOME");
  db->SetDataSet(&cds);
  db->SetDataField("EMPRESA");
  EXPECT_EQ(db->EditCampo()->text(), "12");
  cds.Next();
  EXPECT_EQ(db->EditCampo()->text(), "");
  cds.First();
  db->EditCampo()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(db->LabelTexto()->text(), QString::fromUtf8("Concessionária Sul"));
  // Selecting all makes the typed 1 replace the 12 instead of joining it. Digita cannot be used,
  // as it types into edt.
  db->EditCampo()->selectAll();
  QTest::keyClicks(db->EditCampo(), "1");
  Sai();
  EXPECT_EQ(db->Text(), "1");
  EXPECT_EQ(db->LabelCaption(), "Matriz");
  // Leaving writes the code into the field and puts the dataset in edit, but does not post; the
  // test posts before the next round.
  EXPECT_EQ(cds.State(), dsEdit);
  EXPECT_EQ(cds.FieldByName("EMPRESA")->AsInteger(), 1);
  cds.Post();
  // An unknown code is refused: the edit and the field are emptied.
  db->EditCampo()->setFocus();
  QApplication::processEvents();
  db->EditCampo()->selectAll();
  QTest::keyClicks(db->EditCampo(), "99");
  Sai();
  ASSERT_FALSE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem, QString::fromUtf8("Registro não encontrado!"));
  EXPECT_TRUE(cds.FieldByName("EMPRESA")->IsNull());
}

} // namespace
