// Parts price selection: item rows with price, discount, IPI, ICMS-ST and FCP, on the database.
#include "TributosTeste.h"

namespace {

// The settings of one case; the defaults are an ordinary counter sale at the public price.
struct TCasoSelecao
{
  QString sPara = u"P"_qs, sTipo = u"S01"_qs, sSubTipo, sIpiVenda = u"S"_qs, sCategoriaST, sOperacaoPropria = u"N"_qs,
          sUFCliente = u"SP"_qs, sFisjur = u"J"_qs;
  bool bDifal = false, bValorizacaoIPI = false;
  double dInterestadual = 12;
};

// Dealership 1/1 in SP taxing IPI on parts; the application's customer 100 delivers in SP.
// Part 500 "12345": public price 120.00, IPI 10 %, sold with IPI, tax code 60 (bonus 61),
// category PEC (margin 40 %), NCM 87089990. At the dealership: ST base 300.00 and stock value
// without ST 200.00 for 4 units (unit 75.00 and 50.00), margin 30 %, 1 unit of third parties, 7
// available at the counter. Tax code 60 has substitution and a 100 % base; 61 none. Transaction
// S01 gives CFOP 5405 (ICMS 18 %, ST 18 %, ST added to the invoice) for code 60 and 5910 (no ST
// on the invoice) for 61; the CFOP reference gives a margin of 50 % in SP.
class SelecaoPecas : public TTributosTeste
{
protected:
  void SetUp() override
  {
    con.Apl().SetCodigo_do_Cliente(100);
    con.Apl().SetTributa_IPI_Pecas(true);
    Executa({
        u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (100, 'SP', 0)"_qs,
        u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, ALIQUOTA_IPI, "
        "IPI_VENDA, PRECO_PUBLICO_ATUAL, CODIGO_TRIBUTACAO_S, CODIGO_TRIBUTACAO_BONIF, CATEGORIA, LOTE_ECONOMICO, "
        "FORNECEDOR, POSICAO_FISCAL, ITEM_DE_FABRICA, PCT_PIS_IMPORTA) values (1, 500, '12345', 'FILTRO', 10, 'S', "
        "120, 60, 61, 'PEC', 2, 33, '87089990', 'S', 2.1)"_qs,
        u"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, BASE_ICMS_RETIDO, QTD_CONTABIL, "
        "VAL_ESTOQUE_SEM_ICMSRET, PCT_MARGEM_LUCRO, QTD_PERTENCE_TERCEIROS, LOCACAO_ZONA, LOCACAO_RUA, "
        "LOCACAO_ESTANTE, LOCACAO_PRATELEIRA, LOCACAO_NUMERO, QTD_DISPONIVEL_BALCAO) "
        "values (1, 1, 500, 300, 4, 200, 30, 1, 'A', 1, 2, 'P3', 10, 7)"_qs,
        u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, PCT_MARGEM_LUCRO) values (1, 'PEC', 40)"_qs,
        u"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, SUBSTITUICAO, BASE_ICM, BASE_ICMS_NORMAL, "
        "PCT_BASE_ICMS_RETIDO) values (1, 60, 'S', 100, 0, 0)"_qs,
        u"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, SUBSTITUICAO, BASE_ICM) "
        "values (1, 61, 'N', 100)"_qs,
        u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODFISCAL_OPERACAO, PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'S01', 'SP', 0, 60, 5405, 50)"_qs,
        u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
        "CODFISCAL_OPERACAO) values (1, 1, 'S01', 'SP', 0, 61, 5910)"_qs,
        u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, SOMA_ICMS_RETIDO_NOTA, "
        "ALIQUOTA_ICMS, ICMS_RETIDO, CALCULAR_ICMS_ST_BRUTO, PCT_FECOP) values (1, 1, 5405, 'S', 18, 18, 'N', 0)"_qs,
        u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) "
        "values (1, 1, 5910, 18)"_qs,
    });
  }

  // An empty item dataset with the fields a sales screen gives the selection.
  static TPacoteDados Itens()
  {
    TClientDataSet cds;
    TFieldDefs& defs = cds.FieldDefs();
    for (const char* pCampo :
         {"ORDEM", "ITEM_ESTOQUE", "LOTE_ECONOMICO", "FORNECEDOR", "CODIGO_TRIBUTACAO_S", "INDTOT", "POSICAO_FISCAL"})
      defs.push_back({QString::fromLatin1(pCampo), ftInteger});
    for (const char* pCampo :
         {"ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE_PUB_PAF", "DES_ITEM_ESTOQUE", "LOCACAO", "CATEGORIA_PECAS_ST",
          "ORDEM_COMPRA_CLIENTE", "COD_ITEM_PEDIDO_COMPRA", "CALCULAR_ICMS_ST_BRUTO"})
      defs.push_back({QString::fromLatin1(pCampo), ftString, 40});
    for (const char* pCampo : {"QUANTIDADE",
                               "VALOR",
                               "VAL_UNITARIO_4CASAS",
                               "PCT_MARGEM_LUCRO",
                               "PCT_PIS_IMPORTA",
                               "PCT_BASE_ICMS_RETIDO",
                               "QTDE_DISPONIVEL",
                               "QTD_PERTENCE_TERCEIROS",
                               "VALOR_DESCONTO",
                               "VALOR_TOTAL",
                               "PCT_DESCONTO",
                               "BASE_IPI",
                               "ALIQUOTA_IPI",
                               "VALOR_IPI",
                               "BASE_ICMS_RETIDO_UNITARIO",
                               "BASE_ICMS_RETIDO",
                               "VALOR_ICMS_RETIDO",
                               "ALIQUOTA_ICMS",
                               "BASE_ICMS",
                               "BASE_ICMS_NORMAL",
                               "ICMS_RETIDO",
                               "ICMS_INTERESTADUAL",
                               "BASE_ICMS_OPERACAO_PROPRIA",
                               "VAL_ICMS_OPER_PROPRIA",
                               "VAL_BCFCP_ST",
                               "VAL_FCP_ST",
                               "ALIQ_ICMS_COMB_POBRE",
                               "VAL_ICMS_COMB_POBREZA",
                               "VAL_BC_FCP"})
      defs.push_back({QString::fromLatin1(pCampo), ftFloat});
    cds.CreateDataSet();
    return cds.Data();
  }

  // One part through InsereUmItem; the row as a dataset on its last record.
  std::unique_ptr<TClientDataSet> Um(double dQuantidade, double dValor, double dDesconto, double dPct, double dFrete,
                                     const TCasoSelecao& c = {})
  {
    TPacoteDados pacote = Itens();
    Funcoes().InsereUmItem(1, 500, dQuantidade, dValor, dDesconto, dPct, dFrete, pacote, c.sPara, c.sTipo, false, 1, 1,
                           QString(), c.sSubTipo, c.sIpiVenda, c.sCategoriaST, c.sOperacaoPropria, c.sUFCliente,
                           c.sFisjur, QString(), u"N"_qs, false, c.bValorizacaoIPI, c.dInterestadual, 0.0, u"OC9"_qs,
                           u"7"_qs, 0, c.bDifal);
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(pacote);
    cds->Last();
    return cds;
  }
  static double N(const TClientDataSet& cds, const char* pCampo)
  {
    return cds.FieldByName(QString::fromLatin1(pCampo))->AsFloat();
  }
  static QString T(const TClientDataSet& cds, const char* pCampo)
  {
    return cds.FieldByName(QString::fromLatin1(pCampo))->AsString();
  }
};

} // namespace

TEST_F(SelecaoPecas, LinhaComIPIESTPeloPrecoPublico)
{
  // Two units at 100.00: total 200.00; IPI R2((100 x 2 + 0) x 10 %) = 20.00. ST by the public
  // price: base 120 x 2 = 240.00 (unit 120.00); ST R2(240 x 18 %) = 43.20 less the interstate
  // R2(12 % x 200) = 24.00: 19.20.
  auto cds = Um(2, 100, 0, 0, 0);
  const TClientDataSet& r = *cds;
  EXPECT_EQ(cds->RecordCount(), 1);
  EXPECT_EQ(T(r, "ITEM_ESTOQUE_PUB"), u"12345"_qs);
  EXPECT_EQ(T(r, "ITEM_ESTOQUE_PUB_PAF"), u"00000000012345"_qs);
  EXPECT_EQ(T(r, "DES_ITEM_ESTOQUE"), u"FILTRO"_qs);
  EXPECT_EQ(T(r, "LOCACAO"), u"A 1 2 P3 10"_qs);
  EXPECT_EQ(T(r, "ORDEM_COMPRA_CLIENTE"), u"OC9"_qs);
  EXPECT_EQ(T(r, "COD_ITEM_PEDIDO_COMPRA"), u"7"_qs);
  EXPECT_EQ(N(r, "POSICAO_FISCAL"), 87089990);
  EXPECT_EQ(N(r, "LOTE_ECONOMICO"), 2);
  EXPECT_EQ(N(r, "FORNECEDOR"), 33);
  EXPECT_EQ(N(r, "CODIGO_TRIBUTACAO_S"), 60);
  EXPECT_EQ(N(r, "INDTOT"), 1);
  EXPECT_CENTS(N(r, "QTDE_DISPONIVEL"), 7);
  EXPECT_CENTS(N(r, "QTD_PERTENCE_TERCEIROS"), 1);
  EXPECT_CENTS(N(r, "PCT_PIS_IMPORTA"), 2.1);
  EXPECT_CENTS(N(r, "VAL_UNITARIO_4CASAS"), 100);
  EXPECT_CENTS(N(r, "PCT_MARGEM_LUCRO"), 40); // the category's
  EXPECT_CENTS(N(r, "VALOR_TOTAL"), 200);
  EXPECT_CENTS(N(r, "BASE_IPI"), 100);
  EXPECT_CENTS(N(r, "ALIQUOTA_IPI"), 10);
  EXPECT_CENTS(N(r, "VALOR_IPI"), 20);
  EXPECT_CENTS(N(r, "BASE_ICMS"), 100);
  EXPECT_CENTS(N(r, "BASE_ICMS_NORMAL"), 100);
  EXPECT_CENTS(N(r, "BASE_ICMS_RETIDO_UNITARIO"), 120);
  EXPECT_CENTS(N(r, "BASE_ICMS_RETIDO"), 240);
  EXPECT_CENTS(N(r, "VALOR_ICMS_RETIDO"), 19.20);
  EXPECT_CENTS(N(r, "ALIQUOTA_ICMS"), 18);
  EXPECT_CENTS(N(r, "ICMS_RETIDO"), 18);
  EXPECT_CENTS(N(r, "ICMS_INTERESTADUAL"), 12);
  EXPECT_EQ(T(r, "CATEGORIA_PECAS_ST"), u"PEC"_qs);
  EXPECT_EQ(T(r, "CALCULAR_ICMS_ST_BRUTO"), u"N"_qs);
  EXPECT_CENTS(N(r, "VAL_ICMS_COMB_POBREZA"), 0);
}

TEST_F(SelecaoPecas, BasesDoEstoqueEDoValorComFCP)
{
  // Stock base: 75.00 x 2 = 150.00; ST R2(18 % x 150) = 27.00; FCP 2 % of the CFOP:
  // R2(2 % x 150) = 3.00 taken from the ST: 24.00, its base 150.00.
  Executa({u"update FAT_CODFISCAL_OPERACAO set PCT_FECOP = 2 where CODFISCAL_OPERACAO = 5405"_qs});
  TCasoSelecao c;
  c.sPara = u"B"_qs;
  auto b = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*b, "BASE_ICMS_RETIDO_UNITARIO"), 75);
  EXPECT_CENTS(N(*b, "BASE_ICMS_RETIDO"), 150);
  EXPECT_CENTS(N(*b, "VALOR_ICMS_RETIDO"), 24);
  EXPECT_CENTS(N(*b, "ALIQ_ICMS_COMB_POBRE"), 2);
  EXPECT_CENTS(N(*b, "VAL_ICMS_COMB_POBREZA"), 3);
  EXPECT_CENTS(N(*b, "VAL_BC_FCP"), 150);
  // Value with IPI: the margin of the CFOP reference (50 %) replaces the dealership's 30 %:
  // base R2(1.5 x (20.00 + 200.00)) = 330.00; ST R2(18 % x 330) = 59.40 less R2(18 % x 200) =
  // 36.00: 23.40; FCP R2(2 % x 330) = 6.60: 16.80.
  c.sPara = u"V"_qs;
  auto v = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*v, "PCT_MARGEM_LUCRO"), 50);
  EXPECT_CENTS(N(*v, "BASE_ICMS_RETIDO"), 330);
  EXPECT_CENTS(N(*v, "VALOR_ICMS_RETIDO"), 16.80);
  EXPECT_CENTS(N(*v, "VAL_ICMS_COMB_POBREZA"), 6.60);
}

TEST_F(SelecaoPecas, Descontos)
{
  // A unit discount of 10.00 at 5 %: total (100 - 10) x 2 = 180.00; the price (90.00) is below
  // the public price 120.00, so the percentage stays.
  auto d = Um(2, 100, 10, 5, 0);
  EXPECT_CENTS(N(*d, "VALOR_DESCONTO"), 10);
  EXPECT_CENTS(N(*d, "VALOR_TOTAL"), 180);
  EXPECT_CENTS(N(*d, "PCT_DESCONTO"), 5);
  EXPECT_CENTS(N(*d, "BASE_IPI"), 90);
  // The price after discount reaches the public price (130 - 10 = 120): no percentage.
  d = Um(2, 130, 10, 5, 0);
  EXPECT_CENTS(N(*d, "PCT_DESCONTO"), 0);
  // A discount of -2.00 is a discount of 2.00: total (100 - 2) x 2 = 196.00, the percentage kept.
  d = Um(2, 100, -2, 3, 0);
  EXPECT_CENTS(N(*d, "VALOR_DESCONTO"), 2);
  EXPECT_CENTS(N(*d, "VALOR_TOTAL"), 196);
  EXPECT_CENTS(N(*d, "PCT_DESCONTO"), 3);
}

TEST_F(SelecaoPecas, RegrasDoIPI)
{
  // Valuation ("T") without the valuation switch: the public price is the IPI base, with the
  // freight: R2((120 x 2 + 5) x 10 %) = 24.50, base 125.00.
  TCasoSelecao c;
  c.sSubTipo = u"T"_qs;
  auto r = Um(2, 100, 0, 0, 5, c);
  EXPECT_CENTS(N(*r, "VALOR_IPI"), 24.50);
  EXPECT_CENTS(N(*r, "BASE_IPI"), 125);
  // ... with it, the value itself: R2((100 x 2 + 5) x 10 %) = 20.50.
  c.bValorizacaoIPI = true;
  r = Um(2, 100, 0, 0, 5, c);
  EXPECT_CENTS(N(*r, "VALOR_IPI"), 20.50);
  // Returns ("D"): base and rate, no value.
  c = {};
  c.sSubTipo = u"D"_qs;
  r = Um(2, 100, 10, 0, 5, c);
  EXPECT_CENTS(N(*r, "BASE_IPI"), 90);
  EXPECT_CENTS(N(*r, "ALIQUOTA_IPI"), 10);
  EXPECT_CENTS(N(*r, "VALOR_IPI"), 0);
  // A transaction without IPI on sales, or an IPI framing for every customer: no IPI.
  c = {};
  c.sIpiVenda = u"N"_qs;
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*r, "BASE_IPI"), 0);
  EXPECT_CENTS(N(*r, "ALIQUOTA_IPI"), 0);
  Executa({u"insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO, CLIENTE) "
           "values (1, 1, 'S01', 60, 0)"_qs});
  r = Um(2, 100, 0, 0, 0);
  EXPECT_CENTS(N(*r, "VALOR_IPI"), 0);
  // A dealership that does not tax IPI on parts.
  con.Apl().SetTributa_IPI_Pecas(false);
  c.sSubTipo = u"D"_qs;
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*r, "BASE_IPI"), 0);
}

TEST_F(SelecaoPecas, BonificacaoECodigosSemST)
{
  // A bonus item (third character 0): the bonus tax code 61, no IPI by the sales rule, margin 0
  // (no substitution) and CFOP 5910, which adds no ST to the invoice.
  TCasoSelecao c;
  c.sFisjur = u"J 0"_qs;
  auto r = Um(2, 100, 0, 0, 0, c);
  EXPECT_EQ(N(*r, "CODIGO_TRIBUTACAO_S"), 61);
  EXPECT_EQ(N(*r, "INDTOT"), 0);
  EXPECT_CENTS(N(*r, "VALOR_IPI"), 0);
  EXPECT_CENTS(N(*r, "PCT_MARGEM_LUCRO"), 0);
  EXPECT_CENTS(N(*r, "VALOR_ICMS_RETIDO"), 0);
  // A third character that is no digit, or missing, is refused.
  c.sFisjur = u"J X"_qs;
  EXPECT_THROW(Um(2, 100, 0, 0, 0, c), std::invalid_argument);
  c.sFisjur = u"JX"_qs;
  EXPECT_THROW(Um(2, 100, 0, 0, 0, c), std::invalid_argument);
  // No ST ("N"): the CFOP row is not even read...
  c = {};
  c.sPara = u"N"_qs;
  Executa({u"update FAT_CODFISCAL_OPERACAO set CALCULAR_ICMS_ST_BRUTO = 'S'"_qs});
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_EQ(T(*r, "CALCULAR_ICMS_ST_BRUTO"), QString());
  // ... unless the customer is a natural person of MT.
  c.sUFCliente = u"MT"_qs;
  c.sFisjur = u"F"_qs;
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_EQ(T(*r, "CALCULAR_ICMS_ST_BRUTO"), u"S"_qs);
  // Another category than the one subject to ST: no ST.
  c = {};
  c.sCategoriaST = u"ACE"_qs;
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*r, "VALOR_ICMS_RETIDO"), 0);
  // A transaction without CFOP: posted without ST.
  c = {};
  c.sTipo = u"S02"_qs;
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_EQ(r->RecordCount(), 1);
  EXPECT_CENTS(N(*r, "VALOR_ICMS_RETIDO"), 0);
  EXPECT_EQ(T(*r, "CALCULAR_ICMS_ST_BRUTO"), QString());
}

TEST_F(SelecaoPecas, STDaOperacaoPropria)
{
  // Own operation at 30.00 each (total 60.00), margin 40 %, stock 50.00 a unit: own ICMS
  // R2(18 % x 60) = 10.80; base R2(1.4 x 100) = 140.00; ST R2(18 % x 140) - 10.80 = 14.40.
  TCasoSelecao c;
  c.sOperacaoPropria = u"S"_qs;
  auto r = Um(2, 30, 0, 0, 0, c);
  EXPECT_CENTS(N(*r, "BASE_ICMS_OPERACAO_PROPRIA"), 50);
  EXPECT_CENTS(N(*r, "VAL_ICMS_OPER_PROPRIA"), 10.80);
  EXPECT_CENTS(N(*r, "BASE_ICMS_RETIDO"), 140);
  EXPECT_CENTS(N(*r, "VALOR_ICMS_RETIDO"), 14.40);
  EXPECT_CENTS(N(*r, "ICMS_RETIDO"), 18);
  EXPECT_CENTS(N(*r, "PCT_MARGEM_LUCRO"), 40);
  // At 100.00 (own ICMS 36.00) the ST would be negative (25.20 - 36.00): everything cleared.
  r = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*r, "VAL_ICMS_OPER_PROPRIA"), 0);
  EXPECT_CENTS(N(*r, "VALOR_ICMS_RETIDO"), 0);
  EXPECT_CENTS(N(*r, "BASE_ICMS_RETIDO"), 0);
  EXPECT_CENTS(N(*r, "PCT_MARGEM_LUCRO"), 0);
}

TEST_F(SelecaoPecas, STPelaDiferencaDeAliquotas)
{
  // DIFAL with no margin (the category has none): the customer's MG goes to the ST computation,
  // whose FCP-ST (2 % for the customer's SP) joins the rate because MG says so: own R2(18 % x
  // 200) = 36.00; base Arredonda(200 - 36) = 164.00, grossed: 164 / (1 - 0.20) = 205.00; ST
  // R2(18 % x 205) - 36.00 = 36.90 - 36.00 = 0.90.
  Executa({u"update PEC_CATEGORIA set PCT_MARGEM_LUCRO = 0"_qs,
           u"insert into GER_ESTADO (UF, FCP_COMPOE_ICMSST_DIFAL) values ('MG', 'S')"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) "
           "values (1, 1, 5405, 'SP', 2)"_qs});
  TCasoSelecao c;
  c.sUFCliente = u"MG"_qs;
  c.bDifal = true;
  auto r = Um(2, 100, 0, 0, 0, c);
  EXPECT_CENTS(N(*r, "BASE_ICMS_RETIDO"), 205);
  EXPECT_CENTS(N(*r, "VALOR_ICMS_RETIDO"), 0.90);
}

TEST_F(SelecaoPecas, SelecaoDeVariasLinhas)
{
  // Selected rows: part 500 x 2 at 100.00 (four decimals 100.1234) with a discount of 20.00 for
  // the line (10.00 a unit) at 10 %; part 500 x 2 with a discount of 0.004 (none); freight 5.00 on
  // the first. The item dataset already holds one row.
  TClientDataSet sel;
  sel.FieldDefs() = {{u"ORD"_qs, ftInteger}, {u"COD"_qs, ftInteger},     {u"QTD"_qs, ftFloat},
                     {u"PRECO"_qs, ftFloat}, {u"PRECO4"_qs, ftFloat},    {u"DESC"_qs, ftFloat},
                     {u"PCT"_qs, ftFloat},   {u"VAL_FRETE"_qs, ftFloat}, {u"ORDEM_COMPRA_CLIENTE"_qs, ftString, 10}};
  sel.CreateDataSet();
  sel.AppendRecord({3, 500, 2, 100, 100.1234, 20, 10, 5, u"OC1"_qs});
  sel.AppendRecord({4, 500, 2, 100, 100.1234, 0.004, 10, 0, QString()});
  TPacoteDados itens = Itens();
  {
    TClientDataSet cds;
    cds.SetData(itens);
    cds.Append();
    cds.Post();
    itens = cds.Data();
  }
  auto Seleciona = [&](const QString& sQtd, const QString& sPreco, const QString& sDesc) {
    TPacoteDados pacote = itens;
    Funcoes().InsereSelecao(pacote, sel.Data(), u"P"_qs, u"S01"_qs, false, 1, 1, QString(), QString(), u"S"_qs,
                            QString(), u"N"_qs, u"SP"_qs, u"J"_qs, QString(), u"N"_qs, false, false, 12.0, 0.0,
                            u"ORD"_qs, u"COD"_qs, sQtd, sPreco, sDesc, u"PRECO4"_qs, u"PCT"_qs, 0, false);
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(pacote);
    return cds;
  };
  auto r = Seleciona(u"QTD"_qs, u"PRECO"_qs, u"DESC"_qs);
  ASSERT_EQ(r->RecordCount(), 3);
  r->SetRecNo(2);
  EXPECT_EQ(N(*r, "ORDEM"), 3);
  EXPECT_CENTS(N(*r, "VALOR_DESCONTO"), 10);
  EXPECT_CENTS(N(*r, "VALOR_TOTAL"), 180);
  EXPECT_CENTS(N(*r, "PCT_DESCONTO"), 10);
  EXPECT_EQ(T(*r, "ORDEM_COMPRA_CLIENTE"), u"OC1"_qs);
  // IPI with the freight: R2((90 x 2 + 5) x 10 %) = 18.50.
  EXPECT_CENTS(N(*r, "VALOR_IPI"), 18.50);
  r->SetRecNo(3);
  EXPECT_EQ(N(*r, "ORDEM"), 4);
  EXPECT_CENTS(N(*r, "VALOR_DESCONTO"), 0);
  EXPECT_CENTS(N(*r, "VALOR_TOTAL"), 200);
  EXPECT_EQ(T(*r, "ORDEM_COMPRA_CLIENTE"), QString());

  // Only code and quantity named: no price; only the code: one unit.
  r = Seleciona(u"QTD"_qs, QString(), QString());
  r->Last();
  EXPECT_CENTS(N(*r, "QUANTIDADE"), 2);
  EXPECT_CENTS(N(*r, "VALOR"), 0);
  r = Seleciona(QString(), QString(), QString());
  r->Last();
  EXPECT_CENTS(N(*r, "QUANTIDADE"), 1);

  // The four-decimal price in the parts counter (menu 81000) of a dealership that uses it.
  Executa({u"update GER_REVENDA set USAR_4DECIMAIS_PECAS = 'S'"_qs});
  Funcoes().PovoaUsa4CasasDecimais();
  r = Seleciona(u"QTD"_qs, u"PRECO"_qs, u"DESC"_qs);
  r->Last();
  EXPECT_CENTS(N(*r, "VALOR"), 100); // another menu
  con.Apl().SetUltimoMenuChamado(81000);
  r = Seleciona(u"QTD"_qs, u"PRECO"_qs, u"DESC"_qs);
  r->Last();
  EXPECT_NEAR(N(*r, "VALOR"), 100.1234, 1e-9);
  EXPECT_NEAR(N(*r, "VAL_UNITARIO_4CASAS"), 100.1234, 1e-9);

  // A quantity of 0 with a discount: no division fault, no discount.
  sel.First();
  sel.Edit();
  sel.FieldByName(u"QTD"_qs)->SetAsFloat(0);
  sel.Post();
  r = Seleciona(u"QTD"_qs, u"PRECO"_qs, u"DESC"_qs);
  r->SetRecNo(2);
  EXPECT_CENTS(N(*r, "VALOR_DESCONTO"), 0);
}
