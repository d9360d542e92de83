#include "modules/funcoes/MargemLucroST.h"

#include "db/SQLConnection.h"

#include <QSqlError>

namespace {

const char* const sCliente = "Select UF_ENTREGA, COALESCE(CATEGORIA, 0) CATEGORIA   from FAT_CLIENTE  where CLIENTE = ?";
const char* const sCFOP = "select PCT_MARGEM_LUCRO_CFOP from FAT_REF_CODIGO_FISCAL"
                          " where EMPRESA = ? and REVENDA = ? and CATEGORIA = ? and CODIGO_TRIBUTACAO_ORI = ?"
                          " and TIPO_TRANSACAO = ? and UF = ?";
const char* const sNCM = "select PCT_MARGEM_LUCRO_NCM, PCT_MARGEM_LUCRO_NCM_PARALELO from FAT_REF_NCM_COD_TRIB"
                         " where EMPRESA = ? and REVENDA = ? and ? between NCM_INICIAL AND NCM_FINAL"
                         " and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? and COD_TRIBUTACAO_ORI = ?";
const char* const sNacional = "select PCT_MARGEM_LUCRO_NCM from FAT_IMPOSTO_NCM_NBS"
                              " where UF = ? and TABELA_NCM_NBS = 0 and CODIGO_NCM_NBS = ?";

// The NCM as the reference ranges hold it.
qint64 NCMNumerico(const QString& sNCM)
{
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

QSqlQuery& TMargemLucroST::Executa(const QSqlDatabase& db, std::optional<QSqlQuery>& q, const char* pComando,
                                   std::initializer_list<QVariant> lValores)
{
  for (;;) {
    const bool bNova = !q;
    if (bNova) {
      q.emplace(db);
      q->setForwardOnly(true);
      if (!q->prepare(QString::fromLatin1(pComando))) {
        const QString sErro = TextoErroSQL(q->lastError());
        q.reset();
        throw EDatabaseError(sErro);
      }
    }
    int i = 0;
    for (const QVariant& v : lValores)
      q->bindValue(i++, v);
    if (q->exec())
      return *q;
    if (bNova)
      throw EDatabaseError(TextoErroSQL(q->lastError()));
    // Prepared in a transaction that has ended: prepared again in the current one (a new query
    // object, which takes the connection's transaction).
    q.reset();
  }
}

double TMargemLucroST::BuscaPercMargemLucro(const QSqlDatabase& db, bool bEmTransacao, int pEmpresa, int pRevenda,
                                            int pCliente, int PCodTributacao, const QString& pTipoTransacao,
                                            const QString& pUF, const QString& PNCM, const QString& PItemOriginal)
{
  // Statements live as long as their driver: a reopened connection has a new one.
  if (!bEmTransacao || db.driver() != pPvDriver)
    Libera();
  pPvDriver = db.driver();
  if (bEmTransacao)
    return Busca(db, pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM, PItemOriginal);
  try {
    const double dMargem =
        Busca(db, pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM, PItemOriginal);
    Libera();
    return dMargem;
  } catch (...) {
    Libera();
    throw;
  }
}

double TMargemLucroST::Busca(const QSqlDatabase& db, int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                             const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                             const QString& PItemOriginal)
{
  double dMargem = 0;
  int iCategoria = 0;
  QString sUF;

  QSqlQuery& qCliente = Executa(db, qPvCliente, sCliente, {pCliente});
  if (qCliente.next()) {
    sUF = qCliente.value(0).toString().trimmed();
    if (sUF.isEmpty())
      sUF = pUF;
    iCategoria = qCliente.value(1).toInt();
    qCliente.finish();

    QSqlQuery& qCFOP = Executa(db, qPvCFOP, sCFOP, {pEmpresa, pRevenda, iCategoria, PCodTributacao, pTipoTransacao, sUF});
    if (qCFOP.next())
      dMargem = qCFOP.value(0).toDouble();
    qCFOP.finish();
  }
  qCliente.finish();
  if (PNCM.isEmpty())
    return dMargem;

  QSqlQuery& qNCM = Executa(db, qPvNCM, sNCM,
                            {pEmpresa, pRevenda, NCMNumerico(PNCM), pTipoTransacao, sUF, iCategoria, PCodTributacao});
  if (qNCM.next()) {
    MargemValida(qNCM.value(0), dMargem);
    if (PItemOriginal != u"S")
      MargemValida(qNCM.value(1), dMargem);
    qNCM.finish();
    return dMargem;
  }
  qNCM.finish();

  QSqlQuery& qNacional = Executa(db, qPvNacional, sNacional, {sUF, PNCM});
  if (qNacional.next())
    MargemValida(qNacional.value(0), dMargem);
  qNacional.finish();
  return dMargem;
}

void TMargemLucroST::Libera()
{
  for (std::optional<QSqlQuery>* q : {&qPvCliente, &qPvCFOP, &qPvNCM, &qPvNacional})
    q->reset();
  pPvDriver = nullptr;
}
