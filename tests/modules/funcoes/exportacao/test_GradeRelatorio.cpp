// Grid, chart, spreadsheet and filter operations of the general-functions module: the .xlsx
// read back by openpyxl, the printed grid checked page by page with pdftotext.
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/Espera.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/support/LimiteDeArquivo.h"
#include "tests/support/OutroUsuario.h"

#include "ui/CheckListBox.h"
#include "ui/DatePicker.h"
#include "ui/RadioGroup.h"
#include "ui/cxDBGridZEP.h"
#include "ui/dxGridReportLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <random>


namespace {

// Drives the export, print, chart, sort, legend and filter functions reached through Funcoes() and
// checks what they leave behind: files read back by Python, pdfinfo or pdftotext, rows of the
// module's datasets, or the state of the widgets. The fixture builds one in-memory dataset and one
// grid view over it. A test first adds rows, then shapes the view (order, grouping, hidden
// columns) and calls the function under test. Dialogs, previews and the opening of files are
// replaced by callbacks that record the call, so nothing waits for a user. Refusals are compared
// by their full text, and the older file by its bytes.
class GradeRelatorio : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // The order of the fields fixes the column indexes used throughout: 0 CODIGO, 1 NOME, 2 VALOR,
    // 3 DATA, 4 OCULTO, 5 DIAS. DIAS holds digits in a string field, so the spreadsheet must show
    // it as text and the colour test must cope with numbers kept as text.
    cds.FieldDefs() = {{u"CODIGO"_qs, ftInteger, 0}, {u"NOME"_qs, ftString, 40},  {u"VALOR"_qs, ftFloat, 0},
                       {u"DATA"_qs, ftDate, 0},      {u"OCULTO"_qs, ftString, 5}, {u"DIAS"_qs, ftString, 5}};
    cds.CreateDataSet();
    // Created with the form as its parent, which deletes it; the fixture keeps plain pointers and
    // frees nothing itself.
    grade = new TcxDBGridZEP(&form);
    view = grade->CriaView(u"grdView"_qs);
    view->SetDataSet(&cds);
    for (const char* s : {"CODIGO", "NOME", "VALOR", "DATA", "OCULTO", "DIAS"})
      view->CriaColuna(QString::fromLatin1(s), QStringLiteral("T_") + QString::fromLatin1(s), 80);
    view->SetFormatoColuna(2, u"#,##0.00"_qs);
    // OCULTO stays in the dataset but leaves the view, so a test can prove that a hidden column is
    // neither exported nor printed, yet can still group the rows.
    view->SetColunaVisivel(4, false);
  }
  // Appends n rows numbered from 1, each value derived from the number: row 3 is "Linha 003", 4.5,
  // 04/01/2025, "3". A second call adds to the first and numbers from 1 again, so Linhas(3)
  // followed by Linhas(2000) leaves 2,003 rows. The name is padded to three digits so that, up to
  // 999, no row's name is the beginning of another's.
  void Linhas(int n)
  {
    for (int i = 1; i <= n; ++i)
      cds.AppendRecord({i, u"Linha %1"_qs.arg(i, 3, 10, QChar(u'0')), i * 1.5, QDate(2025, 1, 1).addDays(i), u"x"_qs,
                        QString::number(i)});
  }
  // Runs a program and answers its standard output.
  static QString Programa(const QString& sPrograma, const QStringList& lArgumentos)
  {
    QProcess p;
    p.start(sPrograma, lArgumentos);
    // A program that does not start, runs past the time limit or ends with a non-zero code marks
    // the test as failed, with its error output. ADD_FAILURE is used because the fatal assertions
    // need a function that returns void; the caller therefore goes on with whatever output there
    // was.
    if (!p.waitForFinished(iEsperaTeste) || p.exitCode() != 0)
      ADD_FAILURE() << sPrograma.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  // Asks pdftotext for one page alone, counted from 1, by giving it as both first and last;
  // "-layout" keeps the text in its printed lines and the final "-" sends it to the standard
  // output.
  static QString TextoPagina(const QString& sPdf, int iPagina)
  {
    const QString n = QString::number(iPagina);
    return Programa(u"pdftotext"_qs, {u"-f"_qs, n, u"-l"_qs, n, u"-layout"_qs, sPdf, u"-"_qs});
  }
  // Answers an empty array when the file cannot be opened, so a file that vanished differs from
  // the non-empty bytes kept before and fails the comparison.
  static QByteArray Conteudo(const QString& sArquivo)
  {
    QFile arq(sArquivo);
    return arq.open(QIODevice::ReadOnly) ? arq.readAll() : QByteArray();
  }
  // A grid of a code and a text of any length over cdsTexto, whose rows the test adds.
  TcxGridDBTableView* ViewDeTexto(TClientDataSet& cdsTexto)
  {
    cdsTexto.FieldDefs() = {{u"CODIGO"_qs, ftInteger, 0}, {u"TEXTO"_qs, ftMemo, 0}};
    cdsTexto.CreateDataSet();
    TcxGridDBTableView* viewTexto = grade->CriaView(u"grdTexto"_qs);
    // The view reads the caller's dataset through this pointer, so rows appended later are
    // exported too; the dataset must live as long as the view is used.
    viewTexto->SetDataSet(&cdsTexto);
    viewTexto->CriaColuna(u"CODIGO"_qs, u"T_CODIGO"_qs, 80);
    viewTexto->CriaColuna(u"TEXTO"_qs, u"T_TEXTO"_qs, 80);
    return viewTexto;
  }
  // Takes the number after "Pages:" in pdfinfo's output; 0 means that no such line came, which
  // fails the callers' page checks.
  static int Paginas(const QString& sPdf)
  {
    for (const QString& s : Programa(u"pdfinfo"_qs, {sPdf}).split(u'\n'))
      if (s.startsWith(u"Pages:"_qs))
        return s.mid(6).trimmed().toInt();
    return 0;
  }

  QTemporaryDir dir;
  QWidget form;
  TClientDataSet cds;
  TcxDBGridZEP* grade = nullptr;
  TcxGridDBTableView* view = nullptr;
};

} // namespace

TEST_F(GradeRelatorio, PlanilhaXlsxLidaDeVolta)
{
  Linhas(3);
  // Moves the column in the view alone. The exported columns must follow the view's order, not
  // that of the dataset's fields.
  view->MoveColuna(1, 0); // NOME first
  QStringList lAbertos;
  // Stands in for the system's opening of a file: it notes the path and reports success, so the
  // test can count the openings.
  Funcoes().AbreNoSistema = [&](const QString& s) {
    lAbertos << s;
    return true;
  };
  // The name is given as .xls and the function answers the path it really wrote, ending in .xlsx;
  // the rest of the test uses the answered path.
  const QString sArquivo = Funcoes().ExportaGridExcel(QDir(dir.path()).filePath(u"estoque.xls"_qs), view, true);
  EXPECT_EQ(sArquivo, QDir(dir.path()).filePath(u"estoque.xlsx"_qs));
  EXPECT_TRUE(lAbertos.isEmpty()); // user 1 has not the right 269
  // The script prefixes bold cells with "B:", writes dates as dd/mm/yyyy and the rest through
  // repr, which keeps types apart: the number 1 prints as 1 and the text as '1'. One title row and
  // three records make the four rows expected.
  const QString sJson =
      Programa(u"/usr/bin/python3"_qs, {u"-c"_qs,
                                        u"import json,sys,openpyxl\n"
                                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                        "print(json.dumps([[('B:' if c.font.b else '') + (c.value.strftime('%d/%m/%Y') "
                                        "if hasattr(c.value, 'strftime') else repr(c.value)) for c in r] for r in "
                                        "ws.iter_rows()]))"_qs,
                                        sArquivo});
  const QJsonArray linhas = QJsonDocument::fromJson(sJson.toUtf8()).array();
  ASSERT_EQ(linhas.size(), 4) << sJson.toStdString();
  auto Linha = [&](int i) {
    QStringList l;
    for (const QJsonValue& v : linhas[i].toArray())
      l << v.toString();
    return l;
  };
  // Titles are bold and in the view's order, with NOME first and T_OCULTO left out, since its
  // column is hidden.
  EXPECT_EQ(Linha(0),
            (QStringList{u"B:'T_NOME'"_qs, u"B:'T_CODIGO'"_qs, u"B:'T_VALOR'"_qs, u"B:'T_DATA'"_qs, u"B:'T_DIAS'"_qs}));
  EXPECT_EQ(Linha(1), (QStringList{u"'Linha 001'"_qs, u"1"_qs, u"1.5"_qs, u"02/01/2025"_qs, u"'1'"_qs}));
  EXPECT_EQ(Linha(3), (QStringList{u"'Linha 003'"_qs, u"3"_qs, u"4.5"_qs, u"04/01/2025"_qs, u"'3'"_qs}));

  // A user with the right gets the file opened.
  con.Apl().SetUsuario(8);
  // Gives user 8 the right 269. Now the last argument of the export decides: true opens the file
  // and adds one path to the list, false leaves the list at one.
  Executa({u"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (8, 269)"_qs});
  Funcoes().ExportaGridExcel(sArquivo, view, true);
  EXPECT_EQ(lAbertos, QStringList{sArquivo});
  Funcoes().ExportaGridExcel(sArquivo, view, false);
  EXPECT_EQ(lAbertos.size(), 1);

  // Only a plain file name in an existing folder is written.
  for (const QString& s : {QDir(dir.path()).filePath(u"nao/existe.xls"_qs), QDir(dir.path()).filePath(u".xls"_qs)})
    EXPECT_TRUE(Funcoes().ExportaGridExcel(s, view, false).isEmpty()) << s.toStdString();
  // One message for each refused name; the three good exports before them gave none.
  EXPECT_EQ(Mensagens().size(), 2);
}

// The spreadsheet library writes into a private file in memory, and the spreadsheet then takes
// the file's place whole: on a full disk (a small tmpfs filled to its last byte) the older .xlsx
// stays byte for byte and the system's reason is told; with the temporary folder full (where the
// library keeps its own parts) the library's words and the system's are told, and the older file
// stays too. The new file is no part of either, and nothing is left beside the older one.
TEST_F(GradeRelatorio, PlanilhaRecusadaDeixaAAnteriorByteAByte)
{
  const TDiscoCheio disco(256 * 1024);
  if (!disco.Posto())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs CAP_SYS_ADMIN)";
  Linhas(3);
  const QString sNoDiscoCheio = disco.Pasta() + u"/estoque.xlsx"_qs;
  const QString sComTemporariosCheios = QDir(dir.path()).filePath(u"estoque.xlsx"_qs);
  QList<QByteArray> lAnteriores;
  // Both files are first written while there is room, so each later refusal has an older file to
  // preserve. "PK" opens a zip archive, which is what an .xlsx is.
  for (const QString& sArquivo : {sNoDiscoCheio, sComTemporariosCheios}) {
    ASSERT_EQ(Funcoes().ExportaGridExcel(sArquivo, view, false), sArquivo);
    lAnteriores << Conteudo(sArquivo);
    ASSERT_TRUE(lAnteriores.last().startsWith("PK"));
  }
  ASSERT_TRUE(disco.Enche());
  // Makes the new spreadsheet differ from the older one; with the same rows, a file wrongly
  // replaced could pass the byte comparison.
  Linhas(2000);

  // Turns the exception into its text; an empty string means that the export threw nothing, which
  // fails the comparisons below.
  const auto Exporta = [&](const QString& sArquivo) {
    try {
      Funcoes().ExportaGridExcel(sArquivo, view, false);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  };
  const QString sSemEspaco = MotivoDiscoCheio();
  EXPECT_EQ(Exporta(sNoDiscoCheio), u"Não foi possível gravar o arquivo [%1]: %2."_qs.arg(sNoDiscoCheio, sSemEspaco));
  const QByteArray baTemporarios = qgetenv("TMPDIR");
  // Only the temporary folder moves to the full disk here. The destination is in dir, outside it,
  // so the failure must come from the library's own parts.
  qputenv("TMPDIR", QFile::encodeName(disco.Pasta()));
  // The text is kept in a variable so that TMPDIR is put back before anything is checked or any
  // other program runs.
  const QString sErroTemporarios = Exporta(sComTemporariosCheios);
  qputenv("TMPDIR", baTemporarios);
  // The middle of the message holds the library's own words, so only its beginning and its end,
  // the system's reason, are compared.
  EXPECT_TRUE(sErroTemporarios.startsWith(
      u"Não foi possível gravar o arquivo [%1]: a planilha não pôde ser gerada"_qs.arg(sComTemporariosCheios)))
      << sErroTemporarios.toStdString();
  EXPECT_TRUE(sErroTemporarios.endsWith(u": "_qs + sSemEspaco + u'.')) << sErroTemporarios.toStdString();
  EXPECT_EQ(Conteudo(sNoDiscoCheio), lAnteriores[0]);
  EXPECT_EQ(Conteudo(sComTemporariosCheios), lAnteriores[1]);
  // Hidden entries are listed too, so that a temporary file left under a dotted name would be
  // noticed.
  EXPECT_EQ(QDir(disco.Pasta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"estoque.xlsx"_qs});
}

// Under a file-size limit (ulimit -f) that cuts the sheet of 2,000 rows the library keeps in a
// temporary file, but not the archive it packs it in: the library tells no error and leaves no
// errno, and the spreadsheet, checked part by part, is refused with the limit's reason, by the
// superuser (who replaces the file) and by an ordinary user (who writes it in place). The older
// file stays byte for byte and nothing is left beside it.
TEST_F(GradeRelatorio, PlanilhaCortadaPeloLimiteRecusada)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  Linhas(3);
  // The temporary folder is open to its owner alone. The other user must be able to enter it, and
  // needs write permission on the file itself to write it in place.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const QString sArquivo = QDir(dir.path()).filePath(u"estoque.xlsx"_qs);
  ASSERT_EQ(Funcoes().ExportaGridExcel(sArquivo, view, false), sArquivo);
  ASSERT_EQ(chmod(QFile::encodeName(sArquivo).constData(), 0666), 0);
  const QByteArray baAnterior = Conteudo(sArquivo);
  Linhas(2000);
  const auto Exporta = [&] {
    // The limit lasts as long as this object, so it covers the export alone. The 64 KiB are less
    // than the sheet's XML for 2,003 rows and more than the packed archive.
    const TLimiteDeArquivo limite(64 * 1024);
    try {
      Funcoes().ExportaGridExcel(sArquivo, view, false);
    } catch (const std::exception& e) {
      return QStringList{QString::fromUtf8(e.what())};
    }
    // A word for success, so that an export that went through under the limit shows up as
    // "gravada" in the comparison and not as an empty answer.
    return QStringList{u"gravada"_qs};
  };
  const QString sRecusa = u"Não foi possível gravar o arquivo [%1]: a planilha gerada está incompleta (parte "
                          "[xl/worksheets/sheet1.xml]): %2."_qs.arg(sArquivo, MotivoLimiteDeArquivo());
  // Both users must get the same text, since the part is found cut before the way of writing the
  // destination matters.
  EXPECT_EQ(TextosDoFilho([] { return true; }, Exporta), QStringList{sRecusa});
  EXPECT_EQ(ComoOutroUsuario(Exporta), QStringList{sRecusa});
  EXPECT_EQ(Conteudo(sArquivo), baAnterior);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"estoque.xlsx"_qs});
}

// The archive refused while the spreadsheet library packs it: under a file-size limit past each
// of its parts (unpacked, as the library keeps them in its temporary files) but short of the
// archive itself (a cell of 10,000 random characters, which deflate barely shrinks, beside the
// library's own parts), the zip library's refusal (ZIP_ERRNO) is told in the program's words with
// the system's reason, never in the library's English; the older file stays byte for byte.
TEST_F(GradeRelatorio, ArquivoCompactadoRecusadoDitoEmPortugues)
{
  TClientDataSet cdsTexto;
  TcxGridDBTableView* viewTexto = ViewDeTexto(cdsTexto);
  // 87 characters, without &, < and >, which XML would write as longer sequences and so swell the
  // unpacked sheet. Drawn at random, each carries about 6.4 bits, so 10,000 of them cannot pack
  // much below 8,000 bytes.
  const QString sLetras = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%()*+,-./:;=?@[]^_{|}~"_qs;
  // A fixed seed gives the same text, and so nearly the same sizes, on every run.
  std::mt19937 Sorteio(152);
  QString sTexto;
  for (int i = 0; i < 10000; ++i)
    sTexto += sLetras[int(Sorteio() % quint32(sLetras.size()))];
  cdsTexto.AppendRecord({1, sTexto});
  const QString sArquivo = QDir(dir.path()).filePath(u"aleatorio.xlsx"_qs);
  // A first export without a limit serves twice: it is the older file to preserve and the measure
  // from which the limit is worked out.
  ASSERT_EQ(Funcoes().ExportaGridExcel(sArquivo, viewTexto, false), sArquivo);
  const QByteArray baAnterior = Conteudo(sArquivo);
  const qint64 iArquivo = baAnterior.size();
  // The largest size among the archive's entries before packing, which is the size the library's
  // temporary files reach.
  const qint64 iMaiorParte =
      Programa(u"/usr/bin/python3"_qs,
               {u"-c"_qs, u"import sys,zipfile\nprint(max(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()))"_qs,
                sArquivo})
          .trimmed()
          .toLongLong();
  // A gap above 512 bytes leaves the midpoint at least 256 bytes away from either size, enough to
  // absorb small differences between two exports.
  ASSERT_GT(iArquivo, iMaiorParte + 512) << "the archive must be larger than each of its parts unpacked";
  // Halfway between the two sizes: with a largest part of 10,600 bytes and an archive of 11,400,
  // the limit would be 11,000, so every part fits and the archive does not.
  const rlim_t iLimite = rlim_t((iArquivo + iMaiorParte) / 2);
  const auto Exporta = [&] {
    const TLimiteDeArquivo limite(iLimite);
    try {
      Funcoes().ExportaGridExcel(sArquivo, viewTexto, false);
    } catch (const std::exception& e) {
      return QStringList{QString::fromUtf8(e.what())};
    }
    return QStringList{u"gravada"_qs};
  };
  EXPECT_EQ(TextosDoFilho([] { return true; }, Exporta),
            QStringList{u"Não foi possível gravar o arquivo [%1]: a planilha não pôde ser gerada: o arquivo compactado "
                        "da planilha não pôde ser gravado: %2."_qs.arg(sArquivo, MotivoLimiteDeArquivo())});
  EXPECT_EQ(Conteudo(sArquivo), baAnterior);
}

// A grid of one column and 1,048,576 rows, one more than a sheet holds below its titles: the rows
// go on in a second sheet, under the titles again, and the user is told so. Read back by Python's
// zipfile: each sheet's rows (the titles' row included), its title's text (written in its cell, or
// in the table of shared texts) and its first and last values.
TEST_F(GradeRelatorio, LinhasAlemDeUmaFolhaSeguemEmOutraFolha)
{
  TClientDataSet cdsGrande;
  cdsGrande.FieldDefs() = {{u"CODIGO"_qs, ftInteger, 0}};
  cdsGrande.CreateDataSet();
  // A sheet has 1,048,576 rows and the titles take one, leaving 1,048,575 for records. This count
  // is the smallest that needs a second sheet.
  for (int i = 1; i <= 1048576; ++i)
    cdsGrande.AppendRecord({i});
  TcxGridDBTableView* viewGrande = grade->CriaView(u"grdGrande"_qs);
  viewGrande->SetDataSet(&cdsGrande);
  viewGrande->CriaColuna(u"CODIGO"_qs, u"T_CODIGO"_qs, 80);
  const QString sArquivo = Funcoes().ExportaGridExcel(QDir(dir.path()).filePath(u"grande.xlsx"_qs), viewGrande, false);
  ASSERT_EQ(sArquivo, QDir(dir.path()).filePath(u"grande.xlsx"_qs));
  // The script reads the XML directly. It sorts the sheets by number, since by name sheet10 would
  // come before sheet2, and cuts each at the first row's end to separate titles from records. It
  // then prints the count of rows, the title and the first and last values.
  const QString sFolhas =
      Programa(u"/usr/bin/python3"_qs,
               {u"-c"_qs,
                u"import re,sys,zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "textos = (re.findall(rb'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml'))\n"
                "          if 'xl/sharedStrings.xml' in z.namelist() else [])\n"
                "folhas = sorted((n for n in z.namelist() if n.startswith('xl/worksheets/sheet')),\n"
                "                key=lambda n: int(re.search(r'(\\d+)\\.xml$', n).group(1)))\n"
                "for n in folhas:\n"
                "    x = z.read(n)\n"
                "    titulos, linhas = x.split(b'</row>', 1)\n"
                "    t = re.search(rb'<t>([^<]*)</t>', titulos)\n"
                "    titulo = t.group(1) if t else textos[int(re.search(rb'<v>([^<]*)</v>', titulos).group(1))]\n"
                "    v = re.findall(rb'<v>([^<]*)</v>', linhas)\n"
                "    print(x.count(b'<row '), titulo.decode(), v[0].decode(), v[-1].decode())\n"_qs,
                sArquivo});
  // The first sheet is full: titles plus records 1 to 1,048,575. The second holds its titles and
  // the one record left, which is thus both first and last.
  EXPECT_EQ(sFolhas.trimmed().split(u'\n'),
            (QStringList{u"1048576 T_CODIGO 1 1048575"_qs, u"2 T_CODIGO 1048576 1048576"_qs}));
  EXPECT_EQ(Mensagens(), QStringList{u"A grade tem 1.048.576 linhas, e uma folha de planilha guarda 1.048.575 abaixo "
                                     "dos títulos: a planilha [%1] foi gravada com 2 folhas, as linhas na ordem da "
                                     "grade e os títulos das colunas em cada uma."_qs.arg(sArquivo)});
}

// A text longer than a cell of the spreadsheet holds (32,767 characters) refuses the spreadsheet
// with the cell's row and column and the reason, the older file left byte for byte; one of
// 32,767 is written whole (openpyxl reads its length back).
TEST_F(GradeRelatorio, TextoMaiorQueACelulaRecusaAPlanilha)
{
  TClientDataSet cdsTexto;
  TcxGridDBTableView* viewTexto = ViewDeTexto(cdsTexto);
  cdsTexto.AppendRecord({1, u"curto"_qs});
  // Exactly at the limit, so this record must still be written.
  cdsTexto.AppendRecord({2, QString(32767, u'x')});
  const QString sArquivo = QDir(dir.path()).filePath(u"texto.xlsx"_qs);
  ASSERT_EQ(Funcoes().ExportaGridExcel(sArquivo, viewTexto, false), sArquivo);
  // cell(3, 2) is the second record's text: row 1 holds the titles and row 2 the short text.
  EXPECT_EQ(
      Programa(u"/usr/bin/python3"_qs, {u"-c"_qs,
                                        u"import sys,openpyxl\n"
                                        "print(len(openpyxl.load_workbook(sys.argv[1]).active.cell(3, 2).value))"_qs,
                                        sArquivo})
          .trimmed(),
      u"32767"_qs);
  const QByteArray baAnterior = Conteudo(sArquivo);
  cdsTexto.AppendRecord({3, QString(32768, u'x')});
  QString sErro;
  try {
    Funcoes().ExportaGridExcel(sArquivo, viewTexto, false);
  } catch (const std::exception& e) {
    sErro = QString::fromUtf8(e.what());
  }
  EXPECT_EQ(sErro,
            u"Não foi possível gravar o arquivo [%1]: a planilha não pôde ser gerada (linha 3 da grade, coluna "
            "[T_TEXTO]): o texto passa dos 32.767 caracteres que uma célula da planilha guarda."_qs.arg(sArquivo));
  EXPECT_EQ(Conteudo(sArquivo), baAnterior);
}

// A date goes to the sheet as its day at midnight, also on the day whose midnight summer time
// skipped in America/Sao_Paulo.
TEST_F(GradeRelatorio, DataDaPlanilhaAMeiaNoiteNoInicioDoHorarioDeVerao)
{
  // Changes the process's time zone while the test runs. On 4 November 2018 clocks there went from
  // 00:00 straight to 01:00, so a conversion through local time would find no midnight on that
  // day.
  const TFusoDoProcesso fuso("America/Sao_Paulo");
  cds.AppendRecord({1, u"A"_qs, 1.0, QDate(2018, 11, 4), u"x"_qs, u"1"_qs});
  const QString sArquivo = Funcoes().ExportaGridExcel(QDir(dir.path()).filePath(u"datas.xlsx"_qs), view, false);
  ASSERT_FALSE(sArquivo.isEmpty());
  // The fourth column is DATA. The hour is printed along with the day, so a shift of one hour
  // would be seen.
  EXPECT_EQ(Programa(u"/usr/bin/python3"_qs, {u"-c"_qs,
                                              u"import sys,openpyxl\n"
                                              "print(openpyxl.load_workbook(sys.argv[1]).active.cell(2, 4).value)"_qs,
                                              sArquivo})
                .trimmed(),
            u"2018-11-04 00:00:00"_qs);
}

TEST_F(GradeRelatorio, CelulasDaPlanilhaEmOrdemDeChave)
{
  TdmFuncoesGerais& f = Funcoes();
  f.CriaDatasetPlanilhaExcel();
  // Given out of order, so that the order read back can come only from the dataset's key, the
  // sheet's name and then the cell's.
  const char* Celulas[][2] = {{"S2", "A1"}, {"S1", "B1"}, {"S1", "A2"}, {"S1", "A1"}, {"S3", "C9"}};
  for (const auto& c : Celulas)
    f.GravaDatasetPlanilhaExcel(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), u"v"_qs, u"E"_qs, 1, true,
                                u"Arial"_qs, 10, 0, false, false, u"2007"_qs);
  TClientDataSet* p = f.Cds(u"cdsPlanilhaExcel"_qs);
  // S1!A2 is already there: the repeated key is refused by the dataset and, as the list below
  // shows, neither adds a row nor changes their order.
  EXPECT_THROW(f.GravaDatasetPlanilhaExcel(u"S1"_qs, u"A2"_qs, u"outro"_qs, QString(), 0, false, QString(), 0, 0, false,
                                           false, QString()),
               EDatabaseError);
  QStringList l;
  for (p->First(); !p->Eof(); p->Next())
    l << p->FieldByName(u"WORKSHEET"_qs)->AsString() + u'!' + p->FieldByName(u"CELULA"_qs)->AsString();
  EXPECT_EQ(l, (QStringList{u"S1!A1"_qs, u"S1!A2"_qs, u"S1!B1"_qs, u"S2!A1"_qs, u"S3!C9"_qs}));
  EXPECT_EQ(p->FieldCount(), 12);
  p->First();
  EXPECT_TRUE(p->FieldByName(u"NEGRITO"_qs)->AsBoolean());
  EXPECT_EQ(p->FieldByName(u"VERSAO_PLANILHA"_qs)->AsString(), u"2007");
  // Creating it again empties the same dataset object, so the pointer taken before stays valid.
  f.CriaDatasetPlanilhaExcel();
  EXPECT_TRUE(p->IsEmpty());
}

TEST_F(GradeRelatorio, CabecalhoDaGradeImpressaPaginaAPagina)
{
  // Filters 4 and 5 take a line only when filled, while the empty filter 2 keeps its own. With
  // neither there are five lines on the left (company, branch, filters 1 to 3). The margin grows
  // with the last filter used: filter 5 alone asks for 31000, the same as both together.
  struct
  {
    const char* f4;
    const char* f5;
    int iMargem;
    int iLinhasCentro;
  } Casos[] = {{"", "", 25000, 3}, {"Filtro 4", "", 28000, 4}, {"", "Filtro 5", 31000, 4}, {"F4", "F5", 31000, 5}};
  TdxGridReportLink link(grade);
  // The same link goes through all the cases, so lines or margins left from the previous call
  // would show in the next one.
  for (const auto& c : Casos) {
    Funcoes().PadraoRelatorio(&link, u"Estoque"_qs, u"ANA"_qs, u"1 - Matriz"_qs, u"2 - Filial"_qs, u"Filtro 1"_qs,
                              QString(), u"Filtro 3"_qs, QString::fromLatin1(c.f4), QString::fromLatin1(c.f5));
    EXPECT_EQ(link.PrinterPage.MarginTop, c.iMargem) << c.f4 << c.f5;
    EXPECT_EQ(link.PageHeader.CenterTitle.size(), c.iLinhasCentro);
    EXPECT_EQ(link.PageHeader.CenterTitle.last(), u"Estoque");
    // The title is level with the last line on the left.
    EXPECT_EQ(link.PageHeader.LeftTitle.size(), c.iLinhasCentro + 2);
  }
  EXPECT_EQ(link.PageHeader.LeftTitle, (QStringList{u"Empresa: 1 - Matriz"_qs, u"Revenda: 2 - Filial"_qs,
                                                    u"Filtro 1"_qs, QString(), u"Filtro 3"_qs, u"F4"_qs, u"F5"_qs}));
  // A mark that the printing replaces with the page's number, as the page-by-page check below
  // confirms.
  EXPECT_EQ(link.PageHeader.RightTitle.value(0), u"Página: [Página #]");
  EXPECT_TRUE(link.PageHeader.RightTitle.value(1).startsWith(u" Data: "_qs));
  EXPECT_EQ(link.PageFooter.RightTitle, QStringList{u"ANA"_qs});

  Linhas(150);
  // A title set earlier on the link must be cleared by PadraoRelatorio, which puts the report's
  // title in the page header.
  link.ReportTitleText = u"apagado"_qs;
  Funcoes().PadraoRelatorio(&link, u"Posição de Estoque"_qs, u"ANA"_qs, u"1 - Matriz"_qs, u"2 - Filial"_qs,
                            u"Período: 05/2025"_qs, QString(), QString(), QString(), QString());
  EXPECT_TRUE(link.ReportTitleText.isEmpty());
  const QString sPdf = QDir(dir.path()).filePath(u"grade.pdf"_qs);
  ASSERT_TRUE(link.ExportaPDF(sPdf));
  const int n = Paginas(sPdf);
  // With a single page the loop could not tell a header repeated on every page from one printed
  // once.
  ASSERT_GE(n, 2);
  QString sTodas;
  for (int i = 1; i <= n; ++i) {
    const QString s = TextoPagina(sPdf, i);
    sTodas += s;
    EXPECT_TRUE(s.contains(u"Empresa: 1 - Matriz"_qs)) << i;
    EXPECT_TRUE(s.contains(u"Revenda: 2 - Filial"_qs)) << i;
    EXPECT_TRUE(s.contains(u"Período: 05/2025"_qs)) << i;
    EXPECT_TRUE(s.contains(u"Posição de Estoque"_qs)) << i;
    EXPECT_TRUE(s.contains(u"Página: %1"_qs.arg(i))) << i;
    EXPECT_TRUE(s.contains(u"T_NOME"_qs)) << i; // the column titles on every page
    EXPECT_FALSE(s.contains(u"T_OCULTO"_qs)) << i;
    // trimmed() also drops the form feed that ends the page's text, so the last line left is the
    // footer.
    const QStringList lLinhas = s.trimmed().split(u'\n');
    EXPECT_EQ(lLinhas.last().trimmed(), u"ANA") << i; // the footer
  }
  EXPECT_TRUE(TextoPagina(sPdf, 1).contains(u"Linha 001"_qs));
  EXPECT_TRUE(TextoPagina(sPdf, n).contains(u"Linha 150"_qs));
  // Exactly one occurrence each: no row is lost at a page break or printed on both sides of it.
  for (int i = 1; i <= 150; ++i)
    EXPECT_EQ(sTodas.count(u"Linha %1"_qs.arg(i, 3, 10, QChar(u'0'))), 1) << i;
}

TEST_F(GradeRelatorio, GraficoNaPreviaEImpresso)
{
  Linhas(4);
  TcxGridDBChartView* graf = grade->CriaChartView(u"grdGrafico"_qs);
  graf->SetDataSet(&cds);
  graf->SetCampoCategorias(u"NOME"_qs);
  // The ends of the names decide which series each option shows; the last name carries both _VLR
  // and _PER and so belongs to two groups.
  graf->CriaSerie(u"VALOR_VLR"_qs);
  graf->CriaSerie(u"CODIGO_QTD"_qs);
  graf->CriaSerie(u"DIAS_PER"_qs);
  graf->CriaSerie(u"OUTRO_VLR_PER"_qs);
  TdxGridReportLink link(grade);
  std::vector<TdxScaleMode> lModos;
  // Called in place of the preview window; it notes the scale mode in force at that moment, which
  // can differ from the link's mode after the call.
  link.ExibePreview = [&](TdxGridReportLink& l) { lModos.push_back(l.PrinterPage.ScaleMode); };
  link.PrinterPage.ScaleMode = smFit;
  grade->SetActiveView(view);
  Funcoes().ImprimeGridGrafico(&link, graf, u"T"_qs, u"U"_qs, u"E"_qs, u"R"_qs, QString(), QString(), QString(),
                               QString(), QString());
  auto Visiveis = [&] {
    QString s;
    for (int i = 0; i < graf->SeriesCount(); ++i)
      s += graf->Serie(i).Visible ? u'1' : u'0';
    return s;
  };
  const struct
  {
    int iItem;
    const char* sVisiveis;
  } Casos[] = {{0, "1001"}, {1, "0100"}, {2, "0011"}, {3, "1111"}, {7, "1111"}, {0, "1001"}, {-1, "1001"}};
  // The cases run in sequence on the same chart. Item 0 shows the _VLR series ("1001"), 1 the
  // _QTD, 2 the _PER ("0011") and 3 all of them. The final -1 comes after item 0 and must leave
  // "1001" as it was.
  for (const auto& c : Casos) {
    Funcoes().ConfiguraGrafico(graf, c.iItem);
    EXPECT_EQ(Visiveis(), QString::fromLatin1(c.sVisiveis)) << c.iItem;
  }
  EXPECT_EQ(grade->ActiveView(), graf);
  Funcoes().ImprimeGridGrafico(&link, graf, u"Vendas do mês"_qs, u"U"_qs, u"E"_qs, u"R"_qs, QString(), QString(),
                               QString(), QString(), QString());
  // The first preview was asked for with the table view active and kept smFit; the second, with
  // the chart active, saw smAdjust. That mode holds for the preview alone: the link has smFit
  // again afterwards.
  EXPECT_EQ(lModos, (std::vector<TdxScaleMode>{smFit, smAdjust}));
  EXPECT_EQ(link.PrinterPage.ScaleMode, smFit);
  const QString sPdf = QDir(dir.path()).filePath(u"grafico.pdf"_qs);
  ASSERT_TRUE(link.ExportaPDF(sPdf));
  EXPECT_EQ(Paginas(sPdf), 1);
  const QString sPagina = TextoPagina(sPdf, 1);
  EXPECT_TRUE(sPagina.contains(u"Vendas do mês"_qs)) << sPagina.toStdString();
  EXPECT_TRUE(sPagina.contains(u"Linha 004"_qs)) << sPagina.toStdString(); // a category of the chart
}

TEST_F(GradeRelatorio, OrdemDaGradeECoresDosDias)
{
  Linhas(3);
  // A value the function does not produce in this test, to show that a view without a sort order
  // leaves both output arguments untouched.
  QString sAscDesc = u"?"_qs;
  bool bPadrao = false;
  EXPECT_EQ(Funcoes().RetornarIndiceCxGridZEP(sAscDesc, bPadrao, view), QString());
  EXPECT_EQ(sAscDesc, u"?");
  EXPECT_FALSE(bPadrao);
  // The second argument is the column's place among the sort keys: VALOR comes first, descending,
  // and CODIGO second. The function answers the first key alone, with "D" or "A" for its
  // direction.
  view->SetOrdenacaoColuna(2, 0, soDescending);
  view->SetOrdenacaoColuna(0, 1, soAscending);
  EXPECT_EQ(view->Modelo()->IndexFieldNames(), u"VALOR DESC;CODIGO");
  EXPECT_EQ(view->Modelo()->TextoCelula(0, 1), u"Linha 003"); // descending by value
  EXPECT_EQ(Funcoes().RetornarIndiceCxGridZEP(sAscDesc, bPadrao, view), u"VALOR");
  EXPECT_EQ(sAscDesc, u"D");
  EXPECT_TRUE(bPadrao);
  // A place of -1 takes the column out of the sort, and CODIGO moves up to first key.
  view->SetOrdenacaoColuna(2, -1);
  EXPECT_EQ(Funcoes().RetornarIndiceCxGridZEP(sAscDesc, bPadrao, view), u"CODIGO");
  EXPECT_EQ(sAscDesc, u"A");

  // Values on both sides of each change of colour: up to 15 black, 16 to 30 grey, 31 to 60 teal,
  // 61 to 90 blue, from 91 red.
  const struct
  {
    QVariant v;
    QColor cor;
  } Casos[] = {{15, QColor(0, 0, 0)},     {16, QColor(128, 128, 128)}, {30, QColor(128, 128, 128)},
               {31, QColor(0, 128, 128)}, {60, QColor(0, 128, 128)},   {61, QColor(0, 0, 255)},
               {90, QColor(0, 0, 255)},   {91, QColor(255, 0, 0)},     {u"45"_qs, QColor(0, 128, 128)}};
  for (const auto& c : Casos) {
    cds.First();
    cds.Edit();
    cds.FieldByName(u"DIAS"_qs)->SetValue(c.v);
    cds.Post();
    TcxGridTableDataCellViewInfo info{view, view->Modelo()->Linha(1)};
    // A new canvas for each case, so that a colour set by the previous one cannot pass for this
    // one's.
    TcxCanvas canvas;
    Funcoes().CorDiasEstoque(5, info, canvas);
    EXPECT_EQ(canvas.FontColor, c.cor) << c.v.toString().toStdString();
  }
  TcxCanvas canvas;
  // The view has columns 0 to 5; index 6 is the first outside them and throws instead of being
  // ignored.
  EXPECT_THROW(Funcoes().CorDiasEstoque(6, {view, 0}, canvas), std::out_of_range);
}

TEST_F(GradeRelatorio, PainelDeLegendaNoDialogo)
{
  QWidget pai;
  auto* painel = new QFrame(&pai);
  painel->resize(120, 40);
  painel->move(7, 9);
  painel->hide();
  bool bExibido = false;
  // Runs in place of showing the dialog, while the panel is inside it. The panel sits one pixel
  // from the corner, so 120 x 40 gives a dialog of 122 x 42.
  Funcoes().ExibeFormLegenda = [&](QDialog& dlg) {
    bExibido = true;
    EXPECT_EQ(dlg.windowTitle(), u"Legenda");
    EXPECT_EQ(painel->parentWidget(), &dlg);
    EXPECT_EQ(painel->pos(), QPoint(1, 1));
    EXPECT_FALSE(painel->isHidden());
    EXPECT_EQ(dlg.size(), QSize(122, 42));
    return int(QDialog::Accepted);
  };
  Funcoes().AbreFormLegenda(u"Legenda"_qs, painel);
  // Without this flag, a callback never called would skip all its checks in silence.
  EXPECT_TRUE(bExibido);
  // The panel is only lent to the dialog: it must return to its parent, hidden as before, or it
  // would be destroyed with the dialog.
  EXPECT_EQ(painel->parentWidget(), &pai);
  EXPECT_TRUE(painel->isHidden());
}

TEST_F(GradeRelatorio, FiltrosDescritos)
{
  QWidget janela;
  // Sets the property from which the export takes the filter's name. It answers a plain QWidget,
  // hence the casts where the control's own methods are needed.
  auto Chave = [](QWidget* w, const char* s) {
    w->setProperty("HelpKeyword", QString::fromUtf8(s));
    return w;
  };
  auto* edtCliente = static_cast<QLineEdit*>(Chave(new QLineEdit(u"Ana"_qs, &janela), "Cliente"));
  Chave(new QLineEdit(&janela), "Vazio");
  Chave(new QLineEdit(u"sem chave"_qs, &janela), "");
  auto* oculto = Chave(new QLineEdit(u"x"_qs, &janela), "Oculto");
  // Hidden explicitly, unlike the other controls, whose window is not shown either. The export
  // must therefore tell a control that was hidden from one merely not on screen yet.
  oculto->hide();
  auto* abas = new QTabWidget(&janela);
  auto* aba = new QWidget;
  abas->addTab(aba, u"Aba"_qs);
  auto* painel = new QFrame(aba);
  Chave(new QLineEdit(u"dentro"_qs, painel), "No painel");
  auto* combo = static_cast<QComboBox*>(Chave(new QComboBox(&janela), "Combo"));
  combo->setEditable(true);
  combo->addItems({u"Um"_qs, u"Dois"_qs});
  combo->setCurrentIndex(1);
  auto* digitado = static_cast<QComboBox*>(Chave(new QComboBox(&janela), "Digitado"));
  digitado->setEditable(true);
  digitado->addItems({u"Um"_qs});
  // Text that matches no item of the list: it is described as nothing selected, not by what was
  // typed.
  digitado->setEditText(u"Outro"_qs);
  auto* grupo = new QGroupBox(&janela);
  auto* radio = static_cast<TRadioGroup*>(Chave(new TRadioGroup(u"Situação"_qs, 1, grupo), "Situação"));
  radio->AdicionaItem(u"Aberto"_qs);
  radio->AdicionaItem(u"Fechado"_qs);
  auto* marca = static_cast<QCheckBox*>(Chave(new QCheckBox(grupo), "Marcado"));
  marca->setChecked(true);
  static_cast<QSpinBox*>(Chave(new QSpinBox(grupo), "Dias"))->setValue(30);
  static_cast<TDatePicker*>(Chave(new TDatePicker(grupo), "Data"))->SetDate(QDate(2025, 5, 12));
  auto* lista = static_cast<QListWidget*>(Chave(new QListWidget(&janela), "Lista"));
  lista->addItems({u"a"_qs, u"b"_qs});
  auto* marcas = static_cast<TCheckListBox*>(Chave(new TCheckListBox(&janela), "Marcas"));
  // Items 1, 3 and 4 are checked. Only the first gets the keyword; the others have a blank name
  // and stand before it in reverse order, hence 4, 3, 1 in the rows expected below.
  for (int i = 1; i <= 4; ++i)
    marcas->AddItem(u"item %1"_qs.arg(i), i != 2);
  Chave(new QPlainTextEdit(u"obs"_qs, &janela), "Memo");

  Funcoes().ExportaFiltro(&janela, &janela);
  TClientDataSet* p = Funcoes().Cds(u"cdsParametrosRel"_qs);
  // Hides the fixture's Linhas(int) within this test. It starts from First() on each call, since
  // the previous reading left the dataset at its end.
  auto Linhas = [&] {
    QStringList l;
    for (p->First(); !p->Eof(); p->Next())
      l << p->FieldByName(u"NOME_CAMPO"_qs)->AsString() + u'=' + p->FieldByName(u"VALOR_CAMPO"_qs)->AsString();
    return l;
  };
  // Rows come in the order the controls were created, with those nested in tabs and panels
  // included. The empty, the keyless and the hidden edits give none. A plain list gives all its
  // items, each followed by a line break, whether selected or not.
  EXPECT_EQ(Linhas(), (QStringList{u"Cliente=Ana"_qs, u"No painel=dentro"_qs, u"Combo=Dois"_qs,
                                   u"Digitado=: Nenhum item selecionado"_qs, u"Situação=: Nenhum item selecionado"_qs,
                                   u"Marcado=True"_qs, u"Dias=30"_qs, u"Data=12/05/2025"_qs, u"Lista=a\r\nb\r\n"_qs,
                                   u" =item 4"_qs, u" =item 3"_qs, u"Marcas=item 1"_qs, u"Memo=obs"_qs}));
  // Described again from scratch; a check list without keyword still gives its blank rows.
  edtCliente->clear();
  radio->SetItemIndex(1);
  marcas->setProperty("HelpKeyword", QString());
  // The second argument limits the description to one container: only the four controls of the
  // group box are listed.
  Funcoes().ExportaFiltro(&janela, grupo);
  EXPECT_EQ(Linhas(), (QStringList{u"Situação=Fechado"_qs, u"Marcado=True"_qs, u"Dias=30"_qs, u"Data=12/05/2025"_qs}));
  Funcoes().ExportaFiltro(&janela, &janela);
  EXPECT_TRUE(Linhas().contains(u" =item 3"_qs));
  EXPECT_FALSE(Linhas().contains(u"Cliente=Ana"_qs));
}

TEST_F(GradeRelatorio, GruposExpandidosERecolhidos)
{
  Linhas(4);
  for (cds.First(); !cds.Eof(); cds.Next()) {
    cds.Edit();
    // Odd records go to group b and even ones to a, so grouping must reorder the rows: 2 and 4
    // come before 1 and 3.
    cds.FieldByName(u"OCULTO"_qs)->SetAsString(cds.RecNo() % 2 ? u"b"_qs : u"a"_qs);
    cds.Post();
  }
  view->SetCamposGrupo({u"OCULTO"_qs});
  // Reads the first column of each row on display; a group's row gives there its title, value and
  // count of records.
  auto Visao = [&] {
    QStringList l;
    for (int r = 0; r < view->Modelo()->rowCount(); ++r)
      l << view->Modelo()->TextoCelula(r, 0);
    return l;
  };
  const QStringList lAberta = {u"T_OCULTO: a (2)"_qs, u"2"_qs, u"4"_qs, u"T_OCULTO: b (2)"_qs, u"1"_qs, u"3"_qs};
  EXPECT_EQ(Visao(), lAberta);
  // The button's object name tells the function what to do: spdAgrupa collapses the groups,
  // spdExpande opens them, and another name changes nothing, so the two rows stay.
  QPushButton agrupa, expande, outro;
  agrupa.setObjectName(u"spdAgrupa"_qs);
  expande.setObjectName(u"spdExpande"_qs);
  outro.setObjectName(u"spdOutro"_qs);
  Funcoes().AgrupaExpandeGrid(&agrupa, view);
  EXPECT_EQ(Visao(), (QStringList{u"T_OCULTO: a (2)"_qs, u"T_OCULTO: b (2)"_qs}));
  Funcoes().AgrupaExpandeGrid(&outro, view);
  EXPECT_EQ(Visao().size(), 2);
  // A group row is no record: it positions nothing and holds no value.
  EXPECT_EQ(view->Modelo()->Registro(0), 0);
  EXPECT_FALSE(view->Modelo()->Valor(0, u"CODIGO"_qs).isValid());

  // The export writes every group expanded, each group row in the first column.
  const QString sArquivo = Funcoes().ExportaGridExcel(QDir(dir.path()).filePath(u"grupos.xlsx"_qs), view, false);
  const QString sColunaA =
      Programa(u"/usr/bin/python3"_qs, {u"-c"_qs,
                                        u"import sys,openpyxl\n"
                                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                        "print('|'.join(str(r[0].value) for r in ws.iter_rows()))"_qs,
                                        sArquivo});
  EXPECT_EQ(sColunaA.trimmed(), u"T_CODIGO|T_OCULTO: a (2)|2|4|T_OCULTO: b (2)|1|3");
  EXPECT_EQ(Visao().size(), 2); // still collapsed on screen

  Funcoes().AgrupaExpandeGrid(&expande, view);
  EXPECT_EQ(Visao(), lAberta);
  // Without group fields the rows return to the dataset's order, which grouping had not altered.
  view->SetCamposGrupo({});
  EXPECT_EQ(Visao(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));
}
