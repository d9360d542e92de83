// NF-e events sent to the authority: manifestations, correction letter, cancellation, ICMS
// extension, interested party, CBS/IBS and financial conciliation (see ServicosFiscais.h).

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "app/GravacaoArquivo.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "fiscal/services/NfeDMSServer.h"

#include <QDir>

namespace {

// Sends fiscal events and hands back status, protocol and XML. Most event calls fill a request
// record and pass it to one shared routine, which copies it with the application's settings into a
// TEvento, adds the fields particular to that event, may redirect it and runs it. Cancellation
// reuses the same preparation but drives its own run, since it picks address and organ from the
// database and may swap the application's addresses meanwhile. Status and description are written
// on failure too, protocol and XML only on success. The last lookups supply time zone and organ
// codes.
QVariantMap Chave(int pEmpresa, int pRevenda)
{
  // These names must match the :EMPRESA and :REVENDA placeholders in the queries that bind this
  // map.
  return {{QStringLiteral("EMPRESA"), pEmpresa}, {QStringLiteral("REVENDA"), pRevenda}};
}

// The model is the 21st and 22nd characters of the access key, such as 55 or 65. A key too short
// to reach them gives an empty text.
QString Modelo(const QString& sChave) { return sChave.mid(20, 2); }

// The status as a number; 99 when it is not one.
int StatusNumerico(const QString& sStatus)
{
  // toInt reports failure through the flag, so an empty or non-numeric status becomes 99 rather
  // than 0. "135" gives 135 and "07000" gives 7000.
  bool bOk = false;
  const int i = sStatus.toInt(&bOk);
  return bOk ? i : 99;
}

// Pads to at least two digits: 1 gives "01", 12 gives "12". 100 stays "100", the longest sequence
// SalvaXmlEvento accepts after the key.
QString Sequencia(int i) { return QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')); }

} // namespace

// The switches to the suite's NF-e middleware for NFC-e (model 65) and CF-e SAT (model 59). Named
// apart from the file's helpers: the service's request (TPedidoEvento) holds one.
namespace EventosNfe {
// A redirects models 65 and 59, and B only 65. C changes the address for every model but 55, and
// the service type just for 65 and 59.
enum class TDesvio { Nenhum, A, B, C };
} // namespace EventosNfe

namespace {

using EventosNfe::TDesvio;

// Must run after PreparaEvento, which sets the ordinary address and service type that this
// replaces. Run earlier, its choice would be overwritten.
void AplicaDesvio(TEvento& e, TDesvio desvio, const TAplicacao& apl)
{
  // Without NFC-e in use the event keeps the ordinary address, whatever its model.
  if (desvio == TDesvio::Nenhum || !apl.UsaNFCe())
    return;
  const QString sModelo = Modelo(e.ChaveNfe);
  switch (desvio) {
  case TDesvio::A:
  case TDesvio::B:
    // Model 59 passes this test under A but not under B. Under B a model 59 event keeps what
    // PreparaEvento set.
    if (sModelo == u"65" || (desvio == TDesvio::A && sModelo == u"59")) {
      e.SetTipoServico(sModelo == u"65" ? QStringLiteral("MD") : QStringLiteral("SS"));
      e.SetUrlWebService(apl.UrlVexaClient());
    }
    break;
  case TDesvio::C:
    // The test is "not 55" rather than a list, so a model other than 65 or 59 gets the new address
    // while its service type stays as prepared.
    if (sModelo != u"55") {
      e.SetUrlWebService(apl.UrlVexaClient());
      if (sModelo == u"65")
        e.SetTipoServico(QStringLiteral("MD"));
      else if (sModelo == u"59")
        e.SetTipoServico(QStringLiteral("SS"));
    }
    break;
  // Already handled by the early return; the case is listed so that the switch names every value.
  case TDesvio::Nenhum: break;
  }
}

} // namespace

// Callers fill this by position in braces, so the order of the fields is part of its use:
// inserting or moving one would shift values into the wrong fields. Those left out of the braces
// keep the defaults given here.
struct TServicosFiscais::TPedidoEvento
{
  QString sTipo;
  QString sChave;
  QString sMotivo;
  // When true, PreparaEvento strips blanks from both ends of sMotivo; otherwise the text goes as
  // received.
  bool bAparaMotivo = false;
  int iSequencia = 1;
  double dLote = 0;
  int iFuso = 0;
  QString sOrgao{};
  // Empty means the dealership's own CNPJ, filled in by PreparaEvento.
  QString sCnpj{};
  QString sUrlEvento{};
  TDesvio desvio = TDesvio::Nenhum;
  // The one status on which ExecutaEvento writes the returned XML to disk. It has no say in
  // whether the event counts as successful.
  QString sStatusSalvar{};
  // The last part of the saved file's name, before ".xml".
  QString sSufixo = QStringLiteral("eve");
};

// Fills the event from the application's settings and the request. It sets every value it covers
// unconditionally, so whatever a caller wants different, such as CancelaNFe's UF code, must be set
// afterwards.
void TServicosFiscais::PreparaEvento(TEvento& e, const TPedidoEvento& p)
{
  e.UrlEvento = p.sUrlEvento;
  e.SetCnpj(p.sCnpj.isEmpty() ? aplPv.CNPJ() : p.sCnpj);
  e.SetAmbiente(aplPv.NfeAmbiente());
  e.SetCodigoUF(aplPv.NfeCodigoUf());
  // A provisional address: AplicaDesvio may replace it, along with the service type set below.
  e.SetUrlWebService(aplPv.WsIntegracaoNfe());
  e.SetSerialCertificado(aplPv.NfeCertificado());
  e.SetPathCertificado(aplPv.PathCertificado());
  e.SetPasswordCertificado(aplPv.PasswordCertificado());
  e.SetTipoServico(aplPv.NfeTipoUtilizacao());
  e.TipoEvento = p.sTipo;
  e.ChaveNfe = p.sChave;
  e.FusoLocal = p.iFuso;
  e.DtHrRequisicao = conPv.DataHora(false, true);
  e.MotivoOUCorrecao = p.bAparaMotivo ? p.sMotivo.trimmed() : p.sMotivo;
  e.Sequencia = p.iSequencia;
  e.Lote = p.dLote;
  e.SetVersao(aplPv.VersaoNfeOrigem());
  e.OrgaoRecepcaoEve = p.sOrgao;
  e.sPbDominioAmbienteNacional = sPbDominioAmbienteNacional;
}

// Answers an empty text on success and otherwise the reason, which callers append to the status
// description. The checks go from name to folder, so nothing is created on disk for a rejected
// name.
QString TServicosFiscais::SalvaXmlEvento(const QString& sPasta, const QString& sNome, const QString& sXml,
                                         const QString& sSufixo)
{
  // The name is an access key (digits, and letters only in the issuer's CNPJ) and a sequence of
  // digits, so the file stays inside the folder.
  bool bNomeValido = sNome.size() <= 44 + 3 && ChaveAcessoValida(QStringView(sNome).left(44));
  // Compares with the plain digits 0 to 9 because QChar::isDigit would also accept digits of other
  // scripts. For a bare 44-character key, as cancellation passes, there is nothing left to loop
  // over.
  for (QChar c : QStringView(sNome).mid(44))
    bNomeValido = bNomeValido && c >= u'0' && c <= u'9';
  if (!bNomeValido)
    return QStringLiteral("chave de acesso inválida [%1]").arg(sNome);
  if (sPasta.trimmed().isEmpty())
    return QStringLiteral("pasta das notas emitidas não configurada");
  // mkpath also creates missing parent folders and answers true when the folder already exists.
  if (!QDir().mkpath(sPasta))
    return QStringLiteral("não foi possível criar a pasta [%1]").arg(sPasta);
  // With sequence 1 and suffix "eve" the name is the key followed by "01-eve.xml".
  const QString sArquivo = QDir(sPasta).filePath(sNome + u'-' + sSufixo + QStringLiteral(".xml"));
  QString sTexto = sXml;
  // Line ends become CRLF in two steps. Reducing existing CRLF to LF first keeps the second
  // replacement from turning them into CR CR LF.
  sTexto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  // Written beside the old file and put in its place only when whole.
  QString sErro;
  SubstituiArquivo(sArquivo, sTexto.toUtf8(), &sErro);
  return sErro;
}

// The shared path of the event calls other than cancellation. The order matters: general settings
// first, then the event's own fields, which may override them, then the redirection, which has the
// last word on address and service type.
bool TServicosFiscais::ExecutaEvento(const TPedidoEvento& pedido, const std::function<void(TEvento&)>& fProprias,
                                     QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus,
                                     QString& pXmlEvento, QString& pXmlEnvioEvento)
{
  TEvento e(pPvBiblioteca);
  PreparaEvento(e, pedido);
  // Events with no fields of their own pass {}, an empty function; calling it would throw
  // std::bad_function_call.
  if (fProprias)
    fProprias(e);
  AplicaDesvio(e, pedido.desvio, aplPv);
  // An event the authority refuses is a failure: its outputs are not written.
  const bool bResultado = e.Executa() && !StatusDeRecusa(e.Status());
  QString sFalhaGravacao;
  if (bResultado) {
    pXmlEvento = e.XmlRetorno();
    pXmlEnvioEvento = e.XmlEnvioEvento();
    pProtocoloEvento = e.ProtocoloEvento();
    // Narrower than success: an accepted event with another status returns true and fills the
    // outputs, but leaves no file.
    if (e.Status() == pedido.sStatusSalvar)
      sFalhaGravacao = SalvaXmlEvento(aplPv.PathNfeEmitida(), pedido.sChave + Sequencia(e.Sequencia), e.XmlRetorno(),
                                      pedido.sSufixo);
  }
  // Set outside the success branch, so that the caller also learns why an event failed.
  pDescrStatus = e.Motivo();
  // A failed write does not turn the result into false, because the authority has already accepted
  // the event. The caller hears of it only through this description.
  if (!sFalhaGravacao.isEmpty())
    pDescrStatus += QStringLiteral(" [XML de retorno não salvo: ") + sFalhaGravacao + u']';
  pStatus = StatusNumerico(e.Status());
  return bResultado;
}

// The unnamed parameters are ignored. The reason text goes untrimmed, unlike in the extension,
// CBS/IBS, conciliation and correction letter events.
bool TServicosFiscais::EventoNFe(int, int, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                 const QString&, const QString& MotivoEvento, double PNrRequisicao,
                                 QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                 QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao, const QString& pCNPJ)
{
  static const QStringList lManifestacoes{QStringLiteral("210200"), QStringLiteral("210210"), QStringLiteral("210220"),
                                          QStringLiteral("210240")};
  TPedidoEvento p{pTipoEvento, pChaveAcesso, MotivoEvento, false, pSequencia, PNrRequisicao, pFusoLocal, POrgao, pCNPJ};
  // The four listed types go to the recipient manifestation address when one is configured. Other
  // types, and these when it is empty, go to the general event address.
  p.sUrlEvento = lManifestacoes.contains(pTipoEvento) && !aplPv.WsNfeManifestoDest().isEmpty()
                     ? aplPv.WsNfeManifestoDest()
                     : aplPv.WsNfeEvento();
  p.desvio = TDesvio::A;
  p.sStatusSalvar = QStringLiteral("135");
  return ExecutaEvento(p, {}, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

// Leaves the redirection at Nenhum, so the ordinary address and service type stand for every
// model. The XML is saved on status 128, not on 135 as in EventoNFe.
bool TServicosFiscais::EventoProrrogSuspICMS(int, int, int pSequencia, const QString& pTipoEvento,
                                             const QString& pChaveAcesso, const QString&, const QString& MotivoEvento,
                                             const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                                             QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                             QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                                             const QString& pCNPJ)
{
  TPedidoEvento p{pTipoEvento, pChaveAcesso, MotivoEvento, true, pSequencia, PNrRequisicao, pFusoLocal, POrgao, pCNPJ};
  p.sUrlEvento = aplPv.WsNfeEvento();
  p.sStatusSalvar = QStringLiteral("128");
  // The lambda captures by reference; this holds because ExecutaEvento calls it before returning,
  // while the arguments still exist.
  return ExecutaEvento(
      p, [&](TEvento& e) { e.ProtAutNFe = sPfProtAutNFe; }, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento,
      pXmlEnvioEvento);
}

// Takes its address from the recipient manifestation setting alone, whatever the event type.
// Redirection B means that only model 65 goes to the middleware.
bool TServicosFiscais::EventoAtorInteressado(int, int, int pSequencia, const QString& pTipoEvento,
                                             const QString& pChaveAcesso, const QString&, const QString& MotivoEvento,
                                             double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento,
                                             int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                                             int pFusoLocal, const QString& POrgao, const QString& pCNPJ,
                                             const QString& pCNPJAutorizado, const QString& pTpAutorizacao)
{
  TPedidoEvento p{pTipoEvento, pChaveAcesso, MotivoEvento, false, pSequencia, PNrRequisicao, pFusoLocal, POrgao, pCNPJ};
  p.sUrlEvento = aplPv.WsNfeManifestoDest();
  p.desvio = TDesvio::B;
  p.sStatusSalvar = QStringLiteral("128");
  return ExecutaEvento(
      p,
      [&](TEvento& e) {
        e.SetCpfCnpjAutorizado(pCNPJAutorizado);
        e.TpAutorizacao = pTpAutorizacao;
      },
      pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

// The caller supplies the event address, so none of the application's event addresses is
// consulted, and no redirection applies.
bool TServicosFiscais::EventoCBSIBS(int, int, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                    const QString& pOrdem, const QString& pWebService, const QString& MotivoEvento,
                                    const QString& sPfProtAutNFe, double PNrRequisicao, QString& pDescrStatus,
                                    QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                    QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                                    const QString& pCNPJ, const QString& pUNIDADE, double pIBS, double pCBS,
                                    double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, const QDateTime& dtPfData,
                                    double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres)
{
  TPedidoEvento p{pTipoEvento, pChaveAcesso, MotivoEvento, true, pSequencia, PNrRequisicao, pFusoLocal, POrgao, pCNPJ};
  p.sUrlEvento = pWebService;
  p.sStatusSalvar = QStringLiteral("128");
  return ExecutaEvento(
      p,
      [&](TEvento& e) {
        e.ProtAutNFe = sPfProtAutNFe;
        e.Ordem = pOrdem;
        e.Unidade = pUNIDADE;
        e.vIBS = pIBS;
        e.vCBS = pCBS;
        e.vQUANTIDADE = pQUANTIDADE;
        // The names are easy to cross: parameter pCRED_IBS goes to vCRED_IBS, while pPCRED_IBS
        // goes to the event's pCRED_IBS below. The CBS pair follows the same pattern.
        e.vCRED_IBS = pCRED_IBS;
        e.vCRED_CBS = pCRED_CBS;
        // DPag is shared with EventoECONF, which fills it with its own date.
        e.DPag = dtPfData;
        e.vBC = pBC;
        e.pCRED_IBS = pPCRED_IBS;
        e.pCRED_CBS = pPCRED_CBS;
        e.cCredPres = pCCredPres;
      },
      pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

// Sends the payment details of the conciliation. Redirection C applies, so every model but 55 goes
// to the middleware when NFC-e is in use.
bool TServicosFiscais::EventoECONF(int, int, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                                   const QString&, const QString& MotivoEvento, double PNrRequisicao,
                                   QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                   QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao,
                                   const QString& pCNPJ, const QString& sPfTPAG, const QString& sPfIndPag,
                                   const QString& sPfCNPJPag, const QString& sPfUFPag, const QString& sPfCNPJIF,
                                   const QString& sPftBand, const QString& sPfcAut, const QString& sPfCNPJReceb,
                                   const QString& sPfUFReceb, double dPfValor, const QDateTime& dtPfDataRec)
{
  TPedidoEvento p{pTipoEvento, pChaveAcesso, MotivoEvento, true, pSequencia, PNrRequisicao, pFusoLocal, POrgao, pCNPJ};
  p.sUrlEvento = aplPv.WsNfeEvento();
  p.desvio = TDesvio::C;
  p.sStatusSalvar = QStringLiteral("128");
  return ExecutaEvento(
      p,
      [&](TEvento& e) {
        e.IndPag = sPfIndPag;
        e.TPag = sPfTPAG;
        e.VPag = dPfValor;
        e.DPag = dtPfDataRec;
        e.CNPJPag = sPfCNPJPag;
        e.UFPag = sPfUFPag;
        e.CNPJIF = sPfCNPJIF;
        e.tBand = sPftBand;
        e.cAut = sPfcAut;
        e.CNPJReceb = sPfCNPJReceb;
        e.UFReceb = sPfUFReceb;
      },
      pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TServicosFiscais::CartaCorrecaoNFe(int, int, int pSequencia, const QString& pChaveAcesso, const QString& MotivoCC,
                                        double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento,
                                        int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                                        const QString& POrgao)
{
  // The event type is fixed, and the braces stop before the CNPJ, so the dealership's own is used.
  TPedidoEvento p{
      QStringLiteral("110110"), pChaveAcesso, MotivoCC, true, pSequencia, PNrRequisicao, pFusoLocal, POrgao};
  // Prefers the correction letter's own address and falls back to the general one.
  // BuscaOrgaoEvento makes the same test to choose its organ column, so the two must change
  // together.
  p.sUrlEvento = aplPv.WsNfeCartaCorrecao().isEmpty() ? aplPv.WsNfeEvento() : aplPv.WsNfeCartaCorrecao();
  p.desvio = TDesvio::C;
  p.sStatusSalvar = QStringLiteral("135");
  // Keeps the letter's file apart from another event's for the same key and sequence: "01-cce.xml"
  // against "01-eve.xml".
  p.sSufixo = QStringLiteral("cce");
  return ExecutaEvento(p, {}, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

// Overwrites the application's cancellation and event addresses with those of the contingency UF.
// It does not put the old ones back: the caller must, as CancelaNFe does with TRestaura.
void TServicosFiscais::CarregaWsCancelamentoContingencia(int pEmpresa, int pRevenda)
{
  const TResultadoConsulta r = conPv.Consulta(
      QStringLiteral("select WEB.PRO_NFECANCELAMENTO, WEB.HOM_NFECANCELAMENTO, WEB.PRO_NFEEVENTO, WEB.HOM_NFEEVENTO"
                     " from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where REV.EMPRESA = :EMPRESA"
                     " and REV.REVENDA = :REVENDA and REV.NFE_UF_CONTINGENCIA = WEB.WS_UF"),
      Chave(pEmpresa, pRevenda));
  // Environment 1 reads the PRO_ columns, and any other value reads the HOM_ ones.
  const QString sPrefixo = aplPv.NfeAmbiente() == 1 ? QStringLiteral("PRO_") : QStringLiteral("HOM_");
  aplPv.SetWsNfeCancelamento(r.Texto(0, sPrefixo + QStringLiteral("NFECANCELAMENTO")));
  aplPv.SetWsNfeEvento(r.Texto(0, sPrefixo + QStringLiteral("NFEEVENTO")));
}

// Despite the name, the answer is an organ code, "91", or an empty text when the authoriser is not
// of type SV. It is not the type itself.
QString TServicosFiscais::RetornaTipoAutorizado(int pEmpresa, int pRevenda)
{
  // A virtual authoriser's events go to the national environment, organ 91: the code the event
  // requests and the client's organ lookup use for it.
  const TResultadoConsulta r =
      conPv.Consulta(QStringLiteral("select WEB.TIPO_AUTORIZADO from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                                    " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA"
                                    " and REV.NFE_UF_NORMAL = WEB.WS_UF"),
                     Chave(pEmpresa, pRevenda));
  return r.Texto(0, QStringLiteral("TIPO_AUTORIZADO")) == u"SV" ? QStringLiteral("91") : QString();
}

// pProtocoloCancel is both input and output: a protocol received there is sent and left unchanged,
// otherwise it receives the event's protocol. pDanfe is written only for an accepted model 59 or
// 65 with NFC-e in use.
bool TServicosFiscais::CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso,
                                  const QString& pProtocoloEmissao, const QString& pJustificativa, const QString&,
                                  const QString&, double PNrRequisicao, QString& pDescrStatusNFE,
                                  QString& pProtocoloCancel, int& pStatus, QString& pXmlCancel, int pFusoLocal,
                                  QString& pDanfe, const QString& sPfTipoEvento, int iPfSequencia)
{
  // The application's two addresses are the dealership's again when the call ends, whatever
  // happened.
  struct TRestaura
  {
    // Must stay the first member: the two copies below are initialised from it, in order of
    // declaration, before any address is replaced.
    TAplicacao& apl;
    QString sEvento = apl.WsNfeEvento();
    QString sCancelamento = apl.WsNfeCancelamento();
    ~TRestaura()
    {
      apl.SetWsNfeEvento(sEvento);
      apl.SetWsNfeCancelamento(sCancelamento);
    }
  } restaura{aplPv};

  // The 35th character of the key is the emission type. For 6 and 7 the contingency addresses must
  // be loaded here, before the address is chosen further down.
  const QString sEmissao = pChaveAcesso.mid(34, 1);
  if (sEmissao == u"6" || sEmissao == u"7")
    CarregaWsCancelamentoContingencia(pEmpresa, pRevenda);

  // An empty type means the ordinary cancellation, 110111. Only three fields are given, so the
  // organ stays empty and the CNPJ is the dealership's.
  TPedidoEvento p{sPfTipoEvento.isEmpty() ? QStringLiteral("110111") : sPfTipoEvento, pChaveAcesso, pJustificativa};
  p.dLote = PNrRequisicao;
  p.iFuso = pFusoLocal;
  // The starting value, which stands for type 110001 and whenever the lookups below find no organ.
  int iCodigoUF = aplPv.NfeCodigoUf();
  if (sPfTipoEvento == u"110001") {
    p.sUrlEvento = aplPv.WsNfeEvento();
  } else {
    const bool bCancelamento = !aplPv.WsNfeCancelamento().isEmpty();
    p.sUrlEvento = bCancelamento ? aplPv.WsNfeCancelamento() : aplPv.WsNfeEvento();
    // The organ column follows the address just chosen: in environment 1 with a cancellation
    // address it is PRO_ORGAO_CANCEL, without one PRO_ORGAO_EVENTO.
    const QString sColuna = (aplPv.NfeAmbiente() == 1 ? QStringLiteral("PRO_") : QStringLiteral("HOM_")) +
                            (bCancelamento ? QStringLiteral("ORGAO_CANCEL") : QStringLiteral("ORGAO_EVENTO"));
    // A column name cannot be a bound parameter, so it is put into the text with arg. It is built
    // from the constants above, never from input.
    const QString sOrgao =
        conPv
            .Consulta(QStringLiteral("select WEB.%1 from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                                     " where REV.NFE_UF_NORMAL = WEB.WS_UF and REV.EMPRESA = :EMPRESA"
                                     " and REV.REVENDA = :REVENDA")
                          .arg(sColuna),
                      Chave(pEmpresa, pRevenda))
            .Texto(0, sColuna);
    // Empty and "0" both count as not configured. An authoriser of type SV then gives 91, and any
    // other keeps the application's UF code. A configured "35" would give 35.
    if (sOrgao.isEmpty() || sOrgao == u"0") {
      const QString sTipo = RetornaTipoAutorizado(pEmpresa, pRevenda);
      if (!sTipo.isEmpty())
        iCodigoUF = sTipo.toInt();
    } else {
      iCodigoUF = sOrgao.toInt();
    }
  }

  TEvento e(pPvBiblioteca);
  // The event is created before the request is complete so that a sequence of 0 can take TEvento's
  // own initial value. PreparaEvento would otherwise overwrite it with the request's default.
  p.iSequencia = iPfSequencia != 0 ? iPfSequencia : e.Sequencia;
  PreparaEvento(e, p);
  // Must follow PreparaEvento, which sets the application's UF code.
  e.SetCodigoUF(iCodigoUF);
  // Copied before the run, because pProtocoloCancel may be overwritten with the result. The
  // literal text "null" counts as no protocol, and the emission protocol is sent instead.
  const QString sProtocoloRecebido = pProtocoloCancel;
  const bool bSemProtocolo = sProtocoloRecebido.isEmpty() || sProtocoloRecebido == u"null";
  e.Protocolo = bSemProtocolo ? pProtocoloEmissao : sProtocoloRecebido;
  AplicaDesvio(e, TDesvio::A, aplPv);
  const bool bResultado = e.Executa() && !StatusDeRecusa(e.Status());

  QString sFalhaGravacao;
  if (bResultado) {
    const QString sModelo = Modelo(pChaveAcesso);
    if (bSemProtocolo)
      pProtocoloCancel = e.ProtocoloEvento();
    // For these models the result comes from the event's XmlCompactado and Danfe, and no file is
    // written here.
    if ((sModelo == u"59" || sModelo == u"65") && aplPv.UsaNFCe()) {
      pXmlCancel = e.XmlCompactado;
      pDanfe = e.Danfe;
    } else {
      pXmlCancel = e.XmlRetorno();
      static const QStringList lAceitos{QStringLiteral("101"), QStringLiteral("135"), QStringLiteral("151"),
                                        QStringLiteral("155"), QStringLiteral("07000")};
      // Compared as text, so "07000" needs its leading zero here although pStatus later carries
      // 7000. The file name has no sequence: a later cancellation of the same key replaces it.
      if (lAceitos.contains(e.Status()))
        sFalhaGravacao = SalvaXmlEvento(aplPv.PathNfeEmitida(), pChaveAcesso, e.XmlRetorno(), QStringLiteral("can"));
    }
  }
  pDescrStatusNFE = e.Motivo();
  if (!sFalhaGravacao.isEmpty())
    pDescrStatusNFE += QStringLiteral(" [XML de retorno não salvo: ") + sFalhaGravacao + u']';
  pStatus = StatusNumerico(e.Status());
  return bResultado;
}

// A zone of 0 in the dealership's record counts as not set. ObtemActiveTimeBias is then asked, if
// one is assigned; without it the answer is 0.
int TServicosFiscais::FusoHorarioRevenda(int pEmpresa, int pRevenda)
{
  const int iFuso =
      conPv
          .Consulta(
              QStringLiteral("select FUSO_HORARIO from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
              Chave(pEmpresa, pRevenda))
          .Inteiro(0, QStringLiteral("FUSO_HORARIO"));
  return iFuso != 0 ? iFuso : (ObtemActiveTimeBias ? ObtemActiveTimeBias() : 0);
}

namespace {

QString OrgaoDoEstado(TdmConexao& con, const QString& sUF)
{
  return con
      .Consulta(QStringLiteral("select ORGAO_RECEPCAO_EVENTO_NFE from GER_ESTADO where UF = :UF"),
                {{QStringLiteral("UF"), sUF}})
      .Texto(0, QStringLiteral("ORGAO_RECEPCAO_EVENTO_NFE"));
}

} // namespace

// Tries three sources in order: the organ configured for the normal UF, "91" for an authoriser of
// type SV, and the organ of the dealership's state.
QString TServicosFiscais::BuscaOrgaoEvento(int pEmpresa, int pRevenda)
{
  const TResultadoConsulta r = conPv.Consulta(
      QStringLiteral("select WEB.TIPO_AUTORIZADO, WEB.PRO_ORGAO_EVENTO, WEB.HOM_ORGAO_EVENTO, WEB.PRO_ORGAO_CCORRECAO,"
                     " WEB.HOM_ORGAO_CCORRECAO from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                     " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA and REV.NFE_UF_NORMAL = WEB.WS_UF"),
      Chave(pEmpresa, pRevenda));
  const QString sColuna =
      (aplPv.NfeAmbiente() == 1 ? QStringLiteral("PRO_") : QStringLiteral("HOM_")) +
      (aplPv.WsNfeCartaCorrecao().isEmpty() ? QStringLiteral("ORGAO_EVENTO") : QStringLiteral("ORGAO_CCORRECAO"));
  const QString sOrgao = r.Texto(0, sColuna);
  // "0" is treated like an empty column, so it moves on to the next source instead of being
  // returned as an organ.
  if (!sOrgao.isEmpty() && sOrgao != u"0")
    return sOrgao;
  if (r.Texto(0, QStringLiteral("TIPO_AUTORIZADO")) == u"SV")
    return QStringLiteral("91");
  // Through the statement API: a failed lookup of the state's organ answers the empty text.
  return conPv.ExecutaSQLString(QStringLiteral("select ORGAO_RECEPCAO_EVENTO_NFE from GER_ESTADO where UF = ") +
                                QuotedStr(aplPv.UFRevenda()));
}

// A shorter lookup than BuscaOrgaoEvento: it has no step for type SV, and only an empty column
// leads to the state's organ. A configured "0" is returned as it stands.
QString TServicosFiscais::OrgaoEventoRevenda(int pEmpresa, int pRevenda, bool bManifestacao)
{
  // In environment 1 a manifestation reads PRO_ORGAO_MANDEST, and any other event
  // PRO_ORGAO_EVENTO.
  const QString sColuna = (aplPv.NfeAmbiente() == 1 ? QStringLiteral("PRO_") : QStringLiteral("HOM_")) +
                          (bManifestacao ? QStringLiteral("ORGAO_MANDEST") : QStringLiteral("ORGAO_EVENTO"));
  const QString sOrgao = conPv
                             .Consulta(QStringLiteral("select WEB.%1 from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                                                      " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA"
                                                      " and REV.NFE_UF_NORMAL = WEB.WS_UF")
                                           .arg(sColuna),
                                       Chave(pEmpresa, pRevenda))
                             .Texto(0, sColuna);
  return sOrgao.isEmpty() ? OrgaoDoEstado(conPv, aplPv.UFRevenda()) : sOrgao;
}
