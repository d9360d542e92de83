#pragma once
// TAzureFederatedAuth: the federated sign-in through the identity platform, OAuth 2.0
// authorization code with PKCE. The authorization page opens in the user's browser; the code
// comes back to a local HTTP listener on 127.0.0.1 at the redirect URI's port, which hands it to
// the user interface thread through a guarded field; the code is exchanged for a token over TLS
// with the peer verified; the token's signature (the platform's published keys), issuer,
// audience and validity are checked before its claims are read into Usuario.
//
// One object serves one sign-in: each gets its own random state (compared when the browser
// returns) and code verifier. The wait for the code ends after TempoLimiteEspera with a message.
// Every failure raises EAutenticacaoFederada with the message for the user.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

class QUrlQuery;

class EAutenticacaoFederada : public std::runtime_error
{
public:
  explicit EAutenticacaoFederada(const QString& sMensagem)
      : std::runtime_error(sMensagem.toStdString()), Mensagem(sMensagem)
  {}
  QString Mensagem;
};

// The user of the token: the claims "name", "unique_name" and "ipaddr".
struct TUsuarioAutenticado
{
  QString Nome;
  QString Login;
  QString IP;
};

// The browser window of the authorization page: what was asked and the process started.
struct TInicioNavegador
{
  QString sVerbo;
  QString sArquivo;
  QStringList lstParametros;
  qint64 iProcesso = 0;
};

class TAzureFederatedAuth
{
public:
  // sHost: the platform's login address (scheme and host, as "https://login.microsoftonline.com");
  // an address that is not https (plain http is taken only on the machine itself) raises.
  // sEmissor: the issuer its tokens carry (empty: host + "/" + tenant + "/v2.0").
  TAzureFederatedAuth(const QString& ClientId, const QString& RedirectUri, const QString& Scope,
                      const QString& TenantName, const QString& sHost, const QString& sEmissor = QString());
  ~TAzureFederatedAuth();
  TAzureFederatedAuth(const TAzureFederatedAuth&) = delete;
  TAzureFederatedAuth& operator=(const TAzureFederatedAuth&) = delete;

  QString GetAuthorizationUrl() const;
  // Opens the browser on the authorization page.
  void RequestUserLogin();
  // Waits until the listener got the code, then stops the listener and answers it; the event loop
  // runs meanwhile, one wait of the thread up to TempoLimiteEspera whose window ("Aguardando a
  // autenticação no navegador…") shows at once, its Cancelar ending the sign-in. Raises on
  // time-out, on a refusal by the platform, on an answer whose state is not this sign-in's, and
  // when the wait is cut short (cancelled by the user, the program ends, or a wait it is in
  // reached its deadline), telling which.
  QString WaitForAuthorizationCode();
  // Exchanges the code for the access token and checks the token; Autenticado() afterwards.
  QString GetAccessToken(const QString& AuthCode);
  // The payload's JSON text of a token; fills Usuario (all three empty when a claim is missing
  // or the token cannot be read).
  QString decodeJWTpart(const QString& sToken);

  bool Autenticado() const { return FAutenticado; }
  const TUsuarioAutenticado& Usuario() const { return FUsuario; }
  const TInicioNavegador& Rec() const { return FRec; }
  QString TokenEndpoint() const { return FTokenEndpoint; }
  QString KeysEndpoint() const { return FKeysEndpoint; }
  int RedirectPort() const { return FRedirectPort; }

  // Opens the browser on a URL; true when it started. The default starts the configured browser
  // (as an application window where it can) with an argument list, else the desktop's default.
  std::function<bool(const QUrl&, TInicioNavegador&)> AbreNavegador;
  // The browser the default opener starts (the workstation's setting); empty: look for one.
  QString sNavegador;
  // Time limit of the wait for the browser's return, in ms.
  int TempoLimiteEspera = 300000;
  // Time limit of each request to the platform once connected, in ms.
  int TempoLimiteRequisicao = 60000;

  // The answer page of the listener for a request with these parameters (runs on the
  // listener's thread): takes the first code whose state matches, or the platform's refusal.
  QByteArray HandleCommandGet(const QUrlQuery& Parametros);

  // The listener's port: that of the redirect URI, 5001 when it has none or not a number.
  static int GetRedirectPort(const QString& sRedirectUri);

private:
  void ParseJWTPayload(const QByteArray& baTexto);
  void Desativa();

  TInicioNavegador FRec;
  QString FTenantName, FClientId, FRedirectUri, FScope;
  QString FAuthEndpoint, FTokenEndpoint, FKeysEndpoint, FEmissor;
  int FRedirectPort = 5001;
  QString FState;
  QString FCodeVerifier;
  class TOuvinte;
  std::unique_ptr<TOuvinte> FHTTPServer;
  // Written by the listener's thread, read by the user interface thread.
  std::mutex FTrava;
  QString FAuthCode;
  QString FErroRetorno;
  bool FAutenticado = false;
  TUsuarioAutenticado FUsuario;
};

// The page template of the listener's answers: the message replaces "@RESPOSTA@".
QByteArray PaginaRespostaFederada(const QString& sMensagem);
