#pragma once
// Layout 2.00 writer: GeraXML200 writes the NFe (always model 55) of a model whose Versao is
// tv200. The layout's binding leaves out blank values, so an empty model value gives no element.

#include "fiscal/model/NFeSerializer.h"

// Writes Contexto.Nota as layout 2.00; true when written without error.
bool GeraXML200(TContextoNFe& Contexto);
