// The secrets the program itself put in a request (a password, a token, a key), masked by their
// exact value wherever the trace shows them again: where the JSON form reads a string's escapes, before
// it reads them, and in the text it leaves before any rule that knows a secret by its name.
#include "modules/geral/MascaraPedido.h"

#include "modules/geral/MascaraJson.h"

#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

namespace MascaraWeb {

// A way a secret is written, looked for in each layer of the reading, compared character for
// character but for a blank, which may be written "+" (a form's blank; and a "+" of the secret as a
// form reads it), and for the letters of a percent-encoded form, compared without regard to case (its
// digits "%2f", "%2F"). Found by Knuth, Morris and Pratt's search: each character of a layer is read
// once for each way.
class TForma
{
public:
  TForma(QString sTexto, bool bSemCaixa) : sPvTexto(std::move(sTexto)), bPvSemCaixa(bSemCaixa)
  {
    // The longest border of each beginning of the form.
    vPvBorda.assign(size_t(sPvTexto.size()), 0);
    for (qsizetype i = 1, k = 0; i < sPvTexto.size(); ++i) {
      while (k > 0 && !Iguais(sPvTexto[i], sPvTexto[k]))
        k = vPvBorda[size_t(k - 1)];
      if (Iguais(sPvTexto[i], sPvTexto[k]))
        ++k;
      vPvBorda[size_t(i)] = k;
    }
  }
  qsizetype Tamanho() const { return sPvTexto.size(); }
  const QString& Texto() const { return sPvTexto; }
  // Calls f with where each of the form's occurrences in s begins.
  template <class F>
  void ParaCadaOcorrencia(QStringView s, F f) const
  {
    const qsizetype n = sPvTexto.size();
    for (qsizetype i = 0, k = 0; i < s.size(); ++i) {
      while (k > 0 && !Iguais(s[i], sPvTexto[k]))
        k = vPvBorda[size_t(k - 1)];
      if (Iguais(s[i], sPvTexto[k]))
        ++k;
      if (k == n) {
        f(i + 1 - n);
        k = vPvBorda[size_t(k - 1)];
      }
    }
  }

private:
  // The character as the form compares it: one of a class of characters that compare alike, so that
  // the search's borders hold.
  char16_t Comparado(QChar c) const
  {
    const char16_t u = c.unicode();
    if (u == u'+')
      return u' ';
    return bPvSemCaixa && u < 0x80 ? QChar::toLower(u) : u;
  }
  bool Iguais(QChar a, QChar b) const { return Comparado(a) == Comparado(b); }

  QString sPvTexto;
  bool bPvSemCaixa;
  std::vector<qsizetype> vPvBorda;
};

namespace {

// The characters of s JSON-escaped by any writer ("\/" and "\u00e9" or not), then read by TLeitura:
// it reads every escape of a JSON string but the short ones of the control characters, which stay
// written "\b", "\f", "\n", "\r", "\t".
QString ControlesEscapados(const QString& s)
{
  QString sEscapado;
  for (const QChar c : s) {
    const qsizetype iControle = QStringView(u"\b\f\n\r\t").indexOf(c);
    sEscapado += iControle < 0 ? QString(c) : u'\\' + QString(QChar(u"bfnrt"[iControle]));
  }
  return sEscapado;
}

} // namespace

TSegredosDoPedido::TSegredosDoPedido(const QStringList& lSegredos)
{
  const auto Acrescenta = [this](const QString& sForma, bool bSemCaixa) {
    if (std::none_of(vPvFormas.begin(), vPvFormas.end(), [&](const TForma& f) { return f.Texto() == sForma; }))
      vPvFormas.emplace_back(sForma, bSemCaixa);
  };
  for (const QString& sSegredo : lSegredos) {
    if (sSegredo.isEmpty())
      continue;
    // The secret, and the secret as the text's escapes read it: what it writes like an escape
    // ("%41", "&amp;") a JSON layer around it leaves for the reading to read with its own escapes. A
    // secret that is one JSON object or array as the JSON form writes it: compact, its members in
    // order.
    QStringList lValores{sSegredo, TLeitura(sSegredo, false).Lido()};
    if (const std::optional<QString> sCompacto = JsonCompacto(sSegredo))
      lValores.append(*sCompacto);
    for (const QString& sValor : std::as_const(lValores)) {
      Acrescenta(sValor, false);
      Acrescenta(EscapaJson(sValor), false);
      Acrescenta(ControlesEscapados(sValor), false);
      Acrescenta(QString::fromLatin1(QUrl::toPercentEncoding(sValor)), true);
      // A form writes a blank as "+": left a blank here, which compares alike.
      Acrescenta(QString::fromLatin1(QUrl::toPercentEncoding(sValor, " ")), true);
    }
  }
}

TSegredosDoPedido::~TSegredosDoPedido() = default;

const TSegredosDoPedido& TSegredosDoPedido::Nenhum()
{
  static const TSegredosDoPedido nenhum{QStringList()};
  return nenhum;
}

// Each way a secret is written is looked for in every layer of the reading (the text, then what each
// layer of its escapes reads: a password JSON-escaped inside a text that is percent-encoded itself);
// what is found is masked where it was written in the text.
TAchados TSegredosDoPedido::Achados(TTextoMascarado& t) const
{
  TAchados achados(t.Texto().size());
  if (vPvFormas.empty())
    return achados;
  // How far a layer's findings are final, for a layer read to iDecidido, where fInicio gives where
  // the text of each of its characters begins.
  const auto Decidido = [&](const auto& fInicio, qsizetype iDecidido) {
    for (const TForma& forma : vPvFormas)
      achados.iDecidido = std::min(achados.iDecidido, fInicio(std::max<qsizetype>(iDecidido - forma.Tamanho() + 1, 0)));
  };
  const TLeitura& l = t.Leitura([&](const TCamada& camada) {
    for (const TForma& forma : vPvFormas)
      forma.ParaCadaOcorrencia(camada.sLido, [&](qsizetype i) {
        achados.Acrescenta(camada.Inicios(i), camada.Inicios(i + forma.Tamanho()));
      });
    if (t.Cortado())
      Decidido(camada.Inicios, camada.iDecidido);
  });
  // The layers this text did not need may read what follows the cut: the reading's last layer is
  // read the same to its end only.
  if (t.Cortado())
    Decidido([&l](qsizetype i) { return l.Inicio(i); }, l.Lido().size());
  // Found in several layers, or one way inside another: the spans that meet masked as one.
  std::sort(achados.lTrechos.begin(), achados.lTrechos.end(),
            [](const TIntervalo& a, const TIntervalo& b) { return a.iInicio < b.iInicio; });
  QList<TIntervalo> lUnidos;
  for (const TIntervalo& trecho : std::as_const(achados.lTrechos)) {
    if (!lUnidos.isEmpty() && trecho.iInicio <= lUnidos.back().iFim)
      lUnidos.back().iFim = std::max(lUnidos.back().iFim, trecho.iFim);
    else
      lUnidos.append(trecho);
  }
  achados.lTrechos = std::move(lUnidos);
  return achados;
}

QList<TIntervalo> TSegredosDoPedido::Trechos(const QString& sTexto) const
{
  TTextoMascarado t(sTexto, false);
  return Achados(t).lTrechos;
}

} // namespace MascaraWeb
