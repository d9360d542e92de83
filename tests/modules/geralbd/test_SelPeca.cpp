// Part-selection values against hand-worked prices: policies, warranty rounding, origin policy,
// department policy, promotions, average cost as price, class and replenishment model, stock and
// cost; the sharing increase of a CFOP; the stock texts of the lists.
#include "GeralBDTeste.h"

#include "app/Aplicacao.h"

namespace {

// Fixture with two routes to the same figures. Valores calls the server module's calculation
// directly, so one argument can vary at a time, while AbreSelecao opens the client dataset and
// checks what reaches the fields of a row. Both work on item 10 of company 1, dealership 1, seeded
// in SetUp, and the expected numbers depend on those seeds.
class SelPeca : public GeralBDTeste
{
protected:
  void SetUp() override
  {
    // Policy 2 is held as a fraction, unlike the origin and department percentages, which are
    // whole numbers: 0.15 on 10.01 gives 11.5115, while an origin of 10 means 10 %.
    Apl().SetUsa_Politica_Preco(true);
    Apl().SetPolitica_Atual(2);
    Apl().SetPolitica_2(0.15);
    // The values are chosen so that a wrong source shows up. Counter stock is -2 and workshop
    // stock 3, and 100 over a quantity of 4 gives an average cost of 25. Class AX has a
    // replenishment model, but item 20 has class CZ, which has none. Item 20 has no part row, only
    // its dealership row.
    Executa({"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, PRECO_PUBLICO_ATUAL, "
             "ORIGEM_PECA) values (1, 10, 'P-10', 10.01, 'I')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, CLASS_ABC, "
             "CLASS_XYZ, QTD_DISPONIVEL_BALCAO, QTD_DISPONIVEL_OFICINA) values (1, 1, 10, 4, 100, 'A', 'X', -2, 3)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, CLASS_ABC, CLASS_XYZ) "
             "values (1, 1, 20, 'C', 'Z')",
             "insert into PEC_MODELO_REPOSICAO (EMPRESA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA) "
             "values (1, 'A', 'X', 3.5, 12)"});
  }
  // The part selection of item 10 with the query its fields are made from.
  TClientDataSet* AbreSelecao()
  {
    // The fields must exist before the text is set and the dataset opened: PRECO_REAL, PRC_CUSTO,
    // CL_ABC123 and GIRO_IDEAL are not columns of the query and come from this preparation.
    bd.PreparaCampos();
    TClientDataSet* cds = Cds("cdsSelPeca");
    // The constant columns reserve a typed place in the row. TEM_PROMOCAO, DISPONIVEL and
    // PRECO_ACRESCIMO_PARTILHA start as 'N', 0 and 0 and are overwritten by the row calculation
    // when it has a value. The inner join drops a part without a row in dealership 1; the left
    // joins keep it when its group or discount group is not registered.
    const QString sComando = QStringLiteral(
        "select case when PIE.DRT_MBB = 'S' then 'Sim' else 'Não' end DRT_MBB, PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, "
        "PIE.ITEM_EDICAO, PIE.DES_ITEM_ESTOQUE, PIE.GRUPO_DESCONTO, PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.UNIDADE_MEDIDA, "
        "PIE.UTILIZACAO_ITEM, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_GARANTIA_BALCAO, "
        "PIE.PRECO_BASE_GARANTIA, PIE.CLASSE_FABRICA, PIE.PRECO_A_VISTA, PIE.GRUPO, PIE.DTA_DO_CADASTRO, "
        "PIE.QTD_EMBALAGEM, NIE.QT_PEDIDO_MINIMO, PIE.CATEGORIA, PIE.ALIQUOTA_IPI, PIE.DTA_PRECO_ATUAL, "
        "PIE.DEMANDA_DIARIA_GMB, PIE.ITEM_DE_FABRICA, PIE.ACRESCIMO_DESCONTO, PIE.IPI_VENDA, PIE.FORNECEDOR, "
        "PIE.LOTE_ECONOMICO, PGR.GRUPO_DA_MONTADORA, PGD.PCT_DESCONTO_VENDA, PGD.PCT_DESCONTO, PIE.PRECO_ALTERNATIVO, "
        "PIE.CANCEL_DISTRIB, PIE.DTA_CANCEL_DISTRIB, PIE.SITUACAO, cast('N' as char(1)) TEM_PROMOCAO, "
        "PIE.CANCELADO_FABRICA, PIE.BASE_DA_TROCA, PIE.CODIGO_TRIBUTACAO_S, cast(0 as numeric(5,2)) MVA, "
        "cast(0 as integer) NRO_DIAS, PIE.BASE_PIS, PIE.ITEM_RECON, PIE.BASE_COFINS, PIRJ.CODIGO_ITEM_KESTRAL, "
        "PIE.LOTE_COMPRA, cast(0 as numeric(5,2)) DISPONIVEL, cast(0 as numeric(11,2)) PRECO_ACRESCIMO_PARTILHA, "
        "cast(0 as numeric(12,2)) QTD_PERTENCE_TERCEIROS, cast(0 as numeric(12,2)) QTD_CLIENTE_CWS, "
        "cast(0 as numeric(12,2)) QTD_ESTOQUE_PADRAO, cast(null as varchar(30)) ITEM_PUB_REFERENCIADO, "
        "PIE.PCT_PIS_IMPORTA, PIE.SUBSTITUIDO_VNR_FIAT, PIE.SUBSTITUIDO_CITROEN_PEUGEOT, PIE.ORIGEM_PECA "
        "from PEC_ITEM_ESTOQUE PIE left join NIS_ITEM_ESTOQUE NIE on (NIE.EMPRESA = PIE.EMPRESA and NIE.ITEM_ESTOQUE = "
        "PIE.ITEM_ESTOQUE) left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = "
        "PIE.GRUPO_DESCONTO) left join PEC_GRUPO PGR on (PGR.MARCA = PIE.MARCA and PGR.GRUPO = PIE.GRUPO) inner join "
        "PEC_ITEM_REVENDA PIRJ on (PIRJ.EMPRESA = PIE.EMPRESA and PIRJ.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE and "
        "PIRJ.REVENDA = 1) where PIE.ITEM_ESTOQUE = 10");
    cds->SetCommandText(sComando);
    cds->Open();
    return cds;
  }
  // Receives the output arguments of AtualizaSelPeca. Everything starts at zero or empty, so a
  // test that must tell "left alone" from "set to zero" has to put in its own starting value.
  struct TValores
  {
    double dGiro = 0, dPreco = 0, dCusto = 0, dDisponivel = 0;
    int iPrazo = 0;
    QString sClasse, sPromocao;
  };
  // The defaults describe a plain sale: valuation N, no promotion, no substitute. An origin of -1
  // means no origin policy, because 0 is a real policy of 0 %. Promotions are a list separated by
  // line breaks. The fixed 7 is the department, matching the DEPTO of the department policy row.
  // The price given goes in apart from v.dPreco, which carries only the result.
  TValores Valores(double dPreco, const char* sValorizacao = "N", double dOrigem = -1, const QString& sPromocoes = {},
                   bool bPoliticaItem = false, int iSubstituto = 0, bool bSemPreco = false)
  {
    TValores v;
    bd.Servidor()->AtualizaSelPeca(v.dGiro, v.dPreco, v.dCusto, v.dDisponivel, v.iPrazo, v.sClasse, v.sPromocao, 10,
                                   iSubstituto, bSemPreco, QString::fromLatin1(sValorizacao), sPromocoes, 0, 15, 0, 0,
                                   dPreco, bPoliticaItem, 7, dOrigem);
    return v;
  }
};

TEST_F(SelPeca, PoliticaDePrecoEArredondamentoDaGarantia)
{
  // Warranty: 10.01 + round2(10.01 x 15 %) = 10.01 + 1.50; otherwise no rounding after the policy.
  EXPECT_DOUBLE_EQ(Valores(10.01, "G").dPreco, 11.51);
  EXPECT_DOUBLE_EQ(Valores(10.01).dPreco, 10.01 + 0.15 * 10.01);
  // The price given is rounded first.
  EXPECT_DOUBLE_EQ(Valores(10.005, "G").dPreco, 11.51);
  // With the session's policy switched off the price passes through. The dealership's
  // UTILIZA_POLT_DEPTO_ABC = 'S' then brings the 15 % back on its own, so either switch is enough.
  Apl().SetUsa_Politica_Preco(false);
  EXPECT_DOUBLE_EQ(Valores(10.01).dPreco, 10.01);
  Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLT_DEPTO_ABC) values (1, 1, 'S')"});
  EXPECT_DOUBLE_EQ(Valores(10.01).dPreco, 10.01 + 0.15 * 10.01);
}

TEST_F(SelPeca, PoliticaDeOrigemEDeDepartamento)
{
  // An origin percentage of 0 is a policy of 0 %: the others do not apply.
  EXPECT_DOUBLE_EQ(Valores(10.01, "N", 0).dPreco, 10.01);
  EXPECT_DOUBLE_EQ(Valores(10.01, "N", 10).dPreco, 10.01 + 0.1 * 10.01);
  // Warranty rounds the origin increase as well: 10 % of 10.01 is 1.001, which becomes 1.00 and
  // gives 11.01, against 11.011 for valuation N.
  EXPECT_DOUBLE_EQ(Valores(10.01, "G", 10).dPreco, 10.01 + 1.0);
  // The row is found by department 7, curve A of the item's class and valuation N. It counts only
  // when the item policy argument is true: 20 % gives 12.012, and without it the session's 15 %
  // applies.
  Executa({"insert into PEC_POLT_DEPTO_ABC (EMPRESA, REVENDA, DEPTO, CURVA, VALORIZACAO, POLITICA) "
           "values (1, 1, 7, 'A', 'N', 20)"});
  EXPECT_DOUBLE_EQ(Valores(10.01, "N", -1, {}, true).dPreco, 10.01 + 0.2 * 10.01);
  EXPECT_DOUBLE_EQ(Valores(10.01, "N", -1, {}, false).dPreco, 10.01 + 0.15 * 10.01);
  // No department row for the warranty valuation: the warranty percentage.
  EXPECT_DOUBLE_EQ(Valores(10.01, "G", -1, {}, true).dPreco, 11.51);
}

TEST_F(SelPeca, PrimeiraPromocaoDaListaSubstituiAPolitica)
{
  Executa({"insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
           "values (1, 1, 2, 10, 9)",
           "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
           "values (1, 1, 3, 10, 8)"});
  // Promotion 1 has no price for the item and is passed over, so 2 decides. Promotion 3 is cheaper
  // at 8 but comes later: list order wins, not the lowest price. The 9 is final, with no 15 %
  // added.
  const TValores v = Valores(10.01, "N", -1, QStringLiteral("1\n2\n3"));
  EXPECT_DOUBLE_EQ(v.dPreco, 9);
  EXPECT_EQ(v.sPromocao, "S");
  EXPECT_EQ(Valores(10.01, "N", -1, QStringLiteral("1")).sPromocao, "N");
}

TEST_F(SelPeca, CustoMedioComoPreco)
{
  // Switched off so that the cost shows bare, without the 15 % on top.
  Apl().SetUsa_Politica_Preco(false);
  EXPECT_DOUBLE_EQ(Valores(0).dPreco, 25); // 100 / 4
  // A price of 0 is replaced by the average cost except when the last menu called is one of these
  // two, where it stays 0.
  Apl().SetUltimoMenuChamado(83100);
  EXPECT_DOUBLE_EQ(Valores(0).dPreco, 0);
  Apl().SetUltimoMenuChamado(81000);
  EXPECT_DOUBLE_EQ(Valores(0).dPreco, 0);
  // The menu must be reset first; otherwise the 0 expected below would come from the menu
  // exception and not from the quantity.
  Apl().SetUltimoMenuChamado(0);
  Executa({"update PEC_ITEM_REVENDA set QTD_CONTABIL = 0.5 where ITEM_ESTOQUE = 10"});
  EXPECT_DOUBLE_EQ(Valores(0).dPreco, 0); // the quantity read as a whole number is 0
}

TEST_F(SelPeca, ClasseModeloEstoqueECusto)
{
  TValores v = Valores(10.01);
  EXPECT_EQ(v.sClasse, "AX");
  EXPECT_DOUBLE_EQ(v.dGiro, 3.5);
  EXPECT_EQ(v.iPrazo, 12);
  EXPECT_DOUBLE_EQ(v.dDisponivel, -2);
  EXPECT_DOUBLE_EQ(v.dCusto, 25);
  // The last menu called selects the stock: here the workshop's 3 instead of the counter's -2.
  Apl().SetUltimoMenuChamado(70730);
  EXPECT_DOUBLE_EQ(Valores(10.01).dDisponivel, 3);
  // The substitute's class, which has no model.
  v = Valores(10.01, "N", -1, {}, false, 20);
  // Only the class moves to item 20; with no model for C and Z, turnover and delivery time come
  // back as 0.
  EXPECT_EQ(v.sClasse, "CZ");
  EXPECT_DOUBLE_EQ(v.dGiro, 0);
  EXPECT_EQ(v.iPrazo, 0);
  // No price: only class, turnover and delivery time; the rest keeps what was passed.
  v = TValores{};
  // A price the calculation would not produce, to prove that it is left untouched.
  v.dPreco = -5;
  bd.Servidor()->AtualizaSelPeca(v.dGiro, v.dPreco, v.dCusto, v.dDisponivel, v.iPrazo, v.sClasse, v.sPromocao, 10, 0,
                                 true, "N", {}, 0, 0, 0, 0, 10, false, 0, -1);
  EXPECT_EQ(v.sClasse, "AX");
  EXPECT_DOUBLE_EQ(v.dPreco, -5);
  // The promotion flag started empty, so it is written even when no price is asked for.
  EXPECT_EQ(v.sPromocao, "N");
}

TEST_F(SelPeca, PercentualDeAcrescimoDaPartilha)
{
  Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'S')",
           "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 6102)",
           "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
           "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'SP', 18, 12, 5)",
           "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
           "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'RJ', 0, 12, 4)"});
  // The method writes its argument only when it finds a percentage, so -7 shows that nothing was
  // written. Callers must therefore set a starting value themselves.
  double dPct = -7;
  bd.Servidor()->RetornaPercAcrePartilha(6102, "SP", dPct);
  EXPECT_DOUBLE_EQ(dPct, 5);
  dPct = -7;
  // The RJ row holds 4 %, yet its destination rate of 0 keeps it from being used.
  bd.Servidor()->RetornaPercAcrePartilha(6102, "RJ", dPct); // a rate of 0
  EXPECT_DOUBLE_EQ(dPct, -7);
  // A CFOP with no row behaves the same way: the argument stays as it was.
  bd.Servidor()->RetornaPercAcrePartilha(6108, "SP", dPct);
  EXPECT_DOUBLE_EQ(dPct, -7);
  // The dealership's flag overrides the CFOP rows: the call that gave 5 above now leaves the -7.
  Executa({"update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = 'N'"});
  bd.Servidor()->RetornaPercAcrePartilha(6102, "SP", dPct);
  EXPECT_DOUBLE_EQ(dPct, -7);
}

TEST_F(SelPeca, DataSetDeSelecaoCalculaCadaLinha)
{
  // The processing date must fall inside 1 to 10 March, the period of both promotions, so that the
  // department alone decides between them.
  Apl().SetDataProcessamento(QDate(2024, 3, 7));
  Apl().SetUFRevenda("SP");
  Executa({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) "
           "values (1, 1, 1, '2024-03-01', '2024-03-10', '3, 5')",
           "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) "
           "values (1, 1, 2, '2024-03-01', '2024-03-10', '4')",
           "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
           "values (1, 1, 2, 10, 7)",
           "insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, PER_ORIGEM_IMPORTADO_PC_IT) "
           "values (1, 1, 'S', 0)"});
  // Set before opening, since the promotions and the row values are worked out from them. Seller
  // and customer are both in SP, so no sharing increase is due.
  bd.sPbDeptoPromo = QStringLiteral("5");
  bd.sPbUFCLiente = QStringLiteral("SP");
  TClientDataSet* cds = AbreSelecao();
  // One mark per promotion: department 5 is in the list '3, 5' but not in '4'. Promocoes keeps
  // just the valid ones, here 1.
  EXPECT_EQ(bd.Validades, QStringList({"S", "N"}));
  EXPECT_EQ(bd.Promocoes, QStringList({"1"}));
  ASSERT_EQ(cds->RecordCount(), 1);
  // Imported part with an origin policy of 0 %: the price as it is; promotion 1 has no price.
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_REAL")->AsFloat(), 10.01);
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRC_CUSTO")->AsFloat(), 25);
  EXPECT_EQ(cds->FieldByName("CL_ABC123")->AsString(), "AX");
  EXPECT_DOUBLE_EQ(cds->FieldByName("GIRO_IDEAL")->AsFloat(), 3.5);
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_ACRESCIMO_PARTILHA")->AsFloat(), 0);
  EXPECT_EQ(cds->FieldByName("PRECO_REAL")->DisplayLabel(), "Preço");
  EXPECT_EQ(cds->FieldByName("ITEM_PUB_REFERENCIADO")->DisplayLabel(), "Item Alternativo");
  EXPECT_EQ(bd.TextoCampo(cds->FieldByName("PRC_CUSTO")), "25,00");
  // The stock of the row just calculated, negative as it is; then computed again.
  TField* fDisponivel = cds->FieldByName("DISPONIVEL");
  // Unlike the DISPONIVEL of cdsRevenda, which shows a negative stock as zero, this text keeps the
  // sign.
  bd.DefineTextoCampo(fDisponivel, std::bind_front(&TdmGeralBD::cdsSelPecaDISPONIVELGetText, &bd));
  EXPECT_EQ(bd.TextoCampo(fDisponivel), "-2,000");
  EXPECT_EQ(bd.TextoCampo(fDisponivel), "-2,000");

  // In department 4 the other promotion prices the part.
  bd.sPbDeptoPromo = QStringLiteral("4");
  // Reopening applies the new department. Promotion 2 is now valid and its 7 replaces the price,
  // ahead of the 0 % origin policy.
  cds->Close();
  cds->Open();
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_REAL")->AsFloat(), 7);
}

TEST_F(SelPeca, LinhaTrazPromocaoEstoqueEAcrescimoDaPartilha)
{
  // A sale from SP to a buyer in RJ who is not present (indicator 2): CFOP 6102, interstate, 5 %.
  Apl().SetDataProcessamento(QDate(2024, 3, 7));
  Apl().SetUFRevenda("SP");
  // The rows form a chain: transaction S21 to RJ leads to CFOP 6102, whose RJ row gives the 5 %.
  // The dealership's flag must be 'S' as well, or the increase is not applied.
  Executa({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) "
           "values (1, 1, 2, '2024-03-01', '2024-03-10', '4')",
           "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) "
           "values (1, 1, 2, 10, 7)",
           "insert into GER_REVENDA (EMPRESA, REVENDA, UF, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'SP', 'S')",
           "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
           "CODIGO_TRIBUTACAO_ORI, CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO) values (1, 1, 'S21', 'RJ', 0, 0, 0, 6102)",
           "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, IDENT_DESTINO) "
           "values (1, 1, 6102, '2')",
           "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, "
           "ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'RJ', 20, 12, 5)"});
  bd.sPbDeptoPromo = QStringLiteral("4");
  bd.sPbUFCLiente = QStringLiteral("RJ");
  bd.sPbTipoTransacao = QStringLiteral("S21");
  bd.iPbIndicadorPresenca = 2;
  TClientDataSet* cds = AbreSelecao();
  ASSERT_EQ(cds->RecordCount(), 1);
  // 10.01 + 5 % = 10.5105; the promotion prices the part at 7 and says so; the counter stock -2.
  EXPECT_NEAR(cds->FieldByName("PRECO_ACRESCIMO_PARTILHA")->AsFloat(), 10.5105, 1e-9);
  // The increase was worked out on the public price of 10.01, not on this promotion price, which
  // would have given 7.35.
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_REAL")->AsFloat(), 7);
  EXPECT_EQ(cds->FieldByName("TEM_PROMOCAO")->AsString(), "S");
  EXPECT_DOUBLE_EQ(cds->FieldByName("DISPONIVEL")->AsFloat(), -2);

  // Same state: no increase (the query's 0), no promotion in department 5, the shop's stock 3.
  bd.sPbUFCLiente = QStringLiteral("SP");
  bd.sPbDeptoPromo = QStringLiteral("5");
  Apl().SetUltimoMenuChamado(70200);
  cds->Close();
  cds->Open();
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_ACRESCIMO_PARTILHA")->AsFloat(), 0);
  // Without an increase the field keeps the query's 0 and is not cleared to null.
  EXPECT_FALSE(cds->FieldByName("PRECO_ACRESCIMO_PARTILHA")->IsNull());
  EXPECT_EQ(cds->FieldByName("TEM_PROMOCAO")->AsString(), "N");
  EXPECT_DOUBLE_EQ(cds->FieldByName("DISPONIVEL")->AsFloat(), 3);
}

TEST_F(SelPeca, EstoqueNegativoNasListasApareceZero)
{
  TClientDataSet* cds = Cds("cdsRevenda");
  Param(cds, "Empresa", 1);
  Param(cds, "Item_Estoque", 10);
  cds->Open();
  ASSERT_EQ(cds->RecordCount(), 1);
  TField* f = cds->FieldByName("DISPONIVEL");
  ASSERT_TRUE(bd.TemTextoCampo(f));
  EXPECT_EQ(bd.TextoCampo(f), "0,000");
  // The dataset is not reopened: this text is read from the table when asked for, so it already
  // shows the new stock.
  Executa({"update PEC_ITEM_REVENDA set QTD_DISPONIVEL_BALCAO = 1234.5 where ITEM_ESTOQUE = 10"});
  EXPECT_EQ(bd.TextoCampo(f), "1.234,500");
  // The cost text: two decimals, "0,00" for nothing.
  QString sTexto;
  // The handler formats whatever field it is given, so QTD_CONTABIL serves to test it with a known
  // 4.
  bd.cdsSelPecaPRC_CUSTOGetText(cds->FieldByName("QTD_CONTABIL"), sTexto, true);
  EXPECT_EQ(sTexto, "4,00");
  Executa({"update PEC_ITEM_REVENDA set QTD_CONTABIL = -1"});
  // This text comes from the field's loaded value, so the row must be read again before the -1 is
  // seen; a negative value also shows as "0,00".
  cds->Close();
  cds->Open();
  bd.cdsSelPecaPRC_CUSTOGetText(cds->FieldByName("QTD_CONTABIL"), sTexto, true);
  EXPECT_EQ(sTexto, "0,00");
}

} // namespace
