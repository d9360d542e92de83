#pragma once
// Money arithmetic of the tax rules: rounding, truncation, number texts, the monthly average
// and the ICMS-ST computations. The rounding points are fixed (a different order gives other
// cents) and the results are the same on every machine: the decisions are taken on the exact
// value of each double, never on an extended-precision intermediate.

#include <QDate>
#include <QString>

// Rounds to the power of ten 10^iExpoente (-2 for cents) as Round(x / P + P * 0.0001) * P,
// Round being to nearest with ties to even: halves, and values up to 0.0001 of a unit below
// a half, go up for positive values and towards zero for negative ones.
double Arredonda(double dValor, int iExpoente);
double Arredonda(int, double) = delete; // the value comes first

// To iDecimais places, to nearest with ties to even, decided on the double's exact value:
// 0.125 gives 0.12, 0.375 gives 0.38, the double just below 2.675 gives 2.67.
double ArredondaPar(double dValor, int iDecimais);

// Half away from zero to two decimals, without bias: a double stored just below a half
// (2.675) rounds down.
double ArredondaCentavos(double dValor);

// The suite's second rounding rule: to iDecimais places, the two digits after the cut above 50
// round up, exactly 50 rounds to even unless the digits after the "5" exceed dTolerancia.
double ArredondaValor(double dValor, int iDecimais, double dTolerancia);

// Cuts to iDecimais places after rounding the next digit (1.4567 -> 1.45, 1.9996 -> 2.00).
double TruncaDecimais(int iDecimais, double dValor);
double TruncaDecimais(double, int) = delete; // the decimals come first
inline double TruncaValor(int iDecimais, double dValor) { return TruncaDecimais(iDecimais, dValor); }
// Cuts the value's 15-digit text iDecimais digits after the decimal separator.
double TruncaCasasDecimais(int iDecimais, double dValor);
double TruncaCasasDecimais(double, int) = delete; // the decimals come first

// Number text written with the decimal separator of the current locale; the other separator
// (thousands) is dropped. Empty text gives 0; throws std::invalid_argument for no number.
double StrParaFloat(const QString& sTexto);

// Monthly average of a quantity between two dates (30-day months, at least one month),
// rounded with ties to even; 0 for a quantity of 0 or less.
int MediaMensal(int iQuantidade, const QDate& dInicio, const QDate& dFim);

// Item values of the ICMS-ST computation, named as the callers pass them.
struct TEntradaICMSRetido
{
  QString PPara_ICMS_Retido; // kind: "V", "P", "B" ...
  double Quantidade = 0;
  double Valor_IPI = 0;
  double Pct_Margem_Lucro = 0;
  double Base_ICMS_Retido = 0; // unit base
  double Valor_Total_Item = 0;
  double Aliquota_ICMS = 0;
  double Aliq_ICMS_Retido = 0;
  double ICMS_Interestadual = 0;
  QString UFRevenda;
  QString PSuframa;
  double ValTotItemICMSNormal = 0;
  double PPctCargaTribMedia = 0;
  bool PUtilizaSuframaNordeste = false;
  QString PSomaIPIICMSCalcST;
  double PctBaseICMSRetido = 0;
  QString PUFCliente;
  double PPctFECP = 0;
  double PAliqFCPST = 0;
  bool PbFCPCompoeICMSSTDIFAL = false;
  double PValICMSComoDesconto = 0;
  // Carried for the callers; they take no part in the computation.
  QString PEhOrgaoPublico;
  bool PbSomaICMSSTBasePCC = false;
  int PNroOS = 0;
  QString PConsumidorFinal;
};

struct TResultadoICMSRetido
{
  double BaseF_ICMS_Retido = 0;
  double Valor_ICMS_Retido = 0;
  double Valor_ICMS_Operacao_Propria = 0;
  double PValFCP = 0; // kept unless the poverty fund is computed
};

// Base and value of the ICMS-ST of an item: average tax burden, free-trade-zone sale, base
// grossed up by the rate, or margin over the item value. PValFCP of rResultado is kept
// unless the poverty fund applies.
void CalculaValorICMSRetido(const TEntradaICMSRetido& eEntrada, TResultadoICMSRetido& rResultado);

// ST over the own operation: base grossed by the margin, ST rate on it, own ICMS deducted.
void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                              double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                              double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria);
