// The utilities library: date arithmetic, text probes and the password transformation.
#include "platform/Utilitarios.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Utilitarios;

namespace {

TEST(Utilitarios, DatasDoMes)
{
  // 2024 is a leap year, so the last day of February is 29; the December case checks that the
  // month's end does not slip into the next year.
  const QDate d(2024, 2, 17);
  EXPECT_EQ(Ano(d), 2024);
  EXPECT_EQ(Mes(d), 2);
  EXPECT_EQ(PrimeiroDiaTdt(d), QDate(2024, 2, 1));
  EXPECT_EQ(UltimoDiaTdt(d), QDate(2024, 2, 29));
  EXPECT_EQ(UltimoDiaTdt(QDate(2023, 12, 5)), QDate(2023, 12, 31));
  // A null date counts as day 0 of the serial count, 30/12/1899: hence the year 1899 here and 2
  // for 1 January 1900. Day 0 was a Saturday, so a remainder of 4 by 7 is a Wednesday.
  EXPECT_EQ(Ano(QDate()), 1899);
  EXPECT_EQ(Juliano(QDate()), 0);
  EXPECT_EQ(Juliano(QDate(1900, 1, 1)), 2);
  EXPECT_EQ(Juliano(QDate(2024, 1, 31)) % 7, 4); // a Wednesday
}

TEST(Utilitarios, SomaMesEAno)
{
  struct TCaso
  {
    QDate dData;
    int iMeses;
    QDate dEsperada;
  };
  // The day is kept where the target month has it and cut to that month's last day where not: 31
  // January plus 1 gives 29 February. Months carry over years both ways: May 2024 less 17 is
  // December 2022.
  const TCaso casos[] = {
      {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},    {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},
      {QDate(2024, 1, 15), -1, QDate(2023, 12, 15)},  {QDate(2024, 11, 30), 14, QDate(2026, 1, 30)},
      {QDate(2024, 5, 10), -17, QDate(2022, 12, 10)}, {QDate(2024, 5, 10), 0, QDate(2024, 5, 10)},
  };
  for (const auto& c : casos)
    EXPECT_EQ(SomaMes(c.dData, c.iMeses), c.dEsperada) << c.dData.toString().toStdString() << " " << c.iMeses;
  EXPECT_EQ(SomaAno(QDate(2024, 2, 29), 1), QDate(2025, 2, 28));
  EXPECT_EQ(SomaAno(QDate(2024, 2, 29), -4), QDate(2020, 2, 29));
  // Only year and month count, first date minus second: 31 December to 1 March is 3 months though
  // just 61 days pass.
  EXPECT_EQ(DifMes(QDate(2024, 3, 1), QDate(2023, 12, 31)), 3);
  EXPECT_EQ(DifMes(QDate(2023, 12, 31), QDate(2024, 3, 1)), -3);
  EXPECT_EQ(DifMes(QDate(2024, 3, 31), QDate(2024, 3, 1)), 0);
}

TEST(Utilitarios, TextosDeAnoEMes)
{
  EXPECT_EQ(SomaMesAnoMes("202312", 1), "202401");
  EXPECT_EQ(SomaMesAnoMes("202401", -13), "202212");
  // With the month padded to two digits, text order is date order: "202410" sorts before "202412".
  EXPECT_LT(SomaMesAnoMes("202409", 1), SomaMesAnoMes("202409", 3));
  // Six characters are not enough: a non-digit throws, and so does month 13.
  EXPECT_THROW(SomaMesAnoMes("2024-1", 1), std::invalid_argument);
  EXPECT_THROW(SomaMesAnoMes("202413", 1), std::invalid_argument);
  EXPECT_EQ(DmaPAmd("31/01/2024"), 20240131);
  EXPECT_EQ(DmaPAmd("5/2/24"), 20240205);
  // A day the calendar lacks gives 0 instead of rolling into March.
  EXPECT_EQ(DmaPAmd("31/02/2024"), 0);
  // Both yyyymmdd and yyyymm are taken; the day is dropped.
  EXPECT_EQ(AmPMesAno(QString::number(DmaPAmd("31/01/2024"))), "01/2024");
  EXPECT_EQ(AmPMesAno(QString::number(DmaPAmd("01/01/2024"))), AmPMesAno("20240131"));
  EXPECT_EQ(AmPMesAno("202312"), "12/2023");
  EXPECT_EQ(AmPMesAno("abc"), "");
}

TEST(Utilitarios, Sondas)
{
  EXPECT_TRUE(IsDate("29/02/2024"));
  EXPECT_FALSE(IsDate("29/02/2023"));
  EXPECT_FALSE(IsDate("2024-02-01"));
  EXPECT_FALSE(IsDate(""));
  // Point and comma both serve as the decimal mark, and spaces around are accepted, but a second
  // mark, a lone sign or trailing text is not.
  const std::pair<const char*, bool> numeros[] = {{"12", true},  {"-1.5", true},   {"1,5", true},
                                                  {" 7 ", true}, {"1.2.3", false}, {"", false},
                                                  {"-", false},  {"12a", false},   {"88010-000", false}};
  for (const auto& [s, b] : numeros)
    EXPECT_EQ(IsNumber(s), b) << s;
  // Separators are counted, not fields: three parts give 2.
  EXPECT_EQ(NumStr("a;b;c'", u';'), 2);
  EXPECT_EQ(NumStr("", u';'), 0);
  // The first argument is a set of characters, each removed wherever it stands; the sequence ".,"
  // never occurs in this text.
  EXPECT_EQ(RetiraStrings(".,", "1.234,56"), "123456");
}

TEST(Utilitarios, CriptEhReversivelENaoGuardaOTexto)
{
  const QString textos[] = {"", "senha", "S3nh@ Forte!~", "çãõ ÁÉ", QString(200, u'x')};
  for (const QString& s : textos) {
    const QString sGuardado = Cript(s);
    EXPECT_EQ(sGuardado.size(), s.size());
    EXPECT_EQ(DeCript(sGuardado), s);
    // The empty text cannot change, and the one starting with "ç" (code 231) is left out of this
    // check; both must still come back whole.
    if (s.size() > 3 && s.at(0).unicode() < 127)
      EXPECT_NE(sGuardado, s);
  }
  // The result depends on the position too: equal letters side by side come out different.
  EXPECT_NE(Cript("aaaa").at(0), Cript("aaaa").at(1));
  for (QChar c : Cript("abc~!XYZ 123"))
    EXPECT_TRUE(c == u' ' || (c >= u'!' && c <= u'~'));
}

TEST(Utilitarios, CriptComChave)
{
  const QString textos[] = {"", "senha", "S3nh@ Forte!~", "çãõ ÁÉ", QString(200, u'x')};
  for (const QString& s : textos) {
    // Without a key, the plain transformation the suite reads.
    EXPECT_EQ(Cript(s, QString()), Cript(s));
    EXPECT_EQ(DeCript(Cript(s, "chave"), "chave"), s);
    EXPECT_EQ(Cript(s, "chave").size(), s.size());
  }
  EXPECT_NE(Cript("senha", "chave"), Cript("senha"));
  EXPECT_NE(Cript("senha", "chave"), Cript("senha", "outra"));
  // A wrong key must not give the text back.
  EXPECT_NE(DeCript(Cript("senha", "chave"), "outra"), "senha");
}

} // namespace
