#pragma once
// Partner web pages opened by the general module's client half (TdmGeral, Geral.h): the F&I
// platform, bank leads and cross-sell.

#include "modules/geral/GeralParte.h"

class TGeralParceiros : public virtual TParteGeral
{
public:
  // The partner addresses of the dealership ('' when not configured or not in use).
  QString BuscaURLAvonale(int pfEmpresa, int pfRevenda);
  QString BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda);
  QString BuscaURLLeadsItau(int pfEmpresa, int pfRevenda);
  // Opens the F&I page of the kind pfTipo ("I" proposal, "S", "M" monitoring, "OD" and "MD"
  // dispatcher) for the seller's CPF and the store's CNPJ; False with pfMensagem when the address
  // or a value is missing. pfMonitoracao is not consulted.
  bool IntegracaoFIAvonale(const QString& pfTipo, const QString& pfCnpjLoja, int pfVendedor, int pfEmpresa,
                           int pfRevenda, int pfProposta, bool pfMonitoracao, QString& pfMensagem);
  bool IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString& pfMensagem);
  // Opens the bank's lead page with the values present (texts not empty, numbers and dates
  // above zero); nothing when the dealership has no lead address. pfPossuiSeguro is not consulted.
  void IndiqueItau(int pfEmpresa, int pfRevenda, const QString& pfDMS, const QString& pfIndicadorVenda,
                   const QString& pfMomentoAtendimento, const QString& pfCNPJPDV, const QString& pfCNPJCORBAN,
                   const QString& pfRazaoSocial, const QString& pfFantasia, const QString& pfMunicipio,
                   const QString& pfUF, double pfCPF, const QString& pfNome, const QString& pfTelefone,
                   const QString& pfEmail, const QDate& pfDataNascimento, const QDate& pfDataRenovacaoSeguro,
                   const QString& pfPossuiSeguro, int pfAno, const QString& pfMarca, const QString& pfModelo,
                   const QString& pfChassi, const QString& pfPlaca);
  // FAT_VENDEDOR.CPF of the seller; 0 without a row.
  double BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor);
};
