// The content of the XML elements named like a secret, in the reading of the text.
#include "modules/geral/MascaraNomes.h"
#include "modules/geral/MascaraRegras.h"

namespace MascaraWeb {

// The content of XML elements named like a secret ("<senha>x</senha>", "<ns:Password>...",
// "<endereco>" with its children), their markup written plain or escaped in any of the ways TLeitura
// reads ("&lt;senha&gt;...", "&amp;lt;senha&amp;gt;...", "%3Csenha%3E..."): the element's name is
// taken without its prefix; its end tag is its own, written as its tag was, past the elements of
// its name nested in it, and may hold blanks before its close ("</senha >"); an element never
// closed ends at the next end tag of any element written the same way, or with the text. The tags
// are found once, in one pass each. In a text cut short, a tag that reaches the cut and a secret
// element not closed before it end the findings.
TAchados ElementosXml(TTextoMascarado& t)
{
  // The element's whole name (with its prefix) and its name; attributes up to the tag's close.
  static const QString sNome = QStringLiteral("((?:[A-Za-z_][\\w.-]*:)?([A-Za-z_][\\w.-]*))");
  static const QRegularExpression reAbertura(u'<' + sNome + QStringLiteral("(?:\\s[^<>]*)?(?<!/)>"));
  static const QRegularExpression reFechamento(QStringLiteral("</") + sNome + QStringLiteral("\\s*>"));
  const TLeitura& l = t.Leitura();
  const QString& s = l.Lido();
  if (!s.contains(u'<'))
    return AchadosDaLeitura(l, {}, s.size());
  // Markup escaped inside a text is another document than the markup around it: a tag is known by
  // its name and by how its "<" was written.
  const auto Escrita = [&l](qsizetype i) { return l.Escrita(i).toString().toLower(); };
  const auto Chave = [&](const QRegularExpressionMatch& m) {
    return m.captured(1) + u' ' + Escrita(m.capturedStart());
  };
  // Each end tag closes the last element of its key still open, the tags taken by where they begin;
  // only the keys of secrets matter (a key's name is a secret's or not).
  struct TSensivel
  {
    qsizetype iAbertura; // where its open tag begins
    qsizetype iInicio;   // and ends
    qsizetype iFim = -1;
  };
  QList<TSensivel> lSensiveis;
  QHash<QString, QList<qsizetype>> lAbertas; // the secret elements open, by key
  TJulgamento Sensivel;
  qsizetype iAte = s.size();
  const QString sExpressoes = TextoParaExpressoes(s);
  const auto tipo = l.Cortado() ? QRegularExpression::PartialPreferFirstMatch : QRegularExpression::NormalMatch;
  QRegularExpressionMatchIterator itAberturas = reAbertura.globalMatch(sExpressoes, 0, tipo);
  QRegularExpressionMatchIterator itFechamentos = reFechamento.globalMatch(sExpressoes, 0, tipo);
  while (itAberturas.hasNext() || itFechamentos.hasNext()) {
    const bool bAbertura =
        !itFechamentos.hasNext() ||
        (itAberturas.hasNext() && itAberturas.peekNext().capturedStart() < itFechamentos.peekNext().capturedStart());
    const QRegularExpressionMatch m = bAbertura ? itAberturas.next() : itFechamentos.next();
    if (l.Cortado() && (m.hasPartialMatch() || m.capturedEnd() == s.size())) {
      iAte = m.capturedStart();
      break;
    }
    if (!Sensivel(m.captured(2)))
      continue;
    QList<qsizetype>& lDaChave = lAbertas[Chave(m)];
    if (bAbertura) {
      lDaChave.append(lSensiveis.size());
      lSensiveis.append({m.capturedStart(), m.capturedEnd()});
    } else if (!lDaChave.isEmpty()) {
      lSensiveis[lDaChave.takeLast()].iFim = m.capturedStart();
    }
  }
  // An element never closed ends at the next end tag of any element written the same way; one not
  // closed before a cut may close past it.
  QHash<QString, QList<qsizetype>> lSemFim; // by the writing of their "<", in the order of the text
  for (qsizetype i = 0; i < lSensiveis.size(); ++i) {
    if (lSensiveis[i].iFim >= 0)
      continue;
    if (l.Cortado())
      iAte = std::min(iAte, lSensiveis[i].iAbertura);
    else
      lSemFim[Escrita(lSensiveis[i].iAbertura)].append(i);
  }
  for (auto it = reFechamento.globalMatch(sExpressoes); !lSemFim.isEmpty() && it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const auto itDaEscrita = lSemFim.find(Escrita(m.capturedStart()));
    if (itDaEscrita == lSemFim.end())
      continue;
    while (!itDaEscrita->isEmpty() && lSensiveis[itDaEscrita->first()].iInicio <= m.capturedStart())
      lSensiveis[itDaEscrita->takeFirst()].iFim = m.capturedStart();
    if (itDaEscrita->isEmpty())
      lSemFim.erase(itDaEscrita);
  }
  QList<TIntervalo> lConteudos;
  for (const TSensivel& sensivel : std::as_const(lSensiveis)) {
    const qsizetype iFim = sensivel.iFim < 0 ? s.size() : sensivel.iFim;
    if (iFim > sensivel.iInicio)
      lConteudos.append(TIntervalo{sensivel.iInicio, iFim});
  }
  return AchadosDaLeitura(l, lConteudos, iAte);
}

} // namespace MascaraWeb
