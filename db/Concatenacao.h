#pragma once
// Operands of || that are not plainly strings are cast to varchar(1000), so that SQL Server's +
// concatenates instead of adding. Words are read from the left; quoted literals, CASTs and
// character types pass as they are.

#include <QString>

// Works on a one-line text whose literals and comments are hidden (see ConverteSQLLiterais.h);
// the || operators stay for the caller to turn into +.
QString ConverteConcatenacao(const QString& sTexto);
