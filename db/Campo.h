#pragma once
// TField: a typed view of one column of a dataset's current record.
// Values are QVariants; a null value is an invalid QVariant. Each field stores its values in
// one canonical Qt type per kind (QString, int, qlonglong, double, bool, QDate, QTime,
// QDateTime, QByteArray), converted on write.

#include "db/TiposDataSet.h"

#include <QDateTime>
#include <QPointer>

class TClientDataSet;

// Converts a value to the canonical type of a field kind; throws EDatabaseError when it cannot.
QVariant ConverteValor(const QVariant& v, TFieldType eTipo);
// A value as text the way the suite shows it: dates "dd/mm/yyyy", date-times with
// "hh:nn:ss" unless midnight, numbers with a point, Booleans "True"/"False", null as "".
QString ValorComoTexto(const QVariant& v);
// A value as a number the way a field reads it (null is 0); raises EDatabaseError for a text
// that is no number.
qint64 ValorComoInteiro(const QVariant& v);
double ValorComoReal(const QVariant& v);

class TField
{
public:
  TField(TClientDataSet* pDataSet, int iIndice, const TFieldDef& def);

  const QString& FieldName() const { return defPv.Name; }
  TFieldType DataType() const { return defPv.DataType; }
  int Size() const { return defPv.Size; }
  int Index() const { return iPvIndice; }
  TFieldKind FieldKind() const { return defPv.FieldKind; }
  // A kept field's kind changes only while its dataset is closed (a calculated field made from a
  // query column leaves the column to the rows' calculation and is never written back).
  void SetFieldKind(TFieldKind e);
  bool Required() const { return defPv.Required; }
  TClientDataSet* DataSet() const { return pPvDataSet; }
  const TFieldDef& Def() const { return defPv; }

  TProviderFlags ProviderFlags() const { return defPv.ProviderFlags; }
  void SetProviderFlags(TProviderFlags f);

  QString DisplayLabel() const { return defPv.DisplayLabel.isEmpty() ? defPv.Name : defPv.DisplayLabel; }
  void SetDisplayLabel(const QString& s) { defPv.DisplayLabel = s; }
  const QString& DisplayFormat() const { return defPv.DisplayFormat; }
  void SetDisplayFormat(const QString& s) { defPv.DisplayFormat = s; }
  int Precision() const { return defPv.Precision; }
  void SetPrecision(int i) { defPv.Precision = i; }
  const QString& EditMask() const { return defPv.EditMask; }
  void SetEditMask(const QString& s) { defPv.EditMask = s; }
  const QString& ConstraintErrorMessage() const { return defPv.ConstraintErrorMessage; }
  void SetConstraintErrorMessage(const QString& s) { defPv.ConstraintErrorMessage = s; }
  int DisplayWidth() const;
  void SetDisplayWidth(int i) { defPv.DisplayWidth = i; }
  bool Visible() const { return bPvVisivel; }
  void SetVisible(bool b) { bPvVisivel = b; }
  bool ReadOnly() const { return bPvSomenteLeitura; }
  void SetReadOnly(bool b) { bPvSomenteLeitura = b; }

  // Value of the current record (the edit buffer while editing or inserting).
  const QVariant& Value() const;
  void SetValue(const QVariant& v);
  bool IsNull() const { return !Value().isValid(); }
  void Clear() { SetValue(QVariant()); }
  // Value as it was read (before changes not yet merged); null for an inserted record.
  QVariant OldValue() const;

  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  QDateTime AsDateTime() const;
  QByteArray AsBytes() const;
  void SetAsString(const QString& s) { SetValue(s); }
  void SetAsInteger(int i) { SetValue(i); }
  void SetAsLargeInt(qint64 i) { SetValue(i); }
  void SetAsFloat(double d) { SetValue(d); }
  void SetAsBoolean(bool b) { SetValue(b); }
  void SetAsDateTime(const QDateTime& dt) { SetValue(dt); }
  void SetAsBytes(const QByteArray& b) { SetValue(b); }

  // Lookup field: shows LookupResultField of the LookupDataSet record whose LookupKeyFields
  // hold the values of this dataset's KeyFields (";"-separated lists of equal length); null
  // when none does or the lookup dataset is closed or gone.
  TClientDataSet* LookupDataSet() const;
  const QString& KeyFields() const { return sPvChaves; }
  const QString& LookupKeyFields() const { return sPvChavesLookup; }
  const QString& LookupResultField() const { return sPvResultado; }
  void SetLookup(TClientDataSet* pLookup, const QString& sKeyFields, const QString& sLookupKeyFields,
                 const QString& sLookupResultField);

private:
  friend class TClientDataSet;
  // A kept field bound to the column of a new packet: the column's type, size and flags, the
  // field's own name and display properties.
  void Liga(const TFieldDef& coluna);

  TClientDataSet* pPvDataSet;
  int iPvIndice;
  TFieldDef defPv;
  QPointer<TClientDataSet> pPvLookup;
  QString sPvChaves;
  QString sPvChavesLookup;
  QString sPvResultado;
  bool bPvVisivel = true;
  bool bPvSomenteLeitura = false;
};
