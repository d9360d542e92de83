/*
 * Drives small modal windows from prepared answers: a combo box prompt, a list of functions read
 * from a test database and a window that asks for an export file name. RespondeModal is given its
 * lambda before the call that opens the window; the lambda copies what the window shows into
 * locals and clicks a button, and the assertions run once that call has returned. The function
 * list reads the thirty rows that the fixture inserts before its test.
 */
#include "tests/support/ConexaoTeste.h"
#include "tests/ui/FixtureUI.h"

#include "ui/BuscaDiretorioExportacao.h"
#include "ui/DialogosFuncoes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

TEST(InputComboBox, ChoosesFromTheListOrKeepsTheSelectionWhenCancelled)
{
  struct Caso
  {
    const char* sNome;
    QString sInicial;
    int iEscolha; // -2: keep what the window shows
    bool bOk;
    int iIndiceInicial;
    bool bResultado;
    QString sFinal;
  };
  // "Trimestral" is not in the list, so the combo starts at -1 and OK hands back an empty text.
  // The cancelled case picks index 0 first, to show that the choice is dropped and "Anual" stays.
  const Caso casos[] = {
      {"selection not in the list, OK without choosing", "Trimestral", -2, true, -1, true, ""},
      {"cancelled", "Anual", 0, false, 1, false, "Anual"},
      {"another entry chosen", "Anual", 0, true, 1, true, "Mensal"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sNome);
    QString sSelecao = c.sInicial;
    // -9 is neither an index nor the -1 of an empty selection, so a lambda that did not run cannot
    // pass for a window with nothing selected.
    int iIndiceInicial = -9;
    QString sTitulo;
    RespondeModal([&](QWidget* w) {
      sTitulo = w->windowTitle();
      auto* cb = w->findChild<QComboBox*>("Combo");
      iIndiceInicial = cb->currentIndex();
      // -2 skips this; a -1 would go through and clear the selection.
      if (c.iEscolha >= -1)
        cb->setCurrentIndex(c.iEscolha);
      w->findChild<QPushButton*>(c.bOk ? "OK" : "Cancelar")->click();
    });
    const bool b = InputComboBox("Periodicidade", "Escolha a periodicidade", {"Mensal", "Anual"}, sSelecao);
    EXPECT_EQ(sTitulo, "Periodicidade");
    EXPECT_EQ(iIndiceInicial, c.iIndiceInicial);
    EXPECT_EQ(b, c.bResultado);
    EXPECT_EQ(sSelecao, c.sFinal);
  }
}

struct Funcoes : ::testing::Test
{
  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  void SetUp() override
  {
    QStringList l;
    for (int i = 1; i <= 30; ++i)
      l << QString("INSERT INTO GER_FUNCAO (FUNCAO, DES_FUNCAO) VALUES (%1, 'Função %1')").arg(i);
    con.Banco().Executa(l);
  }
};

TEST_F(Funcoes, FunctionListHeightFollowsTheRowsUpToFourHundred)
{
  struct Caso
  {
    QString sFuncoes;
    int nLinhas;
    int iAltura;
  };
  QStringList lTodas;
  for (int i = 1; i <= 30; ++i)
    lTodas << QString::number(i);
  // A row takes 25 and the rest of the window 82: two rows give 132, no row gives 82, and thirty
  // rows would give 832 but stop at 400.
  const Caso casos[] = {
      {lTodas.join(","), 30, 400},
      {"3, 12", 2, 2 * 25 + 2 * 41},
      {"3, 4) or (1=1", 1, 25 + 2 * 41}, // only whole numbers reach the statement
      {"x", 0, 2 * 41},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sFuncoes.toStdString());
    // The count starts at -1 because 0 is a real answer, for the text "x".
    int iAltura = 0, nLinhas = -1, iLargura = 0;
    QString sTitulo, sColuna;
    RespondeModal([&](QWidget* w) {
      iAltura = w->height();
      iLargura = w->width();
      sTitulo = w->windowTitle();
      auto* grd = w->findChild<QTableView*>("grdFuncoes");
      nLinhas = grd->model()->rowCount();
      sColuna = grd->model()->headerData(1, Qt::Horizontal).toString();
      w->findChild<QPushButton*>("btnOK")->click();
    });
    MostraGrigFuncoes(con.Conexao(), c.sFuncoes, "Funções necessárias");
    EXPECT_EQ(nLinhas, c.nLinhas);
    EXPECT_EQ(iAltura, c.iAltura);
    EXPECT_EQ(iLargura, 500);
    EXPECT_EQ(sTitulo, "Funções necessárias");
    EXPECT_EQ(sColuna, "Descrição");
  }
}

TEST(ExportFileWindow, BrowseFillsTheNameOrLeavesItWhenCancelled)
{
  TDialogoRoteirizado dialogos;
  TfrmBuscaDiretorioExportacao frm;
  EXPECT_EQ(frm.windowTitle(), "Seleciona Diretório de exportação ");
  EXPECT_EQ(frm.GroupBox2->title(), "Diretório/Nome do Arquivo ");
  dialogos.RespondeArquivo("/tmp/exportacao.txt");
  frm.btnExplora->click();
  EXPECT_EQ(frm.edtArquivo->text(), "/tmp/exportacao.txt");
  ASSERT_EQ(dialogos.Arquivos.size(), 1);
  EXPECT_EQ(dialogos.Arquivos[0].sFiltro, "*.*");
  EXPECT_EQ(dialogos.Arquivos[0].Modo, TPedidoArquivo::Salvar);
  // Emptied first, so that the path of the first answer cannot be taken for something the
  // cancelled dialog wrote.
  frm.edtArquivo->clear();
  frm.btnExplora->click(); // unscripted: cancelled
  EXPECT_EQ(frm.edtArquivo->text(), "");
}

} // namespace
