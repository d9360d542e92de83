#pragma once
// The fiscal web services of the general-functions server module: the dealership's NF-e
// settings and the availability check of the services, and the download of the NF-e and CT-e
// documents addressed to the dealership from the national distribution services into
// FAT_NFE_DOWNLOAD and FAT_XMLNFE_RECEBIDO (the table the invoice tax updater reads).
// TdmFuncoesGeraisServer owns one and forwards its operations of the same names.
//
// The download, per call: the documents after the stored NSU (GER_NUMERADOR 'ULTIMO_NSU' /
// 'FAT_NFE_DOWNLOAD' or 'FAT_CTE_DOWNLOAD' of the company and dealership) are asked once; with
// the status "138" each docZip of the batch is unpacked and filtered, and each document's rows
// are written together with the NSU it reaches, in one transaction (inside the caller's, when
// one is open, under a savepoint that a failure goes back to). Amounts follow the NF-e
// reader's rules; vNF and vTPrest are required. A document that cannot be unpacked or
// read (or that the database refuses) does not stop the batch: it is logged in
// FAT_NFE_DOWNLOAD_FALHA with its NSU, schema, access key when that was read, and reason; a
// known key also gets its FAT_NFE_DOWNLOAD row (number, series and issuer from the key, no
// NFE_DOWNLOAD), so the document can be asked for again by key; the NSU goes past it. A later
// delivery of that key fills the columns its row lacks and marks the failure resolved
// (NSU_RESOLUCAO, DTA_RESOLUCAO): a whole document every failure of its key, a summary those of
// summaries.
// XML_NOTA holds the document exactly as received (its UTF-8 text); CT-e rows carry
// CONHECIMENTO_FRETE 'S' and NF-e rows 'N'. A CNPJ with letters (the alphanumeric CNPJ, also in
// the access key) is kept as text in FAT_NFE_DOWNLOAD and leaves the numeric CNPJ columns of
// FAT_XMLNFE_RECEBIDO null.
//
// The services' pacing: they refuse with "656" (Consumo Indevido) a consumer that asks again
// within an hour of "137" (nothing more) or asks below the ultNSU they gave. So a "137" or "656"
// moves the stored NSU to the answer's ultNSU when that is greater, and its moment (UTC) is kept
// in FAT_NFE_DOWNLOAD_ESPERA for the requesting CNPJ, environment and service; for an hour after
// it a call sends nothing and answers False, saying when the next request may go. A "138" moves
// the NSU to the last item, and starts the same wait when its ultNSU is the answer's maxNSU;
// any other status leaves it.

#include "app/Datas.h"
#include "fiscal/services/Evento.h"
#include "fiscal/services/TrovDmsNfeCon.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAplicacao;
class TdmConexao;
class TdmGeralServer;
class TDBXCallback;
class TSQLConnection;

// The integration through which a DANFE is produced.
enum TTipoIntegracaoNFe { tiOrvane = 0, tiVexaTrov = 1 };

class TServicosFiscais
{
public:
  TServicosFiscais(TAplicacao& apl, TdmConexao& con, TdmGeralServer& geral,
                   std::shared_ptr<ITrovDmsNfeCon> pBiblioteca = BibliotecaNfeConPadrao());

  // Deployment values, from the program settings (AjustesFiscais.h) when the object is made.
  // The 8-digit CNPJ root of the test dealerships: a dealership whose CNPJ begins with it
  // always gets the homologation addresses.
  QString sPbRaizCnpjTeste;
  // The request key of an MF-e card payment when the point of sale gives none.
  QString sPbGuidPOSPadrao;
  // The address text by which the events' national environment is recognised (TEvento).
  QString sPbDominioAmbienteNacional;

  // ---- settings and availability
  // Loads the dealership's NF-e settings and service addresses into the application object.
  // pTipoNota: "NFe", "NFCe" or "CFe". Database errors raise.
  void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota);
  // Loads the settings, then checks the middleware (NFC-e: a probe that does not reach it is
  // "M9999"), the internet (a connection to the status service's address) and the authoriser's
  // status; False when the services may not be used, with the status and its text.
  bool VerificaServidoNFeZEP(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                             bool pEmissaoNfe, const QString& pTipoNota);

  // ---- download
  // One request of the documents after the stored NSU (pNSU other than 0 replaces it for this
  // request); pCNPJ is the CNPJ the filters compare with (empty: the dealership's). pStatus and
  // pMotivo receive the service's status and reason. False when the request failed (the
  // library's "9..." status), the service refused it (a status from "2.."), the answer could not
  // be read, or the database refused a document (pMotivo then says which, with the database's
  // reason); False also within the hour's wait, with no request sent, pStatus empty and pMotivo
  // saying when the next request may go. Documents left out are told once through cbPfMensagem.
  bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                       QString& pMotivo, const QString& pCNPJ);
  bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                       QString& pMotivo, const QString& pCNPJ);
  // The clock of the download's wait (UTC); tests replace it.
  std::function<QDateTime()> AgoraUtc = [] { return QDateTime::currentDateTimeUtc(); };

  // ---- NF-e events (EventosNfe.cpp)
  // Each sends one TEvento with the dealership's settings loaded in the application object;
  // the result is the event object's Executa, False also when the authority refused the event
  // (StatusDeRecusa). When it is True the XML outputs and the event protocol are written; pDescrStatus and pStatus (the status as a number, 99 when it is
  // not one) always. An accepted event's answer is saved in PathNfeEmitida as
  // <key><sequence>-<suffix>.xml (a cancellation as <key>-can.xml); a key that is not 44
  // digits is not saved, and a save that fails is told at the end of pDescrStatus.
  bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                 const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                 QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                 const QString& POrgao, const QString& pCNPJ);
  bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                             const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                             const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                             QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                             int pFusoLocal, const QString& POrgao, const QString& pCNPJ);
  bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                             const QString& pChaveAcesso, const QString& pWebService, const QString& MotivoEvento,
                             double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                             QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                             const QString& pCNPJ, const QString& pCNPJAutorizado, const QString& pTpAutorizacao);
  bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                    const QString& pOrdem, const QString& pWebService, const QString& MotivoEvento,
                    const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                    QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                    int pFusoLocal, const QString& POrgao, const QString& pCNPJ, const QString& pUNIDADE, double pIBS,
                    double pCBS, double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, const QDateTime& dtPfData,
                    double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres);
  bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                   QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                   int pFusoLocal, const QString& POrgao, const QString& pCNPJ, const QString& sPfTPAG,
                   const QString& sPfIndPag, const QString& sPfCNPJPag, const QString& sPfUFPag,
                   const QString& sPfCNPJIF, const QString& sPftBand, const QString& sPfcAut,
                   const QString& sPfCNPJReceb, const QString& sPfUFReceb, double dPfValor,
                   const QDateTime& dtPfDataRec);
  bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                        const QString& MotivoCC, double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento,
                        int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                        const QString& POrgao);
  // A key of emission type 6 or 7 goes to the contingency state's services; the application's
  // WsNfeEvento and WsNfeCancelamento are put back before returning, also after an exception.
  bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                  const QString& pJustificativa, const QString& pWebService, const QString& pVersao,
                  double PNrRequisicao, QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                  QString& pXmlCancel, int pFusoLocal, QString& pDanfe, const QString& sPfTipoEvento, int iPfSequencia);

  // ---- what the client half passes to the event operations (time zone, receiving organ)
  // FUSO_HORARIO of the dealership (null: 0); 0 gives the workstation's bias (ObtemActiveTimeBias).
  int FusoHorarioRevenda(int pEmpresa, int pRevenda);
  // The workstation's time-zone bias in minutes (UTC minus local time); tests replace it.
  std::function<int()> ObtemActiveTimeBias = [] {
    return BiasFusoHorario(QTimeZone::systemTimeZone(), QDateTime::currentDateTime());
  };
  // The organ of the events (or of the correction letters, when WsNfeCartaCorrecao is set) of
  // the dealership's normal state; empty or "0": "91" for a virtual authoriser (SV), else the
  // organ of the application's state (GER_ESTADO).
  QString BuscaOrgaoEvento(int pEmpresa, int pRevenda);
  // The organ of the manifestations (PRO_/HOM_ORGAO_MANDEST) or, with bManifestacao off, of
  // the events (PRO_/HOM_ORGAO_EVENTO) of the normal state; empty: the organ of the
  // application's state.
  QString OrgaoEventoRevenda(int pEmpresa, int pRevenda, bool bManifestacao);

  // ---- voiding, query, DANFE settings (InutilizacaoConsulta.cpp)
  // A voiding is False when the call failed or the authority refused it; its status, reason,
  // protocol and document are handed back whatever the result.
  bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                    double pNroFinal, QString& pStatus, QString& pMotivo, QString& pProtocolo,
                    QString& pXmlInutilizacao);
  bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                          double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao,
                          const QString& pNfeTipoUtilizacao, const QString& pWsIntegracaoNfe, const QString& pCNPJ,
                          const QString& pNfeCertificado, const QString& pPathCertificado,
                          const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo, QString& pProtocolo,
                          QString& pXmlInutilizacao);
  // pDtHrProcessamento: the application's date-time format, the date alone at midnight.
  void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                   QString& pDtHrProcessamento, TDBXCallback* cbPfMensagem, int pRequisicao);
  void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, int& pTipoIntegracaoNFe,
                        QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas);

  // ---- MF-e card payment at the fiscal integrator (PagamentoSat.cpp)
  // False when the integrator handed back no client reference or the call failed.
  bool IniciaVendaSatVexa(int pEmpresa, int pRevenda, const QString& pEstabelecimento, const QString& pSerialPos,
                          const QString& pCnpj, double pIcmsBaseSAT, double pValorTotalVenda,
                          QString& pReferenciaClient, QString& pIdPagamento, const QString& pGuidPOS);
  // Copies the identifiers the integrator reports for the coupon into the sale's payment
  // conditions (FAT_OPERACAO_CONDICAO); an answer that cannot be read or a database error
  // is told through the callback ("Erro ao conciliar o MFE") and answers False.
  bool ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave, TDBXCallback* cbPfMensagem);

  // ---- fiscal printer's control file (ImpressoraFiscal.cpp)
  bool ImpressoraFiscalOK(const QString& PCaixa, TDBXCallback* cbPfMensagem);
  void AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal);
  void RetornaDadosUltimaRedZOrvane(const QString& Pimpressora, QString& PDataReducao, QString& PUltimaContadorReducaoZ,
                                    QString& PUltimaContadorCOO, QString& PUltimaContadorCRO,
                                    QString& PUltimaVendaBruta);
  bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta, const QString& PConteudo,
                                const QString& PSerieOuValor, const QString& PImpressora);

  std::shared_ptr<ITrovDmsNfeCon> Biblioteca() const { return pPvBiblioteca; }

private:
  struct TPedidoEvento;
  bool ExecutaEvento(const TPedidoEvento& pedido, const std::function<void(TEvento&)>& fProprias, QString& pDescrStatus,
                     QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento);
  // Fills what every event takes from the application object (URL, state, integration,
  // certificate, kind) and the request's common properties.
  void PreparaEvento(TEvento& e, const TPedidoEvento& pedido);
  void CarregaWsCancelamentoContingencia(int pEmpresa, int pRevenda);
  QString RetornaTipoAutorizado(int pEmpresa, int pRevenda);
  // Saves the authority's answer as <sNome>-<sSufixo>.xml in the folder; an empty text when it
  // was saved, else why not.
  QString SalvaXmlEvento(const QString& sPasta, const QString& sNome, const QString& sXml, const QString& sSufixo);

  enum class TDocumentos { NFe, CTe };
  struct TLote;
  struct TDocumentoLote;
  // What a batch left out: the documents logged in FAT_NFE_DOWNLOAD_FALHA (unreadable, or
  // refused by the database), the batch going on past them; and the failures that make the
  // call False (a document the database refused, an answer that cannot be read, a batch that
  // stopped); and whether the answer's ultNSU reached its maxNSU (nothing more to fetch) with
  // the batch stored whole.
  struct TResultadoLote
  {
    QStringList lRegistrados;
    QStringList lFalhas;
    bool bUltimoLote = false;
  };
  bool Distribui(TDocumentos tipo, int pEmpresa, int pRevenda, qint64 pNSU, TDBXCallback* cbPfMensagem,
                 QString& pStatus, QString& pMotivo, const QString& pCNPJ);
  qint64 LeUltimoNSU(int pEmpresa, int pRevenda, const QString& sTabela);
  // Within the hour after a "137", a "656" or a last batch for the batch's CNPJ, environment and
  // service: the message that says when the next request may go; else empty.
  QString MensagemEspera(TLote& lote);
  // Keeps the moment of an answer that asks for the hour's wait, with its status, and iNSU (when
  // greater than the stored NSU; 0 moves nothing); empty when written, else why not.
  QString GravaEspera(TLote& lote, const QString& sStatus, qint64 iNSU, const QDateTime& dtResposta);
  // Runs fGrava in a transaction of its own or, inside the caller's, under a savepoint that a
  // failure goes back to; the failure raises.
  void GravaJunto(const std::function<void(TSQLConnection&)>& fGrava);
  TResultadoLote ProcessaLote(const QString& sResposta, TLote& lote);
  // The rows of one docZip item (none when the filters skip it); a document that cannot be read
  // throws (std::exception), sChave holding its access key once that was read.
  TDocumentoLote LeDocumento(const TLote& lote, const QString& sSchema, const QString& sTexto, QString& sChave);
  // The log of a document left out, with the row of its key when it is known.
  static TDocumentoLote DocumentoFalho(const TLote& lote, const QString& sSchema, const QString& sChave,
                                       const QString& sMotivo);
  // Writes the rows of a document and the NSU it reaches, in one transaction (inside the
  // caller's, when one is open, under a savepoint that a failure goes back to).
  void GravaDocumento(TLote& lote, const TDocumentoLote& d, qint64 iNSUItem);
  // The next SEQUENCIA of FAT_XMLNFE_RECEBIDO not yet in the table.
  int SequenciaLivre(TLote& lote);
  // Status of the middleware probe and its reason.
  QString ConsultaStatusNfceTeste(QString& sMotivo);

  TAplicacao& aplPv;
  TdmConexao& conPv;
  TdmGeralServer& geralPv;
  std::shared_ptr<ITrovDmsNfeCon> pPvBiblioteca;
};
