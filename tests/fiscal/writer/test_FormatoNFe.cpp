// Number, date and zone formats of the writers, the zero tests, the text fix-ups and the export
// unit lookup.
#include "fiscal/writer/EscritorNFe.h"
#include "fiscal/writer/FormatoNFe.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <limits>

namespace formato_nfe {

struct TCasoNumero
{
  // Each 0 is a digit that is always written and each # one that is written only if the number has
  // it: 12 gives "12" with "##############0" but "00000012" with eight zeros.
  const char16_t* sMascara;
  double dValor;
  const char* sEsperado;
};

// Needs no state of its own; it exists so that each row below runs and is reported as a separate
// test.
class FormatoNumero : public ::testing::TestWithParam<TCasoNumero>
{};

TEST_P(FormatoNumero, EscreveOPadrao)
{
  const TCasoNumero& Caso = GetParam();
  EXPECT_EQ(FormataFloat(Caso.sMascara, Caso.dValor).toStdString(), Caso.sEsperado);
}

// A pattern's width is a minimum, so 123 with "00" stays "123". A value that rounds to zero loses
// its sign, as -0.004 does, while -0.125 keeps it and goes to "-0.13". The noise of 0.1 + 0.2, a
// little above 0.3, must not show.
INSTANTIATE_TEST_SUITE_P(
    Casos, FormatoNumero,
    ::testing::Values(
        // Halves away from zero, on the value as it is shown (2.675 is stored a little below).
        TCasoNumero{u"0.00", 0.125, "0.13"}, TCasoNumero{u"0.00", -0.125, "-0.13"}, TCasoNumero{u"0.00", 2.675, "2.68"},
        TCasoNumero{u"0.00", 1.005, "1.01"}, TCasoNumero{u"0.00", 0.145, "0.15"},
        TCasoNumero{u"0.00", 0.1 + 0.2, "0.30"}, TCasoNumero{u"0.00", 0.004, "0.00"},
        TCasoNumero{u"0.00", 0.005, "0.01"}, TCasoNumero{u"0.00", -0.004, "0.00"}, TCasoNumero{u"0.00", 0.0, "0.00"},
        TCasoNumero{u"0.00", 9.995, "10.00"}, TCasoNumero{u"0.00", 999.999, "1000.00"},
        // No thousands separator, large values kept whole.
        TCasoNumero{u"0.00", 1234567.5, "1234567.50"}, TCasoNumero{u"0.00", 123456789012.34, "123456789012.34"},
        TCasoNumero{u"0", 2.5, "3"}, TCasoNumero{u"0", 3.5, "4"}, TCasoNumero{u"0", -2.5, "-3"},
        TCasoNumero{u"0", 0.4, "0"}, TCasoNumero{u"0.0000", 2, "2.0000"}, TCasoNumero{u"0.0000", 0.12345, "0.1235"},
        TCasoNumero{u"0.0000000000", 1.5, "1.5000000000"}, TCasoNumero{u"0.0000000000", 0.1, "0.1000000000"},
        TCasoNumero{u"0.00000", 1.5, "1.50000"}, TCasoNumero{u"0.000", 12.3456, "12.346"},
        TCasoNumero{u"##############0", 12, "12"}, TCasoNumero{u"##############0", 0, "0"},
        // Fixed widths.
        TCasoNumero{u"00", 5, "05"}, TCasoNumero{u"000", 7, "007"}, TCasoNumero{u"0000", 999, "0999"},
        TCasoNumero{u"000000", 1, "000001"}, TCasoNumero{u"0000000", 123, "0000123"},
        TCasoNumero{u"00000000", 1310100, "01310100"}, TCasoNumero{u"00000000", 12345678, "12345678"},
        TCasoNumero{u"00", 123, "123"}));

TEST(FormatoNFe, NaoDependeDoIdiomaDoProcesso)
{
  // Keeps a copy of the current default, so it has to come before setDefault.
  const QLocale Anterior;
  // German writes a comma for decimals and a dot for thousands, so a formatter that used the
  // process locale would give "1.234,50" for the first value.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(Dec2(1234.5), QStringLiteral("1234.50"));
  EXPECT_EQ(Dec4(0.5), QStringLiteral("0.5000"));
  // The default belongs to the whole process and later tests would see it. The checks above are
  // EXPECT, which do not leave the function, so this line is reached when they fail.
  QLocale::setDefault(Anterior);
}

TEST(FormatoNFe, InteirosComLargura)
{
  EXPECT_EQ(FormataInteiro(0, 7), QStringLiteral("0000000"));
  EXPECT_EQ(FormataInteiro(35, 2), QStringLiteral("35"));
  EXPECT_EQ(FormataInteiro(-1), QStringLiteral("-1"));
  // The width counts digits, not the sign: -3 in two digits takes three characters.
  EXPECT_EQ(FormataInteiro(-3, 2), QStringLiteral("-03"));
  EXPECT_EQ(FormataInteiro(1058), QStringLiteral("1058"));
}

struct TCasoData
{
  QDateTime dhValor;
  // Offset in whole hours, with its sign.
  int nFuso;
  const char* sEsperado;
};

TEST(FormatoNFe, DatasEHorasComFuso)
{
  // The offset is only attached to the text. The clock time is not converted, so 14:07:09 stays
  // the same in every zone below.
  const QDateTime dh(QDate(2024, 3, 5), QTime(14, 7, 9));
  const TCasoData Casos[] = {
      {dh, -3, "2024-03-05T14:07:09-03:00"},
      {dh, -11, "2024-03-05T14:07:09-11:00"},
      {dh, 2, "2024-03-05T14:07:09+02:00"},
      {dh, 12, "2024-03-05T14:07:09+12:00"},
      {dh, 0, "2024-03-05T14:07:09+00:00"},
      {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), -2, "2024-12-31T23:59:59-02:00"},
  };
  for (const TCasoData& Caso : Casos)
    EXPECT_EQ(FormataDataHoraFuso(Caso.dhValor, Caso.nFuso).toStdString(), Caso.sEsperado);
  EXPECT_EQ(FormataData(dh), QStringLiteral("2024-03-05"));
  // The year is filled to four digits, as the date form requires. The empty QTime does no harm,
  // because QDateTime takes midnight when the date is valid.
  EXPECT_EQ(FormataData(QDateTime(QDate(987, 1, 2), QTime())), QStringLiteral("0987-01-02"));
  // The empty date is no date a layout accepts: the value that cannot be written.
  EXPECT_EQ(FormataData(QDateTime()), ValorInvalido(u"data vazia"));
  EXPECT_EQ(FormataDataHoraFuso(QDateTime(), -3), ValorInvalido(u"data vazia"));
}

TEST(FormatoNFe, NumeroNaoFinitoNaoViraTexto)
{
  // A number that is not finite gives the marked invalid value with its kind, and infinity keeps
  // its sign, so it cannot pass for an amount in the XML.
  EXPECT_EQ(Dec2(std::numeric_limits<double>::quiet_NaN()), ValorInvalido(u"NAN"));
  EXPECT_EQ(Dec2(std::numeric_limits<double>::infinity()), ValorInvalido(u"INF"));
  EXPECT_EQ(Dec4(-std::numeric_limits<double>::infinity()), ValorInvalido(u"-INF"));
}

TEST(FormatoNFe, PresenteEPositivo)
{
  // Presente compares the size without the sign against a limit of 0.001, which itself does not
  // count: -0.001 is absent and -0.002 present. Positivo has the same limit but refuses negatives.
  EXPECT_FALSE(Presente(0.0009));
  EXPECT_FALSE(Presente(-0.001));
  EXPECT_TRUE(Presente(0.0011));
  EXPECT_TRUE(Presente(-0.002));
  EXPECT_FALSE(Positivo(-0.002));
  EXPECT_FALSE(Positivo(0.001));
  EXPECT_TRUE(Positivo(0.002));
}

TEST(FormatoNFe, InteiroDoTexto)
{
  EXPECT_EQ(InteiroDoTexto(QStringLiteral("5")), 5);
  // Blanks before the number are accepted, but "1 " with one after it is among the errors below,
  // as are the empty text and a text of blanks only.
  EXPECT_EQ(InteiroDoTexto(QStringLiteral("  12")), 12);
  EXPECT_EQ(InteiroDoTexto(QStringLiteral("-3")), -3);
  for (const char* sTexto : {"", "A1", "1 ", "1.5", "  "}) {
    try {
      InteiroDoTexto(QString::fromLatin1(sTexto));
      // Reached only when the call did not throw, so a text accepted by mistake is reported with
      // its content.
      ADD_FAILURE() << sTexto;
    } catch (const EEscritorNFe& Erro) {
      // The message quotes the text exactly as received, blanks included.
      EXPECT_EQ(QString::fromUtf8(Erro.what()),
                QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(sTexto)));
    }
  }
}

TEST(CorrecoesTexto, TrocamOsMarcadoresEmTodasAsOcorrencias)
{
  // The input repeats CNPJ to show that each occurrence is changed, and has a lower-case ie, which
  // is found too and comes out as IE. Only a content that is exactly "-" is a marker, so "1-"
  // stays. A pMVAST of 0.00 becomes 0.01.
  QString sXml = QStringLiteral("<a><IE>-</IE><cEAN>-</cEAN><cEANTrib>-</cEANTrib><x><pMVAST>0.00</pMVAST>"
                                "<pMVAST>0.01</pMVAST></x><CNPJ>-</CNPJ><ie>-</ie><CNPJ>-</CNPJ><IE>1-</IE></a>");
  AplicaCorrecoesTexto(sXml, QStringLiteral("1"), QString());
  EXPECT_EQ(sXml, QStringLiteral("<a><IE></IE><cEAN></cEAN><cEANTrib></cEANTrib><x><pMVAST>0.01</pMVAST></x>"
                                 "<CNPJ></CNPJ><IE></IE><CNPJ></CNPJ><IE>1-</IE></a>"));
}

TEST(CorrecoesTexto, ContingenciaPoeDhContAntesDaJustificativa)
{
  const QString sJust =
      QStringLiteral("<xJust>") + QLatin1StringView(sJustificativaContingencia) + QStringLiteral("</xJust>");
  const QString sHora = QStringLiteral("2024-03-05T14:07:09-03:00");
  // For these emission types the time goes in right before xJust, the order the ide group needs.
  for (const char* sTpEmis : {"2", "4", "6", "7"}) {
    QString sXml = QStringLiteral("<ide><tpEmis>x</tpEmis>") + sJust + QStringLiteral("</ide>");
    AplicaCorrecoesTexto(sXml, QString::fromLatin1(sTpEmis), sHora);
    EXPECT_EQ(sXml, QStringLiteral("<ide><tpEmis>x</tpEmis><dhCont>") + sHora + QStringLiteral("</dhCont>") + sJust +
                        QStringLiteral("</ide>"))
        << sTpEmis;
  }
  // The same justification and time are given, so the unchanged text depends on the emission type
  // alone.
  for (const char* sTpEmis : {"1", "3", "5", "9"}) {
    QString sXml = QStringLiteral("<ide>") + sJust + QStringLiteral("</ide>");
    AplicaCorrecoesTexto(sXml, QString::fromLatin1(sTpEmis), sHora);
    EXPECT_EQ(sXml, QStringLiteral("<ide>") + sJust + QStringLiteral("</ide>")) << sTpEmis;
  }
  // A text that already has its dhCont is left alone.
  QString sXml = QStringLiteral("<ide><dhCont>X</dhCont>") + sJust + QStringLiteral("</ide>");
  // The function changes its argument in place, so the copy is taken first. Type 6 does insert a
  // time in the loop above, which leaves the existing dhCont as the reason for no change.
  const QString sAntes = sXml;
  AplicaCorrecoesTexto(sXml, QStringLiteral("6"), sHora);
  EXPECT_EQ(sXml, sAntes);
}

TEST(UnidadeTributavelExportacao, PelaTabelaDaNota)
{
  // The folder and the table in it are removed when this object goes out of scope, so it has to
  // outlive both loads.
  QTemporaryDir Pasta;
  const QString sArquivo = Pasta.filePath(QStringLiteral("NT2016-001.csv"));
  {
    // The inner block closes the file before it is read. The temporary stream writes out its
    // buffer at the end of its own statement, while the file is still open.
    QFile Arquivo(sArquivo);
    ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
    QTextStream(&Arquivo) << "NCM;UNIDADE\n87032310;UNID\n02011000;KG\n";
  }
  TNFeSerializer Serializer;
  Serializer.CarregaTabelaNT2016001(sArquivo);
  const auto Unidade = [&Serializer](const char* sCFOP, const char* sNCM) {
    return UnidadeTributavelExportacao(Serializer, QString::fromLatin1(sCFOP), QString::fromLatin1(sNCM),
                                       QStringLiteral("UN"));
  };
  // The table is used for CFOPs starting with 7 and for 5501 and 6505, which precede an export.
  // The ordinary sale 5101 keeps the item's unit even though its NCM is in the table, and so do an
  // NCM not listed and an empty CFOP.
  EXPECT_EQ(Unidade("7101", "87032310"), QStringLiteral("UNID"));
  EXPECT_EQ(Unidade("7949", "02011000"), QStringLiteral("KG"));
  EXPECT_EQ(Unidade("5501", "02011000"), QStringLiteral("KG"));
  EXPECT_EQ(Unidade("6505", "02011000"), QStringLiteral("KG"));
  EXPECT_EQ(Unidade("5101", "87032310"), QStringLiteral("UN"));
  EXPECT_EQ(Unidade("5501", "99999999"), QStringLiteral("UN"));
  EXPECT_EQ(Unidade("", "87032310"), QStringLiteral("UN"));

  // Loading a file that does not exist must neither throw nor invent a unit: the table stays empty
  // and an export CFOP falls back to the item's own unit.
  TNFeSerializer Vazio;
  Vazio.CarregaTabelaNT2016001(Pasta.filePath(QStringLiteral("nao-existe.csv")));
  EXPECT_EQ(
      UnidadeTributavelExportacao(Vazio, QStringLiteral("7101"), QStringLiteral("87032310"), QStringLiteral("UN")),
      QStringLiteral("UN"));
}

} // namespace formato_nfe
