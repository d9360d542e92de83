// Requests to the suite's web API, the application log and the web build check, with what the
// SQL monitor may trace of them.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/RequisicaoREST.h"
#include "db/Conexao.h"
#include "platform/Utilitarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <optional>
#include <utility>

// ---- payloads --------------------------------------------------------------------------------

QString TextoJsonObjeto(TObjetoJson& Objeto)
{
  TSuperRttiContext ctx;
  return QString::fromUtf8(QJsonDocument(ctx.ToJson(Objeto).toObject()).toJson(QJsonDocument::Compact));
}

bool EnderecoWeb(const QString& sEndereco)
{
  const QUrl url(sEndereco, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

QString ValorUrl(const QString& sValor) { return QString::fromLatin1(QUrl::toPercentEncoding(sValor)); }

void TRequestSisLog::CamposJson(TCamposJson& c)
{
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
  TListaJsonDe<TMenuUsuario> lista(Menus);
  c.Campo(QStringLiteral("Menus"), lista);
}

// ---- masking of the trace ------------------------------------------------------------------

namespace {

constexpr qsizetype iMaximoTrace = 2000;
const QString sMascara = QStringLiteral("***");

// The names whose values a trace never shows, in one list for every place a name comes with its
// value (JSON keys, query, fragment and form items, headers, XML elements and attributes, "name":
// value pairs of any text): secrets (passwords, keys and tokens by their many names) and personal
// data. Compared in lower case, by part of the name; the postal code only as a word of its own
// ("CEP", "cep_entrega", "enderecoCep"), since inside a word it is "Accept" or "Exception".
bool ChaveSensivel(const QString& sChave)
{
  static const char* const aPartes[] = {"senha",   "password",      "passwd", "pass",      "pwd",      "token",
                                        "secret",  "authorization", "key",    "chave",     "cookie",   "cpf",
                                        "cnpj",    "cgc",           "nome",   "email",     "telefone", "fone",
                                        "celular", "endereco",      "bairro", "nascimento"};
  static const QRegularExpression reCep(QStringLiteral("(?:(?<![A-Za-z])|(?<=[a-z])(?=C))(?:cep|Cep|CEP)"));
  const QString sMinuscula = sChave.toLower();
  for (const char* p : aPartes)
    if (sMinuscula.contains(QLatin1String(p)))
      return true;
  return reCep.match(sChave).hasMatch();
}

// The text as one JSON value (an object, an array, or a scalar such as a reply that is one quoted
// JSON text), read inside an array so that a scalar is taken too.
std::optional<QJsonValue> ValorJson(const QString& sTexto)
{
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson((u'[' + sTexto + u']').toUtf8(), &erro);
  if (erro.error != QJsonParseError::NoError || doc.array().size() != 1)
    return std::nullopt;
  return doc.array().first();
}

QString TextoJson(const QJsonValue& v)
{
  const QByteArray ba = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(ba.mid(1, ba.size() - 2));
}

QJsonValue MascaraJson(const QJsonValue& v);

QJsonObject MascaraObjeto(const QJsonObject& obj)
{
  QJsonObject r;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    r.insert(it.key(),
             ChaveSensivel(it.key()) && !it.value().isNull() ? QJsonValue(sMascara) : MascaraJson(it.value()));
  return r;
}

// A string that holds a JSON object or array (a field carrying a serialised object) is masked as
// JSON too and kept as its compact text.
QJsonValue MascaraJson(const QJsonValue& v)
{
  if (v.isObject())
    return MascaraObjeto(v.toObject());
  if (v.isArray()) {
    QJsonArray a;
    for (const QJsonValue& e : v.toArray())
      a.append(MascaraJson(e));
    return a;
  }
  if (v.isString()) {
    const std::optional<QJsonValue> interno = ValorJson(v.toString());
    if (interno && (interno->isObject() || interno->isArray()))
      return TextoJson(MascaraJson(*interno));
  }
  return v;
}

// A text that is one JSON object or array, masked as JSON and written compact; the string literals
// of any other text (a reply that is one quoted JSON text, an error text that quotes one) only
// where they hold JSON with something to mask.
QString MascaraTextoJson(const QString& sTexto)
{
  const std::optional<QJsonValue> valor = ValorJson(sTexto);
  if (valor && (valor->isObject() || valor->isArray()))
    return TextoJson(MascaraJson(*valor));
  static const QRegularExpression reLiteral(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
  QString sResultado;
  qsizetype iFim = 0;
  for (const QRegularExpressionMatch& m : reLiteral.globalMatch(sTexto)) {
    const std::optional<QJsonValue> literal = ValorJson(m.captured());
    const QJsonValue mascarado = literal ? MascaraJson(*literal) : QJsonValue();
    if (!literal || mascarado == *literal)
      continue;
    sResultado += QStringView(sTexto).mid(iFim, m.capturedStart() - iFim);
    sResultado += TextoJson(mascarado);
    iFim = m.capturedEnd();
  }
  sResultado += QStringView(sTexto).mid(iFim);
  return sResultado;
}

// The password of an address's user part ("https://usuario:senha@host/").
QString MascaraUsuarioUrl(QString sTexto)
{
  static const QRegularExpression reUsuario(
      QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#@\\s:\"]*:)[^/?#@\\s\"]+@"));
  return sTexto.replace(reUsuario, QStringLiteral("\\1") + sMascara + u'@');
}

// The spans that fTrecho picks from the matches of re (start and end; none keeps the match as it
// is) become the mask; a span that begins inside one already masked is left to it.
template <class F>
QString MascaraTrechos(const QString& sTexto, const QRegularExpression& re, F fTrecho)
{
  QString sResultado;
  qsizetype iFim = 0;
  for (const QRegularExpressionMatch& m : re.globalMatch(sTexto)) {
    const std::optional<std::pair<qsizetype, qsizetype>> trecho = fTrecho(m);
    if (!trecho || trecho->first < iFim)
      continue;
    sResultado += QStringView(sTexto).mid(iFim, trecho->first - iFim);
    sResultado += sMascara;
    iFim = trecho->second;
  }
  sResultado += QStringView(sTexto).mid(iFim);
  return sResultado;
}

// The values that follow a sensitive name in the matches of re: the name is the capture
// iNome (percent-encoded in an address or a form), the value the capture iValor (empty values
// and nulls stay).
QString MascaraValores(const QString& sTexto, const QRegularExpression& re, int iNome, int iValor)
{
  return MascaraTrechos(sTexto, re, [&](const QRegularExpressionMatch& m) {
    std::optional<std::pair<qsizetype, qsizetype>> trecho;
    const QString sValor = m.captured(iValor);
    if (!sValor.isEmpty() && sValor != u"null" && ChaveSensivel(QUrl::fromPercentEncoding(m.captured(iNome).toUtf8())))
      trecho.emplace(m.capturedStart(iValor), m.capturedEnd(iValor));
    return trecho;
  });
}

// Items of a query string, of an address's fragment or of a form body, its first item included
// ("senha=...&usuario=...", "?token=...", "#access_token=..."); header lines with or without a
// blank after the colon ("Authorization:Bearer ..."), their value to the end of the line (read
// ahead, so that a header after another name on its line is still seen); "name": value pairs of
// a text that is no whole JSON (cut, or inside other text); XML attributes.
QString MascaraItens(const QString& sTexto)
{
  static const QRegularExpression reItem(QStringLiteral("(^|[?&#])([^=&#?\\s\"]+)=([^&#\\s\"]*)"));
  static const QRegularExpression reCabecalho(
      QStringLiteral("\\b([A-Za-z][A-Za-z0-9_-]*)[ \\t]*:[ \\t]*(?=([^\\r\\n]+))"));
  static const QRegularExpression reParTexto(QStringLiteral("\"([^\"\\\\]+)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
  static const QRegularExpression reParValor(QStringLiteral("\"([^\"\\\\]+)\"\\s*:\\s*([^,{}\\[\\]\\s\"]+)"));
  static const QRegularExpression reAtributo(QStringLiteral("\\b([A-Za-z_][\\w.:-]*)\\s*=\\s*([\"'])(.*?)\\2"));
  QString s = sTexto;
  for (const QRegularExpression* re : {&reParTexto, &reParValor, &reCabecalho})
    s = MascaraValores(s, *re, 1, 2);
  s = MascaraValores(s, reAtributo, 1, 3);
  return MascaraValores(s, reItem, 2, 3);
}

// The content of XML elements named like a secret ("<senha>x</senha>", "<ns:Password>...",
// "<endereco>" with its children); the element's name is taken without its prefix.
QString MascaraElementosXml(const QString& sTexto)
{
  static const QRegularExpression reAbertura(
      QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?([A-Za-z_][\\w.-]*))(?:\\s[^<>]*)?(?<!/)>"));
  return MascaraTrechos(sTexto, reAbertura, [&](const QRegularExpressionMatch& m) {
    std::optional<std::pair<qsizetype, qsizetype>> trecho;
    if (ChaveSensivel(m.captured(2))) {
      const qsizetype iFecha = sTexto.indexOf(QStringLiteral("</") + m.captured(1) + u'>', m.capturedEnd());
      if (iFecha > m.capturedEnd())
        trecho.emplace(m.capturedEnd(), iFecha);
    }
    return trecho;
  });
}

// E-mail addresses, CPF and CNPJ (with or without their punctuation, which may be
// percent-encoded in an address) and other long numbers.
QString MascaraTextoLivre(QString sTexto)
{
  static const QRegularExpression reEmail(QStringLiteral("[A-Za-z0-9._%+-]+(@|%40)[A-Za-z0-9.-]+"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression reDocumento(
      QStringLiteral("(?<![0-9])(\\d{3}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(-|%2D)\\d{2}|"
                     "\\d{2}(\\.|%2E)\\d{3}(\\.|%2E)\\d{3}(/|%2F)\\d{4}(-|%2D)\\d{2})(?![0-9])|\\d{11,}"),
      QRegularExpression::CaseInsensitiveOption);
  sTexto.replace(reEmail, sMascara);
  sTexto.replace(reDocumento, sMascara);
  return sTexto;
}

} // namespace

QString MascaraTraceWeb(const QString& sTexto)
{
  QString sResultado =
      MascaraTextoLivre(MascaraElementosXml(MascaraItens(MascaraUsuarioUrl(MascaraTextoJson(sTexto)))));
  if (sResultado.size() > iMaximoTrace)
    sResultado = sResultado.left(iMaximoTrace) + QStringLiteral("... [%1 caracteres]").arg(sTexto.size());
  return sResultado;
}

// ---- server half ---------------------------------------------------------------------------

QString TdmGeralServer::RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo,
                                       bool PAjustaCodificacao, bool PAutenticaTrovDMS, QIODevice* pResposta)
{
  const bool bMonitor = MonitorAtivo();
  if (bMonitor) {
    RegistraMonitor(PTipo + QStringLiteral(" - ") + MascaraTraceWeb(PUrl));
    if (!PCorpo.isEmpty())
      RegistraMonitor(QStringLiteral("Request: ") + MascaraTraceWeb(PCorpo));
  }
  QString sResposta;
  if (PAutenticaTrovDMS) {
    const TAplicacao& apl = *pPvAplicacao;
    const QString sBase = apl.APITrovDMS();
    // The route is taken below the configured base address, so the user's token and
    // password only ever go to the web API's own origin.
    const QString sRota = QString(PUrl).remove(sBase + u'/');
    sResposta = RequisicaoRESTAutenticada(sBase, sRota, PTipo, PCorpo, apl.LoginUsuario(), apl.sPbSenhaUsuario(),
                                          apl.Usuario(), pResposta);
  } else {
    sResposta = RequisicaoREST(PUrl, PTipo, PCorpo, PAjustaCodificacao, QStringLiteral("application/json"));
  }
  if (bMonitor && !sResposta.isEmpty())
    RegistraMonitor(QStringLiteral("Response: ") + MascaraTraceWeb(sResposta));
  return sResposta;
}

QString TdmGeralServer::TrataRetornoTrovDMS(const QString& PRetorno)
{
  QString sResultado = PRetorno;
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
  RequisicaoJSON(pPvAplicacao->APITrovDMS() + QStringLiteral("/SisLog/GravarLogAplicacaoAsync/") +
                     QString::number(PSeveridade),
                 QStringLiteral("POST"), Log.ToJson(), false, true);
}

void TdmGeralServer::RegistraMonitor(const QString& sPfRegistro)
{
  TMonitorSQL* pMonitor = pPvConexao->SQLMonitor1;
  if (!pMonitor->Active())
    return;
  pMonitor->TraceList.append(sPfRegistro);
  pPvConexao->SQLMonitor1LogTrace(pMonitor);
}

bool TdmGeralServer::MonitorAtivo() const { return pPvConexao->SQLMonitor1->Active(); }

// ---- client half ---------------------------------------------------------------------------

QString TdmGeral::RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo,
                                 bool PAjustaCodificacao, bool PAutenticaTrovDMS, QIODevice* PMemoryRetorno)
{
  TAplicacao& apl = *pPvAplicacao;
  if (PAutenticaTrovDMS && apl.sPbSenhaUsuario().isEmpty()) {
    const auto linha = pPvServidor->PrimeiraLinha(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = :P1"),
                                                  {apl.Usuario()});
    if (linha)
      apl.SetsPbSenhaUsuario(Utilitarios::DeCript(linha->at(0).toString()));
  }
  return pPvServidor->RequisicaoJSON(PUrl, PTipo, PCorpo, PAjustaCodificacao, PAutenticaTrovDMS,
                                     PAutenticaTrovDMS ? PMemoryRetorno : nullptr);
}

bool TdmGeral::CancelaNotaEntradaLoteXml(NotaFiscalModel& request)
{
  try {
    return RequisicaoJSON(
               pPvAplicacao->APITrovDMS() +
                   QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"),
               QStringLiteral("POST"), request.ToJson(), true, true)
        .contains(QLatin1String("true"));
  } catch (const std::exception&) {
    return false;
  }
}

bool TdmGeral::TrovDMSWebDesatualizado()
{
  const TAplicacao& apl = *pPvAplicacao;
  try {
    TInfoAplicacaoTrovDMSWeb Info;
    const QString sResposta = RequisicaoJSON(apl.APITrovDMS() + QStringLiteral("/Geral/InfoAplicacao/Obter"),
                                             QStringLiteral("GET"), QString(), false, true);
    TSuperRttiContext().FromJson(QJsonDocument::fromJson(sResposta.toUtf8()).object(), Info);
    const QString sVersao = Info.versaoBuildAplicacao;
    bool bAno = false, bMes = false, bDia = false;
    const QDate dBuild(sVersao.mid(0, 4).toInt(&bAno), sVersao.mid(4, 2).toInt(&bMes), sVersao.mid(6, 2).toInt(&bDia));
    if (sVersao.size() < 8 || !bAno || !bMes || !bDia || !dBuild.isValid())
      throw std::runtime_error(
          QStringLiteral("Versão do Trov DMS Web inválida: '%1'.").arg(sVersao.left(40)).toStdString());
    const QDate dLimite = dBuild.addDays(10);
    const QDate dHoje = pPvConexao->DataHora(false, true).date();
    return dLimite < dHoje;
  } catch (const std::exception& e) {
    if (GravaLogErro)
      GravaLogErro(apl.Usuario(), QStringLiteral("udmGeral"), QString::fromUtf8(e.what()), QString(),
                   QStringLiteral("Não foi possível verificar a versão do Trov DMS Web na abertura do programa."),
                   apl.Empresa(), apl.Revenda(), QStringLiteral("N"));
    return false;
  }
}
