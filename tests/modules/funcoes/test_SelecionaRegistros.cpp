/*
 * Drives the record selection dialog from the call that opens it to the key list it hands back,
 * over a three-row table in the test database. The tests hook AntesDeExibirSelecao, which receives
 * the dialog before it opens, and from there queue an answer that may edit the dataset and then
 * clicks OK or Cancel. SelecionaRegistros waits on that answer, so the hook has to be set before
 * the call. What the dialog looked like on the way in is kept in the fixture's fields, and what
 * came out is read from the key list passed by reference.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/RespostaModal.h"

#include "ui/BuscaUmRegistro.h"

#include <QPushButton>

#include <stdexcept>

namespace {

class SelecionaRegistros : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // The rows go in as 30, 10, 20, so an answer in the order 10, 20, 30 can come from sorting by
    // the key and not from insertion order.
    Executa({u"CREATE TABLE ITEM_TESTE (CHAVE1 INTEGER, CHAVE2 INTEGER, NOME VARCHAR(40))"_qs,
             u"INSERT INTO ITEM_TESTE VALUES (30, 9, 'Terceiro')"_qs,
             u"INSERT INTO ITEM_TESTE VALUES (10, 7, 'Primeiro')"_qs,
             u"INSERT INTO ITEM_TESTE VALUES (20, 8, 'Segundo')"_qs});
  }

  // Answers the dialog once it is shown: records what it shows, runs pAcao, then OK or Cancel.
  void Responde(std::function<void(TfrmBuscaUmRegistro*)> pAcao, bool bOk = true)
  {
    // The hook outlives this method, so pAcao and bOk are captured by value. It stays installed
    // until another one replaces it.
    Funcoes().AntesDeExibirSelecao = [this, pAcao, bOk](TfrmBuscaUmRegistro* dlg) {
      ++iExibicoes;
      sTitulo = dlg->windowTitle();
      bMultipla = dlg->SelecaoMultipla;
      // Read before pAcao runs: lMarcados is the pre-selection the dialog opened with, not the
      // result of the test's own ticks.
      lMarcados = Marcados(dlg);
      RespondeModal([dlg, pAcao, bOk](QWidget*) {
        // Tests with nothing to change pass nullptr, and calling an empty std::function would
        // throw.
        if (pAcao)
          pAcao(dlg);
        (bOk ? dlg->btnOk : dlg->btnCancel)->click();
      });
    };
  }

  // The first column's values of the ticked rows, in dataset order.
  static QStringList Marcados(TfrmBuscaUmRegistro* dlg)
  {
    QStringList l;
    TClientDataSet* cds = dlg->cdsConsRegistro;
    // The field object follows the dataset's cursor, so one lookup serves the whole loop below. A
    // dataset without the Sel field gives an empty list.
    TField* pSel = cds->FindField(u"Sel"_qs);
    if (!pSel)
      return l;
    // Single selection returns the row under the cursor, so reading the ticks must put the cursor
    // back or it would change the answer.
    const int iPosicao = cds->RecNo();
    // Record numbers run from 1 to RecordCount inclusive.
    for (int r = 1; r <= cds->RecordCount(); ++r) {
      cds->SetRecNo(r);
      if (pSel->AsBoolean())
        l << cds->Fields(1)->AsString();
    }
    cds->SetRecNo(iPosicao);
    return l;
  }

  // Ticks or unticks the row whose first column holds the value.
  static void Marca(TfrmBuscaUmRegistro* dlg, const QString& sValor, bool bMarca)
  {
    TClientDataSet* cds = dlg->cdsConsRegistro;
    // The scan goes on after a match and leaves the cursor on the last row. That does no harm when
    // the ticks decide the result; a single-selection test has to place the cursor itself.
    for (int r = 1; r <= cds->RecordCount(); ++r) {
      cds->SetRecNo(r);
      if (cds->Fields(1)->AsString() == sValor) {
        // A field can be written only while the dataset is in edit mode, and Post stores the tick
        // before the cursor moves on.
        cds->Edit();
        cds->FieldByName(u"Sel"_qs)->SetAsBoolean(bMarca);
        cds->Post();
      }
    }
  }

  int iExibicoes = 0;
  QString sTitulo;
  bool bMultipla = false;
  QStringList lMarcados;
};

} // namespace

TEST_F(SelecionaRegistros, MultiplaComPreSelecaoConfirmada)
{
  Responde(nullptr);
  // Given as 30, 10 and expected back as 10, 30: the list is rebuilt in dataset order and does not
  // keep the caller's order.
  QStringList lChaves{u"30"_qs, u"10"_qs};
  // In the column text, ";" separates the columns and "|" separates a title from its width.
  EXPECT_TRUE(Funcoes().SelecionaRegistros(u"select CHAVE1, NOME from ITEM_TESTE"_qs, u"Código"_qs, u"Transações"_qs,
                                           u"Código|8;Nome|30"_qs, lChaves));
  EXPECT_EQ(iExibicoes, 1);
  EXPECT_EQ(sTitulo, u"Transações"_qs);
  EXPECT_TRUE(bMultipla);
  // Rows ordered by the key: the first and the third are ticked.
  EXPECT_EQ(lMarcados, QStringList({u"10"_qs, u"30"_qs}));
  EXPECT_EQ(lChaves, QStringList({u"10"_qs, u"30"_qs}));
}

TEST_F(SelecionaRegistros, MultiplaMudandoAsMarcas)
{
  Responde([](TfrmBuscaUmRegistro* dlg) {
    Marca(dlg, u"10"_qs, false);
    Marca(dlg, u"20"_qs, true);
  });
  QStringList lChaves{u"10"_qs};
  EXPECT_TRUE(Funcoes().SelecionaRegistros(u"select CHAVE1, NOME from ITEM_TESTE"_qs, u"Código"_qs, u"Itens"_qs,
                                           u"Código|8;Nome"_qs, lChaves));
  // The list is replaced, not extended: 10 was unticked and is gone.
  EXPECT_EQ(lChaves, QStringList({u"20"_qs}));
}

TEST_F(SelecionaRegistros, UnicaPeloTituloNOTMULT)
{
  // Record 2 in key order is 20, although 20 was the last row inserted.
  Responde([](TfrmBuscaUmRegistro* dlg) { dlg->cdsConsRegistro->SetRecNo(2); });
  QStringList lChaves{u"30"_qs};
  EXPECT_TRUE(Funcoes().SelecionaRegistros(u"select CHAVE1, NOME from ITEM_TESTE"_qs, u"Código"_qs,
                                           u"NOTMULTEscolha o item"_qs, u"Código;Nome"_qs, lChaves));
  // The NOTMULT prefix switches to single selection and is cut from the title shown.
  EXPECT_EQ(sTitulo, u"Escolha o item"_qs);
  EXPECT_FALSE(bMultipla);
  // The pre-selected 30 does not survive; the current row alone is returned.
  EXPECT_EQ(lChaves, QStringList({u"20"_qs}));
}

TEST_F(SelecionaRegistros, ChaveDeDoisCampos)
{
  Responde([](TfrmBuscaUmRegistro* dlg) { Marca(dlg, u"10"_qs, true); });
  // A key of several fields travels as one string with "<|>" between the values, in the order the
  // key columns are named.
  QStringList lChaves{u"30<|>9"_qs};
  EXPECT_TRUE(Funcoes().SelecionaRegistros(u"select CHAVE1, CHAVE2, NOME from ITEM_TESTE"_qs, u"CHAVE1;CHAVE2"_qs,
                                           u"Itens"_qs, u"CHAVE1;CHAVE2;NOME"_qs, lChaves));
  EXPECT_EQ(lMarcados, QStringList({u"30"_qs}));
  EXPECT_EQ(lChaves, QStringList({u"10<|>7"_qs, u"30<|>9"_qs}));
}

TEST_F(SelecionaRegistros, ChavePelaPosicaoDoCampo)
{
  // One key column: the pre-selection is matched on the query field at SeleIndex.
  Responde(nullptr);
  // The 0 passed before the list picks the first query field, NOME, so the pre-selection is a name
  // here and not a number.
  QStringList lChaves{u"Segundo"_qs};
  EXPECT_TRUE(Funcoes().SelecionaRegistros(u"select NOME, CHAVE1 from ITEM_TESTE"_qs, u"Nome"_qs, u"Itens"_qs,
                                           u"Nome"_qs, 0, lChaves));
  EXPECT_EQ(lMarcados, QStringList({u"Segundo"_qs}));
  EXPECT_EQ(lChaves, QStringList({u"Segundo"_qs}));
}

TEST_F(SelecionaRegistros, CancelarDeixaAListaComoEstava)
{
  Responde([](TfrmBuscaUmRegistro* dlg) { Marca(dlg, u"20"_qs, true); }, false);
  QStringList lChaves{u"30"_qs, u"10"_qs};
  EXPECT_FALSE(Funcoes().SelecionaRegistros(u"select CHAVE1, NOME from ITEM_TESTE"_qs, u"Código"_qs, u"Itens"_qs,
                                            u"Código;Nome"_qs, lChaves));
  // The tick put on 20 is dropped, and the list even keeps its original descending order.
  EXPECT_EQ(lChaves, QStringList({u"30"_qs, u"10"_qs}));
}

TEST_F(SelecionaRegistros, ApenasConfirmar)
{
  // An empty text selects the default title, "Confirme os dados", in place of the title given to
  // the call.
  Funcoes().ApenasConfirmaMultiSelecaoRegistros(QString());
  Responde([](TfrmBuscaUmRegistro* dlg) { dlg->cdsConsRegistro->SetRecNo(3); });
  QStringList lChaves;
  EXPECT_TRUE(Funcoes().SelecionaRegistros(u"select CHAVE1, NOME from ITEM_TESTE"_qs, u"Código"_qs, u"Itens"_qs,
                                           u"Código;Nome"_qs, lChaves));
  EXPECT_EQ(sTitulo, u"Confirme os dados"_qs);
  EXPECT_FALSE(bMultipla);
  // The incoming list is empty, yet the three rows show as ticked. The ticks are display here: the
  // result is still the current row, 30.
  EXPECT_EQ(lMarcados, QStringList({u"10"_qs, u"20"_qs, u"30"_qs}));
  EXPECT_EQ(lChaves, QStringList({u"30"_qs}));
  // The option served that call only.
  EXPECT_FALSE(Funcoes().FApenasConfirmaMultiSelecaoRegistros);

  Funcoes().ApenasConfirmaMultiSelecaoRegistros(u"Confira as notas"_qs);
  // A cancelled dialog uses up the option just as a confirmed one does.
  Responde(nullptr, false);
  EXPECT_FALSE(Funcoes().SelecionaRegistros(u"select CHAVE1, NOME from ITEM_TESTE"_qs, u"Código"_qs, u"Itens"_qs,
                                            u"Código;Nome"_qs, lChaves));
  EXPECT_EQ(sTitulo, u"Confira as notas"_qs);
  EXPECT_FALSE(Funcoes().FApenasConfirmaMultiSelecaoRegistros);
}

TEST_F(SelecionaRegistros, ColunasTitulosELarguras)
{
  TfrmBuscaUmRegistro* pDialogo = nullptr;
  QStringList lTitulos;
  Funcoes().AntesDeExibirSelecao = [&](TfrmBuscaUmRegistro* dlg) {
    pDialogo = dlg;
    TcxGridDBTableView* v = dlg->cxgrdtvConsulta;
    // The tick column is skipped because it does not come from the query and has no title to
    // compare.
    for (int i = 0; i < v->ColumnCount(); ++i)
      if (i != dlg->columnCheck)
        lTitulos << v->TituloColuna(i);
    // Only the column given a width gets its own.
    EXPECT_EQ(v->LarguraColuna(v->ColunaDoCampo(u"Código"_qs)), 8 * v->fontMetrics().averageCharWidth() + 12);
    RespondeModal([dlg](QWidget*) { dlg->btnCancel->click(); });
  };
  QStringList lChaves;
  Funcoes().SelecionaRegistros(u"select CHAVE1, CHAVE2, NOME from ITEM_TESTE"_qs, u"Código"_qs, u"Itens"_qs,
                               u"Código|8"_qs, lChaves);
  // Without this check, a hook that never ran would show up only as an empty title list.
  ASSERT_NE(pDialogo, nullptr);
  // Fields beyond the titles given are titled by their own names.
  EXPECT_EQ(lTitulos, QStringList({u"Código"_qs, u"CHAVE2"_qs, u"NOME"_qs}));
}

TEST_F(SelecionaRegistros, ErrosAntesDoDialogo)
{
  int iExibidos = 0;
  // The dialog is not expected here. Should it open, it is cancelled at once, so the test fails on
  // the count and does not hang.
  Funcoes().AntesDeExibirSelecao = [&](TfrmBuscaUmRegistro* dlg) {
    ++iExibidos;
    RespondeModal([dlg](QWidget*) { dlg->btnCancel->click(); });
  };
  QStringList lChaves{u"10"_qs};
  // Set before a call that throws, to show that the option is cleared on the error path too and
  // does not leak into the next selection.
  Funcoes().ApenasConfirmaMultiSelecaoRegistros(QString());
  EXPECT_THROW(Funcoes().SelecionaRegistros(u"select CHAVE1 from ITEM_TESTE"_qs, u"Código"_qs, u"Itens"_qs,
                                            u"Código|8x"_qs, lChaves),
               std::invalid_argument);
  EXPECT_FALSE(Funcoes().FApenasConfirmaMultiSelecaoRegistros);
  // The key column "Chave" is not among the titles, which hold just "Código", so the key cannot be
  // resolved to a field.
  EXPECT_THROW(Funcoes().SelecionaRegistros(u"select CHAVE1 from ITEM_TESTE"_qs, u"Chave"_qs, u"Itens"_qs, u"Código"_qs,
                                            lChaves),
               EDatabaseError);
  EXPECT_THROW(Funcoes().SelecionaRegistros(u"select CHAVE1 from TABELA_QUE_NAO_EXISTE"_qs, u"Código"_qs, u"Itens"_qs,
                                            u"Código"_qs, lChaves),
               EDatabaseError);
  EXPECT_EQ(iExibidos, 0);
  EXPECT_EQ(lChaves, QStringList({u"10"_qs}));
}
