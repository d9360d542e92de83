// The origin of an invoice: repurchase, free description, or the origin of its CRM contact
// refined by the lines it has; and whether the invoice belongs to the Cummins repurchase-order
// process.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"

namespace {

// The six key values of the invoice, bound by name.
QString FiltroNota(const QString& sAlias)
{
  // Every "%1" takes the same alias, since arg replaces all occurrences of the lowest marker. The
  // text begins with a space so that it can be appended straight after a table alias or a join
  // condition.
  return QStringLiteral(" WHERE %1.EMPRESA = :EMPRESA AND %1.REVENDA = :REVENDA AND %1.NUMERO_NOTA_FISCAL = :NUMERO"
                        " AND %1.SERIE_NOTA_FISCAL = :SERIE AND %1.TIPO_TRANSACAO = :TIPO AND %1.CONTADOR = :CONTADOR")
      .arg(sAlias);
}

} // namespace

bool TdmFuncoesGeraisServer::VerificaSeNotaCumpas(const QString& PEmpresa, const QString& PRevenda,
                                                  const QString& NroNota)
{
  // The three values arrive as text. An empty or non-numeric one ends the check with false before
  // any query runs, while surrounding spaces are tolerated.
  bool bEmpresa = false, bRevenda = false, bNota = false;
  const int iEmpresa = PEmpresa.trimmed().toInt(&bEmpresa);
  const int iRevenda = PRevenda.trimmed().toInt(&bRevenda);
  const int iNota = NroNota.trimmed().toInt(&bNota);
  if (!bEmpresa || !bRevenda || !bNota)
    return false;
  return !pPvConexao
              ->Consulta(u"SELECT PROCESSO_CUMMINS FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = :EMPRESA AND REVENDA ="
                         u" :REVENDA AND NUMERO_NOTA_FISCAL = :NUMERO AND PROCESSO_CUMMINS = 'C'"_qs,
                         {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"NUMERO"_qs, iNota}})
              .Vazio();
}

QString TdmFuncoesGeraisServer::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                            const QString& PSerieNota, const QString& PTipoTransacao)
{
  // One map serves all the queries run through Existe and the contact query, because each of them
  // ends with FiltroNota; the keys must keep the names used there.
  const QVariantMap lNota = {{u"EMPRESA"_qs, PEmpresa}, {u"REVENDA"_qs, PRevenda},    {u"NUMERO"_qs, PNumeroNota},
                             {u"SERIE"_qs, PSerieNota}, {u"TIPO"_qs, PTipoTransacao}, {u"CONTADOR"_qs, PContador}};
  const auto Existe = [&](const QString& sSql) { return !pPvConexao->Consulta(sSql, lNota).Vazio(); };

  const QString sMarca = pPvAplicacao->Marca();
  // Stays empty for a brand without a repurchase table, and the repurchase check is then skipped.
  QString sRecompra;
  if (sMarca == u"CUMI"_qs)
    sRecompra = VerificaSeNotaCumpas(QString::number(PEmpresa), QString::number(PRevenda), QString::number(PNumeroNota))
                    ? u"CUM_CUMPAS_PEDIDO_ITENS"_qs
                    : u"CUM_PARTNET"_qs;
  else if (sMarca == u"MBB"_qs)
    sRecompra = u"MBB_RECOMPRA"_qs;
  else if (sMarca == u"GM"_qs)
    sRecompra = u"GMC_RECOMPRA"_qs;
  // Tested first, so an invoice with a repurchased line gives "A" even when it also has a free
  // description. The table name is concatenated because a bind value cannot stand for a table; it
  // comes from the literals above and not from input.
  if (!sRecompra.isEmpty() &&
      Existe(u"SELECT 1 FROM FAT_MOVIMENTO_ITEM I INNER JOIN "_qs + sRecompra +
             u" R ON R.EMPRESA = I.EMPRESA AND R.REVENDA = I.REVENDA AND R.NUMERO_NOTA_SAIDA = I.NUMERO_NOTA_FISCAL"
             u" AND R.SERIE_NOTA_SAIDA = I.SERIE_NOTA_FISCAL AND R.TIPO_TRANSACAO_SAIDA = I.TIPO_TRANSACAO AND"
             u" R.CONTADOR_SAIDA = I.CONTADOR"_qs +
             FiltroNota(u"I"_qs)))
    return u"A"_qs;
  if (Existe(u"SELECT 1 FROM FAT_MOVIMENTO_DESC_LIVRE D"_qs + FiltroNota(u"D"_qs)))
    return u"L"_qs;

  const TResultadoConsulta r = pPvConexao->Consulta(
      u"SELECT CAC.ORIGEM FROM FAT_MOVIMENTO_CAPA M INNER JOIN CAC_CONTATO CAC ON CAC.EMPRESA = M.EMPRESA AND"
      u" CAC.REVENDA = M.REVENDA AND CAC.CONTATO = M.CONTATO"_qs +
          FiltroNota(u"M"_qs),
      lNota);
  // An invoice without a matching contact counts as "P".
  if (r.Vazio())
    return u"P"_qs;
  const QString sOrigem = r.Texto(0, u"ORIGEM"_qs).trimmed();
  // Part lines are looked for before vehicles, so an invoice with both gives "P"; with neither,
  // "E" itself is returned.
  if (sOrigem == u"E"_qs) {
    if (Existe(u"SELECT 1 FROM FAT_MOVIMENTO_ITEM I"_qs + FiltroNota(u"I"_qs)))
      return u"P"_qs;
    if (Existe(u"SELECT 1 FROM FAT_MOVIMENTO_VEICULO V"_qs + FiltroNota(u"V"_qs)))
      return u"V"_qs;
    return sOrigem;
  }
  // The exact "O" has to be handled before the prefix test below, which would return it without
  // looking for services.
  if (sOrigem == u"O"_qs)
    return Existe(u"SELECT 1 FROM FAT_MOVIMENTO_SERVICO S"_qs + FiltroNota(u"S"_qs)) ? u"S"_qs : sOrigem;
  // Longer codes keep their full text, so "O1" is returned as "O1". An empty origin, or one with
  // another first letter, falls through to "P".
  if (sOrigem.startsWith(u'O') || sOrigem.startsWith(u'P') || sOrigem.startsWith(u'V'))
    return sOrigem;
  return u"P"_qs;
}
