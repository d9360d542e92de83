#pragma once
// Whether a server can be reached: a TCP connection to its host and port, on the transfer's
// machinery (ConducaoRede.h), made within iConexao (the name's lookup included) while the calling
// thread's event loop runs, and closed at once. Nothing is sent on it.

#include "network/TransferenciaRede.h"

#include <QString>

// How the server's name is looked up.
enum class TBuscaDoNome {
  // As the transfers look it up: libcurl gives a name outside ASCII to the system's resolver in its
  // IDN form (xn--...).
  ComoATransferencia,
  // By its bytes (the local 8-bit form, UTF-8), as a client that hands the system's resolver the
  // name as it stands looks it up (Firebird's): a name outside ASCII is looked up so on a task set
  // apart (EsperaApartada), within the connection's limit, and libcurl connects to the addresses
  // the resolver gave, in its order; an ASCII name is libcurl's to look up, with the same bytes.
  PelosBytes,
};

// Terminou when the connection was made; else what ended it (Resposta.sFalha: why it failed),
// which MotivoDoFim tells.
TFimTransferencia Alcanca(const QString& sServidor, int iPorta, const TLimitesTransferencia& Limites,
                          TRespostaRede& Resposta, TBuscaDoNome Busca = TBuscaDoNome::ComoATransferencia);
