#pragma once
// The program's SOAP registry and the registration of every binding, made once at start-up
// (before any window opens); the entries stay until the process ends.

#include "modules/funcoes/soap/RegistroSoap.h"

// The process's registry (the runtime's invokable and remotable-type registries).
TRegistroSoap& RegistroSoapPrograma();

// Registers the workshop-order interface, the F&I status and sale ports and the SMS gateway,
// in that order, with their default namespaces; calling it again changes nothing.
void RegistraBindingsSoap(TRegistroSoap& registro);
