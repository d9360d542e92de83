// Server half: the value still available in a departmental budget, and the statements of the
// clean-up of counter attendances whose parts never reached the cash desk.
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "db/Conexao.h"
#include "db/Parametros.h"

namespace {

// The values of the parameters the statement names (the others are left out).
QVariantMap ValoresUsados(const QString& sComando, const QVariantMap& lValores)
{
  // Names are compared without regard to case, but the value is kept under the spelling of
  // lValores. A name in the statement that has no value there is skipped silently.
  QVariantMap lUsados;
  for (const QString& sNome : NomesDosParametros(sComando))
    for (auto it = lValores.cbegin(); it != lValores.cend(); ++it)
      if (it.key().compare(sNome, Qt::CaseInsensitive) == 0)
        lUsados.insert(it.key(), it.value());
  return lUsados;
}

// The entry invoice item a counter part was drawn from (its batch of two tax regimes).
QVariantMap ItemNotaEntrada(const TResultadoConsulta& Pecas, qsizetype iLinha)
{
  // Company and dealership of the invoice carry the suffix _E because ExcluiPecaBalcao adds the
  // counter part's own EMPRESA and REVENDA to the same map; without it one pair would overwrite
  // the other.
  return {{u"EMPRESA_E"_qs, Pecas.Valor(iLinha, u"EMPRESA_NOTA_FISCAL_E"_qs)},
          {u"REVENDA_E"_qs, Pecas.Valor(iLinha, u"REVENDA_NOTA_FISCAL_E"_qs)},
          {u"NUMERO"_qs, Pecas.Valor(iLinha, u"NUMERO_NOTA_FISCAL_E"_qs)},
          {u"SERIE"_qs, Pecas.Valor(iLinha, u"SERIE_NOTA_FISCAL_E"_qs)},
          {u"TIPO_TRANSACAO"_qs, Pecas.Valor(iLinha, u"TIPO_TRANSACAO_E"_qs)},
          {u"CONTADOR"_qs, Pecas.Valor(iLinha, u"CONTADOR_E"_qs)},
          {u"ORDEM"_qs, Pecas.Valor(iLinha, u"ORDEM_ITEM_NF_E"_qs)}};
}

} // namespace

// iOrcamento goes both ways: above zero it limits the search to that budget, otherwise all the
// approved-state rows ('P') of the origin and department are tried. It is overwritten only when a
// budget is found; an answer of 0 leaves it as it came.
double TdmFuncoesGeraisServer::VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente,
                                                               int iEmpresa, int iRevenda, double dValorSol,
                                                               int& iOrcamento)
{
  QVariantMap lValores{{u"ORIGEM"_qs, iOrigem},   {u"DEPARTAMENTO"_qs, iDepartamento}, {u"EMPRESA"_qs, iEmpresa},
                       {u"REVENDA"_qs, iRevenda}, {u"FORNECEDOR"_qs, icliente},        {u"ORCAMENTO"_qs, iOrcamento}};
  const QString sOrcamento = iOrcamento > 0 ? u" and ORCAMENTO = :ORCAMENTO"_qs : QString();

  // Held per supplier when the supplier has a value of its own.
  const QString sPorFornecedor = u"select 1 UM from GMA_ORCAMENTO_VALORES where FORNECEDOR = :FORNECEDOR"
                                 " and ORIGEM = :ORIGEM and EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                 " and DEPARTAMENTO = :DEPARTAMENTO"_qs +
                                 sOrcamento;
  // This answer changes two places together: the requests summed and the budget rows read. Both
  // must follow the same choice, or one supplier's value would be reduced by the requests of
  // others.
  const bool bPorFornecedor = !pPvConexao->Consulta(sPorFornecedor, ValoresUsados(sPorFornecedor, lValores)).Vazio();
  // Sums the entries of one sign, '-' or '+'. The coalesce matters: a budget without entries gives
  // a null sum, which would turn the whole available value into null.
  const QString sLancamentos =
      u"coalesce((select sum(L.VALOR) from GMA_ORCAMENTO_LCTOS L where L.EMPRESA = GOV.EMPRESA"
      " and L.ORCAMENTO = GOV.ORCAMENTO and L.REVENDA = GOV.REVENDA and L.DEPARTAMENTO = GOV.DEPARTAMENTO"
      " and L.ORIGEM = GOV.ORIGEM and L.NATUREZA = '%1'), 0)"_qs;
  // An item counts once even if both its request and its own ORCAMENTO_EMP point to the budget,
  // since the two are joined by "or" on one row. The approval is tested with exists for the same
  // reason: a join would repeat the amount for each approval row.
  const QString sSolicitado =
      u"coalesce((select sum(SM.VALOR_UNITARIO * SM.QTD_SOLICITADA) from GMA_SOLICITACAO_MATERIAL SM"
      " inner join GMA_SOLICITACAO S on (S.EMPRESA = SM.EMPRESA and S.REVENDA = SM.REVENDA"
      " and S.SOLICITACAO = SM.SOLICITACAO)"
      " inner join FIN_ORIGEM FO on (FO.EMPRESA = S.EMPRESA and FO.ORIGEM = S.ORIGEM)"
      " where SM.SITUACAO in (2, 5, 6, 7, 8, 9, 10, 11, 12)"
      " and (S.ORCAMENTO = GOV.ORCAMENTO or SM.ORCAMENTO_EMP = GOV.ORCAMENTO)"
      " and S.EMPRESA = GOV.EMPRESA and S.REVENDA = GOV.REVENDA and S.ORIGEM = GOV.ORIGEM"
      " and S.DEPARTAMENTO = GOV.DEPARTAMENTO%1 and FO.PROCESSO_AUTOMATICO_SALDO = 'S'"
      " and exists (select 1 from GMA_SOLICITACAO_MATERIAL_APROV A where A.EMPRESA = SM.EMPRESA"
      " and A.REVENDA = SM.REVENDA and A.SOLICITACAO = SM.SOLICITACAO and A.MATERIAL = SM.MATERIAL"
      " and A.LANCAMENTO = SM.LANCAMENTO)), 0)"_qs.arg(bPorFornecedor ? u" and S.FORNECEDOR = :FORNECEDOR"_qs
                                                                      : QString());
  // Available is the value minus the '-' entries plus the '+' entries minus what was requested:
  // 1000 - 200 + 50 - 300 gives 550. The order by budget number decides which one is taken when
  // several have enough.
  const QString sComando =
      u"select GOV.ORCAMENTO, coalesce(GOV.VALOR, 0) - %1 + %2 - %3 VALOR_DISPONIVEL"
      " from GMA_ORCAMENTO_VALORES GOV"
      " inner join GMA_ORCAMENTO GO on (GO.EMPRESA = GOV.EMPRESA and GO.REVENDA = GOV.REVENDA"
      " and GO.ORCAMENTO = GOV.ORCAMENTO)"
      " where GOV.ORIGEM = :ORIGEM and GOV.DEPARTAMENTO = :DEPARTAMENTO and GOV.EMPRESA = :EMPRESA"
      " and GOV.REVENDA = :REVENDA and GO.STATUS = 'P'%4%5"
      " order by GOV.ORCAMENTO"_qs.arg(sLancamentos.arg(u"-"_qs), sLancamentos.arg(u"+"_qs), sSolicitado,
                                       bPorFornecedor ? u" and GOV.FORNECEDOR = :FORNECEDOR"_qs : QString(),
                                       iOrcamento > 0 ? u" and GOV.ORCAMENTO = :ORCAMENTO"_qs : QString());
  // FORNECEDOR and ORCAMENTO are in the text only in some cases, so the values are cut down again
  // for this statement.
  const TResultadoConsulta r = pPvConexao->Consulta(sComando, ValoresUsados(sComando, lValores));
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const double dDisponivel = r.Real(i, u"VALOR_DISPONIVEL"_qs);
    // The first budget strictly above the requested value wins. For 500, with budget 10 holding
    // 500 and budget 12 holding 700, budget 10 is passed over, iOrcamento becomes 12 and 700 is
    // returned.
    if (dDisponivel > dValorSol) {
      iOrcamento = r.Inteiro(i, u"ORCAMENTO"_qs);
      return dDisponivel;
    }
  }
  return 0;
}

// Each row carries what the two methods below need: the quantity, the contact and the key of the
// entry invoice item. The join to the cash desk only requires that it exists in the dealership; no
// column ties a part to it, so an unknown desk gives no rows and a known one gives the parts of
// the whole day.
TResultadoConsulta TdmFuncoesGeraisServer::AtendimentosBalcaoPendentes(int pEmpresa, int pRevenda, int iCaixa,
                                                                       const QDate& dCaixa)
{
  // The day is a half-open range, from midnight up to but not including the next midnight, so
  // contacts with a time of day are caught. Parts without an entry invoice number have no batch to
  // go back to and are left out.
  return pPvConexao->Consulta(
      u"select PB.EMPRESA, PB.REVENDA, PB.ATENDE_BALCAO, PB.SEQUENCIA, PB.QUANTIDADE, PB.EMPRESA_NOTA_FISCAL_E, "
      u"PB.REVENDA_NOTA_FISCAL_E,"
      " PB.NUMERO_NOTA_FISCAL_E, PB.SERIE_NOTA_FISCAL_E, PB.TIPO_TRANSACAO_E, PB.CONTADOR_E, PB.ORDEM_ITEM_NF_E,"
      " C.CONTATO, FC.CAIXA"
      " from PEC_PECA_BALCAO PB"
      " inner join CAC_CONTATO C on (C.EMPRESA = PB.EMPRESA and C.REVENDA = PB.REVENDA"
      " and C.CONTATO = PB.ATENDE_BALCAO)"
      " inner join FAT_FRENTE_CAIXA FC on (FC.EMPRESA = PB.EMPRESA and FC.REVENDA = PB.REVENDA"
      " and FC.CAIXA = :CAIXA)"
      " where PB.EMPRESA = :EMPRESA and PB.REVENDA = :REVENDA"
      " and C.DTA_CONTATO >= :DIA and C.DTA_CONTATO < :DIA_SEGUINTE"
      " and PB.SITUACAO = 'N' and PB.NUMERO_NOTA_FISCAL_E is not null"
      " order by PB.ATENDE_BALCAO, PB.SEQUENCIA"_qs,
      {{u"EMPRESA"_qs, pEmpresa},
       {u"REVENDA"_qs, pRevenda},
       {u"CAIXA"_qs, iCaixa},
       {u"DIA"_qs, QDateTime(dCaixa, QTime(0, 0))},
       {u"DIA_SEGUINTE"_qs, QDateTime(dCaixa.addDays(1), QTime(0, 0))}});
}

// The update adds to the balance already stored, so a second run for the same row would add the
// quantity again. It therefore belongs in one transaction with the deletion of the part.
void TdmFuncoesGeraisServer::DevolveSaldoDuasTributacoes(const TResultadoConsulta& Pecas, qsizetype iLinha,
                                                         QString& sComando)
{
  QVariantMap lValores = ItemNotaEntrada(Pecas, iLinha);
  // The quantity as the balance takes it: two decimals.
  lValores.insert(u"QUANTIDADE"_qs, QString::number(Pecas.Real(iLinha, u"QUANTIDADE"_qs), 'f', 2).toDouble());
  ExecutaComValores(u"update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = QTDE_SALDO + :QUANTIDADE"
                    " where EMPRESA = :EMPRESA_E and REVENDA = :REVENDA_E and ORDEM_ITEM_NF = :ORDEM"
                    " and NUMERO_NOTA_FISCAL = :NUMERO and SERIE_NOTA_FISCAL = :SERIE"
                    " and TIPO_TRANSACAO = :TIPO_TRANSACAO and CONTADOR = :CONTADOR"_qs,
                    lValores, sComando);
}

// SEQUENCIA is not part of the condition: one call deletes every row of the contact drawn from the
// same entry item. The quantities of such rows must come from the result read beforehand, as
// DevolveSaldoDuasTributacoes takes them.
void TdmFuncoesGeraisServer::ExcluiPecaBalcao(const TResultadoConsulta& Pecas, qsizetype iLinha, QString& sComando)
{
  QVariantMap lValores = ItemNotaEntrada(Pecas, iLinha);
  // CONTATO stands for ATENDE_BALCAO here, as the query that read the rows joins them as equal.
  for (const QString& sCampo : {u"EMPRESA"_qs, u"REVENDA"_qs, u"CONTATO"_qs})
    lValores.insert(sCampo, Pecas.Valor(iLinha, sCampo));
  ExecutaComValores(u"delete from PEC_PECA_BALCAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                    " and ATENDE_BALCAO = :CONTATO and EMPRESA_NOTA_FISCAL_E = :EMPRESA_E"
                    " and REVENDA_NOTA_FISCAL_E = :REVENDA_E and NUMERO_NOTA_FISCAL_E = :NUMERO"
                    " and SERIE_NOTA_FISCAL_E = :SERIE and TIPO_TRANSACAO_E = :TIPO_TRANSACAO"
                    " and CONTADOR_E = :CONTADOR and ORDEM_ITEM_NF_E = :ORDEM"_qs,
                    lValores, sComando);
}
