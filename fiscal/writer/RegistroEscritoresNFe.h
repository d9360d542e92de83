#pragma once
// The serializer's NotaToXML finds the writer of each layout in its table; the writers of this
// library join it here. The program calls this once at start-up, and so does every test that
// writes documents; calling it again changes nothing.

// Registers the layout writers (4.00, 3.10, 2.00).
void RegistraEscritoresNFe();
