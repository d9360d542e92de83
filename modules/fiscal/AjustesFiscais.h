#pragma once
// Deployment values of the fiscal services, from the program settings
// (~/.config/TrovDMS/AtualizaDadosXMLEntradaNota.ini, or the same file under /etc/xdg), each
// with the suite's own value when unset.

#include <QString>

class QSettings;

struct TAjustesFiscais
{
  // Fiscal/RaizCnpjTeste: the 8-digit CNPJ root of the test dealerships, which always get the
  // homologation addresses.
  QString sRaizCnpjTeste = QStringLiteral("99999999");
  // Fiscal/GuidPOSPadrao: the request key of an MF-e card payment when the point of sale gives
  // none.
  QString sGuidPOSPadrao = QStringLiteral("71804263-3027-4410-2073-180492736504");
  // Fiscal/DominioAmbienteNacional: the address text (the national tax portal's domain and a
  // slash) by which an event address of the national environment is recognised.
  QString sDominioAmbienteNacional = QStringLiteral("www.nfe.fazenda.gov.br/");

  static TAjustesFiscais DaConfiguracao(const QSettings& Configuracao);
  // From the program settings.
  static TAjustesFiscais DaConfiguracao();
};
