// Voiding of number ranges, the query of a document and the DANFE print settings (see
// ServicosFiscais.h).

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "db/Conexao.h"
#include "fiscal/services/NfeDMSServer.h"

namespace {

// NFC-e (65) and CF-e SAT (59) go through the suite's NF-e middleware when the dealership uses it.
void DesviaMiddleware(TNfeObjeto& o, const QString& sModelo, const TAplicacao& apl)
{
  // Other models, or a dealership without NFC-e, keep the service type and address the caller has
  // set.
  if (!apl.UsaNFCe() || (sModelo != u"65" && sModelo != u"59"))
    return;
  // Replaces what the caller set before, so this must run after the caller's SetTipoServico and
  // SetUrlWebService and before Executa.
  o.SetTipoServico(sModelo == u"65" ? QStringLiteral("MD") : QStringLiteral("SS"));
  o.SetUrlWebService(apl.UrlVexaClient());
}

// Common end of InutilizaNFE and InutilizaNFEServer: the caller has filled in the addresses,
// certificate and environment, and this adds the range, runs the request and copies the answer
// out. The order of the two numbers is not checked here.
bool Inutiliza(TInutilizaNfe& i, int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
               double pNroFinal, const TAplicacao& apl, QString& pStatus, QString& pMotivo, QString& pProtocolo,
               QString& pXmlInutilizacao)
{
  i.Setano(pAno);
  i.modNF = pModelo;
  i.serie = pSerie;
  i.xJust = pJustificativa;
  i.nNFIni = pNroInicial;
  i.nNFFin = pNroFinal;
  i.SetVersao(apl.VersaoNfeOrigem());
  DesviaMiddleware(i, QString::number(pModelo), apl);
  // A voiding the authority refuses is a failure, its status, reason and document told all the same.
  const bool bResultado = i.Executa() && !StatusDeRecusa(i.Status());
  // Copied whatever bResultado says, so a caller that gets false can still show the status and
  // reason.
  pStatus = i.Status();
  pMotivo = i.Motivo();
  pProtocolo = i.Protocolo();
  pXmlInutilizacao = i.XmlInutilizacao;
  return bResultado;
}

} // namespace

// Takes the connection settings from the application's own configuration; InutilizaNFEServer does
// the same job with settings handed in by its caller.
bool TServicosFiscais::InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa,
                                    double pNroInicial, double pNroFinal, QString& pStatus, QString& pMotivo,
                                    QString& pProtocolo, QString& pXmlInutilizacao)
{
  TInutilizaNfe i(pPvBiblioteca);
  i.urlInutilizacao = aplPv.WsNfeInutilizacao();
  i.SetAmbiente(aplPv.NfeAmbiente());
  i.SetCodigoUF(aplPv.NfeCodigoUf());
  i.SetUrlWebService(aplPv.WsIntegracaoNfe());
  i.SetCnpj(aplPv.CNPJ());
  i.SetSerialCertificado(aplPv.NfeCertificado());
  i.SetPathCertificado(aplPv.PathCertificado());
  i.SetPasswordCertificado(aplPv.PasswordCertificado());
  i.SetTipoServico(aplPv.NfeTipoUtilizacao());
  return Inutiliza(i, pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, aplPv, pStatus, pMotivo,
                   pProtocolo, pXmlInutilizacao);
}

// The settings come from the arguments, but aplPv is still passed on: the layout version and the
// choice of the middleware, with its address, remain those of this application.
bool TServicosFiscais::InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa,
                                          double pNroInicial, double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente,
                                          const QString& pWsNfeInutilizacao, const QString& pNfeTipoUtilizacao,
                                          const QString& pWsIntegracaoNfe, const QString& pCNPJ,
                                          const QString& pNfeCertificado, const QString& pPathCertificado,
                                          const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo,
                                          QString& pProtocolo, QString& pXmlInutilizacao)
{
  TInutilizaNfe i(pPvBiblioteca);
  i.urlInutilizacao = pWsNfeInutilizacao;
  i.SetAmbiente(pNfeAmbiente);
  i.SetCodigoUF(pNfeCodigoUf);
  i.SetUrlWebService(pWsIntegracaoNfe);
  i.SetCnpj(pCNPJ);
  i.SetSerialCertificado(pNfeCertificado);
  i.SetPathCertificado(pPathCertificado);
  i.SetPasswordCertificado(pPasswordCertificado);
  i.SetTipoServico(pNfeTipoUtilizacao);
  return Inutiliza(i, pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, aplPv, pStatus, pMotivo,
                   pProtocolo, pXmlInutilizacao);
}

// Returns nothing and does not look at the result of Executa, so the caller must judge the outcome
// by pStatus and pMotivo. The callback and the last number are not used.
void TServicosFiscais::ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                                   QString& pDtHrProcessamento, TDBXCallback*, int)
{
  TConsultaNFe c(pPvBiblioteca);
  c.SetUrlConsultaNfe(aplPv.WsNfeConsultaProtocolo());
  c.SetAmbiente(aplPv.NfeAmbiente());
  c.SetCodigoUF(aplPv.NfeCodigoUf());
  c.SetUrlWebService(aplPv.WsIntegracaoNfe());
  c.SetCnpj(aplPv.CNPJ());
  c.SetSerialCertificado(aplPv.NfeCertificado());
  c.SetPathCertificado(aplPv.PathCertificado());
  c.SetPasswordCertificado(aplPv.PasswordCertificado());
  c.SetTipoServico(aplPv.NfeTipoUtilizacao());
  c.SetChaveNfe(pChaveNFe);
  c.SetVersao(aplPv.VersaoNfeOrigem());
  // In the 44-digit access key the model follows the state (2), year and month (4) and CNPJ (14),
  // thus at index 20. A key with "65" there goes to the middleware if NFC-e is in use; a key too
  // short gives an empty model and is not diverted.
  DesviaMiddleware(c, pChaveNFe.mid(20, 2), aplPv);
  c.Executa();
  pStatus = c.Status();
  pMotivo = c.Motivo();
  pProtoco = c.Protocolo();
  const QDateTime dt = c.DtHrProcessamento();
  // A time of exactly midnight is taken as a date without time and shown as the date alone. An
  // invalid date-time has no midnight time, takes the other branch and gives an empty text.
  pDtHrProcessamento = dt.time() == QTime(0, 0) ? dt.toString(FormatoDataCurta())
                                                : dt.toString(FormatoDataCurta() + u' ' + FormatoHora());
}

// Prints nothing itself: it hands back the logo and watermark that TImprimeDanfe finds for the
// document. Company and branch come from the arguments, not from aplPv, and the last flag is
// ignored.
void TServicosFiscais::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, int& pTipoIntegracaoNFe,
                                        QString& pLogotipo, QString& pMarcaDagua, bool)
{
  const TImprimeDanfe danfe(pEmpresa, pRevenda, conPv, pChaveNFe);
  // The integration type is the same for every document, whatever value the caller passed in.
  pTipoIntegracaoNFe = 0; // tiOrvane
  pLogotipo = danfe.Logotipo();
  pMarcaDagua = danfe.MarcaDagua();
}
