// ICMS-ST entry points, FCP-ST rate, the DIFAL switches of the states and the taxpayer test.
#include "TributosTeste.h"

namespace {

class ICMSST : public TTributosTeste
{
protected:
  struct TRetido
  {
    double dBase = 0, dValor = 0, dProprio = 0, dFCP = 0;
  };
  // Kind "V", one item of 100.00 without IPI, margin 40 %, own rate 12 %, ST rate 18 %.
  TRetido Retido(const QString& sSuframa, double dPctFECP, double dFCPAntes)
  {
    TRetido r;
    r.dFCP = dFCPAntes;
    Funcoes().CalculaValorICMSRetido(u"V"_qs, 1.0, 0.0, 40.0, 0.0, 100.0, 12.0, 18.0, 0.0, r.dBase, r.dValor,
                                     r.dProprio, r.dFCP, sSuframa, 0.0, 0.0, false, u"N"_qs, 0.0, QString(), dPctFECP,
                                     0.0, false, u"N"_qs, false, 0.0, 0, u"S"_qs);
    return r;
  }
};

} // namespace

TEST_F(ICMSST, RetidoComOEstadoDaRevenda)
{
  // SP: base R2(1.40 x 100.00) = 140.00; ST R2(0.18 x 140.00) = 25.20 less own R2(0.12 x 100.00) =
  // 12.00: 13.20. The FCP passed in (7.77) stays: no poverty fund.
  TRetido r = Retido(u"123"_qs, 0, 7.77);
  EXPECT_CENTS(r.dBase, 140.00);
  EXPECT_CENTS(r.dValor, 13.20);
  EXPECT_CENTS(r.dFCP, 7.77);
  // FCP 2 %: R2(0.02 x 140.00) = 2.80, taken from the ST: 10.40.
  r = Retido(QString(), 2, 7.77);
  EXPECT_CENTS(r.dFCP, 2.80);
  EXPECT_CENTS(r.dValor, 10.40);
  // A dealership in PR with a SUFRAMA customer: own ICMS 12.00 comes off the value (88.00), base
  // R2(0.40 x 88.00) + 88.00 = 123.20, ST R2(0.18 x 123.20 = 22.176) - 12.00 = 10.18.
  con.Apl().SetUFRevenda(u"PR"_qs);
  r = Retido(u"123"_qs, 0, 0);
  EXPECT_CENTS(r.dProprio, 12.00);
  EXPECT_CENTS(r.dBase, 123.20);
  EXPECT_CENTS(r.dValor, 10.18);
}

TEST_F(ICMSST, RetidoOperacaoPropria)
{
  double dBase = -1, dValor = -1, dProprio = -1;
  // Quantity 2 of unit base 100.00, total 200.00, margin 50 %, rate 18 %: own R2(0.18 x 200.00) =
  // 36.00, base R2(1.5 x 200.00) = 300.00, ST R2(0.18 x 300.00) - 36.00 = 18.00.
  Funcoes().CalculaValorICMSRetidoOP(2, 100, 200, 50, 18, dBase, dValor, dProprio);
  EXPECT_CENTS(dProprio, 36.00);
  EXPECT_CENTS(dBase, 300.00);
  EXPECT_CENTS(dValor, 18.00);
  // Halves away from zero: own 0.125 x 1.00 = 0.125 -> 0.13; base 1.25 x 0.50 = 0.625 -> 0.63;
  // ST R2(0.125 x 0.63 = 0.07875) = 0.08 - 0.13 = -0.05.
  Funcoes().CalculaValorICMSRetidoOP(1, 0.5, 1, 25, 12.5, dBase, dValor, dProprio);
  EXPECT_CENTS(dProprio, 0.13);
  EXPECT_CENTS(dBase, 0.63);
  EXPECT_CENTS(dValor, -0.05);
  // A zero base: no ST base, the own ICMS as a negative ST.
  Funcoes().CalculaValorICMSRetidoOP(1, 0, 100, 40, 18, dBase, dValor, dProprio);
  EXPECT_CENTS(dBase, 0);
  EXPECT_CENTS(dValor, -18.00);
}

TEST_F(ICMSST, AliquotaFCPST)
{
  Executa({u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA) values (300, 'MG')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA) values (301, '  ')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA) values (302, 'BA')"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) "
           "values (1, 1, 6403, 'MG', 2)"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) "
           "values (1, 1, 6403, 'SP', 1.5)"_qs,
           u"insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_FCP_ST) "
           "values (1, 2, 6403, 'MG', 4)"_qs});
  EXPECT_CENTS(Funcoes().RetornaAliqFCPST(1, 1, 6403, 300, u"SP"_qs), 2);
  EXPECT_CENTS(Funcoes().RetornaAliqFCPST(1, 2, 6403, 300, u"SP"_qs), 4);
  // No delivery state: the dealership's.
  EXPECT_CENTS(Funcoes().RetornaAliqFCPST(1, 1, 6403, 301, u"SP"_qs), 1.5);
  // No row for the state or the CFOP, or an unknown customer: 0.
  EXPECT_CENTS(Funcoes().RetornaAliqFCPST(1, 1, 6403, 302, u"SP"_qs), 0);
  EXPECT_CENTS(Funcoes().RetornaAliqFCPST(1, 1, 5405, 300, u"SP"_qs), 0);
  EXPECT_CENTS(Funcoes().RetornaAliqFCPST(1, 1, 6403, 999, u"SP"_qs), 0);
}

TEST_F(ICMSST, ChavesDoEstado)
{
  Executa({u"insert into GER_ESTADO (UF, ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL) "
           "values ('MG', 'S', 'S', 'S')"_qs,
           u"insert into GER_ESTADO (UF, ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL) "
           "values ('BA', 'N', 'S', 's')"_qs,
           u"insert into GER_ESTADO (UF, ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL) "
           "values ('GO', 'S', null, null)"_qs});
  struct TCaso
  {
    QString sUF;
    bool bDifal, bVeiculoNovo, bFCP;
  } casos[] = {
      {u"MG"_qs, true, true, true},
      {u"BA"_qs, false, false, false}, // vehicles need the DIFAL switch too; only "S" counts
      {u"GO"_qs, true, false, false},
      {u"PE"_qs, false, false, false}, // no row
  };
  for (const TCaso& c : casos) {
    EXPECT_EQ(Funcoes().RetornaICMSSTPelaDIFAL(c.sUF), c.bDifal) << c.sUF.toStdString();
    EXPECT_EQ(Funcoes().CalculaStVeiculoNovoPorDIFAL(c.sUF), c.bVeiculoNovo) << c.sUF.toStdString();
    EXPECT_EQ(Funcoes().RetornaFCPCompoeICMSSTDIFAL(c.sUF), c.bFCP) << c.sUF.toStdString();
  }
}

TEST_F(ICMSST, ClienteContribuinteParaDifal)
{
  struct TCaso
  {
    int iCliente;
    const char* pFisJur;
    const char* pRural;
    const char* pIndicador;
    const char* pIEFisica;
    const char* pIEJuridica;
    bool bApto;
    const char* pRegra;
  } casos[] = {
      {200, "F", "S", "2", "123", nullptr, true, "rural producer with a registration"},
      {201, "F", "S", "9", "123", nullptr, false, "rural producer, non-taxpayer indicator"},
      {202, "J", "N", "9", nullptr, "456", false, "company, indicator 9"},
      {203, "J", "N", "2", nullptr, "", false, "company without registration"},
      {204, "J", "N", "1", nullptr, nullptr, true, "indicator 1"},
      {205, "F", "N", "2", nullptr, nullptr, true, "natural person, indicator 2"},
      {206, "F", "N", "null", nullptr, nullptr, false, "natural person without indicator"},
      {207, "J", "N", "null", nullptr, "789", true, "company with registration, null indicator as 0"},
      {208, "F", "S", "null", "  ", nullptr, false, "rural producer with a blank registration"},
  };
  for (const TCaso& c : casos) {
    Executa({u"insert into FAT_CLIENTE (CLIENTE, FISJUR, PRODUTOR_RURAL, INDICADOR_IE) values (%1, '%2', '%3', %4)"_qs
                 .arg(c.iCliente)
                 .arg(QLatin1String(c.pFisJur), QLatin1String(c.pRural), QLatin1String(c.pIndicador))});
    if (c.pIEFisica)
      Executa({u"insert into FAT_PESSOA_FISICA (CLIENTE, INSCRICAO_ESTADUAL) values (%1, '%2')"_qs.arg(c.iCliente)
                   .arg(QLatin1String(c.pIEFisica))});
    if (c.pIEJuridica)
      Executa({u"insert into FAT_PESSOA_JURIDICA (CLIENTE, INSCRICAO_ESTADUAL) values (%1, '%2')"_qs.arg(c.iCliente)
                   .arg(QLatin1String(c.pIEJuridica))});
    EXPECT_EQ(Funcoes().ClienteAptoParaDifal(c.iCliente), c.bApto) << c.pRegra;
  }
  EXPECT_FALSE(Funcoes().ClienteAptoParaDifal(999));
}
