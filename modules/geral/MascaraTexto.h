#pragma once
// The text the masking's rules read, one after another, and the one place where what they find is
// masked and where a text cut short is cut: each rule gives the spans it masks and how far its
// findings are final; none writes the text.

#include "modules/geral/MascaraLeitura.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <optional>

namespace MascaraWeb {

// What takes the place of a secret.
inline QString Mascara() { return QStringLiteral("***"); }

// What a rule found in a text, in the text's positions: the spans that take the mask's place (or a
// text of their own), and how far its findings are final. In a text cut short (the beginning of a
// longer one) a construct that reaches the cut may go on past it: what the rule finds from where
// that construct begins is not final; a rule that reads no construct across the cut gives the text's
// end. No default, so that a rule says it.
struct TAchados
{
  explicit TAchados(qsizetype iDecididoAte) : iDecidido(iDecididoAte) {}
  // The span [iInicio, iFim) masked, or written as sTexto when given.
  void Acrescenta(qsizetype iInicio, qsizetype iFim, const QString& sTexto = QString());

  QList<TIntervalo> lTrechos;
  QHash<qsizetype, QString> lTextos; // the spans that take a text of their own, by where they begin
  qsizetype iDecidido;
};

// The spans [iInicio, iFim) of a reading masked, with its findings final up to iAte of the reading:
// the same findings in the text's positions.
TAchados AchadosDaLeitura(const TLeitura& l, const QList<TIntervalo>& lLidos, qsizetype iAte);

// A text as the rules read it: the text, whether it was cut short, and its reading (TLeitura), made
// when a rule first asks for it and kept while the text stays as it is.
class TTextoMascarado
{
public:
  TTextoMascarado(QString sTexto, bool bCortado) : sPvTexto(std::move(sTexto)), bPvCortado(bCortado) {}
  TTextoMascarado(const TTextoMascarado&) = delete;
  TTextoMascarado& operator=(const TTextoMascarado&) = delete;

  const QString& Texto() const { return sPvTexto; }
  // The text as a regular expression reads it (TextoParaExpressoes), kept while the text stays.
  const QString& ParaExpressoes() const;
  bool Cortado() const { return bPvCortado; }
  // The reading of the text; read again when fCamada is given, to be shown its layers.
  const TLeitura& Leitura(const std::function<void(const TCamada&)>& fCamada = {});
  // What a rule found masked: the spans in the order of their beginning (one that begins inside a
  // span masked already is left to it), and in a text cut short, the text ended where its findings
  // stop being final, or where a span that goes past that begins. The text changed, its reading is
  // given up before the new text is made.
  void Aplica(TAchados achados);

private:
  QString sPvTexto;
  bool bPvCortado;
  std::optional<TLeitura> pvLeitura;
  mutable std::optional<QString> pvParaExpressoes;
};

// The text as a regular expression reads it: PCRE2 matches nothing at all in a text that holds a
// surrogate without its pair, so each such one is read as U+FFFD, in its place; the text itself, not
// copied, when it holds none.
QString TextoParaExpressoes(const QString& sTexto);

// A span a rule masks, and what takes its place.
struct TTrecho
{
  qsizetype iInicio;
  qsizetype iFim;
  QString sTexto = QString(); // the mask
};

// The spans that fTrecho picks from the matches of re (none keeps the match as it is); a match that
// begins inside a span picked already is left to it. In a text cut short the findings are final up
// to the first match that more text could make or lengthen (PCRE2's partial match), that reaches the
// cut, or whose span does.
template <class F>
TAchados AchadosDaExpressao(const TTextoMascarado& t, const QRegularExpression& re, F fTrecho)
{
  const QString& sTexto = t.Texto();
  const bool bCortado = t.Cortado();
  TAchados achados(sTexto.size());
  qsizetype iFim = 0;
  const auto tipo = bCortado ? QRegularExpression::PartialPreferFirstMatch : QRegularExpression::NormalMatch;
  for (const QRegularExpressionMatch& m : re.globalMatch(t.ParaExpressoes(), 0, tipo)) {
    const bool bNoCorte = bCortado && (m.hasPartialMatch() || m.capturedEnd() == sTexto.size());
    std::optional<TTrecho> trecho;
    if (!bNoCorte && m.capturedStart() >= iFim)
      trecho = fTrecho(m);
    if (bNoCorte || (bCortado && trecho && trecho->iFim == sTexto.size())) {
      achados.iDecidido = std::max(m.capturedStart(), iFim);
      break;
    }
    if (!trecho || trecho->iInicio < iFim)
      continue;
    achados.Acrescenta(trecho->iInicio, trecho->iFim, trecho->sTexto);
    iFim = trecho->iFim;
  }
  return achados;
}

} // namespace MascaraWeb
