#pragma once
// Modulo-11 check digit of access keys and of the contingency text, and the form of an access key.

#include <QString>

// Weights from 2 up to Limite, cycling from the rightmost character, each digit or upper-case
// letter counting as its code minus 48 (a letter comes from an alphanumeric CNPJ); a remainder
// of 0 or 1 gives "0", otherwise 11 minus the remainder (the remainder itself when
// ResultadoResto is true). Returns false, leaving Digito empty, when Value holds any other
// character.
bool CalculaDigitoModulo11(const QString& Value, int Limite, bool ResultadoResto, QString& Digito);

// An NF-e or CT-e access key as the layouts write it: 44 digits, except that the issuer's CNPJ
// (characters 7 to 18) may hold upper-case letters. The check digit is not checked.
bool ChaveAcessoValida(QStringView sChave);
