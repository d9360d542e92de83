// The bindings of the distribution answers (NF-e and CT-e) and of the NF-e summary.

#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/distribuicao/resNFe_v100.h"
#include "fiscal/distribuicao/retDistCTeInt_v100.h"
#include "fiscal/distribuicao/retDistDFeInt_v100.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

namespace {

// Gives back the same document it fills, which lets the load be written as the argument of the
// binding call. A load error is reported through EXPECT and the test goes on.
TXMLDocument& Carrega(TXMLDocument& doc, const char* sArquivo)
{
  QString sErro;
  EXPECT_TRUE(doc.LoadFromFile(ArquivoFixture(QString::fromLatin1(sArquivo)), &sErro)) << sErro.toStdString();
  return doc;
}

} // namespace

// Follows an answer from its header fields down to the packed documents of the batch. Everything
// is compared as text, which is what keeps the 15-digit NSU intact.
TEST(LigacaoDistribuicao, RespostaComResumoEDocumento)
{
  TXMLDocument doc;
  const auto ret =
      retDistDFeInt_v100::GetRetDistDFeInt(Carrega(doc, "samples/distribution/retDistDFeInt_138_resNFe_procNFe.xml"));
  EXPECT_EQ(ret.Get_versao(), "1.01");
  EXPECT_EQ(ret.Get_cStat(), "138");
  EXPECT_EQ(ret.Get_ultNSU(), "000000000000201") << "leading zeros kept";
  EXPECT_EQ(ret.Get_maxNSU(), "000000000000201");
  const auto lote = ret.Get_loteDistDFeInt();
  // ASSERT stops the test on a wrong count, since an index outside the batch throws.
  ASSERT_EQ(lote.Count(), 2);
  EXPECT_EQ(lote.Get_Item(0).Get_NSU(), "000000000000200");
  EXPECT_EQ(lote.Get_Item(0).Get_schema(), "resNFe_v1.00.xsd");
  EXPECT_TRUE(lote.Get_Item(0).Text().startsWith(QLatin1String("H4sI"))) << "the packed document is the node's text";
  EXPECT_EQ(lote.Get_Item(1).Get_schema(), "procNFe_v4.00.xsd");
  // With two items the valid indexes are 0 and 1. Reading past the end throws and does not create
  // an item, unlike the getter of a missing group.
  EXPECT_THROW(lote.Get_Item(2), EXMLDocError);
}

TEST(LigacaoDistribuicao, RespostaSemLote)
{
  TXMLDocument doc;
  const auto ret =
      retDistDFeInt_v100::GetRetDistDFeInt(Carrega(doc, "samples/distribution/retDistDFeInt_589_rejeicao.xml"));
  EXPECT_EQ(ret.Get_cStat(), "589");
  // Has to come before the getter in the next line, which adds the missing batch and would make
  // this check fail.
  EXPECT_FALSE(ret.FindChild("loteDistDFeInt"));
  EXPECT_EQ(ret.Get_loteDistDFeInt().Count(), 0);
  EXPECT_TRUE(ret.FindChild("loteDistDFeInt")) << "reading the batch adds it, empty";
}

// Both answers have the root retDistDFeInt and differ only in the namespace, so the name alone
// cannot tell them apart. Each binding is tried with the other's document and must throw.
TEST(LigacaoDistribuicao, CadaUnidadeSoNoSeuNamespace)
{
  const QString sCTe =
      QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\">"
                     "<cStat>138</cStat><loteDistDFeInt><docZip NSU=\"7\" schema=\"procCTe_v3.00.xsd\">"
                     "QQ==</docZip></loteDistDFeInt></retDistDFeInt>");
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromXML(sCTe));
  EXPECT_THROW(retDistDFeInt_v100::GetRetDistDFeInt(doc), EXMLDocError);
  // The same document is still readable by the right binding after the other one refused it.
  const auto ret = retDistCTeInt_v100::GetRetDistDFeInt(doc);
  EXPECT_EQ(ret.Get_loteDistDFeInt().Get_Item(0).Get_NSU(), "7");
  EXPECT_EQ(ret.Get_loteDistDFeInt().Get_Item(0).Get_schema(), "procCTe_v3.00.xsd");
  TXMLDocument docNFe;
  Carrega(docNFe, "samples/distribution/retDistDFeInt_589_rejeicao.xml");
  EXPECT_THROW(retDistCTeInt_v100::GetRetDistDFeInt(docNFe), EXMLDocError);
}

// Writing an empty value keeps the element or attribute, as in <cStat></cStat> and NSU="", instead
// of dropping it.
TEST(LigacaoDistribuicao, ValoresVaziosEscritosNaoRemovidos)
{
  TXMLDocument doc;
  // The document is empty here, so the binding creates the root with its namespace; only a root of
  // another kind is refused.
  const auto ret = retDistDFeInt_v100::GetRetDistDFeInt(doc);
  ret.Set_versao("1.01");
  ret.Set_cStat("");
  const auto item = ret.Get_loteDistDFeInt().Add();
  item.Set_NSU("");
  item.Set_schema("resNFe_v1.01.xsd");
  EXPECT_EQ(doc.XML(), "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cStat></cStat>"
                       "<loteDistDFeInt><docZip NSU=\"\" schema=\"resNFe_v1.01.xsd\"></docZip></loteDistDFeInt>"
                       "</retDistDFeInt>");
}

// The issuer of a summary has either a CNPJ or a CPF. The sample covers the first case and the
// short text below the second, and in both the absent one reads as empty.
TEST(LigacaoDistribuicao, ResumoDeNFe)
{
  TXMLDocument doc;
  const auto res = resNFe_v100::GetResNFe(Carrega(doc, "samples/distribution/docZip_NSU200_resNFe_v1.00.xml"));
  EXPECT_EQ(res.Get_versao(), "1.00");
  EXPECT_EQ(res.Get_chNFe(), "31201010588201000105550010038421171838422178");
  EXPECT_EQ(res.Get_CNPJ(), "10588201000105");
  EXPECT_EQ(res.Get_CPF(), "");
  EXPECT_EQ(res.Get_xNome(), "ZAP GRAFICA E EDITORA EIRELI");
  EXPECT_EQ(res.Get_IE(), "0011182040063");
  EXPECT_EQ(res.Get_dhEmi(), "2020-10-06T00:00:00-03:00");
  EXPECT_EQ(res.Get_vNF(), "897.93");
  EXPECT_EQ(res.Get_cSitNFe(), "1");

  TXMLDocument docCpf;
  ASSERT_TRUE(docCpf.LoadFromXML(QStringLiteral("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                                                "<chNFe>1</chNFe><CPF>01234567890</CPF></resNFe>")));
  EXPECT_EQ(resNFe_v100::GetResNFe(docCpf).Get_CNPJ(), "") << "issuer with a CPF";
  EXPECT_EQ(resNFe_v100::GetResNFe(docCpf).Get_CPF(), "01234567890");

  TXMLDocument docNFe;
  Carrega(docNFe, "samples/distribution/docZip_NSU201_procNFe_v4.00.xml");
  // Same namespace as the summary but another root, so here it is the element name that leads to
  // the refusal.
  EXPECT_THROW(resNFe_v100::GetResNFe(docNFe), EXMLDocError);
}

// The setters are called in schema order because each one creates its element when called;
// swapping two of them could make the answer invalid.
TEST(LigacaoDistribuicao, RespostaConstruidaValidaNoEsquema)
{
  TXMLDocument doc;
  const auto ret = retDistDFeInt_v100::GetRetDistDFeInt(doc);
  ret.Set_versao("1.01");
  ret.Set_tpAmb("2");
  ret.Set_verAplic("1.0");
  ret.Set_cStat("138");
  ret.Set_xMotivo("Documento(s) localizado(s)");
  ret.Set_dhResp("2024-06-10T10:00:00-03:00");
  ret.Set_ultNSU("000000000000011");
  ret.Set_maxNSU("000000000000020");
  const auto item = ret.Get_loteDistDFeInt().Add();
  // Equal to the ultNSU above, as this is the last document of the batch; maxNSU is higher, which
  // stands for more documents waiting.
  item.Set_NSU("000000000000011");
  item.Set_schema("resNFe_v1.01.xsd");
  // The packed content is the text of docZip itself, so it is set on the node and has no setter of
  // its own.
  item.SetText(QStringLiteral("H4sIAAAAAAAAAwMAAAAAAAAAAAA="));
  EXPECT_EQ(
      ErrosDeEsquema(doc.XML(true), ArquivoFixture(QStringLiteral("schemas/distribution/retDistDFeInt_v1.01.xsd"))),
      "");
}
