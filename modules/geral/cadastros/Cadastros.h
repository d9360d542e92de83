#pragma once
// What the master-data handlers of the general module share: the datasets whose changes are
// logged (with their table and key fields), the key text of a record and the parameter of a
// client dataset.

#include "db/ClientDataSet.h"

namespace Cadastros {

// A master-data dataset: the table its changes are written to and logged under, and its key
// fields (";"-separated), which locate its rows when a change is written back. bLog: the
// dataset writes the change log.
struct TCadastro
{
  const char* sDataSet;
  const char* sServidor; // its SQL dataset on the server half
  const char* sTabela;
  const char* sChaves;
  bool bLog;
};

extern const TCadastro CadastrosGerais[24];

// The values of the key fields joined by "-": as they are now, or as they were read (a copy
// taken before a deletion).
QString TextoChave(const TClientDataSet* DataSet, const QString& sChaves, bool bValoresLidos);

// The dataset's parameter of that name, created with the kind when it is missing.
TParam& Parametro(TClientDataSet* DataSet, const QString& sNome, TFieldType eTipo);

} // namespace Cadastros
