#pragma once
// The secrets the program itself put in a request (a password, a token, a key) and the ways each may
// come back written, looked for in every layer of a text's reading.

#include "modules/geral/MascaraTexto.h"

#include <QStringList>

#include <vector>

namespace MascaraWeb {

class TForma;

class TSegredosDoPedido
{
public:
  // The ways lSegredos are written: each as it is, as the text's escapes read it, and as the JSON form
  // writes it when it is one JSON object or array; each of those JSON-escaped, with JSON's short
  // escapes of control characters, percent-encoded and as a form encodes it. An empty secret is none.
  explicit TSegredosDoPedido(const QStringList& lSegredos);
  ~TSegredosDoPedido();
  TSegredosDoPedido(const TSegredosDoPedido&) = delete;
  TSegredosDoPedido& operator=(const TSegredosDoPedido&) = delete;

  // No secret at all.
  static const TSegredosDoPedido& Nenhum();

  bool Vazio() const { return vPvFormas.empty(); }
  // Where the secrets are written in the text, in any layer of its reading: the spans that meet made
  // one. In a text cut short, a secret may begin within its length of where a layer stops reading the
  // same whatever follows.
  TAchados Achados(TTextoMascarado& t) const;
  // The spans of a text of its own where the secrets are written (Achados).
  QList<TIntervalo> Trechos(const QString& sTexto) const;

private:
  std::vector<TForma> vPvFormas;
};

} // namespace MascaraWeb
