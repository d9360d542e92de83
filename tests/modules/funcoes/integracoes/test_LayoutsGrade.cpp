/*
 * Checks that a grid's column layout survives a trip through GER_GRID_USUARIO and that a saved
 * query can be copied to other users in GER_DEFAULT. The layout tests change a view, store it with
 * GravaPadraoGrid, then restore it into a fresh view, so the database row is the sole link between
 * the two. One test exchanges that row with TcxDBGridZEP in both directions. The failure tests
 * then look at the stored rows and at EmTransacao(), since a failed save has to leave the earlier
 * data and no open transaction.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include "ui/CheckListBox.h"
#include "ui/cxDBGridZEP.h"

#include <memory>

namespace {

class LayoutsGrade : public FuncoesGeraisTeste
{
protected:
  void SetUp() override { geral.CreateCallback(); }

  // A view of the invoices window with three columns, as designed.
  std::unique_ptr<TcxGridDBTableView> NovaView()
  {
    auto v = std::make_unique<TcxGridDBTableView>(u"gridNotasView"_qs);
    v->CriaColuna(u"NOTA"_qs, u"Nota"_qs, 60);
    v->CriaColuna(u"EMITENTE"_qs, u"Emitente"_qs, 200);
    v->CriaColuna(u"VALOR"_qs, u"Valor"_qs, 90);
    return v;
  }
  // Walks the screen positions and looks up which column stands at each, so the list follows the
  // order on screen, not the order of creation. With VALOR moved to position 0 and NOTA hidden it
  // gives VALOR, EMITENTE.
  static QStringList ColunasVisiveis(TcxGridDBTableView& v)
  {
    QStringList l;
    for (int p = 0; p < v.ColumnCount(); ++p)
      for (int c = 0; c < v.ColumnCount(); ++c)
        if (v.PosicaoColuna(c) == p && v.ColunaVisivel(c))
          l << v.CampoColuna(c);
    return l;
  }
  // Hides the base class's Linhas, hence the qualified call. The query sets no order, so the tests
  // compare it where a single row is expected.
  QStringList Linhas()
  {
    return FuncoesGeraisTeste::Linhas(u"select USUARIO, NOME_UNIT, NOME_GRID, CONTADOR,"
                                      " DES_CONFIGURACAO from GER_GRID_USUARIO"_qs);
  }
};

} // namespace

TEST_F(LayoutsGrade, GravaSubstituiERestaura)
{
  auto view = NovaView();
  view->MoveColuna(2, 0); // VALOR first
  // Column indexes keep the order of creation after a move: 0 is still NOTA and 1 still EMITENTE.
  view->SetColunaVisivel(0, false);
  view->SetLarguraColuna(1, 321);
  Funcoes().GravaPadraoGrid(7, u"frmNotas"_qs, view.get(), 2, u"  "_qs);
  // Form and view names are stored in upper case, and a blank description becomes the default
  // text.
  EXPECT_EQ(Linhas(), QStringList{u"7|FRMNOTAS|GRIDNOTASVIEW|2|CONFIGURAÇÃO PADRÃO"_qs});
  // The same user, form, view and number replace the row, whatever the case of the form name.
  Funcoes().GravaPadraoGrid(7, u"FRMNOTAS"_qs, view.get(), 2, u"minha visão"_qs);
  EXPECT_EQ(Linhas(), QStringList{u"7|FRMNOTAS|GRIDNOTASVIEW|2|MINHA VISÃO"_qs});
  EXPECT_FALSE(con.Conexao().EmTransacao());

  // The unit is matched upper-cased; a layout number never stored changes nothing.
  auto outra = NovaView();
  Funcoes().RestauraPadraoGrid(7, u"frmnotas"_qs, outra.get(), 3);
  EXPECT_EQ(ColunasVisiveis(*outra), (QStringList{u"NOTA"_qs, u"EMITENTE"_qs, u"VALOR"_qs}));
  Funcoes().RestauraPadraoGrid(7, u"frmnotas"_qs, outra.get(), 2);
  EXPECT_EQ(ColunasVisiveis(*outra), (QStringList{u"VALOR"_qs, u"EMITENTE"_qs}));
  EXPECT_EQ(outra->LarguraColuna(1), 321);
}

TEST_F(LayoutsGrade, InsercaoQueFalhaMantemOLayoutAnterior)
{
  auto view = NovaView();
  Funcoes().GravaPadraoGrid(7, u"frmNotas"_qs, view.get(), 0, u"antiga"_qs);
  // Without EMITENTE the new layout differs from the stored one, so the restore below shows which
  // of the two survived.
  view->SetColunaVisivel(1, false);
  // A description longer than the column: the insert fails after the delete.
  EXPECT_THROW(Funcoes().GravaPadraoGrid(7, u"frmNotas"_qs, view.get(), 0, QString(150, u'x')), std::exception);
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_EQ(Linhas(), QStringList{u"7|FRMNOTAS|GRIDNOTASVIEW|0|ANTIGA"_qs});
  auto outra = NovaView();
  Funcoes().RestauraPadraoGrid(7, u"frmNotas"_qs, outra.get(), 0);
  EXPECT_EQ(ColunasVisiveis(*outra), (QStringList{u"NOTA"_qs, u"EMITENTE"_qs, u"VALOR"_qs}));
}

TEST_F(LayoutsGrade, MesmoFormatoDaGradeDoUsuario)
{
  // A layout the grid stored (with its colours) is restored here, and one stored here is
  // restored by the grid.
  QWidget form;
  // Form name, view name and column fields have to match those used with NovaView, because the two
  // sides meet through the stored row.
  form.setObjectName(u"frmNotas"_qs);
  auto* grid = new TcxDBGridZEP(&form);
  auto* gv = grid->CriaView(u"gridNotasView"_qs);
  gv->CriaColuna(u"NOTA"_qs, u"Nota"_qs, 60);
  gv->CriaColuna(u"EMITENTE"_qs, u"Emitente"_qs, 200);
  gv->CriaColuna(u"VALOR"_qs, u"Valor"_qs, 90);
  grid->SetSQLConnection(con.Conexao().SQLConnection());
  grid->SetUsuario(7);
  gv->SetColunaVisivel(2, false);
  grid->cxEstiloTitulo->Color = clSkyBlue;
  ASSERT_TRUE(grid->GravaPadraoGrid(false));

  // The grid was given no layout number; its row is found here under number 0.
  auto view = NovaView();
  Funcoes().RestauraPadraoGrid(7, u"frmNotas"_qs, view.get(), 0);
  EXPECT_EQ(ColunasVisiveis(*view), (QStringList{u"NOTA"_qs, u"EMITENTE"_qs}));

  // gv still hides VALOR and has it last, so the restore must change both visibility and position.
  view->SetColunaVisivel(2, true);
  view->MoveColuna(2, 0);
  Funcoes().GravaPadraoGrid(7, u"frmNotas"_qs, view.get(), 0, QString());
  ASSERT_TRUE(grid->RestauraPadraoGrid());
  EXPECT_EQ(ColunasVisiveis(*gv), (QStringList{u"VALOR"_qs, u"NOTA"_qs, u"EMITENTE"_qs}));
}

TEST_F(LayoutsGrade, PublicaConsultaAosUsuariosMarcados)
{
  // The signed-in user (1) keeps query 2 of the form; ANA already has queries up to 3.
  Executa({u"insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')"_qs,
           u"insert into GER_USUARIO (USUARIO, LOGIN) values (8, 'BIA')"_qs,
           u"insert into GER_USUARIO (USUARIO, LOGIN) values (9, 'CAIO')"_qs,
           u"insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, CONFIGURACAO, TITULO)"
           " values (1, 1, 'frmNotas', 1, 2, 'filtro=abertas', 'Notas abertas')"_qs,
           u"insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, TITULO)"
           " values (1, 1, 'frmNotas', 7, 3, 'Dela')"_qs});
  TCheckListBox lista;
  lista.AddItem(u"ANA"_qs, true);
  lista.AddItem(u"CAIO"_qs, false);
  lista.AddItem(u"NINGUEM"_qs, true); // no such login: no copy
  lista.AddItem(u"BIA"_qs, true);
  EXPECT_TRUE(Funcoes().PlublicaConsultaCxGrid(&lista, u"frmNotas"_qs, 2));
  EXPECT_FALSE(con.Conexao().EmTransacao());
  // ANA's copy takes 4, one past her highest number; BIA has no query and starts at 1. CAIO is
  // unmarked and gets no row, and the source row of user 1 is unchanged.
  EXPECT_EQ(FuncoesGeraisTeste::Linhas(u"select USUARIO, CONTADOR, CONFIGURACAO, TITULO from GER_DEFAULT"
                                       " order by USUARIO, CONTADOR"_qs),
            (QStringList{u"1|2|filtro=abertas|Notas abertas"_qs, u"7|3||Dela"_qs,
                         u"7|4|filtro=abertas|Notas abertas"_qs, u"8|1|filtro=abertas|Notas abertas"_qs}));
}

TEST_F(LayoutsGrade, PublicacaoQueFalhaDesfazTudo)
{
  // The check constraint refuses rows of user 9, so CAIO's copy fails while ANA's alone would be
  // accepted. The single row counted at the end is the source: neither copy stayed.
  Executa({u"insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')"_qs,
           u"insert into GER_USUARIO (USUARIO, LOGIN) values (9, 'CAIO')"_qs,
           u"insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, CONFIGURACAO, TITULO)"
           " values (1, 1, 'frmNotas', 1, 2, 'filtro=abertas', 'Notas abertas')"_qs,
           u"alter table GER_DEFAULT add constraint CK_GER_DEFAULT_TESTE check (USUARIO <> 9)"_qs});
  TCheckListBox lista;
  lista.AddItem(u"ANA"_qs, true);
  lista.AddItem(u"CAIO"_qs, true);
  EXPECT_FALSE(Funcoes().PlublicaConsultaCxGrid(&lista, u"frmNotas"_qs, 2));
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_EQ(Valor(u"select count(*) from GER_DEFAULT"_qs).toInt(), 1);
}
