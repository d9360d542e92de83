// The NF-e 2.00 binding: the blank-value rule with its exceptions, roots, the groups and lists
// that differ from layout 3.10, the operation order of the classes, and a new document built
// in schema order through setters that drop blank values.

#include "tests/fiscal/nfe310/ApoioLayouts.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/nfe200/procNFe_v200.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <type_traits>

using namespace procNFe_v200;

// A macro and not a constant, because adjacent string literals join at compile time: the namespace
// can be dropped into the middle of the XML inputs and expected texts below.
#define NS "http://www.portalfiscal.inf.br/nfe"

namespace {

// The first item of a list, added when the list is empty.
template <class TLista>
auto Primeiro(const TLista& lista)
{
  // Taking the existing item matters because one check reaches the same list several times, once
  // per write and once more to read. If each visit added an item, the read would look at a new,
  // empty one and miss what was written.
  return lista.Count() ? lista.Get_Item(0) : lista.Add();
}

// One write accessor: the node it writes on (reached from the root, which creates the way
// there), the member it writes, and whether it writes blank values.
struct TEscrita
{
  const char* sNome;
  // Called again for every write and every read, so it has to lead to the same node each time. The
  // class handle it produces is converted to a plain TXMLNode, which is all Membro needs.
  std::function<TXMLNode(const TXMLTNfeProc&)> pai;
  std::function<void(const TXMLTNfeProc&, const QString&)> escreve;
  const char* sMembro;
  bool bAtributo;
  // The expectation under test. When false, a blank value must leave the document's member as it
  // was; when true, it must be written even if empty.
  bool bSempre;
};

// Callers must name TNo explicitly: it cannot be deduced from a lambda passed where a
// std::function is expected. It also ties the setter to the class that pai returns, so a
// mismatched pair does not compile.
template <class TNo>
TEscrita Escrita(const char* sNome, std::function<TNo(const TXMLTNfeProc&)> pai, void (TNo::*set)(const QString&) const,
                 const char* sMembro, bool bAtributo, bool bSempre)
{
  // pai and set are captured by value because the row outlives this call. The setters are const
  // members: they change the document behind the handle, not the handle, so a temporary returned
  // by pai is enough.
  return {sNome,   pai,       [pai, set](const TXMLTNfeProc& p, const QString& v) { (pai(p).*set)(v); },
          sMembro, bAtributo, bSempre};
}

// The member's value; nothing when the element or attribute is absent.
std::optional<QString> Membro(const TEscrita& e, const TXMLTNfeProc& proc)
{
  // Reaching the parent creates it when absent, so a missing result speaks of the member alone.
  // The class getters are avoided here because reading an absent element through them creates it,
  // which would hide a skipped write.
  const TXMLNode no = e.pai(proc);
  if (e.bAtributo) {
    // pugixml gives an empty text for an attribute that does not exist, so presence is asked first
    // to keep absent and empty apart.
    if (!no.HasAttribute(e.sMembro))
      return std::nullopt;
    return QString::fromUtf8(no.DOMNode().attribute(e.sMembro).value());
  }
  // An element that is present but empty gives an empty string, not nullopt. The tests rely on
  // this to tell a blank that was written from one that was dropped.
  const TXMLNode filho = no.FindChild(e.sMembro);
  if (!filho)
    return std::nullopt;
  return filho.Text();
}

// The rule belongs to the member, not to its class or its name: transporta drops a blank xNome but
// writes a blank IE, and versao is dropped on infNFe but written on protNFe. A new row needs the
// flag of that exact setter.
std::vector<TEscrita> Escritas()
{
  using P = const TXMLTNfeProc&;
  // The rows copy this lambda and infProt through [=]. A capture by reference would dangle, since
  // the rows are used after this function has returned.
  const auto inf = [](P p) { return p.Get_NFe().Get_infNFe(); };
  const auto infProt = [](P p) { return p.Get_protNFe().Get_infProt(); };
  return {
      Escrita<TXMLIde>(
          "ide/cUF", [=](P p) { return inf(p).Get_ide(); }, &TXMLIde::Set_cUF, "cUF", false, false),
      Escrita<TXMLICMS00>(
          "ICMS00/vBC", [=](P p) { return Primeiro(inf(p).Get_det()).Get_imposto().Get_ICMS().Get_ICMS00(); },
          &TXMLICMS00::Set_vBC, "vBC", false, false),
      Escrita<TXMLICMSTot>(
          "ICMSTot/vNF", [=](P p) { return inf(p).Get_total().Get_ICMSTot(); }, &TXMLICMSTot::Set_vNF, "vNF", false,
          false),
      Escrita<TXMLTransporta>(
          "transporta/xNome", [=](P p) { return inf(p).Get_transp().Get_transporta(); }, &TXMLTransporta::Set_xNome,
          "xNome", false, false),
      Escrita<TXMLObsFisco>(
          "obsFisco/xTexto", [=](P p) { return inf(p).Get_infAdic().Get_obsFisco(); }, &TXMLObsFisco::Set_xTexto,
          "xTexto", false, false),
      Escrita<TXMLTNfeProc>(
          "nfeProc/@versao", [](P p) { return p; }, &TXMLTNfeProc::Set_versao, "versao", true, false),
      Escrita<TXMLInfNFe>("infNFe/@versao", inf, &TXMLInfNFe::Set_versao, "versao", true, false),
      Escrita<TXMLInfNFe>("infNFe/@Id", inf, &TXMLInfNFe::Set_Id, "Id", true, false),
      // The exceptions that write always.
      Escrita<TXMLDet>(
          "det/infAdProd", [=](P p) { return Primeiro(inf(p).Get_det()); }, &TXMLDet::Set_infAdProd, "infAdProd", false,
          true),
      Escrita<TXMLDet>(
          "det/@nItem", [=](P p) { return Primeiro(inf(p).Get_det()); }, &TXMLDet::Set_nItem, "nItem", true, true),
      Escrita<TXMLTransporta>(
          "transporta/IE", [=](P p) { return inf(p).Get_transp().Get_transporta(); }, &TXMLTransporta::Set_IE, "IE",
          false, true),
      Escrita<TXMLObsCont>(
          "obsCont/xTexto", [=](P p) { return inf(p).Get_infAdic().Get_obsCont(); }, &TXMLObsCont::Set_xTexto, "xTexto",
          false, true),
      Escrita<TXMLObsCont>(
          "obsCont/@xCampo", [=](P p) { return inf(p).Get_infAdic().Get_obsCont(); }, &TXMLObsCont::Set_xCampo,
          "xCampo", true, true),
      Escrita<TXMLObsFisco>(
          "obsFisco/@xCampo", [=](P p) { return inf(p).Get_infAdic().Get_obsFisco(); }, &TXMLObsFisco::Set_xCampo,
          "xCampo", true, true),
      Escrita<TXMLForDia>(
          "forDia/@dia", [=](P p) { return Primeiro(inf(p).Get_cana().Get_forDia()); }, &TXMLForDia::Set_dia, "dia",
          true, true),
      Escrita<TXMLTProtNFe>(
          "protNFe/@versao", [](P p) { return p.Get_protNFe(); }, &TXMLTProtNFe::Set_versao, "versao", true, true),
      Escrita<TXMLInfProt>("infProt/@Id", infProt, &TXMLInfProt::Set_Id, "Id", true, true),
      Escrita<TXMLInfProt>("infProt/cStat", infProt, &TXMLInfProt::Set_cStat, "cStat", false, true),
      Escrita<TXMLInfProt>("infProt/xMotivo", infProt, &TXMLInfProt::Set_xMotivo, "xMotivo", false, true),
      Escrita<TXMLReferenceType>(
          "Reference/DigestValue", [](P p) { return p.Get_NFe().Get_Signature().Get_SignedInfo().Get_Reference(); },
          &TXMLReferenceType::Set_DigestValue, "DigestValue", false, true),
      Escrita<TXMLX509DataType>(
          "X509Data/X509Certificate", [](P p) { return p.Get_NFe().Get_Signature().Get_KeyInfo().Get_X509Data(); },
          &TXMLX509DataType::Set_X509Certificate, "X509Certificate", false, true),
      Escrita<TXMLSignatureType>(
          "Signature/@Id", [](P p) { return p.Get_NFe().Get_Signature(); }, &TXMLSignatureType::Set_Id, "Id", true,
          true),
  };
}

} // namespace

// Crosses every row of Escritas with every value. With an empty string, ide/cUF must stay absent
// on a new document and keep X on a filled one, while transporta/IE must end up present and empty
// in both.
TEST(Nfe200Branco, EscritaPulaValorBrancoSalvoAsExcecoes)
{
  struct Valor
  {
    const char* sCaso;
    QString sValor;
    bool bBranco;
  };
  // The blanks hold nothing above U+0020, control characters included, and the empty string counts
  // too. This is not the rule of QString::trimmed, which would strip the no-break spaces, expected
  // here as a real value, and would keep the 0x01 character, expected here as blank.
  const Valor valores[] = {
      {"empty", QString(""), true},
      {"spaces", QString("   "), true},
      {"tab", QString("\t"), true},
      {"CR LF", QString("\r\n"), true},
      {"control character", QString(QChar(0x01)), true},
      {"no-break spaces", QString(QChar(0xA0)) + QChar(0xA0), false},
      {"spaces around a value", QString("  1.00 "), false},
  };
  for (const TEscrita& e : Escritas()) {
    for (const Valor& v : valores) {
      // A row that writes always ignores the kind of value; the others write only what is not
      // blank.
      const bool bEscreve = e.bSempre || !v.bBranco;
      // On a new document: the member is created only when the value is written.
      auto novo = NewNfeProc();
      // Each pair gets its own document, so nothing written for an earlier value can make the
      // member look present.
      e.escreve(novo.Raiz(), v.sValor);
      // The whole optional is compared, so a written empty string and a missing member are
      // different results. The value must also come back untrimmed: the spaces around 1.00 are
      // kept.
      EXPECT_EQ(Membro(e, novo.Raiz()), bEscreve ? std::optional(v.sValor) : std::nullopt)
          << e.sNome << ", " << v.sCaso;
      // Over a value: a skipped write keeps it, a written one replaces it in place.
      auto cheio = NewNfeProc();
      // X is not blank, so it is written by both kinds of setter and gives the second write
      // something to keep or replace.
      e.escreve(cheio.Raiz(), "X");
      e.escreve(cheio.Raiz(), v.sValor);
      // An empty optional equals no string, so this also fails if a skipped write removed the
      // member instead of leaving X in place.
      EXPECT_EQ(Membro(e, cheio.Raiz()), bEscreve ? v.sValor : QString("X")) << e.sNome << ", " << v.sCaso;
    }
  }
}

// Reaching a group creates its element at once, before any value is known, and skipped setters do
// not take it away. A caller that wants no empty group must therefore test its values before
// calling the group's getter.
TEST(Nfe200Branco, GrupoCriadoPelaLeituraFicaMesmoComValoresBrancos)
{
  auto proc = NewNfeProc();
  const auto inf = proc->Get_NFe().Get_infNFe();
  const auto ide = inf.Get_ide();
  // Neither this call nor the blank hSaiEnt creates anything, so tpNF becomes the first child of
  // ide. The later hSaiEnt goes after it, although the class lists hSaiEnt first: position follows
  // the order of the calls.
  ide.Set_dSaiEnt("");
  ide.Set_hSaiEnt(" ");
  ide.Set_tpNF("1");
  ide.Set_hSaiEnt("10:00:00"); // appended after what ide holds now
  const auto prod = inf.Get_det().Add().Get_prod();
  // Add creates the DI element by itself. Both of its values are blank, so it stays in the final
  // text as an empty DI, as reboque does below.
  const auto di = prod.Get_DI().Add();
  di.Set_nDI("");
  di.Set_dDI("\t");
  inf.Get_transp().Get_reboque().Add().Set_placa("");
  // The blank CNPJ leaves no trace, so emit holds CPF alone. Since emit is first reached after
  // transp, it also follows transp in the expected text.
  inf.Get_emit().Set_CNPJ("   ");
  inf.Get_emit().Set_CPF("12345678909");
  const auto dest = inf.Get_dest();
  EXPECT_EQ(dest.Get_xNome(), ""); // the read leaves an empty xNome
  // The element exists by now but the value is still blank, so the write is skipped and the empty
  // xNome stays as the read left it.
  dest.Set_xNome(" ");
  dest.Set_email("");
  // Serialised on its own, an inner node carries the namespace declaration. Inside the text of
  // infNFe further down, the same dest has none, because its parent already declares it.
  EXPECT_EQ(dest.XML(), "<dest xmlns=\"" NS "\"><xNome></xNome></dest>");
  // Fills the xNome left by the read instead of appending a second one; the full text below shows
  // a single xNome.
  dest.Set_xNome("CLIENTE");
  EXPECT_EQ(inf.XML(), "<infNFe xmlns=\"" NS "\"><ide><tpNF>1</tpNF><hSaiEnt>10:00:00</hSaiEnt></ide>"
                       "<det><prod><DI></DI></prod></det><transp><reboque></reboque></transp>"
                       "<emit><CPF>12345678909</CPF></emit><dest><xNome>CLIENTE</xNome></dest></infNFe>");
}

// A root function accepts a document only when both the tag, case included, and the namespace
// match. Each text goes through both functions, so a root taken by one is also shown to be refused
// by the other.
TEST(Nfe200Raiz, FuncoesDeRaizConferemTagENamespace)
{
  struct Caso
  {
    const char* sXml;
    bool bNfeProc;
    bool bNfe;
  };
  const Caso casos[] = {
      {"<nfeProc xmlns=\"" NS "\" versao=\"2.00\"></nfeProc>", true, false},
      {"<NFe xmlns=\"" NS "\"></NFe>", false, true},
      {"<nfe xmlns=\"" NS "\"></nfe>", false, false}, // the bare root of this layout is "NFe"
      {"<NFe></NFe>", false, false},
  };
  for (const Caso& c : casos) {
    auto pDoc = CarregaXML(QString::fromUtf8(c.sXml));
    // ErroXML gives the message of the error raised by the call, and an empty text when the call
    // succeeds, so an empty expectation means the root was accepted.
    EXPECT_EQ(ErroXML([&] { GetNfeProc(*pDoc); }), c.bNfeProc ? "" : "Interface not supported") << c.sXml;
    EXPECT_EQ(ErroXML([&] { GetNFe(*pDoc); }), c.bNfe ? "" : "Interface not supported") << c.sXml;
  }
  // The 3.10 binding does not take the bare 2.00 root.
  auto pDoc = CarregaXML("<NFe xmlns=\"" NS "\"></NFe>");
  EXPECT_EQ(ErroXML([&] { procNFe_v310::GetNFe(*pDoc); }), "Interface not supported");

  // A new document already has its root with the namespace declared, but no versao: the attribute
  // appears only when a caller sets it.
  EXPECT_EQ(NewNFe().Documento().XML(), "<NFe xmlns=\"" NS "\"></NFe>");
  auto proc = NewNfeProc();
  proc->Set_versao("");
  // The blank Id is dropped, but NFe and infNFe were created on the way to the setter and remain
  // in the text checked next.
  proc->Get_NFe().Get_infNFe().Set_Id("  ");
  EXPECT_EQ(proc.Documento().XML(), "<nfeProc xmlns=\"" NS "\"><NFe><infNFe></infNFe></NFe></nfeProc>");
}

TEST(Nfe200Grupos, DiferencasDoLayout310)
{
  // Parsed without a schema check, which lets the text hold what this binding treats in its own
  // way: a repeated obsCont, a repeated deduc and a vICMSDeson inside ICMS40.
  auto pDoc = CarregaXML("<NFe xmlns=\"" NS "\"><infNFe><det nItem=\"1\"><imposto><ICMS><ICMS40><orig>0</orig>"
                         "<CST>40</CST><vICMSDeson>5.00</vICMSDeson></ICMS40></ICMS></imposto></det>"
                         "<infAdic><obsCont xCampo=\"a\"><xTexto>1</xTexto></obsCont><obsCont xCampo=\"b\">"
                         "<xTexto>2</xTexto></obsCont></infAdic><cana><forDia dia=\"1\"><qtde>1</qtde></forDia>"
                         "<deduc><xDed>d1</xDed></deduc><deduc><xDed>d2</xDed></deduc></cana></infNFe></NFe>");
  const auto inf = GetNFe(*pDoc).Get_infNFe();
  // obsCont and deduc are single children here: the first one is reached.
  EXPECT_EQ(inf.Get_infAdic().Get_obsCont().Get_xCampo(), "a");
  EXPECT_EQ(inf.Get_cana().Get_deduc().Get_xDed(), "d1");
  // forDia is still a list in this layout, unlike its sibling deduc, so it is counted instead of
  // read directly.
  EXPECT_EQ(inf.Get_cana().Get_forDia().Count(), 1);
  // These checks run at compile time. decltype does not evaluate its operand, so the getters named
  // in them are not called and create nothing in the document.
  static_assert(std::is_same_v<decltype(inf.Get_infAdic().Get_obsCont()), TXMLObsCont>);
  static_assert(std::is_same_v<decltype(inf.Get_cana().Get_deduc()), TXMLDeduc>);
  // The IPI of the item is the five-member group of this layout; the signature of NFe and of
  // protNFe is one class, the 3.10 one.
  static_assert(std::is_same_v<decltype(TXMLImposto().Get_IPI()), TXMLIPI>);
  static_assert(std::is_same_v<decltype(TXMLTProtNFe().Get_Signature()), TXMLSignatureType>);
  // Sharing one class means that code written for the signature of one layout also takes the
  // other's. The ide classes, compared next, are distinct types and cannot be exchanged like this.
  static_assert(std::is_same_v<TXMLSignatureType, procNFe_v310::TXMLSignatureType_ds>);
  static_assert(!std::is_same_v<TXMLIde, procNFe_v310::TXMLIde>);

  // ICMS40 holds vICMS here where layout 3.10 has vICMSDeson.
  const auto icms = inf.Get_det().Get_Item(0).Get_imposto().Get_ICMS();
  // The 5.00 under vICMSDeson is not taken as a substitute: vICMS is absent, so the read gives an
  // empty text and adds an empty vICMS at the end. The next check depends on this read having
  // happened first.
  EXPECT_EQ(icms.Get_ICMS40().Get_vICMS(), "");
  EXPECT_EQ(icms.Get_ICMS40().XML(), "<ICMS40 xmlns=\"" NS "\"><orig>0</orig><CST>40</CST>"
                                     "<vICMSDeson>5.00</vICMSDeson><vICMS></vICMS></ICMS40>");

  // Without node auto-creation a probe of an absent group fails and changes nothing.
  pDoc->SetNodeAutoCreate(false);
  // Taken after the reads above, so the vICMS they added is in both texts and only the failed
  // probe can make a difference.
  const QString sAntes = pDoc->XML();
  EXPECT_EQ(ErroXML([&] { icms.Get_ICMS00(); }), "Node \"ICMS00\" not found");
  EXPECT_EQ(pDoc->XML(), sAntes);
}

// Pins the names and order of the operations for a few classes and their number for the whole
// list. Getters come first, then setters in the same order; groups and lists have a getter only,
// which is why Get_NFref has no matching setter.
TEST(Nfe200Classes, OperacoesNaOrdemDaInterface)
{
  const auto ops = [](const TXMLClasse& c) { return XMLOperacoes(c).join(' '); };
  EXPECT_EQ(ops(TXMLIde::XMLClasse()),
            "Get_cUF Get_cNF Get_natOp Get_indPag Get_mod Get_serie Get_nNF Get_dEmi Get_dSaiEnt Get_hSaiEnt "
            "Get_tpNF Get_cMunFG Get_NFref Get_tpImp Get_tpEmis Get_cDV Get_tpAmb Get_finNFe Get_procEmi "
            "Get_verProc Get_dhCont Get_xJust Set_cUF Set_cNF Set_natOp Set_indPag Set_mod Set_serie Set_nNF "
            "Set_dEmi Set_dSaiEnt Set_hSaiEnt Set_tpNF Set_cMunFG Set_tpImp Set_tpEmis Set_cDV Set_tpAmb "
            "Set_finNFe Set_procEmi Set_verProc Set_dhCont Set_xJust");
  EXPECT_EQ(ops(TXMLDet::XMLClasse()), "Get_nItem Get_prod Get_imposto Get_infAdProd Set_nItem Set_infAdProd");
  // The class lists nFCI before xPed, yet PreencheNfeProc writes it after nItemPed. Operation
  // order is therefore no guide to the element order that the schema wants.
  EXPECT_EQ(ops(TXMLProd::XMLClasse()),
            "Get_cProd Get_cEAN Get_xProd Get_NCM Get_EXTIPI Get_CFOP Get_uCom Get_qCom Get_vUnCom Get_vProd "
            "Get_cEANTrib Get_uTrib Get_qTrib Get_vUnTrib Get_vFrete Get_vSeg Get_vDesc Get_vOutro Get_indTot "
            "Get_DI Get_nFCI Get_xPed Get_nItemPed Get_veicProd Get_med Get_arma Get_comb Set_cProd Set_cEAN "
            "Set_xProd Set_NCM Set_EXTIPI Set_CFOP Set_uCom Set_qCom Set_vUnCom Set_vProd Set_cEANTrib Set_uTrib "
            "Set_qTrib Set_vUnTrib Set_vFrete Set_vSeg Set_vDesc Set_vOutro Set_indTot Set_nFCI Set_xPed "
            "Set_nItemPed");
  EXPECT_EQ(ops(TXMLICMS40::XMLClasse()),
            "Get_orig Get_CST Get_vICMS Get_motDesICMS Set_orig Set_CST Set_vICMS Set_motDesICMS");
  EXPECT_EQ(ops(TXMLInfAdic::XMLClasse()),
            "Get_infAdFisco Get_infCpl Get_obsCont Get_obsFisco Get_procRef Set_infAdFisco Set_infCpl");
  // Every member here is a group, so there are no setters at all.
  EXPECT_EQ(ops(TXMLImposto::XMLClasse()),
            "Get_ICMS Get_IPI Get_II Get_ISSQN Get_PIS Get_PISST Get_COFINS Get_COFINSST");

  struct Caso
  {
    const TXMLClasse& classe;
    // A plain value counts twice, for its getter and setter, and a group or list once. For TXMLIde
    // that is 21 values and one list, 2 x 21 + 1 = 43; for TXMLDet, two values and two groups, 2 x
    // 2 + 2 = 6.
    int nOperacoes;
  };
  // A count catches an operation added or lost but not one renamed or moved; the texts above cover
  // that for the classes they list. Adding a member to a class means updating its number here.
  const Caso casos[] = {
      {TXMLTNfeProc::XMLClasse(), 4},    {TXMLTNFe::XMLClasse(), 2},        {TXMLInfNFe::XMLClasse(), 18},
      {TXMLIde::XMLClasse(), 43},        {TXMLNFref::XMLClasse(), 7},       {TXMLRefNF::XMLClasse(), 12},
      {TXMLRefNFP::XMLClasse(), 16},     {TXMLRefECF::XMLClasse(), 6},      {TXMLEmit::XMLClasse(), 19},
      {TXMLTEnderEmi::XMLClasse(), 22},  {TXMLAvulsa::XMLClasse(), 22},     {TXMLDest::XMLClasse(), 13},
      {TXMLTEndereco::XMLClasse(), 22},  {TXMLTLocal::XMLClasse(), 18},     {TXMLDet::XMLClasse(), 6},
      {TXMLProd::XMLClasse(), 49},       {TXMLDI::XMLClasse(), 13},         {TXMLAdi::XMLClasse(), 8},
      {TXMLVeicProd::XMLClasse(), 48},   {TXMLMed::XMLClasse(), 10},        {TXMLArma::XMLClasse(), 8},
      {TXMLComb::XMLClasse(), 9},        {TXMLCIDE::XMLClasse(), 6},        {TXMLImposto::XMLClasse(), 8},
      {TXMLICMS::XMLClasse(), 17},       {TXMLICMS00::XMLClasse(), 12},     {TXMLICMS10::XMLClasse(), 24},
      {TXMLICMS20::XMLClasse(), 14},     {TXMLICMS30::XMLClasse(), 16},     {TXMLICMS40::XMLClasse(), 8},
      {TXMLICMS51::XMLClasse(), 14},     {TXMLICMS60::XMLClasse(), 8},      {TXMLICMS70::XMLClasse(), 26},
      {TXMLICMS90::XMLClasse(), 26},     {TXMLICMSPart::XMLClasse(), 30},   {TXMLICMSST::XMLClasse(), 12},
      {TXMLICMSSN101::XMLClasse(), 8},   {TXMLICMSSN102::XMLClasse(), 4},   {TXMLICMSSN201::XMLClasse(), 20},
      {TXMLICMSSN202::XMLClasse(), 16},  {TXMLICMSSN500::XMLClasse(), 8},   {TXMLICMSSN900::XMLClasse(), 30},
      {TXMLIPI::XMLClasse(), 12},        {TXMLIPITrib::XMLClasse(), 12},    {TXMLIPINT::XMLClasse(), 2},
      {TXMLII::XMLClasse(), 8},          {TXMLISSQN::XMLClasse(), 12},      {TXMLPIS::XMLClasse(), 4},
      {TXMLPISAliq::XMLClasse(), 8},     {TXMLPISQtde::XMLClasse(), 8},     {TXMLPISNT::XMLClasse(), 2},
      {TXMLPISOutr::XMLClasse(), 12},    {TXMLPISST::XMLClasse(), 10},      {TXMLCOFINS::XMLClasse(), 4},
      {TXMLCOFINSAliq::XMLClasse(), 8},  {TXMLCOFINSQtde::XMLClasse(), 8},  {TXMLCOFINSNT::XMLClasse(), 2},
      {TXMLCOFINSOutr::XMLClasse(), 12}, {TXMLCOFINSST::XMLClasse(), 10},   {TXMLTotal::XMLClasse(), 3},
      {TXMLICMSTot::XMLClasse(), 28},    {TXMLISSQNtot::XMLClasse(), 10},   {TXMLRetTrib::XMLClasse(), 14},
      {TXMLTransp::XMLClasse(), 11},     {TXMLTransporta::XMLClasse(), 14}, {TXMLRetTransp::XMLClasse(), 12},
      {TXMLTVeiculo::XMLClasse(), 6},    {TXMLVol::XMLClasse(), 13},        {TXMLLacres::XMLClasse(), 2},
      {TXMLCobr::XMLClasse(), 2},        {TXMLFat::XMLClasse(), 8},         {TXMLDup::XMLClasse(), 6},
      {TXMLInfAdic::XMLClasse(), 7},     {TXMLObsCont::XMLClasse(), 4},     {TXMLObsFisco::XMLClasse(), 4},
      {TXMLProcRef::XMLClasse(), 4},     {TXMLExporta::XMLClasse(), 4},     {TXMLCompra::XMLClasse(), 6},
      {TXMLCana::XMLClasse(), 18},       {TXMLForDia::XMLClasse(), 4},      {TXMLDeduc::XMLClasse(), 4},
      {TXMLTProtNFe::XMLClasse(), 4},    {TXMLInfProt::XMLClasse(), 18},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(XMLOperacoes(c.classe).size(), c.nOperacoes) << c.classe.sNome;
}

namespace {

// Fills a new processed document the way the layout-2.00 writer does: every member reached in
// the order of the published schema, blank values handed to the setters like any other.
void PreencheNfeProc(const TXMLTNfeProc& proc)
{
  // The 44-digit access key repeats values set below: 35 (cUF), 1011 (year and month of dEmi), the
  // CNPJ of emit, 55 (mod), 001 (serie), 000000001 (nNF), 1 (tpEmis), 00300000 (cNF) and 0 (cDV).
  // Changing one of them means changing the key here and in chNFe too.
  const QString sChave = QStringLiteral("35101158716523000119550010000000011003000000");
  const QString sVazio;
  proc.Set_versao("2.00");
  const auto inf = proc.Get_NFe().Get_infNFe();
  inf.Set_versao("2.00");
  inf.Set_Id("NFe" + sChave);
  const auto ide = inf.Get_ide();
  // Only the first entry has to name std::pair: the list takes its element type from it, a setter
  // pointer with a const char*, and the plain braces after it convert to that type.
  for (auto [set, valor] : {std::pair{&TXMLIde::Set_cUF, "35"},
                            {&TXMLIde::Set_cNF, "00300000"},
                            {&TXMLIde::Set_natOp, "VENDA"},
                            {&TXMLIde::Set_indPag, "0"},
                            {&TXMLIde::Set_mod, "55"},
                            {&TXMLIde::Set_serie, "1"},
                            {&TXMLIde::Set_nNF, "1"},
                            {&TXMLIde::Set_dEmi, "2010-11-02"},
                            {&TXMLIde::Set_dSaiEnt, "2010-11-02"},
                            {&TXMLIde::Set_hSaiEnt, ""},
                            {&TXMLIde::Set_tpNF, "1"},
                            {&TXMLIde::Set_cMunFG, "3550308"}})
    (ide.*set)(valor);
  // NFref belongs between cMunFG and tpImp, which is why the ide values are split into two loops
  // around it.
  ide.Get_NFref().Add().Set_refNFe("35101058716523000119550010000000011003000000");
  for (auto [set, valor] : {std::pair{&TXMLIde::Set_tpImp, "1"},
                            {&TXMLIde::Set_tpEmis, "1"},
                            {&TXMLIde::Set_cDV, "0"},
                            {&TXMLIde::Set_tpAmb, "2"},
                            {&TXMLIde::Set_finNFe, "1"},
                            {&TXMLIde::Set_procEmi, "0"},
                            {&TXMLIde::Set_verProc, "EIS 1.0"},
                            {&TXMLIde::Set_dhCont, " "},
                            {&TXMLIde::Set_xJust, ""}})
    (ide.*set)(valor);

  const auto emitente = inf.Get_emit();
  emitente.Set_CNPJ("58716523000119");
  emitente.Set_xNome("CONCESSIONARIA EXEMPLO LTDA");
  emitente.Set_xFant(sVazio);
  // Reached only now so that enderEmit lands after xNome and before IE. The blank xFant in between
  // adds nothing.
  const auto ender = emitente.Get_enderEmit();
  for (auto [set, valor] : {std::pair{&TXMLTEnderEmi::Set_xLgr, "AVENIDA PAULISTA"},
                            {&TXMLTEnderEmi::Set_nro, "1000"},
                            {&TXMLTEnderEmi::Set_xCpl, ""},
                            {&TXMLTEnderEmi::Set_xBairro, "BELA VISTA"},
                            {&TXMLTEnderEmi::Set_cMun, "3550308"},
                            {&TXMLTEnderEmi::Set_xMun, "SAO PAULO"},
                            {&TXMLTEnderEmi::Set_UF, "SP"},
                            {&TXMLTEnderEmi::Set_CEP, "01310100"},
                            {&TXMLTEnderEmi::Set_fone, "  "}})
    (ender.*set)(valor);
  emitente.Set_IE("111111111111");
  emitente.Set_IM("");
  emitente.Set_CRT("3");

  const auto dest = inf.Get_dest();
  // The schema takes either CNPJ or CPF. Both setters are called without a condition, and the
  // blank one drops out, leaving CPF alone.
  dest.Set_CNPJ("");
  dest.Set_CPF("12345678909");
  dest.Set_xNome("CLIENTE EXEMPLO");
  const auto enderDest = dest.Get_enderDest();
  enderDest.Set_xLgr("RUA UM");
  enderDest.Set_nro("10");
  enderDest.Set_xBairro("CENTRO");
  enderDest.Set_cMun("3550308");
  enderDest.Set_xMun("SAO PAULO");
  enderDest.Set_UF("SP");
  dest.Set_IE("ISENTO");
  dest.Set_ISUF("");
  dest.Set_email("\t");

  const auto det = inf.Get_det().Add();
  // This setter writes blanks too, so it must be given a real number; an empty nItem would reach
  // the document.
  det.Set_nItem("1");
  const auto prod = det.Get_prod();
  // EXTIPI, vFrete and nItemPed are blank and disappear, so CFOP follows NCM directly and nFCI
  // follows xPed.
  for (auto [set, valor] : {std::pair{&TXMLProd::Set_cProd, "P1"},
                            {&TXMLProd::Set_cEAN, "7891234567895"},
                            {&TXMLProd::Set_xProd, "PECA"},
                            {&TXMLProd::Set_NCM, "87089990"},
                            {&TXMLProd::Set_EXTIPI, ""},
                            {&TXMLProd::Set_CFOP, "5102"},
                            {&TXMLProd::Set_uCom, "UN"},
                            {&TXMLProd::Set_qCom, "1.0000"},
                            {&TXMLProd::Set_vUnCom, "10.00"},
                            {&TXMLProd::Set_vProd, "10.00"},
                            {&TXMLProd::Set_cEANTrib, "7891234567895"},
                            {&TXMLProd::Set_uTrib, "UN"},
                            {&TXMLProd::Set_qTrib, "1.0000"},
                            {&TXMLProd::Set_vUnTrib, "10.00"},
                            {&TXMLProd::Set_vFrete, ""},
                            {&TXMLProd::Set_indTot, "1"},
                            {&TXMLProd::Set_xPed, "P123"},
                            {&TXMLProd::Set_nItemPed, " "},
                            {&TXMLProd::Set_nFCI, "12345678-1234-1234-1234-123456789012"}})
    (prod.*set)(valor);
  const auto imposto = det.Get_imposto();
  // Only the tax group in use is reached. Asking for another one, even just to look, would leave
  // its empty element beside ICMS00.
  const auto icms = imposto.Get_ICMS().Get_ICMS00();
  for (auto [set, valor] : {std::pair{&TXMLICMS00::Set_orig, "0"},
                            {&TXMLICMS00::Set_CST, "00"},
                            {&TXMLICMS00::Set_modBC, "3"},
                            {&TXMLICMS00::Set_vBC, "10.00"},
                            {&TXMLICMS00::Set_pICMS, "18.00"},
                            {&TXMLICMS00::Set_vICMS, "1.80"}})
    (icms.*set)(valor);
  imposto.Get_PIS().Get_PISNT().Set_CST("04");
  imposto.Get_COFINS().Get_COFINSNT().Set_CST("04");

  const auto tot = inf.Get_total().Get_ICMSTot();
  // 0.00 is not blank, so all fourteen totals are written. They are not the sum of the item above,
  // and a schema check does not compare them: it looks at structure and format.
  for (auto set : {&TXMLICMSTot::Set_vBC, &TXMLICMSTot::Set_vICMS, &TXMLICMSTot::Set_vBCST, &TXMLICMSTot::Set_vST,
                   &TXMLICMSTot::Set_vProd, &TXMLICMSTot::Set_vFrete, &TXMLICMSTot::Set_vSeg, &TXMLICMSTot::Set_vDesc,
                   &TXMLICMSTot::Set_vII, &TXMLICMSTot::Set_vIPI, &TXMLICMSTot::Set_vPIS, &TXMLICMSTot::Set_vCOFINS,
                   &TXMLICMSTot::Set_vOutro, &TXMLICMSTot::Set_vNF})
    (tot.*set)("0.00");
  const auto transp = inf.Get_transp();
  transp.Set_modFrete("9");
  const auto adic = inf.Get_infAdic();
  adic.Set_infAdFisco("");
  adic.Set_infCpl("DOCUMENTO DE TESTE");

  // Reached after NFe has been filled, so protNFe follows it under the root. The second
  // Get_protNFe finds the same element, and versao may come late because it is an attribute and
  // has no place in the element order.
  const auto infProt = proc.Get_protNFe().Get_infProt();
  proc.Get_protNFe().Set_versao("2.00");
  for (auto [set, valor] : {std::pair{&TXMLInfProt::Set_tpAmb, "2"},
                            {&TXMLInfProt::Set_verAplic, "SP_NFE_PL_006j"},
                            {&TXMLInfProt::Set_chNFe, "35101158716523000119550010000000011003000000"},
                            {&TXMLInfProt::Set_dhRecbto, "2010-11-02T10:00:00"},
                            {&TXMLInfProt::Set_nProt, "135100000000001"},
                            {&TXMLInfProt::Set_cStat, "100"},
                            {&TXMLInfProt::Set_xMotivo, "Autorizado o uso da NF-e"}})
    (infProt.*set)(valor);
}

} // namespace

TEST(Nfe200Escrita, DocumentoMontadoNaOrdemDoEsquemaDeixaOsBrancosDeFora)
{
  auto proc = NewNfeProc();
  PreencheNfeProc(proc.Raiz());
  // The copy is appended to NFe, so it has to come after the filling: done earlier, Signature
  // would stand before infNFe.
  CopiaElementoDaAmostra(CaminhoAmostra("samples/nfe-2.00/35101158716523000119550010000000011003000000-nfeSigned.xml"),
                         "Signature", proc->Get_NFe().DOMNode());
  // An empty text means no schema errors. This is also what shows the blanks were left out, since
  // an empty hSaiEnt, for one, does not fit its time format.
  EXPECT_EQ(ErrosDeEsquema(proc.Documento().XML(), ArquivoFixture("schemas/nfe-2.00/procNFe_v2.00.xsd")), "");

  // Goes back in through the root function, so the finished document must also pass its tag and
  // namespace check before the values are read.
  const auto inf = GetNfeProc(proc.Documento()).Get_NFe().Get_infNFe();
  EXPECT_EQ(inf.Get_ide().Get_NFref().Get_Item(0).Get_refNFe(), "35101058716523000119550010000000011003000000");
  EXPECT_EQ(inf.Get_det().Get_Item(0).Get_prod().Get_nFCI(), "12345678-1234-1234-1234-123456789012");
  EXPECT_EQ(inf.Get_Id(), "NFe35101158716523000119550010000000011003000000");
}
