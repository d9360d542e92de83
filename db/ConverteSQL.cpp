#include "db/ConverteSQL.h"

#include "db/Concatenacao.h"
#include "db/ConverteSQLLiterais.h"
#include "db/ConverteSQLTexto.h"
#include "db/SubSelect.h"
#include "db/SubstituiPreco.h"

#include <array>
#include <utility>

using namespace SqlTexto;
using namespace Qt::Literals::StringLiterals;

namespace {

using TPares = std::array<std::pair<QStringView, QStringView>, 10>;

// "SUM (" becomes "SUM(": one blank between an aggregate's name and its parenthesis.
constexpr TPares aAgregadosConexao = {{{u" SUM (", u" SUM("},
                                       {u",SUM (", u",SUM("},
                                       {u" COUNT (", u" COUNT("},
                                       {u",COUNT (", u",COUNT("},
                                       {u" MIN (", u" MIN("},
                                       {u",MIN (", u",MIN("},
                                       {u" MAX (", u" MAX("},
                                       {u",MAX (", u",MAX("},
                                       {u" AVG (", u" AVG("},
                                       {u",AVG (", u",AVG("}}};

// The components' flavour drops the blank after the name whatever follows it.
constexpr TPares aAgregadosComponentes = {{{u" SUM ", u" SUM"},
                                           {u",SUM ", u",SUM"},
                                           {u" COUNT ", u" COUNT"},
                                           {u",COUNT ", u",COUNT"},
                                           {u" MIN ", u" MIN"},
                                           {u",MIN ", u",MIN"},
                                           {u" MAX ", u" MAX"},
                                           {u",MAX ", u",MAX"},
                                           {u" AVG ", u" AVG"},
                                           {u",AVG ", u",AVG"}}};

constexpr std::array<std::pair<QStringView, QStringView>, 14> aTiposFuncoes = {{
    {u" DATE ", u" DATETIME "},
    {u" DATE)", u" DATETIME)"},
    {u"CURRENT_DATE", u"CURRENT_TIMESTAMP"},
    {u" NUMBER ", u" NUMERIC "},
    {u" NUMBER)", u" NUMERIC)"},
    {u" NUMBER(", u" NUMERIC("},
    {u" SUBSTR(", u" SUBSTRING( "},
    {u" SUBSTR ", u" SUBSTRING  "},
    {u"(SUBSTR(", u"(SUBSTRING("},
    {u"(SUBSTR ", u"(SUBSTRING "},
    {u"||SUBSTR ", u"||SUBSTRING "},
    {u"||SUBSTR(", u"||SUBSTRING("},
    {u"+SUBSTR ", u"+SUBSTRING "},
    {u"+SUBSTR(", u"+SUBSTRING("},
}};

// Whether a blank and "(" follow an aggregate name that stands after a blank or a comma: the only
// texts the connection's flavour changes.
bool TemAgregadoAntesDeParenteses(QStringView sTexto)
{
  for (qsizetype p = sTexto.indexOf(u" ("); p >= 0; p = sTexto.indexOf(u" (", p + 1)) {
    for (const QStringView sNome : {u"SUM", u"COUNT", u"MIN", u"MAX", u"AVG"}) {
      const qsizetype i = p - sNome.size();
      if (i >= 1 && (sTexto[i - 1] == u' ' || sTexto[i - 1] == u',') && ComecaSemCaixa(sTexto.mid(i), sNome))
        return true;
    }
  }
  return false;
}

QString EspacamentoAgregados(QString sTexto, const TPares& aPares)
{
  if (&aPares == &aAgregadosConexao && !TemAgregadoAntesDeParenteses(sTexto))
    return sTexto;
  const auto algumPar = [&] {
    for (const auto& [sDe, sPara] : aPares)
      if (ContemSemCaixa(sTexto, sDe))
        return true;
    return false;
  };
  while (algumPar())
    for (const auto& [sDe, sPara] : aPares)
      sTexto = TrocaTodosSemCaixa(sTexto, sDe, sPara);
  return sTexto;
}

// End of an ON condition: the first LEFT, RIGHT, INNER, FULL, WHERE or comma outside parentheses,
// also a plain JOIN or a clause that cannot belong to the condition, or the ")" that closes a
// group the condition stands in (a derived table).
qsizetype FimCondicao(QStringView sCondicao)
{
  static constexpr QStringView aPalavras[] = {u"LEFT",    u"RIGHT",     u"INNER",     u"FULL",     u"WHERE",  u" JOIN ",
                                              u" CROSS ", u" GROUP BY", u" ORDER BY", u" HAVING ", u" UNION "};
  int iNivel = 0;
  for (qsizetype i = 0; i < sCondicao.size(); ++i) {
    const QChar c = sCondicao[i];
    if (c == u'(') {
      ++iNivel;
    } else if (c == u')') {
      if (--iNivel < 0)
        return i;
    } else if (iNivel == 0) {
      if (c == u',')
        return i;
      if (!QStringView(u"LRIFW ").contains(QChar(MaiusculaAscii(c.unicode()))))
        continue;
      for (const QStringView sPalavra : aPalavras)
        if (ComecaSemCaixa(sCondicao.mid(i), sPalavra))
          return i;
    }
  }
  return -1;
}

bool SeguePalavraDeJuncao(QStringView sCondicao)
{
  for (const QStringView sPalavra : {u"LEFT ", u"RIGHT ", u"INNER ", u"FULL ", u"WHERE "})
    if (ContemSemCaixa(sCondicao, sPalavra))
      return true;
  return false;
}

// Join conditions in parentheses: "ON B.K = A.K LEFT JOIN" becomes "ON (B.K = A.K) LEFT JOIN".
// The connection's flavour leaves a condition when no LEFT, RIGHT, INNER, FULL or WHERE follows
// it anywhere; the components' flavour wraps it too, up to the end of the text.
QString ParentesesON(const QString& sTexto, TVarianteConversao variante)
{
  const bool bComponentes = variante == TVarianteConversao::Componentes;
  QString sSaida;
  QStringView sResto(sTexto);
  for (qsizetype p = PosSemCaixa(sResto, u" ON "); p >= 0; p = PosSemCaixa(sResto, u" ON ")) {
    if (!bComponentes && !sSaida.isEmpty() && !sSaida.endsWith(u' '))
      sSaida += u' ';
    sSaida += Apara(sResto.left(p + 3));
    const QStringView sCondicao = sResto.mid(p + 3);
    const QStringView sCondicaoAparada = Apara(sCondicao);
    if (sCondicaoAparada.startsWith(u'(')) {
      sResto = bComponentes ? sCondicaoAparada : sCondicao;
      continue;
    }
    if (!bComponentes && !SeguePalavraDeJuncao(sCondicao)) {
      sResto = sCondicao;
      continue;
    }
    const QStringView sBase = bComponentes ? sCondicaoAparada : sCondicao;
    const qsizetype iFim = FimCondicao(sBase);
    if (iFim < 0) {
      sSaida += Junta(u" (", sBase, u") ");
      sResto = {};
      break;
    }
    sSaida += Junta(u" (", Apara(sBase.left(iFim)), u") ");
    sResto = Apara(sBase.mid(iFim));
  }
  if (sSaida.isEmpty())
    return sTexto;
  sSaida += sResto;
  return sSaida;
}

QString TiposEFuncoes(QString sTexto)
{
  // Every form names DATE, NUMBER or SUBSTR.
  if (!ContemSemCaixa(sTexto, u"DATE") && !ContemSemCaixa(sTexto, u"NUMBER") && !ContemSemCaixa(sTexto, u"SUBSTR"))
    return sTexto;
  for (const auto& [sDe, sPara] : aTiposFuncoes)
    sTexto = TrocaTodosSemCaixa(sTexto, sDe, sPara);
  return sTexto;
}

} // namespace

QString ConverteSQLVariante(const QString& sSQL, const QString& sBancoDados, int iRevenda, bool bPermiteParametros,
                            TVarianteConversao variante)
{
  if (MaiusculaAscii(sBancoDados) != u"SQLSERVER")
    return SubstituiPrecoItem(sSQL, iRevenda, bPermiteParametros);

  const TTrechosProtegidos protegidos(sSQL);
  QString sTexto = SubstituiPrecoItemProtegido(protegidos.Texto(), iRevenda, bPermiteParametros);
  sTexto = EspacamentoAgregados(std::move(sTexto), variante == TVarianteConversao::Componentes ? aAgregadosComponentes
                                                                                               : aAgregadosConexao);
  sTexto = ParentesesON(sTexto, variante);
  sTexto = MoveSubSelectsAgregados(sTexto);
  sTexto.replace(u'\n', u' ');
  if (sTexto.contains(u"||"))
    sTexto = ConverteConcatenacao(sTexto);
  sTexto = TiposEFuncoes(std::move(sTexto));
  sTexto.replace(u"||"_s, u"+"_s);
  return protegidos.Restaura(AparaTexto(sTexto));
}

QString ConverteSQL(const QString& sSQL, const QString& sBancoDados, int iRevenda, bool bPermiteParametros)
{
  return ConverteSQLVariante(sSQL, sBancoDados, iRevenda, bPermiteParametros, TVarianteConversao::Conexao);
}
