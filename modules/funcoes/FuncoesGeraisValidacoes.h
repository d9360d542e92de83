#pragma once
// Validations, formatting and personal-data masking of the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h), by the brand rules of the current dealership.

#include "modules/funcoes/Anonimizacao.h"
#include "modules/funcoes/FuncoesGeraisParte.h"
#include "modules/funcoes/Validacoes.h"

class TFuncoesGeraisValidacoes : public virtual TParteFuncoes
{
public:
  int ChassiValido(const QString& chassi) const;
  bool ChecaCEP(int pfCep, const QString& pfEstado) const { return ::ChecaCEP(pfCep, pfEstado); }
  QString FaixaCEPValidos(const QString& pfEstado) const { return ::FaixaCEPValidos(pfEstado); }
  // The problems of a dealer number for the brand, empty when valid; with bExibeMensagem they
  // are also shown for the brands that require the number.
  QString ValidarNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN, const QString& sMarca,
                          bool bExibeMensagem, const QString& sMsg);
  QString ExtraiDigito7DoNumeroDN(const QString& sPfNumeroDN) const { return ::ExtraiDigito7DoNumeroDN(sPfNumeroDN); }
  QString IncluiDigito7NoNumeroDN(const QString& sPfNumeroDN, const QString& sPfTabela) const
  {
    return ::IncluiDigito7NoNumeroDN(sPfNumeroDN, sPfTabela);
  }
  // The digit is not used.
  QString FormataNumeroDN(const QString& sPvNumeroDN, const QString& sPvDigitoDN, bool bFormata) const;
  QString FormataCNPJCPF(const QString& sPfCNPJCPF) const { return ::FormataCNPJCPF(sPfCNPJCPF); }
  QString ValidarFormatoAnoMes(const QString& sPfAnoMes) const { return ::ValidarFormatoAnoMes(sPfAnoMes); }
  bool ValidaMarca() const;
  // Warns and answers true when pCampo holds pCaracter.
  bool ProcuraStringEmString(const QString& pCampo, const QString& pCaracter);
  QString RetiraZeros(const QString& Codigo) const { return ::RetiraZeros(Codigo); }
  QString RetiraBarras(const QString& Codigo) const { return ::RetiraBarras(Codigo); }
  QString RetiraEspacos(const QString& Codigo) const { return ::RetiraEspacos(Codigo); }
  QString RetiraPontos(const QString& Codigo) const { return ::RetiraPontos(Codigo); }
  QString Retiratraco(const QString& Codigo) const { return ::Retiratraco(Codigo); }

  // ---- personal-data masking (brand and brand type of the current dealership)
  QString RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo) const;
  QString AjustaNomeClienteLGPD(const QString& pNome, const QString& sLcMarca) const
  {
    return ::AjustaNomeClienteLGPD(pNome, sLcMarca);
  }
  QString AjustaPlacaLGPD(const QString& Placa) const { return ::AjustaPlacaLGPD(Placa); }
};
