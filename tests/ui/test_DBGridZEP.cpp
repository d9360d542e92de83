/*
 * Exercises the grid's per-user column layout, its sorting by title, mouse gestures, check column
 * and text export, and then the export dialog by itself. Layout tests save through one grid and
 * read back through another, or through SQL on GER_USUARIO_GRID, where a layout is keyed by user,
 * form name and layout name, with the names in upper case. Saving deletes the rows under that key
 * and inserts one per column inside one transaction; reading matches rows to columns by field
 * name. Tests that open a box queue its answer before the gesture, because the box runs inside the
 * click, and afterwards read what dialogos recorded.
 */
#include "tests/support/TextoPintado.h"
#include "tests/ui/FixtureUI.h"

#include "db/ConexaoServerClient.h"
#include "ui/BuscaDirExp.h"
#include "ui/DBGridZEP.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Fixture whose form name supplies the NOME_UNIT half of the layout key: "frmEstoque" is stored as
// FRMESTOQUE. The three records are deliberately unsorted, so record order 1, 2, 3 differs from
// the order by A or B (2, 1, 3) and by C (3, 1, 2), and a sort that did nothing would show.
struct GradeDados : BancoUI
{
  QWidget form;
  TClientDataSet cds;

  void SetUp() override
  {
    BancoUI::SetUp();
    form.setObjectName("frmEstoque");
    form.resize(600, 300);
    PreencheDataSet(cds, {{"A", ftInteger}, {"B", ftString, 30}, {"C", ftFloat}},
                    {{2, "beta", 1.5}, {1, "alfa", 2.25}, {3, "gama", -3.0}});
  }

  // The form is the Qt parent and deletes the grid. Two grids made with the same sNome share one
  // stored layout, which is how a test saves with one and reads with another. The lower-case
  // titles, the width of 50 and user 4 are values later expectations and InsereLinha rely on.
  TDBGridZEP* NovaGrade(const QStringList& lCampos, const QString& sNome = "grdItens")
  {
    auto* g = new TDBGridZEP(&form);
    g->setObjectName(sNome);
    g->SetDataSet(&cds);
    for (const QString& s : lCampos)
      g->AdicionaColuna(s, s.toLower(), 50);
    g->SQLConnection = &con;
    g->Usuario = 4;
    return g;
  }

  // Columns of those fields, each titled by its name in lower case.
  static std::vector<TColunaModelo> Colunas(const QStringList& lCampos)
  {
    std::vector<TColunaModelo> l;
    for (const QString& s : lCampos)
      l.push_back(TColunaModelo{s, s.toLower(), QString(), false, true});
    return l;
  }

  // Walks the positions on screen and maps each one back to its column, so the result is the order
  // the user sees. Column indexes do not change when a column moves: with A, B, C and C moved to
  // the front this gives C, A, B, while C is still column 2.
  static QStringList Ordem(TDBGridZEP* g)
  {
    QStringList l;
    for (int p = 0; p < g->ColumnCount(); ++p)
      l << g->CampoColuna(g->ColunaNaPosicao(p));
    return l;
  }

  // The most characters of a column's title the stored layout keeps, as the schema declares the
  // column (db/schema/ger_usuario_grid.sql, which builds the test database).
  static int TamanhoTituloNoEsquema()
  {
    // Yields -1 when the resource cannot be opened and 0 when the pattern is not found, since an
    // empty capture converts to 0. A caller that needs a real limit must check for a value above
    // zero.
    QFile esquema(":/schema/ger_usuario_grid.sql");
    if (!esquema.open(QIODevice::ReadOnly))
      return -1;
    static const QRegularExpression reTitulo(R"(\bTITULO_CAMPO\s+VARCHAR\((\d+)\))");
    return reTitulo.match(QString::fromUtf8(esquema.readAll())).captured(1).toInt();
  }

  // The center of a column's title.
  static QPoint CentroDoTitulo(TDBGridZEP* g, int iColuna)
  {
    // The x is ten pixels inside the section's left edge, enough to be clear of the resize handle
    // in the columns used here, and the y is half the header's height. The position is asked by
    // column index, so it stays right after columns are moved.
    QHeaderView* h = g->horizontalHeader();
    return QPoint(h->sectionViewportPosition(iColuna) + 10, h->height() / 2);
  }

  // Puts a stored row in place without going through the grid, which allows rows the grid itself
  // would not save, such as one for a field it does not have. Names must be given in upper case to
  // match the key. A failed ASSERT here leaves only this helper: the test is marked as failed but
  // goes on.
  void InsereLinha(const QString& sGrade, const QString& sCampo, int iPosicao, int iLargura, const QString& sFixo,
                   const QString& sTitulo)
  {
    QSqlQuery q(banco.Conexao());
    q.prepare("INSERT INTO GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, "
              "TITULO_CAMPO) VALUES (4, 'FRMESTOQUE', ?, ?, ?, ?, ?, ?)");
    // The binding order must follow the column list of the INSERT, after the two literals for user
    // and form.
    for (const QVariant& v : QVariantList{sGrade, sCampo, iPosicao, iLargura, sFixo, sTitulo})
      q.addBindValue(v);
    ASSERT_TRUE(q.exec());
  }
};

// The reading grid has its columns in reverse, so a layout applied by index instead of by field
// name would put widths and titles on the wrong columns.
TEST_F(GradeDados, LayoutRoundTripsWithOrderWidthsTitlesAndFixedColumns)
{
  TDBGridZEP* g = NovaGrade({"A", "B", "C"});
  g->SetLarguraColuna(0, 71);
  g->SetLarguraColuna(2, 93);
  g->SetTituloColuna(1, "Descrição d'água");
  // FixedCols is one more than the number of columns stored with FIXO 'S': 2 fixes only the first
  // column, so A gets "S" and B gets "N". With nothing fixed it is 1.
  g->SetFixedCols(2);
  g->GravaEstado();
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 3);
  EXPECT_EQ(Valor("select trim(FIXO) from GER_USUARIO_GRID where NOME_CAMPO = 'A'").toString(), "S");
  EXPECT_EQ(Valor("select trim(FIXO) from GER_USUARIO_GRID where NOME_CAMPO = 'B'").toString(), "N");

  TDBGridZEP* h = NovaGrade({"C", "B", "A"});
  h->LeEstado();
  EXPECT_TRUE(h->estado_gravado);
  EXPECT_EQ(Ordem(h), QStringList({"A", "B", "C"}));
  // Indexes follow the order in which this grid was given its columns, C, B, A: index 2 is A with
  // 71 and index 0 is C with 93, although A is now shown first.
  EXPECT_EQ(h->LarguraColuna(2), 71);
  EXPECT_EQ(h->LarguraColuna(0), 93);
  EXPECT_EQ(h->TituloColuna(1), QString::fromUtf8("Descrição d'água"));
  EXPECT_EQ(h->FixedCols(), 2);
}

// A grid that shows two sets of columns (one field in both) keeps a layout for each: a set shown
// after the other starts from its own order, none fixed, and reads its own stored layout; saving
// one set leaves the other's rows as they were.
TEST_F(GradeDados, EachColumnSetKeepsItsOwnLayout)
{
  // The grid starts with no columns; DefineColunas brings both the columns and the name their
  // layout is stored under.
  TDBGridZEP* g = NovaGrade({});
  g->DefineColunas(Colunas({"A", "B"}), "grdItensUm");
  g->MoveColuna(1, 0);
  g->SetFixedCols(2);
  g->GravaEstado();
  g->DefineColunas(Colunas({"C", "B", "A"}), "grdItensDois");
  EXPECT_EQ(Ordem(g), QStringList({"C", "B", "A"}));
  EXPECT_EQ(g->FixedCols(), 1);
  // Nothing is stored for this set yet, so the read leaves the set's own order alone and takes
  // nothing from the first set's rows, even for A and B, which both sets have.
  g->LeEstado();
  EXPECT_EQ(Ordem(g), QStringList({"C", "B", "A"}));
  // Moving column 2 to the front turns C, B, A into A, C, B.
  g->MoveColuna(2, 0);
  g->GravaEstado();
  // Gives each stored row as field, colon, position and fixed flag, so "B:0S" is B in the first
  // position and fixed.
  const auto guardadas = [this](const QString& sGrade) {
    QSqlQuery q(banco.Conexao());
    EXPECT_TRUE(q.exec("select NOME_CAMPO, POSICAO, FIXO from GER_USUARIO_GRID where NOME_GRID = '" + sGrade +
                       "' order by POSICAO"));
    QStringList l;
    while (q.next())
      l << q.value(0).toString() + ':' + q.value(1).toString() + q.value(2).toString().trimmed();
    return l;
  };
  EXPECT_EQ(guardadas("GRDITENSUM"), QStringList({"B:0S", "A:1N"}));
  EXPECT_EQ(guardadas("GRDITENSDOIS"), QStringList({"A:0N", "C:1N", "B:2N"}));

  g->DefineColunas(Colunas({"A", "B"}), "grdItensUm");
  // Defining the set does not read its rows, although they exist: the flag is false and the saved
  // order B, A arrives only with LeEstado.
  EXPECT_FALSE(g->estado_gravado);
  g->LeEstado();
  EXPECT_EQ(Ordem(g), QStringList({"B", "A"}));
  EXPECT_EQ(g->FixedCols(), 2);
  // Without a name of its own a set is kept under the grid's name.
  g->DefineColunas(Colunas({"A"}));
  EXPECT_EQ(g->NomeLayout(), "grdItens");
}

TEST_F(GradeDados, StoredRowsBeyondTheGridAreHandledAsTheyCan)
{
  // SUMIU matches no column of the grid, and position 7 is outside 0 to 2. The second row still
  // gives B its width and title, only its place is ignored.
  InsereLinha("GRDITENS", "SUMIU", 0, 40, "S", "Sumiu");
  InsereLinha("GRDITENS", "B", 7, 120, "N", "Produto");
  TDBGridZEP* g = NovaGrade({"A", "B", "C"});
  g->LeEstado();
  EXPECT_EQ(Ordem(g), QStringList({"A", "B", "C"})); // position 7 of 3 columns: not moved
  EXPECT_EQ(g->LarguraColuna(1), 120);
  EXPECT_EQ(g->TituloColuna(1), "Produto");
  EXPECT_EQ(g->FixedCols(), 2); // the missing field's "S" still counts

  // For this grid and field the stored title "Janeiro" is not applied, while the width and the
  // position of the same row are: DEMANDA_MES1 goes to position 1 and A comes first.
  InsereLinha("GRIDDEMANDA", "DEMANDA_MES1", 1, 80, "N", "Janeiro");
  auto* d = NovaGrade({"DEMANDA_MES1", "A"}, "gridDemanda");
  d->LeEstado();
  EXPECT_EQ(d->TituloColuna(0), "demanda_mes1");
  EXPECT_EQ(d->LarguraColuna(0), 80);
  EXPECT_EQ(Ordem(d), QStringList({"A", "DEMANDA_MES1"}));
}

// Since a save begins by deleting the old rows, a refused insert must undo the delete too, or the
// user would lose the layout already kept.
TEST_F(GradeDados, AFailedSaveKeepsThePreviousLayout)
{
  TDBGridZEP* g = NovaGrade({"A", "B", "C"});
  g->GravaEstado();
  banco.Executa({"CREATE EXCEPTION E_LAYOUT 'recusado'",
                 "CREATE TRIGGER TR_LAYOUT FOR GER_USUARIO_GRID BEFORE INSERT AS BEGIN "
                 "IF (NEW.NOME_CAMPO = 'C') THEN EXCEPTION E_LAYOUT; END"});
  // C would now be stored at position 0. Finding it still at 2, with all three rows present, shows
  // that both the delete and the inserts made before the refusal were rolled back.
  g->MoveColuna(2, 0);
  // Called directly, GravaEstado lets the error reach the caller; the mouse gestures turn it into
  // a message instead.
  EXPECT_THROW(g->GravaEstado(), EDatabaseError);
  EXPECT_FALSE(con.InTransaction());
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 3);
  EXPECT_EQ(Valor("select POSICAO from GER_USUARIO_GRID where NOME_CAMPO = 'C'").toInt(), 2);
}

// The grid has a name, a column and a connection, but its parent has no object name to form the
// key. The save then writes no row and raises nothing.
TEST_F(GradeDados, WithoutAFormNameNothingIsSaved)
{
  QWidget semNome;
  auto* g = new TDBGridZEP(&semNome);
  g->setObjectName("grdSolta");
  g->SetDataSet(&cds);
  g->AdicionaColuna("A");
  g->SQLConnection = &con;
  g->GravaEstado();
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 0);
}

// Remote connection that runs nothing and records what it is asked. Statements and transaction
// calls go into one list, so a test can check their order as well as their text.
struct ConexaoRemota : TdmConexaoServerClient
{
  QStringList lComandos;
  QString sFalhaCom;
  bool ExecutaDML(const QString& s, bool bClona) override
  {
    EXPECT_FALSE(bClona);
    lComandos << s;
    // The statement is recorded before this result is decided, so a failing one is in the list
    // too. An empty sFalhaCom has to be tested first, because every string contains the empty
    // string.
    return sFalhaCom.isEmpty() || !s.contains(sFalhaCom);
  }
  int ExecutaSQLInteger(const QString&) override { return -1; }
  // With no message from the connection, a failed save is reported with the grid's own "Erro ao
  // executar DML."
  QString GetMensagemErro() override { return QString(); }
  bool IniciaTransacao() override
  {
    lComandos << "BEGIN";
    return true;
  }
  bool ComitaTransacao() override
  {
    lComandos << "COMMIT";
    return true;
  }
  bool RollbackTransacao() override
  {
    lComandos << "ROLLBACK";
    return true;
  }
};

// The remote route sends complete SQL text with no bound parameters, so the grid has to quote the
// values itself.
TEST_F(GradeDados, RemoteRouteSendsQuotedStatementsInOneTransaction)
{
  TDBGridZEP* g = NovaGrade({"A", "B"});
  ConexaoRemota remota;
  g->Tecnologia = "DATASNAP";
  g->ConexaoServerClient = &remota;
  g->SetTituloColuna(1, "Cliente's");
  g->GravaEstado();
  // One BEGIN, one DELETE, an INSERT for each of the two columns and one COMMIT.
  ASSERT_EQ(remota.lComandos.size(), 5);
  EXPECT_EQ(remota.lComandos[0], "BEGIN");
  EXPECT_EQ(remota.lComandos[1],
            "DELETE FROM GER_USUARIO_GRID WHERE USUARIO = 4 AND NOME_UNIT = 'FRMESTOQUE' AND NOME_GRID = 'GRDITENS'");
  // The apostrophe of "Cliente's" is doubled inside the literal; sent as it is, it would end the
  // string early and break the statement.
  EXPECT_TRUE(remota.lComandos[3].endsWith("VALUES (4, 'FRMESTOQUE', 'GRDITENS', 'B', 1, 50, 'N', 'Cliente''s')"))
      << remota.lComandos[3].toStdString();
  EXPECT_EQ(remota.lComandos[4], "COMMIT");

  remota.lComandos.clear();
  // Quoted, the text is found only in the INSERT of column B. The DELETE and the INSERT of A
  // succeed first, so the failure comes halfway through the transaction.
  remota.sFalhaCom = "'B'";
  try {
    g->GravaEstado();
    // Reached only if the save did not throw; without it a failure silently ignored would pass.
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), "Erro ao executar DML.");
  }
  EXPECT_EQ(remota.lComandos.last(), "ROLLBACK");
  remota.lComandos.clear();
  // Removing the layout is a single DELETE, sent without a transaction around it.
  g->RemoveEstado();
  EXPECT_EQ(
      remota.lComandos,
      QStringList(
          {"DELETE FROM GER_USUARIO_GRID WHERE USUARIO = 4 AND NOME_UNIT = 'FRMESTOQUE' AND NOME_GRID = 'GRDITENS'"}));
}

// A click on a title builds the index from up to two parts: a leading field, either the fixed one
// or _ORDEMLINHA when the dataset has it, and then the clicked field, or its _ORD companion if
// there is one. A fixed field the dataset does not have is left out, so "INEXISTENTE" gives just
// "B" while "A" gives "A;B".
TEST_F(GradeDados, TitleSortUsesCompanionFieldsAndTheFixedField)
{
  struct Caso
  {
    const char* sNome;
    TFieldDefs lCampos;
    QString sFixa;
    QString sIndice;
  };
  const Caso casos[] = {
      {"plain", {{"A", ftInteger}, {"B", ftString, 10}}, "INEXISTENTE", "B"},
      {"fixed first", {{"A", ftInteger}, {"B", ftString, 10}}, "A", "A;B"},
      {"companion _ORD", {{"A", ftInteger}, {"B", ftString, 10}, {"B_ORD", ftInteger}}, "", "B_ORD"},
      {"line order", {{"A", ftInteger}, {"B", ftString, 10}, {"_ORDEMLINHA", ftInteger}}, "", "_ORDEMLINHA;B"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sNome);
    TClientDataSet d;
    PreencheDataSet(d, c.lCampos, {});
    TDBGridZEP g;
    g.SetDataSet(&d);
    g.AdicionaColuna("A", "Código");
    // The title already carries the mark, so sorting by this column must leave exactly one "[*]".
    // Sorting by the other column then has to take it off.
    g.AdicionaColuna("B", "Nome[*]");
    g.CamposOrdenacaoFixa = c.sFixa;
    g.OrdenaPorColuna(1);
    EXPECT_EQ(g.Modelo()->IndexFieldNames(), c.sIndice);
    EXPECT_EQ(g.TituloColuna(1), "Nome[*]");
    g.OrdenaPorColuna(0);
    EXPECT_EQ(g.TituloColuna(1), "Nome");
    EXPECT_EQ(g.TituloColuna(0), "Código[*]");
  }
  TClientDataSet d;
  TFieldDef calc{"CALC", ftInteger};
  // A calculated field gives no index. Asking to sort by it leaves the index empty and its title
  // unmarked, and the mark the other column had is removed.
  calc.FieldKind = fkCalculated;
  PreencheDataSet(d, {{"A", ftInteger}, calc}, {});
  TDBGridZEP g;
  g.SetDataSet(&d);
  g.AdicionaColuna("A", "A[*]");
  g.AdicionaColuna("CALC", "Calculado");
  g.OrdenaPorColuna(1);
  EXPECT_EQ(g.TituloColuna(0), "A");
  EXPECT_EQ(g.TituloColuna(1), "Calculado");
  EXPECT_EQ(g.Modelo()->IndexFieldNames(), "");
}

// Left click sorts, right click renames, Ctrl with right click fixes the columns up to the one
// clicked, and the same on the corner releases them. The steps build on each other: the title
// "Produto" given early is still expected at the end.
TEST_F(GradeDados, MouseGesturesSortRenameFixAndSaveTheLayout)
{
  TDBGridZEP* g = NovaGrade({"A", "B", "C"});
  form.show();
  QApplication::processEvents();
  QHeaderView* h = g->horizontalHeader();
  auto centro = [h](int iColuna) { return QPoint(h->sectionViewportPosition(iColuna) + 10, h->height() / 2); };

  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centro(1));
  EXPECT_EQ(g->Modelo()->IndexFieldNames(), "B");
  // Row 0 of the view is now the second record, so the sort reached the rows and not only the
  // index text.
  EXPECT_EQ(g->Modelo()->Valor(0, "B").toString(), "alfa");
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 3); // saved on release

  dialogos.RespondeInputBox("Produto");
  QTest::mouseClick(h->viewport(), Qt::RightButton, {}, centro(2));
  ASSERT_EQ(dialogos.InputBoxes.size(), 1);
  EXPECT_EQ(dialogos.InputBoxes[0].sTitulo, QString::fromUtf8("Rótulo da Coluna"));
  // The limit in the prompt is compared with the schema's declared size, so changing the column in
  // one place and not in the other fails here.
  EXPECT_EQ(dialogos.InputBoxes[0].sPrompt,
            QString::fromUtf8("Informe o Rótulo da Coluna (até %1 caracteres)").arg(TamanhoTituloNoEsquema()));
  EXPECT_EQ(dialogos.InputBoxes[0].sPadrao, "c");
  EXPECT_EQ(g->TituloColuna(2), "Produto");
  EXPECT_EQ(Valor("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'C'").toString(), "Produto");

  QTest::mouseClick(h->viewport(), Qt::RightButton, Qt::ControlModifier, centro(1));
  // Column 1 was clicked, so columns 0 and 1 are fixed: a count of 3 and two rows with "S".
  EXPECT_EQ(g->FixedCols(), 3);
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID where FIXO = 'S'").toInt(), 2);

  // Qt's table view has no accessor for its corner, which is a button among its children, so it is
  // found by type.
  QWidget* pCanto = g->findChild<QAbstractButton*>();
  ASSERT_NE(pCanto, nullptr);
  QTest::mouseClick(pCanto, Qt::RightButton, Qt::ControlModifier, QPoint(2, 2));
  EXPECT_EQ(g->FixedCols(), 1);

  // Shift+R removes the stored layout and leaves the columns alone.
  QTest::keyClick(g, Qt::Key_R, Qt::ShiftModifier);
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 0);
  EXPECT_EQ(g->TituloColuna(2), "Produto");
}

// A title the user gives longer than the stored layout keeps (250 characters pasted where the schema
// keeps 200) is refused in Portuguese with both counts, and the box asks again with it as typed; one
// of the limit's length, accents counted as one character, is shown and stored whole. A refusal the
// user cancels leaves the title as it was, shown and stored.
TEST_F(GradeDados, ATitleLongerThanTheStoredColumnIsRefusedAndAskedAgain)
{
  const int iLimite = TamanhoTituloNoEsquema();
  // Stops the test when the schema could not be read, since the texts below would be built from a
  // meaningless length.
  ASSERT_GT(iLimite, 0);
  TDBGridZEP* g = NovaGrade({"A", "B", "C"});
  form.show();
  QApplication::processEvents();
  // With a limit of 200 this is 250 characters and ends in a space. The 250 in the message and the
  // refilled box therefore also show that the text is counted and given back untrimmed.
  const QString sLongo = QString::fromUtf8("Chave NFE ").repeated(iLimite).left(iLimite + 50);
  // The accented letters take two bytes each in UTF-8, so this text is over the limit in bytes
  // while exactly at it in characters. A check made on bytes would refuse it.
  const QString sNoLimite = QString::fromUtf8("Chave NFE ação ").repeated(iLimite).left(iLimite);
  dialogos.RespondeInputBox(sLongo);
  dialogos.RespondeInputBox(sNoLimite);
  QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::RightButton, {}, CentroDoTitulo(g, 2));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("O rótulo tem %1 caracteres, mais que os %2 que o rótulo de uma coluna pode ter: "
                              "encurte-o.")
                .arg(iLimite + 50)
                .arg(iLimite));
  ASSERT_EQ(dialogos.InputBoxes.size(), 2);
  EXPECT_EQ(dialogos.InputBoxes[1].sPadrao, sLongo);
  EXPECT_EQ(g->TituloColuna(2), sNoLimite);
  EXPECT_EQ(Valor("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'C'").toString(), sNoLimite);

  dialogos.RespondeInputBox(sLongo);
  dialogos.CancelaInputBox();
  QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::RightButton, {}, CentroDoTitulo(g, 1));
  // The recorded lists accumulate over the test: this second gesture adds one refusal and two
  // boxes, the first answer and the cancelled one.
  EXPECT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_EQ(dialogos.InputBoxes.size(), 4);
  EXPECT_EQ(g->TituloColuna(1), "b");
  EXPECT_EQ(Valor("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'B'").toString(), "b");
}

// A layout the database refuses to keep is told as the act that failed, in Portuguese, the
// database's words after it: a title renamed is given its name back, so that what is shown is what
// is kept.
TEST_F(GradeDados, ALayoutNotKeptIsToldByItsActAndTheTitleGivenBack)
{
  TDBGridZEP* g = NovaGrade({"A", "B", "C"});
  form.show();
  QApplication::processEvents();
  // Saved before the trigger exists, so there is a stored title "c" to compare with after the
  // refusal.
  g->GravaEstado();
  banco.Executa({"CREATE EXCEPTION E_LAYOUT 'layout recusado'",
                 "CREATE TRIGGER TR_LAYOUT FOR GER_USUARIO_GRID BEFORE INSERT AS BEGIN "
                 "IF (NEW.NOME_CAMPO = 'C') THEN EXCEPTION E_LAYOUT; END"});
  dialogos.RespondeInputBox("Produto");
  QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::RightButton, {}, CentroDoTitulo(g, 2));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_TRUE(
      dialogos.Mensagens[0].sMensagem.startsWith(QString::fromUtf8("Não foi possível gravar o rótulo da coluna: ")))
      << dialogos.Mensagens[0].sMensagem.toStdString();
  EXPECT_TRUE(dialogos.Mensagens[0].sMensagem.contains("layout recusado"))
      << dialogos.Mensagens[0].sMensagem.toStdString();
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  // The refused save rolls back the database and the grid restores its title; doing just one of
  // the two would leave the screen and the table different.
  EXPECT_EQ(g->TituloColuna(2), "c");
  EXPECT_EQ(Valor("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'C'").toString(), "c");

  // The sort click also saves the layout, and the same trigger refuses it. The message names the
  // arrangement of the columns this time, not the title.
  QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, CentroDoTitulo(g, 0));
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_TRUE(dialogos.Mensagens[1].sMensagem.startsWith(
      QString::fromUtf8("Não foi possível gravar a disposição das colunas da grade: ")))
      << dialogos.Mensagens[1].sMensagem.toStdString();
}

// A sort asked for in one set of columns is that set's: another set comes in the dataset's order,
// no title marked, and so does the first set shown again. Read from what the grid shows: the rows'
// records in view order and the titles of the title row.
TEST_F(GradeDados, AnotherColumnSetComesInTheDatasetsOrder)
{
  TDBGridZEP* g = NovaGrade({});
  g->DefineColunas(Colunas({"A", "B"}), "grdItensUm");
  form.show();
  QHeaderView* h = g->horizontalHeader();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
  // Record numbers in view order: they tell the sorted order apart from the dataset's even in a
  // set that does not show the field sorted by.
  const auto registros = [g] {
    QList<int> l;
    for (int r = 0; r < g->Modelo()->rowCount(); ++r)
      l << g->Modelo()->Registro(r);
    return l;
  };
  // Read from the header's display role, which is what the title row is given to show.
  const auto titulos = [g] {
    QStringList l;
    for (int c = 0; c < g->ColumnCount(); ++c)
      l << g->Modelo()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return l;
  };
  // Sorted by B: alfa (record 2), beta (1), gama (3).
  ASSERT_EQ(registros(), (QList<int>{2, 1, 3}));
  ASSERT_EQ(titulos(), (QStringList{"a", "b[*]"}));
  g->DefineColunas(Colunas({"C", "B", "A"}), "grdItensDois");
  EXPECT_EQ(registros(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(titulos(), (QStringList{"c", "b", "a"}));
  // The sort made in this set at the start is not brought back with its columns, unlike the order
  // and fixed columns a stored layout keeps.
  g->DefineColunas(Colunas({"A", "B"}), "grdItensUm");
  EXPECT_EQ(registros(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(titulos(), (QStringList{"a", "b"}));
}

// The sorted column's mark stays in view: in a column too narrow for its title the title is elided
// before "[*]"; in a wide one the whole title is written with it (the other titles as they are).
// Read from what the title row writes when it paints.
TEST_F(GradeDados, SortMarkStaysInViewInANarrowColumn)
{
  // The first column has ample room at 200 pixels and the second, at 45, cannot hold its title, so
  // one header shows both cases.
  TDBGridZEP* g = NovaGrade({});
  g->AdicionaColuna("A", "Código do item", 200);
  g->AdicionaColuna("B", "Descrição do produto", 45);
  form.show();
  QHeaderView* h = g->horizontalHeader();
  const auto clica = [h](int iColuna) {
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(iColuna) + h->sectionSize(iColuna) / 2, h->height() / 2));
  };
  clica(1);
  // The title itself stays whole with its mark; shortening happens only in what is painted.
  ASSERT_EQ(g->TituloColuna(1), "Descrição do produto[*]");
  QStringList lPintados = TextosPintados(h);
  const QStringList lMarcados = lPintados.filter("[*]");
  ASSERT_EQ(lMarcados.size(), 1) << lPintados.join(" | ").toStdString();
  EXPECT_TRUE(lMarcados[0].endsWith(QChar(0x2026) + QStringLiteral("[*]"))) << lMarcados[0].toStdString();
  // Chopping four characters removes the single ellipsis character and the three of "[*]". What is
  // left must be the beginning of the real title.
  EXPECT_TRUE(QStringLiteral("Descrição do produto").startsWith(lMarcados[0].chopped(4)));
  EXPECT_LE(h->fontMetrics().horizontalAdvance(lMarcados[0]), h->sectionSize(1));
  clica(0);
  lPintados = TextosPintados(h);
  // With the mark gone from the narrow column, its title is again written in full, even though it
  // is wider than the section.
  EXPECT_EQ(lPintados, (QStringList{"Código do item[*]", "Descrição do produto"}));
}

// No call to LeEstado here: the first paint does the reading, and grab forces that paint at once.
TEST_F(GradeDados, FirstPaintReadsTheLayoutOnce)
{
  InsereLinha("GRDITENS", "A", 0, 111, "N", "");
  TDBGridZEP* g = NovaGrade({"A", "B"});
  EXPECT_FALSE(g->estado_gravado);
  form.show();
  g->grab();
  EXPECT_TRUE(g->estado_gravado);
  EXPECT_EQ(g->LarguraColuna(0), 111);
  EXPECT_EQ(g->TituloColuna(0), "a"); // an empty stored title keeps the grid's
}

TEST_F(GradeDados, MarkAndUnmarkAllAndTheZebra)
{
  // The second record starts out marked, so marking all has to set every record to true; inverting
  // each one would leave it false.
  PreencheDataSet(cds, {{"SEL", ftBoolean}, {"A", ftInteger}}, {{false, 1}, {true, 2}, {false, 3}});
  TDBGridZEP* g = NovaGrade({"SEL", "A"});
  cds.SetRecNo(2);
  g->MarcarTodos(); // GridSelecao off: nothing
  cds.First();
  EXPECT_FALSE(cds.FieldByName("SEL")->AsBoolean());
  g->GridSelecao = true;
  cds.SetRecNo(2);
  g->MarcarTodos();
  // Marking walks through the records, and the record the user was on must be current again
  // afterwards.
  EXPECT_EQ(cds.RecNo(), 2);
  for (cds.First(); !cds.Eof(); cds.Next())
    EXPECT_TRUE(cds.FieldByName("SEL")->AsBoolean());
  g->DesMarcarTodos();
  for (cds.First(); !cds.Eof(); cds.Next())
    EXPECT_FALSE(cds.FieldByName("SEL")->AsBoolean());

  // A click on the check column toggles the record.
  QPixmap vazio(8, 8), marcado(8, 8);
  vazio.fill(Qt::white);
  marcado.fill(Qt::black);
  g->ImageListSelecao = {vazio, marcado};
  form.show();
  QApplication::processEvents();
  // View row 2 is record 3, left unmarked by DesMarcarTodos, so one click has to make it true.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->Modelo()->index(2, 0)).center());
  cds.SetRecNo(3);
  EXPECT_TRUE(cds.FieldByName("SEL")->AsBoolean());
  EXPECT_EQ(g->TituloColuna(0), ""); // the check column's title gives way to the images

  // Zebra: the second record is painted light blue.
  g->selectionModel()->clearSelection();
  const QImage img = g->viewport()->grab().toImage();
  const QRect r = g->visualRect(g->Modelo()->index(1, 1));
  EXPECT_EQ(img.pixelColor(r.right() - 2, r.center().y()), QColor(0xDF, 0xEF, 0xFF));
}

// The file is compared as bytes because encoding, separators and line ends are all part of the
// format.
TEST_F(GradeDados, ExportWritesAnsiTextByteForByte)
{
  PreencheDataSet(cds,
                  {{"SEL", ftBoolean}, {"COD", ftInteger}, {"NOME", ftString, 30}, {"VALOR", ftFloat}, {"DTA", ftDate}},
                  {{true, 1, QString::fromUtf8("Peça; lateral"), 10.5, QDate(2024, 3, 5)},
                   {false, 2, QVariant(), QVariant(), QVariant()}});
  TDBGridZEP* g = NovaGrade({});
  g->AdicionaColuna("SEL", "Sel");
  g->AdicionaColuna("COD", "Código;");
  g->AdicionaColuna("NOME", "Descrição");
  g->AdicionaColuna("VALOR", "Valor");
  g->AdicionaColuna("DTA", "Data");
  g->GridSelecao = true;
  const QString sArquivo = banco.Pasta() + "/itens.csv";
  // The hook receives the dialog before it is shown, the moment to arrange the answer, since
  // ExportToTxt does not return until the dialog closes. It also sees that CSV was already asked
  // for.
  g->AntesDeExibirExportacao = [&](TBuscaDirExp* dlg) {
    EXPECT_TRUE(dlg->bPbForcarCSV);
    RespondeModal([dlg, sArquivo](QWidget*) {
      dlg->edtArquivo->setText(sArquivo);
      dlg->BitBtn1->click();
    });
  };
  g->ExportToTxt();
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Semicolons inside titles and values are dropped because they separate the fields: "Peça;
  // lateral" becomes "Peça lateral". A marked check is X, an unmarked one and nulls are empty,
  // 10.5 is written 10,5, and each line ends in CR LF. The literals are split after \xF3 and \xE7
  // because the next letter, d or a, would be read as another hexadecimal digit.
  EXPECT_EQ(f.readAll(), QByteArray("Sel;C\xF3"
                                    "digo;Descri\xE7\xE3o;Valor;Data\r\n"
                                    "X;1;Pe\xE7"
                                    "a lateral;10,5;05/03/2024\r\n"
                                    ";2;;;\r\n"));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtInformation);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, "Arquivo Texto [" + sArquivo + "] gerado.");

  // OK with no name warns; Cancel does nothing.
  g->AntesDeExibirExportacao = [](TBuscaDirExp* dlg) { RespondeModal([dlg](QWidget*) { dlg->BitBtn1->click(); }); };
  g->Idioma = 2;
  g->ExportToTxt();
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            QString::fromUtf8("Campo necesario no informado: [Directorio/Nombre del archivo de exportación]"));
  g->AntesDeExibirExportacao = [](TBuscaDirExp* dlg) { RespondeModal([dlg](QWidget*) { dlg->BitBtn2->click(); }); };
  g->ExportToTxt();
  // Still the two messages from before, the generated file and the missing name: cancelling told
  // nothing.
  EXPECT_EQ(dialogos.Mensagens.size(), 2);

  // A file that cannot be written.
  g->Idioma = 1;
  g->AntesDeExibirExportacao = [&](TBuscaDirExp* dlg) {
    RespondeModal([dlg, this](QWidget*) {
      dlg->edtArquivo->setText(banco.Pasta() + "/nao/existe/x.csv");
      dlg->BitBtn1->click();
    });
  };
  g->ExportToTxt();
  // The reason follows: the file and the program's words for the system's reason.
  const QString sSemPasta = banco.Pasta() + "/nao/existe/x.csv";
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            QString::fromUtf8("Não foi possível gerar o arquivo de exportação!\nNão foi possível gravar o arquivo [") +
                sSemPasta + "]: " + QStringLiteral("o arquivo ou a pasta não existe."));
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  // No wait cursor may be left on the application when the export fails.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ExportDialog, SaveDialogAndLanguage)
{
  TDialogoRoteirizado dialogos;
  TBuscaDirExp dlg;
  dlg.bPbForcarCSV = true;
  dlg.edtArquivo->setText("antigo.csv");
  // No answer was queued, which the scripted dialogs take as a cancel, so the name already typed
  // must survive.
  dlg.btnExploraClick(); // cancelled
  EXPECT_EQ(dlg.edtArquivo->text(), "antigo.csv");
  ASSERT_EQ(dialogos.Arquivos.size(), 1);
  EXPECT_EQ(dialogos.Arquivos[0].sFiltro, "*.csv|*.csv|*.*|*.*");
  EXPECT_EQ(dialogos.Arquivos[0].sExtensaoPadrao, "csv");
  EXPECT_EQ(dialogos.Arquivos[0].Modo, TPedidoArquivo::Salvar);
  dialogos.RespondeArquivo("/tmp/relatorio.csv");
  dlg.btnExploraClick();
  EXPECT_EQ(dlg.edtArquivo->text(), "/tmp/relatorio.csv");
  // Without forced CSV the save box gets no default extension. This click is cancelled as well,
  // since the one queued answer has been used.
  dlg.bPbForcarCSV = false;
  dlg.btnExploraClick();
  EXPECT_EQ(dialogos.Arquivos.last().sExtensaoPadrao, "");

  dlg.iPbIdioma = 2;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Seleccionar el Directorio de exportación"));
  EXPECT_EQ(dlg.gpbArquivo->title(), "Directorio/Nombre del Archivo ");
  // The texts are set when the dialog is shown, so a change of language needs a hide and a new
  // show to appear.
  dlg.hide();
  dlg.iPbIdioma = 1;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Seleciona Diretório de exportação"));
}

} // namespace
