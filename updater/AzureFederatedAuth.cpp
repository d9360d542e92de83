/*
 * Signs a user in through the browser with an OAuth authorization code and PKCE. Constructing
 * TAzureFederatedAuth fixes the endpoints and the random state and verifier, then starts the
 * listener thread on the redirect port. RequestUserLogin opens the browser, whose return reaches
 * HandleCommandGet on the listener thread; WaitForAuthorizationCode polls for the code or error
 * left there, FTrava guarding both. GetAccessToken then trades the code for a token and verifies
 * it, and decodeJWTpart reads the user from its payload. The wait stops the listener, which only
 * the constructor starts, so each object serves one sign-in.
 */
#include "updater/AzureFederatedAuth.h"

#include "app/RequisicaoREST.h"
#include "network/Esperas.h"
#include "updater/TokenJWT.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <future>

namespace {

const QString sCodigoRecebido = QStringLiteral("Código de autorização recebido. Você pode fechar essa página.");
const QString sCodigoNaoRecebido = QStringLiteral("Código de autorização não recebido. Você pode fechar essa página.");

// A request line and its headers are small; anything larger is not the browser's return.
constexpr qsizetype TamanhoMaximoPedido = 16384;
// A connection that does not complete its request in this time is dropped.
constexpr int TempoLimiteConexaoOuvinte = 10000;

// Random bytes of the system's secure source, as base64url without padding.
QString Aleatorio(int iBytes)
{
  // The buffer is filled as whole 32-bit words, so iBytes must be a multiple of 4. The callers
  // pass 24 (6 words, 32 characters of text) and 48 (12 words, 64 characters).
  QByteArray ba(iBytes, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(ba.data()),
                                       reinterpret_cast<quint32*>(ba.data() + ba.size()));
  return QString::fromLatin1(ba.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString Codifica(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// Name=value pairs joined by "&", every value percent-encoded.
QString Parametros(const QList<QPair<QString, QString>>& lstPares)
{
  // Serves both the query of the authorization address and the form body of the token request.
  // Names go in unescaped, so they must be plain words, as the callers' fixed ones are.
  QStringList lst;
  for (const auto& [sNome, sValor] : lstPares)
    lst << sNome + u'=' + Codifica(sValor);
  return lst.join(u'&');
}

// The platform's error text of an answer ("error_description", else "error"), else the status.
QString TextoErroPlataforma(const TRespostaHTTP& Resposta)
{
  // A body that is not JSON parses to an empty object, so an HTML error page with status 502 ends
  // up as "HTTP 502".
  const QJsonObject Obj = QJsonDocument::fromJson(Resposta.baCorpo).object();
  const QString sDescricao = Obj.value(QLatin1String("error_description")).toString();
  if (!sDescricao.isEmpty())
    return sDescricao;
  const QString sErro = Obj.value(QLatin1String("error")).toString();
  return sErro.isEmpty() ? QStringLiteral("HTTP %1").arg(Resposta.iStatus) : sErro;
}

// One request to the platform; a transport failure (TLS refused, no connection, time-out)
// becomes the user's message.
TRespostaHTTP Requisita(const QByteArray& sMetodo, const QString& sURL, const QByteArray& baCorpo, int iLimite,
                        const QString& sEtapa)
{
  // Only transport failures throw here. An answer with an error status is returned like any other,
  // so each caller has to check iStatus.
  TCustomIdHTTP Cliente;
  Cliente.iTempoLimiteLeitura = iLimite;
  try {
    QList<QPair<QByteArray, QByteArray>> lstCabecalhos{{"Accept", "application/json"}};
    if (!baCorpo.isEmpty())
      lstCabecalhos.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    return Cliente.Executa(sMetodo, QUrl(sURL), lstCabecalhos, baCorpo);
  } catch (const EErroREST& e) {
    throw EAutenticacaoFederada(
        QStringLiteral("Falha na comunicação com a plataforma de identidade (%1): %2").arg(sEtapa, e.Mensagem));
  }
}

// The platform is reached over https only: the code exchange and the signing keys must not
// travel in clear. Plain http is taken only on the machine itself (a platform of the tests).
bool EnderecoPlataformaSeguro(const QUrl& url)
{
  if (url.scheme() == QLatin1String("https"))
    return !url.host().isEmpty();
  if (url.scheme() != QLatin1String("http"))
    return false;
  // The name "localhost" needs its own comparison because QHostAddress parses only numeric
  // addresses; any other host name gives a null address, which is not loopback.
  return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         QHostAddress(url.host()).isLoopback();
}

} // namespace

QByteArray PaginaRespostaFederada(const QString& sMensagem)
{
  static const QString sModelo = QStringLiteral(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Autenticação</title></head>\n"
      "<body style=\"font-family: sans-serif; display: flex; align-items: center; justify-content: center; "
      "height: 90vh;\"><p style=\"text-align: center;\">@RESPOSTA@</p>\n"
      "<script>setTimeout(function() { window.close(); }, 5000);</script></body></html>\n");
  QString sPagina = sModelo;
  // The message may carry characters that mean something in HTML, so it is escaped before it
  // enters the page. The replacement works on a copy, leaving the static model with its marker for
  // the next answer.
  sPagina.replace(QStringLiteral("@RESPOSTA@"), sMensagem.toHtmlEscaped(), Qt::CaseInsensitive);
  return sPagina.toUtf8();
}

// ---- the local listener ------------------------------------------------------------------

// The HTTP listener of the redirect URI: its own thread and event loop, bound to 127.0.0.1, one
// GET per connection, each answered by HandleCommandGet and closed.
class TAzureFederatedAuth::TOuvinte : public QThread
{
public:
  TOuvinte(TAzureFederatedAuth& Dono, int iPorta) : pDono(&Dono), iPvPorta(iPorta) {}
  // The thread must have ended before the promise and the other members it uses are destroyed;
  // destroying a QThread that still runs aborts the program.
  ~TOuvinte() override { Para(); }

  // Starts listening; the error text when the port cannot be taken.
  QString Inicia()
  {
    // Blocks until run() reports through the promise, so the caller knows whether the port was
    // taken before any browser opens. A promise gives its future only once, hence one Inicia per
    // object.
    std::future<QString> Pronto = pmPronto.get_future();
    start();
    return Pronto.get();
  }
  void Para()
  {
    // Calling this again after the thread ended does nothing, which lets both Desativa and the
    // destructor call it. After wait() returns, no request handler is running any more.
    if (isRunning()) {
      quit();
      wait();
    }
  }

protected:
  void run() override
  {
    // Created inside run() so that the server and its sockets belong to this thread and are served
    // by its event loop. Sockets still open when the loop ends are children of the server and go
    // with it.
    QTcpServer Servidor;
    if (!Servidor.listen(QHostAddress::LocalHost, quint16(iPvPorta))) {
      pmPronto.set_value(Servidor.errorString().isEmpty() ? QStringLiteral("porta indisponível")
                                                          : Servidor.errorString());
      return;
    }
    QObject::connect(&Servidor, &QTcpServer::newConnection, &Servidor, [this, &Servidor] {
      while (QTcpSocket* pSocket = Servidor.nextPendingConnection())
        Atende(pSocket);
    });
    // Reported only after listen() succeeded. A browser connecting before exec() starts is held by
    // the system's queue and served once the loop runs.
    pmPronto.set_value(QString());
    exec();
  }

private:
  void Atende(QTcpSocket* pSocket)
  {
    // The timer is the socket's child, so it disappears with the connection and cannot fire on a
    // deleted socket. It is not restarted by arriving data: the limit covers the whole connection.
    auto* pTempo = new QTimer(pSocket);
    pTempo->setSingleShot(true);
    QObject::connect(pTempo, &QTimer::timeout, pSocket, &QTcpSocket::abort);
    QObject::connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
    QObject::connect(pSocket, &QTcpSocket::errorOccurred, pSocket, &QObject::deleteLater);
    // A request may arrive in several pieces, so the buffer has to outlive each readyRead call;
    // the connected lambda shares its ownership and frees it with the socket.
    auto pBuffer = std::make_shared<QByteArray>();
    QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket, pBuffer] {
      // Each connection gets one answer. Bytes that come after it are read and dropped, so they
      // cannot start a second one.
      if (pSocket->property("respondido").toBool()) {
        pSocket->readAll();
        return;
      }
      *pBuffer += pSocket->readAll();
      // The blank line ends the headers. Without it the code waits for more until the buffer
      // passes the maximum: at 16385 bytes iFim is still -1, and the empty header passed on makes
      // Responde answer 400.
      const qsizetype iFim = pBuffer->indexOf("\r\n\r\n");
      if (iFim < 0 && pBuffer->size() <= TamanhoMaximoPedido)
        return;
      pSocket->setProperty("respondido", true);
      Responde(pSocket, iFim < 0 ? QByteArray() : pBuffer->left(iFim));
    });
    pTempo->start(TempoLimiteConexaoOuvinte);
  }

  void Responde(QTcpSocket* pSocket, const QByteArray& baCabecalho)
  {
    // "GET /?code=abc&state=xyz HTTP/1.1" splits into three parts, the second being the target.
    // Its query stays encoded here, so an escaped "&" inside a value is not taken for a separator;
    // HandleCommandGet decodes each value.
    const QList<QByteArray> lstInicio = baCabecalho.left(baCabecalho.indexOf("\r\n")).split(' ');
    QByteArray baStatus = "200 OK";
    QByteArray baCorpo;
    if (baCabecalho.isEmpty() || lstInicio.size() != 3)
      baStatus = "400 Bad Request";
    else if (lstInicio[0] != "GET")
      baStatus = "405 Method Not Allowed";
    else
      baCorpo = pDono->HandleCommandGet(QUrlQuery(QUrl::fromEncoded(lstInicio[1]).query(QUrl::FullyEncoded)));
    pSocket->write("HTTP/1.1 " + baStatus + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(baCorpo.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                   baCorpo);
    // Handed to the system now: the flow may stop this thread's loop as soon as the answer's
    // verdict is known, and a socket's buffer the loop never wrote would be lost with it.
    pSocket->flush();
    // Closes only after pending data is written; the disconnected signal then deletes the socket.
    pSocket->disconnectFromHost();
  }

  // Not owned. The owner must outlive the thread, which its destructor ensures by calling Desativa
  // first.
  TAzureFederatedAuth* pDono;
  int iPvPorta;
  std::promise<QString> pmPronto;
};

// ---- the flow ----------------------------------------------------------------------------

TAzureFederatedAuth::TAzureFederatedAuth(const QString& ClientId, const QString& RedirectUri, const QString& Scope,
                                         const QString& TenantName, const QString& sHost, const QString& sEmissor)
    : FTenantName(TenantName), FClientId(ClientId), FRedirectUri(RedirectUri), FScope(Scope)
{
  QString sBase = sHost.trimmed();
  while (sBase.endsWith(u'/'))
    sBase.chop(1);
  if (!EnderecoPlataformaSeguro(QUrl(sBase, QUrl::StrictMode)))
    throw EAutenticacaoFederada(QStringLiteral("O endereço da plataforma de identidade [%1] foi recusado: a "
                                               "autenticação federada só é feita por https.")
                                    .arg(sBase));
  // The tenant is escaped for the three addresses but goes unescaped into FEmissor, which is not
  // requested but given to the check of the token's claims.
  const QString sTenant = Codifica(FTenantName);
  FAuthEndpoint = sBase + u'/' + sTenant + QStringLiteral("/oauth2/v2.0/authorize");
  FTokenEndpoint = sBase + u'/' + sTenant + QStringLiteral("/oauth2/v2.0/token");
  FKeysEndpoint = sBase + u'/' + sTenant + QStringLiteral("/discovery/v2.0/keys");
  FEmissor = sEmissor.isEmpty() ? sBase + u'/' + FTenantName + QStringLiteral("/v2.0") : sEmissor;
  // State and verifier must be set before the listener starts, because HandleCommandGet compares
  // FState on the other thread.
  FState = Aleatorio(24);
  FCodeVerifier = Aleatorio(48);
  FRedirectPort = GetRedirectPort(FRedirectUri);

  // If the port is refused, the exception leaves the constructor and this class's destructor does
  // not run; the unique_ptr still destroys the listener, which waits for its thread.
  FHTTPServer = std::make_unique<TOuvinte>(*this, FRedirectPort);
  const QString sErro = FHTTPServer->Inicia();
  if (!sErro.isEmpty())
    throw EAutenticacaoFederada(
        QStringLiteral("Não foi possível receber o retorno da autenticação federada na porta %1 (127.0.0.1): %2")
            .arg(FRedirectPort)
            .arg(sErro));

  // The default way to open the browser: sNavegador if set, else the first Chrome or Chromium
  // found on the path, else the system's default browser. Rec records what was started. When a
  // found program fails to start, the result is False and the default browser is not tried.
  AbreNavegador = [this](const QUrl& url, TInicioNavegador& Rec) {
    Rec.sVerbo = QStringLiteral("open");
    Rec.lstParametros = {QStringLiteral("--app=") + QString::fromLatin1(url.toEncoded())};
    Rec.sArquivo = sNavegador;
    if (Rec.sArquivo.isEmpty())
      for (const char* sNome : {"google-chrome", "chromium", "chromium-browser", "chrome"}) {
        Rec.sArquivo = QStandardPaths::findExecutable(QLatin1String(sNome));
        if (!Rec.sArquivo.isEmpty())
          break;
      }
    if (!Rec.sArquivo.isEmpty())
      return QProcess::startDetached(Rec.sArquivo, Rec.lstParametros, QString(), &Rec.iProcesso);
    // The default browser takes the bare address, so the "--app=" parameter is replaced. No
    // process id is known on this path.
    Rec.lstParametros = {QString::fromLatin1(url.toEncoded())};
    return QDesktopServices::openUrl(url);
  };
}

TAzureFederatedAuth::~TAzureFederatedAuth() { Desativa(); }

int TAzureFederatedAuth::GetRedirectPort(const QString& sRedirectUri)
{
  const int iPorta = QUrl(sRedirectUri, QUrl::StrictMode).port(5001);
  return iPorta > 0 ? iPorta : 5001;
}

void TAzureFederatedAuth::Desativa()
{
  if (FHTTPServer)
    FHTTPServer->Para();
}

QString TAzureFederatedAuth::GetAuthorizationUrl() const
{
  // Only the hash of the verifier travels through the browser; the verifier itself is sent later
  // by GetAccessToken, proving that both requests come from the same program. The 32-byte hash
  // becomes 43 characters.
  const QByteArray baDesafio = QCryptographicHash::hash(FCodeVerifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return FAuthEndpoint + u'?' +
         Parametros({{QStringLiteral("client_id"), FClientId},
                     {QStringLiteral("response_type"), QStringLiteral("code")},
                     {QStringLiteral("redirect_uri"), FRedirectUri},
                     {QStringLiteral("response_mode"), QStringLiteral("query")},
                     {QStringLiteral("scope"), FScope},
                     {QStringLiteral("state"), FState},
                     {QStringLiteral("code_challenge"), QString::fromLatin1(baDesafio)},
                     {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}});
}

void TAzureFederatedAuth::RequestUserLogin()
{
  // Cleared first so that a failed start does not leave the data of an earlier one. The address is
  // already percent-encoded, so it is parsed as such and not escaped twice.
  FRec = TInicioNavegador();
  if (!AbreNavegador || !AbreNavegador(QUrl::fromEncoded(GetAuthorizationUrl().toLatin1()), FRec))
    throw EAutenticacaoFederada(
        QStringLiteral("Não foi possível abrir o navegador para a autenticação federada (conta Microsoft)."));
}

QByteArray TAzureFederatedAuth::HandleCommandGet(const QUrlQuery& Parametros)
{
  const auto Valor = [&](const char* sNome) {
    return Parametros.queryItemValue(QLatin1String(sNome), QUrl::FullyDecoded);
  };
  // Runs on the listener thread while WaitForAuthorizationCode reads the same fields from its own,
  // so the lock covers the check and the writing of the outcome together.
  std::lock_guard<std::mutex> Trava(FTrava);
  const bool bDesteLogin = Valor("state") == FState;
  if (Parametros.hasQueryItem(QStringLiteral("code")) && !Valor("code").isEmpty()) {
    if (bDesteLogin) {
      // The first outcome stands. A reloaded page still gets the "received" text, but replaces
      // neither the code nor an error already stored.
      if (FAuthCode.isEmpty() && FErroRetorno.isEmpty())
        FAuthCode = Valor("code");
      return PaginaRespostaFederada(sCodigoRecebido);
    }
    // A code with a foreign state ends the sign-in with an error instead of being ignored, unless
    // an outcome is already stored.
    if (FAuthCode.isEmpty() && FErroRetorno.isEmpty())
      FErroRetorno = QStringLiteral("O retorno da autenticação federada não pertence a este login (state divergente). "
                                    "Login cancelado.");
  } else if (Parametros.hasQueryItem(QStringLiteral("error")) && bDesteLogin && FAuthCode.isEmpty() &&
             FErroRetorno.isEmpty()) {
    const QString sDescricao = Valor("error_description");
    FErroRetorno = QStringLiteral("A autenticação federada foi recusada: %1")
                       .arg(sDescricao.isEmpty() ? Valor("error") : sDescricao.left(500));
  }
  return PaginaRespostaFederada(sCodigoNaoRecebido);
}

QString TAzureFederatedAuth::WaitForAuthorizationCode()
{
  const QDeadlineTimer Prazo(std::max(0, TempoLimiteEspera), Qt::PreciseTimer);
  QString sCodigo, sErro;
  // Copies both fields under the lock, so the code after the wait works on the local copies and
  // needs no lock.
  const auto fRetornou = [&] {
    std::lock_guard<std::mutex> Trava(FTrava);
    sCodigo = FAuthCode;
    sErro = FErroRetorno;
    return !sCodigo.isEmpty() || !sErro.isEmpty();
  };
  // One wait up to the limit, looking at once and every 100 ms (what its events begin keeps that
  // limit). No window of the program stands while the browser is away: the wait's window shows at
  // once, and its Cancelar ends the sign-in.
  const TDescricaoEspera Descricao(QStringLiteral("a autenticação no navegador"), true);
  switch (EsperaCondicao(fRetornou, 100, Prazo)) {
  case TFimEspera::Terminou: break;
  case TFimEspera::Prazo:
    sErro = QStringLiteral("A autenticação federada não foi concluída em %1 segundos: o navegador não "
                           "retornou o código de autorização. Login cancelado.")
                .arg((TempoLimiteEspera + 999) / 1000);
    break;
  case TFimEspera::Interrompida:
  case TFimEspera::Cancelada:
    sErro = QStringLiteral("A autenticação federada não foi concluída: %1. Login cancelado.")
                .arg(TextoEsperaInterrompida());
    break;
  }
  // Reached on success, time-out and cancellation alike, before any exception, so the port is
  // released in each case.
  Desativa();
  FRec.iProcesso = 0;
  if (!sErro.isEmpty())
    throw EAutenticacaoFederada(sErro);
  return sCodigo;
}

QString TAzureFederatedAuth::GetAccessToken(const QString& AuthCode)
{
  // Reset first, so that a failed exchange does not keep the True of an earlier one; it is set
  // again only after the signature and the claims were accepted.
  FAutenticado = false;
  // The redirect address must equal the one sent in the authorization request, and the verifier
  // must match its challenge, or the platform refuses the code.
  const QByteArray baCorpo = Parametros({{QStringLiteral("client_id"), FClientId},
                                         {QStringLiteral("scope"), FScope},
                                         {QStringLiteral("code"), AuthCode},
                                         {QStringLiteral("redirect_uri"), FRedirectUri},
                                         {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                         {QStringLiteral("code_verifier"), FCodeVerifier}})
                                 .toLatin1();
  const TRespostaHTTP Resposta = Requisita("POST", FTokenEndpoint, baCorpo, TempoLimiteRequisicao, "token");
  if (Resposta.iStatus != 200)
    throw EAutenticacaoFederada(QStringLiteral("A plataforma de identidade não emitiu o token: %1")
                                    .arg(TextoErroPlataforma(Resposta).left(500)));
  const QJsonValue vToken = QJsonDocument::fromJson(Resposta.baCorpo).object().value(QLatin1String("access_token"));
  if (!vToken.isString() || vToken.toString().isEmpty())
    throw EAutenticacaoFederada(QStringLiteral("A resposta da plataforma de identidade não contém o token de acesso."));
  const QString sToken = vToken.toString();

  try {
    // Split before the keys are fetched, so a malformed token is refused without a second request.
    const TPartesJWT Partes = SeparaJWT(sToken);
    const TRespostaHTTP Chaves = Requisita("GET", FKeysEndpoint, QByteArray(), TempoLimiteRequisicao, "chaves");
    if (Chaves.iStatus != 200)
      throw ETokenInvalido(QStringLiteral("chaves da plataforma indisponíveis (HTTP %1)").arg(Chaves.iStatus));
    // The signature is checked before the claims, since their content means nothing until the keys
    // confirm who signed it.
    VerificaAssinaturaJWT(Partes, Chaves.baCorpo);
    VerificaDeclaracoesJWT(Partes.Carga, FEmissor, {FClientId, QStringLiteral("api://") + FClientId},
                           QDateTime::currentDateTimeUtc());
  } catch (const ETokenInvalido& e) {
    throw EAutenticacaoFederada(QStringLiteral("O token da autenticação federada foi recusado: %1.").arg(e.Motivo));
  }
  FAutenticado = true;
  return sToken;
}

QString TAzureFederatedAuth::decodeJWTpart(const QString& sToken)
{
  // Cleared before anything can fail, so a malformed token leaves no user from an earlier call.
  // The payload is the second of the dot-separated segments; its signature is not checked here but
  // in GetAccessToken.
  FUsuario = TUsuarioAutenticado();
  const QList<QByteArray> lstSegmentos = sToken.toLatin1().split('.');
  if (lstSegmentos.size() < 2)
    return {};
  bool bOk = false;
  const QByteArray baTexto = DecodificaBase64Url(lstSegmentos[1], &bOk);
  if (!bOk)
    return {};
  // The text is returned even when the payload lacks the user's fields; FUsuario is then empty.
  ParseJWTPayload(baTexto);
  return QString::fromUtf8(baTexto);
}

void TAzureFederatedAuth::ParseJWTPayload(const QByteArray& baTexto)
{
  FUsuario = TUsuarioAutenticado();
  const QJsonObject Obj = QJsonDocument::fromJson(baTexto).object();
  const QJsonValue vLogin = Obj.value(QLatin1String("unique_name"));
  const QJsonValue vIP = Obj.value(QLatin1String("ipaddr"));
  const QJsonValue vNome = Obj.value(QLatin1String("name"));
  // All or nothing: if one of the three is missing or is not a string, FUsuario stays empty. A
  // payload that is not JSON ends here too, as an empty object.
  if (!vLogin.isString() || !vIP.isString() || !vNome.isString())
    return;
  FUsuario.Login = vLogin.toString();
  FUsuario.IP = vIP.toString();
  FUsuario.Nome = vNome.toString();
}
