// Parts with two tax regimes: records and client of the web API of the entry batches, its logs
// and the web consultation screen.
#include "modules/funcoes/Bitributacao.h"

#include "modules/funcoes/ApiTributacao.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "app/LogTexto.h"
#include "app/RequisicaoREST.h"
#include "modules/geral/DadosExternalLogin.h"
#include "modules/geral/Geral.h"
#include "modules/geral/GeralWeb.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

// Exchanges JSON with the parts routes of the web API, logs each outcome and opens the web
// consultation in the browser. The records list their fields once in CamposJson, with date-times
// passing through CampoDataHora as text. The route methods add their name to sRotaBase and share
// ExecutaRequisicaoBitributacao, which returns FResponse for good and failed requests alike and
// leaves the failure in Error. The quantity, service-order and quotation methods go straight to
// TdmGeral and touch none of that state. FResponse, Error and sPbLogRecusado are reset by each
// request, so they describe the latest one only.
const QString sFormatoDataHora = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
// The route names are appended directly, so the closing slash has to stay.
const QString sRotaBase = QStringLiteral("/Pecas/PecPecaDuasTributacoes/");

} // namespace

// ---- records ---------------------------------------------------------------------------------

void TRegistroBitributacao::CampoDataHora(TCamposJson& c, const QString& sNome, QDateTime& dt)
{
  // The platform's day zero stands for an empty date-time.
  static const QDateTime dtZero(QDate(1899, 12, 30), QTime(0, 0));
  // An empty date-time is written as 1899-12-30T00:00:00.000 instead of being left out, so its key
  // is present with a date that the reading side below turns back into empty.
  QString s = (dt.isValid() ? dt : dtZero).toString(sFormatoDataHora);
  const QString sAntes = s;
  c.Campo(sNome, s);
  // Campo serves writing and reading alike, and a changed text is the sign that a value was read.
  // When writing, the text stays the same and dt keeps its value, an invalid one included.
  if (s != sAntes) {
    // The exact format takes 2024-03-05T14:07:09.250. Text without milliseconds or with a zone
    // mark, such as 2024-03-05T14:07:09Z, fails it and gets a second try as ISO. Text that neither
    // accepts leaves the date-time empty.
    QDateTime lido = QDateTime::fromString(s, sFormatoDataHora);
    if (!lido.isValid())
      lido = QDateTime::fromString(s, Qt::ISODateWithMs);
    dt = lido == dtZero ? QDateTime() : lido;
  }
}

void TNFRequest_bitributacao::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("NumeroNotaFiscal"), NumeroNotaFiscal);
  c.Campo(QStringLiteral("SerieNotaFiscal"), SerieNotaFiscal);
  c.Campo(QStringLiteral("TipoTransacao"), TipoTransacao);
  c.Campo(QStringLiteral("Contador"), Contador);
  c.Campo(QStringLiteral("TipoAtendimento"), TipoAtendimento);
  c.Campo(QStringLiteral("StatusBitributacao"), StatusBitributacao);
  // A period bound that was not filled in still travels, as the day-zero text of CampoDataHora.
  CampoDataHora(c, QStringLiteral("DataEmissaoInicio"), DataEmissaoInicio);
  CampoDataHora(c, QStringLiteral("DataEmissaoFim"), DataEmissaoFim);
}

QString TNFRequest_bitributacao::ToJson() { return TSuperRttiContext().ToJsonTexto(*this); }

void TPecPecaDuasTributacoes::CamposJson(TCamposJson& c)
{
  // Three lists of TRetornoBitributacao hold this record, so a key changed here changes in
  // ItensNota, ItensNotaEntradaReferenciada and ItensComMovimentacao together.
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("ItemEstoque"), ItemEstoque);
  c.Campo(QStringLiteral("ItemEstoquePublico"), ItemEstoquePublico);
  CampoDataHora(c, QStringLiteral("DataHoraEntradaSaida"), DataHoraEntradaSaida);
  c.Campo(QStringLiteral("OperacaoEntradaSaida"), OperacaoEntradaSaida);
  c.Campo(QStringLiteral("TipoOperacao"), TipoOperacao);
  CampoDataHora(c, QStringLiteral("DataHoraDocumento"), DataHoraDocumento);
  c.Campo(QStringLiteral("NumeroNotaFiscal"), NumeroNotaFiscal);
  c.Campo(QStringLiteral("SerieNotaFiscal"), SerieNotaFiscal);
  c.Campo(QStringLiteral("TipoTransacao"), TipoTransacao);
  c.Campo(QStringLiteral("Contador"), Contador);
  c.Campo(QStringLiteral("OrdemItemNf"), OrdemItemNf);
  c.Campo(QStringLiteral("CodigoFci"), CodigoFci);
  c.Campo(QStringLiteral("NfeChaveAcesso"), NfeChaveAcesso);
  c.Campo(QStringLiteral("AliquotaIcms"), AliquotaIcms);
  c.Campo(QStringLiteral("AliquotaIcmsRetido"), AliquotaIcmsRetido);
  c.Campo(QStringLiteral("CodigoTributacaoItem"), CodigoTributacaoItem);
  c.Campo(QStringLiteral("CodigoFiscalOperacao"), CodigoFiscalOperacao);
  c.Campo(QStringLiteral("QuantidadeNota"), QuantidadeNota);
  c.Campo(QStringLiteral("QuantidadeSaldo"), QuantidadeSaldo);
  c.Campo(QStringLiteral("Status"), Status);
}

void TNotasPendentes::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("NumeroNotaFiscal"), NumeroNotaFiscal);
  c.Campo(QStringLiteral("SerieNotaFiscal"), SerieNotaFiscal);
  c.Campo(QStringLiteral("TipoTransacao"), TipoTransacao);
  c.Campo(QStringLiteral("Contador"), Contador);
  CampoDataHora(c, QStringLiteral("DataEntradaSaida"), DataEntradaSaida);
  c.Campo(QStringLiteral("TipoAtendimento"), TipoAtendimento);
  c.Campo(QStringLiteral("TipoNota"), TipoNota);
  c.Campo(QStringLiteral("SubTipoTransacao"), SubTipoTransacao);
  c.Campo(QStringLiteral("StatusBitributacao"), StatusBitributacao);
}

void TRetornoBitributacao::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Codigo"), Codigo);
  c.Campo(QStringLiteral("Mensagem"), Mensagem);
  // Each list is handed over through a local adapter for its record type, so the members
  // themselves can stay plain typed lists.
  TListaJsonDe<TPecPecaDuasTributacoes> itens(ItensNota);
  c.Campo(QStringLiteral("ItensNota"), itens);
  TListaJsonDe<TPecPecaDuasTributacoes> referenciados(ItensNotaEntradaReferenciada);
  c.Campo(QStringLiteral("ItensNotaEntradaReferenciada"), referenciados);
  c.Campo(QStringLiteral("PermiteCancelarExcluirNota"), PermiteCancelarExcluirNota);
  TListaJsonDe<TPecPecaDuasTributacoes> movimentados(ItensComMovimentacao);
  c.Campo(QStringLiteral("ItensComMovimentacao"), movimentados);
  TListaJsonDe<TNotasPendentes> pendentes(NotasPendentes);
  c.Campo(QStringLiteral("NotasPendentes"), pendentes);
}

void TRetornoBitributacao::FromJson(const QString& sJson)
{
  // Only a JSON object is accepted; a top-level array raises as well. The message quotes no more
  // than the first 200 characters of the text, which keeps a long error page from filling it.
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson(sJson.toUtf8(), &erro);
  if (erro.error != QJsonParseError::NoError || !doc.isObject())
    throw EDatabaseError(QStringLiteral("Retorno inválido da BiTributação: ") + sJson.left(200));
  TSuperRttiContext().FromJson(doc.object(), *this);
}

void TNFRequest_Bitrib_Oficina::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("Contato"), Contato);
  c.Campo(QStringLiteral("NroDocumento"), NroDocumento);
  c.Campo(QStringLiteral("NroSolicitacao"), NroSolicitacao);
  c.Campo(QStringLiteral("NroLancamento"), NroLancamento);
  c.Campo(QStringLiteral("TipoAtendimento"), TipoAtendimento);
  c.Campo(QStringLiteral("AtendimentoVemDaOS"), AtendimentoVemDaOS);
}

void TFiltrosConsultaMovimentoBiTributacao::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("NumeroNotaFiscal"), NumeroNotaFiscal);
  c.Campo(QStringLiteral("SerieNotaFiscal"), SerieNotaFiscal);
  c.Campo(QStringLiteral("TipoTransacao"), TipoTransacao);
  c.Campo(QStringLiteral("Contador"), Contador);
  c.Campo(QStringLiteral("ItemEstoque"), ItemEstoque);
  c.Campo(QStringLiteral("ItemEstoquePublico"), ItemEstoquePublico);
  c.Campo(QStringLiteral("ItemDescricao"), ItemDescricao);
  CampoDataHora(c, QStringLiteral("DataInicial"), DataInicial);
  CampoDataHora(c, QStringLiteral("DataFinal"), DataFinal);
}

// ---- logs ------------------------------------------------------------------------------------

QString PastaLogBitributacao(TAplicacao& apl, TdmGeral& geral)
{
  // The folder set for the current company and branch wins, and the program's own folder stands in
  // when none is set. The client asks once, in its constructor, so a later change of company or
  // branch does not move the logs of an existing client.
  const QString sPasta = geral.BuscaDirArquivo(apl.Empresa(), apl.Revenda());
  return QDir::cleanPath(sPasta.isEmpty() ? apl.PastaExecutavel() : sPasta);
}

QString GravaLogBitributacao(const QString& sPasta, const QString& sRotulo, const QString& sTexto,
                             const QStringList& lSegredos)
{
  // The label is masked like the text because it may carry an error message:
  // GravaArquivoErroBitributacao passes the disk's refusal as label. The returned text is what the
  // client keeps in sPbLogRecusado.
  return GravaLogArquivo(QDir(sPasta).filePath(QStringLiteral("LogProcessoBitributacao.txt")),
                         MascaraTraceWeb(sRotulo, lSegredos), MascaraTraceWeb(sTexto, lSegredos));
}

// ---- client ----------------------------------------------------------------------------------

TBitributacaoMetodos::TBitributacaoMetodos(TAplicacao& apl, TdmGeral& geral)
    : Error(std::make_unique<TBitributacaoError>()),
      sPbPastaLog(PastaLogBitributacao(apl, geral)),
      pPvAplicacao(&apl),
      pPvGeral(&geral)
{}

void TBitributacaoMetodos::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("FResponse"), FResponse);
  c.Campo(QStringLiteral("Error"), Error.get());
}

QString TBitributacaoMetodos::AsJSON() { return TSuperRttiContext().ToJsonTexto(*this); }

QJsonObject TBitributacaoMetodos::AsJSONObject() { return TSuperRttiContext().ToJson(*this).toObject(); }

void TBitributacaoMetodos::AssignFromJSON(const QString& sJson)
{
  // Text that is no JSON object becomes an empty object here and raises nothing, in contrast to
  // TRetornoBitributacao::FromJson.
  AssignFromJSON(QJsonDocument::fromJson(sJson.toUtf8()).object());
}

void TBitributacaoMetodos::AssignFromJSON(const QJsonObject& Json) { TSuperRttiContext().FromJson(Json, *this); }

QString TBitributacaoMetodos::ExclusaoNotaEntrada(const QString& PJSONEnvio)
{
  // As with the other route methods, the result is either the answer's body or a text that starts
  // with "Código Erro:". Failures of the request are not thrown to the caller, who has to tell the
  // two apart by the text or by Error.
  return ExecutaRequisicaoBitributacao(sRotaBase + QStringLiteral("ExcluiNotaEntrada"), QStringLiteral("POST"),
                                       PJSONEnvio);
}

QString TBitributacaoMetodos::GravaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio)
{
  return ExecutaRequisicaoBitributacao(sRotaBase + QStringLiteral("GravaNotaPecPecaDuasTributacoes"),
                                       QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::PermiteCancelarExcluirNotaPecPecaDuasTributacoes(const QString& PJSONEnvio)
{
  return ExecutaRequisicaoBitributacao(sRotaBase + QStringLiteral("PermiteCancelarExcluirNotaPecPecaDuasTributacoes"),
                                       QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::CancelaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio)
{
  return ExecutaRequisicaoBitributacao(sRotaBase + QStringLiteral("CancelaNotaPecPecaDuasTributacoes"),
                                       QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::ReprocessaNotasPendentes(const QString& PJSONEnvio)
{
  // The route name is also a switch: ExecutaRequisicaoBitributacao looks for it in the route and
  // then judges the answer by its text instead of reading it as a record.
  return ExecutaRequisicaoBitributacao(sRotaBase + QStringLiteral("ReprocessaNotasPendentes"), QStringLiteral("POST"),
                                       PJSONEnvio);
}

QString TBitributacaoMetodos::SelecionaNotaBiTributacoesPendetes(const QString& PJSONEnvio)
{
  // The spelling of the route is part of the address. It does not contain
  // "ReprocessaNotasPendentes", so the answer must be a JSON object that TRetornoBitributacao can
  // read.
  return ExecutaRequisicaoBitributacao(sRotaBase + QStringLiteral("SelecionaNotaBiTributacoesPendetes"),
                                       QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::ChamaGravaOSOfiPecaDuasTributacoes(const QString& PJSONEnvio)
{
  Q_UNUSED(PJSONEnvio)
  return QString();
}

void TBitributacaoMetodos::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                                const QString& SerieNotaFiscal,
                                                                const QString& TipoTransacao, int Contador,
                                                                int ItemEstoque, int OrdemItemNf,
                                                                double quantidadeDevolvida)
{
  // No web request is made, so FResponse and Error keep what the last one left, and an exception
  // of the general module reaches the caller. The quantity is passed with its sign as given: the
  // direction lies in choosing this method or SubtraiQuantidadePecPecaDuasTributacoes.
  pPvGeral->SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                                 Contador, ItemEstoque, OrdemItemNf, quantidadeDevolvida);
}

void TBitributacaoMetodos::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                                   const QString& SerieNotaFiscal,
                                                                   const QString& TipoTransacao, int Contador,
                                                                   int ItemEstoque, int OrdemItemNf,
                                                                   double quantidadeUtilizada)
{
  pPvGeral->SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                                    Contador, ItemEstoque, OrdemItemNf, quantidadeUtilizada);
}

bool TBitributacaoMetodos::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento,
                                         double Quantidade)
{
  // The general module's result is returned as it is; a false is neither logged nor shown here.
  return pPvGeral->DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento, Quantidade);
}

bool TBitributacaoMetodos::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
  return pPvGeral->ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

bool TBitributacaoMetodos::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                                                int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                                                const QString& TipoOperacao)
{
  return pPvGeral->Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao,
                                                        NroLancamento, ItemEstoque, TipoOperacao);
}

// Gives 36 characters, hyphens included; without the braces the text goes straight into a file
// name.
QString TBitributacaoMetodos::GeraGuidSemChaves() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Writes one file per failure, named like Bitributacao-<guid>-05032024140709.txt. The GUID keeps
// two failures within the same second apart, as the time alone would give them one name.
void TBitributacaoMetodos::GravaArquivoErroBitributacao(const QString& sEnviado, const QString& sErro)
{
  // The subfolder is made on the first failure, with missing parents. If it cannot be made the
  // method returns quietly, and the failure is then told only by the process log line that the
  // caller writes next.
  const QDir dirErros(QDir(sPbPastaLog).filePath(QStringLiteral("BitributacaoErrors")));
  if (!dirErros.exists() && !QDir().mkpath(dirErros.path()))
    return;
  // A file the disk refuses is told in the process log.
  const QString sArquivo = dirErros.filePath(QStringLiteral("Bitributacao-") + GeraGuidSemChaves() + u'-' +
                                             QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss")) +
                                             QStringLiteral(".txt"));
  // The request went with the user's password, which the error may quote.
  const QStringList lSegredos = {pPvAplicacao->sPbSenhaUsuario()};
  const QString sTexto = QStringLiteral("Envio: ") + MascaraTraceWeb(sEnviado, lSegredos) + QStringLiteral("\nErro: ") +
                         MascaraTraceWeb(sErro, lSegredos) + u'\n';
  // The reason of the refusal goes as the label, with an empty text. The result of this log call
  // is dropped, so sPbLogRecusado speaks only of the log line that ExecutaRequisicaoBitributacao
  // writes itself.
  if (QString sRecusa; !SubstituiArquivo(sArquivo, sTexto.toUtf8(), &sRecusa))
    GravaLogBitributacao(sPbPastaLog, sRecusa, QString());
}

QString TBitributacaoMetodos::ExecutaRequisicaoBitributacao(const QString& sRota, const QString& sVerbo,
                                                            const QString& sCorpo)
{
  // Cleared before the request so that neither an old answer nor an old log refusal can be read as
  // belonging to this one.
  FResponse.clear();
  sPbLogRecusado.clear();
  const TAplicacao& apl = *pPvAplicacao;
  const QString sBase = apl.URL_API_TROV().isEmpty() ? apl.APITrovDMS() : apl.URL_API_TROV();
  Error = std::make_unique<TBitributacaoError>();
  const QString sEndereco = sBase + sRota;
  // The default API always gets authentication; an address of its own in URL_API_TROV gets it only
  // when AutenticaTrovDMS says so.
  const bool bAutentica = apl.URL_API_TROV().isEmpty() || apl.AutenticaTrovDMS();
  const QString sEnviado = sVerbo == u"POST" ? sCorpo : sRota;
  // The request goes with the user's password, which the answer may quote.
  const QStringList lSegredos = {apl.sPbSenhaUsuario()};
  try {
    // Thrown inside the try on purpose of the flow below: a wrong verb gets the same error file,
    // log line and warning as a request that got no answer.
    if (sVerbo != u"GET" && sVerbo != u"POST")
      throw std::runtime_error("Invalid Method");
    const QString sResposta = pPvGeral->RequisicaoJSON(sEndereco, sVerbo, sCorpo, true, bAutentica);
    if (sRota.contains(QLatin1String("ReprocessaNotasPendentes"))) {
      // The test is on the raw text: [{"Codigo":0,"Mensagem":"x"}] is logged as OK,
      // [{"Codigo":5,"Mensagem":"x"}] as not OK. It looks for this compact form with Codigo as the
      // first key, and it affects the log label only, since the answer is returned either way.
      sPbLogRecusado = GravaLogBitributacao(sPbPastaLog,
                                            sResposta.contains(QLatin1String(R"([{"Codigo":0,)"))
                                                ? QStringLiteral("ReprocessaNotasPendentes Retorno OK ")
                                                : QStringLiteral("ReprocessaNotasPendentes Retorno não OK "),
                                            sResposta, lSegredos);
    } else {
      // The record is read to check the answer and to choose the log line. A Codigo other than 0
      // is logged with the whole answer but is no failure here: Error stays as new and the body is
      // returned, so the caller has to look at Codigo.
      TRetornoBitributacao Retorno;
      Retorno.FromJson(sResposta);
      sPbLogRecusado =
          Retorno.Codigo == 0
              ? GravaLogBitributacao(sPbPastaLog, QStringLiteral("Retorno OK "), Retorno.Mensagem, lSegredos)
              : GravaLogBitributacao(sPbPastaLog, QStringLiteral("Retorno com Erro : "), sResposta, lSegredos);
    }
    // Set only after the answer was read and logged, so a body that TRetornoBitributacao refuses
    // does not become the result.
    FResponse = sResposta;
  } catch (const EErroHTTP& e) {
    // An HTTP error status is filed, logged and returned, but no dialog is shown, unlike in the
    // handler below.
    Error->error->code = QString::number(e.ErrorCode);
    Error->error->_message = e.ErrorMessage.isEmpty() ? e.Mensagem : TdmGeral::TrataRetornoTrovDMS(e.ErrorMessage);
    GravaArquivoErroBitributacao(sEnviado, Error->error->_message);
    // Status 404 with the message "Rota" gives "Código Erro:404Rota}". Despite the closing brace
    // this is no JSON, so the record's FromJson would refuse it.
    FResponse = QStringLiteral("Código Erro:") + Error->error->code + Error->error->_message + u'}';
    sPbLogRecusado = GravaLogBitributacao(sPbPastaLog, QStringLiteral("Erro do retorno do Envio JSON Exception 1:"),
                                          FResponse, lSegredos);
  } catch (const std::exception& e) {
    // There is no HTTP status in this case, so only the message is filled in and the code stays as
    // the new Error object has it.
    Error->error->_message = QString::fromUtf8(e.what());
    GravaArquivoErroBitributacao(sEnviado, Error->error->_message);
    FResponse = QStringLiteral("Código Erro:") + Error->error->_message + u'}';
    sPbLogRecusado = GravaLogBitributacao(sPbPastaLog, QStringLiteral("Erro do retorno do Envio JSON Exception 2:"),
                                          FResponse, lSegredos);
    // Shown after the error file and the log line were attempted, so the records do not wait for
    // the user to close the dialog.
    MensagemDlgAplicacao(QStringLiteral("Informação da BITRIBUTAÇÃO não foi gravada\nPossível causa - acesso ao TROV "
                                        "DMS WEB"),
                         mtWarning, mbOK);
  }
  return FResponse;
}

void TBitributacaoMetodos::AbreTelaExternaConsultaMovimentoBiTributacao(TFiltrosConsultaMovimentoBiTributacao& Filtros)
{
  // Collects the company, branch, login and a fresh token, adds the filters and passes all of it
  // to the web page as one value in the address.
  const TAplicacao& apl = *pPvAplicacao;
  TDadosExternalLogin Dados;
  Dados.empresa = apl.Empresa();
  Dados.revenda = apl.Revenda();
  Dados.user.login = apl.LoginUsuario();
  try {
    // The token is asked of APITrovDMS even when URL_API_TROV redirects the requests of this
    // client. If that fails with EErroREST the message is shown and no browser opens; other
    // exceptions pass to the caller.
    Dados.user.token = ObtemTokenAutenticacao(apl.APITrovDMS(), apl.LoginUsuario(), apl.sPbSenhaUsuario());
  } catch (const EErroREST& e) {
    MensagemDlg(e.Mensagem, mtError, mbOK);
    return;
  }
  Dados.pathFrontend = QStringLiteral("consulta-bi-tributacao");
  // The token data owns what it carries: a copy of the caller's filters.
  auto pFiltros = std::make_unique<TFiltrosConsultaMovimentoBiTributacao>(Filtros);
  // Ownership moves to Dados, so pFiltros is empty from here on and the copy is freed together
  // with Dados.
  Dados.data = std::move(pFiltros);
  // The JSON is turned into UTF-8 before the encoding, so accented filter texts survive. Base64 is
  // plain ASCII, so reading it back as Latin-1 loses nothing.
  const QString sToken = QString::fromLatin1(Dados.ToJson().toUtf8().toBase64());
  // A browser that does not start is told to the user by the general module.
  pPvGeral->AbrirNavegador(apl.URLTrovDMS() + QStringLiteral("/#/externallogin?token="), ValorUrl(sToken));
}
