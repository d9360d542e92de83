// Text-to-value conversions of the NF-e readers.
#include "fiscal/model/ConversaoLeitor.h"
#include "tests/fiscal/model/ImpressaoQt.h"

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
  EXPECT_EQ(LeInteiro(u"", 1), 1);
  EXPECT_EQ(LeInteiro(u"1.0", 1), 1);
  EXPECT_EQ(LeInteiro(u"x", 0), 0);
  EXPECT_EQ(LeInteiro(u"-1"), -1);
}

TEST(ConversaoLeitor, DatasEHoras)
{
  const std::pair<const char*, QDateTime> Casos[] = {
      {"2024-03-15T10:20:30-03:00", QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))},
      {"2024-03-15T10:20:30+01:00", QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))},
      {"2024-03-15", QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
      {"2024-03-15T10:20", QDateTime(QDate(2024, 3, 15), QTime(10, 20))},
      {"2024-03-15 08:05:09", QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9))},
      {"", QDateTime()},
      {"15/03/2024", QDateTime()},
      {"2024-02-30T10:00:00", QDateTime()},
      {"2024-03-15T25:00:00", QDateTime()},
  };
  for (const auto& [sTexto, dhEsperado] : Casos)
    EXPECT_EQ(LeDataHora(QString::fromLatin1(sTexto)), dhEsperado) << sTexto;
}

TEST(ConversaoLeitor, DatasInteiras)
{
  EXPECT_EQ(LeData(u"2024-03-15"), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  EXPECT_TRUE(LeData(u"").isNull());
  EXPECT_TRUE(LeData(u"2024-03-15T10:00:00").isNull());
  EXPECT_TRUE(LeData(u"2024-13-01").isNull());
}
} // namespace
