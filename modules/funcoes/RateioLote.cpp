/*
 * Turns the amounts of an item into the texts of the batch's share through one local lambda, while
 * the two ICMS rates are only formatted, since a rate does not depend on the quantity.
 */
#include "modules/funcoes/RateioLote.h"

#include "app/Arredonda.h"

#include <cmath>

namespace {

// "##0.00" with a point whatever the locale.
QString Texto2(double dValor) { return QString::number(dValor == 0 ? 0.0 : dValor, 'f', 2); }

} // namespace

TCamposTabelaDetalhe GeraCamposParaTabelaDetalhe(const TValoresItemLote& v)
{
  const auto parte = [&v](double dValor) {
    // Tested before the division, so a moved quantity of 0 never becomes a divisor.
    if (dValor <= 0 || v.pQuantidadeMovto <= 0)
      return Texto2(0);
    // With a value of 10, 3 parts moved and 1 in the batch, 10 / 3 x 1 becomes "3.33".
    return Texto2(Arredonda(std::fabs(dValor) / v.pQuantidadeMovto * v.pQtdPecPecaDuasTributacoes, -2));
  };
  TCamposTabelaDetalhe c;
  c.pValorICMS_Outros_str = parte(v.pValorICMS_Outros);
  c.pAliqICMS_Outros_str = Texto2(v.pAliqICMS_Outros);
  c.pBaseICMS_Outros_str = parte(v.pBaseICMS_Outros);
  c.pOutros_str = parte(v.pOutros);
  c.pIsento_str = parte(v.pIsento);
  c.pValorICMS_str = parte(v.pValorICMS);
  c.pAliqICMS_str = Texto2(v.pAliqICMS);
  c.pBaseICMS_str = parte(v.pBaseICMS);
  c.pValorICMSRet_str = parte(v.pValorICMSRet);
  c.pBaseICMSRet_str = parte(v.pBaseICMSRet);
  c.pBasePis_Str = parte(v.pBasePis);
  c.pValorPis_str = parte(v.pValorPis);
  c.pBaseCofins_str = parte(v.pBaseCofins);
  c.pValorCofins_str = parte(v.pValorCofins);
  c.pCustoComICMSret_str = parte(v.pCustoComICMSret);
  c.pCustoSemICMSret_str = parte(v.pCustoSemICMSret);
  return c;
}
