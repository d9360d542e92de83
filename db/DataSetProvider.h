#pragma once
// TDataSetProvider: serves the rows of a SQL dataset to client datasets and writes their
// change packets back to one table.
//
// Writing a change: an update sets the changed fields marked pfInUpdate; an insert writes
// the non-null fields marked pfInUpdate; the row is located, per UpdateMode, by the fields
// marked pfInKey (upWhereKeyOnly), by every pfInWhere field that is not a blob (upWhereAll),
// or by key plus changed fields (upWhereChanged), with the values as read; a null value is
// located by "is null". Values are bound, never written into the text. A statement that
// touches no row is an error ("record changed by another user"). The changes run inside the
// connection's open transaction, under a savepoint that is undone when the errors exceed the
// maximum (the transaction goes on; set only when a change can be written before that), or
// inside one of their own that is rolled back then (-1: no maximum, nothing undone).

#include "db/SQLDataSet.h"

class TDataSetProvider : public QObject
{
  Q_OBJECT
public:
  TDataSetProvider(const QString& sNome, TSQLDataSet* pDataSet, QObject* pOwner);

  QString Name() const { return objectName(); }
  TSQLDataSet* DataSet() const { return pPvDataSet; }

  // The client's command text replaces the SQL dataset's own (poAllowCommandText).
  bool AllowCommandText = true;
  TUpdateMode UpdateMode = upWhereAll;
  // Asked for the table of a write; the table is otherwise taken from the SQL dataset's text.
  std::function<void(TDataSetProvider*, TSQLDataSet*, QString& sTabela)> OnGetTableName;
  std::function<void(TDataSetProvider*)> AfterExecute;

  TPacoteDados GetRecords(const QString& sComando, const TParams& params);
  void Execute(const QString& sComando, const TParams& params);
  TResultadoAplicacao ApplyUpdates(const TDelta& delta, int iMaxErros);

private:
  void PreparaDataSet(const QString& sComando, const TParams& params);
  QString Tabela();

  TSQLDataSet* pPvDataSet;
};

// A table name as it may go into SQL text: plain names (any case, optionally with an owner) as
// they are, a name already double-quoted as it is, anything else double-quoted.
QString IdentificadorSQL(const QString& sNome);
// An exact catalogue name (a column or table as the database reports it): plain when it is an
// upper-case identifier, double-quoted otherwise.
QString IdentificadorExatoSQL(const QString& sNome);
