#pragma once
// The transaction of one invoice of an update run and the statements that run in it.
//
// The run's statements stay prepared for the whole run while each invoice is its own durable
// transaction, committed before its "OK." line is written. On a Firebird connection both go
// through Firebird's client API (db/ComandoFirebird.h): a statement is prepared once on the
// attachment and runs in every invoice's transaction; each invoice ends with a plain commit or
// rollback, so no snapshot is held over the run and the garbage of its updates is collected as
// usual. On the other kinds the invoice takes the connection's one transaction and Qt's
// statements (db/ComandoPreparado.h), which are prepared again after each commit.
//
// While a Firebird invoice is open, statements run through Qt (the tax-code and margin lookups
// of the general modules) run in short transactions of their own: they only read reference
// tables. Every write of the invoice goes through the invoice's statements.

#include "db/ComandoFirebird.h"
#include "db/ComandoPreparado.h"

#include <QString>
#include <QVariant>

#include <optional>

class TdmConexao;

class TTransacaoAtualizacao
{
public:
  explicit TTransacaoAtualizacao(TdmConexao& con);

  // The client API for a Firebird connection; off, every kind takes the connection's
  // transaction and Qt's statements.
  bool bClienteFirebird = true;

  // Starts the invoice's transaction; false with the reason in sErro.
  bool Inicia(QString& sErro);
  // Commits; false with the reason in sErro, the transaction rolled back.
  bool Comita(QString& sErro);
  // Rolls back the open transaction (nothing when none is open).
  void Desfaz();
  bool Ativa() const;
  // The open transaction is the client API's.
  bool Firebird() const { return bPvFirebird; }

  TdmConexao& Conexao() const { return conPv; }
  TTransacaoFirebird& TransacaoFirebird() { return trPvFirebird; }

private:
  TdmConexao& conPv;
  TTransacaoFirebird trPvFirebird;
  bool bPvFirebird = false;
  bool bPvConexao = false;
};

class TComandoAtualizacao
{
public:
  TComandoAtualizacao() = default;
  const QString& Comando() const { return qtPv.Comando(); }
  void SetComando(const QString& sComando);

  // Binds the values in order and runs the statement in the invoice's transaction. Raises
  // EDatabaseError with the database's text.
  void Executa(TTransacaoAtualizacao& Transacao, const std::vector<QVariant>& vValores);
  // The next row of a query; false once the rows are over.
  bool Proxima();
  // Column i of the current row.
  QVariant Valor(int i) const;
  // Closes a query whose rows are no longer read.
  void Fecha();
  // Rows written by the last run of a statement that writes.
  int LinhasAfetadas() const;
  // Drops the prepared statement: a statement kept on Firebird's client API holds the tables
  // it names (their metadata cannot change meanwhile, and it would not see the change).
  void Libera();

private:
  TComandoPreparado qtPv;
  TComandoFirebird fbPv;
  QSqlQuery* pPvQuery = nullptr;
  bool bPvFirebird = false;
};

// "?, ?, ?" for a list of n bound values.
QString MarcadoresLista(qsizetype n);

// A fiscal code of an invoice item written into an integer column (CFOP: 4 digits; origin: 1;
// CST or CSOSN: 2 or 3), checked against its domain: null for an empty code, the number for
// one of iMinDigitos to iMaxDigitos digits, nullopt for anything else (it is never written).
std::optional<QVariant> ValorCodigo(const QString& sCodigo, int iMinDigitos, int iMaxDigitos);
