#pragma once
// ICMS-ST profit margin (MVA, in percent) of a part, from the CFOP reference
// FAT_REF_CODIGO_FISCAL, the NCM reference FAT_REF_NCM_COD_TRIB and the national NCM/NBS table
// FAT_IMPOSTO_NCM_NBS. Precedence, strongest first: the parallel margin of the NCM reference
// (parts that are not original), the NCM margin of the NCM reference, the national margin (only
// when the NCM reference has no row), the CFOP margin. A null or zero margin never replaces one
// found earlier. The operation is called for every parts item of every invoice the updater
// writes: the values are bound, the statements stay prepared on their connection.

#include "db/ComandoPreparado.h"

#include <QString>

class TSQLConnection;

class TMargemLucroST
{
public:
  // Inside the connection's transaction the statements stay prepared for the next calls and
  // are prepared again once that transaction is over (see TComandoPreparado); outside one they
  // are dropped after each call, so that no statement keeps a transaction of its own open.
  // pCliente is the customer or supplier of FAT_CLIENTE (its delivery state and category decide
  // the reference rows; pUF stands in for an empty delivery state); PNCM the item's NCM, digits
  // only; PItemOriginal "S" for an original part. 0 when no rule applies.
  // Throws EDatabaseError on a statement error, and for an NCM that is not made of digits.
  double BuscaPercMargemLucro(TSQLConnection& con, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                              const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                              const QString& PItemOriginal);

  // Drops the prepared statements (before the connection is closed for good).
  void Libera();

private:
  double Busca(TSQLConnection& con, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
               const QString& pTipoTransacao, const QString& pUF, const QString& PNCM, const QString& PItemOriginal);

  TComandoPreparado cmdPvCliente{
      QStringLiteral("Select UF_ENTREGA, COALESCE(CATEGORIA, 0) CATEGORIA   from FAT_CLIENTE  where CLIENTE = ?")};
  TComandoPreparado cmdPvCFOP{
      QStringLiteral("select PCT_MARGEM_LUCRO_CFOP from FAT_REF_CODIGO_FISCAL"
                     " where EMPRESA = ? and REVENDA = ? and CATEGORIA = ? and CODIGO_TRIBUTACAO_ORI = ?"
                     " and TIPO_TRANSACAO = ? and UF = ?")};
  TComandoPreparado cmdPvNCM{
      QStringLiteral("select PCT_MARGEM_LUCRO_NCM, PCT_MARGEM_LUCRO_NCM_PARALELO from FAT_REF_NCM_COD_TRIB"
                     " where EMPRESA = ? and REVENDA = ? and ? between NCM_INICIAL AND NCM_FINAL"
                     " and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? and COD_TRIBUTACAO_ORI = ?")};
  TComandoPreparado cmdPvNacional{QStringLiteral("select PCT_MARGEM_LUCRO_NCM from FAT_IMPOSTO_NCM_NBS where UF = ? "
                                                 "and TABELA_NCM_NBS = 0 and CODIGO_NCM_NBS = ?")};
};
