// Grid layouts, skins, the grid text export and the file services of the general module, on a
// real database.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/RespostaModal.h"

#include "ui/BuscaDiretorioExportacao.h"
#include "ui/DBGridZEP.h"
#include "ui/ImageResize.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Checks what the general module keeps for a user's screens, grid layouts and skin, and the files
// it reads and writes. The fixture holds a small dataset in memory; Grade puts a grid on it and
// Ordem reads the columns back as displayed. Layout tests save through SalvaGrid into
// GER_USUARIO_GRID, one row for each column, and apply the rows with LeGrid, often to a second
// grid of the same name. Export tests read the written file back through Linhas and then Celulas.
// Failures are looked for in dialogos, lAvisos, the connection's error text and the tables.
class GeralGrade : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    cds.FieldDefs() = {{"NOTA", ftInteger},
                       {"EMITENTE", ftString, 40},
                       {"VALOR", ftFloat},
                       {"UF", ftString, 2},
                       {"OBS", ftString, 60}};
    cds.CreateDataSet();
    // The values are chosen to upset an export: the separator inside a text, quotes, a line break
    // and a missing number.
    cds.AppendRecord({1, "Alfa; Cia", 10.5, "SP", "diz \"oi\""});
    cds.AppendRecord({2, "Beta", QVariant(), "RJ", "a\r\nb"});
    // Makes the two appended records the original data, so the dataset starts without pending
    // changes.
    cds.MergeChangeLog();
  }

  // The object name matters, as the layout is stored under it: two grids with the same name share
  // one layout. Titles come from the field names ("NOTA" gives "Nota") and each width starts at
  // 80. The grid belongs to form, which deletes it.
  TDBGridZEP* Grade(const QStringList& lCampos, const QString& sNome = "grdNotas")
  {
    auto* g = new TDBGridZEP(&form);
    g->setObjectName(sNome);
    g->GravarEstado = false;
    g->SetDataSet(&cds);
    for (const QString& s : lCampos)
      g->AdicionaColuna(s, s.left(1) + s.mid(1).toLower(), 80);
    return g;
  }

  // Goes by displayed position. A moved column keeps its index, so walking the indexes would give
  // the order of creation instead.
  QStringList Ordem(TDBGridZEP* g)
  {
    QStringList l;
    for (int p = 0; p < g->ColumnCount(); ++p)
      l << g->CampoColuna(g->ColunaNaPosicao(p));
    return l;
  }

  QWidget form;
  TClientDataSet cds;
};

TEST_F(GeralGrade, LayoutRoundTripsWithBoundNamesAndFixedColumns)
{
  TDBGridZEP* g = Grade({"NOTA", "EMITENTE", "VALOR", "UF", "OBS"});
  g->SetFixedCols(3);
  // The apostrophes in the title and in the form name would break an SQL text put together by
  // hand. The "[*]" is not part of the stored title.
  g->SetTituloColuna(1, "Emitente d'Água[*]");
  g->SetLarguraColuna(2, 123);
  g->MoveColuna(4, 0); // OBS first
  const QString sForm = "frmNotas d'Oeste";
  dm->SalvaGrid(sForm, g);
  // The form and grid names are stored in upper case; the doubled apostrophe is only the SQL
  // literal's way of writing one.
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID where USUARIO = 1 and NOME_UNIT = 'FRMNOTAS D''OESTE' "
                  "and NOME_GRID = 'GRDNOTAS'")
                .toInt(),
            5);
  QSqlQuery q(Banco().Conexao());
  q.exec("select FIXO from GER_USUARIO_GRID order by POSICAO");
  QString sFixos;
  while (q.next())
    sFixos += q.value(0).toString().trimmed();
  // A FixedCols of 3 marks the first two displayed columns, OBS and NOTA, with "S". Reading the
  // two marks back gives 3 again.
  EXPECT_EQ(sFixos, "SSNNN");
  EXPECT_EQ(Valor("select TITULO_CAMPO from GER_USUARIO_GRID where NOME_CAMPO = 'EMITENTE'").toString(),
            "Emitente d'Água");

  // The columns are created in another order on purpose: layout rows are matched by field name.
  // Width 123 was set on index 2 and is found on index 1, because that is where VALOR is in this
  // grid.
  TDBGridZEP* outra = Grade({"UF", "VALOR", "EMITENTE", "NOTA", "OBS"}, "grdNotas");
  dm->LeGrid(sForm, outra);
  EXPECT_EQ(Ordem(outra), QStringList({"OBS", "NOTA", "EMITENTE", "VALOR", "UF"}));
  EXPECT_EQ(outra->FixedCols(), 3);
  EXPECT_EQ(outra->LarguraColuna(1), 123); // VALOR
  EXPECT_EQ(outra->TituloColuna(2), "Emitente d'Água");

  // A blank form name stores nothing; a plain table stores no fixed column.
  dm->SalvaGrid("  ", outra);
  QTableView simples(&form);
  simples.setObjectName("grdSimples");
  auto* modelo = new TModeloDataSet(&simples);
  modelo->SetDataSet(&cds);
  simples.setModel(modelo);
  dm->SalvaGrid("frmSimples", &simples);
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID where NOME_GRID = 'GRDSIMPLES' and FIXO = 'N'").toInt(), 5);
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID where NOME_GRID = 'GRDSIMPLES'").toInt(), 5);
  // Five rows from the first form and five from the plain table: the save under a blank name added
  // none.
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 10);
}

TEST_F(GeralGrade, RowsOfAFormAreReadOnceUntilAnotherFormOrASave)
{
  TDBGridZEP* g = Grade({"NOTA", "EMITENTE"});
  dm->SalvaGrid("frmA", g);
  dm->SalvaGrid("frmB", g);
  dm->LeGrid("frmA", g);
  // Changed behind the module's back, so the old width of 80 after the next read can come only
  // from the rows it kept.
  Banco().Executa({"update GER_USUARIO_GRID set LARGURA = 211 where NOME_UNIT = 'FRMA' and NOME_CAMPO = 'NOTA'"});
  dm->LeGrid("frmA", g); // the cached rows
  EXPECT_EQ(g->LarguraColuna(0), 80);
  // Reading another form displaces the kept rows of frmA, so the following read goes to the table
  // and finds 211.
  dm->LeGrid("frmB", g);
  dm->LeGrid("frmA", g); // read again
  EXPECT_EQ(g->LarguraColuna(0), 211);
}

// A layout that cannot be read stops no screen: the grid keeps its designed columns, the error
// is kept, and the next read tries again.
TEST_F(GeralGrade, AFailedReadKeepsTheDesignedGrid)
{
  TDBGridZEP* g = Grade({"NOTA", "EMITENTE"});
  // Differs from the designed 80, so the width tells whether the stored layout was applied.
  g->SetLarguraColuna(0, 150);
  dm->SalvaGrid("frmA", g);
  Banco().Executa({"alter table GER_USUARIO_GRID drop FIXO"});
  TDBGridZEP* nova = Grade({"NOTA", "EMITENTE"}, "grdNotas");
  EXPECT_NO_THROW(dm->LeGrid("frmA", nova));
  EXPECT_EQ(nova->LarguraColuna(0), 80);
  EXPECT_EQ(Ordem(nova), QStringList({"NOTA", "EMITENTE"}));
  EXPECT_TRUE(con.Conexao().GetMensagemErro().contains("FIXO")) << con.Conexao().GetMensagemErro().toStdString();
  Banco().Executa({"alter table GER_USUARIO_GRID add FIXO char(1)"});
  // The same form again, with no other form read in between: the failed read must not have been
  // kept as an empty layout.
  dm->LeGrid("frmA", nova);
  EXPECT_EQ(nova->LarguraColuna(0), 150);
}

TEST_F(GeralGrade, AFailedSaveKeepsThePreviousLayoutAndAFailedRemovalIsReported)
{
  TDBGridZEP* g = Grade({"NOTA", "EMITENTE"});
  dm->SalvaGrid("frmA", g);
  // The trigger refuses only the EMITENTE row, so the save can fail after part of its work is
  // done.
  Banco().Executa({"CREATE EXCEPTION E_GRADE 'recusado'",
                   "CREATE TRIGGER TR_GRADE FOR GER_USUARIO_GRID BEFORE INSERT AS BEGIN "
                   "IF (NEW.NOME_CAMPO = 'EMITENTE') THEN EXCEPTION E_GRADE; END"});
  g->SetLarguraColuna(0, 150);
  dm->SalvaGrid("frmA", g);
  // Both rows are there with the old width of 80, not 150: whatever the save had done before the
  // refusal was undone, and no transaction stays open.
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID").toInt(), 2);
  EXPECT_EQ(Valor("select LARGURA from GER_USUARIO_GRID where NOME_CAMPO = 'NOTA'").toInt(), 80);
  EXPECT_FALSE(con.Conexao().EmTransacao());

  Banco().Executa({"CREATE TRIGGER TR_GRADE_DEL FOR GER_USUARIO_GRID BEFORE DELETE AS BEGIN EXCEPTION E_GRADE; END"});
  dm->RemoveGrid("frmA", g);
  ASSERT_EQ(lAvisos.size(), 1);
  EXPECT_TRUE(lAvisos[0].sMensagem.contains("Erro ao apagar configuração da grade."))
      << lAvisos[0].sMensagem.toStdString();
  // One log row in total over the refused save and the refused removal.
  EXPECT_EQ(Valor("select count(*) from GER_LOG_ERRO").toInt(), 1);
}

// Makes the skin Azul fail while loading by throwing for its resource; the other names go to the
// real TSkins.
class TSkinsTeste : public TSkins
{
public:
  QByteArray Recurso(const QString& sNome, const QString& sTipo) const override
  {
    if (sNome == "SKIN_AZUL")
      throw std::runtime_error("corrompido");
    return TSkins::Recurso(sNome, sTipo);
  }
};

TEST_F(GeralGrade, SkinsFollowTheUserAndTheChoice)
{
  dm->Skins = std::make_shared<TSkinsTeste>();
  Banco().Executa({"insert into GER_USUARIO (USUARIO, LOGIN) values (1, 'ANA')"});
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // User 1 has no SKIN value yet, and that means no skin at all.
  dm->VerificaSkin();
  EXPECT_EQ(dm->SkinName(), "");
  EXPECT_FALSE(dm->UseSkins());
  EXPECT_EQ(dm->RetornaListaSkins(), QStringList({"Claro=SKIN_CLARO", "Escuro=SKIN_ESCURO", "Azul=SKIN_AZUL"}));

  Banco().Executa({"update GER_USUARIO set SKIN = 'Escuro' where USUARIO = 1"});
  dm->VerificaSkin();
  // SkinName answers the fixed "UserSkin" for a loaded skin, not the "Escuro" that was chosen.
  EXPECT_EQ(dm->SkinName(), "UserSkin");
  EXPECT_TRUE(dm->UseSkins());
  EXPECT_TRUE(app->styleSheet().contains("#2b2f36"));

  dm->TrocaSkin("Padrão");
  EXPECT_FALSE(dm->UseSkins());
  EXPECT_EQ(dm->SkinName(), "");
  EXPECT_TRUE(app->styleSheet().isEmpty());

  dm->TrocaSkin("Inexistente"); // loads nothing, skins on all the same
  EXPECT_TRUE(dm->UseSkins());
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  dm->TrocaSkin("Azul");
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  // The exception of the loader does not reach the caller; its text ends up in one dialog and
  // skins stay on.
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, "Error loading skin Azul: corrompido");
  EXPECT_TRUE(dm->UseSkins());
  // The style sheet belongs to the QApplication, which outlives this test, so it is cleared again.
  dm->TrocaSkin("Padrão");
}

// Splits a line of the export, reading quoted cells.
QStringList Celulas(const QString& sLinha)
{
  QStringList l;
  QString s;
  bool bAspas = false;
  for (int i = 0; i < sLinha.size(); ++i) {
    const QChar c = sLinha[i];
    if (bAspas) {
      // Two quotes inside a quoted cell stand for one. The extra step skips the second, which
      // would otherwise be taken for the closing quote.
      if (c == '"' && i + 1 < sLinha.size() && sLinha[i + 1] == '"')
        s += '"', ++i;
      else if (c == '"')
        bAspas = false;
      else
        s += c;
    } else if (c == '"')
      bAspas = true;
    else if (c == ';')
      l << s, s.clear();
    else
      s += c;
  }
  // A cell is added only at its ";", so "a;b;" gives two cells but "a;b" only one. A last cell
  // without its separator is missed here and fails the comparison.
  return l;
}

// Lines of an export, a quoted line break kept inside its cell.
QStringList Linhas(const QString& sTexto)
{
  QStringList l;
  QString s;
  bool bAspas = false;
  for (int i = 0; i < sTexto.size(); ++i) {
    // The quotes stay in the line for Celulas to read. A doubled quote toggles twice and so leaves
    // the state as it was.
    if (sTexto[i] == '"')
      bAspas = !bAspas;
    if (!bAspas && sTexto.mid(i, 2) == "\r\n") {
      l << s;
      s.clear();
      ++i;
      continue;
    }
    s += sTexto[i];
  }
  // As with the cells, text after the last line break is dropped: three lines are counted only if
  // the last one is ended too.
  return l;
}

TEST_F(GeralGrade, TextExportKeepsEveryColumnInPlace)
{
  TDBGridZEP* g = Grade({"NOTA", "EMITENTE", "VALOR", "OBS"});
  // A hidden column must be missing from the header and the records alike, or the cells after it
  // would move under the wrong title.
  g->setColumnHidden(2, true); // VALOR hidden
  const QString sExporta = Banco().Pasta() + "/exporta/";
  QDir().mkpath(sExporta);
  Apl().SetDirArquivos(Banco().Pasta() + "/arquivos/");
  Apl().SetDirArquivosExportacao(sExporta);
  dm->GeraTexto(g, "notas", Apl().DirArquivos(), "csv"); // the files folder means the export folder
  QFile f(sExporta + "notas.csv");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList l = Linhas(QString::fromLatin1(f.readAll()));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(Celulas(l[0]), QStringList({"Nota", "Emitente", "Obs"}));
  EXPECT_EQ(Celulas(l[1]), QStringList({"1", "Alfa; Cia", "diz \"oi\""}));
  EXPECT_EQ(Celulas(l[2]), QStringList({"2", "Beta", "a\r\nb"}));
  EXPECT_TRUE(l[0].endsWith(';'));
  ASSERT_FALSE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem, "Arquivo Texto [" + sExporta + "notas.csv] gerado.");
  // The export walks the dataset itself and leaves it past the last record.
  EXPECT_TRUE(cds.Eof());

  // A folder that cannot be written.
  dm->GeraTexto(g, "notas", "/nao/existe/", "");
  EXPECT_TRUE(dialogos.Mensagens.last().sMensagem.startsWith("O diretório para geração do arquivo"));
}

// A file that opens but does not take the lines (a full disk: /dev/full) is not reported as
// generated.
TEST_F(GeralGrade, TextExportThatCannotBeWrittenIsNotReportedAsGenerated)
{
  TDBGridZEP* g = Grade({"NOTA", "EMITENTE"});
  const QString sExporta = Banco().Pasta() + "/cheio/";
  QDir().mkpath(sExporta);
  // The link has the name the export will use, the empty extension standing for "txt". The file
  // therefore opens normally and only the writing fails.
  ASSERT_TRUE(QFile::link("/dev/full", sExporta + "notas.txt"));
  dm->GeraTexto(g, "notas", sExporta, "");
  ASSERT_FALSE(dialogos.Mensagens.isEmpty());
  const QString sMensagem = dialogos.Mensagens.last().sMensagem;
  EXPECT_TRUE(sMensagem.startsWith("Não foi possível gravar o arquivo [" + sExporta + "notas.txt]: "))
      << sMensagem.toStdString();
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  for (const TPedidoDialogo& p : dialogos.Mensagens)
    EXPECT_FALSE(p.sMensagem.contains("gerado.")) << p.sMensagem.toStdString();
}

TEST_F(GeralGrade, TextExportWithoutFolderAsksForTheFile)
{
  TDBGridZEP* g = Grade({"NOTA"});
  Apl().SetDirArquivosExportacao("");
  Apl().SetDirArquivos("x");
  // The answer has to be prepared before GeraTexto is called, as the modal dialog keeps that call
  // from returning until it is closed.
  auto responde = [](const QString& sNome) {
    RespondeModal([sNome](QWidget* w) {
      auto* dlg = qobject_cast<TfrmBuscaDiretorioExportacao*>(w);
      ASSERT_TRUE(dlg) << w->metaObject()->className();
      dlg->edtArquivo->setText(sNome);
      dlg->BitBtn1->click();
    });
  };
  responde("");
  dm->GeraTexto("txt", g, "notas");
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            "Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]");
  const QString sArquivo = Banco().Pasta() + "/escolhido.txt";
  responde(sArquivo);
  dm->GeraTexto("txt", g, "notas");
  EXPECT_TRUE(QFile::exists(sArquivo));
}

TEST_F(GeralGrade, FoldersShellAndPictureIntoABlob)
{
  Banco().Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 1, '')",
                   "insert into GER_REVENDA (EMPRESA, REVENDA, DIR_ARQUIVOS) values (1, 2, '/dados/rev2/')",
                   "insert into GER_EMPRESA (EMPRESA, DIR_FOTO_VEI) values (1, '/fotos/')"});
  // An empty folder in the row means the program's own folder, while a dealership without a row
  // answers an empty text.
  EXPECT_EQ(dm->BuscaDirArquivo(1, 1), Apl().PastaExecutavel() + "/");
  EXPECT_EQ(dm->BuscaDirArquivo(1, 2), "/dados/rev2/");
  EXPECT_EQ(dm->BuscaDirArquivo(9, 9), "");
  EXPECT_EQ(dm->ObterDirFotoVei(1), "/fotos/");
  EXPECT_EQ(dm->ObterDirFotoVei(2), "");
  QString sAberto;
  // Replaces the hook so that the address is only recorded and nothing is opened.
  dm->AbreNoShell = [&](const QString& s) { sAberto = s; };
  dm->ExecutaShell("https://exemplo.com.br/x?a=1");
  EXPECT_EQ(sAberto, "https://exemplo.com.br/x?a=1");

  TClientDataSet fotos;
  fotos.FieldDefs() = {{"ID", ftInteger}, {"FOTO", ftBlob}};
  fotos.CreateDataSet();
  dm->ReduzImagemJPG("/nao/existe.jpg", 60, 80, &fotos, "FOTO"); // empty dataset: nothing at all
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  fotos.AppendRecord({1, QVariant()});
  dm->ReduzImagemJPG("/nao/existe.jpg", 60, 80, &fotos, "FOTO");
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, "Arquivo não encontrado.");
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::blue);
  const QString sFoto = Banco().Pasta() + "/foto.jpg";
  ASSERT_TRUE(img.save(sFoto, "JPG"));
  // 400 by 300 shrinks to a fifth, 80 wide and 60 high, with its proportions kept.
  dm->ReduzImagemJPG(sFoto, 60, 80, &fotos, "FOTO");
  // The picture is put into the current record, which is left in edit state; posting it is up to
  // the caller.
  EXPECT_EQ(fotos.State(), dsEdit);
  QImage r;
  ASSERT_TRUE(r.loadFromData(fotos.FieldByName("FOTO")->AsBytes(), "JPG"));
  EXPECT_EQ(r.size(), QSize(80, 60));
}

} // namespace
