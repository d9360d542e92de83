/*
 * Rewrites the taxes of one invoice at a time: its item rows are read, recalculated in memory and
 * updated one by one, and the sums gathered on the way are then written to the header row.
 * AtualizaNotaServico keeps that order, because the header step writes the totals that the item
 * step leaves behind. The reads and updates of an invoice share the transaction trPv, so a
 * database error in either step undoes both. Choosing the invoices is a separate query on conPv,
 * made outside that transaction.
 */
#include "updater/ServicosNota.h"

#include "app/Arredonda.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "updater/LogExecucao.h"

#include <cfenv>
#include <cmath>

void LimpaTotaisServico(TTotaisServico& Totais) { Totais = TTotaisServico{}; }

// Works in cents: 0.375 becomes 37.5, the tie goes to the even 38, and the result is 0.38.
double ArredondaServico(double dValor)
{
  // nearbyint follows the rounding mode, which is to nearest with ties to even by default.
  const int iModo = std::fegetround();
  // The rounding mode belongs to the thread, so it is forced for this one calculation and put back
  // afterwards; the result does not depend on the mode the caller had.
  std::fesetround(FE_TONEAREST);
  const double d = std::nearbyint(dValor * 100) / 100;
  std::fesetround(iModo);
  return d;
}

// With a total of 1000 and rates of 18, 1.65 and 7.6, ICMS is 180, the PIS and COFINS bases are
// 820, PIS is 13.53 and COFINS is 62.32. Rates are percentages, not fractions.
TTotaisServico CalculaItemServico(double dTotal, double dPctICMS, double dPctPIS, double dPctCOFINS)
{
  TTotaisServico t;
  t.Total = dTotal;
  t.AliqICMS = dPctICMS;
  t.AliqPIS = dPctPIS;
  t.AliqCOFINS = dPctCOFINS;
  t.BaseICMS = dTotal;
  t.ValICMS = ArredondaServico(dPctICMS / 100 * dTotal);
  // The ICMS taken off is the rounded one, so the base and the ICMS that are stored add up to the
  // item's total.
  t.BasePIS = dTotal - t.ValICMS;
  t.ValPIS = ArredondaServico(dPctPIS / 100 * t.BasePIS);
  t.BaseCOFINS = dTotal - t.ValICMS;
  t.ValCOFINS = ArredondaServico(dPctCOFINS / 100 * t.BaseCOFINS);
  return t;
}

TServicosNota::TServicosNota(TdmConexao& con, TLogExecucao& log) : conPv(con), logPv(log), trPv(con)
{
  // AtualizaItensServico reads these columns by position (0 the order, 9 the total, 10 to 12 the
  // rates), so a column added or moved here must be followed there.
  cmdItens.SetComando(QStringLiteral("SELECT FDL.ORDEM, FDL.BASE_ICMS, FDL.BASE_PIS, FDL.BASE_COFINS, FDL.VAL_ICMS,"
                                     " FDL.VAL_PIS, FDL.VAL_COFINS, FDL.VAL_ISENTO, FDL.VAL_OUTROS,"
                                     " FDL.VAL_TOTAL_NOTA_ITEM, FDL.ALIQUOTA_ICMS PCT_ICMS, FDL.PCT_PIS, FDL.PCT_COFINS"
                                     " FROM FAT_MOVIMENTO_DESC_LIVRE FDL") +
                      sCondicaoChaveNota + QStringLiteral(" ORDER BY FDL.ORDEM"));
  // The placeholders are filled by position: six values, then the invoice's key, then ORDEM for an
  // item. ValoresComChave is called with the values in this same order.
  const QString sItem = QStringLiteral("UPDATE FAT_MOVIMENTO_DESC_LIVRE SET BASE_ICMS = ?, BASE_PIS = ?,"
                                       " BASE_COFINS = ?, VAL_ICMS = ?, VAL_PIS = ?, VAL_COFINS = ?");
  // Each update exists in two forms; this one also empties the exempt and other amounts, the
  // SemIsento one leaves those columns as they are.
  cmdAtualizaItem.SetComando(sItem + QStringLiteral(", VAL_ISENTO = NULL, VAL_OUTROS = NULL") + sCondicaoChaveNota +
                             QStringLiteral(" AND ORDEM = ?"));
  cmdAtualizaItemSemIsento.SetComando(sItem + sCondicaoChaveNota + QStringLiteral(" AND ORDEM = ?"));
  const QString sCapa = QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET VAL_BASE_ICMS = ?, VAL_BASE_PIS = ?,"
                                       " VAL_BASE_COFINS = ?, VAL_ICMS = ?, VAL_PIS = ?, VAL_COFINS = ?");
  cmdAtualizaCapa.SetComando(sCapa + QStringLiteral(", VAL_ISENTO = NULL, VAL_OUTROS_ICMS = NULL") +
                             sCondicaoChaveNota);
  cmdAtualizaCapaSemIsento.SetComando(sCapa + sCondicaoChaveNota);
}

bool TServicosNota::SelecionaNotasServico(const TFiltroServicos& Filtro, QList<TNotaServico>& lNotas, QString* psErro)
{
  // Emptied first, so a failed query leaves no invoices from an earlier call.
  lNotas.clear();
  std::unique_ptr<TClientDataSet> cds = AbreConsulta(conPv, SQLSelecionaNotasServico(Filtro), psErro);
  if (!cds)
    return false;
  QList<int> lLinhas;
  for (int i = 0; i < cds->RecordCount(); ++i)
    lLinhas.append(i);
  lNotas = NotasServico(*cds, lLinhas);
  return true;
}

QList<TNotaServico> NotasServico(const TClientDataSet& cds, const QList<int>& lLinhas)
{
  // Column positions are looked up once, before the loop, instead of by name for each row.
  const auto campo = [&cds](const char* sNome) { return cds.FieldByName(QString::fromLatin1(sNome))->Index(); };
  const int iEmpresa = campo("EMPRESA");
  const int iRevenda = campo("REVENDA");
  const int iNumero = campo("NUMERO_NOTA_FISCAL");
  const int iSerie = campo("SERIE_NOTA_FISCAL");
  const int iTransacao = campo("TIPO_TRANSACAO");
  const int iContador = campo("CONTADOR");
  QList<TNotaServico> lNotas;
  // The braces fill the key's members by position, so this order must follow TChaveNota. The text
  // columns lose their surrounding blanks.
  for (const int i : lLinhas)
    lNotas.append({cds.Valor(i, iEmpresa).toInt(), cds.Valor(i, iRevenda).toInt(), cds.Valor(i, iNumero).toInt(),
                   cds.Valor(i, iSerie).toString().trimmed(), cds.Valor(i, iTransacao).toString().trimmed(),
                   cds.Valor(i, iContador).toInt()});
  return lNotas;
}

void TServicosNota::AtualizaItensServico(const TNotaServico& Nota, TTotaisServico& Totais)
{
  LimpaTotaisServico(Totais);
  struct TItem
  {
    int iOrdem;
    TTotaisServico valores;
  };
  // All rows are read and the query closed before the first update, since the updates change the
  // same table the query reads.
  std::vector<TItem> vItens;
  cmdItens.Executa(trPv, Nota.Valores());
  while (cmdItens.Proxima())
    vItens.push_back(
        {cmdItens.Valor(0).toInt(), CalculaItemServico(cmdItens.Valor(9).toDouble(), cmdItens.Valor(10).toDouble(),
                                                       cmdItens.Valor(11).toDouble(), cmdItens.Valor(12).toDouble())});
  cmdItens.Fecha();

  for (const TItem& item : vItens) {
    const TTotaisServico& t = item.valores;
    // Only an item that really bears ICMS has its exempt and other amounts emptied. A total of 100
    // at 0% gives an ICMS of 0 and keeps them, as does a total so small that its ICMS rounds to
    // zero.
    TComandoAtualizacao& cmd = t.Total > 0 && t.ValICMS > 0 ? cmdAtualizaItem : cmdAtualizaItemSemIsento;
    cmd.Executa(trPv, ValoresComChave({t.BaseICMS, t.BasePIS, t.BaseCOFINS, t.ValICMS, t.ValPIS, t.ValCOFINS}, Nota,
                                      {item.iOrdem}));
    // An item that was read but not updated stops the invoice; the exception leads to the rollback
    // in AtualizaNotaServico.
    if (cmd.LinhasAfetadas() < 1)
      throw EDatabaseError(QStringLiteral("o item %1 não foi atualizado.").arg(item.iOrdem));
    // The sums add the rounded item values. Two items of 0.03 at 18% give 0.01 each, so the header
    // gets 0.02, although 18% of 0.06 would round to 0.01.
    Totais.Total += t.Total;
    Totais.BaseICMS += t.BaseICMS;
    Totais.ValICMS += t.ValICMS;
    Totais.BasePIS += t.BasePIS;
    Totais.ValPIS += t.ValPIS;
    Totais.BaseCOFINS += t.BaseCOFINS;
    Totais.ValCOFINS += t.ValCOFINS;
  }
}

void TServicosNota::AtualizaCapaServico(const TNotaServico& Nota, const TTotaisServico& Totais)
{
  // Sums of cents: back to two decimals before they are written.
  const auto Cents = [](double d) { return ArredondaCentavos(d); };
  // The item rule applied to the sums: one item with ICMS is enough to empty the header's exempt
  // and other amounts. An invoice without items has zero totals, which are written by the other
  // form.
  TComandoAtualizacao& cmd = Totais.BaseICMS > 0 && Totais.ValICMS > 0 ? cmdAtualizaCapa : cmdAtualizaCapaSemIsento;
  cmd.Executa(trPv, ValoresComChave({Cents(Totais.BaseICMS), Cents(Totais.BasePIS), Cents(Totais.BaseCOFINS),
                                     Cents(Totais.ValICMS), Cents(Totais.ValPIS), Cents(Totais.ValCOFINS)},
                                    Nota));
  if (cmd.LinhasAfetadas() < 1)
    throw EDatabaseError(QStringLiteral("o cabeçalho da nota não foi atualizado."));
}

bool TServicosNota::AtualizaNotaServico(const TNotaServico& Nota)
{
  const QString sNota =
      QStringLiteral("%1.%2/%3/%4").arg(Nota.iEmpresa).arg(Nota.iRevenda).arg(Nota.iNumero).arg(Nota.sTransacao);
  QString sErro;
  // Without a transaction there is nothing to undo, so this failure is logged and returned before
  // the try block.
  if (!trPv.Inicia(sErro)) {
    logPv.Adiciona(sNota + QStringLiteral(" - NOK. Erro na atualização das notas: ") + MensagemErroBanco(sErro));
    return false;
  }
  try {
    TTotaisServico Totais;
    AtualizaItensServico(Nota, Totais);
    AtualizaCapaServico(Nota, Totais);
    // A refused commit is turned into an exception, so it takes the same path of rollback and
    // logging as a failed statement.
    if (!trPv.Comita(sErro))
      throw EDatabaseError(sErro);
  } catch (const EDatabaseError& e) {
    trPv.Desfaz();
    // Prepared again by the next invoice: what failed may be a table that changed meanwhile.
    ConcluiExecucao();
    logPv.Adiciona(sNota + QStringLiteral(" - NOK. Erro na atualização das notas: ") + MensagemErroBanco(e.Mensagem()));
    return false;
  }
  logPv.Adiciona(sNota + QStringLiteral(" - OK"));
  return true;
}

void TServicosNota::ConcluiExecucao()
{
  for (TComandoAtualizacao* p :
       {&cmdItens, &cmdAtualizaItem, &cmdAtualizaItemSemIsento, &cmdAtualizaCapa, &cmdAtualizaCapaSemIsento})
    p->Libera();
}
