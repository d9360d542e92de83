/*
 * Every date function first replaces a null date by day 0, so none of them needs an empty case,
 * and month arithmetic is done on a single count of months. The text functions check the
 * characters themselves before converting, so signs, inner blanks or letters never reach toInt.
 * The password functions share one loop, called with direction 1 or -1. Nothing is kept between
 * calls.
 */
#include "platform/Utilitarios.h"

#include <stdexcept>

namespace Utilitarios {

namespace {

// QDate reports an impossible date as null too, so such a date also becomes day 0.
QDate DataOuZero(const QDate& dData) { return dData.isNull() ? DataZero() : dData; }

// iMes must be 1 to 12. Day 31 in April becomes 30, and 29 in February 2025 becomes 28.
QDate DataLimitada(int iAno, int iMes, int iDia)
{
  const QDate dPrimeiro(iAno, iMes, 1);
  return QDate(iAno, iMes, qMin(iDia, dPrimeiro.daysInMonth()));
}

// Only ASCII digits pass, and an empty text fails.
bool SoDigitos(QStringView sTexto)
{
  if (sTexto.isEmpty())
    return false;
  for (QChar c : sTexto)
    if (c < u'0' || c > u'9')
      return false;
  return true;
}

// "dd/mm/aaaa" (one-digit day and month, two-digit years 00-49 as 20xx); invalid otherwise.
QDate LeDataDma(const QString& sTexto)
{
  const QStringList lPartes = sTexto.trimmed().split(u'/');
  if (lPartes.size() != 3)
    return QDate();
  const QString& sDia = lPartes[0];
  const QString& sMes = lPartes[1];
  const QString& sAno = lPartes[2];
  if (!SoDigitos(sDia) || !SoDigitos(sMes) || !SoDigitos(sAno) || sDia.size() > 2 || sMes.size() > 2 ||
      (sAno.size() != 2 && sAno.size() != 4))
    return QDate();
  int iAno = sAno.toInt();
  if (sAno.size() == 2)
    iAno += iAno < 50 ? 2000 : 1900;
  // QDate checks the day against the month, so "31/02/2024" comes out invalid here.
  return QDate(iAno, sMes.toInt(), sDia.toInt());
}

// Printable characters that take part in the password transformation.
constexpr char16_t cPrimeiroCript = u'!';
// 94 characters. Changing this range or the shift below would make texts already transformed
// impossible to restore.
constexpr int iFaixaCript = u'~' - u'!' + 1;

// The position is reduced first so the product stays small. Shifts start 11, 18, 25 and wrap at
// position 12: 11 + 84 = 95 gives 1.
int DeslocamentoCript(qsizetype iPosicao) { return int((11 + 7 * (iPosicao % iFaixaCript)) % iFaixaCript); }

// iSentido must be 1 or -1. Without a key, "A" at position 0 has code 32, is shifted by 11 to 43
// and becomes "L"; with -1 the same shift takes it back.
QString TransformaCript(const QString& sTexto, int iSentido, const QString& sChave = QString())
{
  QString sResultado = sTexto;
  for (qsizetype i = 0; i < sResultado.size(); ++i) {
    const int iCodigo = sResultado.at(i).unicode() - cPrimeiroCript;
    // A skipped character still uses up its position. Results stay inside the range, so the
    // inverse skips the same characters and finds the same shifts.
    if (iCodigo < 0 || iCodigo >= iFaixaCript)
      continue;
    const int iChave = sChave.isEmpty() ? 0 : sChave.at(i % sChave.size()).unicode() % iFaixaCript;
    const int iDeslocamento = (DeslocamentoCript(i) + iChave) % iFaixaCript;
    // Adding the range keeps the dividend from going negative when shifting back: code 0 less 11
    // gives 83, not -11.
    const int iNovo = (iCodigo + iSentido * iDeslocamento + iFaixaCript) % iFaixaCript;
    sResultado[i] = QChar(char16_t(cPrimeiroCript + iNovo));
  }
  return sResultado;
}

} // namespace

int Ano(const QDate& dData) { return DataOuZero(dData).year(); }

int Mes(const QDate& dData) { return DataOuZero(dData).month(); }

int Juliano(const QDate& dData) { return int(DataOuZero(dData).toJulianDay() - DataZero().toJulianDay()); }

QDate PrimeiroDiaTdt(const QDate& dData)
{
  const QDate d = DataOuZero(dData);
  return QDate(d.year(), d.month(), 1);
}

QDate UltimoDiaTdt(const QDate& dData)
{
  const QDate d = DataOuZero(dData);
  return QDate(d.year(), d.month(), d.daysInMonth());
}

QDate SomaMes(const QDate& dData, int iMeses)
{
  const QDate d = DataOuZero(dData);
  const int iTotal = d.year() * 12 + (d.month() - 1) + iMeses;
  // Rounds down for a negative total too, which keeps the month within 1 to 12: -1 gives year -1
  // and month 12, where plain division would give month 0.
  const int iAno = iTotal >= 0 ? iTotal / 12 : (iTotal - 11) / 12;
  return DataLimitada(iAno, iTotal - iAno * 12 + 1, d.day());
}

// 29/02/2024 plus one year is 28/02/2025, by the clamping in SomaMes.
QDate SomaAno(const QDate& dData, int iAnos) { return SomaMes(dData, iAnos * 12); }

// Days do not count: from 31/01 to 01/02 of one year is 1 month.
int DifMes(const QDate& dPrimeira, const QDate& dSegunda)
{
  const QDate a = DataOuZero(dPrimeira);
  const QDate b = DataOuZero(dSegunda);
  return (a.year() - b.year()) * 12 + (a.month() - b.month());
}

QString SomaMesAnoMes(const QString& sAnoMes, int iMeses)
{
  const QString s = sAnoMes.trimmed();
  const int iMes = s.mid(4).toInt();
  if (s.size() != 6 || !SoDigitos(s) || iMes < 1 || iMes > 12)
    throw std::invalid_argument(QStringLiteral("'%1' não é um ano e mês válido (AAAAMM).").arg(sAnoMes).toStdString());
  const QDate d = SomaMes(QDate(s.left(4).toInt(), iMes, 1), iMeses);
  return QStringLiteral("%1%2").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0'));
}

bool IsDate(const QString& sTexto) { return LeDataDma(sTexto).isValid(); }

// A sign or separator alone is no number, while ",5" and "5." are.
bool IsNumber(const QString& sTexto)
{
  QStringView s = QStringView(sTexto).trimmed();
  if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+'))
    s = s.mid(1);
  bool bDigito = false;
  bool bSeparador = false;
  for (QChar c : s) {
    if (c >= u'0' && c <= u'9')
      bDigito = true;
    else if ((c == u'.' || c == u',') && !bSeparador)
      bSeparador = true;
    else
      return false;
  }
  return bDigito;
}

int DmaPAmd(const QString& sData)
{
  const QDate d = LeDataDma(sData);
  return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

// A day, when present, is dropped: "20240315" and "202403" both give "03/2024".
QString AmPMesAno(const QString& sTexto)
{
  const QString s = sTexto.trimmed();
  if ((s.size() != 8 && s.size() != 6) || !SoDigitos(s))
    return QString();
  const int iMes = s.mid(4, 2).toInt();
  if (iMes < 1 || iMes > 12)
    return QString();
  return s.mid(4, 2) + u'/' + s.left(4);
}

int NumStr(const QString& sTexto, QChar cCaractere) { return int(sTexto.count(cCaractere)); }

QString RetiraStrings(const QString& sCaracteres, const QString& sTexto)
{
  QString sResultado;
  sResultado.reserve(sTexto.size());
  for (QChar c : sTexto)
    if (!sCaracteres.contains(c))
      sResultado += c;
  return sResultado;
}

QString Cript(const QString& sTexto) { return TransformaCript(sTexto, 1); }

QString DeCript(const QString& sTexto) { return TransformaCript(sTexto, -1); }

QString Cript(const QString& sTexto, const QString& sChave) { return TransformaCript(sTexto, 1, sChave); }

QString DeCript(const QString& sTexto, const QString& sChave) { return TransformaCript(sTexto, -1, sChave); }

} // namespace Utilitarios
