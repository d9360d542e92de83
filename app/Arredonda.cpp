#include "app/Arredonda.h"

#include "platform/Utilitarios.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Exact decimal digits of a non-negative double: the integer digits followed by iCasas
// fraction digits (rounded at the last one, far below any digit the rules look at).
struct TDigitos
{
  std::string sDigitos;
  size_t iInteiros = 0;
};

constexpr int iCasasExatas = 40;

TDigitos DigitosExatos(double dAbs)
{
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, dAbs, std::chars_format::fixed, iCasasExatas);
  TDigitos d;
  for (const char* p = buf; p < res.ptr; ++p) {
    if (*p == '.')
      d.iInteiros = d.sDigitos.size();
    else
      d.sDigitos += *p;
  }
  return d;
}

// Adds one unit of the last digit, carrying to the left (a new leading digit when needed).
void SomaUm(std::string& sDigitos)
{
  for (auto it = sDigitos.rbegin(); it != sDigitos.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  sDigitos.insert(sDigitos.begin(), '1');
}

// The nearest double to the decimal made of sDigitos with iCasas of them after the point.
double LeDecimal(std::string sDigitos, int iCasas, bool bNegativo)
{
  if (int(sDigitos.size()) <= iCasas)
    sDigitos.insert(0, size_t(iCasas + 1 - int(sDigitos.size())), '0');
  sDigitos.insert(sDigitos.size() - size_t(iCasas), 1, '.');
  double d = 0;
  std::from_chars(sDigitos.data(), sDigitos.data() + sDigitos.size(), d);
  if (d == 0)
    return 0.0;
  return bNegativo ? -d : d;
}

// Round to nearest, ties to even, of the double-double hi + lo (|lo| at most half an ulp of hi).
double ArredondaParDuplo(double dAlto, double dBaixo)
{
  const double k = std::nearbyint(dAlto);
  const double a = dAlto - k; // exact
  if (a == 0.5 && dBaixo > 0)
    return k + 1;
  if (a == -0.5 && dBaixo < 0)
    return k - 1;
  return k;
}

double Potencia10(int n)
{
  double d = 1;
  for (int i = 0; i < std::abs(n); ++i)
    d *= 10; // exact up to 10^22
  return n < 0 ? 1 / d : d;
}

bool Positivo(double d) { return d > 0; }

// a / b, or 0 when b is zero (a zero rate never breaks a computation).
double Divide(double a, double b) { return b == 0 ? 0.0 : a / b; }

// The ICMS-ST steps round half away from zero to cents.
double R2(double x) { return ArredondaCentavos(x); }

} // namespace

double ArredondaCentavos(double x)
{
  if (!std::isfinite(x))
    return x;
  int iExp = 0;
  const double dMantissa = std::frexp(std::fabs(x), &iExp); // |x| = m * 2^iExp, 0.5 <= m < 1
  const auto m = std::uint64_t(std::ldexp(dMantissa, 53));  // |x| = m * 2^(iExp - 53)
  const int iDesloca = 53 - iExp;
  if (iDesloca <= 0)
    return x; // a whole number
  if (iDesloca > 62)
    return 0.0; // |x| < 2^-9: below half a cent
  // floor(|x| * 100 + 0.5) = floor((m * 100 + 2^(s-1)) / 2^s)
  const std::uint64_t n = m * 100 + (std::uint64_t(1) << (iDesloca - 1));
  const double dCentavos = double(n >> iDesloca);
  const double r = dCentavos / 100;
  return x < 0 ? -r : r;
}

double Arredonda(double dValor, int iExpoente)
{
  if (!std::isfinite(dValor))
    return dValor;
  const double P = Potencia10(iExpoente);
  // t = valor / P + P * 0.0001, carried as a double-double.
  const double q = dValor / P;
  const double qBaixo = std::fma(-q, P, dValor) / P; // the division's remainder is exact
  const double vies = P * 0.0001;
  const double s = q + vies;
  const double b = s - q;
  const double erro = (q - (s - b)) + (vies - b);
  const double lo = qBaixo + erro;
  const double s2 = s + lo;
  const double k = ArredondaParDuplo(s2, lo - (s2 - s));
  return iExpoente < 0 ? k / Potencia10(-iExpoente) : k * P;
}

double ArredondaValor(double dValor, int iDecimais, double dTolerancia)
{
  if (!std::isfinite(dValor))
    return dValor;
  const int k = std::min(std::abs(iDecimais), 15);
  TDigitos d = DigitosExatos(std::fabs(dValor));
  // Digits of trunc(|v| * P), then the nine decimals that follow, rounded half away from zero.
  const size_t iCorte = d.iInteiros + size_t(k);
  std::string sFixo = d.sDigitos.substr(0, iCorte + 9);
  if (d.sDigitos[iCorte + 9] >= '5')
    SomaUm(sFixo);
  std::string sInteiro = sFixo.substr(0, sFixo.size() - 9);
  const std::string sNove = sFixo.substr(sFixo.size() - 9);
  const int r = (sNove[0] - '0') * 10 + (sNove[1] - '0');
  bool bSobe = r > 50;
  if (r == 50) {
    const bool bImpar = (sInteiro.back() - '0') % 2 == 1;
    double dResto = 0;
    const std::string sResto = "0." + sNove.substr(1);
    std::from_chars(sResto.data(), sResto.data() + sResto.size(), dResto);
    bSobe = bImpar || dResto > dTolerancia;
  }
  if (bSobe)
    SomaUm(sInteiro);
  return LeDecimal(sInteiro, k, dValor < 0);
}

double ArredondaPar(double dValor, int iDecimais)
{
  if (!std::isfinite(dValor))
    return dValor;
  const int n = std::clamp(iDecimais, 0, iCasasExatas - 2);
  const TDigitos d = DigitosExatos(std::fabs(dValor));
  const size_t iCorte = d.iInteiros + size_t(n);
  std::string sFixo = d.sDigitos.substr(0, iCorte);
  const std::string sResto = d.sDigitos.substr(iCorte);
  const bool bMaisQueMeio =
      sResto[0] > '5' || (sResto[0] == '5' && sResto.find_first_not_of('0', 1) != std::string::npos);
  const bool bMeio = sResto[0] == '5' && !bMaisQueMeio;
  if (bMaisQueMeio || (bMeio && !sFixo.empty() && (sFixo.back() - '0') % 2 == 1))
    SomaUm(sFixo);
  return LeDecimal(sFixo, n, dValor < 0);
}

double TruncaDecimais(int iDecimais, double dValor)
{
  if (!std::isfinite(dValor))
    return dValor;
  const int n = std::clamp(iDecimais, 0, iCasasExatas - 2);
  const TDigitos d = DigitosExatos(std::fabs(dValor));
  // The fraction written with n + 1 decimals (half away from zero), then cut after the n-th.
  std::string sFixo = d.sDigitos.substr(0, d.iInteiros + size_t(n) + 1);
  if (d.sDigitos[d.iInteiros + size_t(n) + 1] >= '5')
    SomaUm(sFixo);
  sFixo.pop_back();
  return LeDecimal(sFixo, n, dValor < 0);
}

double TruncaCasasDecimais(int iDecimais, double dValor)
{
  if (!std::isfinite(dValor))
    return dValor;
  const QString sTexto = QString::number(dValor, 'g', 15);
  const qsizetype iPonto = sTexto.indexOf(u'.');
  if (sTexto.contains(u'e') || iPonto < 0)
    return std::trunc(dValor);
  const QString sInteiro = QString::number(std::fabs(std::trunc(dValor)), 'f', 0);
  const QString sCasas = sTexto.mid(iPonto + 1, std::max(iDecimais, 0));
  const double d = (sInteiro + u'.' + sCasas).toDouble();
  return dValor < 0 ? -d : d;
}

double StrParaFloat(const QString& sTexto)
{
  if (sTexto.isEmpty())
    return 0;
  const QLocale local;
  const QString sDecimal = local.decimalPoint();
  const QString sTira = sDecimal == u"." ? QStringLiteral(",") : QStringLiteral(".");
  bool bOk = false;
  const double d = local.toDouble(Utilitarios::RetiraStrings(sTira, sTexto).trimmed(), &bOk);
  if (!bOk)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor numérico válido.").arg(sTexto).toStdString());
  return d;
}

int MediaMensal(int iQuantidade, const QDate& dInicio, const QDate& dFim)
{
  if (iQuantidade <= 0)
    return 0;
  const QDate dAte = dFim.isNull() ? Utilitarios::DataZero() : dFim;
  const qint64 iDias = Utilitarios::Juliano(dInicio) > 0 ? std::abs(dInicio.daysTo(dAte)) : 0;
  if (iDias < 30)
    return iQuantidade; // less than one month counts as one
  // quantity / (days / 30), ties to even, in whole numbers.
  const qint64 iNumerador = qint64(iQuantidade) * 30;
  qint64 iMedia = iNumerador / iDias;
  const qint64 iResto2 = (iNumerador % iDias) * 2;
  if (iResto2 > iDias || (iResto2 == iDias && iMedia % 2 == 1))
    ++iMedia;
  return int(iMedia);
}

void CalculaValorICMSRetido(const TEntradaICMSRetido& e, TResultadoICMSRetido& r)
{
  double& BaseF = r.BaseF_ICMS_Retido;
  double& Ret = r.Valor_ICMS_Retido;
  double& OP = r.Valor_ICMS_Operacao_Propria;
  Ret = 0;
  BaseF = 0;
  OP = 0;
  double dTotalItem = e.Valor_Total_Item;
  double dTotalNormal = e.ValTotItemICMSNormal;
  const bool bDescontoICMS = Positivo(e.PValICMSComoDesconto);
  const double dBaseIPI = Positivo(e.PctBaseICMSRetido) ? R2(e.PctBaseICMSRetido / 100 * e.Valor_IPI) : e.Valor_IPI;

  // Average tax burden.
  if (Positivo(e.PPctCargaTribMedia)) {
    OP = bDescontoICMS ? e.PValICMSComoDesconto : R2(dTotalNormal * e.Aliquota_ICMS / 100);
    Ret = R2((dTotalItem + e.Valor_IPI) * e.PPctCargaTribMedia / 100);
    BaseF = R2(Divide(OP + Ret, e.ICMS_Interestadual) * 100);
    return;
  }

  // Free-trade-zone sale.
  if (Positivo(e.Aliq_ICMS_Retido) && e.PPara_ICMS_Retido == u"V" &&
      (e.UFRevenda == u"PR" || e.PUtilizaSuframaNordeste) && !e.PSuframa.isEmpty()) {
    if (dTotalNormal == 0)
      dTotalNormal = dTotalItem;
    if (bDescontoICMS)
      OP = e.PValICMSComoDesconto;
    else if (Positivo(e.Aliquota_ICMS))
      OP = R2((dTotalNormal + e.Valor_IPI) * e.Aliquota_ICMS / 100);
    const bool bAbate = (e.PUtilizaSuframaNordeste && bDescontoICMS) || e.UFRevenda == u"PR";
    if (bAbate)
      dTotalItem -= OP;
    BaseF = dBaseIPI + dTotalItem;
    if (bAbate) {
      if (Positivo(e.Pct_Margem_Lucro))
        BaseF = R2(e.Pct_Margem_Lucro / 100 * BaseF) + BaseF;
    } else {
      if (Positivo(e.Pct_Margem_Lucro))
        BaseF = R2((1 + e.Pct_Margem_Lucro / 100) * BaseF);
      BaseF -= OP;
    }
    Ret = R2(e.Aliq_ICMS_Retido / 100 * BaseF) - OP;
    return;
  }

  // Base grossed up by the rate.
  if (!e.PUFCliente.isEmpty() && std::fabs(e.Pct_Margem_Lucro) <= 0.001) {
    if (Positivo(dTotalItem))
      dTotalNormal = dTotalItem;
    if (bDescontoICMS)
      OP = e.PValICMSComoDesconto;
    else if (Positivo(e.Aliquota_ICMS))
      OP = R2(dTotalNormal * e.Aliquota_ICMS / 100);
    BaseF = Arredonda(dTotalItem - OP, -2);
    const double dAliquota = e.PbFCPCompoeICMSSTDIFAL ? e.Aliq_ICMS_Retido + e.PAliqFCPST : e.Aliq_ICMS_Retido;
    BaseF = Arredonda(Divide(BaseF, 1 - dAliquota / 100), -2);
    Ret = R2(e.Aliq_ICMS_Retido / 100 * BaseF) - OP;
    return;
  }

  // Margin over the item value, or the unit base given by the caller.
  if (dTotalNormal == 0)
    dTotalNormal = dTotalItem;
  if (Positivo(e.Aliq_ICMS_Retido) && e.PPara_ICMS_Retido == u"V") {
    BaseF = dBaseIPI + dTotalItem;
    if (Positivo(e.Pct_Margem_Lucro))
      BaseF = R2((1 + e.Pct_Margem_Lucro / 100) * BaseF);
    const double T = R2(e.Aliq_ICMS_Retido / 100 * BaseF);
    double X = 0;
    if (!Positivo(e.Aliquota_ICMS))
      X = 0;
    else if (bDescontoICMS)
      X = e.PValICMSComoDesconto;
    else if (e.PSomaIPIICMSCalcST == u"S")
      X = R2((dTotalNormal + e.Valor_IPI) * e.Aliquota_ICMS / 100);
    else
      X = R2(dTotalNormal * e.Aliquota_ICMS / 100);
    Ret = T - X;
  } else {
    BaseF = e.Base_ICMS_Retido * e.Quantidade;
    if (Positivo(e.Aliquota_ICMS) && e.PPara_ICMS_Retido == u"P" && Positivo(e.ICMS_Interestadual)) {
      const double Y = R2(e.ICMS_Interestadual / 100 * dTotalNormal);
      const double Z = bDescontoICMS ? e.PValICMSComoDesconto : R2(BaseF * e.Aliquota_ICMS / 100);
      Ret = Z - Y;
    }
    if (Positivo(e.Aliq_ICMS_Retido) && e.PPara_ICMS_Retido == u"B")
      Ret = R2(e.Aliq_ICMS_Retido / 100 * BaseF);
  }
  // Poverty fund.
  if (Positivo(e.PPctFECP)) {
    r.PValFCP = R2(e.PPctFECP / 100 * BaseF);
    Ret -= r.PValFCP;
  }
}

void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                              double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                              double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria)
{
  Valor_ICMS_Operacao_Propria = R2(Aliquota_ICMS_Ret / 100 * Valor_Total_Item);
  Basef_ICMS_Retido = R2((1 + Pct_Margem_Lucro / 100) * (Base_ICMS_Operacao_Propria * quantidade));
  Valor_ICMS_Retido = R2(Aliquota_ICMS_Ret / 100 * Basef_ICMS_Retido) - Valor_ICMS_Operacao_Propria;
}
