#pragma once
// Fields added to in-memory datasets at run time by the general module's client half (TdmGeral,
// Geral.h).

#include "modules/geral/GeralParte.h"

class TGeralCampos : public virtual TParteGeral
{
public:
  // One kept data field per column of the query (its current shape when pJaAberto), appended
  // to MDataSet; a column of a kind the suite does not copy stops with an error dialog.
  void PreparaCamposSds(const QString& sPfComando, TClientDataSet* MDataSet, bool pJaAberto);
  // The field-adding family, the same on both halves.
  static constexpr auto* IncluiCampoInteiroCalculado = &TdmGeralServer::IncluiCampoInteiroCalculado;
  static constexpr auto* IncluiCampoLargeIntCalculado = &TdmGeralServer::IncluiCampoLargeIntCalculado;
  static constexpr auto* IncluiCampoFloatCalculado = &TdmGeralServer::IncluiCampoFloatCalculado;
  static constexpr auto* IncluiCampoStringCalculado = &TdmGeralServer::IncluiCampoStringCalculado;
  static constexpr auto* IncluiCampoDataCalculado = &TdmGeralServer::IncluiCampoDataCalculado;
  static constexpr auto* IncluiCampoStringLookUp = &TdmGeralServer::IncluiCampoStringLookUp;
  static constexpr auto* IncluiCampoDataSet = &TdmGeralServer::IncluiCampoDataSet;
  static bool EncontrouCampo(const QString& lista, const QString& Campo)
  {
    return TdmGeralServer::EncontrouCampo(lista, Campo);
  }
};
