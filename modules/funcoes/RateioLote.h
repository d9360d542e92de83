#pragma once
// Share of an item's tax and cost values that falls on a batch of parts with two tax regimes:
// the batch quantity out of the quantity moved, as two-decimal texts with a point, ready to
// be written into SQL.

#include <QString>

struct TValoresItemLote
{
  double pQuantidadeMovto = 0;
  double pQtdPecPecaDuasTributacoes = 0;
  double pValorICMS_Outros = 0;
  double pAliqICMS_Outros = 0; // rate: not prorated
  double pBaseICMS_Outros = 0;
  double pOutros = 0;
  double pIsento = 0;
  double pValorICMS = 0;
  double pAliqICMS = 0; // rate: not prorated
  double pBaseICMS = 0;
  double pValorICMSRet = 0;
  double pBaseICMSRet = 0;
  double pBasePis = 0;
  double pValorPis = 0;
  double pBaseCofins = 0;
  double pValorCofins = 0;
  double pCustoComICMSret = 0;
  double pCustoSemICMSret = 0;
};

struct TCamposTabelaDetalhe
{
  QString pValorICMS_Outros_str;
  QString pAliqICMS_Outros_str;
  QString pBaseICMS_Outros_str;
  QString pOutros_str;
  QString pIsento_str;
  QString pValorICMS_str;
  QString pAliqICMS_str;
  QString pBaseICMS_str;
  QString pValorICMSRet_str;
  QString pBaseICMSRet_str;
  QString pBasePis_Str;
  QString pValorPis_str;
  QString pBaseCofins_str;
  QString pValorCofins_str;
  QString pCustoComICMSret_str;
  QString pCustoSemICMSret_str;
};

// Each positive value becomes |value| / moved quantity x batch quantity rounded to cents; a
// value of 0 or less, or a moved quantity of 0 or less (no share can be told), gives 0.00.
TCamposTabelaDetalhe GeraCamposParaTabelaDetalhe(const TValoresItemLote& v);
