/*
 * Converts values between QVariant types and the kinds of dataset columns, and gives TField its
 * access to the current record. A TField holds no value of its own: it passes its index to the
 * dataset, so what it reads depends on the dataset's cursor and state. Writes go through
 * ConverteValor before the dataset stores them, while the As methods convert again on reading. A
 * failed conversion ends in EDatabaseError with the value's text in the message.
 */
#include "db/Campo.h"

#include "db/ClientDataSet.h"

#include "app/Datas.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>

// This list differs from TClasse::Binario: ftCursor is binary here but converts as Outro, while
// ftStream converts as Binario and is added by TipoBlob.
bool TipoBinario(TFieldType eTipo)
{
  switch (eTipo) {
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
  case ftFmtMemo:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftTypedBinary:
  case ftCursor: return true;
  default: return false;
  }
}

bool TipoBlob(TFieldType eTipo)
{
  return TipoBinario(eTipo) || eTipo == ftMemo || eTipo == ftWideMemo || eTipo == ftStream;
}

namespace {

// Groups the column types by the Qt type they are stored in. Inteiro is held in an int and Grande
// in a 64-bit integer, which is why they are separate.
enum class TClasse { Texto, Inteiro, Grande, Real, Logico, Data, Hora, DataHora, Binario, Outro };

TClasse ClasseDoTipo(TFieldType eTipo)
{
  switch (eTipo) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftMemo:
  case ftWideMemo:
  case ftGuid: return TClasse::Texto;
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftShortint: return TClasse::Inteiro;
  case ftLargeint: return TClasse::Grande;
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
  case ftSingle: return TClasse::Real;
  case ftBoolean: return TClasse::Logico;
  case ftDate: return TClasse::Data;
  case ftTime: return TClasse::Hora;
  case ftDateTime:
  case ftTimeStamp: return TClasse::DataHora;
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
  case ftFmtMemo:
  case ftTypedBinary:
  case ftStream:
  case ftParadoxOle:
  case ftDBaseOle: return TClasse::Binario;
  default: return TClasse::Outro;
  }
}

// Being noreturn, it lets the conversion functions end a branch with this call and no return
// value.
[[noreturn]] void ErroConversao(const QVariant& v, const char* pTipo)
{
  throw EDatabaseError(QStringLiteral("'%1' não é um valor %2 válido.").arg(ValorComoTexto(v), QLatin1String(pTipo)));
}

bool TextoParaReal(QString s, double* pValor)
{
  s = s.trimmed();
  // A comma with no point is taken as the decimal sign: "12345,67" gives 12345.67 and "1,234"
  // gives 1.234. Text that has both signs goes to the C locale unchanged.
  if (s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('.')))
    s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool bOk = false;
  *pValor = QLocale::c().toDouble(s, &bOk);
  return bOk;
}

bool TextoParaDataHora(const QString& sTexto, QDateTime* pValor)
{
  const QString s = sTexto.trimmed();
  if (s.isEmpty())
    return false;
  static const char* const aFormatos[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",        "dd/MM/yyyy",
                                          "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd"};
  // The first format that yields a valid date wins, and day-first formats come before year-first
  // ones.
  for (const char* pFormato : aFormatos) {
    const QDateTime dt = LeDataHoraFormato(s, QLatin1String(pFormato));
    if (dt.isValid()) {
      *pValor = dt;
      return true;
    }
  }
  // ISO 8601 with an offset or "Z": converted to local time.
  QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!dt.isValid())
    dt = QDateTime::fromString(s, Qt::ISODate);
  // Text without an offset is already read as local time and is kept as it is.
  if (dt.isValid()) {
    *pValor = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    return true;
  }
  return false;
}

// Widens to 64 bits; callers that need an int check the range themselves. A double is rounded, so
// 2.5 gives 3, but text must be a whole number: "2.5" and "" throw.
qint64 ParaInteiro(const QVariant& v, const char* pTipo)
{
  switch (v.typeId()) {
  case QMetaType::Int: return v.toInt();
  case QMetaType::LongLong: return v.toLongLong();
  case QMetaType::UInt:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Char:
  case QMetaType::UChar: return v.toLongLong();
  case QMetaType::Double:
  case QMetaType::Float: {
    const double d = v.toDouble();
    // Infinity and NaN have no integer value, so they are rejected before rounding.
    if (!std::isfinite(d))
      ErroConversao(v, pTipo);
    return qRound64(d);
  }
  case QMetaType::Bool: return v.toBool() ? 1 : 0;
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    bool bOk = false;
    const qint64 i = v.toString().trimmed().toLongLong(&bOk);
    if (!bOk)
      ErroConversao(v, pTipo);
    return i;
  }
  default: ErroConversao(v, pTipo);
  }
}

double ParaReal(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    double d = 0;
    if (!TextoParaReal(v.toString(), &d))
      ErroConversao(v, "numérico");
    return d;
  }
  case QMetaType::Bool: return v.toBool() ? 1 : 0;
  default: {
    bool bOk = false;
    const double d = v.toDouble(&bOk);
    if (!bOk)
      ErroConversao(v, "numérico");
    return d;
  }
  }
}

// Text must be true or false in any letter case, or 1 or 0; other text, the empty one included,
// throws. Numbers are true when not zero.
bool ParaLogico(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::Bool: return v.toBool();
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
      return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
      return false;
    ErroConversao(v, "lógico");
  }
  default: return ParaReal(v) != 0;
  }
}

QDateTime ParaDataHora(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::QDateTime: return v.toDateTime();
  case QMetaType::QDate: return InicioDoDia(v.toDate());
  // A time alone is placed on 30/12/1899, day zero of Delphi date values. Plain numbers are not
  // accepted as dates.
  case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    QDateTime dt;
    if (!TextoParaDataHora(v.toString(), &dt))
      ErroConversao(v, "de data e hora");
    return dt;
  }
  default: ErroConversao(v, "de data e hora");
  }
}

} // namespace

QVariant ConverteValor(const QVariant& v, TFieldType eTipo)
{
  // A variant that has a type but no value also becomes an invalid QVariant, because the rest of
  // the code tests for null with isValid alone.
  if (!v.isValid() || v.isNull())
    return QVariant();
  switch (ClasseDoTipo(eTipo)) {
  case TClasse::Texto:
    if (v.typeId() == QMetaType::QString)
      return v;
    if (v.typeId() == QMetaType::QByteArray)
      return QString::fromUtf8(v.toByteArray());
    return ValorComoTexto(v);
  case TClasse::Inteiro: {
    if (v.typeId() == QMetaType::Int)
      return v;
    // ParaInteiro works in 64 bits, so 3000000000 is caught by the range test below instead of
    // being cut to 32 bits.
    const qint64 i = ParaInteiro(v, "inteiro");
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
      ErroConversao(v, "inteiro");
    return int(i);
  }
  case TClasse::Grande: return v.typeId() == QMetaType::LongLong ? v : QVariant(ParaInteiro(v, "inteiro"));
  case TClasse::Real: return v.typeId() == QMetaType::Double ? v : QVariant(ParaReal(v));
  case TClasse::Logico: return ParaLogico(v);
  // A date-time loses its time here, and the Hora case likewise drops the date.
  case TClasse::Data: return v.typeId() == QMetaType::QDate ? v : QVariant(ParaDataHora(v).date());
  case TClasse::Hora: return v.typeId() == QMetaType::QTime ? v : QVariant(ParaDataHora(v).time());
  case TClasse::DataHora: return v.typeId() == QMetaType::QDateTime ? v : QVariant(ParaDataHora(v));
  case TClasse::Binario:
    if (v.typeId() == QMetaType::QByteArray)
      return v;
    // Text is stored as UTF-8, the same encoding the Texto case uses to turn bytes back into text.
    return v.toString().toUtf8();
  case TClasse::Outro: break;
  }
  return v;
}

qint64 ValorComoInteiro(const QVariant& v) { return v.isValid() ? ParaInteiro(v, "inteiro") : 0; }

double ValorComoReal(const QVariant& v)
{
  if (!v.isValid())
    return 0;
  return v.typeId() == QMetaType::Double ? v.toDouble() : ParaReal(v);
}

QString ValorComoTexto(const QVariant& v)
{
  if (!v.isValid() || v.isNull())
    return QString();
  switch (v.typeId()) {
  case QMetaType::QString: return v.toString();
  case QMetaType::Int: return QString::number(v.toInt());
  case QMetaType::LongLong: return QString::number(v.toLongLong());
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3". From 1e15 up, the result
  // is in exponent form.
  case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
  case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
  case QMetaType::QDateTime: {
    const QDateTime dt = v.toDateTime();
    if (dt.time() == QTime(0, 0))
      return dt.toString(QStringLiteral("dd/MM/yyyy"));
    // Milliseconds are dropped, so two date-times within the same second give the same text.
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  }
  case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
  default: return v.toString();
  }
}

TField::TField(TClientDataSet* pDataSet, int iIndice, const TFieldDef& def)
    : pPvDataSet(pDataSet), iPvIndice(iIndice), defPv(def)
{}

void TField::SetProviderFlags(TProviderFlags f) { defPv.ProviderFlags = f; }

void TField::SetFieldKind(TFieldKind e)
{
  if (e == defPv.FieldKind)
    return;
  // The new kind must be in defPv before RedefineCampo runs, since the dataset copies its
  // definition from the field. When the dataset is open that call throws, and the saved definition
  // restores both kind and flags.
  const TFieldDef defAntes = defPv;
  defPv.FieldKind = e;
  if (e != fkData)
    defPv.ProviderFlags = 0;
  try {
    pPvDataSet->RedefineCampo(*this);
  } catch (...) {
    defPv = defAntes;
    throw;
  }
}

int TField::DisplayWidth() const
{
  if (defPv.DisplayWidth > 0)
    return defPv.DisplayWidth;
  // Without an explicit width, short text uses its column size; memos and other kinds report 0.
  return ClasseDoTipo(defPv.DataType) == TClasse::Texto && !TipoBlob(defPv.DataType) ? defPv.Size : 0;
}

TClientDataSet* TField::LookupDataSet() const { return pPvLookup.data(); }

void TField::SetLookup(TClientDataSet* pLookup, const QString& sKeyFields, const QString& sLookupKeyFields,
                       const QString& sLookupResultField)
{
  pPvLookup = pLookup;
  sPvChaves = sKeyFields;
  sPvChavesLookup = sLookupKeyFields;
  sPvResultado = sLookupResultField;
}

// Replaces flags set through SetProviderFlags, so those last until the next packet is bound. Name,
// FieldKind and the display properties stay.
void TField::Liga(const TFieldDef& coluna)
{
  defPv.DataType = coluna.DataType;
  defPv.Size = coluna.Size;
  defPv.Required = coluna.Required;
  defPv.ProviderFlags = coluna.ProviderFlags;
}

// The reference points into the dataset's own storage, so copy the value before writing to, moving
// in or closing the dataset.
const QVariant& TField::Value() const { return pPvDataSet->ValorCampo(iPvIndice); }

void TField::SetValue(const QVariant& v)
{
  // The read-only mark is ignored during dsCalcFields, so that OnCalcFields can still fill a
  // read-only calculated field.
  if (bPvSomenteLeitura && pPvDataSet->State() != dsCalcFields)
    throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser alterado.").arg(defPv.Name));
  // Conversion happens before the dataset is touched, so a value that cannot be converted leaves
  // the edit buffer as it was.
  pPvDataSet->GravaCampo(iPvIndice, ConverteValor(v, defPv.DataType));
}

QVariant TField::OldValue() const { return pPvDataSet->ValorOriginalCampo(iPvIndice); }

QString TField::AsString() const { return ValorComoTexto(Value()); }

int TField::AsInteger() const
{
  const QVariant& v = Value();
  if (!v.isValid())
    return 0;
  if (v.typeId() == QMetaType::Int)
    return v.toInt();
  // A 64-bit or real column may exceed an int; such a value throws instead of wrapping.
  const qint64 i = ParaInteiro(v, "inteiro");
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    ErroConversao(v, "inteiro");
  return int(i);
}

qint64 TField::AsLargeInt() const { return ValorComoInteiro(Value()); }

double TField::AsFloat() const { return ValorComoReal(Value()); }

bool TField::AsBoolean() const
{
  const QVariant& v = Value();
  return v.isValid() && ParaLogico(v);
}

QDateTime TField::AsDateTime() const
{
  const QVariant& v = Value();
  return v.isValid() ? ParaDataHora(v) : QDateTime();
}

QByteArray TField::AsBytes() const
{
  const QVariant& v = Value();
  if (!v.isValid())
    return QByteArray();
  // Text is encoded as UTF-8, matching what ConverteValor does when a binary field receives text.
  return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}
