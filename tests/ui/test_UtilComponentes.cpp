/*
 * Checks date arithmetic, character counting, zebra row painting and the rewriting of SQL text for
 * SQL Server. Date and SQL cases sit in tables of input and expected result, walked in a loop that
 * names the current case when an expectation fails. The painting test draws single cells through
 * the delegate into an image and judges them by one pixel.
 */
#include "ui/UtilComponentes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

namespace {

TEST(UtilComponentes, AnoBissextoEDiasNoMes)
{
  EXPECT_FALSE(AnoBissexto(1900));
  EXPECT_TRUE(AnoBissexto(2000));
  EXPECT_TRUE(AnoBissexto(2024));
  EXPECT_FALSE(AnoBissexto(2023));
  EXPECT_EQ(DiasNoMes(2, 2024), 29);
  EXPECT_EQ(DiasNoMes(2, 2023), 28);
  EXPECT_EQ(DiasNoMes(4, 1999), 30);
  EXPECT_EQ(DiasNoMes(12, 2023), 31);
  // A month outside the calendar gives 0 days, not an error.
  EXPECT_EQ(DiasNoMes(13, 2023), 0);
}

struct TCasoData
{
  int iMeses;
  QDate dDe;
  QDate dPara;
};

TEST(UtilComponentes, IncrementaMes)
{
  // Going forward, the day is kept if the target month has it (30 November plus 25 months is 30
  // December) and cut to the month's end if not (31 January to 28 February). Going back, the
  // starts on day 28, 30 or 31 land on the last day of the target month, even when they are not
  // the last of their own: 30 January goes to 31 December. Day 15 stays 15 both ways.
  const TCasoData aCasos[] = {
      {1, QDate(2023, 1, 31), QDate(2023, 2, 28)},    {-1, QDate(2024, 3, 31), QDate(2024, 2, 29)},
      {-13, QDate(2024, 1, 15), QDate(2022, 12, 15)}, {11, QDate(2023, 12, 15), QDate(2024, 11, 15)},
      {-1, QDate(2023, 4, 30), QDate(2023, 3, 31)},   {-1, QDate(2024, 1, 30), QDate(2023, 12, 31)},
      {-12, QDate(2025, 2, 28), QDate(2024, 2, 29)},  {-1, QDate(2024, 2, 28), QDate(2024, 1, 31)},
      {12, QDate(2024, 2, 29), QDate(2025, 2, 28)},   {0, QDate(2024, 5, 31), QDate(2024, 5, 31)},
      {-1, QDate(2024, 5, 15), QDate(2024, 4, 15)},   {25, QDate(2023, 11, 30), QDate(2025, 12, 30)},
  };
  for (const TCasoData& c : aCasos) {
    SCOPED_TRACE(QString("%1 meses de %2").arg(c.iMeses).arg(c.dDe.toString(Qt::ISODate)).toStdString());
    EXPECT_EQ(IncrementaMes(c.iMeses, c.dDe), c.dPara);
  }
  const QDateTime dtComHora(QDate(2023, 1, 31), QTime(10, 30));
  // The time of day must survive even when the day is cut from 31 to 28.
  EXPECT_EQ(IncrementaMes(1, dtComHora), QDateTime(QDate(2023, 2, 28), QTime(10, 30)));
  EXPECT_FALSE(IncrementaMes(1, QDateTime()).isValid());
}

TEST(UtilComponentes, IncrementaAnoEAnoQuatroDigitos)
{
  EXPECT_EQ(IncrementaAno(1, QDate(2024, 2, 29)), QDate(2025, 2, 28));
  // Follows the same backward rule as 12 months in IncrementaMes: 28 February 2025 reaches the
  // leap day of 2024.
  EXPECT_EQ(IncrementaAno(-1, QDate(2025, 2, 28)), QDate(2024, 2, 29));
  EXPECT_EQ(IncrementaAno(-1, QDateTime(QDate(2025, 2, 28), QTime(8, 0))), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
  EXPECT_EQ(AnoQuatroDigitos(QDate(2024, 6, 1)), 2024);
  // Years of two digits split at 50: 49 becomes 2049 and 50 becomes 1950. A full year such as 2024
  // is kept.
  EXPECT_EQ(AnoQuatroDigitos(QDate(49, 6, 1)), 2049);
  EXPECT_EQ(AnoQuatroDigitos(QDateTime(QDate(50, 6, 1), QTime())), 1950);
}

TEST(UtilComponentes, QtdeCaractere)
{
  EXPECT_EQ(QtdeCaractere(QString(), 'a'), 0);
  // Case counts: ignoring it would give 4 here, not 2.
  EXPECT_EQ(QtdeCaractere("aAbaA", 'a'), 2);
  EXPECT_EQ(QtdeCaractere("aAbaA", 'A'), 2);
}

// Paints one cell of the given row into a white image; returns the colour of its corner.
QRgb PintaCelula(const QAbstractItemModel& modelo, int iLinha, bool bSelecionada)
{
  QImage imagem(40, 20, QImage::Format_ARGB32);
  imagem.fill(Qt::white);
  QPainter painter(&imagem);
  QStyleOptionViewItem opcao;
  opcao.rect = QRect(0, 0, 40, 20);
  opcao.state = QStyle::State_Enabled;
  if (bSelecionada)
    opcao.state |= QStyle::State_Selected;
  TDelegateLinhaZebrada delegate;
  delegate.paint(&painter, opcao, modelo.index(iLinha, 0));
  painter.end();
  // The items hold no text, so the corner shows the row's background alone.
  return imagem.pixel(1, 1);
}

TEST(UtilComponentes, LinhaZebradaNosRegistrosPares)
{
  QStandardItemModel modelo(6, 1);
  for (int iLinha = 0; iLinha < 6; ++iLinha) {
    SCOPED_TRACE(iLinha + 1);
    // Records count from 1, so model row 1 is record 2 and gets the zebra colour, while row 0
    // stays white. A selected cell must not show that colour on either kind of row.
    const bool bPar = (iLinha + 1) % 2 == 0;
    EXPECT_EQ(PintaCelula(modelo, iLinha, false), bPar ? rgbLinhaZebrada : qRgb(255, 255, 255));
    EXPECT_NE(PintaCelula(modelo, iLinha, true), rgbLinhaZebrada);
  }
}

struct TCasoSQL
{
  const char* sEntrada;
  const char* sEsperado;
};

TEST(UtilComponentes, ConverteSQLComponentes)
{
  // Expected rewriting: the space between SUM and its parenthesis goes, and a bare join condition
  // is wrapped in parentheses up to the next JOIN, the ORDER BY or the end. A condition that
  // already has them only loses the space after ON. Concatenation turns into + with the operands
  // cast to varchar, except literals, and ON inside a quoted text is left alone.
  const TCasoSQL aCasos[] = {
      {"SELECT A.X, SUM (A.Y) FROM TAB1 A INNER JOIN TAB2 B ON B.K = A.K",
       "SELECT A.X, SUM(A.Y) FROM TAB1 A INNER JOIN TAB2 B ON (B.K = A.K)"},
      {"SELECT SUM  (A.Y) FROM TAB1 A JOIN TAB2 B ON B.K = A.K JOIN TAB3 C ON C.K = B.K",
       "SELECT SUM(A.Y) FROM TAB1 A JOIN TAB2 B ON (B.K = A.K) JOIN TAB3 C ON (C.K = B.K)"},
      {"SELECT A.X FROM TAB1 A INNER JOIN TAB2 B ON B.K = A.K ORDER BY A.X",
       "SELECT A.X FROM TAB1 A INNER JOIN TAB2 B ON (B.K = A.K) ORDER BY A.X"},
      {"SELECT * FROM A INNER JOIN B ON (B.K = A.K) WHERE A.X = 1",
       "SELECT * FROM A INNER JOIN B ON(B.K = A.K) WHERE A.X = 1"},
      {"SELECT A.NOME || ' ' || CURRENT_DATE FROM TAB1 A WHERE A.X = 'ON x'",
       "SELECT cast(A.NOME as varchar(1000))+' '+cast(CURRENT_TIMESTAMP as varchar(1000))FROM TAB1 A WHERE A.X = 'ON "
       "x'"},
  };
  for (const TCasoSQL& c : aCasos) {
    SCOPED_TRACE(c.sEntrada);
    EXPECT_EQ(ConverteSQLComponentes(c.sEntrada, "SQLSERVER", 1, false).toStdString(), c.sEsperado);
  }
  // For ORACLE the text comes back as it went in, with the space after SUM and the one at the end.
  EXPECT_EQ(ConverteSQLComponentes("SELECT SUM (X) FROM T ", "ORACLE", 1, false).toStdString(),
            "SELECT SUM (X) FROM T ");
}

} // namespace
