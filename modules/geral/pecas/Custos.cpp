// Stock figures and item costs of the parts family: movements and closings through the parts
// library, the replacement cost through the general library, and the cost price, transaction
// increase and loyalty cost computed here.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "db/Conexao.h"

#include <cmath>

namespace {

// The client half writes the movement date with these two patterns and the server half parses it
// with them, so a change to one applies to both ends of the call.
const QString FormatoDataCusto = QStringLiteral("dd/MM/yyyy");
const QString FormatoDataHoraCusto = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// To two decimals, halves to the even cent (the platform's RoundTo).
double RoundTo2(double d) { return std::nearbyint(d * 100.0) / 100.0; }

// An invalid QVariant, that is a column without a value, counts as 0 in the formulas.
double NumeroOuZero(const QVariant& v) { return v.isValid() ? v.toDouble() : 0.0; }

} // namespace

// ---- server half ---------------------------------------------------------------------------

void TdmGeralServer::ChamaPecas01(const std::function<void(TPecas01&)>& fChamada)
{
  // Runs the given function on the parts library. EGeral01 is turned into EDatabaseError, so
  // callers deal with a single exception type for database and library errors; other exceptions
  // pass through untouched.
  TPecas01& pecas = *bibPv.pPecas01;
  try {
    // Comes before the call itself so that the library works with the current application data,
    // connection and session.
    pecas.DLL_AtualizaTAplicacaoPecas01(aplicacaoGeral01Pv, conexaoGeral01Pv, iPvIDSessao);
    fChamada(pecas);
  } catch (const EGeral01& e) {
    throw EDatabaseError(e.Mensagem());
  }
}

bool TdmGeralServer::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                           const QString& pDataInicialMovimento, bool pEncerramento)
{
  // The pattern with a time is tried first and the plain date second. "05/03/2024" does not fit
  // the first one and becomes 5 March 2024 at 00:00, which is how the client half sends midnight.
  QDateTime dtInicial = QDateTime::fromString(pDataInicialMovimento, FormatoDataHoraCusto);
  if (!dtInicial.isValid())
    dtInicial = QDateTime(QDate::fromString(pDataInicialMovimento, FormatoDataCusto), QTime(0, 0));
  bool bOk = false;
  // The lambda is run before ChamaPecas01 returns, so bOk, captured by reference, already holds
  // the library's answer at the return. An error leaves as an exception, not as false.
  ChamaPecas01([&](TPecas01& pecas) {
    bOk = pecas.DLL_LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, dtInicial, 0, pEncerramento);
  });
  return bOk;
}

double TdmGeralServer::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno)
{
  double dCusto = 0;
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) {
    // The replacement cost is worked out wholly by the general library; the result comes back
    // through the captured variable.
    dCusto = g.DLL_CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno, iPvIDSessao);
  });
  return dCusto;
}

// Takes the cash price through a chain of reductions, each on what the one before left, so the
// percentages are not added together. With price 100, discount 20, factor 0.9, loyalty 5, lot 10
// and IPI 5, the value goes 80, 72, 68.4, 61.56 and ends near 58.63. The result is not rounded
// here.
double TdmGeralServer::CalculaCustoLiquido(const TValoresFidelidade& v, double Perc_Lote)
{
  // Another brand yields 0 whatever its prices are. This also covers an item that was not found,
  // whose brand was never filled in.
  if (v.sMarca != u"FORD")
    return 0;
  const double P = v.dPrecoAVista;
  // The single-phase discount applies only when both PIS and COFINS bases are exactly 0. One base
  // different from 0 is enough to select the group's ordinary discount.
  double c = v.dBasePis == 0 && v.dBaseCofins == 0 ? P - P * v.dPctDescMonofasicas / 100 : P - P * v.dPctDesconto / 100;
  // Only 'B' selects the BA factor; another value, even an empty one, takes the SP factor.
  const double F = v.sOpcCalcRepos == u"B" ? v.dFatAjusteBA : v.dFatAjusteSP;
  // This equals c * F, so F is the share that is kept and not the share taken off: 0.9 leaves 72
  // of 80. A factor of 0, which is also how a null column is read, brings the cost to 0.
  c = c - c * (1 - F);
  c = c - c * v.dPercFidelidade / 100;
  c = c - c * Perc_Lote / 100;
  // Divides the IPI out of the price rather than subtracting a percentage: at a rate of 5, 61.56
  // is divided by 1.05.
  return c / (1 + v.dAliquotaIPI / 100);
}

// Two ways lead to the same formula. With pGeral the values come from tables held in memory, meant
// for pricing many items in a row; without it they are queried afresh for this one item. Both fill
// v and leave the arithmetic to CalculaCustoLiquido, so a new input value has to be added on both
// paths.
double TdmGeralServer::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote,
                                              bool pGeral)
{
  TValoresFidelidade v;
  const QString sParametro =
      QStringLiteral("select PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, OPC_CALC_REPOS from FOR_PARAMETRO "
                     "where EMPRESA = :EMPRESA and REVENDA = :REVENDA");
  // Reads row 0 without a test, so it is called only after the result has been found not to be
  // empty.
  auto leParametro = [&](const TResultadoConsulta& r, TValoresFidelidade& destino) {
    destino.dPercFidelidade = NumeroOuZero(r.Valor(0, QStringLiteral("PERC_FIDELIDADE")));
    destino.dFatAjusteBA = NumeroOuZero(r.Valor(0, QStringLiteral("FAT_AJUSTE_BA")));
    destino.dFatAjusteSP = NumeroOuZero(r.Valor(0, QStringLiteral("FAT_AJUSTE_SP")));
    destino.sOpcCalcRepos = r.Texto(0, QStringLiteral("OPC_CALC_REPOS")).trimmed();
  };
  const QVariantMap mapEmpresaRevenda{{QStringLiteral("EMPRESA"), PEmpresa}, {QStringLiteral("REVENDA"), PRevenda}};

  if (pGeral) {
    // The tables held belong to one pair of company and branch, and asking for another pair loads
    // them again. While the pair stays the same nothing is read again, so a price changed in the
    // database meanwhile does not show on this path.
    if (!pPvCacheFidelidade || EmpresaA != PEmpresa || RevendaA != PRevenda) {
      EmpresaA = PEmpresa;
      RevendaA = PRevenda;
      auto cache = std::make_unique<TCacheFidelidade>();
      const TResultadoConsulta Itens = pPvConexao->Consulta(
          QStringLiteral("select ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, ALIQUOTA_IPI, BASE_PIS, "
                         "BASE_COFINS from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA"),
          {{QStringLiteral("EMPRESA"), PEmpresa}});
      // The values in braces are assigned by position, so their order has to follow the members of
      // the item structure. Group codes are trimmed here and in the group table below; without
      // that, padded codes would not meet in the lookup.
      for (qsizetype i = 0; i < Itens.Quantidade(); ++i)
        cache->cdsPvItemEstoque.insert(
            Itens.Inteiro(i, QStringLiteral("ITEM_ESTOQUE")),
            {Itens.Texto(i, QStringLiteral("GRUPO_DESCONTO")).trimmed(),
             Itens.Texto(i, QStringLiteral("MARCA")).trimmed(), Itens.Real(i, QStringLiteral("PRECO_A_VISTA")),
             Itens.Real(i, QStringLiteral("ALIQUOTA_IPI")), Itens.Real(i, QStringLiteral("BASE_PIS")),
             Itens.Real(i, QStringLiteral("BASE_COFINS"))});
      const TResultadoConsulta Parametro = pPvConexao->Consulta(sParametro, mapEmpresaRevenda);
      // Without a parameter row the optional stays empty, which the lookup below tests before
      // reading from it.
      if (!Parametro.Vazio())
        leParametro(Parametro, cache->cdsPvForParametro.emplace(TValoresFidelidade{}));
      const TResultadoConsulta Grupos = pPvConexao->Consulta(
          QStringLiteral("select GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS from PEC_GRUPO_DESCONTO "
                         "where EMPRESA = :EMPRESA"),
          {{QStringLiteral("EMPRESA"), PEmpresa}});
      // In each pair the first value is the ordinary discount and the second the single-phase one;
      // the lookup below relies on that order.
      for (qsizetype i = 0; i < Grupos.Quantidade(); ++i)
        cache->cdsPvGrupoDesconto.insert(
            Grupos.Texto(i, QStringLiteral("GRUPO_DESCONTO")).trimmed(),
            {Grupos.Real(i, QStringLiteral("PCT_DESCONTO")), Grupos.Real(i, QStringLiteral("PCT_DESC_MONOFASICAS"))});
      pPvCacheFidelidade = std::move(cache);
    }
    const TCacheFidelidade& cache = *pPvCacheFidelidade;
    const auto item = cache.cdsPvItemEstoque.constFind(Codigo_Interno);
    // An item that is not in the table leaves v as it was created, without a brand, and so costs
    // 0.
    if (item != cache.cdsPvItemEstoque.constEnd()) {
      v.sMarca = item->sMarca;
      v.dPrecoAVista = item->dPrecoAVista;
      v.dAliquotaIPI = item->dAliquotaIPI;
      v.dBasePis = item->dBasePis;
      v.dBaseCofins = item->dBaseCofins;
      // The branch parameters matter only to this brand, since the formula ends at 0 for others.
      if (v.sMarca == u"FORD" && cache.cdsPvForParametro) {
        v.dPercFidelidade = cache.cdsPvForParametro->dPercFidelidade;
        v.dFatAjusteBA = cache.cdsPvForParametro->dFatAjusteBA;
        v.dFatAjusteSP = cache.cdsPvForParametro->dFatAjusteSP;
        v.sOpcCalcRepos = cache.cdsPvForParametro->sOpcCalcRepos;
      }
      const auto grupo = cache.cdsPvGrupoDesconto.constFind(item->sGrupoDesconto);
      // A group code without a row leaves the discounts of v untouched; the item is still priced.
      if (grupo != cache.cdsPvGrupoDesconto.constEnd()) {
        v.dPctDesconto = grupo->first;
        v.dPctDescMonofasicas = grupo->second;
      }
    }
    return CalculaCustoLiquido(v, Perc_Lote);
  }

  const TResultadoConsulta Item = pPvConexao->Consulta(
      QStringLiteral("select GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, ALIQUOTA_IPI, BASE_PIS, BASE_COFINS "
                     "from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
      {{QStringLiteral("EMPRESA"), PEmpresa}, {QStringLiteral("ITEM_ESTOQUE"), Codigo_Interno}});
  if (!Item.Vazio()) {
    v.sMarca = Item.Texto(0, QStringLiteral("MARCA")).trimmed();
    v.dPrecoAVista = Item.Real(0, QStringLiteral("PRECO_A_VISTA"));
    v.dAliquotaIPI = Item.Real(0, QStringLiteral("ALIQUOTA_IPI"));
    v.dBasePis = Item.Real(0, QStringLiteral("BASE_PIS"));
    v.dBaseCofins = Item.Real(0, QStringLiteral("BASE_COFINS"));
    // Spares the parameter query for brands whose cost is 0 in any case.
    if (v.sMarca == u"FORD") {
      const TResultadoConsulta Parametro = pPvConexao->Consulta(sParametro, mapEmpresaRevenda);
      if (!Parametro.Vazio())
        leParametro(Parametro, v);
    }
    // The group code is passed as it was read, not trimmed, so that the database compares it with
    // the value in its stored form.
    const TResultadoConsulta Grupo =
        pPvConexao->Consulta(QStringLiteral("select PCT_DESCONTO, PCT_DESC_MONOFASICAS from PEC_GRUPO_DESCONTO "
                                            "where EMPRESA = :EMPRESA and GRUPO_DESCONTO = :GRUPO"),
                             {{QStringLiteral("EMPRESA"), PEmpresa},
                              {QStringLiteral("GRUPO"), Item.Valor(0, QStringLiteral("GRUPO_DESCONTO"))}});
    v.dPctDesconto = Grupo.Real(0, QStringLiteral("PCT_DESCONTO"));
    v.dPctDescMonofasicas = Grupo.Real(0, QStringLiteral("PCT_DESC_MONOFASICAS"));
  }
  return CalculaCustoLiquido(v, Perc_Lote);
}

// Prices each row of the package in place: the data is moved into a local dataset, edited there,
// and moved back into the same argument at the end.
void TdmGeralServer::CalculaCustoFidelidadeDataset(TPacoteDados& pCds)
{
  TClientDataSet cds;
  cds.SetData(std::move(pCds));
  const TAplicacao& apl = *pPvAplicacao;
  const bool bFord = apl.Marca() == u"FORD";
  // Fetched once before the loop; the field object follows the dataset's current row, so it gives
  // the right item after each Next().
  TField* fItem = cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"));
  // Each discount column supplies the lot percentage for the column paired with it. The target
  // names say little about what they carry here: PUBLICO, for instance, receives the cost at the
  // percentage in DESCONTO_3. No target is also a source, so the writes do not disturb later reads
  // of the row.
  const struct
  {
    const char* sDesconto;
    const char* sCusto;
  } pares[] = {{"DESCONTO_1", "CUSTO_MEDIO_CALC"},
               {"DESCONTO_2", "CUSTO_TOTAL"},
               {"DESCONTO_3", "PUBLICO"},
               {"DESCONTO_4", "CUSTO_REPOSICAO"},
               {"DESCONTO_5", "LUCRO"}};
  for (cds.First(); !cds.Eof(); cds.Next()) {
    const int iItem = fItem->AsInteger();
    // The final true selects the tables in memory, so a package of 500 rows loads them at most
    // once; otherwise each of the five or six costs per row would query the database. The result
    // is rounded to cents here, since the formula does not round.
    auto L = [&](double dPercLote) {
      return ArredondaCentavos(CalculaCustoFidelidade(apl.Empresa(), apl.Revenda(), iItem, dPercLote, true));
    };
    cds.Edit();
    // The unit value, the cost at a lot percentage of 0, is replaced only when the application's
    // own brand is FORD. Otherwise it keeps what the package brought. The five paired columns are
    // written in either case.
    if (bFord)
      cds.FieldByName(QStringLiteral("VAL_UNITARIO"))->SetAsFloat(L(0));
    for (const auto& par : pares)
      cds.FieldByName(QString::fromLatin1(par.sCusto))
          ->SetAsFloat(L(cds.FieldByName(QString::fromLatin1(par.sDesconto))->AsFloat()));
    cds.Post();
  }
  // Makes the calculated values plain base data, so the receiver does not see the rows as edits
  // waiting to be applied.
  cds.MergeChangeLog();
  pCds = cds.ExtraiDados();
}

double TdmGeralServer::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao,
                                         int pCliente)
{
  // These defaults describe a call without a transaction type: no tax lookup, no PIS/COFINS
  // increase, and percentages of 0, so the result is simply the average cost.
  QString A = QStringLiteral("N"), T, I = QStringLiteral("S"), Q;
  double a = 0, q = 0;
  if (!TipoTransacao.isEmpty()) {
    const TResultadoConsulta Cliente = pPvConexao->Consulta(
        QStringLiteral("select EH_ZONA_FRANCA_MANAUS, FISJUR from FAT_CLIENTE where CLIENTE = :CLIENTE"),
        {{QStringLiteral("CLIENTE"), pCliente}});
    // Kept in a member, as is the exemption flag below, so the values outlast this call. A call
    // without a transaction type does not touch them.
    bPvEhZonaFrancaManaus = Cliente.Texto(0, QStringLiteral("EH_ZONA_FRANCA_MANAUS")).trimmed() == u"S";
    const QString sFisJur = Cliente.Texto(0, QStringLiteral("FISJUR")).trimmed();
    const TResultadoConsulta Tipo = pPvConexao->Consulta(
        QStringLiteral("select VALORIZACAO, PCT_ACRESC_CUSTO_MED, PCT_ACRE_CUSMED_PISCOF, TIPO, "
                       "APLICA_PCT_ACRESC_CUSTOMED, ISENTO_CALCULA_PIS_COFINS_ZFM, CALCULA_PIS_COFINS, "
                       "APLICA_ACRESC_CUSTMED_PISCOF from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = :TIPO"),
        {{QStringLiteral("TIPO"), TipoTransacao}});
    // Only types valued by 'M' bring in the increases. For the others the defaults above stand.
    if (!Tipo.Vazio() && Tipo.Texto(0, QStringLiteral("VALORIZACAO")).trimmed() == u"M") {
      a = Tipo.Real(0, QStringLiteral("PCT_ACRESC_CUSTO_MED"));
      q = Tipo.Real(0, QStringLiteral("PCT_ACRE_CUSMED_PISCOF"));
      T = Tipo.Texto(0, QStringLiteral("TIPO")).trimmed();
      A = Tipo.Valor(0, QStringLiteral("APLICA_PCT_ACRESC_CUSTOMED")).isValid()
              ? Tipo.Texto(0, QStringLiteral("APLICA_PCT_ACRESC_CUSTOMED")).trimmed()
              : QStringLiteral("N");
      bPvIsentoCalculaPisCofinsZFM = Tipo.Texto(0, QStringLiteral("ISENTO_CALCULA_PIS_COFINS_ZFM")).trimmed() == u"S";
      QString C = Tipo.Texto(0, QStringLiteral("CALCULA_PIS_COFINS")).trimmed();
      // For a customer in the Manaus free zone who is not a legal entity, an exempt transaction
      // type overrides CALCULA_PIS_COFINS. C becomes 'N', and that alone rules out the increase
      // decided next.
      if (sFisJur != u"J" && bPvEhZonaFrancaManaus && bPvIsentoCalculaPisCofinsZFM)
        C = QStringLiteral("N");
      Q = Tipo.Texto(0, QStringLiteral("APLICA_ACRESC_CUSTMED_PISCOF")).trimmed() == u"S" && C == u"S"
              ? QStringLiteral("S")
              : QStringLiteral("N");
    }
  }

  // The two SQL forms both give the unit cost with two decimals; only the way of rounding depends
  // on the database.
  const QString sPreco = pPvAplicacao->BancoDados() == u"INTERBASE"
                             ? QStringLiteral("CAST((VAL_ESTOQUE / QTD_CONTABIL) AS NUMERIC(13,2))")
                             : QStringLiteral("ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)");
  // The condition on QTD_CONTABIL keeps the division from meeting a zero. An item without book
  // stock therefore returns no row, and its cost is 0.
  const TResultadoConsulta Custo = pPvConexao->Consulta(
      QStringLiteral("select %1 PRECO_CUSTO from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                     "and ITEM_ESTOQUE = :ITEM and QTD_CONTABIL > 0")
          .arg(sPreco),
      {{QStringLiteral("EMPRESA"), Empresa},
       {QStringLiteral("REVENDA"), Revenda},
       {QStringLiteral("ITEM"), ItemEstoque}});
  if (Custo.Vazio())
    return 0;
  const double dPrecoCusto = Custo.Real(0, QStringLiteral("PRECO_CUSTO"));

  bool B = false;
  if (A == u"S" || Q == u"S") {
    const TResultadoConsulta Item = pPvConexao->Consulta(
        QStringLiteral("select CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS from PEC_ITEM_ESTOQUE "
                       "where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM"),
        {{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("ITEM"), ItemEstoque}});
    // T is the TIPO of the transaction: 'E' takes the item's entry code, another value the exit
    // code.
    const int iCodigo =
        Item.Inteiro(0, T == u"E" ? QStringLiteral("CODIGO_TRIBUTACAO_E") : QStringLiteral("CODIGO_TRIBUTACAO_S"));
    // Both bases have to be above 0; one alone does not open the PIS/COFINS increase.
    B = Item.Real(0, QStringLiteral("BASE_PIS")) > 0 && Item.Real(0, QStringLiteral("BASE_COFINS")) > 0;
    const int iCodOperacao = RetornaCodTributacao(Empresa, Revenda, TipoTransacao, iCodigo, pCliente, QString(), 0);
    if (A == u"S") {
      const TResultadoConsulta Codigo = pPvConexao->Consulta(
          QStringLiteral("select OPERACAO_FISCAL from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA "
                         "and CODIGO_TRIBUTACAO = :CODIGO"),
          {{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("CODIGO"), iCodOperacao}});
      I = Codigo.Texto(0, QStringLiteral("OPERACAO_FISCAL")).trimmed() == u"1" ? QStringLiteral("S")
                                                                               : QStringLiteral("N");
    }
  }
  double c = I != u"N" ? dPrecoCusto * (1 + a / 100) : dPrecoCusto;
  if (Q == u"S" && B)
    c += RoundTo2(q / 100 * dPrecoCusto);
  return RoundTo2(c);
}

double TdmGeralServer::CalculaPrecoAcrescimo(int /*PEmpresa*/, int /*PRevenda*/, int /*PItemEstoque*/,
                                             const QString& PTipoTransacao, double PValor)
{
  // Without a transaction type there is nothing to look up, and the value goes back unchanged.
  if (PTipoTransacao.isEmpty())
    return PValor;
  const TResultadoConsulta Tipo =
      pPvConexao->Consulta(QStringLiteral("select USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED from "
                                          "FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = :TIPO"),
                           {{QStringLiteral("TIPO"), PTipoTransacao}});
  // Uses the same percentage column as CalculaPrecoCusto but under a different switch. With 5
  // percent, 200 becomes 210; the result is not rounded.
  if (!Tipo.Vazio() && Tipo.Texto(0, QStringLiteral("USA_PCT_ACRESC_DESC_TRAN")).trimmed() == u"S")
    return PValor * (1 + Tipo.Real(0, QStringLiteral("PCT_ACRESC_CUSTO_MED")) / 100);
  return PValor;
}

int TdmGeralServer::ItemSubstituido(int codempresa, int coditem)
{
  // ITEM_PUBLICO is compared as text, so the item number is bound as a string. If several
  // relations exist, the order by makes the lowest ITEM_ESTOQUE the one that is used.
  const TResultadoConsulta Relacao = pPvConexao->Consulta(
      QStringLiteral("select ITEM_PUBLICO, ITEM_ESTOQUE from PEC_ITEM_RELACAO where EMPRESA = :EMPRESA "
                     "and ITEM_PUBLICO = :ITEM order by ITEM_ESTOQUE"),
      {{QStringLiteral("EMPRESA"), codempresa}, {QStringLiteral("ITEM"), QString::number(coditem)}});
  if (Relacao.Vazio())
    return 0;
  const int iEstoque = Relacao.Inteiro(0, QStringLiteral("ITEM_ESTOQUE"));
  // An item related to itself is not a replacement. For item 120, a relation to 345 returns 345
  // and a relation to 120 returns 0, the same answer as no relation at all.
  return QString::number(iEstoque) != Relacao.Texto(0, QStringLiteral("ITEM_PUBLICO")).trimmed() ? iEstoque : 0;
}

// ---- client half ---------------------------------------------------------------------------

bool TGeralPecas::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                        const QDateTime& pDataInicialMovimento, bool pEncerramento)
{
  // Midnight is sent as a date alone, and the server half turns that back into midnight. Another
  // time goes with hours, minutes and seconds; milliseconds are lost on the way.
  const QString sData = pDataInicialMovimento.time() == QTime(0, 0)
                            ? pDataInicialMovimento.date().toString(FormatoDataCusto)
                            : pDataInicialMovimento.toString(FormatoDataHoraCusto);
  return pPvServidor->LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, sData, pEncerramento);
}
