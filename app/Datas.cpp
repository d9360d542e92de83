#include "app/Datas.h"

#include "app/DialetoBanco.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <stdexcept>

QString DataPSql(const QString& sBancoDados, const QDate& dData)
{
  return TDialetoBanco::DoTipo(sBancoDados).DataPSql(dData);
}

QString DataHoraPSql(const QString& sBancoDados, const QDateTime& dtDataHora)
{
  return TDialetoBanco::DoTipo(sBancoDados).DataHoraPSql(dtDataHora);
}

QString DiaDaSemana(int iTipo, const QDate& dData)
{
  static const char* const portugues[] = {"Sábado", "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
  static const char* const espanhol[] = {"Sábado", "Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes"};
  const int iDia = Juliano(dData);
  if (iDia < 0 || (iTipo != 1 && iTipo != 2))
    return QString();
  return QString::fromUtf8((iTipo == 1 ? portugues : espanhol)[iDia % 7]);
}

QDate PrimeiroDiaMes(const QDate& dData)
{
  const QDate d = dData.isNull() ? Utilitarios::DataZero() : dData;
  return QDate(d.year(), d.month(), 1);
}

QDateTime StrISOParaDataHora(const QString& sTexto, const QString& sPadrao)
{
  // Date order of the pattern: the positions of its first y, m and d.
  const QString sOrdem = sPadrao.toLower();
  std::array<std::pair<qsizetype, char>, 3> partes{
      {{sOrdem.indexOf(u'y'), 'y'}, {sOrdem.indexOf(u'm'), 'm'}, {sOrdem.indexOf(u'd'), 'd'}}};
  if (std::any_of(partes.begin(), partes.end(), [](const auto& p) { return p.first < 0; }))
    return QDateTime();
  std::sort(partes.begin(), partes.end());

  QString s = sTexto;
  s.replace(u'T', u' ').replace(u't', u' ');
  static const QRegularExpression reTexto(QStringLiteral(
      R"(^\s*(\d{1,4})-(\d{1,4})-(\d{1,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,9}))?)?\s*(?:Z|[+-]\d{2}:?\d{2})?)?\s*$)"));
  const QRegularExpressionMatch m = reTexto.match(s);
  if (!m.hasMatch())
    return QDateTime();
  int iAno = 0, iMes = 0, iDia = 0;
  for (int i = 0; i < 3; ++i) {
    const QString sValor = m.captured(i + 1);
    const int iValor = sValor.toInt();
    switch (partes[size_t(i)].second) {
    case 'y': iAno = sValor.size() <= 2 ? iValor + (iValor < 50 ? 2000 : 1900) : iValor; break;
    case 'm': iMes = iValor; break;
    default: iDia = iValor;
    }
  }
  const QDate dData(iAno, iMes, iDia);
  QTime tHora(0, 0);
  if (m.hasCaptured(4)) {
    const QString sFracao = m.captured(7).left(3).leftJustified(3, u'0');
    tHora = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), sFracao.toInt());
  }
  if (!dData.isValid() || !tHora.isValid())
    return QDateTime();
  return DataHoraLocal(dData, tHora);
}

int BiasFusoHorario(const QTimeZone& fuso, const QDateTime& dtInstante)
{
  return fuso.isValid() ? -fuso.offsetFromUtc(dtInstante) / 60 : 0;
}

QDateTime DataHoraLocal(const QDate& dData, const QTime& tHora)
{
  QDateTime dt(dData, tHora);
  if (dt.isValid() || !dData.isValid() || !tHora.isValid())
    return dt;
  const int iDeslocamento = QDateTime(dData.addDays(-1), tHora).offsetFromUtc();
  return QDateTime(dData, tHora, Qt::OffsetFromUTC, iDeslocamento);
}

namespace {
// The date and time as written, in UTC, where every date and time exists and no day is shorter.
QDateTime ComoEscrita(const QDateTime& dt) { return QDateTime(dt.date(), dt.time(), Qt::UTC); }
} // namespace

qint64 MilissegundosEntre(const QDateTime& dtDe, const QDateTime& dtAte)
{
  return ComoEscrita(dtDe).msecsTo(ComoEscrita(dtAte));
}

QDateTime MaisSegundos(const QDateTime& dt, qint64 iSegundos)
{
  if (!dt.isValid() || dt.timeSpec() == Qt::UTC)
    return dt.addSecs(iSegundos);
  const QDateTime dtSomado = ComoEscrita(dt).addSecs(iSegundos);
  return DataHoraLocal(dtSomado.date(), dtSomado.time());
}

QDateTime LeDataHoraFormato(const QString& sTexto, const QString& sFormato)
{
  // Read in UTC, where every date and time exists, then taken as the local one it writes.
  const QDateTime dt = QDateTime::fromString(sTexto + QLatin1String(" UTC"), sFormato + QLatin1String(" t"));
  return dt.isValid() ? DataHoraLocal(dt.date(), dt.time()) : QDateTime();
}

QDateTime LeDataHoraISO(const QString& sTexto)
{
  // A date alone is that day's start (Qt gives 01:00 on a day whose midnight the zone skips).
  if (sTexto.size() == 10)
    if (const QDate d = QDate::fromString(sTexto, Qt::ISODate); d.isValid())
      return InicioDoDia(d);
  const QDateTime dt = QDateTime::fromString(sTexto, Qt::ISODateWithMs);
  if (dt.isValid()) {
    if (dt.timeSpec() == Qt::LocalTime)
      return dt;
    // The date and time written when the machine's zone gives them the offset written: the same
    // instant, as written also in an hour the zone skips (which the local time moves on). An
    // offset of seconds (a local mean time, before 1914 in Brazil) is written cut to its whole
    // minutes ("-03:06" for -3:06:28), and stands for the zone's own.
    const QDateTime dtEscrita = DataHoraLocal(dt.date(), dt.time());
    return dtEscrita.offsetFromUtc() / 60 * 60 == dt.offsetFromUtc() ? dtEscrita : dt.toLocalTime();
  }
  // A text without an offset, read in UTC where every date and time exists (one that has an
  // offset already does not read with a second one).
  const QDateTime dtEscrita = QDateTime::fromString(sTexto + QLatin1Char('Z'), Qt::ISODateWithMs);
  return dtEscrita.isValid() ? DataHoraLocal(dtEscrita.date(), dtEscrita.time()) : QDateTime();
}

QString DateTimeToStr(const QDateTime& dtDataHora)
{
  QString s = dtDataHora.date().toString(QStringLiteral("dd/MM/yyyy"));
  if (dtDataHora.time() != QTime(0, 0))
    s += u' ' + dtDataHora.time().toString(QStringLiteral("HH:mm:ss"));
  return s;
}

QDateTime StrToDateTime(const QString& sTexto)
{
  const QString s = sTexto.trimmed();
  for (const char* sFormato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy H:m:s", "d/M/yyyy"}) {
    const QDateTime dt = LeDataHoraFormato(s, QString::fromLatin1(sFormato));
    if (dt.isValid())
      return dt;
  }
  throw std::invalid_argument(QStringLiteral("'%1' não é uma data válida.").arg(sTexto).toStdString());
}
