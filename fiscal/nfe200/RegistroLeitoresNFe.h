#pragma once
// The serializer's reader table knows the 4.00 reader by itself; the readers of the older
// layouts join it here. The program calls this once at start-up, and so does every test that
// reads documents of those layouts; calling it again changes nothing.

// Registers the 3.10 reader and the 2.00 reader (which reads the 1.10 documents too).
void RegistraLeitoresNFe();
