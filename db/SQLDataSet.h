#pragma once
// TSQLDataSet: a statement on a connection, as the server data modules keep them.
// Open runs the command text as a query (BeforeOpen may rewrite it first; AfterOpen may set
// the provider flags of the fields) and reads forward; ExecSQL runs it as a statement.
// Named parameters (":Nome") are bound by name; a parameter without a value is an error.

#include "db/Parametros.h"
#include "db/SQLConnection.h"

#include <QObject>

#include <memory>

class TSQLDataSet : public QObject
{
  Q_OBJECT
public:
  explicit TSQLDataSet(QObject* pOwner = nullptr);
  ~TSQLDataSet() override;

  QString Name() const { return objectName(); }
  TSQLConnection* SQLConnection() const { return pPvConexao; }
  void SetSQLConnection(TSQLConnection* p);

  const QString& CommandText() const { return sPvComando; }
  // With ParamCheck on, the parameter list follows the names in the text (values kept by name).
  void SetCommandText(const QString& s);
  bool ParamCheck = true;
  TParams& Params() { return parPv; }

  std::function<void(TSQLDataSet*)> BeforeOpen;
  std::function<void(TSQLDataSet*)> AfterOpen;

  void Open();
  void Close();
  bool Active() const { return bool(pPvConsulta); }

  // While open: the fields (with their provider flags) and the current row.
  TFieldDefs& Campos();
  TFieldDef* FindCampo(const QString& sNome);
  bool Eof() const { return bPvEof; }
  void Next();
  // Back to the first row: the statement reads forward only, so once it has moved it runs
  // again (closed and opened, as a one-way dataset does).
  void First();
  QVariant Valor(int iCampo) const;
  // Appends every row from the current one to the end, row-major.
  void LeRestante(std::vector<QVariant>& vDestino);

  // Runs the command text as a statement and answers the rows affected. With bExecDirect the
  // text goes to the database as it is, without parameters.
  int ExecSQL(bool bExecDirect = false);

private:
  void Executa(QSqlQuery& q);

  TSQLConnection* pPvConexao = nullptr;
  QString sPvComando;
  TParams parPv;
  std::unique_ptr<QSqlQuery> pPvConsulta;
  std::unique_ptr<TLeitorLinhas> pPvLeitor;
  bool bPvEof = true;
  bool bPvNoPrimeiro = true; // still on the first row since the open
};
