/*
 * Holds the registry in a function-local static, built on first use, and fills whichever registry
 * it receives by calling each binding's own registration function.
 */
#include "modules/funcoes/soap/BindingsSoap.h"

#include "modules/funcoes/soap/FiStatus.h"
#include "modules/funcoes/soap/FiVenda.h"
#include "modules/funcoes/soap/Human_Sms.h"
#include "modules/funcoes/soap/uITrovOssGM.h"

TRegistroSoap& RegistroSoapPrograma()
{
  static TRegistroSoap registro;
  return registro;
}

void RegistraBindingsSoap(TRegistroSoap& registro)
{
  uITrovOssGM::RegistraITrovOssGM(registro);
  FiStatus::RegistraFiStatus(registro);
  FiVenda::RegistraFiVenda(registro);
  Human_Sms::RegistraHuman_Sms(registro);
}
