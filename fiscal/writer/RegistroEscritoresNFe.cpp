/*
 * Hands TNFeSerializer one XML-generating function for each layout version, 4.00, 3.10 and 2.00,
 * keyed by its TVersao value.
 */
#include "fiscal/writer/RegistroEscritoresNFe.h"

#include "fiscal/writer/EscritorNFe200.h"
#include "fiscal/writer/EscritorNFe310.h"
#include "fiscal/writer/EscritorNFe400.h"

void RegistraEscritoresNFe()
{
  TNFeSerializer::RegistraEscritor(tv400, &GeraXML400);
  TNFeSerializer::RegistraEscritor(tv310, &GeraXML310);
  TNFeSerializer::RegistraEscritor(tv200, &GeraXML200);
}
