// ICMS rules of the server half: the relieved ICMS (ICMS desonerado) of parts, vehicles and
// free-description lines, the ICMS-ST entry points, the FCP-ST rate and the state switches of the
// ICMS-ST of final-consumer sales by the difference of rates.
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "modules/geral/GeralServer.h"

using namespace Tributos;

namespace {

// Sent as a JSON string through the callback of CalculaICMSDesonerado when no fiscal operation is
// found for the item. That calculation then returns 0, so this text is what tells a missing
// operation apart from an item that simply has no relief.
const QString sMensagemSemCFOP =
    QStringLiteral("mtWarning#$#[Erro 2081] Não foram encontradas operações fiscais para esta situação. \r\n\r\n"
                   "A referência deve ser cadastrada em [Faturamento - Cadastros - Referência Código Fiscal Operação] "
                   "ou [Faturamento - Cadastros - Ref. NCM x Cód. Trib x CFOP].Não irá calcular o valor do ICMS!");

} // namespace

// One item whose relieved ICMS is computed; the kind decides where its tax code, its PIS/COFINS
// bases and its CFOP come from.
struct TdmFuncoesGeraisServer::TItemDesonerado
{
  // The entry points below fill this struct with designated initializers, which C++ requires in
  // declaration order. Moving a field means reordering those calls as well.
  enum TTipo { Peca, Veiculo, DescLivre } tipo = Peca;
  // For a part, 0 stands for the application's current customer. Vehicles and free-description
  // lines use the value as given.
  int iCliente = 0;
  QString sTipoTransacao;
  // Net value of the item, which both formulas take as their starting amount.
  double dValor = 0;
  // -1 stands for the application's current company, and the same holds for the dealership in
  // iRevenda. Each of the two is replaced on its own.
  int iEmpresa = -1;
  int iRevenda = -1;
  int iIndicadorPresenca = 0;
  // Matters only for PIS/COFINS of parts and vehicles, where it is one of the three conditions of
  // the free-trade-zone exemption.
  bool bConsumidorFinal = false;
  int iItem = 0;             // part
  QString sVeiculo{};        // vehicle
  // A vehicle with a value below 1 here takes the code of its VEI_VEICULO row. A part ignores this
  // field and reads its code from the stock item.
  int iCodTributacao = 0;    // vehicle (when above 0), free-description line
  // -1 means that no operation is known, which ends the calculation with the warning and 0. Parts
  // and vehicles ignore this field because RetornaCFO looks theirs up.
  int iCFOP = -1;            // free-description line
  // Sum already computed by the caller. Only the plain formula adds it, and only when the
  // dealership's EXCL_PIS_COFINS_SUFRAMA_NORDT switch is on.
  double dPisMaisCofins = 0; // free-description line
};

// The relief calculation takes tax codes and fiscal operations from the general module, so that
// module must be linked before any of the three relief entry points is called. Throwing here turns
// a missing link into a readable database error instead of a null dereference.
TdmGeralServer& TdmFuncoesGeraisServer::GeralServidor() const
{
  if (!pPvGeralServer)
    throw EDatabaseError(QStringLiteral("Módulo geral não vinculado às funções gerais."));
  return *pPvGeralServer;
}

// Picks the relief formula by the customer's state. The caller acts on two values: N switches the
// relief off and D selects the gross-up formula, while anything else leads to the plain formula.
QString TdmFuncoesGeraisServer::RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm)
{
  const TResultadoConsulta cli = pPvConexao->Consulta(
      QStringLiteral("select ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA from FAT_CLIENTE where CLIENTE = :CLIENTE"),
      Valores({{"CLIENTE", PCodigoClienteNFrm}}));
  QString sUF;
  // ENDERECO_MALA equal to 1 selects the delivery state, any other value the billing state. A
  // blank choice falls back to the current dealership's state and not to the customer's other
  // address.
  if (!cli.Vazio()) {
    sUF = (cli.Inteiro(0, u"ENDERECO_MALA"_qs) == 1 ? cli.Texto(0, u"UF_ENTREGA"_qs) : cli.Texto(0, u"UF_COBRANCA"_qs))
              .trimmed();
    if (sUF.isEmpty())
      sUF = pPvAplicacao->UFRevenda();
  }
  // The coalesce makes a state whose formula was never filled in read as S, which leads to the
  // plain formula.
  const TResultadoConsulta est =
      pPvConexao->Consulta(QStringLiteral("select coalesce(ICMSDESONERADO_NOVAFORMULA, 'S') FORMULA from GER_ESTADO "
                                          "where UF = cast(:UF as varchar(60))"),
                           Valores({{"UF", sUF}}));
  return est.Vazio() ? sUF : est.Texto(0, u"FORMULA"_qs).trimmed();
}

// Collects the dealership, transaction, customer and item data, resolves the tax code and the
// fiscal operation, and then applies the formula of the customer's state. Each condition that
// rules the relief out returns 0 at once, so the order of the checks also decides which queries
// run and whether the warning is sent.
double TdmFuncoesGeraisServer::CalculaICMSDesonerado(const TItemDesonerado& item, TDBXCallback* cbPfMensagem)
{
  const int iEmpresa = item.iEmpresa == -1 ? pPvAplicacao->Empresa() : item.iEmpresa;
  const int iRevenda = item.iRevenda == -1 ? pPvAplicacao->Revenda() : item.iRevenda;
  const QVariantMap par = Valores({{"EMPRESA", iEmpresa}, {"REVENDA", iRevenda}});

  // The dealership: its state, PIS/COFINS rates and the regional-benefit switches.
  const TResultadoConsulta rev = pPvConexao->Consulta(
      QStringLiteral("select UF, PCT_PIS, PCT_COFINS, UTILIZA_SUFRAMA_NORDESTE, EXCL_PIS_COFINS_SUFRAMA_NORDT "
                     "from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      par);
  // The current dealership's state comes from the application object; for another dealership it
  // comes from the row just read. The state feeds both the search for the fiscal operation and the
  // Rio de Janeiro test.
  const bool bRevendaAtual = iEmpresa == pPvAplicacao->Empresa() && iRevenda == pPvAplicacao->Revenda();
  const QString sUFRevenda = bRevendaAtual ? pPvAplicacao->UFRevenda() : rev.Texto(0, u"UF"_qs).trimmed();
  const double dPctPis = rev.Real(0, u"PCT_PIS"_qs);
  const double dPctCofins = rev.Real(0, u"PCT_COFINS"_qs);
  const bool bSuframaNordeste = EhS(rev.Texto(0, u"UTILIZA_SUFRAMA_NORDESTE"_qs));
  const bool bSomaPisCofins = EhS(rev.Texto(0, u"EXCL_PIS_COFINS_SUFRAMA_NORDT"_qs));

  // Parts and vehicles: whether the transaction computes PIS/COFINS and exempts a free-trade-zone
  // final consumer, and whether the customer is in the free-trade zone.
  const int iCliente =
      item.tipo == TItemDesonerado::Peca && item.iCliente == 0 ? pPvAplicacao->Codigo_do_Cliente() : item.iCliente;
  // These stay false for a free-description line, which brings its PIS/COFINS ready-made and needs
  // neither query.
  bool bCalculaPisCofins = false, bIsentoZFM = false, bZonaFranca = false;
  if (item.tipo != TItemDesonerado::DescLivre) {
    const TResultadoConsulta tt = pPvConexao->Consulta(
        QStringLiteral("select CALCULA_PIS_COFINS, ISENTO_CALCULA_PIS_COFINS_ZFM "
                       "from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = cast(:TIPO as varchar(60))"),
        Valores({{"TIPO", item.sTipoTransacao}}));
    bCalculaPisCofins = EhS(tt.Texto(0, u"CALCULA_PIS_COFINS"_qs));
    bIsentoZFM = EhS(tt.Texto(0, u"ISENTO_CALCULA_PIS_COFINS_ZFM"_qs));
    bZonaFranca =
        EhS(pPvConexao
                ->Consulta(QStringLiteral("select EH_ZONA_FRANCA_MANAUS from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                           Valores({{"CLIENTE", iCliente}}))
                .Texto(0, u"EH_ZONA_FRANCA_MANAUS"_qs));
  }

  // Depends on the customer's state, whereas the rates and regional switches above belong to the
  // dealership.
  const QString sFormula = RetornaICMSDESONERADO_NOVAFORMULA(iCliente);

  // The item's own tax code, its PIS/COFINS base percentages and its NCM.
  int iCodProprio = item.iCodTributacao;
  // Percentages of the item value, not amounts. They stay 0 for a free-description line.
  double dBasePis = 0, dBaseCofins = 0;
  QString sNCM;
  if (item.tipo == TItemDesonerado::Peca) {
    const TResultadoConsulta peca =
        pPvConexao->Consulta(QStringLiteral("select CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS, POSICAO_FISCAL "
                                            "from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM"),
                             Valores({{"EMPRESA", iEmpresa}, {"ITEM", item.iItem}}));
    // Replaces whatever code the item carried, since a part's tax code always comes from its stock
    // record.
    iCodProprio = peca.Inteiro(0, u"CODIGO_TRIBUTACAO_S"_qs);
    dBasePis = peca.Real(0, u"BASE_PIS"_qs);
    dBaseCofins = peca.Real(0, u"BASE_COFINS"_qs);
    // Only parts fill the NCM; a vehicle reaches RetornaCFO with an empty one.
    sNCM = peca.Texto(0, u"POSICAO_FISCAL"_qs).trimmed();
  } else if (item.tipo == TItemDesonerado::Veiculo) {
    const qint64 iVeiculo = Codigo(item.sVeiculo);
    const TResultadoConsulta vei =
        pPvConexao->Consulta(QStringLiteral("select TRIBUTA_VEICULO, PCT_BASE_PIS, PCT_BASE_COFINS "
                                            "from VEI_VEICULO where EMPRESA = :EMPRESA and VEICULO = :VEICULO"),
                             Valores({{"EMPRESA", iEmpresa}, {"VEICULO", iVeiculo}}));
    // A code above 0 given by the caller wins over the one stored with the vehicle. The PIS/COFINS
    // bases are read from the vehicle in both cases.
    if (iCodProprio < 1)
      iCodProprio = vei.Inteiro(0, u"TRIBUTA_VEICULO"_qs);
    dBasePis = vei.Real(0, u"PCT_BASE_PIS"_qs);
    dBaseCofins = vei.Real(0, u"PCT_BASE_COFINS"_qs);
  }
  // Two codes live on from here. The resolved one selects the GER_CODIGO_TRIBUTACAO row with base,
  // reduction and CST, while the item's own code is still the one handed to RetornaCFO. Swapping
  // them would change which operation or which tax row is found.
  const int iCodTributacao = GeralServidor().RetornaCodTributacao(iEmpresa, iRevenda, item.sTipoTransacao, iCodProprio,
                                                                  iCliente, QString(), 0);

  // PIS and COFINS that join the relief.
  double dPis = 0, dCofins = 0;
  // All the switches must agree, and both bases must be above 0: with a PIS base of 100 and a
  // COFINS base of 0, neither amount is computed. The free-trade-zone exemption needs its three
  // conditions together, so a final consumer outside the zone still gets PIS/COFINS.
  if (item.tipo != TItemDesonerado::DescLivre && bCalculaPisCofins &&
      !(item.bConsumidorFinal && bZonaFranca && bIsentoZFM) && bSuframaNordeste && bSomaPisCofins && dBasePis > 0 &&
      dBaseCofins > 0) {
    // Bases and rates are both percentages, hence the two divisions by 100. Leaving R2 aside, a
    // value of 1000 with a base of 100 and a rate of 1.65 gives 1000 * 100 / 100 * 0.0165 = 16.50.
    dPis = R2(R2(item.dValor * dBasePis) / 100 * (dPctPis / 100));
    dCofins = R2(R2(item.dValor * dBaseCofins) / 100 * (dPctCofins / 100));
  }

  const TResultadoConsulta trib = pPvConexao->Consulta(
      QStringLiteral("select OPERACAO_FISCAL, BASE_ICM, PERC_RED_BASE_ICM, SUBSTITUICAO, CODIGO_CST "
                     "from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA and CODIGO_TRIBUTACAO = :CODIGO"),
      Valores({{"EMPRESA", iEmpresa}, {"CODIGO", iCodTributacao}}));
  // Operation 1 without tax substitution is the ordinary case that qualifies by itself. Other
  // codes qualify only through the dealership's UTILIZA_SUFRAMA_NORDESTE switch, tested next.
  const bool bTributadaSemST =
      trib.Texto(0, u"OPERACAO_FISCAL"_qs).trimmed() == u"1" && trib.Texto(0, u"SUBSTITUICAO"_qs) != u"S";
  // This exit and the next one stand before the search for the fiscal operation, so an item that
  // has no relief anyway never triggers the missing-operation warning.
  if (!bTributadaSemST && !bSuframaNordeste)
    return 0;
  // The customer's state grants no relief, whatever the tax code and the dealership's switches
  // say.
  if (sFormula == u"N")
    return 0;

  // Starts with the caller's operation, which is final for a free-description line. Parts and
  // vehicles overwrite it with the result of RetornaCFO, told apart there by P and V.
  int iCFOP = item.iCFOP;
  if (item.tipo != TItemDesonerado::DescLivre)
    iCFOP = GeralServidor().RetornaCFO(iEmpresa, iRevenda, sUFRevenda, item.sTipoTransacao, iCliente, iCodProprio,
                                       item.tipo == TItemDesonerado::Peca ? u"P"_qs : u"V"_qs, QString(), sNCM,
                                       item.iIndicadorPresenca, 0);
  if (iCFOP == -1) {
    // The callback is optional. Without one the result is still 0, but the caller gets no reason
    // for it.
    if (cbPfMensagem)
      cbPfMensagem->Execute(QJsonValue(sMensagemSemCFOP));
    return 0;
  }

  // The poverty fund of Rio de Janeiro joins the rate of the gross-up formula.
  double dFCP = 0;
  // Stays 0 for a dealership in any other state. The value is read before the formula is chosen,
  // but the plain formula does not use it.
  if (sUFRevenda == u"RJ")
    dFCP =
        pPvConexao
            ->Consulta(
                QStringLiteral("select ALIQ_ICMS_COMB_POBRE from FAT_CFOP_UF where EMPRESA = :EMPRESA "
                               "and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP and UF = 'RJ'"),
                Valores({{"EMPRESA", pPvAplicacao->Empresa()}, {"REVENDA", pPvAplicacao->Revenda()}, {"CFOP", iCFOP}}))
            .Real(0, u"ALIQ_ICMS_COMB_POBRE"_qs);

  const TResultadoConsulta cfop = pPvConexao->Consulta(
      QStringLiteral("select ALIQUOTA_ICMS, ANTECIPACAO, ICMS_RETIDO_SUBST from FAT_CODFISCAL_OPERACAO "
                     "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"),
      Valores({{"EMPRESA", iEmpresa}, {"REVENDA", iRevenda}, {"CFOP", iCFOP}}));
  const double dAliquota = cfop.Real(0, u"ALIQUOTA_ICMS"_qs);
  // Both flags must be off: tax collected in advance or already withheld by substitution blocks
  // the relief.
  const bool bSemAntecipacao = !EhS(cfop.Texto(0, u"ANTECIPACAO"_qs)) && !EhS(cfop.Texto(0, u"ICMS_RETIDO_SUBST"_qs));
  // UTILIZA_SUFRAMA_NORDESTE waives the check on advance and withheld tax but not the one on the
  // rate. An operation with a rate of 0 has no relief in either formula.
  if (!(dAliquota > 0 && (bSemAntecipacao || bSuframaNordeste)))
    return 0;

  // Plays two parts: the taxed percentage of the value in the plain formula, and the fallback for
  // the reduction percentage in the gross-up formula.
  const double dBaseICM = trib.Real(0, u"BASE_ICM"_qs);
  const double dValor = item.dValor;
  // Plain formula: rate times the base share of the value. Leaving R2 aside, a value of 1000 with
  // a base of 100 and a rate of 12 gives 120.
  if (sFormula != u"D") {
    double dBase = dBaseICM;
    // A vehicle with a partial base is relieved on the remainder: a base of 30 becomes 70, so 1000
    // at 12 percent gives 84. The tolerance keeps 0 and 100 out of the swap, which would otherwise
    // turn a base of 0 into 100 and one of 100 into 0.
    if (item.tipo == TItemDesonerado::Veiculo && dBaseICM > 0.000001 && dBaseICM < 100 - 0.000001)
      dBase = 100 - dBaseICM;
    double dDesonerado = R2(R2(dAliquota / 100 * (R2(dValor * dBase) / 100)));
    // Added after the ICMS part is complete. For parts and vehicles the sum is still 0 when any
    // condition of the PIS/COFINS block above failed; a free-description line depends on this
    // switch alone.
    if (bSomaPisCofins)
      dDesonerado += item.tipo == TItemDesonerado::DescLivre ? item.dPisMaisCofins : dPis + dCofins;
    return dDesonerado;
  }

  // Gross-up formula: the value grossed by the rate (FCP included), for the CSTs of exemption
  // and of a reduced base; PIS and COFINS never join it.
  const double I = (dAliquota + dFCP) / 100;
  const QString sCST = trib.Texto(0, u"CODIGO_CST"_qs).trimmed();
  // Each CST is listed with and without its leading zero because the stored code is compared as
  // text.
  static const QStringList lIsentas{u"030"_qs, u"30"_qs,  u"040"_qs, u"40"_qs,  u"041"_qs,
                                    u"41"_qs,  u"050"_qs, u"50"_qs,  u"090"_qs, u"90"_qs};
  static const QStringList lReducao{u"020"_qs, u"20"_qs, u"070"_qs, u"70"_qs};
  // The value is taken as net of tax, so it is grossed up first and the rate is applied to the
  // result. Leaving R2 aside, 880 at 12 percent gives 880 / 0.88 = 1000, and 12 percent of that is
  // 120.
  if (lIsentas.contains(sCST))
    return R2(R2(Divide(dValor, 1 - I) * I));
  if (lReducao.contains(sCST)) {
    const double dReducao = trib.Real(0, u"PERC_RED_BASE_ICM"_qs);
    // PERC_RED_BASE_ICM wins when it is above 0; otherwise BASE_ICM serves as the reduction.
    const double R = dReducao > 0 ? dReducao : dBaseICM;
    // A combined rate of 100 percent would make the divisor of the next formula zero.
    if (1 - I == 0)
      return 0;
    // The relief is the tax saved by the reduction. Leaving R2 aside, 800 at 20 percent with a
    // reduction of 50 gives 800 * (1 - 0.5 * 0.2) / 0.8 = 900, less the 800 itself, so 100. A
    // reduction of 0 gives 0.
    return R2(R2(dValor * (1 - (1 - R / 100) * I) / (1 - I) - dValor));
  }
  // Under the gross-up formula, a CST in neither list has no relief.
  return 0;
}

// Entry point for a part. It takes no tax code or operation because the shared calculation reads
// the first from the stock item and looks the second up.
double TdmFuncoesGeraisServer::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao,
                                               double PValLiquidoItem_I, TDBXCallback* cbPfMensagem, int pEmpresa,
                                               int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal)
{
  return CalculaICMSDesonerado({.tipo = TItemDesonerado::Peca,
                                .iCliente = PCodigoCliente,
                                .sTipoTransacao = PCodigoTransacao,
                                .dValor = PValLiquidoItem_I,
                                .iEmpresa = pEmpresa,
                                .iRevenda = pRevenda,
                                .iIndicadorPresenca = PIndicadorPresenca,
                                .bConsumidorFinal = PConsumidorFinal,
                                .iItem = PCodigoItem},
                               cbPfMensagem);
}

// Entry point for a vehicle. Passing a tax code below 1 asks the calculation to use the code
// stored with the vehicle.
double TdmFuncoesGeraisServer::CalculaICMSDesoneradoVeiculo(const QString& PVeiculo, int PCodigoCliente,
                                                            const QString& PCodigoTransacao,
                                                            int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo,
                                                            TDBXCallback* cbPfMensagem, int pEmpresa, int pRevenda,
                                                            int PIndicadorPresenca, bool PConsumidorFinal)
{
  return CalculaICMSDesonerado({.tipo = TItemDesonerado::Veiculo,
                                .iCliente = PCodigoCliente,
                                .sTipoTransacao = PCodigoTransacao,
                                .dValor = PValLiquidoVeiculo,
                                .iEmpresa = pEmpresa,
                                .iRevenda = pRevenda,
                                .iIndicadorPresenca = PIndicadorPresenca,
                                .bConsumidorFinal = PConsumidorFinal,
                                .sVeiculo = PVeiculo,
                                .iCodTributacao = PCodigoTributacaoVeiculo},
                               cbPfMensagem);
}

// Entry point for a free-description line. No record stands behind such a line, so the caller
// supplies the tax code, the operation and the PIS/COFINS sum. There is no final-consumer
// argument, since the flag is read only for parts and vehicles.
double TdmFuncoesGeraisServer::CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString& PCodigoTransacao,
                                                              int PCodigoTributacao, int PCodigoOperacao,
                                                              double PValLiquido, TDBXCallback* cbPfMensagem,
                                                              int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                                              double PValorPisMaisValorCofins)
{
  return CalculaICMSDesonerado({.tipo = TItemDesonerado::DescLivre,
                                .iCliente = PCodigoCliente,
                                .sTipoTransacao = PCodigoTransacao,
                                .dValor = PValLiquido,
                                .iEmpresa = pEmpresa,
                                .iRevenda = pRevenda,
                                .iIndicadorPresenca = PIndicadorPresenca,
                                .iCodTributacao = PCodigoTributacao,
                                .iCFOP = PCodigoOperacao,
                                .dPisMaisCofins = PValorPisMaisValorCofins},
                               cbPfMensagem);
}

// ---------------------------------------------------------------- ICMS-ST, FCP-ST and DIFAL

void TdmFuncoesGeraisServer::CalculaValorICMSRetido(
    const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
    double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
    double ICMS_Interestadual, double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido,
    double& Valor_ICMS_Operacao_Propria, double& PValFCP, const QString& PSuframa, double ValorTotalItemICMSNormal,
    double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString& PSomaIPIICMSCalcST,
    double PctBaseICMSRetido, const QString& PUFCliente, double PPctFECP, double PAliqFCPST,
    bool PbFCPCompoeICMSSTDIFAL, const QString& PEhOrgaoPublico, bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto,
    int PNroOS, const QString& PConsumidorFinal)
{
  // Packs the long argument list into the input struct of the free function with the same name,
  // which does the calculation. The leading :: of that call matters: it bypasses this member
  // during name lookup.
  TEntradaICMSRetido e;
  e.PPara_ICMS_Retido = PPara_ICMS_Retido;
  e.Quantidade = Quantidade;
  e.Valor_IPI = Valor_IPI;
  e.Pct_Margem_Lucro = Pct_Margem_Lucro;
  e.Base_ICMS_Retido = Base_ICMS_Retido;
  e.Valor_Total_Item = Valor_Total_Item;
  e.Aliquota_ICMS = Aliquota_ICMS;
  e.Aliq_ICMS_Retido = Aliq_ICMS_Retido;
  e.ICMS_Interestadual = ICMS_Interestadual;
  // The one input that is not an argument: it is always the current dealership's state.
  e.UFRevenda = pPvAplicacao->UFRevenda();
  e.PSuframa = PSuframa;
  e.ValTotItemICMSNormal = ValorTotalItemICMSNormal;
  e.PPctCargaTribMedia = PPctCargaTribMedia;
  e.PUtilizaSuframaNordeste = PUtilizaSuframaNordeste;
  e.PSomaIPIICMSCalcST = PSomaIPIICMSCalcST;
  e.PctBaseICMSRetido = PctBaseICMSRetido;
  e.PUFCliente = PUFCliente;
  e.PPctFECP = PPctFECP;
  e.PAliqFCPST = PAliqFCPST;
  e.PbFCPCompoeICMSSTDIFAL = PbFCPCompoeICMSSTDIFAL;
  e.PEhOrgaoPublico = PEhOrgaoPublico;
  e.PbSomaICMSSTBasePCC = PbSomaICMSSTBasePCC;
  e.PValICMSComoDesconto = PValICMSComoDesconto;
  e.PNroOS = PNroOS;
  e.PConsumidorFinal = PConsumidorFinal;
  TResultadoICMSRetido r;
  // PValFCP goes both ways, so its incoming value seeds the result. The other three reference
  // arguments are output only, and their incoming values are never read.
  r.PValFCP = PValFCP;
  ::CalculaValorICMSRetido(e, r);
  // The outputs are copied only after the calculation returns, so an exception inside it leaves
  // the caller's variables as they were.
  BaseF_ICMS_Retido = r.BaseF_ICMS_Retido;
  Valor_ICMS_Retido = r.Valor_ICMS_Retido;
  Valor_ICMS_Operacao_Propria = r.Valor_ICMS_Operacao_Propria;
  PValFCP = r.PValFCP;
}

// Finds the rate by the operation and the customer's delivery state. Unlike the formula lookup
// above, it ignores ENDERECO_MALA and the billing state.
double TdmFuncoesGeraisServer::RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente,
                                                const QString& pUFRevenda)
{
  const TResultadoConsulta cli =
      pPvConexao->Consulta(QStringLiteral("select UF_ENTREGA from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                           Valores({{"CLIENTE", pCodCliente}}));
  // An unknown customer gives 0 instead of falling back to the dealership's state; that fallback
  // is only for a known customer with a blank delivery state.
  if (cli.Vazio())
    return 0;
  QString sUF = cli.Texto(0, u"UF_ENTREGA"_qs).trimmed();
  if (sUF.isEmpty())
    sUF = pUFRevenda;
  return pPvConexao
      ->Consulta(QStringLiteral("select ALIQ_FCP_ST from FAT_CFOP_UF where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                                "and CODFISCAL_OPERACAO = :CFOP and UF = cast(:UF as varchar(60))"),
                 Valores({{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"CFOP", pCodCFO}, {"UF", sUF}}))
      .Real(0, u"ALIQ_FCP_ST"_qs);
}

namespace {

// The switches of the state's GER_ESTADO row (all off without a row).
TResultadoConsulta ChavesEstado(TdmConexao& con, const QString& sUF)
{
  // Reads the three switches in one row so that the functions below share the statement. Nothing
  // is cached, and each of those functions queries again.
  return con.Consulta(QStringLiteral("select ICMSST_PELA_DIFAL, ICMSST_DIFAL_VEI_NOVO, FCP_COMPOE_ICMSST_DIFAL "
                                     "from GER_ESTADO where UF = cast(:UF as varchar(60))"),
                      Valores({{"UF", sUF}}));
}

} // namespace

bool TdmFuncoesGeraisServer::RetornaICMSSTPelaDIFAL(const QString& pUFCliente)
{
  return EhS(ChavesEstado(*pPvConexao, pUFCliente).Texto(0, u"ICMSST_PELA_DIFAL"_qs));
}

bool TdmFuncoesGeraisServer::CalculaStVeiculoNovoPorDIFAL(const QString& pUFCliente)
{
  const TResultadoConsulta r = ChavesEstado(*pPvConexao, pUFCliente);
  // The new-vehicle switch refines the general one and has no effect while ICMSST_PELA_DIFAL is
  // off.
  return EhS(r.Texto(0, u"ICMSST_PELA_DIFAL"_qs)) && EhS(r.Texto(0, u"ICMSST_DIFAL_VEI_NOVO"_qs));
}

bool TdmFuncoesGeraisServer::RetornaFCPCompoeICMSSTDIFAL(const QString& pUFCliente)
{
  return EhS(ChavesEstado(*pPvConexao, pUFCliente).Texto(0, u"FCP_COMPOE_ICMSST_DIFAL"_qs));
}
