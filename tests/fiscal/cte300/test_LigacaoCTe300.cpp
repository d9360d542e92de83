// The CT-e 3.00 binding against the published samples and the published schema: the elements
// the download reads, every element the table declares, and a document built through it.

#include "tests/fiscal/nfe400/PercursoTabela.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/cte300/procCTe_v300.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

using namespace procCTe_v300;

namespace {

// Expected values for one sample, compared as text exactly as the file writes them. An empty
// sdhEmi or scStat turns the matching check off, so a row may leave them blank when the value is
// not to be compared.
struct TAmostraCTe
{
  const char* sArquivo;
  // Carries the "CTe" prefix of the Id attribute; the test cuts those three characters off to get
  // the 44-digit key that the protocol repeats.
  const char* sId;
  const char* sToma;
  const char *sMod, *sSerie, *snCT, *sdhEmi;
  const char *sEmitCNPJ, *sEmitIE, *sEmitNome;
  const char* sRemDoc; // CNPJ or CPF of rem
  const char* sDestCNPJ;
  const char* svTPrest;
  const char* scStat;
};

// The two rows differ on purpose-relevant points: the first sender is identified by a 14-digit
// CNPJ and the second by an 11-digit CPF, so both sides of the sRemDoc comparison are exercised.
const TAmostraCTe AMOSTRAS[] = {
    {"samples/cte-3.00/24210231626841000132570010000007811746401259.xml",
     "CTe24210231626841000132570010000007811746401259", "3", "57", "1", "781", "2021-02-08T03:00:00-03:00",
     "31626841000132", "", "", "31626841000132", "01318353000105", "4840.42", "101"},
    {"samples/cte-3.00/cte_hom_com_prot.xml", "CTe41181028796029000140570260000000081486169211", "0", "57", "26", "8",
     "", "28796029000140", "", "", "01234567890", "00000000000000", "100.00", ""},
};

// Returns the caller's own document so that loading can be nested inside the GetCteProc call. A
// failed load is recorded with EXPECT and does not stop the test, so later failures in the same
// trace may only be its consequence.
TXMLDocument& Carrega(TXMLDocument& doc, const char* sArquivo)
{
  QString sErro;
  EXPECT_TRUE(doc.LoadFromFile(ArquivoFixture(QString::fromLatin1(sArquivo)), &sErro)) << sErro.toStdString();
  return doc;
}

} // namespace

// The order of reads matters here, because a getter for a missing group adds that group to the
// document. Everything taken from the file is compared first and the absent toma4 is touched near
// the end.
TEST(LigacaoCTe300, AmostrasLidasPelosElementosDoDownload)
{
  for (const TAmostraCTe& a : AMOSTRAS) {
    SCOPED_TRACE(a.sArquivo);
    TXMLDocument doc;
    const auto proc = GetCteProc(Carrega(doc, a.sArquivo));
    const auto inf = proc.Get_CTe().Get_infCte();
    EXPECT_EQ(inf.Get_Id(), a.sId) << "the key keeps its prefix";
    EXPECT_EQ(inf.Get_versao(), "3.00");
    const auto ide = inf.Get_ide();
    // In both samples the taker role is held in toma3: "3" in the first and "0" in the second.
    EXPECT_EQ(ide.Get_toma3().Get_toma(), a.sToma);
    EXPECT_EQ(ide.Get_mod(), a.sMod);
    EXPECT_EQ(ide.Get_serie(), a.sSerie);
    EXPECT_EQ(ide.Get_nCT(), a.snCT);
    // Tests the first character, so an empty string in the row skips the comparison.
    if (*a.sdhEmi)
      EXPECT_EQ(ide.Get_dhEmi(), a.sdhEmi) << "as written";
    EXPECT_EQ(inf.Get_emit().Get_CNPJ(), a.sEmitCNPJ);
    EXPECT_FALSE(inf.Get_emit().Get_xNome().isEmpty());
    EXPECT_FALSE(inf.Get_emit().Get_IE().isEmpty());
    // An absent element reads as empty, so joining both getters yields whichever one is present.
    // For the second sample this is "" + "01234567890"; a sender with both elements filled would
    // fail.
    EXPECT_EQ(inf.Get_rem().Get_CNPJ() + inf.Get_rem().Get_CPF(), a.sRemDoc);
    EXPECT_EQ(inf.Get_dest().Get_CNPJ(), a.sDestCNPJ);
    EXPECT_EQ(inf.Get_vPrest().Get_vTPrest(), a.svTPrest);
    if (*a.scStat)
      EXPECT_EQ(proc.Get_protCTe().Get_infProt().Get_cStat(), a.scStat);
    // mid(3) drops "CTe" from the expected Id, which leaves the bare key. This ties the protocol
    // to the document it belongs to.
    EXPECT_EQ(proc.Get_protCTe().Get_infProt().Get_chCTe(), QString::fromLatin1(a.sId).mid(3));
    // Read after the taker role: the toma4 getter gives an empty CNPJ and adds the element.
    EXPECT_EQ(ide.Get_toma4().Get_CNPJ(), "");
    // Proves that the read above changed the tree: FindChild only finds toma4 because its getter
    // created it.
    EXPECT_TRUE(ide.FindChild("toma4"));
    EXPECT_EQ(proc.Get_ipTransmissor(), "");
  }
}

// Walks each sample with the class table that starts at TXMLCteProc, collecting the nodes reached
// in vistos, and then asks for the paths left over. A new element in a sample therefore fails here
// until the table declares it or the list of exceptions names it.
TEST(LigacaoCTe300, TabelaAlcancaTodoElementoDasAmostras)
{
  // Outside the table by design: the modal group under infModal, and the groups of the later
  // schema package that the layout of the binding does not have.
  const QStringList lForaDoLayout{QStringLiteral("/infModal/"), QStringLiteral("/infCTeSupl"),
                                  QStringLiteral("/infRespTec"), QStringLiteral("/infSolicNFF")};
  for (const TAmostraCTe& a : AMOSTRAS) {
    SCOPED_TRACE(a.sArquivo);
    TXMLDocument doc;
    Carrega(doc, a.sArquivo);
    TNosVistos vistos;
    // Attributes are collected apart from elements and have no list of exceptions, so a single
    // undeclared one fails the test.
    QStringList lAtributosFora;
    MarcaAlcancados(doc.DocumentElement(), TXMLCteProc::XMLClasse(), vistos, &lAtributosFora);
    for (const QString& sCaminho : NaoAlcancados(doc, vistos, TargetNamespace)) {
      // The match is a plain substring of the path. "/infModal/" ends in a slash, so it excuses
      // only what lies below infModal while the group itself must still be reached; the other
      // entries have no final slash and excuse the group as well as its content.
      const bool bPrevisto = std::any_of(lForaDoLayout.begin(), lForaDoLayout.end(),
                                         [&](const QString& s) { return sCaminho.contains(s); });
      EXPECT_TRUE(bPrevisto) << sCaminho.toStdString();
    }
    EXPECT_TRUE(lAtributosFora.isEmpty()) << lAtributosFora.join(u' ').toStdString();
  }
}

// GetCteProc must refuse a root it does not bind by throwing, and must do so before it changes
// anything.
TEST(LigacaoCTe300, RaizDeOutroTipoRecusada)
{
  for (const char* sArquivo : {"samples/cte-3.00/43120178408960000182570010000000041000000047-cte.xml",
                               "samples/cte-3.00/cteos_hom_com_prot.xml",
                               "samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml"}) {
    TXMLDocument doc;
    Carrega(doc, sArquivo);
    // Taken before the call, since the comparison afterwards is what shows that the refused
    // attempt added no element to the tree.
    const QString sAntes = doc.XML();
    EXPECT_THROW(GetCteProc(doc), EXMLDocError) << sArquivo;
    EXPECT_EQ(doc.XML(), sAntes) << "the caller's document stays as it was";
  }
}

namespace {

// Fixed text, not computed from the document, so it serves the schema check and not a verification
// of the signature. Its Reference URI is "#" followed by the Id that EscreveCTe sets; change the
// two together.
const char* const ASSINATURA =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    "<Reference URI=\"#CTe35240612345678000190570010000001231000001230\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
    "<DigestValue>QUJDREVGR0hJSktMTU5PUFFSU1Q=</DigestValue></Reference></SignedInfo>"
    "<SignatureValue>VGVzdGU=</SignatureValue><KeyInfo><X509Data><X509Certificate>Q2VydA==</X509Certificate>"
    "</X509Data></KeyInfo></Signature>";

// Fills one address for the taker, the sender and the recipient. The argument is a const reference
// and still writes, because the setters are const and act on the XML node behind the object. The
// calls follow the schema order, as elements are created in the order they are written.
void Endereco(const TXMLTEndereco& e)
{
  e.Set_xLgr("RUA DAS PECAS");
  e.Set_nro("100");
  e.Set_xBairro("CENTRO");
  e.Set_cMun("3550308");
  e.Set_xMun("SAO PAULO");
  e.Set_UF("SP");
}

// A normal road CT-e whose taker is given in toma4, written group by group in schema order.
void EscreveCTe(const TXMLCteProc& proc)
{
  proc.Set_versao("3.00");
  const auto inf = proc.Get_CTe().Get_infCte();
  inf.Set_versao("3.00");
  // The key agrees with the fields written below: 35 (cUF), 2406 (year and month), 12345678000190
  // (issuer), 57 (mod), 001 (serie), 000000123 (nCT), 1 (tpEmis), 00000123 (cCT) and 0 (cDV). The
  // same key appears in chCTe and in the signature's reference.
  inf.Set_Id("CTe35240612345678000190570010000001231000001230");
  const auto ide = inf.Get_ide();
  // ChildByTag creates each missing child as it is asked for, so the order of this list becomes
  // the order of the elements in ide. The schema defines a sequence, and a pair moved out of place
  // would make the document invalid.
  for (auto [sTag, sValor] :
       std::initializer_list<std::pair<const char*, const char*>>{{"cUF", "35"},
                                                                  {"cCT", "00000123"},
                                                                  {"CFOP", "5353"},
                                                                  {"natOp", "PRESTACAO DE SERVICO"},
                                                                  {"mod", "57"},
                                                                  {"serie", "1"},
                                                                  {"nCT", "123"},
                                                                  {"dhEmi", "2024-06-10T10:00:00-03:00"},
                                                                  {"tpImp", "1"},
                                                                  {"tpEmis", "1"},
                                                                  {"cDV", "0"},
                                                                  {"tpAmb", "2"},
                                                                  {"tpCTe", "0"},
                                                                  {"procEmi", "0"},
                                                                  {"verProc", "1.0"},
                                                                  {"cMunEnv", "3550308"},
                                                                  {"xMunEnv", "SAO PAULO"},
                                                                  {"UFEnv", "SP"},
                                                                  {"modal", "01"},
                                                                  {"tpServ", "0"},
                                                                  {"cMunIni", "3550308"},
                                                                  {"xMunIni", "SAO PAULO"},
                                                                  {"UFIni", "SP"},
                                                                  {"cMunFim", "3304557"},
                                                                  {"xMunFim", "RIO DE JANEIRO"},
                                                                  {"UFFim", "RJ"},
                                                                  {"retira", "1"},
                                                                  {"indIEToma", "1"}})
    ide.ChildByTag(sTag).SetText(QString::fromLatin1(sValor));
  // Comes after the simple fields because the taker group closes ide. toma3 must not be read
  // anywhere in this function: its getter would add the element, and the schema takes only one of
  // the two alternatives.
  const auto toma = ide.Get_toma4();
  toma.Set_toma("4");
  toma.Set_CNPJ("27373722000148");
  toma.Set_IE("123456789012");
  // The accented letter is deliberate material for the round trip: the recipient's identical name
  // is compared after the text has been serialized and parsed again.
  toma.Set_xNome("REVENDA DE VEÍCULOS LTDA");
  Endereco(toma.Get_enderToma());
  const auto emitente = inf.Get_emit();
  emitente.Set_CNPJ("12345678000190");
  emitente.Set_IE("111222333444");
  emitente.Set_xNome("TRANSPORTADORA TESTE LTDA");
  const auto ender = emitente.Get_enderEmit();
  ender.Set_xLgr("AV DO TRANSPORTE");
  ender.Set_nro("1");
  ender.Set_xBairro("DISTRITO");
  ender.Set_cMun("3550308");
  ender.Set_xMun("SAO PAULO");
  ender.Set_UF("SP");
  const auto rem = inf.Get_rem();
  rem.Set_CNPJ("59594315000157");
  rem.Set_IE("ISENTO");
  rem.Set_xNome("FABRICA DE PECAS SA");
  Endereco(rem.Get_enderReme());
  const auto dest = inf.Get_dest();
  dest.Set_CNPJ("27373722000148");
  dest.Set_IE("123456789012");
  dest.Set_xNome("REVENDA DE VEÍCULOS LTDA");
  Endereco(dest.Get_enderDest());
  const auto prest = inf.Get_vPrest();
  prest.Set_vTPrest("1234.56");
  prest.Set_vRec("1234.56");
  // Two components of 617.28 add up to the 1234.56 of vTPrest. Each Add appends one more Comp, and
  // the reading test relies on PEDAGIO being the second.
  for (const char* sNome : {"FRETE PESO", "PEDAGIO"}) {
    const auto comp = prest.Get_Comp().Add();
    comp.Set_xNome(sNome);
    comp.Set_vComp("617.28");
  }
  // The figures are consistent: 12% of 1234.56 is 148.1472, rounded to 148.15. Only the ICMS00
  // getter may be called, since reading another tax group would add it beside this one.
  const auto icms = inf.Get_imp().Get_ICMS().Get_ICMS00();
  icms.Set_CST("00");
  icms.Set_vBC("1234.56");
  icms.Set_pICMS("12.00");
  icms.Set_vICMS("148.15");
  const auto norm = inf.Get_infCTeNorm();
  const auto carga = norm.Get_infCarga();
  carga.Set_vCarga("50000.00");
  carga.Set_proPred("PECAS AUTOMOTIVAS");
  const auto q = carga.Get_infQ().Add();
  q.Set_cUnid("01");
  q.Set_tpMed("PESO BRUTO");
  q.Set_qCarga("1500.0000");
  const auto nfe = norm.Get_infDoc().Get_infNFe().Add();
  nfe.Set_chave("35240659594315000157550010000000011000000017");
  const auto modal = norm.Get_infModal();
  modal.Set_versaoModal("3.00");
  // The road group is not the binding's: it is written through the generic node operations.
  modal.ChildByTag("rodo").ChildByTag("RNTRC").SetText(QStringLiteral("12345678"));
  const auto prot = proc.Get_protCTe();
  prot.Set_versao("3.00");
  const auto infProt = prot.Get_infProt();
  infProt.Set_tpAmb("2");
  infProt.Set_verAplic("SP-CTe-1.0");
  // The Id of infCte without its "CTe" prefix.
  infProt.Set_chCTe("35240612345678000190570010000001231000001230");
  infProt.Set_dhRecbto("2024-06-10T10:00:05-03:00");
  infProt.Set_nProt("135240000012345");
  // Equal to the DigestValue inside ASSINATURA, so the protocol and the signature agree.
  infProt.Set_digVal("QUJDREVGR0hJSktMTU5PUFFSU1Q=");
  infProt.Set_cStat("100");
  infProt.Set_xMotivo("Autorizado o uso do CT-e");
}

} // namespace

// Builds a document through the binding, validates it against the published schema and reads it
// back from the text, so that the setters, the order of creation and the getters are checked
// against one another.
TEST(LigacaoCTe300, DocumentoConstruidoValidoNoEsquema)
{
  const auto novo = NewCteProc();
  EscreveCTe(novo.Raiz());
  // The replacement below needs infCte to be the last child of CTe, with no white space between
  // the closing tags. If that text is not found, replace leaves the string as it is and the
  // signature is simply absent from the validated document.
  QString sXml = novo.Documento().XML(true);
  // The signature of the document, which the binding never writes, closes CTe.
  sXml.replace(QStringLiteral("</infCte></CTe>"),
               QStringLiteral("</infCte>") + QLatin1String(ASSINATURA) + QStringLiteral("</CTe>"));
  // The result is the text of the schema errors, and an empty one means a valid document; on
  // failure the message shows what was refused.
  EXPECT_EQ(ErrosDeEsquema(sXml, ArquivoFixture(QStringLiteral("schemas/cte-3.00/procCTe_v3.00.xsd"))), "");

  // Read back as the download reads it.
  TXMLDocument doc;
  // ASSERT rather than EXPECT, because the reads that follow make no sense on a document that did
  // not load.
  ASSERT_TRUE(doc.LoadFromXML(sXml));
  const auto inf = GetCteProc(doc).Get_CTe().Get_infCte();
  EXPECT_EQ(inf.Get_ide().Get_toma4().Get_CNPJ(), "27373722000148");
  EXPECT_EQ(inf.Get_ide().Get_toma3().Get_toma(), "") << "absent alternative reads empty";
  EXPECT_EQ(inf.Get_dest().Get_xNome(), QStringLiteral("REVENDA DE VEÍCULOS LTDA"));
  EXPECT_EQ(inf.Get_vPrest().Get_Comp().Count(), 2);
  // Items are numbered from zero, so index 1 is the second Comp written.
  EXPECT_EQ(inf.Get_vPrest().Get_Comp().Get_Item(1).Get_xNome(), "PEDAGIO");
}

// Uses one small document, not meant to be complete, to reach choices, repeated groups, nested
// classes and in-place changes that the samples do not all show.
TEST(LigacaoCTe300, GruposComoOsLadosDoEsquema)
{
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromXML(QStringLiteral(
      "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe><infCte Id=\"CTe1\"><ide>"
      "<toma4><toma>4</toma><CPF>01234567890</CPF></toma4></ide>"
      "<compl><ObsCont xCampo=\"PEDIDO\"><xTexto>123</xTexto></ObsCont></compl>"
      "<vPrest><vTPrest>10.00</vTPrest><vRec>10.00</vRec><Comp><xNome>A</xNome></Comp><Comp><xNome>B</xNome></Comp>"
      "<Comp><xNome>C</xNome></Comp></vPrest>"
      "<imp><ICMS><ICMS90><CST>90</CST></ICMS90></ICMS></imp>"
      "<infCTeNorm><infDoc><infNFe><chave>1</chave></infNFe><infNFe><chave>2</chave>"
      "<infUnidTransp><tpUnidTransp>1</tpUnidTransp><idUnidTransp>X</idUnidTransp>"
      "<infUnidCarga><tpUnidCarga>1</tpUnidCarga><idUnidCarga>C1</idUnidCarga></infUnidCarga></infUnidTransp>"
      "</infNFe></infDoc><docAnt><emiDocAnt><CNPJ>1</CNPJ></emiDocAnt><emiDocAnt><CNPJ>2</CNPJ></emiDocAnt></docAnt>"
      "<infModal versaoModal=\"3.00\"><rodo><RNTRC>1</RNTRC></rodo></infModal><cobr><fat><nFat>1</nFat></fat></cobr>"
      "</infCTeNorm></infCte></CTe><protCTe versao=\"3.00\"><infProt><nProt>001</nProt></infProt></protCTe>"
      "</cteProc>")));
  const auto inf = GetCteProc(doc).Get_CTe().Get_infCte();
  // The getter of the missing CNPJ runs before the CPF is read, which also shows that it leaves
  // the sibling alone.
  EXPECT_EQ(inf.Get_ide().Get_toma4().Get_CNPJ(), "") << "taker with a CPF";
  EXPECT_EQ(inf.Get_ide().Get_toma4().Get_CPF(), "01234567890");
  const auto obs = inf.Get_compl().Get_ObsCont().Get_Item(0);
  EXPECT_EQ(obs.Get_xCampo(), "PEDIDO");
  EXPECT_EQ(obs.Get_xTexto(), "123");
  // obs stands for the node in the document, not for a copy of its values. Writing replaces the
  // existing attribute and text, and the XML below would show a second xTexto if the setter
  // appended one.
  obs.Set_xCampo("OUTRO");
  obs.Set_xTexto("456");
  // The namespace is inherited from the root in the source text, but a node serialized on its own
  // declares it again.
  EXPECT_EQ(obs.XML(), "<ObsCont xmlns=\"http://www.portalfiscal.inf.br/cte\" xCampo=\"OUTRO\"><xTexto>456</xTexto>"
                       "</ObsCont>");
  const auto comp = inf.Get_vPrest().Get_Comp();
  EXPECT_EQ(comp.Count(), 3);
  EXPECT_EQ(comp.Get_Item(0).Get_xNome(), "A");
  EXPECT_EQ(inf.Get_imp().Get_ICMS().Get_ICMS00().Get_CST(), "") << "situation of another kind";
  // Reading the CST of ICMS00 added that group next to the ICMS90 of the document, so a caller
  // that later saves the document would write both.
  EXPECT_TRUE(inf.Get_imp().Get_ICMS().FindChild("ICMS00"));

  const auto norm = inf.Get_infCTeNorm();
  const auto docs = norm.Get_infDoc();
  // A list with no items gives a count of zero and does not throw.
  EXPECT_EQ(docs.Get_infNF().Count(), 0);
  EXPECT_EQ(docs.Get_infNFe().Count(), 2);
  // Index 1 is the infNFe with chave 2, the only one of the two that holds a transport unit.
  const auto transp = docs.Get_infNFe().Get_Item(1).Get_infUnidTransp().Get_Item(0);
  // The type is spelled out instead of auto so that the compiler itself confirms the class of the
  // nested item.
  const TXMLTUnidCarga cargaInterna = transp.Get_infUnidCarga().Get_Item(0);
  EXPECT_EQ(cargaInterna.Get_idUnidCarga(), "C1") << "the same class inside a transport unit";
  EXPECT_EQ(norm.Get_docAnt().Count(), 2);
  // The items of docAnt are its emiDocAnt elements, so the CNPJ is read directly from the item.
  EXPECT_EQ(norm.Get_docAnt().Get_Item(0).Get_CNPJ(), "1");
  const auto modal = norm.Get_infModal();
  EXPECT_EQ(modal.Get_versaoModal(), "3.00");
  // Writes the value it already has: the point is that setting the attribute must not disturb
  // rodo, which the binding does not know.
  modal.Set_versaoModal("3.00");
  EXPECT_TRUE(modal.XML().contains(QLatin1String("<rodo><RNTRC>1</RNTRC></rodo>"))) << "modal group untouched";
  const auto cobr = norm.Get_cobr();
  const auto dup = cobr.Get_dup().Add();
  dup.Set_nDup("001");
  // cobr held only fat, so the new dup must come after it; inserted before, it would break the
  // schema order.
  EXPECT_EQ(cobr.ChildNode(cobr.ChildNodesCount() - 1), dup) << "first dup as the last child of cobr";
  EXPECT_EQ(inf.Get_autXML().Count(), 0);
  // Binds the same document a second time. The number is compared as text, since a conversion
  // would lose the zeros of "001".
  EXPECT_EQ(GetCteProc(doc).Get_protCTe().Get_infProt().Get_nProt(), "001") << "as written";
}

// Covers a list whose items are lists themselves: Transforms holds Transform nodes, and each
// Transform holds XPath texts. The Signature declares no namespace of its own here, so it takes
// that of the CT-e.
TEST(LigacaoCTe300, ListaDeXPathDaTransformacao)
{
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromXML(QStringLiteral(
      "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><Signature><SignedInfo><Reference><Transforms>"
      "<Transform Algorithm=\"a\"><XPath>x1</XPath><XPath>x2</XPath></Transform><Transform Algorithm=\"b\"/>"
      "</Transforms></Reference></SignedInfo></Signature></CTe></cteProc>")));
  const auto transforms = GetCteProc(doc).Get_CTe().Get_Signature().Get_SignedInfo().Get_Reference().Get_Transforms();
  EXPECT_EQ(transforms.Count(), 2);
  const auto t0 = transforms.Get_Item(0);
  EXPECT_EQ(t0.Get_Algorithm(), "a");
  EXPECT_EQ(t0.Count(), 2);
  // The item of this inner list is the text of the XPath and not a node with getters.
  EXPECT_EQ(t0.Get_Item(1), "x2");
  const auto t1 = transforms.Get_Item(1);
  // An empty string still adds an element, so the next Add lands in the second position.
  t1.Add("");
  t1.Add("novo");
  EXPECT_EQ(t1.XML(), "<Transform xmlns=\"http://www.portalfiscal.inf.br/cte\" Algorithm=\"b\"><XPath></XPath>"
                      "<XPath>novo</XPath></Transform>");
}
