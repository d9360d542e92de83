#pragma once
// Dates of the shared helpers: SQL date literals per database kind, the date arithmetic of
// the utilities library, weekday names and ISO date-time texts.

#include "platform/Utilitarios.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

using Utilitarios::AmPMesAno;
using Utilitarios::Ano;
using Utilitarios::DifMes;
using Utilitarios::DmaPAmd;
using Utilitarios::IsDate;
using Utilitarios::Juliano;
using Utilitarios::Mes;
using Utilitarios::PrimeiroDiaTdt;
using Utilitarios::SomaAno;
using Utilitarios::SomaMes;
using Utilitarios::SomaMesAnoMes;
using Utilitarios::UltimoDiaTdt;

// The process's short date and time formats.
inline QString FormatoDataCurta() { return QStringLiteral("dd/MM/yyyy"); }
inline QString FormatoHora() { return QStringLiteral("HH:mm:ss"); }

// A date (or date-time) as a complete SQL literal of the database kind ("ORACLE",
// "SQLSERVER", "INTERBASE", "DB2"), to stand right after a comparison operator.
// Throws std::invalid_argument for an unknown kind.
QString DataPSql(const QString& sBancoDados, const QDate& dData);
QString DataHoraPSql(const QString& sBancoDados, const QDateTime& dtDataHora);
inline QString DataPSql(const QDate& dData, const QString& sBancoDados) { return DataPSql(sBancoDados, dData); }
inline QString DataHoraPSql(const QDateTime& dtDataHora, const QString& sBancoDados)
{
  return DataHoraPSql(sBancoDados, dtDataHora);
}

// Weekday name: kind 1 Portuguese ("Sábado", "Domingo", "Segunda" ...), kind 2 Spanish;
// empty for another kind or a date before day 0.
QString DiaDaSemana(int iTipo, const QDate& dData);
// Day 1 of the date's month.
QDate PrimeiroDiaMes(const QDate& dData);
// An ISO date-time text ("2024-01-31T10:20:30", also with fractions of a second and a zone
// offset, which is left out) read with the date order of sPadrao ("yyyy-mm-dd"); the time
// of day may be missing. An invalid QDateTime when the text is no date-time.
QDateTime StrISOParaDataHora(const QString& sTexto, const QString& sPadrao);

// Time-zone bias in minutes west of UTC (180 for UTC-3), as the fiscal documents' time zone is
// kept, of the zone at that instant: summer time included when the zone had it then. 0 for an
// invalid zone.
int BiasFusoHorario(const QTimeZone& fuso, const QDateTime& dtInstante);
// A date and time as a local date-time. One that the machine's zone skips (the hour in which a
// summer time began) keeps its date and time, at the offset the zone had before the change,
// instead of becoming invalid.
QDateTime DataHoraLocal(const QDate& dData, const QTime& tHora);
// The local date-time a value stands for: its date and time as written, whatever zone Qt holds it in
// (the NF-e readers and Qt's date edits keep theirs in Qt::UTC only to hold them unchanged).
inline QDateTime DataHoraLocal(const QDateTime& dt)
{
  return dt.timeSpec() == Qt::LocalTime && dt.isValid() ? dt : DataHoraLocal(dt.date(), dt.time());
}
// Midnight of a date as written, where its business day starts: also on a day whose midnight
// the zone skips (QDate::startOfDay gives 01:00 there, and a day counted from it is short).
inline QDateTime InicioDoDia(const QDate& dData) { return DataHoraLocal(dData, QTime(0, 0)); }
// Date-time arithmetic on the clock as written, as the suite's date-times count it: a day is
// 24 hours also across a change of summer time, and the machine's zone plays no part.
// The milliseconds from dtDe to dtAte.
qint64 MilissegundosEntre(const QDateTime& dtDe, const QDateTime& dtAte);
// The date-time iSegundos after dt (before it when negative): UTC for a UTC one, otherwise the
// local date-time DataHoraLocal gives for the date and time reached.
QDateTime MaisSegundos(const QDateTime& dt, qint64 iSegundos);
// The date and time a text of the Qt format sFormato writes, as DataHoraLocal gives them (a date
// alone at midnight, also on a day whose midnight the zone skips); invalid when the text does not
// match.
QDateTime LeDataHoraFormato(const QString& sTexto, const QString& sFormato);
// An ISO 8601 date-time text: one with a zone offset (or Z) is the instant it names, in local
// time (with the date and time written when the zone gives them that offset, cut to whole
// minutes as ISO 8601 writes it, also in an hour or minutes the zone skips); one without is the
// local date and time it writes, as DataHoraLocal gives them (also in an hour the machine's zone
// skips, which Qt reads as no date-time); a date alone is InicioDoDia of it. Invalid for any
// other text.
QDateTime LeDataHoraISO(const QString& sTexto);
// A date-time as the workstation writes it ("dd/mm/yyyy", then " HH:mm:ss" unless it is
// midnight): the form in which dates cross between the two halves of a module pair.
QString DateTimeToStr(const QDateTime& dtDataHora);
// Reads that text back (also without seconds or leading zeros); throws std::invalid_argument
// for a text that is no date.
QDateTime StrToDateTime(const QString& sTexto);
