/*
 * Sends the web API's requests and turns their results into text or exceptions. RequisicaoREST and
 * PostMultipart both go through Envia, which adds the pending headers, runs the call on a new
 * TCustomIdHTTP, records the status and raises for one outside 200-299. RequisicaoRESTAutenticada
 * first gets a token by PostMultipart, then puts it in the pending headers for the request proper.
 * The limits, the pending headers and the last status are variables of this file that the requests
 * share, so a token must be in place before Envia runs and is cleared afterwards.
 */
#include "app/RequisicaoREST.h"

#include "app/JsonOrdenado.h"
#include "network/TransferenciaRede.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringDecoder>

namespace {

// The connection limit has no entry in the settings; this value applies until the program defines
// another.
int iTempoLimiteConexao = 10000;
// Defined by the program for its requests; 0: the setting.
int iTempoLimiteLeitura = 0;
int iTempoLimiteTotal = 0;
qint64 iTamanhoMaximoResposta = 0;
// -1 means that no status came, which no HTTP answer can be mistaken for.
int iUltimoStatus = -1;

// Headers the next requests carry (name, value); RequisicaoRESTAutenticada fills them for one request.
QList<QPair<QString, QString>> lstCabecalhosPendentes;

using TCabecalhos = QList<QPair<QByteArray, QByteArray>>;

// Pairs with an empty name or value are left out, so a placeholder entry sends no header at all.
TCabecalhos CabecalhosPendentes()
{
  TCabecalhos lstCabecalhos;
  for (const auto& [sNome, sValor] : std::as_const(lstCabecalhosPendentes))
    if (!sNome.isEmpty() && !sValor.isEmpty())
      lstCabecalhos.append({sNome.toUtf8(), sValor.toUtf8()});
  return lstCabecalhos;
}

// Drops a user name and password written in the address, so they do not show up in error messages.
QString TextoUrl(const QUrl& url) { return url.toString(QUrl::RemoveUserInfo); }

QString TextoStatus(int iStatus, const QUrl& url)
{
  return QStringLiteral("HTTP %1 em %2").arg(iStatus).arg(TextoUrl(url));
}

// The settings are looked up at each call, not once at start-up, so a limit not defined by the
// program is read again for each new client.
TLimitesREST LimitesConfigurados()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return LimitesREST(Configuracao);
}

// Sends through a new client; the status of the answer (or -1) becomes the last status, and a
// status outside 200-299 raises.
TRespostaHTTP Envia(const QByteArray& sMetodo, const QUrl& url, TCabecalhos lstCabecalhos, const QByteArray& baCorpo)
{
  // The list is a copy, so the caller's headers stay as they were; the pending ones go after them.
  lstCabecalhos += CabecalhosPendentes();
  TCustomIdHTTP Cliente;
  TRespostaHTTP Resposta;
  try {
    // EErroHTTP derives from EErroREST and must be caught first, or its status would be recorded
    // as -1. Both are thrown on unchanged.
    Resposta = Cliente.Executa(sMetodo, url, lstCabecalhos, baCorpo);
  } catch (const EErroHTTP& e) {
    iUltimoStatus = e.ErrorCode;
    throw;
  } catch (const EErroREST&) {
    iUltimoStatus = -1;
    throw;
  }
  // Recorded before the check below, so that after a 404 StatusUltimaRequisicao answers 404
  // although the call raised.
  iUltimoStatus = Resposta.iStatus;
  // Only a status of 200-299 is an answer; any other that ends the call (a redirect not
  // followed, 400 or above) is an error that names it.
  if (Resposta.iStatus < 200 || Resposta.iStatus > 299)
    throw EErroHTTP(Resposta.iStatus, TextoStatus(Resposta.iStatus, url), Resposta.Texto());
  return Resposta;
}

} // namespace

TLimitesREST LimitesREST(const QSettings& Configuracao)
{
  TLimitesREST Limites;
  bool bOk = false;
  // A missing entry or a text that is no number leaves bOk false, and 0 or less fails the second
  // test: "45000" is taken, while "abc" and "-5" keep the default of the structure.
  const int iLeitura = Configuracao.value(QStringLiteral("API/TempoLimiteLeitura")).toInt(&bOk);
  if (bOk && iLeitura > 0)
    Limites.iTempoLimiteLeitura = iLeitura;
  const int iTotal = Configuracao.value(QStringLiteral("API/TempoLimiteTotal")).toInt(&bOk);
  if (bOk && iTotal > 0)
    Limites.iTempoLimiteTotal = iTotal;
  // Read as 64 bits, so a size past the range of int, such as 3221225472 (3 GiB), is accepted.
  const qint64 iTamanho = Configuracao.value(QStringLiteral("API/TamanhoMaximoResposta")).toLongLong(&bOk);
  if (bOk && iTamanho > 0)
    Limites.iTamanhoMaximoResposta = iTamanho;
  return Limites;
}

int TempoLimiteConexaoREST() { return iTempoLimiteConexao; }

// The value is used as it stands: unlike the other limits, 0 here does not go back to a setting.
void DefineTempoLimiteConexaoREST(int iMilissegundos) { iTempoLimiteConexao = iMilissegundos; }

int TempoLimiteLeituraREST()
{
  // A positive value defined by the program wins; with 0 or less the settings are read.
  // TempoLimiteTotalREST and TamanhoMaximoRespostaREST choose in the same way.
  return iTempoLimiteLeitura > 0 ? iTempoLimiteLeitura : LimitesConfigurados().iTempoLimiteLeitura;
}

void DefineTempoLimiteLeituraREST(int iMilissegundos) { iTempoLimiteLeitura = iMilissegundos; }

int TempoLimiteTotalREST()
{
  return iTempoLimiteTotal > 0 ? iTempoLimiteTotal : LimitesConfigurados().iTempoLimiteTotal;
}

void DefineTempoLimiteTotalREST(int iMilissegundos) { iTempoLimiteTotal = iMilissegundos; }

qint64 TamanhoMaximoRespostaREST()
{
  return iTamanhoMaximoResposta > 0 ? iTamanhoMaximoResposta : LimitesConfigurados().iTamanhoMaximoResposta;
}

void DefineTamanhoMaximoRespostaREST(qint64 iBytes) { iTamanhoMaximoResposta = iBytes; }

int StatusUltimaRequisicao() { return iUltimoStatus; }

// ---- multipart form ----------------------------------------------------------------------

TFormularioMultipart::TFormularioMultipart()
    : baPvFronteira("----EISFormulario" + QByteArray::number(QRandomGenerator::global()->generate64(), 16))
{}

void TFormularioMultipart::AdicionaCampo(const QString& sNome, const QString& sValor, const QString& sTipo,
                                         const QString& sCharset, const QString& sCodificacao)
{
  // A part opens with two dashes and the boundary. The boundary is drawn once per form, so the
  // parts, Corpo and TipoConteudo agree on it.
  baPvPartes += "--" + baPvFronteira + "\r\nContent-Disposition: form-data; name=\"" + sNome.toUtf8() + "\"\r\n";
  // A charset given without a content type is not written, as it is a parameter of that header.
  if (!sTipo.isEmpty())
    baPvPartes += "Content-Type: " + sTipo.toUtf8() +
                  (sCharset.isEmpty() ? QByteArray() : "; charset=" + sCharset.toUtf8()) + "\r\n";
  if (!sCodificacao.isEmpty())
    baPvPartes += "Content-Transfer-Encoding: " + sCodificacao.toUtf8() + "\r\n";
  // The empty line ends the part's headers, so the optional ones must be added before it. The last
  // line break belongs to the boundary that follows, not to the value.
  baPvPartes += "\r\n" + sValor.toUtf8() + "\r\n";
}

// The two dashes after the last boundary close the form. They are added to a copy, so Corpo can be
// called again and fields can still be added afterwards.
QByteArray TFormularioMultipart::Corpo() const { return baPvPartes + "--" + baPvFronteira + "--\r\n"; }

QByteArray TFormularioMultipart::TipoConteudo() const { return "multipart/form-data; boundary=" + baPvFronteira; }

// ---- answer ------------------------------------------------------------------------------

QString TRespostaHTTP::Texto() const
{
  // Lower case serves the search only. From application/json; charset="ISO-8859-1" the 8
  // characters of "charset=" are skipped, the text is cut at the next semicolon and the quotes go,
  // leaving ISO-8859-1.
  const qsizetype iCharset = baTipoConteudo.toLower().indexOf("charset=");
  if (iCharset >= 0) {
    const QByteArray baCharset = baTipoConteudo.mid(iCharset + 8).split(';').value(0).trimmed().replace('"', "");
    QStringDecoder Decodificador(baCharset.constData());
    // A charset Qt has no decoder for falls through to UTF-8, as if none were named.
    if (Decodificador.isValid())
      return Decodificador(baCorpo);
  }
  return QString::fromUtf8(baCorpo);
}

// ---- client ------------------------------------------------------------------------------

TCustomIdHTTP::TCustomIdHTTP(QObject* AOwner)
    : QObject(AOwner),
      iTempoLimiteLeitura(TempoLimiteLeituraREST()),
      iTempoLimiteTotal(TempoLimiteTotalREST()),
      iTamanhoMaximoResposta(TamanhoMaximoRespostaREST()),
      pPvCliente(std::make_unique<TClienteRede>())
{}

// Defined here because the header only declares TClienteRede, and unique_ptr needs the complete
// type to delete it.
TCustomIdHTTP::~TCustomIdHTTP() = default;

TRespostaHTTP TCustomIdHTTP::Executa(const QByteArray& sMetodo, const QUrl& url, const TCabecalhos& lstCabecalhos,
                                     const QByteArray& baCorpo)
{
  // In Limites below, the connection limit is the file's variable, read at this call. The other
  // three names are this client's members, which hide the file's variables of the same names, so
  // changing those does not affect a client already made.
  TPedidoRede Pedido;
  Pedido.sMetodo = sMetodo;
  Pedido.url = url;
  Pedido.lstCabecalhos = lstCabecalhos;
  Pedido.baCorpo = baCorpo;
  Pedido.iMaximoRedirecionamentos = iRedirecionamentosDoPrograma;
  Pedido.bSomenteTls12 = true;
  // The connection must stand within its time limit, once the request is sent the server may
  // stay silent no longer than the read limit, the whole call (redirects included) ends at its
  // deadline, and the answer is read as it comes, up to the size limit. TLS errors end the
  // request. Whether anything of it left this program goes with each failure.
  const TLimitesTransferencia Limites{iTempoLimiteConexao, iTempoLimiteLeitura, iTempoLimiteTotal,
                                      iTamanhoMaximoResposta};
  TRespostaRede Rede;
  const TFimTransferencia Fim = pPvCliente->Transfere(Pedido, Limites, Rede);
  if (Fim != TFimTransferencia::Terminou) {
    // The reason is built before choosing the exception, since both carry it. A status of 400 or
    // above keeps its number for the caller even without its body.
    const QString sMotivo = MotivoDoFim(Fim, Rede, Limites);
    // An answer whose status came but whose body could not be read: that status, with the reason.
    if (Fim == TFimTransferencia::Erro && Rede.iStatus >= 400)
      throw EErroHTTP(Rede.iStatus, TextoStatus(Rede.iStatus, Rede.url) + QStringLiteral(": ") + sMotivo, QString());
    // bSaiu becomes PedidoEnviado, by which a caller can tell whether the server may already have
    // received the request before sending it again.
    throw EErroREST(QStringLiteral("Falha na requisição a %1: %2").arg(TextoUrl(Rede.url), sMotivo), Rede.bSaiu);
  }
  TRespostaHTTP Resposta;
  Resposta.iStatus = Rede.iStatus;
  Resposta.baCorpo = Rede.baCorpo;
  Resposta.baTipoConteudo = Rede.Cabecalho("content-type");
  Resposta.baMotivo = Rede.baMotivo;
  return Resposta;
}

// ---- requests ----------------------------------------------------------------------------

QString RequisicaoREST(const QString& sURL, const QString& sMetodo, const QString& sCorpo, bool bUTF8,
                       const QString& sTipoConteudo, QIODevice* pResposta)
{
  // The comparison is case-sensitive: "post" raises here, before anything is sent.
  const bool bEnviaCorpo = sMetodo == QLatin1String("POST") || sMetodo == QLatin1String("PUT");
  if (!bEnviaCorpo && sMetodo != QLatin1String("GET") && sMetodo != QLatin1String("DELETE"))
    throw std::invalid_argument(QStringLiteral("Método HTTP não suportado: %1").arg(sMetodo).toStdString());

  TCabecalhos lstCabecalhos = {{"Accept", "application/json"}};
  if (!sTipoConteudo.isEmpty())
    lstCabecalhos.append({"Content-Type", sTipoConteudo.toUtf8()});
  // The text given for a GET or DELETE is dropped. In Latin-1, characters outside that set are
  // lost.
  const QByteArray baCorpo = !bEnviaCorpo ? QByteArray() : bUTF8 ? sCorpo.toUtf8() : sCorpo.toLatin1();
  const TRespostaHTTP Resposta = Envia(sMetodo.toLatin1(), QUrl(sURL), lstCabecalhos, baCorpo);

  // Tested only after Envia, so a refused DELETE still raises; just the text of a successful
  // answer is discarded.
  if (sMetodo == QLatin1String("DELETE"))
    return {};
  // A PUT ignores pResposta and answers its text even when a device is given.
  if (pResposta && sMetodo != QLatin1String("PUT")) {
    // A partial write counts as a failure too. By then the server has answered with success, so
    // the exception keeps PedidoEnviado true and the last status stays that of the answer.
    if (pResposta->write(Resposta.baCorpo) != Resposta.baCorpo.size())
      throw EErroREST(QStringLiteral("Não foi possível gravar a resposta de %1: %2")
                          .arg(QUrl(sURL).toDisplayString(QUrl::RemoveUserInfo), pResposta->errorString()));
    return {};
  }
  return Resposta.Texto();
}

QString PostMultipart(const QString& sURL, const TFormularioMultipart& Formulario)
{
  return Envia("POST", QUrl(sURL), {{"Content-Type", Formulario.TipoConteudo()}}, Formulario.Corpo()).Texto();
}

// ---- token and authenticated requests ----------------------------------------------------

void TRetornoAutenticacaoTrovDMS::FromJson(const QString& sJson)
{
  // Parsing errors are not raised: fromJson then gives an empty document, and each member takes
  // its empty value or 0.
  const QJsonObject Objeto = QJsonDocument::fromJson(sJson.toUtf8()).object();
  access_token = Objeto.value(QLatin1String("access_token")).toString();
  expires_in = Objeto.value(QLatin1String("expires_in")).toInt();
  token_type = Objeto.value(QLatin1String("token_type")).toString();
}

QString TRetornoAutenticacaoTrovDMS::ToJson() const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("access_token"), access_token)
      .Membro(QStringLiteral("expires_in"), expires_in)
      .Membro(QStringLiteral("token_type"), token_type)
      .Texto();
}

QString ObtemTokenAutenticacao(const QString& sBaseURL, const QString& sUsuario, const QString& sSenha)
{
  TFormularioMultipart Formulario;
  Formulario.AdicionaCampo(QStringLiteral("username"), sUsuario);
  // Of the three fields only the password carries a content type, a charset and a transfer
  // encoding.
  Formulario.AdicionaCampo(QStringLiteral("password"), sSenha, QStringLiteral("application/json"),
                           QStringLiteral("utf-8"), QStringLiteral("8bit"));
  Formulario.AdicionaCampo(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
  const QString sResposta = PostMultipart(sBaseURL + QStringLiteral("/token"), Formulario);
  TRetornoAutenticacaoTrovDMS Retorno;
  Retorno.FromJson(sResposta);
  // Also catches a successful answer that is no JSON, such as an HTML page, because FromJson
  // leaves the token empty. A token of blanks alone is refused as well.
  if (Retorno.access_token.trimmed().isEmpty())
    throw EErroREST(QStringLiteral("O servidor não devolveu o token de acesso. Resposta: %1").arg(sResposta.trimmed()));
  // The result is the whole header value: type "Bearer" and token "abc" give "Bearer abc".
  return Retorno.token_type + u' ' + Retorno.access_token;
}

QString RequisicaoRESTAutenticada(const QString& sBaseURL, const QString& sRota, const QString& sMetodo,
                                  const QString& sCorpo, const QString& sLogin, const QString& sSenha, int iUsuario,
                                  QIODevice* pResposta, QString* pAutorizacao)
{
  // The destructor clears the pending headers on return and on any exception, so the token does
  // not go out with a later request. It stands before the first assignment to cover the token
  // request too.
  struct TLimpaCabecalhos
  {
    ~TLimpaCabecalhos() { lstCabecalhosPendentes.clear(); }
  } Limpa;
  // Blank entries replace whatever was pending, and CabecalhosPendentes skips them, so the token
  // request carries neither an Authorization nor a user code.
  lstCabecalhosPendentes = {{QStringLiteral("Authorization"), QString()}, {QString(), QString()}};
  const QString sToken = ObtemTokenAutenticacao(sBaseURL, sLogin, sSenha);
  if (pAutorizacao)
    *pAutorizacao = sToken;
  // Set only once the token is there; Envia picks both headers up during the call below.
  lstCabecalhosPendentes = {{QStringLiteral("Authorization"), sToken},
                            {QStringLiteral("CodUser"), QString::number(iUsuario)}};
  // The slash is added here, so the route comes without one: "notas" gives base + "/notas", while
  // "/notas" would give two slashes.
  return RequisicaoREST(sBaseURL + u'/' + sRota, sMetodo, sCorpo, true, QStringLiteral("application/json"), pResposta);
}
