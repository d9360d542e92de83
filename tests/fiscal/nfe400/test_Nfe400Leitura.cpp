// Reading real NF-e 4.00 documents through the typed accessors.

#include "tests/fiscal/nfe400/PercursoTabela.h"
#include "tests/fiscal/xml/ErroXML.h"

#include "fiscal/nfe400/procNFe_v400.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <memory>

using namespace procNFe_v400;

namespace {

// The caller owns the document and keeps it in a local for the whole test, because the handles
// taken from it are read down to the last line. A failed load is reported here, yet the document
// is still returned, so the test goes on and may fail again at its first binding.
std::unique_ptr<TXMLDocument> Abre(const QString& sArquivo)
{
  auto pDoc = std::make_unique<TXMLDocument>();
  QString sErro;
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not compile in
  // a function that returns a pointer. The text in sErro is streamed after the load has run, so
  // the failure message carries the parser's reason.
  EXPECT_TRUE(pDoc->LoadFromFile(sArquivo, &sErro)) << qPrintable(sErro);
  return pDoc;
}

std::unique_ptr<TXMLDocument> AbreAmostra(const char* sNome)
{
  return Abre(ArquivoFixture(QStringLiteral("samples/nfe-4.00/") + QString::fromUtf8(sNome)));
}

std::unique_ptr<TXMLDocument> AbrePropria(const char* sNome)
{
  // NFE400_AMOSTRAS_DIR has to expand to a quoted string literal, since it is joined to "/" at
  // compile time inside QStringLiteral. An unquoted path in the build definition would not
  // compile.
  return Abre(QStringLiteral(NFE400_AMOSTRAS_DIR "/") + QString::fromUtf8(sNome));
}

} // namespace

TEST(Nfe400Leitura, NotaDeImportacaoPeloNfeProc)
{
  auto pDoc = AbreAmostra("42210775277525000178550030000266631762885493-procNFe.xml");
  // The snapshot has to come before the first accessor. Reading an element that is absent adds it
  // to the document, as EscolhaDoICMSPelaProva shows, so the comparison at the end of this test
  // holds just while the values read here exist in the sample. Put reads of absent optional values
  // in another test.
  const QString sAntes = pDoc->XML();
  const auto proc = GetNfeProc(*pDoc);
  const auto inf = proc.Get_NFe().Get_infNFe();
  EXPECT_EQ(proc.Get_versao(), "4.00");
  // The Id is the prefix NFe followed by the 44-digit access key; chNFe in the protocol below
  // holds the same key without the prefix.
  EXPECT_EQ(inf.Get_Id(), "NFe42210775277525000178550030000266631762885493");
  EXPECT_EQ(inf.Get_versao(), "4.00");

  const auto ide = inf.Get_ide();
  EXPECT_EQ(ide.Get_cUF(), "42");
  // cNF also sits inside the access key, as the eight digits before the final check digit: the key
  // ends in 76288549 and 3. The key pads the series to 003, while serie itself reads "3".
  EXPECT_EQ(ide.Get_cNF(), "76288549");
  EXPECT_EQ(ide.Get_natOp(), "Compras");
  EXPECT_EQ(ide.Get_serie(), "3");
  EXPECT_EQ(ide.Get_dhEmi(), "2021-07-22T15:05:23-03:00") << "dates pass as the document writes them";
  EXPECT_EQ(ide.Get_tpNF(), "0");
  EXPECT_EQ(ide.Get_cMunFG(), "4202404");

  const auto dest = inf.Get_dest();
  EXPECT_EQ(dest.Get_idEstrangeiro(), "EXTERIOR");
  EXPECT_EQ(dest.Get_xNome(), QString::fromUtf8("E.G.O. Elektro-Gerätebau GmbH"));
  EXPECT_EQ(dest.Get_enderDest().Get_cPais(), "0230") << "leading zeros kept";
  EXPECT_EQ(inf.Get_emit().Get_enderEmit().Get_UF(), "SC");

  const auto itens = inf.Get_det();
  // Fatal on purpose: Get_Item raises an error for an index outside the list, so a wrong count
  // should stop the test before the reads below.
  ASSERT_EQ(itens.Count(), 3);
  const auto det = itens.Get_Item(0);
  EXPECT_EQ(det.Get_nItem(), "1");
  const auto prod = det.Get_prod();
  EXPECT_EQ(prod.Get_cProd(), "0141400002");
  EXPECT_EQ(prod.Get_CFOP(), "3101");
  // Values come back as text with the decimals the document has, so "700.0000" would not match
  // "700". Comparing as numbers would hide a lost or added zero.
  EXPECT_EQ(prod.Get_qCom(), "700.0000");
  EXPECT_EQ(prod.Get_vUnCom(), "55.7455000000");
  ASSERT_EQ(prod.Get_DI().Count(), 1);
  const auto di = prod.Get_DI().Get_Item(0);
  EXPECT_EQ(di.Get_nDI(), "21/1302780-0");
  EXPECT_EQ(di.Get_dDesemb(), "2021-07-09");
  EXPECT_EQ(di.Get_tpIntermedio(), "1");
  EXPECT_EQ(di.Get_CNPJ(), "75277525000178");
  ASSERT_EQ(di.Get_adi().Count(), 1);
  EXPECT_EQ(di.Get_adi().Get_Item(0).Get_cFabricante(), "3771");

  const auto imposto = det.Get_imposto();
  EXPECT_EQ(imposto.Get_ICMS().Get_ICMS00().Get_vICMS(), "7695.11");
  EXPECT_EQ(imposto.Get_IPI().Get_cEnq(), "999");
  EXPECT_EQ(imposto.Get_IPI().Get_IPITrib().Get_pIPI(), "10.0000");
  EXPECT_EQ(imposto.Get_II().Get_vII(), "6243.50");
  EXPECT_EQ(imposto.Get_PIS().Get_PISAliq().Get_CST(), "02");

  const auto prot = proc.Get_protNFe();
  EXPECT_EQ(prot.Get_versao(), "4.00");
  EXPECT_EQ(prot.Get_infProt().Get_nProt(), "342210134258589");
  EXPECT_EQ(prot.Get_infProt().Get_cStat(), "100");
  EXPECT_EQ(prot.Get_infProt().Get_chNFe(), "42210775277525000178550030000266631762885493");

  EXPECT_EQ(pDoc->XML(), sAntes) << "reading what the document holds changes nothing";
}

// The two entry points are bound to different root elements. GetNfeProc wants the envelope that
// carries the protocol, GetNFe wants the bare note, and each refuses the other's document with an
// error instead of returning an empty binding.
TEST(Nfe400Leitura, NotaSemProtocoloPeloNFe)
{
  auto pDoc = AbreAmostra("nfe_layout4.xml");
  EXPECT_EQ(ErroXML([&] { GetNfeProc(*pDoc); }), "Interface not supported");
  // The same document is bound again after the refusal, so a failed GetNfeProc must leave it
  // usable.
  const auto inf = GetNFe(*pDoc).Get_infNFe();
  EXPECT_EQ(inf.Get_Id(), "NFe43180906929383000163550010000000261000010301");
  const auto sn = inf.Get_det().Get_Item(0).Get_imposto().Get_ICMS().Get_ICMSSN202();
  EXPECT_EQ(sn.Get_CSOSN(), "202");
  EXPECT_EQ(sn.Get_pICMSST(), "0.0000");
  const auto cobr = inf.Get_cobr();
  EXPECT_EQ(cobr.Get_fat().Get_nFat(), "173");
  ASSERT_EQ(cobr.Get_dup().Count(), 1);
  EXPECT_EQ(cobr.Get_dup().Get_Item(0).Get_dVenc(), "2018-12-31");

  auto pProc = AbreAmostra("nfe_layout4_com_prot.xml");
  EXPECT_EQ(ErroXML([&] { GetNFe(*pProc); }), "Interface not supported");
}

TEST(Nfe400Leitura, ItensEmOrdemDeDocumento)
{
  auto pDoc = AbreAmostra("spedda_nfe_41itens.xml");
  const auto itens = GetNfeProc(*pDoc).Get_NFe().Get_infNFe().Get_det();
  ASSERT_EQ(itens.Count(), 41);
  int i = 0;
  for (const auto det : itens) {
    // List positions start at 0 and nItem at 1, so position 0 must hold item "1" and position 40
    // item "41".
    EXPECT_EQ(det.Get_nItem(), QString::number(i + 1));
    // The handle from the iteration and the one fetched by index are obtained separately, and must
    // compare equal when they stand for the same element.
    EXPECT_EQ(det, itens.Get_Item(i));
    ++i;
  }
  // Without this check an iteration that ended early, or never began, would pass, because the loop
  // body would have nothing to compare.
  EXPECT_EQ(i, 41);
  // With 41 items the valid positions are 0 to 40, so 41 is the first one outside. The message
  // quotes the requested index.
  EXPECT_EQ(ErroXML([&] { itens.Get_Item(41); }), "List index out of bounds (41)");
}

TEST(Nfe400Leitura, EscolhaDoICMSPelaProva)
{
  // The first item carries ICMS10 only: probing the other alternatives reads an empty CST and
  // leaves each probed alternative, empty, behind ICMS10 in the order of the probes.
  auto pDoc = AbreAmostra("35180834128745000152550010000476491552806942-nfe.xml");
  const auto icms = GetNfeProc(*pDoc).Get_NFe().Get_infNFe().Get_det().Get_Item(0).Get_imposto().Get_ICMS();
  // An alternative is ruled out by its empty CST, not by a missing group: the accessor returns a
  // usable group either way. Code that picks the ICMS group this way must test the text, and must
  // take any copy of the original XML before probing.
  EXPECT_EQ(icms.Get_ICMS00().Get_CST(), "");
  EXPECT_EQ(icms.Get_ICMS02().Get_CST(), "");
  EXPECT_EQ(icms.Get_ICMS10().Get_CST(), "10");
  EXPECT_EQ(icms.Get_ICMS10().Get_vICMSST(), "11.77");
  EXPECT_EQ(icms.Get_ICMS10().Get_vBCFCPST(), "") << "an optional value absent from the group";
  EXPECT_EQ(icms.Get_ICMS15().Get_CST(), "");
  EXPECT_EQ(icms.Get_ICMSSN101().Get_CSOSN(), "");
  // Comparing the full list of names also shows that the repeated Get_ICMS10 calls found the
  // existing group and added no second one.
  QStringList filhos;
  for (int i = 0; i < icms.ChildNodesCount(); ++i)
    filhos << icms.ChildNode(i).NodeName();
  EXPECT_EQ(filhos, QStringList({"ICMS10", "ICMS00", "ICMS02", "ICMS15", "ICMSSN101"}));
  // The read added two levels: the group itself and the CST that was asked for, which stays as an
  // empty element.
  EXPECT_EQ(icms.Get_ICMS00().XML(), "<ICMS00 xmlns=\"http://www.portalfiscal.inf.br/nfe\"><CST></CST></ICMS00>");
}

TEST(Nfe400Leitura, SimplesNacionalEPartilhaInterestadual)
{
  auto pSn = AbreAmostra("41170706117473000150550010000463201612756527-procNFe.xml");
  const auto inf = GetNfeProc(*pSn).Get_NFe().Get_infNFe();
  const auto sn101 = inf.Get_det().Get_Item(0).Get_imposto().Get_ICMS().Get_ICMSSN101();
  EXPECT_EQ(sn101.Get_CSOSN(), "101");
  EXPECT_EQ(sn101.Get_pCredSN(), "2.4199");
  EXPECT_EQ(sn101.Get_vCredICMSSN(), "2.05");
  EXPECT_EQ(inf.Get_det().Get_Item(0).Get_imposto().Get_PIS().Get_PISOutr().Get_pPIS(), "0.0000");
  EXPECT_EQ(inf.Get_emit().Get_xFant(), "UNIMAKE - PARANAVAI");

  auto pDifal = AbreAmostra("35180834128745000152550010000474281920007498-nfe.xml");
  const auto infDifal = GetNfeProc(*pDifal).Get_NFe().Get_infNFe();
  // ICMSUFDest is a sibling of ICMS under imposto, not one of its alternatives, so it is read from
  // imposto directly.
  const auto uf = infDifal.Get_det().Get_Item(0).Get_imposto().Get_ICMSUFDest();
  EXPECT_EQ(uf.Get_vBCUFDest(), "61.71");
  EXPECT_EQ(uf.Get_pICMSInterPart(), "80.00");
  EXPECT_EQ(uf.Get_vICMSUFRemet(), "0.74");
  EXPECT_EQ(infDifal.Get_infRespTec().Get_xContato(), "AKRETION LTDA ME");
}

TEST(Nfe400Leitura, GruposDaReformaTributaria)
{
  auto pDoc = AbreAmostra("nfe_reforma_tributaria.xml");
  const auto inf = GetNfeProc(*pDoc).Get_NFe().Get_infNFe();
  const auto ide = inf.Get_ide();
  // Fatal because the next read takes position 1, the second reference.
  ASSERT_EQ(ide.Get_NFref().Count(), 2);
  EXPECT_EQ(ide.Get_NFref().Get_Item(1).Get_refNFe(), "21323412888283895737729149494949494171688099");
  EXPECT_EQ(ide.Get_gCompraGov().Get_pRedutor(), "10");

  const auto imposto = inf.Get_det().Get_Item(0).Get_imposto();
  EXPECT_EQ(imposto.Get_IS().Get_pISEspec(), "2.50");
  EXPECT_EQ(imposto.Get_IS().Get_vIS(), "150");
  const auto ibscbs = imposto.Get_IBSCBS();
  EXPECT_EQ(ibscbs.Get_cClassTrib(), "000001");
  const auto g = ibscbs.Get_gIBSCBS();
  EXPECT_EQ(g.Get_vBC(), "800");
  EXPECT_EQ(g.Get_gIBSUF().Get_gDif().Get_vDif(), "8");
  EXPECT_EQ(g.Get_gIBSUF().Get_gRed().Get_pAliqEfet(), "1.50");
  EXPECT_EQ(g.Get_gIBSUF().Get_vIBSUF(), "16");
  EXPECT_EQ(g.Get_gIBSMun().Get_gDevTrib().Get_vDevTrib(), "15");
  EXPECT_EQ(g.Get_gCBS().Get_vCBS(), "101");
  EXPECT_EQ(g.Get_gTribRegular().Get_vTribRegCBS(), "30.50");
  // The item's gIBSUF has no vDif of its own: the direct accessor reads another element.
  EXPECT_EQ(g.Get_gIBSUF().Get_vDif(), "");
  // Read again after the direct access, to show that asking gIBSUF for its own vDif leaves the
  // nested value untouched.
  EXPECT_EQ(g.Get_gIBSUF().Get_gDif().Get_vDif(), "8");

  const auto total = inf.Get_total();
  EXPECT_EQ(total.Get_ISTot().Get_vIS(), "1000");
  const auto tot = total.Get_IBSCBSTot();
  EXPECT_EQ(tot.Get_vBCIBSCBS(), "2000.50");
  // The gIBSUF of the totals is laid out differently from the item's group of the same name: here
  // vDif is a direct child, in the item it sits inside gDif. The two paths are not
  // interchangeable.
  EXPECT_EQ(tot.Get_gIBS().Get_gIBSUF().Get_vDif(), "4") << "the totals read the direct elements";
  EXPECT_EQ(tot.Get_gIBS().Get_gIBSMun().Get_vIBSMun(), "40");
  EXPECT_EQ(tot.Get_gIBS().Get_vCredPres(), "43.10");
  EXPECT_EQ(tot.Get_gCBS().Get_vDif(), "41.88");
  EXPECT_EQ(tot.Get_gCBS().Get_vCredPresCondSus(), "1.20");
  EXPECT_EQ(tot.Get_gMono().Get_vIBSMonoRet(), "100");
  EXPECT_EQ(total.Get_vNFTot(), "5000");
  EXPECT_EQ(inf.Get_cobr().Get_dup().Count(), 3);
  EXPECT_EQ(inf.Get_pag().Get_detPag().Get_Item(0).Get_tPag(), "15");
}

// The positions used below are part of the contract with the fixture. Groups are spread over its
// items, for example veicProd at 0, med at 1, arma at 2, comb at 3 and nRECOPI at 4, so reordering
// or inserting items there breaks these reads.
TEST(Nfe400Leitura, GruposSemAmostraPublica)
{
  auto pDoc = AbrePropria("nfe400_grupos.xml");
  const auto proc = GetNfeProc(*pDoc);
  const auto inf = proc.Get_NFe().Get_infNFe();
  const auto ide = inf.Get_ide();
  // The references take different forms by position: refNF at 1, refNFP at 2 and refECF at 4.
  // Asking an entry for a form it does not hold would give empty text, not an error.
  EXPECT_EQ(ide.Get_NFref().Get_Item(1).Get_refNF().Get_AAMM(), "2505");
  EXPECT_EQ(ide.Get_NFref().Get_Item(2).Get_refNFP().Get_IE(), "ISENTO");
  EXPECT_EQ(ide.Get_NFref().Get_Item(4).Get_refECF().Get_nCOO(), "000123");
  ASSERT_EQ(ide.Get_gPagAntecipado().Count(), 2);
  // A repeated element with plain text gives its text straight from Get_Item, with no further
  // accessor; NVE below works the same way.
  EXPECT_EQ(ide.Get_gPagAntecipado().Get_Item(1), "35250612345678000190550010000011131000011131");
  EXPECT_EQ(inf.Get_avulsa().Get_xOrgao(), "Posto Fiscal");
  EXPECT_EQ(inf.Get_retirada().Get_xNome(), "Deposito do Fornecedor");
  EXPECT_EQ(inf.Get_entrega().Get_CPF(), "12345678909");
  // The counterpart of the item comparison in ItensEmOrdemDeDocumento: handles to two different
  // elements must not compare equal.
  EXPECT_FALSE(inf.Get_retirada() == inf.Get_entrega());
  EXPECT_EQ(inf.Get_autXML().Get_Item(1).Get_CPF(), "98765432100");

  const auto itens = inf.Get_det();
  const auto prod = itens.Get_Item(0).Get_prod();
  EXPECT_EQ(prod.Get_NVE().Count(), 2);
  EXPECT_EQ(prod.Get_NVE().Get_Item(1), "AB0002");
  EXPECT_EQ(prod.Get_gCred().Get_Item(0).Get_vCredPresumido(), "20.00");
  EXPECT_EQ(prod.Get_detExport().Get_Item(0).Get_exportInd().Get_qExport(), "1.0000");
  EXPECT_EQ(prod.Get_rastro().Get_Item(0).Get_dVal(), "2030-01-15");
  EXPECT_EQ(prod.Get_infProdEmb().Get_xEmb(), "CAIXA");
  const auto veic = prod.Get_veicProd();
  EXPECT_EQ(veic.Get_chassi(), "9BWZZZ377VT004251");
  EXPECT_EQ(veic.Get_nSerie(), "SER000001");
  EXPECT_EQ(veic.Get_cCorDENATRAN(), "11");
  EXPECT_EQ(veic.Get_anoMod(), "2026");
  const auto det1 = itens.Get_Item(0);
  EXPECT_EQ(det1.Get_imposto().Get_IPI().Get_IPITrib().Get_vUnid(), "2.5000");
  // An IPI group also exists under impostoDevol. Its vIPIDevol is reached through that parent,
  // apart from the IPI under imposto read just before.
  EXPECT_EQ(det1.Get_impostoDevol().Get_IPI().Get_vIPIDevol(), "0.25");
  EXPECT_EQ(det1.Get_obsItem().Get_obsCont().Get_xCampo(), "Pedido");
  // This nItem belongs to the referenced document, which is why it reads "3" although the group
  // sits in the first item.
  EXPECT_EQ(det1.Get_DFeReferenciado().Get_nItem(), "3");
  EXPECT_EQ(itens.Get_Item(1).Get_prod().Get_med().Get_vPMC(), "12.50");
  EXPECT_EQ(itens.Get_Item(2).Get_prod().Get_arma().Get_Item(1).Get_nSerie(), "ARM-0002");
  const auto comb = itens.Get_Item(3).Get_prod().Get_comb();
  EXPECT_EQ(comb.Get_CIDE().Get_vCIDE(), "5.00");
  EXPECT_EQ(comb.Get_encerrante().Get_vEncFin(), "1100.000");
  EXPECT_EQ(comb.Get_origComb().Get_Item(1).Get_cUFOrig(), "33");
  EXPECT_EQ(itens.Get_Item(4).Get_prod().Get_nRECOPI(), "20250610123456789012");

  const auto mono = itens.Get_Item(1).Get_imposto().Get_IBSCBS().Get_gIBSCBSMono();
  EXPECT_EQ(mono.Get_gMonoDif().Get_pDifCBS(), "50.00");
  EXPECT_EQ(mono.Get_vTotCBSMonoItem(), "1.20");
  const auto cred = itens.Get_Item(1).Get_imposto().Get_IBSCBS().Get_gCredPresOper();
  EXPECT_EQ(cred.Get_gIBSCredPres().Get_vCredPres(), "0.20");
  EXPECT_EQ(cred.Get_gCBSCredPres().Get_vCredPresCondSus(), "0.40");
  EXPECT_EQ(itens.Get_Item(2).Get_imposto().Get_IBSCBS().Get_gCredPresIBSZFM().Get_competApur(), "2025-06");
  EXPECT_EQ(itens.Get_Item(3).Get_imposto().Get_IBSCBS().Get_gAjusteCompet().Get_vCBS(), "5.50");
  EXPECT_EQ(itens.Get_Item(4).Get_imposto().Get_IBSCBS().Get_gIBSCBS().Get_gTribCompraGov().Get_pAliqCBS(), "0.90");
  // Position 13 is the fourteenth item. No count is asserted beforehand, so a fixture with fewer
  // items ends the test with the list's index error instead of a failed comparison.
  EXPECT_EQ(itens.Get_Item(13).Get_imposto().Get_ISSQN().Get_cListServ(), "14.01");
  EXPECT_EQ(itens.Get_Item(13).Get_imposto().Get_COFINS().Get_COFINSOutr().Get_vAliqProd(), "6.0000");

  const auto total = inf.Get_total();
  EXPECT_EQ(total.Get_ISSQNtot().Get_dCompet(), "2025-06-10");
  EXPECT_EQ(total.Get_retTrib().Get_vRetPrev(), "22.00");
  EXPECT_EQ(total.Get_IBSCBSTot().Get_gEstornoCred().Get_vCBSEstCred(), "0.06");
  const auto transp = inf.Get_transp();
  EXPECT_EQ(transp.Get_retTransp().Get_cMunFG(), "3525904");
  EXPECT_EQ(transp.Get_veicTransp().Get_placa(), "ABC1D23");
  // Selecting by class instead of element name would count three here: veicTransp and the two
  // reboque.
  ASSERT_EQ(transp.Get_reboque().Count(), 2) << "veicTransp, bound to the same class, is no reboque";
  EXPECT_EQ(transp.Get_reboque().Get_Item(1).Get_UF(), "MG");
  EXPECT_EQ(transp.Get_vol().Get_Item(0).Get_lacres().Get_Item(1).Get_nLacre(), "L0002");
  const auto detPag = inf.Get_pag().Get_detPag();
  EXPECT_EQ(detPag.Get_Item(1).Get_card().Get_tBand(), "02");
  EXPECT_EQ(inf.Get_pag().Get_vTroco(), "0.00");
  EXPECT_EQ(inf.Get_infIntermed().Get_idCadIntTran(), "LOJA-TESTE");
  const auto adic = inf.Get_infAdic();
  EXPECT_EQ(adic.Get_obsCont().Count(), 2);
  EXPECT_EQ(adic.Get_obsCont().Get_Item(1).Get_xTexto(), "Joao");
  EXPECT_EQ(adic.Get_obsFisco().Get_Item(0).Get_xCampo(), "Regime");
  EXPECT_EQ(adic.Get_procRef().Get_Item(0).Get_tpAto(), "08");
  EXPECT_EQ(inf.Get_compra().Get_xCont(), "CONT-77");
  EXPECT_EQ(inf.Get_cana().Get_forDia().Get_Item(1).Get_dia(), "2");
  EXPECT_EQ(inf.Get_cana().Get_deduc().Get_Item(0).Get_vDed(), "5.00");
  EXPECT_EQ(inf.Get_infSolicNFF().Get_xSolic(), "Solicitacao de nota fiscal facil de teste");
  EXPECT_EQ(inf.Get_agropecuario().Get_guiaTransito().Get_nGuia(), "123456789");
  EXPECT_EQ(proc.Get_NFe().Get_infNFeSupl().Get_urlChave(), "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
  // A prefix is enough for this check: if the raw markup were returned, the text would start with
  // the CDATA opening and not with the address.
  EXPECT_TRUE(proc.Get_NFe().Get_infNFeSupl().Get_qrCode().startsWith("https://")) << "CDATA read as text";
  EXPECT_EQ(proc.Get_protNFe().Get_infProt().Get_xMsg(), "Mensagem da SEFAZ de teste");

  // A second document covers the other choices: the first one has vehicles in transp and
  // guiaTransito in agropecuario, this one vagao and defensivo. Its root is the bare note, hence
  // GetNFe.
  auto pVagao = AbrePropria("nfe400_vagao.xml");
  const auto infVagao = GetNFe(*pVagao).Get_infNFe();
  EXPECT_EQ(infVagao.Get_transp().Get_vagao(), "VAGAO-123");
  EXPECT_EQ(infVagao.Get_agropecuario().Get_defensivo().Get_Item(1).Get_nReceituario(), "REC-002");
}

TEST(Nfe400Leitura, AssinaturaEmOutroNamespaceNaoEAchada)
{
  auto pDoc = AbreAmostra("nfe_layout4_com_prot.xml");
  const auto nfe = GetNfeProc(*pDoc).Get_NFe();
  // Lookup matches the namespace as well as the name, so a signature in another namespace is
  // passed over and an empty Signature is created in the NF-e namespace. An empty digest read this
  // way says nothing about whether the document is signed.
  const auto assinatura = nfe.Get_Signature();
  EXPECT_EQ(assinatura.Get_SignedInfo().Get_Reference().Get_DigestValue(), "");
  EXPECT_EQ(assinatura.NamespaceURI(), "http://www.portalfiscal.inf.br/nfe");
  // The count is taken after Get_Signature has run, so the last child is the element that call
  // added.
  EXPECT_EQ(nfe.ChildNode(nfe.ChildNodesCount() - 1), assinatura) << "a new Signature at the end of NFe";
}

TEST(Nfe400Leitura, AssinaturaNoMesmoNamespace)
{
  // The signature groups, as the binding reaches them when they share the NF-e namespace.
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromXML(
      "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><Signature Id=\"S1\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"c14n\"/><SignatureMethod Algorithm=\"rsa\"/>"
      "<Reference URI=\"#NFe1\"><Transforms><Transform Algorithm=\"env\"/><Transform Algorithm=\"xp\">"
      "<XPath>a</XPath><XPath>b</XPath></Transform></Transforms><DigestMethod Algorithm=\"sha1\"/>"
      "<DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue Id=\"V\">dmFs</SignatureValue>"
      "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature></NFe>"));
  const auto s = GetNFe(doc).Get_Signature();
  EXPECT_EQ(s.Get_Id(), "S1");
  const auto ref = s.Get_SignedInfo().Get_Reference();
  EXPECT_EQ(ref.Get_URI(), "#NFe1");
  // Transforms is itself the list, with no accessor for Transform in between. Each Transform is in
  // turn a list of its XPath texts, hence Count and Get_Item at both levels.
  const auto transforms = ref.Get_Transforms();
  ASSERT_EQ(transforms.Count(), 2);
  EXPECT_EQ(transforms.Get_Item(1).Get_Algorithm(), "xp");
  // Has to be checked before the Add at the end of this test, which puts an XPath into this same
  // Transform.
  EXPECT_EQ(transforms.Get_Item(0).Count(), 0);
  EXPECT_EQ(transforms.Get_Item(1).Get_Item(1), "b");
  EXPECT_EQ(ref.Get_DigestMethod().Get_Algorithm(), "sha1");
  EXPECT_EQ(ref.Get_DigestValue(), "ZGln");
  EXPECT_EQ(s.Get_SignatureValue().Get_Id(), "V");
  // SignatureValue carries an Id attribute, so its accessor returns an element and the content is
  // read with Text(). DigestValue, which has no attribute here, comes back as text directly.
  EXPECT_EQ(s.Get_SignatureValue().Text(), "dmFs") << "the value itself is the element's own text";
  EXPECT_EQ(s.Get_KeyInfo().Get_X509Data().Get_X509Certificate(), "Y2VydA==");
  // The change goes through a temporary handle and is seen through a fresh one, so handles refer
  // to the element in the document and not to a copy.
  transforms.Get_Item(0).Add("xpath novo");
  // Written out alone, the Transform states the namespace it inherited from NFe. The new XPath
  // shares that namespace and needs no declaration of its own.
  EXPECT_EQ(transforms.Get_Item(0).XML(), "<Transform xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                          "Algorithm=\"env\"><XPath>xpath novo</XPath></Transform>");
}
