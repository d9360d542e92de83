// The query of the items of one invoice of one kind (parts, free description, services,
// vehicles) with one set of columns for all kinds: value and taxes of the item, fiscal data of
// the header, transaction and customer.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/FiltrosSql.h"

namespace {

// One column per kind: parts, free description, services, vehicles.
struct TColunaItem
{
  // The output name, the same for every kind. The four fields after it are SQL expressions, with a
  // literal such as 0 or 'N' where a kind has no value of its own, so that every kind returns the
  // same columns and readers need not know which one was asked for.
  const char* sNome;
  const char* sPecas;
  const char* sLivre;
  const char* sServicos;
  const char* sVeiculos;
};

// Builds its text by joining adjacent literals, so x must be a string literal: C("VAL_PIS")
// becomes coalesce(L.VAL_PIS, 0). Without the coalesce, a single null tax or charge would turn the
// whole sum it belongs to into null.
#define C(x) "coalesce(L." x ", 0)"
#define IMPOSTOS_PECAS                                                                                                 \
  C("VAL_ICMS")                                                                                                        \
  " + " C("VAL_ICMS_FRETE_SEGURO") " + " C("VAL_PIS") " + " C("VAL_COFINS") " + " C("VAL_PIS_OUTROS") " + " C(         \
      "VAL_COFINS_OUTROS") " + coalesce(L.VAL_ICMS_COMB_POBREZA, " C("VAL_FCP_OUTROS") ")"
// Shared by parts and free-description items. A total of 100 with a discount of 10, freight of 5
// and insurance of 2 gives 97. The text has no parentheres around it, so it works as a whole
// column but would need them inside a larger expression.
#define VALOR_PECAS                                                                                                    \
  C("VAL_TOTAL_NOTA_ITEM")                                                                                             \
  " - " C("VAL_DESCONTO") " + " C("VAL_FRETE") " + " C("VAL_SEGURO") " + " C("VAL_EMBALAGEM") " + " C(                 \
      "VAL_ENCARGOS_FINANCEIROS")

// The order of the rows is the order of the columns in the select. An expression may use only the
// aliases joined for its kind: L, FMC, FC, FTT and FCO exist for all four, PIE only for parts and
// free description, CAT only for free description and services, VEI only for vehicles. A row needs
// all five strings; a shorter one still compiles and leaves null pointers at its end.
const TColunaItem aColunas[] = {
    {"EMPRESA", "L.EMPRESA", "L.EMPRESA", "L.EMPRESA", "L.EMPRESA"},
    {"REVENDA", "L.REVENDA", "L.REVENDA", "L.REVENDA", "L.REVENDA"},
    {"ITEM_ESTOQUE", "L.ITEM_ESTOQUE", "0", "0", "0"},
    {"ORDEM", "L.ORDEM", "L.ORDEM", "L.ORDEM", "L.ORDEM"},
    {"CODIGO_ITEM", "L.ITEM_ESTOQUE", "L.CODIGO_ITEM", "L.SERVICO", "L.VEICULO"},
    {"QUANTIDADE", "L.QUANTIDADE", "L.QUANTIDADE", "L.QUANTIDADE", "1"},
    {"VALOR_ITEM", VALOR_PECAS, VALOR_PECAS, C("VAL_NOTA_TOTAL") " - " C("VAL_DESCONTO"),
     C("VAL_TOTAL") " - " C("VAL_DESCONTO") " + " C("VAL_FRETE") " + " C("VAL_SEGURO") " + " C(
         "VAL_ENCARGOS_FINANCEIROS")},
    {"VAL_IMPOSTOS", IMPOSTOS_PECAS,
     C("VAL_ICMS") " + " C("VAL_ICMS_FRETE_SEGURO") " + " C("VAL_ISSQN") " + " C("VAL_ISS_RETIDO") " + " C(
         "VAL_PIS") " + " C("VAL_COFINS") " + coalesce(L.VAL_ICMS_COMB_POBREZA, " C("VAL_FCP_OUTROS") ")",
     C("VAL_ICMS") " + " C("VAL_ISSQN") " + " C("VAL_ISS_RETIDO") " + " C("VAL_PIS") " + " C("VAL_COFINS"),
     IMPOSTOS_PECAS},
    {"POSICAO_FISCAL", "PIE.POSICAO_FISCAL", "L.POSICAO_FISCAL", "0", "VEI.POSICAO_FISCAL"},
    {"VAL_IPI", "L.VAL_IPI", "L.VAL_IPI", "0", "L.VAL_IPI"},
    {"NBS_SERVICO", "0", "coalesce(L.COD_NBS, CAT.COD_NBS, 0)", "CAT.COD_NBS", "0"},
    {"CLIENTE", "FMC.CLIENTE", "FMC.CLIENTE", "FMC.CLIENTE", "FMC.CLIENTE"},
    {"DTA_ENTRADA_SAIDA", "FMC.DTA_ENTRADA_SAIDA", "FMC.DTA_ENTRADA_SAIDA", "FMC.DTA_ENTRADA_SAIDA",
     "FMC.DTA_ENTRADA_SAIDA"},
    {"CONTADOR", "FMC.CONTADOR", "FMC.CONTADOR", "FMC.CONTADOR", "FMC.CONTADOR"},
    {"NUMERO_NOTA_FISCAL", "FMC.NUMERO_NOTA_FISCAL", "FMC.NUMERO_NOTA_FISCAL", "FMC.NUMERO_NOTA_FISCAL",
     "FMC.NUMERO_NOTA_FISCAL"},
    {"SERIE_NOTA_FISCAL", "FMC.SERIE_NOTA_FISCAL", "FMC.SERIE_NOTA_FISCAL", "FMC.SERIE_NOTA_FISCAL",
     "FMC.SERIE_NOTA_FISCAL"},
    {"ORDEM_DEVOLUCAO", "L.ORDEM_DEVOLUCAO", "0", "0", "L.ORDEM"},
    {"NFE_REFERENCIAL_CHAVE_ACESSO", "FMC.NFE_REFERENCIAL_CHAVE_ACESSO", "FMC.NFE_REFERENCIAL_CHAVE_ACESSO",
     "FMC.NFE_REFERENCIAL_CHAVE_ACESSO", "FMC.NFE_REFERENCIAL_CHAVE_ACESSO"},
    {"NFE_CHAVE_ACESSO", "FMC.NFE_CHAVE_ACESSO", "FMC.NFE_CHAVE_ACESSO", "FMC.NFE_CHAVE_ACESSO",
     "FMC.NFE_CHAVE_ACESSO"},
    {"MODALIDADE", "FMC.MODALIDADE", "FMC.MODALIDADE", "FMC.MODALIDADE", "FMC.MODALIDADE"},
    {"TIPO_NF_CREDDEB", "FMC.TIPO_NF_CREDDEB", "FMC.TIPO_NF_CREDDEB", "FMC.TIPO_NF_CREDDEB", "FMC.TIPO_NF_CREDDEB"},
    {"SOMA_PIS_COFINS", "coalesce(FMC.SOMA_PIS_COFINS, 'N')", "coalesce(FMC.SOMA_PIS_COFINS, 'N')",
     "coalesce(FMC.SOMA_PIS_COFINS, 'N')", "coalesce(FMC.SOMA_PIS_COFINS, 'N')"},
    {"ICMSDESONERADO_DESCONTADONOTA", "coalesce(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N')",
     "coalesce(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N')", "coalesce(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N')",
     "coalesce(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N')"},
    {"TOT_SERVICOS", "coalesce(FMC.TOT_SERVICOS, 0)", "coalesce(FMC.TOT_SERVICOS, 0)", "coalesce(FMC.TOT_SERVICOS, 0)",
     "coalesce(FMC.TOT_SERVICOS, 0)"},
    {"VAL_ICMS_RETIDO", C("VAL_ICMS_RETIDO"), C("VAL_ICMS_RETIDO"), "0", C("VAL_ICMS_RETIDO")},
    {"VAL_PIS_ST", C("VAL_PIS_SUBTRIBUTARIA"), C("VAL_PIS_SUBTRIBUTARIA"), C("VAL_PIS_SUBTRIBUTARIA"),
     C("VAL_PIS_SUBTRIBUTARIA")},
    {"VAL_COFINS_ST", C("VAL_COFINS_SUBST_TRIBUTARIA"), C("VAL_COFINS_SUBTRIBUTARIA"), C("VAL_COFINS_SUBTRIBUTARIA"),
     C("VAL_COFINS_SUBTRIBUTARIA")},
    {"VAL_ICMS_COMO_DESCONTO", C("VAL_ICMS_COMO_DESCONTO"), C("VAL_ICMS_COMO_DESCONTO"), "0", C("ICMS_DESONERADO")},
    {"VAL_FCP_ST", C("VAL_FCP_ST"), C("VAL_FCP_ST"), "0", C("VAL_FCP_ST")},
    {"VAL_IPI", C("VAL_IPI"), C("VAL_IPI"), "0", C("VAL_IPI")},
    {"TIPO", "FTT.TIPO", "FTT.TIPO", "FTT.TIPO", "FTT.TIPO"},
    {"SUBTIPO_TRANSACAO", "FTT.SUBTIPO_TRANSACAO", "FTT.SUBTIPO_TRANSACAO", "FTT.SUBTIPO_TRANSACAO",
     "FTT.SUBTIPO_TRANSACAO"},
    {"NF_AJUSTE_ESTORNO", "coalesce(FMC.NF_AJUSTE_ESTORNO, 'N')", "coalesce(FMC.NF_AJUSTE_ESTORNO, 'N')",
     "coalesce(FMC.NF_AJUSTE_ESTORNO, 'N')", "coalesce(FMC.NF_AJUSTE_ESTORNO, 'N')"},
    {"TIPO_TRANSACAO", "FMC.TIPO_TRANSACAO", "FMC.TIPO_TRANSACAO", "FMC.TIPO_TRANSACAO", "FMC.TIPO_TRANSACAO"},
    {"CALCULAICMS_NAOGRAVA_NANF", "FCO.CALCULAICMS_NAOGRAVA_NANF", "FCO.CALCULAICMS_NAOGRAVA_NANF", "'N'",
     "FCO.CALCULAICMS_NAOGRAVA_NANF"},
    {"VALOR_ICMS_AUX_OUTROS", "L.VALOR_ICMS_AUX_OUTROS", "L.VALOR_ICMS_AUX_OUTROS", "0", "L.VALOR_ICMS_AUX_OUTROS"},
    {"VAL_ITEM_IMPORTADOS",
     C("IMPOSTO_IMPORTACAO") " + " C("VAL_TXSISCOMEX") " + " C("VAL_AFRMM") " + " C("VAL_DESP_ADUANEIRA"), "0", "0",
     C("IMPOSTO_IMPORTACAO") " + " C("VAL_DESP_ADUANEIRA") " + " C("VAL_AFRMM")},
    {"VAL_IMPOSTOS_IMPORTADOS", C("VAL_IPI"), C("VAL_ISSQN") " + " C("VAL_IPI"), C("VAL_ISSQN"), C("VAL_IPI")},
    {"CODIGO_LIVROFISCAL", "FCO.CODIGO_LIVROFISCAL", "FCO.CODIGO_LIVROFISCAL", "FCO.CODIGO_LIVROFISCAL",
     "FCO.CODIGO_LIVROFISCAL"},
    {"INDTOT", "L.INDTOT", "L.INDTOT", "L.INDTOT", "L.INDTOT"},
    {"UTILIZA_VEICULOS", "FTT.UTILIZA_VEICULOS", "FTT.UTILIZA_VEICULOS", "FTT.UTILIZA_VEICULOS",
     "FTT.UTILIZA_VEICULOS"},
    {"UTILIZA_VEICULOS_USADOS", "FTT.UTILIZA_VEICULOS_USADOS", "FTT.UTILIZA_VEICULOS_USADOS",
     "FTT.UTILIZA_VEICULOS_USADOS", "FTT.UTILIZA_VEICULOS_USADOS"},
    {"FISJUR", "FC.FISJUR", "FC.FISJUR", "FC.FISJUR", "FC.FISJUR"},
    {"INDICADOR_IE", "FC.INDICADOR_IE", "FC.INDICADOR_IE", "FC.INDICADOR_IE", "FC.INDICADOR_IE"},
    {"PRODUTOR_RURAL", "FC.PRODUTOR_RURAL", "FC.PRODUTOR_RURAL", "FC.PRODUTOR_RURAL", "FC.PRODUTOR_RURAL"},
    {"PRODUTOR_RURAL_OPT_FOLHAPAG", "FC.PRODUTOR_RURAL_OPT_FOLHAPAG", "FC.PRODUTOR_RURAL_OPT_FOLHAPAG",
     "FC.PRODUTOR_RURAL_OPT_FOLHAPAG", "FC.PRODUTOR_RURAL_OPT_FOLHAPAG"},
    {"PRODUTOR_RURAL_SEM_CONTRA_NOTA", "FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA", "FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA",
     "FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA", "FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA"},
    {"EH_MEI", "FC.EH_MEI", "FC.EH_MEI", "FC.EH_MEI", "FC.EH_MEI"},
};
#undef C
#undef IMPOSTOS_PECAS
#undef VALOR_PECAS

} // namespace

// Only builds the statement and returns its text; nothing is run here. The item kind decides two
// things, the table the lines come from with its own joins and the column of aColunas to read,
// while the header, customer, transaction and filter parts are common to all kinds. An unknown
// kind gives an empty string, so the caller must check for that before opening the query.
QString TFuncoesGeraisReforma::RetornaSQLItensDaNF(int PNumeroNota, const QString& PSerieNota,
                                                   const QString& PTipoTransacao, const QString& PTipoItem,
                                                   int PContadorNota, int iPfEmpresa, int iPfRevenda) const
{
  int iTipo = 0;
  QString sLinhas;
  bool bFiscalOpcional = false;
  // The kind is compared exactly, so a lower-case letter counts as unknown. Each branch must set
  // iTipo to the position of its kind in aFontes below, together with a line source that uses the
  // alias L, on which all the common joins and filters depend.
  if (PTipoItem == u"P") {
    iTipo = 0;
    // The left join keeps a part whose stock record is missing; its POSICAO_FISCAL is then null.
    sLinhas = QStringLiteral("FAT_MOVIMENTO_ITEM L left join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = L.EMPRESA "
                             "and PIE.ITEM_ESTOQUE = L.ITEM_ESTOQUE");
  } else if (PTipoItem == u"L") {
    iTipo = 1;
    // The category is joined for the service code: NBS_SERVICO takes the code on the line first,
    // then the category's, then 0.
    sLinhas = QStringLiteral("FAT_MOVIMENTO_DESC_LIVRE L left join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = L.EMPRESA "
                             "and PIE.ITEM_ESTOQUE_PUB = L.CODIGO_ITEM left join OFI_CATEGORIA_SERVICO CAT on "
                             "CAT.EMPRESA = L.EMPRESA and CAT.CATEGORIA_SERVICO = L.CATEGORIA");
  } else if (PTipoItem == u"S") {
    iTipo = 2;
    // Makes the fiscal operation join a left join, so a service line with no matching operation
    // stays in the result with a null CODIGO_LIVROFISCAL. For the other kinds the inner join drops
    // such a line.
    bFiscalOpcional = true;
    // The category is reached through the service record, so the OS join must come before CAT. As
    // both are left joins, a service without a record or a category still appears, with a null
    // NBS_SERVICO.
    sLinhas = QStringLiteral("FAT_MOVIMENTO_SERVICO L left join OFI_SERVICO OS on OS.EMPRESA = L.EMPRESA and "
                             "OS.SERVICO = L.SERVICO left join OFI_MAODEOBRA OM on OM.EMPRESA = L.EMPRESA and "
                             "OM.MAODEOBRA = OS.MAODEOBRA left join OFI_CATEGORIA_SERVICO CAT on CAT.EMPRESA = "
                             "L.EMPRESA and CAT.CATEGORIA_SERVICO = OS.CATEGORIA");
  } else if (PTipoItem == u"V") {
    iTipo = 3;
    // An inner join here, unlike the other kinds: a vehicle line without its vehicle record is
    // left out of the result.
    sLinhas = QStringLiteral("FAT_MOVIMENTO_VEICULO L inner join VEI_VEICULO VEI on VEI.EMPRESA = L.EMPRESA and "
                             "VEI.VEICULO = L.VEICULO");
  } else {
    // Returns before any text is built, since without a line source there is nothing to select
    // from.
    return QString();
  }

  QStringList lColunas;
  for (const TColunaItem& c : aColunas) {
    // The order of this array must match the iTipo values set above: 0 parts, 1 free description,
    // 2 services, 3 vehicles. A mismatch would not fail to compile but would read another kind's
    // columns.
    const char* aFontes[] = {c.sPecas, c.sLivre, c.sServicos, c.sVeiculos};
    // Expression and name are separated by a space, without AS. For services the CODIGO_ITEM row
    // becomes L.SERVICO CODIGO_ITEM, for vehicles L.VEICULO CODIGO_ITEM.
    lColunas << QString::fromLatin1(aFontes[iTipo]) + u' ' + QString::fromLatin1(c.sNome);
  }
  // A line is tied to its header by company, dealership, number, series, transaction type and
  // counter. Leaving one out could join it to the header of another invoice and repeat the line.
  // Customer and transaction are inner joins, so a header without either yields no rows. The
  // filter uses the same six columns, written into the text instead of bound: the numbers as
  // digits, the series and transaction type through QuotedStr, which must stay because they are
  // free text. No order is set, so rows may come in any sequence.
  return QStringLiteral("select ") + lColunas.join(QStringLiteral(", ")) + QStringLiteral(" from ") + sLinhas +
         QStringLiteral(" inner join FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = L.EMPRESA and FMC.REVENDA = L.REVENDA "
                        "and FMC.NUMERO_NOTA_FISCAL = L.NUMERO_NOTA_FISCAL and FMC.SERIE_NOTA_FISCAL = "
                        "L.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = L.TIPO_TRANSACAO and FMC.CONTADOR = L.CONTADOR "
                        "inner join FAT_CLIENTE FC ON FC.CLIENTE = FMC.CLIENTE "
                        "inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO ") +
         (bFiscalOpcional ? QStringLiteral("left") : QStringLiteral("inner")) +
         QStringLiteral(" join FAT_CODFISCAL_OPERACAO FCO on FCO.EMPRESA = L.EMPRESA and FCO.REVENDA = L.REVENDA and "
                        "FCO.CODFISCAL_OPERACAO = L.CODFISCAL_OPERACAO where L.EMPRESA = ") +
         QString::number(iPfEmpresa) + QStringLiteral(" and L.REVENDA = ") + QString::number(iPfRevenda) +
         QStringLiteral(" and L.NUMERO_NOTA_FISCAL = ") + QString::number(PNumeroNota) +
         QStringLiteral(" and L.SERIE_NOTA_FISCAL = ") + QuotedStr(PSerieNota) +
         QStringLiteral(" and L.TIPO_TRANSACAO = ") + QuotedStr(PTipoTransacao) + QStringLiteral(" and L.CONTADOR = ") +
         QString::number(PContadorNota);
}
