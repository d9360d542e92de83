// The one-pass tree of a text loaded in read mode reads like pugixml's DOM: lookups by the
// namespace rule, the text rule, attributes, counts and lists give the same values and the same
// errors, in any order of reading; texts outside its plain form go to pugixml.
#include "tests/fiscal/xml/ErroXML.h"
#include "tests/fiscal/xml/LayoutTeste.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#define NS "http://exemplo.com.br/teste"

namespace {

// Loads the text in read mode, through the one-pass tree or through pugixml.
std::unique_ptr<TXMLDocument> Le(const QByteArray& baXml, bool bUmaPassada, bool& bCarregou)
{
  auto pDoc = std::make_unique<TXMLDocument>();
  pDoc->SetReadMode(true);
  pDoc->SetLeituraEmUmaPassada(bUmaPassada);
  bCarregou = pDoc->LoadFromUtf8(baXml);
  return pDoc;
}

// The answer to one question put to the document: "a/b" the text of that child of the document
// element, "a/b@x" an attribute, "#a/b" how many b under a, "ns:a" the namespace of a, "itens"
// the values walked through the layout's list of items.
QString Pergunta(TXMLDocument& Doc, const QString& sPergunta)
{
  try {
    if (sPergunta == u"itens") {
      QStringList lValores;
      const auto lItens = xmlteste::GetRaiz(Doc).Get_item();
      for (const auto Item : lItens)
        lValores << Item.Get_n() + u'=' + Item.Get_cod();
      for (int i = 0; i < lItens.Count(); ++i)
        lValores << lItens.Get_Item(i).Get_cod();
      return lValores.join(u',');
    }
    QString sCaminho = sPergunta;
    const bool bConta = sCaminho.startsWith(u'#');
    const bool bNamespace = sCaminho.startsWith(u"ns:");
    if (bConta)
      sCaminho.remove(0, 1);
    if (bNamespace)
      sCaminho.remove(0, 3);
    QString sAtributo;
    if (const qsizetype nArroba = sCaminho.indexOf(u'@'); nArroba >= 0) {
      sAtributo = sCaminho.mid(nArroba + 1);
      sCaminho.truncate(nArroba);
    }
    QStringList lPartes = sCaminho.split(u'/', Qt::SkipEmptyParts);
    const QString sUltimo = bConta ? lPartes.takeLast() : QString();
    TXMLNode No = Doc.DocumentElement();
    for (const QString& sParte : lPartes)
      No = No.FindChild(sParte.toUtf8().constData());
    if (No.IsNull())
      return QStringLiteral("<nulo>");
    if (bConta)
      return QString::number(No.CountChildren(sUltimo.toUtf8().constData()));
    if (bNamespace)
      return No.NamespaceURI() + u'|' + No.LocalName() + u'|' + No.ParentNode().LocalName();
    if (!sAtributo.isEmpty())
      return No.GetAttribute(sAtributo.toUtf8().constData());
    return No.Text();
  } catch (const EXMLDocError& Erro) {
    return QStringLiteral("erro: ") + Erro.Mensagem();
  }
}

struct TCaso
{
  const char* sXml;
  bool bUmaPassada; // the one-pass tree takes it
  std::vector<const char*> lPerguntas;
};

} // namespace

TEST(XMLPlano, LeComoODomDoPugixml)
{
  const std::vector<TCaso> Casos = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<raiz xmlns=\"" NS "\" versao=\"4.00\">\n  <cab>c</cab>\n"
       "  <obs>a</obs><obs>b</obs>\n  <item n=\"1\"><cod>A</cod></item><item n=\"2\"/><item n='3'><cod>C</cod></item>"
       "<vol><qVol> 3 </qVol><esp></esp><pesoB/></vol></raiz>",
       true,
       {"cab", "obs", "vol/qVol", "vol/esp", "vol/pesoB", "vol/lacres", "@versao", "@xmlns", "#/obs", "#/item", "itens",
        "item", "item/cod", "item@n", "ns:vol", "obs", "cab"}},
      // Reads in another order than the document's, children repeated, in other namespaces.
      {"<raiz xmlns=\"" NS "\"><obs xmlns=\"urn:outro\">x</obs><cab>1</cab><obs>a</obs><vol><esp>E</esp>"
       "<qVol>1</qVol><esp>F</esp><qVol>2</qVol></vol><cab>2</cab><obs>b</obs><item n=\"1\"/><x:item "
       "xmlns:x=\"" NS "\" n=\"2\"><x:cod>B</x:cod></x:item><item xmlns=\"urn:outro\" n=\"9\"/></raiz>",
       true,
       {"obs", "vol/qVol", "vol/esp", "vol/qVol", "cab", "obs", "#/obs", "#/cab", "#vol/esp", "itens", "ns:obs",
        "ns:item", "vol/esp", "cab", "vol/qVol"}},
      // Namespaces: prefixes, a default one declared again in other case, none at all.
      {"<n:raiz xmlns:n=\"" NS "\" n:versao=\"4\" xmlns:o=\"urn:o\"><n:cab>1</n:cab><o:obs>2</o:obs>"
       "<obs xmlns=\"HTTP://EXEMPLO.COM.BR/TESTE\">3</obs><n:vol xmlns:n=\"urn:troca\"><n:qVol>4</n:qVol>"
       "</n:vol><xml:obs>5</xml:obs></n:raiz>",
       true,
       {"cab", "obs", "vol", "vol/qVol", "ns:vol", "ns:obs", "@versao", "@n:versao", "@xmlns:o", "#/obs"}},
      {"<raiz><cab>1</cab><obs xmlns=\"urn:o\">2</obs><vol><qVol>3</qVol></vol></raiz>",
       true,
       {"cab", "obs", "vol/qVol", "ns:vol", "ns:obs"}},
      // The text rule: mixed content, CDATA, references, line breaks, white space.
      {"<raiz xmlns=\"" NS "\"><cab>a<b/>c</cab><obs><![CDATA[<x> & y]]></obs><vol><qVol>1<![CDATA[2]]></qVol>"
       "<esp>&amp;&lt;&gt;&quot;&apos;&#65;&#x263A;&#xE9;</esp><pesoB>\r\nlinha\rdois\r\n</pesoB></vol>"
       "<item n=\"a&amp;b&#x41;&quot;'\"><cod> <b/> </cod></item><seq>  </seq><seqTexto>\t x \n</seqTexto></raiz>",
       true,
       {"cab", "cab/b", "obs", "vol/qVol", "vol/esp", "vol/pesoB", "item@n", "item/cod", "seq", "seqTexto"}},
      // Deep indentation: runs of spaces longer than eight between elements, with tabs and line
      // breaks among them, before a text that starts with spaces, and up to the end of the text.
      {"<raiz xmlns=\"" NS "\">\n                <cab>1</cab>\n\t                 <obs>2</obs>                \r\n"
       "                        <vol><esp>         E</esp>        <qVol>3</qVol>\n\t\t        </vol>\n"
       "        </raiz>                   ",
       true,
       {"cab", "obs", "vol/esp", "vol/qVol", "ns:vol", "#vol/esp"}},
      // Long names: a prefix that ends past the first sixteen bytes, end tags compared in full.
      {"<raiz xmlns=\"" NS "\"><umNomeDeElementoBemLongo>1</umNomeDeElementoBemLongo ><prefixoBemComprido:cab "
       "xmlns:prefixoBemComprido=\"" NS "\">2</prefixoBemComprido:cab><p:vol xmlns:p=\"urn:o\"><qVol>3</qVol>"
       "</p:vol></raiz>",
       true,
       {"umNomeDeElementoBemLongo", "cab", "ns:cab", "vol/qVol", "ns:vol"}},
      {"<raiz><umNomeDeElementoBemLongo>1</umNomeDeElementoBemLongx></raiz>", false, {"cab"}},
      {"<raiz><umNomeDeElementoBemLongo>1</umNomeDeElementoBemLong></raiz>", false, {"cab"}},
      {"<raiz><umNomeDeElementoBemLongo>1</umNome", false, {"cab"}},
      {"<raiz><cab>1</cab:x></raiz>", false, {"cab"}},
      {"<raiz xmlns=\"" NS "\"><cab><!-- c -->a</cab></raiz>", false, {"cab"}},
      {"<raiz xmlns=\"" NS "\"><cab>&nbsp;</cab></raiz>", false, {"cab"}},
      {"<raiz xmlns=\"" NS "\"><cab>&#0;</cab></raiz>", false, {"cab"}},
      {"<raiz xmlns=\"" NS "\" v=\"a\nb\"><cab/></raiz>", false, {"@v", "cab"}},
      {"<!DOCTYPE raiz><raiz/>", false, {"cab"}},
      {"<raiz><cab>1</cab></raiz><raiz/>", false, {"cab"}},
      {"<raiz><cab>1</cab></raiz>texto", false, {"cab"}},
      {"<raiz><?pi x?><cab>1</cab></raiz>", false, {"cab"}},
      {"<raiz><cab>1</cab>", false, {"cab"}},
      {"<raiz><cab>1</cabx></raiz>", false, {"cab"}},
      {"<raiz><cab a=\"1\"b=\"2\">1</cab></raiz>", false, {"cab"}},
      {"<raiz>\xC3\xA9<c\xC3\xA9>1</c\xC3\xA9></raiz>", false, {"cab"}},
  };
  // A few answers as they must be, so that the comparison compares values.
  bool bCarregou = false;
  auto pPrimeiro = Le(Casos[0].sXml, true, bCarregou);
  EXPECT_EQ(Pergunta(*pPrimeiro, "itens"), "1=A,2=,3=C,A,,C");
  EXPECT_EQ(Pergunta(*pPrimeiro, "vol/qVol"), " 3 ");
  EXPECT_EQ(Pergunta(*pPrimeiro, "#/obs"), "2");
  auto pSegundo = Le(Casos[1].sXml, true, bCarregou);
  EXPECT_EQ(Pergunta(*pSegundo, "obs"), "a");
  EXPECT_EQ(Pergunta(*pSegundo, "vol/esp"), "E");
  EXPECT_EQ(Pergunta(*pSegundo, "itens"), "1=,2=B,,B");
  auto pQuinto = Le(Casos[4].sXml, true, bCarregou);
  EXPECT_EQ(Pergunta(*pQuinto, "cab"), "erro: Element \"cab\" does not contain a single text node");
  EXPECT_EQ(Pergunta(*pQuinto, "vol/esp"), QString::fromUtf8("&<>\"'A\u263A\u00E9"));
  EXPECT_EQ(Pergunta(*pQuinto, "vol/pesoB"), "\nlinha\ndois\n");
  auto pSexto = Le(Casos[5].sXml, true, bCarregou);
  EXPECT_EQ(Pergunta(*pSexto, "vol/esp"), "         E");
  EXPECT_EQ(Pergunta(*pSexto, "vol/qVol"), "3");
  for (const TCaso& Caso : Casos) {
    const QByteArray baXml(Caso.sXml);
    bool bCarregouPlano = false, bCarregouPugixml = false;
    auto pPlano = Le(baXml, true, bCarregouPlano);
    auto pPugixml = Le(baXml, false, bCarregouPugixml);
    EXPECT_EQ(!pPlano->Plano().Vazio(), Caso.bUmaPassada) << Caso.sXml;
    EXPECT_EQ(bCarregouPlano, bCarregouPugixml) << Caso.sXml;
    for (const char* sPergunta : Caso.lPerguntas)
      EXPECT_EQ(Pergunta(*pPlano, QString::fromUtf8(sPergunta)), Pergunta(*pPugixml, QString::fromUtf8(sPergunta)))
          << Caso.sXml << " -> " << sPergunta;
  }
}

TEST(XMLPlano, ValorDeUmElementoNomeiaOCaminho)
{
  for (const bool bUmaPassada : {true, false}) {
    bool bCarregou = false;
    auto pDoc = Le("<raiz xmlns=\"" NS "\"><x:item xmlns:x=\"" NS "\" nItem=\"7\"><x:cod>x</x:cod></x:item></raiz>",
                   bUmaPassada, bCarregou);
    ASSERT_TRUE(bCarregou);
    EXPECT_EQ(pDoc->Plano().Vazio(), !bUmaPassada);
    const TXMLValor Valor = pDoc->DocumentElement().FindChild("item").FindChild("cod").Valor();
    EXPECT_EQ(Valor.Caminho(), "raiz/item[7]/cod");
    EXPECT_STREQ(Valor.NomeElemento(), "x:cod");
    EXPECT_STREQ(TXMLValor().NomeElemento(), "");
    auto pOutro = Le("<outra xmlns=\"" NS "\"/>", bUmaPassada, bCarregou);
    EXPECT_EQ(ErroXML([&] { xmlteste::GetRaiz(*pOutro); }), "Interface not supported");
  }
}

TEST(XMLPlano, NomeOuPrefixoLongoDemaisVaiAoPugixml)
{
  // The one-pass tree keeps names up to 65,535 bytes and prefixes up to 255.
  const QByteArray baPrefixo(300, 'p');
  const QByteArray baNome = QByteArray("c") + QByteArray(70000, 'a');
  for (const QByteArray& baXml : {"<raiz xmlns=\"" NS "\"><" + baPrefixo + ":cab xmlns:" + baPrefixo +
                                      "=\"" NS "\">1</" + baPrefixo + ":cab></raiz>",
                                  "<raiz xmlns=\"" NS "\"><cab>1</cab><" + baNome + "/></raiz>"}) {
    bool bCarregou = false;
    auto pDoc = Le(baXml, true, bCarregou);
    ASSERT_TRUE(bCarregou);
    EXPECT_TRUE(pDoc->Plano().Vazio());
    EXPECT_EQ(pDoc->DocumentElement().FindChild("cab").Text(), "1");
  }
}
