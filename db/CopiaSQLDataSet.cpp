#include "db/CopiaSQLDataSet.h"

bool CopiaSQLDataSetParaCds(std::unique_ptr<TClientDataSet>& cdsDestino, TSQLDataSet& sdsOrigem)
{
  try {
    cdsDestino = std::make_unique<TClientDataSet>();
    TPacoteDados pacote;
    for (const TFieldDef& def : sdsOrigem.Campos()) {
      TFieldDef copia;
      copia.Name = def.Name;
      copia.DataType = def.DataType;
      copia.Size = def.Size;
      pacote.lCampos.push_back(std::move(copia));
    }
    cdsDestino->FieldDefs() = pacote.lCampos;
    // Every row from the source's first, as one packet: the copy opens with them as its data.
    sdsOrigem.First();
    sdsOrigem.LeRestante(pacote.vValores);
    cdsDestino->SetData(std::move(pacote));
    cdsDestino->First();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
