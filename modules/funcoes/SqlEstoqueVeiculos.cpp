/*
 * Writes the SELECT text that lists vehicles in stock, now or as of a past date, and another for
 * vehicles whose latest movement is of given transactions. Small helpers return fragments that
 * assume fixed aliases, above all VV for the vehicle, MV for the invoice line and MC for its
 * header. MontaSQL leaves the flags, ordering and key fragments in members;
 * MontaSQLQtdVeicTerceiros reuses what the last MontaSQL call left there, with simple defaults for
 * ordering and kind. Both throw std::invalid_argument when a required filter comes out empty, and
 * neither runs the SQL.
 */
#include "modules/funcoes/SqlEstoqueVeiculos.h"

#include "modules/funcoes/SqlFiltrosEstoque.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/FiltrosSql.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

// The six key columns of a line joined to its header.
QString Chave(const QString& sCapa, const QString& sLinha)
{
  return QStringLiteral("%1.EMPRESA = %2.EMPRESA AND %1.REVENDA = %2.REVENDA AND %1.NUMERO_NOTA_FISCAL = "
                        "%2.NUMERO_NOTA_FISCAL AND %1.SERIE_NOTA_FISCAL = %2.SERIE_NOTA_FISCAL AND "
                        "%1.TIPO_TRANSACAO = %2.TIPO_TRANSACAO AND %1.CONTADOR = %2.CONTADOR")
      .arg(sCapa, sLinha);
}

// The vehicle's entry invoice (a header or a line of it).
QString ChaveEntrada(const QString& sAlias)
{
  // VV has to be in scope wherever this text is pasted. A vehicle with NULL in these entry columns
  // matches no invoice.
  return QStringLiteral("%1.EMPRESA = VV.EMPRESA_NFENTRADA AND %1.REVENDA = VV.REVENDA_NFENTRADA AND "
                        "%1.NUMERO_NOTA_FISCAL = VV.NUMERO_NOTA_NFENTRADA AND %1.SERIE_NOTA_FISCAL = "
                        "VV.SERIE_NOTA_NFENTRADA AND %1.TIPO_TRANSACAO = VV.TIPO_TRANSACAO_NFENTRADA AND "
                        "%1.CONTADOR = VV.CONTADOR_NFENTRADA")
      .arg(sAlias);
}

// Greatest CFOP of the vehicle's line on its entry invoice.
const QString sCfopEntrada = u"(SELECT MAX(MVE.CODFISCAL_OPERACAO) FROM FAT_MOVIMENTO_VEICULO MVE WHERE "_qs +
                             ChaveEntrada(u"MVE"_qs) + u" AND MVE.VEICULO = VV.VEICULO)"_qs;

QString Identificacao(bool bIdentificacao)
{
  // Both choices give a column of the same name, so the result keeps its shape whatever the flag.
  // MAX brings several records of one chassis down to the single value a scalar subquery may
  // return.
  return bIdentificacao ? u"(SELECT MAX(OFX.IDENTIFICACAO) FROM OFI_FICHA_SEGUIMENTO OFX WHERE OFX.CHASSI = "
                          u"VV.CHASSI) IDENTIFICACAO, "_qs
                        : u"'' IDENTIFICACAO, "_qs;
}

// 'Pend.' while the titles of the entry invoice exceed their payments (up to sData when given),
// 'Pago ' otherwise, '' without titles.
QString SituacaoPagar(const QString& sData)
{
  // Titles and payments are totalled in separate subqueries, because joining them would repeat a
  // title for each of its payments and inflate the sum. The titles have no date limit, even when
  // sData is given.
  const QString sTitulos =
      u" FROM FAT_MOVIMENTO_CAPA MCT INNER JOIN FIN_TITULO FT ON FT.EMPRESA = MCT.EMPRESA AND FT.REVENDA = "
      u"MCT.REVENDA AND FT.OPERACAO = MCT.OPERACAO WHERE "_qs +
      ChaveEntrada(u"MCT"_qs);
  // Without COALESCE an invoice with no payments would compare with NULL, fall to the ELSE branch
  // and show as 'Pago '.
  const QString sPagamentos =
      u"(SELECT COALESCE(SUM(FTP.VAL_PAGAMENTO), 0) FROM FAT_MOVIMENTO_CAPA MCT INNER JOIN FIN_TITULO FT ON "
      u"FT.EMPRESA = MCT.EMPRESA AND FT.REVENDA = MCT.REVENDA AND FT.OPERACAO = MCT.OPERACAO INNER JOIN "
      u"FIN_TITULO_PAGAMENTO FTP ON FTP.EMPRESA = FT.EMPRESA AND FTP.REVENDA = FT.REVENDA AND FTP.TITULO = "
      u"FT.TITULO AND FTP.DUPLICATA = FT.DUPLICATA AND FTP.TIPO = FT.TIPO AND FTP.CLIENTE = FT.CLIENTE WHERE "_qs +
      ChaveEntrada(u"MCT"_qs) + (sData.isEmpty() ? QString() : u" AND FTP.DTA_PAGAMENTO <= "_qs + sData) + u")"_qs;
  // Titles of 1000 with payments of 600 give 'Pend.'; payments of 1000 or more give 'Pago '. The
  // CASTs give the three branches one type and length.
  return u"(CASE WHEN EXISTS (SELECT 1"_qs + sTitulos + u") THEN (CASE WHEN (SELECT SUM(FT.VAL_TITULO)"_qs + sTitulos +
         u") > "_qs + sPagamentos +
         u" THEN CAST('Pend.' AS VARCHAR(5)) ELSE CAST('Pago ' AS VARCHAR(5)) END) ELSE CAST('' AS VARCHAR(5)) END)"_qs;
}

// Two-brand dealerships: which brands of the pair are listed.
QString FiltroBiMarca(const QString& sPfMarca)
{
  if (sPfMarca == u"CITR"_qs)
    return u" AND VF.MARCA = 'CITR'"_qs;
  // The _OUTROS choices exclude only the other brand of the pair, so brands outside the pair stay
  // listed with the chosen one.
  if (sPfMarca == u"CITR_OUTROS"_qs)
    return u" AND VF.MARCA <> 'PEUG'"_qs;
  if (sPfMarca == u"PEUG"_qs)
    return u" AND VF.MARCA = 'PEUG'"_qs;
  if (sPfMarca == u"PEUG_OUTROS"_qs)
    return u" AND VF.MARCA <> 'CITR'"_qs;
  // An unknown choice adds no condition, so it restricts nothing.
  return QString();
}

QString Em(const QString& sColuna, const QString& sLista, bool bNao = false)
{
  // An empty list means no restriction; writing IN () for it would be a syntax error. The returned
  // text begins with AND, so it has to follow an existing condition.
  const QString s = ListaLiteraisSQL(sLista);
  if (s.isEmpty())
    return QString();
  return u" AND "_qs + sColuna + (bNao ? u" NOT IN("_qs : u" IN ("_qs) + s + u")"_qs;
}

QString NovoUsado(int iTipo)
{
  // 0 keeps the 'N' vehicles, 1 the 'U' ones, and any other number adds no condition.
  return iTipo == 0 ? u" AND VV.NOVO_USADO = 'N'"_qs : iTipo == 1 ? u" AND VV.NOVO_USADO = 'U'"_qs : QString();
}

// Vehicle codes are numbers; the list is written quoted, in groups of 900.
QString Veiculos(const QString& sColuna, const QString& sLista)
{
  // ListaNumerosSQL serves here only to detect an empty list; MontaFiltroIn writes the condition
  // from the original text.
  return ListaNumerosSQL(sLista).isEmpty() ? QString() : u" AND "_qs + MontaFiltroIn(sColuna, sLista, 900, true);
}

} // namespace

QString TMontaSQLVeiculos::TextoData(const QString& sColuna) const
{
  // The year comes first in the text, also in SQL Server's style 111, so the greatest text is the
  // latest date; INTERBASE gets a DATE instead. sBancoDados has to be set in upper case before
  // this is called, and a name not listed here gets the SQL Server form.
  if (sBancoDados == u"ORACLE"_qs)
    return u"TO_CHAR("_qs + sColuna + u",'YYYY/MM/DD')"_qs;
  if (sBancoDados == u"INTERBASE"_qs)
    return u"CAST("_qs + sColuna + u" AS DATE)"_qs;
  if (sBancoDados == u"DB2"_qs)
    return u"VARCHAR_FORMAT("_qs + sColuna + u", 'YYYY/MM/DD')"_qs;
  return u"convert(varchar, "_qs + sColuna + u", 111)"_qs;
}

// A movement key: the date text, the kind and the invoice or operation number, "+" between them on
// SQL Server. The number has its leading zeros to ten digits (DIGITS of an INTEGER on DB2), so
// that the greatest key of a day is its greatest number (100 above 99).
QString TMontaSQLVeiculos::Concatena(const QStringList& lPartes) const
{
  // The number has to be the last part of the list. For kind E and number 99 the key ends in
  // E0000000099. The kind stands before the number, so within one day an 'S' key sorts above an
  // 'E' key whatever their numbers.
  QStringList l = lPartes;
  const QString sNumero = l.takeLast();
  if (sBancoDados == u"SQLSERVER"_qs)
    return (l << u"RIGHT('0000000000' + CAST(%1 AS VARCHAR(10)), 10)"_qs.arg(sNumero)).join(u'+');
  l << (sBancoDados == u"DB2"_qs ? u"DIGITS(%1)"_qs : u"LPAD(%1, 10, '0')"_qs).arg(sNumero);
  return l.join(u"||"_qs);
}

// The arguments are SQL expressions pasted into the text, such as columns of the outer query, not
// values to be quoted. The result is an amount for the caller to subtract from the cost.
QString TMontaSQLVeiculos::DesconsideraServicos(const QString& pEmpresa, const QString& pRevenda_Origem,
                                                const QString& pChassi) const
{
  // The literal 0 lets MontaSQL write its subtraction unconditionally. MontaSQL has to copy the
  // flag from its parameters before it calls this method.
  if (!bPvDesconsideraServicos)
    return u"0"_qs;
  // The latest entry is looked up by chassis alone, so it may come from another vehicle record or
  // company with the same chassis.
  const QString sUltimaEntrada =
      u"(SELECT MAX(VVX.DTA_ENTRADA) FROM VEI_VEICULO VVX WHERE VVX.CHASSI = "_qs + pChassi + u")"_qs;
  // Correlated to OFA, so it works only inside the query below. 'E' counts orders issued since the
  // latest entry and 'N' those closed since then; with any other value, or no parameter row,
  // nothing counts and the sum becomes 0.
  const QString sInventario = u"(SELECT VP.DTA_INVENTARIO_VEICULO FROM VEI_PARAMETRO VP WHERE VP.EMPRESA = "
                              u"OFA.EMPRESA AND VP.REVENDA = OFA.REVENDA)"_qs;
  // Each product is brought to two decimals before the sum, so the total is made of line amounts
  // in whole cents.
  return u"COALESCE((SELECT SUM(CAST((OSO.VAL_SERVICO * OSO.QUANTIDADE) AS NUMERIC(12,2)))"
         u" FROM OFI_ATENDIMENTO OFA INNER JOIN OFI_SERVICO_OS OSO ON OSO.EMPRESA = OFA.EMPRESA AND OSO.REVENDA = "
         u"OFA.REVENDA AND OSO.CONTATO = OFA.CONTATO INNER JOIN OFI_TIPO_SERVICO OTS ON OTS.EMPRESA = OSO.EMPRESA AND "
         u"OTS.REVENDA = OSO.REVENDA AND OTS.TIPO_SERVICO = OSO.TIPO_SERVICO INNER JOIN OFI_ORDEM_SERVICO OOS ON "
         u"OOS.EMPRESA = OSO.EMPRESA AND OOS.REVENDA = OSO.REVENDA AND OOS.NRO_OS = OSO.NRO_OS WHERE OFA.EMPRESA = "_qs +
         pEmpresa + u" AND OFA.REVENDA = "_qs + pRevenda_Origem + u" AND OFA.CHASSI = "_qs + pChassi +
         u" AND OTS.TIPO_SERVICO_OS = 'I' AND OSO.SITUACAO = 'N' AND OSO.TIPO_REQUISICAO = 1 AND (("_qs + sInventario +
         u" = 'E' AND OOS.DTA_EMISSAO >= "_qs + sUltimaEntrada + u") OR ("_qs + sInventario +
         u" = 'N' AND OOS.DTA_ENCERRAMENTO >= "_qs + sUltimaEntrada + u"))), 0)"_qs;
}

// Returns an expression for the book cost at sData, choosing in this order: the recorded cost when
// it equals the line's cost; for a vehicle with a modality 'C' invoice, the recorded cost or the
// entries up to the date, plus freight; otherwise the line's cost, with expenses when bDespesas is
// set. VV and MV have to be in scope.
QString TMontaSQLVeiculos::CustoContabilNaData(const QString& sData, bool bDespesas) const
{
  // Has no closing parenthesis and no date, so that the CASE below can use it twice: as it stands,
  // and with a condition on MCC.DTA_ENTRADA_SAIDA appended.
  const QString sConsignado = u"SELECT 1 FROM FAT_MOVIMENTO_VEICULO MVC INNER JOIN FAT_MOVIMENTO_CAPA MCC ON "_qs +
                              Chave(u"MCC"_qs, u"MVC"_qs) +
                              u" WHERE MVC.VEICULO = VV.VEICULO AND MCC.STATUS = 'F' AND MCC.SERIE_NOTA_FISCAL <> "
                              u"'EV' AND MCC.MODALIDADE = 'C'"_qs;
  // A line with a cost of 0 counts by its total: one line costing 40000 and another with cost 0
  // and total 1500 give 41500.
  const QString sEntradas =
      u"COALESCE((SELECT SUM(CASE WHEN MVN.VAL_CUSTO = 0 THEN MVN.VAL_TOTAL ELSE MVN.VAL_CUSTO END)"
      u" FROM FAT_MOVIMENTO_VEICULO MVN INNER JOIN FAT_MOVIMENTO_CAPA MCN ON "_qs +
      Chave(u"MCN"_qs, u"MVN"_qs) +
      u" INNER JOIN FAT_TIPO_TRANSACAO TTN ON TTN.TIPO_TRANSACAO = MCN.TIPO_TRANSACAO WHERE MVN.EMPRESA = VV.EMPRESA"
      u" AND MVN.VEICULO = VV.VEICULO AND MCN.STATUS = 'F' AND MCN.SERIE_NOTA_FISCAL <> 'EV' AND TTN.TIPO = 'E'"
      u" AND TTN.SUBTIPO_TRANSACAO = 'N' AND MCN.DTA_ENTRADA_SAIDA <= "_qs +
      sData + u"), 0)"_qs;
  // Freight is matched on the movement's EMPRESA and REVENDA, not the vehicle's, so it depends on
  // which MV row is being priced.
  const QString sFrete =
      u"COALESCE((SELECT SUM(VNF.VAL_FRETE) FROM VEI_NOTA_FRETE VNF WHERE VNF.VEICULO = VV.VEICULO"
      u" AND VNF.EMPRESA = MV.EMPRESA AND VNF.REVENDA = MV.REVENDA AND VNF.DTA_ENTRADA_SAIDA <= "_qs +
      sData + u"), 0)"_qs;
  const QString sCustoLinha = u"(CASE WHEN MV.VAL_CUSTO = 0 THEN MV.VAL_TOTAL ELSE MV.VAL_CUSTO END)"_qs;
  // Expenses of sign '-' are added and those of sign '+' taken off: a line cost of 50000 with 300
  // of '-' and 200 of '+' gives 50100. They count only up to sData, only when flagged as part of
  // the book cost, and only for a vehicle that has costing rows.
  const QString sDespesas =
      u"MV.VAL_CUSTO + COALESCE((SELECT SUM(CASE WHEN VD.SINAL = '-' THEN VDV.VAL_DESPESA_VEICULO WHEN VD.SINAL = "
      u"'+' THEN -VDV.VAL_DESPESA_VEICULO ELSE 0 END) FROM VEI_DESPESA_VEICULO VDV INNER JOIN VEI_DESPESA VD ON "
      u"VD.EMPRESA = VDV.EMPRESA AND VD.DESPESA = VDV.DESPESA WHERE VDV.EMPRESA = VV.EMPRESA AND VDV.VEICULO = "
      u"VV.VEICULO AND VD.COMPOE_CUSTO_CONTABIL = 'S' AND VDV.DTA_DESPESA_VEICULO <= "_qs +
      sData +
      u" AND EXISTS (SELECT 1 FROM VEI_VEICULO_CUSTEIO VVC WHERE VVC.EMPRESA = VV.EMPRESA AND VVC.VEICULO = "
      u"VV.VEICULO) AND EXISTS (SELECT 1 FROM VEI_FORMULA_LINHA VFL WHERE VFL.INCIDENCIA = 'O' AND "
      u"VFL.CUSTO_CONTABIL = '+' AND VFL.STATUS = 'A')), 0)"_qs;
  // Equal costs are settled first and skip both freight and expenses. When a modality 'C' invoice
  // is dated after sData, the recorded cost is set aside and the entries up to sData are summed;
  // freight is added in either case.
  return u"(CASE WHEN VV.VAL_CUSTO_CONTABIL = MV.VAL_CUSTO THEN VV.VAL_CUSTO_CONTABIL WHEN EXISTS ("_qs + sConsignado +
         u") THEN (CASE WHEN EXISTS ("_qs + sConsignado + u" AND MCC.DTA_ENTRADA_SAIDA > "_qs + sData + u") THEN "_qs +
         sEntradas + u" ELSE VV.VAL_CUSTO_CONTABIL END) + "_qs + sFrete + u" ELSE "_qs +
         (bDespesas ? sDespesas : sCustoLinha) + u" END)"_qs;
}

QString TMontaSQLVeiculos::MontaSQL(const TParametrosMontaSQL& p)
{
  // Has to come first, because the date and key helpers choose their syntax by this name.
  sBancoDados = apl.BancoDados().toUpper();
  // The list is mandatory. The check throws before the flags, the ordering and the fragments kept
  // from an earlier call are touched.
  const QString sRevendas = ListaNumerosSQL(p.sPfRevendas);
  if (sRevendas.isEmpty())
    throw std::invalid_argument(QStringLiteral("Valor inválido em filtro SQL: '%1'.").arg(p.sPfRevendas).toStdString());
  const bool bHistorico = p.bPfDatasPassadas;
  const QString D = DataPSql(sBancoDados, p.tPfDataInventario);
  // With bCat42 the reference day itself is left out. This limit applies to the invoices listed
  // and to the adjustments summed in AJST.
  const QString sAteD = (p.bCat42 ? u" < "_qs : u" <= "_qs) + D;
  // Kept as members because MontaSQLQtdVeicTerceiros reads the first in a later call and
  // DesconsideraServicos reads the second.
  bPvConsideraDespesas = p.bPfConsideraDespesas;
  bPvDesconsideraServicos = p.bPfDesconsideraServicos;

  // Past-date rows take company and REVENDA from the invoice header, current ones from the
  // vehicle. The QUEBRA_ aliases give both modes the same column names.
  const QString sPrefixo = bHistorico ? u"MC.EMPRESA, MC.REVENDA, "_qs : u"VV.EMPRESA, VV.REVENDA_ORIGEM, "_qs;
  const QString sQuebras = bHistorico ? u", MC.EMPRESA QUEBRA_EMPRESA, MC.REVENDA QUEBRA_REVENDA "_qs
                                      : u", VV.EMPRESA QUEBRA_EMPRESA, VV.REVENDA_ORIGEM QUEBRA_REVENDA "_qs;
  const QString sFim = u"VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM"_qs;
  // sPvOrdem is a select list, a GROUP BY list and the base of the sort order at once, here and in
  // MontaSQLQtdVeicTerceiros. A column added to it has to be a plain MC or VV column, since an
  // aggregate or an alias would break the grouping.
  switch (p.iPfSelecao) {
  case 0: sPvOrdem = sPrefixo + u"VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, "_qs + sFim; break;
  case 1: sPvOrdem = sPrefixo + u"VV.NOVO_USADO, VV.CHASSI, VV.VEICULO, "_qs + sFim; break;
  case 2:
    sPvOrdem = sPrefixo + u"VV.NOVO_USADO, "_qs + (bHistorico ? u"MC.DTA_ENTRADA_SAIDA"_qs : u"VV.DTA_ENTRADA"_qs) +
               u", VV.CHASSI, VV.VEICULO, "_qs + sFim;
    break;
  case 3: sPvOrdem = sPrefixo + u"VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, "_qs + sFim; break;
  default:
    // Any other choice keeps the last ordering; there must be one.
    if (sPvOrdem.isEmpty())
      sPvOrdem = sPrefixo + u"VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, "_qs + sFim;
  }
  // The prefixes come off in a copy so that ORDER BY names result columns: "MC.EMPRESA, VV.CHASSI"
  // becomes "EMPRESA, CHASSI". CEST is a result alias and settles ties. sPvOrdem itself keeps its
  // prefixes for the other clauses.
  QString sOrdemSaida = sPvOrdem;
  sOrdemSaida.remove(u"MC."_qs).remove(u"VV."_qs);
  sOrdemSaida += u", CEST"_qs;

  sPvDtaEntr = TextoData(u"VV.DTA_ENTRADA"_qs);
  sPvDtaEntrSai = TextoData(u"MC.DTA_ENTRADA_SAIDA"_qs);
  // MAX over the key picks the latest movement of each group. TT.TIPO stands outside the
  // aggregate, so each query using this text has to group by it.
  sPvTipo =
      u"MAX("_qs + Concatena({sPvDtaEntrSai, u"TT.TIPO"_qs, u"MC.NUMERO_NOTA_FISCAL"_qs}) + u") DADOS, TT.TIPO "_qs;
  sPvTipo1 = Concatena({sPvDtaEntr, u"'E'"_qs, u"VV.NUMERO_NOTA_NFENTRADA"_qs}) + u" DADOS, 'E' TIPO"_qs;

  // Payments are cut off at D only with bPfSituacaoPagarReferencia; otherwise they count whatever
  // their date. Without bPfSituacaoPagar the column remains, as an empty text of the same type.
  const QString sSituacaoPagar =
      p.bPfSituacaoPagar ? SituacaoPagar(p.bPfSituacaoPagarReferencia ? D : QString()) : u"CAST('' AS VARCHAR(5))"_qs;
  const QString sMarca = bPbMontaSQLMostraMarca ? u"VF.MARCA, "_qs : QString();
  const QString sColunas = u"SELECT 0 INDICA_PROPRIEDADE, "_qs + sPvOrdem + sQuebras + u", "_qs;
  const QString sModelo = u"CAST(MO.DES_MODELO AS VARCHAR(50)) DES_MODELO, VV.FORMULA, VV.CATEGORIA_VEICULO, "
                          u"MO.MODELO, "_qs +
                          sMarca;
  const QString sServicos = DesconsideraServicos(u"VV.EMPRESA"_qs, u"VV.REVENDA_ORIGEM"_qs, u"VV.CHASSI"_qs);
  // An open subquery: each mode below appends its own EMPRESA and REVENDA conditions and the
  // closing parenthesis.
  const QString sMarcaRevenda = u"(SELECT GR.MARCA FROM GER_REVENDA GR WHERE GR.EMPRESA = "_qs;
  // An empty choice adds no brand filter, N asks for the brand registered for the REVENDA, and any
  // other value for the remaining brands.
  const QString sOutrasMarcas = p.sPfOutrasMarcas.isEmpty()    ? QString()
                                : p.sPfOutrasMarcas == u"N"_qs ? u" = "_qs
                                                               : u" <> "_qs;
  QString sSQL;

  if (bHistorico) {
    // MAX is needed because the expression reads columns that are not in GROUP BY. A cost of 50000
    // with adjustments of 1000 and services of 300 gives 50700.
    sPbSQLValCustoContabil = u"MAX("_qs + CustoContabilNaData(D, p.bPfConsideraDespesas) +
                             u" + COALESCE(AJST.VAL_AJUSTE_POSTERIOR,0) - "_qs + sServicos +
                             u") VAL_CUSTO_CONTABIL, MAX("_qs + sCfopEntrada + u") CFOP_ENTRADA, "_qs;
    // Left empty, this makes MontaSQLQtdVeicTerceiros add no cost columns to its GROUP BY.
    sPvSQLValCustoContabilGoupBy.clear();
    // The same text filters the joined invoices and, with its alias renamed to MC2, the search for
    // the last one. If the two differed, the last operation found might not be among the joined
    // rows and the vehicle would vanish from the list.
    const QString sFiltroCapa = u"MC.EMPRESA = "_qs + QString::number(p.iPfEmpresa) + u" AND MC.REVENDA IN ("_qs +
                                sRevendas +
                                u") AND MC.SERIE_NOTA_FISCAL <> 'EV' AND MC.STATUS = 'F'"
                                u" AND MC.MODALIDADE <> 'C' AND MC.DTA_ENTRADA_SAIDA"_qs +
                                sAteD;
    const QString sTipos = ListaLiteraisSQL(p.sPfTipoTransacao);
    QString sUltimo = sFiltroCapa;
    sUltimo.replace(u"MC."_qs, u"MC2."_qs);
    // Keeps only the vehicle's highest operation. A line whose header fails the filter gives NULL,
    // which MAX skips, and subtype 'A' is left out: of operations 10, 18 and an adjustment 25, 18
    // wins. The chosen transaction types limit the search too, so a later movement of another type
    // does not hide the vehicle.
    sUltimo = u" AND COALESCE(MC.OPERACAO_ORIGINAL, MC.OPERACAO) = (SELECT MAX((SELECT COALESCE("
              u"MC2.OPERACAO_ORIGINAL, MC2.OPERACAO) FROM FAT_MOVIMENTO_CAPA MC2, FAT_TIPO_TRANSACAO TT2 WHERE "_qs +
              Chave(u"MC2"_qs, u"MV2"_qs) + u" AND "_qs + sUltimo +
              u" AND TT2.TIPO_TRANSACAO = MC2.TIPO_TRANSACAO AND TT2.SUBTIPO_TRANSACAO <> 'A'"_qs +
              (sTipos.isEmpty() ? QString() : u" AND MC2.TIPO_TRANSACAO IN ("_qs + sTipos + u")"_qs) +
              u")) FROM FAT_MOVIMENTO_VEICULO MV2 WHERE MV2.EMPRESA = VV.EMPRESA AND MV2.VEICULO = VV.VEICULO)"_qs;

    // The payment status reads entry invoice columns of VV that are not grouped, so it goes inside
    // MAX; the constant text used without it needs none.
    sSQL = sColunas + SubconsultaCEST(u"VV"_qs) + u" CEST, VV.CEST CEST_ITEM, "_qs + Identificacao(p.bPfIdentificacao) +
           sModelo + (p.bPfSituacaoPagar ? u"MAX("_qs + sSituacaoPagar + u")"_qs : sSituacaoPagar) +
           u" SITUACAO_PAGAR, "_qs + sPbSQLValCustoContabil + sPvTipo;
    // Adjustments are summed per vehicle before the join, so they cannot multiply rows; kind 'S'
    // counts as plus, the others as minus, and LEFT JOIN keeps vehicles without adjustments.
    // OFI_FICHA_SEGUIMENTO is an inner join and drops vehicles that have no record there. WHERE
    // 1=1 lets each filter begin with AND.
    sSQL += u" FROM VEI_VEICULO VV INNER JOIN FAT_MOVIMENTO_VEICULO MV ON MV.EMPRESA = VV.EMPRESA AND MV.VEICULO = "
            u"VV.VEICULO INNER JOIN FAT_MOVIMENTO_CAPA MC ON "_qs +
            Chave(u"MC"_qs, u"MV"_qs) + u" AND "_qs + sFiltroCapa +
            u" INNER JOIN VEI_MODELO MO ON MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO"
            u" INNER JOIN VEI_FAMILIA VF ON VF.EMPRESA = MO.EMPRESA AND VF.FAMILIA = MO.FAMILIA"
            u" INNER JOIN FAT_TIPO_TRANSACAO TT ON TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
            u" LEFT JOIN (SELECT MVA.EMPRESA, MVA.VEICULO, SUM(MVA.VAL_TOTAL * (CASE WHEN TTA.TIPO = 'S' THEN 1"
            u" ELSE -1 END)) VAL_AJUSTE_POSTERIOR FROM FAT_MOVIMENTO_VEICULO MVA INNER JOIN FAT_MOVIMENTO_CAPA MCA"
            u" ON "_qs +
            Chave(u"MCA"_qs, u"MVA"_qs) +
            u" INNER JOIN FAT_TIPO_TRANSACAO TTA ON TTA.TIPO_TRANSACAO = MCA.TIPO_TRANSACAO"
            u" WHERE TTA.SUBTIPO_TRANSACAO = 'A' AND MCA.STATUS = 'F' AND MCA.SERIE_NOTA_FISCAL <> 'EV'"
            u" AND MCA.MODALIDADE <> 'C' AND MCA.DTA_ENTRADA_SAIDA"_qs +
            sAteD +
            u" GROUP BY MVA.EMPRESA, MVA.VEICULO) AJST ON AJST.EMPRESA = VV.EMPRESA AND AJST.VEICULO = VV.VEICULO"
            u" INNER JOIN OFI_FICHA_SEGUIMENTO OFI ON OFI.EMPRESA = VV.EMPRESA AND OFI.CHASSI = VV.CHASSI"
            u" WHERE 1=1"_qs;
    // Naming vehicles switches the situation filter off, so a listed code can appear whatever its
    // situation now; the other filters still apply to it.
    sSQL += Em(u"OFI.COMBUSTIVEL"_qs, p.sPfComb) + Em(u"VF.FAMILIA"_qs, p.sPfFamilia) +
            (sTipos.isEmpty() ? QString() : u" AND MC.TIPO_TRANSACAO IN ("_qs + sTipos + u")"_qs) +
            (p.sPfVeiculos.trimmed().isEmpty() ? Em(u"VV.SITUACAO"_qs, p.sPfSituacoes) : QString()) +
            Em(u"VV.CATEGORIA_VEICULO"_qs, p.sPfCategoriaVeiculo) +
            Em(u"VV.CATEGORIA_VEICULO"_qs, p.sPfCategoriaVeiculoDesconsiderar, true) +
            (sOutrasMarcas.isEmpty() ? QString()
                                     : u" AND VF.MARCA"_qs + sOutrasMarcas + sMarcaRevenda +
                                           u"MC.EMPRESA AND GR.REVENDA = MC.REVENDA)"_qs) +
            (p.bPfRevendaBiMarca ? FiltroBiMarca(p.sPfMarca) : QString()) +
            (p.sPfModelos.trimmed().isEmpty() ? QString()
                                              : u" AND "_qs + MontaFiltroIn(u"VV.MODELO"_qs, p.sPfModelos, 995, true)) +
            NovoUsado(p.iPfTipoVeiculo) + Veiculos(u"VV.VEICULO"_qs, p.sPfVeiculos) + sUltimo;
    // Each plain column of the select list has to be repeated here, with VF.MARCA under the same
    // flag as in sMarca. A column added above but not here fails on databases that enforce
    // grouping.
    sSQL += u" AND 1=1  GROUP BY "_qs + sPvOrdem +
            u", MO.DES_MODELO, VV.EMPRESA, VV.FORMULA, TT.TIPO, VV.CEST, VV.CATEGORIA_VEICULO, MO.MODELO "_qs +
            (bPbMontaSQLMostraMarca ? u", VF.MARCA "_qs : QString());
  } else {
    // This mode does not group, so the recorded cost is used as it stands, less the services.
    sPbSQLValCustoContabil = u"(VV.VAL_CUSTO_CONTABIL - "_qs + sServicos + u") VAL_CUSTO_CONTABIL, "_qs + sCfopEntrada +
                             u" CFOP_ENTRADA, "_qs;
    // MontaSQLQtdVeicTerceiros only tests whether this is empty, then writes its own column list
    // over it.
    sPvSQLValCustoContabilGoupBy = sPbSQLValCustoContabil;
    const QString sTransferencias =
        u"(SELECT MAX("_qs +
        Concatena({TextoData(u"MC3.DTA_ENTRADA_SAIDA"_qs), u"'E'"_qs, u"MC3.NUMERO_NOTA_FISCAL"_qs}) +
        u") FROM FAT_MOVIMENTO_VEICULO MV3 INNER JOIN FAT_MOVIMENTO_CAPA MC3 ON "_qs + Chave(u"MC3"_qs, u"MV3"_qs) +
        u" INNER JOIN FAT_TIPO_TRANSACAO TT3 ON TT3.TIPO_TRANSACAO = MC3.TIPO_TRANSACAO WHERE MV3.EMPRESA = "
        u"VV.EMPRESA AND MV3.VEICULO = VV.VEICULO AND MC3.STATUS = 'F' AND TT3.TIPO = 'E' AND"
        u" TT3.SUBTIPO_TRANSACAO = 'T')"_qs;
    // When the header of the vehicle's entry invoice exists, the key comes from the vehicle's own
    // entry columns; otherwise it is the greatest key among its transfer entries, or NULL when
    // there are none. The text ends in a comma, so another column has to follow it.
    sPvDados = u"(CASE WHEN EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA MCX WHERE "_qs + ChaveEntrada(u"MCX"_qs) +
               u") THEN "_qs + Concatena({sPvDtaEntr, u"'E'"_qs, u"VV.NUMERO_NOTA_NFENTRADA"_qs}) + u" ELSE "_qs +
               sTransferencias + u" END) DADOS,"_qs;

    sSQL = sColunas + u"COALESCE("_qs + SubconsultaCEST(u"VV"_qs) + u", Null) CEST, VV.CEST CEST_ITEM, "_qs +
           Identificacao(p.bPfIdentificacao) + sModelo + sPbSQLValCustoContabil + sSituacaoPagar +
           u" SITUACAO_PAGAR, "_qs + sPvDados + sPvTipo1;
    // The comma joins act as inner joins: a vehicle without a matching model, family or
    // OFI_FICHA_SEGUIMENTO record is not listed.
    sSQL += u" FROM VEI_VEICULO VV, VEI_MODELO MO, VEI_FAMILIA VF, OFI_FICHA_SEGUIMENTO OFI"
            u" WHERE MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO AND VF.EMPRESA = MO.EMPRESA"
            u" AND VF.FAMILIA = MO.FAMILIA AND OFI.EMPRESA = VV.EMPRESA AND OFI.CHASSI = VV.CHASSI"
            u" AND VV.EMPRESA = "_qs +
            QString::number(p.iPfEmpresa) + u" AND VV.REVENDA_ORIGEM IN ("_qs + sRevendas + u")"_qs;
    // Unlike the past-date mode, the situation filter holds here even when vehicles are named. The
    // brand test turns into IN or NOT IN because the subquery covers all the listed REVENDA codes
    // and may return several brands.
    sSQL += Em(u"VV.SITUACAO"_qs, p.sPfSituacoes) + Em(u"VV.CATEGORIA_VEICULO"_qs, p.sPfCategoriaVeiculo) +
            Em(u"VV.CATEGORIA_VEICULO"_qs, p.sPfCategoriaVeiculoDesconsiderar, true) +
            Em(u"OFI.COMBUSTIVEL"_qs, p.sPfComb) + Em(u"VF.FAMILIA"_qs, p.sPfFamilia) +
            (sOutrasMarcas.isEmpty()
                 ? QString()
                 : u" AND VF.MARCA"_qs + (sOutrasMarcas == u" = "_qs ? u" IN "_qs : u" NOT IN "_qs) + sMarcaRevenda +
                       QString::number(p.iPfEmpresa) + u" AND GR.REVENDA IN ("_qs + sRevendas + u"))"_qs) +
            (p.bPfRevendaBiMarca ? FiltroBiMarca(p.sPfMarca) : QString()) + Em(u"VV.MODELO"_qs, p.sPfModelos) +
            NovoUsado(p.iPfTipoVeiculo) + Veiculos(u"VV.VEICULO"_qs, p.sPfVeiculos);
  }
  // Without the flag the text has no ORDER BY and the row order is left to the database.
  if (p.bPfOrdenar)
    sSQL += u" order by "_qs + sOrdemSaida;
  return sSQL;
}

// Finds each vehicle's latest movement up to the date within a company and REVENDA, and lists it
// when that movement is one of the given transactions. It rewrites several members on the way, so
// its columns and grouping depend on the last MontaSQL call.
QString TMontaSQLVeiculos::MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda,
                                                    const QString& PTransaPoderTerceiros,
                                                    const QString& PDataInvVeiculo, const QString&, const QString&,
                                                    const QString&, const QString& PIndicaPropriedade,
                                                    const QString& sPfVeiculos)
{
  sBancoDados = apl.BancoDados().toUpper();
  const QString sRevendas = ListaNumerosSQL(PRevenda);
  const QString sData = LiteralDataSQL(PDataInvVeiculo);
  const QString sTransacoes = ListaLiteraisSQL(PTransaPoderTerceiros);
  static const QRegularExpression reInteiro(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
  // All four values are required. PIndicaPropriedade is written into the select list as a bare
  // number, hence the integer test; blanks around it are accepted and trimmed later.
  if (sRevendas.isEmpty() || sData.isEmpty() || sTransacoes.isEmpty() ||
      !reInteiro.match(PIndicaPropriedade).hasMatch())
    throw std::invalid_argument(
        QStringLiteral("Valor inválido em filtro SQL: '%1'.")
            .arg(QStringList{PRevenda, PDataInvVeiculo, PTransaPoderTerceiros, PIndicaPropriedade}.join(u"; "_qs))
            .toStdString());

  // A non-empty value means the last MontaSQL call listed the current stock. Its text carries
  // column aliases, which GROUP BY does not take, so plain columns replace it. The trailing comma
  // lets it stand before MC.TIPO_TRANSACAO.
  if (!sPvSQLValCustoContabilGoupBy.isEmpty())
    sPvSQLValCustoContabilGoupBy =
        u"VV.EMPRESA_NFENTRADA, VV.REVENDA_NFENTRADA, VV.NUMERO_NOTA_NFENTRADA, VV.TIPO_TRANSACAO_NFENTRADA, "
        u"VV.SERIE_NOTA_NFENTRADA, VV.CONTADOR_NFENTRADA, VV.VAL_CUSTO_CONTABIL, "_qs;

  // Movement key: date (and with the property indicator 1 on Oracle the processing time), kind
  // and operation, so its greatest value is the latest movement.
  const QString K =
      sBancoDados == u"ORACLE"_qs && PIndicaPropriedade.trimmed() == u"1"_qs
          ? u"TO_CHAR(MC.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT.TIPO||to_char(MC.OPERACAO,'0000000000') "_qs
          : Concatena({TextoData(u"MC.DTA_ENTRADA_SAIDA"_qs), u"TT.TIPO"_qs, u"MC.OPERACAO"_qs}) + u' ';
  // The same key under the subquery's aliases. Both sides of the comparison have to keep an
  // identical format, or no row would equal the maximum.
  QString K1 = K;
  K1.replace(u"MC."_qs, u"FMC1."_qs).replace(u"TT."_qs, u"TT1."_qs);

  // Defaults for a call with no earlier MontaSQL; they stay in the members afterwards. The kind
  // then comes without the DADOS key.
  if (sPvOrdem.isEmpty())
    sPvOrdem = u"VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL"_qs;
  if (sPvTipo.isEmpty() && sPvTipo1.isEmpty())
    sPvTipo = u" TT.TIPO "_qs;
  // The CASE left by MontaSQL is not grouped, so it is wrapped in MAX. The member keeps the
  // result, so a second call makes " MAX MAX(CASE"; dropping the first four characters restores "
  // MAX(CASE", and repeated calls give the same text.
  if (!sPvDados.isEmpty()) {
    sPvDados = u" MAX"_qs + sPvDados;
    while (sPvDados.startsWith(u" MAX MAX"_qs))
      sPvDados.remove(0, 4);
  }
  // The cost is worked out at sData, with expenses if the last MontaSQL call asked for them.
  // Services and adjustments do not enter here, unlike in the past-date cost of MontaSQL.
  sPbSQLValCustoContabil = u"MAX("_qs + CustoContabilNaData(sData, bPvConsideraDespesas) +
                           u") VAL_CUSTO_CONTABIL, MAX("_qs + sCfopEntrada + u") CFOP_ENTRADA, "_qs;

  // The transaction list is tested outside the MAX subquery on purpose of the result: a vehicle
  // whose latest movement is of another transaction is dropped, not shown by an older one that
  // matches. With movements A and then B, asking for A lists nothing. The subquery repeats the
  // company, REVENDA, status and date limits of the outer query so that both look at the same
  // movements. The plain columns selected have to appear in GROUP BY as well.
  return u"SELECT "_qs + PIndicaPropriedade.trimmed() + u" INDICA_PROPRIEDADE, "_qs + sPvOrdem +
         u", MC.DTA_ENTRADA_SAIDA, MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE, MC.OPERACAO,"
         u" MV.VAL_BASE_ICMS_RETIDO, MV.VAL_ICMS_RETIDO, MV.BC_OPER_PROPRIA, VV.FORMULA, VV.CATEGORIA_VEICULO,"
         u" MC.NUMERO_NOTA_FISCAL, GCT.ORIGEM ORIGEM_CST, GCT.CODIGO_CST, GCT.OPERACAO_FISCAL, "_qs +
         Identificacao(true) + u"CAST('' AS VARCHAR(5)) SITUACAO_PAGAR, VV.CEST CEST_ITEM, MAX("_qs +
         SubconsultaCEST(u"VV"_qs) + u") CEST, "_qs + sPbSQLValCustoContabil + sPvDados +
         u" CAST(MO.DES_MODELO AS VARCHAR(50)) DES_MODELO, "_qs + sPvTipo +
         u" FROM FAT_MOVIMENTO_VEICULO MV INNER JOIN FAT_MOVIMENTO_CAPA MC ON "_qs + Chave(u"MC"_qs, u"MV"_qs) +
         u" INNER JOIN FAT_TIPO_TRANSACAO TT ON TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
         u" INNER JOIN VEI_VEICULO VV ON VV.EMPRESA = MV.EMPRESA AND VV.VEICULO = MV.VEICULO"
         u" INNER JOIN VEI_MODELO MO ON MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO"
         u" INNER JOIN GER_CODIGO_TRIBUTACAO GCT ON GCT.EMPRESA = MV.EMPRESA AND GCT.CODIGO_TRIBUTACAO ="
         u" MV.CODTRIBUTACAO_VEICULO WHERE MC.EMPRESA = "_qs +
         QString::number(PEmpresa) + u" AND MC.REVENDA IN ("_qs + sRevendas +
         u") AND MC.STATUS = 'F' AND MC.DTA_ENTRADA_SAIDA <= "_qs + sData + u" AND "_qs + K + u"= (SELECT MAX("_qs +
         K1 + u") FROM FAT_MOVIMENTO_VEICULO MV1 INNER JOIN FAT_MOVIMENTO_CAPA FMC1 ON "_qs +
         Chave(u"FMC1"_qs, u"MV1"_qs) +
         u" INNER JOIN FAT_TIPO_TRANSACAO TT1 ON TT1.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO WHERE MV1.EMPRESA ="
         u" MV.EMPRESA AND MV1.VEICULO = MV.VEICULO AND FMC1.EMPRESA = MC.EMPRESA AND FMC1.REVENDA = MC.REVENDA"
         u" AND FMC1.STATUS = 'F' AND FMC1.DTA_ENTRADA_SAIDA <= "_qs +
         sData + u") AND TT.TIPO_TRANSACAO IN ("_qs + sTransacoes + u")"_qs + Veiculos(u"MV.VEICULO"_qs, sPfVeiculos) +
         u" GROUP BY "_qs + sPvOrdem + u", MC.DTA_ENTRADA_SAIDA, "_qs + u" TT.TIPO, "_qs +
         sPvSQLValCustoContabilGoupBy +
         u"MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE, MC.OPERACAO, MC.NUMERO_NOTA_FISCAL,"
         u" MV.VAL_BASE_ICMS_RETIDO, MV.VAL_ICMS_RETIDO, MV.BC_OPER_PROPRIA, VV.FORMULA, VV.CATEGORIA_VEICULO,"
         u" GCT.ORIGEM, GCT.CODIGO_CST, GCT.OPERACAO_FISCAL, VV.CEST, VV.NOVO_USADO, MO.DES_MODELO"
         u" ORDER BY "_qs +
         sPvOrdem;
}
