#pragma once
// The server a Firebird database name reaches, read as Firebird 3's client reads it, and the
// reachability of that server within a limit while the calling thread's event loop runs.
//
// Firebird's client connects to a server, without a limit the Qt driver can set, for a name
// "host:path", "host/port:path", "[IPv6]:path", "[IPv6]/port:path" or "inet://host[:port]/path"
// (also inet4:// and inet6://, in lower case; no host there is localhost); the port is 3050 unless
// the name gives one. Any other name (a file path) is a database the embedded engine opens,
// without a network. A drive letter ("C:\...") is not taken for a host here, though that client
// on Linux takes it for one (and finds no host "C").

#include <QString>

#include <optional>

struct TServidorFirebird
{
  QString sServidor; // a name or an address (IPv6 without brackets)
  int iPorta = 3050;
};

// The server of sBanco; nullopt for a database of the embedded engine, and for a port given by a
// service name (which Firebird looks up itself).
std::optional<TServidorFirebird> ServidorFirebird(const QString& sBanco);

// Raises EDatabaseError when the server of sBanco takes no TCP connection within iTempoLimite ms
// (its name's lookup included), with what ended the attempt. The thread's loop runs meanwhile,
// without the user's input. A database of the embedded engine is not checked.
void AlcancaServidorFirebird(const QString& sBanco, int iTempoLimite);
