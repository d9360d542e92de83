// The tax-calculation client: records of "/api/fiscal/tributacao" and the request with its day
// log and its messages.
#include "modules/funcoes/ApiTributacao.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/LogTexto.h"
#include "app/RequisicaoREST.h"
#include "modules/geral/Geral.h"
#include "modules/geral/GeralWeb.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Posts one item's tax request and keeps the outcome as text. The caller turns the request record
// into JSON and hands it, with a log file name, to BuscaMovimentoImpostos, which runs
// ExecutaRequisicaoImpostos and returns FResponse. That string holds the answer's body or, after
// an HTTP error status, a message for people, so Error has to be looked at before the text is read
// into the response record. Each request resets FResponse and Error, so a client object keeps only
// its latest outcome.
const QString sRotaTributacao = QStringLiteral("/api/fiscal/tributacao");

} // namespace

// ---- records ---------------------------------------------------------------------------------

void TRequest_RetornaMovimentoImpostos::CamposJson(TCamposJson& c)
{
  // The keys are literals apart from the members, so renaming a member leaves the JSON alone,
  // while touching a literal changes what the API receives.
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("OrigemDaTabelaImpostos"), OrigemDaTabelaImpostos);
  c.Campo(QStringLiteral("RealizaGravacao"), RealizaGravacao);
  c.Campo(QStringLiteral("Contato"), Contato);
  c.Campo(QStringLiteral("DataMovimentacao"), DataMovimentacao);
  c.Campo(QStringLiteral("CodigoCliente"), CodigoCliente);
  c.Campo(QStringLiteral("UFCliente"), UFCliente);
  c.Campo(QStringLiteral("CodMunicipioCliente"), CodMunicipioCliente);
  c.Campo(QStringLiteral("CategoriaCliente"), CategoriaCliente);
  c.Campo(QStringLiteral("VeiculoServico"), VeiculoServico);
  c.Campo(QStringLiteral("NCM"), NCM);
  c.Campo(QStringLiteral("ItemEstoque"), ItemEstoque);
  c.Campo(QStringLiteral("BaseCalculo"), BaseCalculo);
  c.Campo(QStringLiteral("TipoTransacao"), TipoTransacao);
  c.Campo(QStringLiteral("PropostaVeiculo"), PropostaVeiculo);
  c.Campo(QStringLiteral("NegociacaoVeiculo"), NegociacaoVeiculo);
  c.Campo(QStringLiteral("OrdemItem"), OrdemItem);
  c.Campo(QStringLiteral("NroOs"), NroOs);
  c.Campo(QStringLiteral("NroLancamento"), NroLancamento);
  c.Campo(QStringLiteral("NroSolicitacao"), NroSolicitacao);
  c.Campo(QStringLiteral("NroLancamentoSol"), NroLancamentoSol);
  c.Campo(QStringLiteral("NBSServico"), NBSServico);
  c.Campo(QStringLiteral("Quantidade"), Quantidade);
}

QString TRequest_RetornaMovimentoImpostos::ToJson() { return TSuperRttiContext().ToJsonTexto(*this); }

void TResponse_GeraMovimentoImpostos::CamposJson(TCamposJson& c)
{
// The macro takes the key from the member's own name: CAMPO(ValorCbs) becomes c.Campo("ValorCbs",
// ValorCbs). Renaming a member here therefore renames its JSON key too, unlike in the request
// record above.
#define CAMPO(x) c.Campo(QStringLiteral(#x), x)
  CAMPO(CstCbsIbs);
  CAMPO(CodClassifIbsCbs);
  CAMPO(CstIs);
  CAMPO(CodClassTribIs);
  CAMPO(VItemRefTrib);
  CAMPO(BaseCbsIbs);
  CAMPO(AliquotaCbs);
  CAMPO(AliquotaEfetivaCbs);
  CAMPO(ValorCbs);
  CAMPO(ValorCbsIsento);
  CAMPO(AliquotaIbsEstadual);
  CAMPO(AliquotaEfetivaIbsEstadual);
  CAMPO(ValorIbsEstadual);
  CAMPO(AliquotaIbsMunicipal);
  CAMPO(AliquotaEfetivaIbsMunicipal);
  CAMPO(ValorIbsMunicipal);
  CAMPO(ValorIbsIsento);
  CAMPO(BaseIs);
  CAMPO(AliquotaIs);
  CAMPO(ValorIs);
  CAMPO(ReducaoAliquotaCbs);
  CAMPO(ReducaoAliquotaIbsMun);
  CAMPO(ReducaoAliquotaIbsEst);
  CAMPO(DiferimentoCbs);
  CAMPO(DiferimentoIbsEstadual);
  CAMPO(DiferimentoIbsMunicipal);
  CAMPO(ValorDiferimentoCbs);
  CAMPO(ValorDiferimentoIbsEstadual);
  CAMPO(ValorDiferimentoIbsMunicipal);
  CAMPO(CstReg);
  CAMPO(ClassifTribReg);
  CAMPO(AliquotaIbsUfReg);
  CAMPO(TribIbsUfReg);
  CAMPO(AliquotaIbsMunReg);
  CAMPO(TribIbsMunReg);
  CAMPO(AliquotaCbsReg);
  CAMPO(TribCbsReg);
  CAMPO(AliquotaIbsUfGov);
  CAMPO(TribIbsUfGov);
  CAMPO(AliquotaIbsMunGov);
  CAMPO(TribIbsMunGov);
  CAMPO(AliquotaCbsGov);
  CAMPO(TribCbsGov);
  CAMPO(EhSuframa);
  CAMPO(EhOrgaoPublico);
  CAMPO(ServidorPublico);
  CAMPO(TipoEnteGov);
  CAMPO(PercentualRedutorGov);
  CAMPO(TipoOperGov);
  CAMPO(EhZonaFranca);
  CAMPO(EhPessoaJuridica);
  CAMPO(EhNullGrupoIs);
  CAMPO(EhNullGrupoRegular);
  CAMPO(IdCstIs);
  CAMPO(IdCstIbsCbs);
  CAMPO(IdCstIbsCbsReg);
  CAMPO(IdReferenciaCst);
  CAMPO(CodClassifPresumido);
  CAMPO(PercentualCredPresIbs);
  CAMPO(PercentualCredPresCbs);
  CAMPO(BaseCalculoCredPresumido);
  CAMPO(ValorCredPresIbs);
  CAMPO(ValorCredPresCbs);
  CAMPO(ValorEstCredIbs);
  CAMPO(ValorEstCredCbs);
  CAMPO(LogNFChave);
#undef CAMPO
}

void TResponse_GeraMovimentoImpostos::FromJson(const QString& sJson)
{
  // Empty text and a top-level array are refused like malformed text. So is an HTTP error outcome
  // such as "[Mensagem: x] [Erro: 500]", which is why it must not be passed here.
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson(sJson.toUtf8(), &erro);
  if (erro.error != QJsonParseError::NoError || !doc.isObject())
    throw EDatabaseError(QStringLiteral("Resposta inválida do cálculo dos impostos: %1").arg(erro.errorString()));
  TSuperRttiContext().FromJson(doc.object(), *this);
}

// ---- client ----------------------------------------------------------------------------------

TMovimentoImpostosMetodos::TMovimentoImpostosMetodos(TAplicacao& apl, TdmGeral& geral)
    : Error(std::make_unique<TMovimentoImpostosError>()), pPvAplicacao(&apl), pPvGeral(&geral)
{}

void TMovimentoImpostosMetodos::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("FResponse"), FResponse);
  c.Campo(QStringLiteral("Error"), Error.get());
}

QString TMovimentoImpostosMetodos::AsJSON() { return TSuperRttiContext().ToJsonTexto(*this); }

QJsonObject TMovimentoImpostosMetodos::AsJSONObject() { return TSuperRttiContext().ToJson(*this).toObject(); }

void TMovimentoImpostosMetodos::AssignFromJSON(const QString& sJson)
{
  // Malformed text does not raise here: Qt gives a null document, whose object() is empty, and the
  // other overload then runs with no keys at all.
  AssignFromJSON(QJsonDocument::fromJson(sJson.toUtf8()).object());
}

void TMovimentoImpostosMetodos::AssignFromJSON(const QJsonObject& Json) { TSuperRttiContext().FromJson(Json, *this); }

QString TMovimentoImpostosMetodos::MensagemErro3801(const QString& sPfFileLog)
{
  return QStringLiteral("[Erro 3801] Problemas no recebimento da resposta do retorno do Cálculo  dos impostos CBS / "
                        "IBS/ IS! Para mais detalhes, veja no arquivo de log: ") +
         sPfFileLog;
}

QString TMovimentoImpostosMetodos::MensagemErro3800(const QString& sPfFileLog)
{
  return QStringLiteral("[Erro 3800] Não foi possível localizar os dados para calcular os Impostos CBS / IBS / IS - "
                        "entre em contato com o suporte.") +
         MensagemErro3801(sPfFileLog);
}

QString TMovimentoImpostosMetodos::BuscaMovimentoImpostos(const QString& PJSONEnvio, const QString& sPfFileLog)
{
  ExecutaRequisicaoImpostos(sRotaTributacao, QStringLiteral("POST"), sPfFileLog, PJSONEnvio);
  return FResponse;
}

void GravaLogMovimentoImpostos(const QString& sTexto1, const QString& sTexto2, const QString& sArquivo,
                               const QStringList& lSegredos)
{
  // The clock is read once so that both lines of an entry carry the same stamp and can be paired:
  // 5 March 2024 at 14:07:09 gives 05032024140709. The day comes first, so stamps do not sort by
  // date as text.
  const QString sMomento = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss"));
  AcrescentaLinha(sArquivo, sMomento + QStringLiteral(" Envio: ") + MascaraTraceWeb(sTexto1, lSegredos));
  AcrescentaLinha(sArquivo, sMomento + QStringLiteral(" Erro.: ") + MascaraTraceWeb(sTexto2, lSegredos));
}

void TMovimentoImpostosMetodos::GravaLogImpostos(const QString& sTexto1, const QString& sTexto2,
                                                 const QString& sPfFileLog)
{
  // The request went with the user's password, which the answer may quote.
  GravaLogMovimentoImpostos(sTexto1, sTexto2, sPfFileLog, {pPvAplicacao->sPbSenhaUsuario()});
}

void TMovimentoImpostosMetodos::ExecutaRequisicaoImpostos(const QString& sRota, const QString& sVerbo,
                                                          const QString& sPfFileLog, const QString& sCorpo)
{
  // The marker's name is relative, so the current working folder decides. It is looked up once per
  // request, and an exception while looking only switches the extra logging off.
  bool bDepuracao = false;
  try {
    bDepuracao = QFile::exists(ArquivoDepuracao());
  } catch (...) {
    bDepuracao = false;
  }
  // Both results are emptied before anything can fail, so an earlier request's outcome cannot be
  // taken for this one's. Pointers taken from the former Error object end here.
  FResponse.clear();
  Error = std::make_unique<TMovimentoImpostosError>();
  QString sErro;

  const TAplicacao& apl = *pPvAplicacao;
  const QString sBase = apl.URL_API_TROV().isEmpty() ? apl.APITrovDMS() : apl.URL_API_TROV();
  const QString sEndereco = QString(sBase + sRota).remove(u'\'').remove(u'"');
  // Without an address of its own in URL_API_TROV the request goes to APITrovDMS and always
  // authenticates; with one, AutenticaTrovDMS decides.
  const bool bAutentica = apl.URL_API_TROV().isEmpty() || apl.AutenticaTrovDMS();

  // The route is spelled out in this message, so a change of sRotaTributacao has to be repeated
  // here.
  const QString sNaoEncontrada = QStringLiteral("[Erro 3802] Erro ao encontrar API BuscaCalcularMovimentoImpostos da "
                                                "ROTA=/api/fiscal/tributacao : TrovDMS Web desatualizado ou parado.") +
                                 u'\r' +
                                 QStringLiteral(" Erro ao encontrar API BuscaCalcularMovimentoImpostos da "
                                                "ROTA=/api/fiscal/tributacao : TrovDMS Web desatualizado ou parado.");
  const QString sM3802L = sNaoEncontrada + MensagemErro3801(sPfFileLog);
  const QString sM3802 = sNaoEncontrada + sPfFileLog;
  const QString sEnvioLog = sVerbo == u"POST" ? sCorpo : sRota;

  // No answer at all: the messages are shown and the request is abandoned silently.
  auto abandona = [&](const QString& sTexto, bool bMensagemLonga) {
    // Error keeps this text after the exception, whereas FResponse holds it only until the dialogs
    // are closed and is then cleared. A caller that catches the cancellation finds the reason in
    // Error.
    Error->error->_message = sTexto;
    GravaLogImpostos(sEnvioLog, sTexto, sPfFileLog);
    FResponse = QStringLiteral("Código Erro:") + sTexto + u'}';
    // A failed request shows two dialogs, first the one with the 3801 text and then the short one;
    // an invalid verb shows only the short one.
    if (bMensagemLonga)
      MensagemDlg(sM3802L, mtError, mbOK);
    // This exception object is made only for its text, which becomes a second log entry; the one
    // that leaves the function is thrown below.
    const QString sAviso = QString::fromUtf8(EOperacaoCancelada().what());
    GravaLogImpostos(sEnvioLog, sAviso, sPfFileLog);
    MensagemDlg(sM3802, mtError, mbOK);
    FResponse.clear();
    throw EOperacaoCancelada();
  };

  // The lambda ends by throwing, so the code below runs with GET or POST only.
  if (sVerbo != u"GET" && sVerbo != u"POST")
    abandona(QStringLiteral("Invalid Method"), false);

  QString sResposta;
  try {
    // The debug label takes the "Envio:" line of the entry and the JSON itself the " Erro.: "
    // line, so that word in the log does not by itself mean a failure.
    if (bDepuracao)
      GravaLogImpostos(QStringLiteral("debugando JSONEnvio:"), sCorpo, sPfFileLog);
    sResposta = pPvGeral->RequisicaoJSON(sEndereco, sVerbo, sCorpo, true, bAutentica);
    if (bDepuracao)
      GravaLogImpostos(QStringLiteral("debugando JSONRetorno:"), sResposta, sPfFileLog);
  } catch (const EErroHTTP& e) {
    const QString sCodigo = QString::number(e.ErrorCode);
    const QString sMensagem = e.ErrorMessage.isEmpty() ? e.Mensagem : TdmGeral::TrataRetornoTrovDMS(e.ErrorMessage);
    Error->error->code = sCodigo;
    Error->error->_message = sMensagem;
    GravaLogImpostos(sEnvioLog, sMensagem, sPfFileLog);
    bool bMensagemDeErro = false;
    QString sMensagemDeErro;
    // Only text that opens with a brace is tried as JSON. The presence of the key decides, not its
    // content, so an empty MensagemDeErro is still used.
    if (sMensagem.startsWith(u'{')) {
      const QJsonObject obj = QJsonDocument::fromJson(sMensagem.toUtf8()).object();
      bMensagemDeErro = obj.contains(QLatin1String("MensagemDeErro"));
      sMensagemDeErro = obj.value(QLatin1String("MensagemDeErro")).toVariant().toString();
    }
    // With status 422, {"MensagemDeErro":"NCM"} gives "NCM. [Erro: 422]"; plain text "Falha" with
    // status 500 gives "[Mensagem: Falha] [Erro: 500]".
    FResponse = bMensagemDeErro
                    ? sMensagemDeErro + QStringLiteral(". [Erro: ") + sCodigo + u']'
                    : QStringLiteral("[Mensagem: ") + sMensagem + QStringLiteral("] [Erro: ") + sCodigo + u']';
    sErro = FResponse;
  } catch (const EOperacaoCancelada&) {
    // Stands before the general handler so that a cancellation raised during the request passes on
    // as it is, without a log entry or further dialogs.
    throw;
  } catch (const std::exception& e) {
    abandona(QString::fromUtf8(e.what()), true);
  }

  // After an HTTP error sResposta is still empty, as the call never returned a value, so that case
  // falls through to the dialog below.
  if (!sResposta.isEmpty()) {
    FResponse = sResposta;
    return;
  }
  // An empty sErro here means that the request succeeded with an empty body: the 3800 message is
  // shown and the outcome returned is empty, with nothing set in Error.
  MensagemDlg(sErro.isEmpty() ? MensagemErro3800(sPfFileLog) : sErro, mtError, mbOK);
  FResponse = sErro;
}
