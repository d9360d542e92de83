#include "fiscal/writer/RegistroEscritoresNFe.h"

#include "fiscal/writer/EscritorNFe400.h"

void RegistraEscritoresNFe() { TNFeSerializer::RegistraEscritor(tv400, &GeraXML400); }
