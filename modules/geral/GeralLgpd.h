#pragma once
// The LGPD log of personal-data transfers kept by the general module's client half (TdmGeral,
// Geral.h).

#include "modules/geral/GerLogLgpd.h"
#include "modules/geral/GeralParte.h"

#include <map>
#include <optional>

class TGeralLgpd : public virtual TParteGeral
{
public:
  // Collects the entries of one operation under Key (the collection exists from the first
  // CriaLogLgpd until the last container is sent).
  void CriaLogLgpd(int Key);
  // One entry for Key (its container made when missing); nothing before any CriaLogLgpd.
  // PJSONDadosEnviados: the JSON of MontaDadosEnviadosLgpd; an invalid one records no data.
  void AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente, const QString& PProcesso,
                       const QString& PTipoDeInformacao, const QString& PInstituicao, const QString& PCnpj,
                       const QString& PJSONDadosEnviados);
  // Posts the entries of Key to the web API and drops its container; False when there was none,
  // it was empty or the post failed.
  bool EnviaLogLgpd(int Key);
  static QString MontaDadosEnviadosLgpd(const QString& PNome, const QString& PEndereco, const QString& PCidade,
                                        const QString& PBairro, const QString& PUF, const QString& PCep,
                                        const QString& PTelefone);
  // The customer of a CPF by the web API; 0 when there is none or the request fails.
  int BuscaCodCliente(const QString& CPF);
  // The containers being collected, by key (nullopt: none).
  const std::optional<std::map<int, TGerLogLgpdContainer>>& LogContainer() const { return mapPvLogContainer; }

private:
  std::optional<std::map<int, TGerLogLgpdContainer>> mapPvLogContainer;
};
