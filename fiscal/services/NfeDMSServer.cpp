/*
 * Runs each exchange as one call on the fiscal library, using the properties set beforehand. Most
 * go through ChamaBiblioteca, then TrataRetorno and ResultadoPadrao, in that order, with the
 * result fields read from the raw answer in between where needed. The two integrator calls use the
 * library directly, turn an exception into the answer text and judge success by a value handed
 * back. The rest loads print settings and checks availability.
 */
#include "fiscal/services/NfeDMSServer.h"

#include "app/ConsultaBanco.h"
#include "app/Datas.h"
#include "app/Texto.h"

bool TConsultaNFe::Executa()
{
  ChamaBiblioteca([this](ITrovDmsNfeCon& b, QString& sResposta) {
    b.ConsultaNfe(sResposta, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FUrlConsultaNfe,
                  FSerialCertificado, FPathCertificado, FPasswordCertificado, FChaveNfe);
  });
  const QString A = RespostaBruta();
  FProtocolo = Tag(A, "NfeProtocolo");
  // The key sent is replaced by the one in the answer, so set it again before reusing the object
  // for another query.
  FChaveNfe = Tag(A, "NfeChave");
  FDanfe = RemoveCDATA(Tag(A, "NfceDanfe"));
  FUrlDanfe = RemoveCDATA(Tag(A, "NfceUrl"));
  FXmlCompactado = RemoveCDATA(Tag(A, "NfceXmlComp"));
  // Takes the protocol and the packed document, so it must come after both have been read from the
  // answer.
  ObtemProtocolo(FProtocolo, FXmlCompactado);
  FDtHrProcessamento = DataHoraResposta(Tag(A, "NfeDtHrProcessamento"));
  TrataRetorno();
  return ResultadoPadrao();
}

bool TConsultaServico::Executa()
{
  ChamaBiblioteca([this](ITrovDmsNfeCon& b, QString& sResposta) {
    b.ConsultaStatus(sResposta, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FUrlConsultaServico,
                     FSerialCertificado, FPathCertificado, FPasswordCertificado);
  });
  TrataRetorno();
  // The length test refuses an empty status, or a longer one such as "0000", before the standard
  // check is consulted.
  return FStatus.size() == 3 && ResultadoPadrao();
}

bool TDistribuicaoDFe::Executa()
{
  ChamaBiblioteca([this](ITrovDmsNfeCon& b, QString& sResposta) {
    b.DistribuicaoNFe(sResposta, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FultNSU, FCnpj,
                      FurlDistribuicaoDFe, FSerialCertificado, FPathCertificado, FPasswordCertificado);
  });
  TrataRetorno();
  return ResultadoPadrao();
}

bool TDistribuicaoDFe::ExecutaVarn()
{
  // Lives outside the lambda and is captured by reference, so the finding survives after sResposta
  // has been replaced.
  bool bNulo = false;
  ChamaBiblioteca(
      [this, &bNulo](ITrovDmsNfeCon& b, QString& sResposta) {
        b.DistribuicaoVarn(sResposta, FVarnEmpresa, FVarnRevenda, FUrlWebService, FTipoServico, FCnpj, FVarnCorpoJson);
        // "null": nothing to read; the envelope check below would take it for a failure.
        bNulo = sResposta == u"null";
        // A "0000" envelope with empty texts takes the place of "null"; the early return below
        // then skips TrataRetorno, and the caller gets False.
        if (bNulo)
          sResposta = MontaEnvelopeNfeCon(QStringLiteral("0000"), QString(), QString());
      },
      QStringLiteral("Erro ao executar módulo VARN [TrovDmsNfeCon]"));
  if (bNulo)
    return false;
  TrataRetorno();
  return ResultadoPadrao();
}

bool TDistribuicaoCTe::Executa()
{
  ChamaBiblioteca([this](ITrovDmsNfeCon& b, QString& sResposta) {
    b.DistribuicaoCTe(sResposta, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, FultNSU, FCnpj,
                      FurlDistribuicaoCTe, FSerialCertificado, FPathCertificado, FPasswordCertificado);
  });
  TrataRetorno();
  return ResultadoPadrao();
}

bool TIniciaVendaVexaSat::Executa()
{
  try {
    // Cleared first because the reference decides the result: one left from an earlier sale would
    // look like success.
    FIdPagamento.clear();
    FIdReferenciaClient.clear();
    Biblioteca().IniciaVendaVexaSat(FXmlRetorno, UrlServico, ChaveRequisicao, Estabelecimento, SerialPos, CnpjVenda,
                                    IcmsBase, ValorTotalVenda, HabilitarMultiplosPagamentos,
                                    HabilitarControleAntiFraude, CodigoMoeda, EmitirCupomNFCE, OrigemPagamento,
                                    FIdPagamento, FIdReferenciaClient);
  } catch (...) {
    // The exception ends here: callers see False and find the module's error message in
    // XmlRetorno. The ids are cleared again in case the call filled them before failing.
    FXmlRetorno = MensagemErroModuloNfe();
    FIdPagamento.clear();
    FIdReferenciaClient.clear();
  }
  return !FIdReferenciaClient.isEmpty();
}

bool TConciliarCFeMFE::Executa()
{
  try {
    // Retorno is the success test, so an answer from an earlier query must not remain in it.
    Retorno.clear();
    Biblioteca().ConciliarCFeMFE(FXmlRetorno, UrlGetConciliacao, Chave, Retorno);
  } catch (...) {
    FXmlRetorno = MensagemErroModuloNfe();
    Retorno.clear();
  }
  return !Retorno.isEmpty();
}

TImprimeDanfe::TImprimeDanfe(int PEmpresa, int PRevenda, TConsultaBanco& PConexao, const QString& PChaveNfe)
    : FEmpresa(PEmpresa), FRevenda(PRevenda), FChaveNfe(PChaveNfe)
{
  // Both key columns are bound as parameters, and only the first row is read.
  const TResultadoConsulta r =
      PConexao.Consulta(QStringLiteral("select LOGOMARCA, USAR_4DECIMAIS_PECAS from GER_REVENDA "
                                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                        {{QStringLiteral("EMPRESA"), PEmpresa}, {QStringLiteral("REVENDA"), PRevenda}});
  if (r.Vazio())
    return;
  FLogotipo = r.Texto(0, QStringLiteral("LOGOMARCA"));
  // Only an exact capital "S" turns the flag on; any other content leaves four decimals off.
  FUtiliza4DecimaisPecas = r.Texto(0, QStringLiteral("USAR_4DECIMAIS_PECAS")) == u"S";
}

bool VerificaAcessoInternet(const QString& sTipoUtilizacao, const QString& sWsIntegracao, QString& sMensagem,
                            std::shared_ptr<ITrovDmsNfeCon> pBiblioteca)
{
  sMensagem.clear();
  try {
    // Thrown inside the try so that a missing library follows the same path as a failing call:
    // False, with the reason in sMensagem.
    if (!pBiblioteca)
      throw EServicoFiscal(QStringLiteral("Módulo não carregado."));
    QString sResposta;
    pBiblioteca->AcessoInternet(sResposta, sTipoUtilizacao, sWsIntegracao);
    // Any answer other than "S" gives False with sMensagem still empty, which tells a refusal
    // apart from a failed call.
    return sResposta == u"S";
  } catch (const std::exception& e) {
    sMensagem = MensagemErroModuloNfe() + QStringLiteral(": ") + QString::fromStdString(e.what());
  } catch (...) {
    sMensagem = MensagemErroModuloNfe() + QStringLiteral(": Exceção desconhecida.");
  }
  return false;
}

void ConsultaStatusServico(const QString& sVersao, const QString& sUrlStatus, int iAmbiente, int iCodigoUF,
                           const QString& sWsIntegracao, const QString& sCnpj, const QString& sCertificado,
                           const QString& sPathCertificado, const QString& sPasswordCertificado,
                           const QString& sTipoUtilizacao, QString& sStatus, QString& sMotivo,
                           std::shared_ptr<ITrovDmsNfeCon> pBiblioteca)
{
  // The pointer is moved into the service object, so pBiblioteca must not be used after this.
  TConsultaServico consulta(std::move(pBiblioteca));
  consulta.SetUrlConsultaServico(sUrlStatus);
  consulta.SetAmbiente(iAmbiente);
  consulta.SetCodigoUF(iCodigoUF);
  consulta.SetUrlWebService(sWsIntegracao);
  consulta.SetCnpj(sCnpj);
  consulta.SetSerialCertificado(sCertificado);
  consulta.SetTipoServico(sTipoUtilizacao);
  consulta.SetPathCertificado(sPathCertificado);
  consulta.SetPasswordCertificado(sPasswordCertificado);
  consulta.SetVersao(sVersao);
  // The returned bool is dropped on purpose of the interface: callers judge by sStatus and
  // sMotivo, which are copied only after the call.
  consulta.Executa();
  sStatus = consulta.Status();
  sMotivo = consulta.Motivo();
}
