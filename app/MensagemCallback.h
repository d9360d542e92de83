#pragma once
// The channel through which server operations talk to the user. A server operation sends one
// text: a dialog type, the separator "#$#" and the message ("mtError#$#Nota não encontrada.");
// the callback shows it and answers the user's reply as a JSON value.
//   types: "mtInformation", "mtError", "mtConfirmation" (Yes/No; "mtConfirmationDLL" answers
//   "SIM"/"NAO"), "mtCustom", "InputBox" ("InputBox#$#caption#$#prompt#$#default");
//   anything else, or a text without the separator, is a warning.

#include "app/Dialogos.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

inline constexpr QStringView SeparadorMensagem = u"#$#";

// The platform's server-callback class: what server operations receive as cbPfMensagem.
class TDBXCallback
{
public:
  virtual ~TDBXCallback() = default;
  virtual QJsonValue Execute(const QJsonValue& Arg) = 0;
};

using TDSCallbackMethod = std::function<QJsonValue(const QJsonValue&)>;

class TMessageCallback : public TDBXCallback
{
public:
  explicit TMessageCallback(TDSCallbackMethod CallBackMethod);
  // Calls the callback method with Arg and answers its result unchanged.
  QJsonValue Execute(const QJsonValue& Arg) override;
  // Replaces MensagemCallback with a new callback around ExibeMensagemServidor.
  static void CreateCallback();

private:
  TDSCallbackMethod FCallBackMethod;
};

// The shared utilities' callback, set by CreateCallback (nullptr before).
extern TMessageCallback* MensagemCallback;

// A message text taken apart.
struct TMensagemServidor
{
  TMsgDlgType Tipo = mtWarning;
  bool bInputBox = false;
  QString sMensagem; // what the dialog shows: the text after the first separator, or the whole text
  QString sTitulo;   // input box: caption, prompt and default value
  QString sPrompt;
  QString sPadrao;
};

// The type is the first of "mtInformation", "mtError", "mtConfirmation", "mtCustom", "InputBox"
// found anywhere in the text; none, or no separator, gives a warning.
TMensagemServidor InterpretaMensagemServidor(const QString& sTexto);

// The message function of the shared callback: shows the message of Arg (a JSON string; any other
// value is shown as its JSON text) through the dialog service, on the user-interface thread, and
// answers the typed text of an input box, else whether a confirmation was answered Yes: JSON true or
// false, or the JSON string "SIM" or "NAO" when the text holds "mtConfirmationDLL".
QJsonValue ExibeMensagemServidor(const QJsonValue& Arg);
