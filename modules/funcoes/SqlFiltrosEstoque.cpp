/*
 * Turns filters handed in as text into pieces that can be pasted into SQL, or throws through
 * Invalido. FiltroVerificado works on a copy and returns it normalised, so statement builders must
 * use the returned filter. TabelaPIR rebuilds the table name from its captured identifier, and
 * CondicaoPIR lets only comparisons with literals through.
 */
#include "modules/funcoes/SqlFiltrosEstoque.h"

#include "app/FiltrosSql.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

[[noreturn]] void Invalido(const QString& sTexto)
{
  throw std::invalid_argument(QStringLiteral("Valor inválido em filtro SQL: '%1'.").arg(sTexto).toStdString());
}

QString TabelaPIR(const QString& sTabela)
{
  static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+PIR\s*$)"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(sTabela);
  if (!m.hasMatch())
    Invalido(sTabela);
  return u" "_qs + m.captured(1) + u" PIR "_qs;
}

QString CondicaoPIR(const QString& sCondicao)
{
  // The whole text must be a run of such conditions: " AND PIR.MES = 3" passes, while a comparison
  // with another column or an OR does not. Zero repetitions match, so blank text passes.
  static const QRegularExpression re(
      QStringLiteral(
          R"(^(\s*AND\s+PIR\.[A-Za-z_][A-Za-z0-9_]*\s*(=|<>|<=|>=|<|>)\s*('([^']|'')*'|[+-]?\d+(\.\d+)?))*\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  if (!re.match(sCondicao).hasMatch())
    Invalido(sCondicao);
  return sCondicao.trimmed().isEmpty() ? QString() : u" "_qs + sCondicao.trimmed();
}

} // namespace

QString SubconsultaCEST(const QString& sAlias)
{
  return QStringLiteral("(SELECT MAX(PCF.CEST) FROM PEC_CLASS_FISCAL PCF WHERE PCF.CLASSIFICACAO = %1.POSICAO_FISCAL"
                        " AND PCF.COD_SEGMENTO_NCM = COALESCE(%1.COD_SEGMENTO_NCM, 1))")
      .arg(sAlias);
}

TFiltroPecasSQL FiltroVerificado(const TFiltroPecasSQL& filtro)
{
  TFiltroPecasSQL f = filtro;
  f.pRevenda = ListaNumerosSQL(f.pRevenda);
  if (f.pRevenda.isEmpty())
    Invalido(filtro.pRevenda);
  f.pDataInicial = LiteralDataSQL(f.pDataInicial);
  f.pDataFinal = LiteralDataSQL(f.pDataFinal);
  f.PGrupos = ListaLiteraisSQL(f.PGrupos);
  f.PMarcas = ListaLiteraisSQL(f.PMarcas);
  // Period conditions name columns of the caller's table, so they go when PEC_ITEM_REVENDA stands
  // in.
  if (f.PTabela.trimmed().isEmpty()) {
    f.PTabela = u" PEC_ITEM_REVENDA PIR "_qs;
    f.PAnoeMesTabela.clear();
  } else {
    f.PTabela = TabelaPIR(f.PTabela);
    f.PAnoeMesTabela = CondicaoPIR(f.PAnoeMesTabela);
  }
  ListaNumerosSQL(f.sPfPecas); // checked here; the filter is written by MontaFiltroIn
  return f;
}
