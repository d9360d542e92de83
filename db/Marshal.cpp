/*
 * Converts objects to JSON and back through one routine of the object itself: CamposJson hands
 * every field, by name and reference, to a TCamposJson, which is a writer or a reader here. Nested
 * objects and lists go back through the context, so one stack of objects being written,
 * vPvEmEscrita, covers the whole tree and stops cycles. Writing either fills a QJsonObject, which
 * sorts members by name, or builds text in the order the fields are listed. Datasets travel as a
 * JSON string holding the text of an array.
 */
#include "db/Marshal.h"

#include "db/ClientDataSet.h"
#include "db/JsonDataSet.h"

#include "app/Datas.h"
#include "app/JsonOrdenado.h"

#include <QJsonArray>

namespace {

// A text or variant equal to this marker is left out of the output altogether, so on reading the
// field keeps the value it already has.
const QString sNaoGerar = QStringLiteral("NaoGerarJson");

bool ClasseSelRegistro(const QString& sClasse)
{
  return sClasse == QLatin1String("TEditSelRegistro") || sClasse == QLatin1String("TDBEditSelRegistro");
}

// The match is exact and case-sensitive: a field listed under a different spelling in CamposJson
// drops out of the output without an error.
bool CampoDeSelRegistro(const QString& sNome)
{
  return sNome == QLatin1String("fListaRegsitros") || sNome == QLatin1String("fCaption") ||
         sNome == QLatin1String("fFieldIndex") || sNome == QLatin1String("fFieldLabel");
}

QJsonValue ValorDeVariant(const QVariant& v)
{
  if (!v.isValid() || v.isNull())
    return QJsonValue(QJsonValue::Null);
  switch (v.typeId()) {
  case QMetaType::Bool: return v.toBool();
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong: return v.toLongLong();
  case QMetaType::Double:
  case QMetaType::Float: return v.toDouble();
  case QMetaType::QDateTime: return DataHoraLocal(v.toDateTime()).toMSecsSinceEpoch();
  default: return ValorComoTexto(v);
  }
}

} // namespace

class TEscritorJson : public TCamposJson
{
public:
  // bEmOrdem: the members are written as text in the order the fields are listed (ordem),
  // instead of into obj.
  TEscritorJson(TSuperRttiContext& ctx, const QString& sClasse, bool bEmOrdem = false)
      : ctx(ctx), bSoSelRegistro(ClasseSelRegistro(sClasse)), bPvEmOrdem(bEmOrdem)
  {}
  // Only one of the two is filled, chosen by bEmOrdem; the caller must take the matching one.
  QJsonObject obj;
  TJsonOrdenado ordem;

  void Campo(const QString& sNome, QString& v) override
  {
    if (v != sNaoGerar)
      Poe(sNome, v);
  }
  void Campo(const QString& sNome, int& v) override { Poe(sNome, v); }
  void Campo(const QString& sNome, qint64& v) override { Poe(sNome, v); }
  void Campo(const QString& sNome, double& v) override { Poe(sNome, v); }
  void Campo(const QString& sNome, bool& v) override { Poe(sNome, v); }
  void Campo(const QString& sNome, QDateTime& v) override
  {
    // An invalid date-time is written as null, which the reader skips, leaving its field
    // unchanged.
    Poe(sNome, v.isValid() ? QJsonValue(DataHoraLocal(v).toMSecsSinceEpoch()) : QJsonValue(QJsonValue::Null));
  }
  void Campo(const QString& sNome, QUuid& v) override { Poe(sNome, v.toString(QUuid::WithBraces).toUpper()); }
  void Campo(const QString& sNome, QVariant& v) override
  {
    if (!(v.typeId() == QMetaType::QString && v.toString() == sNaoGerar))
      Poe(sNome, ValorDeVariant(v));
  }
  void Campo(const QString& sNome, QStringList& v) override { Poe(sNome, QJsonArray::fromStringList(v)); }
  void Campo(const QString& sNome, TClientDataSet* v) override
  {
    // A null dataset leaves no member, while a null object is written as null.
    if (v)
      Poe(sNome, ctx.ToJson(v, false));
  }
  void Campo(const QString& sNome, TObjetoJson* v) override
  {
    // The nested object is written as text because a QJsonObject would sort its members. This path
    // bypasses Poe, so it applies the class filter itself.
    if (bPvEmOrdem) {
      if (!bSoSelRegistro || CampoDeSelRegistro(sNome))
        ordem.MembroJson(sNome, v ? ctx.ToJsonTexto(*v) : QStringLiteral("null"));
      return;
    }
    Poe(sNome, v ? ctx.ToJson(*v) : QJsonValue(QJsonValue::Null));
  }
  void Campo(const QString& sNome, TListaJson& v) override
  {
    // Lists do not go through Poe either; filtering first also avoids visiting items that would be
    // dropped.
    if (bSoSelRegistro && !CampoDeSelRegistro(sNome))
      return;
    if (bPvEmOrdem) {
      QStringList lElementos;
      for (int i = 0; i < v.Count(); ++i)
        lElementos << ctx.ToJsonTexto(v.Item(i));
      ordem.MembroJson(sNome, TextoArrayJson(lElementos));
      return;
    }
    QJsonArray a;
    for (int i = 0; i < v.Count(); ++i)
      a.append(ctx.ToJson(v.Item(i)));
    obj.insert(sNome, a);
  }

private:
  void Poe(const QString& sNome, const QJsonValue& v)
  {
    if (bSoSelRegistro && !CampoDeSelRegistro(sNome))
      return;
    if (bPvEmOrdem)
      ordem.Membro(sNome, v);
    else
      obj.insert(sNome, v);
  }
  TSuperRttiContext& ctx;
  bool bSoSelRegistro;
  bool bPvEmOrdem;
};

// An absent or null member leaves its field as it was, except for a QVariant, which an explicit
// null clears. Members that no field asks for are ignored.
class TLeitorJson : public TCamposJson
{
public:
  TLeitorJson(TSuperRttiContext& ctx, const QJsonObject& obj) : ctx(ctx), obj(obj) {}

  void Campo(const QString& sNome, QString& v) override
  {
    if (const auto j = Membro(sNome))
      v = j->isString() ? j->toString() : ValorComoTexto(j->toVariant());
  }
  void Campo(const QString& sNome, int& v) override
  {
    if (const auto j = Membro(sNome))
      v = int(ValorComoInteiro(j->toVariant()));
  }
  void Campo(const QString& sNome, qint64& v) override
  {
    if (const auto j = Membro(sNome))
      v = ValorComoInteiro(j->toVariant());
  }
  void Campo(const QString& sNome, double& v) override
  {
    if (const auto j = Membro(sNome))
      v = ValorComoReal(j->toVariant());
  }
  void Campo(const QString& sNome, bool& v) override
  {
    if (const auto j = Membro(sNome))
      v = j->isBool() ? j->toBool() : ConverteValor(j->toVariant(), ftBoolean).toBool();
  }
  void Campo(const QString& sNome, QDateTime& v) override
  {
    const auto j = Membro(sNome);
    if (!j)
      return;
    // A number counts milliseconds since 1970 UTC: 86400000 is 1970-01-02 00:00 UTC, held as local
    // time. Text is tried as ISO 8601 first, then as such a count, and raises if neither reads.
    if (j->isDouble()) {
      v = QDateTime::fromMSecsSinceEpoch(qint64(j->toDouble())).toLocalTime();
      return;
    }
    const QString s = j->toString();
    if (const QDateTime dt = LeDataHoraISO(s); dt.isValid()) {
      v = dt;
      return;
    }
    bool bOk = false;
    const qint64 iMs = s.toLongLong(&bOk);
    if (!bOk)
      throw EDatabaseError(QStringLiteral("'%1' não é uma data e hora válida.").arg(s));
    v = QDateTime::fromMSecsSinceEpoch(iMs).toLocalTime();
  }
  void Campo(const QString& sNome, QUuid& v) override
  {
    // Text that is not a GUID gives a null QUuid instead of raising.
    if (const auto j = Membro(sNome))
      v = QUuid(j->toString());
  }
  void Campo(const QString& sNome, QVariant& v) override
  {
    if (obj.contains(sNome))
      v = obj.value(sNome).isNull() ? QVariant() : obj.value(sNome).toVariant();
  }
  void Campo(const QString& sNome, QStringList& v) override
  {
    if (const auto j = Membro(sNome)) {
      // The old entries go even when the member is not an array, since toArray then answers an
      // empty one.
      v.clear();
      for (const QJsonValue& e : j->toArray())
        v << (e.isString() ? e.toString() : ValorComoTexto(e.toVariant()));
    }
  }
  void Campo(const QString& sNome, TClientDataSet* v) override
  {
    if (const auto j = Membro(sNome))
      ctx.FromJson(*j, v);
  }
  void Campo(const QString& sNome, TObjetoJson* v) override
  {
    // The object is filled in place and never created here; a member that is not an object leaves
    // it untouched.
    if (const auto j = Membro(sNome); j && v)
      ctx.FromJson(*j, *v);
  }
  void Campo(const QString& sNome, TListaJson& v) override
  {
    if (const auto j = Membro(sNome)) {
      // The list is rebuilt, not merged. Novo is called for each element, even one that is not an
      // object, whose item then stays as Novo gave it.
      v.Clear();
      for (const QJsonValue& e : j->toArray())
        ctx.FromJson(e, v.Novo());
    }
  }

private:
  // The member, when present and not null.
  std::optional<QJsonValue> Membro(const QString& sNome) const
  {
    const QJsonValue j = obj.value(sNome);
    if (j.isUndefined() || j.isNull())
      return std::nullopt;
    return j;
  }
  TSuperRttiContext& ctx;
  // Held by reference: the JSON object must outlive the reader, as the local in FromJson does.
  const QJsonObject& obj;
};

QJsonValue TSuperRttiContext::ToJson(TObjetoJson& Objeto)
{
  // Objects are compared by address. If A holds B and B points back to A, the stack is A, B when A
  // comes up again, so B's member becomes null. An object met twice side by side is written in
  // full both times, as it was popped in between.
  if (std::find(vPvEmEscrita.begin(), vPvEmEscrita.end(), &Objeto) != vPvEmEscrita.end())
    return QJsonValue(QJsonValue::Null);
  vPvEmEscrita.push_back(&Objeto);
  TEscritorJson escritor(*this, Objeto.ClassName());
  try {
    Objeto.CamposJson(escritor);
  } catch (...) {
    // The context outlives the exception; an entry left behind would make this object come out as
    // null in the next write.
    vPvEmEscrita.pop_back();
    throw;
  }
  vPvEmEscrita.pop_back();
  return escritor.obj;
}

QString TSuperRttiContext::ToJsonTexto(TObjetoJson& Objeto)
{
  if (std::find(vPvEmEscrita.begin(), vPvEmEscrita.end(), &Objeto) != vPvEmEscrita.end())
    return QStringLiteral("null");
  vPvEmEscrita.push_back(&Objeto);
  TEscritorJson escritor(*this, Objeto.ClassName(), true);
  try {
    Objeto.CamposJson(escritor);
  } catch (...) {
    vPvEmEscrita.pop_back();
    throw;
  }
  vPvEmEscrita.pop_back();
  return escritor.ordem.Texto();
}

QJsonValue TSuperRttiContext::ToJson(TClientDataSet* DataSet, bool SomenteLinhaDataSet)
{
  if (!DataSet)
    return QJsonValue(QJsonValue::Null);
  // PreencheDataSetJson reads this text as no rows. A dataset with fields but no records gives
  // "[]" instead.
  if (DataSet->FieldCount() == 0)
    return QStringLiteral("[{}]");
  return DataSetToJsonTexto(*DataSet, QString(), SomenteLinhaDataSet);
}

bool TSuperRttiContext::FromJson(const QJsonValue& Json, TObjetoJson& Objeto)
{
  // Objects of this class are written but not read back; the answer is true whatever the JSON
  // holds.
  if (Objeto.ClassName() == QLatin1String("TDBEditSelRegistro"))
    return true;
  if (!Json.isObject())
    return false;
  const QJsonObject obj = Json.toObject();
  TLeitorJson leitor(*this, obj);
  // Fields are set one by one, so when a value raises, those already read keep their new values.
  Objeto.CamposJson(leitor);
  return true;
}

bool TSuperRttiContext::FromJson(const QJsonValue& Json, TClientDataSet* DataSet)
{
  if (!DataSet)
    return false;
  // Reading creates no fields, so without them there is nothing to match and the JSON is not even
  // parsed.
  if (DataSet->FieldCount() == 0)
    return true;
  // Takes the string form ToJson writes as well as a plain JSON array.
  PreencheDataSetJson(*DataSet, Json.isString() ? Json.toString() : TextoJson(Json));
  return true;
}
