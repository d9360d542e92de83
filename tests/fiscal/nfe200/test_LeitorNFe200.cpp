// Layout 2.00 reader (and the 1.10 documents read through it): the published documents, the
// frame with its CDATA sections, and what this layout reads differently from 3.10.
#include "tests/fiscal/nfe310/LeitorTeste.h"

#include "fiscal/nfe200/LeitorNFe200.h"

#include <gtest/gtest.h>

namespace {
// Reads documents of layouts 2.00 and 1.10 and compares the filled document model with what their
// XML holds. The published samples go through ConfereAmostra with a table of expected values. Most
// other tests take the text parts of Documento200, change the section under test and read the
// result with LeNota, with LeItens doing this for the items. TextoQuebradoFalha instead calls
// LeXML200 directly with a context of its own, past the serializer's choice of layout.
class AmostrasNFe200 : public testing::TestWithParam<TEsperadoAmostra>
{};

TEST_P(AmostrasNFe200, LeCamposEItensComoOXML) { ConfereAmostra(GetParam(), tv200); }

// The emission dates have no time, as this layout gives only a day in dEmi, while the protocol's
// date has one. The signed sample has no protocol, so its row expects an empty number and a null
// date.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AmostrasNFe200,
    testing::Values(
        TEsperadoAmostra{"samples/nfe-2.00/11101284613439000180550010000004881093997017-nfe.xml",
                         "11101284613439000180550010000004881093997017", 488, "55", "84613439000180", "04428897000100",
                         DataHora(2010, 12, 2), 540.00, 0, pcEmitente, 1, 2, "311100000046263",
                         DataHora(2010, 12, 2, 16, 59, 41)},
        // The signature is no business of the reader.
        TEsperadoAmostra{"samples/nfe-2.00/assinatura_invalida.xml", "11101284613439000180550010000004881093997017",
                         488, "55", "84613439000180", "04428897000100", DataHora(2010, 12, 2), 540.00, 0, pcEmitente, 1,
                         2, "311100000046263", DataHora(2010, 12, 2, 16, 59, 41)},
        TEsperadoAmostra{"samples/nfe-2.00/35101158716523000119550010000000011003000000-nfeSigned.xml",
                         "35101158716523000119550010000000011003000000", 1, "55", "58716523000119", "02536490000170",
                         DataHora(2010, 11, 2), 833.12, 105.98, pcDestinatario, 1, 1, "", QDateTime()},
        TEsperadoAmostra{"samples/nfe-2.00/nfe_with_fci.xml", "35131060891033000109550010000445251634720505", 44525,
                         "55", "60891033000109", "82743287000880", DataHora(2013, 10, 18), 51.69, 5.90, pcEmitente, 1,
                         1, "135130636167763", DataHora(2013, 10, 18, 13, 54, 4)}),
    [](const auto& Info) { return "doc" + std::to_string(Info.index); });

TEST(LeitorNFe200, AmostrasComDetalhesDoLeiaute)
{
  const auto Servico = LeNota(TextoAmostra("samples/nfe-2.00/11101284613439000180550010000004881093997017-nfe.xml"));
  // Items counts from zero: this is the second item, the service, which has ISSQN in place of the
  // ICMS checked on the first.
  const TProduto* MaoDeObra = Servico->Produtos()->Items(1);
  EXPECT_EQ(MaoDeObra->Imposto()->ISSQN()->cListServ(), "108");
  EXPECT_EQ(MaoDeObra->Imposto()->ISSQN()->cMunFG(), 1100205);
  EXPECT_DOUBLE_EQ(MaoDeObra->Imposto()->ISSQN()->vISSQN(), 4.50);
  // The three-digit CSOSN is kept in the same property as the CST.
  EXPECT_EQ(Servico->Produtos()->First()->Imposto()->ICMS()->CST(), "500");
  EXPECT_DOUBLE_EQ(Servico->TotalISSQN()->vServ(), 90.00);

  const auto ComFCI = LeNota(TextoAmostra("samples/nfe-2.00/nfe_with_fci.xml"));
  EXPECT_EQ(ComFCI->Produtos()->First()->nFCI(), "12232531-74B2-4FDD-87A6-CF0AD3E55386");
}

// ---- frame ----

TEST(LeitorNFe200, DocumentoNuProcessadoOuEnvelopado)
{
  TDocumentoTeste Doc = Documento200();
  Doc.sProt = ProtocoloTeste("2010-05-03T14:25:36");
  // The text before the root is cut off because an XML declaration may stand only at the very
  // start, and this text is about to be placed inside another root or after a new declaration.
  const QString sProc = QString(Doc.NfeProc()).remove(0, Doc.NfeProc().indexOf("<nfeProc"));
  // Indented after line breaks as the suite has stored some documents.
  const QString sRecuado =
      "<?xml version=\"1.0\"?>\r\n" +
      QString(sProc).replace("<nfeProc versao", "<nfeProc\r\n  versao").replace("<infNFe", "\r\n  <infNFe");
  // The same invoice as nfeProc, inside an outer element, and with line breaks within and between
  // tags; all three must give the same values.
  for (const QString& sXml : {Doc.NfeProc(), "<nfeProcB2B>" + sProc + "</nfeProcB2B>", sRecuado}) {
    const auto Nota = LeNota(sXml);
    EXPECT_EQ(Nota->Versao(), tv200);
    EXPECT_EQ(Nota->Protocolo()->nProt(), "135160000000001");
    EXPECT_EQ(Nota->Protocolo()->DtHrAutorizacao(), DataHora(2010, 5, 3, 14, 25, 36));
    EXPECT_EQ(Nota->Identificacao()->dhEmi(), DataHora(2010, 5, 3));
  }

  // Without protocol: no number and no date, whether the document is bare or processed.
  Doc.sProt.clear();
  for (const QString& sXml : {Doc.NFe(), Doc.NfeProc()}) {
    const auto Nota = LeNota(sXml);
    EXPECT_TRUE(Nota->Protocolo()->nProt().isEmpty());
    EXPECT_TRUE(Nota->Protocolo()->DtHrAutorizacao().isNull());
    // The key does not depend on the protocol, so it is there for the bare and the processed form
    // alike.
    EXPECT_EQ(Nota->ChaveDeAcesso(), "35100512345678000195550010000000421000012340");
  }
}

TEST(LeitorNFe200, SecoesCDATAViramTexto)
{
  TDocumentoTeste Doc = Documento200();
  Doc.sDest.replace("<xNome>DESTINATARIO</xNome>", "<xNome><![CDATA[A & B <LTDA>]]></xNome>");
  // Two sections with plain text between them have to be joined into one value, in order and with
  // nothing lost.
  Doc.sInfAdic = "<infAdic><infAdFisco><![CDATA[x<y]]> e <![CDATA[x<y]]></infAdFisco>"
                 "<infCpl>ANTES <![CDATA[&amp;]]> DEPOIS</infCpl></infAdic>";
  const auto Nota = LeNota(Doc.NfeProc());
  EXPECT_EQ(Nota->Destinatario()->xNome(), "A & B <LTDA>");
  EXPECT_EQ(Nota->infAdFisco(), "x<y e x<y");
  // Inside a section &amp; is five plain characters, not an entity. The clean-up then turns its
  // ampersand into "e" and leaves "amp;", which gives "eamp;".
  EXPECT_EQ(Nota->infCpl(), "ANTES eamp; DEPOIS") << "the section's text as written, the ampersand cleaned";

  // The section's characters are escaped when its marks are removed, otherwise the "<" in 1<2
  // would be read as the start of a tag.
  EXPECT_EQ(TextoSemCDATA("<a><![CDATA[1<2 & 3>2]]></a>"), "<a>1&lt;2 &amp; 3&gt;2</a>");
  // The end mark comes before the start here, so it closes nothing, and a text without a complete
  // section is returned as it was.
  EXPECT_EQ(TextoSemCDATA("<a>]]><![CDATA[x</a>"), "<a>]]><![CDATA[x</a>");

  // A section without its end: the text cannot be read, and the reading ends.
  QString sErro;
  Doc.sInfAdic = "<infAdic><infCpl><![CDATA[sem fim</infCpl></infAdic>";
  LeNota(Doc.NfeProc(), &sErro);
  EXPECT_EQ(sErro, "Erro ao montar Nota");
}

TEST(LeitorNFe200, TextoQuebradoFalha)
{
  // The failures arise at different points: texts that are not XML or stop halfway, one with a
  // DOCTYPE, and well-formed ones with no NFe in the expected namespace.
  for (const QString& sXml :
       {QString(), QString("<"), QString("<NFe versao=\"2.00\">"), QString("nada"),
        QString("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY e \"x\">]>") + Documento200().NFe(),
        QString(Documento200().NFe()).replace("http://www.portalfiscal.inf.br/nfe", "urn:outro"),
        QString("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><protNFe/></nfeProc>")}) {
    SCOPED_TRACE(sXml.left(80).toStdString());
    TNotaFiscalEletronica Nota;
    TNFeSerializer Serializer;
    TXMLDocument Doc;
    QString sErro, sSaida;
    // The context is built over these locals, which therefore have to live until the reader has
    // returned and the checks are done.
    TContextoNFe Contexto{Nota, Doc, sErro, sSaida, Serializer};
    LeXML200(sXml, Contexto);
    EXPECT_EQ(sErro, "Erro ao montar Nota");
    // The reader marks the version even when it fails; without that a new document would still say
    // tv110.
    EXPECT_EQ(Nota.Versao(), tv200);
    // Empty, not fourteen zeros: SetCNPJ pads even an empty value, so this shows that the setter
    // was never called.
    EXPECT_TRUE(Nota.Emitente()->CNPJ().isEmpty());
    EXPECT_EQ(Nota.Produtos()->Count(), 0);
  }
}

TEST(LeitorNFe200, DocumentoDoLeiaute110)
{
  TDocumentoTeste Doc = Documento200();
  Doc.sVersao = "1.10";
  Doc.sIde.replace("<cNF>00001234</cNF>", "<cNF>000001234</cNF>");
  // With no digits after NFe there is no key to take from the Id, so it has to be worked out from
  // the fields.
  Doc.sId = "NFe";
  const auto Nota = LeNota(Doc.NfeProc());
  // LeXML200 by itself marks tv200, so the 1.10 seen here is set outside it, once the reading is
  // over.
  EXPECT_EQ(Nota->Versao(), tv110);
  EXPECT_EQ(Nota->Identificacao()->nNF(), 42);
  EXPECT_EQ(Nota->Produtos()->Count(), 1);
  // The first 34 digits are 35, 1005, the CNPJ, 55, 001 and 000000042. The comparison stops before
  // the emission form and the numeric code, which has nine digits in this document instead of
  // eight.
  EXPECT_EQ(Nota->ChaveDeAcesso().left(34), "3510051234567800019555001000000042");
}

// ---- identification and parties ----

TEST(LeitorNFe200, IdentificacaoDoLeiaute)
{
  TDocumentoTeste Doc = Documento200();
  Doc.sIde.replace("<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>")
      .replace("<finNFe>1</finNFe>", "<finNFe>3</finNFe>")
      .replace("<indPag>1</indPag>", "")
      .replace("<tpNF>1</tpNF>", "")
      .replace("<verProc>1.0</verProc>", "<verProc>1.0</verProc><dhCont>2010-05-03T10:00:00</dhCont><xJust>X</xJust>");
  const auto Nota = LeNota(Doc.NfeProc());
  const TIde* Ide = Nota->Identificacao();
  EXPECT_EQ(Ide->tpEmis(), feContingenciaFSDA);
  EXPECT_EQ(Ide->finNFe(), fnAjuste);
  // With the element missing the result is fpOutros, and a missing tpNF gives tnEntrada, although
  // the text removed had 1 in both.
  EXPECT_EQ(Ide->indPag(), fpOutros);
  EXPECT_EQ(Ide->tpNF(), tnEntrada);
  EXPECT_EQ(Ide->dhEmi(), DataHora(2010, 5, 3));
  EXPECT_TRUE(Ide->dhSaiEnt().isNull());
  EXPECT_EQ(Ide->dhCont(), DataHora(2010, 5, 3, 10, 0, 0));
  // The code is held as a number, so 00001234 loses its zeros and whoever writes it into a key
  // must fill it up again.
  EXPECT_EQ(Ide->cNF(), 1234);

  // The exit date is a date of its own; its time (hSaiEnt) is not read.
  Doc = Documento200();
  Doc.sIde.replace("<dEmi>2010-05-03</dEmi>",
                   "<dEmi>2010-05-03</dEmi><dSaiEnt>2010-05-04</dSaiEnt><hSaiEnt>10:00:00</hSaiEnt>");
  EXPECT_EQ(LeNota(Doc.NfeProc())->Identificacao()->dhSaiEnt(), DataHora(2010, 5, 4));
}

TEST(LeitorNFe200, PartesDoDocumento)
{
  TDocumentoTeste Doc = Documento200();
  Doc.sEmit.replace("<CNPJ>12345678000195</CNPJ>", "<CPF>12345678909</CPF>");
  // An empty CNPJ is no CNPJ; the recipient's address is read whatever the model.
  Doc.sDest.replace("<CNPJ>98765432000198</CNPJ>", "<CNPJ></CNPJ><CPF>123</CPF>");
  Doc.sIde.replace("<mod>55</mod>", "<mod>01</mod>");
  Doc.sIde.replace("</ide>", "<NFref><refNFP><cUF>35</cUF><CPF>12345678909</CPF><mod>04</mod></refNFP></NFref></ide>");
  const auto Nota = LeNota(Doc.NfeProc());
  // The issuer has only a CPF. The missing CNPJ still shows as zeros, since the setter fills an
  // empty value to 14 digits, so testing it for empty does not tell which of the two was given.
  EXPECT_EQ(Nota->Emitente()->CNPJ(), "00000000000000");
  EXPECT_EQ(Nota->Emitente()->CPF(), "12345678909");
  EXPECT_EQ(Nota->Destinatario()->TipoPessoa(), tpPessoaFisica);
  // 123 is filled to 11 digits, the width for tpPessoaFisica. A new recipient would give 14, so
  // the reader has to settle the person type as well as the number.
  EXPECT_EQ(Nota->Destinatario()->CNPJCPF(), "00000000123");
  EXPECT_EQ(Nota->Destinatario()->enderDest()->xLgr(), "RUA B");
  EXPECT_EQ(Nota->Destinatario()->IE(), "222333");
  EXPECT_EQ(Nota->Destinatario()->Email(), "a@b.com");
  ASSERT_EQ(Nota->Identificacao()->NFref()->Count(), 1);
  EXPECT_EQ(Nota->Identificacao()->NFref()->First()->RefNFP()->CNPJCPF(), "12345678909");
  // The entry was given as refNFP, so its RefNF part must stay untouched; empty text and not zeros
  // is the sign of that.
  EXPECT_TRUE(Nota->Identificacao()->NFref()->First()->RefNF()->CNPJ().isEmpty());
}

// ---- items ----

std::unique_ptr<TNotaFiscalEletronica> LeItens(const QString& sDet)
{
  TDocumentoTeste Doc = Documento200();
  // The given text takes the place of the whole item section, so the count in the result is the
  // number of these items that the reader kept.
  Doc.sDet = sDet;
  return LeNota(Doc.NfeProc());
}

TEST(LeitorNFe200, ICMSComecandoPeloGrupo40)
{
  // The groups of 3.10 are probed with ICMS40 first here: a later group overwrites it.
  const auto Nota =
      LeItens(ItemTeste("A", "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100</vBC>"
                             "<pICMS>18</pICMS><vICMS>18</vICMS></ICMS00><ICMS40><orig>1</orig>"
                             "<CST>41</CST><vICMS>5</vICMS><motDesICMS>1</motDesICMS></ICMS40></ICMS>") +
              ItemTeste("B", "<ICMS><ICMS40><orig>2</orig><CST>50</CST><vICMS>5</vICMS></ICMS40></ICMS>", {}, 2) +
              ItemTeste("C",
                        "<ICMS><ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST>"
                        "<vBCST>10</vBCST><pICMSST>18</pICMSST><vICMSST>1.8</vICMSST>"
                        "<pCredSN>1</pCredSN><vCredICMSSN>0.1</vCredICMSSN></ICMSSN201></ICMS>",
                        {}, 3) +
              ItemTeste("D",
                        "<ICMS><ICMS30><orig>0</orig><CST>30</CST><modBCST>6</modBCST>"
                        "<vBCST>10</vBCST></ICMS30></ICMS>",
                        {}, 4));
  ASSERT_EQ(Nota->Produtos()->Count(), 4);
  const TIcms* A = Nota->Produtos()->Items(0)->Imposto()->ICMS();
  // ICMS00 comes first in the text and ICMS40 second, yet 00 wins: the order in which the reader
  // looks for the groups decides, not the order in the document. The same goes for orig, where 0
  // replaces the 1 of ICMS40.
  EXPECT_EQ(A->CST(), "00");
  EXPECT_EQ(A->orig(), "0");
  EXPECT_DOUBLE_EQ(A->vICMS(), 18);
  const TIcms* B = Nota->Produtos()->Items(1)->Imposto()->ICMS();
  EXPECT_EQ(B->CST(), "50");
  EXPECT_DOUBLE_EQ(B->vICMS(), 0) << "the value of ICMS40 is not read";
  EXPECT_TRUE(B->motDesICMS().isEmpty());
  const TIcms* C = Nota->Produtos()->Items(2)->Imposto()->ICMS();
  EXPECT_EQ(C->CST(), "201");
  EXPECT_EQ(C->modBCST(), msMargemValorAgregado) << "the ST basis in its own property";
  // Also the value a new item starts with: the group has no modBC, and its modBCST must not end up
  // here.
  EXPECT_EQ(C->modBC(), miMargemValorAgregado);
  EXPECT_DOUBLE_EQ(C->vCredICMSSN(), 0.1);
  // A new item starts with msPrecoTabelado, so this value shows that the reader did set the
  // property.
  EXPECT_EQ(Nota->Produtos()->Items(3)->Imposto()->ICMS()->modBCST(), msPauta);
}

TEST(LeitorNFe200, ProdutoVeiculoEIPI)
{
  const auto Nota = LeItens(
      ItemTeste("V",
                "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100</vBC><pIPI>10</pIPI><vIPI>10</vIPI></IPITrib>"
                "<IPINT><CST>53</CST></IPINT></IPI><PISST><vBC>1</vBC><pPIS>2</pPIS><vPIS>0.02</vPIS></PISST>",
                "<DI><nDI>1</nDI><dDI>2010-05-01</dDI><adi><nAdicao>3</nAdicao></adi></DI>"
                "<veicProd><tpOp>7</tpOp><chassi>9BW</chassi><anoMod>2010</anoMod></veicProd>"
                "<comb><cProdANP></cProdANP></comb>") +
      ItemTeste("", "", {}, 2));
  // Two items were given, but the one whose first argument is empty is not kept.
  ASSERT_EQ(Nota->Produtos()->Count(), 1);
  const TProduto* P = Nota->Produtos()->First();
  EXPECT_EQ(P->veicProd()->tpOp(), toVendaConcessionaria) << "an unknown operation leaves it as created";
  EXPECT_EQ(P->veicProd()->chassi(), "9BW");
  EXPECT_EQ(P->veicProd()->anoMod(), 2010);
  EXPECT_EQ(P->DI()->nAdicao(), 3);
  EXPECT_EQ(P->DI()->dDI(), DataHora(2010, 5, 1));
  EXPECT_TRUE(P->cProdANP().isEmpty());
  // Both IPI groups are present and IPINT has the last word on the CST. It holds no amounts, so
  // the 10 read from IPITrib is still there on the next line.
  EXPECT_EQ(P->Imposto()->IPI()->CST(), "53");
  EXPECT_DOUBLE_EQ(P->Imposto()->IPI()->vIPI(), 10);
  EXPECT_DOUBLE_EQ(P->Imposto()->PisST()->vPIS(), 0.02);
  EXPECT_TRUE(P->CEST().isEmpty());
}

TEST(LeitorNFe200, DeclaracaoSemAdicao)
{
  const auto Nota =
      LeItens(ItemTeste("A", "", "<DI><nDI>7</nDI><dDI>2010-05-01</dDI></DI>") + ItemTeste("B", "", {}, 2));
  // The item after the incomplete declaration must be there too: a missing adi may end neither the
  // item nor the reading.
  ASSERT_EQ(Nota->Produtos()->Count(), 2);
  const TDI* DI = Nota->Produtos()->First()->DI();
  EXPECT_EQ(DI->nDI(), "7");
  EXPECT_EQ(DI->dDI(), DataHora(2010, 5, 1));
  // Zero stands for a missing addition, while the number and date of the declaration are kept.
  EXPECT_EQ(DI->nAdicao(), 0);
  EXPECT_EQ(DI->nSeqAdic(), 0);
}

// ---- totals, transport, billing, additional information ----

TEST(LeitorNFe200, TotaisTransporteECobranca)
{
  TDocumentoTeste Doc = Documento200();
  // With the totals gone the values read as zero and the sections after them are still read.
  Doc.sTotal.clear();
  // The CNPJ holds just a blank, which counts as none, so the carrier's number is taken from the
  // CPF.
  Doc.sTransp = "<transp><modFrete>4</modFrete><transporta><CNPJ> </CNPJ><CPF>12345678909</CPF><xNome>JOAO</xNome>"
                "</transporta><vol><qVol>1</qVol><esp>CX</esp></vol><vol><qVol>2</qVol></vol></transp>";
  Doc.sCobr = "<cobr><dup><nDup>1</nDup><dVenc>2010-06-03</dVenc><vDup>10</vDup></dup><dup><nDup/></dup>"
              "<dup><nDup>3</nDup><vDup>20</vDup></dup></cobr>";
  const auto Nota = LeNota(Doc.NfeProc());
  EXPECT_DOUBLE_EQ(Nota->TotalICMS()->vNF(), 0);
  EXPECT_DOUBLE_EQ(Nota->TotalICMS()->vICMS(), 0);
  EXPECT_EQ(Nota->Frete()->modFrete(), pcProprioDestinataio);
  EXPECT_EQ(Nota->Frete()->CNPFCPF(), "12345678909");
  // With two volumes the first one's values are kept: 1, neither the 2 of the second nor the sum
  // 3.
  EXPECT_EQ(Nota->Frete()->qVol(), 1);
  EXPECT_EQ(Nota->Frete()->esp(), "CX");
  // Of the three instalments the one with an empty nDup is dropped, so the one numbered 3 moves up
  // to index 1.
  ASSERT_EQ(Nota->Titulos()->Count(), 2);
  EXPECT_EQ(Nota->Titulos()->Items(1)->nDup(), "3");
  EXPECT_DOUBLE_EQ(Nota->Titulos()->Items(1)->vDup(), 20);

  // Tells the two own-transport codes apart: 4 above is the recipient's, 3 the sender's.
  Doc.sTransp = "<transp><modFrete>3</modFrete></transp>";
  EXPECT_EQ(LeNota(Doc.NfeProc())->Frete()->modFrete(), pcProprioRemetente);
}

TEST(LeitorNFe200, OpcoesDeImpressaoEObservacaoDoFisco)
{
  // The options are written as NAME=VALUE between semicolons, and names are matched by case:
  // pdesc=S switches nothing on, and PDESC with no value does not either. In the last case the
  // three pieces are joined before they are split, so PDE and SC=S become PDESC=S.
  struct
  {
    const char* sInfAdic;
    bool bPerDesc, bValDesc, bTotDesc;
    const char* sImpCRT;
    int nEntradas;
    const char* sRegDpec;
  } Casos[] = {
      {"<obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;VDESC=N;IMPCRT=S</xTexto></obsCont>", true, false, false, "S", 3,
       ""},
      {"<obsCont xCampo=\"OUTRO\"><xTexto>PDESC=S;VDESC=N;IMPCRT=S</xTexto></obsCont>", true, false, true, "S", 3, ""},
      {"<obsCont xCampo=\"OBSZEP\"><xTexto>pdesc=S;TDESC=S;PDESC;</xTexto></obsCont>"
       "<obsFisco xCampo=\"DPEC\"><xTexto>REG-1</xTexto></obsFisco>",
       false, false, true, "N", 2, "REG-1"},
      {"", false, false, true, "N", 0, ""},
      // The pieces OBSZEP2, OBSZEP3 go on with the text as they are, whatever the cut.
      {"<obsCont xCampo=\"OBSZEP\"><xTexto>OBS=AO SETOR</xTexto></obsCont><obsCont xCampo=\"OBSZEP2\"><xTexto>"
       ";PORTAO 2;PDE</xTexto></obsCont><obsCont xCampo=\"OBSZEP3\"><xTexto>SC=S;IMPCRT=S</xTexto></obsCont>"
       "<obsFisco xCampo=\"REGDPEC\"><xTexto>REG-2</xTexto></obsFisco>",
       true, false, false, "S", 2, "REG-2"},
  };
  for (const auto& Caso : Casos) {
    SCOPED_TRACE(Caso.sInfAdic);
    TDocumentoTeste Doc = Documento200();
    Doc.sInfAdic = QString("<infAdic><infCpl>X</infCpl>%1</infAdic>").arg(Caso.sInfAdic);
    const auto Nota = LeNota(Doc.NfeProc());
    EXPECT_EQ(Nota->ImpPerDesc(), Caso.bPerDesc);
    EXPECT_EQ(Nota->ImpValDesc(), Caso.bValDesc);
    // The name of the obsCont matters only for this flag: PDESC and IMPCRT also work under OUTRO.
    // With no OBSZEP the flag is true, though a new document has false; with OBSZEP it takes
    // TDESC=S to make it true.
    EXPECT_EQ(Nota->ImpTotDesc(), Caso.bTotDesc);
    EXPECT_EQ(Nota->ImpCRT(), Caso.sImpCRT);
    // Counts the options split out of the text, not the obsCont elements: the single element of
    // the first case gives 3, and in the third case the piece without a value is left out, which
    // gives 2.
    EXPECT_EQ(Nota->ObsCont()->Count(), Caso.nEntradas);
    // Either DPEC or REGDPEC as the name of the obsFisco fills this; without one of them it stays
    // empty.
    EXPECT_EQ(Nota->RegDpec(), Caso.sRegDpec);
  }
}
} // namespace
