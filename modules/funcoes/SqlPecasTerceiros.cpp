/*
 * Builds SELECT texts for parts held for third parties, parts lying with third parties and
 * fulfilment movements. Each public builder first passes its filter through FiltroVerificado and
 * then joins fragments: a column list, the FROM with its joins, FiltroEmpresa, which opens the
 * WHERE, and further conditions that start with AND. The alias PIR, taken from the filter's table
 * or from PEC_ITEM_REVENDA, supplies retained ICMS and stock value. Two families of column lists
 * exist, ColunasGuarda and MontaParte, and the branches of one union must come from the same
 * family. The connection is used only to read parameters of PEC_PARAMETRO.
 */
#include "modules/funcoes/SqlPecasTerceiros.h"

#include "modules/funcoes/SqlFiltrosEstoque.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"

namespace {

// Transaction subtypes of goods held for or with third parties: 'P' and 'R', and 'N' when the
// line's CFOP is a plain shipment.
const QString sSubtipoGuarda =
    u"(FTT.SUBTIPO_TRANSACAO IN ('P', 'R') OR (FTT.SUBTIPO_TRANSACAO = 'N' AND CFO.SIMPLES_REMESSA_FCA = 'S'))"_qs;

// The six key columns of an invoice line joined to its header.
QString ChaveNota(const QString& a, const QString& b)
{
  // The header alias goes in as a and the line alias as b: with FMC and FMI the text starts
  // "FMI.EMPRESA = FMC.EMPRESA". All six columns are needed, because a number alone can recur
  // under another series, transaction type or counter, and the join would then mix lines of
  // different invoices.
  return QStringLiteral("%2.EMPRESA = %1.EMPRESA AND %2.REVENDA = %1.REVENDA AND %2.NUMERO_NOTA_FISCAL = "
                        "%1.NUMERO_NOTA_FISCAL AND %2.SERIE_NOTA_FISCAL = %1.SERIE_NOTA_FISCAL AND "
                        "%2.TIPO_TRANSACAO = %1.TIPO_TRANSACAO AND %2.CONTADOR = %1.CONTADOR")
      .arg(a, b);
}

// What changes between the parts lines, the counter lines and the fulfilment rows of the
// column list of the held parts.
struct TColunasGuarda
{
  QString sTip; // fulfilment: the TIP column after the date
  QString sPedido;
  QString sQuantidade;  // first QUANTIDADE and QUANTIDADE_TOTAL
  QString sQuantidade2; // second QUANTIDADE
  QString sItem;
  QString sTipo;
  QString sValor;
  // False leaves out GCT.SUBSTITUICAO. Branches of one union must agree on it, or their column
  // counts differ and the database rejects the statement.
  bool bSubstituicao = true;
};

QString ColunasGuarda(const TColunasGuarda& c)
{
  // A union matches columns by position, so a column added or moved here changes all branches
  // alike, while one added by a single caller would break them. The entry or exit date stays first
  // because the held-parts list sorts by position 1. sQuantidade is written twice, as QUANTIDADE
  // and as QUANTIDADE_TOTAL; sQuantidade2 stands between them and may carry the pending balance
  // instead.
  return u"SELECT FMC.DTA_ENTRADA_SAIDA, "_qs + c.sTip +
         u"FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.DTA_DOCUMENTO, "_qs + c.sPedido +
         u" PEDIDO, "_qs + c.sQuantidade + u" QUANTIDADE, FMC.SERIE_NOTA_FISCAL, "_qs + c.sItem +
         u" ITEM_ESTOQUE, FMC.TIPO_TRANSACAO, PIR.BASE_ICMS_RETIDO, PIR.VAL_ICMS_RETIDO, "_qs + c.sQuantidade2 +
         u" QUANTIDADE, "_qs + c.sTipo + u" TIPO, "_qs + c.sQuantidade +
         u" QUANTIDADE_TOTAL, FCL.NOME, PIE.MARCA, PIE.GRUPO, PIE.UNIDADE_MEDIDA, CAST(GRP.DES_GRUPO AS VARCHAR(50)) "
         u"DES_GRUPO, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, PIE.ITEM_ESTOQUE_PUB, PIE.ITEM_EDICAO, "
         u"PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, PIE.POSICAO_FISCAL, PIE.COD_EAN_GTIN, PIE.COD_EAN_TRIB_GTIN, "_qs +
         c.sValor + u" VAL_TOTAL_NOTA_ITEM, 0 CLIENTE_NF, "_qs + SubconsultaCEST(u"PIE"_qs) +
         u" CEST, PIE.CEST CEST_ITEM, GCT.ORIGEM ORIGEM_CST, GCT.CODIGO_CST, "_qs +
         (c.bSubstituicao ? u"GCT.SUBSTITUICAO, "_qs : QString()) + u"GCT.OPERACAO_FISCAL, FMC.REVENDA "_qs;
}

// Header, parts lines and the part's tables; sTabela supplies PIR.
QString DeLinhasPecas(const QString& sTabela)
{
  // sTabela must end in the alias PIR, which the ON clause and ColunasGuarda refer to. The LEFT
  // JOIN leaves the retained ICMS columns null for a part without a row there, whereas a line
  // whose part is not in PEC_ITEM_ESTOQUE is dropped by the INNER JOIN.
  return u" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON "_qs + ChaveNota(u"FMC"_qs, u"FMI"_qs) +
         u" LEFT JOIN "_qs + sTabela +
         u" ON PIR.EMPRESA = FMI.EMPRESA AND PIR.REVENDA = FMI.REVENDA AND PIR.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"
         u" INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"_qs;
}

// Counter lines: the part by its public code, the stock of PEC_ITEM_REVENDA.
QString DeLinhasBalcao()
{
  // FMDL is matched through CODIGO_ITEM against ITEM_ESTOQUE_PUB, so the internal code exists only
  // as PIE.ITEM_ESTOQUE; part filters on these lines have to use that column. PIR is always
  // PEC_ITEM_REVENDA here, hence the callers do not add PAnoeMesTabela, whose columns belong to
  // the caller's table.
  return u" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_DESC_LIVRE FMDL ON "_qs +
         ChaveNota(u"FMC"_qs, u"FMDL"_qs) +
         u" INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = FMDL.EMPRESA AND PIE.ITEM_ESTOQUE_PUB = FMDL.CODIGO_ITEM"
         u" LEFT JOIN PEC_ITEM_REVENDA PIR ON PIR.EMPRESA = FMDL.EMPRESA AND PIR.REVENDA = FMDL.REVENDA"
         u" AND PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE"_qs;
}

// Group, customer and tax code of the held parts; sLinha is the alias of the line (its CFOP).
QString JuncoesGuarda(const QString& sLinha, bool bCfopOpcional)
{
  // PIE and FMC must already be joined, since the ON clauses use them. With bCfopOpcional a line
  // without a matching CFOP survives with CFO columns null; under sSubtipoGuarda it can then pass
  // only by subtype 'P' or 'R', because the 'N' case needs SIMPLES_REMESSA_FCA = 'S'.
  return u" INNER JOIN PEC_GRUPO GRP ON GRP.MARCA = PIE.MARCA AND GRP.GRUPO = PIE.GRUPO"
         u" INNER JOIN FAT_CLIENTE FCL ON FCL.CLIENTE = FMC.CLIENTE"
         u" INNER JOIN GER_CODIGO_TRIBUTACAO GCT ON GCT.EMPRESA = PIE.EMPRESA"
         u" AND GCT.CODIGO_TRIBUTACAO = PIE.CODIGO_TRIBUTACAO_S"_qs +
         (bCfopOpcional ? u" LEFT OUTER JOIN"_qs : u" INNER JOIN"_qs) +
         u" FAT_CODFISCAL_OPERACAO CFO ON CFO.EMPRESA = "_qs + sLinha + u".EMPRESA AND CFO.REVENDA = "_qs + sLinha +
         u".REVENDA AND CFO.CODFISCAL_OPERACAO = "_qs + sLinha + u".CODFISCAL_OPERACAO"_qs;
}

// The part, or with pAlternativa (below 1 the part) the range of codes.
QString FiltroPeca(const TFiltroPecasSQL& f, const QString& sColuna)
{
  return f.pItemEstoque >= 1 ? QStringLiteral(" AND %1 = %2").arg(sColuna).arg(f.pItemEstoque) : QString();
}

QString FiltroListaPecas(const TFiltroPecasSQL& f, const QString& sColuna)
{
  // The list was already checked by FiltroVerificado, which leaves its text as it came. Blank text
  // adds no condition, so all parts stay.
  return f.sPfPecas.trimmed().isEmpty() ? QString() : u" AND "_qs + MontaFiltroIn(sColuna, f.sPfPecas, 900, false);
}

QString FiltroFaixa(const TFiltroPecasSQL& f, const QString& sColuna)
{
  // Both bounds are inclusive and independent: PPItem 100 with PUItem 0 gives only ">= 100", and
  // 100 with 200 keeps codes 100 to 200. Zero or a negative value sets no bound.
  QString s;
  if (f.PPItem > 0)
    s += QStringLiteral(" AND %1 >= %2").arg(sColuna).arg(f.PPItem);
  if (f.PUItem > 0)
    s += QStringLiteral(" AND %1 <= %2").arg(sColuna).arg(f.PUItem);
  return s;
}

// Groups and brands go together, and only when groups are given.
QString FiltroGruposMarcas(const TFiltroPecasSQL& f)
{
  if (f.PGrupos.isEmpty())
    return QString();
  QString s = u" AND PIE.GRUPO IN ("_qs + f.PGrupos + u")"_qs;
  if (!f.PMarcas.isEmpty())
    s += u" AND PIE.MARCA IN ("_qs + f.PMarcas + u")"_qs;
  return s;
}

// Only the final date counts, and only when both are given.
QString FiltroDataFinal(const TFiltroPecasSQL& f, const QString& sColuna)
{
  // The initial date acts only as a switch: with 1 and 31 January, a movement of the previous
  // December still qualifies, because what is held at the end may have come in long before the
  // period.
  if (f.pDataInicial.isEmpty() || f.pDataFinal.isEmpty())
    return QString();
  return u" AND "_qs + sColuna + u" <= "_qs + f.pDataFinal;
}

QString FiltroEmpresa(const TFiltroPecasSQL& f, const QString& sAlias)
{
  // This fragment carries the WHERE, so it must follow the last join and precede every other
  // filter. pRevenda cannot be empty after FiltroVerificado, which keeps the IN list valid.
  return QStringLiteral(" WHERE %1.EMPRESA = %2 AND %1.REVENDA IN (%3)").arg(sAlias).arg(f.pEmpresa).arg(f.pRevenda);
}

} // namespace

QString ListaTransacoesNaoConsiderar(const QString& sParametro)
{
  // Splitting keeps empty fields, and the first one ends the list: "T1 T2" gives 'T1','T2', but
  // "T1  T2" with two blanks gives only 'T1', and a leading blank gives an empty list.
  QStringList lTransacoes;
  for (const QString& sCampo : sParametro.split(u' ')) {
    if (sCampo.isEmpty())
      break;
    lTransacoes << QuotedStr(sCampo);
  }
  return lTransacoes.join(u',');
}

QString TMontaSQLPecasTerceiros::ParametroPecas(const QString& sColuna)
{
  // The column name is written straight into the statement, as a name cannot be a bound value, so
  // pass only constants from this code. Company and dealership are bound and come from the
  // application's current ones, not from a filter.
  const TResultadoConsulta r =
      con.Consulta(u"SELECT "_qs + sColuna + u" FROM PEC_PARAMETRO WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA"_qs,
                   {{u"EMPRESA"_qs, apl.Empresa()}, {u"REVENDA"_qs, apl.Revenda()}});
  return r.Texto(0, sColuna);
}

QString TMontaSQLPecasTerceiros::ObtemTransacoesNaoConsiderar()
{
  return ListaTransacoesNaoConsiderar(ParametroPecas(u"TRANSACOES_NAO_MOVIMENTA"_qs));
}

QString TMontaSQLPecasTerceiros::MontaSQLQtdPecasPertenceTerceiros(const TFiltroPecasSQL& filtro,
                                                                   const QString& pMostrarPT, bool PBalcao)
{
  const TFiltroPecasSQL f = FiltroVerificado(filtro);
  const bool bPendentes = pMostrarPT == u"P"_qs;

  // Quantity returned for this entry: exits of subtype 'P' or 'R' whose header points back to it.
  const QString sPecaDevolvida = f.pItemEstoque >= 1 ? QString::number(f.pItemEstoque) : u"FMI.ITEM_ESTOQUE"_qs;
  // COALESCE turns "nothing returned" into 0; a null sum would make both the balance and the "less
  // than" test null and lose entries that were never returned. The subquery is tied to the outer
  // row through FMC.FATOPERACAO, so it works only where FMC and FMI are in scope. An entry of 10
  // with finished returns of 3 and 2 yields 5.
  const QString sDevolvido =
      u"COALESCE((SELECT SUM(FMI2.QUANTIDADE) FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_MOVIMENTO_ITEM FMI2 ON "_qs +
      ChaveNota(u"FMC2"_qs, u"FMI2"_qs) +
      u" INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON FTT2.TIPO_TRANSACAO = FMC2.TIPO_TRANSACAO"
      u" WHERE FMC2.EMPRESA = FMC.EMPRESA AND FMC2.REVENDA = FMC.REVENDA AND FMC2.STATUS = 'F'"
      u" AND FTT2.TIPO = 'S' AND FTT2.SUBTIPO_TRANSACAO IN ('P', 'R')"
      u" AND FMC2.FATOPERACAO_ORIGINAL_PT = FMC.FATOPERACAO AND FMI2.ITEM_ESTOQUE = "_qs +
      sPecaDevolvida + FiltroListaPecas(f, u"FMI2.ITEM_ESTOQUE"_qs) + u"), 0)"_qs;
  // Exits count negative, so adding up the rows gives the net holding: an entry of 10 and an exit
  // of 4 leave 6.
  const QString sSinal = u"FMI.QUANTIDADE * (CASE WHEN FTT.TIPO = 'S' THEN -1 ELSE 1 END)"_qs;

  TColunasGuarda c;
  c.sPedido = u"FMI.PEDIDO"_qs;
  c.sQuantidade = sSinal;
  // In the pending list this second quantity is the balance, 10 - 5 = 5 for an entry of 10 with 5
  // returned, while QUANTIDADE_TOTAL keeps the full 10.
  c.sQuantidade2 = bPendentes ? u"FMI.QUANTIDADE - "_qs + sDevolvido : sSinal;
  c.sItem = u"FMI.ITEM_ESTOQUE"_qs;
  c.sTipo = u"FTT.TIPO"_qs;
  c.sValor = u"FMI.VAL_TOTAL_NOTA_ITEM"_qs;

  QString sSQL = ColunasGuarda(c) + DeLinhasPecas(f.PTabela) + JuncoesGuarda(u"FMI"_qs, false) +
                 u" INNER JOIN FAT_TIPO_TRANSACAO FTT ON FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND "_qs +
                 sSubtipoGuarda + FiltroEmpresa(f, u"FMC"_qs) + u" AND FMC.STATUS = 'F'"_qs + f.PAnoeMesTabela +
                 FiltroPeca(f, u"FMI.ITEM_ESTOQUE"_qs) + FiltroListaPecas(f, u"FMI.ITEM_ESTOQUE"_qs) +
                 FiltroDataFinal(f, u"FMC.DTA_ENTRADA_SAIDA"_qs) + u" AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S'"_qs;
  // Exits are left out here because sDevolvido has already subtracted them from their entry;
  // listing them too would count a return twice. The strict comparison drops an entry once
  // everything is back: with 10 returned out of 10, 10 < 10 is false.
  if (bPendentes)
    sSQL += u" AND FTT.TIPO = 'E' AND "_qs + sDevolvido + u" < FMI.QUANTIDADE"_qs + FiltroGruposMarcas(f) +
            FiltroFaixa(f, u"FMI.ITEM_ESTOQUE"_qs);

  if (PBalcao) {
    TColunasGuarda b;
    // The cast gives the null a type, so that the column fits FMI.PEDIDO of the first branch.
    b.sPedido = u"CAST(NULL AS INTEGER)"_qs;
    b.sQuantidade = u"FMDL.QUANTIDADE * (CASE WHEN FTT.TIPO = 'S' THEN -1 ELSE 1 END)"_qs;
    b.sQuantidade2 = b.sQuantidade;
    b.sItem = u"PIE.ITEM_ESTOQUE"_qs;
    b.sTipo = u"FTT.TIPO"_qs;
    b.sValor = u"FMDL.VAL_TOTAL_NOTA_ITEM"_qs;
    // The join admits only exits, so the CASE in the quantity always gives -1 and 5 pieces appear
    // as -5. UNION ALL keeps equal rows, which matters because two identical lines are two
    // movements.
    sSQL +=
        u" UNION ALL "_qs + ColunasGuarda(b) + DeLinhasBalcao() + JuncoesGuarda(u"FMDL"_qs, true) +
        u" INNER JOIN FAT_TIPO_TRANSACAO FTT ON FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND FTT.TIPO = 'S' AND "_qs +
        sSubtipoGuarda + FiltroEmpresa(f, u"FMC"_qs) + u" AND FMC.STATUS = 'F'"_qs +
        FiltroPeca(f, u"PIE.ITEM_ESTOQUE"_qs) + FiltroListaPecas(f, u"PIE.ITEM_ESTOQUE"_qs) +
        FiltroDataFinal(f, u"FMC.DTA_ENTRADA_SAIDA"_qs);
  }
  // The sort comes after the last branch and so orders the whole union, by entry or exit date.
  return sSQL + u" ORDER BY 1 "_qs;
}

namespace {

// A column of the parts-with-third-parties list: its expression, its name and what it is
// grouped by (empty for sums and constants).
struct TColunaLista
{
  QString sExpressao;
  QString sAgrupa;
};

// The columns every part of the union shares, in the order of the list; sItem ... sClienteNF
// vary by part.
struct TParteTerceiros
{
  TColunaLista item, nroOS, transacao, quantidade, nome, cliente, data, numero, valor, clienteNF;
  QString sDe;
  QString sOnde;
  QString sAgrupaMais; // further group columns: the invoice or warehouse row
};

// G puts the bare expression in the group list as well as in the select list; S leaves it out and
// is meant for sums and constants. A plain column passed through S would be selected without being
// grouped, which databases commonly refuse.
TColunaLista G(const QString& s, const QString& sAlias) { return {s + u" "_qs + sAlias, s}; }
TColunaLista S(const QString& s, const QString& sAlias) { return {s + u" "_qs + sAlias, QString()}; }

QString MontaParte(const TParteTerceiros& p)
{
  // Position decides which values meet in the union, so every branch takes its columns from this
  // one list. The item stays first because the finished statement is ordered by position 1.
  const QList<TColunaLista> lColunas = {
      p.item,
      p.nroOS,
      p.transacao,
      p.quantidade,
      S(u"SUM(PIR.BASE_ICMS_RETIDO)"_qs, u"BASE_ICMS_RETIDO"_qs),
      S(u"SUM(PIR.VAL_ICMS_RETIDO)"_qs, u"VAL_ICMS_RETIDO"_qs),
      p.nome,
      p.cliente,
      p.data,
      p.numero,
      p.valor,
      p.clienteNF,
      G(u"PIE.ITEM_ESTOQUE_PUB"_qs, u"ITEM_ESTOQUE_PUB"_qs),
      G(u"PIE.ITEM_EDICAO"_qs, u"ITEM_EDICAO"_qs),
      G(u"PIE.DES_ITEM_ESTOQUE"_qs, u"DES_ITEM_ESTOQUE"_qs),
      G(u"PIE.UNIDADE_MEDIDA"_qs, u"UNIDADE_MEDIDA"_qs),
      G(u"PIE.POSICAO_FISCAL"_qs, u"POSICAO_FISCAL"_qs),
      G(u"PIE.COD_EAN_GTIN"_qs, u"COD_EAN_GTIN"_qs),
      G(u"PIE.COD_EAN_TRIB_GTIN"_qs, u"COD_EAN_TRIB_GTIN"_qs),
      G(u"PIE.MARCA"_qs, u"MARCA"_qs),
      G(u"PIE.GRUPO"_qs, u"GRUPO"_qs),
      G(u"GCT.SUBSTITUICAO"_qs, u"SUBSTITUICAO"_qs),
      G(u"PCF.CEST"_qs, u"CEST"_qs),
      G(u"PIE.CEST"_qs, u"CEST_ITEM"_qs),
  };
  // GROUP BY is derived from the same entries as the select list, so a new column needs only its
  // entry above to be grouped correctly.
  QStringList lSelect, lGrupo;
  for (const TColunaLista& c : lColunas) {
    lSelect << c.sExpressao;
    if (!c.sAgrupa.isEmpty())
      lGrupo << c.sAgrupa;
  }
  // These columns split the groups without being shown.
  if (!p.sAgrupaMais.isEmpty())
    lGrupo << p.sAgrupaMais;
  return u"SELECT "_qs + lSelect.join(u", "_qs) + p.sDe + p.sOnde + u" GROUP BY "_qs + lGrupo.join(u", "_qs);
}

// Part, tax code and classification of the row's part (sItem: its company and code).
QString JuncoesPeca(const QString& sLinha, const QString& sTabela, const QString& sRevenda)
{
  // Only the part itself is required; stock row, classification and tax code are LEFT joins and
  // leave nulls when absent. PCF is joined here, unlike the subquery of ColunasGuarda, because
  // MontaParte groups by PCF.CEST.
  return u" INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = "_qs + sLinha + u".EMPRESA AND PIE.ITEM_ESTOQUE = "_qs +
         sLinha + u".ITEM_ESTOQUE LEFT JOIN "_qs + sTabela + u" ON PIR.EMPRESA = "_qs + sLinha +
         u".EMPRESA AND PIR.REVENDA = "_qs + sRevenda + u" AND PIR.ITEM_ESTOQUE = "_qs + sLinha +
         u".ITEM_ESTOQUE LEFT JOIN PEC_CLASS_FISCAL PCF ON PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL"
         u" AND PCF.COD_SEGMENTO_NCM = COALESCE(PIE.COD_SEGMENTO_NCM, 1)"
         u" LEFT OUTER JOIN GER_CODIGO_TRIBUTACAO GCT ON GCT.EMPRESA = PIE.EMPRESA"
         u" AND GCT.CODIGO_TRIBUTACAO = PIE.CODIGO_TRIBUTACAO_S"_qs;
}

// Workshop parts shipped on an invoice and not back by the end date; sEnvio is the shipping
// date condition.
TParteTerceiros ParteOficina(const TFiltroPecasSQL& f, const QString& sEnvio)
{
  // An empty sEnvio asks for the present position; otherwise it must be a full condition and
  // f.pDataFinal must be filled, since the return test below compares with it.
  TParteTerceiros p;
  p.item = G(u"POS.ITEM_ESTOQUE"_qs, u"ITEM_ESTOQUE"_qs);
  // Written out instead of using G because the cast text is selected while the plain column is
  // grouped. The cast also matches the '' that the other branches put in this place.
  p.nroOS = {u"CAST(POS.NRO_OS AS VARCHAR(7)) NRO_OS"_qs, u"POS.NRO_OS"_qs};
  p.transacao = G(u"FMC.TIPO_TRANSACAO"_qs, u"TIPO_TRANSACAO"_qs);
  p.quantidade = S(u"SUM(POS.QUANTIDADE)"_qs, u"QUANTIDADE"_qs);
  p.nome = G(u"FCL.NOME"_qs, u"NOME"_qs);
  p.cliente = G(u"FCL.CLIENTE"_qs, u"CLIENTE"_qs);
  p.data = G(u"FMC.DTA_ENTRADA_SAIDA"_qs, u"DTA_ENTRADA_SAIDA"_qs);
  p.numero = G(u"FMC.NUMERO_NOTA_FISCAL"_qs, u"NUMERO_NOTA_FISCAL"_qs);
  p.valor = S(u"SUM(POS.VAL_UNITARIO * POS.QUANTIDADE)"_qs, u"VAL_TOTAL_NOTA_ITEM"_qs);
  p.clienteNF = G(u"FMC.CLIENTE"_qs, u"CLIENTE_NF"_qs);
  // The customer comes from the contact of the service order, so it is known even without a
  // shipping invoice. The INTEGRACAO_LIVRO_FISCAL test sits in the ON clause of the LEFT JOIN: a
  // part without such an invoice keeps its row with FMC columns null. A shipping date condition in
  // sEnvio then removes that row, whereas the present position keeps it.
  p.sDe =
      u" FROM OFI_PECA_OS POS"_qs + JuncoesPeca(u"POS"_qs, f.PTabela, u"POS.REVENDA"_qs) +
      u" INNER JOIN OFI_ORDEM_SERVICO OOS ON OOS.EMPRESA = POS.EMPRESA AND OOS.REVENDA = POS.REVENDA"
      u" AND OOS.NRO_OS = POS.NRO_OS AND OOS.CONTATO = POS.CONTATO"
      u" INNER JOIN OFI_ATENDIMENTO OA ON OA.EMPRESA = OOS.EMPRESA AND OA.REVENDA = OOS.REVENDA"
      u" AND OA.CONTATO = OOS.CONTATO"
      u" INNER JOIN CAC_CONTATO CC ON CC.EMPRESA = OA.EMPRESA AND CC.REVENDA = OA.REVENDA AND CC.CONTATO = OA.CONTATO"
      u" INNER JOIN FAT_CLIENTE FCL ON FCL.CLIENTE = CC.CLIENTE"
      u" LEFT OUTER JOIN FAT_MOVIMENTO_CAPA FMC ON FMC.EMPRESA = POS.EMPRESA AND FMC.REVENDA = POS.REVENDA"
      u" AND FMC.CONTATO = POS.CONTATO_NF_REMESSA AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S'"_qs;
  QString sOnde = FiltroEmpresa(f, u"POS"_qs) + f.PAnoeMesTabela + FiltroPeca(f, u"POS.ITEM_ESTOQUE"_qs) +
                  FiltroListaPecas(f, u"POS.ITEM_ESTOQUE"_qs);
  // Without a period the part's own situation 'T' decides. With one, the position is rebuilt from
  // invoices: a part counts as away if it has no return contact, or if its finished return is
  // dated after the end. For an end of 31 January, a return of 5 February leaves it on the list
  // and one of 20 January takes it off.
  if (sEnvio.isEmpty())
    sOnde += u" AND POS.SITUACAO = 'T'"_qs;
  else
    sOnde += u" AND "_qs + sEnvio +
             u" AND (POS.CONTATO_NF_RETORNO IS NULL OR EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMR"
             u" WHERE FMR.EMPRESA = POS.EMPRESA AND FMR.REVENDA = POS.REVENDA AND FMR.CONTATO = POS.CONTATO_NF_RETORNO"
             u" AND FMR.STATUS = 'F' AND FMR.DTA_ENTRADA_SAIDA > "_qs +
             f.pDataFinal + u"))"_qs;
  p.sOnde = sOnde + FiltroGruposMarcas(f) + FiltroFaixa(f, u"POS.ITEM_ESTOQUE"_qs);
  return p;
}

// Parts lines of finished, book-integrated exit invoices of sTransacao that neither shipped a
// workshop part nor were followed by a later invoice.
TParteTerceiros ParteTransacoes(const TFiltroPecasSQL& f, const QString& sTransacao)
{
  TParteTerceiros p;
  p.item = G(u"FMI.ITEM_ESTOQUE"_qs, u"ITEM_ESTOQUE"_qs);
  // Constants fill the places this branch has no value for, keeping the column order of the union;
  // they go through S because a constant is not grouped.
  p.nroOS = S(u"''"_qs, u"NRO_OS"_qs);
  p.transacao = G(u"FMC.TIPO_TRANSACAO"_qs, u"TIPO_TRANSACAO"_qs);
  p.quantidade = S(u"SUM(FMI.QUANTIDADE)"_qs, u"QUANTIDADE"_qs);
  p.nome = G(u"FCL.NOME"_qs, u"NOME"_qs);
  p.cliente = G(u"FCL.CLIENTE"_qs, u"CLIENTE"_qs);
  p.data = G(u"FMC.DTA_ENTRADA_SAIDA"_qs, u"DTA_ENTRADA_SAIDA"_qs);
  p.numero = G(u"FMC.NUMERO_NOTA_FISCAL"_qs, u"NUMERO_NOTA_FISCAL"_qs);
  p.valor = S(u"SUM(FMI.VAL_TOTAL_NOTA_ITEM)"_qs, u"VAL_TOTAL_NOTA_ITEM"_qs);
  p.clienteNF = S(u"0"_qs, u"CLIENTE_NF"_qs);
  p.sDe = u" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_ITEM FMI ON "_qs + ChaveNota(u"FMC"_qs, u"FMI"_qs) +
          JuncoesPeca(u"FMI"_qs, f.PTabela, u"FMI.REVENDA"_qs) +
          u" INNER JOIN FAT_TIPO_TRANSACAO FTT ON FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
          u" INNER JOIN FAT_CLIENTE FCL ON FCL.CLIENTE = FMC.CLIENTE"_qs;
  // sTransacao is pasted after an AND and must be one complete condition on FMC or FTT. The first
  // NOT EXISTS keeps a workshop shipment, which ParteOficina deals with, from being listed again
  // here. The second drops an invoice that another one names in FATOPERACAO_ORIGINAL.
  p.sOnde = FiltroEmpresa(f, u"FMC"_qs) + f.PAnoeMesTabela +
            u" AND FMC.STATUS = 'F' AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S' AND FTT.TIPO = 'S' AND "_qs + sTransacao +
            (f.pDataFinal.isEmpty() ? QString() : u" AND FMC.DTA_ENTRADA_SAIDA < "_qs + f.pDataFinal) +
            u" AND NOT EXISTS (SELECT 1 FROM OFI_PECA_OS POR WHERE POR.EMPRESA = FMC.EMPRESA"
            u" AND POR.REVENDA = FMC.REVENDA AND POR.CONTATO_NF_REMESSA = FMC.CONTATO)"
            u" AND NOT EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FMX WHERE FMX.EMPRESA = FMC.EMPRESA"
            u" AND FMX.REVENDA = FMC.REVENDA AND FMX.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO)"_qs +
            FiltroPeca(f, u"FMI.ITEM_ESTOQUE"_qs) + FiltroListaPecas(f, u"FMI.ITEM_ESTOQUE"_qs) +
            FiltroGruposMarcas(f) + FiltroFaixa(f, u"FMI.ITEM_ESTOQUE"_qs);
  // Together with the number and transaction type already grouped, these complete the six-column
  // invoice key of ChaveNota. Lines of one part on the same invoice add up, 2 and 3 giving 5,
  // while different invoices stay in separate groups.
  p.sAgrupaMais = u"FMC.EMPRESA, FMC.REVENDA, FMC.SERIE_NOTA_FISCAL, FMC.CONTADOR"_qs;
  return p;
}

// Parts in outside warehouses in the month.
TParteTerceiros ParteArmazens(const TFiltroPecasSQL& f, int PAno, int PMes)
{
  // The end date is shown as the date of every warehouse row; without one, a null cast to DATE
  // keeps the column's type equal to that of the other branches.
  const QString sData = f.pDataFinal.isEmpty() ? u"CAST(NULL AS DATE)"_qs : f.pDataFinal;
  TParteTerceiros p;
  p.item = G(u"PIA.ITEM_ESTOQUE"_qs, u"ITEM_ESTOQUE"_qs);
  p.nroOS = S(u"''"_qs, u"NRO_OS"_qs);
  p.transacao = S(u"''"_qs, u"TIPO_TRANSACAO"_qs);
  // The quantity is grouped and not summed, as is the stock value, because a warehouse row already
  // holds the month's figure.
  p.quantidade = G(u"PIA.QUANTIDADE"_qs, u"QUANTIDADE"_qs);
  p.nome = G(u"FCL.NOME"_qs, u"NOME"_qs);
  p.cliente = G(u"FCL.CLIENTE"_qs, u"CLIENTE"_qs);
  p.data = S(sData, u"DTA_ENTRADA_SAIDA"_qs);
  p.numero = S(u"0"_qs, u"NUMERO_NOTA_FISCAL"_qs);
  p.valor = G(u"PIR.VAL_ESTOQUE"_qs, u"VAL_TOTAL_NOTA_ITEM"_qs);
  p.clienteNF = G(u"PIA.CLIENTE_ARMAZEM"_qs, u"CLIENTE_NF"_qs);
  p.sDe = u" FROM PEC_ITEM_ARMAZEM PIA"_qs + JuncoesPeca(u"PIA"_qs, f.PTabela, u"PIA.REVENDA"_qs) +
          u" INNER JOIN FAT_CLIENTE FCL ON FCL.CLIENTE = PIA.CLIENTE_ARMAZEM"_qs;
  // Year and month select the warehouse rows; the period dates play no part in this choice, so the
  // caller has to pass the PAno and PMes that belong to them.
  p.sOnde = FiltroEmpresa(f, u"PIA"_qs) + f.PAnoeMesTabela +
            QStringLiteral(" AND PIA.ANO = %1 AND PIA.MES = %2").arg(PAno).arg(PMes) + FiltroGruposMarcas(f) +
            FiltroFaixa(f, u"PIA.ITEM_ESTOQUE"_qs);
  p.sAgrupaMais = u"PIA.EMPRESA, PIA.REVENDA, PIA.ANO, PIA.MES"_qs;
  return p;
}

} // namespace

QString TMontaSQLPecasTerceiros::MontaSQLQtdPecasTerceiros(const TFiltroPecasSQL& filtro, int PAno, int PMes,
                                                           bool PConsideraTransfTerceiros)
{
  const TFiltroPecasSQL f = FiltroVerificado(filtro);
  // The parameter is queried only when the company or the dealership text differs from the last
  // call; the starting values of -1 make the first ordinary call read it.
  if (f.pEmpresa != EmpresaA || f.pRevenda != RevendaA) {
    EmpresaA = f.pEmpresa;
    RevendaA = f.pRevenda;
    sPvTransacoes_Fora = ObtemTransacoesNaoConsiderar();
  }
  const bool bPeriodo = !f.pDataInicial.isEmpty() && !f.pDataFinal.isEmpty();

  // With a period, workshop parts come in two branches that do not overlap: shipped from the
  // initial to the final date, and shipped earlier. For January, a shipment of 1 January falls in
  // the first and one of 20 December in the second. Both apply the same return test at the final
  // date, so together they give what was still away at the end.
  QString sSQL = MontaParte(ParteOficina(
      f, bPeriodo ? u"FMC.DTA_ENTRADA_SAIDA BETWEEN "_qs + f.pDataInicial + u" AND "_qs + f.pDataFinal : QString()));
  if (bPeriodo)
    sSQL += u" union "_qs + MontaParte(ParteOficina(f, u"FMC.DTA_ENTRADA_SAIDA < "_qs + f.pDataInicial));
  // An empty list would write "IN ()", which is not valid SQL, so the branch is left out.
  if (!sPvTransacoes_Fora.isEmpty())
    sSQL +=
        u" union "_qs + MontaParte(ParteTransacoes(f, u"FMC.TIPO_TRANSACAO IN ("_qs + sPvTransacoes_Fora + u")"_qs));
  // An invoice of subtype 'S' whose type is also in the parameter's list comes out of both
  // branches with equal rows; the plain union, unlike UNION ALL, keeps just one of them.
  if (PConsideraTransfTerceiros)
    sSQL += u" union "_qs + MontaParte(ParteTransacoes(f, u"FTT.SUBTIPO_TRANSACAO = 'S'"_qs));
  sSQL += u" union "_qs + MontaParte(ParteArmazens(f, PAno, PMes));
  return sSQL + u" order by 1 "_qs;
}

QString TMontaSQLPecasTerceiros::MontaSQLQtdFulfillment(const TFiltroPecasSQL& filtro, const QString& pTipoFulfillment)
{
  const TFiltroPecasSQL f = FiltroVerificado(filtro);
  const QString sTransacaoFulfillment = ParametroPecas(u"TIPO_TRANSACAO_NFFULFILL"_qs).trimmed();

  // One chosen part takes precedence over the range of codes, which counts only when pItemEstoque
  // is below 1. The item column is an argument because counter lines know the internal code only
  // through PIE.
  const auto filtros = [&f](const QString& sItem) {
    return FiltroEmpresa(f, u"FMC"_qs) + u" AND FMC.STATUS = 'F'"_qs +
           (f.pItemEstoque >= 1 ? FiltroPeca(f, sItem) : FiltroFaixa(f, sItem)) + FiltroListaPecas(f, sItem) +
           FiltroDataFinal(f, u"FMC.DTA_ENTRADA_SAIDA"_qs);
  };
  // The direction is read by a subquery because these branches do not join FAT_TIPO_TRANSACAO.
  // Quantities therefore stay unsigned, and the TIPO column tells entries from exits.
  const QString sTipo =
      u"(SELECT FTT.TIPO FROM FAT_TIPO_TRANSACAO FTT WHERE FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)"_qs;
  const QString sDoSubtipo = u" AND FMC.TIPO_TRANSACAO IN (SELECT FTS.TIPO_TRANSACAO FROM FAT_TIPO_TRANSACAO FTS"
                             u" WHERE FTS.SUBTIPO_TRANSACAO = "_qs +
                             QuotedStr(pTipoFulfillment) + u")"_qs;

  TColunasGuarda c;
  c.sTip = u"'X' TIP, "_qs;
  c.sPedido = u"FMI.PEDIDO"_qs;
  c.sQuantidade = u"FMI.QUANTIDADE"_qs;
  c.sQuantidade2 = c.sQuantidade;
  c.sItem = u"FMI.ITEM_ESTOQUE"_qs;
  c.sTipo = sTipo;
  c.sValor = u"FMI.VAL_TOTAL_NOTA_ITEM"_qs;
  // Set before b and s are copied from c, so all three branches leave the column out and keep
  // equal column counts.
  c.bSubstituicao = false;
  const QString sDePecas = DeLinhasPecas(f.PTabela) + JuncoesGuarda(u"FMI"_qs, false);

  // Only the fields that depend on the line table are replaced; the TIP mark 'X' and the direction
  // subquery carry over from c.
  TColunasGuarda b = c;
  b.sPedido = u"CAST(NULL AS INTEGER)"_qs;
  b.sQuantidade = u"FMDL.QUANTIDADE"_qs;
  b.sQuantidade2 = b.sQuantidade;
  b.sItem = u"PIE.ITEM_ESTOQUE"_qs;
  b.sValor = u"FMDL.VAL_TOTAL_NOTA_ITEM"_qs;

  TColunasGuarda s = c;
  s.sTip = u"'S' TIP, "_qs;

  // The first two branches pick movements by subtype, the third by the single transaction type of
  // the parameter, marked 'S' in TIP. With UNION ALL, a parts line that meets both choices appears
  // twice, told apart by that mark. No order is set, so rows come as the database delivers them.
  return ColunasGuarda(c) + sDePecas + filtros(u"FMI.ITEM_ESTOQUE"_qs) + f.PAnoeMesTabela +
         u" AND FMC.INTEGRACAO_LIVRO_FISCAL = 'S'"_qs + sDoSubtipo + u" UNION ALL "_qs + ColunasGuarda(b) +
         DeLinhasBalcao() + JuncoesGuarda(u"FMDL"_qs, true) + filtros(u"PIE.ITEM_ESTOQUE"_qs) + sDoSubtipo +
         u" UNION ALL "_qs + ColunasGuarda(s) + sDePecas + filtros(u"FMI.ITEM_ESTOQUE"_qs) +
         u" AND FMC.TIPO_TRANSACAO = "_qs + QuotedStr(sTransacaoFulfillment);
}
