/*
 * Fills the fiscal deployment values from the program's settings file, starting from the defaults
 * set in the struct.
 */
#include "modules/fiscal/AjustesFiscais.h"

#include <QSettings>

TAjustesFiscais TAjustesFiscais::DaConfiguracao(const QSettings& Configuracao)
{
  // The member initialisers are the fallbacks for missing keys, so each default is written once; a
  // key present but empty gives an empty string.
  TAjustesFiscais a;
  a.sRaizCnpjTeste = Configuracao.value(QStringLiteral("Fiscal/RaizCnpjTeste"), a.sRaizCnpjTeste).toString();
  a.sGuidPOSPadrao = Configuracao.value(QStringLiteral("Fiscal/GuidPOSPadrao"), a.sGuidPOSPadrao).toString();
  a.sDominioAmbienteNacional =
      Configuracao.value(QStringLiteral("Fiscal/DominioAmbienteNacional"), a.sDominioAmbienteNacional).toString();
  return a;
}

TAjustesFiscais TAjustesFiscais::DaConfiguracao()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return DaConfiguracao(Configuracao);
}
