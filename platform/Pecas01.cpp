/*
 * Keeps the sessions of the parts library and changes a part's row in PEC_ITEM_REVENDA. A session
 * has to be started and then given its application and connection views before
 * DLL_LancaEncerramentoItem can use it. Both stock methods run their statements through
 * ComTransacaoGeral01 and turn an EGeral01 raised there into a failure value.
 */
#include "platform/Pecas01.h"

TPecas01::TPecas01(QString sVersao) : sessoesPv(QStringLiteral("VQPecas01"), std::move(sVersao)) {}

bool TPecas01::DLL_InicializaPecas01(const QString& sVersaoBD, int iIDSessao)
{
  return sessoesPv.Inicia(sVersaoBD, iIDSessao);
}

void TPecas01::DLL_FinalizaPecas01(int iIDSessao) { sessoesPv.Finaliza(iIDSessao); }

void TPecas01::DLL_AtualizaTAplicacaoPecas01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao,
                                             int iIDSessao)
{
  sessoesPv.Atualiza(aplicacao, conexao, iIDSessao);
}

// Ignores case and surrounding blanks: " orcada " with "Oficina" gives QTD_ORCADA_OFICINA. The
// result is placed straight into SQL text, so a new figure or area must be added to this list.
QString TPecas01::ColunaDoSaldo(const QString& sCampo, const QString& sOpcao)
{
  const QString sFigura = sCampo.trimmed().toUpper();
  const QString sArea = sOpcao.trimmed().toUpper();
  if ((sFigura != u"DISPONIVEL" && sFigura != u"ORCADA") || (sArea != u"BALCAO" && sArea != u"OFICINA"))
    return QString();
  return QStringLiteral("QTD_%1_%2").arg(sFigura, sArea);
}

double TPecas01::DLL_MovimentaItemCon(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, int iItem,
                                      const QString& sCampo, const QString& sOpcao, double dQuantidade,
                                      bool bUsaTransacao, int iIDSessao)
{
  // Called only to check that the session was started; it stands outside the try, so its EGeral01
  // reaches the caller. The statements use the connection passed in, not the session's.
  Sessao(iIDSessao);
  // The column comes from the fixed list above, never from the caller's text.
  const QString sColuna = ColunaDoSaldo(sCampo, sOpcao);
  if (sColuna.isEmpty())
    return -1;
  const QString sLe =
      QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?")
          .arg(sColuna);
  try {
    if (dQuantidade == 0) {
      double dSaldo = 0;
      ComTransacaoGeral01(conexao, [&] {
        QSqlQuery q = ExecutaGeral01(conexao.Banco(), sLe, {iEmpresa, iRevenda, iItem});
        dSaldo = q.next() ? q.value(0).toDouble() : 0;
      });
      return dSaldo;
    }
    // This error is caught below, so the caller sees -1 and no stock is moved.
    if (!bUsaTransacao && !conexao.EmTransacao())
      throw EGeral01(QStringLiteral("Movimentação de estoque sem transação."));
    double dSaldo = -1;
    ComTransacaoGeral01(conexao, [&] {
      const QSqlDatabase db = conexao.Banco();
      // The database does the addition, so the movement applies to the figure current at the
      // update. A NULL figure counts as 0: moving it by 5 gives 5, and then by -2 gives 3.
      QSqlQuery qMove = ExecutaGeral01(db,
                                       QStringLiteral("update PEC_ITEM_REVENDA set %1 = coalesce(%1, 0) + ? "
                                                      "where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?")
                                           .arg(sColuna),
                                       {dQuantidade, iEmpresa, iRevenda, iItem});
      // Raising here leaves the transaction uncommitted when it is the library's own.
      if (qMove.numRowsAffected() <= 0)
        throw EGeral01(QStringLiteral("Peça [%1] sem estoque na revenda [%2].").arg(iItem).arg(iRevenda));
      // Read in the same transaction, so the answer includes the movement just made.
      QSqlQuery qLe = ExecutaGeral01(db, sLe, {iEmpresa, iRevenda, iItem});
      dSaldo = qLe.next() ? qLe.value(0).toDouble() : -1;
    });
    return dSaldo;
  } catch (const EGeral01&) {
    return -1;
  }
}

bool TPecas01::DLL_LancaEncerramentoItem(int iEmpresa, int iRevenda, int iItem, const QDateTime& dtInicial,
                                         int iIDSessao, bool bEncerramento)
{
  TConexaoGeral01& conexao = Sessao(iIDSessao).Conexao();
  bool bOk = false;
  try {
    ComTransacaoGeral01(conexao, [&] {
      // The date is overwritten on every call, whereas ENCERRADO is only ever set: without
      // bEncerramento the column keeps its value, so this method cannot reopen a part.
      QSqlQuery q = ExecutaGeral01(conexao.Banco(),
                                   QStringLiteral("update PEC_ITEM_REVENDA set DTA_PRIMEIRA_MOVIMENTACAO = ?, "
                                                  "ENCERRADO = case when ? = 1 then 'S' else ENCERRADO end "
                                                  "where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?"),
                                   {dtInicial, bEncerramento ? 1 : 0, iEmpresa, iRevenda, iItem});
      bOk = q.numRowsAffected() > 0;
    });
  } catch (const EGeral01&) {
    return false;
  }
  return bOk;
}
