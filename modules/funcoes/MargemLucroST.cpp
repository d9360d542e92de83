/*
 * Finds one margin through up to four prepared queries run in a fixed order, where a later answer
 * replaces the margin held so far only when it is above zero. The customer query runs first
 * because the state and category it yields are bound into the queries after it.
 * BuscaPercMargemLucro decides how long the statements live, and Busca does the search.
 */
#include "modules/funcoes/MargemLucroST.h"

#include "db/SQLConnection.h"

namespace {

// The NCM as the reference ranges hold it.
qint64 NCMNumerico(const QString& sNCM)
{
  // 18 digits is the longest length that fits a qint64 whatever the digits are, so toLongLong
  // cannot overflow below.
  bool bDigitos = !sNCM.isEmpty() && sNCM.size() <= 18;
  for (const QChar c : sNCM)
    bDigitos = bDigitos && c >= u'0' && c <= u'9';
  if (!bDigitos)
    throw EDatabaseError(QStringLiteral("NCM [%1] inválido: o NCM deve ter apenas dígitos.").arg(sNCM));
  return sNCM.toLongLong();
}

// A margin read from a column: only a value above zero counts.
bool MargemValida(const QVariant& v, double& dMargem)
{
  if (v.isNull() || v.toDouble() <= 0)
    return false;
  dMargem = v.toDouble();
  return true;
}

} // namespace

double TMargemLucroST::BuscaPercMargemLucro(TSQLConnection& con, int pEmpresa, int pRevenda, int pCliente,
                                            int PCodTributacao, const QString& pTipoTransacao, const QString& pUF,
                                            const QString& PNCM, const QString& PItemOriginal)
{
  if (con.InTransaction())
    return Busca(con, pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM, PItemOriginal);
  try {
    const double dMargem =
        Busca(con, pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM, PItemOriginal);
    Libera();
    return dMargem;
  } catch (...) {
    Libera();
    throw;
  }
}

double TMargemLucroST::Busca(TSQLConnection& con, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                             const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                             const QString& PItemOriginal)
{
  double dMargem = 0;
  int iCategoria = 0;
  QString sUF;

  QSqlQuery& qCliente = cmdPvCliente.Executa(con, {pCliente});
  if (qCliente.next()) {
    sUF = qCliente.value(0).toString().trimmed();
    if (sUF.isEmpty())
      sUF = pUF;
    iCategoria = qCliente.value(1).toInt();
    qCliente.finish();

    QSqlQuery& qCFOP = cmdPvCFOP.Executa(con, {pEmpresa, pRevenda, iCategoria, PCodTributacao, pTipoTransacao, sUF});
    if (qCFOP.next())
      dMargem = qCFOP.value(0).toDouble();
    qCFOP.finish();
  }
  // Without a customer row the state stays empty and the category 0, and the NCM queries still run
  // with those values.
  qCliente.finish();
  if (PNCM.isEmpty())
    return dMargem;

  QSqlQuery& qNCM =
      cmdPvNCM.Executa(con, {pEmpresa, pRevenda, NCMNumerico(PNCM), pTipoTransacao, sUF, iCategoria, PCodTributacao});
  if (qNCM.next()) {
    // The order gives the precedence: with 40 in the first column and 55 in the second, an
    // original part gets 40 and any other part 55. If both are null or zero, the CFOP margin
    // stands.
    MargemValida(qNCM.value(0), dMargem);
    if (PItemOriginal != u"S")
      MargemValida(qNCM.value(1), dMargem);
    qNCM.finish();
    return dMargem;
  }
  qNCM.finish();

  QSqlQuery& qNacional = cmdPvNacional.Executa(con, {sUF, PNCM});
  if (qNacional.next())
    MargemValida(qNacional.value(0), dMargem);
  qNacional.finish();
  return dMargem;
}

void TMargemLucroST::Libera()
{
  for (TComandoPreparado* cmd : {&cmdPvCliente, &cmdPvCFOP, &cmdPvNCM, &cmdPvNacional})
    cmd->Libera();
}
