// The value after each secret's name in the reading of the text, and the values of a tag that names
// a secret.
#include "modules/geral/MascaraNomes.h"
#include "modules/geral/MascaraRegras.h"

#include <algorithm>

namespace MascaraWeb {

namespace {

// The longest name in quotes judged: a longer literal is a text. Literals opened by quotes written
// in many ways run over one another; each is judged in no more than this.
constexpr qsizetype iMaximoNome = 64;

bool Aspa(QChar c) { return c == u'"' || c == u'\''; }
bool LetraDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; }
// What may stand around a separator: blanks, and the "+" a form writes for one.
bool Branco(QChar c) { return c.isSpace() || c == u'+'; }

qsizetype DepoisDosBrancos(QStringView s, qsizetype i)
{
  while (i < s.size() && Branco(s[i]))
    ++i;
  return i;
}

// The length of the separator at i between a name and its value: ":" or "=", alone or with "=" or
// ">" after it (":=", "=>", "=="); 0 when there is none.
qsizetype TamanhoSeparador(QStringView s, qsizetype i)
{
  if (i >= s.size() || (s[i] != u':' && s[i] != u'='))
    return 0;
  return i + 1 < s.size() && (s[i + 1] == u'=' || s[i + 1] == u'>') ? 2 : 1;
}

// Where a value written without quotes ends: at a blank, a delimiter of the text around it, or the
// close of a tag.
qsizetype FimDaPalavra(QStringView s, qsizetype i)
{
  while (i < s.size() && !s[i].isSpace() && !QStringView(u",;&{}[]\"'<>").contains(s[i]) &&
         !(s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>'))
    ++i;
  return i;
}

// The value that begins at i of the reading: the inside of a literal in quotes (after a string's
// prefix: b'...', u"..."), an object or array with what it holds, or one word; to the end of the
// text when it was cut.
TIntervalo ValorLido(const TLeitura& l, const TFinsDosLiterais& FimDoLiteral, qsizetype i)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  qsizetype iPrefixo = i;
  while (iPrefixo < n && iPrefixo - i < 2 && QStringView(u"bBuUrRfF").contains(s[iPrefixo]))
    ++iPrefixo;
  if (iPrefixo > i && iPrefixo < n && Aspa(s[iPrefixo]))
    i = iPrefixo;
  if (i >= n)
    return TIntervalo{n, n};
  if (Aspa(s[i])) {
    const qsizetype iFecha = FimDoLiteral(i);
    return TIntervalo{i + 1, iFecha < 0 ? n : iFecha};
  }
  if (s[i] == u'{' || s[i] == u'[') {
    qsizetype iNivel = 0;
    for (qsizetype j = i; j < n; ++j) {
      if (Aspa(s[j])) {
        j = FimDoLiteral(j);
        if (j < 0)
          break;
      } else if (s[j] == u'{' || s[j] == u'[') {
        ++iNivel;
      } else if ((s[j] == u'}' || s[j] == u']') && --iNivel == 0) {
        return TIntervalo{i, j + 1};
      }
    }
    return TIntervalo{i, n};
  }
  return TIntervalo{i, FimDaPalavra(s, i)};
}

// The values found, but those that need no mask: empty or null, or masked already by another rule
// (the item of an address, to its fragment).
class TValores
{
public:
  explicit TValores(const QString& sLido) : sPvLido(sLido) {}
  void Acrescenta(TIntervalo valor)
  {
    const QStringView sValor = QStringView(sPvLido).mid(valor.iInicio, valor.iFim - valor.iInicio);
    if (ValorComConteudo(sValor) && !sValor.startsWith(Mascara()))
      lValores.append(valor);
  }
  QList<TIntervalo> lValores;

private:
  const QString& sPvLido;
};

// The value and content attributes of the tags of the reading whose name or key attribute names a
// secret (<param name="senha" value="..."/>, <add key=Password value=...>, <meta name="token"
// content="...">, escaped or not). Gives where the reading stops being read: its end, or, in a text
// cut short, the first tag with a value that reaches the cut.
qsizetype ValoresDeParametros(const TLeitura& l, const TFinsDosLiterais& FimDoLiteral, TValores& valores)
{
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  for (qsizetype i = s.indexOf(u'<'); i >= 0 && i < n; i = s.indexOf(u'<', i)) {
    qsizetype j = i + 1;
    while (j < n && (LetraDeNome(s[j]) || s[j] == u':'))
      ++j;
    bool bSensivel = false;
    QList<TIntervalo> lDaMarca;
    // The attributes, to the first thing that is none (the tag's close).
    while (j > i + 1) {
      j = DepoisDosBrancos(s, j);
      const qsizetype iNome = j;
      while (j < n && (LetraDeNome(s[j]) || s[j] == u':'))
        ++j;
      const qsizetype iIgual = DepoisDosBrancos(s, j);
      if (j == iNome)
        break;
      if (iIgual >= n || s[iIgual] != u'=')
        continue; // an attribute without a value
      const QString sNome = s.mid(iNome, j - iNome).toLower();
      j = DepoisDosBrancos(s, iIgual + 1);
      TIntervalo valor{j, FimDaPalavra(s, j)};
      if (j < n && Aspa(s[j]))
        valor = TIntervalo{j + 1, FimDoLiteral(j) < 0 ? n : FimDoLiteral(j)};
      j = std::min(n, valor.iFim + (j < n && Aspa(s[j]) ? 1 : 0));
      if (sNome == u"name" || sNome == u"key")
        bSensivel = bSensivel || ChaveSensivel(s.mid(valor.iInicio, valor.iFim - valor.iInicio));
      else if (sNome == u"value" || sNome == u"content")
        lDaMarca.append(valor);
    }
    // A tag that reaches the cut, with a value it may mask, may name a secret past it.
    if (l.Cortado() && j >= n && !lDaMarca.isEmpty())
      return i;
    if (bSensivel)
      for (const TIntervalo& valor : std::as_const(lDaMarca))
        valores.Acrescenta(valor);
    i = std::max(j, i + 1);
  }
  return n;
}

} // namespace

// The value after each secret's name, whatever stands between them: the name a word or a literal
// in quotes ("senha", 'token'), any separator (":", "=", ":=", "=>") with blanks around it, the
// value a word, a literal (b'...' too), an object or an array; the pair written plain or escaped in
// any of the ways TLeitura reads (inside a JSON text, as HTML entities, percent-encoded any number of
// times, on any line of the text). And the values of a tag that names a secret
// (ValoresDeParametros). The findings are final to the reading's end, or, in a text cut short, to
// the first pair or tag that reaches the cut.
TAchados NomesEValores(TTextoMascarado& t)
{
  const TLeitura& l = t.Leitura();
  const QString& s = l.Lido();
  const qsizetype n = s.size();
  const TFinsDosLiterais FimDoLiteral(l);
  TJulgamento Sensivel;
  TValores valores(s);
  // In a text cut short, a literal that may be a name, a separator or a value that reaches the cut may
  // go on past it: the reading ends before the pair (a word that reaches it changes nothing before).
  qsizetype iAte = n;
  for (qsizetype i = 0; i < n;) {
    // The name: a literal (whose inside is read on, as a text, when it names no secret) or a word.
    const bool bLiteral = Aspa(s[i]);
    if (!bLiteral && !LetraDeNome(s[i])) {
      ++i;
      continue;
    }
    qsizetype iFimNome = i;
    if (bLiteral)
      iFimNome = FimDoLiteral(i);
    else
      while (iFimNome < n && LetraDeNome(s[iFimNome]))
        ++iFimNome;
    if (l.Cortado() && bLiteral && iFimNome < 0 && n - i - 1 <= iMaximoNome) {
      iAte = i;
      break;
    }
    // A literal never closed, or longer than a name (a text), is read on inside.
    if (bLiteral && (iFimNome < 0 || iFimNome - i - 1 > iMaximoNome)) {
      ++i;
      continue;
    }
    const qsizetype iSeparador = DepoisDosBrancos(s, iFimNome + (bLiteral ? 1 : 0));
    const qsizetype nSeparador = TamanhoSeparador(s, iSeparador);
    if (l.Cortado() && iSeparador + 1 >= n) {
      iAte = i;
      break;
    }
    const qsizetype iProximo = bLiteral ? i + 1 : iFimNome;
    if (nSeparador == 0 || !Sensivel(bLiteral ? s.mid(i + 1, iFimNome - i - 1) : s.mid(i, iFimNome - i))) {
      i = iProximo;
      continue;
    }
    const TIntervalo valor = ValorLido(l, FimDoLiteral, DepoisDosBrancos(s, iSeparador + nSeparador));
    if (l.Cortado() && valor.iFim >= n) {
      iAte = i;
      break;
    }
    valores.Acrescenta(valor);
    i = std::max(valor.iFim, iSeparador + nSeparador);
  }
  iAte = std::min(iAte, ValoresDeParametros(l, FimDoLiteral, valores));
  return AchadosDaLeitura(l, valores.lValores, iAte);
}

} // namespace MascaraWeb
