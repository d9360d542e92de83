#pragma once
// The server a Firebird database name reaches, read as Firebird 3's client reads it, and the
// opening of a connection to it within the connection's limit while the calling thread's event
// loop runs.
//
// Firebird's client connects to a server for a name "host:path", "host/port:path",
// "[IPv6]:path", "[IPv6]/port:path" or "inet://host[:port]/path" (also inet4:// and inet6://, in
// lower case); it reads the bytes Qt's driver hands it (the name in the locale's encoding, up to
// its first NUL), leading blanks skipped. A missing node ("inet:///path") is localhost, an empty
// host before a port or in brackets ("/port:path", "inet://:port/path", "[]:path") the machine's
// own name, and a single letter before the colon is a host too (that client on Linux has no drive
// letters). The port is the one the name gives, by number or by service name; else its
// configuration's for that database (RemoteServicePort, else the service RemoteServiceName, gds_db
// being 3050 where the system does not list it), read through the client itself. Any other name (a
// file path) is a database the embedded engine opens, without a network.

#include <QDeadlineTimer>
#include <QString>

#include <optional>

struct TServidorFirebird
{
  QString sServidor; // a name or an address (IPv6 without brackets)
  // 0: a port not known here (one the system does not know, or a configuration the client did
  // not give, as for a name it cannot read in the locale's encoding), left to the client's open.
  int iPorta = 0;
};

// The server of sBanco; nullopt for a database of the embedded engine.
std::optional<TServidorFirebird> ServidorFirebird(const QString& sBanco);

// The server as messages name it: "host:port" ("[IPv6]:port"), or the host alone.
QString EnderecoServidorFirebird(const TServidorFirebird& Servidor);

// Raises EDatabaseError when the server of sBanco, whose port is known, takes no TCP connection
// within iTempoLimite ms (its name's lookup included), with what ended the attempt (cut short, as
// AberturaCortada). The thread's loop runs meanwhile, without the user's input.
void AlcancaServidorFirebird(const TServidorFirebird& Servidor, int iTempoLimite);

// Raises the EDatabaseError of an opening whose wait was cut short, at any of its steps (the
// user's Cancelar, the program's end, a wait it was begun in reaching its deadline): the
// connection was not opened, for that reason (TextoEsperaInterrompida, or sMotivo: the reach's
// own, which waited for the connection, not for an answer).
[[noreturn]] void AberturaCortada();
[[noreturn]] void AberturaCortada(const QString& sMotivo);
