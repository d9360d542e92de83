// SQL date literals per database kind, weekday names and ISO date-time texts.
#include "app/Datas.h"
#include "app/DialetoBanco.h"

#include "tests/support/BancoTeste.h"
#include "tests/support/FusoDoProcesso.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <stdexcept>

namespace {

TEST(Datas, LiteraisPorTipoDeBanco)
{
  const QDate d(2024, 1, 31);
  const QDateTime dt(d, QTime(10, 20, 30));
  struct TCaso
  {
    const char* sTipo;
    const char* sData;
    const char* sDataHora;
  };
  const TCaso casos[] = {
      {"ORACLE", "TO_DATE('31/01/2024', 'DD/MM/YYYY')", "TO_DATE('31/01/2024 10:20:30', 'DD/MM/YYYY HH24:MI:SS')"},
      {"SQLSERVER", "CONVERT(DATETIME, '20240131', 112)", "CONVERT(DATETIME, '2024-01-31T10:20:30', 126)"},
      {"INTERBASE", "CAST('2024-01-31' AS DATE)", "CAST('2024-01-31 10:20:30' AS TIMESTAMP)"},
      {"DB2", "DATE('2024-01-31')", "TIMESTAMP('2024-01-31-10.20.30')"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(DataPSql(c.sTipo, d), c.sData);
    EXPECT_EQ(DataPSql(d, c.sTipo), c.sData);
    EXPECT_EQ(DataHoraPSql(c.sTipo, dt), c.sDataHora);
    EXPECT_EQ(TDialetoBanco::DoTipo(c.sTipo).Nome(), c.sTipo);
  }
  EXPECT_EQ(DataPSql(" interbase ", QDate()), "CAST('1899-12-30' AS DATE)");
  EXPECT_THROW(DataPSql("MYSQL", d), std::invalid_argument);
}

TEST(Datas, LiteraisDoFirebirdValemNoBanco)
{
  TBancoTeste banco;
  QSqlQuery q(banco.Conexao());
  const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 58));
  ASSERT_TRUE(q.exec("select " + DataPSql("INTERBASE", dt.date()) + ", " + DataHoraPSql("INTERBASE", dt) +
                     " from rdb$database where " + DataPSql("INTERBASE", dt.date()) + " < " +
                     DataHoraPSql("INTERBASE", dt)));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toDate(), dt.date());
  EXPECT_EQ(q.value(1).toDateTime(), dt);
}

TEST(Datas, DiaDaSemana)
{
  EXPECT_EQ(DiaDaSemana(1, QDate(1899, 12, 30)), "Sábado");
  EXPECT_EQ(DiaDaSemana(2, QDate(1900, 1, 1)), "Lunes");
  EXPECT_EQ(DiaDaSemana(1, QDate(2024, 1, 31)), "Quarta");
  EXPECT_EQ(DiaDaSemana(2, QDate(2024, 1, 31)), "Miércoles");
  EXPECT_EQ(DiaDaSemana(1, QDate(2024, 2, 2)), "Sexta");
  EXPECT_EQ(DiaDaSemana(3, QDate(2024, 2, 2)), "");
  EXPECT_EQ(DiaDaSemana(1, QDate(1899, 12, 29)), "");
  EXPECT_EQ(PrimeiroDiaMes(QDate(2024, 2, 29)), QDate(2024, 2, 1));
}

TEST(Datas, StrISOParaDataHora)
{
  const QDateTime dtEsperada(QDate(2024, 1, 31), QTime(10, 20, 30));
  EXPECT_EQ(StrISOParaDataHora("2024-01-31T10:20:30", "yyyy-mm-dd"), dtEsperada);
  EXPECT_EQ(StrISOParaDataHora("2024-01-31t10:20:30", "yyyy-mm-dd"), dtEsperada);
  EXPECT_EQ(StrISOParaDataHora("2024-01-31T10:20:30-03:00", "yyyy-mm-dd"), dtEsperada);
  EXPECT_EQ(StrISOParaDataHora("2024-01-31T10:20:30.250Z", "yyyy-mm-dd"), dtEsperada.addMSecs(250));
  EXPECT_EQ(StrISOParaDataHora("2024-01-31", "yyyy-mm-dd"), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
  EXPECT_EQ(StrISOParaDataHora("31-01-2024 10:20", "dd-mm-yyyy"), dtEsperada.addSecs(-30));
  const char* invalidos[] = {"", "abc", "2024-02-30T10:00:00", "2024-01-31T25:00:00", "2024/01/31"};
  for (const char* s : invalidos)
    EXPECT_FALSE(StrISOParaDataHora(s, "yyyy-mm-dd").isValid()) << s;
}

// Sao Paulo skipped the hour after midnight of 4 November 2018 (summer time began): a text of
// that day is read with the date and time it writes, as the workstation's own texts and ISO texts.
TEST(Datas, TextosDeUmaHoraQueOFusoPula)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  const struct
  {
    QDateTime dt;
    QTime tEsperada;
  } Casos[] = {
      {StrToDateTime("04/11/2018"), QTime(0, 0)},
      {StrToDateTime("04/11/2018 00:30:00"), QTime(0, 30)},
      {StrToDateTime("4/11/2018 0:30:15"), QTime(0, 30, 15)},
      {StrISOParaDataHora("2018-11-04T00:30:00", "yyyy-mm-dd"), QTime(0, 30)},
      {LeDataHoraISO("2018-11-04"), QTime(0, 0)},
      {LeDataHoraISO("2018-11-04T00:30:00"), QTime(0, 30)},
      {LeDataHoraFormato("2018-11-04 00:45", "yyyy-MM-dd HH:mm"), QTime(0, 45)},
      {DataHoraLocal(QDateTime(QDate(2018, 11, 4), QTime(0, 5), Qt::UTC)), QTime(0, 5)},
  };
  for (const auto& c : Casos) {
    ASSERT_TRUE(c.dt.isValid()) << c.tEsperada.toString().toStdString();
    EXPECT_EQ(c.dt.date(), QDate(2018, 11, 4));
    EXPECT_EQ(c.dt.time(), c.tEsperada);
    EXPECT_EQ(DateTimeToStr(c.dt),
              c.tEsperada == QTime(0, 0) ? "04/11/2018" : "04/11/2018 " + c.tEsperada.toString("HH:mm:ss"));
  }
  // Outside the skipped hour: the zone's own local time.
  const QDateTime dtComum = StrToDateTime("05/11/2018 10:00:00");
  EXPECT_EQ(dtComum.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(dtComum.offsetFromUtc(), -2 * 3600);
  EXPECT_FALSE(LeDataHoraFormato("31/02/2018", "dd/MM/yyyy").isValid());
}

// Arithmetic on the clock as written, in São Paulo across the start (4 Nov 2018, 00:00 became
// 01:00) and the end (17 Feb 2019, 00:00 went back to 23:00) of its last summer time.
TEST(Datas, ContasNoRelogioComoEscrito)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  const auto Local = [](int iAno, int iMes, int iDia, int iHora) {
    return QDateTime(QDate(iAno, iMes, iDia), QTime(iHora, 0));
  };
  EXPECT_EQ(MilissegundosEntre(Local(2018, 11, 3, 12), Local(2018, 11, 5, 12)), 2 * 86400000LL);
  EXPECT_EQ(MilissegundosEntre(Local(2019, 2, 16, 12), Local(2019, 2, 17, 12)), 86400000LL);
  EXPECT_EQ(MilissegundosEntre(Local(2019, 2, 17, 12), Local(2019, 2, 16, 12)), -86400000LL);
  EXPECT_EQ(MaisSegundos(Local(2018, 11, 3, 12), 86400), Local(2018, 11, 4, 12));
  EXPECT_EQ(MaisSegundos(Local(2019, 2, 16, 12), 86400), Local(2019, 2, 17, 12));
  EXPECT_EQ(MaisSegundos(Local(2018, 11, 5, 12), -2 * 86400), Local(2018, 11, 3, 12));
  // The end of a day whose midnight the zone skips: its own 23:59:59.
  const QDateTime dtFimDoDia = MaisSegundos(DataHoraLocal(QDate(2018, 11, 4), QTime(0, 0)), 86399);
  EXPECT_EQ(dtFimDoDia.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dtFimDoDia.time(), QTime(23, 59, 59));
  // Landing in the skipped hour keeps the date and time.
  const QDateTime dtPulada = MaisSegundos(Local(2018, 11, 3, 0), 86400 + 1800);
  ASSERT_TRUE(dtPulada.isValid());
  EXPECT_EQ(dtPulada.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dtPulada.time(), QTime(0, 30));
  // A UTC value stays UTC.
  const QDateTime dtUtc(QDate(2018, 11, 3), QTime(12, 0), Qt::UTC);
  EXPECT_EQ(MaisSegundos(dtUtc, 3600), QDateTime(QDate(2018, 11, 3), QTime(13, 0), Qt::UTC));
  EXPECT_EQ(MaisSegundos(dtUtc, 3600).timeSpec(), Qt::UTC);
}

// Before 1914 Sao Paulo kept its local mean time, 3:06:28 behind UTC, which an ISO 8601 offset
// writes cut to "-03:06": a text with that offset keeps its date and time (a time-only value lives
// on 30 Dec 1899), also in the minutes the zone skipped when it left that time (1 Jan 1914, 00:00 to
// 00:06:28). A text in UTC, or with another offset, is the instant it names, worked out by hand
// (10:00 -03:00 is 13:00 UTC, 09:53:32 of the local mean time).
TEST(Datas, DataHoraISOAntesDe1914NoFusoDosUsuarios)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  const struct
  {
    const char* sTexto;
    QDateTime dtEsperada;
  } Casos[] = {
      {"1899-12-30T10:00:00.000-03:06", {QDate(1899, 12, 30), QTime(10, 0)}},
      {"1899-12-30T00:00:00.000-03:06", {QDate(1899, 12, 30), QTime(0, 0)}},
      {"1913-12-31T23:59:59.500-03:06", {QDate(1913, 12, 31), QTime(23, 59, 59, 500)}},
      {"1914-01-01T00:03:00.000-03:06", {QDate(1914, 1, 1), QTime(0, 3)}},
      {"1914-01-01T00:06:27.999-03:06", {QDate(1914, 1, 1), QTime(0, 6, 27, 999)}},
      {"1899-12-30T13:06:28.000Z", {QDate(1899, 12, 30), QTime(10, 0)}},
      {"1899-12-30T10:00:00.000-03:00", {QDate(1899, 12, 30), QTime(9, 53, 32)}},
      {"1914-01-01T00:10:00.000-03:00", {QDate(1914, 1, 1), QTime(0, 10)}},
  };
  for (const auto& c : Casos) {
    const QDateTime dt = LeDataHoraISO(QString::fromLatin1(c.sTexto));
    ASSERT_TRUE(dt.isValid()) << c.sTexto;
    EXPECT_EQ(dt.date(), c.dtEsperada.date()) << c.sTexto;
    EXPECT_EQ(dt.time().toString("HH:mm:ss.zzz").toStdString(),
              c.dtEsperada.time().toString("HH:mm:ss.zzz").toStdString())
        << c.sTexto;
  }
}

TEST(Datas, BiasFusoHorarioDeZonasBrasileiras)
{
  // Minutes west of UTC at noon UTC of the date; Brazil kept summer time until February 2019.
  struct TCaso
  {
    const char* pZona;
    QDate dData;
    int iBias;
  } casos[] = {
      {"America/Sao_Paulo", QDate(2018, 1, 15), 120}, // summer time 2017/2018: UTC-2
      {"America/Sao_Paulo", QDate(2018, 7, 15), 180}, // winter: UTC-3
      {"America/Sao_Paulo", QDate(2018, 11, 3), 180}, // the day before summer time began
      {"America/Sao_Paulo", QDate(2018, 11, 5), 120}, // summer time 2018/2019
      {"America/Sao_Paulo", QDate(2019, 2, 15), 120}, // its last day
      {"America/Sao_Paulo", QDate(2020, 1, 15), 180}, // no summer time any more
      {"America/Cuiaba", QDate(2018, 1, 15), 180},    // UTC-4 with summer time
      {"America/Cuiaba", QDate(2018, 7, 15), 240},
      {"America/Manaus", QDate(2018, 1, 15), 240}, // never had it in these years
      {"America/Noronha", QDate(2024, 6, 1), 120},
      {"America/Rio_Branco", QDate(2010, 6, 1), 240}, // UTC-4 from 2008 to 2013
      {"America/Rio_Branco", QDate(2015, 6, 1), 300},
      {"America/Bahia", QDate(2012, 1, 15), 120}, // summer time of 2011/2012 only
      {"America/Bahia", QDate(2013, 1, 15), 180},
  };
  for (const TCaso& c : casos) {
    const QTimeZone fuso(QByteArray(c.pZona));
    ASSERT_TRUE(fuso.isValid()) << c.pZona;
    EXPECT_EQ(BiasFusoHorario(fuso, QDateTime(c.dData, QTime(12, 0), QTimeZone::utc())), c.iBias)
        << c.pZona << " " << c.dData.toString(Qt::ISODate).toStdString();
  }
  EXPECT_EQ(BiasFusoHorario(QTimeZone(), QDateTime::currentDateTime()), 0);
}

} // namespace
