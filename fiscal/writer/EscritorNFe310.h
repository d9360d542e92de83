#pragma once
// Layout 3.10 writer: GeraXML310 writes the NFe (model 55) or NFC-e (65, 59) of a model whose
// Versao is tv310.

#include "fiscal/model/NFeSerializer.h"

// Writes Contexto.Nota as layout 3.10; true when written without error.
bool GeraXML310(TContextoNFe& Contexto);
