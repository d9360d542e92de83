/*
 * Sends one text message through a SOAP gateway and sorts the outcome for the caller. Settings
 * come from an ini store into TAjustesGatewaySms, are checked before the service is built, and the
 * answer is then judged by its status. EGeral01 reports a bad setting, a refusal or an unreachable
 * gateway; ESemConfirmacaoGeral01 reports that the gateway may already have the message, so
 * sending again could duplicate it.
 */
#include "modules/funcoes/soap/GatewaySms.h"

#include "modules/funcoes/soap/Human_Sms.h"
#include "platform/Geral01Contexto.h"

#include <QSettings>
#include <QUrl>

namespace Human_Sms {

namespace {

// The gateway's status of a message it accepted.
const QString StatusAceito = QStringLiteral("00");

// Trimming drops the joining space when one part is empty: "00" and "" give "00". Two empty parts
// give "", which TextoResposta relies on to leave out the detail and its slash.
QString Juntos(const QString& sCodigo, const QString& sTexto) { return (sCodigo + u' ' + sTexto).trimmed(); }

// The answer's status and detail as one line.
QString TextoResposta(const smsServiceResponse& r)
{
  const QString sStatus = Juntos(r.status(), r.statusMessage());
  const QString sDetalhe = Juntos(r.statusDetail(), r.statusDetailMessage());
  return sDetalhe.isEmpty() ? sStatus : sStatus + QStringLiteral(" / ") + sDetalhe;
}

// Prefers the fault's own detail and falls back to FaultString when that is blank.
QString TextoFalha(const ERemotableException& e, const QString& sDetalhe)
{
  return sDetalhe.trimmed().isEmpty() ? e.FaultString.trimmed() : sDetalhe.trimmed();
}

} // namespace

TAjustesGatewaySms TAjustesGatewaySms::DaConfiguracao(const QSettings& Configuracao)
{
  // A missing key yields an empty string, not an error; EnviaSmsGateway decides which values it
  // cannot do without.
  TAjustesGatewaySms a;
  a.sEndereco = Configuracao.value(QStringLiteral("Sms/Endereco")).toString().trimmed();
  a.sConta = Configuracao.value(QStringLiteral("Sms/Conta")).toString().trimmed();
  // Not trimmed, unlike the other values: blanks at either end count as part of the password.
  a.sSenha = Configuracao.value(QStringLiteral("Sms/Senha")).toString();
  a.sRemetente = Configuracao.value(QStringLiteral("Sms/Remetente")).toString().trimmed();
  a.sNamespace = Configuracao.value(QStringLiteral("Sms/Namespace")).toString().trimmed();
  return a;
}

TAjustesGatewaySms TAjustesGatewaySms::DaConfiguracao()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return DaConfiguracao(Configuracao);
}

QString EnviaSmsGateway(const TAjustesGatewaySms& Ajustes, const QString& sId, const QString& sDestino,
                        const QString& sTexto)
{
  if (Ajustes.sEndereco.isEmpty())
    throw EGeral01(QStringLiteral("Endereço do gateway de SMS não configurado (Sms/Endereco)."));
  const QUrl url(Ajustes.sEndereco);
  if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || !url.userInfo().isEmpty())
    throw EGeral01(QStringLiteral("Endereço do gateway de SMS inválido: [%1] (https, sem usuário ou senha).")
                       .arg(url.toString(QUrl::RemoveUserInfo)));
  if (Ajustes.sConta.isEmpty() || Ajustes.sSenha.isEmpty())
    throw EGeral01(QStringLiteral("Conta do gateway de SMS não configurada (Sms/Conta e Sms/Senha)."));

  TRegistroSoap registro;
  RegistraHuman_Sms(registro,
                    Ajustes.sNamespace.isEmpty() ? QString::fromLatin1(NsSmsServicePadrao) : Ajustes.sNamespace);
  TSmsServiceSoap servico(registro, Ajustes.sEndereco);
  servico.DefineCredenciais(Ajustes.sConta, Ajustes.sSenha);
  sendSmsReq pedido;
  if (!Ajustes.sRemetente.isEmpty())
    pedido.Setfrom(Ajustes.sRemetente);
  pedido.Setto_(sDestino);
  pedido.Setmsg(sTexto);
  pedido.Setid(sId);

  std::unique_ptr<sendSmsResp> resposta;
  // The two specific faults must be caught before their base ERemotableException, or their
  // message_() text would be lost.
  try {
    resposta = servico.sendSms(pedido);
  } catch (const SmsServiceException& e) {
    throw EGeral01(QStringLiteral("O gateway de SMS recusou a mensagem: %1").arg(TextoFalha(e, e.message_())));
  } catch (const InvalidRequestException& e) {
    throw EGeral01(QStringLiteral("O gateway de SMS recusou a mensagem: %1").arg(TextoFalha(e, e.message_())));
  } catch (const ERemotableException& e) {
    throw EGeral01(QStringLiteral("O gateway de SMS recusou a mensagem: %1").arg(TextoFalha(e, QString())));
  } catch (const ESOAPHTTPException& e) {
    // Sent, and then no answer or one that is no envelope (but a refusal of the request as such,
    // status 4xx): the gateway may have the message.
    if (e.PedidoEnviado && (e.StatusCode < 400 || e.StatusCode >= 500))
      throw ESemConfirmacaoGeral01(
          QStringLiteral("Gateway de SMS sem resposta depois de receber a mensagem: %1").arg(e.Mensagem));
    // Reached when the request was not sent, or was sent and answered 4xx: a sent request with 404
    // ends here, one with 503 was thrown above as unconfirmed.
    throw EGeral01(QStringLiteral("Gateway de SMS inacessível: %1").arg(e.Mensagem));
  }
  // A blank status proves neither acceptance nor refusal. The null test must also come before the
  // dereference below.
  if (!resposta || resposta->status().trimmed().isEmpty())
    throw ESemConfirmacaoGeral01(QStringLiteral("O gateway de SMS respondeu sem a situação do envio."));
  const QString sResposta = TextoResposta(*resposta);
  if (resposta->status().trimmed() != StatusAceito)
    throw EGeral01(QStringLiteral("O gateway de SMS recusou a mensagem: %1").arg(sResposta));
  return sResposta;
}

} // namespace Human_Sms
