/*
 * Builds pieces of SQL conditions as text from lists of codes. Each list is split into items, each
 * item becomes a number or a quoted text through LiteralNumero or LiteralTexto, and the items are
 * then joined into comparisons or IN lists. The functions at the end build no condition: they
 * check lists and date literals already written as SQL and hand them back. Input of the wrong form
 * raises std::invalid_argument, so callers must expect an exception instead of a partial filter.
 * Column names and operators are written as given; only values are checked or quoted. No state is
 * kept between calls beyond constant patterns and formats.
 */
#include "app/FiltrosSql.h"

#include "app/Datas.h"
#include "app/Texto.h"

#include <QDateTime>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// A value the caller asks to be a number: digits with an optional sign and decimal point.
QString LiteralNumero(const QString& sValor)
{
  static const QRegularExpression reNumero(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
  const QString s = Apara(sValor);
  if (!reNumero.match(s).hasMatch())
    throw std::invalid_argument(QStringLiteral("Valor não numérico em filtro SQL: '%1'.").arg(sValor).toStdString());
  // The trimmed text itself is returned, never a converted number, so the digits reach the
  // statement as the caller wrote them: " 1.50 " gives 1.50.
  return s;
}

// A text value; single quotes around it are the caller's own delimiters.
QString LiteralTexto(const QString& sValor)
{
  QString s = Apara(sValor);
  // The size test keeps a lone quote from counting as both opening and closing delimiter. 'A'
  // loses its quotes here and gets them back from QuotedStr, while a single quote alone stays a
  // value and becomes ''''.
  if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\''))
    s = s.mid(1, s.size() - 2);
  return QuotedStr(s);
}

QString Literal(const QString& sValor, bool bTexto) { return bTexto ? LiteralTexto(sValor) : LiteralNumero(sValor); }

// The groups of MontaFiltroIn and MontaFiltroLista.
QString MontaGrupos(const QString& sColuna, const QString& sLista, const QString& sOperador, const QString& sJuncao,
                    int iPorGrupo, bool bAspas)
{
  // Only the numeric case ends here. With bAspas an empty list goes on, since the split gives one
  // empty item, and the filter compares the column with an empty text.
  if (!bAspas && sLista.isEmpty())
    return QString();
  // The group size is a divisor in the remainder below, so zero must not reach it.
  const int n = qMax(iPorGrupo, 1);
  QStringList lItens = sLista.split(u',');
  for (QString& sItem : lItens)
    sItem = Literal(sItem, bAspas);

  QString sCorpo;
  if (lItens.size() == 1) {
    // Column and value go into one arg call, which replaces the markers in a single pass; a %2
    // inside a value therefore stays as it is.
    sCorpo = sOperador.isEmpty() ? QStringLiteral(" (%1 = %2) ").arg(sColuna, lItens.first())
                                 : QStringLiteral(" (%1 %2 (%3)) ").arg(sColuna, sOperador, lItens.first());
  } else {
    const QString sCabeca = QStringLiteral("%1 %2 (").arg(sColuna, sOperador.isEmpty() ? u"in"_qs : sOperador);
    sCorpo = u" ("_qs + sCabeca;
    // The last item is left out of the loop, so a group opened at a boundary always has at least
    // one value to receive. With 1,2,3 and groups of 2, the second item closes the first list and
    // opens another, and 3 is added after the loop. With 1,2 the boundary is never reached inside
    // the loop, and one list results.
    for (qsizetype i = 0; i + 1 < lItens.size(); ++i) {
      sCorpo += lItens.at(i) + u", "_qs;
      if ((i + 1) % n == 0)
        sCorpo = TiraVirgulasExtremas(sCorpo) + u")) \n"_qs + sJuncao + u" ("_qs + sCabeca;
    }
    sCorpo += lItens.last() + u")) "_qs;
  }
  return u"( "_qs + sCorpo + u" )"_qs;
}

// Items of a comma text: separated by commas or blanks, double quotes group an item
// (a doubled quote inside stands for one), a trailing comma gives an empty last item.
QStringList ItensTextoVirgula(const QString& sTexto)
{
  QStringList lItens;
  const qsizetype iTamanho = sTexto.size();
  // The bound is tested first, so the callers below may ask about a position at the end of the
  // text.
  auto branco = [&](qsizetype i) { return i < iTamanho && sTexto.at(i).unicode() <= u' '; };
  qsizetype i = 0;
  while (branco(i))
    ++i;
  // Each turn moves forward: an unquoted item is empty only when it stands at a comma, and that
  // comma is consumed below. For example, 1.2, "a b", gives three items: 1.2, a b and an empty
  // one. A quoted item that is never closed runs to the end of the text.
  while (i < iTamanho) {
    QString sItem;
    if (sTexto.at(i) == u'"') {
      ++i;
      while (i < iTamanho) {
        if (sTexto.at(i) == u'"') {
          if (i + 1 < iTamanho && sTexto.at(i + 1) == u'"') {
            sItem += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        sItem += sTexto.at(i++);
      }
    } else {
      const qsizetype iInicio = i;
      while (i < iTamanho && sTexto.at(i).unicode() > u' ' && sTexto.at(i) != u',')
        ++i;
      sItem = sTexto.mid(iInicio, i - iInicio);
    }
    lItens.append(sItem);
    while (branco(i))
      ++i;
    // The comma is optional because blanks alone also separate items. The empty last item must be
    // added here, as the outer loop ends once the comma is passed.
    if (i < iTamanho && sTexto.at(i) == u',') {
      if (i + 1 == iTamanho)
        lItens.append(QString());
      do
        ++i;
      while (branco(i));
    }
  }
  return lItens;
}

} // namespace

QString QuotedStr(const QString& sTexto)
{
  QString s = sTexto;
  s.replace(u'\'', u"''"_qs);
  return u'\'' + s + u'\'';
}

QString MontaFiltroIn(const QString& sColuna, const QString& sLista, int iPorGrupo, bool bAspas)
{
  return MontaGrupos(sColuna, sLista, QString(), u"or"_qs, iPorGrupo, bAspas);
}

QString MontaFiltroLista(const QString& sColuna, const QString& sLista, const QString& sOperador, int iPorGrupo,
                         bool bAspas)
{
  // Values split over several NOT lists must be absent from all of them. Joined by "or", not in
  // (1) or not in (2) would let 1 and 2 through.
  const QString sJuncao = sOperador.toUpper().contains(u"NOT"_qs) ? u"and"_qs : u"or"_qs;
  return MontaGrupos(sColuna, sLista, sOperador, sJuncao, iPorGrupo, bAspas);
}

QString MontaFiltroChaves(const QStringList& lColunas, const QString& sLista)
{
  const QStringList lItens = ItensTextoVirgula(sLista);
  QString sFiltro = u"(("_qs;
  for (qsizetype i = 0; i < lItens.size(); ++i) {
    QString sResto = lItens.at(i);
    // Each column takes the text up to the next point and leaves the rest for the following one.
    // An item with fewer values than columns leaves an empty text, which LiteralNumero refuses:
    // with two columns, 1 alone raises the exception.
    for (qsizetype j = 0; j < lColunas.size(); ++j) {
      const qsizetype p = sResto.indexOf(u'.');
      const QString sValor = p < 0 ? sResto : sResto.left(p);
      sResto = p < 0 ? QString() : sResto.mid(p + 1);
      if (j > 0)
        sFiltro += u" and "_qs;
      sFiltro += lColunas.at(j) + u" = "_qs + LiteralNumero(sValor);
    }
    sFiltro += i + 1 == lItens.size() ? u")"_qs : u" ) or ( "_qs;
  }
  return sFiltro + u')';
}

QString SQLEmpresaRevenda(const QString& sListaEmpresas, const QString& sCampoEmpresa, const QString& sCampoRevenda,
                          int iOpcao)
{
  // A blank list still yields a condition, comparing both fields with 0, so the result is never an
  // empty text.
  const QString sLista = Apara(sListaEmpresas).isEmpty() ? u"0.0"_qs : sListaEmpresas;
  // With at most one point there is no more than one complete pair, and the plain comparison of
  // option 0 is used instead of IN lists.
  if (sLista.count(u'.') <= 1 && iOpcao == 2)
    iOpcao = 0;
  struct TPar
  {
    QString sEmpresa;
    QString sRevenda;
  };
  QList<TPar> lPares;
  for (const QString& sPar : sLista.split(u',')) {
    const qsizetype p = sPar.indexOf(u'.');
    QString sEmpresa = Apara(p < 0 ? sPar : sPar.left(p));
    QString sRevenda = p < 0 ? QString() : Apara(sPar.mid(p + 1));
    // A missing half becomes -1, which keeps the comparison well formed. The company must be a
    // number, while a dealership that contains a single quote is written as text.
    sEmpresa = sEmpresa.isEmpty() ? u"-1"_qs : LiteralNumero(sEmpresa);
    sRevenda = sRevenda.isEmpty() ? u"-1"_qs : Literal(sRevenda, sRevenda.contains(u'\''));
    lPares.append({sEmpresa, sRevenda});
  }

  QStringList lPartes;
  switch (iOpcao) {
  // Repeated companies are kept: 1.1,1.2,2.1 gives in (1,1,2).
  case 1:
    for (const TPar& par : lPares)
      lPartes.append(par.sEmpresa);
    return sCampoEmpresa + u" in ("_qs + lPartes.join(u',') + u')';
  case 2: {
    QString sGrupos;
    QString sEmpresaAtual;
    int iNoGrupo = 0;
    for (const TPar& par : lPares) {
      // Only neighbouring pairs share a list, so a company that comes back later opens a new
      // group. For 1.1,1.2,2.1 with fields E and R the result is ((E = 1 and R in (1,2)) or (E = 2
      // and R in (1))). The first value counts as 1, so a list closes once it holds 900.
      if (iNoGrupo > 0 && par.sEmpresa == sEmpresaAtual && iNoGrupo < 900) {
        sGrupos += u',' + par.sRevenda;
        ++iNoGrupo;
        continue;
      }
      if (iNoGrupo > 0)
        sGrupos += u")) or ("_qs;
      else
        sGrupos += u'(';
      sGrupos += sCampoEmpresa + u" = "_qs + par.sEmpresa + u" and "_qs + sCampoRevenda + u" in ("_qs + par.sRevenda;
      sEmpresaAtual = par.sEmpresa;
      iNoGrupo = 1;
    }
    return u'(' + sGrupos + u")))"_qs;
  }
  default:
    // The terms are joined without parentheses around the whole, so a caller that adds an "and"
    // has to supply them.
    for (const TPar& par : lPares)
      lPartes.append(u'(' + sCampoEmpresa + u" = "_qs + par.sEmpresa + u" and "_qs + sCampoRevenda + u" = "_qs +
                     par.sRevenda + u')');
    return lPartes.join(u" or "_qs);
  }
}

QString SQLChaveComposta(const QString& sLista, const QString& sCampos, const QString& sSeparadorCampos,
                         const QString& sSeparadorRegistros, const QString& sFormatos)
{
  QStringList lCampos = sCampos.split(u';');
  const QStringList lFormatos = sFormatos.isEmpty() ? QStringList() : sFormatos.split(u';');
  // Whether each field is text, and its name without the double quotes that mark it.
  QList<bool> lTexto;
  for (qsizetype i = 0; i < lCampos.size(); ++i) {
    if (!lFormatos.isEmpty()) {
      // When formats are given they alone decide, and a field beyond the end of the format list
      // counts as a number.
      lTexto.append(i < lFormatos.size() && Apara(lFormatos.at(i)) == u"S");
    } else {
      lTexto.append(lCampos.at(i).contains(u'"'));
      lCampos[i].remove(u'"');
    }
  }
  // Turns one value into its literal for field iCampo. Without formats, a single quote in the
  // value is enough to make it text; with formats, a number field loses its quotes, so '12'
  // becomes 12. An empty number becomes -1, while an empty text stays an empty literal.
  auto literal = [&](qsizetype iCampo, QString sValor) {
    const bool bTexto = lTexto.at(iCampo) || (lFormatos.isEmpty() && sValor.contains(u'\''));
    if (!bTexto)
      sValor.remove(u'\'');
    if (sValor.isEmpty() && !bTexto)
      return u"-1"_qs;
    return Literal(sValor, bTexto);
  };

  QList<QStringList> lRegistros;
  for (const QString& sRegistro : sLista.split(sSeparadorRegistros)) {
    if (Apara(sRegistro).isEmpty())
      continue;
    QStringList lValores = sRegistro.split(sSeparadorCampos);
    for (QString& sValor : lValores)
      sValor = Apara(sValor);
    // Short records are filled up because the code below reads one value per field by position.
    while (lValores.size() < lCampos.size())
      lValores.append(QString());
    lRegistros.append(lValores);
  }

  QString sTexto;
  if (lFormatos.isEmpty() && lCampos.size() == 2) {
    QString sPrimeiroAtual;
    int iNaLista = 0;
    for (const QStringList& lValores : lRegistros) {
      const QString sPrimeiro = literal(0, lValores.at(0));
      const QString sSegundo = literal(1, lValores.at(1));
      // The same grouping of neighbours as in SQLEmpresaRevenda, with literals compared after
      // conversion. Records (1, 2), (1, 3) and (2, 4) on A and B give (A = 1 and B in (2,3) or A =
      // 2 and B in (4)), which relies on "and" binding tighter than "or".
      if (iNaLista > 0 && sPrimeiro == sPrimeiroAtual && iNaLista < 951) {
        sTexto += u',' + sSegundo;
        ++iNaLista;
        continue;
      }
      if (iNaLista > 0)
        sTexto += u") or "_qs;
      sTexto += lCampos.at(0) + u" = "_qs + sPrimeiro + u" and "_qs + lCampos.at(1) + u" in ("_qs + sSegundo;
      sPrimeiroAtual = sPrimeiro;
      iNaLista = 1;
    }
    if (iNaLista > 0)
      sTexto += u')';
  } else {
    QStringList lTermos;
    for (const QStringList& lValores : lRegistros) {
      QStringList lComparacoes;
      for (qsizetype i = 0; i < lCampos.size(); ++i)
        lComparacoes.append(lCampos.at(i) + u" = "_qs + literal(i, lValores.at(i)));
      lTermos.append(lComparacoes.join(u" and "_qs));
    }
    sTexto = lTermos.join(u" or "_qs);
  }
  return u'(' + sTexto + u')';
}

namespace {

// Marked noreturn because LiteralDataSQL ends with this call and has no return after it.
[[noreturn]] void ValorInvalido(const QString& sValor)
{
  throw std::invalid_argument(QStringLiteral("Valor inválido em filtro SQL: '%1'.").arg(sValor).toStdString());
}

// The items of a comma list whose text literals may hold commas and doubled quotes; each item
// is returned as written (trimmed).
QStringList ItensLiterais(const QString& sLista)
{
  QStringList lItens;
  const qsizetype n = sLista.size();
  qsizetype i = 0;
  // A comma at the end leads to one more turn and an empty item, which ListaLiteraisSQL then
  // refuses.
  while (true) {
    while (i < n && sLista.at(i).isSpace())
      ++i;
    const qsizetype iInicio = i;
    if (i < n && sLista.at(i) == u'\'') {
      ++i;
      while (true) {
        // A literal that is still open at the end refuses the whole list.
        if (i >= n)
          ValorInvalido(sLista);
        if (sLista.at(i) == u'\'') {
          if (i + 1 < n && sLista.at(i + 1) == u'\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
    } else {
      while (i < n && sLista.at(i) != u',')
        ++i;
    }
    lItens << sLista.mid(iInicio, i - iInicio).trimmed();
    while (i < n && sLista.at(i).isSpace())
      ++i;
    if (i >= n)
      break;
    // After a closing quote only blanks and a comma may follow, so 'A'B is refused.
    if (sLista.at(i) != u',')
      ValorInvalido(sLista);
    ++i;
  }
  return lItens;
}

} // namespace

QString ListaNumerosSQL(const QString& sLista)
{
  if (sLista.trimmed().isEmpty())
    return QString();
  static const QRegularExpression reInteiro(QStringLiteral(R"(^[+-]?\d+$)"));
  QStringList lItens = sLista.split(u',');
  for (QString& sItem : lItens) {
    // Blanks around an item are dropped, but an empty item fails the pattern: "1, 2" gives 1,2 and
    // "1,,2" is refused.
    sItem = sItem.trimmed();
    if (!reInteiro.match(sItem).hasMatch())
      ValorInvalido(sItem);
  }
  return lItens.join(u',');
}

QString ListaLiteraisSQL(const QString& sLista)
{
  if (sLista.trimmed().isEmpty())
    return QString();
  static const QRegularExpression reNumero(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
  QStringList lItens = ItensLiterais(sLista);
  for (QString& sItem : lItens) {
    // ItensLiterais lets a leading quote through only with its closing one, so cutting one
    // character from each end is sound. 'O''X' becomes O'X and is written again as 'O''X'.
    if (sItem.startsWith(u'\'')) {
      // The item was read up to its closing quote: undo the doubling and quote it again.
      QString sValor = sItem.mid(1, sItem.size() - 2);
      sValor.replace(u"''"_qs, u"'"_qs);
      sItem = QuotedStr(sValor);
    } else if (!reNumero.match(sItem).hasMatch()) {
      ValorInvalido(sItem);
    }
  }
  return lItens.join(u',');
}

QString LiteralDataSQL(const QString& sLiteral)
{
  const QString s = sLiteral.trimmed();
  if (s.isEmpty())
    return s;
  // The captured part admits only digits and date punctuation, never a quote, and the anchors
  // leave no room for SQL before or after the literal.
  static const QRegularExpression formas[] = {
      QRegularExpression(QStringLiteral(R"(^TO_DATE\('([0-9/: ]+)', *'DD/MM/YYYY( HH24:MI:SS)?'\)$)"),
                         QRegularExpression::CaseInsensitiveOption),
      QRegularExpression(QStringLiteral(R"(^CONVERT\(DATETIME, *'([0-9T:-]+)', *(112|126)\)$)"),
                         QRegularExpression::CaseInsensitiveOption),
      QRegularExpression(QStringLiteral(R"(^CAST\('([0-9: -]+)' AS (DATE|TIMESTAMP)\)$)"),
                         QRegularExpression::CaseInsensitiveOption),
      QRegularExpression(QStringLiteral(R"(^(?:DATE|TIMESTAMP)\('([0-9.-]+)'\)$)"),
                         QRegularExpression::CaseInsensitiveOption),
  };
  static const char* const datas[] = {
      "dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "yyyyMMdd",           "yyyy-MM-dd'T'HH:mm:ss",
      "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd-HH.mm.ss"};
  for (const QRegularExpression& re : formas) {
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
      continue;
    // The shape alone is not enough: the captured text must also read as a valid date in one of
    // the formats. The caller's own text is then returned, trimmed but not rebuilt.
    for (const char* sData : datas)
      if (LeDataHoraFormato(m.captured(1), QString::fromLatin1(sData)).isValid())
        return s;
  }
  ValorInvalido(sLiteral);
}
