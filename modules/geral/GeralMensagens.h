#pragma once
// The general module's server-to-user channel. A server operation sends one JSON value
// through the callback it was handed:
//   - a text "type#$#message" (the grammar of app/MensagemCallback.h) becomes a dialog at
//     once, and the answer goes back: true for Yes to a confirmation, the typed text of an
//     input box, false otherwise;
//   - an error object {"PForm", "PMens", "PSQL", "PEmesage", "PUsuario", "PEmpresa",
//     "PRevenda"} is queued and shown a moment later as the error notice "Aviso de Erro",
//     which also writes a GER_LOG_ERRO row; a second object before then replaces the first.

#include "app/MensagemCallback.h"

#include <QJsonObject>

namespace udmGeral {

// The error notice waiting for the timer.
struct TAvisoErro
{
  QString sForm;
  QString sMens;
  QString sSQL;
  QString sEmesage;
  int iUsuario = 0;
  int iEmpresa = 0;
  int iRevenda = 0;
};

// The channel's callback class of the general module (the shared helpers have their own).
class TMessageCallback : public TDBXCallback
{
public:
  explicit TMessageCallback(TDSCallbackMethod CallBackMethod) : FCallBackMethod(std::move(CallBackMethod)) {}
  QJsonValue Execute(const QJsonValue& Arg) override { return FCallBackMethod(Arg); }

private:
  TDSCallbackMethod FCallBackMethod;
};

// The error object of a notice (the date is not sent).
QJsonObject ObjetoAvisoErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                            int PUsuario, int PEmpresa, int PRevenda);
// Reads the keys of an error object into the pending notice; other keys are ignored. A user,
// company or dealership that is not a whole number throws std::invalid_argument.
void LeAvisoErro(const QJsonObject& Objeto, TAvisoErro& Aviso);

// The callback in use, set by TdmGeral::CreateCallback (nullptr before).
extern TMessageCallback* MensagemCallback;

} // namespace udmGeral
