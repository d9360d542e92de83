#pragma once
// ICMS-ST profit margin (MVA, in percent) of a part, from the CFOP reference
// FAT_REF_CODIGO_FISCAL, the NCM reference FAT_REF_NCM_COD_TRIB and the national NCM/NBS table
// FAT_IMPOSTO_NCM_NBS. Precedence, strongest first: the parallel margin of the NCM reference
// (parts that are not original), the NCM margin of the NCM reference, the national margin (only
// when the NCM reference has no row), the CFOP margin. A null or zero margin never replaces one
// found earlier. The operation is called for every parts item of every invoice the updater
// writes: the values are bound, the statements stay prepared on their connection.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

class TMargemLucroST
{
public:
  // Inside the caller's transaction (bEmTransacao) the statements stay prepared for the next
  // calls and are prepared again when a later transaction (or a reopened connection) makes them
  // stale; outside one they are prepared per call, so that no statement keeps a transaction of
  // its own open. pCliente is the customer or supplier of FAT_CLIENTE (its delivery state and category decide
  // the reference rows; pUF stands in for an empty delivery state); PNCM the item's NCM, digits
  // only; PItemOriginal "S" for an original part. 0 when no rule applies.
  // Throws EDatabaseError on a statement error, and for an NCM that is not made of digits.
  double BuscaPercMargemLucro(const QSqlDatabase& db, bool bEmTransacao, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                              const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                              const QString& PItemOriginal);

  // Drops the prepared statements (before the connection is closed for good).
  void Libera();

private:
  double Busca(const QSqlDatabase& db, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
               const QString& pTipoTransacao, const QString& pUF, const QString& PNCM, const QString& PItemOriginal);
  QSqlQuery& Executa(const QSqlDatabase& db, std::optional<QSqlQuery>& q, const char* pComando,
                     std::initializer_list<QVariant> lValores);

  const QSqlDriver* pPvDriver = nullptr;
  std::optional<QSqlQuery> qPvCliente;
  std::optional<QSqlQuery> qPvCFOP;
  std::optional<QSqlQuery> qPvNCM;
  std::optional<QSqlQuery> qPvNacional;
};
