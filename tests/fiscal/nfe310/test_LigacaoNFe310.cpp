// The NF-e 3.10 binding: roots, what reads and writes leave in the document, the ICMS and
// signature groups, lists, the operation order of the classes, and a new document built in
// schema order that the published schema accepts.

#include "tests/fiscal/nfe310/ApoioLayouts.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/nfe310/procNFe_v310.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace procNFe_v310;

// A macro and not a constant, because the compiler joins neighbouring string literals: the XML
// texts below are put together around it before a QString exists.
#define NS "http://www.portalfiscal.inf.br/nfe"

namespace {

// The 44 digits of the access key are made of values that PreencheNfeProc also writes: state 35,
// year and month 1703, the issuer's CNPJ, model 55, series 001, number 000000030, emission type 1,
// code 00000030 and check digit 0. Change them together.
const QString CHAVE = QStringLiteral("35170358716523000119550010000000301000000300");

} // namespace

// A root is accepted by its local name, case included, and its namespace. The prefix p makes no
// difference, and a root without namespace is refused.
TEST(Nfe310Raiz, FuncoesDeRaizConferemTagENamespace)
{
  struct Caso
  {
    const char* sXml;
    // Whether GetNfeProc accepts the root; bNfe says the same for GetNFe. No row expects both, so
    // a root belongs to one of the functions at most.
    bool bNfeProc;
    bool bNfe;
  };
  const Caso casos[] = {
      {"<nfeProc xmlns=\"" NS "\" versao=\"3.10\"></nfeProc>", true, false},
      {"<nfeProc xmlns=\"" NS "\" versao=\"4.00\"></nfeProc>", true, false}, // versao not looked at
      {"<NFe xmlns=\"" NS "\"></NFe>", false, false},                        // the bare root of layout 3.10 is "nfe"
      {"<nfe xmlns=\"" NS "\"></nfe>", false, true},
      {"<nfeProc></nfeProc>", false, false},
      {"<p:nfeProc xmlns:p=\"" NS "\"></p:nfeProc>", true, false},
  };
  for (const Caso& c : casos) {
    auto pDoc = CarregaXML(QString::fromUtf8(c.sXml));
    // ErroXML gives the text of the error raised inside the function, or an empty text when there
    // is none, so one comparison covers both success and refusal.
    EXPECT_EQ(ErroXML([&] { GetNfeProc(*pDoc); }), c.bNfeProc ? "" : "Interface not supported") << c.sXml;
    EXPECT_EQ(ErroXML([&] { GetNFe(*pDoc); }), c.bNfe ? "" : "Interface not supported") << c.sXml;
  }
  auto pDoc = CarregaXML("<nfeProc xmlns=\"" NS "\" versao=\"4.00\"></nfeProc>");
  // The version is handed back as it stands, so a caller that depends on the layout has to look at
  // it itself.
  EXPECT_EQ(GetNfeProc(*pDoc).Get_versao(), "4.00");
}

// The arrow on proc reaches the root element, and Documento() the document around it. Following
// Get_NFe().Get_infNFe() on the new document creates both elements, so a writer needs no separate
// step to add a group.
TEST(Nfe310Raiz, DocumentosNovos)
{
  auto proc = NewNfeProc();
  proc->Set_versao("3.10");
  const auto inf = proc->Get_NFe().Get_infNFe();
  // Attributes come out in the order in which they are set, here versao before Id.
  inf.Set_versao("3.10");
  inf.Set_Id("NFe" + CHAVE);
  EXPECT_EQ(proc.Documento().XML(), "<nfeProc xmlns=\"" NS "\" versao=\"3.10\"><NFe><infNFe versao=\"3.10\" Id=\"NFe" +
                                        CHAVE + "\"></infNFe></NFe></nfeProc>");
  // Asked for its own text, an inner element states the namespace it inherits inside the document,
  // so the piece can be parsed alone.
  EXPECT_EQ(proc->Get_NFe().XML(),
            "<NFe xmlns=\"" NS "\"><infNFe versao=\"3.10\" Id=\"NFe" + CHAVE + "\"></infNFe></NFe>");

  // The bare root is created in lower case, the spelling that GetNFe accepts.
  EXPECT_EQ(NewNFe().Documento().XML(), "<nfe xmlns=\"" NS "\"></nfe>");

  // On a document that has no root yet, GetNfeProc creates one instead of raising the error it
  // raises for a wrong root.
  TXMLDocument vazio;
  GetNfeProc(vazio).Set_versao("3.10");
  EXPECT_EQ(vazio.XML(), "<nfeProc xmlns=\"" NS "\" versao=\"3.10\"></nfeProc>");
}

// Reading changes the document: a Get for something absent returns an empty text and adds the
// element or attribute, together with the groups on the way to it. Code that reads a document and
// then stores or compares its text must allow for this.
TEST(Nfe310Leitura, LeituraDeAusenteDeixaOElementoVazio)
{
  auto pDoc = CarregaXML("<nfeProc xmlns=\"" NS "\"><NFe><infNFe><dest><CPF>123</CPF></dest>"
                         "<Signature></Signature></infNFe></NFe></nfeProc>");
  const auto proc = GetNfeProc(*pDoc);
  EXPECT_EQ(proc.Get_versao(), "");
  // The new CNPJ goes behind the CPF already there, so after this read the dest holds both
  // elements.
  EXPECT_EQ(proc.Get_NFe().Get_infNFe().Get_dest().Get_CNPJ(), "");
  EXPECT_EQ(proc.Get_protNFe().Get_infProt().Get_chNFe(), "");
  // Counting a list adds nothing: no det appears in the text below.
  EXPECT_EQ(proc.Get_NFe().Get_infNFe().Get_det().Count(), 0);
  EXPECT_EQ(pDoc->XML(), "<nfeProc xmlns=\"" NS "\" versao=\"\"><NFe><infNFe><dest><CPF>123</CPF><CNPJ></CNPJ></dest>"
                         "<Signature></Signature></infNFe></NFe><protNFe><infProt><chNFe></chNFe></infProt>"
                         "</protNFe></nfeProc>");
}

// An empty text is a value like others: setting it writes the element or attribute and does not
// leave it out. A writer that wants no element must not call the Set.
TEST(Nfe310Escrita, ValorVazioEscritoComoElementoOuAtributoVazio)
{
  auto proc = NewNfeProc();
  const auto inf = proc->Get_NFe().Get_infNFe();
  inf.Set_Id("");
  const auto det = inf.Get_det().Add();
  det.Set_nItem("");
  // Written before prod, so it also stands before prod in the result. The binding appends in the
  // order of the calls and does not sort by the schema.
  det.Set_infAdProd("");
  det.Get_prod().Set_cProd("  X1 ");
  // A second Set replaces the content of the element, so one cProd remains, with X2.
  det.Get_prod().Set_cProd("X2");
  det.Get_imposto().Get_ICMS().Get_ICMS00().Set_vBC("");
  EXPECT_EQ(inf.XML(), "<infNFe xmlns=\"" NS "\" Id=\"\"><det nItem=\"\"><infAdProd></infAdProd>"
                       "<prod><cProd>X2</cProd></prod><imposto><ICMS><ICMS00><vBC></vBC></ICMS00></ICMS>"
                       "</imposto></det></infNFe>");
}

// The schema's choice of one ICMS group is not enforced: the groups are ordinary members, and
// reading from one that is absent adds it beside the one present. A reader that tries group after
// group leaves an empty one for each miss.
TEST(Nfe310Icms, GruposSaoMembrosComunsSemEscolha)
{
  auto pDoc = CarregaXML("<nfe xmlns=\"" NS "\"><infNFe><det nItem=\"1\"><imposto><ICMS><ICMS00><orig>0</orig>"
                         "<CST>00</CST><vBC> 10.00 </vBC></ICMS00></ICMS><ISSQN><vBC>5</vBC></ISSQN>"
                         "</imposto></det></infNFe></nfe>");
  const auto imposto = GetNFe(*pDoc).Get_infNFe().Get_det().Get_Item(0).Get_imposto();
  const auto icms = imposto.Get_ICMS();
  EXPECT_EQ(icms.Get_ICMS00().Get_CST(), "00");
  // Texts come back with the blanks around them; trimming is up to the caller.
  EXPECT_EQ(icms.Get_ICMS00().Get_vBC(), " 10.00 ");
  EXPECT_EQ(icms.Get_ICMS20().Get_CST(), ""); // the probe leaves an empty ICMS20 behind
  // The same tag is looked up inside its own group, so the 5 of ISSQN is not confused with the
  // 10.00 of ICMS00.
  EXPECT_EQ(imposto.Get_ISSQN().Get_vBC(), "5");
  EXPECT_EQ(icms.XML(), "<ICMS xmlns=\"" NS "\"><ICMS00><orig>0</orig><CST>00</CST><vBC> 10.00 </vBC></ICMS00>"
                        "<ICMS20><CST></CST></ICMS20></ICMS>");

  // The IPI of the item's taxes and the one of the returned tax are different groups.
  static_assert(std::is_same_v<decltype(imposto.Get_IPI()), TXMLTIpi>);
  // The expression inside decltype is never run; it only lets the compiler name the type that the
  // last Get returns.
  static_assert(std::is_same_v<decltype(TXMLDet().Get_impostoDevol().Get_IPI()), TXMLIPI>);
  EXPECT_EQ(imposto.Get_IPI().Get_clEnq(), "");
}

// Elements are found by name and namespace. The signature of a signed document lies in the
// XML-DSig namespace, while the binding looks for Signature in the namespace of the NF-e, so it
// finds none and returns an empty text.
TEST(Nfe310Assinatura, SignatureDoXmlDsigNaoEAlcancada)
{
  auto pDoc =
      CarregaXML("<NFe xmlns=\"" NS "\"><infNFe></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                 "<SignatureValue>AAA=</SignatureValue></Signature></NFe>");
  // The wrapper is built straight on the root element, since GetNFe refuses a root spelled NFe.
  const TXMLTNFe nfe(pDoc->DocumentElement());
  EXPECT_EQ(nfe.Get_Signature().Get_KeyInfo().Get_X509Data().Get_X509Certificate(), "");
  // The signed document's own signature is unchanged; the read has added a second, empty Signature
  // behind it, in the namespace of the NF-e.
  EXPECT_EQ(pDoc->XML(),
            "<NFe xmlns=\"" NS "\"><infNFe></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
            "<SignatureValue>AAA=</SignatureValue></Signature><Signature><KeyInfo><X509Data>"
            "<X509Certificate></X509Certificate></X509Data></KeyInfo></Signature></NFe>");

  // Transforms is itself the list of its Transform items; each Transform the list of its XPath.
  auto proc = NewNfeProc();
  const auto sig = proc->Get_protNFe().Get_Signature();
  const auto transforms = sig.Get_SignedInfo().Get_Reference().Get_Transforms();
  // This first item gets no Algorithm here. The empty one in the final text comes from the
  // Get_Algorithm further down.
  transforms.Add();
  transforms.Add().Set_Algorithm("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
  EXPECT_EQ(transforms.Get_Item(1).Get_Algorithm(), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
  // Indexes start at 0, so with two items the index 2 is the first one out of range. A list raises
  // an error there, while a single group that is absent would be created.
  EXPECT_EQ(ErroXML([&] { transforms.Get_Item(2); }), "List index out of bounds (2)");
  const auto transform = transforms.Get_Item(0);
  EXPECT_EQ(transform.Count(), 0);
  // In a list of texts Add takes the value and creates the element with it; in a list of groups it
  // returns the new item to be filled.
  transform.Add("not(ancestor-or-self::ds:Signature)");
  EXPECT_EQ(transform.Get_Item(0), "not(ancestor-or-self::ds:Signature)");
  EXPECT_EQ(transform.Get_Algorithm(), "");
  EXPECT_EQ(sig.XML(), "<Signature xmlns=\"" NS "\"><SignedInfo><Reference><Transforms>"
                       "<Transform Algorithm=\"\"><XPath>not(ancestor-or-self::ds:Signature)</XPath></Transform>"
                       "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform>"
                       "</Transforms></Reference></SignedInfo></Signature>");
}

// A list shows the elements of one name in document order, whatever stands between them. Where a
// new element lands depends on the call, as the text at the end of the test shows.
TEST(Nfe310Listas, ItensNaOrdemDoDocumento)
{
  auto pDoc = CarregaXML("<nfe xmlns=\"" NS "\"><infNFe><det nItem=\"1\"><prod><NVE>AA0001</NVE><NVE></NVE></prod>"
                         "</det><total></total><transp><modFrete>0</modFrete><reboque><placa>AAA1111</placa>"
                         "</reboque><veicTransp><placa>BBB2222</placa></veicTransp></transp></infNFe></nfe>");
  const auto inf = GetNFe(*pDoc).Get_infNFe();
  const auto nve = inf.Get_det().Get_Item(0).Get_prod().Get_NVE();
  ASSERT_EQ(nve.Count(), 2);
  EXPECT_EQ(nve.Get_Item(0), "AA0001");
  EXPECT_EQ(nve.Get_Item(1), ""); // an empty NVE reads as "", like every other text
  nve.Add("BB0002");
  EXPECT_EQ(nve.Get_Item(2), "BB0002");

  const auto transp = inf.Get_transp();
  EXPECT_EQ(transp.Get_veicTransp().Get_placa(), "BBB2222");
  // Insert(0) puts the new reboque at the very start of transp, before modFrete, and not directly
  // before the first reboque. The order within the list is right; the place among the other
  // elements is a different matter.
  transp.Get_reboque().Insert(0).Set_placa("CCC3333");
  EXPECT_EQ(transp.Get_reboque().Count(), 2);
  EXPECT_EQ(transp.Get_reboque().Get_Item(0).Get_placa(), "CCC3333");

  inf.Get_det().Add().Set_nItem("2"); // after total, which already exists
  // An absent list has no item 0, and asking for it raises the error without adding an autXML to
  // the text below.
  EXPECT_EQ(ErroXML([&] { inf.Get_autXML().Get_Item(0); }), "List index out of bounds (0)");
  EXPECT_EQ(inf.XML(), "<infNFe xmlns=\"" NS "\"><det nItem=\"1\"><prod><NVE>AA0001</NVE><NVE></NVE><NVE>BB0002</NVE>"
                       "</prod></det><total></total><transp><reboque><placa>CCC3333</placa></reboque>"
                       "<modFrete>0</modFrete><reboque><placa>AAA1111</placa></reboque><veicTransp>"
                       "<placa>BBB2222</placa></veicTransp></transp><det nItem=\"2\"></det></infNFe>");
}

// Some 3.10 names stand for the 4.00 class itself, so a change to such a shared class reaches both
// layouts. These checks run at compile time, and a type that drifts apart stops the build.
TEST(Nfe310Classes, GruposIguaisAosDe400SaoAsClassesDe400)
{
  static_assert(std::is_same_v<TXMLEmit, procNFe_v400::TXMLEmit>);
  static_assert(std::is_same_v<TXMLVolList, procNFe_v400::TXMLVolList>);
  // The names differ here and the type is the same: IXMLSignatureType_ds is the
  // TXMLSignatureType_ds of 4.00.
  static_assert(std::is_same_v<IXMLSignatureType_ds, procNFe_v400::TXMLSignatureType_ds>);
  static_assert(!std::is_same_v<TXMLProd, procNFe_v400::TXMLProd>);
  // A list of a reused item declared by a 3.10 row is the same type as the 4.00 one.
  static_assert(std::is_same_v<TXMLObsContList, procNFe_v400::TXMLObsContList>);
  EXPECT_STREQ(TXMLTransp::XMLClasse().sNome, "TXMLTransp");
}

// XMLOperacoes lists the operations of a class, the reads first and then the writes. A text value
// has a Get and a Set. A group or a list has just a Get, as NFref does here, because it is changed
// through the object that the Get returns.
TEST(Nfe310Classes, OperacoesNaOrdemDaInterface)
{
  const auto ops = [](const TXMLClasse& c) { return XMLOperacoes(c).join(' '); };
  EXPECT_EQ(ops(TXMLIde::XMLClasse()),
            "Get_cUF Get_cNF Get_natOp Get_indPag Get_mod Get_serie Get_nNF Get_dhEmi Get_dhSaiEnt Get_tpNF "
            "Get_idDest Get_cMunFG Get_tpImp Get_tpEmis Get_cDV Get_tpAmb Get_finNFe Get_indFinal Get_indPres "
            "Get_procEmi Get_verProc Get_dhCont Get_xJust Get_NFref Set_cUF Set_cNF Set_natOp Set_indPag Set_mod "
            "Set_serie Set_nNF Set_dhEmi Set_dhSaiEnt Set_tpNF Set_idDest Set_cMunFG Set_tpImp Set_tpEmis Set_cDV "
            "Set_tpAmb Set_finNFe Set_indFinal Set_indPres Set_procEmi Set_verProc Set_dhCont Set_xJust");
  EXPECT_EQ(ops(TXMLDet::XMLClasse()),
            "Get_nItem Get_prod Get_imposto Get_impostoDevol Get_infAdProd Set_nItem Set_infAdProd");
  EXPECT_EQ(ops(TXMLComb::XMLClasse()),
            "Get_cProdANP Get_pMixGN Get_CODIF Get_qTemp Get_UFCons Get_CIDE Get_encerrante Set_cProdANP "
            "Set_pMixGN Set_CODIF Set_qTemp Set_UFCons");
  // Ten values give ten reads and ten writes, the 20 expected in the table below.
  EXPECT_EQ(ops(TXMLICMS51::XMLClasse()),
            "Get_orig Get_CST Get_modBC Get_pRedBC Get_vBC Get_pICMS Get_vICMSOp Get_pDif Get_vICMSDif Get_vICMS "
            "Set_orig Set_CST Set_modBC Set_pRedBC Set_vBC Set_pICMS Set_vICMSOp Set_pDif Set_vICMSDif Set_vICMS");
  EXPECT_EQ(ops(TXMLTIpi::XMLClasse()),
            "Get_clEnq Get_CNPJProd Get_cSelo Get_qSelo Get_cEnq Get_IPITrib Get_IPINT Set_clEnq Set_CNPJProd "
            "Set_cSelo Set_qSelo Set_cEnq");
  // vagao and balsa are single values and have a Set, unlike the lists reboque and vol beside
  // them.
  EXPECT_EQ(ops(TXMLTransp::XMLClasse()),
            "Get_modFrete Get_transporta Get_retTransp Get_veicTransp Get_reboque Get_vagao Get_balsa Get_vol "
            "Set_modFrete Set_vagao Set_balsa");
  EXPECT_EQ(ops(TXMLImposto::XMLClasse()),
            "Get_vTotTrib Get_ICMS Get_IPI Get_II Get_ISSQN Get_PIS Get_PISST Get_COFINS Get_COFINSST "
            "Get_ICMSUFDest Set_vTotTrib");
  // Count is not among the listed operations, although it can be called on a list.
  EXPECT_EQ(ops(TXMLTransformsType_ds::XMLClasse()), "Get_Item Add Insert");
  EXPECT_EQ(ops(TXMLTransformType_ds::XMLClasse()), "Get_Algorithm Get_Item Set_Algorithm Add Insert");

  // Own operations of every class, reads and writes together.
  struct Caso
  {
    const TXMLClasse& classe;
    // A value counts two and a group or list one: ICMS00 with six values gives 12, ICMS with its
    // 17 groups gives 17, and TXMLTNfeProc with versao, NFe and protNFe gives 4. A field added to
    // a class raises its number by two or by one.
    int nOperacoes;
  };
  const Caso casos[] = {
      {TXMLTNfeProc::XMLClasse(), 4},
      {TXMLTNFe::XMLClasse(), 3},
      {TXMLInfNFe::XMLClasse(), 20},
      {TXMLIde::XMLClasse(), 47},
      {TXMLNFref::XMLClasse(), 7},
      {TXMLRefNF::XMLClasse(), 12},
      {TXMLRefNFP::XMLClasse(), 16},
      {TXMLRefECF::XMLClasse(), 6},
      {TXMLEmit::XMLClasse(), 19},
      {TXMLTEnderEmi::XMLClasse(), 22},
      {TXMLAvulsa::XMLClasse(), 22},
      {TXMLDest::XMLClasse(), 19},
      {TXMLTEndereco::XMLClasse(), 22},
      {TXMLTLocal::XMLClasse(), 18},
      {TXMLAutXML::XMLClasse(), 4},
      {TXMLDet::XMLClasse(), 7},
      {TXMLProd::XMLClasse(), 55},
      {TXMLDI::XMLClasse(), 23},
      {TXMLAdi::XMLClasse(), 10},
      {TXMLDetExport::XMLClasse(), 3},
      {TXMLExportInd::XMLClasse(), 6},
      {TXMLVeicProd::XMLClasse(), 48},
      {TXMLMed::XMLClasse(), 10},
      {TXMLArma::XMLClasse(), 8},
      {TXMLComb::XMLClasse(), 12},
      {TXMLCIDE::XMLClasse(), 6},
      {TXMLEncerrante::XMLClasse(), 10},
      {TXMLImposto::XMLClasse(), 11},
      {TXMLICMS::XMLClasse(), 17},
      {TXMLICMS00::XMLClasse(), 12},
      {TXMLICMS10::XMLClasse(), 24},
      {TXMLICMS20::XMLClasse(), 18},
      {TXMLICMS30::XMLClasse(), 20},
      {TXMLICMS40::XMLClasse(), 8},
      {TXMLICMS51::XMLClasse(), 20},
      {TXMLICMS60::XMLClasse(), 8},
      {TXMLICMS70::XMLClasse(), 30},
      {TXMLICMS90::XMLClasse(), 30},
      {TXMLICMSPart::XMLClasse(), 30},
      {TXMLICMSST::XMLClasse(), 12},
      {TXMLICMSSN101::XMLClasse(), 8},
      {TXMLICMSSN102::XMLClasse(), 4},
      {TXMLICMSSN201::XMLClasse(), 20},
      {TXMLICMSSN202::XMLClasse(), 16},
      {TXMLICMSSN500::XMLClasse(), 8},
      {TXMLICMSSN900::XMLClasse(), 30},
      {TXMLTIpi::XMLClasse(), 12},
      {TXMLIPITrib::XMLClasse(), 12},
      {TXMLIPINT::XMLClasse(), 2},
      {TXMLII::XMLClasse(), 8},
      {TXMLISSQN::XMLClasse(), 32},
      {TXMLPIS::XMLClasse(), 4},
      {TXMLPISAliq::XMLClasse(), 8},
      {TXMLPISQtde::XMLClasse(), 8},
      {TXMLPISNT::XMLClasse(), 2},
      {TXMLPISOutr::XMLClasse(), 12},
      {TXMLPISST::XMLClasse(), 10},
      {TXMLCOFINS::XMLClasse(), 4},
      {TXMLCOFINSAliq::XMLClasse(), 8},
      {TXMLCOFINSQtde::XMLClasse(), 8},
      {TXMLCOFINSNT::XMLClasse(), 2},
      {TXMLCOFINSOutr::XMLClasse(), 12},
      {TXMLCOFINSST::XMLClasse(), 10},
      {TXMLICMSUFDest::XMLClasse(), 16},
      {TXMLImpostoDevol::XMLClasse(), 3},
      {TXMLIPI::XMLClasse(), 2},
      {TXMLTotal::XMLClasse(), 3},
      {TXMLICMSTot::XMLClasse(), 38},
      {TXMLISSQNtot::XMLClasse(), 24},
      {TXMLRetTrib::XMLClasse(), 14},
      {TXMLTransp::XMLClasse(), 11},
      {TXMLTransporta::XMLClasse(), 14},
      {TXMLRetTransp::XMLClasse(), 12},
      {TXMLTVeiculo::XMLClasse(), 6},
      {TXMLVol::XMLClasse(), 13},
      {TXMLLacres::XMLClasse(), 2},
      {TXMLCobr::XMLClasse(), 2},
      {TXMLFat::XMLClasse(), 8},
      {TXMLDup::XMLClasse(), 6},
      {TXMLPag::XMLClasse(), 5},
      {TXMLCard::XMLClasse(), 8},
      {TXMLInfAdic::XMLClasse(), 7},
      {TXMLObsCont::XMLClasse(), 4},
      {TXMLObsFisco::XMLClasse(), 4},
      {TXMLProcRef::XMLClasse(), 4},
      {TXMLExporta::XMLClasse(), 6},
      {TXMLCompra::XMLClasse(), 6},
      {TXMLCana::XMLClasse(), 18},
      {TXMLForDia::XMLClasse(), 4},
      {TXMLDeduc::XMLClasse(), 4},
      {TXMLInfNFeSupl::XMLClasse(), 2},
      {TXMLSignatureType_ds::XMLClasse(), 5},
      {TXMLSignedInfoType_ds::XMLClasse(), 5},
      {TXMLReferenceType_ds::XMLClasse(), 10},
      {TXMLKeyInfoType_ds::XMLClasse(), 3},
      {TXMLX509DataType_ds::XMLClasse(), 2},
      {TXMLTProtNFe::XMLClasse(), 4},
      {TXMLInfProt::XMLClasse(), 18},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(XMLOperacoes(c.classe).size(), c.nOperacoes) << c.classe.sNome;
}

namespace {

// Fills a new processed document the way a writer does: every group and value reached in the
// order of the published schema.
void PreencheNfeProc(const TXMLTNfeProc& proc)
{
  // An element is added when it is first reached, behind what is already there, so the calls from
  // here to the end must keep the schema's order. Moving one can make the document invalid without
  // an error from the binding; the schema check in the test below is what finds it. Attributes
  // such as versao and Id are free of this rule.
  proc.Set_versao("3.10");
  const auto inf = proc.Get_NFe().Get_infNFe();
  inf.Set_versao("3.10");
  inf.Set_Id("NFe" + CHAVE);

  const auto ide = inf.Get_ide();
  ide.Set_cUF("35");
  ide.Set_cNF("00000030");
  ide.Set_natOp("VENDA DE VEICULO");
  ide.Set_indPag("1");
  ide.Set_mod("55");
  ide.Set_serie("1");
  ide.Set_nNF("30");
  ide.Set_dhEmi("2017-03-15T18:10:30-03:00");
  ide.Set_dhSaiEnt("2017-03-15T18:10:30-03:00");
  ide.Set_tpNF("1");
  ide.Set_idDest("1");
  ide.Set_cMunFG("3550308");
  ide.Set_tpImp("1");
  ide.Set_tpEmis("1");
  // The check digit, equal to the last digit of CHAVE.
  ide.Set_cDV("0");
  ide.Set_tpAmb("2");
  ide.Set_finNFe("1");
  ide.Set_indFinal("0");
  ide.Set_indPres("1");
  ide.Set_procEmi("0");
  ide.Set_verProc("EIS 1.0");
  // Each Add makes a new NFref. The first refers to an electronic note by its key and the second
  // to an older kind by its data, since one NFref holds one kind of reference.
  ide.Get_NFref().Add().Set_refNFe("35170358716523000119550010000000291000000290");
  const auto refNF = ide.Get_NFref().Add().Get_refNF();
  // The rows are pairs of a setter and its value and run from top to bottom, so their order is the
  // order in the document. The first row names std::pair and fixes the type for the others, so the
  // setters of one loop must belong to the same class.
  for (auto [set, valor] : {std::pair{&TXMLRefNF::Set_cUF, "35"},
                            {&TXMLRefNF::Set_AAMM, "1702"},
                            {&TXMLRefNF::Set_CNPJ, "58716523000119"},
                            {&TXMLRefNF::Set_mod, "01"},
                            {&TXMLRefNF::Set_serie, "0"},
                            {&TXMLRefNF::Set_nNF, "12"}})
    (refNF.*set)(valor);

  const auto emitente = inf.Get_emit();
  emitente.Set_CNPJ("58716523000119");
  emitente.Set_xNome("CONCESSIONARIA EXEMPLO LTDA");
  const auto enderEmit = emitente.Get_enderEmit();
  enderEmit.Set_xLgr("AVENIDA PAULISTA");
  enderEmit.Set_nro("1000");
  enderEmit.Set_xBairro("BELA VISTA");
  enderEmit.Set_cMun("3550308");
  enderEmit.Set_xMun("SAO PAULO");
  enderEmit.Set_UF("SP");
  enderEmit.Set_CEP("01310100");
  // IE and CRT are set after the address is filled, because the schema places enderEmit between
  // xNome and IE. The same holds below for dest, with enderDest before indIEDest.
  emitente.Set_IE("111111111111");
  emitente.Set_CRT("3");

  const auto dest = inf.Get_dest();
  dest.Set_CPF("12345678909");
  dest.Set_xNome("CLIENTE EXEMPLO");
  const auto enderDest = dest.Get_enderDest();
  enderDest.Set_xLgr("RUA UM");
  enderDest.Set_nro("10");
  enderDest.Set_xBairro("CENTRO");
  enderDest.Set_cMun("3550308");
  enderDest.Set_xMun("SAO PAULO");
  enderDest.Set_UF("SP");
  dest.Set_indIEDest("9");
  dest.Set_email("cliente@exemplo.com.br");
  // autXML has to be added before the first det, as it would otherwise end up behind the items.
  inf.Get_autXML().Add().Set_CNPJ("11222333000181");

  const auto det = inf.Get_det().Add();
  det.Set_nItem("1");
  const auto prod = det.Get_prod();
  prod.Set_cProd("VEIC01");
  // An item without bar code still needs the element, and the schema accepts it with no content.
  // The same goes for cEANTrib below.
  prod.Set_cEAN("");
  prod.Set_xProd("AUTOMOVEL 1.0");
  prod.Set_NCM("87032100");
  prod.Get_NVE().Add("AA0001");
  prod.Set_CFOP("5405");
  prod.Set_uCom("UN");
  prod.Set_qCom("1.0000");
  prod.Set_vUnCom("50000.00");
  prod.Set_vProd("50000.00");
  prod.Set_cEANTrib("");
  prod.Set_uTrib("UN");
  prod.Set_qTrib("1.0000");
  prod.Set_vUnTrib("50000.00");
  prod.Set_indTot("1");
  const auto veic = prod.Get_veicProd();
  for (auto [set, valor] : {std::pair{&TXMLVeicProd::Set_tpOp, "1"}, {&TXMLVeicProd::Set_chassi, "9BWZZZ377VT004251"},
                            {&TXMLVeicProd::Set_cCor, "01"},         {&TXMLVeicProd::Set_xCor, "BRANCO"},
                            {&TXMLVeicProd::Set_pot, "75"},          {&TXMLVeicProd::Set_cilin, "999"},
                            {&TXMLVeicProd::Set_pesoL, "950"},       {&TXMLVeicProd::Set_pesoB, "1000"},
                            {&TXMLVeicProd::Set_nSerie, "12345"},    {&TXMLVeicProd::Set_tpComb, "16"},
                            {&TXMLVeicProd::Set_nMotor, "MOTOR123"}, {&TXMLVeicProd::Set_CMT, "1.4000"},
                            {&TXMLVeicProd::Set_dist, "2.40"},       {&TXMLVeicProd::Set_anoMod, "2017"},
                            {&TXMLVeicProd::Set_anoFab, "2017"},     {&TXMLVeicProd::Set_tpPint, "S"},
                            {&TXMLVeicProd::Set_tpVeic, "6"},        {&TXMLVeicProd::Set_espVeic, "1"},
                            {&TXMLVeicProd::Set_VIN, "N"},           {&TXMLVeicProd::Set_condVeic, "1"},
                            {&TXMLVeicProd::Set_cMod, "123456"},     {&TXMLVeicProd::Set_cCorDENATRAN, "16"},
                            {&TXMLVeicProd::Set_lota, "5"},          {&TXMLVeicProd::Set_tpRest, "0"}})
    (veic.*set)(valor);
  const auto imposto = det.Get_imposto();
  imposto.Set_vTotTrib("15000.00");
  const auto icms = imposto.Get_ICMS().Get_ICMS10();
  // The ST figures agree: 12 percent of the basis 55000.00 is 6600.00, and less the own ICMS of
  // 6000.00 that leaves the 600.00 of vICMSST.
  for (auto [set, valor] : {std::pair{&TXMLICMS10::Set_orig, "0"},
                            {&TXMLICMS10::Set_CST, "10"},
                            {&TXMLICMS10::Set_modBC, "3"},
                            {&TXMLICMS10::Set_vBC, "50000.00"},
                            {&TXMLICMS10::Set_pICMS, "12.00"},
                            {&TXMLICMS10::Set_vICMS, "6000.00"},
                            {&TXMLICMS10::Set_modBCST, "4"},
                            {&TXMLICMS10::Set_pMVAST, "0.00"},
                            {&TXMLICMS10::Set_vBCST, "55000.00"},
                            {&TXMLICMS10::Set_pICMSST, "12.00"},
                            {&TXMLICMS10::Set_vICMSST, "600.00"}})
    (icms.*set)(valor);
  const auto ipi = imposto.Get_IPI();
  ipi.Set_cEnq("999");
  // Opened after cEnq, which the schema wants first. The vIPI of 3500.00 is 7 percent of 50000.00.
  const auto ipiTrib = ipi.Get_IPITrib();
  ipiTrib.Set_CST("50");
  ipiTrib.Set_vBC("50000.00");
  ipiTrib.Set_pIPI("7.00");
  ipiTrib.Set_vIPI("3500.00");
  // The groups PISNT and COFINSNT hold just a code, so one Set completes each.
  imposto.Get_PIS().Get_PISNT().Set_CST("04");
  imposto.Get_COFINS().Get_COFINSNT().Set_CST("04");

  const auto tot = inf.Get_total().Get_ICMSTot();
  // The totals are 0.00 although the item is worth 50000.00: a schema checks presence, order and
  // format, not sums. The setters stand in the order of the elements.
  for (auto set : {&TXMLICMSTot::Set_vBC, &TXMLICMSTot::Set_vICMS, &TXMLICMSTot::Set_vICMSDeson,
                   &TXMLICMSTot::Set_vBCST, &TXMLICMSTot::Set_vST, &TXMLICMSTot::Set_vProd, &TXMLICMSTot::Set_vFrete,
                   &TXMLICMSTot::Set_vSeg, &TXMLICMSTot::Set_vDesc, &TXMLICMSTot::Set_vII, &TXMLICMSTot::Set_vIPI,
                   &TXMLICMSTot::Set_vPIS, &TXMLICMSTot::Set_vCOFINS, &TXMLICMSTot::Set_vOutro, &TXMLICMSTot::Set_vNF})
    (tot.*set)("0.00");

  const auto transp = inf.Get_transp();
  transp.Set_modFrete("0");
  transp.Get_transporta().Set_xNome("TRANSPORTADORA");
  const auto vol = transp.Get_vol().Add();
  vol.Set_qVol("1");
  vol.Get_lacres().Add().Set_nLacre("L1");

  const auto cobr = inf.Get_cobr();
  // fat comes before the dup list in the schema, so it is reached first.
  cobr.Get_fat().Set_nFat("30");
  const auto dup = cobr.Get_dup().Add();
  dup.Set_nDup("001");
  dup.Set_dVenc("2017-04-15");
  dup.Set_vDup("50000.00");

  // pag is a list in this layout's binding and takes an Add, while card inside it is a single
  // group that its Get creates.
  const auto pag = inf.Get_pag().Add();
  pag.Set_tPag("03");
  pag.Set_vPag("50000.00");
  const auto card = pag.Get_card();
  card.Set_tpIntegra("2");
  card.Set_CNPJ("11222333000181");
  card.Set_tBand("01");
  card.Set_cAut("123456");

  const auto adic = inf.Get_infAdic();
  adic.Set_infCpl("VEICULO NOVO");
  const auto obs = adic.Get_obsCont().Add();
  obs.Set_xCampo("Revenda");
  obs.Set_xTexto("01");
  inf.Get_compra().Set_xPed("P123");

  // The protocol stands beside NFe under the root. It is opened last, because reaching it before
  // NFe would put it in front.
  const auto prot = proc.Get_protNFe();
  prot.Set_versao("3.10");
  const auto infProt = prot.Get_infProt();
  infProt.Set_tpAmb("2");
  infProt.Set_verAplic("SP_NFE_PL_008i2");
  // The same key as in the Id of infNFe, here without the prefix NFe.
  infProt.Set_chNFe(CHAVE);
  infProt.Set_dhRecbto("2017-03-15T18:11:02-03:00");
  infProt.Set_nProt("135170000123456");
  infProt.Set_digVal("q4ZGMrmNhGBxfXhUaL1UgC+6ed8=");
  infProt.Set_cStat("100");
  infProt.Set_xMotivo("Autorizado o uso da NF-e");
}

} // namespace

TEST(Nfe310Escrita, DocumentoMontadoNaOrdemDoEsquemaEValido)
{
  auto proc = NewNfeProc();
  PreencheNfeProc(proc.Raiz());
  // The signature is copied from a sample because the binding would write its Signature in the
  // namespace of the NF-e, while the schema wants the XML-DSig one. The copy comes after the
  // filling, since Signature has to follow infNFe. The schema looks at its form and not at whether
  // it fits this document.
  CopiaElementoDaAmostra(CaminhoAmostra("samples/nfe-3.10/nfe_v310.xml"), "Signature", proc->Get_NFe().DOMNode());
  // ErrosDeEsquema returns the errors as a text, so a failure prints them.
  EXPECT_EQ(ErrosDeEsquema(proc.Documento().XML(), ArquivoFixture("schemas/nfe-3.10/procNFe_v3.10.xsd")), "");

  // Read back through the binding, the document gives what was written.
  const auto inf = GetNfeProc(proc.Documento()).Get_NFe().Get_infNFe();
  EXPECT_EQ(inf.Get_ide().Get_NFref().Count(), 2);
  // Index 1 is the reference added second, the one by refNF.
  EXPECT_EQ(inf.Get_ide().Get_NFref().Get_Item(1).Get_refNF().Get_AAMM(), "1702");
  EXPECT_EQ(inf.Get_det().Get_Item(0).Get_prod().Get_veicProd().Get_chassi(), "9BWZZZ377VT004251");
  EXPECT_EQ(inf.Get_pag().Get_Item(0).Get_card().Get_tBand(), "01");
}
