#pragma once
// Modulo-11 check digit of access keys and of the contingency text.

#include <QString>

// Weights from 2 up to Limite, cycling from the rightmost digit; a remainder of 0 or 1 gives "0",
// otherwise 11 minus the remainder (the remainder itself when ResultadoResto is true).
// Returns false, leaving Digito empty, when Value holds a character that is not a digit.
bool CalculaDigitoModulo11(const QString& Value, int Limite, bool ResultadoResto, QString& Digito);
