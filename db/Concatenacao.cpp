#include "db/Concatenacao.h"

#include "db/ConverteSQLTexto.h"

#include <QList>

using namespace SqlTexto;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView sComoTexto = u" as varchar(1000))";

// Casts an operand, leaving outside the cast the parentheses it opens or closes without
// matching: "(A.X" gives "(cast(A.X ...)", "A.Y)" gives "cast(A.Y ...))", and a call such as
// "SUBSTR(A.N,1,2)" is cast whole.
QString CastaOperando(QStringView sOperando)
{
  qsizetype iInicio = 0, iFim = sOperando.size();
  QList<qsizetype> lAbertos;
  for (qsizetype i = 0; i < sOperando.size(); ++i) {
    if (sOperando[i] == u'(') {
      lAbertos << i;
    } else if (sOperando[i] == u')') {
      if (lAbertos.isEmpty()) {
        iFim = i;
        break;
      }
      lAbertos.removeLast();
    }
  }
  if (!lAbertos.isEmpty())
    iInicio = lAbertos.last() + 1;
  return Junta(sOperando.left(iInicio), u"cast(", sOperando.mid(iInicio, iFim - iInicio), sComoTexto,
               sOperando.mid(iFim));
}

// Whether the closing check takes W whole: W ends a parenthesised expression that opened before
// its first word (for example a CAST with blanks inside).
bool FechaGrupoInteiro(QStringView sW)
{
  const QStringView sV = Apara(sW.mid(PrimeiraPalavra(sW).size()));
  qsizetype iFecha = Conta(sV, u')');
  if (!(iFecha > Conta(sV, u'(') && iFecha >= 2 && sW.endsWith(u')') && !sW.contains(u',') &&
        !ContemSemCaixa(sW, u"UNION")))
    return false;
  qsizetype iAbre = 0;
  iFecha = 0;
  for (qsizetype i = sW.size() - 1; i >= 1; --i) {
    if (sW[i] == u'(')
      ++iAbre;
    else if (sW[i] == u')')
      ++iFecha;
    else if (sW[i] == u' ' && iAbre == iFecha && iAbre > 0)
      return false;
  }
  return true;
}

// A word of W before "||" that opens an operand: cast unless it is a CAST or CASE, a quoted text,
// or a COALESCE holding one quote.
void TrataPalavra(QString& sSaida, QStringView sW)
{
  const QStringView sPalavra = PrimeiraPalavra(sW);
  const bool bCoalesce = ComecaSemCaixa(sW, u"COALESCE");
  const bool bCasta = Apara(sW).contains(u' ') && !ContemSemCaixa(sPalavra, u"CAST") &&
                      !ContemSemCaixa(sPalavra, u"CASE") && sSaida.endsWith(u"||") &&
                      (bCoalesce ? Conta(sW, u'\'') != 1 : Conta(sPalavra, u'\'') == 0);
  if (!bCasta)
    sSaida += Junta(sPalavra, u' ');
  else if (!sPalavra.contains(u'(') && !sPalavra.contains(u')'))
    sSaida += Junta(u" cast(", sPalavra, u' ', sComoTexto, u' ');
  else if (!sPalavra.contains(u'(') && sPalavra.endsWith(u')') && Conta(sPalavra, u')') == 1)
    sSaida += Junta(u" cast(", sPalavra.chopped(1), sComoTexto, u") ");
  else
    sSaida += Junta(u' ', CastaOperando(sPalavra), u' ');
}

// The operand that ends at "||".
void TrataOperandoFinal(QString& sSaida, QStringView sW)
{
  const QStringView sAparado = Apara(sW);
  if (sAparado.isEmpty() || ContemSemCaixa(sW, u"CAST") || ContemSemCaixa(Junta(u' ', sW), u" CHAR") ||
      ContemSemCaixa(Junta(u' ', sW), u" VARCHAR"))
    sSaida += Junta(sW, u"||");
  else if (sW.contains(u'('))
    sSaida += Junta(CastaOperando(sW), u"||");
  else if (Conta(sAparado, u'\'') == 1)
    sSaida += Junta(sW, u"||");
  else if (sW.contains(u')'))
    sSaida += Junta(CastaOperando(sW), u"||");
  else
    sSaida += Junta(u"cast(", sW, sComoTexto, u"||");
}

// The text before the "||" that follows: every word passes or is cast in turn.
void TrataTrecho(QString& sSaida, QString sW)
{
  while (sW.contains(u"( "))
    sW.replace(u"( "_s, u"("_s);
  while (sW.contains(u' ')) {
    if (FechaGrupoInteiro(sW))
      break;
    const QStringView sAparado = Apara(QStringView(sW));
    if (ComecaSemCaixa(sAparado, u"COALESCE")) {
      const QString sGrupo = GrupoBalanceado(sAparado).toString();
      if (!sGrupo.isEmpty()) {
        sSaida += sGrupo;
        sW = AparaTexto(TrocaPrimeiroSemCaixa(sW, sGrupo, u""));
        continue;
      }
    }
    TrataPalavra(sSaida, sW);
    sW.remove(0, sW.indexOf(u' ') + 1);
  }
  TrataOperandoFinal(sSaida, sW);
}

// Length of the last operand: up to a blank or comma outside parentheses and quotes, or up to a
// ")" that closes a group opened before the operand.
qsizetype TamanhoUltimoOperando(QStringView sResto)
{
  qsizetype iNivel = 0;
  bool bAspas = false;
  for (qsizetype i = 0; i < sResto.size(); ++i) {
    const QChar c = sResto[i];
    if (c == u'\'')
      bAspas = !bAspas;
    else if (bAspas)
      continue;
    else if (c == u'(')
      ++iNivel;
    else if (c == u')' && --iNivel < 0)
      return i;
    else if (iNivel == 0 && (c == u' ' || c == u','))
      return i;
  }
  return sResto.size();
}

// The operand after the last "||" of a concatenation is cast; returns the text left after it.
QString TrataUltimoOperando(QString& sSaida, const QString& sResto)
{
  const QStringView sAparado = Apara(QStringView(sResto));
  if (ComecaSemCaixa(sAparado, u"COALESCE") || sResto.startsWith(u'(')) {
    const QString sGrupo = GrupoBalanceado(sResto).toString();
    if (!sGrupo.isEmpty()) {
      sSaida += Junta(u"cast (", sGrupo, sComoTexto, u' ');
      return AparaTexto(TrocaPrimeiroSemCaixa(sResto, sGrupo, u""));
    }
  }
  if (const qsizetype pVirgula = sResto.indexOf(u',');
      pVirgula >= 0 && ContemSemCaixa(QStringView(sResto).left(pVirgula), u"CAST")) {
    sSaida += QStringView(sResto).left(pVirgula);
    return AparaTexto(QStringView(sResto).mid(pVirgula));
  }
  if (sResto.startsWith(u'\'')) {
    const qsizetype pSegunda = sResto.indexOf(u'\'', 1);
    const qsizetype iFim = pSegunda < 0 ? sResto.size() : pSegunda + 1;
    sSaida += Junta(u"cast(", QStringView(sResto).left(iFim), sComoTexto);
    return AparaTexto(QStringView(sResto).mid(iFim));
  }
  const qsizetype iFim = TamanhoUltimoOperando(sResto);
  if (iFim > 0)
    sSaida += CastaOperando(QStringView(sResto).left(iFim));
  return AparaTexto(QStringView(sResto).mid(iFim));
}

} // namespace

QString ConverteConcatenacao(const QString& sTexto)
{
  QString sSaida;
  sSaida.reserve(sTexto.size() + 64);
  QString sResto = sTexto;
  qsizetype p = sResto.indexOf(u"||");
  if (p < 0)
    return sTexto;
  while (p >= 0) {
    TrataTrecho(sSaida, AparaTexto(QStringView(sResto).left(p)));
    sResto = AparaTexto(QStringView(sResto).mid(p + 2));
    p = sResto.indexOf(u"||");
  }
  sResto = TrataUltimoOperando(sSaida, sResto);
  return sSaida + sResto;
}
