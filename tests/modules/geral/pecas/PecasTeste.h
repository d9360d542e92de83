#pragma once
// The general module pair on a fresh test database, with the parts tables filled by each test.

#include "tests/modules/geral/GeralTeste.h"

class PecasTeste : public TGeralTeste
{
protected:
  TdmGeralServer& Servidor() { return *dm->Servidor(); }
  void Executa(const QStringList& lComandos) { Banco().Executa(lComandos); }
};
