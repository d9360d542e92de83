// Child lookups after the tree changes: a document being written finds what it appended, in
// document order and in the parent's namespace, whatever the document looked up before; removals,
// insertions and namespace declarations are seen at once, in write mode and in read mode.

#include "tests/fiscal/xml/LayoutTeste.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#define NS "http://exemplo.com.br/teste"

namespace {

std::unique_ptr<TXMLDocument> DocumentoLido(const char* sXml)
{
  auto pDoc = std::make_unique<TXMLDocument>();
  QString sErro;
  EXPECT_TRUE(pDoc->LoadFromXML(QString::fromUtf8(sXml), &sErro)) << qPrintable(sErro);
  return pDoc;
}

QStringList Codigos(const xmlteste::TXMLItemList& itens)
{
  QStringList lCodigos;
  for (int i = 0; i < itens.Count(); ++i)
    lCodigos << itens.Get_Item(i).Get_cod();
  return lCodigos;
}

} // namespace

TEST(XMLBuscaAposAlteracoes, EscritaAchaOQueAcrescentou)
{
  TXMLDocument doc;
  const auto raiz = xmlteste::GetRaiz(doc);
  raiz.Set_cab("c");
  const auto vol = raiz.Get_vol();
  // Many names under one parent, each looked up after the others were appended.
  QString sVol;
  for (int i = 0; i < 40; ++i) {
    const QByteArray baTag = "n" + QByteArray::number(i);
    vol.ChildByTag(baTag.constData()).SetText(QString::number(i));
    sVol += QStringLiteral("<n%1>%1</n%1>").arg(i);
  }
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(vol.ChildByTag(("n" + QByteArray::number(i)).constData()).Text(), QString::number(i));
  // More parents than the lookups keep at once, each revisited after all were written.
  const auto itens = raiz.Get_item();
  QString sItens;
  for (int i = 0; i < 300; ++i) {
    const auto item = itens.Add();
    item.Set_n(QString::number(i));
    item.Set_cod(QStringLiteral("C%1").arg(i));
    sItens += QStringLiteral("<item n=\"%1\"><cod>C%1</cod></item>").arg(i);
  }
  for (int i = 0; i < 300; i += 7)
    EXPECT_EQ(itens.Get_Item(i).Get_cod(), QStringLiteral("C%1").arg(i));
  raiz.Set_cab("d");
  raiz.Get_vol().Set_qVol("2");
  EXPECT_EQ(raiz.FindChild("item"), itens.Get_Item(0)) << "the first item in document order";
  EXPECT_EQ(doc.XML(), QStringLiteral("<raiz xmlns=\"" NS "\"><cab>d</cab><vol>%1<qVol>2</qVol></vol>%2</raiz>")
                           .arg(sVol, sItens))
      << "nothing written twice";
}

TEST(XMLBuscaAposAlteracoes, RemocoesEInsercoes)
{
  for (const bool bLeitura : {false, true}) {
    auto pDoc = DocumentoLido("<raiz xmlns=\"" NS "\"><cab>c</cab><item><cod>A</cod></item><item><cod>B</cod></item>"
                              "<item><cod>C</cod></item></raiz>");
    pDoc->SetReadMode(bLeitura);
    const auto raiz = xmlteste::GetRaiz(*pDoc);
    const auto itens = raiz.Get_item();
    ASSERT_EQ(Codigos(itens), QStringList({"A", "B", "C"})) << bLeitura;
    itens.Delete(0);
    EXPECT_EQ(Codigos(itens), QStringList({"B", "C"})) << bLeitura;
    EXPECT_EQ(raiz.FindChild("item").FindChild("cod").Text(), "B") << bLeitura;
    EXPECT_EQ(itens.Remove(itens.Get_Item(1)), 1) << bLeitura;
    EXPECT_EQ(Codigos(itens), QStringList({"B"})) << bLeitura;
    itens.Insert(0).Set_cod("Z");
    EXPECT_EQ(Codigos(itens), QStringList({"Z", "B"})) << bLeitura;
    EXPECT_EQ(raiz.FindChild("item").FindChild("cod").Text(), "Z") << bLeitura << ": inserted first";
    itens.Clear();
    EXPECT_EQ(itens.Count(), 0) << bLeitura;
    EXPECT_TRUE(raiz.FindChild("item").IsNull()) << bLeitura;
    EXPECT_EQ(pDoc->XML(), "<raiz xmlns=\"" NS "\"><cab>c</cab></raiz>") << bLeitura;
  }
}

TEST(XMLBuscaAposAlteracoes, DeclaracaoTiraOFilhoDoNamespace)
{
  // A declaration written on a child that was found, or left by reading an absent one, moves it
  // to another namespace: the next lookup no longer finds it.
  TXMLDocument doc;
  const auto raiz = xmlteste::GetRaiz(doc);
  raiz.Set_obs("a");
  raiz.Set_cab("c");
  raiz.ChildByTag("obs").SetAttribute("xmlns", "urn:outro");
  EXPECT_EQ(raiz.Get_obs(), "");
  raiz.ChildByTag("cab").GetAttribute("xmlns");
  EXPECT_EQ(raiz.Get_cab(), "");
  EXPECT_EQ(doc.XML(), "<raiz xmlns=\"" NS "\"><obs xmlns=\"urn:outro\">a</obs><cab xmlns=\"\">c</cab>"
                       "<obs></obs><cab></cab></raiz>");
}

TEST(XMLBuscaAposAlteracoes, FilhoAcrescentadoPeloDOMETagComPrefixo)
{
  auto pDoc = DocumentoLido("<t:raiz xmlns:t=\"" NS "\"><t:cab>c</t:cab><t:obs>a</t:obs></t:raiz>");
  const auto raiz = xmlteste::GetRaiz(*pDoc);
  EXPECT_EQ(raiz.Get_cab(), "c");
  EXPECT_EQ(raiz.ChildByTag("t:obs").Text(), "a") << "a tag with its prefix is the qualified name";
  // A child appended through the DOM (a signature copied into a document) is found, not made twice.
  pugi::xml_node dom = raiz.DOMNode();
  dom.append_child("t:vol").append_child("t:qVol").append_child(pugi::node_pcdata).set_value("9");
  EXPECT_EQ(raiz.Get_vol().Get_qVol(), "9");
  EXPECT_EQ(pDoc->XML(), "<t:raiz xmlns:t=\"" NS "\"><t:cab>c</t:cab><t:obs>a</t:obs>"
                         "<t:vol><t:qVol>9</t:qVol></t:vol></t:raiz>");
}

TEST(XMLBuscaAposAlteracoes, TextosEscritosVoltamIguais)
{
  // Texts of every length up to past the short ones, with a letter outside ASCII (or a
  // character above U+FFFF) at each place, read back as written.
  TXMLDocument doc;
  const auto raiz = xmlteste::GetRaiz(doc);
  const auto itens = raiz.Get_item();
  QStringList lTextos;
  for (const int n : {0, 1, 3, 4, 5, 7, 8, 9, 16, 127, 128, 129, 300}) {
    QString sAscii;
    for (int i = 0; i < n; ++i)
      sAscii += QChar(u'!' + i % 90);
    lTextos << sAscii;
    for (int i = 0; i < n; i += (n > 20 ? 37 : 1)) {
      lTextos << QString(sAscii).replace(i, 1, QChar(0x00E7));
      lTextos << QString(sAscii).replace(i, 1, QChar(0x0100));
      lTextos << QString(sAscii).replace(i, 1, QStringLiteral("\U0001F600"));
    }
  }
  for (const QString& sTexto : lTextos)
    itens.Add().Set_cod(sTexto);
  ASSERT_EQ(itens.Count(), lTextos.size());
  TXMLDocument lido;
  ASSERT_TRUE(lido.LoadFromXML(doc.XML()));
  const auto itensLidos = xmlteste::GetRaiz(lido).Get_item();
  for (int i = 0; i < lTextos.size(); ++i) {
    EXPECT_EQ(itens.Get_Item(i).Get_cod(), lTextos[i]) << i;
    EXPECT_EQ(itensLidos.Get_Item(i).Get_cod(), lTextos[i]) << i;
  }
}
