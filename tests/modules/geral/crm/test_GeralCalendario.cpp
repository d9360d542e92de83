// The dealership calendar: working days of months and ranges across month ends and holidays,
// the value of one date, minutes of days off and validity dates.
#include "tests/modules/geral/crm/CrmTeste.h"

namespace {

class GeralCalendario : public TCrmTeste
{
protected:
  void SetUp() override
  {
    TCrmTeste::SetUp();
    Banco().Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, VALOR_MEIO_TURNO) values (1, 1, 0.5)"});
  }
};

} // namespace

TEST_F(GeralCalendario, DiasUteisDoMesPesamOsMeiosTurnos)
{
  // March 2025: 21 weekdays, the 3rd a holiday (carnival); four of the five Saturdays are half
  // shifts, the last one a day off.
  Calendario(1, 1, QDate(2025, 3, 1), QDate(2025, 3, 31), [](const QDate& d) {
    if (d == QDate(2025, 3, 3))
      return QStringLiteral("F");
    if (d == QDate(2025, 3, 29))
      return QStringLiteral("D");
    if (d.dayOfWeek() == 6)
      return QStringLiteral("1");
    return d.dayOfWeek() == 7 ? QStringLiteral("D") : QStringLiteral("N");
  });
  EXPECT_DOUBLE_EQ(dm->DiasUteis(3, 2025), 22.0); // 20 whole days and 4 Saturdays of 0.5
  EXPECT_DOUBLE_EQ(dm->DiasUteisEmpRev(1, 1, 3, 2025), 22.0);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());

  // Without the parts parameters the half shifts weigh nothing.
  Banco().Executa({"delete from PEC_PARAMETRO"});
  EXPECT_DOUBLE_EQ(dm->DiasUteis(3, 2025), 20.0);
}

TEST_F(GeralCalendario, MesSemCalendarioAvisaComEmpresaERevenda)
{
  Calendario(1, 2, QDate(2025, 3, 1), QDate(2025, 3, 31), DiaSemana);
  EXPECT_DOUBLE_EQ(dm->DiasUteisEmpRev(1, 2, 3, 2025), 21.0);
  EXPECT_DOUBLE_EQ(dm->DiasUteisEmpRev(1, 2, 4, 2025), 0.0);
  Apl().SetRevenda(2);
  EXPECT_DOUBLE_EQ(dm->DiasUteis(4, 2025), 0.0);
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("[Erro 2043] Emp/Rev/Mes/Ano [1.2] [4] [2025] não possui calendário definido.\r\n"
                              "Definir em Configuração > Cadastros > Calendário."));
  EXPECT_EQ(dialogos.Mensagens[1].sMensagem,
            QString::fromUtf8("[Erro 2043] Emp/Rev/Mes/Ano [12] [4] [2025] não possui calendário definido.\r\n"
                              "Definir em Configuração > Cadastros > Calendário."));
}

TEST_F(GeralCalendario, DiasUteisDeUmPeriodo)
{
  // February and March 2025, weekdays; March 3 and 4 are carnival holidays.
  Calendario(1, 1, QDate(2025, 2, 1), QDate(2025, 3, 31), [](const QDate& d) {
    if (d == QDate(2025, 3, 3) || d == QDate(2025, 3, 4))
      return QStringLiteral("F");
    return DiaSemana(d);
  });
  const struct
  {
    const char* sCaso;
    QDateTime dtIni;
    QDateTime dtFim;
    double dDias;
  } Casos[] = {
      {"one month", QDateTime(QDate(2025, 2, 1), QTime()), QDateTime(QDate(2025, 2, 28), QTime()), 20},
      {"across the month end, holidays left out", QDateTime(QDate(2025, 2, 24), QTime()),
       QDateTime(QDate(2025, 3, 7), QTime()), 8},
      {"start inside the month, end included", QDateTime(QDate(2025, 2, 26), QTime()),
       QDateTime(QDate(2025, 2, 27), QTime()), 2},
      {"a single Sunday", QDateTime(QDate(2025, 3, 2), QTime()), QDateTime(QDate(2025, 3, 2), QTime()), 0},
      {"April has no calendar: nothing", QDateTime(QDate(2025, 3, 20), QTime()), QDateTime(QDate(2025, 4, 2), QTime()),
       0},
      {"January has no calendar: nothing", QDateTime(QDate(2025, 1, 31), QTime()),
       QDateTime(QDate(2025, 2, 28), QTime()), 0},
  };
  for (const auto& c : Casos)
    EXPECT_DOUBLE_EQ(dm->DiasUteis(c.dtIni, c.dtFim), c.dDias) << c.sCaso;
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(GeralCalendario, ValorDeUmaData)
{
  Banco().Executa({
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-10', 'N')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-15', '2')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-03', 'F')",
  });
  EXPECT_DOUBLE_EQ(dm->DiasUteis(QDateTime(QDate(2025, 3, 10), QTime(15, 0))), 1.0);
  EXPECT_DOUBLE_EQ(dm->DiasUteis(QDateTime(QDate(2025, 3, 15), QTime())), 0.5);
  EXPECT_DOUBLE_EQ(dm->DiasUteis(QDateTime(QDate(2025, 3, 3), QTime())), 0.0);
  EXPECT_DOUBLE_EQ(dm->DiasUteis(QDateTime(QDate(2025, 3, 4), QTime())), 0.0);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(GeralCalendario, MinutosDeFeriados)
{
  Banco().Executa({
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, TIPO_FERIADO) values (1, 1, "
      "'2025-03-04', 'F', 'N')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, TIPO_FERIADO) values (1, 1, "
      "'2025-03-05', 'F', 'R')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-06', 'N')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-08', 'S')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2025-03-10', 'F')",
  });
  const QDateTime dtIni(QDate(2025, 3, 3), QTime(9, 0));
  // One national holiday: a whole day.
  EXPECT_EQ(dm->NroFeriados(dtIni, QDateTime(QDate(2025, 3, 4), QTime(12, 0))), 1440);
  // Both holidays, the working day and a Saturday off.
  EXPECT_EQ(dm->NroFeriados(dtIni, QDateTime(QDate(2025, 3, 9), QTime(12, 0))), 3 * 1440);
  // A day off that is the processing date counts up to the end instant only: 10:30 is 630 minutes
  // after midnight, the day's remaining 809 whole minutes are left out.
  EXPECT_EQ(dm->NroFeriados(dtIni, QDateTime(QDate(2025, 3, 10), QTime(10, 30))), 3 * 1440 + 1440 - 809);

  // Only national holidays: the regional one does not count.
  Banco().Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, FERIADO_NACIONAL) values (1, 1, 'S')"});
  EXPECT_EQ(dm->NroFeriados(QDateTime(QDate(2025, 3, 5), QTime()), QDateTime(QDate(2025, 3, 5), QTime(18, 0))), 0);
  EXPECT_EQ(dm->NroFeriados(dtIni, QDateTime(QDate(2025, 3, 9), QTime(12, 0))), 2 * 1440);
}

TEST_F(GeralCalendario, DataDeValidadePulaFeriados)
{
  Banco().Executa({
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 2, '2025-03-03', 'F')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 2, '2025-03-04', 'F')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 2, '2025-03-05', 'N')",
      "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 2, '2025-03-08', 'S')",
  });
  const QDateTime dtBase(QDate(2025, 2, 28), QTime(14, 25));
  // Two holidays in a row after the days added: the day after them, at the same time.
  EXPECT_EQ(dm->CalculaDataValidade(1, 2, 3, dtBase), QDateTime(QDate(2025, 3, 5), QTime(14, 25)));
  // A Saturday off is no holiday, and a date without a row is taken as it is.
  EXPECT_EQ(dm->CalculaDataValidade(1, 2, 8, dtBase), QDateTime(QDate(2025, 3, 8), QTime(14, 25)));
  EXPECT_EQ(dm->CalculaDataValidade(1, 2, 30, dtBase), QDateTime(QDate(2025, 3, 30), QTime(14, 25)));
  // Another dealership has no holidays on those days.
  EXPECT_EQ(dm->CalculaDataValidade(1, 1, 3, dtBase), QDateTime(QDate(2025, 3, 3), QTime(14, 25)));
}
