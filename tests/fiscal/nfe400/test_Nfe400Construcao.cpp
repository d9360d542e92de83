// Building NF-e 4.00 documents through the typed accessors: element order, placement of new
// elements and items, and the interface order of the classes.

#include "tests/fiscal/nfe400/PercursoTabela.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/nfe400/procNFe_v400.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace procNFe_v400;

// A macro rather than a constant, so that the compiler can join it to the neighbouring string
// literals in the expected texts.
#define NS "http://www.portalfiscal.inf.br/nfe"

namespace {

// A placeholder signature in the XML-DSig namespace, which the binding never writes.
const char* const ASSINATURA =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    "<Reference URI=\"#NFe35250612345678000190550010000000421000000421\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
    "<DigestValue>QUJDREVGR0hJSktMTU5PUFFSU1Q=</DigestValue></Reference></SignedInfo>"
    "<SignatureValue>VGVzdGU=</SignatureValue><KeyInfo><X509Data><X509Certificate>Q2VydA==</X509Certificate>"
    "</X509Data></KeyInfo></Signature>";

// The auto parameter accepts any class with these setters, which lets one function fill enderEmit,
// enderDest and entrega. New elements are appended as they are first set, so the order of the
// lines is the order in the document.
void Endereco(const auto& e, const char* sMun, const char* sUF)
{
  e.Set_xLgr("Rua A");
  e.Set_nro("10");
  e.Set_xBairro("Centro");
  e.Set_cMun(sMun);
  e.Set_xMun("Cidade");
  e.Set_UF(sUF);
  e.Set_CEP("01001000");
  e.Set_cPais("1058");
  e.Set_xPais("BRASIL");
}

// sValor must be a whole number without decimals, since the zeros are added here: "100" becomes
// 100.0000000000 as unit value and 100.00 as vProd. With a quantity of 1.0000 the two agree.
void Produto(const TXMLProd& p, const char* sCodigo, const char* sValor)
{
  p.Set_cProd(sCodigo);
  p.Set_cEAN("SEM GTIN");
  p.Set_xProd("PRODUTO DE TESTE");
  p.Set_NCM("87089990");
  // NVE is a list, and Add appends at the end of prod as it stands now. The call therefore has to
  // sit between NCM and CEST.
  p.Get_NVE().Add("AA0001");
  p.Set_CEST("0107500");
  p.Set_CFOP("5405");
  p.Set_uCom("UN");
  p.Set_qCom("1.0000");
  p.Set_vUnCom(QStringLiteral("%1.0000000000").arg(sValor));
  p.Set_vProd(QStringLiteral("%1.00").arg(sValor));
  p.Set_cEANTrib("SEM GTIN");
  p.Set_uTrib("UN");
  p.Set_qTrib("1.0000");
  p.Set_vUnTrib(QStringLiteral("%1.0000000000").arg(sValor));
  p.Set_indTot("1");
}

// A complete document written group by group in the schema's order.
void EscreveNota(const TXMLTNfeProc& proc)
{
  // An element takes its place on first access, so the Get_ calls below matter as much as the Set_
  // calls. Fetching emit before ide, for example, would put emit first and break the schema's
  // sequence. Setting versao before Id likewise gives the attribute order the test expects.
  proc.Set_versao("4.00");
  const auto nfe = proc.Get_NFe();
  const auto inf = nfe.Get_infNFe();
  inf.Set_versao("4.00");
  // The 44 digits repeat fields set below: cUF 35, year and month 2506, the CNPJ of emit, mod 55,
  // serie 001, nNF 000000042, tpEmis 1, cNF 00000042 and cDV 1. The same key stands in chNFe and
  // in the Reference of ASSINATURA, so change them together.
  inf.Set_Id("NFe35250612345678000190550010000000421000000421");
  const auto ide = inf.Get_ide();
  ide.Set_cUF("35");
  ide.Set_cNF("00000042");
  ide.Set_natOp("VENDA DE PECAS");
  ide.Set_mod("55");
  ide.Set_serie("1");
  ide.Set_nNF("42");
  ide.Set_dhEmi("2025-06-12T08:00:00-03:00");
  ide.Set_tpNF("1");
  ide.Set_idDest("1");
  ide.Set_cMunFG("3550308");
  ide.Set_tpImp("1");
  ide.Set_tpEmis("1");
  ide.Set_cDV("1");
  ide.Set_tpAmb("2");
  ide.Set_finNFe("1");
  ide.Set_indFinal("0");
  ide.Set_indPres("1");
  ide.Set_procEmi("0");
  ide.Set_verProc("EIS 1.0");
  // Add returns the new item, so its first field can be set in the same statement. NFref comes
  // this late because it must follow verProc and precede gCompraGov.
  ide.Get_NFref().Add().Set_refNFe("35250612345678000190550010000000411000000411");
  const auto compraGov = ide.Get_gCompraGov();
  compraGov.Set_tpEnteGov("1");
  compraGov.Set_pRedutor("5.00");
  compraGov.Set_tpOperGov("2");
  const auto emitente = inf.Get_emit();
  emitente.Set_CNPJ("12345678000190");
  emitente.Set_xNome("Distribuidora de Pecas");
  Endereco(emitente.Get_enderEmit(), "3550308", "SP");
  emitente.Set_IE("111222333444");
  emitente.Set_CRT("3");
  const auto dest = inf.Get_dest();
  dest.Set_CNPJ("11222333000181");
  dest.Set_xNome("Concessionaria");
  Endereco(dest.Get_enderDest(), "3509502", "SP");
  dest.Set_indIEDest("1");
  dest.Set_IE("244555666777");
  const auto entrega = inf.Get_entrega();
  entrega.Set_CNPJ("11222333000262");
  // Unlike emit and dest, entrega holds the address fields directly, without an element around
  // them, so the helper gets entrega itself and the CNPJ must already be set.
  Endereco(entrega, "3509502", "SP");
  inf.Get_autXML().Add().Set_CPF("12345678909");

  const auto det = inf.Get_det().Add();
  det.Set_nItem("1");
  Produto(det.Get_prod(), "P-1", "100");
  const auto imposto = det.Get_imposto();
  imposto.Set_vTotTrib("30.00");
  // The chain creates ICMS and then ICMS10 inside it; the handle stays on ICMS10 for the fields
  // below.
  const auto icms = imposto.Get_ICMS().Get_ICMS10();
  icms.Set_orig("0");
  icms.Set_CST("10");
  icms.Set_modBC("3");
  icms.Set_vBC("100.00");
  icms.Set_pICMS("18.00");
  icms.Set_vICMS("18.00");
  // The substitution figures follow from the ones above: 100.00 plus 40% gives a base of 140.00,
  // 18% of that is 25.20, and less the 18.00 already due leaves 7.20.
  icms.Set_modBCST("4");
  icms.Set_pMVAST("40.00");
  icms.Set_vBCST("140.00");
  icms.Set_pICMSST("18.00");
  icms.Set_vICMSST("7.20");
  const auto ipi = imposto.Get_IPI();
  ipi.Set_cEnq("999");
  ipi.Get_IPINT().Set_CST("53");
  const auto pis = imposto.Get_PIS().Get_PISAliq();
  pis.Set_CST("01");
  pis.Set_vBC("100.00");
  pis.Set_pPIS("1.65");
  pis.Set_vPIS("1.65");
  const auto cofins = imposto.Get_COFINS().Get_COFINSAliq();
  cofins.Set_CST("01");
  cofins.Set_vBC("100.00");
  cofins.Set_pCOFINS("7.60");
  cofins.Set_vCOFINS("7.60");
  const auto ibscbs = imposto.Get_IBSCBS();
  ibscbs.Set_CST("000");
  ibscbs.Set_cClassTrib("000001");
  const auto g = ibscbs.Get_gIBSCBS();
  g.Set_vBC("100.00");
  // State share: 0.10% of 100.00 is 0.10, a deferral of 10% takes off 0.01, and 0.09 remains. With
  // the municipal 0.05 this makes the vIBS of 0.14.
  const auto uf = g.Get_gIBSUF();
  uf.Set_pIBSUF("0.10");
  // gDif is fetched and filled between pIBSUF and vIBSUF because that is its place in the
  // sequence. The uf handle is used again afterwards, still pointing at the same gIBSUF.
  const auto dif = uf.Get_gDif();
  dif.Set_pDif("10.00");
  dif.Set_vDif("0.01");
  uf.Set_vIBSUF("0.09");
  const auto mun = g.Get_gIBSMun();
  mun.Set_pIBSMun("0.05");
  mun.Set_vIBSMun("0.05");
  g.Set_vIBS("0.14");
  const auto cbs = g.Get_gCBS();
  cbs.Set_pCBS("0.90");
  // The reduction of 10% brings the rate from 0.90 down to 0.81, and on a base of 100.00 the tax
  // is 0.81 as well.
  const auto red = cbs.Get_gRed();
  red.Set_pRedAliq("10.00");
  red.Set_pAliqEfet("0.81");
  cbs.Set_vCBS("0.81");
  const auto devol = det.Get_impostoDevol();
  devol.Set_pDevol("0.00");
  // This IPI belongs to impostoDevol and has a different class from the IPI under imposto, with
  // vIPIDevol as its field.
  devol.Get_IPI().Set_vIPIDevol("0.00");
  det.Set_infAdProd("Peca original");
  const auto obs = det.Get_obsItem().Get_obsCont();
  obs.Set_xCampo("Garantia");
  obs.Set_xTexto("12 meses");

  const auto total = inf.Get_total();
  const auto tot = total.Get_ICMSTot();
  // Rows are written top to bottom and left to right, so their order is the element order of
  // ICMSTot. The vNF of 107.20 is the vProd of 100.00 plus the vST of 7.20.
  const char* const totais[][2] = {
      {"vBC", "100.00"}, {"vICMS", "18.00"},  {"vICMSDeson", "0.00"}, {"vFCP", "0.00"},    {"vBCST", "140.00"},
      {"vST", "7.20"},   {"vFCPST", "0.00"},  {"vFCPSTRet", "0.00"},  {"vProd", "100.00"}, {"vFrete", "0.00"},
      {"vSeg", "0.00"},  {"vDesc", "0.00"},   {"vII", "0.00"},        {"vIPI", "0.00"},    {"vIPIDevol", "0.00"},
      {"vPIS", "1.65"},  {"vCOFINS", "7.60"}, {"vOutro", "0.00"},     {"vNF", "107.20"}};
  for (const auto& par : totais)
    tot.ChildByTag(par[0]).SetText(par[1]);
  const auto ibs = total.Get_IBSCBSTot();
  ibs.Set_vBCIBSCBS("100.00");
  const auto gIBS = ibs.Get_gIBS();
  // The tag is the same as in the item, but the order is not: here vDif and vDevTrib stand
  // directly in gIBSUF and come before vIBSUF, while the item has a rate and a gDif group first.
  const auto gUF = gIBS.Get_gIBSUF();
  gUF.Set_vDif("0.01");
  gUF.Set_vDevTrib("0.00");
  gUF.Set_vIBSUF("0.09");
  const auto gMun = gIBS.Get_gIBSMun();
  gMun.Set_vDif("0.00");
  gMun.Set_vDevTrib("0.00");
  gMun.Set_vIBSMun("0.05");
  gIBS.Set_vIBS("0.14");
  gIBS.Set_vCredPres("0.00");
  gIBS.Set_vCredPresCondSus("0.00");
  const auto gCBS = ibs.Get_gCBS();
  gCBS.Set_vDif("0.00");
  gCBS.Set_vDevTrib("0.00");
  gCBS.Set_vCBS("0.81");
  gCBS.Set_vCredPres("0.00");
  gCBS.Set_vCredPresCondSus("0.00");
  // Adds the new taxes to the note's total: 107.20 + 0.14 + 0.81 = 108.15. It is set last because
  // vNFTot follows the groups of total.
  total.Set_vNFTot("108.15");

  const auto transp = inf.Get_transp();
  transp.Set_modFrete("0");
  const auto transporta = transp.Get_transporta();
  transporta.Set_CNPJ("33444555000166");
  transporta.Set_xNome("Transportadora");
  transp.Get_veicTransp().Set_placa("ABC1D23");
  transp.Get_reboque().Add().Set_placa("DEF4G56");
  const auto vol = transp.Get_vol().Add();
  vol.Set_qVol("1");
  vol.Set_pesoB("12.500");
  // A list inside a list item: lacres is added to this vol, not to transp.
  vol.Get_lacres().Add().Set_nLacre("L1");
  const auto cobr = inf.Get_cobr();
  const auto fat = cobr.Get_fat();
  fat.Set_nFat("42");
  fat.Set_vLiq("107.20");
  for (const char* sVenc : {"2025-07-12", "2025-08-12"}) {
    const auto dup = cobr.Get_dup().Add();
    // The item is added before the count is taken, so the numbers run 001, 002. The two parts of
    // 53.60 make up the vLiq of 107.20.
    dup.Set_nDup(QString::number(cobr.Get_dup().Count()).rightJustified(3, '0'));
    dup.Set_dVenc(sVenc);
    dup.Set_vDup("53.60");
  }
  const auto pag = inf.Get_pag();
  const auto detPag = pag.Get_detPag().Add();
  detPag.Set_tPag("03");
  detPag.Set_vPag("107.20");
  const auto card = detPag.Get_card();
  card.Set_tpIntegra("2");
  card.Set_tBand("01");
  // vTroco closes pag, so it has to wait until the detPag items are in.
  pag.Set_vTroco("0.00");
  const auto adic = inf.Get_infAdic();
  adic.Set_infCpl("Documento de teste");
  const auto obsCont = adic.Get_obsCont().Add();
  obsCont.Set_xCampo("Pedido");
  obsCont.Set_xTexto("777");
  const auto compra = inf.Get_compra();
  compra.Set_xPed("777");
  const auto resp = inf.Get_infRespTec();
  resp.Set_CNPJ("44555666000177");
  resp.Set_xContato("Suporte");
  resp.Set_email("suporte@exemplo.com.br");
  resp.Set_fone("1140004000");

  // Fetched only after NFe is complete, although any moment after the first Get_NFe would give the
  // same position under nfeProc.
  const auto prot = proc.Get_protNFe();
  prot.Set_versao("4.00");
  const auto infProt = prot.Get_infProt();
  infProt.Set_tpAmb("2");
  infProt.Set_verAplic("SP_NFE");
  infProt.Set_chNFe("35250612345678000190550010000000421000000421");
  infProt.Set_dhRecbto("2025-06-12T08:01:00-03:00");
  infProt.Set_nProt("135250000000042");
  // The same text as the DigestValue in ASSINATURA.
  infProt.Set_digVal("QUJDREVGR0hJSktMTU5PUFFSU1Q=");
  infProt.Set_cStat("100");
  infProt.Set_xMotivo("Autorizado o uso da NF-e");
}

} // namespace

TEST(Nfe400Construcao, NfeProcNovoEmOrdemDoEsquemaEhValido)
{
  const auto novo = NewNfeProc();
  EscreveNota(novo.Raiz());
  // The binding writes no XML-DSig signature; the schema wants one after infNFe.
  TXMLDocument assinatura;
  ASSERT_TRUE(assinatura.LoadFromXML(ASSINATURA));
  // append_copy is needed because the signature lives in another document. NFe holds only infNFe
  // at this point, so the copy lands right after it, where the schema expects it.
  novo->Get_NFe().DOMNode().append_copy(assinatura.DocumentElement().DOMNode());

  const QString sXml = novo.Documento().XML(true);
  // Comparing with an empty text, instead of testing for emptiness, makes a failure print the
  // schema's complaints.
  EXPECT_EQ(ErrosDeEsquema(sXml, ArquivoFixture("schemas/nfe-4.00-reform/procNFe_v4.00.xsd")), "");
  // Pins what the schema cannot: the order of the attributes, and that the namespace is declared
  // on the root and not repeated on NFe.
  EXPECT_TRUE(sXml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" NS "\" versao=\"4.00\">"
                              "<NFe><infNFe versao=\"4.00\" Id=\"NFe35250612345678000190550010000000421000000421\">"
                              "<ide><cUF>35</cUF>"))
      << qPrintable(sXml.left(300));
  EXPECT_TRUE(novo->Get_NFe().XML().startsWith("<NFe xmlns=\"" NS "\"><infNFe versao=\"4.00\""))
      << "the text of NFe alone carries the namespace";

  // Read back through the table: every element written is reached.
  TNosVistos vistos;
  // No list is passed for attributes, so only elements are checked here. The signature does not
  // show up as unreached because NaoAlcancados skips other namespaces.
  MarcaAlcancados(novo.Raiz(), TXMLTNfeProc::XMLClasse(), vistos, nullptr);
  EXPECT_EQ(NaoAlcancados(novo.Documento(), vistos, TargetNamespace), QStringList());
}

// Each row loads a small infNFe, runs its action and compares the whole text. The rule behind the
// expected texts is that an access reuses the matching child if there is one and otherwise appends
// a new one at the end of the parent, whatever the schema's order. Reading counts as an access for
// single members, so a getter can add an empty element.
TEST(Nfe400Construcao, ElementosNaOrdemDoPrimeiroAcesso)
{
  struct Caso
  {
    const char* sCaso;
    const char* sInfNFe; // content of infNFe before the action
    // Actions may hold expectations of their own, for values that the final text alone would not
    // show.
    std::function<void(const TXMLInfNFe&)> acao;
    const char* sDepois; // content of infNFe after it
  };
  const Caso casos[] = {
      {"NFref after xJust, gCompraGov after NFref", "<ide><xJust>j</xJust></ide>",
       [](const TXMLInfNFe& inf) {
         inf.Get_ide().Get_NFref().Add().Set_refNFe("1");
         // Fetching a group is enough to create it, hence the empty gCompraGov in the expected
         // text.
         inf.Get_ide().Get_gCompraGov();
       },
       "<ide><xJust>j</xJust><NFref><refNFe>1</refNFe></NFref><gCompraGov></gCompraGov></ide>"},
      {"gPagAntecipado keeps keys as given", "",
       [](const TXMLInfNFe& inf) {
         // gPagAntecipado is a list itself, so Add works on it directly and creates refNFe items.
         // An empty key still makes an item, which Get_Item(1) finds, as indexes start at zero.
         const auto pag = inf.Get_ide().Get_gPagAntecipado();
         pag.Add("35250612345678000190550010000000411000000411");
         pag.Add("");
         EXPECT_EQ(pag.Get_Item(0), "35250612345678000190550010000000411000000411");
         EXPECT_EQ(pag.Get_Item(1), "");
       },
       "<ide><gPagAntecipado><refNFe>35250612345678000190550010000000411000000411</refNFe><refNFe></refNFe>"
       "</gPagAntecipado></ide>"},
      {"autXML added after det, CNPJ and CPF both kept", "<det nItem=\"1\"></det>",
       [](const TXMLInfNFe& inf) {
         const auto a = inf.Get_autXML().Add();
         a.Set_CNPJ("1");
         // Setting CPF does not remove CNPJ, even though the two are alternatives; choosing one is
         // left to the caller.
         a.Set_CPF("2");
         inf.Get_autXML().Add();
         // Compares handles: the one kept from the first Add still equals item 0 after a second
         // autXML has been appended.
         EXPECT_EQ(inf.Get_autXML().Get_Item(0), a);
       },
       "<det nItem=\"1\"></det><autXML><CNPJ>1</CNPJ><CPF>2</CPF></autXML><autXML></autXML>"},
      {"det added after total", "<det nItem=\"1\"></det><total></total>",
       [](const TXMLInfNFe& inf) { inf.Get_det().Add().Set_nItem("2"); },
       "<det nItem=\"1\"></det><total></total><det nItem=\"2\"></det>"},
      {"NVE added after CFOP", "<det><prod><NCM>1</NCM><CFOP>5102</CFOP></prod></det>",
       [](const TXMLInfNFe& inf) { inf.Get_det().Get_Item(0).Get_prod().Get_NVE().Add("AA0001"); },
       "<det><prod><NCM>1</NCM><CFOP>5102</CFOP><NVE>AA0001</NVE></prod></det>"},
      {"adi after cExportador; origComb after pBio",
       "<det><prod><DI><cExportador>9</cExportador></DI><comb><pBio>15</pBio></comb></prod></det>",
       [](const TXMLInfNFe& inf) {
         const auto prod = inf.Get_det().Get_Item(0).Get_prod();
         // Get_DI().Get_Item(0) finds the DI already loaded. Get_adi is a list and creates nothing
         // by itself; only Add appends the adi, here behind cExportador.
         prod.Get_DI().Get_Item(0).Get_adi().Add().Set_nSeqAdic("1");
         prod.Get_comb().Get_origComb().Add().Set_pOrig("100");
       },
       "<det><prod><DI><cExportador>9</cExportador><adi><nSeqAdic>1</nSeqAdic></adi></DI>"
       "<comb><pBio>15</pBio><origComb><pOrig>100</pOrig></origComb></comb></prod></det>"},
      {"exportInd read appends it empty", "<det><prod><detExport><nDraw>1</nDraw></detExport></prod></det>",
       [](const TXMLInfNFe& inf) {
         // Two accesses, two new elements: Get_exportInd appends the group and Get_nRE appends the
         // field inside it, although the test only reads.
         const auto ind = inf.Get_det().Get_Item(0).Get_prod().Get_detExport().Get_Item(0).Get_exportInd();
         EXPECT_EQ(ind.Get_nRE(), "");
       },
       "<det><prod><detExport><nDraw>1</nDraw><exportInd><nRE></nRE></exportInd></detExport></prod></det>"},
      {"IPITrib read beside IPINT", "<det><imposto><IPI><IPINT><CST>53</CST></IPINT></IPI></imposto></det>",
       [](const TXMLInfNFe& inf) {
         const auto ipi = inf.Get_det().Get_Item(0).Get_imposto().Get_IPI();
         // The read creates IPITrib and its CST behind IPINT. Each CST is looked up under its own
         // parent, so the 53 of IPINT is neither returned here nor changed.
         EXPECT_EQ(ipi.Get_IPITrib().Get_CST(), "");
         EXPECT_EQ(ipi.Get_IPINT().Get_CST(), "53");
       },
       "<det><imposto><IPI><IPINT><CST>53</CST></IPINT><IPITrib><CST></CST></IPITrib></IPI></imposto></det>"},
      {"two ICMS alternatives both stand; CST of one leaves the other", "<det><imposto><ICMS></ICMS></imposto></det>",
       [](const TXMLInfNFe& inf) {
         const auto icms = inf.Get_det().Get_Item(0).Get_imposto().Get_ICMS();
         icms.Get_ICMS00().Set_CST("00");
         icms.Get_ICMS40().Set_CST("40");
         // Fetching ICMS00 again finds the existing element; a second one would show up in the
         // expected text.
         EXPECT_EQ(icms.Get_ICMS00().Get_CST(), "00");
       },
       "<det><imposto><ICMS><ICMS00><CST>00</CST></ICMS00><ICMS40><CST>40</CST></ICMS40></ICMS></imposto></det>"},
      {"empty vTotTrib stays an empty element", "<det><imposto></imposto></det>",
       [](const TXMLInfNFe& inf) { inf.Get_det().Get_Item(0).Get_imposto().Set_vTotTrib(""); },
       "<det><imposto><vTotTrib></vTotTrib></imposto></det>"},
      {"returned IPI apart from the item's IPI", "<det><imposto><IPI><cEnq>999</cEnq></IPI></imposto></det>",
       [](const TXMLInfNFe& inf) {
         const auto det = inf.Get_det().Get_Item(0);
         // Both branches have a child named IPI. The lookup starts from the given parent, so
         // writing the returned IPI creates impostoDevol beside imposto and leaves cEnq 999 alone.
         det.Get_impostoDevol().Get_IPI().Set_vIPIDevol("1.00");
         EXPECT_EQ(det.Get_imposto().Get_IPI().Get_cEnq(), "999");
       },
       "<det><imposto><IPI><cEnq>999</cEnq></IPI></imposto><impostoDevol><IPI><vIPIDevol>1.00</vIPIDevol></IPI>"
       "</impostoDevol></det>"},
      {"obsCont of an item: attribute and element", "<det></det>",
       [](const TXMLInfNFe& inf) {
         const auto obs = inf.Get_det().Get_Item(0).Get_obsItem().Get_obsCont();
         // xCampo is an attribute and xTexto an element, yet the two setters look alike to the
         // caller; the expected text shows where each value goes.
         obs.Set_xCampo("Campo");
         obs.Set_xTexto("Texto");
       },
       "<det><obsItem><obsCont xCampo=\"Campo\"><xTexto>Texto</xTexto></obsCont></obsItem></det>"},
      {"own vDif of gIBSUF and the vDif of its gDif are apart",
       "<det><imposto><IBSCBS><gIBSCBS><gIBSUF>"
       "<gDif><vDif>8</vDif></gDif></gIBSUF></gIBSCBS></IBSCBS></imposto></det>",
       [](const TXMLInfNFe& inf) {
         const auto uf = inf.Get_det().Get_Item(0).Get_imposto().Get_IBSCBS().Get_gIBSCBS().Get_gIBSUF();
         // Only direct children of gIBSUF are searched. The vDif inside gDif is therefore not a
         // match, and a new vDif with 1 is appended after gDif while the 8 stays.
         uf.Set_vDif("1");
         EXPECT_EQ(uf.Get_gDif().Get_vDif(), "8");
       },
       "<det><imposto><IBSCBS><gIBSCBS><gIBSUF><gDif><vDif>8</vDif></gDif><vDif>1</vDif></gIBSUF></gIBSCBS>"
       "</IBSCBS></imposto></det>"},
      {"IBS and CBS presumed credits are apart", "<det></det>",
       [](const TXMLInfNFe& inf) {
         // Starting from an empty det, this chain creates imposto, IBSCBS and gCredPresOper in
         // turn. The repeated calls below reuse those elements, so each stands once in the result.
         const auto oper = inf.Get_det().Get_Item(0).Get_imposto().Get_IBSCBS().Get_gCredPresOper();
         oper.Get_gIBSCredPres().Set_pCredPres("1.00");
         oper.Get_gCBSCredPres().Set_pCredPres("2.00");
         EXPECT_EQ(oper.Get_gIBSCredPres().Get_pCredPres(), "1.00");
       },
       "<det><imposto><IBSCBS><gCredPresOper><gIBSCredPres><pCredPres>1.00</pCredPres></gIBSCredPres>"
       "<gCBSCredPres><pCredPres>2.00</pCredPres></gCBSCredPres></gCredPresOper></IBSCBS></imposto></det>"},
      {"reform totals appended to an older total", "<total><ICMSTot><vNF>1.00</vNF></ICMSTot></total>",
       [](const TXMLInfNFe& inf) { EXPECT_EQ(inf.Get_total().Get_IBSCBSTot().Get_vBCIBSCBS(), ""); },
       "<total><ICMSTot><vNF>1.00</vNF></ICMSTot><IBSCBSTot><vBCIBSCBS></vBCIBSCBS></IBSCBSTot></total>"},
      {"vol after modFrete, vagao after vol", "<transp><modFrete>9</modFrete></transp>",
       [](const TXMLInfNFe& inf) {
         const auto transp = inf.Get_transp();
         // Asking a list for its count creates nothing, unlike fetching a single group; otherwise
         // the expected text would hold an extra empty vol.
         EXPECT_EQ(transp.Get_vol().Count(), 0);
         transp.Get_vol().Add().Set_qVol("1");
         transp.Set_vagao("V1");
       },
       "<transp><modFrete>9</modFrete><vol><qVol>1</qVol></vol><vagao>V1</vagao></transp>"},
      {"fat read after the dup items", "<cobr><dup><nDup>001</nDup></dup></cobr>",
       [](const TXMLInfNFe& inf) { EXPECT_EQ(inf.Get_cobr().Get_fat().Get_nFat(), ""); },
       "<cobr><dup><nDup>001</nDup></dup><fat><nFat></nFat></fat></cobr>"},
      {"detPag added after vTroco", "<pag><detPag><tPag>01</tPag></detPag><vTroco>0.00</vTroco></pag>",
       [](const TXMLInfNFe& inf) { inf.Get_pag().Get_detPag().Add().Set_tPag("03"); },
       "<pag><detPag><tPag>01</tPag></detPag><vTroco>0.00</vTroco><detPag><tPag>03</tPag></detPag></pag>"},
      {"infAdic: lists and a late infCpl",
       "<infAdic><obsCont xCampo=\"a\"></obsCont><obsFisco xCampo=\"f1\"></obsFisco><obsFisco xCampo=\"f2\">"
       "</obsFisco><procRef><nProc>1</nProc></procRef></infAdic>",
       [](const TXMLInfNFe& inf) {
         const auto adic = inf.Get_infAdic();
         EXPECT_EQ(adic.Get_obsCont().Count(), 1);
         // New items go to the end of infAdic, not next to their kind: f3 lands behind procRef and
         // b behind f3. Get_Item(2) still gives f3, because the index counts only obsFisco
         // elements: f1, f2, f3.
         adic.Get_obsFisco().Add().Set_xCampo("f3");
         EXPECT_EQ(adic.Get_obsFisco().Get_Item(2).Get_xCampo(), "f3");
         adic.Get_obsCont().Add().Set_xCampo("b");
         // A read as the last step, which appends the empty infCpl after the new items.
         EXPECT_EQ(adic.Get_infCpl(), "");
       },
       "<infAdic><obsCont xCampo=\"a\"></obsCont><obsFisco xCampo=\"f1\"></obsFisco><obsFisco xCampo=\"f2\">"
       "</obsFisco><procRef><nProc>1</nProc></procRef><obsFisco xCampo=\"f3\"></obsFisco><obsCont xCampo=\"b\">"
       "</obsCont><infCpl></infCpl></infAdic>"},
      {"forDia without dia", "<cana><forDia><qtde>1</qtde></forDia></cana>",
       [](const TXMLInfNFe& inf) { EXPECT_EQ(inf.Get_cana().Get_forDia().Get_Item(0).Get_dia(), ""); },
       "<cana><forDia dia=\"\"><qtde>1</qtde></forDia></cana>"},
      {"retirada and entrega are two elements", "",
       [](const TXMLInfNFe& inf) {
         inf.Get_retirada().Set_xNome("R");
         inf.Get_entrega().Set_xNome("E");
       },
       "<retirada><xNome>R</xNome></retirada><entrega><xNome>E</xNome></entrega>"},
  };
  for (const Caso& c : casos) {
    // A fresh document per row keeps one action from affecting the next.
    TXMLDocument doc;
    // A text that does not load ends the whole test, as the steps below need an infNFe to work on;
    // the case name tells which row it was.
    ASSERT_TRUE(doc.LoadFromXML(
        QStringLiteral("<NFe xmlns=\"" NS "\"><infNFe>%1</infNFe></NFe>").arg(QString::fromUtf8(c.sInfNFe))))
        << c.sCaso;
    const auto inf = GetNFe(doc).Get_infNFe();
    c.acao(inf);
    // The full text is compared, so an unwanted element anywhere in the document fails the row.
    // Empty elements are written as a start and an end tag, and expected texts must follow that
    // form.
    EXPECT_EQ(doc.XML(),
              QStringLiteral("<NFe xmlns=\"" NS "\"><infNFe>%1</infNFe></NFe>").arg(QString::fromUtf8(c.sDepois)))
        << c.sCaso;
  }
}

TEST(Nfe400Construcao, RaizNovaEProtocolo)
{
  const auto proc = NewNfeProc();
  // On a new root this read also creates the attribute, which is why versao=\"\" appears in the
  // text compared below.
  EXPECT_EQ(proc->Get_versao(), "");
  // protNFe is fetched before NFe on purpose, the reverse of the schema, to show that the calls
  // decide the order.
  proc->Get_protNFe();
  proc->Get_NFe();
  EXPECT_EQ(proc.Documento().XML(true), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" NS
                                        "\" versao=\"\"><protNFe></protNFe><NFe></NFe></nfeProc>")
      << "elements in the order of the calls";
  // Has to come after the comparison above, because this read adds infProt and cStat to the
  // document.
  EXPECT_EQ(proc->Get_protNFe().Get_infProt().Get_cStat(), "");

  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromXML("<nfeProc xmlns=\"" NS "\" versao=\"4.00\"><NFe/><protNFe versao=\"4.00\"><infProt>"
                              "<cStat>100</cStat><xMotivo>ok</xMotivo></infProt></protNFe></nfeProc>"));
  const auto infProt = GetNfeProc(doc).Get_protNFe().Get_infProt();
  // These fields are absent from the loaded text. Each read returns an empty value and appends its
  // element, cMsg first and xMsg second, as the comparison below shows.
  EXPECT_EQ(infProt.Get_cMsg(), "");
  EXPECT_EQ(infProt.Get_xMsg(), "");
  // infProt has no declaration of its own in the source; its separate text gets the namespace
  // written on its first tag.
  EXPECT_EQ(infProt.XML(),
            "<infProt xmlns=\"" NS "\"><cStat>100</cStat><xMotivo>ok</xMotivo><cMsg></cMsg><xMsg></xMsg></infProt>");

  // The same building with NFe as the root, without nfeProc around it. XML() without an argument
  // leaves out the XML declaration that XML(true) writes.
  const auto nfe = NewNFe();
  nfe->Get_infNFe().Set_versao("4.00");
  EXPECT_EQ(nfe.Documento().XML(), "<NFe xmlns=\"" NS "\"><infNFe versao=\"4.00\"></infNFe></NFe>");
}

TEST(Nfe400Construcao, InterfaceNaOrdemPrevista)
{
  // Joins the operation names of a class with spaces, so one comparison covers both the names and
  // their order.
  const auto ops = [](const TXMLClasse& c) { return XMLOperacoes(c).join(' '); };
  EXPECT_EQ(ops(TXMLICMSSN102::XMLClasse()), "Get_orig Get_CSOSN Set_orig Set_CSOSN");
  EXPECT_EQ(ops(TXMLTIpi::XMLClasse()), "Get_CNPJProd Get_cSelo Get_qSelo Get_cEnq Get_IPITrib Get_IPINT "
                                        "Set_CNPJProd Set_cSelo Set_qSelo Set_cEnq");
  // The IPI of impostoDevol, with one field; the item's IPI is the TXMLTIpi checked just before.
  EXPECT_EQ(ops(TXMLIPI::XMLClasse()), "Get_vIPIDevol Set_vIPIDevol");
  // Getters and setters have separate orders: Get_vDevTrib is second among the getters, while
  // Set_vDevTrib is fifth among the setters. Groups such as gDif have a getter only.
  EXPECT_EQ(ops(TXMLGIBSUF::XMLClasse()),
            "Get_pIBSUF Get_vDevTrib Get_gDif Get_gDevTrib Get_gRed Get_vIBSUF Get_pDif Get_vDif Get_pRedAliq "
            "Get_pAliqEfet Set_pIBSUF Set_pDif Set_vDif Set_vIBSUF Set_vDevTrib Set_pRedAliq Set_pAliqEfet");
  // Not a copy of the gIBSUF list with other names: pRedAliq is missing here, and Get_vDevTrib
  // comes eighth, not second.
  EXPECT_EQ(ops(TXMLGIBSMun::XMLClasse()),
            "Get_pIBSMun Get_gDif Get_gDevTrib Get_gRed Get_vIBSMun Get_pDif Get_vDif Get_vDevTrib Get_pAliqEfet "
            "Set_pIBSMun Set_vIBSMun Set_pDif Set_vDif Set_pAliqEfet Set_vDevTrib");
  const QStringList gcbs = XMLOperacoes(TXMLGCBS::XMLClasse());
  // For gCBS the numbers of getters and setters and the first three names are pinned, not the
  // whole list. The ^ anchor makes the prefix count only at the start of a name.
  EXPECT_EQ(gcbs.filter(QRegularExpression("^Get_")).size(), 12);
  EXPECT_EQ(gcbs.filter(QRegularExpression("^Set_")).size(), 9);
  EXPECT_EQ(gcbs.mid(0, 3), QStringList({"Get_pCBS", "Get_vCBS", "Get_gDif"}));
  const QStringList icms70 = XMLOperacoes(TXMLICMS70::XMLClasse());
  const QStringList icms90 = XMLOperacoes(TXMLICMS90::XMLClasse());
  // Sister classes differ on purpose: pRedBC comes before vBC in ICMS70 but after it in ICMS90,
  // and ICMSPart follows ICMS90 in its setters. Making them uniform would break this interface
  // order.
  EXPECT_LT(icms70.indexOf("Get_pRedBC"), icms70.indexOf("Get_vBC"));
  EXPECT_GT(icms90.indexOf("Get_pRedBC"), icms90.indexOf("Get_vBC"));
  EXPECT_GT(XMLOperacoes(TXMLICMSPart::XMLClasse()).indexOf("Set_pRedBC"),
            XMLOperacoes(TXMLICMSPart::XMLClasse()).indexOf("Set_vBC"));
  const QStringList st = XMLOperacoes(TXMLICMSST::XMLClasse());
  // The + 1 asks for direct neighbours, which is stricter than the before and after checks above:
  // inserting a member between the two names fails the test.
  EXPECT_EQ(st.indexOf("Get_vBCSTDest"), st.indexOf("Get_vFCPSTRet") + 1);
  EXPECT_EQ(st.indexOf("Get_pRedBCEfet"), st.indexOf("Get_vICMSSTDest") + 1);
  // ICMS holds only the alternative groups, which are reached through getters, so it has no
  // setter.
  EXPECT_EQ(ops(TXMLICMS::XMLClasse()).count("Set_"), 0);
  // Only the two ends of this long list are pinned. The attributes versao and Id lead the getters,
  // and their setters close the list right after Get_agropecuario.
  EXPECT_TRUE(ops(TXMLInfNFe::XMLClasse()).startsWith("Get_versao Get_Id Get_ide Get_emit Get_avulsa"));
  EXPECT_TRUE(ops(TXMLInfNFe::XMLClasse()).endsWith("Get_agropecuario Set_versao Set_Id"));
  EXPECT_EQ(ops(TXMLTotal::XMLClasse()),
            "Get_ICMSTot Get_ISSQNtot Get_retTrib Get_ISTot Get_IBSCBSTot Get_vNFTot Set_vNFTot");
  EXPECT_EQ(ops(TXMLTransp::XMLClasse()),
            "Get_modFrete Get_transporta Get_retTransp Get_veicTransp Get_reboque Get_vagao "
            "Get_balsa Get_vol Set_modFrete Set_vagao Set_balsa");
  EXPECT_EQ(ops(TXMLForDia::XMLClasse()), "Get_dia Get_qtde Set_dia Set_qtde");
  EXPECT_EQ(ops(TXMLTNfeProc::XMLClasse()), "Get_versao Get_NFe Get_protNFe Set_versao");
  // Classes that are lists offer item access, Add and Insert in place of named members.
  EXPECT_EQ(ops(TXMLGPagAntecipado::XMLClasse()), "Get_Item Add Insert");
  EXPECT_EQ(ops(TXMLTransformsType_ds::XMLClasse()), "Get_Item Add Insert");
  // A list class with an attribute mixes both kinds: the attribute's getter comes before Get_Item,
  // and its setter stands between Get_Item and Add.
  EXPECT_EQ(ops(TXMLTransformType_ds::XMLClasse()), "Get_Algorithm Get_Item Set_Algorithm Add Insert");
  // Transforms and DigestMethod are elements with content of their own and have getters only,
  // whereas DigestValue is plain text and has both.
  EXPECT_EQ(ops(TXMLReferenceType_ds::XMLClasse()), "Get_Id Get_URI Get_Type Get_Transforms Get_DigestMethod "
                                                    "Get_DigestValue Set_Id Set_URI Set_Type Set_DigestValue");
}
