/*
 * Tests a grid that keeps a user's layout in the table GER_GRID_USUARIO: column order, visibility,
 * widths and titles, bands, chart settings and style colours. GradeView supplies a form, a data
 * set of two rows and a grid on the test connection, and GradeGrafico adds a chart view. The usual
 * path is to change one grid, store it with GravaPadraoGrid, build a second grid under the same
 * names and user, restore that one and compare. Style values set by hand reach the views through
 * AjustaPropriedadesDefault.
 */
#include "tests/ui/FixtureUI.h"

#include "ui/cxDBGridZEP.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QPieSeries>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grids are children of form and are deleted with it, so tests create them with new and never
// free them.
struct GradeView : BancoUI
{
  QWidget form;
  TClientDataSet cds;
  TcxDBGridZEP* grid = nullptr;
  TcxGridDBTableView* view = nullptr;

  void SetUp() override
  {
    // The base goes first because NovaGrade hands its connection to the grid.
    BancoUI::SetUp();
    // The form's name becomes NOME_UNIT in the stored row, so it is part of what a layout is found
    // by.
    form.setObjectName("frmConsultaNotas");
    PreencheDataSet(cds, {{"NOTA", ftInteger}, {"EMITENTE", ftString, 40}, {"VALOR", ftFloat}},
                    {{1, "Alfa", 10.5}, {2, "Beta", 20.0}});
    grid = NovaGrade();
    view = qobject_cast<TcxGridDBTableView*>(grid->ActiveView());
  }

  // Each call gives the same form, view name and user, which is what lets a second grid find the
  // row stored by the first. The new grid starts with the design layout: NOTA, EMITENTE, VALOR,
  // all shown.
  TcxDBGridZEP* NovaGrade()
  {
    auto* g = new TcxDBGridZEP(&form);
    auto* v = g->CriaView("gridNotasView");
    v->SetDataSet(&cds);
    v->CriaColuna("NOTA", "Nota", 60);
    v->CriaColuna("EMITENTE", "Emitente", 200);
    v->CriaColuna("VALOR", "Valor", 90);
    g->SetSQLConnection(&con);
    g->SetUsuario(7);
    return g;
  }

  // Lists the shown fields in display order: for each position it looks for the column that holds
  // it, since column indexes keep the order of creation. With VALOR moved to position 0 and NOTA
  // hidden, the result is VALOR, EMITENTE.
  QStringList ColunasVisiveis(TcxGridDBTableView* v)
  {
    QStringList l;
    for (int p = 0; p < v->ColumnCount(); ++p)
      for (int c = 0; c < v->ColumnCount(); ++c)
        if (v->PosicaoColuna(c) == p && v->ColunaVisivel(c))
          l << v->CampoColuna(c);
    return l;
  }
};

TEST_F(GradeView, FirstPaintWithoutRowSnapshotsAndRaisesAfterRestore)
{
  int iRestauracoes = 0;
  QObject* pRemetente = nullptr;
  grid->AfterRestore = [&](QObject* p) {
    ++iRestauracoes;
    pRemetente = p;
  };
  form.resize(400, 200);
  grid->resize(400, 200);
  form.show();
  // The grid prepares itself on its first paint, so the test forces one and then lets pending
  // events run before it looks at the result.
  grid->grab();
  QApplication::processEvents();
  EXPECT_TRUE(grid->ViewPreparada(view));
  EXPECT_EQ(iRestauracoes, 1);
  EXPECT_EQ(pRemetente, grid);
  EXPECT_EQ(ColunasVisiveis(view), QStringList({"NOTA", "EMITENTE", "VALOR"}));
  EXPECT_EQ(grid->NomeFormPai, "frmConsultaNotas");
  // Painting again does not read again.
  grid->grab();
  QApplication::processEvents();
  EXPECT_EQ(iRestauracoes, 1);
  // A missing row still counts as success. Compare the test without a connection, where the same
  // call returns false.
  EXPECT_TRUE(grid->RestauraPadraoGrid()); // connection present, no row
}

TEST_F(GradeView, SavedLayoutComesBackInANewGridAndClearGoesBackToDesign)
{
  view->MoveColuna(2, 0);           // VALOR first
  // Index 0 is still NOTA after the move above, because moving changes a column's position and not
  // its index.
  view->SetColunaVisivel(0, false); // NOTA hidden
  view->SetLarguraColuna(1, 333);
  view->SetTituloColuna(1, "Fornecedor");
  grid->cxEstiloTitulo->Color = clSkyBlue;
  grid->cxEstiloGraficoLegenda->Tag = 3;
  ASSERT_TRUE(grid->GravaPadraoGrid(false));
  EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO").toString(),
            QString::fromUtf8("CONFIGURAÇÃO PADRÃO"));
  // Both names are stored in upper case. Code that writes or looks up rows directly has to use
  // that form, as the insert in the foreign blob test does.
  EXPECT_EQ(Valor("select NOME_UNIT || '|' || NOME_GRID from GER_GRID_USUARIO").toString(),
            "FRMCONSULTANOTAS|GRIDNOTASVIEW");

  // Nothing was changed on this grid by hand, so each difference from the design layout must have
  // come from the stored row.
  TcxDBGridZEP* outra = NovaGrade();
  outra->RestauraConfiguracaoPadrao();
  auto* v2 = qobject_cast<TcxGridDBTableView*>(outra->ActiveView());
  EXPECT_EQ(ColunasVisiveis(v2), QStringList({"VALOR", "EMITENTE"}));
  EXPECT_EQ(v2->LarguraColuna(1), 333);
  EXPECT_EQ(v2->TituloColuna(1), "Fornecedor");
  EXPECT_EQ(outra->cxEstiloTitulo->Color, clSkyBlue);
  EXPECT_EQ(outra->cxEstiloGraficoLegenda->Tag, 3);

  // Returns this grid to its design state, including colours and the legend's Tag, without
  // touching the database.
  outra->LimpaConfiguracao();
  EXPECT_EQ(ColunasVisiveis(v2), QStringList({"NOTA", "EMITENTE", "VALOR"}));
  EXPECT_EQ(v2->TituloColuna(1), "Emitente");
  EXPECT_EQ(outra->cxEstiloTitulo->Color, clDefault);
  EXPECT_EQ(outra->cxEstiloGraficoLegenda->Tag, 0);
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO").toInt(), 1); // stored rows untouched
}

TEST_F(GradeView, LayoutNumberDescriptionAndUpdateOnlyWithoutRow)
{
  // The number tells several layouts of the same grid apart; the restoring grid below must set 3
  // as well to find this one.
  grid->SetContador(3);
  EXPECT_TRUE(grid->GravaPadraoGrid(true)); // no row: nothing stored, still True
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO").toInt(), 0);
  ASSERT_TRUE(grid->GravaPadraoGrid(false));
  // A numbered layout is described by the view's name, where the earlier test without a number got
  // CONFIGURAÇÃO PADRÃO.
  EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 3").toString(), "GRIDNOTASVIEW");
  view->SetColunaVisivel(2, false);
  // The row now exists, so the same argument that stored nothing before updates it: the count
  // stays 1 and the second grid hides VALOR.
  ASSERT_TRUE(grid->GravaPadraoGrid(true));
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO").toInt(), 1);
  TcxDBGridZEP* outra = NovaGrade();
  outra->SetContador(3);
  outra->RestauraPadraoGrid();
  EXPECT_EQ(ColunasVisiveis(qobject_cast<TcxGridDBTableView*>(outra->ActiveView())), QStringList({"NOTA", "EMITENTE"}));
}

// A stored blob may start with bytes this grid cannot read as a layout. The columns then keep
// their design state, while the colour tags that follow those bytes are still applied.
TEST_F(GradeView, ForeignBlobsKeepColumnsAndReadWhatTheyCan)
{
  struct Caso
  {
    const char* sNome;
    QByteArray bBlob;
    TColor corLinha;
    int iLegenda;
  };
  const QByteArray bCores = "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>\r\n"
                            "<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n<COR-BKG-LINHA>$00E0FFFF</COR-BKG-LINHA>\r\n"
                            "<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n<LEG-BKG-VALOR>7</LEG-BKG-VALOR>\r\n"
                            "</CONFIGURACAO>\r\n";
  // The length 13 (3 control bytes and 10 letters) must be given, because the data starts with a
  // zero byte and would otherwise be taken as an empty string.
  const Caso casos[] = {
      {"older program's stream with colours", QByteArray("\x00\x01\x02VIEWSTREAM", 13) + bCores, TColor(0x00E0FFFF), 7},
      {"older program's stream without colours", QByteArray("\x00\x01\x02VIEWSTREAM", 13), clDefault, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sNome);
    banco.Executa({"delete from GER_GRID_USUARIO"});
    QSqlQuery q(banco.Conexao());
    q.prepare("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR) "
              "values (7, 'FRMCONSULTANOTAS', 'GRIDNOTASVIEW', ?, 0)");
    q.addBindValue(c.bBlob);
    ASSERT_TRUE(q.exec());
    // Red is put in first so that a restore which leaves the colour alone shows up: without tags
    // the colour has to go back to clDefault.
    grid->cxEstiloLinha->Color = clRed;
    ASSERT_TRUE(grid->RestauraPadraoGrid());
    EXPECT_EQ(ColunasVisiveis(view), QStringList({"NOTA", "EMITENTE", "VALOR"}));
    EXPECT_EQ(grid->cxEstiloLinha->Color, c.corLinha);
    EXPECT_EQ(grid->cxEstiloGraficoLegenda->Tag, c.iLegenda);
  }
}

TEST_F(GradeView, FailedSaveKeepsThePreviousLayoutAndReportsInTheLanguage)
{
  ASSERT_TRUE(grid->GravaPadraoGrid(false));
  // Keeps the exact bytes of the good layout, to prove after each failed save that the row is
  // still the old one.
  const QByteArray bAnterior = Valor("select CONFIGURACAO from GER_GRID_USUARIO").toByteArray();
  // The trigger refuses every insert, so the save fails inside the database although a row for
  // this grid already exists.
  banco.Executa({"CREATE EXCEPTION E_GRADE 'gravação recusada'",
                 "CREATE TRIGGER TR_GRADE FOR GER_GRID_USUARIO BEFORE INSERT AS BEGIN EXCEPTION E_GRADE; END"});
  // Makes the layout differ from the stored one; otherwise a save that did get through would leave
  // equal bytes and go unnoticed.
  view->SetColunaVisivel(0, false);
  // Language 2 gives the Spanish heading and 1 the Portuguese one. Running both also shows that a
  // failed save leaves the grid able to try again.
  for (int iIdioma : {1, 2}) {
    grid->SetIdioma(iIdioma);
    try {
      grid->GravaPadraoGrid(false);
      ADD_FAILURE() << "save should fail";
    } catch (const EDatabaseError& e) {
      const QString sInicio = iIdioma == 2 ? QString::fromUtf8("¡Error al grabar las configuraciones de la grada!\n")
                                           : QString::fromUtf8("Erro ao gravar as configurações da grade!\n");
      // Only the heading is compared, leaving the text after the line break open.
      EXPECT_TRUE(e.Mensagem().startsWith(sInicio)) << e.Mensagem().toStdString();
    }
    // The failed save must close its own transaction, or the next round would start inside it.
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(Valor("select CONFIGURACAO from GER_GRID_USUARIO").toByteArray(), bAnterior);
  }
}

TEST_F(GradeView, WithoutConnectionNothingIsReadOrWritten)
{
  grid->SetSQLConnection(nullptr);
  int iRestauracoes = 0;
  grid->AfterRestore = [&](QObject*) { ++iRestauracoes; };
  EXPECT_FALSE(grid->RestauraPadraoGrid());
  // AfterRestore is raised even though nothing could be read, so a handler cannot take it as proof
  // that a layout was found.
  EXPECT_EQ(iRestauracoes, 1);
  EXPECT_FALSE(grid->GravaPadraoGrid(false));
}

TEST_F(GradeView, GridInAWindowOfANonVisualOwnerStoresAnEmptyFormName)
{
  QDialog dlg;
  dlg.setObjectName("frmFindRegistro");
  // With this mark the window's name is not used: NOME_UNIT is stored empty instead of holding
  // FRMFINDREGISTRO.
  MarcaDonoNaoVisual(&dlg);
  auto* g = new TcxDBGridZEP(&dlg);
  g->CriaView("viewConsulta")->CriaColuna("NOTA");
  g->SetSQLConnection(&con);
  ASSERT_TRUE(g->GravaPadraoGrid(false));
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO where NOME_UNIT = ''").toInt(), 1);
}

TEST_F(GradeView, BandedViewTakesTheStylesNotTheZebraAndKeepsItsBands)
{
  // Builds the same banded view on any grid, so that the stored layout fits the second one. Column
  // 0 (NOTA) goes to band 0, columns 1 and 2 (EMITENTE, VALOR) to band 1. The view is made active
  // because saving and restoring work on the active view.
  auto bandas = [this](TcxDBGridZEP* g) {
    auto* b = g->CriaBandedView("gridNotasBanded");
    b->SetDataSet(&cds);
    const int iNota = b->CriaBanda("Nota"), iValores = b->CriaBanda("Valores");
    b->CriaColuna("NOTA", "Nota", 60, iNota);
    b->CriaColuna("EMITENTE", "Emitente", 150, iValores);
    b->CriaColuna("VALOR", "Valor", 90, iValores);
    g->SetActiveView(b);
    return b;
  };
  TcxGridDBBandedTableView* b = bandas(grid);
  grid->SetZebrar(true);
  // Zebra is switched on, yet the banded view must get no style for odd rows.
  EXPECT_EQ(b->StyleContentOdd, nullptr);
  grid->cxEstiloTitulo->Color = clSkyBlue;
  grid->cxEstiloLinha->Color = clYellow;
  // The colours set above belong to the grid's shared styles; this call attaches those styles to
  // the view and passes the row colour on to the table's palette.
  grid->AjustaPropriedadesDefault(false);
  EXPECT_EQ(b->StyleHeader, grid->cxEstiloTitulo);
  EXPECT_EQ(b->StyleContent, grid->cxEstiloLinha);
  EXPECT_EQ(b->StyleFooter, grid->cxEstiloTotalTitulo);
  EXPECT_EQ(b->StyleGroup, grid->cxEstiloGrupo);
  EXPECT_EQ(b->Tabela()->palette().color(QPalette::Base), CorQt(clYellow));

  // Moving a band moves its columns; its caption spans them.
  form.resize(500, 200);
  form.show();
  b->MoveBanda(1, 0);
  QApplication::processEvents();
  // Band 1 now comes first, so its columns 1 and 2 take positions 0 and 1, and NOTA moves to 2.
  EXPECT_EQ(b->PosicaoColuna(1), 0);
  EXPECT_EQ(b->PosicaoColuna(2), 1);
  EXPECT_EQ(b->PosicaoColuna(0), 2);
  // The caption is as wide as the band's columns together: 150 + 90 = 240.
  EXPECT_EQ(b->RetanguloBanda(1).width(), 240);
  EXPECT_LT(b->RetanguloBanda(1).x(), b->RetanguloBanda(0).x());
  b->SetCaptionBanda(1, "Totais");
  b->SetBandaVisivel(0, false);
  ASSERT_TRUE(grid->GravaPadraoGrid(false));

  // Restored on a grid whose view has a column more: the bands come back, the extra column
  // stays shown (only plain table views hide what the layout leaves out).
  auto* outra = new TcxDBGridZEP(&form);
  TcxGridDBBandedTableView* b2 = bandas(outra);
  b2->CriaColuna("EXTRA", "Extra", 50, 1);
  outra->SetSQLConnection(&con);
  outra->SetUsuario(7);
  ASSERT_TRUE(outra->RestauraPadraoGrid());
  // The restore must reuse the bands the view already has, not add the stored ones beside them.
  ASSERT_EQ(b2->BandCount(), 2);
  EXPECT_EQ(b2->Banda(1).Caption, "Totais");
  EXPECT_EQ(b2->Banda(1).Position, 0);
  EXPECT_FALSE(b2->Banda(0).Visible);
  // NOTA was never hidden itself; it is not visible because its band is hidden.
  EXPECT_FALSE(b2->ColunaVisivel(0));
  EXPECT_TRUE(b2->ColunaVisivel(b2->ColunaDoCampo("EXTRA")));
  EXPECT_EQ(outra->cxEstiloTitulo->Color, clSkyBlue);
  EXPECT_EQ(b2->StyleHeader, outra->cxEstiloTitulo);
}

// Adds a chart view beside the table view, with EMITENTE as the categories and one series each for
// VALOR and NOTA. The chart is made active, so saving stores it under the chart's name and not the
// table view's.
struct GradeGrafico : GradeView
{
  TcxDBGridZEP* NovaGradeComGrafico(TcxGridDBChartView*& graf)
  {
    TcxDBGridZEP* g = NovaGrade();
    graf = g->CriaChartView("gridNotasChart");
    graf->SetDataSet(&cds);
    graf->SetCampoCategorias("EMITENTE");
    graf->CriaSerie("VALOR", "Valor");
    graf->CriaSerie("NOTA", "Nota");
    g->SetarPadraoGraficoZEP(graf);
    g->SetActiveView(graf);
    return g;
  }
};

TEST_F(GradeGrafico, CaptionSettingPlacesTheValueCaptionsOfEveryDiagram)
{
  struct Caso
  {
    int iAjuste;
    TcxGridChartValueCaptionPosition coluna, barra, pizza, linha, area;
  };
  // Each row gives a legend Tag and the caption position it must produce per diagram. Setting 2,
  // for example, puts column captions at the inside base, bar captions in the centre, pie captions
  // outside and line captions below. The order matters: 7 changes nothing, so it expects cvcpNone
  // only because the row with 0 ran just before it.
  const Caso casos[] = {
      {1, cvcpCenter, cvcpCenter, cvcpCenter, cvcpCenter, cvcpCenter},
      {2, cvcpInsideBase, cvcpCenter, cvcpOutsideEnd, cvcpBelow, cvcpBelow},
      {3, cvcpInsideEnd, cvcpInsideEnd, cvcpInsideEnd, cvcpAbove, cvcpAbove},
      {4, cvcpOutsideEnd, cvcpOutsideEnd, cvcpOutsideEndWithLeaderLines, cvcpLeft, cvcpLeft},
      {0, cvcpNone, cvcpNone, cvcpNone, cvcpNone, cvcpNone},
      {7, cvcpNone, cvcpNone, cvcpNone, cvcpNone, cvcpNone}, // other settings leave them
  };
  TcxGridDBChartView* graf = nullptr;
  TcxDBGridZEP* g = NovaGradeComGrafico(graf);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.iAjuste);
    g->cxEstiloGraficoLegenda->Tag = c.iAjuste;
    g->AjustaPropriedadesDefault(false);
    EXPECT_EQ(graf->Diagrama(gdkColumn).ValueCaptionPosition, c.coluna);
    EXPECT_EQ(graf->Diagrama(gdkBar).ValueCaptionPosition, c.barra);
    EXPECT_EQ(graf->Diagrama(gdkPie).ValueCaptionPosition, c.pizza);
    EXPECT_EQ(graf->Diagrama(gdkLine).ValueCaptionPosition, c.linha);
    EXPECT_EQ(graf->Diagrama(gdkArea).ValueCaptionPosition, c.area);
  }
  // The pie draws its captions outside with leader lines for setting 4.
  g->cxEstiloGraficoLegenda->Tag = 4;
  g->AjustaPropriedadesDefault(false);
  graf->SetDiagramaAtivo(gdkPie);
  // If the chart holds no series, value(0) gives a null pointer and the assertion stops the test
  // before it is used.
  auto* pizza = qobject_cast<QPieSeries*>(graf->Chart()->series().value(0));
  ASSERT_NE(pizza, nullptr);
  // The pie shows one slice per data row, and the value checked below, 20.0 for Beta, is from the
  // VALOR series.
  ASSERT_EQ(pizza->count(), 2);
  EXPECT_TRUE(pizza->slices()[0]->isLabelVisible());
  EXPECT_EQ(pizza->slices()[0]->labelPosition(), QPieSlice::LabelOutside);
  EXPECT_EQ(pizza->slices()[1]->label(), "Beta");
  EXPECT_DOUBLE_EQ(pizza->slices()[1]->value(), 20.0);

  // Lines and areas put their captions beside each point: below for setting 2, left for 4.
  form.resize(500, 350);
  // Caption places are measured on the drawn chart, so it needs a size and a shown form first.
  g->resize(500, 350);
  form.show();
  QApplication::processEvents();
  struct CasoLinha
  {
    int iAjuste;
    TcxGridChartDiagramKind eKind;
  };
  for (const CasoLinha& c : {CasoLinha{2, gdkLine}, CasoLinha{4, gdkArea}, CasoLinha{0, gdkLine}}) {
    SCOPED_TRACE(c.iAjuste);
    g->cxEstiloGraficoLegenda->Tag = c.iAjuste;
    g->AjustaPropriedadesDefault(false);
    graf->SetDiagramaAtivo(c.eKind);
    QApplication::processEvents();
    const auto& lRotulos = graf->RotulosValores();
    ASSERT_EQ(lRotulos.size(), c.iAjuste == 0 ? 0u : 4u); // two series of two rows
    for (const auto& r : lRotulos) {
      // Finds where the data point is drawn, to compare it with the caption's rectangle. Since y
      // grows downwards, a top edge greater than p.y() means the caption lies below the point.
      // With setting 0 there are no captions and the loop does not run.
      const QPointF p = graf->Chart()->mapToPosition(r.ponto, r.pSerie);
      const QRectF b = r.pItem->mapRectToScene(r.pItem->boundingRect());
      if (c.iAjuste == 2)
        EXPECT_GT(b.top(), p.y());
      else
        EXPECT_LT(b.right(), p.x());
    }
  }
}

TEST_F(GradeGrafico, ChartViewIsSavedRestoredAndDrawn)
{
  TcxGridDBChartView* graf = nullptr;
  TcxDBGridZEP* g = NovaGradeComGrafico(graf);
  // Chart defaults: no legend, a borderless toolbox with both tools, tabs on top.
  EXPECT_EQ(graf->LegendPosition(), cppNone);
  EXPECT_FALSE(graf->ToolBoxBorder());
  EXPECT_TRUE(graf->ToolBoxCustomizeButton());
  EXPECT_TRUE(graf->ToolBoxDiagramSelector());
  EXPECT_EQ(g->DetailTabsPosition(), dtpTop);
  EXPECT_FALSE(g->Abas()->isHidden());
  EXPECT_EQ(g->Abas()->count(), 2);

  // The user picks bars in the selector, hides a series, asks for captions inside the end.
  graf->SeletorDiagrama()->setCurrentIndex(graf->SeletorDiagrama()->findText("Barras"));
  // Qt sends activated only when a user picks an entry, not when the index is set from code, so
  // the test sends it to act as the user.
  emit graf->SeletorDiagrama()->activated(graf->SeletorDiagrama()->currentIndex());
  EXPECT_EQ(graf->DiagramaAtivo(), gdkBar);
  graf->SetSerieVisivel(graf->SerieDoCampo("NOTA"), false);
  g->cxEstiloGraficoLegenda->Tag = 3;
  g->AjustaPropriedadesDefault(false);
  ASSERT_TRUE(g->GravaPadraoGrid(false));
  EXPECT_EQ(Valor("select NOME_GRID from GER_GRID_USUARIO").toString(), "GRIDNOTASCHART");

  TcxGridDBChartView* graf2 = nullptr;
  TcxDBGridZEP* g2 = NovaGradeComGrafico(graf2);
  // A new grid starts on columns, so the bars found after the restore must come from the stored
  // layout.
  EXPECT_EQ(graf2->DiagramaAtivo(), gdkColumn);
  g2->RestauraConfiguracaoPadrao();
  EXPECT_EQ(graf2->DiagramaAtivo(), gdkBar);
  EXPECT_FALSE(graf2->Serie(graf2->SerieDoCampo("NOTA")).Visible);
  EXPECT_EQ(g2->cxEstiloGraficoLegenda->Tag, 3);
  EXPECT_EQ(graf2->Diagrama(gdkBar).ValueCaptionPosition, cvcpInsideEnd);
  auto* barras = qobject_cast<QHorizontalBarSeries*>(graf2->Chart()->series().value(0));
  ASSERT_NE(barras, nullptr);
  // Two series exist, but the hidden NOTA must not be drawn, which leaves one bar set.
  ASSERT_EQ(barras->count(), 1);
  EXPECT_EQ(barras->barSets()[0]->label(), "Valor");
  // Index 1 is the second row of the data set, Beta with 20.0.
  EXPECT_DOUBLE_EQ(barras->barSets()[0]->at(1), 20.0);
  EXPECT_TRUE(barras->isLabelsVisible());
  EXPECT_EQ(barras->labelsPosition(), QAbstractBarSeries::LabelsInsideEnd);

  // Drawn: the chart's picture changes when a series is shown again.
  form.resize(500, 350);
  g2->resize(500, 350);
  form.show();
  QApplication::processEvents();
  const QImage antes = graf2->Grafico()->grab().toImage();
  graf2->SetSerieVisivel(graf2->SerieDoCampo("NOTA"), true);
  const QImage depois = graf2->Grafico()->grab().toImage();
  EXPECT_FALSE(antes.isNull());
  EXPECT_NE(antes, depois);
  int iDiferentes = 0;
  // Takes the pixel near the corner as background, then samples every fourth pixel in both
  // directions. More than 50 samples must differ from it, so a blank picture fails even if the two
  // images are unequal.
  const QRgb fundo = antes.pixel(2, 2);
  for (int y = 0; y < antes.height(); y += 4)
    for (int x = 0; x < antes.width(); x += 4)
      iDiferentes += antes.pixel(x, y) != fundo;
  EXPECT_GT(iDiferentes, 50);

  // The tabs switch between the table view and the chart.
  g2->Abas()->setCurrentIndex(0);
  EXPECT_EQ(g2->ActiveView(), g2->Views()[0]);
  EXPECT_NE(qobject_cast<TcxGridDBTableView*>(g2->ActiveView()), nullptr);
}

TEST(ColorText, TagsAndColourNames)
{
  // The fallback for a missing tag depends on which tag is asked for: "0" for the legend number
  // and clDefault for a colour.
  EXPECT_EQ(TcxDBGridZEP::ObtemTagConfiguracao("<A>x</A>", "LEG-BKG-VALOR"), "0");
  EXPECT_EQ(TcxDBGridZEP::ObtemTagConfiguracao("<A>x</A>", "COR-BKG-LINHA"), "clDefault");
  EXPECT_EQ(TcxDBGridZEP::ObtemTagConfiguracao("<COR-BKG-LINHA>clWhite</COR-BKG-LINHA>", "COR-BKG-LINHA"), "clWhite");
  EXPECT_EQ(ColorToString(clWhite), "clWhite");
  EXPECT_EQ(ColorToString(clDefault), "clDefault");
  // A colour without a name is written as $ and eight hexadecimal digits, and StringToColor reads
  // the same form back.
  EXPECT_EQ(ColorToString(TColor(0xF2E4D7)), "$00F2E4D7");
  EXPECT_EQ(StringToColor("$00F2E4D7"), TColor(0xF2E4D7));
  EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
  // Text that is neither a known name nor a number gives clDefault instead of an error.
  EXPECT_EQ(StringToColor("lixo"), clDefault);
  QWidget w;
  TcxDBGridZEP g(&w);
  g.cxEstiloLinha->Color = clWhite;
  g.cxEstiloGraficoLegenda->Tag = 2;
  // This is the tag text that the foreign blob test places after the unreadable bytes. Tag names
  // and their nesting must stay as they are, or colours in rows already stored would no longer be
  // found.
  EXPECT_EQ(
      g.StringConfigAuxiliar(),
      "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>\r\n<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n"
      "<COR-BKG-LINHA>clWhite</COR-BKG-LINHA>\r\n<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n"
      "<LEG-BKG-VALOR>2</LEG-BKG-VALOR>\r\n</CONFIGURACAO>\r\n");
}

} // namespace
