#pragma once
// Element-by-element comparison of a written NF-e with the public document it was read from.
// Each infNFe becomes a set of leaves "path=text" (attributes as "@name"; a repeated element
// carries its position among the siblings of its name, "det[2]/prod/cProd"), so the order of
// the elements does not count. The differences that the writer is meant to make are allowed
// here, once for every sample:
//  - homologation: the recipient's name is the fixed homologation text, a person in the country
//    becomes the test CNPJ 99999999000191 and loses the state registration (and in layout 3.10
//    is declared a non-contributor);
//  - fixed widths: a number is written with the decimals its element has in the writer, so the
//    written text equals the original value rounded to those decimals;
//  - text clean-up: names, addresses and free texts pass the fiscal text cleaning (accents,
//    symbols, "&" as "e", trimmed);
//  - element order.
// Everything else is reported as a difference.

#include <QString>
#include <QStringList>

// The differences between the infNFe of the original and of the written text that the
// mandated differences above do not explain, one line each, sorted:
//   "- path=text"   only in the original;
//   "+ path=text"   only in the written document;
//   "~ path: original -> written".
QStringList DiferencasDocumento(const QString& sOriginal, const QString& sEscrito);
