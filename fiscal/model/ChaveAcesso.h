#pragma once
// Modulo-11 check digit of access keys and of the contingency text.

#include <QString>

// Weights from 2 up to Limite, cycling from the rightmost character, each digit or upper-case
// letter counting as its code minus 48 (a letter comes from an alphanumeric CNPJ); a remainder
// of 0 or 1 gives "0", otherwise 11 minus the remainder (the remainder itself when
// ResultadoResto is true). Returns false, leaving Digito empty, when Value holds any other
// character.
bool CalculaDigitoModulo11(const QString& Value, int Limite, bool ResultadoResto, QString& Digito);
