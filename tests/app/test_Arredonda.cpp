// Rounding, truncation, the monthly average and the ICMS-ST computations.
#include "app/Arredonda.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <stdexcept>

namespace {

// Pins the rounding functions and the retained-ICMS calculations to worked figures. The rounding
// tests walk tables of inputs and expected results, and differ in what they ask of a half and of a
// double stored just beside one. The tax tests fill an input struct, call the calculation and read
// a result struct. Several then change a few fields and call again with the same pair, so earlier
// settings carry over and the order of steps matters.
struct TCaso
{
  double dValor;
  double dEsperado;
};

TEST(Arredonda, CentavosComVies)
{
  // Halves go towards plus infinity: 2.675 gives 2.68 but -2.675 gives -2.67. The second argument
  // is the power of ten kept, so -2 means cents and 2 means hundreds.
  const TCaso casos[] = {
      {2.675, 2.68},       {2.665, 2.67},       {0.125, 0.13},        {-0.125, -0.12}, {1.005, 1.01},
      {1.0049, 1.0},       {277.2, 277.2},      {1073.1707, 1073.17}, {-2.675, -2.67}, {0.0, 0.0},
      {2.674999989, 2.67}, {2.674999991, 2.68}, // up to a millionth of a cent below the half goes up
  };
  for (const auto& c : casos)
    EXPECT_EQ(Arredonda(c.dValor, -2), c.dEsperado) << c.dValor;
  EXPECT_EQ(Arredonda(1234.5, 0), 1235.0);
  EXPECT_EQ(Arredonda(1250.0, 2), 1300.0);
  EXPECT_EQ(Arredonda(0.0005, -3), 0.001);
}

TEST(Arredonda, CentavosSemVies)
{
  // Exact halves go away from zero, -0.125 to -0.13. Storage error is not made up for: 2.675 is
  // held slightly below the half and gives 2.67, where Arredonda gives 2.68.
  const TCaso casos[] = {
      {2.675, 2.67},      {0.125, 0.13}, {-0.125, -0.13}, {1.115, 1.11}, {1540.0, 1540.0},
      {193.1706, 193.17}, {0.004, 0.0},  {-0.005, -0.01}, {1e-300, 0.0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ArredondaCentavos(c.dValor), c.dEsperado) << c.dValor;
}

TEST(Arredonda, ArredondaValorMetadeParaPar)
{
  // A half goes to the even cent: 1.125 to 1.12, 1.995 to 2.00. 1.1250002 lies 0.00002 of a cent
  // past the half, more than the 0.00001 passed in, and goes up.
  const TCaso casos[] = {
      {1.125, 1.12},     {1.135, 1.14}, {1.1251, 1.13}, {1.1249, 1.12}, {-1.135, -1.14},
      {1.1250002, 1.13}, {1.995, 2.0},  {9.995, 10.0},  {19.999, 20.0}, {0.0, 0.0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ArredondaValor(c.dValor, 2, 0.00001), c.dEsperado) << c.dValor;
  EXPECT_EQ(ArredondaValor(2.5, 0, 0.00001), 2.0);
  EXPECT_EQ(ArredondaValor(3.5, 0, 0.00001), 4.0);
}

TEST(Arredonda, ArredondaParNoValorExato)
{
  // Exact halves go to the even digit; a double stored just off a half goes to its side
  // (2.675 is stored below it, 1.135 and 0.135 above).
  const TCaso casos[] = {
      {0.125, 0.12},  {0.375, 0.38}, {-0.125, -0.12}, {2.675, 2.67},    {1.135, 1.14}, {-0.135, -0.14}, {1.1251, 1.13},
      {1.1249, 1.12}, {9.995, 9.99}, {19.999, 20.0},  {1540.0, 1540.0}, {0.005, 0.01}, {0.0, 0.0},      {1e-300, 0.0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ArredondaPar(c.dValor, 2), c.dEsperado) << c.dValor;
  EXPECT_EQ(ArredondaPar(2.5, 0), 2.0);
  EXPECT_EQ(ArredondaPar(3.5, 0), 4.0);
}

TEST(Arredonda, Truncamentos)
{
  // The results match rounding to one extra digit before the cut: 1.4567 becomes 1.457, then 1.45,
  // while 1.9996 becomes 2.000 and stays 2.00.
  const TCaso decimais[] = {{1.4567, 1.45}, {-1.4567, -1.45}, {1.9996, 2.0}, {0.4599, 0.46}, {12.0, 12.0}};
  for (const auto& c : decimais) {
    EXPECT_EQ(TruncaDecimais(2, c.dValor), c.dEsperado) << c.dValor;
    EXPECT_EQ(TruncaValor(2, c.dValor), c.dEsperado) << c.dValor;
  }
  const TCaso casas[] = {{1.4567, 1.45},  {2.675, 2.67},    {-1.4567, -1.45},
                         {-0.567, -0.56}, {0.1 + 0.2, 0.3}, {2.9999999999999996, 2.0},
                         {5.0, 5.0},      {1.5e-5, 0.0}};
  for (const auto& c : casas)
    EXPECT_EQ(TruncaCasasDecimais(2, c.dValor), c.dEsperado) << c.dValor;
}

TEST(Arredonda, StrParaFloatSeguaOSeparadorDoLocal)
{
  EXPECT_EQ(StrParaFloat(""), 0.0);
  EXPECT_EQ(StrParaFloat("1,234.56"), 1234.56);
  EXPECT_THROW(StrParaFloat("abc"), std::invalid_argument);
  // The default locale belongs to the whole process, so it is kept here and put back at the end;
  // otherwise later tests would read numbers with Brazilian separators.
  const QLocale anterior;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  EXPECT_EQ(StrParaFloat("1.234,56"), 1234.56);
  EXPECT_EQ(StrParaFloat("-0,5"), -0.5);
  QLocale::setDefault(anterior);
}

TEST(Arredonda, MediaMensal)
{
  const QDate d0(2024, 1, 1);
  struct TCasoMedia
  {
    int iQuantidade;
    QDate dInicio;
    QDate dFim;
    int iEsperado;
  };
  // A month is 30 days, and a shorter period counts as one month. Halves go to the even number: 45
  // over 60 days is 22.5, giving 22, and 7 gives 3.5, then 4. Reversed dates count the same, a
  // missing date leaves the quantity as it is, and a negative quantity gives 0.
  const TCasoMedia casos[] = {
      {100, d0, d0.addDays(15), 100}, {100, d0, d0.addDays(90), 33}, {45, d0, d0.addDays(60), 22},
      {100, QDate(), d0, 100},        {0, d0, d0.addDays(90), 0},    {-5, d0, d0.addDays(90), 0},
      {100, d0.addDays(90), d0, 33},  {3, d0, d0.addDays(36), 2},    {7, d0, d0.addDays(60), 4},
  };
  for (const auto& c : casos)
    EXPECT_EQ(MediaMensal(c.iQuantidade, c.dInicio, c.dFim), c.iEsperado)
        << c.iQuantidade << " em " << c.dInicio.daysTo(c.dFim) << " dias";
}

TEST(Arredonda, ICMSRetidoMargemSobreOValor)
{
  TEntradaICMSRetido e;
  e.PPara_ICMS_Retido = "V";
  e.Valor_Total_Item = 1000;
  e.Valor_IPI = 100;
  e.Pct_Margem_Lucro = 40;
  e.Aliquota_ICMS = 18;
  e.Aliq_ICMS_Retido = 18;
  e.PSomaIPIICMSCalcST = "N";
  TResultadoICMSRetido r;
  r.PValFCP = 7;
  CalculaValorICMSRetido(e, r);
  // 1000 plus 100 of IPI plus 40 % is 1540.00, and 18 % of that is 277.20. The own ICMS taken off
  // is 18 % of the 1000 alone.
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 1540.00);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 277.20 - 180.00);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 97.20);
  EXPECT_EQ(r.Valor_ICMS_Operacao_Propria, 0.0);
  EXPECT_EQ(r.PValFCP, 7.0); // kept: no poverty fund

  e.PSomaIPIICMSCalcST = "S"; // own ICMS over total + IPI: 198.00
  CalculaValorICMSRetido(e, r);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 277.20 - 198.00);

  e.PSomaIPIICMSCalcST = "N";
  e.PPctFECP = 2; // 2 % of 1540.00 goes to the fund
  CalculaValorICMSRetido(e, r);
  EXPECT_DOUBLE_EQ(r.PValFCP, 30.80);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 97.20 - 30.80);
}

TEST(Arredonda, ICMSRetidoBasePorDentro)
{
  TEntradaICMSRetido e;
  e.PPara_ICMS_Retido = "V";
  e.Valor_Total_Item = 1000;
  e.Aliquota_ICMS = 12;
  e.Aliq_ICMS_Retido = 18;
  e.PUFCliente = "SP";
  TResultadoICMSRetido r;
  CalculaValorICMSRetido(e, r);
  // With no margin set, the own ICMS leaves 880, and 880 / 0.82 is 1073.17. Its 18 % is 193.17,
  // less 120 gives 73.17.
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Operacao_Propria, 120.00);
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 1073.17);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 73.17);

  e.PbFCPCompoeICMSSTDIFAL = true;
  e.PAliqFCPST = 2; // 880 / 0.80
  CalculaValorICMSRetido(e, r);
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 1100.00);
  // The fund's 2 % enters the divisor only; the tax is still 18 % of 1100.
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 198.00 - 120.00);

  // With the 2 % left in, the divisor would be -0.02 instead of zero.
  e.PAliqFCPST = 0;
  e.Aliq_ICMS_Retido = 100; // a zero divisor gives a zero base, not infinity
  CalculaValorICMSRetido(e, r);
  EXPECT_EQ(r.BaseF_ICMS_Retido, 0.0);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, -120.00);
}

TEST(Arredonda, ICMSRetidoCargaMediaESuframa)
{
  TEntradaICMSRetido e;
  e.PPara_ICMS_Retido = "V";
  e.Valor_Total_Item = 1000;
  e.Valor_IPI = 100;
  e.ValTotItemICMSNormal = 1000;
  e.Aliquota_ICMS = 12;
  e.ICMS_Interestadual = 12;
  e.PPctCargaTribMedia = 5;
  TResultadoICMSRetido r;
  CalculaValorICMSRetido(e, r);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Operacao_Propria, 120.00);
  // 5 % of 1000 plus 100 of IPI. The base is worked back from this: 55 plus the own 120, divided
  // by ICMS_Interestadual, which is why a zero there needs its own case below.
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 55.00);
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 1458.33); // 175 / 12 * 100
  e.ICMS_Interestadual = 0;
  CalculaValorICMSRetido(e, r);
  EXPECT_EQ(r.BaseF_ICMS_Retido, 0.0);

  // Free-trade-zone sale from Paraná: own ICMS taken off the item before the margin.
  TEntradaICMSRetido z;
  z.PPara_ICMS_Retido = "V";
  z.UFRevenda = "PR";
  z.PSuframa = "123";
  z.Valor_Total_Item = 1000;
  z.Aliquota_ICMS = 12;
  z.Aliq_ICMS_Retido = 18;
  z.Pct_Margem_Lucro = 50;
  CalculaValorICMSRetido(z, r);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Operacao_Propria, 120.00);
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 1320.00);         // 880 + 50 %
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 237.60 - 120.00); // 18 % of 1320
  // The same sale from another state without the north-east rule follows the margin rule.
  z.UFRevenda = "SP";
  CalculaValorICMSRetido(z, r);
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 1500.00);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 270.00 - 120.00);
}

TEST(Arredonda, ICMSRetidoPorBaseUnitaria)
{
  TEntradaICMSRetido e;
  e.PPara_ICMS_Retido = "B";
  e.Quantidade = 3;
  e.Base_ICMS_Retido = 10.5;
  e.Aliq_ICMS_Retido = 18;
  TResultadoICMSRetido r;
  CalculaValorICMSRetido(e, r);
  EXPECT_DOUBLE_EQ(r.BaseF_ICMS_Retido, 31.5);
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 5.67);

  e.PPara_ICMS_Retido = "P";
  e.Aliquota_ICMS = 18;
  e.ICMS_Interestadual = 12;
  e.Valor_Total_Item = 30;
  CalculaValorICMSRetido(e, r);
  // The own ICMS is 12 % of 30, from ICMS_Interestadual; the 18 % of Aliquota_ICMS would take off
  // 5.40.
  EXPECT_DOUBLE_EQ(r.Valor_ICMS_Retido, 5.67 - 3.60);
}

TEST(Arredonda, ICMSRetidoOperacaoPropria)
{
  double dBase = 0, dRetido = 0, dPropria = 0;
  CalculaValorICMSRetidoOP(2, 100, 200, 50, 18, dBase, dRetido, dPropria);
  // The own ICMS is 18 % of 200. The base is 200 plus 50 %, its 18 % is 54, and less 36 that
  // leaves 18.
  EXPECT_DOUBLE_EQ(dPropria, 36.00);
  EXPECT_DOUBLE_EQ(dBase, 300.00);
  EXPECT_DOUBLE_EQ(dRetido, 18.00);
}

} // namespace
