// Layout 3.10 reader: the published documents, the frame (text preparation, wrapping, protocol,
// access key, failures), identification and parties.
#include "tests/fiscal/nfe310/LeitorTeste.h"

#include "fiscal/nfe310/LeitorNFe310.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Holds no state: each TEsperadoAmostra below becomes one run of the test, so a new document needs
// only a new row.
class AmostrasNFe310 : public testing::TestWithParam<TEsperadoAmostra>
{};

TEST_P(AmostrasNFe310, LeCamposEItensComoOXML) { ConfereAmostra(GetParam(), tv310); }

// Documents without a protocol expect an empty number and a null date, and a recipient without a
// document number expects eleven zeros. Runs are named by position (doc0, doc1), so a row inserted
// in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AmostrasNFe310,
    testing::Values(
        TEsperadoAmostra{"samples/nfe-3.10/2017protocoled.xml", "35170358716523000119550010000000301000000300", 30,
                         "55", "58716523000119", "02536490000170", DataHora(2017, 3, 15, 18, 10, 30), 19466.30, 2335.96,
                         pcDestinatario, 1, 1, "135170001136476", DataHora(2017, 3, 16, 15, 50, 2)},
        TEsperadoAmostra{"samples/nfe-3.10/nfe_v310.xml", "35170358716523000119550010000000301000000300", 30, "55",
                         "58716523000119", "02536490000170", DataHora(2017, 3, 15, 18, 10, 30), 19466.30, 2335.96,
                         pcDestinatario, 1, 1, "", QDateTime()},
        TEsperadoAmostra{"samples/nfe-3.10/mod55-nfe.xml", "35150300822602000124550010009923461099234656", 992346, "55",
                         "00822602000124", "99999999000191", DataHora(2015, 3, 27, 9, 40, 0), 689.91, 0, pcDestinatario,
                         7, 5, "135150001686732", DataHora(2015, 3, 27, 16, 50, 50)},
        TEsperadoAmostra{"samples/nfe-3.10/mod55-nfe_4_fsda.xml", "35150300822602000124550010009923461099234656",
                         992346, "55", "00822602000124", "99999999000191", DataHora(2015, 3, 27, 9, 40, 0), 689.91, 0,
                         pcDestinatario, 7, 5, "", QDateTime()},
        // Consumer invoices: no recipient, or one identified by CPF.
        TEsperadoAmostra{"samples/nfe-3.10/NFCeHom2.xml", "41170410422724000187650010000005101000010235", 510, "65",
                         "10422724000187", "00000000000", DataHora(2017, 4, 12, 17, 14, 7), 1500.00, 0, pcSemFrete, 0,
                         1, "141170000192238", DataHora(2017, 4, 12, 17, 14, 28)},
        TEsperadoAmostra{"samples/nfe-3.10/NFCeProd1.xml", "41170410422724000187650010000000071000012588", 7, "65",
                         "10422724000187", "00000000000", DataHora(2017, 4, 27, 13, 25, 44), 9.90, 0, pcSemFrete, 0, 1,
                         "141170488039743", DataHora(2017, 4, 27, 13, 25, 46)},
        TEsperadoAmostra{"samples/nfe-3.10/nfce_com_qrcode_v310.xml", "53151158716523000119650010000001752000001754",
                         175, "65", "58716523000119", "60362219591", DataHora(2015, 11, 13, 11, 8, 2), 10.00, 1.80,
                         pcSemFrete, 0, 1, "", QDateTime()}),
    [](const auto& Info) { return "doc" + std::to_string(Info.index); });

TEST(LeitorNFe310, AmostrasComDetalhesDoLeiaute)
{
  const auto Sda = LeNota(TextoAmostra("samples/nfe-3.10/mod55-nfe_4_fsda.xml"));
  // FS-DA (5) is kept, so the key computed for such a document carries that form.
  EXPECT_EQ(Sda->Identificacao()->tpEmis(), feContingenciaFSDA);
  EXPECT_EQ(Sda->Identificacao()->indPag(), fpAPrazo);
  EXPECT_EQ(Sda->Titulos()->First()->nDup(), "992346");
  // A due date has no time of day, so midnight is expected, which is what DataHora gives when the
  // hour is left out.
  EXPECT_EQ(Sda->Titulos()->First()->dVenc(), DataHora(2015, 4, 24));

  // A consumer invoice that names its buyer's address has it read.
  const auto NFCe = LeNota(TextoAmostra("samples/nfe-3.10/nfce_com_qrcode_v310.xml"));
  EXPECT_EQ(NFCe->Destinatario()->TipoPessoa(), tpPessoaFisica);
  EXPECT_EQ(NFCe->Destinatario()->enderDest()->xLgr(), "R. Tobias da Silva");
  EXPECT_EQ(NFCe->Identificacao()->tpEmis(), feContingenciaOFF);
}

// ---- frame ----

TEST(LeitorNFe310, ProtocoloEmDocumentoProcessadoNuOuEnvelopado)
{
  TDocumentoTeste Doc = Documento310();
  Doc.sProt = ProtocoloTeste("2016-03-10T14:25:30-03:00");
  // An XML declaration may stand only at the very start of a text, so it is cut off before the
  // document is put inside an envelope.
  const QString sSemDeclaracao = QString(Doc.NfeProc()).remove(0, Doc.NfeProc().indexOf("<nfeProc"));
  // The same document comes plain, in an envelope with a further element after it, and in an
  // upper-case envelope without a declaration; all three must read alike.
  for (const QString& sXml :
       {Doc.NfeProc(), "<?xml version=\"1.0\"?><nfeProcB2B>" + sSemDeclaracao + "<NFeB2BFin>x</NFeB2BFin></nfeProcB2B>",
        "<NFEPROCB2B>" + sSemDeclaracao + "</NFEPROCB2B>"}) {
    const auto Nota = LeNota(sXml);
    EXPECT_EQ(Nota->Versao(), tv310);
    EXPECT_EQ(Nota->Protocolo()->nProt(), "135160000000001");
    // The expected time repeats the written digits, 14:25:30, with no shift for the -03:00.
    EXPECT_EQ(Nota->Protocolo()->DtHrAutorizacao(), DataHora(2016, 3, 10, 14, 25, 30));
    EXPECT_EQ(Nota->Emitente()->xNome(), "EMITENTE");
  }

  // A bare NFe is read as a processed document without protocol: no number, no date.
  for (const QString& sXml : {Doc.NFe(), "<?xml version=\"1.0\"?>" + Doc.NFe()}) {
    const auto Nota = LeNota(sXml);
    // Here the only versao attribute stands on infNFe, as there is no nfeProc around it.
    EXPECT_EQ(Nota->Versao(), tv310);
    EXPECT_TRUE(Nota->Protocolo()->nProt().isEmpty());
    EXPECT_TRUE(Nota->Protocolo()->DtHrAutorizacao().isNull());
    EXPECT_EQ(Nota->ChaveDeAcesso(), "35160312345678000195550010000000421000012340");
    EXPECT_EQ(Nota->Identificacao()->nNF(), 42);
  }
}

TEST(LeitorNFe310, ChaveTiradaDoIdDoInfNFe)
{
  TDocumentoTeste Doc = Documento310();
  // Whatever follows "NFe" is stored as it stands: these twenty digits are kept although a full
  // key has 44.
  Doc.sId = "NFe12345678901234567";
  EXPECT_EQ(LeNota(Doc.NfeProc())->ChaveArmazenada(), "12345678901234567");

  // Without a key in the Id the key is built from the document's fields.
  Doc.sId = "NFe";
  // The 43 characters compared are 35, 1603, the CNPJ, 55, 001, 000000042, 1 and 00001234, taken
  // from ide and emit. The last one, the check digit, is covered only by the length.
  const QString sChave = LeNota(Doc.NfeProc())->ChaveDeAcesso();
  EXPECT_EQ(sChave.size(), 44);
  EXPECT_TRUE(sChave.startsWith("3516031234567800019555001000000042100001234")) << sChave.toStdString();
}

TEST(LeitorNFe310, QuebraDeLinhaSeguidaDeBrancoSomeAntesDaLeitura)
{
  TDocumentoTeste Doc = Documento310();
  Doc.sInfAdic = "<infAdic><infCpl>PRIMEIRA\r\n LINHA\r\nSEGUNDA</infCpl></infAdic>";
  // The first break goes away together with the blank after it, joining the words; the second has
  // no blank after it and becomes one space.
  EXPECT_EQ(LeNota(Doc.NfeProc())->infCpl(), "PRIMEIRALINHA SEGUNDA");
}

TEST(LeitorNFe310, TextoQuebradoFalhaSemDerrubarALeitura)
{
  const QString sNamespace = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
  // The replacement removes every occurrence, on nfeProc and on NFe, so the elements end up in no
  // namespace at all.
  const QString sProcSemNamespace = QString(Documento310().NfeProc()).replace(sNamespace, "");
  // Well formed, and the declared entity is not even used in the body: the DOCTYPE alone must make
  // the read fail.
  const QString sComDoctype = "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x \"EMITENTE\">]>" +
                              QString(Documento310().NfeProc()).remove(0, Documento310().NfeProc().indexOf("<nfeProc"));
  QString sTextoComFilho = Documento310().NfeProc();
  // Puts an element where the reader expects plain text, which is well formed but cannot be taken
  // as a value.
  sTextoComFilho.replace("<cUF>35</cUF>", "<cUF><x>35</x></cUF>");
  // Ranges from an empty text and cut-off tags to a processed document with no NFe and, as the
  // last one, a det that is never closed.
  for (const QString& sXml : {QString(), QString("<"), QString("x"), QString("<NFe versao=\"3.10\""),
                              QString("<nfeProc><NFe versao=\"3.10\">"), QString("<NFe versao=\"3.10\"></NFe"),
                              QString("<nfeProc/>"), sProcSemNamespace, sComDoctype, sTextoComFilho,
                              QString(Documento310().NfeProc()).replace("<det ", "<det><det ")}) {
    SCOPED_TRACE(sXml.left(120).toStdString());
    // Everything the reader writes to is created anew for each text, so no result carries over.
    // LeXML310 is called directly because it has to deal with such texts itself.
    TNotaFiscalEletronica Nota;
    TNFeSerializer Serializer;
    TXMLDocument Doc;
    QString sErro, sSaida;
    TContextoNFe Contexto{Nota, Doc, sErro, sSaida, Serializer};
    LeXML310(sXml, Contexto);
    EXPECT_EQ(sErro, "Erro ao montar Nota");
    // An empty text or "x" names no layout, so the reader has to set the version even when it
    // reads nothing.
    EXPECT_EQ(Nota.Versao(), tv310);
  }

  // Through the serializer as well: the failure is reported, the document keeps its layout.
  QString sErro;
  // Passing sErro tells LeNota not to demand success.
  const auto Nota = LeNota(sProcSemNamespace, &sErro);
  EXPECT_EQ(sErro, "Erro ao montar Nota");
  EXPECT_EQ(Nota->Versao(), tv310);
}

// ---- identification ----

struct TCasoIde
{
  // Exact piece of the ide of Documento310 that sPara replaces; it has to occur there.
  const char* sDe;
  // Also labels the case in failure messages; an empty text removes the element.
  const char* sPara;
  // Receives the identification as read from the altered document.
  std::function<void(const TIde&)> Confere;
};

TEST(LeitorNFe310, ConversoesECodigosDaIdentificacao)
{
  // A case with equal texts reads the base document unaltered. Numbers must parse as a whole: "3A"
  // and "12,5" give 0, not 3 or 12. A date without time gives midnight and "ontem" a null moment.
  // Removed elements have defaults too: fpOutros for indPag, tnEntrada for tpNF.
  const TCasoIde Casos[] = {
      {"<cNF>00001234</cNF>", "<cNF>00001234</cNF>", [](const TIde& I) { EXPECT_EQ(I.cNF(), 1234); }},
      {"<cUF>35</cUF>", "<cUF>3A</cUF>", [](const TIde& I) { EXPECT_EQ(I.cUF(), 0); }},
      {"<nNF>42</nNF>", "<nNF>12,5</nNF>", [](const TIde& I) { EXPECT_EQ(I.nNF(), 0); }},
      {"<dhEmi>2016-03-10T14:25:30-03:00</dhEmi>", "<dhEmi>2016-03-10</dhEmi>",
       [](const TIde& I) { EXPECT_EQ(I.dhEmi(), DataHora(2016, 3, 10)); }},
      {"<dhEmi>2016-03-10T14:25:30-03:00</dhEmi>", "<dhEmi>ontem</dhEmi>",
       [](const TIde& I) { EXPECT_TRUE(I.dhEmi().isNull()); }},
      {"<dhEmi>2016-03-10T14:25:30-03:00</dhEmi>", "<dhEmi>2016-03-10T14:25:30-03:00</dhEmi><dhSaiEnt/>",
       [](const TIde& I) {
         // The empty dhSaiEnt right after it must neither disturb dhEmi nor produce a date of its
         // own.
         EXPECT_EQ(I.dhEmi(), DataHora(2016, 3, 10, 14, 25, 30));
         EXPECT_TRUE(I.dhSaiEnt().isNull());
       }},
      // The contingency moment as the layout writes it, and as a plain date.
      {"<verProc>1.0</verProc>",
       "<verProc>1.0</verProc><dhCont>2016-03-10T09:15:00-03:00</dhCont><xJust>SEM "
       "CONEXAO</xJust>",
       [](const TIde& I) {
         // As with dhEmi, the written time is kept and the offset does not shift it.
         EXPECT_EQ(I.dhCont(), DataHora(2016, 3, 10, 9, 15, 0));
         EXPECT_EQ(I.xJust(), "SEM CONEXAO");
       }},
      {"<verProc>1.0</verProc>", "<verProc>1.0</verProc><dhCont>2016-03-10</dhCont>",
       [](const TIde& I) { EXPECT_EQ(I.dhCont(), DataHora(2016, 3, 10)); }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>", [](const TIde& I) { EXPECT_EQ(I.tpEmis(), feContingenciaNFCE); }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>", [](const TIde& I) { EXPECT_EQ(I.tpEmis(), feContingenciaFSDA); }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>7</tpEmis>", [](const TIde& I) { EXPECT_EQ(I.tpEmis(), feSVCRS); }},
      {"<finNFe>1</finNFe>", "<finNFe>4</finNFe>", [](const TIde& I) { EXPECT_EQ(I.finNFe(), fnDevolucaoRetorno); }},
      {"<finNFe>1</finNFe>", "<finNFe>3</finNFe>", [](const TIde& I) { EXPECT_EQ(I.finNFe(), fnAjuste); }},
      {"<indPag>1</indPag>", "", [](const TIde& I) { EXPECT_EQ(I.indPag(), fpOutros); }},
      {"<indPag>1</indPag>", "<indPag>0</indPag>", [](const TIde& I) { EXPECT_EQ(I.indPag(), fpAVista); }},
      {"<tpImp>1</tpImp>", "<tpImp>2</tpImp>", [](const TIde& I) { EXPECT_EQ(I.tpImp(), tiPaisagem); }},
      {"<tpNF>1</tpNF>", "", [](const TIde& I) { EXPECT_EQ(I.tpNF(), tnEntrada); }},
      {"<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>", [](const TIde& I) { EXPECT_EQ(I.tpAmb(), taProducao); }},
      {"<procEmi>0</procEmi>", "<procEmi>3</procEmi>",
       [](const TIde& I) { EXPECT_EQ(I.procEmi(), peAvulsaAplicativoFisco); }},
      // Not read in this layout.
      {"<indPres>1</indPres>", "<indPres>4</indPres><indIntermed>1</indIntermed>",
       [](const TIde& I) {
         // The text holds 4, 1 and 1 for these three (idDest comes from the base document), yet
         // the model must stay at its empty values.
         EXPECT_TRUE(I.indPres().isEmpty());
         EXPECT_EQ(I.idDest(), 0);
         EXPECT_EQ(I.indIntermed(), 0);
       }},
  };
  for (const TCasoIde& Caso : Casos) {
    SCOPED_TRACE(Caso.sPara);
    TDocumentoTeste Doc = Documento310();
    // Without this check, a change to Documento310 could leave the replacement without effect and
    // the case would test the unaltered document.
    ASSERT_TRUE(Doc.sIde.contains(Caso.sDe));
    Doc.sIde.replace(Caso.sDe, Caso.sPara);
    // The note is a temporary that lives until the end of this statement, so Confere may use the
    // reference but must not keep it.
    Caso.Confere(*LeNota(Doc.NfeProc())->Identificacao());
  }
}

TEST(LeitorNFe310, DocumentosReferenciados)
{
  TDocumentoTeste Doc = Documento310();
  // One reference of each kind, placed at the end of ide, so that position in the list tells them
  // apart below.
  Doc.sIde.replace("</ide>",
                   "<NFref><refNFe>35160312345678000195550010000000411000012345</refNFe></NFref>"
                   "<NFref><refNFP><cUF>35</cUF><AAMM>1602</AAMM><CPF>12345678909</CPF><IE>ISENTO</IE><mod>04</mod>"
                   "<serie>0</serie><nNF>7</nNF></refNFP></NFref>"
                   "<NFref><refNF><cUF>35</cUF><AAMM>1601</AAMM><CNPJ>12345678000195</CNPJ><mod>01</mod>"
                   "<serie>2</serie><nNF>99</nNF></refNF></NFref>"
                   "<NFref><refECF><mod>2D</mod><nECF>001</nECF><nCOO>000123</nCOO></refECF></NFref></ide>");
  const auto Nota = LeNota(Doc.NfeProc());
  const auto* Refs = Nota->Identificacao()->NFref();
  // Has to stop the test when it fails, since the lines below access positions 0 to 3.
  ASSERT_EQ(Refs->Count(), 4);
  EXPECT_EQ(Refs->Items(0)->refNFe(), "35160312345678000195550010000000411000012345");
  // The objects for the other kinds exist in every reference and read as empty or 0, so they can
  // be queried without a null check.
  EXPECT_TRUE(Refs->Items(0)->RefNF()->CNPJ().isEmpty());
  EXPECT_EQ(Refs->Items(0)->RefNFP()->nNF(), 0);
  EXPECT_TRUE(Refs->Items(0)->RefECF()->nCOO().isEmpty());
  EXPECT_EQ(Refs->Items(1)->RefNFP()->CNPJCPF(), "12345678909");
  EXPECT_EQ(Refs->Items(1)->RefNFP()->IE(), "ISENTO");
  // The model code is text and keeps its leading zero, whereas series and number are compared as
  // numbers.
  EXPECT_EQ(Refs->Items(1)->RefNFP()->modelo(), "04");
  EXPECT_EQ(Refs->Items(1)->RefNFP()->nNF(), 7);
  EXPECT_EQ(Refs->Items(2)->RefNF()->AAMM(), "1601");
  EXPECT_EQ(Refs->Items(2)->RefNF()->serie(), 2);
  EXPECT_EQ(Refs->Items(2)->RefNF()->nNF(), 99);
  // Kept as text as well: "000123" must not become 123.
  EXPECT_EQ(Refs->Items(3)->RefECF()->nCOO(), "000123");
}

// ---- parties ----

TEST(LeitorNFe310, EmitenteComCNPJOuCPF)
{
  TDocumentoTeste Doc = Documento310();
  auto Nota = LeNota(Doc.NfeProc());
  EXPECT_EQ(Nota->Emitente()->CNPJ(), "12345678000195");
  // The document number that is missing reads as zeros in its full width, eleven for a CPF and
  // fourteen for a CNPJ, not as an empty text.
  EXPECT_EQ(Nota->Emitente()->CPF(), "00000000000");
  EXPECT_EQ(Nota->Emitente()->enderEmit()->cMun(), 3550308);
  // The postal code is a number in the model, so 01310100 loses its leading zero.
  EXPECT_EQ(Nota->Emitente()->enderEmit()->CEP(), 1310100);
  EXPECT_EQ(Nota->Emitente()->CRT(), "3");

  Doc.sEmit.replace("<CNPJ>12345678000195</CNPJ>", "<CPF>12345678909</CPF>");
  Nota = LeNota(Doc.NfeProc());
  EXPECT_EQ(Nota->Emitente()->CNPJ(), "00000000000000");
  EXPECT_EQ(Nota->Emitente()->CPF(), "12345678909");
}

TEST(LeitorNFe310, DestinatarioPorDocumentoEModelo)
{
  TDocumentoTeste Doc = Documento310();
  auto Nota = LeNota(Doc.NfeProc());
  // Belongs to the note just read. Nota receives another one further down, so the later checks ask
  // Nota again instead of using this pointer.
  const TDestinatario* Dest = Nota->Destinatario();
  EXPECT_EQ(Dest->TipoPessoa(), tpPessoaJuridica);
  EXPECT_EQ(Dest->CNPJCPF(), "98765432000198");
  EXPECT_EQ(Dest->enderDest()->xLgr(), "RUA B");
  // The blank in "222 333" is dropped.
  EXPECT_EQ(Dest->IE(), "222333");
  EXPECT_EQ(Dest->ISUF(), "9");
  EXPECT_EQ(Dest->Email(), "a@b.com");

  TDocumentoTeste ComCPF = Documento310();
  ComCPF.sDest.replace("<CNPJ>98765432000198</CNPJ>", "<CPF>12345678909</CPF>");
  Nota = LeNota(ComCPF.NfeProc());
  EXPECT_EQ(Nota->Destinatario()->TipoPessoa(), tpPessoaFisica);
  EXPECT_EQ(Nota->Destinatario()->CNPJCPF(), "12345678909");

  // With neither CNPJ nor CPF the recipient counts as a natural person with eleven zeros, the same
  // value the anonymous consumer invoices above expect.
  TDocumentoTeste SemDocumento = Documento310();
  SemDocumento.sDest.replace("<CNPJ>98765432000198</CNPJ>", "");
  Nota = LeNota(SemDocumento.NfeProc());
  EXPECT_EQ(Nota->Destinatario()->TipoPessoa(), tpPessoaFisica);
  EXPECT_EQ(Nota->Destinatario()->CNPJCPF(), "00000000000");

  // A consumer invoice: the address when the document gives one; another model: never.
  struct
  {
    // Takes the place of 55 in the mod element.
    const char* sModelo;
    // When false, the whole enderDest is cut out of the recipient.
    bool bComEndereco;
    // Empty when no address is to be read; the expected ISUF is derived from it too.
    const char* sRuaEsperada;
  } Casos[] = {{"65", true, "RUA B"}, {"65", false, ""}, {"59", true, "RUA B"}, {"01", true, ""}};
  for (const auto& Caso : Casos) {
    SCOPED_TRACE(Caso.sModelo);
    TDocumentoTeste Consumidor = Documento310();
    Consumidor.sIde.replace("<mod>55</mod>", QString("<mod>%1</mod>").arg(Caso.sModelo));
    // The 12 is the length of the closing tag "</enderDest>", so the cut runs from the start of
    // the opening tag to the end of the closing one.
    if (!Caso.bComEndereco)
      Consumidor.sDest.remove(Consumidor.sDest.indexOf("<enderDest>"),
                              Consumidor.sDest.indexOf("</enderDest>") + 12 - Consumidor.sDest.indexOf("<enderDest>"));
    Nota = LeNota(Consumidor.NfeProc());
    EXPECT_EQ(Nota->Destinatario()->enderDest()->xLgr(), Caso.sRuaEsperada);
    // Each of these texts holds ISUF 9, but it is expected only together with the address: model
    // 65 without one and model 01 both give an empty ISUF.
    EXPECT_EQ(Nota->Destinatario()->ISUF(), QString(Caso.sRuaEsperada).isEmpty() ? "" : "9");
    // The name does not depend on the model or on the address.
    EXPECT_EQ(Nota->Destinatario()->xNome(), "DESTINATARIO");
  }
}
} // namespace
