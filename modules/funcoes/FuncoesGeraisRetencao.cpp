// Income tax (IR) and PIS/COFINS/CSLL (PCC) withheld at source, item by item, so that the items
// of an invoice add up to the amount computed on its total.
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"

#include <algorithm>
#include <cmath>

using namespace Tributos;

namespace {

// Rounding mode "A" rounds to cents; any other text truncates to two places.
double Corta(const QString& sModo, double d) { return sModo == u"A" ? R2(d) : TruncaValor(2, d); }

// Description of a kind of item by its first letter; empty for another letter.
QString DescricaoTipoRetencao(const QString& sTipo)
{
  // Built once, on the first call. Letters are compared case-sensitively, so "p" finds nothing,
  // while "PX" counts as P.
  static const QList<std::pair<QChar, QString>> l{
      {u'A', u"ACESSORIO"_qs}, {u'C', u"COMBUSTIVEL"_qs}, {u'L', u"LUBRIFICANTES"_qs}, {u'O', u"OUTROS"_qs},
      {u'P', u"PEÇAS"_qs},     {u'S', u"SERVICO"_qs},     {u'V', u"VEICULO"_qs}};
  for (const auto& [c, s] : l)
    if (!sTipo.isEmpty() && sTipo.at(0) == c)
      return s;
  // CalcularIrPecas_PorItem takes the empty text as a sign to keep the caller's description.
  return QString();
}

// Kind of a part for income tax: the fiscal class's when not empty, else the category's.
QString TipoDaPeca(const TResultadoConsulta& r, qsizetype iLinha)
{
  // Trimming makes a class that holds only blanks count as empty, so the category still gets its
  // turn.
  const QString sClasse = r.Texto(iLinha, u"TIPO_CATEGORIA"_qs).trimmed();
  return sClasse.isEmpty() ? r.Texto(iLinha, u"IDENTIFICACAO"_qs).trimmed() : sClasse;
}

// Joins of a part (alias I) to its category and fiscal class.
const QString sJuncoesPeca = u" left join PEC_CATEGORIA C on C.EMPRESA = I.EMPRESA and C.CATEGORIA = I.CATEGORIA "
                             "left join PEC_CLASS_FISCAL F on F.CLASSIFICACAO = I.POSICAO_FISCAL "
                             "and F.COD_SEGMENTO_NCM = I.COD_SEGMENTO_NCM "_qs;

} // namespace

// Call it once per service, in order, with the same accumulators. Only calculation type "T"
// corrects the last item; with any other type each item keeps its own rounded or truncated value.
void TFuncoesGeraisRetencao::CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico,
                                              const QString& PTipoCalculo, double PValTotal, double& PBaseTotalIR,
                                              double& PValorIrItem, double& PValorTotalItem, double& PSomatorioIRItem,
                                              double& PAliquotaIrServico, const QString& PArredondaTruncaIR)
{
  // The rate is a percentage and is handed out as such, unlike the fraction that
  // CalcularIrPecas_PorItem returns.
  const double r = BuscaAliquotaIR(PClienteEmissaoNFServ, u"S"_qs);
  PAliquotaIrServico = r;
  PValorIrItem = Corta(PArredondaTruncaIR, PValTotal * r / 100);
  // Added before any correction, so after the last item this sum still holds the uncorrected
  // values.
  PSomatorioIRItem += PValorIrItem;
  const bool bTotal = PTipoCalculo == u"T";
  if (bTotal && r > 0)
    PBaseTotalIR += PValTotal;
  // Up to here PValorTotalItem is a running sum of item values; for the last item of type "T" it
  // is replaced by the unrounded tax on the whole base.
  if (!bTotal || PContadorItem != PQtdServico) {
    PValorTotalItem += PValorIrItem;
    return;
  }
  // The last item takes the difference between the total's IR and the items' sum.
  PValorTotalItem = r / 100 * PBaseTotalIR;
  // Three services of 10.33 at 1.5% give 0.15 each, 0.45 in all, while the total 30.99 gives 0.46:
  // the last item becomes 0.16. With 10.40 each and mode "A", the items give 0.16, in all 0.48,
  // against 0.47, and the last drops to 0.15. Rounding the difference removes binary residue, so
  // equal amounts compare as zero.
  const double d = R2(Corta(PArredondaTruncaIR, PValorTotalItem) - PSomatorioIRItem);
  if (d > 0)
    PValorIrItem += d;
  else if (d < 0)
    PValorIrItem = R2(PValorIrItem - std::fabs(d));
}

// Follows the same scheme as CalculaIrServico, but the caller supplies the percentage and also
// gets the correction back in dPfDiferenca.
void TFuncoesGeraisRetencao::CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString& sPfTipoCalculo,
                                               const QString& sPfArredondaTruncaPCC, double dPfValServico,
                                               double dPfPAliquota, double& dPfValBaseAcumulada,
                                               double& dPfValItemAcumulado, double& dPfValItemCalculado,
                                               double& dPfDiferenca)
{
  // Reset on each call, so a value other than zero can only come from the last item of type "T".
  dPfDiferenca = 0;
  dPfValItemCalculado = Corta(sPfArredondaTruncaPCC, dPfPAliquota / 100 * dPfValServico);
  dPfValItemAcumulado += dPfValItemCalculado;
  const bool bTotal = sPfTipoCalculo == u"T";
  // Items without a positive rate stay out of the base on which the final comparison is made.
  if (bTotal && dPfPAliquota > 0)
    dPfValBaseAcumulada += dPfValServico;
  if (!bTotal || iPfContadorItem != iPfQtdServico)
    return;
  // Two services of 100.10 at 4.65% in mode "A" give 4.65 each, 9.30 in all; the base 200.20 gives
  // 9.31, so the last item becomes 4.66. The accumulated value stays at 9.30, since the correction
  // goes only into the item and dPfDiferenca.
  const double d = R2(Corta(sPfArredondaTruncaPCC, dPfPAliquota / 100 * dPfValBaseAcumulada) - dPfValItemAcumulado);
  dPfDiferenca = d;
  if (d > 0)
    dPfValItemCalculado += d;
  else if (d < 0)
    dPfValItemCalculado = Corta(sPfArredondaTruncaPCC, dPfValItemCalculado - std::fabs(d));
}

void TFuncoesGeraisRetencao::CalcularIrPecas_PorItem(const QString& PEmpresa, const QString& /*PTipoNota*/,
                                                     const QString& PSomaICMSRetido, const QString& POrgaoPublico,
                                                     int PProduto, int PCliente, double PValTotal,
                                                     double PValIcmsRetido, QString& Pcategoria,
                                                     QString& PDescCategoria, double& PBaseIRItem, double& PBaseTotalIR,
                                                     double& PValorIrItem, double& /*PSomatorioIRItem*/,
                                                     double& PAliquotaIRItem)
{
  // Left joins keep the part's row when its category or fiscal class is missing; an empty result
  // therefore means that the part itself was not found for this company.
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select F.TIPO_CATEGORIA, C.IDENTIFICACAO from PEC_ITEM_ESTOQUE I"_qs + sJuncoesPeca +
                               u"where I.EMPRESA = :EMPRESA and I.ITEM_ESTOQUE = :ITEM"_qs,
                           Valores({{"EMPRESA", Codigo(PEmpresa)}, {"ITEM", PProduto}}));
  Pcategoria = r.Vazio() ? u"P"_qs : TipoDaPeca(r, 0);
  // Divided here, so the caller receives a fraction: a rate of 1.2% is returned as 0.012.
  PAliquotaIRItem = BuscaAliquotaIR(PCliente, Pcategoria) / 100;
  double dBase = PValTotal;
  // The withheld ICMS enters the base only when both flags are "S". In the other case the reported
  // base is rounded, but the tax below still uses the unrounded amount: 100.004 is reported as
  // 100.00 and taxed as 100.004.
  if (PSomaICMSRetido == u"S" && POrgaoPublico == u"S") {
    dBase = PValTotal + PValIcmsRetido;
    PBaseIRItem = dBase;
  } else {
    PBaseIRItem = R2(PValTotal);
  }
  PValorIrItem = dBase * PAliquotaIRItem;
  // Accumulates the unrounded base whatever the rate, even zero, where the service calculation
  // skips items without a rate.
  PBaseTotalIR += dBase;
  const QString sDescricao = DescricaoTipoRetencao(Pcategoria);
  // A kind whose letter is not in the list leaves the caller's text as it was.
  if (!sDescricao.isEmpty())
    PDescCategoria = sDescricao;
}

// Loads all parts in one query chosen by PTipoNota, reduces them to kind and value, then taxes
// each run of equal kinds with a single rate lookup. Nothing is rounded here.
void TFuncoesGeraisRetencao::CalcularIrPecas_PorTotal(const QString& /*PEmpresa*/, const QString& PTipoNota,
                                                      const QString& PTipoServicoS, const QString& PSomaICMSRetido,
                                                      const QString& POrgaoPublico, int PIdentificador, int& PCliente,
                                                      double& PValorIrItem)
{
  const bool bSomaRetido = !(PSomaICMSRetido == u"S" && POrgaoPublico == u"S");
  QVariantMap par =
      Valores({{"EMPRESA", pPvAplicacao->Empresa()}, {"REVENDA", pPvAplicacao->Revenda()}, {"ID", PIdentificador}});
  // The counter-sale query has no :TIPO placeholder, so the parameter is added only for the other
  // kinds.
  if (PTipoNota != u"B")
    par.insert(u"TIPO"_qs, PTipoServicoS);
  // Each charge is coalesced on its own, because one null term would turn the whole sum into null.
  const QString sTermos =
      u"coalesce(P.VAL_IPI, 0) + coalesce(P.VAL_FRETE, 0) + coalesce(P.VAL_SEGURO, 0) + coalesce(P.VAL_EMBALAGEM, 0) "
      "+ coalesce(P.VAL_ENCARGOS_FINANCEIROS, 0) - coalesce(P.VAL_ICMS_DESCONTO, 0) ACRESCIMOS, "
      "coalesce(P.VALOR_ICMS_RETIDO, 0) RETIDO"_qs;
  // Stays empty when PTipoNota is none of the three kinds, and PValorIrItem is then left alone.
  // All three queries return the same column names, with constant zeros where a source has no such
  // amount, so one loop can read them.
  TResultadoConsulta r;
  if (PTipoNota == u"O")
    r = pPvConexao->Consulta(
        u"select F.TIPO_CATEGORIA, C.IDENTIFICACAO, P.QUANTIDADE * P.VAL_UNITARIO VALOR, "
        "coalesce(P.VAL_DESCONTO, 0) DESCONTO, "_qs +
            sTermos +
            u" from OFI_PECA_OS P inner join OFI_SOLICITACAO S on S.EMPRESA = P.EMPRESA and S.REVENDA = P.REVENDA "
            "and S.CONTATO = P.CONTATO and S.NRO_SOLICITACAO = P.NRO_SOLICITACAO "
            "inner join PEC_ITEM_ESTOQUE I on I.EMPRESA = P.EMPRESA and I.ITEM_ESTOQUE = P.ITEM_ESTOQUE"_qs +
            sJuncoesPeca +
            u"where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and P.NRO_OS = :ID "
            "and coalesce(P.SITUACAO, ' ') <> 'B' and S.TIPO_SERVICO_OS = cast(:TIPO as varchar(60)) order by P.SEQUENCIA"_qs,
        par);
  else if (PTipoNota == u"B")
    r = pPvConexao->Consulta(u"select F.TIPO_CATEGORIA, C.IDENTIFICACAO, P.VAL_TOTAL VALOR, 0 DESCONTO, "_qs + sTermos +
                                 u" from PEC_PECA_BALCAO P inner join PEC_ITEM_ESTOQUE I on I.EMPRESA = P.EMPRESA "
                                 "and I.ITEM_ESTOQUE = P.ITEM_ESTOQUE"_qs +
                                 sJuncoesPeca +
                                 u"where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and P.ATENDE_BALCAO = :ID "
                                 "order by P.SEQUENCIA"_qs,
                             par);
  else if (PTipoNota == u"R")
    r = pPvConexao->Consulta(
        u"select F.TIPO_CATEGORIA, C.IDENTIFICACAO, P.QUANTIDADE * P.VAL_UNITARIO VALOR, 0 DESCONTO, "
        "0 ACRESCIMOS, 0 RETIDO from OFI_PECA_SOLICITADA P inner join OFI_SOLICITACAO S on S.EMPRESA = P.EMPRESA "
        "and S.REVENDA = P.REVENDA and S.CONTATO = P.CONTATO and S.NRO_SOLICITACAO = P.NRO_SOLICITACAO "
        "inner join PEC_ITEM_ESTOQUE I on I.EMPRESA = P.EMPRESA and I.ITEM_ESTOQUE = P.ITEM_ESTOQUE"_qs +
            sJuncoesPeca +
            u"where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and P.CONTATO = :ID "
            "and S.TIPO_SERVICO_OS = cast(:TIPO as varchar(60)) order by P.ITEM_ESTOQUE"_qs,
        par);

  struct TPeca
  {
    QString sTipo;
    double dValor;
  };
  std::vector<TPeca> vPecas;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // A part of 100 with 12 of charges and 5 of discount counts as 107, before any withheld ICMS.
    double dValor = r.Real(i, u"VALOR"_qs) + r.Real(i, u"ACRESCIMOS"_qs) - r.Real(i, u"DESCONTO"_qs);
    if (bSomaRetido)
      dValor += r.Real(i, u"RETIDO"_qs);
    vPecas.push_back({TipoDaPeca(r, i), dValor});
  }
  // Workshop orders and counter sales run by kind; requested parts by part code.
  if (PTipoNota != u"R")
    std::stable_sort(vPecas.begin(), vPecas.end(), [](const TPeca& a, const TPeca& b) { return a.sTipo < b.sTipo; });

  // Sorted kinds L 30, P 100 and P 50 make two runs; at 1% for L and 2% for P they give 0.30 +
  // 3.00 = 3.30. Requested parts are not sorted by kind, so a kind may form several runs and have
  // its rate looked up more than once.
  double dTotal = 0, dSoma = 0;
  QString sTipo;
  for (size_t i = 0; i < vPecas.size(); ++i) {
    // The test on i keeps the first part from closing a run that does not exist, which would look
    // up a rate for an empty kind.
    if (i > 0 && vPecas[i].sTipo != sTipo) {
      dTotal += BuscaAliquotaIR(PCliente, sTipo) / 100 * dSoma;
      dSoma = 0;
    }
    sTipo = vPecas[i].sTipo;
    dSoma += vPecas[i].dValor;
  }
  // The last run has no following kind to close it, so it is added here. With no parts at all
  // PValorIrItem is not assigned; the caller must set it beforehand.
  if (dSoma > 0)
    PValorIrItem = dTotal + BuscaAliquotaIR(PCliente, sTipo) / 100 * dSoma;
}
