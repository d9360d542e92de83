// Client side of the NF-e events, the query, the DANFE settings, the access-key validation, the
// MF-e payment and the fiscal printer: what the client half adds to the server operations.

#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"
#include "fiscal/model/ChaveAcesso.h"
#include "modules/geral/Geral.h"

namespace {

// Event types for which EventoNFe passes true as the last argument of OrgaoEventoRevenda. The
// comparison is on the whole string, so a code with a space around it would count as not listed.
const QStringList Manifestacoes{QStringLiteral("210200"), QStringLiteral("210210"), QStringLiteral("210220"),
                                QStringLiteral("210240")};

// Turns a date and time into the text form the server operations exchange, in the application's
// configured formats. LeDataHora is its inverse, so the two must keep using the same formats and
// the same single space between date and time. An invalid value gives an empty text.
QString TextoDataHora(const QDateTime& dt)
{
  // Exactly midnight is treated as "no time": 5 March at 00:00 becomes the date alone, while 00:01
  // of the same day gets date and time.
  return dt.time() == QTime(0, 0) ? dt.toString(FormatoDataCurta())
                                  : dt.toString(FormatoDataCurta() + u' ' + FormatoHora());
}

// Reads back what TextoDataHora writes. Parts of the time that FormatoHora does not show are lost
// on the way.
QDateTime LeDataHora(const QString& s)
{
  // The full form is tried first; a text holding only a date fails it and is read as that day at
  // midnight. A text that fits neither form, the empty one included, gives an invalid QDateTime,
  // so callers can test isValid().
  const QDateTime dt = QDateTime::fromString(s, FormatoDataCurta() + u' ' + FormatoHora());
  return dt.isValid() ? dt : QDateTime(QDate::fromString(s, FormatoDataCurta()), QTime(0, 0));
}

} // namespace

// Adds the two values the server operation needs besides the caller's own, the time zone and the
// organ code, and forwards the rest. Status, protocol and both XML texts come back through the
// reference parameters, which are handed straight to the server half.
bool TFuncoesGeraisFiscal::EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                     const QString& pChaveAcesso, const QString& pWebService,
                                     const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                                     QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                     QString& pXmlEnvioEvento, const QString& pCNPJ)
{
  TServicosFiscais& s = pPvServidor->ServicosFiscais();
  // Looked up for the company and dealership given as parameters, whereas the events below that
  // call ObtemFusoHorario get the value of the application's current dealership.
  const int iFuso = s.FusoHorarioRevenda(pEmpresa, pRevenda);
  // The organ depends on the kind of event: "210210" is in Manifestacoes and asks with true, while
  // a type outside the list asks with false.
  const QString sOrgao = s.OrgaoEventoRevenda(pEmpresa, pRevenda, Manifestacoes.contains(pTipoEvento));
  return pPvServidor->EventoNFe(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento,
                                PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento,
                                iFuso, sOrgao, pCNPJ);
}

// Same pattern as EventoNFe, with the authorisation protocol of the invoice passed along as an
// extra input.
bool TFuncoesGeraisFiscal::EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                                 const QString& pChaveAcesso, const QString& pWebService,
                                                 const QString& sPfMotivoEvento, const QString& sPfProtAutNFe,
                                                 double PNrRequisicao, QString& pDescrStatus, QString& pProtEnvioEvento,
                                                 int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                                                 const QString& pCNPJ)
{
  // Comes from GER_REVENDA; when the value there is null or 0, the active time bias takes its
  // place, or 0 if that service is not set.
  const int iFuso = ObtemFusoHorario();
  const QString sOrgao = pPvServidor->ServicosFiscais().BuscaOrgaoEvento(pEmpresa, pRevenda);
  return pPvServidor->EventoProrrogSuspICMS(
      pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, sPfMotivoEvento, sPfProtAutNFe,
      PNrRequisicao, pDescrStatus, pProtEnvioEvento, pStatus, pXmlEvento, pXmlEnvioEvento, iFuso, sOrgao, pCNPJ);
}

// The two unnamed parameters are accepted but ignored: whatever time zone and organ a caller
// passes there, the server gets 0 and the organ looked up here.
bool TFuncoesGeraisFiscal::EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                                 const QString& pChaveAcesso, const QString& pWebService,
                                                 const QString& MotivoEvento, double PNrRequisicao,
                                                 QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                                                 QString& pXmlEvento, QString& pXmlEnvioEvento, int, const QString&,
                                                 const QString& pCNPJ, const QString& pCNPJAutorizado,
                                                 const QString& pTpAutorizacao)
{
  // The flag is fixed at true, the same request EventoNFe makes for the types in Manifestacoes,
  // whatever pTipoEvento holds.
  const QString sOrgao = pPvServidor->ServicosFiscais().OrgaoEventoRevenda(pEmpresa, pRevenda, true);
  return pPvServidor->EventoAtorInteressado(
      pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, MotivoEvento, PNrRequisicao, pDescrStatus,
      pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento, 0, sOrgao, pCNPJ, pCNPJAutorizado, pTpAutorizacao);
}

// Differs from the other events in that the organ is the constant "91" and does not depend on the
// dealership. The time zone is still read, by a database query, each time this is called.
bool TFuncoesGeraisFiscal::EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                        const QString& pChaveAcesso, const QString& pOrdem, const QString& pWebService,
                                        const QString& sPfMotivoEvento, const QString& sPfProtAutNFe,
                                        double PNrRequisicao, QString& pDescrStatus, QString& pProtEnvioEvento,
                                        int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                                        const QString& pCNPJ, const QString& pUNIDADE, double pIBS, double pCBS,
                                        double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS,
                                        const QDateTime& dtPfData, double pBC, double pPCRED_IBS, double pPCRED_CBS,
                                        int pCCredPres)
{
  return pPvServidor->EventoCBSIBS(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pOrdem, pWebService,
                                   sPfMotivoEvento, sPfProtAutNFe, PNrRequisicao, pDescrStatus, pProtEnvioEvento,
                                   pStatus, pXmlEvento, pXmlEnvioEvento, ObtemFusoHorario(), QStringLiteral("91"),
                                   pCNPJ, pUNIDADE, pIBS, pCBS, pQUANTIDADE, pCRED_IBS, pCRED_CBS, dtPfData, pBC,
                                   pPCRED_IBS, pPCRED_CBS, pCCredPres);
}

// The payment data (from sPfTPAG to dtPfDataRec) is forwarded unchecked and in the same order.
// Many neighbouring parameters are strings, so the compiler would not notice two of them swapped;
// compare both lists when changing either.
bool TFuncoesGeraisFiscal::EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                       const QString& pChaveAcesso, const QString& pWebService,
                                       const QString& sPfMotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                                       QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                       QString& pXmlEnvioEvento, const QString& pCNPJ, const QString& sPfTPAG,
                                       const QString& sPfIndPag, const QString& sPfCNPJPag, const QString& sPfUFPag,
                                       const QString& sPfCNPJIF, const QString& sPftBand, const QString& sPfcAut,
                                       const QString& sPfCNPJReceb, const QString& sPfUFReceb, double dPfValor,
                                       const QDateTime& dtPfDataRec)
{
  const int iFuso = ObtemFusoHorario();
  const QString sOrgao = pPvServidor->ServicosFiscais().BuscaOrgaoEvento(pEmpresa, pRevenda);
  return pPvServidor->EventoECONF(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                  sPfMotivoEvento, PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento,
                                  pXmlEnvioEvento, iFuso, sOrgao, pCNPJ, sPfTPAG, sPfIndPag, sPfCNPJPag, sPfUFPag,
                                  sPfCNPJIF, sPftBand, sPfcAut, sPfCNPJReceb, sPfUFReceb, dPfValor, dtPfDataRec);
}

// Takes no event type, web service or CNPJ, unlike the event methods above; only the time zone and
// organ are added.
bool TFuncoesGeraisFiscal::CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                                            const QString& MotivoCC, double PNrRequisicao, QString& pDescrStatus,
                                            QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                            QString& pXmlEnvioEvento)
{
  const int iFuso = ObtemFusoHorario();
  const QString sOrgao = pPvServidor->ServicosFiscais().BuscaOrgaoEvento(pEmpresa, pRevenda);
  return pPvServidor->CartaCorrecaoNFe(pEmpresa, pRevenda, pSequencia, pChaveAcesso, MotivoCC, PNrRequisicao,
                                       pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento, iFuso,
                                       sOrgao);
}

// Only the time zone is added, and it sits between pXmlCancel and pDanfe in the server's argument
// list, so the parameters of the two methods do not line up one to one.
bool TFuncoesGeraisFiscal::CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso,
                                      const QString& pProtocoloEmissao, const QString& pJustificativa,
                                      const QString& pWebService, const QString& pVersao, double PNrRequisicao,
                                      QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                                      QString& pXmlCancel, QString& pDanfe, const QString& sPfTipoEvento,
                                      int iPfSequencia)
{
  return pPvServidor->CancelaNFe(pEmpresa, pRevenda, pChaveAcesso, pProtocoloEmissao, pJustificativa, pWebService,
                                 pVersao, PNrRequisicao, pDescrStatusNFE, pProtocoloCancel, pStatus, pXmlCancel,
                                 ObtemFusoHorario(), pDanfe, sPfTipoEvento, iPfSequencia);
}

// The server operation exchanges the processing time as text, so the QDateTime is converted before
// the call and read back after it. The caller's value goes in as well: an invalid one is sent as
// an empty text, and if the text is still empty afterwards the result is invalid too.
void TFuncoesGeraisFiscal::ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                                       QDateTime& pDtHrProcessamento, int pRequisicao)
{
  QString sDataHora = TextoDataHora(pDtHrProcessamento);
  pPvServidor->ConsultaNfe(pChaveNFe, pStatus, pMotivo, pProtoco, sDataHora, pPvGeral->MensagemCallback(), pRequisicao);
  pDtHrProcessamento = LeDataHora(sDataHora);
}

// The integration type is both input and output; logo and watermark go by reference to the server.
void TFuncoesGeraisFiscal::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe,
                                            TTipoIntegracaoNFe& pTipoIntegracaoNFe, QString& pLogotipo,
                                            QString& pMarcaDagua, bool PUtiliza4DecimaisPecas)
{
  // A separate int is needed because an enum variable cannot be bound to an int reference.
  int iTipo = pTipoIntegracaoNFe;
  pPvServidor->CriaImprimeDanfe(pEmpresa, pRevenda, pChaveNFe, iTipo, pLogotipo, pMarcaDagua, PUtiliza4DecimaisPecas);
  // Only these two values are converted back. With another number the caller's variable keeps what
  // it had, so it never receives a value taken unchecked from the server half.
  if (iTipo == tiOrvane || iTipo == tiVexaTrov)
    pTipoIntegracaoNFe = TTipoIntegracaoNFe(iTipo);
}

// Runs from the cheapest check to the dearest: model, check digit, service availability, then the
// query itself. The first failure shows one warning and ends with false. A true result does not
// prove the key was queried, since empty keys and other models return at once.
bool TFuncoesGeraisFiscal::ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString& pChaveAcesso)
{
  // Shows the warning and returns false, so that each failing step can refuse and leave in a
  // single return statement.
  auto recusa = [](const QString& sStatus, const QString& sMotivo) {
    MensagemDlg(QStringLiteral("[Erro 2647] Não foi possível validar a chave de acesso.\r\nMotivo [%1] - [%2] ")
                    .arg(sStatus, sMotivo),
                mtWarning, mbOK);
    return false;
  };
  // Positions 21 and 22 of the key hold the document model. A text too short to reach them does
  // not compare equal to "55" either and also returns true.
  if (pChaveAcesso.isEmpty() || pChaveAcesso.mid(20, 2) != u"55")
    return true;
  QString sDigito;
  // The digit is computed over the first 43 characters and compared with the 44th, so a mistyped
  // key is refused without any network traffic.
  CalculaDigitoModulo11(pChaveAcesso.left(43), 9, false, sDigito);
  if (sDigito != pChaveAcesso.mid(43, 1))
    return recusa(QStringLiteral("99"), QStringLiteral("Chave de Acesso da Nota Fiscal Eletrônica inválida."));
  QString sDescricao, sStatus;
  // Description comes before status in this call, while recusa takes the status first.
  if (!VerificaServidoNFeZEP(pEmpresa, pRevenda, sDescricao, sStatus, false, QStringLiteral("NFe")))
    return recusa(sStatus, sDescricao);

  // The query goes to the key's own state; the application's address and state code are the
  // dealership's again when this ends, also after an exception.
  struct TRestaura
  {
    // Must stay the first member: members are initialised in declaration order, and the two below
    // read the old values through this reference.
    TAplicacao& apl;
    QString sUrl = apl.WsNfeConsultaProtocolo();
    int iUF = apl.NfeCodigoUf();
    ~TRestaura()
    {
      apl.SetWsNfeConsultaProtocolo(sUrl);
      apl.SetNfeCodigoUf(iUF);
    }
  } restaura{*pPvAplicacao};
  // The first two digits of the key are the state code: a key starting with "35" looks up the row
  // with COD_UF 35.
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral(
          "select WEB.PRO_NFECONSULTAPROTOCOLO, WEB.HOM_NFECONSULTAPROTOCOLO"
          " from GER_NFE_WEBSERVICE WEB, GER_ESTADO EST where WEB.WS_UF = EST.WS_UF and EST.COD_UF = :COD_UF"),
      {{QStringLiteral("COD_UF"), pChaveAcesso.left(2).toInt()}});
  // Environment 1 uses the PRO_ address and any other value the HOM_ one. Both setters must come
  // after restaura is built, or it would save the new values as the old ones.
  pPvAplicacao->SetWsNfeConsultaProtocolo(r.Texto(0, pPvAplicacao->NfeAmbiente() == 1
                                                         ? QStringLiteral("PRO_NFECONSULTAPROTOCOLO")
                                                         : QStringLiteral("HOM_NFECONSULTAPROTOCOLO")));
  pPvAplicacao->SetNfeCodigoUf(pChaveAcesso.left(2).toInt());
  QString sMotivo, sProtocolo;
  QDateTime dtProcessamento;
  // Overwrites the sStatus left by the availability check; protocol and processing time are not
  // used afterwards.
  ConsultaNfe(pChaveAcesso, sStatus, sMotivo, sProtocolo, dtProcessamento, 0);
  if (sStatus == u"100" || sStatus == u"150" || sStatus == u"124")
    return true;
  // The warning is shown before restaura is destroyed, so the application still holds the key's
  // state and address while the dialog is open.
  return recusa(sStatus, sMotivo);
}

// Supplies the message callback of pPvGeral, through which the server half can report to the user,
// as ConsultaNfe and ImpressoraFiscalOK do.
bool TFuncoesGeraisFiscal::ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString& pChave)
{
  return pPvServidor->ConciliarCFeMFE(pEmpresa, pRevenda, pOperacao, pChave, pPvGeral->MensagemCallback());
}

bool TFuncoesGeraisFiscal::ImpressoraFiscalOK(const QString& PCaixa)
{
  return pPvServidor->ImpressoraFiscalOK(PCaixa, pPvGeral->MensagemCallback());
}

// Uses the same text round trip for the reduction date as ConsultaNfe; the counters and the gross
// sale stay strings throughout.
void TFuncoesGeraisFiscal::RetornaDadosUltimaRedZOrvane(const QString& Pimpressora, QDateTime& PDataReducao,
                                                        QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                                        QString& PUltimaContadorCRO, QString& PUltimaVendaBruta)
{
  QString sData = TextoDataHora(PDataReducao);
  pPvServidor->RetornaDadosUltimaRedZOrvane(Pimpressora, sData, PUltimaContadorReducaoZ, PUltimaContadorCOO,
                                            PUltimaContadorCRO, PUltimaVendaBruta);
  // If the server half leaves a text that is no date, the caller's earlier date is replaced by an
  // invalid one.
  PDataReducao = LeDataHora(sData);
}
