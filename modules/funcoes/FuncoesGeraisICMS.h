#pragma once
// ICMS relief, ICMS-ST, FCP-ST and DIFAL, and the ICMS sharing and FCP of an interstate sale to a
// final consumer, in the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisICMS : public virtual TParteFuncoes
{
public:
  // ICMS relief, ICMS-ST, FCP-ST and DIFAL (the server half's, with the general module's
  // message callback; FuncoesGeraisICMS.cpp).
  QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
  {
    return pPvServidor->RetornaICMSDESONERADO_NOVAFORMULA(PCodigoClienteNFrm);
  }
  double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao, double PValLiquidoItem_I,
                         int pEmpresa, int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
  double CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente, const QString& PCodigoTransacao,
                                      int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo, int pEmpresa,
                                      int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
  double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao, int PCodigoTributacao,
                                        int PCodigoOperacao, double PValLiquido, int pEmpresa, int pRevenda,
                                        int PIndicadorPresenca, double PValorPisMaisValorCofins);
  // Whether the relief reason fits the CST text; otherwise false with the reasons it accepts
  // in sPErro. A CST of no known family accepts any reason.
  bool VerificaMotivoDesoneracaoPorCST(const QString& sPCST, const QString& sPMotivoDesoneracao, QString& sPErro);
  template <typename... TArgs>
  void CalculaValorICMSRetido(TArgs&&... args)
  {
    pPvServidor->CalculaValorICMSRetido(std::forward<TArgs>(args)...);
  }
  void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria)
  {
    pPvServidor->CalculaValorICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item, Pct_Margem_Lucro,
                                          Aliquota_ICMS_Ret, Basef_ICMS_Retido, Valor_ICMS_Retido,
                                          Valor_ICMS_Operacao_Propria);
  }
  double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString& pUFRevenda)
  {
    return pPvServidor->RetornaAliqFCPST(pEmpresa, pRevenda, pCodCFO, pCodCliente, pUFRevenda);
  }
  bool RetornaICMSSTPelaDIFAL(const QString& pUFCliente) { return pPvServidor->RetornaICMSSTPelaDIFAL(pUFCliente); }
  bool CalculaStVeiculoNovoPorDIFAL(const QString& pUFCliente)
  {
    return pPvServidor->CalculaStVeiculoNovoPorDIFAL(pUFCliente);
  }
  bool RetornaFCPCompoeICMSSTDIFAL(const QString& pUFCliente)
  {
    return pPvServidor->RetornaFCPCompoeICMSSTDIFAL(pUFCliente);
  }
  // Whether the customer is an ICMS taxpayer for the DIFAL (rural producer or company with a
  // state registration, indicator 1, or a natural person whose indicator is neither 9 nor null).
  bool ClienteAptoParaDifal(int PCliente);

  // Interstate sale to a final consumer: ICMS sharing and FCP (FuncoesGeraisPartilha.cpp).
  // PCliente and PCodCFOP are codes given as text (a text that is no number raises
  // EDatabaseError); other database errors raise too, except the two method lookups.
  void VeSeCalcICMSOperInter(const QString& PCliente, const QString& PCodCFOP, const QString& Porigem, int PContato,
                             double PValorLiq, double PValIPI, QString& PUFCliente, bool& PCalcICMSOperInter,
                             double& PPctParilhaICMSInter, double& PAliqICMSUFDest, double& PAliqICMSUFEnvol,
                             double& PAliqICMSCombPobre, double& PValICMSPartilUFRem, double& PValICMSPartilUFDest,
                             double& PValICMSCombPobreza, double& PVBCUFDest, double& PBCFCP, double& pPCT_FCP_DIFERIDO,
                             double& pVAL_FCP_DIFERIDO, double& pVAL_FCP_EFETIVO, double& pVAL_ICMS_Normal);
  // Data of a separate delivery customer: state, final-consumer flag, state registration and
  // presence indicator; kept when the customer is not found.
  void ConfereEnderecoEntrega(const QString& PCliente, const QString& POrigem, int PContato,
                              QString& pUF_ClienteEntrega, QString& pConsumidorFinal_ClienteEntrega,
                              QString& pContribuinte_ClienteEntrega, QString& pIndicadorPresencao_ClienteEntrega);
};
