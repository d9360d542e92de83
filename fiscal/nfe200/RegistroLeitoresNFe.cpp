/*
 * Enters the readers of layouts 3.10 and 2.00 in the serializer's table.
 */
#include "fiscal/nfe200/RegistroLeitoresNFe.h"

#include "fiscal/nfe200/LeitorNFe200.h"
#include "fiscal/nfe310/LeitorNFe310.h"

void RegistraLeitoresNFe()
{
  TNFeSerializer::RegistraLeitor(tv310, &LeXML310);
  TNFeSerializer::RegistraLeitor(tv200, &LeXML200);
}
