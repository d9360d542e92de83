#pragma once
// Datasets as JSON and back.
//
// Writing: an array with one object per record; one member per field, named by the field name
// in lower case, in field order, so that each value comes back: strings, fixed-width texts and
// GUIDs as text (memos and wide strings: an empty text becomes " "), integers and numbers as
// numbers, Booleans as true/false, dates "YYYY-MM-DD", times "HH:mm:ss.zzz", date-times in ISO
// 8601 local time with milliseconds and offset ("Z" at offset zero; an offset of seconds cut to
// whole minutes), SQL timestamps "yyyy-mm-dd hh:nn:ss" (with
// ".zzz" when they have milliseconds), blobs and bytes in Base64 with a line break every 76
// characters. Only kinds that hold no value (cursors, ADTs, arrays) are left out. Nulls are null.
// An empty dataset is an empty array.

#include "db/TiposDataSet.h"

#include <QJsonObject>
#include <QJsonValue>

class TClientDataSet;

// The converter's JSON as text (members in field order); with a Name, the array is wrapped as
// {"Name": [...]}. OnlyCurrent writes the current record only.
void DataSetToJson(const TClientDataSet& DataSet, const QString& Name, bool OnlyCurrent, QString& Text);
QString DataSetToJsonTexto(const TClientDataSet& DataSet, const QString& Name = QString(), bool OnlyCurrent = false);
// The same as a JSON value (QJsonObject keeps its members sorted by name).
QJsonValue DataSetToJsonValue(const TClientDataSet& DataSet, const QString& Name, bool OnlyCurrent);
// Adds one member per field of the current record to Obj; answers the number of non-null
// fields. Raises "Error Message, not init JSONOject " when Obj is null.
int FieldsToJsonPairs(const TClientDataSet& DataSet, QJsonObject* Obj, bool IncludeNulls);

// Fills the dataset from a JSON array text: with pDefs the dataset is created with those
// fields; without, one field per member is derived (numbers: integer when every value is whole,
// else float; texts: string; true/false: Boolean; objects and arrays: memo with their JSON).
// Every element becomes a record. An empty text does nothing. Raises EDatabaseError when the
// text is not a JSON array.
void JSONParaDataSet(TClientDataSet& DataSet, const QString& sJson, const TFieldDefs* pDefs = nullptr);

// Reads a JSON write request: "tabela", optional "where" and "acao", and "dataset" (rows,
// put into a new dataset owned by the caller). Raises EDatabaseError for a text that is not a
// JSON object or lacks "tabela" or "dataset". Text is kept as it is (accents included).
void LeJSONGravacao(const QString& sJson, std::unique_ptr<TClientDataSet>& pDataSet, QString& sTabela, QString& sWhere,
                    QString& sAcao);

// Replaces the rows of a dataset that has fields by those of the converter's text: members are
// matched to fields by name, date-time fields read ISO 8601 as LeDataHoraISO reads it (the instant
// named, in local time, with the date and time written where the zone gives them the offset
// written), time fields "HH:mm:ss" with or without milliseconds, blob and bytes fields decode their Base64
// (blanks and line breaks allowed), numbers and true/false are taken as they are, other fields
// convert the member's text; an element that sets no field adds no record. "[{}]" or an empty
// text leaves the dataset empty. A text that is not such an array, or a value that does not
// convert, raises EDatabaseError and leaves the dataset as it was.
void PreencheDataSetJson(TClientDataSet& DataSet, const QString& sJson);

// A JSON value as compact JSON text.
QString TextoJson(const QJsonValue& v);
