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
constexpr TPares aAgregadosConexao = {{{u" SUM (", u" SUM("}, {u",SUM (", u",SUM("},
                                      {u" COUNT (", u" COUNT("}, {u",COUNT (", u",COUNT("},
                                      {u" MIN (", u" MIN("}, {u",MIN (", u",MIN("},
                                      {u" MAX (", u" MAX("}, {u",MAX (", u",MAX("},
                                      {u" AVG (", u" AVG("}, {u",AVG (", u",AVG("}}};

// The components' flavour drops the blank after the name whatever follows it.
constexpr TPares aAgregadosComponentes = {{{u" SUM ", u" SUM"}, {u",SUM ", u",SUM"},
                                          {u" COUNT ", u" COUNT"}, {u",COUNT ", u",COUNT"},
                                          {u" MIN ", u" MIN"}, {u",MIN ", u",MIN"},
                                          {u" MAX ", u" MAX"}, {u",MAX ", u",MAX"},
                                          {u" AVG ", u" AVG"}, {u",AVG ", u",AVG"}}};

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

QString EspacamentoAgregados(QString sTexto, const TPares& aPares)
{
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

qsizetype FimCondicao(QStringView sCondicao)
{
  qsizetype iFim = sCondicao.indexOf(u',');
  for (const QStringView sPalavra : {u"LEFT", u"RIGHT", u"INNER", u"FULL", u"WHERE"}) {
    const qsizetype p = PosSemCaixa(sCondicao, sPalavra);
    if (p >= 0 && (iFim < 0 || p < iFim))
      iFim = p;
  }
  return iFim;
}

bool SeguePalavraDeJuncao(QStringView sCondicao)
{
  for (const QStringView sPalavra : {u"LEFT ", u"RIGHT ", u"INNER ", u"FULL ", u"WHERE "})
    if (ContemSemCaixa(sCondicao, sPalavra))
      return true;
  return false;
}

// Join conditions in parentheses: "ON B.K = A.K LEFT JOIN" becomes "ON (B.K = A.K) LEFT JOIN".
// A condition ends at the next LEFT, RIGHT, INNER, FULL, WHERE or comma. The connection's
// flavour leaves a condition that nothing of these follows; the components' flavour wraps it too.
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
  for (const auto& [sDe, sPara] : aTiposFuncoes)
    sTexto = TrocaTodosSemCaixa(sTexto, sDe, sPara);
  return sTexto;
}

} // namespace

QString ConverteSQLVariante(const QString& sSQL, const QString& sBancoDados, int iRevenda,
                            bool bPermiteParametros, TVarianteConversao variante)
{
  if (MaiusculaAscii(sBancoDados) != u"SQLSERVER")
    return SubstituiPrecoItem(sSQL, iRevenda, bPermiteParametros);

  const TTrechosProtegidos protegidos(sSQL);
  QString sTexto = SubstituiPrecoItemProtegido(protegidos.Texto(), iRevenda, bPermiteParametros);
  sTexto = EspacamentoAgregados(std::move(sTexto), variante == TVarianteConversao::Componentes
                                                       ? aAgregadosComponentes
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
