// The dealership's NF-e settings and the availability check of the fiscal services.

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/services/NfeDMSServer.h"
#include "platform/Utilitarios.h"

#include <QDate>

namespace {

// The services with an address per state, in the order of the application's properties.
struct TServicoNfe
{
  // The column name without its environment prefix: "NFEEVENTO" stands for both PRO_NFEEVENTO and
  // HOM_NFEEVENTO.
  const char* sColuna;
  void (TAplicacao::*pNormal)(const QString&);
  void (TAplicacao::*pContingencia)(const QString&); // null: not loaded for the contingency state
};

// This table drives both the select lists and the loops that store the answers, so a new row is
// queried and loaded without further code. Its PRO_ and HOM_ columns must exist in
// GER_NFE_WEBSERVICE, or the whole query fails.
const TServicoNfe Servicos[] = {
    {"NFERECEPCAO", &TAplicacao::SetWsNfeRecepcao, &TAplicacao::SetWsNfeRecepcaoSVC},
    {"NFERETRECEPCAO", &TAplicacao::SetWsNfeRetRecepcao, &TAplicacao::SetWsNfeRetRecepcaoSVC},
    {"NFECANCELAMENTO", &TAplicacao::SetWsNfeCancelamento, &TAplicacao::SetWsNfeCancelamentoSVC},
    {"NFEINUTILIZACAO", &TAplicacao::SetWsNfeInutilizacao, &TAplicacao::SetWsNfeInutilizacaoSVC},
    {"NFECONSULTAPROTOCOLO", &TAplicacao::SetWsNfeConsultaProtocolo, &TAplicacao::SetWsNfeConsultaProtocoloSVC},
    {"NFESTATUSSERVICO", &TAplicacao::SetWsNfeStatusServico, &TAplicacao::SetWsNfeStatusServicoSVC},
    {"NFEEVENTO", &TAplicacao::SetWsNfeEvento, &TAplicacao::SetWsNfeEventoSVC},
    {"CARTA_CORRECAO", &TAplicacao::SetWsNfeCartaCorrecao, &TAplicacao::SetWsNfeCartaCorrecaoSVC},
    {"MANIFESTO_DEST", &TAplicacao::SetWsNfeManifestoDest, nullptr},
    {"DISTRIBUICAO_NFE", &TAplicacao::SetWsNfeDistribuicaoDFe, nullptr},
    {"DISTRIBUICAO_CTE", &TAplicacao::SetWsNfeDistribuicaoCTe, nullptr},
};

// The production and homologation columns of every service, for the select list.
QString ColunasServicos()
{
  // One arg call replaces both %1 marks, so "NFEEVENTO" adds ", WEB.PRO_NFEEVENTO,
  // WEB.HOM_NFEEVENTO". The leading comma means the result can only follow a list that already has
  // a column.
  QString s;
  for (const TServicoNfe& servico : Servicos)
    s += QStringLiteral(", WEB.PRO_%1, WEB.HOM_%1").arg(QLatin1String(servico.sColuna));
  return s;
}

// The names must match the :EMPRESA and :REVENDA placeholders of both queries below.
QVariantMap ChaveParametros(int pEmpresa, int pRevenda)
{
  return {{QStringLiteral("EMPRESA"), pEmpresa}, {QStringLiteral("REVENDA"), pRevenda}};
}

} // namespace

// Works in layers whose order matters: the dealership's own values, the addresses of its
// environment, the middleware's replacements, the utilisation type for SAT, and last the
// contingency state's services. Later layers overwrite or read what earlier ones stored in the
// application object.
void TServicosFiscais::CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota)
{
  // The joins are inner joins, so a dealership whose UF or NFE_UF_NORMAL has no counterpart gives
  // no row, just like an unknown dealership.
  const TResultadoConsulta r = conPv.Consulta(
      QStringLiteral("select REV.TIPO_UTILIZACAO_NFE, REV.WS_INTEGRACAO_NFE, REV.PATH_SCHEMA_NFE,"
                     " REV.WS_RECEPCAO_DPEC_HOM, REV.WS_RECEPCAO_DPEC_PRO, REV.NFE_AMBIENTE, REV.PATH_CERTIFICADO,"
                     " REV.PASSWORD_CERTIFICADO, REV.NFE_CERTIFICADO, REV.NFE_UF_NORMAL, REV.NFE_UF_CONTINGENCIA,"
                     " REV.PASTA_NFE_EMITIDA, REV.USA_NFCE, REV.NFCE_ENDERECO, REV.DIR_ARQUIVOS_TXT,"
                     " REV.NFE_TIPO_CONTINGENCIA, REV.NFE_TIPO_SVC, REV.SISTEMA_SAT, REV.CNPJ,"
                     " REV.DOWNLOAD_DOC_CNPJ_REVENDA, REV.UF, EST.COD_UF, EMP.TIPOINT_NFE, WEB.VERSAO,"
                     " WEB.TIPO_SINCRONIA") +
          ColunasServicos() +
          QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB, GER_ESTADO EST, GER_EMPRESA EMP"
                         " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA and REV.UF = EST.UF"
                         " and REV.NFE_UF_NORMAL = WEB.WS_UF and EMP.EMPRESA = REV.EMPRESA"),
      ChaveParametros(pEmpresa, pRevenda));
  // No row: every text empty and every number 0.
  auto T = [&r](const char* sCampo) { return r.Texto(0, QLatin1String(sCampo)); };
  auto I = [&r](const char* sCampo) { return r.Inteiro(0, QLatin1String(sCampo)); };

  aplPv.SetNfeTipoUtilizacao(T("TIPO_UTILIZACAO_NFE"));
  aplPv.SetWsIntegracaoNfe(T("WS_INTEGRACAO_NFE"));
  aplPv.SetPathSchemaNfe(T("PATH_SCHEMA_NFE"));
  aplPv.SetNfeAmbiente(I("NFE_AMBIENTE"));
  aplPv.SetNfeCodigoUf(I("COD_UF"));
  aplPv.SetNfeCertificado(T("NFE_CERTIFICADO"));
  aplPv.SetPathNfeEmitida(T("PASTA_NFE_EMITIDA"));
  aplPv.SetPathCertificado(T("PATH_CERTIFICADO"));
  aplPv.SetPasswordCertificado(Utilitarios::DeCript(T("PASSWORD_CERTIFICADO")));
  aplPv.SetUsaNFCe(T("USA_NFCE") == u"S");
  aplPv.SetSistemaSAT(I("SISTEMA_SAT"));
  // Has to be stored before the middleware block, which reads it back as the base of its
  // addresses.
  aplPv.SetUrlVexaClient(T("NFCE_ENDERECO"));
  aplPv.SetTipoContingenciaNFe(T("NFE_TIPO_CONTINGENCIA"));
  aplPv.SetVersaoNfeOrigem(T("VERSAO"));
  aplPv.SetSincroniaNfeOrigem(T("TIPO_SINCRONIA"));
  aplPv.SetDiretorioTxtContigencia(T("DIR_ARQUIVOS_TXT"));

  // A dealership of the test root gets the homologation addresses even in production.
  const bool bProducao = aplPv.NfeAmbiente() == 1 && T("CNPJ").left(8) != sPbRaizCnpjTeste;
  // The prefix picks the column of each service. Only NFE_AMBIENTE 1 can lead to PRO_; any other
  // value, including the 0 of a missing row, gives HOM_.
  const QString sPrefixo = bProducao ? QStringLiteral("PRO_") : QStringLiteral("HOM_");
  aplPv.SetWsRecepcaoDpec(T(bProducao ? "WS_RECEPCAO_DPEC_PRO" : "WS_RECEPCAO_DPEC_HOM"));
  for (const TServicoNfe& servico : Servicos)
    (aplPv.*servico.pNormal)(r.Texto(0, sPrefixo + QLatin1String(servico.sColuna)));

  // Follows the loop because it replaces addresses the loop has just stored. The CT-e distribution
  // address is not among them and stays as loaded from the table.
  if (T("TIPOINT_NFE") == u"M" && pTipoNota == u"NFe") {
    aplPv.SetNfeTipoUtilizacao(QStringLiteral("MI"));
    aplPv.SetWsRecepcaoDpec(QString());
    aplPv.SetWsNfeRetRecepcao(QString());
    aplPv.SetWsNfeEvento(QString());
    // Clearing the type also makes the "S" test further down fail, so this kind of integration
    // never loads the contingency state's services.
    aplPv.SetTipoContingenciaNFe(QString());
    const QString U = aplPv.UrlVexaClient();
    aplPv.SetWsNfeRecepcao(U + QStringLiteral("NFe/Autoriza"));
    aplPv.SetWsNfeCancelamento(U + QStringLiteral("NFe/CancelaXML"));
    aplPv.SetWsNfeInutilizacao(U + QStringLiteral("NFe/Inutiliza"));
    aplPv.SetWsNfeConsultaProtocolo(U + QStringLiteral("NFe/Consulta"));
    aplPv.SetWsNfeStatusServico(U + QStringLiteral("Vexa/Consulta_Status"));
    aplPv.SetWsNfeCartaCorrecao(U + QStringLiteral("NFe/CartaCorrecaoXML"));
    aplPv.SetWsNfeManifestoDest(U + QStringLiteral("NFEntrada/ManifestaXml"));
    aplPv.SetWsNfeDistribuicaoDFe(U + QStringLiteral("NFe/GetChaves_Destinacao"));
  }
  // Cannot undo the "MI" set above, since that needs the note type "NFe". VerificaServidoNFeZEP
  // later treats both codes as indirect and skips the internet test for them.
  if ((pTipoNota == u"NFCe" || pTipoNota == u"CFe") && aplPv.SistemaSAT() > 0)
    aplPv.SetNfeTipoUtilizacao(QStringLiteral("SS"));

  if (aplPv.TipoContingenciaNFe() != u"S")
    return;
  // Services with a null contingency setter are left out here and again in the loop that stores
  // the addresses; the two conditions must agree, or a column would be read that was not selected.
  QString sColunas;
  for (const TServicoNfe& servico : Servicos)
    if (servico.pContingencia)
      sColunas += QStringLiteral(", WEB.PRO_%1, WEB.HOM_%1").arg(QLatin1String(servico.sColuna));
  // The same service table is joined through NFE_UF_CONTINGENCIA this time, so the addresses
  // belong to the contingency state.
  const TResultadoConsulta c =
      conPv.Consulta(QStringLiteral("select REV.NFE_TIPO_SVC, REV.DOWNLOAD_DOC_CNPJ_REVENDA, WEB.VERSAO,"
                                    " WEB.TIPO_SINCRONIA") +
                         sColunas +
                         QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                                        " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA"
                                        " and REV.NFE_UF_CONTINGENCIA = WEB.WS_UF"),
                     ChaveParametros(pEmpresa, pRevenda));
  aplPv.SetTipoContingenciaSVC(c.Texto(0, QStringLiteral("NFE_TIPO_SVC")));
  aplPv.SetVersaoNfeSVC(c.Texto(0, QStringLiteral("VERSAO")));
  aplPv.SetSincroniaNfeSVC(c.Texto(0, QStringLiteral("TIPO_SINCRONIA")));
  const QString sPrefixoSVC = aplPv.NfeAmbiente() == 1 ? QStringLiteral("PRO_") : QStringLiteral("HOM_");
  for (const TServicoNfe& servico : Servicos)
    if (servico.pContingencia)
      (aplPv.*servico.pContingencia)(c.Texto(0, sPrefixoSVC + QLatin1String(servico.sColuna)));
  aplPv.SetDownloadDocCnpjRevenda(c.Texto(0, QStringLiteral("DOWNLOAD_DOC_CNPJ_REVENDA")) == u"S");
}

// Queries a made-up key just to learn whether the middleware answers. Its caller looks for "M9999"
// alone, so any other status, even one saying the key is unknown, counts as available.
QString TServicosFiscais::ConsultaStatusNfceTeste(QString& sMotivo)
{
  TConsultaNFe consulta(pPvBiblioteca);
  consulta.SetUrlConsultaNfe(QString());
  consulta.SetAmbiente(aplPv.NfeAmbiente());
  consulta.SetCodigoUF(aplPv.NfeCodigoUf());
  consulta.SetUrlWebService(aplPv.UrlVexaClient());
  consulta.SetCnpj(QString());
  consulta.SetSerialCertificado(QString());
  consulta.SetPathCertificado(QString());
  consulta.SetPasswordCertificado(QString());
  consulta.SetTipoServico(QStringLiteral("MD"));
  consulta.SetVersao(aplPv.VersaoNfeOrigem());
  // A key of model 65, series 871, number 9, emission type 1, code 01089178, with its digit.
  const QString sCnpj = aplPv.CNPJ();
  // Two digits of state, four of year and month, fourteen of CNPJ and the fixed 23 make 43
  // characters; the check digit computed over them completes the 44. A 13-character CNPJ gets one
  // leading zero, and qMax keeps the padding count from going negative.
  QString sChave = QString::number(aplPv.NfeCodigoUf()) + QDate::currentDate().toString(QStringLiteral("yyMM")) +
                   QString(qMax<qsizetype>(0, 14 - sCnpj.size()), QChar(u'0')) + sCnpj +
                   QStringLiteral("65871000000009101089178");
  QString sDigito;
  CalculaDigitoModulo11(sChave, 9, false, sDigito);
  consulta.SetChaveNfe(sChave + sDigito);
  // A probe that did not reach the middleware ("9..."): the middleware is not available.
  const bool bRespondeu = consulta.Executa();
  sMotivo = consulta.Motivo();
  // "M9999" is produced here and compared literally in VerificaServidoNFeZEP, so both places must
  // change together.
  return bRespondeu ? consulta.Status() : QStringLiteral("M9999");
}

bool TServicosFiscais::VerificaServidoNFeZEP(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                                             bool pEmissaoNfe, const QString& pTipoNota)
{
  // Must come first: the tests below read the application object as just loaded for this
  // dealership and note type.
  CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
  // An NFC-e with SISTEMA_SAT 2 does not enter here; it was given the type "SS" and goes on to the
  // status query.
  if (pTipoNota == u"NFCe" && aplPv.UsaNFCe() && aplPv.SistemaSAT() <= 0) {
    QString sMotivo;
    if (ConsultaStatusNfceTeste(sMotivo) == u"M9999") {
      PStatusNFE = QStringLiteral("M9999");
      PDescrStatusNFE = QStringLiteral("Trov VEXA-e Retornou: [") + sMotivo + u']';
      return false;
    }
    // The status arguments are left untouched on this success.
    return true;
  }
  const QString sTipo = aplPv.NfeTipoUtilizacao();
  const bool bDireta = sTipo != u"MI" && sTipo != u"SS";
  if (bDireta) {
    // The address probed is the one the status query calls: this system's fiscal library
    // speaks to the state's services itself and never calls WS_INTEGRACAO_NFE.
    QString sMensagem;
    if (!VerificaAcessoInternet(sTipo, aplPv.WsNfeStatusServico(), sMensagem, pPvBiblioteca)) {
      PDescrStatusNFE = QStringLiteral("Sem acesso a internet.");
      PStatusNFE = QStringLiteral("9909");
      return false;
    }
    // Outside an emission, reaching the address is enough, and no status is filled in. "MI" and
    // "SS" do not pass here, so they query the status either way.
    if (!pEmissaoNfe)
      return true;
  }
  ConsultaStatusServico(aplPv.VersaoNfeOrigem(), aplPv.WsNfeStatusServico(), aplPv.NfeAmbiente(), aplPv.NfeCodigoUf(),
                        aplPv.WsIntegracaoNfe(), aplPv.CNPJ(), aplPv.NfeCertificado(), aplPv.PathCertificado(),
                        aplPv.PasswordCertificado(), sTipo, PStatusNFE, PDescrStatusNFE, pPvBiblioteca);
  // Only "MC009" with "SS" answers False at this point; with any other status the result is True
  // and the caller has to read PStatusNFE.
  return !(PStatusNFE == u"MC009" && sTipo == u"SS");
}
