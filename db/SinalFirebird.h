#pragma once
// Firebird's client takes SIGTERM and SIGINT once it is first used: it shuts its engine down (every
// connection of the process, "connection shutdown") from a thread of its own and leaves the
// process running, its default end gone. A program that ends by those signals itself
// (network/EncerramentoPorSinal.h) calls this: the client leaves them to the program, which stops
// its work and closes its connections itself.
void DeixaSinaisAoPrograma();
