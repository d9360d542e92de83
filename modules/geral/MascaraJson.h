#pragma once
// The JSON form of the masking: a text that is one JSON object or array is read where it stands
// (no document is built) and written compact, as QJsonDocument reads and writes it (its keys in
// order, the last of a key repeated, its numbers and strings written as QJsonDocument writes them),
// the values of secrets' names masked and the JSON carried in its strings masked too; the string
// literals of any other text are masked where they hold JSON with something to mask.

#include "modules/geral/MascaraLeitura.h"

#include <QString>

#include <optional>

namespace MascaraWeb {

class TSegredosDoPedido;

// The characters of s as QJsonDocument writes them inside a string's quotes.
QString EscapaJson(QStringView s);
// The compact text the JSON form writes of s when s is one JSON object or array (its members in
// order, its secrets' values masked).
std::optional<QString> JsonCompacto(QStringView s);

// A text that is one JSON object or array, as QJsonDocument reads one: what it keeps of the text is
// where the containers that are members' values end, so that the members of an object are put in
// order without reading its values again.
class TDocumentoJson
{
public:
  // The text (which must outlive the document) when it is one JSON object or array.
  static std::optional<TDocumentoJson> Le(QStringView sTexto);
  // The compact text of the document masked, given up to nMinimo characters at least: member after
  // member, a scalar cut at nMinimo; bCortado when the rest was left out. A string whose escapes are
  // read (TextoJsonLido) has the request's secrets masked where it is written first.
  QString Escreve(qsizetype nMinimo, bool& bCortado, const TSegredosDoPedido& segredos) const;

private:
  explicit TDocumentoJson(QStringView sTexto) : sPvTexto(sTexto) {}
  friend class TValidacaoJson;
  friend class TEscritorJson;

  QStringView sPvTexto;
  // The containers that are members' values, in the order of the text: where each begins and ends.
  TPosicoes vPvInicios;
  TPosicoes vPvFins;
};

// A text that is one JSON object or array, masked as JSON and written compact; the string literals
// of any other text where they hold JSON with something to mask (MascaraLiteraisJson). The request's
// secrets are masked in each string whose escapes are read before they are.
QString MascaraTextoJson(const QString& sTexto, const TSegredosDoPedido& segredos);
// The string literals of a text that is not one JSON object or array (a reply that is one quoted
// JSON text, an error text that quotes one), masked as JSON only where they hold JSON with something
// to mask. A literal with nothing to mask may have been opened by a stray quote: its closing quote is
// tried as the opening of the next one, so a quoted JSON after an unbalanced quote is still found.
// The result is given up to nMinimo characters at least: bCortado when the rest was left out.
QString MascaraLiteraisJson(const QString& sTexto, qsizetype nMinimo, bool& bCortado,
                            const TSegredosDoPedido& segredos);

} // namespace MascaraWeb
