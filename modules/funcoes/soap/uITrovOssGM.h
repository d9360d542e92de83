#pragma once
// The suite's workshop-order SOAP interface (remote-procedure style): a scheduling and a
// workshop-order conversion, each a text in and a text out.

#include "modules/funcoes/soap/EnvelopeSoap.h"

namespace uITrovOssGM {

inline constexpr const char* NsITrovOssGM = "urn:TrovOssGMIntf-ITrovOssGM";

class ITrovOssGM : public IInvokable
{
public:
  static const TDescricaoInterface& Descricao();
  virtual QString EnviaAgendamento(const QString& Parametros) = 0;
  virtual QString EnviaConversaoOS(const QString& Parametros) = 0;
};

class TITrovOssGMSoap : public ITrovOssGM
{
public:
  TITrovOssGMSoap(const TRegistroSoap& registro, const QString& sUrl) : cliente(registro, "ITrovOssGM", sUrl) {}
  QString EnviaAgendamento(const QString& Parametros) override;
  QString EnviaConversaoOS(const QString& Parametros) override;

private:
  TClienteSoap cliente;
};

void RegistraITrovOssGM(TRegistroSoap& registro);

} // namespace uITrovOssGM
