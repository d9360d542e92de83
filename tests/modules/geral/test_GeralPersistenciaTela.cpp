// Export periods, screen snapshots and configuration files of the general module, on a real
// database: values holding the separators, accents and quotes come back whole.
#include "tests/modules/geral/GeralTeste.h"

#include "modules/geral/GeralPersistencia.h"

#include "app/Datas.h"
#include "tests/support/DemoAtualizada.h"
#include "tests/support/Espera.h"
#include "tests/support/FusoDoProcesso.h"

#include "ui/ConfiguracaoControles.h"
#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSpinBox>
#include <QSqlQuery>
#include <QThread>
#include <QVBoxLayout>

#include <set>

namespace {

const QString sNomeDificil = "Ação || \"aspas\" ;; d'Oeste \\p";

// An export screen with one control of each kind, its grid over cdsItens.
struct TTela
{
  QWidget form;
  QLineEdit* edtNome;
  QLineEdit* edtOutro;
  QCheckBox* chkAtivo;
  QListWidget* chlMeses;
  QListWidget* lstArquivos;
  QComboBox* cbxTipo;
  QButtonGroup* rgpOrdem;
  QSpinBox* spnDias;
  TDatePicker* dtpGeracao;
  QPlainTextEdit* mmoObs;
  TEditSelRegistro* edtRevenda;
  TClientDataSet* cdsItens;
  TDBGridZEP* grdItens;

  explicit TTela(int nMeses = 3)
  {
    form.setObjectName("frmExporta");
    auto* lay = new QVBoxLayout(&form);
    auto novo = [&](auto* w, const char* sNome) {
      w->setObjectName(sNome);
      lay->addWidget(w);
      return w;
    };
    edtNome = novo(new QLineEdit(&form), "edtNome");
    edtOutro = novo(new QLineEdit(&form), "xedtNome"); // a name that ends with another's
    chkAtivo = novo(new QCheckBox("Ativo", &form), "chkAtivo");
    chkAtivo->setProperty("HelpKeyword", " Somente ativos ");
    chlMeses = novo(new QListWidget(&form), "chlMeses");
    for (int i = 0; i < nMeses; ++i) {
      auto* item = new QListWidgetItem(QString("Mês %1").arg(i + 1), chlMeses);
      item->setCheckState(Qt::Unchecked);
    }
    lstArquivos = novo(new QListWidget(&form), "lstArquivos");
    cbxTipo = novo(new QComboBox(&form), "cbxTipo");
    cbxTipo->addItems({"Mensal", "Anual"});
    rgpOrdem = new QButtonGroup(&form);
    rgpOrdem->setObjectName("rgpOrdem");
    for (const char* s : {"Código", "Nome"})
      rgpOrdem->addButton(novo(new QRadioButton(s, &form), ""));
    spnDias = novo(new QSpinBox(&form), "spnDias");
    dtpGeracao = novo(new TDatePicker(&form), "dtpGeracao");
    mmoObs = novo(new QPlainTextEdit(&form), "mmoObs");
    edtRevenda = novo(new TEditSelRegistro(&form), "edtRevenda");
    cdsItens = new TClientDataSet(&form);
    cdsItens->SetName("cdsItens");
    cdsItens->FieldDefs() = {{"CODIGO", ftInteger}, {"DESCRICAO", ftString, 60}};
    cdsItens->CreateDataSet();
    grdItens = novo(new TDBGridZEP(&form), "grdItens");
    grdItens->GravarEstado = false;
    grdItens->SetDataSet(cdsItens);
    grdItens->AdicionaColuna("CODIGO");
    grdItens->AdicionaColuna("DESCRICAO");
  }

  void Preenche()
  {
    edtNome->setText(sNomeDificil);
    edtOutro->setText("outro");
    chkAtivo->setChecked(true);
    chlMeses->item(0)->setCheckState(Qt::Checked);
    chlMeses->item(2)->setCheckState(Qt::Checked);
    lstArquivos->addItems({"a.txt", "b;c.txt"});
    cbxTipo->setCurrentIndex(1);
    rgpOrdem->buttons()[1]->setChecked(true);
    spnDias->setValue(42);
    dtpGeracao->SetDate(QDate(2024, 2, 29));
    mmoObs->setPlainText("linha 1\nlinha 2 || ;;");
    edtRevenda->SetText("12");
    cdsItens->AppendRecord({1, "Peça \"A\"; ok"});
    cdsItens->AppendRecord({2, "Ação"});
  }
};

void ConfereRestaurada(const TTela& t)
{
  EXPECT_EQ(t.edtNome->text(), sNomeDificil);
  EXPECT_EQ(t.edtOutro->text(), "outro");
  EXPECT_TRUE(t.chkAtivo->isChecked());
  EXPECT_EQ(t.chlMeses->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(t.chlMeses->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(t.chlMeses->item(2)->checkState(), Qt::Checked);
  ASSERT_EQ(t.lstArquivos->count(), 2);
  EXPECT_EQ(t.lstArquivos->item(1)->text(), "b;c.txt");
  EXPECT_EQ(t.cbxTipo->currentIndex(), 1);
  EXPECT_TRUE(t.rgpOrdem->buttons()[1]->isChecked());
  EXPECT_EQ(t.spnDias->value(), 42);
  EXPECT_EQ(t.dtpGeracao->Date(), QDate(2024, 2, 29));
  EXPECT_EQ(t.mmoObs->toPlainText(), "linha 1\nlinha 2 || ;;");
  EXPECT_EQ(t.edtRevenda->Text(), "12");
  ASSERT_EQ(t.cdsItens->RecordCount(), 2);
  t.cdsItens->First();
  EXPECT_EQ(t.cdsItens->FieldByName("DESCRICAO")->AsString(), "Peça \"A\"; ok");
}

class GeralTela : public TGeralTeste
{
protected:
  using TGeralTeste::TGeralTeste;
  const QDate di{2024, 1, 1}, df{2024, 1, 31};
  void Salva(const QString& s, QObject* f, const QString& sArquivo = QString(), int iMenu = 500)
  {
    dm->SalvaPeriodo(1, 1, iMenu, di, df, s, f, sArquivo, false);
  }
  int Conta(const QString& sTabela) { return Valor("select count(*) from " + sTabela).toInt(); }
};

TEST_F(GeralTela, PeriodsStartWithAFileOrASnapshotAndCloseWithC)
{
  TTela t;
  Salva("A", &t.form); // a new range: nothing recorded
  Salva("X", &t.form);
  EXPECT_EQ(Conta("GER_PERIODO"), 0);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 0);
  Salva("G", &t.form);
  EXPECT_EQ(Valor("select trim(STATUS) from GER_PERIODO").toString(), "A");
  EXPECT_EQ(Valor("select trim(STATUS) || USUARIO from GER_PERIODO_MOVIMENTACAO").toString(), "G1");
  EXPECT_EQ(dm->BuscaSituacaoPeriodo(1, 1, 500, di, df), "A");
  Salva("C", &t.form);
  EXPECT_EQ(dm->BuscaSituacaoPeriodo(1, 1, 500, di, df), "C");
  // The next file save starts a new period for the same range.
  const QString sArquivo = Banco().Pasta() + "/export 'jan'.txt";
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("conteúdo;1\r\n");
  f.close();
  Salva("F", &t.form, sArquivo);
  EXPECT_EQ(Conta("GER_PERIODO"), 2);
  EXPECT_EQ(dm->BuscaSituacaoPeriodo(1, 1, 500, di, df), "F");
  EXPECT_EQ(Valor("select NOME_ARQUIVO from GER_PERIODO_MOV_ARQ").toString(), "export 'jan'.txt");
  const QString sPasta = Banco().Pasta() + "/baixa";
  QDir().mkpath(sPasta);
  const QString sBaixado = dm->BaixaArquivoPeriodo(1, 1, 500, di, df, sPasta);
  EXPECT_EQ(sBaixado, sPasta + "/export 'jan'.txt");
  QFile b(sBaixado);
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), QByteArray("conteúdo;1\r\n"));
  EXPECT_EQ(dm->BaixaArquivoPeriodo(1, 1, 501, di, df, sPasta), "");
  EXPECT_EQ(dm->BaixaArquivoPeriodo(1, 1, 500, di, df, "  "), "");
  // A "F" save without an existing file records the movement without a file.
  Salva("F", &t.form, "/nao/existe.txt");
  EXPECT_EQ(Conta("GER_PERIODO_MOV_ARQ"), 1);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 4);
  // Identifiers follow each other.
  EXPECT_EQ(Valor("select max(ID) from GER_PERIODO_MOVIMENTACAO").toInt(), 4);
}

// Two workstations saving at once: the second one's transaction began before the first one's
// save was committed and cannot see its rows, yet both saves are kept, each with identifiers of
// its own.
TEST_F(GeralTela, TwoWorkstationsSavingAtOnceKeepBothSaves)
{
  TdmConexao outra(Apl());
  ASSERT_TRUE(outra.AbreConexao()) << outra.GetMensagemErro().toStdString();
  TdmGeral dmOutro(Apl(), outra, nullptr, TBibliotecasGeral{}, [] {});
  TTela t1, t2;
  t1.Preenche();
  t2.Preenche();
  t2.edtNome->setText("segunda");
  ASSERT_TRUE(outra.IniciaTransacao());
  EXPECT_EQ(outra.Consulta("select count(*) from GER_PERIODO").Valor(0, 0).toInt(), 0);
  Salva("G", &t1.form);
  EXPECT_NO_THROW(dmOutro.SalvaPeriodo(1, 1, 501, di, df, "G", &t2.form, QString(), false));
  ASSERT_TRUE(outra.ComitaTransacao());

  EXPECT_EQ(Conta("GER_PERIODO"), 2);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 2);
  EXPECT_EQ(Valor("select count(distinct ID_PERIODO_MOVIMENTACAO) from GER_PERIODO_MOV_CONFTELA").toInt(), 2);
  TTela r1, r2;
  dm->CarregaConfTelaPeriodo(1, 1, 500, di, df, &r1.form);
  dm->CarregaConfTelaPeriodo(1, 1, 501, di, df, &r2.form);
  EXPECT_EQ(r1.edtNome->text(), sNomeDificil);
  EXPECT_EQ(r2.edtNome->text(), "segunda");
}

// A dealer database whose tables held rows before their sequences existed: the sequences start
// below the largest IDs, and the new rows follow those IDs instead of colliding with them.
TEST_F(GeralTela, ATableThatHeldRowsBeforeItsSequenceGetsIdsPastItsLargest)
{
  Banco().Executa({"insert into GER_PERIODO (ID, EMPRESA, REVENDA, MENU, DATA_INICIO, DATA_FIM, STATUS) "
                   "values (7, 1, 1, 900, '2023-01-01', '2023-01-31', 'C')",
                   "insert into GER_PERIODO_MOVIMENTACAO (ID, ID_PERIODO, STATUS, USUARIO) values (12, 7, 'G', 1)",
                   "insert into GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO) values (5, 12, 'x')",
                   "insert into GER_PERIODO_MOV_CONFTELA (ID, ID_PERIODO_MOVIMENTACAO, TIPO, CAMPO) values (30, 12, "
                   "'T', '')",
                   "insert into GER_PERIODO_MOV_LOG (ID, ID_PERIODO_MOVIMENTACAO, TIPO, CAMPO) values (40, 12, 'A', "
                   "'x')"});
  const QString sArquivo = Banco().Pasta() + "/export.txt";
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1;2\r\n");
  f.close();
  TTela t;
  t.Preenche();
  ASSERT_NO_THROW(Salva("F", &t.form, sArquivo));
  ASSERT_NO_THROW(Salva("G", &t.form));
  t.chkAtivo->setChecked(false);
  ASSERT_NO_THROW(Salva("G", &t.form));
  const auto Ids = [&](const QString& sTabela) {
    QStringList l;
    QSqlQuery q(Banco().Conexao());
    EXPECT_TRUE(q.exec("select ID from " + sTabela + " order by ID")) << sTabela.toStdString();
    while (q.next())
      l << q.value(0).toString();
    return l.join(' ').toStdString();
  };
  EXPECT_EQ(Ids("GER_PERIODO"), "7 8");
  EXPECT_EQ(Ids("GER_PERIODO_MOVIMENTACAO"), "12 13 14 15");
  EXPECT_EQ(Ids("GER_PERIODO_MOV_ARQ"), "5 6");
  // Each snapshot is a screen row and a grid row; only the latest one of the period stays.
  EXPECT_EQ(Ids("GER_PERIODO_MOV_CONFTELA"), "30 33 34");
  EXPECT_EQ(Ids("GER_PERIODO_MOV_LOG"), "40 41");
}

// Workstations drawing at the same moment while the sequence is still below the table's largest
// ID: every draw catches up, and no two draws share an identifier.
TEST_F(GeralTela, WorkstationsCatchingUpAtOnceNeverShareAnId)
{
  constexpr int nEstacoes = 3, nRodadas = 8;
  // Each workstation is a thread with a connection of its own; each round they draw together (the
  // test lets them go at once), after the test moved the table far ahead of the sequence again
  // (rows of another program). Every wait gives up at the cap: a workstation then leaves, the test
  // fails, and a thread still running ends the test process (a QThread destroyed while it runs).
  QSemaphore largada[nEstacoes];
  QSemaphore chegada;
  std::vector<std::vector<int>> lIds(nEstacoes);
  std::vector<QStringList> lErros(nEstacoes);
  std::vector<std::unique_ptr<QThread>> lEstacoes;
  for (int i = 0; i < nEstacoes; ++i) {
    lEstacoes.emplace_back(QThread::create([&, i] {
      TdmConexao con(Apl());
      const bool bAberta = con.AbreConexao();
      if (!bAberta)
        lErros[i] << con.GetMensagemErro();
      for (int iRodada = 0; iRodada < nRodadas && largada[i].tryAcquire(1, iEsperaTeste); ++iRodada) {
        try {
          lIds[i].push_back(bAberta ? GeralPersistencia::ProximoId(con, "GER_PERIODO_MOV_LOG") : 0);
        } catch (const std::exception& e) {
          lErros[i] << QString::fromUtf8(e.what());
          lIds[i].push_back(0);
        }
        chegada.release();
      }
    }));
    lEstacoes.back()->start();
  }
  std::set<int> setIds;
  int iMaiorTabela = 0;
  for (int iRodada = 1; iRodada <= nRodadas; ++iRodada) {
    iMaiorTabela += 1000;
    Banco().Executa({QString("insert into GER_PERIODO_MOV_LOG (ID, TIPO) values (%1, 'A')").arg(iMaiorTabela)});
    for (QSemaphore& s : largada)
      s.release();
    ASSERT_TRUE(chegada.tryAcquire(nEstacoes, iEsperaTeste)) << "round " << iRodada;
    QStringList lLinhas;
    const int iMaiorRodada = iMaiorTabela;
    for (int i = 0; i < nEstacoes; ++i) {
      const int iId = lIds[i].back();
      EXPECT_GT(iId, iMaiorRodada) << "round " << iRodada;
      EXPECT_TRUE(setIds.insert(iId).second) << "round " << iRodada << ": id " << iId << " drawn twice";
      // Saved, as the workstations would.
      lLinhas << QString("insert into GER_PERIODO_MOV_LOG (ID, TIPO) values (%1, 'A')").arg(iId);
      iMaiorTabela = qMax(iMaiorTabela, iId);
    }
    Banco().Executa(lLinhas);
  }
  for (const std::unique_ptr<QThread>& pEstacao : lEstacoes)
    ASSERT_TRUE(pEstacao->wait(QDeadlineTimer(iEsperaTeste)));
  for (const QStringList& l : lErros)
    EXPECT_TRUE(l.isEmpty()) << l.join(" | ").toStdString();
}

TEST_F(GeralTela, AStoredFileNameNeverLeavesTheChosenFolder)
{
  Banco().Executa({"insert into GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO, ARQUIVO) "
                   "values (1, 77, '../../fora\\..\\escape.txt', 'x')",
                   "insert into GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO, ARQUIVO) "
                   "values (2, 78, '..', 'x')"});
  const QString sPasta = Banco().Pasta() + "/dentro/";
  QDir().mkpath(sPasta);
  EXPECT_EQ(dm->BaixaArquivoPeriodo(77.0, sPasta), sPasta + "escape.txt");
  EXPECT_TRUE(QFile::exists(sPasta + "escape.txt"));
  EXPECT_EQ(dm->BaixaArquivoPeriodo(78.0, sPasta), "");
}

TEST_F(GeralTela, SnapshotsKeepTheLatestLogTheChangesAndRestoreEveryControl)
{
  TTela t;
  t.Preenche();
  Salva("G", &t.form);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2); // the screen text and the grid's dataset
  EXPECT_EQ(Valor("select CAMPO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'").toString(), "cdsItens");
  t.chkAtivo->setChecked(false);
  t.cbxTipo->setCurrentIndex(0);
  Salva("G", &t.form);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2); // only the latest snapshot stays
  EXPECT_EQ(Valor("select min(ID_PERIODO_MOVIMENTACAO) from GER_PERIODO_MOV_CONFTELA").toInt(), 2);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_LOG"), 2);
  EXPECT_EQ(Valor("select VALOR_ANTERIOR || ' > ' || VALOR_ATUAL from GER_PERIODO_MOV_LOG where CAMPO = "
                  "'Somente ativos'")
                .toString(),
            "Marcado > Desmarcado");
  EXPECT_EQ(Valor("select VALOR_ANTERIOR || ' > ' || VALOR_ATUAL from GER_PERIODO_MOV_LOG where CAMPO = 'cbxTipo'")
                .toString(),
            "Anual > Mensal");
  t.chkAtivo->setChecked(true);
  t.cbxTipo->setCurrentIndex(1);
  Salva("G", &t.form);

  // Restored on a fresh screen; a control the snapshot lacks keeps its value, except a list box.
  TTela r(2);
  auto* extra = new QLineEdit(&r.form);
  extra->setObjectName("edtExtra");
  extra->setText("fica");
  r.lstArquivos->addItem("sai");
  const QString sUltimo = dm->CarregaConfTelaPeriodo(1, 1, 500, di, df, &r.form);
  EXPECT_EQ(r.edtNome->text(), sNomeDificil);
  EXPECT_EQ(r.edtOutro->text(), "outro");
  EXPECT_TRUE(r.chkAtivo->isChecked());
  EXPECT_EQ(r.chlMeses->item(0)->checkState(), Qt::Checked); // the third item has no place here
  EXPECT_EQ(r.lstArquivos->count(), 2);
  EXPECT_EQ(r.cbxTipo->currentIndex(), 1);
  EXPECT_TRUE(r.rgpOrdem->buttons()[1]->isChecked());
  EXPECT_EQ(r.spnDias->value(), 42);
  EXPECT_EQ(r.dtpGeracao->Date(), QDate(2024, 2, 29));
  EXPECT_EQ(r.mmoObs->toPlainText(), "linha 1\nlinha 2 || ;;");
  EXPECT_EQ(r.edtRevenda->Text(), "12");
  EXPECT_EQ(extra->text(), "fica");
  ASSERT_EQ(r.cdsItens->RecordCount(), 2);
  r.cdsItens->First();
  EXPECT_EQ(r.cdsItens->FieldByName("DESCRICAO")->AsString(), "Peça \"A\"; ok");
  EXPECT_EQ(sUltimo, "edtExtra");
}

TEST_F(GeralTela, AFailedSaveRecordsNothingAndClosesTheWaitWindow)
{
  TTela t;
  t.Preenche();
  Banco().Executa({"CREATE EXCEPTION E_FOTO 'recusado'",
                   "CREATE TRIGGER TR_FOTO FOR GER_PERIODO_MOV_CONFTELA BEFORE INSERT AS BEGIN "
                   "IF (NEW.TIPO = 'T') THEN EXCEPTION E_FOTO; END"});
  EXPECT_THROW(dm->SalvaPeriodo(1, 1, 500, di, df, "G", &t.form, QString(), true), std::exception);
  EXPECT_EQ(Conta("GER_PERIODO"), 0);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 0);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 0);
  EXPECT_FALSE(con.Conexao().EmTransacao());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == "frmAguarde" && w->isVisible());
}

TEST_F(GeralTela, ValuesAreReadByWholeKeysAndOldTextsAsTheyAre)
{
  struct Caso
  {
    const char* sChave;
    QString sTexto;
    QString sValor;
  };
  const Caso casos[] = {
      {"Edit1", "xEdit1||errado;;Edit1||certo;;", "certo"},
      {"Edit1", "xEdit1||errado;;", ""},
      {"Edit1", "Edit1||primeiro;;", "primeiro"},
      {"Edit1", "Edit1||sem fim", ""},
      {"Edit1", "Edit1||a\\pb\\s;;", "a\\pb\\s"},                   // an older program's text: as written
      {"Edit1", "#V2||1;;Edit1||a\\p\\pb\\s\\s\\\\;;", "a||b;;\\"}, // escaped
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TdmGeral::LeValor(c.sChave, c.sTexto), c.sValor) << c.sTexto.toStdString();
}

TEST_F(GeralTela, ConfigurationFileRoundTripsAndSetsMissingControlsEmpty)
{
  TTela t;
  t.Preenche();
  Salva("G", &t.form);
  Salva("G", &t.form, QString(), 600); // another menu's snapshot
  const QString sArquivo = Banco().Pasta() + "/tela.cfg";
  dm->GravaConfig(sArquivo, 1, 1, 500, di, df, &t.form, false, true);
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lLinhas = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  f.close();
  ASSERT_EQ(lLinhas.size(), 3);
  EXPECT_EQ(lLinhas[0], "[frmExporta]");
  const QStringList lTela = lLinhas.filter(QRegularExpression("^Components="));
  ASSERT_EQ(lTela.size(), 1);
  EXPECT_TRUE(lTela[0].startsWith("Components=#V2||1;;")) << lTela[0].toStdString();
  EXPECT_TRUE(lTela[0].contains("linha 1$|#linha 2"));
  EXPECT_EQ(lLinhas.filter(QRegularExpression("^cdsItens=\\[")).size(), 1);
  // Only this range's snapshot rows were removed.
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2);
  EXPECT_EQ(Valor("select count(*) from GER_PERIODO_MOV_CONFTELA C join GER_PERIODO_MOVIMENTACAO M on M.ID = "
                  "C.ID_PERIODO_MOVIMENTACAO join GER_PERIODO P on P.ID = M.ID_PERIODO where P.MENU = 600")
                .toInt(),
            2);

  TTela r;
  r.edtNome->setText("antes");
  auto* extra = new QLineEdit(&r.form);
  extra->setObjectName("edtExtra");
  extra->setText("some");
  dm->CarregaConfig(sArquivo, &r.form, false);
  ConfereRestaurada(r);
  EXPECT_EQ(extra->text(), ""); // absent from the file: emptied

  // No snapshot for the range: no file, nothing deleted.
  const QString sNenhum = Banco().Pasta() + "/nenhum.cfg";
  dm->GravaConfig(sNenhum, 1, 1, 700, di, df, &t.form, false, true);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 2);
  EXPECT_FALSE(QFile::exists(sNenhum));
  // A missing file changes nothing.
  dm->CarregaConfig(sNenhum, &r.form, false);
  EXPECT_EQ(r.edtNome->text(), sNomeDificil);
}

// The configuration file is never larger than CarregaConfig reads (16 MiB, a form's saved
// state). A form of one list of one line: its file holds "[frmGrande]" and its line break (13
// bytes), "Components=#V2||1;;lstItens||" (29), the line, its line break written "$|#" (3), and
// ";;" with a line break (4). One byte past the limit is refused before anything is written or
// deleted: the file before stays, the snapshot stays in the database, and the user is told; at the
// limit the file is written, the rows deleted, and the line read back whole.
TEST_F(GeralTela, AConfigurationFileIsNeverLargerThanItsReaderReads)
{
  const qsizetype iLimite = 16 * 1024 * 1024;
  const qsizetype iLinha = iLimite - 49;
  QWidget form;
  form.setObjectName("frmGrande");
  auto* lst = new QListWidget(&form);
  lst->setObjectName("lstItens");
  const QString sArquivo = Banco().Pasta() + "/grande.cfg";
  QFile antes(sArquivo);
  ASSERT_TRUE(antes.open(QIODevice::WriteOnly) && antes.write("[frmGrande]\r\n") == 13);
  antes.close();

  lst->addItem(QString(iLinha + 1, u'x'));
  Salva("G", &form);
  ASSERT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 1);
  dialogos.Mensagens.clear();
  dm->GravaConfig(sArquivo, 1, 1, 500, di, df, &form, false, true);
  QStringList lMensagens;
  for (const TPedidoDialogo& p : dialogos.Mensagens)
    lMensagens << p.sMensagem;
  EXPECT_EQ(lMensagens, QStringList{"Não foi possível gravar o arquivo [" + sArquivo +
                                    "]: o arquivo teria 16.777.217 bytes, mais que os 16.777.216 que uma "
                                    "configuração de tela pode ter."});
  ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
  EXPECT_TRUE(antes.readAll() == "[frmGrande]\r\n");
  antes.close();
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 1);

  lst->item(0)->setText(QString(iLinha, u'x'));
  Salva("G", &form);
  dialogos.Mensagens.clear();
  dm->GravaConfig(sArquivo, 1, 1, 500, di, df, &form, false, true);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(QFileInfo(sArquivo).size(), iLimite);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 0);
  QWidget lido;
  lido.setObjectName("frmGrande");
  auto* lstLida = new QListWidget(&lido);
  lstLida->setObjectName("lstItens");
  dm->CarregaConfig(sArquivo, &lido, false);
  ASSERT_EQ(lstLida->count(), 1);
  EXPECT_EQ(lstLida->item(0)->text().size(), iLinha);
  EXPECT_EQ(lstLida->item(0)->text().count(u'x'), iLinha);
}

// A period's export file is stored whatever its size, a block at a time, and written back byte
// for byte: one of 64 MiB and one byte (more than a file attached to a record may hold), its first
// and last bytes marked, the rest a hole of zeros.
TEST_F(GeralTela, AnExportFileOfAnySizeIsStoredAndWrittenBackWhole)
{
  const qint64 iTamanho = 64 * 1024 * 1024 + 1;
  const QString sArquivo = Banco().Pasta() + "/exporta.txt";
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("inicio") == 6 && f.seek(iTamanho - 3) && f.write("fim") == 3);
  f.close();
  ASSERT_EQ(QFileInfo(sArquivo).size(), iTamanho);
  TTela t;
  ASSERT_NO_THROW(Salva("F", &t.form, sArquivo));
  EXPECT_EQ(Valor("select octet_length(ARQUIVO) from GER_PERIODO_MOV_ARQ").toLongLong(), iTamanho);
  const QString sPasta = Banco().Pasta() + "/baixa";
  ASSERT_TRUE(QDir().mkpath(sPasta));
  const QString sBaixado = dm->BaixaArquivoPeriodo(1, 1, 500, di, df, sPasta);
  ASSERT_EQ(sBaixado, sPasta + "/exporta.txt");
  QFile original(sArquivo), baixado(sBaixado);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && baixado.open(QIODevice::ReadOnly));
  EXPECT_EQ(baixado.size(), iTamanho);
  EXPECT_TRUE(baixado.readAll() == original.readAll());
}

TEST_F(GeralTela, RestoreFromTheDatabaseSetsEveryControl)
{
  TTela t;
  t.Preenche();
  Salva("G", &t.form);
  TTela r;
  auto* extra = new QLineEdit(&r.form);
  extra->setObjectName("edtExtra");
  extra->setText("some");
  dm->CarregaConfTelaPeriodoExt(1, 1, 500, di, df, &r.form);
  ConfereRestaurada(r);
  EXPECT_EQ(extra->text(), "");
  // A radio group without a value goes to its first item; a wrong value changes nothing.
  dm->ConfiguraComponente(r.rgpOrdem, "", "");
  EXPECT_TRUE(r.rgpOrdem->buttons()[0]->isChecked());
  dm->ConfiguraComponente(r.spnDias, "abc", "");
  EXPECT_EQ(r.spnDias->value(), 42);
}

TEST_F(GeralTela, GenerationDateCheckShowsItsMessageOncePerPair)
{
  TDatePicker dtp;
  dtp.Clear(); // the empty mask
  EXPECT_FALSE(dm->PeriodoOK(&dtp));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  dtp.SetEditText("31/02/2024");
  EXPECT_FALSE(dm->PeriodoOK(&dtp));
  EXPECT_FALSE(dm->PeriodoOK(&dtp));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, "Data da geração inválida.");
  EXPECT_FALSE(dm->PeriodoOK(&dtp));
  EXPECT_EQ(dialogos.Mensagens.size(), 2);
  dtp.setProperty("Tag", 5);
  EXPECT_TRUE(dm->PeriodoOK(&dtp));
  dtp.SetEditText("29/02/2024");
  EXPECT_TRUE(dm->PeriodoOK(&dtp));
}

QStringList Itens(const QListWidget* lista)
{
  QStringList l;
  for (int i = 0; i < lista->count(); ++i)
    l << lista->item(i)->text();
  return l;
}

// A list box comes back with the lines it had: one empty line, empty lines among others, none.
// A list is the suite's text of lines, each followed by CR LF, as other programs store it too.
TEST_F(GeralTela, AListBoxComesBackWithTheLinesItHad)
{
  const QList<QStringList> casos{{""}, {"", "a;", "", ""}, {}, {"a", "b"}};
  for (const QStringList& lLinhas : casos) {
    SCOPED_TRACE(lLinhas.join("|").toStdString());
    TTela t;
    t.lstArquivos->addItems(lLinhas);
    Salva("G", &t.form);
    TTela r;
    r.lstArquivos->addItem("antes");
    dm->CarregaConfTelaPeriodo(1, 1, 500, di, df, &r.form);
    EXPECT_EQ(Itens(r.lstArquivos), lLinhas);
  }
  const struct
  {
    QString sTexto;
    QStringList lLinhas;
  } textos[] = {{"a\r\nb\r\n", {"a", "b"}}, {"\r\n", {""}}, {"", {}}, {"a\r\n\r\nb", {"a", "", "b"}}};
  TTela r;
  for (const auto& c : textos) {
    dm->ConfiguraComponente(r.lstArquivos, c.sTexto, "");
    EXPECT_EQ(Itens(r.lstArquivos), c.lLinhas) << c.sTexto.toStdString();
  }
}

// A list line holding a line break would come back as two lines: the save is refused, naming
// the field, and nothing of it is recorded.
TEST_F(GeralTela, AListLineHoldingALineBreakIsRefused)
{
  TTela t;
  t.Preenche();
  t.lstArquivos->addItem("c.txt\nd.txt");
  try {
    Salva("G", &t.form);
    ADD_FAILURE() << "saved a line that comes back as two";
  } catch (const ConfiguracaoControles::EValorNaoGuardavel& e) {
    EXPECT_EQ(e.Mensagem(), "Um item do campo \"lstArquivos\" contém uma quebra de linha e não pode ser gravado "
                            "inteiro. Nada foi gravado; altere o item e grave novamente.");
  }
  EXPECT_EQ(Conta("GER_PERIODO"), 0);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 0);
  EXPECT_EQ(Conta("GER_PERIODO_MOV_CONFTELA"), 0);
}

// The rows of a grid dataset, each its text and the hexadecimal of its bytes.
QStringList LinhasNotas(TClientDataSet& cds)
{
  QStringList l;
  for (cds.First(); !cds.Eof(); cds.Next())
    l << cds.FieldByName("OBS")->AsString() + " | " + cds.FieldByName("ANEXO")->AsBytes().toHex();
  return l;
}

// A grid saved with the screen comes back with its texts (a Windows path with "\r" before a
// line break, "\n" written as such, quotes, accents) and the bytes of its blobs; rows stored in
// a form that does not read leave the grid as it was, and the user is told.
TEST_F(GeralTela, AGridComesBackWithItsTextsAndBytesOrStaysAndTells)
{
  QWidget form;
  form.setObjectName("frmNotas");
  (new QLineEdit("filtro", &form))->setObjectName("edtFiltro"); // a screen text to restore from
  auto* cdsNotas = new TClientDataSet(&form);
  cdsNotas->SetName("cdsNotas");
  cdsNotas->FieldDefs() = {{"OBS", ftMemo}, {"ANEXO", ftBlob}};
  cdsNotas->CreateDataSet();
  auto* grdNotas = new TDBGridZEP(&form);
  grdNotas->setObjectName("grdNotas");
  grdNotas->GravarEstado = false;
  grdNotas->SetDataSet(cdsNotas);
  grdNotas->AdicionaColuna("OBS");
  const QList<std::pair<QString, QByteArray>> lOrigem{
      {"C:\\r\nArquivos\\notas.txt", QByteArray("\x00\xFF\r\n", 4)},
      {"\\n escrito assim", QByteArray("\xFF")},
      {"aspas \"duplas\" e 'simples'", QByteArray()},
      {"Observação: peça à vista", QByteArray("\r\n")},
  };
  QStringList lEsperado;
  for (const auto& [sObs, baAnexo] : lOrigem) {
    cdsNotas->AppendRecord({sObs, baAnexo.isNull() ? QVariant() : QVariant(baAnexo)});
    lEsperado << sObs + " | " + baAnexo.toHex();
  }
  Salva("G", &form);
  // 00 FF 0D 0A in Base64, on one line.
  EXPECT_TRUE(Valor("select CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where TIPO = 'C'")
                  .toString()
                  .contains(R"("anexo":"AP8NCg==")"));

  cdsNotas->EmptyDataSet();
  cdsNotas->AppendRecord({"outra", QVariant()});
  dm->CarregaConfTelaPeriodo(1, 1, 500, di, df, &form);
  EXPECT_EQ(LinhasNotas(*cdsNotas), lEsperado) << LinhasNotas(*cdsNotas).join("\n").toStdString();
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());

  Banco().Executa({"update GER_PERIODO_MOV_CONFTELA set CONFIGURACAO = 'C:\\Arquivos\\notas.txt' where TIPO = 'C'"});
  const QString sAviso = "Os dados gravados da grade [cdsNotas] não puderam ser lidos; a grade ficou como estava. ";
  dm->CarregaConfTelaPeriodo(1, 1, 500, di, df, &form);
  EXPECT_EQ(LinhasNotas(*cdsNotas), lEsperado);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_TRUE(dialogos.Mensagens[0].sMensagem.startsWith(sAviso)) << dialogos.Mensagens[0].sMensagem.toStdString();
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  // The same from the restore that leaves every error out of sight.
  dm->CarregaConfTelaPeriodoExt(1, 1, 500, di, df, &form);
  EXPECT_EQ(LinhasNotas(*cdsNotas), lEsperado);
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_TRUE(dialogos.Mensagens[1].sMensagem.startsWith(sAviso));
}

// A value as it stands in a grid, to compare what comes back with what was saved: a date-time
// by its date and time as shown and its offset (so by its instant too), bytes in hexadecimal,
// numbers with every digit.
QString Mostrado(const QVariant& v)
{
  if (!v.isValid() || v.isNull())
    return "null";
  switch (v.typeId()) {
  case QMetaType::QDateTime: {
    const QDateTime dt = v.toDateTime();
    return dt.toString("yyyy-MM-dd HH:mm:ss.zzz") + " " + QString::number(dt.offsetFromUtc());
  }
  case QMetaType::QTime: return v.toTime().toString("HH:mm:ss.zzz");
  case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
  case QMetaType::QByteArray: return "0x" + v.toByteArray().toHex();
  case QMetaType::Bool: return v.toBool() ? "true" : "false";
  case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
  case QMetaType::QString: return QStringLiteral("\"%1\"").arg(v.toString());
  default: return v.toString();
  }
}

// The rows of a dataset, each "FIELD=value" of every field.
QStringList LinhasMostradas(TClientDataSet& cds)
{
  QStringList l;
  for (int r = 0; r < cds.RecordCount(); ++r) {
    QStringList lCampos;
    for (int i = 0; i < cds.FieldCount(); ++i)
      lCampos << cds.Fields(i)->FieldName() + "=" + Mostrado(cds.Valor(r, i));
    l << lCampos.join(" ");
  }
  return l;
}

// A grid of every column kind comes back with every column it had, in UTC and in the users' own
// zone: the dataset of a query of the test database (a CHAR column, Booleans, times, bytes, a
// memo with CR LF, timestamps before 1914 and in the hour summer time skipped, large and real
// numbers) and one whose fields the form defines (date-times before 1914, as a time-only field
// holds them on 30 Dec 1899, in the minutes skipped when 1914 began, and around both changes of
// summer time, bytes, words, GUIDs, fixed-width texts), each saved with the screen and restored
// from the database.
TEST_F(GeralTela, AGridOfEveryColumnKindComesBackInEachZone)
{
  // The dealerships' CHAR columns beside a table of the other kinds, filled with Firebird's own
  // literals.
  Banco().Executa(
      {"insert into GER_REVENDA (EMPRESA, REVENDA, UF, USA_NFE) values (7, 1, 'S', 'N')",
       "insert into GER_REVENDA (EMPRESA, REVENDA, UF, USA_NFE) values (7, 2, 'RS', 'S')",
       "insert into GER_REVENDA (EMPRESA, REVENDA) values (7, 3)",
       "create table GRADE_TIPOS (REVENDA integer not null primary key, ATIVO boolean, HORA time, "
       "DADOS blob sub_type binary, MEMO blob sub_type text, MOMENTO timestamp, DIA date, GRANDE bigint, "
       "VALOR double precision)",
       "insert into GRADE_TIPOS values (1, true, '10:00:00.1234', x'00FF0D0A', 'um' || ascii_char(13) || "
       "ascii_char(10) || 'dois', '1899-12-30 10:00:00', '1899-12-30', 9007199254740993, 0.1e0 + 0.2e0)",
       "insert into GRADE_TIPOS values (2, false, '00:00:00', x'5C72', 'C:\\r' || ascii_char(13) || ascii_char(10), "
       "'2018-11-04 00:30:00.5', '2018-11-04', -1, null)"});
  const QString sConsulta = "select R.REVENDA, R.UF, R.USA_NFE, T.ATIVO, T.HORA, T.DADOS, T.MEMO, T.MOMENTO, T.DIA, "
                            "T.GRANDE, T.VALOR from GER_REVENDA R left join GRADE_TIPOS T on T.REVENDA = R.REVENDA "
                            "where R.EMPRESA = 7 order by R.REVENDA";
  int iMenu = 600;
  for (const char* sFuso : {"UTC", "America/Sao_Paulo"}) {
    SCOPED_TRACE(sFuso);
    const TFusoDoProcesso fuso(sFuso);
    QWidget form;
    form.setObjectName("frmTipos");
    (new QLineEdit("filtro", &form))->setObjectName("edtFiltro"); // a screen text to restore from
    const auto grade = [&form](TClientDataSet* cds, const char* sNome) {
      cds->setParent(&form);
      cds->SetName(sNome);
      auto* grd = new TDBGridZEP(&form);
      grd->setObjectName(QString("grd") + sNome);
      grd->GravarEstado = false;
      grd->SetDataSet(cds);
      grd->AdicionaColuna(cds->Fields(0)->FieldName());
    };
    TClientDataSet* cdsBanco = nullptr;
    ASSERT_TRUE(con.Conexao().RetornaDataset(cdsBanco, sConsulta)) << con.Conexao().GetMensagemErro().toStdString();
    grade(cdsBanco, "cdsBanco");
    const std::vector<std::pair<QString, TFieldType>> vTipos{
        {"REVENDA", ftInteger}, {"UF", ftFixedChar},    {"USA_NFE", ftFixedChar}, {"ATIVO", ftBoolean},
        {"HORA", ftTime},       {"DADOS", ftBlob},      {"MEMO", ftMemo},         {"MOMENTO", ftTimeStamp},
        {"DIA", ftDate},        {"GRANDE", ftLargeint}, {"VALOR", ftFloat}};
    for (const auto& [sCampo, eTipo] : vTipos)
      EXPECT_EQ(cdsBanco->FieldByName(sCampo)->DataType(), eTipo) << sCampo.toStdString();

    auto* cdsTipos = new TClientDataSet;
    cdsTipos->FieldDefs() = {{"QUANDO", ftDateTime}, {"HORA", ftTime},          {"LIGADO", ftBoolean},
                             {"BYTES", ftBytes},     {"VARBYTES", ftVarBytes},  {"NUMERO", ftWord},
                             {"GUID", ftGuid},       {"SIGLA", ftFixedChar, 3}, {"OBS", ftWideMemo}};
    cdsTipos->CreateDataSet();
    grade(cdsTipos, "cdsTipos");
    // 23:30 of 17 Feb 2018 came twice in Sao Paulo (summer time ended at midnight): the one Qt
    // takes and the other, an hour apart.
    const QDateTime dtRepetida(QDate(2018, 2, 17), QTime(23, 30));
    const QList<QVariantList> lTipos{
        {QDateTime(QDate(1899, 12, 30), QTime(10, 0)), QTime(10, 0, 0, 5), true, QByteArray("\x00\x01", 2),
         QByteArray("\r\n"), 65535, "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "S  ", "um\r\ndois\r\n"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QTime(0, 0), false, QByteArray(), QByteArray("\xFF", 1), 0,
         QVariant(), "", "\r\n"},
        {QDateTime(QDate(1913, 12, 31), QTime(23, 59, 59, 500)), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), "um\\r\\ndois"},
        {DataHoraLocal(QDate(1914, 1, 1), QTime(0, 3))},
        {DataHoraLocal(QDate(2018, 11, 4), QTime(0, 30))},
        {dtRepetida},
        {dtRepetida.addSecs(dtRepetida.offsetFromUtc() == -3 * 3600 ? -3600 : 3600)},
        {QDateTime(QDate(2024, 5, 31), QTime(14, 30, 5, 123))},
    };
    for (const QVariantList& lLinha : lTipos)
      cdsTipos->AppendRecord(lLinha);

    const QStringList lBanco = LinhasMostradas(*cdsBanco), lEsperadoTipos = LinhasMostradas(*cdsTipos);
    // What the database gives: a CHAR without the blanks that fill it, a time to the millisecond.
    ASSERT_EQ(lBanco.size(), 3);
    const QString sPrimeira = "REVENDA=1 UF=\"S\" USA_NFE=\"N\" ATIVO=true HORA=10:00:00.123 DADOS=0x00ff0d0a "
                              "MEMO=\"um\r\ndois\" MOMENTO=1899-12-30 10:00:00.000 " +
                              QString::number(QDateTime(QDate(1899, 12, 30), QTime(10, 0)).offsetFromUtc()) +
                              " DIA=1899-12-30 GRANDE=9007199254740993 VALOR=0.30000000000000004";
    EXPECT_EQ(lBanco[0].toStdString(), sPrimeira.toStdString());
    Salva("G", &form, QString(), iMenu);
    // The date-time before 1914 with its offset cut to whole minutes where the zone's was not
    // (Sao Paulo's local mean time, -3:06:28).
    const QString sTipos =
        Valor("select first 1 CONFIGURACAO from GER_PERIODO_MOV_CONFTELA where CAMPO = 'cdsTipos' order by ID desc")
            .toString();
    EXPECT_TRUE(sTipos.contains(std::string_view(sFuso) == "UTC" ? R"("quando":"1899-12-30T10:00:00.000Z")"
                                                                 : R"("quando":"1899-12-30T10:00:00.000-03:06")"))
        << sTipos.toStdString();
    EXPECT_TRUE(sTipos.contains(R"("obs":"um\r\ndois\r\n")")) << sTipos.toStdString();

    for (TClientDataSet* cds : {cdsBanco, cdsTipos}) {
      cds->EmptyDataSet();
      cds->Append();
      cds->Fields(0)->SetValue(cds == cdsBanco ? QVariant(99) : QVariant(QDateTime::currentDateTime()));
      cds->Post();
    }
    dm->CarregaConfTelaPeriodo(1, 1, iMenu, di, df, &form);
    EXPECT_TRUE(dialogos.Mensagens.isEmpty()) << dialogos.Mensagens.value(0).sMensagem.toStdString();
    EXPECT_EQ(LinhasMostradas(*cdsBanco).join("\n").toStdString(), lBanco.join("\n").toStdString());
    EXPECT_EQ(LinhasMostradas(*cdsTipos).join("\n").toStdString(), lEsperadoTipos.join("\n").toStdString());
    ++iMenu;
  }
}

} // namespace

// A dealer database made before the period sequences: the save is refused with the message that
// names them until atualizabanco made them; then the saves number past the periods it held.
TEST_F(GeralTela, WithoutItsSequenceASaveIsRefusedWithTheUpgradeMessage)
{
  Banco().Executa({"DROP SEQUENCE GEN_GER_PERIODO"});
  TTela t;
  try {
    Salva("G", &t.form);
    ADD_FAILURE() << "saved without its sequence";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), "O banco de dados não tem o que esta versão do programa usa: sequência GEN_GER_PERIODO.\n"
                            "O comando atualizabanco, com o banco de dados do conexao.dat, cria o que falta.");
  }
  EXPECT_EQ(Conta("GER_PERIODO"), 0);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 0);
}

namespace {

class GeralTelaNaDemoAtualizada : public GeralTela
{
protected:
  GeralTelaNaDemoAtualizada() : GeralTela(DemoAtualizada().sArquivo) {}
};

} // namespace

TEST_F(GeralTelaNaDemoAtualizada, ThePeriodSaveDrawsAnIdPastThoseTheDatabaseHeld)
{
  TTela t;
  t.Preenche();
  ASSERT_NO_THROW(Salva("G", &t.form));
  EXPECT_EQ(Conta("GER_PERIODO"), 2);
  EXPECT_EQ(Valor("select max(ID) from GER_PERIODO").toInt(), 42);
  EXPECT_EQ(Conta("GER_PERIODO_MOVIMENTACAO"), 1);
  EXPECT_EQ(dm->BuscaSituacaoPeriodo(1, 1, 500, di, df), "A");
}
