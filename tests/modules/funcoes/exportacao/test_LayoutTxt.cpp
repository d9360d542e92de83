// Fixed-width text layouts: each line is read back by position.
#include "modules/funcoes/exportacao/PellamAPI.h"

#include "db/ClientDataSet.h"
#include "tests/support/LimiteDeArquivo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The lines one layout writes for the rows of a dataset.
QStringList Linhas(ILayoutTXT& layout, TClientDataSet& cds)
{
  // An in-memory device takes the place of a file, so the bytes are examined exactly as the layout
  // wrote them.
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  // GeraArquivo returns true only when it wrote rows, so this helper is meant for datasets that
  // hold at least one.
  EXPECT_TRUE(layout.GeraArquivo(&cds, buf));
  const QByteArray b = buf.data();
  EXPECT_TRUE(b.endsWith("\r\n"));
  // The last line ends in a line break as well, so the split leaves an empty item after it:
  // "a\r\nb\r\n" gives "a", "b" and "". removeLast drops that item, and the list then has one
  // entry per row. Latin-1 decoding keeps one character per byte, which is what reading by
  // position needs.
  QStringList l = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
  l.removeLast();
  return l;
}

// A one-row dataset with one field of the kind and value given.
struct TUmCampo
{
  TUmCampo(TFieldType eTipo, const QVariant& v)
  {
    // A string field needs a declared size, and 40 holds every text used here; the other types
    // take 0.
    cds.FieldDefs() = {{QStringLiteral("V"), eTipo, eTipo == ftString ? 40 : 0}};
    cds.CreateDataSet();
    // A default-constructed QVariant passed as the value makes a null field, which the padding
    // cases rely on.
    cds.AppendRecord({v});
  }
  TClientDataSet cds;
};

} // namespace

TEST(LayoutTxt, ValorDeUmaColuna)
{
  // Padding goes on the left and fills the missing positions; a value that is too long keeps its
  // first characters, so currency 123.45 becomes 12345 and then 1234. With a "0" pad the currency
  // loses its comma but keeps two decimals: 12.5 gives 1250. A negative integer comes out as all
  // zeros. A pad of several characters is repeated and keeps its right end: 7 in width 4 lacks
  // three positions and gets "BAB". "F" padded with "M" gives "MM", not "MF".
  const struct
  {
    TFieldType eTipo;
    QVariant vValor;
    int iTamanho;
    const char* sPad;
    const char* sEsperado;
  } Casos[] = {
      {ftInteger, 123, 10, "0", "0000000123"}, {ftInteger, 0, 10, "0", "0000000000"},
      {ftInteger, -5, 10, "0", "0000000000"},  {ftCurrency, 12.5, 4, "0", "1250"},
      {ftCurrency, 123.45, 4, "0", "1234"},    {ftString, "ABCDEFG", 4, "", "ABCD"},
      {ftString, "AB", 4, "", "AB"},           {ftString, "F", 2, "M", "MM"},
      {ftString, "12", 4, "0", "0012"},        {ftInteger, 7, 5, "AB", "ABAB7"},
      {ftInteger, 7, 4, "AB", "BAB7"},         {ftFloat, 7.0, 10, "", "7"},
      {ftFloat, 7.25, 10, "", "7,25"},         {ftDate, QDate(2025, 5, 12), 10, "", "12/05/2025"},
      {ftString, QVariant(), 3, "X", "XXX"},
  };
  for (const auto& c : Casos) {
    TUmCampo um(c.eTipo, c.vValor);
    // With a separator set and no pad, a short value is written at its own length: "AB" in width 4
    // stays "AB".
    TLayoutTxt layout(QStringLiteral(";"));
    layout.AddColuna(QStringLiteral("Valor"), QStringLiteral("V"), c.iTamanho, QString::fromLatin1(c.sPad));
    EXPECT_EQ(Linhas(layout, um.cds), QStringList{QString::fromLatin1(c.sEsperado)})
        << c.vValor.toString().toStdString() << " pad " << c.sPad;
  }
}

TEST(LayoutTxt, ValorPadraoDeCampoAusente)
{
  // The dataset only has the field V, so the four columns below, bound to FALTA, must take their
  // defaults.
  TUmCampo um(ftInteger, 1);
  TLayoutTxt layout(QStringLiteral("|"));
  // A default goes through the same formatting as a field value: 3.5 with a zero pad becomes 350
  // and then 000350, and 42 becomes 0042. Text without a pad is written as it is, and a column
  // with no default is filled with its pad.
  layout.AddColuna(QStringLiteral("A"), QStringLiteral("FALTA"), 6, QString(), QStringLiteral("abc"))
      .AddColuna(QStringLiteral("B"), QStringLiteral("FALTA"), 6, QStringLiteral("0"), 3.5)
      .AddColuna(QStringLiteral("C"), QStringLiteral("FALTA"), 4, QStringLiteral("0"), 42)
      .AddColuna(QStringLiteral("D"), QStringLiteral("FALTA"), 4, QStringLiteral("0"));
  EXPECT_EQ(Linhas(layout, um.cds), QStringList{QStringLiteral("abc|000350|0042|0000")});
}

TEST(LayoutTxt, ColunasPorPosicaoSemSeparador)
{
  // Without a separator every column takes its whole width, so each one is read at its place.
  TClientDataSet cds;
  // The two rows cover both directions: "Ana" is shorter than its column and "Bernardo Silva" is
  // longer.
  cds.FieldDefs() = {{QStringLiteral("COD"), ftInteger, 0},
                     {QStringLiteral("NOME"), ftString, 40},
                     {QStringLiteral("VALOR"), ftFloat, 0}};
  cds.CreateDataSet();
  cds.AppendRecord({12, QStringLiteral("Ana"), 10.5});
  cds.AppendRecord({3, QStringLiteral("Bernardo Silva"), 2.0});
  // The braces matter: with parentheses, layout(QString()) would be parsed as a function
  // declaration instead of an object.
  TLayoutTxt layout{QString()};
  layout.AddColuna(QStringLiteral("Código"), QStringLiteral("COD"), 5, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Nome"), QStringLiteral("NOME"), 8, QString())
      .AddColuna(QStringLiteral("Valor"), QStringLiteral("VALOR"), 6, QString());
  const QStringList l = Linhas(layout, cds);
  // The size is asserted, not just expected, because the checks below index l[0] and l[1].
  ASSERT_EQ(l.size(), 2);
  // The width of a line is the sum of its columns: 5 + 8 + 6 = 19.
  for (const QString& s : l)
    EXPECT_EQ(s.size(), 19) << s.toStdString();
  EXPECT_EQ(l[0].mid(0, 5), u"00012");
  EXPECT_EQ(l[0].mid(5, 8), u"Ana     ");
  // A value with a fraction gets a comma and two decimals, so 10.5 is "10,50" and one blank fills
  // the sixth position. A whole value drops the decimals, as the 2.0 of the second row shows.
  EXPECT_EQ(l[0].mid(13, 6), u"10,50 ");
  EXPECT_EQ(l[1].mid(5, 8), u"Bernardo");
  EXPECT_EQ(l[1].mid(13, 6), u"2     ");
  // The export walks the caller's own cursor and leaves it past the last row.
  EXPECT_TRUE(cds.Eof());
}

TEST(LayoutTxt, ValorQueQuebrariaALinhaEhRecusado)
{
  // One value holds the separator and the other two hold line breaks, with and without the
  // carriage return. Either would shift the columns or the rows for whoever reads the file back.
  for (const char* s : {"a;b", "a\r\nb", "a\nb"}) {
    TUmCampo um(ftString, QString::fromLatin1(s));
    TLayoutTxt layout(QStringLiteral(";"));
    // The second column cuts each value to "a", so only the first one can raise the error.
    layout.AddColuna(QStringLiteral("Nome"), QStringLiteral("V"), 10, QString())
        .AddColuna(QStringLiteral("Fim"), QStringLiteral("V"), 1, QString());
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_THROW(layout.GeraArquivo(&um.cds, buf), std::runtime_error) << s;
  }
  // Cut to its width, the value no longer holds the separator.
  TUmCampo um(ftString, QStringLiteral("ab;c"));
  TLayoutTxt layout(QStringLiteral(";"));
  layout.AddColuna(QStringLiteral("Nome"), QStringLiteral("V"), 2, QString());
  EXPECT_EQ(Linhas(layout, um.cds), QStringList{QStringLiteral("ab")});
}

TEST(LayoutTxt, SeparadorEntreColunas)
{
  TUmCampo um(ftString, QStringLiteral("x"));
  TLayoutTxt layout(QStringLiteral(";"));
  for (int i = 0; i < 3; ++i)
    layout.AddColuna(QStringLiteral("C%1").arg(i), QStringLiteral("V"), 1, QString());
  // The separator goes between columns and not after the last one, so three columns give two
  // separators.
  EXPECT_EQ(Linhas(layout, um.cds), QStringList{QStringLiteral("x;x;x")});
}

TEST(LayoutTxt, BuscaDeColunasEDescricao)
{
  TLayoutTxt layout(QStringLiteral(";"));
  // A search with no match gives a null pointer, here on a layout that has no columns yet.
  EXPECT_EQ(layout.ColunaPorFieldName(QStringLiteral("usuario")), nullptr);
  layout.AddColuna(QStringLiteral("CPF"), QStringLiteral("CPF"), 11, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Sexo"), QStringLiteral("USUARIO"), 1, QString())
      .AddColuna(QStringLiteral("Outro"), QStringLiteral("USUARIO"), 3, QString());
  EXPECT_EQ(layout.Count(), 3);
  // The search ignores case, and this assertion protects the dereference below. Two columns are
  // bound to USUARIO, and the one added first, Sexo, is the one returned.
  ASSERT_NE(layout.ColunaPorFieldName(QStringLiteral("usuario")), nullptr);
  EXPECT_EQ(layout.ColunaPorFieldName(QStringLiteral("usuario"))->NomeColuna, u"Sexo");
  EXPECT_EQ(layout.ColunaPorNomeColuna(QStringLiteral("outro"))->Tamanho, 3);
  // Column ids run from 0 to Count() - 1, so with three columns both -1 and 3 fall outside and
  // give null.
  EXPECT_EQ(layout.ColunaPorID(-1), nullptr);
  EXPECT_EQ(layout.ColunaPorID(3), nullptr);
  EXPECT_EQ(layout.ColunaPorID(0)->strPad, u"0");
  // The description uses the singular for a width of 1 and the plural for the others, one line per
  // column in the order they were added.
  EXPECT_EQ(layout.TextoLayout(),
            QStringLiteral("LAYOUT\r\nCPF - 11 posições\r\nSexo - 1 posição\r\nOutro - 3 posições\r\n"));
  // The column through the object marshaller and back.
  TColuna c(QString(), QString(), 0, QVariant(), QString());
  // The target column starts out empty, so the values checked below can only have come through the
  // JSON.
  c.AssignFromJSON(layout.ColunaPorID(0)->AsJSON());
  EXPECT_EQ(c.FieldName, u"CPF");
  EXPECT_EQ(c.Tamanho, 11);
}

TEST(LayoutTxt, ArquivoCriadoNaPasta)
{
  QTemporaryDir dir;
  TLayoutTxt layout(QStringLiteral(";"));
  layout.AddColuna(QStringLiteral("Nome"), QStringLiteral("V"), 3, QString());
  TClientDataSet vazio;
  vazio.FieldDefs() = {{QStringLiteral("V"), ftString, 10}};
  vazio.CreateDataSet();
  // An empty dataset writes nothing, the file is still created, its folder made.
  const QString sArquivo = dir.filePath(QStringLiteral("sub/pasta/vazio.txt"));
  // False means that no rows were written, not that the call failed: the empty file is there all
  // the same. A null dataset is answered with false too, without an exception.
  EXPECT_FALSE(layout.GeraArquivo(&vazio, sArquivo));
  EXPECT_TRUE(QFile::exists(sArquivo));
  EXPECT_EQ(QFileInfo(sArquivo).size(), 0);
  EXPECT_FALSE(layout.GeraArquivo(nullptr, sArquivo));

  // These are a name without an extension, one that ends at the dot, and one with a character that
  // Windows file names do not allow.
  for (const QString& sInvalido : {dir.filePath(QStringLiteral("semextensao")), dir.filePath(QStringLiteral("a.")),
                                   dir.filePath(QStringLiteral("a?b.txt"))}) {
    try {
      layout.GeraArquivo(&vazio, sInvalido);
      // Reached only if no exception came, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << sInvalido.toStdString();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Arquivo inválido!");
    }
    // The name is refused before a file is created.
    EXPECT_FALSE(QFile::exists(sInvalido));
  }

  // A bare name goes into the current folder; the file is replaced and written in Windows-1252.
  const QString sAnterior = QDir::currentPath();
  // The current folder belongs to the whole process, so it is put back right after the exports,
  // before the assertion that could leave the test early.
  QDir::setCurrent(dir.path());
  TUmCampo um(ftString, QStringLiteral("Ção"));
  EXPECT_TRUE(layout.GeraArquivo(&um.cds, QStringLiteral("nome.txt")));
  // The second export must replace the first; had it appended, the content read below would hold
  // the line twice.
  EXPECT_TRUE(layout.GeraArquivo(&um.cds, QStringLiteral("nome.txt")));
  QDir::setCurrent(sAnterior);
  QFile f(dir.filePath(QStringLiteral("nome.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Ç and ã take one byte each in Windows-1252, C7 and E3. The escape \xE3 ends before the "o"
  // because that is no hexadecimal digit.
  EXPECT_EQ(f.readAll(), QByteArray("\xC7\xE3o\r\n"));
}

// A value that would break its line stops the file part-way: the file written before stays as
// it was, and nothing of the unfinished one is left in the folder.
TEST(LayoutTxt, FalhaDeixaOArquivoAnterior)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath(QStringLiteral("folha.txt"));
  QFile anterior(sArquivo);
  ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
  anterior.write("folha de maio\r\n");
  // Closing flushes the text to disk; the same object is opened again after the export and reads
  // whatever the path then holds.
  anterior.close();
  TClientDataSet cds;
  cds.FieldDefs() = {{QStringLiteral("V"), ftString, 10}};
  cds.CreateDataSet();
  // This row is valid, so the failure comes on the second one, after a line has already been
  // produced.
  cds.AppendRecord({QStringLiteral("Ana")});
  // The text has 8 characters and the column 10, so the cut does not remove the separator and the
  // value is refused.
  cds.AppendRecord({QStringLiteral("Bia;Cris")});
  TLayoutTxt layout(QStringLiteral(";"));
  layout.AddColuna(QStringLiteral("Nome"), QStringLiteral("V"), 10, QString());
  EXPECT_THROW(layout.GeraArquivo(&cds, sArquivo), std::runtime_error);
  ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
  EXPECT_EQ(anterior.readAll(), QByteArray("folha de maio\r\n"));
  // Hidden files are listed too, so a leftover temporary file would show up even under a hidden
  // name.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("folha.txt")});
}

// A disk that refuses the bytes (TLimiteDeArquivo: EFBIG where a full disk gives ENOSPC) of a file
// Qt's write buffer would hold to the end: the export raises with the file's name and the system's
// reason instead of telling the file written, and the file written before stays as it was.
TEST(LayoutTxt, DiscoQueRecusaOsBytesDeixaOArquivoAnterior)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath(QStringLiteral("folha.txt"));
  const QByteArray baAnterior = "folha de maio\r\n";
  {
    // The inner block destroys the QFile, which closes and flushes it, before the limit below is
    // in force.
    QFile anterior(sArquivo);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write(baAnterior);
  }
  TUmCampo um(ftString, QStringLiteral("Ana Maria"));
  TLayoutTxt layout(QStringLiteral(";"));
  layout.AddColuna(QStringLiteral("Nome"), QStringLiteral("V"), 30, QString());
  QString sErro;
  {
    // The line takes 11 bytes, "Ana Maria" plus the line break, so a limit of 4 refuses it. The
    // object lives just for the export, apart from the reads that follow.
    const TLimiteDeArquivo limite(4);
    // Without the limit in place the export would succeed and the test would prove nothing.
    ASSERT_TRUE(limite.Posto());
    try {
      layout.GeraArquivo(&um.cds, sArquivo);
    } catch (const std::runtime_error& e) {
      sErro = QString::fromUtf8(e.what());
    }
  }
  // sErro stays empty if nothing is raised, so this comparison also fails when the error goes
  // missing.
  EXPECT_EQ(sErro,
            QStringLiteral("Não foi possível gravar o arquivo [%1]: %2.").arg(sArquivo, MotivoLimiteDeArquivo()));
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  EXPECT_EQ(arq.readAll(), baAnterior);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("folha.txt")});
}

TEST(LayoutTxt, LayoutDaFolhaLidoPorPosicao)
{
  TClientDataSet cds;
  cds.FieldDefs() = {
      {QStringLiteral("USUARIO"), ftInteger, 0},       {QStringLiteral("EMPRESA"), ftInteger, 0},
      {QStringLiteral("REVENDA"), ftInteger, 0},       {QStringLiteral("TP_PESSOA"), ftString, 2},
      {QStringLiteral("COD_PGTO"), ftInteger, 0},      {QStringLiteral("COMPETENCIA"), ftInteger, 0},
      {QStringLiteral("VERBA"), ftInteger, 0},         {QStringLiteral("DT_LANCAMENTO"), ftDate, 0},
      {QStringLiteral("COD_LOTACAO"), ftString, 17},   {QStringLiteral("COD_CENTRO_CUSTO"), ftString, 20},
      {QStringLiteral("CP_REFERENCIA"), ftString, 30}, {QStringLiteral("VALOR_COMISSAO"), ftCurrency, 0}};
  cds.CreateDataSet();
  // The COD_LOTACAO value is a null string, so that column shows its pad, 17 times "X". TP_PESSOA
  // "F" comes out as "MM", as in the single-column case.
  cds.AppendRecord({77, 1, 2, QStringLiteral("F"), 10, 202505, 350, QDate(2025, 5, 31), QString(),
                    QStringLiteral("CC-01"), QStringLiteral("Comissão de maio"), 1234.5});
  const ILayoutTXTPtr layout = CriaLayoutTXTPellam();
  const QStringList l = Linhas(*layout, cds);
  ASSERT_EQ(l.size(), 1);
  const QStringList c = l[0].split(u';');
  // Twelve fields for twelve columns: no value added a separator of its own.
  ASSERT_EQ(c.size(), 12);
  const QStringList esperado = {u"0000000077"_qs,
                                u"001"_qs,
                                u"0002"_qs,
                                u"MM"_qs,
                                u"0010"_qs,
                                u"202505"_qs,
                                u"0350"_qs,
                                u"31/05/2025"_qs,
                                u"XXXXXXXXXXXXXXXXX"_qs,
                                u"CC-01"_qs,
                                u"Comiss\u00e3o de maio"_qs,
                                u"1234,50"_qs};
  // The amount has no zero pad here, so it keeps its comma: 1234.5 gives "1234,50", whereas a
  // zero-padded currency would lose it.
  EXPECT_EQ(c, esperado);
  EXPECT_TRUE(layout->TextoLayout().startsWith(QStringLiteral("LAYOUT\r\nNúmero de Matrícula - 10 posições\r\n")));
}
