#pragma once
// Fiscal web services, the document download, NF-e events, voiding, query, DANFE settings, key
// validation, MF-e payment, the fiscal printer and certificates in the general-functions module's
// client half (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisFiscal : public virtual TParteFuncoes
{
public:
  // module's message callback)
  void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota)
  {
    pPvServidor->CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
  }
  // Empties both out texts before the call.
  bool VerificaServidoNFeZEP(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                             bool pEmissaoNfe, const QString& pTipoNota)
  {
    PDescrStatusNFE.clear();
    PStatusNFE.clear();
    return pPvServidor->VerificaServidoNFeZEP(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe, pTipoNota);
  }
  bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, QString& pStatus, QString& pMotivo,
                       const QString& pCNPJ);
  bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, QString& pStatus, QString& pMotivo,
                       const QString& pCNPJ);

  // ---- NF-e events, voiding, query, DANFE settings, key validation, MF-e payment, fiscal
  // printer and certificates (FuncoesGeraisFiscal.cpp). The event operations pass the
  // dealership's time zone and receiving organ to the server half; the others forward with the
  // general module's message callback where the server takes one.
  bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                 const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                 QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                 const QString& pCNPJ);
  bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                             const QString& pChaveAcesso, const QString& pWebService, const QString& sPfMotivoEvento,
                             const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                             QString& pProtEnvioEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                             const QString& pCNPJ);
  bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                             const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                             double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                             QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                             const QString& pCNPJ, const QString& pCNPJAutorizado, const QString& pTpAutorizacao);
  bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                    const QString& pOrdem, const QString& pWebService, const QString& sPfMotivoEvento,
                    const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                    QString& pProtEnvioEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                    const QString& pCNPJ, const QString& pUNIDADE, double pIBS, double pCBS, double pQUANTIDADE,
                    double pCRED_IBS, double pCRED_CBS, const QDateTime& dtPfData, double pBC, double pPCRED_IBS,
                    double pPCRED_CBS, int pCCredPres);
  bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QString& sPfMotivoEvento, double PNrRequisicao,
                   QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                   QString& pXmlEnvioEvento, const QString& pCNPJ, const QString& sPfTPAG, const QString& sPfIndPag,
                   const QString& sPfCNPJPag, const QString& sPfUFPag, const QString& sPfCNPJIF,
                   const QString& sPftBand, const QString& sPfcAut, const QString& sPfCNPJReceb,
                   const QString& sPfUFReceb, double dPfValor, const QDateTime& dtPfDataRec);
  bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                        const QString& MotivoCC, double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento,
                        int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento);
  bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                  const QString& pJustificativa, const QString& pWebService, const QString& pVersao,
                  double PNrRequisicao, QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                  QString& pXmlCancel, QString& pDanfe, const QString& sPfTipoEvento, int iPfSequencia);
  // FUSO_HORARIO of the current dealership (through the statement API: -1 without a row or on
  // error); 0 or null: the workstation's time-zone bias (FuncoesGeraisDocumentos.cpp).
  int ObtemFusoHorario();
  bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                    double pNroFinal, QString& pStatus, QString& pMotivo, QString& pProtocolo,
                    QString& pXmlInutilizacao)
  {
    return pPvServidor->InutilizaNFE(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pStatus, pMotivo,
                                     pProtocolo, pXmlInutilizacao);
  }
  template <typename... TArgs>
  bool InutilizaNFEServer(TArgs&&... args)
  {
    return pPvServidor->InutilizaNFEServer(std::forward<TArgs>(args)...);
  }
  // pDtHrProcessamento goes as text in the application's format and comes back as a date-time.
  void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                   QDateTime& pDtHrProcessamento, int pRequisicao);
  // Any number other than 0 and 1 leaves pTipoIntegracaoNFe as it was.
  void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, TTipoIntegracaoNFe& pTipoIntegracaoNFe,
                        QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas);
  // The typed key of an NF-e (model 55): check digit, the state's service and the invoice's
  // situation at the authority; a refusal is shown as the [Erro 2647] warning. An empty key or
  // one of another model is valid. The application's query address and state code are put
  // back whatever happens.
  bool ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString& pChaveAcesso);
  bool IniciaVendaSatVexa(int pEmpresa, int pRevenda, const QString& pEstabelecimento, const QString& pSerialPos,
                          const QString& pCnpj, double pIcmsBaseSAT, double pValorTotalVenda,
                          QString& pReferenciaClient, QString& pIdPagamento, const QString& pGuidPOS)
  {
    return pPvServidor->IniciaVendaSatVexa(pEmpresa, pRevenda, pEstabelecimento, pSerialPos, pCnpj, pIcmsBaseSAT,
                                           pValorTotalVenda, pReferenciaClient, pIdPagamento, pGuidPOS);
  }
  bool ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave);
  bool ImpressoraFiscalOK(const QString& PCaixa);
  void AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal)
  {
    pPvServidor->AtualizaVendaBrutaEcf(PPastaArqCriptECF, PSerieECF, PGrandeTotal);
  }
  // PDataReducao goes as text in the application's format and comes back as a date-time.
  void RetornaDadosUltimaRedZOrvane(const QString& Pimpressora, QDateTime& PDataReducao,
                                    QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                    QString& PUltimaContadorCRO, QString& PUltimaVendaBruta);
  bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta, const QString& PConteudo,
                                const QString& PSerieOuValor, const QString& PImpressora)
  {
    return pPvServidor->PodeRecomporArquivoEcfSC(PContadorReducaoZ, PContadorCRO, PVendaBruta, PConteudo, PSerieOuValor,
                                                 PImpressora);
  }
  void VerificaCertificados() { pPvServidor->VerificaCertificados(); }

private:
  // Time-zone bias of the workstation in minutes west of UTC, as the fiscal services compute it.
  void ObtemActiveTimeBias(int& iBias);
};
