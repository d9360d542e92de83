#pragma once
// The client of the suite's web API: JSON over HTTP(S), TLS 1.2 with the peer's certificate
// verified (errors are never ignored) and the server name sent in the handshake. Each call
// blocks until the answer arrives while the event loop keeps running (the transfer of
// network/TransferenciaRede.h).
//
// Errors raise: EErroHTTP for a final answer with a status outside 200-299 (a redirect not
// followed, 400 or above; its status and text; informational answers are skipped), EErroREST for
// a call that brought no whole answer ("Falha na requisição a <address>: <what ended it>": name,
// connection, TLS, a time limit, an answer or a head over its size limit, a refused redirect, an
// answer cut short, a wait the program's end interrupted). The status of the last answer, errors
// included (-1 when none came), is StatusUltimaRequisicao().
//
// Redirects are followed (at most 10, never from https to http). A redirect to another origin
// is followed only by a request without body and without credentials (headers other than
// Content-Type and Accept); any other request stops there with EErroREST, so that neither the
// body nor the credentials reach a server the caller did not name.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>

class QIODevice;
class QSettings;
class TClienteRede;

class EErroREST : public std::runtime_error
{
public:
  explicit EErroREST(const QString& sMensagem, bool bEnviado = true)
      : std::runtime_error(sMensagem.toStdString()), Mensagem(sMensagem), PedidoEnviado(bEnviado)
  {}
  QString Mensagem;
  // False only when nothing of the request left this program (the name was not resolved, the
  // connection was refused or not made in time, the TLS handshake failed): the server cannot
  // have it. True once any of it was sent, answered or not.
  bool PedidoEnviado;
};

class EErroHTTP : public EErroREST
{
public:
  EErroHTTP(int iStatus, const QString& sMensagem, const QString& sResposta)
      : EErroREST(sMensagem, true), ErrorCode(iStatus), ErrorMessage(sResposta)
  {}
  int ErrorCode;        // the HTTP status
  QString ErrorMessage; // the answer's text
};

// A multipart form (multipart/form-data), kept as bytes so a redirect can send it again.
class TFormularioMultipart
{
public:
  TFormularioMultipart();
  // A text field; with a content type the part carries it (and its charset), and the
  // transfer encoding when given.
  void AdicionaCampo(const QString& sNome, const QString& sValor, const QString& sTipo = QString(),
                     const QString& sCharset = QString(), const QString& sCodificacao = QString());
  QByteArray Corpo() const;
  QByteArray TipoConteudo() const; // "multipart/form-data; boundary=..."

private:
  QByteArray baPvFronteira;
  QByteArray baPvPartes;
};

// The answer of one request.
struct TRespostaHTTP
{
  int iStatus = -1;
  QByteArray baCorpo;
  QByteArray baTipoConteudo;
  QByteArray baMotivo; // the reason phrase of the status line
  // The body as text, by the charset of the answer (UTF-8 when it names none).
  QString Texto() const;
};

// The HTTP client, fixed to TLS 1.2. Used for several requests, it keeps the connection of a
// request answered whole for the next one to the same server (a request that failed closes it);
// its connections end with it. Destroyed while a request waits (its owner's end, by an event of
// the wait), it lets the request end as it would have, and its connection closes then.
class TCustomIdHTTP : public QObject
{
public:
  explicit TCustomIdHTTP(QObject* AOwner = nullptr);
  ~TCustomIdHTTP() override;

  // Sends the request (following redirects) and answers the last answer; raises EErroREST when
  // no whole answer came. Statuses outside 200-299 are answers here, not errors.
  TRespostaHTTP Executa(const QByteArray& sMetodo, const QUrl& url,
                        const QList<QPair<QByteArray, QByteArray>>& lstCabecalhos,
                        const QByteArray& baCorpo = QByteArray());

  // Limits of this client's requests, taken from TempoLimiteLeituraREST, TempoLimiteTotalREST
  // and TamanhoMaximoRespostaREST when it is made: the longest silence once the request is
  // sent, in ms; the whole call, redirects included, in ms (a server that sends a byte now and
  // then does not hold it longer); the largest answer body, in bytes, counted as it arrives.
  int iTempoLimiteLeitura;
  int iTempoLimiteTotal;
  qint64 iTamanhoMaximoResposta;

private:
  std::unique_ptr<TClienteRede> pPvCliente;
};

// The limits of the web client in the program settings: "API/TempoLimiteLeitura" (ms, 60000),
// "API/TempoLimiteTotal" (ms, 300000) and "API/TamanhoMaximoResposta" (bytes, 64 MiB); a missing
// or non-positive value keeps the default.
struct TLimitesREST
{
  int iTempoLimiteLeitura = 60000;
  int iTempoLimiteTotal = 300000;
  qint64 iTamanhoMaximoResposta = qint64(64) * 1024 * 1024;
};
TLimitesREST LimitesREST(const QSettings& Configuracao);

// Time limits of every request, in ms: connecting (10000), the longest silence once the
// request is sent and the whole call (the settings above; defining 0 goes back to them).
int TempoLimiteConexaoREST();
void DefineTempoLimiteConexaoREST(int iMilissegundos);
int TempoLimiteLeituraREST();
void DefineTempoLimiteLeituraREST(int iMilissegundos);
int TempoLimiteTotalREST();
void DefineTempoLimiteTotalREST(int iMilissegundos);
// The largest answer body of every request, in bytes (the setting above; defining 0 goes back
// to it).
qint64 TamanhoMaximoRespostaREST();
void DefineTamanhoMaximoRespostaREST(qint64 iBytes);

// The status of the last answer of RequisicaoREST or PostMultipart; -1 when none came.
int StatusUltimaRequisicao();

// One JSON request. "GET" answers into pResposta when given (the result is then empty), else
// the result is the answer's text; "POST" sends the body and answers likewise; "PUT" sends the
// body and answers the text; "DELETE" sends no body and answers nothing. The body goes in UTF-8
// with bUTF8, else in Latin-1. Another method raises std::invalid_argument.
QString RequisicaoREST(const QString& sURL, const QString& sMetodo, const QString& sCorpo, bool bUTF8,
                       const QString& sTipoConteudo, QIODevice* pResposta = nullptr);
// Posts a multipart form; answers the text of the answer.
QString PostMultipart(const QString& sURL, const TFormularioMultipart& Formulario);

// The token answer of the web API.
class TRetornoAutenticacaoTrovDMS
{
public:
  QString access_token;
  int expires_in = 0;
  QString token_type;

  // Reads the members of the same names; a text that is no JSON object leaves them empty.
  void FromJson(const QString& sJson);
  QString ToJson() const;
};

// Asks base + "/token" for a token (username, password, grant_type "client_credentials") and
// answers token_type + " " + access_token; an answer without an access token raises EErroREST
// with the server's answer.
QString ObtemTokenAutenticacao(const QString& sBaseURL, const QString& sUsuario, const QString& sSenha);
// A request to base + "/" + route with a new token in "Authorization" and the user code in
// "CodUser" (UTF-8, "application/json"); the headers serve this request only, also when it fails.
// pAutorizacao, when given, receives the "Authorization" value once the token came (so that a trace
// of the request can mask it), also when the request then fails.
QString RequisicaoRESTAutenticada(const QString& sBaseURL, const QString& sRota, const QString& sMetodo,
                                  const QString& sCorpo, const QString& sLogin, const QString& sSenha, int iUsuario,
                                  QIODevice* pResposta = nullptr, QString* pAutorizacao = nullptr);
