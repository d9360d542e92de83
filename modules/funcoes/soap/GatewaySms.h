#pragma once
// The SMS gateway the CRM's messages leave through: one message sent with the gateway's SOAP
// service (Human_Sms.h) to the address and account of the program settings
// (~/.config/TrovDMS/AtualizaDadosXMLEntradaNota.ini, or the same file under /etc/xdg):
//
//   Sms/Endereco   the service's address: https, without a login in it
//   Sms/Conta      the gateway account
//   Sms/Senha      its password
//   Sms/Remetente  the sender the customer sees (optional)
//   Sms/Namespace  the service namespace: the provider's API host with the path
//                  "/services/soap/v1/sms" (the binding's default when unset)
//
// The account travels as HTTP basic authentication over verified TLS; the password goes into
// that header only, never into a message, a log or an answer text.

#include <QString>

class QSettings;

namespace Human_Sms {

// The provider name under which the general-functions library reaches this gateway.
inline constexpr const char* ProvedorGatewaySms = "HUMAN";

struct TAjustesGatewaySms
{
  QString sEndereco;
  QString sConta;
  QString sSenha;
  QString sRemetente;
  QString sNamespace;

  static TAjustesGatewaySms DaConfiguracao(const QSettings& Configuracao);
  static TAjustesGatewaySms DaConfiguracao();
};

// Sends one message (sId: the caller's identification of it, kept by the gateway for its status
// queries; sDestino: country code, area code and number, digits only). Answers the gateway's
// acceptance as one line: its status and message, then " / " and its detail, when given.
// Throws EGeral01 when the settings are incomplete, the gateway cannot be reached (nothing of
// the request left), or it refuses the message (a fault, a status other than "00", the gateway's
// "accepted", or an HTTP status 4xx); ESemConfirmacaoGeral01 when the request left and no
// answer tells what became of it (a read time-out, a connection broken after sending, an answer
// that is no envelope or has no status).
QString EnviaSmsGateway(const TAjustesGatewaySms& Ajustes, const QString& sId, const QString& sDestino,
                        const QString& sTexto);

} // namespace Human_Sms
