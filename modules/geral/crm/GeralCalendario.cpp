// The dealership calendar (GER_CALENDARIO): working days of a month or a range, the value of a
// date, minutes of days off and validity dates that skip holidays.
#include "modules/geral/GeralServer.h"

#include "modules/geral/crm/CrmComum.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "db/Conexao.h"

#include <QJsonValue>

namespace {

// "N" counts a whole day, the half shifts "1" and "2" dMeioTurno, anything else nothing.
double ValorDaData(const QString& sTipo, double dMeioTurno)
{
  // Trimmed, because a fixed-width column can come back padded with spaces and would then match
  // none of the codes.
  const QString s = sTipo.trimmed();
  if (s == u"N")
    return 1;
  if (s == u"1" || s == u"2")
    return dMeioTurno;
  return 0;
}

double MeioTurno(TdmConexao& con, int iEmpresa, int iRevenda)
{
  const TResultadoConsulta r =
      con.Consulta(QStringLiteral("select VALOR_MEIO_TURNO from PEC_PARAMETRO where EMPRESA = :EMPRESA and "
                                  "REVENDA = :REVENDA"),
                   {{QStringLiteral("EMPRESA"), iEmpresa}, {QStringLiteral("REVENDA"), iRevenda}});
  return r.Real(0, QStringLiteral("VALOR_MEIO_TURNO"));
}

// The calendar rows of the company and dealership between two dates, in date order.
TResultadoConsulta Calendario(TdmConexao& con, int iEmpresa, int iRevenda, const QDate& dIni, const QDate& dFim)
{
  return con.Consulta(QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA, TIPO_FERIADO from GER_CALENDARIO "
                                     "where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                                     "and DTA_CALENDARIO between :DATAINI and :DATAFIM order by DTA_CALENDARIO"),
                      {{QStringLiteral("EMPRESA"), iEmpresa},
                       {QStringLiteral("REVENDA"), iRevenda},
                       {QStringLiteral("DATAINI"), dIni},
                       {QStringLiteral("DATAFIM"), dFim}});
}

double DiasUteisDoMes(TdmConexao& con, int iEmpresa, int iRevenda, int iMes, int iAno, const QString& sEmpRev,
                      TDBXCallback* cbPfMensagem)
{
  const QDate dPrimeiro(iAno, iMes, 1);
  // Going through the first day of the next month gives the right length for any month: for
  // February 2024, 1 March less one day is 29 February.
  const QDate dUltimo = dPrimeiro.addMonths(1).addDays(-1);
  const double dMeioTurno = MeioTurno(con, iEmpresa, iRevenda);
  const TResultadoConsulta r = Calendario(con, iEmpresa, iRevenda, dPrimeiro, dUltimo);
  // Without calendar rows the answer is 0, the same value as a month with no working days. The
  // message is what tells the two apart, and a null callback leaves it out.
  if (r.Vazio()) {
    if (cbPfMensagem)
      cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtError#$#[Erro 2043] Emp/Rev/Mes/Ano [%1] [%2] [%3] não possui "
                                                      "calendário definido.\r\nDefinir em Configuração > Cadastros > "
                                                      "Calendário.")
                                           .arg(sEmpRev)
                                           .arg(iMes)
                                           .arg(iAno)));
    return 0;
  }
  // With a half-shift value of 0.5, 21 rows of type "N" and 4 of type "1" give 21 + 4 x 0.5 = 23.
  double dDias = 0;
  for (qsizetype i = 0; i < r.Quantidade(); ++i)
    dDias += ValorDaData(r.Texto(i, QStringLiteral("TIPO_DA_DATA")), dMeioTurno);
  return dDias;
}

// TIPO_DA_DATA of one date; nullopt without a row.
std::optional<QString> TipoDaData(TdmConexao& con, int iEmpresa, int iRevenda, const QDate& dData)
{
  const TResultadoConsulta r = Calendario(con, iEmpresa, iRevenda, dData, dData);
  if (r.Vazio())
    return std::nullopt;
  return r.Texto(0, QStringLiteral("TIPO_DA_DATA")).trimmed();
}

} // namespace

double TdmGeralServer::DiasUteisA(int Mes, int Ano, TDBXCallback* cbPfMensagem)
{
  const TAplicacao& apl = *pPvAplicacao;
  return DiasUteisDoMes(*pPvConexao, apl.Empresa(), apl.Revenda(), Mes, Ano,
                        QString::number(apl.Empresa()) + QString::number(apl.Revenda()), cbPfMensagem);
}

double TdmGeralServer::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, TDBXCallback* cbPfMensagem)
{
  return DiasUteisDoMes(*pPvConexao, Empresa, Revenda, Mes, Ano, QStringLiteral("%1.%2").arg(Empresa).arg(Revenda),
                        cbPfMensagem);
}

// Walks the range one calendar month at a time and adds up the rows that fall inside it. From 10
// January to 5 February, the first pass counts 10 to 31 January, the second 1 to 5 February, and
// the cursor then stands on 1 March, past the end. A range whose end lies before its start still
// reads one month, but no row passes both bounds and the result is 0.
double TdmGeralServer::DiasUteisB(const QDateTime& pDataIni, const QDateTime& pDataFim)
{
  const TAplicacao& apl = *pPvAplicacao;
  const double dMeioTurno = MeioTurno(*pPvConexao, apl.Empresa(), apl.Revenda());
  QDateTime dtCursor = pDataIni;
  double dDias = 0;
  do {
    const QDate dPrimeiro = PrimeiroDiaTdt(dtCursor.date());
    const QDate dUltimo = UltimoDiaTdt(dtCursor.date());
    const TResultadoConsulta r = Calendario(*pPvConexao, apl.Empresa(), apl.Revenda(), dPrimeiro, dUltimo);
    // A month of the range without its calendar makes the whole count unknown.
    if (r.Vazio())
      return 0;
    for (qsizetype i = 0; i < r.Quantidade(); ++i) {
      // Calendar days are compared at midnight. A start of 10 January at 08:00 therefore leaves 10
      // January out, while an end at any time of its day still takes that day in.
      const QDateTime dtData(r.DataHora(i, QStringLiteral("DTA_CALENDARIO")).date(), QTime(0, 0));
      if (dtData >= dtCursor && dtData <= pDataFim)
        dDias += ValorDaData(r.Texto(i, QStringLiteral("TIPO_DA_DATA")), dMeioTurno);
    }
    // From the second month on the cursor is the first day at midnight, so the lower bound lets
    // the whole month through.
    dtCursor = QDateTime(dUltimo.addDays(1), QTime(0, 0));
  } while (dtCursor <= pDataFim);
  return dDias;
}

double TdmGeralServer::DiasUteisC(const QDate& DataRef)
{
  const TAplicacao& apl = *pPvAplicacao;
  const std::optional<QString> sTipo = TipoDaData(*pPvConexao, apl.Empresa(), apl.Revenda(), DataRef);
  // The half-shift value is read from the database just when the date has a row. A date missing
  // from the calendar counts 0, like a day off.
  return sTipo ? ValorDaData(*sTipo, MeioTurno(*pPvConexao, apl.Empresa(), apl.Revenda())) : 0;
}

int TdmGeralServer::NroFeriados(const QDateTime& DataIni, const QDateTime& DataFim)
{
  const TAplicacao& apl = *pPvAplicacao;
  const TResultadoConsulta par = pPvConexao->Consulta(
      QStringLiteral("select FERIADO_NACIONAL from CAC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), apl.Empresa()}, {QStringLiteral("REVENDA"), apl.Revenda()}});
  const bool bSoNacionais = !par.Vazio() && par.Texto(0, QStringLiteral("FERIADO_NACIONAL")).trimmed() == u"S";
  // The query takes dates, so the time of day in DataIni plays no part and the first day off
  // enters with its full minutes.
  const TResultadoConsulta r = Calendario(*pPvConexao, apl.Empresa(), apl.Revenda(), DataIni.date(), DataFim.date());
  // A day off that is today has only the minutes up to DataFim behind it.
  const int iRestoDoDia = int(DataFim.secsTo(QDateTime(DataFim.date(), QTime(23, 59, 59))) / 60);
  int iMinutos = 0;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // Any type but "N" goes on as a day off, so a half shift also adds the full 1440 minutes.
    if (r.Texto(i, QStringLiteral("TIPO_DA_DATA")).trimmed() == u"N")
      continue;
    if (bSoNacionais && r.Texto(i, QStringLiteral("TIPO_FERIADO")).trimmed() == u"R")
      continue;
    iMinutos += 1440;
    // "Today" is the application's processing date, not the clock of the machine.
    if (r.DataHora(i, QStringLiteral("DTA_CALENDARIO")).date() == apl.DataProcessamento())
      iMinutos -= iRestoDoDia;
  }
  return iMinutos;
}

// Adds NroDias as calendar days and then steps over dates of type "F", keeping the time of day. If
// 24 December plus 1 lands on a 25 December of type "F" and the 26th has another type, the result
// is the 26th. A date without a calendar row ends the search, so the loop cannot run on past the
// end of the calendar.
QDateTime TdmGeralServer::CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QDateTime& DataBase)
{
  QDateTime dtData = DataBase.addDays(NroDias);
  for (;;) {
    const std::optional<QString> sTipo = TipoDaData(*pPvConexao, Empresa, Revenda, dtData.date());
    if (!sTipo || *sTipo != u"F")
      return dtData;
    dtData = dtData.addDays(1);
  }
}
