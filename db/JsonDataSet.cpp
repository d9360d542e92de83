#include "db/JsonDataSet.h"

#include "db/ClientDataSet.h"

#include "app/Datas.h"
#include "app/Texto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// A date-time in ISO 8601: its local date and time with milliseconds and the local offset ("Z" at
// offset zero), cut to whole minutes where it has seconds (a Brazilian zone's local mean time,
// before 1914: "-03:06" for -3:06:28), which LeDataHoraISO reads back as the zone's own offset:
// the date and time come back as written, also in the minutes the zone skipped when it left that
// time.
QString DataHoraIso(const QDateTime& dt)
{
  const QDateTime dtLocal = DataHoraLocal(dt);
  const QString s = dtLocal.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
  const int iMinutos = dtLocal.offsetFromUtc() / 60;
  if (iMinutos == 0)
    return s + QLatin1Char('Z');
  return s + (iMinutos < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QStringLiteral("%1:%2")
             .arg(qAbs(iMinutos) / 60, 2, 10, QLatin1Char('0'))
             .arg(qAbs(iMinutos) % 60, 2, 10, QLatin1Char('0'));
}

// Kinds whose bytes are written as Base64 text and read back from it.
bool TipoBase64(TFieldType eTipo) { return (TipoBinario(eTipo) && eTipo != ftCursor) || eTipo == ftStream; }

// The member a field value gives; nullopt for a kind that holds no value (a cursor, an ADT or an
// array). v is not null.
std::optional<QJsonValue> MembroDoValor(TFieldType eTipo, const QVariant& v)
{
  if (TipoBase64(eTipo))
    return QJsonValue(Base64Mime(v.toByteArray()));
  switch (eTipo) {
  case ftString:
  case ftFixedChar:
  case ftGuid: return QJsonValue(v.toString());
  case ftMemo:
  case ftWideString:
  case ftWideMemo: {
    const QString s = v.toString();
    return QJsonValue(s.isEmpty() ? QStringLiteral(" ") : s);
  }
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftShortint: return QJsonValue(int(ValorComoInteiro(v)));
  case ftLargeint: return QJsonValue(ValorComoInteiro(v));
  case ftFloat:
  case ftSingle:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd: return QJsonValue(ValorComoReal(v));
  case ftBoolean: return QJsonValue(v.toBool());
  case ftDate: return QJsonValue(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
  case ftTime: return QJsonValue(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
  case ftDateTime: return QJsonValue(DataHoraIso(v.toDateTime()));
  case ftTimeStamp: {
    // The milliseconds only where there are some: the form the suite's programs read otherwise.
    const QDateTime dt = v.toDateTime();
    return QJsonValue(dt.toString(dt.time().msec() == 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
  }
  default: return std::nullopt;
  }
}

// Appends the members of one record to the text object being written (field order kept).
int MembrosDoRegistro(const TClientDataSet& ds, int iLinha, bool bIncluiNulos, QString& sTexto)
{
  int nNaoNulos = 0;
  bool bPrimeiro = true;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const TField* f = ds.Fields(i);
    const QVariant& v = iLinha < 0 ? f->Value() : ds.Valor(iLinha, i);
    std::optional<QJsonValue> membro;
    if (!v.isValid()) {
      if (!bIncluiNulos)
        continue;
      membro = QJsonValue(QJsonValue::Null);
    } else {
      membro = MembroDoValor(f->DataType(), v);
      if (!membro)
        continue;
      ++nNaoNulos;
    }
    if (!bPrimeiro)
      sTexto += QLatin1Char(',');
    bPrimeiro = false;
    sTexto += TextoJson(f->FieldName().toLower()) + QLatin1Char(':') + TextoJson(*membro);
  }
  return nNaoNulos;
}

QJsonDocument DocumentoJson(const QString& sJson)
{
  QJsonParseError erro{};
  QJsonDocument doc = QJsonDocument::fromJson(sJson.toUtf8(), &erro);
  if (erro.error != QJsonParseError::NoError)
    throw EDatabaseError(QStringLiteral("JSON inválido: %1 (posição %2).").arg(erro.errorString()).arg(erro.offset));
  return doc;
}

QString TextoDoMembro(const QJsonValue& v)
{
  if (v.isString())
    return v.toString();
  if (v.isArray() || v.isObject())
    return TextoJson(v);
  return ValorComoTexto(v.toVariant());
}

// The bytes of a Base64 member, blanks and line breaks allowed anywhere in it.
QByteArray BytesBase64(const QString& sTexto, const QString& sCampo)
{
  QByteArray b = sTexto.toLatin1();
  b.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(b, QByteArray::AbortOnBase64DecodingErrors);
  if (!r)
    throw EDatabaseError(QStringLiteral("O valor do campo %1 não é um texto Base64 válido.").arg(sCampo));
  return r.decoded;
}

// The value a member gives a field: date-times read as ISO 8601, times as "HH:mm:ss" with or
// without milliseconds, the kinds written in Base64 decoded, numbers and true/false as they are,
// texts converted by the field's kind. Raises EDatabaseError for a value that does not read.
QVariant ValorDoMembro(const TField& f, const QJsonValue& v)
{
  const TFieldType eTipo = f.DataType();
  if (eTipo == ftDateTime || eTipo == ftTimeStamp) {
    const QDateTime dt = LeDataHoraISO(v.toString());
    if (!dt.isValid())
      throw EDatabaseError(QStringLiteral("'%1' não é uma data e hora ISO 8601 válida.").arg(TextoDoMembro(v)));
    return dt;
  }
  if (eTipo == ftTime && v.isString()) {
    const QTime t = QTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!t.isValid())
      throw EDatabaseError(QStringLiteral("'%1' não é uma hora válida.").arg(v.toString()));
    return t;
  }
  if (TipoBase64(eTipo))
    return BytesBase64(TextoDoMembro(v), f.FieldName());
  // A number or true/false is converted as it is (its text would keep 15 digits only).
  if (v.isDouble() || v.isBool())
    return ConverteValor(v.toVariant(), eTipo);
  return ConverteValor(TextoDoMembro(v), eTipo);
}

TFieldType TipoDerivado(const QJsonArray& linhas, const QString& sMembro)
{
  TFieldType eTipo = ftUnknown;
  bool bInteiro = true;
  for (const QJsonValue& linha : linhas) {
    const QJsonValue v = linha.toObject().value(sMembro);
    TFieldType e;
    switch (v.type()) {
    case QJsonValue::Bool: e = ftBoolean; break;
    case QJsonValue::Double: {
      const double d = v.toDouble();
      bInteiro = bInteiro && d == std::floor(d) && qAbs(d) < 9.0e15;
      e = ftFloat;
      break;
    }
    case QJsonValue::String: e = ftString; break;
    case QJsonValue::Array:
    case QJsonValue::Object: e = ftMemo; break;
    default: continue;
    }
    if (eTipo == ftUnknown)
      eTipo = e;
    else if (eTipo != e)
      return ftString;
  }
  if (eTipo == ftFloat && bInteiro)
    return ftLargeint;
  return eTipo == ftUnknown ? ftString : eTipo;
}

} // namespace

QString TextoJson(const QJsonValue& v)
{
  if (v.isObject())
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
  if (v.isArray())
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
  // A scalar: written inside an array, then unwrapped.
  const QByteArray b = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(b.mid(1, b.size() - 2));
}

void DataSetToJson(const TClientDataSet& DataSet, const QString& Name, bool OnlyCurrent, QString& Text)
{
  QString sArray = QStringLiteral("[");
  auto escreve = [&](int iLinha) {
    if (sArray.size() > 1)
      sArray += QLatin1Char(',');
    sArray += QLatin1Char('{');
    MembrosDoRegistro(DataSet, iLinha, true, sArray);
    sArray += QLatin1Char('}');
  };
  if (OnlyCurrent) {
    if (!DataSet.IsEmpty())
      escreve(-1);
  } else {
    for (int i = 0; i < DataSet.RecordCount(); ++i)
      escreve(i);
  }
  sArray += QLatin1Char(']');
  Text = Name.isEmpty() ? sArray : QStringLiteral("{%1:%2}").arg(TextoJson(Name), sArray);
}

QString DataSetToJsonTexto(const TClientDataSet& DataSet, const QString& Name, bool OnlyCurrent)
{
  QString s;
  DataSetToJson(DataSet, Name, OnlyCurrent, s);
  return s;
}

QJsonValue DataSetToJsonValue(const TClientDataSet& DataSet, const QString& Name, bool OnlyCurrent)
{
  const QJsonArray linhas = DocumentoJson(DataSetToJsonTexto(DataSet, QString(), OnlyCurrent)).array();
  if (Name.isEmpty())
    return linhas;
  return QJsonObject{{Name, linhas}};
}

int FieldsToJsonPairs(const TClientDataSet& DataSet, QJsonObject* Obj, bool IncludeNulls)
{
  if (!Obj)
    throw EDatabaseError(QStringLiteral("Error Message, not init JSONOject "));
  QString sTexto = QStringLiteral("{");
  const int n = MembrosDoRegistro(DataSet, -1, IncludeNulls, sTexto);
  sTexto += QLatin1Char('}');
  const QJsonObject membros = DocumentoJson(sTexto).object();
  for (auto it = membros.begin(); it != membros.end(); ++it)
    Obj->insert(it.key(), it.value());
  return n;
}

void JSONParaDataSet(TClientDataSet& DataSet, const QString& sJson, const TFieldDefs* pDefs)
{
  if (sJson.trimmed().isEmpty())
    return;
  const QJsonDocument doc = DocumentoJson(sJson);
  if (!doc.isArray())
    throw EDatabaseError(QStringLiteral("JSON inválido: uma lista de registros era esperada."));
  const QJsonArray linhas = doc.array();
  if (pDefs) {
    DataSet.FieldDefs() = *pDefs;
  } else {
    TFieldDefs lDefs;
    QStringList lNomes;
    for (const QJsonValue& linha : linhas)
      for (const QString& sMembro : linha.toObject().keys())
        if (!lNomes.contains(sMembro)) {
          lNomes << sMembro;
          lDefs.push_back(TFieldDef{sMembro, TipoDerivado(linhas, sMembro)});
        }
    DataSet.FieldDefs() = lDefs;
  }
  if (DataSet.FieldDefs().empty())
    return;
  DataSet.CreateDataSet();
  DataSet.DisableControls();
  for (const QJsonValue& linha : linhas) {
    const QJsonObject o = linha.toObject();
    DataSet.Append();
    for (auto it = o.begin(); it != o.end(); ++it)
      if (TField* f = DataSet.FindField(it.key()); f && !it.value().isNull())
        f->SetValue(it.value().isBool() || it.value().isDouble() ? it.value().toVariant()
                                                                 : QVariant(TextoDoMembro(it.value())));
    DataSet.Post();
  }
  DataSet.MergeChangeLog();
  DataSet.First();
  DataSet.EnableControls();
}

void LeJSONGravacao(const QString& sJson, std::unique_ptr<TClientDataSet>& pDataSet, QString& sTabela, QString& sWhere,
                    QString& sAcao)
{
  const QJsonDocument doc = DocumentoJson(sJson);
  if (!doc.isObject())
    throw EDatabaseError(QStringLiteral("Requisição de gravação inválida: um objeto JSON era esperado."));
  const QJsonObject o = doc.object();
  if (!o.contains(QStringLiteral("tabela")) || !o.contains(QStringLiteral("dataset")))
    throw EDatabaseError(QStringLiteral("Requisição de gravação inválida: \"tabela\" e \"dataset\" são obrigatórios."));
  sTabela = TextoDoMembro(o.value(QStringLiteral("tabela")));
  sWhere = o.contains(QStringLiteral("where")) ? TextoDoMembro(o.value(QStringLiteral("where"))) : QString();
  sAcao = o.contains(QStringLiteral("acao")) ? TextoDoMembro(o.value(QStringLiteral("acao"))) : QString();
  pDataSet = std::make_unique<TClientDataSet>();
  JSONParaDataSet(*pDataSet, TextoJson(o.value(QStringLiteral("dataset"))));
}

void PreencheDataSetJson(TClientDataSet& DataSet, const QString& sJson)
{
  // Every row is read and converted before the dataset is touched: a text that does not read
  // leaves it as it was.
  QString sCompacto = sJson;
  sCompacto.remove(QLatin1Char(' '));
  const bool bVazio = sJson.trimmed().isEmpty() || sCompacto == QLatin1String("[{}]");
  std::vector<std::vector<std::pair<TField*, QVariant>>> vLinhas;
  if (!bVazio) {
    const QJsonDocument doc = DocumentoJson(sJson);
    if (!doc.isArray())
      throw EDatabaseError(QStringLiteral("JSON inválido: uma lista de registros era esperada."));
    for (const QJsonValue& elemento : doc.array()) {
      const QJsonObject o = elemento.toObject();
      std::vector<std::pair<TField*, QVariant>> vCampos;
      for (auto it = o.begin(); it != o.end(); ++it)
        if (TField* f = DataSet.FindField(it.key()); f && !it.value().isNull())
          vCampos.emplace_back(f, ValorDoMembro(*f, it.value()));
      // An element that sets no field adds no record.
      if (!vCampos.empty())
        vLinhas.push_back(std::move(vCampos));
    }
  }
  if (DataSet.State() == dsEdit || DataSet.State() == dsInsert)
    DataSet.Delete();
  DataSet.EmptyDataSet();
  for (const auto& vCampos : vLinhas) {
    DataSet.Append();
    for (const auto& [f, v] : vCampos)
      f->SetValue(v);
    DataSet.Post();
  }
}
