// Requests to the suite's web API, the application log and the web build check, with what the
// SQL monitor may trace of them.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/RequisicaoREST.h"
#include "db/Conexao.h"
#include "platform/Utilitarios.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// ---- payloads --------------------------------------------------------------------------------

QString TextoJsonObjeto(TObjetoJson& Objeto)
{
  // The marshaller's value is taken as a JSON object; Qt turns any other kind of value into an
  // empty object, which would be written as {}.
  TSuperRttiContext ctx;
  return QString::fromUtf8(QJsonDocument(ctx.ToJson(Objeto).toObject()).toJson(QJsonDocument::Compact));
}

bool EnderecoWeb(const QString& sEndereco)
{
  const QUrl url(sEndereco, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

// Meant for a single value, not a whole address, whose "/" and ":" would be encoded too. "a b&c"
// becomes "a%20b%26c"; the result is plain ASCII, so fromLatin1 loses nothing.
QString ValorUrl(const QString& sValor) { return QString::fromLatin1(QUrl::toPercentEncoding(sValor)); }

void TRequestSisLog::CamposJson(TCamposJson& c)
{
  // The keys are literals, so renaming a C++ field leaves the JSON unchanged, while editing a
  // literal changes what the web API receives.
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("Usuario"), Usuario);
  c.Campo(QStringLiteral("Processo"), Processo);
  c.Campo(QStringLiteral("Operacao"), Operacao);
  c.Campo(QStringLiteral("Descricao"), Descricao);
}

QString TRequestSisLog::ToJson() { return TextoJsonObjeto(*this); }

void NotaFiscalModel::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("NumeroNotaFiscal"), NumeroNotaFiscal);
  c.Campo(QStringLiteral("SerieNotaFiscal"), SerieNotaFiscal);
  c.Campo(QStringLiteral("TipoTransacao"), TipoTransacao);
  c.Campo(QStringLiteral("Contador"), Contador);
  c.Campo(QStringLiteral("ChaveAcessoNfe"), ChaveAcessoNfe);
  c.Campo(QStringLiteral("UsuarioCancelamento"), UsuarioCancelamento);
}

QString NotaFiscalModel::ToJson() { return TextoJsonObjeto(*this); }

void TInfoAplicacaoTrovDMSWeb::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("versaoBuildAplicacao"), versaoBuildAplicacao);
}

void TMenuUsuario::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("menu"), menu);
  c.Campo(QStringLiteral("menuPai"), menuPai);
  c.Campo(QStringLiteral("desMenu"), desMenu);
  c.Campo(QStringLiteral("rota"), rota);
  c.Campo(QStringLiteral("aplicacao"), aplicacao);
}

void TListaMenus::CamposJson(TCamposJson& c)
{
  // The vector is passed through a list adapter; the keys of its items come from
  // TMenuUsuario::CamposJson.
  TListaJsonDe<TMenuUsuario> lista(Menus);
  c.Campo(QStringLiteral("Menus"), lista);
}

// ---- server half ---------------------------------------------------------------------------

QString TdmGeralServer::RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo,
                                       bool PAjustaCodificacao, bool PAutenticaTrovDMS, QIODevice* pResposta)
{
  // Read once, so that one request is traced under a single decision and the masking is skipped
  // when nobody is monitoring.
  const bool bMonitor = MonitorAtivo();
  // What the request itself carries that the trace never shows, wherever it comes back: the user's
  // password (sent for the token), then the token.
  QStringList lSegredos;
  if (PAutenticaTrovDMS)
    lSegredos.append(pPvAplicacao->sPbSenhaUsuario());
  if (bMonitor) {
    RegistraMonitor(PTipo + QStringLiteral(" - ") + MascaraTraceWeb(PUrl, lSegredos));
    if (!PCorpo.isEmpty())
      RegistraMonitor(QStringLiteral("Request: ") + MascaraTraceWeb(PCorpo, lSegredos));
  }
  QString sResposta;
  if (PAutenticaTrovDMS) {
    const TAplicacao& apl = *pPvAplicacao;
    const QString sBase = apl.APITrovDMS();
    // The route is taken below the configured base address, so the user's token and
    // password only ever go to the web API's own origin.
    const QString sRota = QString(PUrl).remove(sBase + u'/');
    // Filled in by the call below. For "Bearer abc" the blank is at 6, so the text from 7, "abc",
    // becomes a secret; with no blank, indexOf gives -1 and the whole text is taken.
    QString sAutorizacao;
    sResposta = RequisicaoRESTAutenticada(sBase, sRota, PTipo, PCorpo, apl.LoginUsuario(), apl.sPbSenhaUsuario(),
                                          apl.Usuario(), pResposta, &sAutorizacao);
    // "<type> <token>": the token, which a trace of the header shows masked after its type.
    lSegredos.append(sAutorizacao.mid(sAutorizacao.indexOf(u' ') + 1));
  } else {
    // This branch sends no user credentials and does not use pResposta; the answer comes back only
    // as the returned text.
    sResposta = RequisicaoREST(PUrl, PTipo, PCorpo, PAjustaCodificacao, QStringLiteral("application/json"));
  }
  // Traced only after the token has joined lSegredos, so an answer that repeats it is masked as
  // well. An empty answer leaves no trace line.
  if (bMonitor && !sResposta.isEmpty())
    RegistraMonitor(QStringLiteral("Response: ") + MascaraTraceWeb(sResposta, lSegredos));
  // The caller gets the answer unmasked; masking affects only the trace.
  return sResposta;
}

// Unwraps an answer that is a single quoted string and turns its written \r\n escapes into real
// line breaks. Other escapes stay as they are.
QString TdmGeralServer::TrataRetornoTrovDMS(const QString& PRetorno)
{
  QString sResultado = PRetorno;
  // A lone quote both starts and ends the text, so size 1 is handled apart and gives an empty
  // string; "\"ok\"" has size 4 and keeps the 2 characters from position 1.
  if (!sResultado.isEmpty() && sResultado.startsWith(u'"') && sResultado.endsWith(u'"'))
    sResultado = sResultado.size() == 1 ? QString() : sResultado.mid(1, sResultado.size() - 2);
  return sResultado.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
}

void TdmGeralServer::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                                      int PSeveridade, const QString& PDescricao)
{
  TRequestSisLog Log;
  Log.Empresa = PEmpresa;
  Log.Revenda = PRevenda;
  Log.Usuario = PUsuario;
  Log.Processo = PProcesso;
  Log.Operacao = POperacao;
  Log.Descricao = PDescricao;
  // The severity is the last segment of the route, not a field of the body: severity 2 posts to
  // ".../GravarLogAplicacaoAsync/2". The answer is discarded, and an exception from the request
  // reaches the caller.
  RequisicaoJSON(pPvAplicacao->APITrovDMS() + QStringLiteral("/SisLog/GravarLogAplicacaoAsync/") +
                     QString::number(PSeveridade),
                 QStringLiteral("POST"), Log.ToJson(), false, true);
}

void TdmGeralServer::RegistraMonitor(const QString& sPfRegistro)
{
  TMonitorSQL* pMonitor = pPvConexao->SQLMonitor1;
  if (!pMonitor->Active())
    return;
  // The line must be in TraceList before the log handler is called, since the handler receives
  // only the monitor.
  pMonitor->TraceList.append(sPfRegistro);
  pPvConexao->SQLMonitor1LogTrace(pMonitor);
}

bool TdmGeralServer::MonitorAtivo() const { return pPvConexao->SQLMonitor1->Active(); }

// ---- client half ---------------------------------------------------------------------------

QString TGeralApiWeb::RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo,
                                     bool PAjustaCodificacao, bool PAutenticaTrovDMS, QIODevice* PMemoryRetorno)
{
  TAplicacao& apl = *pPvAplicacao;
  // The password is loaded on the first authenticated request that finds it empty, then kept in
  // the application object so later ones skip the query. This must precede the delegation below,
  // where the server half reads it from there. With no matching row it stays empty and the request
  // still goes on.
  if (PAutenticaTrovDMS && apl.sPbSenhaUsuario().isEmpty()) {
    const auto linha = pPvServidor->PrimeiraLinha(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = :P1"),
                                                  {apl.Usuario()});
    if (linha)
      apl.SetsPbSenhaUsuario(Utilitarios::DeCript(linha->at(0).toString()));
  }
  // The output device is passed on only for authenticated requests, the only branch of the server
  // half that uses it.
  return pPvServidor->RequisicaoJSON(PUrl, PTipo, PCorpo, PAjustaCodificacao, PAutenticaTrovDMS,
                                     PAutenticaTrovDMS ? PMemoryRetorno : nullptr);
}

bool TGeralApiWeb::CancelaNotaEntradaLoteXml(NotaFiscalModel& request)
{
  try {
    // Success is the lower-case text "true" anywhere in the answer; the answer is not parsed as
    // JSON.
    return RequisicaoJSON(
               pPvAplicacao->APITrovDMS() +
                   QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"),
               QStringLiteral("POST"), request.ToJson(), true, true)
        .contains(QLatin1String("true"));
  } catch (const std::exception&) {
    // A failed request gives the same result as a refusal, so callers cannot tell the two apart.
    return false;
  }
}

bool TGeralApiWeb::TrovDMSWebDesatualizado()
{
  const TAplicacao& apl = *pPvAplicacao;
  try {
    TInfoAplicacaoTrovDMSWeb Info;
    const QString sResposta = RequisicaoJSON(apl.APITrovDMS() + QStringLiteral("/Geral/InfoAplicacao/Obter"),
                                             QStringLiteral("GET"), QString(), false, true);
    // An answer that is not a JSON object is read as an empty object rather than raising an error
    // here; the version check below deals with a missing build.
    TSuperRttiContext().FromJson(QJsonDocument::fromJson(sResposta.toUtf8()).object(), Info);
    const QString sVersao = Info.versaoBuildAplicacao;
    bool bAno = false, bMes = false, bDia = false;
    // "20240315.2" gives 2024, 3 and 15; whatever follows the eighth character is ignored.
    const QDate dBuild(sVersao.mid(0, 4).toInt(&bAno), sVersao.mid(4, 2).toInt(&bMes), sVersao.mid(6, 2).toInt(&bDia));
    // The length is tested as well because "2024031" would otherwise parse as day 1. isValid
    // rejects impossible dates such as "20240231". The throw lands in the catch below, so a bad
    // version is logged like a failed request.
    if (sVersao.size() < 8 || !bAno || !bMes || !bDia || !dBuild.isValid())
      throw std::runtime_error(
          QStringLiteral("Versão do Trov DMS Web inválida: '%1'.").arg(sVersao.left(40)).toStdString());
    // A build of 2024-03-15 has its limit on 2024-03-25; that day still counts as current, and the
    // result turns true on 2024-03-26.
    const QDate dLimite = dBuild.addDays(10);
    const QDate dHoje = pPvConexao->DataHora(false, true).date();
    return dLimite < dHoje;
  } catch (const std::exception& e) {
    // The error may quote the web API's answer (that of the token request too): the row keeps
    // what the monitor would.
    if (GravaLogErro)
      GravaLogErro(apl.Usuario(), QStringLiteral("udmGeral"),
                   MascaraTraceWeb(QString::fromUtf8(e.what()), {apl.sPbSenhaUsuario()}), QString(),
                   QStringLiteral("Não foi possível verificar a versão do Trov DMS Web na abertura do programa."),
                   apl.Empresa(), apl.Revenda(), QStringLiteral("N"));
    // A check that could not be made counts as not outdated, so a web API failure is logged but
    // never reported as an old build.
    return false;
  }
}
