// Invoice totals, whether a CFOP adds to the total, presence indicator and final consumer, the
// customer's state, and the prorating of the sale's additional amounts over its lines.
#include "TributosTeste.h"

#include <QLocale>

namespace {

class TotaisNF : public TTributosTeste
{
protected:
  // Item lines as a sales screen holds them; the amounts start as -1 so that every write shows.
  static std::unique_ptr<TClientDataSet> Linhas(const std::vector<std::array<double, 4>>& vLinhas)
  {
    auto cds = std::make_unique<TClientDataSet>();
    cds->FieldDefs() = {{u"QUANTIDADE"_qs, ftFloat},
                        {u"QTDE"_qs, ftFloat},
                        {u"VAL_UNITARIO"_qs, ftFloat},
                        {u"VAL_DESCONTO"_qs, ftFloat},
                        {u"VAL_TOTAL_NOTA_ITEM"_qs, ftFloat},
                        {u"VAL_FRETE"_qs, ftFloat},
                        {u"VAL_SEGURO"_qs, ftFloat},
                        {u"VAL_EMBALAGEM"_qs, ftFloat},
                        {u"VAL_ENCARGOS_FINANCEIROS"_qs, ftFloat}};
    cds->CreateDataSet();
    for (const auto& [dQuantidade, dUnitario, dDesconto, dTotal] : vLinhas)
      cds->AppendRecord({dQuantidade, dQuantidade * 2, dUnitario, dDesconto, dTotal, -1, -1, -1, -1});
    return cds;
  }
  static std::vector<double> Coluna(TClientDataSet& cds, const char* pCampo)
  {
    std::vector<double> v;
    for (cds.First(); !cds.Eof(); cds.Next())
      v.push_back(cds.FieldByName(QString::fromLatin1(pCampo))->AsFloat());
    return v;
  }
  static void Cents(const std::vector<double>& v, const std::vector<double>& vEsperado)
  {
    ASSERT_EQ(v.size(), vEsperado.size());
    for (size_t i = 0; i < v.size(); ++i)
      EXPECT_CENTS(v[i], vEsperado[i]) << "line " << i + 1;
  }
  // The header of invoice iNota (series 1, transaction V01) as the invoicing screens hold it.
  static std::unique_ptr<TClientDataSet> Capa(int iNota)
  {
    auto capa = std::make_unique<TClientDataSet>();
    capa->FieldDefs() = {{u"EMPRESA"_qs, ftInteger},
                         {u"REVENDA"_qs, ftInteger},
                         {u"NUMERO_NOTA_FISCAL"_qs, ftInteger},
                         {u"SERIE_NOTA_FISCAL"_qs, ftString, 3},
                         {u"TIPO_TRANSACAO"_qs, ftString, 5}};
    capa->CreateDataSet();
    capa->AppendRecord({1, 1, iNota, u"1"_qs, u"V01"_qs});
    return capa;
  }
  void Adicionais(const QString& sValores)
  {
    Executa({u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO, "
             "VAL_EMBALAGEM, VAL_ENCARGOS_FINANCEIROS) values (1, 1, 70, 'B', %1)"_qs.arg(sValores)});
  }
};

} // namespace

TEST_F(TotaisNF, TotalizaNFIndependeDoLocal)
{
  // A comma-decimal locale must not change the numbers written.
  const QLocale localAnterior;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
           "CONTADOR) values (1, 1, 55, '1', 'V01', 0)"_qs});
  auto Item = [](int iOrdem, int iContador, int iNota, const QString& sValores) {
    return u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
           "CONTADOR, ORDEM, VAL_TOTAL_REAL_ITEM, VAL_IPI, BASE_ICMS, VAL_ICMS, VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO) "
           "values (1, 1, %1, '1', 'V01', %2, %3, %4)"_qs.arg(iNota)
               .arg(iContador)
               .arg(iOrdem)
               .arg(sValores);
  };
  // Items 1000.56 + 234.00 = 1234.56 (a null base and IPI count 0); an item of counter 1 and one
  // of another invoice stay out.
  Executa({Item(1, 0, 55, u"1000.56, null, 1000.56, 120.07, 1400.00, 132.00"_qs),
           Item(2, 0, 55, u"234.00, null, null, 28.08, 0, 0"_qs),
           Item(3, 1, 55, u"9999, 9999, 9999, 9999, 9999, 9999"_qs),
           Item(1, 0, 56, u"9999, 9999, 9999, 9999, 9999, 9999"_qs)});
  auto capa = Capa(55);
  Funcoes().TotalizaNF(capa.get());
  QLocale::setDefault(localAnterior);
  const QString sCapa = u"from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 55"_qs;
  EXPECT_CENTS(Valor(u"select TOT_MERCADORIA "_qs + sCapa).toDouble(), 1234.56);
  EXPECT_CENTS(Valor(u"select VAL_BASE_ICMS "_qs + sCapa).toDouble(), 1000.56);
  EXPECT_CENTS(Valor(u"select VAL_ICMS "_qs + sCapa).toDouble(), 148.15);
  EXPECT_CENTS(Valor(u"select VAL_BASE_ICM_RETIDO "_qs + sCapa).toDouble(), 1400.00);
  EXPECT_CENTS(Valor(u"select VAL_ICMS_RETIDO "_qs + sCapa).toDouble(), 132.00);
  EXPECT_CENTS(Valor(u"select TOT_IPI "_qs + sCapa).toDouble(), 0);
  EXPECT_EQ(Valor(u"select CALCULAR_IPI "_qs + sCapa).toString().trimmed(), u"N"_qs);
  // With IPI above 0.001 the header computes IPI.
  Executa({u"update FAT_MOVIMENTO_ITEM set VAL_IPI = 0.01 where NUMERO_NOTA_FISCAL = 55 and ORDEM = 2"_qs});
  Funcoes().TotalizaNF(capa.get());
  EXPECT_CENTS(Valor(u"select TOT_IPI "_qs + sCapa).toDouble(), 0.01);
  EXPECT_EQ(Valor(u"select CALCULAR_IPI "_qs + sCapa).toString().trimmed(), u"S"_qs);
}

TEST_F(TotaisNF, TotalizaNFNaTransacaoDoChamador)
{
  Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
           "CONTADOR, TOT_MERCADORIA) values (1, 1, 57, '1', 'V01', 0, 5)"_qs,
           u"insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
           "CONTADOR, ORDEM, VAL_TOTAL_REAL_ITEM) values (1, 1, 57, '1', 'V01', 0, 1, 10)"_qs});
  auto capa = Capa(57);
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Funcoes().TotalizaNF(capa.get());
  ASSERT_TRUE(con.Conexao().RollbackTransacao());
  EXPECT_CENTS(Valor(u"select TOT_MERCADORIA from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 57"_qs).toDouble(), 5);
}

TEST_F(TotaisNF, IndicadorDeTotalDoCFOP)
{
  Executa(
      {u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 1, 5102, 1)"_qs,
       u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 1, 5949, 0)"_qs,
       u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 5405)"_qs,
       u"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, INDTOT) values (1, 2, 5949, 1)"_qs});
  EXPECT_EQ(Funcoes().RetornaIndTotCFOP(1, 1, 5102), 1);
  EXPECT_EQ(Funcoes().RetornaIndTotCFOP(1, 1, 5949), 0);
  EXPECT_EQ(Funcoes().RetornaIndTotCFOP(1, 1, 5405), 1); // null
  EXPECT_EQ(Funcoes().RetornaIndTotCFOP(1, 1, 6666), 1); // no row
  EXPECT_EQ(Funcoes().RetornaIndTotCFOP(1, 2, 5949), 1);
  EXPECT_TRUE(Funcoes().TestaSomarAoTotalNF(u"5102"_qs));
  EXPECT_TRUE(Funcoes().TestaSomarAoTotalNF(u"5405"_qs));
  EXPECT_FALSE(Funcoes().TestaSomarAoTotalNF(u"5949"_qs));
  EXPECT_FALSE(Funcoes().TestaSomarAoTotalNF(u"6666"_qs)); // no row
  EXPECT_FALSE(Funcoes().TestaSomarAoTotalNF(u"5102 or 1=1"_qs));
}

TEST_F(TotaisNF, PresencaEConsumidorFinal)
{
  Executa({u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL, INDICADOR_PRESENCA) "
           "values (1, 1, 70, 'B', 'N', 1)"_qs,
           u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL, INDICADOR_PRESENCA) "
           "values (1, 1, 71, 'O', 'S', 9)"_qs});
  int iPresenca = -1;
  bool bConsumidor = true;
  Funcoes().RetornaIndicadorPresencaConsumidorFinal(1, 1, 70, u"B"_qs, iPresenca, bConsumidor);
  EXPECT_EQ(iPresenca, 1);
  EXPECT_FALSE(bConsumidor);
  Funcoes().RetornaIndicadorPresencaConsumidorFinal(1, 1, 71, u"O"_qs, iPresenca, bConsumidor);
  EXPECT_EQ(iPresenca, 9);
  EXPECT_TRUE(bConsumidor);
  // Another origin: no row, a final consumer with indicator 0.
  bConsumidor = false;
  Funcoes().RetornaIndicadorPresencaConsumidorFinal(1, 1, 70, u"O"_qs, iPresenca, bConsumidor);
  EXPECT_EQ(iPresenca, 0);
  EXPECT_TRUE(bConsumidor);
}

TEST_F(TotaisNF, EstadoDoCliente)
{
  Executa({u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (1, 1, 'MG', 'BA')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (2, 2, 'MG', 'BA')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (3, 3, 'MG', 'BA')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (4, 2, 'MG', null)"_qs,
           u"insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 2, 'PR')"_qs});
  EXPECT_EQ(Funcoes().RetornaUFCliente(1, 1, 1), u"MG"_qs);
  EXPECT_EQ(Funcoes().RetornaUFCliente(1, 1, 2), u"BA"_qs);
  EXPECT_EQ(Funcoes().RetornaUFCliente(1, 1, 3), u"SP"_qs); // another address kind: the dealership's
  EXPECT_EQ(Funcoes().RetornaUFCliente(1, 2, 4), u"PR"_qs); // empty billing state: the pair's dealership
  EXPECT_EQ(Funcoes().RetornaUFCliente(1, 1, 9), QString());
  EXPECT_EQ(Funcoes().RetornaUFCliente(1, 9, 1), QString()); // no dealership row
}

TEST_F(TotaisNF, RateioComRestoNaPrimeiraLinha)
{
  // Freight 10.00 over three lines of 100.00: R2(100 x 100 / 300 / 100 x 10) = 3.33 each, the
  // remainder 0.01 to the first: 3.34. Insurance 0.02: R2(0.00667) = 0.01 each, -0.01 to the first
  // (0.00). Packing 1.00: 0.33 each + 0.01. Charges 0: 0 each.
  Adicionais(u"10, 0.02, 1, 0"_qs);
  auto cds = Linhas({{1, 100, 0, 0}, {2, 50, 0, 0}, {4, 25, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 300, u"QUANTIDADE"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {3.34, 3.33, 3.33});
  Cents(Coluna(*cds, "VAL_SEGURO"), {0.00, 0.01, 0.01});
  Cents(Coluna(*cds, "VAL_EMBALAGEM"), {0.34, 0.33, 0.33});
  Cents(Coluna(*cds, "VAL_ENCARGOS_FINANCEIROS"), {0, 0, 0});
  EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(TotaisNF, RateioPorValorOuQuantidade)
{
  // Lines of 60.00, 30.00 and 10.00 (after discounts) with freight 7.00: 4.20, 2.10, 0.70.
  Adicionais(u"7, 0, 0, 0"_qs);
  auto cds = Linhas({{1, 70, 10, 0}, {3, 10, 0, 0}, {1, 10, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 100, u"Q"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {4.20, 2.10, 0.70});
  // Another quantity field (QTDE is twice QUANTIDADE here): 2 x 70 - 10 = 130, 60, 20 of 210:
  // R2(130 / 210 x 7) = 4.33, R2(60 / 210 x 7) = 2.00, R2(20 / 210 x 7) = 0.67 -> 7.00 exactly.
  cds = Linhas({{1, 70, 10, 0}, {3, 10, 0, 0}, {1, 10, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 210, u"T"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {4.33, 2.00, 0.67});
  // An origin with "L" takes the invoice total of the line less its discount: 90, 10 of 100.
  cds = Linhas({{1, 0, 10, 100}, {1, 0, 0, 10}});
  Executa(
      {u"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE) values (1, 1, 71, 'LB', 7)"_qs});
  Funcoes().RateioDadosAdicionais(cds.get(), 71, u"LB"_qs, u"1"_qs, u"1"_qs, 100, u"Q"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {6.30, 0.70});
}

TEST_F(TotaisNF, RateioDeLinhasSelecionadas)
{
  // Two of the three lines of a 300.00 sale are selected (T = 200.00): freight 30.00 becomes
  // R2(30 x (200 x 100 / 300 / 100)) = 20.00, spread 10.00 and 10.00.
  Adicionais(u"30, 0, 0, 0"_qs);
  auto cds = Linhas({{1, 100, 0, 0}, {1, 100, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 300, u"QL"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {10.00, 10.00});
}

TEST_F(TotaisNF, RateioSemDadosOuSemBase)
{
  // No additional data: every line's fields become 0.
  auto cds = Linhas({{1, 100, 0, 0}, {1, 50, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 150, u"Q"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {0, 0});
  Cents(Coluna(*cds, "VAL_ENCARGOS_FINANCEIROS"), {0, 0});
  // A total of 0: the lines are left as they are.
  Adicionais(u"10, 0, 0, 0"_qs);
  cds = Linhas({{1, 100, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 0, u"Q"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {-1});
}

TEST_F(TotaisNF, RestoQueNenhumaLinhaCarregaVaiParaALinhaComValor)
{
  // Freight 0.01 over three lines of 100.00: R2(0.00333) = 0 each, so no line carries freight;
  // the cent goes to the first line with a value (the first line has none), and the lines add
  // up to 0.01.
  Adicionais(u"0.01, 0, 0, 0"_qs);
  auto cds = Linhas({{0, 100, 0, 0}, {1, 100, 0, 0}, {1, 100, 0, 0}, {1, 100, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 300, u"Q"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {0, 0.01, 0, 0});
  // Halves go up: 0.01 over two lines of 100.00 gives R2(0.005) = 0.01 each; the excess -0.01
  // comes off the first line.
  cds = Linhas({{1, 100, 0, 0}, {1, 100, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 200, u"Q"_qs);
  Cents(Coluna(*cds, "VAL_FRETE"), {0, 0.01});
}

TEST_F(TotaisNF, ErroNoRateioEhMostrado)
{
  Adicionais(u"10, 0, 0, 0"_qs);
  auto cds = std::make_unique<TClientDataSet>();
  cds->FieldDefs() = {{u"QUANTIDADE"_qs, ftFloat}, {u"VAL_DESCONTO"_qs, ftFloat}};
  cds->CreateDataSet();
  cds->AppendRecord({1, 0});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1"_qs, u"1"_qs, 100, u"Q"_qs);
  const QStringList l = Mensagens();
  ASSERT_EQ(l.size(), 1);
  EXPECT_TRUE(l[0].startsWith(u"Erro ao realizar o rateio dos dados adicionais - "_qs)) << l[0].toStdString();
  // A company that is no number is an error too.
  cds = Linhas({{1, 100, 0, 0}});
  Funcoes().RateioDadosAdicionais(cds.get(), 70, u"B"_qs, u"1 or 1=1"_qs, u"1"_qs, 100, u"Q"_qs);
  EXPECT_EQ(Mensagens().size(), 1);
}
