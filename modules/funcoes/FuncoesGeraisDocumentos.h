#pragma once
// Fiscal document helpers of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisDocumentos : public virtual TParteFuncoes
{
public:
  // Whether every electronic entry invoice of the operation is authorised (none pending, "A");
  // false when the query fails (its error kept by the connection).
  bool NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao);
  // The number as shown: its last nine characters when it has ten or more.
  QString DefineNumeroNota(const QString& sPfNumeroNF) const;
  // Block of the PIS/COFINS bookkeeping file (EFD) of a document model and CFOP: "A100", "C100",
  // "C500", "D100", "D500" or "F".
  QString RetornaBlocoPisCofins(const QString& sPfModeloDoc, const QString& sPfCFOP) const;
  bool VaiParaC500(const QString& sPfModelo, const QString& sPfCFOP) const;
  // Document model of an invoice by its series, model, keys, CFOP, services and caller.
  QString fRetornaModeloNF(const QString& sPfSERIE_NOTA_FISCAL, const QString& sPfCOD_MODELO_NF_USOFISCAL,
                           const QString& sPfNFE_CHAVE_ACESSO, const QString& sPfNFSE_CHAVE_ACESSO,
                           const QString& sPfCFOP, double dPfTOT_servicos, const QString& sPfChamadoDe,
                           const QString& sPfVersaoLayOut) const;
};
