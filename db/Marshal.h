#pragma once
// The object marshaller: objects to JSON and back with the suite's rules.
//
// A class takes part by deriving from TObjetoJson and listing its fields, in declaration
// order and under their JSON names, in CamposJson; the same listing serves writing and
// reading. Rules:
// - Booleans, numbers, texts, variants and string lists are written as JSON values; a
//   date-time as the milliseconds since 1970 UTC (read back from that number or from an
//   ISO 8601 text); a GUID as "{XXXXXXXX-...}".
// - A text or variant field holding exactly "NaoGerarJson" is left out.
// - A dataset field is written as a JSON string holding the rows' JSON (DataSetToJson, the
//   line breaks of its values kept as JSON escapes), "[{}]" for a dataset without fields,
//   nothing for none; it is read back into the dataset when the dataset has fields
//   (PreencheDataSetJson), rows stored without their line breaks as they are.
// - Objects of the classes "TEditSelRegistro" and "TDBEditSelRegistro" are written with the
//   fields fListaRegsitros, fCaption, fFieldIndex and fFieldLabel only; a
//   "TDBEditSelRegistro" reads nothing back.
// - An object met again while it is being written (a cycle) is written as null.
// Errors of parsing and conversion raise EDatabaseError.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <vector>

class TClientDataSet;
class TObjetoJson;
class TListaJson;

// Sees every field of an object; one implementation writes, one reads.
class TCamposJson
{
public:
  virtual ~TCamposJson() = default;
  virtual void Campo(const QString& sNome, QString& v) = 0;
  virtual void Campo(const QString& sNome, int& v) = 0;
  virtual void Campo(const QString& sNome, qint64& v) = 0;
  virtual void Campo(const QString& sNome, double& v) = 0;
  virtual void Campo(const QString& sNome, bool& v) = 0;
  virtual void Campo(const QString& sNome, QDateTime& v) = 0;
  virtual void Campo(const QString& sNome, QUuid& v) = 0;
  virtual void Campo(const QString& sNome, QVariant& v) = 0;
  virtual void Campo(const QString& sNome, QStringList& v) = 0;
  // A dataset the object refers to (not owned; nullptr: none).
  virtual void Campo(const QString& sNome, TClientDataSet* v) = 0;
  // A nested object (nullptr: written as null, skipped when read).
  virtual void Campo(const QString& sNome, TObjetoJson* v) = 0;
  virtual void Campo(const QString& sNome, TListaJson& v) = 0;
};

class TObjetoJson
{
public:
  virtual ~TObjetoJson() = default;
  virtual QString ClassName() const = 0;
  virtual void CamposJson(TCamposJson& Campos) = 0;
};

// A list of objects as a JSON array.
class TListaJson
{
public:
  virtual ~TListaJson() = default;
  virtual int Count() const = 0;
  virtual TObjetoJson& Item(int i) = 0;
  virtual void Clear() = 0;
  virtual TObjetoJson& Novo() = 0; // appends a new item
};

template <class T>
class TListaJsonDe : public TListaJson
{
public:
  explicit TListaJsonDe(std::vector<T>& v) : vPv(v) {}
  int Count() const override { return int(vPv.size()); }
  TObjetoJson& Item(int i) override { return vPv[size_t(i)]; }
  void Clear() override { vPv.clear(); }
  TObjetoJson& Novo() override { return vPv.emplace_back(); }

private:
  std::vector<T>& vPv;
};

class TSuperRttiContext
{
public:
  QJsonValue ToJson(TObjetoJson& Objeto);
  // The same object as compact JSON text whose members keep the order the fields are listed in
  // (nested objects and lists too), as the suite's web APIs expect their records.
  QString ToJsonTexto(TObjetoJson& Objeto);
  // A dataset value: the rows' JSON as a JSON string (only the current row with
  // SomenteLinhaDataSet), "[{}]" without fields, null for none.
  QJsonValue ToJson(TClientDataSet* DataSet, bool SomenteLinhaDataSet = false);
  bool FromJson(const QJsonValue& Json, TObjetoJson& Objeto);
  // Fills a dataset that has fields; true and nothing done when it has none; false for none.
  bool FromJson(const QJsonValue& Json, TClientDataSet* DataSet);

private:
  friend class TEscritorJson;
  std::vector<const TObjetoJson*> vPvEmEscrita;
};
