// Layout 3.10 reader: totals, transport, billing and additional information with the program's
// print options.
#include "tests/fiscal/nfe310/LeitorTeste.h"

#include <gtest/gtest.h>

namespace {
// Grupo is a pointer to one of the QString members of TDocumentoTeste, so one helper can replace
// whichever block a test is about. The other blocks keep what Documento310() puts there.
std::unique_ptr<TNotaFiscalEletronica> LeCom(QString TDocumentoTeste::*Grupo, const QString& sTexto)
{
  TDocumentoTeste Doc = Documento310();
  Doc.*Grupo = sTexto;
  return LeNota(Doc.NfeProc());
}

TEST(LeitorNFe310Totais, TotaisDoDocumento)
{
  const auto Nota = LeCom(&TDocumentoTeste::sTotal,
                          "<total><ICMSTot><vBC>100</vBC><vICMS>18</vICMS><vICMSDeson>2.5</vICMSDeson>"
                          "<vFCPUFDest>1</vFCPUFDest><vBCST>50</vBCST><vST>9</vST><vProd>100</vProd><vFrete>3</vFrete>"
                          "<vSeg>1</vSeg><vDesc>4</vDesc><vII>5</vII><vIPI>6</vIPI><vPIS>1.65</vPIS>"
                          "<vCOFINS>7.6</vCOFINS><vOutro>0.5</vOutro><vNF>120.1</vNF></ICMSTot>"
                          "<ISSQNtot><vServ>80</vServ><vBC>80</vBC><vISS>4</vISS><vPIS>1</vPIS><vCOFINS>2</vCOFINS>"
                          "<dCompet>2016-03-10</dCompet><vISSRet>1</vISSRet></ISSQNtot>"
                          "<retTrib><vRetPIS>1</vRetPIS><vRetCOFINS>2</vRetCOFINS><vRetCSLL>3</vRetCSLL>"
                          "<vBCIRRF>4</vBCIRRF><vIRRF>5</vIRRF><vBCRetPrev>6</vBCRetPrev><vRetPrev>7</vRetPrev>"
                          "</retTrib></total>");
  const TTotalICMS* T = Nota->TotalICMS();
  EXPECT_DOUBLE_EQ(T->vICMSDeson(), 2.5);
  EXPECT_DOUBLE_EQ(T->vST(), 9);
  EXPECT_DOUBLE_EQ(T->vII(), 5);
  EXPECT_DOUBLE_EQ(T->vCOFINS(), 7.6);
  EXPECT_DOUBLE_EQ(T->vNF(), 120.1);
  EXPECT_DOUBLE_EQ(T->vFCPUFDest(), 0) << "not read";
  EXPECT_DOUBLE_EQ(Nota->TotalISSQN()->vServ(), 80);
  EXPECT_DOUBLE_EQ(Nota->TotalISSQN()->vCOFINS(), 2);
  EXPECT_DOUBLE_EQ(Nota->TotalISSQN()->vISSRet(), 0) << "not read";
  EXPECT_DOUBLE_EQ(Nota->TotalRetencaoTributos()->vRetCSLL(), 3);
  EXPECT_DOUBLE_EQ(Nota->TotalRetencaoTributos()->vRetPrev(), 7);

  // Without a total block TotalICMS() still returns an object, and its vNF is 0.
  EXPECT_DOUBLE_EQ(LeCom(&TDocumentoTeste::sTotal, "")->TotalICMS()->vNF(), 0);
}

// Codes 0, 1 and 2 have their own values. The other inputs tried here, the codes 3 and 9 and a
// missing modFrete, give pcSemFrete.
TEST(LeitorNFe310Totais, ModalidadeDoFrete)
{
  const std::pair<const char*, TModalidadeFrete> Casos[] = {
      {"<modFrete>0</modFrete>", pcEmitente}, {"<modFrete>1</modFrete>", pcDestinatario},
      {"<modFrete>2</modFrete>", pcTerceito}, {"<modFrete>3</modFrete>", pcSemFrete},
      {"<modFrete>9</modFrete>", pcSemFrete}, {"", pcSemFrete}};
  for (const auto& [sModFrete, Esperado] : Casos)
    EXPECT_EQ(LeCom(&TDocumentoTeste::sTransp, QString("<transp>%1</transp>").arg(sModFrete))->Frete()->modFrete(),
              Esperado)
        << sModFrete;
}

TEST(LeitorNFe310Totais, TransportadorVeiculoEVolume)
{
  // Not const, because the variable takes two more notes further down, and each assignment
  // destroys the note held before.
  auto Nota =
      LeCom(&TDocumentoTeste::sTransp,
            "<transp><modFrete>0</modFrete><transporta><CNPJ>11222333000181</CNPJ><xNome>TRANSP &amp; CIA</xNome>"
            "<IE>12 345</IE><xEnder>RUA C</xEnder><xMun>CAMPINAS</xMun><UF>SP</UF></transporta>"
            "<retTransp><vServ>200</vServ><vBCRet>100</vBCRet><pICMSRet>12</pICMSRet><vICMSRet>12</vICMSRet>"
            "<CFOP>5353</CFOP><cMunFG>3509502</cMunFG></retTransp>"
            "<veicTransp><placa>ABC1234</placa><UF>SP</UF><RNTC>123</RNTC></veicTransp>"
            "<vol><qVol>2</qVol><esp>CAIXA</esp><marca>M</marca><nVol>1</nVol><pesoL>10.5</pesoL>"
            "<pesoB>11</pesoB></vol><vol><qVol>9</qVol><esp>OUTRA</esp></vol></transp>");
  // F points into the first note and is invalid once Nota is assigned again, which is why the
  // later checks go through Nota->Frete().
  const TFrete* F = Nota->Frete();
  EXPECT_EQ(F->CNPFCPF(), "11222333000181");
  // An ampersand in the carrier's name is stored as the letter e.
  EXPECT_EQ(F->xNome(), "TRANSP e CIA");
  // Blanks inside the IE are taken out: 12 345 becomes 12345.
  EXPECT_EQ(F->IE(), "12345");
  EXPECT_EQ(F->xMun(), "CAMPINAS");
  EXPECT_DOUBLE_EQ(F->vServ(), 200);
  EXPECT_DOUBLE_EQ(F->vBCRet(), 100);
  EXPECT_DOUBLE_EQ(F->pICMSRet(), 12);
  EXPECT_DOUBLE_EQ(F->vICMSRet(), 12);
  EXPECT_EQ(F->CFOP(), "5353");
  EXPECT_EQ(F->cMunFG(), 3509502);
  EXPECT_EQ(F->placa(), "ABC1234");
  EXPECT_EQ(F->UFPlaca(), "SP");
  // Only the first vol is read: its 2 and CAIXA stand, and the 9 and OUTRA of the second are
  // neither added nor put in their place.
  EXPECT_EQ(F->qVol(), 2);
  EXPECT_EQ(F->esp(), "CAIXA");
  EXPECT_DOUBLE_EQ(F->pesoL(), 10.5);
  EXPECT_DOUBLE_EQ(F->pesoB(), 11);

  // A carrier known by its CPF keeps the CPF's 11 digits, also when its CNPJ is blank.
  Nota = LeCom(&TDocumentoTeste::sTransp,
               "<transp><modFrete>1</modFrete><transporta><CNPJ>  </CNPJ><CPF>12345678909</CPF></transporta></transp>");
  // A CNPJ of two blanks counts as missing, so the CPF is used, and with it the person is a
  // tpPessoaFisica.
  EXPECT_EQ(Nota->Frete()->CNPFCPF(), "12345678909");
  EXPECT_EQ(Nota->Frete()->TipoPessoa(), tpPessoaFisica);
  // A carrier with a name and neither number is still read; its number is just empty.
  Nota = LeCom(&TDocumentoTeste::sTransp,
               "<transp><modFrete>1</modFrete><transporta><xNome>X</xNome></transporta></transp>");
  EXPECT_TRUE(Nota->Frete()->CNPFCPF().isEmpty());
}

// An instalment with a blank nDup is dropped, so the first and third of the three dup elements
// remain. A date that cannot be used does not drop one: the third keeps its number and has a null
// date.
TEST(LeitorNFe310Totais, Duplicatas)
{
  const auto Nota = LeCom(&TDocumentoTeste::sCobr,
                          "<cobr><fat><nFat>1</nFat></fat><dup><nDup>001</nDup><dVenc>2016-04-10</dVenc>"
                          "<vDup>50.00</vDup></dup><dup><nDup> </nDup><dVenc>2016-05-10</dVenc></dup>"
                          "<dup><nDup>003</nDup><dVenc>2016-06-10T00:00:00</dVenc><vDup>25.5</vDup></dup></cobr>");
  ASSERT_EQ(Nota->Titulos()->Count(), 2);
  EXPECT_EQ(Nota->Titulos()->Items(0)->nDup(), "001");
  EXPECT_EQ(Nota->Titulos()->Items(0)->dVenc(), DataHora(2016, 4, 10));
  EXPECT_DOUBLE_EQ(Nota->Titulos()->Items(0)->vDup(), 50);
  EXPECT_EQ(Nota->Titulos()->Items(1)->nDup(), "003");
  EXPECT_TRUE(Nota->Titulos()->Items(1)->dVenc().isNull()) << "a date with a time is no date";
}

// The line feed and the carriage return each become one space, so infCpl ends as a single line.
// The ampersand in infAdFisco stays, unlike the one in the carrier's name.
TEST(LeitorNFe310Totais, InformacoesAdicionaisSemLinhas)
{
  const auto Nota =
      LeCom(&TDocumentoTeste::sInfAdic,
            "<infAdic><infAdFisco>FISCO&amp;1</infAdFisco><infCpl>LINHA 1\nLINHA 2\rFIM</infCpl></infAdic>");
  EXPECT_EQ(Nota->infAdFisco(), "FISCO&1");
  EXPECT_EQ(Nota->infCpl(), "LINHA 1 LINHA 2 FIM");
}

// One infAdic text with what the reader should derive from it: three flags, ImpCRT, the option
// entries in the order read and the registration.
struct TCasoOpcoes
{
  const char* sNome;
  QString sInfAdic;
  bool bPerDesc, bValDesc, bTotDesc;
  // A text and not a flag; it is N when the document has no IMPCRT entry.
  const char* sImpCRT;
  QStringList lEntradas; // xCampo=xTexto of the ObsCont entries
  const char* sRegDpec;
};

// The three texts go in with one arg call, which replaces the markers in a single pass, so a
// percent sign inside sTexto is left alone. sTexto is not escaped here and must already be valid
// XML content.
QString Obs(const char* sMarca, const char* sCampo, const QString& sTexto)
{
  return QString("<%1 xCampo=\"%2\"><xTexto>%3</xTexto></%1>").arg(sMarca, sCampo, sTexto);
}

// The options are key=value entries separated by semicolons inside obsCont texts. Entries with a
// known key go into ObsCont and set the print properties. A document that has obsCont but no
// option entry gets ImpTotDesc true, while one without obsCont leaves the three flags false;
// compare the rows "free text" and "no obsCont".
TEST(LeitorNFe310Totais, OpcoesDeImpressao)
{
  const QString sOpcoes = "PDESC=S;VDESC=N;IMPCRT=S;VTRANSP=X";
  // In the row with empty entries, the text gives two entries. The empty pieces, the lower-case
  // pdesc and the unknown X are skipped, PDESC has no value and turns nothing on, and IMPCRT keeps
  // what stands before its second equals sign, S. In the row "repeated key" both TDESC entries are
  // kept and the last one, N, decides.
  const TCasoOpcoes Casos[] = {
      {"marker",
       "<infAdic>" + Obs("obsCont", "OBSZEP", sOpcoes) + "</infAdic>",
       true,
       false,
       false,
       "S",
       {"PDESC=S", "VDESC=N", "IMPCRT=S", "VTRANSP=X"},
       ""},
      {"free text",
       "<infAdic>" + Obs("obsCont", "PEDIDO", "ENTREGAR NA PORTA") + "</infAdic>",
       false,
       false,
       true,
       "N",
       {},
       ""},
      {"no obsCont", "<infAdic><infCpl>X</infCpl></infAdic>", false, false, false, "N", {}, ""},
      {"repeated key",
       "<infAdic>" + Obs("obsCont", "OBSZEP", "TDESC=S;TDESC=N") + "</infAdic>",
       false,
       false,
       false,
       "N",
       {"TDESC=S", "TDESC=N"},
       ""},
      {"empty entries, a key without value, lower case",
       "<infAdic>" + Obs("obsCont", "OBSZEP", ";PDESC;pdesc=S;;X=1;IMPCRT=S=T;") + "</infAdic>",
       false,
       false,
       false,
       "S",
       {"PDESC=", "IMPCRT=S"},
       ""},
      // The DPEC registration in the second obsCont of a document with two obsFisco.
      {"two obsFisco, two obsCont",
       "<infAdic>" + Obs("obsCont", "PEDIDO", "PDESC=S") + Obs("obsCont", "OBSZEP", "REG123") +
           Obs("obsFisco", "A", "1") + Obs("obsFisco", "B", "2") + "</infAdic>",
       true,
       false,
       false,
       "N",
       {"PDESC=S"},
       "REG123"},
      {"two obsFisco, one obsCont",
       "<infAdic>" + Obs("obsCont", "OBSZEP", "VDESC=S") + Obs("obsFisco", "A", "1") + Obs("obsFisco", "B", "2") +
           "</infAdic>",
       false,
       true,
       false,
       "N",
       {"VDESC=S"},
       ""},
      // The options in pieces, then the registration, in a second "OBSZEP" that holds no option entry.
      {"two obsFisco, the registration under the marker",
       "<infAdic>" + Obs("obsCont", "OBSZEP", "VDESC=S") + Obs("obsCont", "OBSZEP", "IMPCRT=S") +
           Obs("obsCont", "OBSZEP", "REG7") + Obs("obsFisco", "A", "1") + Obs("obsFisco", "B", "2") + "</infAdic>",
       false,
       true,
       false,
       "S",
       {"VDESC=S", "IMPCRT=S"},
       "REG7"},
      // The program's payments alone (3.10 names them by their place in the model) beside two
      // obsFisco: the entry after the first is a payment, no registration.
      {"two obsFisco, two payments of the program",
       "<infAdic>" + Obs("obsCont", "PAG0", "PAGAMENTO 1 EM BOLETO") + Obs("obsCont", "PAG1", "PAGAMENTO 2 EM CARTAO") +
           Obs("obsFisco", "A", "1") + Obs("obsFisco", "B", "2") + "</infAdic>",
       false,
       false,
       true,
       "N",
       {},
       ""},
      // The registration the program's writers put under "REGDPEC" is read whatever the obsFisco.
      {"one obsFisco, the registration of the program",
       "<infAdic>" + Obs("obsCont", "OBSZEP", "VDESC=S") + Obs("obsCont", "REGDPEC", "REG9") +
           Obs("obsFisco", "A", "1") + "</infAdic>",
       false,
       true,
       false,
       "N",
       {"VDESC=S"},
       "REG9"},
      // The pieces OBSZEP2, OBSZEP3 go on with the text as they are, whatever the cut; the payments
      // and the registration after them.
      {"options in pieces of the program",
       "<infAdic>" + Obs("obsCont", "OBSZEP", "OBS=AO SETOR") + Obs("obsCont", "OBSZEP2", ";PORTAO 2;VDE") +
           Obs("obsCont", "OBSZEP3", "SC=S;IMPCRT=S") + Obs("obsCont", "PAG3", "BOLETO") +
           Obs("obsCont", "REGDPEC", "REG8") + "</infAdic>",
       false,
       true,
       false,
       "S",
       {"VDESC=S", "IMPCRT=S"},
       "REG8"},
  };
  for (const TCasoOpcoes& Caso : Casos) {
    SCOPED_TRACE(Caso.sNome);
    const auto Nota = LeCom(&TDocumentoTeste::sInfAdic, Caso.sInfAdic);
    // The options are not bound to the field OBSZEP: in the row "two obsFisco, two obsCont" the
    // PDESC=S stands under PEDIDO and still counts.
    EXPECT_EQ(Nota->ImpPerDesc(), Caso.bPerDesc);
    EXPECT_EQ(Nota->ImpValDesc(), Caso.bValDesc);
    EXPECT_EQ(Nota->ImpTotDesc(), Caso.bTotDesc);
    EXPECT_EQ(Nota->ImpCRT(), Caso.sImpCRT);
    // Two ways lead to a registration: an entry named REGDPEC, or, beside two obsFisco, a later
    // obsCont that holds neither options nor a payment, as with REG123 and REG7.
    EXPECT_EQ(Nota->RegDpec(), Caso.sRegDpec);
    QStringList lEntradas;
    for (const auto& Entrada : *Nota->ObsCont())
      lEntradas << Entrada->xCampo() + "=" + Entrada->xTexto();
    // The comparison includes the order. In the row with pieces, the three texts join to OBS=AO
    // SETOR;PORTAO 2;VDESC=S;IMPCRT=S, so the VDESC cut in two is whole again, and the first two
    // entries are left out because their keys are not options.
    EXPECT_EQ(lEntradas, Caso.lEntradas);
  }
  // TranspBranco has no column in the table, so the X of VTRANSP is checked apart.
  EXPECT_EQ(
      LeCom(&TDocumentoTeste::sInfAdic, "<infAdic>" + Obs("obsCont", "OBSZEP", sOpcoes) + "</infAdic>")->TranspBranco(),
      "X");
}
} // namespace
