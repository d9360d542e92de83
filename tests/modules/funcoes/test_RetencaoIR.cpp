// Income-tax rate of a customer, and IR and PCC withheld item by item.
#include "TributosTeste.h"

namespace {

// Dealership 1/1 (SP): IR 1.2 % on parts, 1.5 % on services, 4.8 % on services to public bodies
// of other states. Customer 700 withholds with its own rates; 701 is a public body billed in
// RJ; 702 a public body in SP; 703 withholds nothing.
class RetencaoIR : public TTributosTeste
{
protected:
  void SetUp() override
  {
    Executa(
        {u"update GER_REVENDA set PCT_IR_PECAS = 1.2, PCT_IR = 1.5, PCT_IR_SERVICOS_GOVERNO = 4.8"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, RETER_IR, PCT_IR_ACESSORIO, PCT_IR_COMBUSTIVEL, "
         "PCT_IR_LUBRIFICANTES, PCT_IR_OUTROS, PCT_IR_PECA, PCT_IR_SERVICO, PCT_IR_VEICULO) "
         "values (700, 'S', 1, 2, 3, 4, 1.5, 6, 7)"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (701, 2, 'SP', 'RJ')"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA) values (702, 1, 'SP')"_qs,
         u"insert into FAT_CLIENTE (CLIENTE, RETER_IR, PCT_IR_PECA) values (703, 'N', 9)"_qs,
         u"insert into FAT_PESSOA_JURIDICA (CLIENTE, EH_ORGAO_PUBLICO) values (701, 'S')"_qs,
         u"insert into FAT_PESSOA_JURIDICA (CLIENTE, EH_ORGAO_PUBLICO) values (702, 'S')"_qs});
  }

  struct TServico
  {
    double dBase = 0, dItem = 0, dTotal = 0, dSoma = 0, dAliquota = 0;
  };
  // The IR of each of the services in turn, with the caller's accumulators.
  std::vector<double> IrServicos(int iCliente, const std::vector<double>& vValores, const QString& sTipo,
                                 const QString& sModo, TServico& s)
  {
    std::vector<double> v;
    for (size_t i = 0; i < vValores.size(); ++i) {
      Funcoes().CalculaIrServico(iCliente, int(i + 1), int(vValores.size()), sTipo, vValores[i], s.dBase, s.dItem,
                                 s.dTotal, s.dSoma, s.dAliquota, sModo);
      v.push_back(s.dItem);
    }
    return v;
  }
  static void Cents(const std::vector<double>& v, const std::vector<double>& vEsperado)
  {
    ASSERT_EQ(v.size(), vEsperado.size());
    for (size_t i = 0; i < v.size(); ++i)
      EXPECT_CENTS(v[i], vEsperado[i]) << "item " << i + 1;
  }
};

} // namespace

TEST_F(RetencaoIR, AliquotaPorTipoDeItem)
{
  struct TCaso
  {
    int iCliente;
    const char* pTipo;
    double dAliquota;
    const char* pRegra;
  } casos[] = {
      {700, "A", 1, "own rate"},
      {700, "C", 2, "own rate"},
      {700, "L", 3, "own rate"},
      {700, "O", 4, "own rate"},
      {700, "P", 1.5, "own rate"},
      {700, "PECAS", 1.5, "first letter"},
      {700, "S", 6, "own rate"},
      {700, "V", 7, "own rate"},
      {700, "X", 1.2, "unknown kind: 0, the dealership's parts rate"},
      {700, "", 1.2, "empty kind"},
      {703, "P", 1.2, "does not withhold"},
      {999, "P", 1.2, "unknown customer"},
      {701, "S", 4.8, "public body of another state"},
      {702, "S", 1.5, "public body of the same state"},
      {703, "S", 1.5, "any other customer"},
      {999, "S", 1.5, "unknown customer"},
  };
  for (const TCaso& c : casos)
    EXPECT_CENTS(Funcoes().BuscaAliquotaIR(c.iCliente, QLatin1String(c.pTipo)), c.dAliquota) << c.pRegra;
  // A zero rate of its own falls back to the dealership's.
  Executa(
      {u"update FAT_CLIENTE set PCT_IR_PECA = 0 where CLIENTE = 700"_qs, u"update GER_REVENDA set PCT_IR = null"_qs});
  EXPECT_CENTS(Funcoes().BuscaAliquotaIR(700, u"P"_qs), 1.2);
  EXPECT_CENTS(Funcoes().BuscaAliquotaIR(703, u"S"_qs), 0);
}

TEST_F(RetencaoIR, IrDeServicosNoTotal)
{
  // Three services of 10.45 at 1.5 %, truncated: each 10.45 x 0.015 = 0.15675 -> 0.15 (sum 0.45);
  // on the total 31.35 x 0.015 = 0.47025 -> 0.47, so the last item takes 0.02 more: 0.17.
  TServico s;
  Cents(IrServicos(703, {10.45, 10.45, 10.45}, u"T"_qs, u"N"_qs, s), {0.15, 0.15, 0.17});
  EXPECT_CENTS(s.dAliquota, 1.5);
  EXPECT_CENTS(s.dBase, 31.35);
  EXPECT_NEAR(s.dTotal, 0.47025, 1e-9);
  EXPECT_CENTS(s.dSoma, 0.45);
  // Rounded: each 0.16 (sum 0.48), the total 0.47: the last item R2(0.16 - 0.01) = 0.15.
  s = {};
  Cents(IrServicos(703, {10.45, 10.45, 10.45}, u"T"_qs, u"A"_qs, s), {0.16, 0.16, 0.15});
  // Not on the total: no base and no adjustment; the item values add up.
  s = {};
  Cents(IrServicos(703, {10.45, 10.45, 10.45}, u"I"_qs, u"N"_qs, s), {0.15, 0.15, 0.15});
  EXPECT_CENTS(s.dBase, 0);
  EXPECT_CENTS(s.dTotal, 0.45);
  // Truncation is TruncaValor, which rounds the third decimal first: 33.33 x 0.015 = 0.49995
  // -> 0.500 -> 0.50, and the total 99.99 x 0.015 = 1.49985 -> 1.50, so nothing is adjusted.
  s = {};
  Cents(IrServicos(703, {33.33, 33.33, 33.33}, u"T"_qs, u"N"_qs, s), {0.50, 0.50, 0.50});
  // No rate: nothing withheld and no base.
  Executa({u"update GER_REVENDA set PCT_IR = 0"_qs});
  s = {};
  Cents(IrServicos(703, {10.45, 10.45}, u"T"_qs, u"N"_qs, s), {0, 0});
  EXPECT_CENTS(s.dBase, 0);
}

TEST_F(RetencaoIR, PCCDeServicos)
{
  // PCC 4.65 % on 10.00, 10.00 and 10.01, truncated: 0.465 -> 0.46, 0.46, 0.465465 -> 0.46
  // (sum 1.38); the total 30.01 x 0.0465 = 1.395465 -> 1.39: the last item takes 0.01: 0.47.
  double dBase = 0, dAcumulado = 0, dItem = 0, dDiferenca = 0;
  std::vector<double> v;
  const double aValores[] = {10.00, 10.00, 10.01};
  for (int i = 0; i < 3; ++i) {
    Funcoes().CalculaPCCServico(i + 1, 3, u"T"_qs, u"N"_qs, aValores[i], 4.65, dBase, dAcumulado, dItem, dDiferenca);
    v.push_back(dItem);
  }
  Cents(v, {0.46, 0.46, 0.47});
  EXPECT_CENTS(dDiferenca, 0.01);
  EXPECT_CENTS(dBase, 30.01);
  // Rounded: 0.47 each (sum 1.41) against R2(1.395465) = 1.40: the last item 0.46, difference -0.01.
  dBase = dAcumulado = 0;
  v.clear();
  for (int i = 0; i < 3; ++i) {
    Funcoes().CalculaPCCServico(i + 1, 3, u"T"_qs, u"A"_qs, aValores[i], 4.65, dBase, dAcumulado, dItem, dDiferenca);
    v.push_back(dItem);
  }
  Cents(v, {0.47, 0.47, 0.46});
  EXPECT_CENTS(dDiferenca, -0.01);
  // Not on the total: no base, no difference.
  dBase = dAcumulado = 0;
  Funcoes().CalculaPCCServico(1, 1, u"I"_qs, u"N"_qs, 10.01, 4.65, dBase, dAcumulado, dItem, dDiferenca);
  EXPECT_CENTS(dItem, 0.46);
  EXPECT_CENTS(dBase, 0);
  EXPECT_CENTS(dDiferenca, 0);
}

TEST_F(RetencaoIR, IrDePecasPorItem)
{
  // Part 800: category ACE (accessory); 801 the same category but a fiscal class of lubricants;
  // 802 a category without a kind.
  Executa(
      {u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, IDENTIFICACAO) values (1, 'ACE', 'A')"_qs,
       u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, IDENTIFICACAO) values (1, 'ZZ', 'Z')"_qs,
       u"insert into PEC_CLASS_FISCAL (CLASSIFICACAO, COD_SEGMENTO_NCM, TIPO_CATEGORIA) values ('27101932', 1, 'L')"_qs,
       u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA, POSICAO_FISCAL, COD_SEGMENTO_NCM) "
       "values (1, 800, 'ACE', '87089990', 1)"_qs,
       u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA, POSICAO_FISCAL, COD_SEGMENTO_NCM) "
       "values (1, 801, 'ACE', '27101932', 1)"_qs,
       u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA) values (1, 802, 'ZZ')"_qs});
  QString sTipo, sDescricao = u"antes"_qs;
  double dBaseItem = 0, dBaseTotal = 0, dIr = 0, dSoma = 0, dAliquota = 0;
  // Accessory of customer 700 at 1 %, public body summing the withheld ICMS: base 150.00 + 20.00 =
  // 170.00, IR 1.70.
  Funcoes().CalcularIrPecas_PorItem(u"1"_qs, u"B"_qs, u"S"_qs, u"S"_qs, 800, 700, 150, 20, sTipo, sDescricao, dBaseItem,
                                    dBaseTotal, dIr, dSoma, dAliquota);
  EXPECT_EQ(sTipo, u"A"_qs);
  EXPECT_EQ(sDescricao, u"ACESSORIO"_qs);
  EXPECT_CENTS(dAliquota, 0.01);
  EXPECT_CENTS(dBaseItem, 170);
  EXPECT_CENTS(dIr, 1.70);
  // Lubricants (fiscal class wins) at 3 %, without summing: base item R2(100.005) = 100.01 while
  // the IR is 100.005 x 0.03 = 3.00015, not rounded; the total base grows by 100.005.
  Funcoes().CalcularIrPecas_PorItem(u"1"_qs, u"B"_qs, u"S"_qs, u"N"_qs, 801, 700, 100.005, 20, sTipo, sDescricao,
                                    dBaseItem, dBaseTotal, dIr, dSoma, dAliquota);
  EXPECT_EQ(sTipo, u"L"_qs);
  EXPECT_EQ(sDescricao, u"LUBRIFICANTES"_qs);
  EXPECT_CENTS(dBaseItem, 100.01);
  EXPECT_NEAR(dIr, 3.00015, 1e-9);
  EXPECT_NEAR(dBaseTotal, 270.005, 1e-9);
  // An unknown part is a part: "P", "PEÇAS", 1.5 %.
  Funcoes().CalcularIrPecas_PorItem(u"1"_qs, u"B"_qs, u"N"_qs, u"N"_qs, 999, 700, 100, 0, sTipo, sDescricao, dBaseItem,
                                    dBaseTotal, dIr, dSoma, dAliquota);
  EXPECT_EQ(sTipo, u"P"_qs);
  EXPECT_EQ(sDescricao, u"PEÇAS"_qs);
  EXPECT_CENTS(dIr, 1.50);
  // A kind of another letter keeps the description; its rate is the dealership's 1.2 %.
  Funcoes().CalcularIrPecas_PorItem(u"1"_qs, u"B"_qs, u"N"_qs, u"N"_qs, 802, 700, 100, 0, sTipo, sDescricao, dBaseItem,
                                    dBaseTotal, dIr, dSoma, dAliquota);
  EXPECT_EQ(sTipo, u"Z"_qs);
  EXPECT_EQ(sDescricao, u"PEÇAS"_qs);
  EXPECT_CENTS(dIr, 1.20);
}

TEST_F(RetencaoIR, IrDePecasPorTotal)
{
  Executa({u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, IDENTIFICACAO) values (1, 'ACE', 'A')"_qs,
           u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, IDENTIFICACAO) values (1, 'PEC', 'P')"_qs,
           u"insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, IDENTIFICACAO) values (1, 'LUB', 'L')"_qs,
           u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA) values (1, 800, 'ACE')"_qs,
           u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA) values (1, 801, 'LUB')"_qs,
           u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA) values (1, 802, 'ACE')"_qs,
           u"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CATEGORIA) values (1, 810, 'PEC')"_qs,
           u"insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) "
           "values (1, 1, 30, 1, 'C')"_qs,
           u"insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) "
           "values (1, 1, 30, 2, 'G')"_qs});
  // Workshop order 900 (requests of contact 30): accessory 1 x 100.00; part 2 x 100.00; accessory
  // 1 x 40.00 + freight 5 + insurance 2 + packing 1 + charges 3 + IPI 10 - ICMS discount 4 -
  // discount 7 = 50.00 with 6.00 withheld; a part given back (B) and one of the warranty request.
  auto PecaOS = [](int iSeq, int iItem, int iSolic, double dQtd, double dUnit, const char* pSituacao,
                   const QString& sExtras) {
    return u"insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, CONTATO, NRO_SOLICITACAO, ITEM_ESTOQUE, "
           "QUANTIDADE, VAL_UNITARIO, SITUACAO, VAL_FRETE, VAL_SEGURO, VAL_EMBALAGEM, VAL_ENCARGOS_FINANCEIROS, "
           "VAL_IPI, VAL_ICMS_DESCONTO, VAL_DESCONTO, VALOR_ICMS_RETIDO) values (1, 1, 900, %1, 30, %2, %3, %4, %5, "
           "%6, "
           "%7)"_qs.arg(iSeq)
               .arg(iSolic)
               .arg(iItem)
               .arg(dQtd)
               .arg(dUnit)
               .arg(pSituacao ? u"'"_qs + QLatin1String(pSituacao) + u"'"_qs : u"null"_qs, sExtras);
  };
  Executa({PecaOS(1, 800, 1, 1, 100, nullptr, u"null, null, null, null, null, null, null, null"_qs),
           PecaOS(2, 810, 1, 2, 100, "N", u"null, null, null, null, null, null, null, null"_qs),
           PecaOS(3, 802, 1, 1, 40, nullptr, u"5, 2, 1, 3, 10, 4, 7, 6"_qs),
           PecaOS(4, 810, 1, 1, 999, "B", u"null, null, null, null, null, null, null, null"_qs),
           PecaOS(5, 810, 2, 1, 999, nullptr, u"null, null, null, null, null, null, null, null"_qs)});
  int iCliente = 700;
  double dIr = -1;
  // Accessories 100 + 50 + 6 = 156.00 at 1 % = 1.56; parts 200.00 at 1.5 % = 3.00: 4.56.
  Funcoes().CalcularIrPecas_PorTotal(u"1"_qs, u"O"_qs, u"C"_qs, u"N"_qs, u"N"_qs, 900, iCliente, dIr);
  EXPECT_CENTS(dIr, 4.56);
  EXPECT_EQ(iCliente, 700);
  // A public body that sums the withheld ICMS elsewhere: 150.00 x 1 % + 3.00 = 4.50.
  Funcoes().CalcularIrPecas_PorTotal(u"1"_qs, u"O"_qs, u"C"_qs, u"S"_qs, u"S"_qs, 900, iCliente, dIr);
  EXPECT_CENTS(dIr, 4.50);

  // Counter sale 910: accessory 100.00; the part, 100.00 + IPI 10 + freight 2 - ICMS discount 1 +
  // withheld 5 = 116.00: 1.00 + 1.74 = 2.74.
  Executa({u"insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, ITEM_ESTOQUE, VAL_TOTAL) "
           "values (1, 1, 910, 1, 810, 100)"_qs,
           u"update PEC_PECA_BALCAO set VAL_IPI = 10, VAL_FRETE = 2, VAL_ICMS_DESCONTO = 1, VALOR_ICMS_RETIDO = 5"_qs,
           u"insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, ITEM_ESTOQUE, VAL_TOTAL) "
           "values (1, 1, 910, 2, 800, 100)"_qs});
  Funcoes().CalcularIrPecas_PorTotal(u"1"_qs, u"B"_qs, QString(), u"N"_qs, u"N"_qs, 910, iCliente, dIr);
  EXPECT_CENTS(dIr, 2.74);

  // Requested parts of contact 30 by part code: 800 (A) 2 x 25 = 50, 801 (L) 10, 802 (A) 20: runs
  // A 50, L 10, A 20: 0.50 + 0.30 + 0.20 = 1.00.
  Executa({u"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, "
           "ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO) values (1, 1, 30, 1, 1, 802, 1, 20)"_qs,
           u"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, "
           "ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO) values (1, 1, 30, 2, 1, 800, 2, 25)"_qs,
           u"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, "
           "ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO) values (1, 1, 30, 3, 1, 801, 1, 10)"_qs,
           u"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, "
           "ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO) values (1, 1, 30, 4, 2, 810, 1, 500)"_qs});
  Funcoes().CalcularIrPecas_PorTotal(u"1"_qs, u"R"_qs, u"C"_qs, u"N"_qs, u"N"_qs, 30, iCliente, dIr);
  EXPECT_CENTS(dIr, 1.00);

  // Nothing found, or a last run of 0: the value is kept.
  dIr = 9.99;
  Funcoes().CalcularIrPecas_PorTotal(u"1"_qs, u"R"_qs, u"X"_qs, u"N"_qs, u"N"_qs, 30, iCliente, dIr);
  EXPECT_CENTS(dIr, 9.99);
  Executa({u"update OFI_PECA_SOLICITADA set VAL_UNITARIO = 0 where ITEM_ESTOQUE = 802"_qs});
  Funcoes().CalcularIrPecas_PorTotal(u"1"_qs, u"R"_qs, u"C"_qs, u"N"_qs, u"N"_qs, 30, iCliente, dIr);
  EXPECT_CENTS(dIr, 9.99);
}
