// Invoice adjustments, replacement cost and post-sale contacts of the general companion library.
//
// Taxes of an adjustment item (amounts to the cent, halves away from zero):
//   - the tax code (GER_CODIGO_TRIBUTACAO of the current company) gives the fiscal operation:
//     "1" taxed: ICMS base = value x BASE_ICM % (100 % when empty), the rest exempt; "2" the
//     whole value exempt; "3" the whole value other. The rate is ALIQUOTA_ICMS of the CFOP
//     (FAT_CODFISCAL_OPERACAO of the current company and dealership).
//   - a code with substitution, for a dealership that keeps parts under ICMS-ST: ICMS-ST base =
//     value x (1 + margin %), ICMS-ST = its ICMS at the rate less the own ICMS (not below 0);
//     on an entry ("E") the own ICMS is no credit and moves to the "other" columns.
//   - PIS and COFINS only when asked ("S"): base = value x base % (100 % when 0), tax = base x rate.
#include "platform/Geral01.h"

#include <cmath>

namespace {

double Centavos(double d) { return std::round(d * 100.0) / 100.0; }

} // namespace

TGeral01::TImpostosAjuste TGeral01::DLL_CalculaImpostoNFAjuste(const TEntradaAjuste& e, int iIDSessao)
{
  TSessaoGeral01& sessao = Sessao(iIDSessao);
  TConexaoGeral01& conexao = sessao.Conexao();
  const TAplicacaoGeral01& apl = sessao.Aplicacao();
  TImpostosAjuste r;
  ComTransacaoGeral01(conexao, [&] {
    r = TImpostosAjuste{};
    const QSqlDatabase db = conexao.Banco();
    QSqlQuery qCodigo =
        ExecutaGeral01(db,
                       QStringLiteral("select OPERACAO_FISCAL, BASE_ICM, SUBSTITUICAO from GER_CODIGO_TRIBUTACAO "
                                      "where EMPRESA = ? and CODIGO_TRIBUTACAO = ?"),
                       {apl.Empresa(), e.iCodTributacao});
    QString sOperacao, sSubstituicao;
    double dPctBase = 100;
    if (qCodigo.next()) {
      sOperacao = qCodigo.value(0).toString().trimmed();
      if (!qCodigo.value(1).isNull() && qCodigo.value(1).toDouble() > 0)
        dPctBase = qCodigo.value(1).toDouble();
      sSubstituicao = qCodigo.value(2).toString().trimmed();
    }
    QSqlQuery qCFOP = ExecutaGeral01(db,
                                     QStringLiteral("select ALIQUOTA_ICMS from FAT_CODFISCAL_OPERACAO "
                                                    "where EMPRESA = ? and REVENDA = ? and CODFISCAL_OPERACAO = ?"),
                                     {apl.Empresa(), apl.Revenda(), e.iCodFiscalOperacao});
    const double dAliquota = qCFOP.next() ? qCFOP.value(0).toDouble() : 0;

    if (sOperacao == u"1") {
      r.dBaseICMS = Centavos(e.dValorItem * dPctBase / 100);
      r.dAliqICMS = dAliquota;
      r.dValorICMS = Centavos(r.dBaseICMS * dAliquota / 100);
      r.dIsento = Centavos(e.dValorItem - r.dBaseICMS);
    } else if (sOperacao == u"3") {
      r.dOutros = e.dValorItem;
    } else {
      r.dIsento = e.dValorItem;
    }
    if (sSubstituicao == u"S" && e.bEstPecasST) {
      r.dBaseICMSRet = Centavos(e.dValorItem * (1 + e.dMargemLucro / 100));
      r.dValorICMSRet = std::max(0.0, Centavos(r.dBaseICMSRet * dAliquota / 100) - r.dValorICMS);
      if (e.sEntradaSaida == u"E") {
        r.dBaseICMSOutros = r.dBaseICMS;
        r.dAliqICMSOutros = r.dAliqICMS;
        r.dValorICMSOutros = r.dValorICMS;
        r.dBaseICMS = r.dAliqICMS = r.dValorICMS = 0;
      }
    }
    if (e.sCalculaPisCofins == u"S") {
      r.dBasePis = Centavos(e.dValorItem * (e.dPercentPis > 0 ? e.dPercentPis : 100) / 100);
      r.dValorPis = Centavos(r.dBasePis * e.dPctPis / 100);
      r.dBaseCofins = Centavos(e.dValorItem * (e.dPercentCofins > 0 ? e.dPercentCofins : 100) / 100);
      r.dValorCofins = Centavos(r.dBaseCofins * e.dPctCofins / 100);
    }
  });
  return r;
}

double TGeral01::DLL_CalculaCustoReposicao(int iEmpresa, int /*iRevenda*/, int iItem, int iIDSessao)
{
  TConexaoGeral01& conexao = Sessao(iIDSessao).Conexao();
  double dCusto = 0;
  ComTransacaoGeral01(conexao, [&] {
    QSqlQuery q =
        ExecutaGeral01(conexao.Banco(),
                       QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PGD.PCT_DESCONTO from PEC_ITEM_ESTOQUE PIE "
                                      "left join PEC_GRUPO_DESCONTO PGD on PGD.EMPRESA = PIE.EMPRESA "
                                      "and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO "
                                      "where PIE.EMPRESA = ? and PIE.ITEM_ESTOQUE = ?"),
                       {iEmpresa, iItem});
    dCusto = q.next() ? Centavos(q.value(0).toDouble() * (1 - q.value(1).toDouble() / 100)) : 0;
  });
  return dCusto;
}

void TGeral01::DLL_GravaContatoPosVenda(int iEmpresa, int iRevenda, int iCliente, int iContato, int iUsuario,
                                        const QString& sTipo, const QString& /*sBanco*/, const QString& sTipoServicoOS,
                                        const QString& sTipoVeiculo, const QString& sChassi, int iIDSessao)
{
  TSessaoGeral01& sessao = Sessao(iIDSessao);
  TConexaoGeral01& conexao = sessao.Conexao();
  const QDateTime dtAgora = sessao.Aplicacao().DataHora(false, true);
  ComTransacaoGeral01(conexao, [&] {
    // Number and row in one transaction: a failure takes neither.
    const QSqlDatabase db = conexao.Banco();
    const qint64 iNovo =
        TomaNumeros(db, iEmpresa, iRevenda, QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), 1);
    ExecutaGeral01(
        db,
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO, ORIGEM, SITUACAO, "
                       "DTA_CONTATO, TIPO_POSVENDA, TIPO_SERVICO_OS, TIPO_VEICULO, CHASSI) "
                       "values (?, ?, ?, ?, ?, 'P', 'A', ?, ?, ?, ?, ?)"),
        {iEmpresa, iRevenda, iNovo, iCliente, iUsuario, dtAgora, sTipo, sTipoServicoOS, sTipoVeiculo, sChassi});
    if (iContato > 0)
      ExecutaGeral01(db,
                     QStringLiteral("update CAC_CONTATO set CONTATO_POSVENDA = ? "
                                    "where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
                     {iNovo, iEmpresa, iRevenda, iContato});
  });
}
