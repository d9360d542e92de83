// Layout 3.10 reader: the items, their product, import, vehicle and fuel data and every tax
// group.
#include "tests/fiscal/nfe310/LeitorTeste.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Several groups can be passed in one string and land in the same ICMS element, which the case
// "ICMS40 after a group with relief" uses to read two groups in one item.
QString ICMS(const QString& sGrupo) { return "<ICMS>" + sGrupo + "</ICMS>"; }

// Starts from the complete document of Documento310() and swaps in the caller's items, so a test
// writes out nothing but det elements. psErro is handed on to LeNota as it came.
std::unique_ptr<TNotaFiscalEletronica> LeItens(const QString& sDet, QString* psErro = nullptr)
{
  TDocumentoTeste Doc = Documento310();
  Doc.sDet = sDet;
  return LeNota(Doc.NfeProc(), psErro);
}

// The count is checked with EXPECT because the ASSERT macros need a function that returns void; a
// wrong count is recorded and First() is still called. The reference leads into the note, so bind
// it to a name only when the note has a name too. In calls such as Unico(LeItens(...)) the note
// lives until the end of that statement, and the value must be compared there.
const TProduto& Unico(const std::unique_ptr<TNotaFiscalEletronica>& Nota)
{
  EXPECT_EQ(Nota->Produtos()->Count(), 1);
  return *Nota->Produtos()->First();
}

// A cProd of blanks counts as no code: of the items 1, 2 and 3 the second holds a space, a tab and
// a space and is dropped, and the reading goes on with the third.
TEST(LeitorNFe310Itens, ItemSemCodigoDeProdutoFicaDeFora)
{
  const QString sICMS = ICMS("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1</vBC></ICMS00>");
  const auto Nota =
      LeItens(ItemTeste("A", sICMS, {}, 1) + ItemTeste(" \t ", sICMS, {}, 2) + ItemTeste("C", sICMS, {}, 3));
  // ASSERT ends the test on a wrong count, so that Items(1) is not asked for an entry that does
  // not exist.
  ASSERT_EQ(Nota->Produtos()->Count(), 2);
  EXPECT_EQ(Nota->Produtos()->Items(0)->cProd(), "A");
  EXPECT_EQ(Nota->Produtos()->Items(1)->cProd(), "C");
  // The number comes from the item's own nItem and is not counted anew: the item in position 1 is
  // still number 3.
  EXPECT_EQ(Nota->Produtos()->Items(1)->nItem(), 3);
}

// The item is the standard text of ItemTeste with pieces replaced. QString::replace leaves a text
// alone when it finds no match, so the searched tags must stay exactly as ItemTeste writes them.
TEST(LeitorNFe310Itens, DadosDoProduto)
{
  QString sDet = ItemTeste(
      "P-1", {}, "<xPed>PEDIDO 7</xPed><nItemPed>3</nItemPed><nFCI>B01F70AF-10BF-4B1F-848C-65FF57F616FE</nFCI>");
  // The NCM is made ten digits long to show the cut to eight: 8708999012 is read as 87089990.
  sDet.replace("<NCM>87089990</NCM>", "<NCM>8708999012</NCM><CEST>0107500</CEST><EXTIPI>01</EXTIPI>");
  // Putting the four amounts in the place of indTot also takes indTot out of the document, which
  // the check for the default 1 below relies on.
  sDet.replace("<indTot>1</indTot>", "<vFrete>1.50</vFrete><vSeg>0.25</vSeg><vDesc>3.00</vDesc><vOutro>0.10</vOutro>");
  const auto Nota = LeItens(sDet);
  const TProduto& P = Unico(Nota);
  EXPECT_EQ(P.NCM(), "87089990");
  EXPECT_EQ(P.CEST(), "0107500");
  EXPECT_EQ(P.EXTIPI(), "01");
  EXPECT_EQ(P.indTot(), 1) << "absent indTot";
  // Quantity 2 and unit price 50 are not set in this test; they come from the standard text of
  // ItemTeste.
  EXPECT_DOUBLE_EQ(P.qCom(), 2);
  EXPECT_DOUBLE_EQ(P.vUnCom(), 50);
  EXPECT_DOUBLE_EQ(P.vFrete(), 1.5);
  EXPECT_DOUBLE_EQ(P.vSeg(), 0.25);
  EXPECT_DOUBLE_EQ(P.vDesc(), 3);
  EXPECT_DOUBLE_EQ(P.vOutro(), 0.1);
  EXPECT_EQ(P.xPed(), "PEDIDO 7");
  EXPECT_EQ(P.nItemPed(), "3");
  EXPECT_EQ(P.nFCI(), "B01F70AF-10BF-4B1F-848C-65FF57F616FE");

  // An indTot of 0 has to come through as 0, which tells the default for a missing element apart
  // from a fixed 1.
  EXPECT_EQ(Unico(LeItens(ItemTeste("P", {}).replace("<indTot>1</indTot>", "<indTot>0</indTot>"))).indTot(), 0);
}

// The codes 2, 3 and 5 of tpOp each have their own value, and an item without veicProd gives
// toOutros. In that last case veicProd() still returns an object, with an empty chassi.
TEST(LeitorNFe310Itens, VeiculoEOperacao)
{
  // The marker %1 stands for the operation code, so the same vehicle is read three times with
  // nothing but tpOp changed.
  const QString sVeiculo =
      "<veicProd><tpOp>%1</tpOp><chassi>9BWZZZ377VT004251</chassi><cCor>01</cCor><xCor>PRATA</xCor>"
      "<pot>100</pot><cilin>1600</cilin><pesoL>1000</pesoL><pesoB>1100</pesoB><nSerie>123</nSerie>"
      "<tpComb>16</tpComb><nMotor>MOTOR1</nMotor><CMT>1500</CMT><dist>2500</dist><anoMod>2016</anoMod>"
      "<anoFab>2015</anoFab><tpPint>M</tpPint><tpVeic>6</tpVeic><espVeic>1</espVeic><VIN>N</VIN>"
      "<condVeic>1</condVeic><cMod>123456</cMod><cCorDENATRAN>04</cCorDENATRAN><lota>5</lota>"
      "<tpRest>0</tpRest></veicProd>";
  const auto Nota = LeItens(ItemTeste("V", {}, sVeiculo.arg(2)));
  const TVeiculos& V = *Unico(Nota).veicProd();
  EXPECT_EQ(V.tpOp(), toFaturamentoDireto);
  EXPECT_EQ(V.chassi(), "9BWZZZ377VT004251");
  // Two properties carry other names than their tags: cilin 1600 arrives in CM3 and CMT 1500 in
  // CMKG.
  EXPECT_EQ(V.CM3(), "1600");
  EXPECT_EQ(V.CMKG(), "1500");
  EXPECT_EQ(V.anoMod(), 2016);
  EXPECT_EQ(V.anoFab(), 2015);
  EXPECT_EQ(V.tpVeic(), 6);
  EXPECT_EQ(V.cCorDENATRAN(), "04");
  EXPECT_EQ(V.lota(), 5);

  EXPECT_EQ(Unico(LeItens(ItemTeste("V", {}, sVeiculo.arg(5)))).veicProd()->tpOp(), toVendaConcessionaria);
  EXPECT_EQ(Unico(LeItens(ItemTeste("V", {}, sVeiculo.arg(3)))).veicProd()->tpOp(), toVendaDireta);
  const auto SemVeiculo = LeItens(ItemTeste("P", {}));
  EXPECT_EQ(Unico(SemVeiculo).veicProd()->tpOp(), toOutros);
  EXPECT_TRUE(Unico(SemVeiculo).veicProd()->chassi().isEmpty());
}

TEST(LeitorNFe310Itens, PrimeiraDeclaracaoDeImportacaoEPrimeiraAdicao)
{
  // The later entries carry other values, 9 and OUTRO in the second adi, 1602 and 5 in the second
  // DI, so a reader that took the last entry or mixed them would fail the checks.
  const QString sDI =
      "<DI><nDI>1601</nDI><dDI>2016-01-20</dDI><xLocDesemb>SANTOS</xLocDesemb><UFDesemb>SP</UFDesemb>"
      "<dDesemb>2016-01-22T10:00:00</dDesemb><tpViaTransp>1</tpViaTransp><tpIntermedio>1</tpIntermedio>"
      "<cExportador>EXP</cExportador><adi><nAdicao>1</nAdicao><nSeqAdic>2</nSeqAdic><cFabricante>FAB</cFabricante>"
      "<vDescDI>1.25</vDescDI></adi><adi><nAdicao>9</nAdicao><nSeqAdic>9</nSeqAdic><cFabricante>OUTRO</cFabricante>"
      "</adi></DI><DI><nDI>1602</nDI><adi><nAdicao>5</nAdicao></adi></DI>";
  const auto ComDI = LeItens(ItemTeste("I", {}, sDI));
  const TDI& DI = *Unico(ComDI).DI();
  EXPECT_EQ(DI.nDI(), "1601");
  EXPECT_EQ(DI.dDI(), DataHora(2016, 1, 20));
  EXPECT_TRUE(DI.dDesemb().isNull()) << "a date with a time is no date";
  EXPECT_EQ(DI.UFDesemb(), "SP");
  EXPECT_EQ(DI.cExportador(), "EXP");
  EXPECT_EQ(DI.nAdicao(), 1);
  EXPECT_EQ(DI.nSeqAdic(), 2);
  EXPECT_EQ(DI.cFabricante(), "FAB");
  EXPECT_DOUBLE_EQ(DI.vDescDI(), 1.25);
  EXPECT_TRUE(DI.tpViaTransp().isEmpty()) << "not read";

  // A declaration without addition is read without one; the document is read whole.
  const auto Nota = LeItens(ItemTeste("A", {}) + ItemTeste("B", {}, "<DI><nDI>1</nDI></DI>", 2));
  ASSERT_EQ(Nota->Produtos()->Count(), 2);
  EXPECT_EQ(Nota->Produtos()->Items(1)->DI()->nDI(), "1");
  // Without an adi the DI object still exists with its own number; the fields of the addition are
  // 0 or empty.
  EXPECT_EQ(Nota->Produtos()->Items(1)->DI()->nAdicao(), 0);
  EXPECT_TRUE(Nota->Produtos()->Items(1)->DI()->cFabricante().isEmpty());
}

TEST(LeitorNFe310Itens, CombustivelETextoAdicional)
{
  // The fuel code is kept as text and lies on the product itself, not in an object of its own.
  EXPECT_EQ(
      Unico(LeItens(ItemTeste("C", {}, "<comb><cProdANP>210203001</cProdANP><UFCons>SP</UFCons></comb>"))).cProdANP(),
      "210203001");

  // A free text that holds an element is left empty; the item and the next ones are still read.
  const auto ComTexto = [](const char* sCProd, int nItem, const QString& sTexto) {
    // The infAdProd has to go behind imposto and inside det, so the end of the item's text is
    // replaced. This works as long as ItemTeste ends its text with exactly these two closing tags;
    // otherwise no infAdProd would be added.
    return ItemTeste(sCProd, {}, {}, nItem)
        .replace("</imposto></det>", "</imposto><infAdProd>" + sTexto + "</infAdProd></det>");
  };
  const auto Nota = LeItens(ComTexto("A", 1, "VALOR <b>x</b>") + ComTexto("B", 2, "LOTE 7, 10%; A&amp;B"));
  ASSERT_EQ(Nota->Produtos()->Count(), 2);
  EXPECT_TRUE(Nota->Produtos()->Items(0)->infAdProd().isEmpty());
  // The escaped ampersand is stored as the letter e, while the comma, the percent sign and the
  // semicolon stay as they are.
  EXPECT_EQ(Nota->Produtos()->Items(1)->infAdProd(), "LOTE 7, 10%; AeB");
}

// One row of the table: the name shown on failure, the text put between the ICMS tags and the
// checks for the object read. The checks are a function because the groups fill different
// properties.
struct TCasoICMS
{
  const char* sNome;
  QString sGrupos;
  std::function<void(const TIcms&)> Confere;
};

// Every row is read into a note of its own, so a value left from one row cannot satisfy the next.
// Properties that a group does not fill keep their starting values: miMargemValorAgregado for
// modBC, msPrecoTabelado for modBCST, 0 for amounts and an empty text for CST.
TEST(LeitorNFe310Itens, GruposDeICMS)
{
  const TCasoICMS Casos[] = {
      {"ICMS00",
       "<ICMS00><orig>1</orig><CST>00</CST><modBC>0</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>"
       "</ICMS00>",
       [](const TIcms& I) {
         EXPECT_EQ(I.CST(), "00");
         EXPECT_EQ(I.orig(), "1");
         // Code 0 maps to the value modBC also starts with. The codes 1, 2 and 3 in the rows for
         // ICMS70, ICMS90 and ICMS10 show that the code is really read.
         EXPECT_EQ(I.modBC(), miMargemValorAgregado);
         EXPECT_DOUBLE_EQ(I.vBC(), 100);
         EXPECT_DOUBLE_EQ(I.pICMS(), 18);
         EXPECT_DOUBLE_EQ(I.vICMS(), 18);
         EXPECT_EQ(I.modBCST(), msPrecoTabelado);
         EXPECT_DOUBLE_EQ(I.vBCST(), 0);
       }},
      {"ICMS10 with an ST basis beyond the layout's codes",
       "<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100</vBC><pICMS>18</pICMS><vICMS>18</vICMS>"
       "<modBCST>6</modBCST><pMVAST>40</pMVAST><pRedBCST>10</pRedBCST><vBCST>126</vBCST><pICMSST>18</pICMSST>"
       "<vICMSST>4.68</vICMSST></ICMS10>",
       [](const TIcms& I) {
         EXPECT_EQ(I.modBC(), miValorOperacao);
         // The layout's codes end at 5. A 6 neither fails nor leaves the starting value; it gives
         // msPauta.
         EXPECT_EQ(I.modBCST(), msPauta);
         EXPECT_DOUBLE_EQ(I.pMVAST(), 40);
         EXPECT_DOUBLE_EQ(I.pRedBCST(), 10);
         EXPECT_DOUBLE_EQ(I.vBCST(), 126);
         EXPECT_DOUBLE_EQ(I.vICMSST(), 4.68);
       }},
      {"ICMS20 without relief",
       "<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>66.67</vBC><pICMS>18</pICMS>"
       "<vICMS>12</vICMS><vICMSDeson>0.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>",
       [](const TIcms& I) {
         EXPECT_DOUBLE_EQ(I.pRedBC(), 33.33);
         EXPECT_DOUBLE_EQ(I.vICMSDeson(), 0);
         // The reason is taken only together with a relief above zero: the text has motDesICMS 9,
         // but with a vICMSDeson of 0.00 it stays empty.
         EXPECT_TRUE(I.motDesICMS().isEmpty());
       }},
      {"ICMS20 with relief",
       "<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10</pRedBC><vBC>90</vBC><pICMS>18</pICMS>"
       "<vICMS>16.20</vICMS><vICMSDeson>12.34</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>",
       [](const TIcms& I) {
         EXPECT_DOUBLE_EQ(I.vICMSDeson(), 12.34);
         EXPECT_EQ(I.motDesICMS(), "9");
       }},
      {"ICMS40 after a group with relief",
       "<ICMS20><orig>0</orig><CST>20</CST><vICMSDeson>5</vICMSDeson><motDesICMS>7</motDesICMS></ICMS20>"
       "<ICMS40><orig>2</orig><CST>41</CST><vICMSDeson>0</vICMSDeson></ICMS40>",
       [](const TIcms& I) {
         EXPECT_EQ(I.CST(), "41");
         EXPECT_EQ(I.orig(), "2");
         EXPECT_DOUBLE_EQ(I.vICMSDeson(), 0);
         // Both groups are read into the same object. ICMS40 overwrites CST, orig and the relief,
         // which goes from 5 to 0, but it brings no reason, so the 7 of ICMS20 stays.
         EXPECT_EQ(I.motDesICMS(), "7");
       }},
      {"ICMS60", "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>50.00</vBCSTRet><vICMSSTRet>9.00</vICMSSTRet></ICMS60>",
       [](const TIcms& I) {
         EXPECT_EQ(I.CST(), "60");
         EXPECT_DOUBLE_EQ(I.vBCSTRet(), 50);
         EXPECT_DOUBLE_EQ(I.vICMSSTRet(), 9);
       }},
      {"ICMS70",
       "<ICMS70><orig>0</orig><CST>70</CST><modBC>1</modBC><pRedBC>10</pRedBC><vBC>90</vBC><pICMS>18</pICMS>"
       "<vICMS>16.2</vICMS><modBCST>4</modBCST><pMVAST>30</pMVAST><vBCST>117</vBCST><pICMSST>18</pICMSST>"
       "<vICMSST>4.86</vICMSST><vICMSDeson>1.5</vICMSDeson><motDesICMS>3</motDesICMS></ICMS70>",
       [](const TIcms& I) {
         EXPECT_EQ(I.modBC(), miPauta);
         EXPECT_EQ(I.modBCST(), msMargemValorAgregado);
         EXPECT_DOUBLE_EQ(I.vICMSST(), 4.86);
         EXPECT_DOUBLE_EQ(I.vICMSDeson(), 1.5);
       }},
      {"ICMS90 keeps no relief",
       "<ICMS90><orig>0</orig><CST>90</CST><modBC>2</modBC><vBC>10</vBC><pICMS>1</pICMS><vICMS>0.1</vICMS>"
       "<modBCST>3</modBCST><vBCST>20</vBCST><pICMSST>2</pICMSST><vICMSST>0.3</vICMSST><vICMSDeson>9</vICMSDeson>"
       "<motDesICMS>9</motDesICMS></ICMS90>",
       [](const TIcms& I) {
         EXPECT_EQ(I.modBC(), miPrecoTabelado);
         EXPECT_EQ(I.modBCST(), msListaNeutra);
         // The text has a relief of 9, yet the property stays 0; ICMS20 and ICMS70 do take it
         // over.
         EXPECT_DOUBLE_EQ(I.vICMSDeson(), 0);
       }},
      {"ICMSSN101",
       "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.56</pCredSN><vCredICMSSN>3.54</vCredICMSSN></ICMSSN101>",
       [](const TIcms& I) {
         // The Simples Nacional groups have CSOSN in the place of CST, and its three digits go
         // into the same CST property.
         EXPECT_EQ(I.CST(), "101");
         EXPECT_DOUBLE_EQ(I.pCredSN(), 2.56);
         EXPECT_DOUBLE_EQ(I.vCredICMSSN(), 3.54);
       }},
      {"ICMSSN202 with ST basis 4",
       "<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><pMVAST>40</pMVAST><vBCST>140</vBCST>"
       "<pICMSST>18</pICMSST><vICMSST>7.2</vICMSST></ICMSSN202>",
       [](const TIcms& I) {
         EXPECT_EQ(I.CST(), "202");
         EXPECT_EQ(I.modBCST(), msMargemValorAgregado) << "the ST basis in its own property";
         EXPECT_EQ(I.modBC(), miMargemValorAgregado) << "the own basis untouched";
         // The pMVAST of 40 in the text is not taken from this group, while the row for ICMS10
         // reads it.
         EXPECT_DOUBLE_EQ(I.pMVAST(), 0);
         EXPECT_DOUBLE_EQ(I.vICMSST(), 7.2);
       }},
      {"ICMSSN202 with ST basis 1", "<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>1</modBCST></ICMSSN202>",
       [](const TIcms& I) { EXPECT_EQ(I.modBCST(), msListaNegativa); }},
      {"ICMSSN900",
       "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>10</vBC><pICMS>7</pICMS><vICMS>0.7</vICMS>"
       "<modBCST>0</modBCST><vBCST>12</vBCST><pICMSST>7</pICMSST><vICMSST>0.14</vICMSST><pCredSN>1</pCredSN>"
       "<vCredICMSSN>0.1</vCredICMSSN></ICMSSN900>",
       [](const TIcms& I) {
         EXPECT_DOUBLE_EQ(I.vBC(), 10);
         EXPECT_DOUBLE_EQ(I.pICMS(), 7);
         EXPECT_DOUBLE_EQ(I.vICMS(), 0) << "not read in this group";
         EXPECT_DOUBLE_EQ(I.vICMSST(), 0.14);
         EXPECT_EQ(I.modBC(), miValorOperacao) << "modBC 3";
         EXPECT_EQ(I.modBCST(), msPrecoTabelado) << "modBCST 0";
       }},
      {"ICMSST only",
       "<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>1</vBCSTRet><vICMSSTRet>1</vICMSSTRet><vBCSTDest>1</vBCSTDest>"
       "<vICMSSTDest>1</vICMSSTDest></ICMSST>",
       [](const TIcms& I) {
         // An item whose ICMS holds nothing but this group reads as if it had no ICMS: the CST 41
         // in the text does not arrive.
         EXPECT_TRUE(I.CST().isEmpty());
         EXPECT_DOUBLE_EQ(I.vBCSTRet(), 0);
       }},
      {"ICMSPart only",
       "<ICMSPart><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>1</vBC><pICMS>1</pICMS><vICMS>1</vICMS></ICMSPart>",
       [](const TIcms& I) {
         // ICMSPart is passed over in the same way, although its tags are the ones ICMS00 uses.
         EXPECT_TRUE(I.CST().isEmpty());
         EXPECT_DOUBLE_EQ(I.vBC(), 0);
       }},
  };
  for (const TCasoICMS& Caso : Casos) {
    SCOPED_TRACE(Caso.sNome);
    // The note is a temporary that lives until Confere has returned, so the checks may use the
    // reference but must not keep it.
    Caso.Confere(*Unico(LeItens(ItemTeste("P", ICMS(Caso.sGrupos)))).Imposto()->ICMS());
  }
}

// Where a tax comes with two groups, the later one in the text decides the code. For PIS it also
// replaces the amounts, PISOutr with base 50 after PISAliq with base 100; for IPI the amounts of
// IPITrib stay, because IPINT has none.
TEST(LeitorNFe310Itens, IPIPISCOFINSEISSQN)
{
  // The code in IPINT is a single 3 and is expected back as 03, so the reader brings it to two
  // digits.
  const QString sImposto =
      "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100</vBC><pIPI>10</pIPI><vIPI>10</vIPI></IPITrib>"
      "<IPINT><CST>3</CST></IPINT></IPI>"
      "<PIS><PISAliq><CST>01</CST><vBC>100</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>"
      "<PISOutr><CST>99</CST><vBC>50</vBC><pPIS>1</pPIS><vPIS>0.5</vPIS></PISOutr></PIS>"
      "<PISST><vBC>10</vBC><pPIS>2</pPIS><vPIS>0.2</vPIS></PISST>"
      "<COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS>"
      "<ISSQN><vBC>80</vBC><vAliq>5</vAliq><vISSQN>4</vISSQN><cMunFG>3550308</cMunFG><cListServ>14.01</cListServ>"
      "<vISSRet>1.5</vISSRet><indISS>1</indISS><indIncentivo>2</indIncentivo></ISSQN>";
  const auto Nota = LeItens(ItemTeste("S", sImposto));
  const TImposto& I = *Unico(Nota).Imposto();
  // Both IPI groups in one text: the code of the last, the values of the taxed one.
  EXPECT_EQ(I.IPI()->CST(), "03");
  EXPECT_DOUBLE_EQ(I.IPI()->vIPI(), 10);
  EXPECT_EQ(I.Pis()->CST(), "99");
  EXPECT_DOUBLE_EQ(I.Pis()->vBC(), 50);
  EXPECT_DOUBLE_EQ(I.Pis()->vPIS(), 0.5);
  // PISST stands beside PIS and has its own object; its 0.2 does not touch the 0.5 above.
  EXPECT_DOUBLE_EQ(I.PisST()->vPIS(), 0.2);
  EXPECT_EQ(I.Cofins()->CST(), "06");
  EXPECT_DOUBLE_EQ(I.Cofins()->vCOFINS(), 0);
  EXPECT_DOUBLE_EQ(I.CofinsST()->vCOFINS(), 0) << "no COFINSST";
  EXPECT_DOUBLE_EQ(I.ISSQN()->vBC(), 80);
  EXPECT_DOUBLE_EQ(I.ISSQN()->vISSQN(), 4);
  EXPECT_EQ(I.ISSQN()->cMunFG(), 3550308);
  EXPECT_EQ(I.ISSQN()->cListServ(), "14.01");
  EXPECT_DOUBLE_EQ(I.ISSQN()->vISSRet(), 1.5);
  EXPECT_EQ(I.ISSQN()->indISS(), 0) << "not read";
}

// The ICMS due to the state of destination of an interstate sale to a final consumer.
TEST(LeitorNFe310Itens, ICMSDaUFDeDestino)
{
  // The figures fit together: 18 less 12 percent on a base of 100 is 6.00, of which the 40 percent
  // of pICMSInterPart give 2.40 for the state of destination and leave 3.60 for the sender's. The
  // 2 percent of pFCPUFDest give 2.00.
  const auto Nota = LeItens(ItemTeste(
      "U", "<ICMSUFDest><vBCUFDest>100.00</vBCUFDest><pFCPUFDest>2.00</pFCPUFDest><pICMSUFDest>18.00</pICMSUFDest>"
           "<pICMSInter>12.00</pICMSInter><pICMSInterPart>40.00</pICMSInterPart><vFCPUFDest>2.00</vFCPUFDest>"
           "<vICMSUFDest>2.40</vICMSUFDest><vICMSUFRemet>3.60</vICMSUFRemet></ICMSUFDest>"));
  const TICMSUFDest& U = *Unico(Nota).Imposto()->ICMSUFDest();
  EXPECT_DOUBLE_EQ(U.vBCUFDest(), 100);
  EXPECT_DOUBLE_EQ(U.pFCPUFDest(), 2);
  EXPECT_DOUBLE_EQ(U.pICMSUFDest(), 18);
  EXPECT_DOUBLE_EQ(U.pICMSInter(), 12);
  EXPECT_DOUBLE_EQ(U.pICMSInterPart(), 40);
  EXPECT_DOUBLE_EQ(U.vFCPUFDest(), 2);
  EXPECT_DOUBLE_EQ(U.vICMSUFDest(), 2.4);
  EXPECT_DOUBLE_EQ(U.vICMSUFRemet(), 3.6);
}
} // namespace
