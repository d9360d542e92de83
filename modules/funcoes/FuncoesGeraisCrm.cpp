// Client forwarders of the CRM operations: the general module's message callback goes with
// them, and date-times travel as text in the application's format.

#include "modules/funcoes/FuncoesGerais.h"

#include "db/ClientDataSet.h"
#include "modules/geral/Geral.h"

void TFuncoesGeraisCrm::SetSQLsdsEnviaSMS()
{
  // The server half sets the query text before the client's parameters are rebuilt to fit it.
  // Opening cdsEnviaSMS is left to the caller.
  pPvServidor->SetSQLsdsEnviaSMS();
  TClientDataSet* cds = Cds(u"cdsEnviaSMS"_qs);
  // Without the clearing, a second call would add four more parameters to those already there.
  cds->Params().Clear();
  // This only declares the parameters. The caller still has to fill both pairs, normally with the
  // same company and dealership.
  for (const char* sNome : {"EMPRESA", "REVENDA", "EMPRESA", "REVENDA"})
    cds->Params().CreateParam(ftInteger, QLatin1String(sNome), ptInput);
}

bool TFuncoesGeraisCrm::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular,
                                       const QString& sPfTipoSMS, const QString& sPfTextoTAG, bool bPfPerguntar,
                                       const QString& sPfTipoOS, int iPfNroOS, int iPfNroContato,
                                       int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                                       int iPfTipoRevisaoServico, const QString& iPfChassi,
                                       const QString& iPfCampanhaRecall)
{
  // The callback goes in the middle of the server's argument list, between bPfPerguntar and the
  // order type. Most of the neighbours are plain integers, so a shifted argument can compile
  // unnoticed. With bPfPerguntar set, the server half asks its question through this callback and
  // writes nothing unless the answer is true.
  return pPvServidor->GeraContatoSMS(iPfCliente, iPfCodPais, iPfDDD, iPfCelular, sPfTipoSMS, sPfTextoTAG, bPfPerguntar,
                                     pPvGeral->MensagemCallback(), sPfTipoOS, iPfNroOS, iPfNroContato,
                                     iPfEmpresaProposta, iPfRevendaProposta, iPfPropostaProposta, iPfTipoRevisaoServico,
                                     iPfChassi, iPfCampanhaRecall);
}

bool TFuncoesGeraisCrm::GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                              int iPfUsuario, int iPfFormaContato, const QDateTime& tPfDtaProvidencia,
                                              const QString& sPfTexto)
{
  // DataHoraParaTexto writes the format that the server half tries first when it reads the text
  // back. An invalid date-time becomes an empty text, which the server half cannot parse: it
  // reports the error through the callback and returns false.
  return pPvServidor->GravaProvidenciaEmail(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfUsuario, iPfFormaContato,
                                            TdmFuncoesGeraisServer::DataHoraParaTexto(tPfDtaProvidencia), sPfTexto,
                                            pPvGeral->MensagemCallback());
}

bool TFuncoesGeraisCrm::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                            int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                            const QDateTime& tPfDtaProvidencia, const QString& sPfTexto,
                                            const QString& sPfTipoSMS)
{
  // The date-time takes the same path as in GravaProvidenciaEmail, but here the message kind comes
  // before the callback, which is last.
  return pPvServidor->GravaProvidenciaSMS(
      iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfCodPais, iPfDDD, iPfCelular, iPfFormaContato,
      TdmFuncoesGeraisServer::DataHoraParaTexto(tPfDtaProvidencia), sPfTexto, sPfTipoSMS, pPvGeral->MensagemCallback());
}

QString TFuncoesGeraisCrm::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor)
{
  // The text returned is the one the general-functions library gave to the server half, passed on
  // unchanged.
  return pPvServidor->EnviaSMS(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, pPvGeral->MensagemCallback());
}

int TFuncoesGeraisCrm::ConfereSMSNaoConfirmados(int iPfEmpresa, int iPfRevenda)
{
  // The callback lets the server half warn the user about the unconfirmed messages; the result is
  // their number, 0 when there are none and no warning is sent.
  return pPvServidor->ConfereSMSNaoConfirmados(iPfEmpresa, iPfRevenda, pPvGeral->MensagemCallback());
}

QString TFuncoesGeraisCrm::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                               const QString& sPfProvedor)
{
  return pPvServidor->EnviaSMSProvidencia(iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor,
                                          pPvGeral->MensagemCallback());
}

bool TFuncoesGeraisCrm::AjustaVisitas(const QDateTime& dLcParamDataReferencia, int iLcParamUsuarioVisita,
                                      bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                                      bool bLcParamNovoDia, int iLcParamTamanhoSalto, int iLcParamContadorSalto)
{
  // The callback is the third argument here, ahead of the switches. These are neighbouring
  // booleans followed by two integers, so their order has to be kept with care.
  return pPvServidor->AjustaVisitas(TdmFuncoesGeraisServer::DataHoraParaTexto(dLcParamDataReferencia),
                                    iLcParamUsuarioVisita, pPvGeral->MensagemCallback(), bLcParamConsiderarSabado,
                                    bLcParamConsiderarMeioExpediente, bLcParamNovoDia, iLcParamTamanhoSalto,
                                    iLcParamContadorSalto);
}

void TFuncoesGeraisPeriodicos::CalculaPeriodicos(TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual,
                                                 bool pGeral, const QString& pMarca, const QString& pFamilia,
                                                 const QString& pModelo, const QString& pCodigoTabelaPeriodico,
                                                 bool pRecalcularRealizados, bool pAtualizarDataRealizados)
{
  // The connection is the one the caller passes in, handed on as it came. The callback goes
  // between the mileage and pGeral.
  pPvServidor->CalculaPeriodicos(Conexao, pChassi, pKM_Atual, pPvGeral->MensagemCallback(), pGeral, pMarca, pFamilia,
                                 pModelo, pCodigoTabelaPeriodico, pRecalcularRealizados, pAtualizarDataRealizados);
}

void TFuncoesGeraisPeriodicos::AtualizaTipoRevisaoContatos(TSQLConnection* Conexao,
                                                           const QString& pCodigoTabelaPeriodico)
{
  pPvServidor->AtualizaTipoRevisaoContatos(Conexao, pCodigoTabelaPeriodico, pPvGeral->MensagemCallback());
}

bool TFuncoesGeraisPeriodicos::KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM, int pNroVirada,
                                        const QString& pDataEmissao)
{
  // The callback stands before pNroVirada in the server's list. pDataEmissao is already a text, so
  // it goes through without the conversion that the QDateTime arguments need.
  return pPvServidor->KmValida(Conexao, pChassi, pKM, pPvGeral->MensagemCallback(), pNroVirada, pDataEmissao);
}
