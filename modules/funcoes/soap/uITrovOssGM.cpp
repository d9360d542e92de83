/*
 * Sends each operation's text through the SOAP client by operation name and enters the interface,
 * with its default action, in the registry.
 */
#include "modules/funcoes/soap/uITrovOssGM.h"

namespace uITrovOssGM {

const TDescricaoInterface& ITrovOssGM::Descricao()
{
  // Static because the registry keeps a pointer to this description, not a copy.
  static const TDescricaoInterface d{
      "ITrovOssGM",
      {{"EnviaAgendamento", {{"Parametros"}}, {"return"}}, {"EnviaConversaoOS", {{"Parametros"}}, {"return"}}}};
  return d;
}

QString TITrovOssGMSoap::EnviaAgendamento(const QString& Parametros)
{
  return TClienteSoap::ComoTexto(cliente.Invoca("EnviaAgendamento", {Parametros}));
}

QString TITrovOssGMSoap::EnviaConversaoOS(const QString& Parametros)
{
  return TClienteSoap::ComoTexto(cliente.Invoca("EnviaConversaoOS", {Parametros}));
}

void RegistraITrovOssGM(TRegistroSoap& reg)
{
  const TDescricaoInterface& d = ITrovOssGM::Descricao();
  reg.RegistraInterface(d, QLatin1String(NsITrovOssGM), QString());
  // EnviaAgendamento, for one, gets the action urn:TrovOssGMIntf-ITrovOssGM#EnviaAgendamento.
  reg.RegistraAcaoPadrao(d, QStringLiteral("urn:TrovOssGMIntf-ITrovOssGM#%operationName%"));
}

} // namespace uITrovOssGM
