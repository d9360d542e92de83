// Data-lake sold items: one JSON object per line of a sales invoice, and for one invoice the
// "dlkauto" summary of its parts, vehicle or services.

#include "modules/funcoes/integracoes/DataLake.h"

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/DialetoBanco.h"
#include "app/JsonOrdenado.h"
#include "app/Texto.h"
#include "db/Conexao.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The invoice header of a line, joined on the full key.
const QString sJuntaCapa =
    u" INNER JOIN FAT_MOVIMENTO_CAPA CAPA ON CAPA.EMPRESA = NOTA.EMPRESA AND CAPA.REVENDA = NOTA.REVENDA"
    u" AND CAPA.NUMERO_NOTA_FISCAL = NOTA.NUMERO_NOTA_FISCAL AND CAPA.SERIE_NOTA_FISCAL = NOTA.SERIE_NOTA_FISCAL"
    u" AND CAPA.TIPO_TRANSACAO = NOTA.TIPO_TRANSACAO AND CAPA.CONTADOR = NOTA.CONTADOR"
    u" INNER JOIN FAT_CODFISCAL_OPERACAO CFOP ON CFOP.EMPRESA = NOTA.EMPRESA AND CFOP.REVENDA = NOTA.REVENDA"
    u" AND CFOP.CODFISCAL_OPERACAO = NOTA.CODFISCAL_OPERACAO"_qs;

// Columns every item statement carries besides its own.
const QString sColunasComuns =
    u", CFOP.CODIGO_LIVROFISCAL AS CAB_CFOP, NOTA.ORDEM,"
    u" COALESCE(CAPA.VALDESCONTO, 0) + COALESCE(CAPA.VALDESCONTO_MO, 0) AS TOTAL_DESCONTO_NOTA"_qs;

// The lines of the invoice given by the bound values.
const QString sFiltroNota = u" WHERE NOTA.EMPRESA = :EMPRESA AND NOTA.REVENDA = :REVENDA AND NOTA.NUMERO_NOTA_FISCAL ="
                            u" :NUMERO AND NOTA.SERIE_NOTA_FISCAL = :SERIE AND NOTA.TIPO_TRANSACAO = :TIPO"
                            u" ORDER BY NOTA.ORDEM"_qs;

// Both arguments are SQL column names placed into the text, not values. No column of TRIB is
// selected; the inner join acts as a filter that drops lines whose tax code is not registered for
// the company.
QString Tributacao(const QString& sEmpresa, const QString& sCodigo)
{
  return u" INNER JOIN GER_CODIGO_TRIBUTACAO TRIB ON TRIB.EMPRESA = "_qs + sEmpresa +
         u" AND TRIB.CODIGO_TRIBUTACAO = "_qs + sCodigo;
}

// The repurchase table of the brand joined to the parts line.
QString JuntaRecompra(const QString& sMarca, bool bNotaCumpas)
{
  // The Cummins tables keep their item codes as text.
  const auto Junta = [](const QString& sTabela, const QString& sAlias, const QString& sSubstituto, const QString& sItem,
                        const QString& sSituacao) {
    // The cast puts both sides of the comparison in the same type for the CUM alias; the other
    // tables compare the column as it is.
    const QString sItemNota =
        sAlias == u"CUM"_qs ? u"CAST(NOTA.ITEM_ESTOQUE AS VARCHAR(30))"_qs : u"NOTA.ITEM_ESTOQUE"_qs;
    // Matches on the substitute item when there is one and on the ordered item otherwise. %5 takes
    // the operator along with its values, so it can be "= 'E'" or a list with IN. As an inner
    // join, it leaves out invoice lines without a repurchase row.
    return QStringLiteral(" INNER JOIN %1 %2 ON %2.EMPRESA = NOTA.EMPRESA AND %2.REVENDA = NOTA.REVENDA"
                          " AND %6 = COALESCE(%2.%3, %2.%4) AND %2.SITUACAO_ITEM %5"
                          " AND %2.NUMERO_NOTA_SAIDA = NOTA.NUMERO_NOTA_FISCAL AND %2.SERIE_NOTA_SAIDA ="
                          " NOTA.SERIE_NOTA_FISCAL AND %2.TIPO_TRANSACAO_SAIDA = NOTA.TIPO_TRANSACAO"
                          " AND %2.CONTADOR_SAIDA = NOTA.CONTADOR AND %2.ORDEM_NOTA_SAIDA = NOTA.ORDEM")
        .arg(sTabela, sAlias, sSubstituto, sItem, sSituacao, sItemNota);
  };
  // Two tables share the alias CUM and the column names used here, so the flag changes nothing but
  // the table name.
  if (sMarca == u"CUMI"_qs)
    return Junta(bNotaCumpas ? u"CUM_CUMPAS_PEDIDO_ITENS"_qs : u"CUM_PARTNET"_qs, u"CUM"_qs,
                 u"ITEM_SUBSTITUTO_CUMMINS"_qs, u"ITEM_ESTOQUE_CUMMINS"_qs, u"IN ('N', 'E', 'F', 'T', 'P')"_qs);
  if (sMarca == u"MBB"_qs)
    return Junta(u"MBB_RECOMPRA"_qs, u"MBB"_qs, u"ITEM_SUBSTITUTO"_qs, u"ITEM_ESTOQUE"_qs, u"= 'E'"_qs);
  // The fallback for every brand not tested above. It also requires the header of the purchase
  // invoice, CAPG, so a line whose purchase invoice is not found is left out.
  return Junta(u"GMC_RECOMPRA"_qs, u"GMC"_qs, u"ITEM_SUBSTITUTO"_qs, u"ITEM_ESTOQUE"_qs, u"= 'E'"_qs) +
         u" INNER JOIN FAT_MOVIMENTO_CAPA CAPG ON CAPG.EMPRESA = GMC.EMPRESA AND CAPG.REVENDA = GMC.REVENDA"
         u" AND CAPG.NUMERO_NOTA_FISCAL = GMC.NUMERO_NOTA_ENTRADA AND CAPG.SERIE_NOTA_FISCAL = GMC.SERIE_NOTA_ENTRADA"
         u" AND CAPG.TIPO_TRANSACAO = GMC.TIPO_TRANSACAO_ENTRADA AND CAPG.CONTADOR = GMC.CONTADOR_ENTRADA"_qs;
}

// The full key of FAT_MOVIMENTO_CAPA FMC joined to a line table.
QString ChaveCapa(const QString& sAlias)
{
  // Starts with a blank and has no ON or AND of its own; the caller writes the ON before it. The
  // header must be aliased FMC in the statement.
  return QStringLiteral(" FMC.EMPRESA = %1.EMPRESA AND FMC.REVENDA = %1.REVENDA AND FMC.NUMERO_NOTA_FISCAL ="
                        " %1.NUMERO_NOTA_FISCAL AND FMC.SERIE_NOTA_FISCAL = %1.SERIE_NOTA_FISCAL AND"
                        " FMC.TIPO_TRANSACAO = %1.TIPO_TRANSACAO AND FMC.CONTADOR = %1.CONTADOR")
      .arg(sAlias);
}

// The invoice given by the six bound values.
QString FiltroChave(const QString& sAlias)
{
  // The bound names are the six keys of the map lNota built in MontaJsonSoldItems, so a key
  // renamed there has to be renamed here too.
  return QStringLiteral(" WHERE %1.EMPRESA = :EMPRESA AND %1.REVENDA = :REVENDA AND %1.NUMERO_NOTA_FISCAL = :NUMERO"
                        " AND %1.SERIE_NOTA_FISCAL = :SERIE AND %1.TIPO_TRANSACAO = :TIPO AND %1.CONTADOR = :CONTADOR")
      .arg(sAlias);
}

// Needs a FAT_CLIENTE aliased CLI earlier in the statement. CP is the billing postal code and CPE
// the delivery one; the LEFT JOINs keep customers that lack any of these rows.
const QString sPessoasCeps = u" LEFT JOIN FAT_PESSOA_FISICA FPF ON FPF.CLIENTE = CLI.CLIENTE"
                             u" LEFT JOIN FAT_PESSOA_JURIDICA FPJ ON FPJ.CLIENTE = CLI.CLIENTE"
                             u" LEFT JOIN FAT_CEP CP ON CP.CEP = CLI.CEP_COBRANCA"
                             u" LEFT JOIN FAT_CEP CPE ON CPE.CEP = CLI.CEP_ENTREGA"_qs;


// Semicolons become blanks before the trim, so "FILTRO;OLEO;" ends up as "FILTRO OLEO".
QString Descricao(QString s) { return s.replace(u';', u' ').trimmed(); }

// The invoice customer's CNPJ filled to 14 digits, or else the CPF filled to 11; empty without.
QString DocumentoCliente(const TResultadoConsulta& rNota)
{
  // The CNPJ has priority; the CPF is looked at only when the CNPJ is blank.
  const QString sCGC = rNota.Texto(0, u"CGC"_qs).trimmed();
  if (!sCGC.isEmpty())
    return AplicaMascara(sCGC, u"00000000000000"_qs);
  const QString sCPF = rNota.Texto(0, u"CPF"_qs).trimmed();
  return sCPF.isEmpty() ? QString() : AplicaMascara(sCPF, u"00000000000"_qs);
}

// The city of the billing postal code comes first, and that of the delivery postal code fills in
// when it is blank.
QString MunicipioCliente(const TResultadoConsulta& rNota)
{
  const QString s = rNota.Texto(0, u"COD_MUNICIPIO"_qs).trimmed();
  return s.isEmpty() ? rNota.Texto(0, u"COD_MUNICIPIO_E"_qs).trimmed() : s;
}

// One entry of the dlkauto summary, written piece by piece as its readers take it: each piece
// is the text before a value, the value and the text after it, blanks included. Texts are JSON
// strings (escaped, so a quote in a description keeps the summary valid); numbers are written
// with a fixed number of decimals and a point.
class TEntradaDlkauto
{
public:
  // The caller supplies key, colon, commas and braces in the two literals; this adds only the
  // quoted and escaped value between them. Returning the object itself lets the pieces be chained
  // in the order they must appear.
  TEntradaDlkauto& Texto(const char* sAntes, const QString& sValor, const char* sDepois)
  {
    sPv += QLatin1String(sAntes) + TextoValorJson(sValor) + QLatin1String(sDepois);
    return *this;
  }
  // The 'f' format avoids exponents and ignores the locale: 10 with two decimals gives 10.00,
  // never 10,00.
  TEntradaDlkauto& Numero(const char* sAntes, double dValor, int iCasas, const char* sDepois)
  {
    sPv += QLatin1String(sAntes) + QString::number(dValor, 'f', iCasas) + QLatin1String(sDepois);
    return *this;
  }
  // The customer's piece, only when the invoice customer has a CNPJ or CPF.
  TEntradaDlkauto& Cliente(const QString& sCliente, const char* sDepois)
  {
    // With no document the whole piece is dropped, its trailing comma included, so the pieces
    // around it still join into valid JSON.
    return sCliente.isEmpty() ? *this : Texto(" \"Cliente\": ", sCliente, sDepois);
  }
  // Gives a reference into the entry. The entries are temporaries, so the text has to be copied
  // within the same statement, as the << into the list does.
  const QString& Fim() const { return sPv; }

private:
  QString sPv;
};

// An empty list still gives a complete object, {"vendas": []}.
QString Dlkauto(const QStringList& lEntradas) { return u"{\"vendas\": ["_qs + lEntradas.join(u", "_qs) + u"]}"_qs; }

} // namespace

// Keeps the date and drops the time; an invalid date becomes an empty string, which the summary
// then writes as an empty text.
QString TDataLake::DataDocumento(const QDateTime& dt)
{
  return dt.isValid() ? dt.date().toString(u"yyyy-MM-dd"_qs) : QString();
}

// A text test only: it rejects blanks and the placeholder SEM GTIN in capitals, and checks neither
// length nor check digit.
bool TDataLake::GtinValido(const QString& sGtin) { return !sGtin.isEmpty() && !sGtin.contains(u"SEM GTIN"_qs); }

// Yields the eight-digit code or, for shorter positions, the two-digit chapter: "8703231099" gives
// "87032310", "8703" gives "87", and a blank or "99" gives eight zeros.
QString TDataLake::NCM(const QString& sPosicaoFiscal)
{
  const QString s = sPosicaoFiscal.trimmed();
  if (s.isEmpty() || s == u"99"_qs)
    return u"00000000"_qs;
  return s.size() >= 8 ? s.left(8) : s.left(2);
}

// Chooses the item statement by the origin of the invoice. Every variant returns the same column
// names, which is what lets MontaJsonSoldItems read any of them with one loop; a new variant has
// to supply them all. An empty string means the origin is not handled.
QString TDataLake::SqlItensNota(const QString& sOrigem, const QString& sMarca, bool bNotaCumpas)
{
  const QString sPrimeira = sOrigem.left(1);
  // Free-description lines may name something that is not a stock item, hence the LEFT JOIN. The
  // unit price is total over quantity, 100 over 4 giving 25; the total alone is used when either
  // is not positive, which also avoids a division by zero.
  if (sOrigem == u"L"_qs)
    return u"SELECT DISTINCT CASE WHEN NOTA.TIPO = 'I' THEN COALESCE(ITEM.ITEM_EDICAO, NOTA.CODIGO_ITEM)"
           u" ELSE NOTA.CODIGO_ITEM END AS PROD_CODIGO, NOTA.DESCRICAO AS PROD_DESCRICAO, ITEM.POSICAO_FISCAL AS"
           u" PROD_POSICAO_FISCAL, NOTA.QUANTIDADE AS PROD_QUANTIDADE, COALESCE(NOTA.UNIDADE_MEDIDA, 'UN') AS"
           u" PROD_UNIDADE, CASE WHEN NOTA.VAL_TOTAL_NOTA_ITEM > 0 AND NOTA.QUANTIDADE > 0 THEN"
           u" CAST(NOTA.VAL_TOTAL_NOTA_ITEM AS NUMERIC(17,3)) / CAST(NOTA.QUANTIDADE AS NUMERIC(10,2)) ELSE"
           u" COALESCE(NOTA.VAL_TOTAL_NOTA_ITEM, 0) END AS PROD_VAL_UNITARIO, NOTA.VAL_DESCONTO AS PROD_VAL_DESCONTO,"
           u" NOTA.VAL_TOTAL_NOTA_ITEM AS PROD_VAL_TOTAL_BRUTO, ITEM.COD_EAN_GTIN, NOTA.PREF_COD_MUNICIPAL"_qs +
           sColunasComuns + u" FROM FAT_MOVIMENTO_DESC_LIVRE NOTA"_qs + sJuntaCapa +
           u" LEFT JOIN PEC_ITEM_ESTOQUE ITEM ON NOTA.EMPRESA = ITEM.EMPRESA AND NOTA.CODIGO_ITEM ="
           u" ITEM.ITEM_ESTOQUE_PUB"_qs +
           Tributacao(u"NOTA.EMPRESA"_qs, u"NOTA.CODIGO_TRIBUTACAO"_qs) + sFiltroNota;
  // One line is one vehicle, so quantity 1 and unit UN are constants and the unit price equals the
  // total. The exempted ICMS is added to the discount except for subtype 'D'.
  if (sOrigem == u"V"_qs)
    return u"SELECT DISTINCT NOTA.VEICULO AS PROD_CODIGO, VM.DES_MODELO AS PROD_DESCRICAO, VV.POSICAO_FISCAL AS"
           u" PROD_POSICAO_FISCAL, 1 AS PROD_QUANTIDADE, 'UN' AS PROD_UNIDADE, NOTA.VAL_TOTAL AS PROD_VAL_UNITARIO,"
           u" CASE WHEN FTT.SUBTIPO_TRANSACAO = 'D' THEN COALESCE(NOTA.VAL_DESCONTO, 0) ELSE"
           u" COALESCE(NOTA.VAL_DESCONTO, 0) + COALESCE(NOTA.ICMS_DESONERADO, 0) END AS PROD_VAL_DESCONTO,"
           u" COALESCE(NOTA.VAL_TOTAL, 0) AS PROD_VAL_TOTAL_BRUTO, VV.COD_EAN_GTIN, '' AS PREF_COD_MUNICIPAL"_qs +
           sColunasComuns + u" FROM FAT_MOVIMENTO_VEICULO NOTA"_qs + sJuntaCapa +
           u" INNER JOIN VEI_PARAMETRO VP ON VP.EMPRESA = NOTA.EMPRESA AND VP.REVENDA = NOTA.REVENDA"
           u" INNER JOIN VEI_VEICULO VV ON VV.EMPRESA = NOTA.EMPRESA AND VV.VEICULO = NOTA.VEICULO"
           u" INNER JOIN VEI_MODELO VM ON VM.EMPRESA = VV.EMPRESA AND VM.MODELO = VV.MODELO"
           u" LEFT JOIN VEI_FAMILIA FA ON FA.EMPRESA = VM.EMPRESA AND FA.FAMILIA = VM.FAMILIA"
           u" LEFT JOIN VEI_COR VC ON VC.EMPRESA = VV.EMPRESA AND VC.COR = VV.COR"
           u" LEFT JOIN OFI_FICHA_SEGUIMENTO OFS ON OFS.EMPRESA = VV.EMPRESA AND OFS.CHASSI = VV.CHASSI"
           u" INNER JOIN FAT_TIPO_TRANSACAO FTT ON FTT.TIPO_TRANSACAO = NOTA.TIPO_TRANSACAO"_qs +
           Tributacao(u"NOTA.EMPRESA"_qs, u"NOTA.CODTRIBUTACAO_VEICULO"_qs) + sFiltroNota;
  // Compares the whole origin, whereas the parts test further down looks only at its first letter.
  if (sOrigem == u"F"_qs)
    return SqlServicosNota();
  // The empty test is needed because contains() is true for an empty string, which would otherwise
  // let an invoice without origin pass as a parts sale.
  if (sOrigem.isEmpty() || !u"AOPS"_qs.contains(sPrimeira))
    return QString();
  // Origins starting with A are the repurchase case: they add the repurchase join of the brand and
  // use the edited item code for every brand, FORD included.
  const bool bRecompra = sPrimeira == u"A"_qs;
  const QString sCodigo = !bRecompra && sMarca == u"FORD"_qs ? u"ITEM.ITEM_ESTOQUE_PUB"_qs : u"ITEM.ITEM_EDICAO"_qs;
  // The four-decimal price wins when it is positive; otherwise the price is total over quantity,
  // so 90 over 4 gives 22.5. If that cannot be divided, the total is the price. A quantity of 0 is
  // reported as 1, which agrees with taking the total as unit price.
  return u"SELECT DISTINCT "_qs + sCodigo +
         u" AS PROD_CODIGO, COALESCE(NULLIF(ITEM.DES_ITEM_ESTOQUE_ANP, ''),"
         u" ITEM.DES_ITEM_ESTOQUE) AS PROD_DESCRICAO, ITEM.POSICAO_FISCAL AS"
         u" PROD_POSICAO_FISCAL, CASE WHEN NOTA.QUANTIDADE = 0 THEN 1 ELSE NOTA.QUANTIDADE END AS PROD_QUANTIDADE,"
         u" ITEM.UNIDADE_MEDIDA AS PROD_UNIDADE, CAST(CASE WHEN NOTA.VAL_UNITARIO_ITEM_4CASAS > 0 THEN"
         u" NOTA.VAL_UNITARIO_ITEM_4CASAS WHEN NOTA.VAL_TOTAL_NOTA_ITEM > 0 AND NOTA.QUANTIDADE > 0 THEN"
         u" CAST(NOTA.VAL_TOTAL_NOTA_ITEM AS NUMERIC(17,2)) / CAST(NOTA.QUANTIDADE AS NUMERIC(10,2)) ELSE"
         u" COALESCE(NOTA.VAL_TOTAL_NOTA_ITEM, 0) END AS NUMERIC(17,4)) AS PROD_VAL_UNITARIO,"
         u" COALESCE(NOTA.VAL_DESCONTO, 0) AS PROD_VAL_DESCONTO, COALESCE(NOTA.VAL_TOTAL_NOTA_ITEM, 0) AS"
         u" PROD_VAL_TOTAL_BRUTO, ITEM.COD_EAN_GTIN, '' AS PREF_COD_MUNICIPAL"_qs +
         sColunasComuns + u" FROM FAT_MOVIMENTO_ITEM NOTA"_qs + sJuntaCapa +
         u" INNER JOIN PEC_ITEM_ESTOQUE ITEM ON ITEM.EMPRESA = NOTA.EMPRESA AND ITEM.ITEM_ESTOQUE = NOTA.ITEM_ESTOQUE"_qs +
         Tributacao(u"ITEM.EMPRESA"_qs, u"NOTA.CODTRIBUTACAO_ITEM"_qs) +
         (bRecompra ? JuntaRecompra(sMarca, bNotaCumpas) : QString()) + sFiltroNota;
}

// Serves origin F directly and is the second try of MontaJsonSoldItems for workshop invoices.
// Services have no GTIN or municipal code, so those columns are blank constants that keep the set
// of columns equal to that of the other statements.
QString TDataLake::SqlServicosNota()
{
  // The invoice line knows the service; the labour code reported as the product is reached through
  // OFI_SERVICO. The unit is fixed to HR.
  return u"SELECT DISTINCT MO.MAODEOBRA AS PROD_CODIGO, NOTA.DESCRICAO AS PROD_DESCRICAO, '0' AS"
         u" PROD_POSICAO_FISCAL, NOTA.QUANTIDADE AS PROD_QUANTIDADE, 'HR' AS PROD_UNIDADE, NOTA.VAL_NOTA_UNITARIO AS"
         u" PROD_VAL_UNITARIO, NOTA.VAL_DESCONTO AS PROD_VAL_DESCONTO, NOTA.VAL_NOTA_TOTAL AS PROD_VAL_TOTAL_BRUTO,"
         u" '' AS COD_EAN_GTIN, '' AS PREF_COD_MUNICIPAL"_qs +
         sColunasComuns + u" FROM FAT_MOVIMENTO_SERVICO NOTA"_qs + sJuntaCapa +
         u" INNER JOIN OFI_SERVICO SERV ON SERV.EMPRESA = NOTA.EMPRESA AND SERV.SERVICO = NOTA.SERVICO"
         u" INNER JOIN OFI_MAODEOBRA MO ON MO.EMPRESA = SERV.EMPRESA AND MO.MAODEOBRA = SERV.MAODEOBRA"_qs +
         Tributacao(u"NOTA.EMPRESA"_qs, u"NOTA.CODTRIBUTACAO_SERVICO"_qs) + sFiltroNota;
}

// ---------------------------------------------------------------- dlkauto

TDataLake::TUltimaCompra TDataLake::BuscaUltimaCompraItem(int iEmpresa, int iRevenda, int iItem)
{
  // Looks for purchases of the item by this store, with type 'E', subtype 'N' and status 'F',
  // newest first. The unit value is net of discount: a total of 100 with a discount of 10 and a
  // quantity of 3 gives 30. The supplier is the customer of that invoice, and FISJUR decides
  // whether its CGC or CPF is read.
  const QString sConsulta =
      u"SELECT FMC.DTA_ENTRADA_SAIDA, CASE WHEN CLI.FISJUR = 'J' THEN FPJ.CGC ELSE CAST(FPF.CPF AS VARCHAR(14)) END"
      u" AS CNPJCPF, CP.COD_MUNICIPIO, CPE.COD_MUNICIPIO AS COD_MUNICIPIO_E, FMI.QUANTIDADE, CASE WHEN"
      u" FMI.VAL_TOTAL_NOTA_ITEM > 0 AND FMI.QUANTIDADE > 0 THEN (COALESCE(FMI.VAL_TOTAL_NOTA_ITEM, 0) -"
      u" COALESCE(FMI.VAL_DESCONTO, 0)) / COALESCE(FMI.QUANTIDADE, 1) ELSE COALESCE(FMI.VAL_TOTAL_NOTA_ITEM, 0) -"
      u" COALESCE(FMI.VAL_DESCONTO, 0) END AS VALOR_UNITARIO FROM FAT_MOVIMENTO_ITEM FMI"
      u" INNER JOIN FAT_TIPO_TRANSACAO FTT ON FTT.TIPO_TRANSACAO = FMI.TIPO_TRANSACAO AND FTT.TIPO = 'E'"
      u" AND FTT.SUBTIPO_TRANSACAO IN ('N') INNER JOIN FAT_MOVIMENTO_CAPA FMC ON"_qs +
      ChaveCapa(u"FMI"_qs) +
      u" AND FMC.STATUS = 'F' INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE ="
      u" FMI.ITEM_ESTOQUE INNER JOIN FAT_CLIENTE CLI ON CLI.CLIENTE = FMC.CLIENTE"_qs +
      sPessoasCeps +
      u" WHERE FMI.EMPRESA = :EMPRESA AND FMI.REVENDA = :REVENDA AND FMI.ITEM_ESTOQUE = :ITEM AND FMI.QUANTIDADE > 0"
      u" ORDER BY FMC.DTA_ENTRADA_SAIDA DESC"_qs;
  // The limit is applied to the ordered statement, so the single row returned is the newest
  // purchase. Without the ORDER BY it could be any of them.
  const TResultadoConsulta r =
      con.Consulta(TDialetoBanco::DoTipo(apl.BancoDados()).PrimeirasLinhas(sConsulta, 1),
                   {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"ITEM"_qs, iItem}});
  // When no purchase is found the structure goes back as constructed. bTemValor is set only on the
  // path with a row, and the caller tests it before using quantity, value or date.
  TUltimaCompra uc;
  if (r.Vazio())
    return uc;
  uc.bTemValor = true;
  uc.sData = DataDocumento(r.DataHora(0, u"DTA_ENTRADA_SAIDA"_qs));
  uc.sCnpjCpf = r.Texto(0, u"CNPJCPF"_qs).trimmed();
  uc.sMunicipio = r.Texto(0, u"COD_MUNICIPIO"_qs).trimmed();
  // Falls back to the city of the delivery postal code, as MunicipioCliente does for the buyer.
  if (uc.sMunicipio.isEmpty())
    uc.sMunicipio = r.Texto(0, u"COD_MUNICIPIO_E"_qs).trimmed();
  uc.dQuantidade = r.Real(0, u"QUANTIDADE"_qs);
  uc.dValor = r.Real(0, u"VALOR_UNITARIO"_qs);
  return uc;
}

// Builds one summary entry per parts line of the invoice, combining the sale line, the last
// purchase of the item and the customer read by the caller in rNota. The result is returned and
// also kept in c.
QString TDataLake::MontaJsonVendasPecas(const QVariantMap& lNota, const TResultadoConsulta& rNota, TCompostoDataLake& c)
{
  // The sale price is net of discount per unit. The last-purchase columns of PEC_ITEM_REVENDA are
  // read too, as a substitute for items without a purchase invoice. The additional data is a LEFT
  // JOIN, so a sale without it stays in and counts as B2B.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT FMC.DTA_ENTRADA_SAIDA, FMI.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.COD_EAN_GTIN, PIE.DES_ITEM_ESTOQUE,"
      u" FMI.QUANTIDADE, CASE WHEN FMI.VAL_TOTAL_NOTA_ITEM > 0 AND FMI.QUANTIDADE > 0 THEN (FMI.VAL_TOTAL_NOTA_ITEM -"
      u" COALESCE(FMI.VAL_DESCONTO, 0)) / FMI.QUANTIDADE ELSE COALESCE(FMI.VAL_TOTAL_NOTA_ITEM, 0) -"
      u" COALESCE(FMI.VAL_DESCONTO, 0) END AS VALOR_UNITARIO, PER.DTA_ULT_COMPRA, PER.QTD_ULT_COMPRA,"
      u" PER.CUS_ULT_COMPRA, FDA.CONSUMIDOR_FINAL FROM FAT_MOVIMENTO_ITEM FMI INNER JOIN FAT_MOVIMENTO_CAPA FMC ON"_qs +
          ChaveCapa(u"FMI"_qs) +
          u" INNER JOIN PEC_ITEM_ESTOQUE PIE ON PIE.EMPRESA = FMI.EMPRESA AND PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE"
          u" INNER JOIN PEC_ITEM_REVENDA PER ON PER.EMPRESA = FMI.EMPRESA AND PER.REVENDA = FMI.REVENDA AND"
          u" PER.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE LEFT JOIN FAT_DADO_ADICIONAL FDA ON FDA.EMPRESA = FMC.EMPRESA AND"
          u" FDA.REVENDA = FMC.REVENDA AND FDA.CONTATO = FMC.CONTATO AND FDA.ORIGEM = COALESCE(FMC.TIPO_OS, 'P')"_qs +
          FiltroChave(u"FMI"_qs) + u" ORDER BY FMI.ORDEM"_qs,
      lNota);
  // Read once outside the loop, since the customer belongs to the invoice and is the same for
  // every line.
  const QString sCliente = DocumentoCliente(rNota);
  QStringList lVendas;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // Identifies the item when it is usable; otherwise the entry takes the brand, a point and the
    // public code, such as FORD.123.
    const QString sGtin = r.Texto(i, u"COD_EAN_GTIN"_qs).trimmed();
    // Runs one more statement per line, so the cost of the summary grows with the size of the
    // invoice.
    const TUltimaCompra uc = BuscaUltimaCompraItem(
        lNota.value(u"EMPRESA"_qs).toInt(), lNota.value(u"REVENDA"_qs).toInt(), r.Inteiro(i, u"ITEM_ESTOQUE"_qs));
    // The last purchase's quantity and value have one decimal, also when they come from the
    // stock item's last-purchase columns.
    lVendas << TEntradaDlkauto()
                   .Texto("{\"Item\": ",
                          GtinValido(sGtin) ? sGtin : apl.Marca() + u'.' + r.Texto(i, u"ITEM_ESTOQUE_PUB"_qs).trimmed(),
                          ",")
                   .Texto("\"Descricao\": ", Descricao(r.Texto(i, u"DES_ITEM_ESTOQUE"_qs)), ", ")
                   .Texto("\"Fornecedor\": ", uc.sCnpjCpf, ",")
                   .Texto("\"MunicipioFornecedor\": ", uc.sMunicipio, ",")
                   .Cliente(sCliente, ",")
                   .Texto("\"MunicipioCliente\": ", MunicipioCliente(rNota), ",")
                   .Texto("\"TipoVenda\": ",
                          r.Texto(i, u"CONSUMIDOR_FINAL"_qs).trimmed() == u"S"_qs ? u"B2C"_qs : u"B2B"_qs, ",")
                   .Numero("\"QtEntrada\": ", uc.bTemValor ? uc.dQuantidade : r.Real(i, u"QTD_ULT_COMPRA"_qs), 1, ",")
                   .Numero("\"ValUntEnt\": ", uc.bTemValor ? uc.dValor : r.Real(i, u"CUS_ULT_COMPRA"_qs), 1, ",")
                   .Numero("\"QtSaida\": ", r.Real(i, u"QUANTIDADE"_qs), 2, ",")
                   .Numero("\"ValUntSai\": ", r.Real(i, u"VALOR_UNITARIO"_qs), 2, ",")
                   .Texto("\"DataCompra\": ",
                          uc.bTemValor ? uc.sData : DataDocumento(r.DataHora(i, u"DTA_ULT_COMPRA"_qs)), "}")
                   .Fim();
  }
  // Replaces the whole structure: the summary, no plate, no chassis, and the origin letter P.
  c = {Dlkauto(lVendas), QString(), QString(), u"P"_qs};
  return c.sDlkAuto;
}

QString TDataLake::MontaJsonVendasVeiculos(const QVariantMap& lNota, const TResultadoConsulta& rNota,
                                           TCompostoDataLake& c)
{
  // Sale and purchase amounts are the totals of the two invoices, not of the vehicle line. The
  // purchase invoice FME is found through the NFENTRADA columns of the vehicle, and its customer
  // is the supplier. That customer is an inner join, so a vehicle without a purchase invoice gives
  // no row and the list stays empty.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT VVE.NOVO_USADO, OFI.PLACA, OFI.CHASSI, FMC.TOT_NOTA_FISCAL AS VAL_SAIDA, COALESCE(CAST(FPF.CPF AS"
      u" NUMERIC(14)), CAST(FPJ.CGC AS NUMERIC(14))) AS CNPJ_CPF, CP.COD_MUNICIPIO, CPE.COD_MUNICIPIO AS"
      u" COD_MUNICIPIO_E, FME.DTA_ENTRADA_SAIDA, FME.TOT_NOTA_FISCAL AS VAL_ENTRADA FROM FAT_MOVIMENTO_VEICULO FMV"
      u" INNER JOIN FAT_MOVIMENTO_CAPA FMC ON"_qs +
          ChaveCapa(u"FMV"_qs) +
          u" INNER JOIN VEI_VEICULO VVE ON VVE.EMPRESA = FMV.EMPRESA AND VVE.VEICULO = FMV.VEICULO"
          u" INNER JOIN OFI_FICHA_SEGUIMENTO OFI ON OFI.EMPRESA = VVE.EMPRESA AND OFI.CHASSI = VVE.CHASSI"
          u" LEFT OUTER JOIN FAT_MOVIMENTO_CAPA FME ON FME.EMPRESA = VVE.EMPRESA_NFENTRADA AND FME.REVENDA ="
          u" VVE.REVENDA_NFENTRADA AND FME.NUMERO_NOTA_FISCAL = VVE.NUMERO_NOTA_NFENTRADA AND FME.SERIE_NOTA_FISCAL ="
          u" VVE.SERIE_NOTA_NFENTRADA AND FME.TIPO_TRANSACAO = VVE.TIPO_TRANSACAO_NFENTRADA AND FME.CONTADOR ="
          u" VVE.CONTADOR_NFENTRADA INNER JOIN FAT_CLIENTE CLI ON CLI.CLIENTE = FME.CLIENTE"_qs +
          sPessoasCeps + FiltroChave(u"FMV"_qs) + u" ORDER BY FMV.ORDEM"_qs,
      lNota);
  QStringList lVendas;
  // Set before looking at the result, so the origin letter V is recorded even when no row comes
  // back.
  c = {QString(), QString(), QString(), u"V"_qs};
  // Just the first line, by ORDEM, is summarized, and plate and chassis are taken from the same
  // row.
  if (!r.Vazio()) {
    QString sMunicipio = r.Texto(0, u"COD_MUNICIPIO"_qs).trimmed();
    if (sMunicipio.isEmpty())
      sMunicipio = r.Texto(0, u"COD_MUNICIPIO_E"_qs).trimmed();
    lVendas << TEntradaDlkauto()
                   .Texto("{\"NovoUsado\": ", r.Texto(0, u"NOVO_USADO"_qs).trimmed(), ", ")
                   .Texto("\"DataEntrada\": ", DataDocumento(r.DataHora(0, u"DTA_ENTRADA_SAIDA"_qs)), ", ")
                   .Numero("\"ValorCompra\": ", r.Real(0, u"VAL_ENTRADA"_qs), 2, ", ")
                   .Numero("\"ValorVenda\": ", r.Real(0, u"VAL_SAIDA"_qs), 2, ", ")
                   .Texto("\"Fornecedor\": ", r.Texto(0, u"CNPJ_CPF"_qs).trimmed(), ", ")
                   .Texto("\"MunicipioFornecedor\": ", sMunicipio, ", ")
                   .Cliente(DocumentoCliente(rNota), ", ")
                   .Texto("\"MunicipioCliente\": ", MunicipioCliente(rNota), "}")
                   .Fim();
    c.sPlaca = r.Texto(0, u"PLACA"_qs).trimmed();
    c.sChassi = r.Texto(0, u"CHASSI"_qs).trimmed();
  }
  // Closes the summary in both cases: one entry when a row was found, an empty list when not.
  c.sDlkAuto = Dlkauto(lVendas);
  return c.sDlkAuto;
}

QString TDataLake::MontaJsonVendasServicos(const QVariantMap& lNota, const TResultadoConsulta& rNota,
                                           TCompostoDataLake& c)
{
  // The vehicle is reached through the contact of the invoice, and the work order must exist for
  // that contact. These are inner joins, so an invoice without contact, vehicle record or work
  // order gives an empty list.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT OFS.CHASSI, OFS.PLACA, FMS.QUANTIDADE, FMS.VAL_NOTA_UNITARIO, MO.MAODEOBRA, MO.DES_RESUMIDA"
      u" FROM FAT_MOVIMENTO_CAPA FMC INNER JOIN FAT_MOVIMENTO_SERVICO FMS ON"_qs +
          ChaveCapa(u"FMS"_qs) +
          u" INNER JOIN OFI_SERVICO SERV ON SERV.EMPRESA = FMS.EMPRESA AND SERV.SERVICO = FMS.SERVICO"
          u" INNER JOIN OFI_MAODEOBRA MO ON MO.EMPRESA = SERV.EMPRESA AND MO.MAODEOBRA = SERV.MAODEOBRA"
          u" INNER JOIN CAC_CONTATO CAC ON CAC.EMPRESA = FMC.EMPRESA AND CAC.REVENDA = FMC.REVENDA AND CAC.CONTATO ="
          u" FMC.CONTATO INNER JOIN OFI_FICHA_SEGUIMENTO OFS ON OFS.EMPRESA = CAC.EMPRESA AND OFS.CHASSI = CAC.CHASSI"
          u" INNER JOIN OFI_ORDEM_SERVICO OOS ON OOS.EMPRESA = CAC.EMPRESA AND OOS.REVENDA = CAC.REVENDA AND"
          u" OOS.NRO_OS = CAC.NRO_OS"_qs +
          FiltroChave(u"FMC"_qs) + u" ORDER BY FMS.ORDEM"_qs,
      lNota);
  const QString sCliente = DocumentoCliente(rNota);
  QStringList lVendas;
  // The service code is always prefixed with the brand, such as FORD.10, as there is no GTIN for
  // labour.
  for (qsizetype i = 0; i < r.Quantidade(); ++i)
    lVendas << TEntradaDlkauto()
                   .Texto("{\"Servico\": ", apl.Marca() + u'.' + r.Texto(i, u"MAODEOBRA"_qs).trimmed(), ", ")
                   .Texto("\"Descricao\": ", Descricao(r.Texto(i, u"DES_RESUMIDA"_qs)), ", ")
                   .Numero("\"Quantidade\": ", r.Real(i, u"QUANTIDADE"_qs), 2, ", ")
                   .Numero("\"Valor\": ", r.Real(i, u"VAL_NOTA_UNITARIO"_qs), 2, ", ")
                   .Cliente(sCliente, ", ")
                   .Texto("\"MunicipioCliente\": ", MunicipioCliente(rNota), "}")
                   .Fim();
  // The lines share the contact of the header and so the vehicle, which is why plate and chassis
  // can come from the first row.
  c = {Dlkauto(lVendas), r.Texto(0, u"PLACA"_qs).trimmed(), r.Texto(0, u"CHASSI"_qs).trimmed(), u"S"_qs};
  return c.sDlkAuto;
}

// ---------------------------------------------------------------- line objects

QString TDataLake::MontaJsonSoldItems(int iEmpresa, int iRevenda, int iNumero, const QString& sSerie,
                                      const QString& sTipo, int iContador, bool bComposto, TCompostoDataLake& Composto)
{
  // The origin letter drives both the kind of summary and the item statement. The document number
  // alone does not identify an invoice, so all parts of the key are passed.
  QString sOrigem = srv.BuscaOrigem(iEmpresa, iRevenda, iNumero, iContador, sSerie, sTipo);
  const QVariantMap lNota = {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"NUMERO"_qs, iNumero},
                             {u"SERIE"_qs, sSerie},     {u"TIPO"_qs, sTipo},       {u"CONTADOR"_qs, iContador}};
  // Reads the header and its customer once for all lines; the same result feeds the customer
  // fields of the summary. The billing and delivery postal codes are joined to obtain the two city
  // columns that MunicipioCliente reads.
  const TResultadoConsulta rNota = con.Consulta(
      u"SELECT M.CLIENTE, M.DTA_PROCESSAMENTO, M.TIPO_NF, M.NFE_CHAVE_ACESSO, M.COD_MODELO_NF_USOFISCAL,"
      u" C.E_MAIL_CASA, C.E_MAIL_TRABALHO, FPF.CPF, FPJ.CGC, CP.COD_MUNICIPIO, CPE.COD_MUNICIPIO AS COD_MUNICIPIO_E"
      u" FROM FAT_MOVIMENTO_CAPA M INNER JOIN FAT_CLIENTE C ON M.CLIENTE = C.CLIENTE"
      u" LEFT JOIN FAT_PESSOA_JURIDICA FPJ ON FPJ.CLIENTE = C.CLIENTE LEFT JOIN FAT_PESSOA_FISICA FPF ON"
      u" FPF.CLIENTE = C.CLIENTE LEFT JOIN FAT_CEP CP ON C.CEP_COBRANCA = CP.CEP LEFT JOIN FAT_CEP CPE ON"
      u" C.CEP_ENTREGA = CPE.CEP"_qs +
          FiltroChave(u"M"_qs),
      lNota);

  // Just the origins P, V and S have a summary. Others leave Composto as it came.
  if (bComposto) {
    if (sOrigem == u"P"_qs)
      MontaJsonVendasPecas(lNota, rNota, Composto);
    else if (sOrigem == u"V"_qs)
      MontaJsonVendasVeiculos(lNota, rNota, Composto);
    else if (sOrigem == u"S"_qs) {
      MontaJsonVendasServicos(lNota, rNota, Composto);
      // After the summary, S goes on as O. Both letters select the parts statement in SqlItensNota
      // and both qualify for the second try with services below.
      sOrigem = u"O"_qs;
    }
  }

  // The && makes the check for the other repurchase table run for brand CUMI alone, sparing the
  // call for every other brand.
  const QString sSql = SqlItensNota(
      sOrigem, apl.Marca(),
      apl.Marca() == u"CUMI"_qs &&
          srv.VerificaSeNotaCumpas(QString::number(iEmpresa), QString::number(iRevenda), QString::number(iNumero)));
  if (sSql.isEmpty()) {
    // An unknown origin is logged with the key of the invoice and gives an empty string. In a
    // period export this skips that invoice and the others go on.
    LogAviso(QStringLiteral("Nota %1/%2/%3 da empresa %4, revenda %5 não enviada: origem [%6] desconhecida.")
                 .arg(iNumero)
                 .arg(sSerie, sTipo)
                 .arg(iEmpresa)
                 .arg(iRevenda)
                 .arg(sOrigem));
    return QString();
  }
  // The item statements bind five names through sFiltroNota, which has no :CONTADOR, so the sixth
  // value is taken out of a copy. lNota itself stays complete.
  QVariantMap lItens = lNota;
  lItens.remove(u"CONTADOR"_qs);
  TResultadoConsulta r = con.Consulta(sSql, lItens);
  // A workshop invoice may hold labour and no parts. The services statement is tried only when the
  // parts statement found nothing.
  if (r.Vazio() && (sOrigem.startsWith(u'O') || sOrigem.startsWith(u'S')))
    r = con.Consulta(SqlServicosNota(), lItens);

  const QString sCGC = rNota.Texto(0, u"CGC"_qs).trimmed();
  const QString sCPF = rNota.Texto(0, u"CPF"_qs).trimmed();
  const QDateTime dtProcessamento = rNota.DataHora(0, u"DTA_PROCESSAMENTO"_qs);
  const QString sChave = rNota.Texto(0, u"NFE_CHAVE_ACESSO"_qs).trimmed();
  // Takes the first address that contains an @, home before work; once sEmail is filled the second
  // one is ignored.
  QString sEmail;
  for (const char* sCampo : {"E_MAIL_CASA", "E_MAIL_TRABALHO"}) {
    const QString s = rNota.Texto(0, QLatin1String(sCampo));
    if (sEmail.isEmpty() && !s.trimmed().isEmpty() && s.contains(u'@'))
      sEmail = s;
  }
  QStringList lLinhas;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const auto Texto = [&](const char* sCampo) { return r.Texto(i, QLatin1String(sCampo)).trimmed(); };
    // orderId is the access key for type E invoices that have one. Otherwise it is the year of
    // processing and the number filled to 11 digits, so 1234 in 2024 gives 202400000001234.
    // orderDiscountValue is the discount of the whole invoice repeated on every line, so it must
    // not be summed over the lines; discountValue is that of the line. The store CNPJ comes from
    // the application here, not from cfgPv.
    QJsonObject o{
        {u"NCM"_qs, NCM(Texto("PROD_POSICAO_FISCAL"))},
        {u"cfop"_qs, Texto("CAB_CFOP")},
        {u"channel"_qs, u"offline"_qs},
        {u"currency"_qs, u"BRL"_qs},
        {u"customerDatabaseId"_qs, rNota.Texto(0, u"CLIENTE"_qs)},
        {u"datetime"_qs, dtProcessamento.toString(u"yyyy-MM-ddTHH:mm:ss"_qs) + u'Z'},
        {u"device"_qs, u"traditional"_qs},
        {u"discountValue"_qs, r.Real(i, u"PROD_VAL_DESCONTO"_qs)},
        {u"division"_qs, u"concessionárias"_qs},
        {u"documentModel"_qs, rNota.Texto(0, u"COD_MODELO_NF_USOFISCAL"_qs).trimmed()},
        {u"documentNumber"_qs, QString::number(iNumero)},
        {u"documentSerialNumber"_qs, sSerie},
        {u"domain"_qs, cfgPv.FDominioDataLake},
        {u"orderDiscountValue"_qs, r.Real(i, u"TOTAL_DESCONTO_NOTA"_qs)},
        {u"orderId"_qs, rNota.Texto(0, u"TIPO_NF"_qs).trimmed() == u"E"_qs && !sChave.isEmpty()
                            ? sChave
                            : dtProcessamento.toString(u"yyyy"_qs) + u"%1"_qs.arg(iNumero, 11, 10, QLatin1Char('0'))},
        {u"orderTotalValue"_qs, r.Real(i, u"PROD_VAL_TOTAL_BRUTO"_qs)},
        {u"quantity"_qs, r.Real(i, u"PROD_QUANTIDADE"_qs)},
        {u"sequenceNumber"_qs, r.Real(i, u"ORDEM"_qs)},
        {u"status"_qs, u"CONFIRMED"_qs},
        {u"storeCnpj"_qs, apl.CNPJ()},
        {u"terminalId"_qs, QString::number(apl.Usuario())},
        {u"unit"_qs, Texto("PROD_UNIDADE")},
        {u"unitPrice"_qs, r.Real(i, u"PROD_VAL_UNITARIO"_qs)}};
    // CNPJ and CPF are tested separately, so each is written when present and neither key appears
    // as an empty text.
    if (!sCGC.isEmpty())
      o.insert(u"customerCnpj"_qs, AplicaMascara(sCGC, u"00000000000000"_qs));
    if (!sCPF.isEmpty())
      o.insert(u"customerCpf"_qs, AplicaMascara(sCPF, u"00000000000"_qs));
    if (!sEmail.isEmpty())
      o.insert(u"customerEmail"_qs, sEmail);
    const QString sGtin = Texto("COD_EAN_GTIN");
    if (GtinValido(sGtin))
      o.insert(u"gtin"_qs, sGtin);
    // productCode is never left blank: the item code comes first, then the municipal service code,
    // and last the fiscal operation, such as CFOP5102.
    QString sCodigo = Texto("PROD_CODIGO");
    if (sCodigo.isEmpty())
      sCodigo = Texto("PREF_COD_MUNICIPAL");
    if (sCodigo.isEmpty())
      sCodigo = u"CFOP"_qs + Texto("CAB_CFOP");
    o.insert(u"productCode"_qs, sCodigo);
    const QString sNome = Texto("PROD_DESCRICAO");
    if (!sNome.isEmpty())
      o.insert(u"productName"_qs, sNome);
    lLinhas << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
  }
  // Returns the objects joined by commas but without brackets, because a period export joins
  // several invoices into one array. No lines give an empty string.
  return lLinhas.join(u',');
}

// The unnamed parameter is the contact, which is accepted but not used; the invoice is found
// through the other key values.
QString TDataLake::MontaJsonSoldItemsNota(int iEmpresa, int iRevenda, int iNumero, int, const QString& sSerie,
                                          const QString& sTipo, int iContador, TCompostoDataLake& Composto)
{
  CarregaConfigDataLake(iEmpresa, iRevenda);
  // The summary is built only if the caller hands in an empty Composto. Vazio() is evaluated
  // before the call starts, so filling the structure inside does not affect the decision.
  const QString s =
      MontaJsonSoldItems(iEmpresa, iRevenda, iNumero, sSerie, sTipo, iContador, Composto.Vazio(), Composto);
  // The brackets are added here, and an invoice without lines stays an empty string instead of
  // becoming "[]".
  return s.isEmpty() ? QString() : u'[' + s + u']';
}

// Exports the sales of a period as one array, running the single-invoice builder for each header.
// Each invoice costs several statements, so a long period takes time in proportion to its
// invoices.
QString TDataLake::MontaJsonSoldItemsPeriodo(int iEmpresa, int iRevenda, const QDate& dInicio, const QDate& dFim)
{
  CarregaConfigDataLake(iEmpresa, iRevenda);
  // Takes headers of type 'S' and subtype 'N' with the required status that are not yet marked as
  // sent, a null mark counting as unsent. Both end dates are included.
  const TResultadoConsulta r = con.Consulta(
      u"SELECT NF.NUMERO_NOTA_FISCAL, NF.SERIE_NOTA_FISCAL, NF.CONTATO, NF.TIPO_TRANSACAO, NF.CONTADOR"
      u" FROM FAT_MOVIMENTO_CAPA NF INNER JOIN FAT_TIPO_TRANSACAO TR ON TR.TIPO_TRANSACAO = NF.TIPO_TRANSACAO"
      u" AND TR.TIPO = 'S' AND TR.SUBTIPO_TRANSACAO = 'N' WHERE NF.EMPRESA = :EMPRESA AND NF.REVENDA = :REVENDA"
      u" AND NF.DTA_ENTRADA_SAIDA BETWEEN :INICIO AND :FIM AND NF.STATUS = 'F' AND NF.CANCELAR = 'C'"
      u" AND COALESCE(NF.ENVIADO_DATALAKE, 'N') <> 'S'"_qs,
      {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}, {u"INICIO"_qs, dInicio}, {u"FIM"_qs, dFim}});
  QStringList lNotas;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // The builder requires a structure to fill, but with bComposto false it is not touched. A
    // period carries no summary, since a summary describes one invoice.
    TCompostoDataLake SemComposto;
    const QString s = MontaJsonSoldItems(
        iEmpresa, iRevenda, r.Inteiro(i, u"NUMERO_NOTA_FISCAL"_qs), r.Texto(i, u"SERIE_NOTA_FISCAL"_qs).trimmed(),
        r.Texto(i, u"TIPO_TRANSACAO"_qs).trimmed(), r.Inteiro(i, u"CONTADOR"_qs), false, SemComposto);
    // Skipping empty results keeps stray commas out of the array, which would make the whole
    // document invalid.
    if (!s.isEmpty())
      lNotas << s;
  }
  return lNotas.isEmpty() ? QString() : u'[' + lNotas.join(u',') + u']';
}

// ---------------------------------------------------------------- operations of the module

void TdmFuncoesGeraisServer::EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota,
                                                    const QString& pSerieNota, const QString& pTipoTransacao,
                                                    int pContato, int pContador)
{
  TDataLake& dl = *pPvDataLake;
  // Writes the marks of accepted posts before a new document is built, as the other exports do.
  dl.GravaMarcasEnviadas();
  TCompostoDataLake Composto;
  // Composto starts empty, which makes the builder fill in the summary. It must be called before
  // IniciaEnvio, which receives that summary.
  const QString sDocumento = dl.MontaJsonSoldItemsNota(pEmpresa, pRevenda, pNumeroNota, pContato, pSerieNota,
                                                       pTipoTransacao, pContador, Composto);
  // The list of marks is empty here, unlike in the master data; the summary travels as its own
  // argument next to the document.
  dl.IniciaEnvio(u"sold-items"_qs, sDocumento, Composto, QDate(), {});
}

// Takes the period as whole dates, dropping the times of both limits.
void TdmFuncoesGeraisServer::EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, const QDateTime& pDtaInicio,
                                                        const QDateTime& pDtaFim)
{
  TDataLake& dl = *pPvDataLake;
  // Needed ahead of the period selection, which leaves out invoices by their mark in the table
  // and, unlike the master data, makes no in-transit test.
  dl.GravaMarcasEnviadas();
  const QString sDocumento = dl.MontaJsonSoldItemsPeriodo(pEmpresa, pRevenda, pDtaInicio.date(), pDtaFim.date());
  // Goes to the same collection as a single invoice, but with an empty summary.
  dl.IniciaEnvio(u"sold-items"_qs, sDocumento, {}, QDate(), {});
}
