// Layout 4.00 reader: items, product data, ICMS groups, the other taxes and the reform groups.
#include "app/Texto.h"
#include "fiscal/model/NFeSerializer.h"
#include "tests/fiscal/model/DocumentosTeste.h"
#include "tests/support/DataHoraEscrita.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QDir>

#include <functional>

namespace {
// The sample read by libxml2 and queried by XPath: the outside truth the model is compared with.
class TDocumentoXPath
{
public:
  // Parses the text into a libxml2 tree and opens one XPath context over it, which every later
  // query shares. The text must be well-formed XML for the queries to have a document to work on.
  explicit TDocumentoXPath(const QString& sTexto)
  {
    // The UTF-8 bytes stay in a named local because constData() points into them and has to remain
    // valid for the whole parse. The resulting tree holds its own strings, so the array may go
    // when the constructor ends.
    const QByteArray baTexto = sTexto.toUtf8();
    // XML_PARSE_NONET keeps the parser off the network, so a sample cannot make the test depend on
    // a remote resource.
    pDoc = xmlReadMemory(baTexto.constData(), int(baTexto.size()), nullptr, nullptr, XML_PARSE_NONET);
    pContexto = xmlXPathNewContext(pDoc);
    // XPath 1.0 ignores the default namespace of the document: a bare name such as det matches
    // only elements in no namespace. Queries therefore have to write n:det, and without this
    // registration the prefix itself would be an error.
    xmlXPathRegisterNs(pContexto, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
  }
  ~TDocumentoXPath()
  {
    // The context refers to the document, so it is released first.
    xmlXPathFreeContext(pContexto);
    xmlFreeDoc(pDoc);
  }
  // Evaluates the expression inside string(). A path that matches nothing gives empty text, and
  // one that matches several nodes gives the text of the first in document order, so callers need
  // no separate test for an absent element.
  QString Texto(const QString& sExpressao) const
  {
    // The temporary byte array behind constData() lives until the end of this full expression,
    // which covers the evaluation. Storing the pointer for later use would leave it dangling.
    xmlXPathObjectPtr pResultado =
        xmlXPathEvalExpression(BAD_CAST("string(" + sExpressao + ")").toUtf8().constData(), pContexto);
    // The text is copied into a QString before the result object, which owns stringval, is freed.
    const QString sValor = pResultado && pResultado->stringval
                               ? QString::fromUtf8(reinterpret_cast<const char*>(pResultado->stringval))
                               : QString();
    xmlXPathFreeObject(pResultado);
    return sValor;
  }
  double Numero(const QString& sExpressao) const { return Texto(sExpressao).toDouble(); }
  // The number goes through text as well: three items give count() = 3, then "3", then 3.0, then
  // 3.
  int Quantos(const QString& sExpressao) const { return int(Numero("count(" + sExpressao + ")")); }

private:
  xmlDocPtr pDoc = nullptr;
  xmlXPathContextPtr pContexto = nullptr;
};

// The parameter is the path of a sample relative to the fixtures folder, in the form that
// TextoFixture takes.
class ItensDosDocumentos : public testing::TestWithParam<std::string>
{};

// Every item of every sample, field by field against the XML.
TEST_P(ItensDosDocumentos, ItensComOsValoresDoXML)
{
  // The same text goes to the model reader and to XPath, so a difference in a field comes from the
  // reading and not from the input.
  const QString sTexto = TextoFixture(QString::fromStdString(GetParam()));
  TNotaFiscalEletronica Nota;
  LeSemErro(sTexto, Nota);
  const TDocumentoXPath Xml(sTexto);
  const int nDets = Xml.Quantos("//n:infNFe/n:det");
  // Without this check a sample whose items are not found, for instance under another namespace,
  // would run the loop zero times and pass with no field compared.
  ASSERT_GT(nDets, 0);
  // The sizes must agree before items are paired by index. The reader drops an item with a blank
  // cProd, so a sample containing one would stop here.
  ASSERT_EQ(Nota.Produtos()->Count(), nDets);

  for (int i = 0; i < nDets; ++i) {
    const TProduto* Item = Nota.Produtos()->Items(i);
    // XPath positions start at 1 and the model list at 0, so i = 0 is compared with det[1].
    const QString sDet = QString("//n:infNFe/n:det[%1]").arg(i + 1);
    // These prefixes end in "n:" so that a bare field name can be appended, as in
    // det[1]/n:prod/n:qCom.
    const QString sProd = sDet + "/n:prod/n:";
    const QString sImp = sDet + "/n:imposto/n:";
    // The element below ICMS changes its name with the tax situation, as in ICMS00 or ICMSSN102.
    // Taking the first child element whatever its name lets one path serve them all.
    const QString sICMS = sImp + "ICMS/*[1]/n:";
    SCOPED_TRACE(GetParam() + " item " + std::to_string(i + 1));

    EXPECT_EQ(Item->nItem(), Xml.Numero(sDet + "/@nItem"));
    // The expected text passes through the same character replacement that the model shows in its
    // texts: in DadosDoProduto "Peça & cia" is read as "Peca e cia". Comparing with the raw XML
    // would fail on accents.
    EXPECT_EQ(Item->cProd(), TrocaCaracteresEspeciais(Xml.Texto(sProd + "cProd")));
    EXPECT_EQ(Item->xProd(), TrocaCaracteresEspeciais(Xml.Texto(sProd + "xProd")));
    // The model keeps at most eight characters of the NCM, and the expected value is cut in the
    // same way.
    EXPECT_EQ(Item->NCM(), Xml.Texto(sProd + "NCM").left(8));
    EXPECT_EQ(Item->CFOP(), Xml.Texto(sProd + "CFOP"));
    EXPECT_EQ(Item->uCom(), Xml.Texto(sProd + "uCom"));
    EXPECT_DOUBLE_EQ(Item->qCom(), Xml.Numero(sProd + "qCom"));
    EXPECT_DOUBLE_EQ(Item->vUnCom(), Xml.Numero(sProd + "vUnCom"));
    EXPECT_DOUBLE_EQ(Item->vProd(), Xml.Numero(sProd + "vProd"));
    EXPECT_DOUBLE_EQ(Item->qTrib(), Xml.Numero(sProd + "qTrib"));
    EXPECT_DOUBLE_EQ(Item->vDesc(), Xml.Numero(sProd + "vDesc"));
    EXPECT_DOUBLE_EQ(Item->vFrete(), Xml.Numero(sProd + "vFrete"));

    const TIcms* ICMS = Item->Imposto()->ICMS();
    // A group carries either CST or CSOSN. The missing one yields empty text, so joining the two
    // gives the code that is present.
    const QString sCodigo = Xml.Texto(sICMS + "CST") + Xml.Texto(sICMS + "CSOSN");
    // A three-character code, the CSOSN form, is compared whole. Other codes are cut to two
    // characters and padded on the left with zeros, so "0" is expected as "00" and "41" stays
    // "41".
    EXPECT_EQ(ICMS->CST(), sCodigo.size() == 3 ? sCodigo : sCodigo.left(2).rightJustified(2, u'0'));
    EXPECT_EQ(ICMS->orig(), Xml.Texto(sICMS + "orig"));
    EXPECT_DOUBLE_EQ(ICMS->vBC(), Xml.Numero(sICMS + "vBC"));
    EXPECT_DOUBLE_EQ(ICMS->pICMS(), Xml.Numero(sICMS + "pICMS"));
    EXPECT_DOUBLE_EQ(ICMS->vICMS(), Xml.Numero(sICMS + "vICMS"));
    EXPECT_DOUBLE_EQ(ICMS->vBCST(), Xml.Numero(sICMS + "vBCST"));
    EXPECT_DOUBLE_EQ(ICMS->pICMSST(), Xml.Numero(sICMS + "pICMSST"));
    EXPECT_DOUBLE_EQ(ICMS->vICMSST(), Xml.Numero(sICMS + "vICMSST"));
    EXPECT_DOUBLE_EQ(ICMS->pMVAST(), Xml.Numero(sICMS + "pMVAST"));
    EXPECT_DOUBLE_EQ(ICMS->vBCSTRet(), Xml.Numero(sICMS + "vBCSTRet"));
    EXPECT_DOUBLE_EQ(ICMS->vICMSSTRet(), Xml.Numero(sICMS + "vICMSSTRet"));
    EXPECT_DOUBLE_EQ(ICMS->pCredSN(), Xml.Numero(sICMS + "pCredSN"));

    // The code sits in IPITrib for taxed items and in IPINT for the others. The path that does not
    // exist adds nothing to the joined text.
    const QString sCSTIPI = Xml.Texto(sImp + "IPI/n:IPITrib/n:CST") + Xml.Texto(sImp + "IPI/n:IPINT/n:CST");
    EXPECT_EQ(Item->Imposto()->IPI()->CST(), sCSTIPI.isEmpty() && Xml.Quantos(sImp + "IPI") == 0 ? "" : sCSTIPI);
    EXPECT_DOUBLE_EQ(Item->Imposto()->IPI()->vIPI(), Xml.Numero(sImp + "IPI/n:IPITrib/n:vIPI"));
    EXPECT_DOUBLE_EQ(Item->Imposto()->IPI()->vBC(), Xml.Numero(sImp + "IPI/n:IPITrib/n:vBC"));

    // The path names the three PIS groups that the comparison covers. For an item with some other
    // group, such as one by quantity, it matches nothing, and the model is then expected to hold
    // an empty code and zero values.
    const QString sPIS = sImp + "PIS/*[self::n:PISAliq or self::n:PISNT or self::n:PISOutr]/n:";
    EXPECT_EQ(Item->Imposto()->Pis()->CST(), Xml.Texto(sPIS + "CST"));
    EXPECT_DOUBLE_EQ(Item->Imposto()->Pis()->vBC(), Xml.Numero(sPIS + "vBC"));
    EXPECT_DOUBLE_EQ(Item->Imposto()->Pis()->vPIS(), Xml.Numero(sPIS + "vPIS"));
    // The same limit applies to COFINS. GruposNaoTributadosEQuantidade shows with COFINSQtde that
    // a group outside this list leaves the model empty.
    const QString sCOFINS = sImp + "COFINS/*[self::n:COFINSAliq or self::n:COFINSNT or self::n:COFINSOutr]/n:";
    EXPECT_EQ(Item->Imposto()->Cofins()->CST(), Xml.Texto(sCOFINS + "CST"));
    EXPECT_DOUBLE_EQ(Item->Imposto()->Cofins()->pCOFINS(), Xml.Numero(sCOFINS + "pCOFINS"));
    EXPECT_DOUBLE_EQ(Item->Imposto()->Cofins()->vCOFINS(), Xml.Numero(sCOFINS + "vCOFINS"));
  }
}

// Every NF-e 4.00 sample of the fixtures.
std::vector<std::string> Amostras400()
{
  // Lists the folder when the parameters are generated, so a sample added there is tested without
  // a change in this code.
  std::vector<std::string> lArquivos;
  // Sorting by name gives the samples a stable order, on which the index in the test names
  // depends. The folder is put back in front because entryList returns bare file names.
  for (const QString& sNome : QDir(ArquivoFixture("samples/nfe-4.00")).entryList({"*.xml"}, QDir::Files, QDir::Name))
    lArquivos.push_back(("samples/nfe-4.00/" + sNome).toStdString());
  return lArquivos;
}

// Parameter names in GoogleTest may not contain slashes, dots or hyphens, so the path cannot serve
// as one and the index is used. Adding a sample shifts the numbers of those that sort after it;
// the trace in the test still shows the path.
INSTANTIATE_TEST_SUITE_P(Fixtures, ItensDosDocumentos, testing::ValuesIn(Amostras400()),
                         [](const auto& Info) { return "doc" + std::to_string(Info.index); });

// ---- Small documents around one item ----

QString ItemCom(const QString& sProdExtra, const QString& sImposto, const QString& sDetExtra = QString(),
                const QString& sCProd = "P1", int nItem = 1)
{
  // The number is filled in first and the four texts by a single arg() call, which replaces its
  // markers in one pass. A percent sign inside an inserted text, as in "Red. 10% & IPI", is
  // therefore not mistaken for a marker. The extra product XML lands at the end of prod, and the
  // extra item XML after imposto.
  return QString("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN><xProd>PECA</xProd>"
                 "<NCM>87089990</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>150.00</vUnCom>"
                 "<vProd>150.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib>"
                 "<vUnTrib>150.00</vUnTrib>%3</prod><imposto>%4</imposto>%5</det>")
      .arg(nItem)
      .arg(sCProd, sProdExtra, sImposto, sDetExtra);
}

// Reads a document with those items; fails the test when the read fails.
std::unique_ptr<TNotaFiscalEletronica> LeItens(const QString& sDets)
{
  // TPartesNFe supplies the rest of the document, so a test states just its items. An empty text
  // gives a document without any det.
  TPartesNFe Partes;
  Partes.sDet = sDets;
  auto Nota = std::make_unique<TNotaFiscalEletronica>();
  LeSemErro(Partes.NfeProc(), *Nota);
  // The caller owns the note, and the items belong to it. Keep the returned pointer in a variable
  // while item pointers are in use, or finish with them inside the same expression.
  return Nota;
}

// Reads a one-item document and hands the item over by value, so it can be used after the note is
// gone.
TProduto ItemLido(const QString& sProdExtra, const QString& sImposto, const QString& sDetExtra = QString())
{
  TProduto Copia;
  auto Nota = LeItens(ItemCom(sProdExtra, sImposto, sDetExtra));
  // A fatal ASSERT cannot be used in a function that returns a value. The failure is recorded
  // here, and the next line still has to cope with an empty list.
  EXPECT_EQ(Nota->Produtos()->Count(), 1);
  // The item is moved out because the note that holds it is destroyed on return. With no item a
  // default product is returned, so the caller's checks run against defaults instead of a missing
  // object.
  return Nota->Produtos()->Count() ? std::move(*Nota->Produtos()->First()) : TProduto();
}

// Tells whether the document fails with the plain message. The comparison is exact, so the longer
// message that names an element with an invalid value does not count as this failure.
bool FalhaAoLer(const QString& sDets)
{
  TPartesNFe Partes;
  Partes.sDet = sDets;
  TNotaFiscalEletronica Nota;
  QString sErro;
  // XMLParaNota returns true even for a document that could not be turned into a note; the failure
  // shows in sErro, so both have to be tested.
  return XMLParaNota(Partes.NfeProc(), Nota, sErro) && sErro == "Erro ao montar Nota";
}

TEST(ItensNFe400, ItemSemCodigoFicaDeForaEAPosicaoSeMantem)
{
  // The second item has a code made of a space and a tab, which counts as no code. The imposto
  // groups are all empty, which is no obstacle to keeping the other two.
  auto Nota = LeItens(ItemCom("", "", "", "A", 1) + ItemCom("", "", "", " \t", 2) + ItemCom("", "", "", "C", 3));
  ASSERT_EQ(Nota->Produtos()->Count(), 2);
  EXPECT_EQ(Nota->Produtos()->Items(0)->cProd(), "A");
  EXPECT_EQ(Nota->Produtos()->Items(0)->nItem(), 1);
  EXPECT_EQ(Nota->Produtos()->Items(1)->cProd(), "C");
  // nItem comes from the attribute and not from the place in the list: the item now at index 1
  // still says 3.
  EXPECT_EQ(Nota->Produtos()->Items(1)->nItem(), 3);
  // A document without items is read without error and gives an empty list.
  EXPECT_TRUE(LeItens("")->Produtos()->isEmpty());
}

TEST(ItensNFe400, DadosDoProduto)
{
  // Each row changes one fragment of the standard item and checks the outcome. The NCM is cut by
  // characters, punctuation included, so "8708.99.90" becomes "8708.99.". The row that replaces
  // vUnTrib by itself leaves the item as it was, to show that an absent indTot is read as 1,
  // whereas an explicit 0 is kept.
  struct
  {
    const char* sDe;
    const char* sPara;
    std::function<bool(const TProduto&)> Confere;
  } Casos[] = {
      {"<qCom>1.0000</qCom>", "<qCom>10.5000</qCom>", [](const TProduto& p) { return p.qCom() == 10.5; }},
      {"<NCM>87089990</NCM>", "<NCM>8708.99.90</NCM>", [](const TProduto& p) { return p.NCM() == "8708.99."; }},
      {"<vUnTrib>150.00</vUnTrib>", "<vUnTrib>150.00</vUnTrib><indTot>0</indTot>",
       [](const TProduto& p) { return p.indTot() == 0; }},
      {"<vUnTrib>150.00</vUnTrib>", "<vUnTrib>150.00</vUnTrib>", [](const TProduto& p) { return p.indTot() == 1; }},
      {"<xProd>PECA</xProd>", "<xProd>Peça & cia</xProd>", [](const TProduto& p) { return p.xProd() == "Peca e cia"; }},
      {"<vUnTrib>150.00</vUnTrib>",
       "<vUnTrib>150.00</vUnTrib><vFrete>5.00</vFrete><vSeg>1.00</vSeg><vDesc>2.00</vDesc>"
       "<vOutro>3.00</vOutro><xPed>PED-1</xPed><nItemPed>7</nItemPed>",
       [](const TProduto& p) {
         // The order item number is held as text, unlike the amounts beside it.
         return p.vFrete() == 5 && p.vSeg() == 1 && p.vDesc() == 2 && p.vOutro() == 3 && p.xPed() == "PED-1" &&
                p.nItemPed() == "7";
       }},
  };
  for (const auto& Caso : Casos) {
    QString sItem = ItemCom("", "");
    // sDe has to match the text written by ItemCom exactly. If that text changes, the replacement
    // finds nothing and the row tests the unmodified item.
    sItem.replace(Caso.sDe, Caso.sPara);
    auto Nota = LeItens(sItem);
    ASSERT_EQ(Nota->Produtos()->Count(), 1);
    EXPECT_TRUE(Caso.Confere(*Nota->Produtos()->First())) << Caso.sPara;
  }
}

TEST(ItensNFe400, DeclaracaoDeImportacaoCreditoECombustivel)
{
  // The item repeats each group that may repeat: two DI, two adi inside the first, and two gCred.
  // The expectations below show that the first of each is the one kept.
  auto Nota = LeItens(ItemCom(
      "<DI><nDI>DI-1</nDI><dDI>2024-03-15</dDI><xLocDesemb>SANTOS</xLocDesemb><UFDesemb>SP</UFDesemb>"
      "<dDesemb>2024-03-16</dDesemb><tpViaTransp>1</tpViaTransp><tpIntermedio>1</tpIntermedio>"
      "<cExportador>EXP</cExportador><adi><nAdicao>2</nAdicao><nSeqAdic>3</nSeqAdic><cFabricante>FAB</cFabricante>"
      "<vDescDI>4.50</vDescDI></adi><adi><nAdicao>9</nAdicao><nSeqAdic>9</nSeqAdic><cFabricante>X</cFabricante></adi>"
      "</DI><DI><nDI>DI-2</nDI><dDI></dDI><xLocDesemb>X</xLocDesemb><UFDesemb>RJ</UFDesemb><dDesemb></dDesemb>"
      "<tpViaTransp>1</tpViaTransp><tpIntermedio>1</tpIntermedio><cExportador>X</cExportador><adi><nAdicao>1</nAdicao>"
      "<cFabricante>X</cFabricante></adi></DI><nFCI>FCI-1</nFCI><gCred><cCredPresumido>CRED1</cCredPresumido>"
      "<pCredPresumido>1.50</pCredPresumido><vCredPresumido>2.25</vCredPresumido></gCred><gCred>"
      "<cCredPresumido>CRED2</cCredPresumido></gCred><comb><cProdANP>320102001</cProdANP><descANP>GASOLINA</descANP>"
      "<UFCons>SP</UFCons></comb>",
      ""));
  const TProduto* Item = Nota->Produtos()->First();
  EXPECT_EQ(Item->DI()->nDI(), "DI-1");
  EXPECT_EQ(Item->DI()->dDI(), DataHoraEscrita(2024, 3, 15));
  EXPECT_EQ(Item->DI()->dDesemb(), DataHoraEscrita(2024, 3, 16));
  EXPECT_EQ(Item->DI()->UFDesemb(), "SP");
  EXPECT_EQ(Item->DI()->cExportador(), "EXP");
  // The first adi says 2 and 3, the second 9 and 9. A reader that let later additions overwrite
  // earlier ones would give 9 here.
  EXPECT_EQ(Item->DI()->nAdicao(), 2);
  EXPECT_EQ(Item->DI()->nSeqAdic(), 3);
  EXPECT_EQ(Item->DI()->cFabricante(), "FAB");
  EXPECT_DOUBLE_EQ(Item->DI()->vDescDI(), 4.5);
  EXPECT_TRUE(Item->DI()->tpViaTransp().isEmpty()) << "not read";
  EXPECT_EQ(Item->nFCI(), "FCI-1");
  // The second gCred has a code but no amounts; neither its code nor its missing values replace
  // those of the first.
  EXPECT_EQ(Item->CCredPresumido(), "CRED1");
  EXPECT_DOUBLE_EQ(Item->PCredPresumido(), 1.5);
  EXPECT_DOUBLE_EQ(Item->VCredPresumido(), 2.25);
  EXPECT_EQ(Item->cProdANP(), "320102001");
  EXPECT_TRUE(Item->descANP().isEmpty()) << "not read";
}

TEST(ItensNFe400, DeclaracaoSemAdicaoLidaSemAdicao)
{
  // The declaration has no adi at all. Its own fields are still read, and the fields of the
  // addition stay at zero or empty.
  const TProduto Item = ItemLido("<DI><nDI>1</nDI><dDI>2024-03-15</dDI><cExportador>EXP</cExportador></DI>", "");
  EXPECT_EQ(Item.DI()->nDI(), "1");
  // Just the date part is compared, since the element carries no time.
  EXPECT_EQ(Item.DI()->dDI().date(), QDate(2024, 3, 15));
  EXPECT_EQ(Item.DI()->cExportador(), "EXP");
  EXPECT_EQ(Item.DI()->nAdicao(), 0);
  EXPECT_EQ(Item.DI()->nSeqAdic(), 0);
  EXPECT_TRUE(Item.DI()->cFabricante().isEmpty());
  EXPECT_DOUBLE_EQ(Item.DI()->vDescDI(), 0);
}

// A decimal value that the layout does not allow makes the document unreadable, with the
// element named; it is never read as 0.
TEST(ItensNFe400, ValorForaDoLayoutFalhaODocumento)
{
  // Taken together the rows describe the accepted form: digits, then optionally a point with
  // digits after it. A comma, a sign, an exponent, an inner blank, or a point lacking digits on
  // either side makes the value invalid. sElemento is the path below infNFe, where det[1] counts
  // items from 1.
  const struct
  {
    const char* sDe;
    const char* sPara;
    const char* sElemento;
  } Casos[] = {
      {"<vProd>150.00</vProd>", "<vProd>10,50</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>abc</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>NaN</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>1e3</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>-150.00</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>+150.00</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>.50</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>150.</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>1 50</vProd>", "det[1]/prod/vProd"},
      // Fourteen integer digits where the layout writes thirteen; the value that overflowed.
      {"<vProd>150.00</vProd>", "<vProd>92233720368547.58</vProd>", "det[1]/prod/vProd"},
      {"<vProd>150.00</vProd>", "<vProd>92233720368547758.08</vProd>", "det[1]/prod/vProd"},
      // A rate has three integer digits, a quantity eleven.
      {"<pICMS>18.00</pICMS>", "<pICMS>1234.00</pICMS>", "det[1]/imposto/ICMS/ICMS00/pICMS"},
      {"<qCom>1.0000</qCom>", "<qCom>123456789012.0000</qCom>", "det[1]/prod/qCom"},
      {"<vICMS>18.00</vICMS>", "<vICMS>9.2e16</vICMS>", "det[1]/imposto/ICMS/ICMS00/vICMS"},
  };
  for (const auto& Caso : Casos) {
    TPartesNFe Partes;
    // The item carries a full ICMS00 so that rows can also spoil a rate and a tax value. Each sDe
    // has to match a fragment of this text, or the document would be read normally and the message
    // check would fail.
    Partes.sDet = ItemCom("", "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>150.00</vBC>"
                              "<pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS>")
                      .replace(Caso.sDe, Caso.sPara);
    TNotaFiscalEletronica Nota;
    QString sErro;
    // The call itself still returns true; the invalid value is reported through the message alone.
    EXPECT_TRUE(XMLParaNota(Partes.NfeProc(), Nota, sErro)) << Caso.sPara;
    EXPECT_EQ(sErro, QString("Erro ao montar Nota: valor inválido em nfeProc/NFe/infNFe/") + Caso.sElemento)
        << Caso.sPara;
    // The only item of the document is not left in the note with the bad field at 0: the list is
    // empty after the failure.
    EXPECT_TRUE(Nota.Produtos()->isEmpty()) << Caso.sPara;
  }
  // In the totals as well.
  TPartesNFe Partes;
  // Here the items keep their defaults and the negative value goes into the totals, which come
  // after the items. The path in the message therefore runs through total instead of det.
  Partes.sDepoisDet.replace("<vICMS>18.00</vICMS>", "<vICMS>-18.00</vICMS>");
  TNotaFiscalEletronica Nota;
  QString sErro;
  EXPECT_TRUE(XMLParaNota(Partes.NfeProc(), Nota, sErro));
  EXPECT_EQ(sErro, "Erro ao montar Nota: valor inválido em nfeProc/NFe/infNFe/total/ICMSTot/vICMS");
}

TEST(ItensNFe400, ValoresQueOLayoutAdmite)
{
  // The other side of the previous test. Thirteen integer digits still fit, leading zeros and
  // surrounding blanks are accepted, the decimals may be missing or more than two, and an empty
  // element counts as 0 instead of failing.
  const std::pair<const char*, double> Casos[] = {
      {"9999999999999.99", 9999999999999.99},
      {"0000150.00", 150},
      {" 150.00 ", 150},
      {"150", 150},
      {"0.5", 0.5},
      {"150.12345", 150.12345},
      {"", 0},
      {"0", 0},
  };
  for (const auto& [sValor, dEsperado] : Casos) {
    QString sItem = ItemCom("", "");
    sItem.replace("<vProd>150.00</vProd>", QString("<vProd>%1</vProd>").arg(sValor));
    // The note is a temporary that lives until the end of this statement, so the item pointer
    // taken from it is still valid when vProd() is read.
    EXPECT_DOUBLE_EQ(LeItens(sItem)->Produtos()->First()->vProd(), dEsperado) << sValor;
  }
  // The unit value has eleven integer digits and ten decimals.
  QString sItem = ItemCom("", "");
  // The integer part has eleven digits, the same width the failing test exceeds with its
  // twelve-digit quantity.
  sItem.replace("<vUnCom>150.00</vUnCom>", "<vUnCom>99999999999.1234567891</vUnCom>");
  // A double cannot hold all 21 digits. The check works because both sides round the same decimal
  // text, and EXPECT_DOUBLE_EQ tolerates a few units in the last place.
  EXPECT_DOUBLE_EQ(LeItens(sItem)->Produtos()->First()->vUnCom(), 99999999999.1234567891);
}

TEST(ItensNFe400, Veiculo)
{
  // Codes 1 to 3 map to their own operation. A missing group, the code 0 and text that is no
  // number all give toOutros, but a number beyond the known ones, here 7, gives
  // toVendaConcessionaria.
  struct
  {
    const char* sVeic;
    TTipoOperacaoVeic tpOp;
  } Casos[] = {
      {"", toOutros},
      {"<veicProd><tpOp>1</tpOp></veicProd>", toVendaConcessionaria},
      {"<veicProd><tpOp>2</tpOp></veicProd>", toFaturamentoDireto},
      {"<veicProd><tpOp>3</tpOp></veicProd>", toVendaDireta},
      {"<veicProd><tpOp>0</tpOp></veicProd>", toOutros},
      {"<veicProd><tpOp>7</tpOp></veicProd>", toVendaConcessionaria},
      {"<veicProd><tpOp>x</tpOp></veicProd>", toOutros},
  };
  for (const auto& Caso : Casos) {
    auto Nota = LeItens(ItemCom(Caso.sVeic, ""));
    EXPECT_EQ(Nota->Produtos()->First()->veicProd()->tpOp(), Caso.tpOp) << Caso.sVeic;
  }

  auto Nota = LeItens(ItemCom(
      "<veicProd><tpOp>1</tpOp><chassi>9BWZZZ377VT004251</chassi><cCor>1</cCor><xCor>Prata Metálico</xCor>"
      "<pot>110</pot><cilin>1598</cilin><pesoL>1000</pesoL><pesoB>1100</pesoB><nSerie>S1</nSerie><tpComb>16</tpComb>"
      "<nMotor>M1</nMotor><CMT>1500</CMT><dist>2500</dist><anoMod>2025</anoMod><anoFab>2024</anoFab>"
      "<tpPint>M</tpPint><tpVeic>6</tpVeic><espVeic>1</espVeic><VIN>N</VIN><condVeic>1</condVeic><cMod>123456</cMod>"
      "<cCorDENATRAN>10</cCorDENATRAN><lota>5</lota><tpRest>0</tpRest></veicProd>",
      ""));
  const TVeiculos* Veic = Nota->Produtos()->First()->veicProd();
  EXPECT_EQ(Veic->chassi(), "9BWZZZ377VT004251");
  // The accent is removed from the colour, as in the other descriptive texts.
  EXPECT_EQ(Veic->xCor(), "Prata Metalico");
  // Two accessors do not carry the name of their element: CM3() is filled from cilin and, on the
  // next line, CMKG() from CMT.
  EXPECT_EQ(Veic->CM3(), "1598");
  EXPECT_EQ(Veic->CMKG(), "1500");
  EXPECT_EQ(Veic->anoMod(), 2025);
  EXPECT_EQ(Veic->anoFab(), 2024);
  EXPECT_EQ(Veic->tpVeic(), 6);
  EXPECT_EQ(Veic->espVeic(), 1);
  EXPECT_EQ(Veic->condVeic(), 1);
  EXPECT_EQ(Veic->cMod(), "123456");
  EXPECT_EQ(Veic->cCorDENATRAN(), "10");
  EXPECT_EQ(Veic->lota(), 5);
  // The weight is kept as text, while the years, types and capacity above are numbers.
  EXPECT_EQ(Veic->pesoB(), "1100");
}

TEST(ItensNFe400, TextosDoItem)
{
  // infAdProd and vItem are children of det, beside prod and imposto, hence the third argument.
  // The ampersand comes out as "e", and the percent sign is untouched.
  const TProduto Item = ItemLido("", "", "<infAdProd>Red. 10% & IPI</infAdProd><vItem>150.00</vItem>");
  EXPECT_EQ(Item.infAdProd(), "Red. 10% e IPI");
  EXPECT_DOUBLE_EQ(Item.vItem(), 150);

  // Content that is not a single text: the item text is left empty, the item is kept ...
  auto Nota = LeItens(ItemCom("", "", "<infAdProd>texto<![CDATA[ e mais]]></infAdProd>"));
  ASSERT_EQ(Nota->Produtos()->Count(), 1);
  EXPECT_TRUE(Nota->Produtos()->First()->infAdProd().isEmpty());
  // ... but in the description the document fails.
  QString sItem = ItemCom("", "");
  sItem.replace("<xProd>PECA</xProd>", "<xProd>texto<![CDATA[ e mais]]></xProd>");
  // The message here is the plain one, with no element path, as FalhaAoLer requires.
  EXPECT_TRUE(FalhaAoLer(sItem));
  // A CDATA section on its own is a single node, so its content is read like ordinary text.
  EXPECT_EQ(ItemLido("", "", "<infAdProd><![CDATA[so CDATA]]></infAdProd>").infAdProd(), "so CDATA");
}

// ---- ICMS ----

struct TCasoICMS
{
  // The group element alone; the test adds the ICMS element around it.
  QString sICMS;
  // The checks for this group. They run on the ICMS of the item that was read and report through
  // EXPECT macros, so one case can show several failures.
  std::function<void(const TIcms&)> Confere;
};

// The parameter carries both the input and its checks, so a new group needs another case in the
// list and no new test.
class GruposICMS : public testing::TestWithParam<TCasoICMS>
{};

TEST_P(GruposICMS, GravaOsValoresDoGrupo)
{
  const TCasoICMS& Caso = GetParam();
  // Test names here are just "caso" and an index, so the XML in the trace is what identifies a
  // failing case.
  SCOPED_TRACE(Caso.sICMS.toStdString());
  // The item is held by value in this scope, which keeps the ICMS object alive while Confere uses
  // a reference to it.
  const TProduto Item = ItemLido("", QString("<ICMS>%1</ICMS>").arg(Caso.sICMS));
  Caso.Confere(*Item.Imposto()->ICMS());
}

// Shared ST values, to be changed together with ConfereST. They are consistent: 120.00 at 18% is
// 21.60, less the own tax of 18.00 gives 3.60, and 120.00 at 2% gives 2.40. As this is a plain
// pointer, a case that joins it to a literal first has to wrap it in QString.
const char* sST = "<vBCST>120.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>3.60</vICMSST><vBCFCPST>120.00</vBCFCPST>"
                  "<pFCPST>2.00</pFCPST><vFCPST>2.40</vFCPST>";

// Expects exactly the numbers of sST, so a group that forgets one of the six ST fields fails here
// with a 0.
void ConfereST(const TIcms& I)
{
  EXPECT_DOUBLE_EQ(I.vBCST(), 120);
  EXPECT_DOUBLE_EQ(I.pICMSST(), 18);
  EXPECT_DOUBLE_EQ(I.vICMSST(), 3.6);
  EXPECT_DOUBLE_EQ(I.vBCFCPST(), 120);
  EXPECT_DOUBLE_EQ(I.pFCPST(), 2);
  EXPECT_DOUBLE_EQ(I.vFCPST(), 2.4);
}

// Counterpart of sProprio; the cases that write the own basis, rate and tax out in full use the
// same 100, 18 and 18.
void ConfereProprio(const TIcms& I)
{
  EXPECT_DOUBLE_EQ(I.vBC(), 100);
  EXPECT_DOUBLE_EQ(I.pICMS(), 18);
  EXPECT_DOUBLE_EQ(I.vICMS(), 18);
}

QString G(const char* sGrupo, const QString& sCorpo) { return QString("<%1>%2</%1>").arg(sGrupo, sCorpo); }
const QString sProprio = "<vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>";

// Each case also pins what happens to absent elements. A missing modBCST depends on the group: it
// gives msValorOperacao in ICMS10 and msPauta in ICMS70. The order of the cases sets the numbers
// in their names, so inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    ItensNFe400, GruposICMS,
    testing::Values(
        TCasoICMS{"<ICMS00><orig>1</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS>"
                  "<vICMS>18.00</vICMS><pFCP>2.00</pFCP><vFCP>2.00</vFCP></ICMS00>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "00");
                    EXPECT_EQ(I.orig(), "1");
                    EXPECT_EQ(I.modBC(), miValorOperacao);
                    ConfereProprio(I);
                    EXPECT_DOUBLE_EQ(I.pFCP(), 2);
                    EXPECT_DOUBLE_EQ(I.vFCP(), 2);
                    // ICMS00 has no ST part, so this is the value of modBCST when the group does
                    // not touch it.
                    EXPECT_EQ(I.modBCST(), msPrecoTabelado);
                  }},
        TCasoICMS{
            "<ICMS10><orig>0</orig><CST>10</CST><modBC>0</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS>"
            "<vICMS>18.00</vICMS><vBCFCP>100.00</vBCFCP><pFCP>1.00</pFCP><vFCP>1.00</vFCP><modBCST>4</modBCST>"
            "<pMVAST>40.00</pMVAST><pRedBCST>10.00</pRedBCST><vBCST>120.00</vBCST><pICMSST>18.00</pICMSST>"
            "<vICMSST>3.60</vICMSST><vBCFCPST>120.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>2.40</vFCPST></ICMS10>",
            [](const TIcms& I) {
              EXPECT_EQ(I.CST(), "10");
              // The own and the ST basis number their modes differently: the added-value margin is
              // modBC 0 but modBCST 4, and the operation value is modBC 3 but modBCST 6. The two
              // codes cannot share one conversion.
              EXPECT_EQ(I.modBC(), miMargemValorAgregado);
              EXPECT_EQ(I.modBCST(), msMargemValorAgregado);
              ConfereProprio(I);
              ConfereST(I);
              EXPECT_DOUBLE_EQ(I.pMVAST(), 40);
              EXPECT_DOUBLE_EQ(I.pRedBCST(), 10);
              EXPECT_DOUBLE_EQ(I.vBCFCP(), 100);
              EXPECT_DOUBLE_EQ(I.vFCP(), 1);
            }},
        TCasoICMS{"<ICMS10><orig>0</orig><CST>10</CST><vBC>1</vBC></ICMS10>",
                  [](const TIcms& I) { EXPECT_EQ(I.modBCST(), msValorOperacao); }},
        TCasoICMS{"<ICMSPart><orig>0</orig><CST>90</CST><modBC>1</modBC><vBC>100.00</vBC><pRedBC>5.00</pRedBC>"
                  "<pICMS>18.00</pICMS><vICMS>18.00</vICMS><modBCST>5</modBCST><pMVAST>0</pMVAST>" +
                      QString(sST) + "<pBCOp>50.00</pBCOp><UFST>RJ</UFST></ICMSPart>",
                  [](const TIcms& I) {
                    // The code comes from the CST element and not from the group name: ICMSPart is
                    // stored as "90", the same code ICMS90 gives.
                    EXPECT_EQ(I.CST(), "90");
                    EXPECT_EQ(I.modBC(), miPauta);
                    EXPECT_EQ(I.modBCST(), msPauta);
                    ConfereProprio(I);
                    ConfereST(I);
                    EXPECT_DOUBLE_EQ(I.pRedBC(), 5);
                    EXPECT_DOUBLE_EQ(I.pBCOp(), 50);
                    EXPECT_EQ(I.UFST(), "RJ");
                  }},
        TCasoICMS{"<ICMS20><orig>0</orig><CST>20</CST><modBC>2</modBC><pRedBC>10.00</pRedBC>" + sProprio +
                      "<vICMSDeson>0.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.modBC(), miPrecoTabelado);
                    EXPECT_DOUBLE_EQ(I.pRedBC(), 10);
                    ConfereProprio(I);
                    EXPECT_DOUBLE_EQ(I.vICMSDeson(), 0);
                    // The XML does carry reason 9, but the exempted value is 0.00, and a reason is
                    // kept only along with a value. The next case has 12.34 and keeps it.
                    EXPECT_TRUE(I.motDesICMS().isEmpty());
                  }},
        TCasoICMS{"<ICMS20><orig>0</orig><CST>20</CST>" + sProprio +
                      "<vICMSDeson>12.34</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>",
                  [](const TIcms& I) {
                    EXPECT_DOUBLE_EQ(I.vICMSDeson(), 12.34);
                    EXPECT_EQ(I.motDesICMS(), "9");
                  }},
        TCasoICMS{"<ICMS30><orig>2</orig><CST>30</CST><modBCST>6</modBCST>" + QString(sST) +
                      "<vICMSDeson>5.00</vICMSDeson><motDesICMS>7</motDesICMS></ICMS30>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "30");
                    EXPECT_EQ(I.orig(), "2");
                    EXPECT_EQ(I.modBCST(), msValorOperacao);
                    EXPECT_EQ(I.modBC(), miMargemValorAgregado) << "not written";
                    ConfereST(I);
                    EXPECT_DOUBLE_EQ(I.vICMSDeson(), 5);
                    EXPECT_EQ(I.motDesICMS(), "7");
                  }},
        TCasoICMS{"<ICMS40><orig>0</orig><CST>41</CST><motDesICMS>7</motDesICMS></ICMS40>",
                  [](const TIcms& I) {
                    // Group ICMS40 serves several codes, and the one written in the XML, 41, is
                    // what the model keeps.
                    EXPECT_EQ(I.CST(), "41");
                    EXPECT_DOUBLE_EQ(I.vICMSDeson(), 0);
                    // There is no vICMSDeson at all here, which drops the reason just as an
                    // explicit 0.00 does.
                    EXPECT_TRUE(I.motDesICMS().isEmpty());
                  }},
        TCasoICMS{"<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><pRedBC>0</pRedBC>" + sProprio +
                      "<pDif>33.33</pDif><vICMSDif>6.00</vICMSDif><vICMSOp>24.00</vICMSOp></ICMS51>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "51");
                    // The own tax is taken as written, 18.00, and not worked out from the
                    // deferral: 24.00 less the deferred 6.00 agrees with it, but the 24.00 is not
                    // stored.
                    ConfereProprio(I);
                    EXPECT_DOUBLE_EQ(I.pDif(), 33.33);
                    EXPECT_DOUBLE_EQ(I.vICMSDif(), 6);
                    EXPECT_DOUBLE_EQ(I.vICMSOp(), 0) << "not read";
                  }},
        TCasoICMS{"<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>80.00</vBCSTRet><pST>18.00</pST>"
                  "<vICMSSubstituto>5.00</vICMSSubstituto><vICMSSTRet>14.40</vICMSSTRet><pRedBCEfet>0</pRedBCEfet>"
                  "<vBCEfet>80.00</vBCEfet><pICMSEfet>18.00</pICMSEfet><vICMSEfet>14.40</vICMSEfet></ICMS60>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "60");
                    EXPECT_DOUBLE_EQ(I.vBCSTRet(), 80);
                    EXPECT_DOUBLE_EQ(I.pST(), 18);
                    // Tax withheld earlier has fields of its own, apart from vBCST and vICMSST.
                    // The numbers agree with each other: 80.00 at 18% is 14.40.
                    EXPECT_DOUBLE_EQ(I.vICMSSTRet(), 14.4);
                    EXPECT_DOUBLE_EQ(I.vICMSSubstituto(), 5);
                    EXPECT_DOUBLE_EQ(I.vBCEfet(), 80);
                    EXPECT_DOUBLE_EQ(I.pICMSEfet(), 18);
                    EXPECT_DOUBLE_EQ(I.vICMSEfet(), 14.4);
                  }},
        TCasoICMS{"<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>10.00</pRedBC>" + sProprio + sST +
                      "<vICMSDeson>1.00</vICMSDeson><motDesICMS>3</motDesICMS></ICMS70>",
                  [](const TIcms& I) {
                    // The XML of this case has no modBCST, and ICMS70 then falls back to msPauta,
                    // unlike ICMS10. The following case gives 6 and gets msValorOperacao.
                    EXPECT_EQ(I.modBCST(), msPauta);
                    ConfereProprio(I);
                    ConfereST(I);
                    EXPECT_DOUBLE_EQ(I.vICMSDeson(), 1);
                  }},
        TCasoICMS{"<ICMS70><orig>0</orig><CST>70</CST><modBCST>6</modBCST></ICMS70>",
                  [](const TIcms& I) { EXPECT_EQ(I.modBCST(), msValorOperacao); }},
        TCasoICMS{"<ICMS90><orig>0</orig><CST>90</CST><modBC>0</modBC><pRedBC>0</pRedBC>" + sProprio +
                      "<modBCST>0</modBCST>" + sST + "<vICMSDeson>9.00</vICMSDeson><motDesICMS>3</motDesICMS></ICMS90>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.modBC(), miMargemValorAgregado);
                    EXPECT_EQ(I.modBCST(), msPrecoTabelado);
                    ConfereProprio(I);
                    ConfereST(I);
                    EXPECT_DOUBLE_EQ(I.vICMSDeson(), 0) << "not read for 90";
                  }},
        TCasoICMS{"<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.50</pCredSN><vCredICMSSN>3.75</vCredICMSSN>"
                  "</ICMSSN101>",
                  [](const TIcms& I) {
                    // The CSOSN has no accessor of its own in these checks: it is stored in CST(),
                    // where three characters tell it from a two-digit code.
                    EXPECT_EQ(I.CST(), "101");
                    EXPECT_DOUBLE_EQ(I.pCredSN(), 2.5);
                    EXPECT_DOUBLE_EQ(I.vCredICMSSN(), 3.75);
                  }},
        TCasoICMS{"<ICMSSN102><orig>3</orig><CSOSN>102</CSOSN></ICMSSN102>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "102");
                    EXPECT_EQ(I.orig(), "3");
                    // The group brings just origin and code, so the amounts stay at 0.
                    EXPECT_DOUBLE_EQ(I.vBC(), 0);
                  }},
        TCasoICMS{"<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><pMVAST>30</pMVAST>" + QString(sST) +
                      "<pCredSN>1.00</pCredSN><vCredICMSSN>1.50</vCredICMSSN></ICMSSN201>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "201");
                    EXPECT_EQ(I.modBCST(), msMargemValorAgregado) << "the ST basis in its own property";
                    EXPECT_EQ(I.modBC(), miMargemValorAgregado) << "the own basis untouched";
                    EXPECT_DOUBLE_EQ(I.pMVAST(), 0) << "not read";
                    ConfereST(I);
                    EXPECT_DOUBLE_EQ(I.vCredICMSSN(), 1.5);
                  }},
        TCasoICMS{"<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>1</modBCST>" + QString(sST) + "</ICMSSN202>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "202");
                    EXPECT_EQ(I.modBCST(), msListaNegativa);
                    // modBC keeps its untouched value although modBCST is 1, so the ST mode has
                    // not leaked into the mode of the own basis.
                    EXPECT_EQ(I.modBC(), miMargemValorAgregado);
                    ConfereST(I);
                  }},
        TCasoICMS{"<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>50.00</vBCSTRet><pST>18</pST>"
                  "<vICMSSTRet>9.00</vICMSSTRet></ICMSSN500>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "500");
                    EXPECT_DOUBLE_EQ(I.vBCSTRet(), 50);
                    // Of the withheld values this group fills the basis and the tax, whereas
                    // ICMS60 and ICMSST also fill the rate pST.
                    EXPECT_DOUBLE_EQ(I.vICMSSTRet(), 9);
                    EXPECT_DOUBLE_EQ(I.pST(), 0) << "not read";
                  }},
        TCasoICMS{"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>0</modBC>" + sProprio + "<modBCST>2</modBCST>" +
                      sST + "<pCredSN>1.00</pCredSN><vCredICMSSN>1.00</vCredICMSSN></ICMSSN900>",
                  [](const TIcms& I) {
                    EXPECT_EQ(I.CST(), "900");
                    EXPECT_EQ(I.modBC(), miMargemValorAgregado) << "modBC 0";
                    EXPECT_EQ(I.modBCST(), msListaPositiva) << "modBCST 2";
                    ConfereProprio(I);
                    ConfereST(I);
                    EXPECT_DOUBLE_EQ(I.pCredSN(), 1);
                  }},
        TCasoICMS{"<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>70.00</vBCSTRet><pST>12.00</pST>"
                  "<vICMSSTRet>8.40</vICMSSTRet><vBCSTDest>1</vBCSTDest><vICMSSTDest>1</vICMSSTDest></ICMSST>",
                  [](const TIcms& I) {
                    // The same code as in the ICMS40 case, but inside ICMSST, which brings
                    // withheld values with it. The code alone does not tell which fields are
                    // filled.
                    EXPECT_EQ(I.CST(), "41");
                    EXPECT_DOUBLE_EQ(I.vBCSTRet(), 70);
                    EXPECT_DOUBLE_EQ(I.pST(), 12);
                    EXPECT_DOUBLE_EQ(I.vICMSSTRet(), 8.4);
                    EXPECT_DOUBLE_EQ(I.vBCSTDest(), 0) << "not read";
                  }},
        TCasoICMS{"<ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>1</qBCMonoRet></ICMS61>",
                  [](const TIcms& I) { EXPECT_TRUE(I.CST().isEmpty()); }},
        TCasoICMS{"<ICMS00><orig>0</orig><CST> </CST>" + sProprio + "</ICMS00>",
                  [](const TIcms& I) {
                    // A CST made of a blank counts as missing and the whole group is skipped: the
                    // XML has a basis of 100.00, yet vBC stays 0.
                    EXPECT_TRUE(I.CST().isEmpty());
                    EXPECT_DOUBLE_EQ(I.vBC(), 0);
                  }},
        // Two groups against the schema: the later one overwrites what it writes.
        TCasoICMS{
            "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC>" + sProprio +
                "</ICMS00><ICMS60><orig>2</orig><CST>60</CST><vBCSTRet>80.00</vBCSTRet><vICMSSTRet>14.40</vICMSSTRet>"
                "</ICMS60>",
            [](const TIcms& I) {
              EXPECT_EQ(I.CST(), "60");
              EXPECT_EQ(I.orig(), "2");
              // ICMS60 has no own basis, rate or tax, so the values left by ICMS00 survive beside
              // the new code. The groups are merged field by field, not replaced as a whole.
              ConfereProprio(I);
              EXPECT_DOUBLE_EQ(I.vBCSTRet(), 80);
            }}),
    [](const auto& Info) { return "caso" + std::to_string(Info.index); });

// ---- Other taxes of the item ----

// The ICMS due to the state of destination of an interstate sale to a final consumer.
TEST(ItensNFe400, ICMSDaUFDeDestino)
{
  // The numbers follow from one another: the FCP is 61.70 at 2%, or 1.23. The difference between
  // 18% and 12% on 61.71 is 3.70, of which 80% is 2.96 for the destination and the rest 0.74 for
  // the origin. The two bases differ by a cent, so a swap between them fails.
  const TProduto Item =
      ItemLido("", "<ICMSUFDest><vBCUFDest>61.71</vBCUFDest><vBCFCPUFDest>61.70</vBCFCPUFDest>"
                   "<pFCPUFDest>2.00</pFCPUFDest><pICMSUFDest>18.00</pICMSUFDest><pICMSInter>12.00</pICMSInter>"
                   "<pICMSInterPart>80.00</pICMSInterPart><vFCPUFDest>1.23</vFCPUFDest>"
                   "<vICMSUFDest>2.96</vICMSUFDest><vICMSUFRemet>0.74</vICMSUFRemet></ICMSUFDest>");
  const TICMSUFDest& U = *Item.Imposto()->ICMSUFDest();
  EXPECT_DOUBLE_EQ(U.vBCUFDest(), 61.71);
  EXPECT_DOUBLE_EQ(U.vBCFCPUFDest(), 61.70);
  EXPECT_DOUBLE_EQ(U.pFCPUFDest(), 2);
  EXPECT_DOUBLE_EQ(U.pICMSUFDest(), 18);
  EXPECT_DOUBLE_EQ(U.pICMSInter(), 12);
  EXPECT_DOUBLE_EQ(U.pICMSInterPart(), 80);
  EXPECT_DOUBLE_EQ(U.vFCPUFDest(), 1.23);
  EXPECT_DOUBLE_EQ(U.vICMSUFDest(), 2.96);
  EXPECT_DOUBLE_EQ(U.vICMSUFRemet(), 0.74);
}

TEST(ItensNFe400, IPIImportacaoPISCOFINSISSQNEDevolucao)
{
  // The tax groups go inside imposto, while impostoDevol is a sibling of it and is passed as extra
  // item XML. PIS and PISST, like COFINS and COFINSST, use different numbers so that values
  // landing in the wrong object show up.
  const TProduto Item = ItemLido(
      "",
      "<II><vBC>100.00</vBC><vDespAdu>10.00</vDespAdu><vII>20.00</vII><vIOF>1.00</vIOF></II>"
      "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib></IPI>"
      "<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"
      "<PISST><vBC>10.00</vBC><pPIS>1.00</pPIS><vPIS>0.10</vPIS></PISST>"
      "<COFINS><COFINSOutr><CST>99</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSOutr>"
      "</COFINS><COFINSST><vBC>10.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>0.30</vCOFINS></COFINSST>"
      "<ISSQN><vBC>50.00</vBC><vAliq>5.00</vAliq><vISSQN>2.50</vISSQN><cMunFG>3550308</cMunFG>"
      "<cListServ>14.01</cListServ><vISSRet>1.00</vISSRet><indISS>1</indISS></ISSQN>",
      "<impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>5.00</vIPIDevol></IPI></impostoDevol>");
  const TImposto* Imp = Item.Imposto();
  EXPECT_DOUBLE_EQ(Imp->II()->vII(), 20);
  EXPECT_DOUBLE_EQ(Imp->II()->vDespAdu(), 10);
  EXPECT_DOUBLE_EQ(Imp->II()->vBC(), 0) << "not read";
  EXPECT_EQ(Imp->IPI()->CST(), "50");
  EXPECT_DOUBLE_EQ(Imp->IPI()->vBC(), 100);
  EXPECT_DOUBLE_EQ(Imp->IPI()->pIPI(), 5);
  EXPECT_DOUBLE_EQ(Imp->IPI()->vIPI(), 5);
  EXPECT_TRUE(Imp->IPI()->cEnq().isEmpty()) << "not read";
  EXPECT_EQ(Imp->Pis()->CST(), "01");
  EXPECT_DOUBLE_EQ(Imp->Pis()->vBC(), 100);
  EXPECT_DOUBLE_EQ(Imp->Pis()->pPIS(), 1.65);
  EXPECT_DOUBLE_EQ(Imp->Pis()->vPIS(), 1.65);
  // PISST repeats the element names of PIS but fills a separate object: 0.10 here against 1.65
  // above.
  EXPECT_DOUBLE_EQ(Imp->PisST()->vPIS(), 0.1);
  EXPECT_EQ(Imp->Cofins()->CST(), "99");
  EXPECT_DOUBLE_EQ(Imp->Cofins()->vCOFINS(), 7.6);
  EXPECT_DOUBLE_EQ(Imp->CofinsST()->pCOFINS(), 3);
  EXPECT_DOUBLE_EQ(Imp->ISSQN()->vISSQN(), 2.5);
  // The municipality code is held as a number, while the service code on the next line stays text
  // because of its point.
  EXPECT_EQ(Imp->ISSQN()->cMunFG(), 3550308);
  EXPECT_EQ(Imp->ISSQN()->cListServ(), "14.01");
  EXPECT_DOUBLE_EQ(Imp->ISSQN()->vISSRet(), 1);
  EXPECT_EQ(Imp->ISSQN()->indISS(), 0) << "not read";
  // The returned tax hangs from the item and not from TImposto. Its value is read from the IPI
  // element nested inside impostoDevol, apart from the IPI of the item.
  EXPECT_DOUBLE_EQ(Item.ImpostoDevolvido()->pDevol(), 100);
  EXPECT_DOUBLE_EQ(Item.ImpostoDevolvido()->vIPIDevol(), 5);
}

TEST(ItensNFe400, GruposNaoTributadosEQuantidade)
{
  const TProduto Item = ItemLido("", "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                                     "<PIS><PISNT><CST>07</CST></PISNT></PIS>"
                                     "<COFINS><COFINSQtde><CST>03</CST><qBCProd>1</qBCProd><vAliqProd>1</vAliqProd>"
                                     "<vCOFINS>1.00</vCOFINS></COFINSQtde></COFINS>");
  const TImposto* Imp = Item.Imposto();
  EXPECT_EQ(Imp->IPI()->CST(), "53");
  EXPECT_DOUBLE_EQ(Imp->IPI()->vIPI(), 0);
  EXPECT_EQ(Imp->Pis()->CST(), "07");
  EXPECT_DOUBLE_EQ(Imp->Pis()->vBC(), 0);
  // COFINSQtde is not among the groups read: the XML has code 03 and 1.00 of tax, and neither
  // reaches the model.
  EXPECT_TRUE(Imp->Cofins()->CST().isEmpty());
  EXPECT_DOUBLE_EQ(Imp->Cofins()->vCOFINS(), 0);
  // The ISSQN object is there even without its group in the XML, with its fields at zero, so it
  // can be read without a check for null.
  EXPECT_EQ(Imp->ISSQN()->cMunFG(), 0);
}

// ---- Reform groups ----

const QString sIBSCBS =
    "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><indDoacao>1</indDoacao><gIBSCBS><vBC>%1</vBC>"
    "<gIBSUF><pIBSUF>0.10</pIBSUF><gDif><pDif>1</pDif><vDif>2</vDif></gDif><gRed><pRedAliq>60.00</pRedAliq>"
    "<pAliqEfet>0.04</pAliqEfet></gRed><vIBSUF>0.15</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.20</pIBSMun>"
    "<gRed><pRedAliq>10</pRedAliq><pAliqEfet>0.18</pAliqEfet></gRed><vIBSMun>0.30</vIBSMun></gIBSMun>"
    "<vIBS>0.45</vIBS><gCBS><pCBS>0.90</pCBS><gDif><pDif>3</pDif><vDif>4</vDif></gDif><vCBS>1.35</vCBS></gCBS>"
    "<gTribCompraGov><pAliqIBSUF>0.1</pAliqIBSUF><vTribIBSUF>0.2</vTribIBSUF><pAliqIBSMun>0.3</pAliqIBSMun>"
    "<vTribIBSMun>0.4</vTribIBSMun><pAliqCBS>0.5</pAliqCBS><vTribCBS>0.6</vTribCBS></gTribCompraGov>"
    "</gIBSCBS></IBSCBS>";
// The marker takes the classification, the field that decides how much of the group is read. The
// tax matches its basis: 100 at 5% is 5.
const QString sIS = "<IS><CSTIS>000</CSTIS><cClassTribIS>%1</cClassTribIS><vBCIS>100</vBCIS><pIS>5</pIS>"
                    "<uTrib>KG</uTrib><qTrib>2.5</qTrib><vIS>5</vIS></IS>";

TEST(ItensNFe400, ItemSemGruposDaReforma)
{
  const TProduto Item = ItemLido("", "");
  const TImposto* Imp = Item.Imposto();
  EXPECT_TRUE(Imp->ISel()->CSTIS().isEmpty());
  EXPECT_TRUE(Imp->TribNFe()->CST().isEmpty());
  // The item is worth 150.00, yet the exempt value is 0: it is set only when an IBSCBS group is
  // present without a basis, as ValorIsentoSemBase shows.
  EXPECT_DOUBLE_EQ(Imp->TribNFe()->vIsento(), 0);
  EXPECT_DOUBLE_EQ(Imp->IBSCBS()->vBC(), 0);
}

TEST(ItensNFe400, ImpostoSeletivo)
{
  // The group is copied out of the item, which is a temporary and is destroyed at the end of this
  // statement.
  const TIS IsSo = *ItemLido("", sIS.arg("000000")).Imposto()->ISel();
  EXPECT_EQ(IsSo.CSTIS(), "000");
  // A classification made entirely of zeros still counts as present; just the empty one changes
  // the reading.
  EXPECT_EQ(IsSo.CClassTribIS(), "000000");
  EXPECT_DOUBLE_EQ(IsSo.vBCIS(), 100);
  EXPECT_DOUBLE_EQ(IsSo.pIS(), 5);
  EXPECT_EQ(IsSo.uTrib(), "KG");
  EXPECT_DOUBLE_EQ(IsSo.qTrib(), 2.5);
  EXPECT_DOUBLE_EQ(IsSo.vIS(), 5);

  // Without a classification the IS values count only beside IBSCBS, and never uTrib and qTrib.
  EXPECT_TRUE(ItemLido("", sIS.arg("")).Imposto()->ISel()->CSTIS().isEmpty());
  // Each text has its marker filled before they are joined. Calling arg() on the joined text would
  // put the same value into both groups.
  const TIS ComIBSCBS = *ItemLido("", sIS.arg("") + sIBSCBS.arg("150.00")).Imposto()->ISel();
  EXPECT_EQ(ComIBSCBS.CSTIS(), "000");
  EXPECT_DOUBLE_EQ(ComIBSCBS.vIS(), 5);
  EXPECT_TRUE(ComIBSCBS.uTrib().isEmpty());
  EXPECT_DOUBLE_EQ(ComIBSCBS.qTrib(), 0);
}

TEST(ItensNFe400, GruposIBSCBS)
{
  // The group is coherent for a basis of 150.00: 0.10% gives 0.15 for the state, 0.20% gives 0.30
  // for the municipality, their sum is 0.45, and 0.90% gives 1.35 of CBS.
  const TProduto Item = ItemLido("", sIBSCBS.arg("150.00"));
  const TImposto* Imp = Item.Imposto();
  EXPECT_DOUBLE_EQ(Imp->IBSCBS()->vBC(), 150);
  EXPECT_DOUBLE_EQ(Imp->IBSCBS()->vIBS(), 0.45);
  EXPECT_EQ(Imp->TribNFe()->CST(), "000");
  EXPECT_EQ(Imp->TribNFe()->cClassTrib(), "000001");
  EXPECT_EQ(Imp->TribNFe()->IndDoacao(), "1");
  EXPECT_DOUBLE_EQ(Imp->TribNFe()->vIBS(), 0.45);
  // With a basis above zero nothing counts as exempt.
  EXPECT_DOUBLE_EQ(Imp->TribNFe()->vIsento(), 0);

  const TIBSCBS* Grupos = Imp->TribNFe()->GIBSCBS();
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->pIBSUF(), 0.1);
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->vIBSUF(), 0.15);
  // The XML names the reduction pRedAliq in each sphere, and the model has one property per
  // sphere. Here 60% off the rate of 0.10 leaves the effective 0.04.
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->Red()->pRedAliqUF(), 60);
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->Red()->pAliqEfetUF(), 0.04);
  // The reduction object has fields for all three spheres, but the one under IBSUF fills only its
  // own; the other two stay 0.
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->Red()->pRedAliqMun(), 0);
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->Red()->PRedAliqCBS(), 0);
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->Dif()->PDifIBSUF(), 1);
  EXPECT_DOUBLE_EQ(Grupos->IBSUF()->Dif()->VDifIBSUF(), 2);
  EXPECT_DOUBLE_EQ(Grupos->IBSMun()->vIBSMun(), 0.3);
  EXPECT_DOUBLE_EQ(Grupos->IBSMun()->Red()->pRedAliqMun(), 10);
  // The municipal part of the sample has no gDif, so its deferral object keeps 0 and does not pick
  // up the values of the state.
  EXPECT_DOUBLE_EQ(Grupos->IBSMun()->Dif()->pDifIBSMun(), 0);
  EXPECT_DOUBLE_EQ(Grupos->CBS()->pCBS(), 0.9);
  EXPECT_DOUBLE_EQ(Grupos->CBS()->vCBS(), 1.35);
  EXPECT_DOUBLE_EQ(Grupos->CBS()->Dif()->PDifCBS(), 3);
  EXPECT_DOUBLE_EQ(Grupos->CBS()->Dif()->VDifCBS(), 4);
  // One object holds the basis, the sum and the spheres, where the writer takes them from.
  EXPECT_DOUBLE_EQ(Grupos->vBC(), 150);
  EXPECT_DOUBLE_EQ(Imp->IBSCBS()->CBS()->vCBS(), 1.35);
  // The government purchase values are stored at the level of the imposto, although the XML nests
  // them inside gIBSCBS. The last check of this test shows that the object of the same type under
  // the groups stays at 0.
  EXPECT_DOUBLE_EQ(Imp->TribCompraGov()->vTribCBS(), 0.6);
  EXPECT_DOUBLE_EQ(Imp->TribCompraGov()->pAliqIBSMun(), 0.3);
  EXPECT_TRUE(Imp->TribRegular()->CSTReg().isEmpty());
  EXPECT_DOUBLE_EQ(Grupos->TribCompraGov()->vTribCBS(), 0);
}

TEST(ItensNFe400, ValorIsentoSemBase)
{
  // Without a basis the whole product value, 150.00, becomes exempt. An empty basis counts as
  // zero, and so does 0.0005, while 0.01 is already a basis, so the limit lies somewhere between
  // the two.
  const std::pair<const char*, double> Casos[] = {{"0.00", 150}, {"", 150}, {"0.0005", 150}, {"0.01", 0}};
  for (const auto& [sBase, dIsento] : Casos)
    EXPECT_DOUBLE_EQ(ItemLido("", sIBSCBS.arg(sBase)).Imposto()->TribNFe()->vIsento(), dIsento) << sBase;
}

TEST(ItensNFe400, ItemDoDocumentoDaReforma)
{
  // Unlike ItensDosDocumentos, this test compares one sample with numbers written here, so a
  // change in that sample has to be repeated below.
  TNotaFiscalEletronica Nota;
  LeSemErro(TextoFixture("samples/nfe-4.00/nfe_reforma_tributaria.xml"), Nota);
  const TImposto* Imp = Nota.Produtos()->First()->Imposto();
  EXPECT_EQ(Imp->ICMS()->modBCST(), msMargemValorAgregado);
  EXPECT_EQ(Imp->IPI()->CST(), "51");
  EXPECT_EQ(Imp->ISel()->uTrib(), "KG");
  EXPECT_DOUBLE_EQ(Imp->ISel()->qTrib(), 4.75);
  EXPECT_DOUBLE_EQ(Imp->ISel()->pISEspec(), 0) << "not read";
  EXPECT_DOUBLE_EQ(Imp->IBSCBS()->vBC(), 800);
  EXPECT_DOUBLE_EQ(Imp->TribNFe()->GIBSCBS()->IBSUF()->Red()->pAliqEfetUF(), 1.5);
  EXPECT_DOUBLE_EQ(Imp->TribNFe()->GIBSCBS()->IBSMun()->vIBSMun(), 25);
  EXPECT_DOUBLE_EQ(Imp->TribNFe()->GIBSCBS()->CBS()->vCBS(), 101);
  // The regular taxation group is absent from the small documents above, where it stays empty;
  // this sample is where its reading is checked.
  EXPECT_EQ(Imp->TribRegular()->cClassTribReg(), "000000");
  EXPECT_DOUBLE_EQ(Imp->TribRegular()->vTribRegCBS(), 30.5);
}
} // namespace
