/*
 * Forwards the CRM calls of the client side to the server half through pPvServidor and keeps no
 * state of its own. Calls that only pass values on are written inline, while those that also hand
 * over the general module's message callback are defined in the source file. Date-times leave
 * through DataHoraParaTexto and come back through TextoParaDataHora, so both directions depend on
 * one shared format. For the waiting messages, SetSQLsdsEnviaSMS has to run before cdsEnviaSMS is
 * filled and opened.
 */
#pragma once
// CRM SMS messages, contacts, visits and working days in the general-functions module's client half
// (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

// The base is inherited virtually, so a class that joins several parts derived this way holds a
// single TParteFuncoes and not one for each part.
class TFuncoesGeraisCrm : public virtual TParteFuncoes
{
public:
  // This is the dealership's general SMS switch; SMSConfigurado reads the separate switch of one
  // message kind.
  bool UsaSMS(int iPfEmpresa, int iPfRevenda) { return pPvServidor->UsaSMS(iPfEmpresa, iPfRevenda); }
  // The three references are written only when the result is true; otherwise they keep the
  // caller's values. The general switch is checked for the application's current dealership.
  bool SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular)
  {
    return pPvServidor->SMSCliente(iPfCliente, iPfCodPais, iPfDDD, iPfCelular);
  }
  // The order type matters only for the kinds 'A', 'I' and 'C'; for the others it is ignored.
  bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS)
  {
    return pPvServidor->SMSConfigurado(iPfEmpresa, iPfRevenda, sPfTipoSMS, sPfTipoOS);
  }
  // Then cdsEnviaSMS takes the integer parameters EMPRESA, REVENDA, EMPRESA, REVENDA (one pair
  // for each half of the query, in order).
  void SetSQLsdsEnviaSMS();
  // False is not always an error: it also comes back when the user declines the question or when
  // the order already has its conclusion message.
  bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                      const QString& sPfTextoTAG, bool bPfPerguntar, const QString& sPfTipoOS, int iPfNroOS,
                      int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                      int iPfTipoRevisaoServico, const QString& iPfChassi, const QString& iPfCampanhaRecall);
  // With iPfUsuario at 0 or below, the follow-up is recorded for the application's current user.
  bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                             int iPfFormaContato, const QDateTime& tPfDtaProvidencia, const QString& sPfTexto);
  bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais, int iPfDDD,
                           int iPfCelular, int iPfFormaContato, const QDateTime& tPfDtaProvidencia,
                           const QString& sPfTexto, const QString& sPfTipoSMS);
  QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor);
  QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                              const QString& sPfProvedor);
  int ConfereSMSNaoConfirmados(int iPfEmpresa, int iPfRevenda);
  int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda)
  {
    return pPvServidor->BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda);
  }

  // ---- contacts, visits and working days (the server half's; date-times travel as text)
  QDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QDateTime& dLcParamDataReferencia,
                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
  {
    // The date makes a round trip as text. TextoParaDataHora throws EDatabaseError when the
    // returned text is not a date-time, so this call can throw instead of giving an invalid date.
    return TdmFuncoesGeraisServer::TextoParaDataHora(pPvServidor->ProximoDiaUtil(
        iLcEmpresa, iLcRevenda, iLcQtdDias, TdmFuncoesGeraisServer::DataHoraParaTexto(dLcParamDataReferencia),
        bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, bLcDiasCorridos));
  }
  bool DiaMeioExpediente(const QDateTime& dLcParamDataReferencia)
  {
    return pPvServidor->DiaMeioExpediente(TdmFuncoesGeraisServer::DataHoraParaTexto(dLcParamDataReferencia));
  }
  bool AjustaVisitas(const QDateTime& dLcParamDataReferencia, int iLcParamUsuarioVisita, bool bLcParamConsiderarSabado,
                     bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto,
                     int iLcParamContadorSalto);
  bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica)
  {
    return pPvServidor->VerificaContatos(PMes, PAno, PUsuario, PSistematica);
  }
  int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                int iLcParamPropensaoCompra, const QString& sPfRegiao)
  {
    return pPvServidor->ObtemQtdDiasProximaVisita(iLcParamEmpresa, iLcParamRevenda, iLcParamTamanhoFrota,
                                                  iLcParamPropensaoCompra, sPfRegiao);
  }
  int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota)
  {
    return pPvServidor->ObtemTamanhoFrota(iLcParamEmpresa, iLcParamRevenda, iLcParamContato, iLcFrota);
  }
  int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
  {
    return pPvServidor->ObtemPropensaoCompra(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
  }
  bool ExisteInteresse(int iE, int iR, int iC) { return pPvServidor->ExisteInteresse(iE, iR, iC); }
  bool ExisteProvidencia(int iE, int iR, int iC) { return pPvServidor->ExisteProvidencia(iE, iR, iC); }
  bool ExisteContatoLead(int iE, int iR, int iC) { return pPvServidor->ExisteContatoLead(iE, iR, iC); }
  QString BuscaTipoFamilia(const QString& sPfChassi) { return pPvServidor->BuscaTipoFamilia(sPfChassi); }
};
