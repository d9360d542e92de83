#pragma once
// The e-mail sender of every module: SMTP on the network library (EnviaCorreio), always over TLS
// with the server's certificate verified (the certificates the program trusts for HTTPS), or, for
// a dealership whose Office 365 account was consented through Microsoft OAuth2, through the
// suite's web API.
// The sender never raises: a failure answers False with its text in MensagemErro.

#include "db/Marshal.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One mail message: sender, reply-to, recipients, copies, blind copies, subject, the body and
// the files attached (sent as their content, in this order).
//
// ContentType is the message's type as the mail component takes it:
// - a bare "text/html" or "text/plain" (the default) names only the body's type: the message is
//   multipart/mixed, the body its first part;
// - a multipart type is the message's own header as written (the boundary appended), the body
//   its first part, in text/plain;
// - a text type with parameters ("text/plain; charset=iso-8859-1") is the whole message when
//   nothing is attached: one part, typed exactly so; with files it becomes multipart/mixed.
// The body is written in CharSet, else in the charset ContentType names, else in UTF-8.
class TIdMessage
{
public:
  QString FromAddress;
  QString FromName;
  QString ReplyTo; // one address or a list (commas or semicolons)
  QStringList Recipients;
  QStringList CCList;
  QStringList BccList;
  QString Subject;
  QString Body;
  QString ContentType = QStringLiteral("text/html");
  QString CharSet;
  QStringList Anexos;

  // The addresses of a list written "a@x.com, Nome <b@y.com>; c@z.com" (commas or semicolons).
  static QStringList ListaEnderecos(const QString& sLista);
  // The recipients as one text, the addresses separated by ", ".
  QString RecipientsTexto() const { return Recipients.join(QStringLiteral(", ")); }
  void Clear() { *this = TIdMessage(); }
};

// A dealership of a request to the web API's mail routes.
class TRevenda : public TObjetoJson
{
public:
  int Empresa = 0;
  int Revenda = 0;

  QString ClassName() const override { return QStringLiteral("TRevenda"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};

// A message handed to the web API for an Office 365 dealership: the attachments go as their
// names (Anexos) and their content in Base64 (ConteudoAnexos, same order).
class TEmailMicrosoft2 : public TRevenda
{
public:
  QString Destinatario;
  QString Assunto;
  QStringList Mensagem;
  QStringList Anexos;
  QStringList ConteudoAnexos;

  QString ClassName() const override { return QStringLiteral("TEmailMicrosoft2"); }
  void CamposJson(TCamposJson& c) override;
};

// The sender holds nothing between its sendings: each SMTP sending runs on the network library's
// transfer (EnviaCorreio) and ends, its connection closed, by its limits, so the object's end
// waits for nothing. Its waits (the pause before connecting, the sending) run the thread's loop, the
// window painting; an event of them may end the object: the sending then ends as it would, and
// tells its result only by what it returns.
class TEmailTrovObject
{
public:
  TEmailTrovObject();
  TEmailTrovObject(const TEmailTrovObject&) = delete;
  TEmailTrovObject& operator=(const TEmailTrovObject&) = delete;

  // SMTP with the dealership's settings: implicit TLS with UtilizaSSL and not RequerTLS, else
  // STARTTLS, which must succeed (a server that does not offer it is refused); authenticated
  // when account and password are both given. iLcTimeOut, in seconds, bounds the connection until
  // the envelope leaves and every silence of the server.
  bool Enviar(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta, bool UtilizaSSL,
              const TIdMessage& Mensagem, int iLcTimeOut, bool RequerTLS);
  // Through the web API when the dealership uses Microsoft OAuth2 (company and dealership above
  // 0 and an API address), otherwise SMTP with STARTTLS and TLS 1.2 only.
  bool Enviar365(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                 const TIdMessage& Mensagem, int iLcTimeOut, int Empresa, int Revenda, const QString& ApiTrovDMS);
  bool EnviarMicrosoftOAuth2(int Empresa, int Revenda, const QString& Destinatario, const QString& Assunto,
                             const QStringList& Anexos, const QStringList& Mensagem, const QString& ApiTrovDMS);
  bool RevendaUsaMicrosoftOAuth2(int Empresa, int Revenda, const QString& ApiTrovDMS);
  static QStringList ObterCaminhoDosAnexosArray(const TIdMessage& Mensagem) { return Mensagem.Anexos; }
  static QStringList StringListToArray(const QStringList& List) { return List; }

  QString MensagemErro;
  // Pause before connecting, in ms, the thread's loop running meanwhile (without the user's input).
  int iPbEsperaConexao = 1000;
  // The longest a whole SMTP sending may last, in ms, from the first byte to the connection's
  // close: the web client's whole-call limit (TempoLimiteTotalREST) when the object is made.
  int iPbTempoLimiteTotal;

private:
  struct TParametrosSmtp;
  bool EnviaSmtp(const TParametrosSmtp& Parametros, const TIdMessage& Mensagem);

  // Lives as long as the object: a sending that outlives the object sees it gone.
  const std::shared_ptr<const bool> pPvVida = std::make_shared<const bool>(true);
};

// The stored form of the dealership's mail password (GER_REVENDA.SENHA_EMAIL): the suite's
// password transformation keyed by the setting "Email/ChaveSenha" of the program's settings
// (the plain transformation while none is set). sChave, when given, stands for the setting.
QString CriptSenhaEmail(const QString& sSenha, const std::optional<QString>& sChave = std::nullopt);
QString DeCriptSenhaEmail(const QString& sGuardada, const std::optional<QString>& sChave = std::nullopt);
