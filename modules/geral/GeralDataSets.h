#pragma once
// The datasets of the general module pair as its two forms define them: the server's SQL
// datasets (fixed command texts and after-open handlers by name), the providers that accept
// the client's command text, and the client's datasets with the standard handlers each one
// carries, its read-only setting and its index fields.

namespace GeralDataSets {

struct TDefSdsFixo
{
  const char* sNome;
  const char* sComando;
  const char* sAfterOpen; // handler name; empty: the standard after-open handler
};

// Standard handlers of a client dataset, as letters: P after post, C after cancel,
// D after delete, R reconcile error.
struct TDefCliente
{
  const char* sNome;
  const char* sHandlers;
  bool bSomenteLeitura;
  const char* sIndice; // index field names, ";"-separated
};

// Key marking of the after-open handlers: the listed fields, where present, become key
// fields (with bSempre they must be present); the "sem flags" fields are never written.
struct TDefMarcacao
{
  const char* sHandler;
  const char* sChaves;
  bool bSempre;
  const char* sSemFlags;
};

// After-open handlers of the server datasets that have no fixed text.
struct TDefAfterOpenLivre
{
  const char* sNome;
  const char* sAfterOpen;
};

extern const TDefSdsFixo SdsFixos[81];
extern const char* const SdsLivres[39];
extern const TDefAfterOpenLivre AfterOpenLivres[4];
extern const char* const ProvidersComComando[49];
extern const TDefMarcacao Marcacoes[17];
extern const TDefCliente Clientes[120];
// Client datasets of the server half, with the server's standard handlers.
extern const TDefCliente ClientesServidor[7];

} // namespace GeralDataSets
