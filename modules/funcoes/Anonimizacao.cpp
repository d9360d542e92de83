/*
 * Masks names, documents, phone numbers, plates and chassis numbers by rules that depend on the
 * brand. RetornaAnonimizado turns the brand into flags and then chooses by field type; the two
 * Ajusta functions work apart from it with rules of their own. Brand codes are compared exactly,
 * case included. For a brand without a rule RetornaAnonimizado gives the text back unchanged,
 * except phone numbers, which still lose area code and punctuation.
 */
#include "modules/funcoes/Anonimizacao.h"

#include "modules/funcoes/Validacoes.h"

#include <QStringList>

namespace {

// The text with count copies of the character appended.
QString CompletaComCaractere(const QString& sTexto, qsizetype iQuantidade, QChar c)
{
  // Callers pass a length minus 4, which is negative for short texts; such a count adds nothing.
  return sTexto + QString(qMax<qsizetype>(iQuantidade, 0), c);
}

// Occurrences of the character in the text, ignoring case.
int ContaCaractere(QChar c, const QString& sTexto) { return int(sTexto.count(c, Qt::CaseInsensitive)); }

bool ASCIIAlfanumerico(QChar c)
{
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// A name without blank stays; otherwise the first word, one blank and the rest with letters
// and digits as "*", up to the third "*".
QString MascaraNome(const QString& sNome)
{
  const qsizetype iBranco = sNome.indexOf(u' ');
  if (iBranco < 0)
    return sNome;
  QString sResultado = sNome.left(iBranco + 1);
  // The stars are counted in the whole result, so masking stops at the third and the rest of the
  // name is cut: "Ana Silva" gives "Ana ***" and "Ana de Souza" gives "Ana ** *".
  for (qsizetype i = iBranco + 1; i < sNome.size() && ContaCaractere(u'*', sResultado) < 3; ++i)
    sResultado += ASCIIAlfanumerico(sNome.at(i)) ? QChar(u'*') : sNome.at(i);
  return sResultado;
}

// The text up to its first blank (all of it when it has none).
QString PrimeiraPalavra(const QString& s)
{
  const qsizetype i = s.indexOf(u' ');
  return i < 0 ? s : s.left(i);
}

QString Sem(const QString& sTexto, const QString& sCaracteres)
{
  QString s;
  for (const QChar c : sTexto)
    if (!sCaracteres.contains(c))
      s += c;
  return s;
}

// "****-1234" of a plate without blanks and hyphens.
QString MascaraPlaca(const QString& sPlaca)
{
  const QString s = Sem(sPlaca, QStringLiteral(" -"));
  // "ABC-1234" is stripped to seven characters, which gives three stars and "***-1234".
  return CompletaComCaractere(QString(), s.size() - 4, u'*') + u'-' + s.right(4);
}

// 1-based characters of the text, as many as exist.
QString Trecho(const QString& s, qsizetype iInicio, qsizetype iTamanho) { return s.mid(iInicio - 1, iTamanho); }

} // namespace

QString RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo, const QString& sMarca,
                           const QString& sTipoMarca)
{
  // This rule needs the brand and its type together; the other flags look at the brand alone.
  const bool bQVA = sMarca == u"QV" && sTipoMarca == u"A";
  const bool bTresMarcas = sMarca == u"HLVS" || sMarca == u"BRSK" || sMarca == u"BSK";
  const bool bLeap = sMarca == u"LEAP";
  const QString& s = sPbInformacao;

  switch (iPbTipo) {
  case tcaEndereco: return bQVA ? QString() : s;

  case tcaNomes:
    if (bQVA)
      return PrimeiraPalavra(s);
    if (bLeap) {
      const qsizetype i = s.indexOf(u' ');
      // Keeps the first word, the blank and one more letter: "Ana Silva" gives "Ana S".
      return i < 0 ? s : s.left(i + 2);
    }
    return s;

  case tcaCPF:
    if (bTresMarcas) {
      // Leading zeros lost in a numeric source are put back so the kept digits sit in their
      // places: "345678909" becomes "00345678909" and then "003******09".
      const QString d = Sem(s, QStringLiteral(".-/")).rightJustified(11, u'0');
      return d.left(3) + QString(6, u'*') + d.right(2);
    }
    if (bLeap) {
      QString r = s;
      // Positions count from 1 in the punctuated form: "123.456.789-09" becomes "123.***.789-**".
      // The size test guards shorter texts.
      for (qsizetype iPosicao : {5, 6, 7, 13, 14})
        if (iPosicao <= r.size())
          r[iPosicao - 1] = u'*';
      return r;
    }
    if (bQVA) {
      const QString d = Sem(s, QStringLiteral(".-/"));
      return FormataCNPJCPF(QString(qMax<qsizetype>(d.size() - 4, 0), u'X') + d.right(4));
    }
    return s;

  case tcaFoneCelular: {
    // The masks of bTresMarcas end in "XX", so a number already masked that way comes back empty
    // instead of being masked again.
    if (s.isEmpty() || s.endsWith(u"XX"))
      return QString();
    // Four characters are dropped for an area code such as "(11)", so "(11) 98765-4321" leaves
    // "987654321".
    const QString n = Sem(s.startsWith(u'(') ? s.mid(4) : s, QStringLiteral("()- "));
    // "987654321" gives "XXX65-43XX" and "87654321" gives "XX65-43XX"; every length other than 8
    // is cut as if it had nine digits.
    if (bTresMarcas)
      return n.size() == 8 ? u"XX"_qs + Trecho(n, 3, 2) + u'-' + Trecho(n, 5, 2) + u"XX"_qs
                           : u"XXX"_qs + Trecho(n, 4, 2) + u'-' + Trecho(n, 6, 2) + u"XX"_qs;
    if (bQVA)
      return n.size() == 8 ? u"XXXX-"_qs + Trecho(n, 5, 4) : u"XXXXX-"_qs + Trecho(n, 6, 4);
    return n;
  }

  case tcaPlacaVeiculo: return bQVA || bLeap ? MascaraPlaca(s) : s;

  case tcaChassi:
    // The pieces add up to 17 characters: 2 kept, 12 stars, characters 15 and 16 kept, 1 star.
    if (bTresMarcas)
      return s.left(2) + QString(12, u'*') + Trecho(s, 15, 2) + u'*';
    return s;
  }
  return s;
}

QString AjustaNomeClienteLGPD(const QString& pNome, const QString& sLcMarca)
{
  if (sLcMarca == u"AUDI")
    return MascaraNome(pNome);
  const QStringList lPalavras = pNome.split(u' ', Qt::SkipEmptyParts);
  if (lPalavras.isEmpty())
    return QString();
  QString sResultado = lPalavras.first();
  // "Ana Maria Souza" gives "Ana S."; a single word gets no initial, since first and last would be
  // the same word.
  if (sLcMarca == u"MBB" && lPalavras.size() > 1)
    sResultado += u' ' + lPalavras.last().left(1) + u'.';
  return sResultado;
}

QString AjustaPlacaLGPD(const QString& Placa)
{
  if (Placa.size() <= 4)
    return Placa;
  // Unlike MascaraPlaca this counts a hyphen as a character, so "ABC-1234" gives "****1234".
  return CompletaComCaractere(QString(), Placa.size() - 4, u'*') + Placa.right(4);
}
