/*
 * Rewrites the text of a query so that the price columns of a stock item come out of a correlated
 * sub-select. SubstituiPrecoItem hides literals and comments; SubstituiPrecoItemProtegido decides
 * whether the text qualifies, evens out its blanks and takes the columns one at a time: qualified
 * references first, bare ones next, marks last. Temporary marks link those steps: XXX after a name
 * tags a freshly written expression, and $$$ before a name shields an output name that was already
 * there.
 */
#include "db/SubstituiPreco.h"

#include "db/ConverteSQLLiterais.h"
#include "db/ConverteSQLTexto.h"

using namespace SqlTexto;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString aColunas[] = {u"PRECO_PUBLICO_ATUAL"_s, u"PRECO_GARANTIA"_s, u"PRECO_ALTERNATIVO"_s, u"PRECO_A_VISTA"_s};

// The name written right before the "." at position p.
QString Qualificador(QStringView sTexto, qsizetype p)
{
  qsizetype i = p;
  while (i > 0 && CaractereDeNome(sTexto[i - 1]))
    --i;
  return sTexto.mid(i, p - i).toString();
}

// Every occurrence of sDe (ignoring case) that does not continue a longer name.
QString TrocaReferencias(const QString& sTexto, QStringView sDe, const QString& sPara)
{
  QString sResultado;
  qsizetype iInicio = 0, p = PosSemCaixa(sTexto, sDe);
  while (p >= 0) {
    if (p == 0 || !CaractereDeNome(sTexto[p - 1])) {
      sResultado += QStringView(sTexto).mid(iInicio, p - iInicio);
      sResultado += sPara;
      iInicio = p + sDe.size();
      p = PosSemCaixa(sTexto, sDe, iInicio);
    } else {
      p = PosSemCaixa(sTexto, sDe, p + 1);
    }
  }
  // A replacement moves iInicio past sDe, so 0 means that none was made.
  if (iInicio == 0)
    return sTexto;
  sResultado += QStringView(sTexto).mid(iInicio);
  return sResultado;
}

bool TemEspacoDuploAntesDeColuna(const QString& sTexto)
{
  return ContemSemCaixa(sTexto, u"  PRECO_PUBLICO_ATUAL") || ContemSemCaixa(sTexto, u"  PRECO_GARANTIA ") ||
         ContemSemCaixa(sTexto, u"  PRECO_ALTERNATIVO ") || ContemSemCaixa(sTexto, u"  PRECO_A_VISTA ");
}

// Qualified references: PIE.PRECO_xxx becomes the price expression over PIE, marked "XXX".
QString TrocaQualificadas(const QString& sTexto, const QString& sColuna, int iRevenda)
{
  const bool bGarantia = sColuna == u"PRECO_GARANTIA";
  const QString sPontoColuna = u'.' + sColuna;
  if (!sTexto.contains(bGarantia ? QString(sPontoColuna + u',') : sPontoColuna))
    return sTexto;
  const QString sQualificador = Qualificador(sTexto, sTexto.indexOf(sPontoColuna));
  if (sQualificador.isEmpty())
    return sTexto;
  const QString sExpressao = MontaSubSelectPreco(sColuna, sQualificador, iRevenda) + u"XXX"_s;
  const QString sReferencia = sQualificador + sPontoColuna;
  // PRECO_GARANTIA is replaced only before a blank or a comma, the other columns whatever follows
  // them, as in SUM(PIE.PRECO_A_VISTA). The second pass also runs over the expressions of the
  // first, but their inner PIE.PRECO_GARANTIA stands before a closing parenthesis and does not
  // match.
  if (!bGarantia)
    return TrocaReferencias(sTexto, sReferencia, sExpressao);
  const QString sResultado = TrocaReferencias(sTexto, QString(sReferencia + u' '), sExpressao + u' ');
  return TrocaReferencias(sResultado, QString(sReferencia + u','), sExpressao + u',');
}

// Bare references, unless they are the output name given to a rewritten qualified one.
QString TrocaNaoQualificadas(const QString& sTexto, const QString& sColuna, int iRevenda)
{
  const QString sMarca = u' ' + sColuna + u"XXX"_s;
  const qsizetype p = sTexto.indexOf(sMarca);
  // PIE.PRECO_GARANTIA PRECO_GARANTIA is by now an expression ending in PRECO_GARANTIAXXX followed
  // by its output name; rewriting that name would put a second expression where an alias belongs.
  if (p >= 0 && ComecaSemCaixa(Apara(QStringView(sTexto).mid(p + sMarca.size())), sColuna))
    return sTexto;
  const QString sComEspaco = u' ' + sColuna + u' ', sComVirgula = u' ' + sColuna + u',';
  if (!sTexto.contains(sComEspaco) && !sTexto.contains(sComVirgula))
    return sTexto;
  const QString sExpressao = MontaSubSelectPreco(sColuna, QString(), iRevenda) + u"XXX"_s;
  // The expression brings its own leading blank in place of the one matched. XXX keeps its
  // trailing name from matching in the second replacement.
  const QString sResultado = TrocaTodosSemCaixa(sTexto, sComEspaco, QString(sExpressao + u' '));
  return TrocaTodosSemCaixa(sResultado, sComVirgula, QString(sExpressao + u','));
}

// Each expression keeps the column's name as output name when it stands alone in the select
// list (followed by a comma or FROM); otherwise the name is dropped.
QString ResolveMarcas(QString sTexto, const QString& sColuna)
{
  const QString sMarca = u' ' + sColuna + u"XXX"_s;
  const QString sColunaMarcada = sColuna + u"XXX"_s;
  for (qsizetype p = sTexto.indexOf(sMarca); p >= 0; p = sTexto.indexOf(sMarca)) {
    const QStringView sDepois = Apara(QStringView(sTexto).mid(p + sMarca.size()));
    // "PRECO_A_VISTAXXX," becomes "PRECO_A_VISTA,", while in "PRECO_A_VISTAXXX * 2" the name goes,
    // since SQL takes no alias in the middle of a calculation. Each turn removes one mark, which
    // ends the loop.
    const bool bSaida = sDepois.startsWith(u',') || ComecaSemCaixa(sDepois, u"FROM");
    sTexto = TrocaPrimeiroSemCaixa(sTexto, sColunaMarcada, bSaida ? QStringView(sColuna) : QStringView());
  }
  return sTexto;
}

} // namespace

QString MontaSubSelectPreco(const QString& sColuna, const QString& sQualificador, int iRevenda)
{
  const QString sQ = sQualificador.isEmpty() ? QStringLiteral("PEC_ITEM_ESTOQUE.") : sQualificador + u'.';
  const auto b = [](int n) { return QString(n, u' '); };
  QString s;
  s.reserve(440);
  s += u" coalesce((select PRECO"_s + b(12) + u"from PEC_TABELA_PRECO_ITEM ZZY"_s + b(17) +
       u"inner join PEC_PARAMETRO PPZ on"_s + b(27) + u"(PPZ.EMPRESA = ZZY.EMPRESA"_s + b(24) + u"and PPZ.REVENDA = "_s;
  s += QString::number(iRevenda);
  s += b(23) + u"and PPZ."_s + sColuna + u" = ZZY.TABELA"_s + u')';
  s += b(11) + u"where ZZY.EMPRESA"_s + b(6) + u"= "_s + sQ + u"EMPRESA"_s;
  s += b(13) + u"and ZZY.ITEM_ESTOQUE = "_s + sQ + u"ITEM_ESTOQUE),"_s;
  // With PIE and PRECO_GARANTIA the text ends in "PIE.PRECO_GARANTIA) PRECO_GARANTIA". The name
  // must stay last after a blank: callers append XXX to it, and ResolveMarcas looks for blank,
  // name and XXX together.
  s += sQ + sColuna + u") "_s + sColuna;
  return s;
}

QString SubstituiPrecoItemProtegido(const QString& sSQL, int iRevenda, bool bPermiteParametros)
{
  if (!sSQL.contains(u" PEC_ITEM_ESTOQUE"))
    return sSQL;

  // The last grouping clause is set aside and comes back unchanged.
  QString sTexto = sSQL, sCauda;
  // p + 1 leaves the blank in sTexto, so a bare column just before GROUP BY still has the blank
  // that TrocaNaoQualificadas looks for. What follows, HAVING and ORDER BY included, stays out of
  // the rewrite.
  if (const qsizetype p = UltimaPosSemCaixa(sTexto, u" GROUP BY"); p >= 0) {
    sCauda = sTexto.mid(p + 1);
    sTexto.truncate(p + 1);
  }
  // The table is looked for again because it may have stood only in the part set aside. ZZY is the
  // alias MontaSubSelectPreco writes, so a text already rewritten goes back as it came.
  if (!sTexto.contains(u" PEC_ITEM_ESTOQUE") || (!bPermiteParametros && sTexto.contains(u':')) ||
      sTexto.contains(u" PEC_TABELA_PRECO_ITEM PTP ") || sTexto.contains(u" PEC_TABELA_PRECO_ITEM ZZY "))
    return sSQL;

  sTexto = TrocaTodos(sTexto, u"\n\r", u" ");
  sTexto = TrocaTodos(sTexto, u"\r\n", u" ");
  // Each turn takes one blank off, so three blanks before a column need two turns.
  while (TemEspacoDuploAntesDeColuna(sTexto))
    for (const QString& sColuna : aColunas)
      sTexto = TrocaTodosSemCaixa(sTexto, QString(u"  "_s + sColuna), QString(u' ' + sColuna));

  // Names that already stand as output names of expressions are kept out of the rewrite.
  for (const QString& sColuna : aColunas) {
    sTexto = TrocaTodosSemCaixa(sTexto, QString(u')' + sColuna), QString(u") "_s + sColuna));
    // In "COALESCE(X, 0) PRECO_A_VISTA" the name is an alias; with $$$ before it, the search for a
    // blank and the name misses it.
    sTexto = TrocaTodosSemCaixa(sTexto, QString(u") "_s + sColuna), QString(u") $$$"_s + sColuna));
  }

  for (const QString& sColuna : aColunas) {
    sTexto = TrocaQualificadas(sTexto, sColuna, iRevenda);
    sTexto = TrocaNaoQualificadas(sTexto, sColuna, iRevenda);
    sTexto = ResolveMarcas(sTexto, sColuna);
  }

  for (const QString& sColuna : aColunas)
    sTexto = TrocaTodosSemCaixa(sTexto, QString(u") $$$"_s + sColuna), QString(u") "_s + sColuna));
  return sTexto + sCauda;
}

QString SubstituiPrecoItem(const QString& sSQL, int iRevenda, bool bPermiteParametros)
{
  if (!sSQL.contains(u" PEC_ITEM_ESTOQUE"))
    return sSQL;
  const TTrechosProtegidos protegidos(sSQL);
  return protegidos.Restaura(SubstituiPrecoItemProtegido(protegidos.Texto(), iRevenda, bPermiteParametros));
}
