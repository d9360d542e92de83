/*
 * Builds the det elements of a document in one pass over the model's products. GeraDet ties each
 * product to its new element and its number in a TItemEscrita, and the item functions read the
 * model and write the element through that object. Product data comes first, then the taxes, then
 * the additional text. In layout 4.00 the note's reform flag and modality decide whether an item
 * carries the classic taxes, those of the reform or both. Values of ide, emit and dest are read
 * back from the document, so they must already be there. An item for which no ICMS group is found
 * ends the whole write with an exception.
 */
#pragma once
// Item writer of every layout (GeraDet): one det per entry of the model's Produtos, with its
// product group, its taxes and the det children after them. The document writer of a layout calls
// GeraDet once, after the header groups and before the totals, with the state of its write.

#include "app/Texto.h"
#include "fiscal/writer/EscritorContribuicoes.h"
#include "fiscal/writer/EscritorReforma.h"
#include "fiscal/writer/EscritorSimplesIPI.h"

namespace EscritorItens {

// Writes one declaration with a single adi, since it takes one DI from the product. GeraProd calls
// it only when number, place and state of clearance are all filled.
template <class TIt>
void GeraDI(const TIt& Item)
{
  const TDI& DI = *Item.Produto.DI();
  const auto G = Item.Det.Get_prod().Get_DI().Add();
  G.Set_nDI(DI.nDI());
  G.Set_dDI(FormataData(DI.dDI()));
  G.Set_xLocDesemb(TrocaCaracteresEspeciais(DI.xLocDesemb()));
  G.Set_UFDesemb(DI.UFDesemb());
  G.Set_dDesemb(FormataData(DI.dDesemb()));
  if constexpr (TIt::Versao != tv200) {
    G.Set_tpViaTransp(DI.tpViaTransp());
    // Reads back the value set just above, so the two lines cannot change places. AFRMM is a levy
    // on sea freight, hence the limit to code 1, sea transport.
    if (TextoEscrito(G, {"tpViaTransp"}) == u"1")
      G.Set_vAFRMM(Dec2(DI.vAFRMM()));
    // The importer itself brings the goods in: intermediation code 3 with the issuer's CNPJ and UF.
    G.Set_tpIntermedio(QStringLiteral("3"));
    G.Set_CNPJ(TextoEscrito(Item.Escrita.Inf, {"emit", "CNPJ"}));
    G.Set_UFTerceiro(TextoEscrito(Item.Escrita.Inf, {"emit", "enderEmit", "UF"}));
  }
  G.Set_cExportador(DI.cExportador());
  const auto Adi = G.Get_adi().Add();
  Adi.Set_nAdicao(FormataInteiro(DI.nAdicao()));
  Adi.Set_nSeqAdic(FormataInteiro(DI.nSeqAdic()));
  Adi.Set_cFabricante(DI.cFabricante());
  if (DI.vDescDI() > 0)
    Adi.Set_vDescDI(Dec2(DI.vDescDI()));
}

inline QString CodigoOperacaoVeiculo(TTipoOperacaoVeic Operacao)
{
  switch (Operacao) {
  case toVendaConcessionaria: return QStringLiteral("1");
  case toFaturamentoDireto: return QStringLiteral("2");
  case toVendaDireta: return QStringLiteral("3");
  case toOutros: return QStringLiteral("0");
  }
  // Reached only by a value outside the four cases. With no default label, the compiler can warn
  // when the enum gains a value.
  return QString();
}

// Copies the vehicle data without testing single fields; the chassis check in GeraProd decides
// whether the group exists at all. Two elements have model fields of another name: cilin comes
// from CM3 and CMT from CMKG.
template <class TIt>
void GeraVeiculo(const TIt& Item)
{
  const TVeiculos& Veiculo = *Item.Produto.veicProd();
  const auto G = Item.Det.Get_prod().Get_veicProd();
  G.Set_tpOp(CodigoOperacaoVeiculo(Veiculo.tpOp()));
  G.Set_chassi(Veiculo.chassi());
  G.Set_cCor(Veiculo.cCor());
  G.Set_xCor(Veiculo.xCor());
  G.Set_pot(Veiculo.pot());
  G.Set_cilin(Veiculo.CM3());
  G.Set_pesoL(Veiculo.pesoL());
  G.Set_pesoB(Veiculo.pesoB());
  G.Set_nSerie(Veiculo.nSerie());
  G.Set_tpComb(Veiculo.tpComb());
  G.Set_nMotor(Veiculo.nMotor());
  G.Set_CMT(Veiculo.CMKG());
  G.Set_dist(Veiculo.dist());
  G.Set_anoMod(FormataInteiro(Veiculo.anoMod(), 4));
  G.Set_anoFab(FormataInteiro(Veiculo.anoFab(), 4));
  G.Set_tpPint(Veiculo.tpPint());
  G.Set_tpVeic(FormataInteiro(Veiculo.tpVeic()));
  G.Set_espVeic(FormataInteiro(Veiculo.espVeic()));
  G.Set_VIN(Veiculo.VIN());
  G.Set_condVeic(FormataInteiro(Veiculo.condVeic()));
  G.Set_cMod(Veiculo.cMod());
  G.Set_cCorDENATRAN(Veiculo.cCorDENATRAN());
  G.Set_lota(FormataInteiro(Veiculo.lota()));
  G.Set_tpRest(FormataInteiro(Veiculo.tpRest()));
}

// Fuel: the state of consumption is the issuer's for a sale inside the state (CFOP 5...), else the
// recipient's; layout 2.00 always takes the recipient's.
template <class TIt>
void GeraCombustivel(const TIt& Item)
{
  const TNotaFiscalEletronica& Nota = Item.Nota();
  const auto G = Item.Det.Get_prod().Get_comb();
  G.Set_cProdANP(Item.Produto.cProdANP());
  if constexpr (TIt::Versao == tv400)
    G.Set_descANP(Item.Produto.descANP());
  // From layout 3.10 on, CFOP 5102 gives the issuer's state and 6102 the recipient's; an empty
  // CFOP also falls to the recipient.
  const bool bEmitente = TIt::Versao != tv200 && Item.Produto.CFOP().startsWith(u'5');
  G.Set_UFCons(bEmitente ? Nota.Emitente()->enderEmit()->UF() : Nota.Destinatario()->enderDest()->UF());
}

// Fills prod in the order of its elements: identification, commercial quantity and price, taxable
// quantity and price, then the optional parts. An optional part has no flag of its own in most
// cases; a filled field or a positive amount brings it in.
template <class TIt>
void GeraProd(const TIt& Item)
{
  constexpr TVersao V = TIt::Versao;
  const TProduto& P = Item.Produto;
  const TNotaFiscalEletronica& Nota = Item.Nota();
  const auto G = Item.Det.Get_prod();
  // Both unit prices, vUnCom and vUnTrib, go through this one rule, so they have the same
  // precision within a layout.
  const auto Unitario = [](double dValor) { return V == tv200 ? Dec5(dValor) : Dec10(dValor); };

  G.Set_cProd(P.cProd());
  G.Set_cEAN(P.cEAN().isEmpty() ? QStringLiteral("-") : P.cEAN());
  if constexpr (V == tv400)
    if (Nota.GeraCBarra() && !P.cBarra().trimmed().isEmpty())
      G.Set_cBarra(P.cBarra().trimmed());
  G.Set_xProd(P.xProd());
  G.Set_NCM(P.NCM());
  if constexpr (V != tv200)
    if (!P.CEST().isEmpty())
      G.Set_CEST(P.CEST());
  if constexpr (V == tv400) {
    // The scale indicator depends on the CEST: without one, neither indEscala nor CNPJFab is
    // written. The maker's CNPJ goes out only beside an "N".
    if (!P.CEST().isEmpty()) {
      G.Set_indEscala(P.IndicadorEscala() ? QStringLiteral("S") : QStringLiteral("N"));
      if (!P.IndicadorEscala() && !P.CNPJFab().isEmpty())
        G.Set_CNPJFab(P.CNPJFab());
    }
    if (!P.CodBeneficioFiscal().isEmpty())
      G.Set_cBenef(P.CodBeneficioFiscal());
    if (!P.CCredPresumido().isEmpty()) {
      const auto Credito = G.Get_gCred().Add();
      Credito.Set_cCredPresumido(P.CCredPresumido());
      Credito.Set_pCredPresumido(Dec2(P.PCredPresumido()));
      Credito.Set_vCredPresumido(Dec2(P.VCredPresumido()));
    }
    if (!P.EXTIPI().isEmpty())
      G.Set_EXTIPI(FormataInteiro(InteiroDoTexto(P.EXTIPI()), 2));
  } else if (!P.EXTIPI().isEmpty())
    G.Set_EXTIPI(P.EXTIPI());
  G.Set_CFOP(P.CFOP());
  G.Set_uCom(P.uCom());
  G.Set_qCom(Dec4(P.qCom()));
  G.Set_vUnCom(Unitario(P.vUnCom()));
  G.Set_vProd(Dec2(P.vProd()));
  G.Set_cEANTrib(P.cEANTrib().isEmpty() ? QStringLiteral("-") : P.cEANTrib());
  if constexpr (V == tv400)
    if (Nota.GeraCBarra() && !P.cBarraTrib().trimmed().isEmpty())
      G.Set_cBarraTrib(P.cBarraTrib().trimmed());
  // Later layouts pass the unit through UnidadeTributavelExportacao together with CFOP and NCM, so
  // the unit written may differ from the model's.
  if constexpr (V == tv200)
    G.Set_uTrib(P.uTrib());
  else
    G.Set_uTrib(UnidadeTributavelExportacao(Item.Escrita.Serializer, P.CFOP(), P.NCM(), P.uTrib()));
  G.Set_qTrib(Dec4(P.qTrib()));
  G.Set_vUnTrib(Unitario(P.vUnTrib()));
  // Freight, insurance, discount and other costs are left out when zero, never written as 0.00.
  if (P.vFrete() > 0)
    G.Set_vFrete(Dec2(P.vFrete()));
  if (P.vSeg() > 0)
    G.Set_vSeg(Dec2(P.vSeg()));
  if (P.vDesc() > 0)
    G.Set_vDesc(Dec2(P.vDesc()));
  if (P.vOutro() > 0)
    G.Set_vOutro(Dec2(P.vOutro()));
  G.Set_indTot(FormataInteiro(P.indTot()));
  if constexpr (V == tv400)
    if (P.indBemMovelUsado() == u"1")
      G.Set_indBemMovelUsado(QStringLiteral("1"));
  const TDI& DI = *P.DI();
  // One empty field among these three drops the whole import declaration, even if the rest of it
  // is filled.
  if (!DI.nDI().isEmpty() && !DI.xLocDesemb().isEmpty() && !DI.UFDesemb().isEmpty())
    GeraDI(Item);
  if (!P.xPed().isEmpty())
    G.Set_xPed(P.xPed());
  // Layout 4.00 takes a number made only of blanks as empty, the older ones write it. The test
  // alone trims; the value goes out as it is.
  if (V == tv400 ? !P.nItemPed().trimmed().isEmpty() : !P.nItemPed().isEmpty())
    G.Set_nItemPed(P.nItemPed());
  // Every layout, 2.00 included, has the FCI number after the order item.
  if (!P.nFCI().isEmpty())
    G.Set_nFCI(P.nFCI());
  // The chassis marks a product as a vehicle, as the ANP code below marks it as fuel.
  if (!P.veicProd()->chassi().isEmpty())
    GeraVeiculo(Item);
  if (!P.cProdANP().isEmpty())
    GeraCombustivel(Item);
}

// The classic taxes of an item in the layout's order: for a service, IPI and ISSQN (the layouts
// give a service no import tax); for goods, the ICMS group of the issuer's regime, IPI and II.
// Then PIS, COFINS with their ST groups, the ISSQN amounts and ICMSUFDest.
template <class TIt>
void GeraTributos(const TIt& Item)
{
  // When false it holds back ICMS, PIS, COFINS, their ST groups and ICMSUFDest. IPI, II and the
  // ISSQN parts are written regardless.
  const bool bICMS = Item.Escrita.GeraGruposICMS;
  if (EscritorContribuicoes::EhItemISSQN(*Item.Imposto().ISSQN())) {
    EscritorICMS::GeraIPI(Item);
    EscritorContribuicoes::GeraISSQN(Item);
  } else {
    if (bICMS) {
      // CRT 3 is the normal regime, which uses CST. Any other value, an empty one included, goes
      // to the CSOSN chain.
      const bool bGerou = Item.Nota().Emitente()->CRT() == u"3" ? EscritorICMS::GeraCadeiaCST(Item)
                                                                : EscritorICMS::GeraCadeiaCSOSN(Item);
      // The exception leaves GeraDet in the middle of its loop, with the earlier items and this
      // item's prod already in the document, so the caller must not go on with that document.
      if (!bGerou)
        throw EEscritorNFe(QStringLiteral("Item %1: não há grupo de ICMS para a situação tributária \"%2\"")
                               .arg(Item.nItem)
                               .arg(Item.ICMS().CST()));
    }
    EscritorICMS::GeraIPI(Item);
    EscritorICMS::GeraII(Item);
  }
  if (bICMS) {
    EscritorContribuicoes::GeraPIS(Item);
    EscritorContribuicoes::GeraPISST(Item);
    EscritorContribuicoes::GeraCOFINS(Item);
    EscritorContribuicoes::GeraCOFINSST(Item);
  }
  EscritorContribuicoes::GeraISSQNValores(Item);
  if constexpr (TIt::Versao != tv200)
    if (bICMS)
      EscritorContribuicoes::GeraICMSUFDest(Item);
}

// The percentage is the switch: at 0 or below no group is written, even if vIPIDevol has an
// amount.
template <class TIt>
void GeraImpostoDevol(const TIt& Item)
{
  const TImpostoDevolvido& Devolvido = *Item.Produto.ImpostoDevolvido();
  if (Devolvido.pDevol() <= 0)
    return;
  const auto G = Item.Det.Get_impostoDevol();
  G.Set_pDevol(Dec2(Devolvido.pDevol()));
  G.Get_IPI().Set_vIPIDevol(Dec2(Devolvido.vIPIDevol()));
}

template <class TEscrita>
void GeraDet(const TEscrita& Escrita)
{
  constexpr TVersao V = TEscrita::Versao;
  const TNotaFiscalEletronica& Nota = Escrita.Nota;
  const int nItens = Nota.Produtos()->Count();
  // Products are indexed from 0 and numbered from 1, so the entry at i = 0 becomes nItem 1. An
  // empty list writes no det.
  for (int i = 0; i < nItens; ++i) {
    const TProduto& Produto = *Nota.Produtos()->Items(i);
    const auto Det = Escrita.Inf.Get_det().Add();
    Det.Set_nItem(FormataInteiro(i + 1));
    // Keeps references to Escrita and Produto, so it must not outlive them; the number goes along
    // for the error message of GeraTributos.
    const TItemEscrita<TEscrita, decltype(Det)> Item{Escrita, Produto, Det, i + 1};
    GeraProd(Item);
    // Three outcomes in layout 4.00: without reform tags only the classic taxes, with them and a
    // modality other than "F" both sets, with "F" only the reform's. Older layouts have just the
    // classic taxes and no impostoDevol.
    if constexpr (V == tv400) {
      // A document of the reform alone ("F") carries none of the classic taxes.
      if (!Nota.GeraTagsReforma() || Nota.Modalidade() != u"F") {
        GeraTributos(Item);
        GeraImpostoDevol(Item);
      }
      if (Nota.GeraTagsReforma())
        GeraReforma400(Nota, Produto, Det, i + 1);
    } else
      GeraTributos(Item);
    // Text made only of blanks counts as none.
    if (!Produto.infAdProd().trimmed().isEmpty())
      Det.Set_infAdProd(TrocaCaracteresEspeciais(Produto.infAdProd(), QStringLiteral(",.%")));
    if constexpr (V == tv400)
      if (Nota.GeraTagsReforma()) {
        if (Produto.vItem() > 0)
          Det.Set_vItem(Dec2(Produto.vItem()));
        const TDFeReferenciado& Referencia = *Produto.DFeReferenciado();
        // The access key decides whether the reference exists; the item number inside it is
        // optional and left out at 0.
        if (!Referencia.ChaveAcesso().isEmpty()) {
          const auto G = Det.Get_DFeReferenciado();
          G.Set_chaveAcesso(Referencia.ChaveAcesso());
          if (Referencia.NItem() > 0)
            G.Set_nItem(FormataInteiro(Referencia.NItem()));
        }
      }
  }
}

} // namespace EscritorItens
