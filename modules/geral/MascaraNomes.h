#pragma once
// The names whose values a trace of the web never shows, in one list for every place a name comes
// with its value.

#include <QHash>
#include <QString>

namespace MascaraWeb {

// Whether a name (a JSON key, a query, fragment or form item, a header, an XML element or attribute,
// the name of a "name": value or name = value pair of any text) names a secret (passwords, keys,
// tokens, credentials and cards by their many names) or personal data. A name is taken as its form
// decodes it and compared by its letters and digits alone, in lower case and without accents,
// whatever joins its words ("api_key", "e-mail", "sen\"ha", "endereço"), by part of the name; the
// short names that are also parts of ordinary words ("Accept", "spinner", "opinião", "author",
// "discard") only as a word of their own, alone or in the plural ("CEP", "cep_entrega",
// "enderecoCep", "PIN", "codigoPin", "otp", "X-Auth", "cardNumber").
bool ChaveSensivel(const QString& sChave);

// ChaveSensivel of the names of one text, each judged once (the names of a payload repeat: the keys
// of an array's objects). The names kept are forgotten when many, so that a text of names all
// different keeps no table of them.
class TJulgamento
{
public:
  bool operator()(const QString& sNome);

private:
  static constexpr qsizetype iMaximoJulgados = 1024;
  QHash<QString, bool> lPvJulgados;
};

} // namespace MascaraWeb
