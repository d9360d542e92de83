// Parts price selection of the server half: the parts chosen in a selection grid, or one part
// given by its values, become item rows with their prices, discounts, IPI, ICMS-ST and FCP.
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "modules/geral/GeralServer.h"

#include <cmath>
#include <stdexcept>

using namespace Tributos;

namespace {

// The ICMS-ST steps round half away from zero.
double Round2(double d) { return ArredondaCentavos(d); }

// The quotient of two stock figures when both are above 0, else 0.
double Unitario(double dValor, double dQuantidade)
{
  // The result is rounded to cents before callers multiply it: 100 over 3 units gives 33.33, and 3
  // units of that make 99.99. A zero or negative quantity gives 0 instead of a division.
  return dValor > 0 && dQuantidade > 0 ? Round2(dValor / dQuantidade) : 0.0;
}

} // namespace

void TdmFuncoesGeraisServer::InsereItemSelecao(TClientDataSet& cds, int Ordem, int itemestoque, double quantidade,
                                               double valor, double desconto, double pctdesconto, double val_frete,
                                               const TConfigSelecao& cfg, const QString& pOrdemCompraCliente,
                                               const QString& pCodItemPedidoCompra)
{
  // Tax codes, CFOP and the part itself are looked up for the application's current company and
  // dealership; cfg.CEmpresa and cfg.CRevenda serve only the available quantity further down.
  TAplicacao& apl = *pPvAplicacao;
  const int iEmpresa = apl.Empresa();
  const int iRevenda = apl.Revenda();

  // 1. Person kind and the item's total indicator.
  const QString sPessoa = cfg.pFisjur.left(1);
  // The indicator stays 1 when pFisjur holds only the person kind; otherwise its third character
  // is read, so "F;0" gives person "F" and indicator 0. A character that is no digit throws here,
  // before a row has been appended.
  int iIndTot = 1;
  if (cfg.pFisjur.size() >= 2) {
    bool bNumero = false;
    iIndTot = cfg.pFisjur.mid(2, 1).toInt(&bNumero);
    if (!bNumero)
      throw std::invalid_argument(
          QStringLiteral("'%1' não é um valor inteiro válido.").arg(cfg.pFisjur.mid(2, 1)).toStdString());
  }

  // 2. The part with its dealership row and category; the numbers stand in the text so that its
  // public price is read from the dealership's price table.
  const TResultadoConsulta p = pPvConexao->Consulta(
      u"select PIE.PRECO_PUBLICO_ATUAL, PIE.ITEM_ESTOQUE_PUB, PIE.ALIQUOTA_IPI, PIE.IPI_VENDA, "
      u"PIE.CODIGO_TRIBUTACAO_S, "
      "PIE.CODIGO_TRIBUTACAO_BONIF, PIE.DES_ITEM_ESTOQUE, PIE.CATEGORIA, PIE.LOTE_ECONOMICO, PIE.FORNECEDOR, "
      "PIE.POSICAO_FISCAL, PIE.ITEM_DE_FABRICA, PIE.PCT_PIS_IMPORTA, PIR.BASE_ICMS_RETIDO, PIR.QTD_CONTABIL, "
      "PIR.VAL_ESTOQUE_SEM_ICMSRET, PIR.PCT_MARGEM_LUCRO MARGEM_REVENDA, PIR.QTD_PERTENCE_TERCEIROS, "
      "PIR.LOCACAO_ZONA, PIR.LOCACAO_RUA, PIR.LOCACAO_ESTANTE, PIR.LOCACAO_PRATELEIRA, PIR.LOCACAO_NUMERO, "
      "CAT.PCT_MARGEM_LUCRO MARGEM_CATEGORIA from PEC_ITEM_ESTOQUE PIE "
      "left join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIE.EMPRESA and PIR.REVENDA = %2 "
      "and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE "
      "left join PEC_CATEGORIA CAT on CAT.EMPRESA = PIE.EMPRESA and CAT.CATEGORIA = PIE.CATEGORIA "
      "where PIE.EMPRESA = %1 and PIE.ITEM_ESTOQUE = %3"_qs.arg(iEmpresa)
          .arg(iRevenda)
          .arg(itemestoque));
  // Both helpers read row 0 of the part query. Its left joins keep the part's row even when it has
  // no dealership row or category.
  const auto Real = [&p](const char* pCampo) { return p.Real(0, QString::fromLatin1(pCampo)); };
  const auto Texto = [&p](const char* pCampo) { return p.Texto(0, QString::fromLatin1(pCampo)).trimmed(); };
  // This is only a starting margin: step 4 clears it when the tax code has no substitution, and
  // step 13 may replace it in mode "V" by the margin of the references.
  double dMargem = cfg.Para_ICMS_Retido == u"V" ? Real("MARGEM_REVENDA") : Real("MARGEM_CATEGORIA");
  // The stock figures are totals for the booked quantity, so they are brought down to one unit: a
  // retained base of 500 over 4 units gives 125.00.
  const double dBaseSTUnitaria = Unitario(Real("BASE_ICMS_RETIDO"), Real("QTD_CONTABIL"));
  const double dEstoqueSemST = Unitario(Real("VAL_ESTOQUE_SEM_ICMSRET"), Real("QTD_CONTABIL"));
  const double dPrecoPublico = Real("PRECO_PUBLICO_ATUAL");
  const double dAliquotaIPI = Real("ALIQUOTA_IPI");
  const QString sNCM = Texto("POSICAO_FISCAL");
  const QString sCategoria = Texto("CATEGORIA");

  // 3. Own tax code (the bonus code for bonus items) and the operation's.
  int iCodProprio = p.Inteiro(0, u"CODIGO_TRIBUTACAO_S"_qs);
  const int iCodBonificacao = p.Inteiro(0, u"CODIGO_TRIBUTACAO_BONIF"_qs);
  // Indicator 0 marks the bonus item, but the bonus code replaces the normal one only when it is
  // filled in. The choice matters beyond this step, as iCodProprio also feeds the CFOP and margin
  // lookups.
  if (iIndTot == 0 && iCodBonificacao > 0)
    iCodProprio = iCodBonificacao;
  // The part's own code is only an input here. The resulting iCodTributacao selects the ICMS
  // bases, enters the IPI check and is the code stored in the row.
  const int iCodTributacao = GeralServidor().RetornaCodTributacao(iEmpresa, iRevenda, cfg.TipoTransacao, iCodProprio,
                                                                  apl.Codigo_do_Cliente(), sNCM, 0);

  // 4. ICMS bases of that tax code.
  const TResultadoConsulta t = pPvConexao->Consulta(
      u"select SUBSTITUICAO, BASE_ICM, BASE_ICMS_NORMAL, PCT_BASE_ICMS_RETIDO from GER_CODIGO_TRIBUTACAO "
      "where EMPRESA = :EMPRESA and CODIGO_TRIBUTACAO = :CODIGO"_qs,
      Valores({{"EMPRESA", iEmpresa}, {"CODIGO", iCodTributacao}}));
  const double dBaseICM = t.Real(0, u"BASE_ICM"_qs);
  double dBaseNormal = t.Real(0, u"BASE_ICMS_NORMAL"_qs);
  // The separate normal base counts only for a customer flagged pEnquadradoSimples and only when
  // it is not 0; in the other cases both bases are the same BASE_ICM.
  if (dBaseNormal == 0 || !cfg.pEnquadradoSimples)
    dBaseNormal = dBaseICM;
  const double dPctBaseRetido = t.Real(0, u"PCT_BASE_ICMS_RETIDO"_qs);
  // A zero margin has effects further down: it rules out the own-operation ST of step 14 and,
  // unless step 13 finds a reference margin, lets pCalculaComDifal pass the customer's state to
  // the ST calculation.
  if (t.Texto(0, u"SUBSTITUICAO"_qs) != u"S")
    dMargem = 0;

  // 5. The shelf location.
  QStringList lLocacao;
  // The order of the names is the order of the printed location. An empty part still adds its
  // blank to the joined text.
  for (const char* pCampo : {"LOCACAO_ZONA", "LOCACAO_RUA", "LOCACAO_ESTANTE", "LOCACAO_PRATELEIRA", "LOCACAO_NUMERO"})
    lLocacao.append(p.Texto(0, QString::fromLatin1(pCampo)));

  // 6. The row.
  const auto Campo = [&cds](const char* pNome) { return cds.FieldByName(QString::fromLatin1(pNome)); };
  // Fields reached through Campo must exist in the selection dataset. Those that a caller's
  // dataset may lack are looked up with FindField and tested before use.
  const auto Zera = [&](std::initializer_list<const char*> lCampos) {
    for (const char* pNome : lCampos)
      Campo(pNome)->SetAsFloat(0);
  };
  // The row stays in edit from here on, so each early return below has to post it first; a return
  // without Post would leave the item unfinished.
  cds.Append();
  Campo("ORDEM")->SetValue(Ordem);
  Campo("ITEM_ESTOQUE")->SetValue(itemestoque);
  const QString sPublico = Texto("ITEM_ESTOQUE_PUB");
  Campo("ITEM_ESTOQUE_PUB")->SetValue(sPublico);
  Campo("ITEM_ESTOQUE_PUB_PAF")->SetValue(CompletaCampo(sPublico, u"N"_qs, 14));
  Campo("DES_ITEM_ESTOQUE")->SetValue(Texto("DES_ITEM_ESTOQUE"));
  Campo("LOTE_ECONOMICO")->SetValue(p.Valor(0, u"LOTE_ECONOMICO"_qs));
  Campo("FORNECEDOR")->SetValue(p.Valor(0, u"FORNECEDOR"_qs));
  Campo("LOCACAO")->SetValue(lLocacao.join(u' '));
  Campo("QUANTIDADE")->SetAsFloat(quantidade);
  Campo("VALOR")->SetAsFloat(valor);
  Campo("VAL_UNITARIO_4CASAS")->SetAsFloat(valor);
  Campo("PCT_MARGEM_LUCRO")->SetAsFloat(dMargem);
  Campo("PCT_PIS_IMPORTA")->SetAsFloat(Real("PCT_PIS_IMPORTA"));
  bool bNCMNumero = false;
  // The row keeps the fiscal position as a number: "01012100" becomes 1012100, and a text with
  // dots or letters becomes 0. The tax lookups go on using the text in sNCM.
  const qint64 iNCM = sNCM.toLongLong(&bNCMNumero);
  Campo("POSICAO_FISCAL")->SetValue(bNCMNumero ? iNCM : 0);
  Campo("PCT_BASE_ICMS_RETIDO")->SetAsFloat(dPctBaseRetido);
  Campo("QTDE_DISPONIVEL")
      ->SetAsFloat(GeralServidor().MovimentaItem(pPvConexao->SQLConnection(), cfg.CEmpresa, cfg.CRevenda, itemestoque,
                                                 u"DISPONIVEL"_qs, u"BALCAO"_qs, 0, true));
  Campo("QTD_PERTENCE_TERCEIROS")->SetAsFloat(Real("QTD_PERTENCE_TERCEIROS"));
  // The stored code is the one found for the operation, not the one registered with the part.
  if (TField* f = cds.FindField(u"CODIGO_TRIBUTACAO_S"_qs))
    f->SetValue(iCodTributacao);

  // 7. Discount.
  double dDesconto = desconto;
  // A negative discount also lands here and is stored by its absolute value, -0.50 as 0.50, with
  // the percentage taken as given.
  if (desconto < 0.001) {
    dDesconto = std::fabs(desconto);
    Campo("PCT_DESCONTO")->SetAsFloat(pctdesconto);
  } else {
    // The percentage is kept only when the net price falls below the reference price. At a
    // reference of 100, an item of 110 with 10 off nets 100 and shows 0%, whereas 100 with 10 off
    // nets 90 and keeps its percentage.
    const double dPreco = RetornaPrecoPublico(cfg.pValorizacao, cfg.pUsaPrecoMarkUp, itemestoque);
    Campo("PCT_DESCONTO")->SetAsFloat(dPreco - (valor - desconto) <= 0.001 ? 0.0 : pctdesconto);
  }
  Campo("VALOR_DESCONTO")->SetAsFloat(dDesconto);
  // The discount is per unit, so it is taken off before multiplying: (100 - 10) * 3 = 270.
  Campo("VALOR_TOTAL")->SetAsFloat((valor - dDesconto) * quantidade);
  const double dValorTotal = (valor - dDesconto) * quantidade;

  // 8. IPI.
  double dValorIPI = 0;
  // Subtype "D" records the base and rate without computing an amount, so dValorIPI stays 0 for
  // the ST bases below.
  if (apl.Tributa_IPI_Pecas() && cfg.SubTipoTransacao == u"D") {
    Campo("BASE_IPI")->SetAsFloat(valor - dDesconto);
    Campo("ALIQUOTA_IPI")->SetAsFloat(dAliquotaIPI);
  } else if (apl.Tributa_IPI_Pecas() && EhS(Texto("IPI_VENDA")) && EhS(cfg.pIpiVendaTransacao) &&
             !EnquadramentoIPI(iEmpresa, iRevenda, cfg.TipoTransacao, iCodTributacao, apl.Codigo_do_Cliente()) &&
             iIndTot == 1) {
    // Subtype "T" taxes the full value or the public price, without the discount; the other
    // subtypes tax the discounted price.
    double dBaseIPI = valor - dDesconto;
    if (cfg.SubTipoTransacao == u"T")
      dBaseIPI = cfg.pCalculaIPIValorizacao ? valor : dPrecoPublico;
    // Freight is added once for the row, after the quantity is applied: a base of 50, 2 units,
    // freight 10 and a rate of 5% give (100 + 10) * 5 / 100 = 5.50.
    dValorIPI = Round2((dBaseIPI * quantidade + val_frete) * dAliquotaIPI / 100);
    Campo("BASE_IPI")->SetAsFloat(dBaseIPI + val_frete);
    Campo("ALIQUOTA_IPI")->SetAsFloat(dAliquotaIPI);
    Campo("VALOR_IPI")->SetAsFloat(dValorIPI);
  } else {
    Zera({"BASE_IPI", "ALIQUOTA_IPI", "VALOR_IPI"});
  }

  // 9. The ICMS fields start clear.
  Zera({"BASE_ICMS_RETIDO_UNITARIO", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ALIQUOTA_ICMS", "ICMS_RETIDO",
        "ICMS_INTERESTADUAL", "BASE_ICMS_OPERACAO_PROPRIA", "VAL_ICMS_OPER_PROPRIA", "VAL_BCFCP_ST", "VAL_FCP_ST"});
  Campo("CATEGORIA_PECAS_ST")->SetValue(QString());
  Campo("BASE_ICMS")->SetAsFloat(dBaseICM);
  Campo("BASE_ICMS_NORMAL")->SetAsFloat(dBaseNormal);
  // An empty argument leaves the field untouched instead of writing an empty text over it.
  if (TField* f = cds.FindField(u"ORDEM_COMPRA_CLIENTE"_qs); f && !pOrdemCompraCliente.isEmpty())
    f->SetValue(pOrdemCompraCliente);
  if (TField* f = cds.FindField(u"COD_ITEM_PEDIDO_COMPRA"_qs); f && !pCodItemPedidoCompra.isEmpty())
    f->SetValue(pCodItemPedidoCompra);
  Campo("INDTOT")->SetValue(iIndTot);

  // 10-12. Whether ST is considered.
  bool bCategoria = cfg.Categoria_Pecas_ST.isEmpty() || cfg.Categoria_Pecas_ST == sCategoria;
  // The own-operation ST needs a margin, which step 4 leaves only to codes with substitution, and
  // a unit stock value without ST, which needs a booked quantity above 0.
  const bool bOperacaoPropria = cfg.CalculaICMRetVendaDE == u"S" && dMargem > 0 && dEstoqueSemST > 0;
  if (bOperacaoPropria)
    bCategoria = false;
  const int iCFOP =
      GeralServidor().RetornaCFO(iEmpresa, iRevenda, apl.UFRevenda(), cfg.TipoTransacao, apl.Codigo_do_Cliente(),
                                 iCodProprio, u"P"_qs, QString(), sNCM, cfg.PIndicadorPresenca, 0);
  // Without a CFOP (-1) no ST is considered, whatever the other conditions say. With one, any of
  // three routes is enough: an ST mode other than "N" for a fitting category, the own operation,
  // or a person "F" in the state MT with a transaction type.
  const bool bConsideraST =
      iCFOP != -1 && ((!cfg.Para_ICMS_Retido.isEmpty() && cfg.Para_ICMS_Retido != u"N" && bCategoria) ||
                      bOperacaoPropria || (cfg.pUFCliente == u"MT" && sPessoa == u"F" && !cfg.TipoTransacao.isEmpty()));
  // The row is complete at this point: prices, discount and IPI are filled and the ST fields keep
  // the zeros of step 9.
  if (!bConsideraST) {
    cds.Post();
    return;
  }

  // 13. The CFOP's ST settings and the margin of the references.
  const TResultadoConsulta o = pPvConexao->Consulta(
      u"select SOMA_ICMS_RETIDO_NOTA, SOMA_ICMS_RETIDO_NOTA_DE, SOMA_ICMS_RETIDO_NOTA_PF, ALIQUOTA_ICMS, ICMS_RETIDO, "
      "CALCULAR_ICMS_ST_BRUTO, PCT_FECOP from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
      "and CODFISCAL_OPERACAO = :CFOP"_qs,
      Valores({{"EMPRESA", iEmpresa}, {"REVENDA", iRevenda}, {"CFOP", iCFOP}}));
  if (cfg.Para_ICMS_Retido == u"V") {
    const double dMargemRef = BuscaPercMargemLucro(iEmpresa, iRevenda, apl.Codigo_do_Cliente(), iCodProprio,
                                                   cfg.TipoTransacao, apl.UFRevenda(), sNCM, Texto("ITEM_DE_FABRICA"));
    // A reference margin replaces the earlier one only when it is above 0. The field is rewritten
    // because step 6 stored the earlier margin; bOperacaoPropria was decided before and does not
    // change.
    if (dMargemRef > 0)
      dMargem = dMargemRef;
    Campo("PCT_MARGEM_LUCRO")->SetAsFloat(dMargem);
  }
  const QString sBruto = o.Texto(0, u"CALCULAR_ICMS_ST_BRUTO"_qs).trimmed();
  Campo("CALCULAR_ICMS_ST_BRUTO")->SetValue(sBruto);
  const double dAliquotaICMS = o.Real(0, u"ALIQUOTA_ICMS"_qs);
  const double dAliquotaST = o.Real(0, u"ICMS_RETIDO"_qs);
  const double dPctFECOP = o.Real(0, u"PCT_FECOP"_qs);

  // 14. ST over the dealership's own operation.
  if (bOperacaoPropria && dAliquotaST > 0) {
    // CalculaValorICMSRetidoOP returns its base, ST and own ICMS through the last three arguments.
    // It works from the unit stock value without ST and the discounted total of the row.
    double dBase = 0, dST = 0, dProprio = 0;
    CalculaValorICMSRetidoOP(quantidade, dEstoqueSemST, dValorTotal, dMargem, dAliquotaST, dBase, dST, dProprio);
    // Only a negative ST clears the fields, the margin included; a result of exactly 0 is still
    // written with its base and rate.
    if (dST < 0) {
      Zera({"VAL_ICMS_OPER_PROPRIA", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ICMS_RETIDO", "PCT_MARGEM_LUCRO"});
    } else {
      Campo("BASE_ICMS_OPERACAO_PROPRIA")->SetAsFloat(dEstoqueSemST);
      Campo("VAL_ICMS_OPER_PROPRIA")->SetAsFloat(dProprio);
      Campo("VALOR_ICMS_RETIDO")->SetAsFloat(dST);
      Campo("BASE_ICMS_RETIDO")->SetAsFloat(dBase);
      Campo("ICMS_RETIDO")->SetAsFloat(dAliquotaST);
      Campo("PCT_MARGEM_LUCRO")->SetAsFloat(dMargem);
    }
    // The own operation ends the method, so the ordinary ST below never overwrites its values.
    // With an ST rate of 0 this block is skipped and the ordinary rules apply.
    cds.Post();
    return;
  }

  // 15. Ordinary ST, when the CFOP adds it to the invoice.
  if (!EhS(o.Texto(0, u"SOMA_ICMS_RETIDO_NOTA"_qs)) && !EhS(o.Texto(0, u"SOMA_ICMS_RETIDO_NOTA_DE"_qs)) &&
      !EhS(o.Texto(0, u"SOMA_ICMS_RETIDO_NOTA_PF"_qs))) {
    cds.Post();
    return;
  }
  double dBaseRetido = 0, dBaseUnitaria = 0;
  // Mode "B" uses the retained base held in stock, "V" the public price plus the IPI of step 8,
  // and other modes the public price alone. A part without a booked quantity has base 0 in mode
  // "B" and so ends without ST.
  if (cfg.Para_ICMS_Retido == u"B") {
    dBaseRetido = dBaseSTUnitaria * quantidade;
    dBaseUnitaria = dBaseSTUnitaria;
  } else if (cfg.Para_ICMS_Retido == u"V") {
    dBaseRetido = dValorIPI + dPrecoPublico * quantidade - dDesconto;
    dBaseUnitaria = dValorIPI + dPrecoPublico - dDesconto;
  } else {
    dBaseRetido = dPrecoPublico * quantidade;
    dBaseUnitaria = dPrecoPublico - dDesconto;
  }
  Campo("BASE_ICMS_RETIDO")->SetAsFloat(dBaseRetido);
  Campo("BASE_ICMS_RETIDO_UNITARIO")->SetAsFloat(dBaseUnitaria);
  double dBaseF = 0, dST = 0, dProprio = 0, dFCP = 0;
  // dBaseRetido decides whether anything is calculated; the calculation itself receives the unit
  // base and the quantity. When it is skipped, dST stays 0 and step 16 clears the fields.
  if (dBaseRetido > 0) {
    const double dBruto = EhS(sBruto) ? dValorTotal + dDesconto : dValorTotal;
    // The reduced base percentage wins when it is above 0: a total of 200 at 70% gives 140, and
    // with no reduced percentage and a BASE_ICM of 100 it stays 200.
    const double dTotalST = dBruto * ((dPctBaseRetido > 0 ? dPctBaseRetido : dBaseICM) / 100);
    const double dTotalNormal = dValorTotal * ((dBaseNormal > 0 ? dBaseNormal : dBaseICM) / 100);
    // This member outlives the item, so it is assigned for each calculation, empty included;
    // otherwise the state set for one part would carry over to the next.
    sPvUFClienteAux = cfg.pCalculaComDifal && std::fabs(dMargem) <= 0.001 ? cfg.pUFCliente : QString();
    // The results come back in dBaseF, dST, dProprio and dFCP. The totals passed are already
    // reduced by their base percentages, so they must not be reduced again on the way in.
    CalculaValorICMSRetido(cfg.Para_ICMS_Retido, quantidade, dValorIPI, dMargem, dBaseUnitaria, dTotalST, dAliquotaICMS,
                           dAliquotaST, cfg.ICMS_InterEstadual, dBaseF, dST, dProprio, dFCP, cfg.pSuframa, dTotalNormal,
                           cfg.pPctCargaTribMedia, false, cfg.pSomaIPIICMSCalcST, dPctBaseRetido, sPvUFClienteAux,
                           dPctFECOP,
                           RetornaAliqFCPST(iEmpresa, iRevenda, iCFOP, apl.Codigo_do_Cliente(), apl.UFRevenda()),
                           RetornaFCPCompoeICMSSTDIFAL(cfg.pUFCliente), u"N"_qs, false, 0, 0, u"S"_qs);
  }

  // 16. The ST values, or none.
  if (!(dST > 0)) {
    // The bases written before the calculation are cleared too, so a row without ST shows no base.
    // The negated test also sends a result that is not a number here.
    Zera({"BASE_ICMS_RETIDO_UNITARIO", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ALIQUOTA_ICMS", "ICMS_RETIDO",
          "ICMS_INTERESTADUAL", "ALIQ_ICMS_COMB_POBRE", "VAL_ICMS_COMB_POBREZA", "VAL_BC_FCP"});
    Campo("CATEGORIA_PECAS_ST")->SetValue(QString());
  } else {
    // The calculated base replaces the provisional one written before the calculation; the unit
    // base stays as written there.
    Campo("BASE_ICMS_RETIDO")->SetAsFloat(dBaseF);
    Campo("VALOR_ICMS_RETIDO")->SetAsFloat(dST);
    Campo("ALIQUOTA_ICMS")->SetAsFloat(dAliquotaICMS);
    Campo("ICMS_RETIDO")->SetAsFloat(dAliquotaST);
    Campo("ICMS_INTERESTADUAL")->SetAsFloat(cfg.ICMS_InterEstadual);
    Campo("CATEGORIA_PECAS_ST")->SetValue(sCategoria);
    Campo("ALIQ_ICMS_COMB_POBRE")->SetAsFloat(dPctFECOP);
    Campo("VAL_ICMS_COMB_POBREZA")->SetAsFloat(dFCP);
    // The FCP base is the ST base and is filled only when there is an FCP amount to go with it.
    if (dFCP > 0)
      Campo("VAL_BC_FCP")->SetAsFloat(dBaseF);
  }
  cds.Post();
}

void TdmFuncoesGeraisServer::InsereSelecao(
    TPacoteDados& pcdsSelecao, const TPacoteDados& pcdsSelecionado, const QString& Para_ICMS_Retido,
    const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda, const QString& pValorizacao,
    const QString& SubTipoTransacao, const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST,
    const QString& CalculaICMRetVendaDE, const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa,
    const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
    double pPctCargaTribMedia, const QString& pCampoOrdem, const QString& pCampoCodigo, const QString& pCampoQuantidade,
    const QString& pCampoPreco, const QString& pCampoDesconto, const QString& pCampoPreco4Casas,
    const QString& pCampoPerDesconto, int PIndicadorPresenca, bool pCalculaComDifal)
{
  // The values are matched by position to the members of TConfigSelecao. Many neighbours are
  // strings, so two swapped entries would still compile; InsereUmItem repeats the same order.
  const TConfigSelecao cfg{Para_ICMS_Retido,   TipoTransacao,        pEnquadradoSimples, CEmpresa,
                           CRevenda,           pValorizacao,         SubTipoTransacao,   pIpiVendaTransacao,
                           Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,         pFisjur,
                           pSuframa,           pSomaIPIICMSCalcST,   pUsaPrecoMarkUp,    pCalculaIPIValorizacao,
                           ICMS_InterEstadual, pPctCargaTribMedia,   PIndicadorPresenca, pCalculaComDifal};
  TClientDataSet cdsSelecao, cdsSelecionado;
  cdsSelecao.SetData(pcdsSelecao);
  cdsSelecionado.SetData(pcdsSelecionado);
  // Fields named by the caller must exist, whereas the texts read through Texto are optional: a
  // missing column gives an empty string, which InsereItemSelecao does not write.
  const auto Numero = [&cdsSelecionado](const QString& sCampo) {
    return cdsSelecionado.FieldByName(sCampo)->AsFloat();
  };
  const auto Texto = [&cdsSelecionado](const char* pCampo) {
    const TField* f = cdsSelecionado.FindField(QString::fromLatin1(pCampo));
    return f ? f->AsString() : QString();
  };
  // Parts of four decimals take their price from the four-decimal field in the parts counter.
  const bool bQuatroCasas =
      (pPvAplicacao->TipoMarca() == u"P" || bPvUtiliza4DecimaisPecas) && pPvAplicacao->UltimoMenuChamado() == 81000;
  for (cdsSelecionado.First(); !cdsSelecionado.Eof(); cdsSelecionado.Next()) {
    // Freight is optional in the grid; without the column it counts as 0 in the IPI calculation.
    const TField* fFrete = cdsSelecionado.FindField(u"VAL_FRETE"_qs);
    const double dFrete = fFrete ? fFrete->AsFloat() : 0.0;
    const int iOrdem = pCampoOrdem.isEmpty() ? 0 : int(Numero(pCampoOrdem));
    const int iItem = int(Numero(pCampoCodigo));
    // The field names build on one another: a price is read only when a quantity field is named,
    // and a discount only when a price field is too. With no quantity field the part enters as 1
    // unit at price 0.
    double dQuantidade = 1, dValor = 0, dDesconto = 0, dPct = 0;
    if (!pCampoQuantidade.isEmpty()) {
      dQuantidade = Numero(pCampoQuantidade);
      if (!pCampoPreco.isEmpty()) {
        dValor = Numero(bQuatroCasas ? pCampoPreco4Casas : pCampoPreco);
        if (!pCampoDesconto.isEmpty()) {
          const double dDescontoTotal = Numero(pCampoDesconto);
          // The grid holds the discount of the whole row, while InsereItemSelecao expects it per
          // unit: 30.00 over 4 units goes in as 7.50. Totals of up to half a cent count as none.
          dDesconto = std::fabs(dDescontoTotal) > 0.005 ? Divide(dDescontoTotal, dQuantidade) : 0.0;
          dPct = pCampoPerDesconto.isEmpty() ? 0.0 : Numero(pCampoPerDesconto);
        }
      }
    }
    InsereItemSelecao(cdsSelecao, iOrdem, iItem, dQuantidade, dValor, dDesconto, dPct, dFrete, cfg,
                      Texto("ORDEM_COMPRA_CLIENTE"), Texto("COD_ITEM_PEDIDO_COMPRA"));
  }
  // The caller's packet is replaced only after the last part, so an exception on the way leaves it
  // without a partial result.
  pcdsSelecao = cdsSelecao.Data();
}

void TdmFuncoesGeraisServer::InsereUmItem(
    int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto, double val_frete,
    TPacoteDados& pcdsSelecao, const QString& Para_ICMS_Retido, const QString& TipoTransacao, bool pEnquadradoSimples,
    int CEmpresa, int CRevenda, const QString& pValorizacao, const QString& SubTipoTransacao,
    const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE,
    const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
    bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia,
    const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra, int PIndicadorPresenca,
    bool pCalculaComDifal)
{
  const TConfigSelecao cfg{Para_ICMS_Retido,   TipoTransacao,        pEnquadradoSimples, CEmpresa,
                           CRevenda,           pValorizacao,         SubTipoTransacao,   pIpiVendaTransacao,
                           Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,         pFisjur,
                           pSuframa,           pSomaIPIICMSCalcST,   pUsaPrecoMarkUp,    pCalculaIPIValorizacao,
                           ICMS_InterEstadual, pPctCargaTribMedia,   PIndicadorPresenca, pCalculaComDifal};
  TClientDataSet cdsSelecao;
  cdsSelecao.SetData(pcdsSelecao);
  // The discount goes through undivided here, so the caller must give it per unit, unlike the row
  // total that InsereSelecao reads from the grid.
  InsereItemSelecao(cdsSelecao, Ordem, itemestoque, quantidade, valor, desconto, pctdesconto, val_frete, cfg,
                    pOrdemCompraCliente, pCodItemPedidoCompra);
  pcdsSelecao = cdsSelecao.Data();
}
