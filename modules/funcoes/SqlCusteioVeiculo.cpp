/*
 * Builds SQL expressions, as text, that work out a vehicle's cost, profit or sale value inside a
 * larger query. Each formula-based function fills a TFormula and hands it to Monta, which checks
 * both aliases and writes a CASE over two sources of costing rows; for each source Diferenca
 * subtracts one Soma from another. Nothing here runs SQL, and no call depends on an earlier one.
 */
#include "modules/funcoes/SqlCusteioVeiculo.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

QString Alias(const QString& sAlias)
{
  // The alias is pasted into the SQL unquoted, so it has to be a bare identifier: " PV " is
  // trimmed and accepted, while "A.B" or an empty text throws.
  static const QRegularExpression reIdentificador(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
  const QString s = sAlias.trimmed();
  if (!reIdentificador.match(s).hasMatch())
    throw std::invalid_argument(QStringLiteral("Apelido de tabela inválido: '%1'.").arg(sAlias).toStdString());
  return s;
}

// One family of the table: the value summed, the conditions of added and subtracted lines, the
// other conditions and whether the sums are grouped.
struct TFormula
{
  const char* sValor;
  const char* sSoma;
  const char* sSubtrai;
  // Pasted right after a closing parenthesis, so it has to be empty or begin with " AND".
  const char* sOutras;
  bool bAgrupa;
};

// Sum of the value over costing rows of sTabela located by sChave and joined to their formula
// line, for one condition.
QString Soma(const TFormula& f, const QString& sTabela, const QString& sChave, const char* sCondicao)
{
  // The parentheses around %4 keep an OR in the condition from bypassing the joins. COALESCE
  // stands outside the subquery because, with GROUP BY, no matching row means no group at all; the
  // sum then becomes 0 instead of making the difference NULL.
  return QStringLiteral("COALESCE((SELECT SUM(VVC.%1) FROM %2 VVC, VEI_FORMULA_LINHA VFL"
                        " WHERE %3 AND VFL.EMPRESA = VVC.EMPRESA AND VFL.FORMULA = VVC.FORMULA"
                        " AND VFL.LINHA_FORMULA = VVC.LINHA_FORMULA AND (%4)%5%6), 0)")
      .arg(QLatin1String(f.sValor), sTabela, sChave, QLatin1String(sCondicao), QLatin1String(f.sOutras),
           f.bAgrupa ? u" GROUP BY VVC.EMPRESA, VVC.VEICULO"_qs : QString());
}

QString Diferenca(const TFormula& f, const QString& sTabela, const QString& sChave)
{
  return u"("_qs + Soma(f, sTabela, sChave, f.sSoma) + u" - "_qs + Soma(f, sTabela, sChave, f.sSubtrai) + u")"_qs;
}

QString Monta(const TFormula& f, const QString& vcr_proposta, const QString& vcr_veiculo)
{
  const QString P = Alias(vcr_proposta);
  const QString V = Alias(vcr_veiculo);
  const QString sAtual = QStringLiteral("VVC.EMPRESA = %1.EMPRESA AND VVC.VEICULO = %1.VEICULO").arg(V);
  // Frozen rows belong to a proposal, so REVENDA and PROPOSTA are part of the key; company and
  // vehicle alone could mix several proposals.
  const QString sCongelado = QStringLiteral("VVC.EMPRESA = %1.EMPRESA_VEICULO AND VVC.VEICULO = %1.VEICULO"
                                            " AND VVC.REVENDA = %1.REVENDA AND VVC.PROPOSTA = %1.PROPOSTA")
                                 .arg(P);
  // A proposal missing from an outer join also has a NULL date and so takes the current rows.
  return u"CASE WHEN "_qs + P + u".DTA_CALCULO_CUSTEIO IS NULL THEN "_qs +
         Diferenca(f, u"VEI_VEICULO_CUSTEIO"_qs, sAtual) + u" ELSE "_qs +
         Diferenca(f, u"VEI_VEICULO_CUSTEIO_HISTORICO"_qs, sCongelado) + u" END "_qs;
}

// A 'B' line with one of these incidences that also has CUSTO_TOTAL = '-' meets both conditions:
// its value is added and subtracted, and counts 0.
constexpr const char* sCustoSoma = "VFL.CUSTO_TOTAL = '+' OR (VFL.TIPO = 'B' AND VFL.INCIDENCIA IN ('(', ')'))";
constexpr const char* sAtiva = " AND VFL.STATUS = 'A'";

} // namespace

QString MontaSQLValorCustoHistorico(const QString& vcr_proposta, const QString& vcr_veiculo)
{
  return Monta({"VAL_HISTORICO", sCustoSoma, "VFL.CUSTO_TOTAL = '-'", sAtiva, true}, vcr_proposta, vcr_veiculo);
}

QString MontaSQLValorCustoPresente(const QString& vcr_proposta, const QString& vcr_veiculo)
{
  return Monta({"VAL_PRESENTE", sCustoSoma, "VFL.CUSTO_TOTAL = '-'", sAtiva, true}, vcr_proposta, vcr_veiculo);
}

QString MontaSQLValorLucroBruto(const QString& vcr_proposta, const QString& vcr_veiculo)
{
  return Monta({"VAL_PRESENTE", "VFL.LUCRO_BRUTO = '+'", "VFL.LUCRO_BRUTO = '-'", sAtiva, true}, vcr_proposta,
               vcr_veiculo);
}

QString MontaSQLValorLucroGerencial(const QString& vcr_proposta, const QString& vcr_veiculo)
{
  return Monta({"VAL_PRESENTE", "VFL.MARGEM_CONTRIBUICAO = '+'", "VFL.MARGEM_CONTRIBUICAO = '-'",
                " AND VFL.TIPO NOT IN ('B', 'C')", false},
               vcr_proposta, vcr_veiculo);
}

QString MontaSQLValorPresenteVenda(const QString& vcr_proposta, const QString& vcr_veiculo)
{
  return QStringLiteral(" COALESCE(%1.VAL_PRESENTE_VENDA, %2.VAL_PRESENTE_VENDA, 0) ")
      .arg(Alias(vcr_proposta), Alias(vcr_veiculo));
}
