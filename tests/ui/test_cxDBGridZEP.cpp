#include "tests/ui/FixtureUI.h"

#include "ui/cxDBGridZEP.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>

namespace {

struct GradeView : BancoUI
{
  QWidget form;
  TClientDataSet cds;
  TcxDBGridZEP* grid = nullptr;
  TcxGridDBTableView* view = nullptr;

  void SetUp() override
  {
    BancoUI::SetUp();
    form.setObjectName("frmConsultaNotas");
    PreencheDataSet(cds, {{"NOTA", ftInteger}, {"EMITENTE", ftString, 40}, {"VALOR", ftFloat}},
                    {{1, "Alfa", 10.5}, {2, "Beta", 20.0}});
    grid = NovaGrade();
    view = grid->ActiveView();
  }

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
  EXPECT_TRUE(grid->RestauraPadraoGrid()); // connection present, no row
}

TEST_F(GradeView, SavedLayoutComesBackInANewGridAndClearGoesBackToDesign)
{
  view->MoveColuna(2, 0);           // VALOR first
  view->SetColunaVisivel(0, false); // NOTA hidden
  view->SetLarguraColuna(1, 333);
  view->SetTituloColuna(1, "Fornecedor");
  grid->cxEstiloTitulo->Color = clSkyBlue;
  grid->cxEstiloGraficoLegenda->Tag = 3;
  ASSERT_TRUE(grid->GravaPadraoGrid(false));
  EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO").toString(),
            QString::fromUtf8("CONFIGURAÇÃO PADRÃO"));
  EXPECT_EQ(Valor("select NOME_UNIT || '|' || NOME_GRID from GER_GRID_USUARIO").toString(),
            "FRMCONSULTANOTAS|GRIDNOTASVIEW");

  TcxDBGridZEP* outra = NovaGrade();
  outra->RestauraConfiguracaoPadrao();
  TcxGridDBTableView* v2 = outra->ActiveView();
  EXPECT_EQ(ColunasVisiveis(v2), QStringList({"VALOR", "EMITENTE"}));
  EXPECT_EQ(v2->LarguraColuna(1), 333);
  EXPECT_EQ(v2->TituloColuna(1), "Fornecedor");
  EXPECT_EQ(outra->cxEstiloTitulo->Color, clSkyBlue);
  EXPECT_EQ(outra->cxEstiloGraficoLegenda->Tag, 3);

  outra->LimpaConfiguracao();
  EXPECT_EQ(ColunasVisiveis(v2), QStringList({"NOTA", "EMITENTE", "VALOR"}));
  EXPECT_EQ(v2->TituloColuna(1), "Emitente");
  EXPECT_EQ(outra->cxEstiloTitulo->Color, clDefault);
  EXPECT_EQ(outra->cxEstiloGraficoLegenda->Tag, 0);
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO").toInt(), 1); // stored rows untouched
}

TEST_F(GradeView, LayoutNumberDescriptionAndUpdateOnlyWithoutRow)
{
  grid->SetContador(3);
  EXPECT_TRUE(grid->GravaPadraoGrid(true)); // no row: nothing stored, still True
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO").toInt(), 0);
  ASSERT_TRUE(grid->GravaPadraoGrid(false));
  EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 3").toString(), "GRIDNOTASVIEW");
  view->SetColunaVisivel(2, false);
  ASSERT_TRUE(grid->GravaPadraoGrid(true));
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO").toInt(), 1);
  TcxDBGridZEP* outra = NovaGrade();
  outra->SetContador(3);
  outra->RestauraPadraoGrid();
  EXPECT_EQ(ColunasVisiveis(outra->ActiveView()), QStringList({"NOTA", "EMITENTE"}));
}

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
  const QByteArray bAnterior = Valor("select CONFIGURACAO from GER_GRID_USUARIO").toByteArray();
  banco.Executa({"CREATE EXCEPTION E_GRADE 'gravação recusada'",
                 "CREATE TRIGGER TR_GRADE FOR GER_GRID_USUARIO BEFORE INSERT AS BEGIN EXCEPTION E_GRADE; END"});
  view->SetColunaVisivel(0, false);
  for (int iIdioma : {1, 2}) {
    grid->SetIdioma(iIdioma);
    try {
      grid->GravaPadraoGrid(false);
      ADD_FAILURE() << "save should fail";
    } catch (const EDatabaseError& e) {
      const QString sInicio = iIdioma == 2 ? QString::fromUtf8("¡Error al grabar las configuraciones de la grada!\n")
                                           : QString::fromUtf8("Erro ao gravar as configurações da grade!\n");
      EXPECT_TRUE(e.Mensagem().startsWith(sInicio)) << e.Mensagem().toStdString();
    }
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
  EXPECT_EQ(iRestauracoes, 1);
  EXPECT_FALSE(grid->GravaPadraoGrid(false));
}

TEST_F(GradeView, GridInAWindowOfANonVisualOwnerStoresAnEmptyFormName)
{
  QDialog dlg;
  dlg.setObjectName("frmFindRegistro");
  MarcaDonoNaoVisual(&dlg);
  auto* g = new TcxDBGridZEP(&dlg);
  g->CriaView("viewConsulta")->CriaColuna("NOTA");
  g->SetSQLConnection(&con);
  ASSERT_TRUE(g->GravaPadraoGrid(false));
  EXPECT_EQ(Valor("select count(*) from GER_GRID_USUARIO where NOME_UNIT = ''").toInt(), 1);
}

TEST(ColorText, TagsAndColourNames)
{
  EXPECT_EQ(TcxDBGridZEP::ObtemTagConfiguracao("<A>x</A>", "LEG-BKG-VALOR"), "0");
  EXPECT_EQ(TcxDBGridZEP::ObtemTagConfiguracao("<A>x</A>", "COR-BKG-LINHA"), "clDefault");
  EXPECT_EQ(TcxDBGridZEP::ObtemTagConfiguracao("<COR-BKG-LINHA>clWhite</COR-BKG-LINHA>", "COR-BKG-LINHA"), "clWhite");
  EXPECT_EQ(ColorToString(clWhite), "clWhite");
  EXPECT_EQ(ColorToString(clDefault), "clDefault");
  EXPECT_EQ(ColorToString(TColor(0xF2E4D7)), "$00F2E4D7");
  EXPECT_EQ(StringToColor("$00F2E4D7"), TColor(0xF2E4D7));
  EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
  EXPECT_EQ(StringToColor("lixo"), clDefault);
  QWidget w;
  TcxDBGridZEP g(&w);
  g.cxEstiloLinha->Color = clWhite;
  g.cxEstiloGraficoLegenda->Tag = 2;
  EXPECT_EQ(
      g.StringConfigAuxiliar(),
      "<CONFIGURACAO>\r\n<COR-BKG-TITULO>clDefault</COR-BKG-TITULO>\r\n<COR-BKG-GRUPO>clDefault</COR-BKG-GRUPO>\r\n"
      "<COR-BKG-LINHA>clWhite</COR-BKG-LINHA>\r\n<COR-BKG-TOTTITULO>clDefault</COR-BKG-TOTTITULO>\r\n"
      "<LEG-BKG-VALOR>2</LEG-BKG-VALOR>\r\n</CONFIGURACAO>\r\n");
}

} // namespace
