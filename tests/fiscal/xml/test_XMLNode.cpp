// The rules of the node layer, on the small test layouts of LayoutTeste.def.

#include "tests/fiscal/xml/ErroXML.h"
#include "tests/fiscal/xml/LayoutTeste.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

// A macro and not a constant, because adjacent string literals are joined at compile time and the
// tests build whole documents that way.
#define NS "http://exemplo.com.br/teste"

namespace {

// A parse failure is recorded with the offending text but does not stop the test: the document is
// returned all the same, never null.
std::unique_ptr<TXMLDocument> Carrega(const QString& sXml)
{
  auto pDoc = std::make_unique<TXMLDocument>();
  QString sErro;
  EXPECT_TRUE(pDoc->LoadFromXML(sXml, &sErro)) << qPrintable(sErro) << " em " << qPrintable(sXml);
  return pDoc;
}

} // namespace

// Get_obs takes the first child with that exact tag in the parent's namespace, whatever prefix it
// has. When there is none, the read itself appends an empty element, which is why every row also
// states the document afterwards.
TEST(XMLBusca, FilhoPeloNomeNoNamespaceDoPai)
{
  struct Caso
  {
    const char* sCaso;
    const char* sXml;
    const char* sLido;
    // The document after both reads. In the row with "urn:outro" the foreign obs is kept and one
    // empty obs follows it, not two, because the second read finds what the first one created.
    const char* sDepois;
  };
  const Caso casos[] = {
      {"the first of two wins", "<raiz xmlns=\"" NS "\"><obs>a</obs><obs>b</obs></raiz>", "a",
       "<raiz xmlns=\"" NS "\"><obs>a</obs><obs>b</obs></raiz>"},
      {"prefixed form of the namespace", "<t:raiz xmlns:t=\"" NS "\"><t:obs>a</t:obs></t:raiz>", "a",
       "<t:raiz xmlns:t=\"" NS "\"><t:obs>a</t:obs></t:raiz>"},
      {"other prefix, same namespace", "<raiz xmlns=\"" NS "\" xmlns:u=\"" NS "\"><u:obs>a</u:obs></raiz>", "a",
       "<raiz xmlns=\"" NS "\" xmlns:u=\"" NS "\"><u:obs>a</u:obs></raiz>"},
      {"namespace compared ignoring case",
       "<raiz xmlns=\"" NS "\"><obs xmlns=\"HTTP://EXEMPLO.COM.BR/TESTE\">a</obs></raiz>", "a",
       "<raiz xmlns=\"" NS "\"><obs xmlns=\"HTTP://EXEMPLO.COM.BR/TESTE\">a</obs></raiz>"},
      {"another namespace is not found", "<raiz xmlns=\"" NS "\"><obs xmlns=\"urn:outro\">a</obs></raiz>", "",
       "<raiz xmlns=\"" NS "\"><obs xmlns=\"urn:outro\">a</obs><obs></obs></raiz>"},
      {"the case of the tag counts", "<raiz xmlns=\"" NS "\"><OBS>a</OBS></raiz>", "",
       "<raiz xmlns=\"" NS "\"><OBS>a</OBS><obs></obs></raiz>"},
      {"absent: appended last", "<raiz xmlns=\"" NS "\"><cab>c</cab><item n=\"1\"></item></raiz>", "",
       "<raiz xmlns=\"" NS "\"><cab>c</cab><item n=\"1\"></item><obs></obs></raiz>"},
  };
  for (const Caso& c : casos) {
    auto pDoc = Carrega(QString::fromUtf8(c.sXml));
    const auto raiz = xmlteste::GetRaiz(*pDoc);
    EXPECT_EQ(raiz.Get_obs(), QString::fromUtf8(c.sLido)) << c.sCaso;
    EXPECT_EQ(raiz.Get_obs(), QString::fromUtf8(c.sLido)) << c.sCaso << " (second read)";
    EXPECT_EQ(pDoc->XML(), QString::fromUtf8(c.sDepois)) << c.sCaso;
  }
}

TEST(XMLBusca, ElementoSemNamespaceAceitaQualquerNamespace)
{
  auto pDoc = Carrega("<raiz><obs xmlns=\"urn:outro\">a</obs></raiz>");
  // Wraps the document element directly, since GetRaiz refuses a root without the expected
  // namespace.
  const xmlteste::TXMLRaiz raiz(pDoc->DocumentElement());
  EXPECT_EQ(raiz.Get_obs(), "a");
  EXPECT_EQ(raiz.Get_item().Count(), 0) << "items must be in the host's namespace";
}

// New elements are placed in the order they are first touched, not in any order known to the
// layout: pesoB comes before qVol because it was set first. Callers therefore have to set values
// in the order they want in the output.
TEST(XMLCriacao, EscritaNaOrdemDoPrimeiroAcesso)
{
  TXMLDocument doc;
  const auto raiz = xmlteste::GetRaiz(doc);
  const auto vol = raiz.Get_vol();
  vol.Set_pesoB("1.500");
  vol.Set_qVol("2");
  // The second write changes the existing element in place, so the output holds one qVol with 3.
  vol.Set_qVol("3");
  // This layout writes blank values too, so an empty text still gives an element.
  vol.Set_esp("");
  raiz.Set_cab("c");
  EXPECT_EQ(doc.XML(), "<raiz xmlns=\"" NS "\"><vol><pesoB>1.500</pesoB><qVol>3</qVol><esp></esp></vol>"
                       "<cab>c</cab></raiz>");
  EXPECT_EQ(raiz.Get_vol(), vol) << "a second read returns the same element";
}

// A created child takes the prefix of its parent, and so does a grandchild, so no new namespace
// declaration appears. Items added to a list behave differently, see
// ItemNovoDeclaraONamespaceQuandoNaoEstaEmEscopo.
TEST(XMLCriacao, FilhoNovoTomaOPrefixoDoPai)
{
  auto pDoc = Carrega("<t:raiz xmlns:t=\"" NS "\"><t:cab>c</t:cab></t:raiz>");
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  raiz.Set_obs("o");
  raiz.Get_vol().Set_qVol("1");
  EXPECT_EQ(pDoc->XML(), "<t:raiz xmlns:t=\"" NS "\"><t:cab>c</t:cab><t:obs>o</t:obs>"
                         "<t:vol><t:qVol>1</t:qVol></t:vol></t:raiz>");
}

// With creation switched off, reading or writing a missing child raises an error and leaves the
// document alone. Children that exist can still be read and changed, so the only difference at the
// end is cab going from "c" to "d".
TEST(XMLCriacao, SemAutoCriacaoAusenteFalha)
{
  auto pDoc = Carrega("<raiz xmlns=\"" NS "\" versao=\"4.00\"><cab>c</cab></raiz>");
  pDoc->SetNodeAutoCreate(false);
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  EXPECT_EQ(raiz.Get_cab(), "c");
  EXPECT_EQ(raiz.Get_versao(), "4.00");
  EXPECT_EQ(ErroXML([&] { raiz.Get_obs(); }), "Node \"obs\" not found");
  EXPECT_EQ(ErroXML([&] { raiz.Set_obs("x"); }), "Node \"obs\" not found");
  EXPECT_EQ(ErroXML([&] { raiz.Get_vol(); }), "Node \"vol\" not found");
  // Asking for the list does not fail even though there is no item; the error comes from the
  // index.
  EXPECT_EQ(ErroXML([&] { raiz.Get_item().Get_Item(0).Get_n(); }), "List index out of bounds (0)");
  raiz.Set_cab("d");
  EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\" versao=\"4.00\"><cab>d</cab></raiz>");
}

// Read mode: the reads of a reader add nothing; the lookup rules are the same; writes create.
TEST(XMLLeitura, ModoLeituraNaoCriaNada)
{
  // Covers what a reader meets: a repeated obs, an obs from another namespace, an item without cod
  // and a vol without esp or lacres.
  const QString sXml = "<raiz xmlns=\"" NS "\" versao=\"4.00\"><cab>c</cab><obs>a</obs><obs>b</obs>"
                       "<obs xmlns=\"urn:outro\">x</obs><item n=\"1\"><cod>A</cod></item><item n=\"2\"></item>"
                       "<vol><qVol>3</qVol></vol></raiz>";
  auto pDoc = Carrega(sXml);
  pDoc->SetReadMode(true);
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  // Taken before the reads, so that any element or attribute they added would show up in the
  // comparison further down.
  const QString sAntes = pDoc->XML();
  EXPECT_EQ(raiz.Get_obs(), "a") << "the first in the parent's namespace";
  EXPECT_EQ(raiz.Val_cab().Dados(), std::string("c"));
  EXPECT_EQ(raiz.Get_vol().Get_qVol(), "3");
  EXPECT_EQ(raiz.Get_vol().Get_esp(), "");
  EXPECT_TRUE(raiz.Get_vol().Val_esp().Vazio());
  // In read mode a missing group comes back as a null element instead of being created.
  EXPECT_TRUE(raiz.Get_seq().IsNull());
  EXPECT_EQ(raiz.Get_item().Count(), 2);
  EXPECT_EQ(raiz.Get_item().Get_Item(0).Get_cod(), "A");
  EXPECT_EQ(raiz.Get_item().Get_Item(1).Get_cod(), "");
  EXPECT_EQ(raiz.Get_vol().Get_lacres().Count(), 0);
  EXPECT_EQ(raiz.Get_versao(), "4.00");
  // The element itself is missing here, so the attribute is read through a null node, and that
  // gives an empty text instead of an error.
  EXPECT_EQ(raiz.Get_seqTexto().Get_Algorithm(), "");
  EXPECT_EQ(pDoc->XML(), sAntes) << "nothing was added";

  // A write creates what it writes, and the reads after it see it.
  raiz.Get_vol().Set_esp("CAIXA");
  // The new text is much longer than the "a" read earlier; the next read must return it and not
  // the earlier value.
  raiz.Set_obs("um texto mais longo que o lido antes");
  // Emptying cab and filling it again checks that a value read in between does not stick.
  raiz.Set_cab("");
  EXPECT_EQ(raiz.Get_vol().Get_esp(), "CAIXA");
  EXPECT_EQ(raiz.Get_obs(), "um texto mais longo que o lido antes");
  EXPECT_EQ(raiz.Get_cab(), "");
  raiz.Set_cab("de novo");
  EXPECT_EQ(raiz.Get_cab(), "de novo");
  raiz.Get_item().Add().Set_cod("C");
  EXPECT_EQ(raiz.Get_item().Count(), 3);
  EXPECT_EQ(raiz.Get_item().Get_Item(2).Get_cod(), "C");

  // Without read mode the document reads as before: absent children are added.
  pDoc->SetReadMode(false);
  // The same wrapper follows the change of mode. Get_seq creates the element and Get_tipo leaves
  // an empty attribute on it, which gives the text expected below.
  EXPECT_EQ(raiz.Get_seq().Get_tipo(), "");
  EXPECT_TRUE(pDoc->XML().contains("<seq tipo=\"\"></seq>"));
}

TEST(XMLLeitura, ModoLeituraComPrefixosEMuitosGrupos)
{
  // More groups than the lookup index keeps, read back and forth, give the same values.
  QString sXml = "<t:raiz xmlns:t=\"" NS "\">";
  for (int i = 0; i < 300; ++i)
    sXml += QString("<t:item n=\"%1\"><t:cod>C%1</t:cod></t:item>").arg(i);
  // The obs comes after all 300 items, so finding it means getting past every one of them.
  sXml += "<t:obs>o</t:obs></t:raiz>";
  auto pDoc = Carrega(sXml);
  pDoc->SetReadMode(true);
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  const auto itens = raiz.Get_item();
  ASSERT_EQ(itens.Count(), 300);
  // The second round goes back to item 0 after item 294 was read, and the obs lookup on the root
  // comes between the items each time.
  for (int volta = 0; volta < 2; ++volta)
    for (int i = 0; i < 300; i += 7) {
      EXPECT_EQ(itens.Get_Item(i).Get_cod(), QString("C%1").arg(i));
      EXPECT_EQ(itens.Get_Item(i).Get_n(), QString::number(i));
      EXPECT_EQ(raiz.Get_obs(), "o");
    }
  // Read mode does not relax the rule on content: text mixed with an element is refused by Val_obs
  // as well.
  EXPECT_EQ(ErroXML([&] {
              auto pOutro = Carrega("<raiz xmlns=\"" NS "\"><obs>a<b/></obs></raiz>");
              pOutro->SetReadMode(true);
              xmlteste::GetRaiz(*pOutro).Val_obs();
            }),
            "Element \"obs\" does not contain a single text node");
}

// An element read as text may hold nothing or a single text or CDATA node. Leading zeros and
// surrounding spaces come back untouched, and a comment next to the text is already enough to make
// it unreadable.
TEST(XMLTexto, UmUnicoNoDeTexto)
{
  struct Caso
  {
    const char* sObs;
    const char* sLido; // nullptr: the read fails
  };
  const Caso casos[] = {
      {"<obs/>", ""},
      {"<obs></obs>", ""},
      {"<obs>0012</obs>", "0012"},
      {"<obs> a b </obs>", " a b "},
      {"<obs><![CDATA[a<b]]></obs>", "a<b"},
      {"<obs>&lt;&amp;&#233;&gt;&quot;</obs>", "<&\u00e9>\""},
      {"<obs>a<x/></obs>", nullptr},
      {"<obs><x>a</x></obs>", nullptr},
      {"<obs>a<!--nota--></obs>", nullptr},
  };
  for (const Caso& c : casos) {
    auto pDoc = Carrega(QStringLiteral("<raiz xmlns=\"" NS "\">%1</raiz>").arg(QString::fromUtf8(c.sObs)));
    const auto raiz = xmlteste::GetRaiz(*pDoc);
    if (c.sLido) {
      EXPECT_EQ(raiz.Get_obs(), QString::fromUtf8(c.sLido)) << c.sObs;
      // Runs on each readable form, so writing must work on an element with no text node yet as
      // well as on one that has text or CDATA.
      raiz.Set_obs("novo");
      EXPECT_EQ(raiz.Get_obs(), "novo") << c.sObs;
    } else {
      const QString sEsperado = QStringLiteral("Element \"obs\" does not contain a single text node");
      EXPECT_EQ(ErroXML([&] { raiz.Get_obs(); }), sEsperado) << c.sObs;
      // Writing obeys the same rule as reading, so mixed content is not silently overwritten.
      EXPECT_EQ(ErroXML([&] { raiz.Set_obs("x"); }), sEsperado) << c.sObs;
    }
  }
}

// The write reuses the CDATA node it finds. That is why the "<" of the new value stays as it is
// instead of becoming an entity.
TEST(XMLTexto, EscritaMantemCData)
{
  auto pDoc = Carrega("<raiz xmlns=\"" NS "\"><obs><![CDATA[x]]></obs></raiz>");
  xmlteste::GetRaiz(*pDoc).Set_obs("a<b");
  EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\"><obs><![CDATA[a<b]]></obs></raiz>");
}

// Attributes are matched by local name, so t:n answers to n. Reading a missing one creates it
// empty, and writing an empty value keeps the attribute, so neither call can take an attribute
// away.
TEST(XMLAtributo, LeituraCriaEEscritaNuncaRemove)
{
  auto pDoc = Carrega("<raiz xmlns=\"" NS "\" xmlns:t=\"urn:t\"><item t:n=\"7\"></item></raiz>");
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  EXPECT_EQ(raiz.Get_item().Get_Item(0).Get_n(), "7") << "found by its local name";
  EXPECT_EQ(raiz.Get_versao(), "");
  EXPECT_TRUE(raiz.HasAttribute("versao")) << "the read leaves an empty attribute";
  raiz.Set_versao("4.00");
  raiz.Set_versao("");
  EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\" xmlns:t=\"urn:t\" versao=\"\"><item t:n=\"7\"></item></raiz>");
}

// The list holds just the children with the item tag in the host's namespace, skipping other
// elements between them. The third item belongs to "urn:outro" and is not counted, so index 2 is
// already out of bounds.
TEST(XMLLista, ItensDoHospedeiroEmOrdemDeDocumento)
{
  auto pDoc = Carrega("<raiz xmlns=\"" NS "\"><cab>c</cab><item n=\"1\"/><obs>o</obs><item n=\"2\"/>"
                      "<item xmlns=\"urn:outro\" n=\"x\"/></raiz>");
  const auto itens = xmlteste::GetRaiz(*pDoc).Get_item();
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.Get_Item(0).Get_n(), "1");
  EXPECT_EQ(itens.Get_Item(1).Get_n(), "2");
  EXPECT_EQ(ErroXML([&] { itens.Get_Item(2); }), "List index out of bounds (2)");
  EXPECT_EQ(ErroXML([&] { itens.Get_Item(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(ErroXML([&] { itens.Node(2); }), "List index out of bounds (2)");
  QStringList lidos;
  for (const auto item : itens)
    lidos << item.Get_n();
  EXPECT_EQ(lidos, QStringList({"1", "2"}));
  EXPECT_EQ(xmlteste::GetRaiz(*pDoc).Get_item(), itens) << "the same list on every call";
}

// The index given to Insert counts all child nodes of the host, comments included, while Get_Item
// counts items. Here the children are cab 0, item 1, comment 2 and obs 3, so index 2 lands before
// the comment and index 3 between the comment and obs.
TEST(XMLLista, AddEInsertContamTodosOsNos)
{
  struct Caso
  {
    int iIndice; // -1: Add
    const char* sDepois;
  };
  const Caso casos[] = {
      {-1, "<cab>c</cab><item n=\"1\"></item><!--x--><obs>o</obs><item n=\"novo\"></item>"},
      {0, "<item n=\"novo\"></item><cab>c</cab><item n=\"1\"></item><!--x--><obs>o</obs>"},
      {2, "<cab>c</cab><item n=\"1\"></item><item n=\"novo\"></item><!--x--><obs>o</obs>"},
      {3, "<cab>c</cab><item n=\"1\"></item><!--x--><item n=\"novo\"></item><obs>o</obs>"},
      {4, "<cab>c</cab><item n=\"1\"></item><!--x--><obs>o</obs><item n=\"novo\"></item>"},
      {99, "<cab>c</cab><item n=\"1\"></item><!--x--><obs>o</obs><item n=\"novo\"></item>"},
  };
  for (const Caso& c : casos) {
    auto pDoc = Carrega("<raiz xmlns=\"" NS "\"><cab>c</cab><item n=\"1\"/><!--x--><obs>o</obs></raiz>");
    const auto itens = xmlteste::GetRaiz(*pDoc).Get_item();
    // An index at or past the number of children, such as 4 or 99, appends like Add.
    const auto novo = c.iIndice < 0 ? itens.Add() : itens.Insert(c.iIndice);
    novo.Set_n("novo");
    EXPECT_EQ(pDoc->XML(), QStringLiteral("<raiz xmlns=\"" NS "\">%1</raiz>").arg(QString::fromUtf8(c.sDepois)))
        << "index " << c.iIndice;
    EXPECT_EQ(itens.Count(), 2);
  }
}

// After Delete(0) the items left are n=2 and n=3, so Get_Item(1) is n=3 and Remove returns its
// position, 1.
TEST(XMLLista, RemocoesDeixamOsOutrosFilhos)
{
  auto pDoc = Carrega("<raiz xmlns=\"" NS "\"><item n=\"1\"/><cab>c</cab><item n=\"2\"/><item n=\"3\"/></raiz>");
  const auto itens = xmlteste::GetRaiz(*pDoc).Get_item();
  itens.Delete(0);
  EXPECT_EQ(itens.Remove(itens.Get_Item(1)), 1);
  // An element that is not an item gives -1 and stays. Reading vol just to pass it on also creates
  // it, which is why an empty vol shows up in the output.
  EXPECT_EQ(itens.Remove(xmlteste::GetRaiz(*pDoc).Get_vol()), -1);
  EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\"><cab>c</cab><item n=\"2\"></item><vol></vol></raiz>");
  itens.Clear();
  EXPECT_EQ(itens.Count(), 0);
  EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\"><cab>c</cab><vol></vol></raiz>");
  EXPECT_EQ(ErroXML([&] { itens.Delete(0); }), "List index out of bounds (0)");
}

// A list item is created without the parent's prefix. The namespace is bound only to "t" here, so
// the item has to declare it as its default, or it would fall outside the namespace and the count
// of 2 would fail.
TEST(XMLLista, ItemNovoDeclaraONamespaceQuandoNaoEstaEmEscopo)
{
  auto pDoc = Carrega("<t:raiz xmlns:t=\"" NS "\"><t:item n=\"1\"/></t:raiz>");
  const auto itens = xmlteste::GetRaiz(*pDoc).Get_item();
  itens.Add().Set_n("2");
  EXPECT_EQ(itens.Count(), 2);
  EXPECT_EQ(pDoc->XML(),
            "<t:raiz xmlns:t=\"" NS "\"><t:item n=\"1\"></t:item><item xmlns=\"" NS "\" n=\"2\"></item></t:raiz>");
}

// The items of this list are plain texts instead of elements with members, so the getter and the
// loop give strings. Add appends to the host, so C3 ends up after obs, away from the other cod
// elements, and is still the last item.
TEST(XMLLista, ListaDeTextos)
{
  auto pDoc = Carrega("<raiz xmlns=\"" NS "\"><cod>A1</cod><cod/><obs>o</obs></raiz>");
  const auto cods = xmlteste::GetRaiz(*pDoc).Get_cod();
  EXPECT_EQ(cods.Get_Item(0), "A1");
  EXPECT_EQ(cods.Get_Item(1), "") << "an empty item reads as an empty text";
  cods.Add("C3");
  cods.Insert(0, "Z0");
  EXPECT_EQ(cods.Count(), 4);
  QStringList lidos;
  for (const QString& s : cods)
    lidos << s;
  EXPECT_EQ(lidos, QStringList({"Z0", "A1", "", "C3"}));
  EXPECT_EQ(ErroXML([&] { cods.Get_Item(4); }), "List index out of bounds (4)");
  EXPECT_EQ(pDoc->XML(),
            "<raiz xmlns=\"" NS "\"><cod>Z0</cod><cod>A1</cod><cod></cod><obs>o</obs><cod>C3</cod></raiz>");
}

// Here one element is both a group with an attribute and the host of its own items. Insert(0) puts
// "1" in front of the "2" added earlier, so the order of the calls is not the order in the output.
TEST(XMLLista, ElementoSequencia)
{
  TXMLDocument doc;
  const auto raiz = xmlteste::GetRaiz(doc);
  const auto seq = raiz.Get_seq();
  seq.Set_tipo("t");
  seq.Add().Set_v("2");
  seq.Insert(0).Set_v("1");
  EXPECT_EQ(seq.Count(), 2);
  EXPECT_EQ(seq.Get_Item(1).Get_v(), "2");
  const auto linhas = raiz.Get_seqTexto();
  // Asking for the sequence creates the host element without any item.
  EXPECT_EQ(linhas.Count(), 0);
  linhas.Set_Algorithm("alg");
  linhas.Add("b");
  linhas.Insert(0, "a");
  EXPECT_EQ(linhas.Get_Item(0), "a");
  EXPECT_EQ(linhas.Get_Algorithm(), "alg");
  EXPECT_EQ(doc.XML(), "<raiz xmlns=\"" NS "\"><seq tipo=\"t\"><elo><v>1</v></elo><elo><v>2</v></elo></seq>"
                       "<seqTexto Algorithm=\"alg\"><linha>a</linha><linha>b</linha></seqTexto></raiz>");
}

// Spaces, tabs, line breaks and control characters count as blank in this layout. The no-break
// space U+00A0 and the em space U+2003 do not, so a value made of them is written.
TEST(XMLEscrita, ValoresEmBrancoNaoSaoEscritos)
{
  struct Caso
  {
    QString sValor;
    bool bEscrito;
  };
  const Caso casos[] = {
      {"", false},
      {" ", false},
      {"\t", false},
      {"\r\n", false},
      {QString(QChar(1)) + " ", false},
      {" a ", true},
      {"0", true},
      {QString(QChar(0x00A0)), true},
      {QString(QChar(0x2003)), true},
  };
  for (const Caso& c : casos) {
    TXMLDocument doc;
    const auto ide = xmlteste200::GetIde(doc);
    ide.Set_cUF(c.sValor);
    // FindChild is used because Get_cUF would create the missing element and hide the result.
    const TXMLNode cUF = ide.FindChild("cUF");
    // The value is shown in hexadecimal since most of the cases would be invisible in the message.
    EXPECT_EQ(bool(cUF), c.bEscrito) << qPrintable(c.sValor.toUtf8().toHex());
    if (c.bEscrito)
      EXPECT_EQ(cUF.Text(), c.sValor) << "written untrimmed";
  }
}

// Skipping a blank means leaving the element as it is, not removing or emptying it. The policy
// differs between members: the blank versao leaves no trace in the output, while nItem, Id and
// infAdProd are written empty.
TEST(XMLEscrita, BrancoNaoApagaEExcecoesEscrevemSempre)
{
  auto pDoc = Carrega("<ide xmlns=\"" NS "\"><cUF>35</cUF></ide>");
  const auto ide = xmlteste200::GetIde(*pDoc);
  ide.Set_cUF("  ");
  EXPECT_EQ(ide.Get_cUF(), "35") << "a blank value cannot clear an element";
  ide.Set_versao(" ");
  ide.Set_nItem("");
  ide.Set_Id("");
  ide.Set_infAdProd("");
  const auto obs = ide.Get_obsCont().Add();
  obs.Set_xCampo("");
  obs.Set_xTexto("");
  // The blank xObs is skipped although xCampo and xTexto of the same group are written empty, so
  // it is missing from the output below.
  obs.Set_xObs("");
  EXPECT_EQ(pDoc->XML(), "<ide xmlns=\"" NS "\" nItem=\"\" Id=\"\"><cUF>35</cUF><infAdProd></infAdProd>"
                         "<obsCont xCampo=\"\"><xTexto></xTexto></obsCont></ide>");
  obs.Get_xObs();
  obs.Set_xObs(" ");
  obs.Set_xObs("nota");
  EXPECT_EQ(obs.Get_xObs(), "nota") << "a read creates the element, a later value fills it in place";
}

// Binding creates the root in an empty document. An existing root must have the right name and
// namespace, where any prefix is accepted and the case of the namespace is ignored; a root without
// a namespace is refused.
TEST(XMLRaiz, LigacaoDaRaiz)
{
  TXMLDocument vazio;
  xmlteste::GetRaiz(vazio).Set_cab("c");
  EXPECT_EQ(vazio.XML(), "<raiz xmlns=\"" NS "\"><cab>c</cab></raiz>");

  const char* aceitos[] = {"<t:raiz xmlns:t=\"" NS "\"/>", "<raiz xmlns=\"HTTP://exemplo.com.br/TESTE\"/>"};
  for (const char* sXml : aceitos) {
    auto pDoc = Carrega(sXml);
    EXPECT_EQ(ErroXML([&] { xmlteste::GetRaiz(*pDoc); }), "") << sXml;
  }
  const char* recusados[] = {"<outra xmlns=\"" NS "\"/>", "<raiz xmlns=\"urn:outro\"/>", "<raiz/>"};
  for (const char* sXml : recusados) {
    auto pDoc = Carrega(sXml);
    EXPECT_EQ(ErroXML([&] { xmlteste::GetRaiz(*pDoc); }), "Interface not supported") << sXml;
    // The output never uses the short form of an empty element, so the expected text is derived
    // from the input: "<raiz/>" becomes "<raiz></raiz>".
    EXPECT_EQ(pDoc->XML(),
              QString::fromUtf8(sXml).replace("/>", QStringLiteral("></%1>").arg(pDoc->DocumentElement().NodeName())))
        << "the document stays as it was";
  }
}

// A refused text makes the load return false, fills in the error and leaves no document element.
// Both texts with a DOCTYPE are refused along with the malformed ones, so no entity can be defined
// or fetched.
TEST(XMLLeitura, TextoRecusadoOuMalFormado)
{
  const char* recusados[] = {
      "",
      "<raiz>",
      "<raiz></outra>",
      "texto",
      "<!DOCTYPE raiz [<!ENTITY x \"boom\">]><raiz>&x;</raiz>",
      "<!DOCTYPE raiz SYSTEM \"file:///etc/passwd\"><raiz/>",
  };
  for (const char* sXml : recusados) {
    TXMLDocument doc;
    QString sErro;
    EXPECT_FALSE(doc.LoadFromXML(QString::fromUtf8(sXml), &sErro)) << sXml;
    EXPECT_FALSE(sErro.isEmpty()) << sXml;
    EXPECT_TRUE(doc.DocumentElement().IsNull()) << sXml;
  }
  TXMLDocument doc;
  // Without a DOCTYPE an unknown entity is no parse error; it stays in the text as written.
  ASSERT_TRUE(doc.LoadFromXML("<raiz>&desconhecida;</raiz>"));
  EXPECT_EQ(doc.DocumentElement().Text(), "&desconhecida;") << "no entity is expanded";
}

// Bytes are decoded by their declaration: E7 and E3 are the accented letters in ISO-8859-1. The
// second load starts with a UTF-8 byte order mark, which must not end up in the text. Each load
// replaces the content of the same document.
TEST(XMLLeitura, CodificacaoDosBytes)
{
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromBytes(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><raiz>a\xe7\xe3o</raiz>")));
  EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf8("ação"));
  ASSERT_TRUE(doc.LoadFromBytes(QByteArray("\xef\xbb\xbf<raiz>a\xc3\xa7\xc3\xa3o</raiz>")));
  EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf8("ação"));
  ASSERT_TRUE(doc.LoadFromXML(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><raiz>ação</raiz>")))
      << "a text is already decoded: its declaration does not count";
  EXPECT_EQ(doc.DocumentElement().Text(), QString::fromUtf8("ação"));
}

// The line breaks and indentation between elements are dropped on output, and so is the
// declaration read from the input. XML(true) puts a UTF-8 declaration of its own in front.
TEST(XMLSaida, TextoCruSemDeclaracao)
{
  auto pDoc = Carrega("<?xml version=\"1.0\"?>\n<raiz xmlns=\"" NS
                      "\">\n  <cab/>\n  <vol>\n    <qVol>1</qVol>\n  </vol>\n</raiz>\n");
  EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\"><cab></cab><vol><qVol>1</qVol></vol></raiz>");
  EXPECT_EQ(pDoc->XML(true), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><raiz xmlns=\"" NS
                             "\"><cab></cab><vol><qVol>1</qVol></vol></raiz>");
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  // In text the characters "<", "&" and ">" are escaped, while quotation marks stay as they are.
  raiz.Set_obs("a<b & \"c\" > d");
  EXPECT_EQ(raiz.ChildByTag("obs").XML(), "<obs xmlns=\"" NS "\">a&lt;b &amp; \"c\" &gt; d</obs>");
  EXPECT_EQ(raiz.Get_vol().XML(), "<vol xmlns=\"" NS "\"><qVol>1</qVol></vol>")
      << "a subtree carries the declarations it takes from its ancestors";
  EXPECT_EQ(pDoc->XML(),
            "<raiz xmlns=\"" NS "\"><cab></cab><vol><qVol>1</qVol></vol><obs>a&lt;b &amp; \"c\" &gt; d</obs></raiz>")
      << "and the document is left as it was";
}

// A subtree written alone gets the declarations it uses and no others. The first vol needs "t" for
// its tags and "z" for one attribute, but not the default "urn:padrao", as nothing in it lacks a
// prefix. The second vol declares its own namespace and gets nothing added.
TEST(XMLSaida, SubarvorePrefixadaLevaSuasDeclaracoes)
{
  auto pDoc = Carrega("<t:raiz xmlns:t=\"" NS
                      "\" xmlns=\"urn:padrao\" xmlns:z=\"urn:z\"><t:vol z:a=\"1\"><t:qVol>1</t:qVol></t:vol>"
                      "<vol xmlns=\"urn:proprio\"><x/></vol></t:raiz>");
  const TXMLNode raiz = pDoc->DocumentElement();
  EXPECT_EQ(raiz.ChildNode(0).XML(),
            "<t:vol xmlns:t=\"" NS "\" xmlns:z=\"urn:z\" z:a=\"1\"><t:qVol>1</t:qVol></t:vol>");
  EXPECT_EQ(raiz.ChildNode(1).XML(), "<vol xmlns=\"urn:proprio\"><x></x></vol>");
}

// In the first row s needs the default namespace for its own tag, then b for its attribute, then a
// for its child, and they are written in that order. For a the nearest declaration wins, "urn:a2"
// on m instead of "urn:a" on r, and the unused c is left out. In the third row m cancels the
// default namespace, so s gets no declaration.
TEST(XMLSaida, SubarvoreLevaAsDeclaracoesMaisProximasNaOrdemDoPrimeiroUso)
{
  struct Caso
  {
    const char* sXml;  // the subtree is the first child of the document element's first child
    const char* sSaida;
  };
  const Caso casos[] = {
      {"<r xmlns=\"urn:r\" xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><m xmlns:a=\"urn:a2\" xmlns:c=\"urn:c\">"
       "<s b:x=\"1\"><a:t/><u/></s></m></r>",
       "<s xmlns=\"urn:r\" xmlns:b=\"urn:b\" xmlns:a=\"urn:a2\" b:x=\"1\"><a:t></a:t><u></u></s>"},
      {"<r xmlns:a=\"urn:a\"><m><a:s xmlns:a=\"urn:proprio\" xml:lang=\"pt\"><a:t/></a:s></m></r>",
       "<a:s xmlns:a=\"urn:proprio\" xml:lang=\"pt\"><a:t></a:t></a:s>"},
      {"<r xmlns=\"urn:r\"><m xmlns=\"\"><s/></m></r>", "<s></s>"},
      {"<r xmlns=\"urn:r\" xmlns:a=\"urn:a\"><m><a:s><a:t/><u/></a:s></m></r>",
       "<a:s xmlns:a=\"urn:a\" xmlns=\"urn:r\"><a:t></a:t><u></u></a:s>"},
  };
  for (const Caso& c : casos) {
    auto pDoc = Carrega(QString::fromUtf8(c.sXml));
    const QString sAntes = pDoc->XML();
    // The first ChildNode(0) is m and the second is the subtree under test.
    EXPECT_EQ(pDoc->DocumentElement().ChildNode(0).ChildNode(0).XML(), QString::fromUtf8(c.sSaida)) << c.sXml;
    EXPECT_EQ(pDoc->XML(), sAntes) << "the document is left as it was";
  }
}

// The getters come first in the order of the layout, then the setters. Groups and lists such as
// vol and item have a getter only, because they are changed through the object it returns.
TEST(XMLDescricao, OperacoesNaOrdemDaInterface)
{
  EXPECT_EQ(XMLOperacoes(xmlteste::TXMLRaiz::XMLClasse()),
            QStringList({"Get_versao", "Get_cab", "Get_vol", "Get_item", "Get_cod", "Get_seq", "Get_seqTexto",
                         "Get_obs", "Set_versao", "Set_cab", "Set_obs"}));
  EXPECT_EQ(XMLOperacoes(xmlteste::TXMLSeqTexto::XMLClasse()),
            QStringList({"Get_Algorithm", "Get_Item", "Set_Algorithm", "Add", "Insert"}));
  EXPECT_STREQ(xmlteste::TXMLSeq::XMLClasse().sItemTag, "elo");
  EXPECT_STREQ(xmlteste::TXMLSeq::XMLClasse().pItem().sNome, "TXMLElo");
  // Two members of the same class carry different policies, so the choice between writing and
  // skipping blanks is kept per member and not just per layout.
  const auto& obs = xmlteste200::TXMLObsCont::XMLClasse();
  ASSERT_EQ(obs.membros.size(), 3u);
  EXPECT_EQ(obs.membros[1].escrita, TXMLEscrita::xeSempre);
  EXPECT_EQ(obs.membros[2].escrita, TXMLEscrita::xeIgnoraBranco);
}
