#pragma once
// Quoted literals, quoted names and comments are kept out of the converter's reach.
// Before conversion every character inside them is swapped for a private-use character
// that no rule of the converter matches; blanks inside quotes stay blanks (the rules split
// operands into words at them), the quotes themselves stay, a doubled quote inside a
// literal is hidden. After conversion the original characters come back.

#include <QString>

class TTrechosProtegidos
{
public:
  explicit TTrechosProtegidos(const QString& sTexto);

  // The text with its literals and comments hidden (the text itself when it has none).
  const QString& Texto() const { return sPvTexto; }
  // A converted text with the hidden characters put back.
  QString Restaura(const QString& sConvertido) const;

private:
  QString sPvTexto;
  bool bPvProtegido = false;
};
