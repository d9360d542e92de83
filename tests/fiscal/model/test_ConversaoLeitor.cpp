// Text-to-value conversions of the NF-e readers.
#include "fiscal/model/ConversaoLeitor.h"
#include "tests/support/DataHoraEscrita.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {
TEST(ConversaoLeitor, Numeros)
{
  const std::pair<const char*, double> Casos[] = {
      {"10.5000", 10.5}, {"0.01", 0.01}, {"", 0},    {"10,50", 0}, {"1.234,56", 0},
      {"abc", 0},        {"-3.2", -3.2}, {"nan", 0}, {"inf", 0},   {" 7.25 ", 7.25},
  };
  for (const auto& [sTexto, dEsperado] : Casos)
    EXPECT_DOUBLE_EQ(LeNumero(QString::fromLatin1(sTexto)), dEsperado) << sTexto;
}

TEST(ConversaoLeitor, Inteiros)
{
  EXPECT_EQ(LeInteiro(u"3550308"), 3550308);
  EXPECT_EQ(LeInteiro(u""), 0);
  // The second argument is what comes back for empty or unreadable text; without it the fallback
  // is 0.
  EXPECT_EQ(LeInteiro(u"", 1), 1);
  EXPECT_EQ(LeInteiro(u"1.0", 1), 1);
  EXPECT_EQ(LeInteiro(u"x", 0), 0);
  EXPECT_EQ(LeInteiro(u"-1"), -1);
}

TEST(ConversaoLeitor, DigitosInteirosDosDecimaisDoLayout)
{
  // Names match whole and by case: vProd has 13 integer digits, while vProdutos and VPROD are
  // unknown and give 0.
  const std::pair<const char*, int> Casos[] = {
      {"adRemCBS", 3}, {"pMixGN", 2},  {"pICMS", 3}, {"qCom", 11},     {"qLote", 8}, {"vProd", 13},
      {"vUnid", 11},   {"vUnCom", 11}, {"xProd", 0}, {"vProdutos", 0}, {"", 0},      {"VPROD", 0},
  };
  for (const auto& [sNome, nDigitos] : Casos)
    EXPECT_EQ(DigitosInteirosDoLayout(sNome), nDigitos) << sNome;
}

TEST(ConversaoLeitor, DatasEHoras)
{
  // The date and time as written, whatever the offset after them and the machine's zone.
  const std::pair<const char*, QDateTime> Casos[] = {
      {"2024-03-15T10:20:30-03:00", DataHoraEscrita(2024, 3, 15, 10, 20, 30)},
      {"2024-03-15T10:20:30+01:00", DataHoraEscrita(2024, 3, 15, 10, 20, 30)},
      {"2024-03-15", DataHoraEscrita(2024, 3, 15)},
      {"2024-03-15T10:20", DataHoraEscrita(2024, 3, 15, 10, 20)},
      {"2024-03-15 08:05:09", DataHoraEscrita(2024, 3, 15, 8, 5, 9)},
      {"", QDateTime()},
      {"15/03/2024", QDateTime()},
      {"2024-02-30T10:00:00", QDateTime()},
      {"2024-03-15T25:00:00", QDateTime()},
  };
  // Impossible dates are refused rather than rolled over, so 30 February gives a null date-time,
  // not 1 March.
  for (const auto& [sTexto, dhEsperado] : Casos)
    EXPECT_EQ(LeDataHora(QString::fromLatin1(sTexto)), dhEsperado) << sTexto;
}

TEST(ConversaoLeitor, DatasInteiras)
{
  EXPECT_EQ(LeData(u"2024-03-15"), DataHoraEscrita(2024, 3, 15));
  EXPECT_TRUE(LeData(u"").isNull());
  // Unlike LeDataHora, LeData refuses a text that goes on with a time instead of cutting it off.
  EXPECT_TRUE(LeData(u"2024-03-15T10:00:00").isNull());
  EXPECT_TRUE(LeData(u"2024-13-01").isNull());
}

// What the layouts of the older documents write, and a date as a stored copy may carry it.
TEST(ConversaoLeitor, HoraSemMinutosHoraSozinhaEDataComBrancos)
{
  // An hour needs a date before it to stand without minutes: "2016-03-10T14" is 14:00, but "14"
  // alone is null. A time with minutes and no date is put on 1899-12-30.
  const std::pair<const char*, QDateTime> DatasHoras[] = {
      {"2016-03-10T14", QDateTime(QDate(2016, 3, 10), QTime(14, 0))},
      {"2016-03-10T14-03:00", QDateTime(QDate(2016, 3, 10), QTime(14, 0))},
      {"2016-03-10T14:25:30.250-03:00", QDateTime(QDate(2016, 3, 10), QTime(14, 25, 30, 250))},
      {"2016-03-10   ", QDateTime(QDate(2016, 3, 10), QTime(0, 0))},
      {"14:25:30", QDateTime(QDate(1899, 12, 30), QTime(14, 25, 30))},
      {"14:25", QDateTime(QDate(1899, 12, 30), QTime(14, 25))},
      {"2016-03-10T14:", QDateTime()},
      {"2016-03-10T99", QDateTime()},
      {"14", QDateTime()},
  };
  for (const auto& [sTexto, dhEsperado] : DatasHoras) {
    const QDateTime dhLido = LeDataHora(QString::fromLatin1(sTexto));
    EXPECT_EQ(dhLido.isValid(), dhEsperado.isValid()) << sTexto;
    // Date and time are compared only for valid expectations; for the others, being invalid is the
    // whole result.
    if (dhEsperado.isValid()) {
      EXPECT_EQ(dhLido.date(), dhEsperado.date()) << sTexto;
      EXPECT_EQ(dhLido.time(), dhEsperado.time()) << sTexto;
    }
  }
  EXPECT_EQ(LeData(u"2016-03-10  ").date(), QDate(2016, 3, 10));
  EXPECT_EQ(LeData(u"2016-03-10\t").date(), QDate(2016, 3, 10));
  EXPECT_TRUE(LeData(u"2016-03-10 x").isNull());
}

// A date-time is the one written, whatever the machine's time zone: midnight of the start of
// Brazilian summer time in 2018 does not exist in that zone, and is read all the same.
TEST(ConversaoLeitor, DatasSemFusoDaMaquina)
{
  QDateTime dhLido, dhData;
  {
    // Fuso lives for the inner block alone, so both texts are read while it is in force and
    // checked after it is gone. The clocks jumped from 00:00 to 01:00 that night, so 00:30 falls
    // in the gap as well.
    const TFusoDoProcesso Fuso("America/Sao_Paulo");
    dhLido = LeDataHora(u"2018-11-04T00:30:00-02:00");
    dhData = LeData(u"2018-11-04");
  }
  ASSERT_TRUE(dhLido.isValid());
  EXPECT_EQ(dhLido.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dhLido.time(), QTime(0, 30));
  ASSERT_TRUE(dhData.isValid());
  EXPECT_EQ(dhData.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dhData.time(), QTime(0, 0));
}
TEST(ConversaoLeitor, DecimalComDigitosDados)
{
  // The CT-e's and the distribution's TDec_1302: 13 integer digits, by the reader's rule.
  const std::pair<const char*, double> Aceitos[] = {
      {"9999999999999.99", 9999999999999.99}, {"0000000000000012.50", 12.5}, {" 4840.42 ", 4840.42}, {"", 0}};
  for (const auto& [sTexto, dEsperado] : Aceitos) {
    pugi::xml_document Doc;
    // load_string parses its own copy of the text, so the temporary string may end with the
    // statement.
    ASSERT_TRUE(Doc.load_string((std::string("<vTPrest>") + sTexto + "</vTPrest>").c_str()));
    EXPECT_DOUBLE_EQ(LeDecimal(TXMLValor(Doc.first_child(), Doc.first_child().text().get()), 13), dEsperado)
        << sTexto;
  }
  // Unlike LeNumero, LeDecimal throws on bad text, though empty text still gives 0.
  // 10000000000000.00 has 14 integer digits, one too many, while the leading zeros accepted above
  // do not count towards the 13. A sign, an exponent or a point with nothing after it is refused
  // too.
  for (const char* sTexto : {"10000000000000.00", "1e20", "nan", "-1.00", "1,50", "abc", "1."}) {
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string((std::string("<vTPrest>") + sTexto + "</vTPrest>").c_str()));
    EXPECT_THROW(LeDecimal(TXMLValor(Doc.first_child(), Doc.first_child().text().get()), 13), EValorInvalido)
        << sTexto;
  }
}
} // namespace
