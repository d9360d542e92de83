// Layout 4.00 reader: the document, identification, parties, protocol, totals, transport,
// billing, additional information and purchase.
#include "fiscal/model/NFeSerializer.h"
#include "tests/fiscal/model/DocumentosTeste.h"
#include "tests/support/DataHoraEscrita.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

namespace {
// One row of the sample table: a file and the values its reading must give. Rows are filled by
// position, so the order of the fields is the order of the values in the table. Neighbours of the
// same type, such as vNF, vICMS and vST, can be swapped without the compiler noticing.
struct TEsperadoDocumento
{
  const char* sArquivo;
  // Digits alone, without the "NFe" that stands before them in the Id attribute.
  const char* sChave;
  // A double compared exactly, which holds because whole numbers of this size have an exact
  // double.
  double nNF;
  int serie;
  const char* sModelo;
  const char* sCNPJEmitente;
  const char* sCNPJCPFDestinatario; // as the model stores it
  QDateTime dhEmi;
  double vNF, vICMS, vST;
  TModalidadeFrete modFrete;
  int nTitulos, nItens;
  // Empty for a document without a protocol; dhAutorizacao is then the null SemData.
  const char* sProtocolo;
  QDateTime dhAutorizacao;
};

// Builds expected values through the same helper as the conversion tests, so they stand for the
// date and time as written, with the offset left out.
QDateTime DH(int a, int m, int d, int h, int mi, int s) { return DataHoraEscrita(a, m, d, h, mi, s); }

// Carries no state of its own; it ties the row type to the test so that the table below can be
// instantiated for it.
class DocumentosReais : public testing::TestWithParam<TEsperadoDocumento>
{};

// Runs once per row of the table. The checks are EXPECT, so one wrong field does not hide the
// others of the same document.
TEST_P(DocumentosReais, LeOsCamposDoDocumento)
{
  const TEsperadoDocumento& E = GetParam();
  TNotaFiscalEletronica Nota;
  LeSemErro(TextoFixture(E.sArquivo), Nota);
  EXPECT_EQ(Nota.Versao(), tv400);
  EXPECT_EQ(Nota.ChaveDeAcesso(), E.sChave);
  EXPECT_EQ(Nota.Identificacao()->nNF(), E.nNF);
  EXPECT_EQ(Nota.Identificacao()->serie(), E.serie);
  EXPECT_EQ(Nota.Identificacao()->modNF(), E.sModelo);
  EXPECT_EQ(Nota.Emitente()->CNPJ(), E.sCNPJEmitente);
  EXPECT_EQ(Nota.Destinatario()->CNPJCPF(), E.sCNPJCPFDestinatario);
  EXPECT_EQ(Nota.Identificacao()->dhEmi(), E.dhEmi);
  // Amounts are compared with the few-ulp tolerance of EXPECT_DOUBLE_EQ, since values such as
  // 347.28 have no exact binary form.
  EXPECT_DOUBLE_EQ(Nota.TotalICMS()->vNF(), E.vNF);
  EXPECT_DOUBLE_EQ(Nota.TotalICMS()->vICMS(), E.vICMS);
  EXPECT_DOUBLE_EQ(Nota.TotalICMS()->vST(), E.vST);
  EXPECT_EQ(Nota.Frete()->modFrete(), E.modFrete);
  // The counts cover the whole lists, so a title or item dropped or read twice shows here even
  // though the contents are not compared.
  EXPECT_EQ(Nota.Titulos()->Count(), E.nTitulos);
  EXPECT_EQ(Nota.Produtos()->Count(), E.nItens);
  EXPECT_EQ(Nota.Protocolo()->nProt(), E.sProtocolo);
  EXPECT_EQ(Nota.Protocolo()->DtHrAutorizacao(), E.dhAutorizacao);
}

// A default QDateTime is null and equals another null one, so a row can state that no
// authorisation date was read.
const QDateTime SemData;

// The key and the elements need not agree, and the model must follow the elements. In
// exemplo_xml_envia_lote_modelo_55.xml the key holds CNPJ 05730928000145 and model 65, yet
// 42530613000180 and "55" are expected, from emit and ide. A recipient with neither CNPJ nor CPF
// is stored as eleven zeros. The last row has a protocol number but a null date, so one may come
// without the other. Tests are named by position, doc0 onwards, so a row put in the middle renames
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DocumentosReais,
    testing::Values(
        TEsperadoDocumento{"samples/nfe-4.00/26180875335849000115550010000016871192213331-nfe.xml",
                           "26180875335849000115550010000016871192213331", 1687, 1, "55", "75335849000115",
                           "37148260000119", DH(2018, 8, 16, 16, 28, 18), 5780.00, 0, 0, pcDestinatario, 2, 3,
                           "126180042806970", DH(2018, 8, 16, 16, 45, 5)},
        TEsperadoDocumento{"samples/nfe-4.00/35180834128745000152550010000474281920007498-nfe.xml",
                           "35180834128745000152550010000474281920007498", 47428, 1, "55", "34128745000152",
                           "68161525650", DH(2018, 8, 7, 9, 19, 15), 347.28, 41.67, 0, pcEmitente, 1, 6,
                           "135180527657478", DH(2018, 8, 7, 9, 19, 31)},
        TEsperadoDocumento{"samples/nfe-4.00/35180834128745000152550010000476051695511860-nfe.xml",
                           "35180834128745000152550010000476051695511860", 47605, 1, "55", "34128745000152",
                           "57647232000153", DH(2018, 8, 15, 16, 16, 57), 610.37, 61.63, 96.77, pcEmitente, 0, 4,
                           "135180550847249", DH(2018, 8, 15, 16, 17, 15)},
        TEsperadoDocumento{"samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml",
                           "35180834128745000152550010000476491552806942", 47649, 1, "55", "34128745000152",
                           "97493746000116", DH(2018, 8, 17, 9, 6, 43), 879.68, 97.39, 47.95, pcEmitente, 1, 16,
                           "135180555849149", DH(2018, 8, 17, 9, 7, 11)},
        TEsperadoDocumento{"samples/nfe-4.00/35180834128745000152550010000476861118934859-nfe.xml",
                           "35180834128745000152550010000476861118934859", 47686, 1, "55", "34128745000152",
                           "95398560000152", DH(2018, 8, 17, 15, 28, 31), 3251.92, 353.56, 263.58, pcEmitente, 1, 41,
                           "135180557351415", DH(2018, 8, 17, 15, 29, 34)},
        TEsperadoDocumento{"samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml",
                           "41170706117473000150550010000463201612756527", 46320, 1, "55", "06117473000150",
                           "27373722000148", DH(2017, 7, 12, 9, 45, 50), 84.90, 0, 0, pcEmitente,
                           0, 1, "141170000487910", DH(2017, 7, 12, 10, 3, 59)},
        // Export to a foreign buyer: no CNPJ nor CPF.
        TEsperadoDocumento{"samples/nfe-4.00/42210775277525000178550030000266631762885493-procNFe.xml",
                           "42210775277525000178550030000266631762885493", 26663, 3, "55", "75277525000178",
                           "00000000000", DH(2021, 7, 22, 15, 5, 23), 95700.68, 16726.76, 0, pcSemFrete,
                           0, 3, "342210134258589", DH(2021, 7, 22, 15, 55, 43)},
        TEsperadoDocumento{"samples/nfe-4.00/42220575277525000178550030000292481295366801-procNFe.xml",
                           "42220575277525000178550030000292481295366801", 29248, 3, "55", "75277525000178",
                           "00000000000", DH(2022, 5, 27, 8, 52, 4), 64237.04, 0, 0, pcEmitente,
                           1, 2, "342220106391922", DH(2022, 5, 27, 13, 53, 15)},
        // Bare NFe documents: no protocol, no authorisation date.
        TEsperadoDocumento{"samples/nfe-4.00/exemplo_xml_envia_lote_modelo_55.xml",
                           "43211105730928000145650010000002401717268120", 240, 1, "55", "42530613000180",
                           "07134266000176", DH(2021, 11, 11, 18, 56, 55), 1.00, 0, 0, pcSemFrete, 0, 1, "", SemData},
        TEsperadoDocumento{"samples/nfe-4.00/exemplo_xml_envia_lote_modelo_65.xml",
                           "43211105730928000145650010000002401717268120", 240, 1, "65", "42530613000180",
                           "00000000000", DH(2021, 11, 11, 18, 56, 55), 1.00, 0, 0, pcSemFrete, 0, 1, "", SemData},
        TEsperadoDocumento{"samples/nfe-4.00/nfce_65_proc.xml", "42200310845180000166550010000016291182910232", 1629, 1,
                           "65", "10845180000166", "18191228000171", DH(2020, 3, 24, 13, 33, 20), 92.00, 0, 0,
                           pcSemFrete, 3, 4, "342200000151784", DH(2020, 3, 24, 15, 36, 14)},
        TEsperadoDocumento{"samples/nfe-4.00/nfe_epec.xml", "35210452567322000119550010000000224922299865", 22, 1, "55",
                           "52567322000119", "07677840000131", DH(2021, 4, 26, 17, 20, 47), 15.00, 1.80, 0, pcEmitente,
                           0, 1, "", SemData},
        TEsperadoDocumento{"samples/nfe-4.00/nfe_layout4.xml", "43180906929383000163550010000000261000010301", 26, 1,
                           "55", "06929383000163", "58716523000119", DH(2018, 9, 25, 0, 0, 0), 500.00, 0, 0, pcSemFrete,
                           1, 1, "", SemData},
        TEsperadoDocumento{"samples/nfe-4.00/nfe_layout4_com_prot.xml", "43180906929383000163550010000000261000010301",
                           26, 1, "55", "06929383000163", "58716523000119", DH(2018, 9, 25, 0, 0, 0), 500.00, 0, 0,
                           pcSemFrete, 1, 1, "143180006932433", DH(2018, 9, 25, 16, 21, 5)},
        TEsperadoDocumento{"samples/nfe-4.00/nfe_layout4_contingencia_sem_assinatura.xml",
                           "43180906929383000163550010000000266000010302", 26, 1, "55", "06929383000163",
                           "58716523000119", DH(2018, 9, 25, 0, 0, 0), 500.00, 0, 0, pcSemFrete, 1, 1, "", SemData},
        TEsperadoDocumento{"samples/nfe-4.00/nfe_reforma_tributaria.xml",
                           "15231207933914000154550010006643501427015088", 664350, 1, "55", "00127786000102",
                           "00127912000129", DH(2025, 7, 1, 10, 0, 1), 164746.81, 18972.77, 6640.46, pcEmitente, 3, 1,
                           "315230052780138", DH(2023, 12, 6, 22, 57, 7)},
        TEsperadoDocumento{"samples/nfe-4.00/spedda_nfe_41itens.xml", "94567341576807000161550010000699161000436194",
                           69916, 1, "55", "90954334000197", "96274637000145", DH(2025, 5, 12, 12, 34, 49), 238643.07,
                           26889.36, 0, pcDestinatario, 7, 41, "135259806782559", DH(2025, 5, 12, 13, 59, 47)},
        TEsperadoDocumento{"samples/distribution/docZip_NSU201_procNFe_v4.00.xml",
                           "35200159594315000157550010000000012062777161", 1, 1, "55", "59594315000157",
                           "81493979000189", DH(2020, 1, 1, 12, 0, 0), 14.00, 0, 0, pcSemFrete, 0, 1, "135221822542085",
                           SemData}),
    [](const auto& Info) { return "doc" + std::to_string(Info.index); });

// Goes into one document of the table above, for which a single title is expected. The title
// number is text and keeps its slash and dash, the due date is read as midnight of its day, and
// the amount equals the document's total of 347.28.
TEST(LeitorNFe400, TituloEEnderecoDoDocumentoReal)
{
  TNotaFiscalEletronica Nota;
  LeSemErro(TextoFixture("samples/nfe-4.00/35180834128745000152550010000474281920007498-nfe.xml"), Nota);
  EXPECT_EQ(Nota.Titulos()->First()->nDup(), "47428/1-1");
  EXPECT_EQ(Nota.Titulos()->First()->dVenc(), DH(2018, 8, 24, 0, 0, 0));
  EXPECT_DOUBLE_EQ(Nota.Titulos()->First()->vDup(), 347.28);
  EXPECT_EQ(Nota.Emitente()->enderEmit()->cMun(), 3549102);
}

// Reads the parts into the caller's Nota and returns its address, so a test can go straight on to
// the group it checks. The pointers taken from the result belong to Nota and last as long as it
// does; Partes may be a temporary, as in Le(TPartesNFe(), Nota). With bProc false the bare NFe is
// read, without the nfeProc root that carries the protocol.
TNotaFiscalEletronica* Le(const TPartesNFe& Partes, TNotaFiscalEletronica& Nota, bool bProc = true)
{
  LeSemErro(bProc ? Partes.NfeProc() : Partes.NFe(), Nota);
  return &Nota;
}

TEST(LeitorNFe400, ProtocoloPeloElementoRaiz)
{
  TPartesNFe Partes;
  Partes.sProt = Protocolo("2024-03-15T10:25:00-03:00");
  // The root as the authorities write it (xmlns first), as this reader writes it, and inside
  // an envelope: the protocol is read in every case.
  QString sXmlnsPrimeiro = Partes.NfeProc();
  // The text sought must match the root written by NfeProc() to the letter, because replace leaves
  // a string without a match unchanged and this case would then repeat the first.
  sXmlnsPrimeiro.replace("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                         "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">");
  // An XML declaration may stand only at the start of a document, so it is taken out before the
  // text goes inside another root. The extra QString makes a copy, since remove works in place.
  const QString sEnvelope = "<nfeProcB2B>" + QString(Partes.NfeProc()).remove(QRegularExpression("<\\?xml[^>]*>")) +
                            "<NFeB2BFin>x</NFeB2BFin></nfeProcB2B>";
  for (const QString& sXml : {Partes.NfeProc(), sXmlnsPrimeiro, sEnvelope}) {
    // A new Nota for each text, so a protocol read from one form cannot satisfy the checks of the
    // next.
    TNotaFiscalEletronica Nota;
    LeSemErro(sXml, Nota);
    EXPECT_EQ(Nota.Protocolo()->nProt(), "135240000000001");
    EXPECT_EQ(Nota.Protocolo()->DtHrAutorizacao(), DH(2024, 3, 15, 10, 25, 0));
    // The issuer is checked as well, to show that the NFe itself is found under each root and not
    // just the protocol.
    EXPECT_EQ(Nota.Emitente()->xNome(), "EMITENTE");
  }
}

// Without a protocol, the number stays empty and the authorisation date stays null: neither the
// issue date nor the current time takes its place. The rest of the document is still read, with
// number 42 and the key.
TEST(LeitorNFe400, NFeSemProtocoloNaoInventaData)
{
  TNotaFiscalEletronica Nota;
  Le(TPartesNFe(), Nota, false);
  EXPECT_TRUE(Nota.Protocolo()->nProt().isEmpty());
  EXPECT_TRUE(Nota.Protocolo()->DtHrAutorizacao().isNull());
  EXPECT_EQ(Nota.Identificacao()->nNF(), 42);
  // The key agrees with the ide of the default parts. Split by the key's layout it is 35, 2403,
  // 12345678000195, 55, 001, 000000042, 1, 12345678 and 9: the state, year and month, CNPJ, model,
  // series, number, emission type, cNF and cDV that the next test partly repeats.
  EXPECT_EQ(Nota.ChaveDeAcesso(), "35240312345678000195550010000000421123456789");
}

TEST(LeitorNFe400, Identificacao)
{
  TNotaFiscalEletronica Nota;
  const TIde* Ide = Le(TPartesNFe(), Nota)->Identificacao();
  EXPECT_EQ(Ide->cUF(), 35);
  EXPECT_EQ(Ide->cNF(), 12345678);
  EXPECT_EQ(Ide->natOp(), "VENDA");
  EXPECT_EQ(Ide->dhEmi(), DH(2024, 3, 15, 10, 20, 30));
  // A missing exit date stays null; it is not filled from dhEmi.
  EXPECT_TRUE(Ide->dhSaiEnt().isNull());
  EXPECT_EQ(Ide->tpNF(), tnSaida);
  EXPECT_EQ(Ide->cMunFG(), 3550308);
  EXPECT_EQ(Ide->tpImp(), tiRetrato);
  EXPECT_EQ(Ide->cDV(), 9);
  EXPECT_EQ(Ide->tpAmb(), taHomologacao);
  EXPECT_EQ(Ide->finNFe(), fnNormal);
  EXPECT_EQ(Ide->procEmi(), peAplicativoContribuinte);
  EXPECT_EQ(Ide->verProc(), "1.0");
  EXPECT_EQ(Ide->idDest(), 0) << "not read";
  // The default ide does hold indPres with the value 1, as the cases below replace it. The model
  // leaves the field empty, yet the value still decides whether indIntermed is kept.
  EXPECT_TRUE(Ide->indPres().isEmpty()) << "not read";
}

// One element of ide replaced, and what the document holds after reading.
struct TCasoIde
{
  // Must occur in the ide of the default parts exactly as written here, or the replacement changes
  // nothing and the case tests the default document.
  const char* sDe;
  const char* sPara;
  // Goes to SetGeraTagsReforma before the reading, and changes what some codes mean.
  bool bReforma;
  // A predicate rather than an expected value, because the cases look at members of different
  // types.
  std::function<bool(const TIde&)> Confere;
};

TEST(LeitorNFe400, CodigosDaIdentificacao)
{
  // Codes without a meaning fall back instead of failing: tpEmis 8 reads as feNormal. finNFe 5 is
  // fnAjuste without the reform flag and fnCredito with it. indIntermed is kept beside indPres 2
  // but becomes 0 beside indPres 1, and a negative value becomes 0. In natOp the line breaks turn
  // into blanks and accents are dropped, so a break followed by three blanks leaves two, and
  // "PEÇA" is stored as "PECA".
  const TCasoIde Casos[] = {
      {"<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>", false,
       [](const TIde& i) { return i.tpEmis() == feContingenciaNFCE; }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>", false,
       [](const TIde& i) { return i.tpEmis() == feContingenciaFSDA; }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>8</tpEmis>", false, [](const TIde& i) { return i.tpEmis() == feNormal; }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>6</tpEmis>", false, [](const TIde& i) { return i.tpEmis() == feSVCAN; }},
      {"<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>", false, [](const TIde& i) { return i.tpEmis() == feDPEC; }},
      {"<finNFe>1</finNFe>", "<finNFe>4</finNFe>", false,
       [](const TIde& i) { return i.finNFe() == fnDevolucaoRetorno; }},
      {"<finNFe>1</finNFe>", "<finNFe>3</finNFe>", false, [](const TIde& i) { return i.finNFe() == fnAjuste; }},
      {"<finNFe>1</finNFe>", "<finNFe>2</finNFe>", false, [](const TIde& i) { return i.finNFe() == fnComplementar; }},
      {"<finNFe>1</finNFe>", "<finNFe>5</finNFe>", false, [](const TIde& i) { return i.finNFe() == fnAjuste; }},
      {"<finNFe>1</finNFe>", "<finNFe>5</finNFe>", true, [](const TIde& i) { return i.finNFe() == fnCredito; }},
      {"<finNFe>1</finNFe>", "<finNFe>6</finNFe>", true, [](const TIde& i) { return i.finNFe() == fnDebito; }},
      {"<tpNF>1</tpNF>", "<tpNF>0</tpNF>", false, [](const TIde& i) { return i.tpNF() == tnEntrada; }},
      {"<tpImp>1</tpImp>", "<tpImp>2</tpImp>", false, [](const TIde& i) { return i.tpImp() == tiPaisagem; }},
      {"<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>", false, [](const TIde& i) { return i.tpAmb() == taProducao; }},
      {"<procEmi>0</procEmi>", "<procEmi>3</procEmi>", false,
       [](const TIde& i) { return i.procEmi() == peAvulsaAplicativoFisco; }},
      {"<dhEmi>2024-03-15T10:20:30-03:00</dhEmi>", "<dhEmi>2024-03-15</dhEmi>", false,
       [](const TIde& i) { return i.dhEmi() == DH(2024, 3, 15, 0, 0, 0); }},
      {"<dhEmi>2024-03-15T10:20:30-03:00</dhEmi>", "<dhEmi></dhEmi>", false,
       [](const TIde& i) { return i.dhEmi().isNull(); }},
      {"<natOp>VENDA</natOp>", "<natOp>VENDA\r\n   DE PEÇA</natOp>", false,
       [](const TIde& i) { return i.natOp() == "VENDA  DE PECA"; }},
      // Two breaks with a blank in a row, a carriage return before one, a break without a blank.
      {"<natOp>VENDA</natOp>", "<natOp>VENDA\r\n \r\n   DE\r\r\n PEÇA\r\nX</natOp>", false,
       [](const TIde& i) { return i.natOp() == "VENDA  DE PECA X"; }},
      {"<indPres>1</indPres>", "<indPres>2</indPres><indIntermed>1</indIntermed>", false,
       [](const TIde& i) { return i.indIntermed() == 1; }},
      {"<indPres>1</indPres>", "<indPres>1</indPres><indIntermed>1</indIntermed>", false,
       [](const TIde& i) { return i.indIntermed() == 0; }},
      {"<indPres>1</indPres>", "<indPres>9</indPres><indIntermed>-1</indIntermed>", false,
       [](const TIde& i) { return i.indIntermed() == 0; }},
      {"<verProc>1.0</verProc>",
       "<verProc>1.0</verProc><gCompraGov><tpEnteGov>1</tpEnteGov><pRedutor>10.50</pRedutor>"
       "<tpOperGov>2</tpOperGov></gCompraGov>",
       false,
       [](const TIde& i) {
         // Comparing with == is sound here because 10.5 is exact in binary; a value such as 10.1
         // would need a tolerance.
         return i.gCompraGov()->tpEnteGov() == 1 && i.gCompraGov()->pRedutor() == 10.5 &&
                i.gCompraGov()->tpOperGov() == 2;
       }},
  };
  for (const auto& Caso : Casos) {
    TPartesNFe Partes;
    Partes.sIde.replace(Caso.sDe, Caso.sPara);
    TNotaFiscalEletronica Nota;
    // Must come before the reading: the flag is consulted while finNFe is turned into its enum
    // value, so setting it later would not change the result.
    Nota.SetGeraTagsReforma(Caso.bReforma);
    LeSemErro(Partes.NfeProc(), Nota);
    // The predicate yields just true or false, so the replaced element is printed to tell which
    // case failed.
    EXPECT_TRUE(Caso.Confere(*Nota.Identificacao())) << Caso.sPara;
  }
}

// Three NFref of different kinds, an NF-e key, a rural producer's note and a fiscal coupon, must
// become three items in document order, each filling its own part of the item.
TEST(LeitorNFe400, DocumentosReferenciados)
{
  TPartesNFe Partes;
  Partes.sIde.replace("<verProc>1.0</verProc>",
                      "<verProc>1.0</verProc><NFref><refNFe>35240312345678000195550010000000011000000010</refNFe>"
                      "</NFref><NFref><refNFP><cUF>35</cUF><AAMM>2403</AAMM><CPF>12345678901</CPF><IE>ISENTO</IE>"
                      "<mod>04</mod><serie>0</serie><nNF>15</nNF></refNFP></NFref><NFref><refECF><mod>2D</mod>"
                      "<nECF>001</nECF><nCOO>000123</nCOO></refECF></NFref>");
  TNotaFiscalEletronica Nota;
  const auto* Refs = Le(Partes, Nota)->Identificacao()->NFref();
  // ASSERT, because Items(1) and Items(2) below are not to be reached on a shorter list.
  ASSERT_EQ(Refs->Count(), 3);
  EXPECT_EQ(Refs->Items(0)->refNFe(), "35240312345678000195550010000000011000000010");
  EXPECT_EQ(Refs->Items(1)->RefNFP()->CNPJCPF(), "12345678901");
  EXPECT_EQ(Refs->Items(1)->RefNFP()->IE(), "ISENTO");
  // The note number is numeric, while the model "04" and the coupon counter "000123" are texts and
  // keep their leading zeros.
  EXPECT_EQ(Refs->Items(1)->RefNFP()->nNF(), 15);
  EXPECT_EQ(Refs->Items(1)->RefNFP()->modelo(), "04");
  EXPECT_EQ(Refs->Items(2)->RefECF()->nCOO(), "000123");
  // An item has the parts of the other kinds too, left empty, so callers can ask for RefNF() on an
  // item that holds just a key.
  EXPECT_TRUE(Refs->Items(0)->RefNF()->CNPJ().isEmpty());
}

// The cases combine the document model with the kind of recipient. A CNPJ gives tpPessoaJuridica;
// a CPF or a foreign identifier gives tpPessoaFisica, the latter with eleven zeros as its number.
// For models 65 and 59 the IE depends on the address: without enderDest, or with a blank street,
// the IE 99 in the text is not stored.
TEST(LeitorNFe400, Destinatario)
{
  struct
  {
    const char* sModelo;
    const char* sDest;
    TTipoPessoa Tipo;
    const char* sCNPJCPF;
    // True when an IE or a street is expected in the model, false when both must be empty.
    bool bEndereco;
  } Casos[] = {
      {"55",
       "<dest><CPF>12345678901</CPF><xNome>Joao & Maria</xNome><enderDest><xLgr>R</xLgr></enderDest>"
       "<IE>12 34</IE><email>a@b.com</email></dest>",
       tpPessoaFisica, "12345678901", true},
      {"55", "<dest><idEstrangeiro>X1</idEstrangeiro><xNome>FOREIGN</xNome></dest>", tpPessoaFisica, "00000000000",
       false},
      {"65", "<dest><CPF>12345678901</CPF><IE>99</IE></dest>", tpPessoaFisica, "12345678901", false},
      {"65", "<dest><CNPJ>98765432000198</CNPJ><enderDest><xLgr>RUA B</xLgr></enderDest><IE>99</IE></dest>",
       tpPessoaJuridica, "98765432000198", true},
      {"59", "<dest><CNPJ>98765432000198</CNPJ><enderDest><xLgr> </xLgr></enderDest><IE>99</IE></dest>",
       tpPessoaJuridica, "98765432000198", false},
  };
  for (const auto& Caso : Casos) {
    TPartesNFe Partes;
    Partes.sIde.replace("<mod>55</mod>", QString("<mod>%1</mod>").arg(Caso.sModelo));
    Partes.sDest = Caso.sDest;
    QString sXml = Partes.NfeProc();
    // The key in the Id attribute has 55 in its model digits. Dropping the attribute leaves mod as
    // the one place that states the model, also for the cases with 65 and 59.
    sXml.replace(QRegularExpression("Id=\"NFe\\d+\""), "");
    TNotaFiscalEletronica Nota;
    LeSemErro(sXml, Nota);
    const TDestinatario* Dest = Nota.Destinatario();
    EXPECT_EQ(Dest->TipoPessoa(), Caso.Tipo) << Caso.sDest;
    EXPECT_EQ(Dest->CNPJCPF(), Caso.sCNPJCPF) << Caso.sDest;
    // One check for two fields: bEndereco false demands that IE and street both be empty, while
    // true is met by either of them.
    EXPECT_EQ(!Dest->IE().isEmpty() || !Dest->enderDest()->xLgr().isEmpty(), Caso.bEndereco) << Caso.sDest;
  }
  // The first recipient is read again, this time with its key, to check the texts. The name keeps
  // its "&", unlike the carrier's name further down, and the blank inside the IE "12 34" is
  // removed.
  TPartesNFe Partes;
  Partes.sDest = Casos[0].sDest;
  TNotaFiscalEletronica Nota;
  const TDestinatario* Dest = Le(Partes, Nota)->Destinatario();
  EXPECT_EQ(Dest->xNome(), "Joao & Maria");
  EXPECT_EQ(Dest->IE(), "1234");
  EXPECT_EQ(Dest->Email(), "a@b.com");
}

// An issuer known by CPF instead of CNPJ. The missing CNPJ is stored as fourteen zeros, not as an
// empty text, and a short CPF is filled with zeros on the left to eleven digits: "123" becomes
// "00000000123". Code that asks whether the issuer has a CNPJ cannot rely on isEmpty().
TEST(LeitorNFe400, EmitenteComCPF)
{
  TPartesNFe Partes;
  Partes.sEmit.replace("<CNPJ>12345678000195</CNPJ>", "<CPF>123</CPF>");
  TNotaFiscalEletronica Nota;
  const TEmitente* Emit = Le(Partes, Nota)->Emitente();
  EXPECT_EQ(Emit->CNPJ(), "00000000000000");
  EXPECT_EQ(Emit->CPF(), "00000000123");
  // A number here, so the leading zero of an eight-digit CEP is not kept; the CEP of LocalRetirada
  // is text and keeps it, as "01001000".
  EXPECT_EQ(Emit->enderEmit()->CEP(), 1310100);
  EXPECT_EQ(Emit->enderEmit()->xMun(), "SAO PAULO");
  EXPECT_EQ(Emit->CRT(), "3");
}

TEST(LeitorNFe400, LocaisDeRetiradaEEntrega)
{
  TPartesNFe Partes;
  // The pickup place is a sibling after dest, so it can be appended to the recipient's part. No
  // delivery place is written, and LocalEntrega() must then exist and be empty rather than copy
  // the pickup place.
  Partes.sDest += "<retirada><CNPJ>11222333000181</CNPJ><xNome>Depósito</xNome><xLgr>RUA C</xLgr>"
                  "<nro>3</nro><xBairro>B</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                  "<CEP>01001000</CEP></retirada>";
  TNotaFiscalEletronica Nota;
  Le(Partes, Nota);
  EXPECT_EQ(Nota.LocalRetirada()->CpfCnpj(), "11222333000181");
  // Accents are dropped from the name as it is read: "Depósito" is stored as "Deposito".
  EXPECT_EQ(Nota.LocalRetirada()->Nome(), "Deposito");
  EXPECT_EQ(Nota.LocalRetirada()->CEP(), "01001000");
  EXPECT_TRUE(Nota.LocalEntrega()->CpfCnpj().isEmpty());
}

// The first part checks how the freight mode and the carrier's identity are chosen, the second the
// remaining fields of a full transp group. A group without modFrete reads like code 9, pcSemFrete.
// The carrier is tpPessoaJuridica when it has a CNPJ and tpPessoaFisica otherwise, even when it
// has no number at all; the number then stays empty, not filled with zeros as for a recipient.
TEST(LeitorNFe400, Transporte)
{
  struct
  {
    const char* sTransp;
    TModalidadeFrete Modalidade;
    TTipoPessoa Tipo;
    const char* sCNPFCPF;
  } Casos[] = {
      {"<transp><modFrete>9</modFrete></transp>", pcSemFrete, tpPessoaFisica, ""},
      {"<transp></transp>", pcSemFrete, tpPessoaFisica, ""},
      {"<transp><modFrete>4</modFrete><transporta><CPF>12345678901</CPF></transporta></transp>", pcProprioDestinataio,
       tpPessoaFisica, "12345678901"},
      {"<transp><modFrete>2</modFrete><transporta><CNPJ>11222333000181</CNPJ></transporta></transp>", pcTerceito,
       tpPessoaJuridica, "11222333000181"},
      {"<transp><modFrete>0</modFrete><transporta><xNome>T</xNome></transporta></transp>", pcEmitente, tpPessoaFisica,
       ""},
  };
  for (const auto& Caso : Casos) {
    TPartesNFe Partes;
    // The default parts hold this transp group with mode 9, so the first case puts the same text
    // back and serves as the baseline.
    Partes.sDepoisDet.replace("<transp><modFrete>9</modFrete></transp>", Caso.sTransp);
    TNotaFiscalEletronica Nota;
    const TFrete* Frete = Le(Partes, Nota)->Frete();
    EXPECT_EQ(Frete->modFrete(), Caso.Modalidade) << Caso.sTransp;
    EXPECT_EQ(Frete->TipoPessoa(), Caso.Tipo) << Caso.sTransp;
    EXPECT_EQ(Frete->CNPFCPF(), Caso.sCNPFCPF) << Caso.sTransp;
  }

  TPartesNFe Partes;
  Partes.sDepoisDet.replace(
      "<transp><modFrete>9</modFrete></transp>",
      "<transp><modFrete>1</modFrete><transporta><CNPJ>11222333000181</CNPJ><xNome>Transportes & Cia</xNome>"
      "<IE>1 2 3</IE><xEnder>Rua D</xEnder><xMun>Campinas</xMun><UF>SP</UF></transporta><retTransp>"
      "<vServ>200.00</vServ><vBCRet>200.00</vBCRet><pICMSRet>12.00</pICMSRet><vICMSRet>24.00</vICMSRet>"
      "<CFOP>5353</CFOP><cMunFG>3509502</cMunFG></retTransp><veicTransp><placa>ABC1D23</placa><UF>SP</UF>"
      "<RNTC>123</RNTC></veicTransp><vol><qVol>2</qVol><esp>CAIXA</esp><marca>M</marca><nVol>1</nVol>"
      "<pesoL>10.500</pesoL><pesoB>11.000</pesoB></vol><vol><qVol>5</qVol><esp>OUTRA</esp></vol></transp>");
  TNotaFiscalEletronica Nota;
  const TFrete* Frete = Le(Partes, Nota)->Frete();
  // In the carrier's name "&" is stored as "e", and the blanks inside its IE "1 2 3" are removed.
  EXPECT_EQ(Frete->xNome(), "Transportes e Cia");
  EXPECT_EQ(Frete->IE(), "123");
  EXPECT_DOUBLE_EQ(Frete->vServ(), 200);
  EXPECT_DOUBLE_EQ(Frete->vBCRet(), 200);
  EXPECT_DOUBLE_EQ(Frete->pICMSRet(), 12);
  EXPECT_DOUBLE_EQ(Frete->vICMSRet(), 24);
  EXPECT_EQ(Frete->CFOP(), "5353");
  EXPECT_EQ(Frete->cMunFG(), 3509502);
  EXPECT_EQ(Frete->placa(), "ABC1D23");
  EXPECT_EQ(Frete->UFPlaca(), "SP");
  EXPECT_EQ(Frete->RNTC(), "123");
  // The model holds one volume, and of the two in the document it is the first that counts:
  // quantity 2 and "CAIXA", neither the sum 7 nor the later 5 and "OUTRA".
  EXPECT_EQ(Frete->qVol(), 2);
  EXPECT_EQ(Frete->esp(), "CAIXA");
  EXPECT_DOUBLE_EQ(Frete->pesoL(), 10.5);
  EXPECT_DOUBLE_EQ(Frete->pesoB(), 11);
}

// A dup whose number is blank is no title and is skipped, even though it has an amount. A missing
// due date is no reason to skip: of the three written, 001 and 003 stay, the latter with a null
// date.
TEST(LeitorNFe400, TitulosSemNumeroFicamDeFora)
{
  TPartesNFe Partes;
  Partes.sDepoisDet += "<cobr><fat><nFat>1</nFat></fat><dup><nDup>001</nDup><dVenc>2024-04-15</dVenc>"
                       "<vDup>50.00</vDup></dup><dup><nDup> </nDup><vDup>1</vDup></dup><dup><nDup>003</nDup>"
                       "<dVenc></dVenc><vDup>50.00</vDup></dup></cobr>";
  TNotaFiscalEletronica Nota;
  const auto* Titulos = Le(Partes, Nota)->Titulos();
  // ASSERT, since the checks below index the list; Items(1) is 003 because the skipped entry
  // leaves no gap.
  ASSERT_EQ(Titulos->Count(), 2);
  EXPECT_EQ(Titulos->Items(0)->nDup(), "001");
  EXPECT_EQ(Titulos->Items(0)->dVenc(), DH(2024, 4, 15, 0, 0, 0));
  EXPECT_EQ(Titulos->Items(1)->nDup(), "003");
  EXPECT_TRUE(Titulos->Items(1)->dVenc().isNull());
}

struct TCasoInfAdic
{
  const char* sInfAdic;
  // Expected ImpPerDesc() and ImpTotDesc(): the first follows PDESC=S in the options text, the
  // second TDESC=S or VDESC=S. The rows with both PAG1 and PAG2 also expect the second to be true
  // without either option.
  bool bPerDesc, bTotDesc;
  // "N" when the options text has no IMPCRT.
  const char* sImpCRT;
  const char* sObsCont; // xCampo of the entries, joined by ","
  // Empty when no obsCont entry is taken for a DPEC registration.
  const char* sRegDpec;
};

// Options travel as text inside obsCont, as NAME=VALUE pieces parted by ";". The reader has to
// tell that text from payments and from a DPEC registration, then split it, so that ObsCont()
// lists the option names in place of the marker. An option without "=" is listed but counts as not
// set, a value ends at a second "=" (IMPCRT=X=Y gives "X"), and an unknown name such as NADA is
// left out.
TEST(LeitorNFe400, ObservacoesEOpcoesDeImpressao)
{
  // Pieces join in two ways. Entries repeating OBSZEP are joined as separate options, so "TDESC=S"
  // and "IMPCRT=S" do not run together. The numbered ones continue the text directly: "OBS=AO
  // SETOR", ";PORTAO 2;PDE" and "SC=S;IMPCRT=S" give PDESC=S across the cut. The numbering must
  // have no gap: OBSZEP3 without OBSZEP2 is not read, and IMPCRT stays "N". An entry named REGDPEC
  // is the registration wherever it stands; under other names, the rows that expect one have two
  // obsFisco entries.
  const TCasoInfAdic Casos[] = {
      {"<infAdic><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;IMPCRT=S</xTexto></obsCont></infAdic>", true, false, "S",
       "PDESC,IMPCRT", ""},
      {"<infAdic><obsCont xCampo=\"OUTRO\"><xTexto>VDESC=S</xTexto></obsCont></infAdic>", false, true, "N", "VDESC",
       ""},
      {"<infAdic><obsCont xCampo=\"OUTRO\"><xTexto>TDESC=N</xTexto></obsCont></infAdic>", false, false, "N", "TDESC",
       ""},
      {"<infAdic><infCpl>x</infCpl></infAdic>", false, false, "N", "", ""},
      {"<infAdic><obsCont xCampo=\"PAG1\"><xTexto>A</xTexto></obsCont><obsCont xCampo=\"PAG2\"><xTexto>B</xTexto>"
       "</obsCont><obsCont xCampo=\"pagamento\"><xTexto>PDESC=S;</xTexto></obsCont></infAdic>",
       true, true, "N", "PAG1,PAG2,PDESC", ""},
      // Options in pieces, one after the other under the marker: one text.
      {"<infAdic><obsCont xCampo=\"PAG1\"><xTexto>A</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;"
       "TDESC=S</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>IMPCRT=S</xTexto></obsCont></infAdic>",
       true, true, "S", "PAG1,PDESC,TDESC,IMPCRT", ""},
      {"<infAdic><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC;IMPCRT=X=Y;NADA=S</xTexto></obsCont></infAdic>", false, false,
       "X", "PDESC,IMPCRT", ""},
      {"<infAdic><obsFisco xCampo=\"F1\"><xTexto>1</xTexto></obsFisco><obsFisco xCampo=\"F2\"><xTexto>2</xTexto>"
       "</obsFisco><obsCont xCampo=\"OBSZEP\"><xTexto></xTexto></obsCont></infAdic>",
       false, false, "N", "", ""},
      {"<infAdic><obsCont xCampo=\"OBSZEP\"><xTexto></xTexto></obsCont><obsCont xCampo=\"DPEC\"><xTexto>REG1</xTexto>"
       "</obsCont><obsFisco xCampo=\"F1\"><xTexto>1</xTexto></obsFisco><obsFisco xCampo=\"F2\"><xTexto>2</xTexto>"
       "</obsFisco></infAdic>",
       false, false, "N", "", "REG1"},
      // The program's own document: payments, the options in pieces, then the DPEC registration,
      // which neither replaces the options nor is taken for the second entry.
      {"<infAdic><obsCont xCampo=\"PAG1\"><xTexto>A</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;"
       "TDESC=S</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>IMPCRT=S</xTexto></obsCont><obsCont "
       "xCampo=\"REGDPEC\"><xTexto>REG2</xTexto></obsCont><obsFisco xCampo=\"F1\"><xTexto>1</xTexto></obsFisco>"
       "<obsFisco xCampo=\"F2\"><xTexto>2</xTexto></obsFisco></infAdic>",
       true, true, "S", "PAG1,PDESC,TDESC,IMPCRT", "REG2"},
      // The registration the program's writers put under "REGDPEC" is read whatever the obsFisco.
      {"<infAdic><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;IMPCRT=S</xTexto></obsCont><obsCont xCampo=\"REGDPEC\">"
       "<xTexto>REG3</xTexto></obsCont></infAdic>",
       true, false, "S", "PDESC,IMPCRT", "REG3"},
      {"<infAdic><obsCont xCampo=\"PAG1\"><xTexto>BOLETO</xTexto></obsCont><obsCont xCampo=\"PAG2\"><xTexto>CARTAO"
       "</xTexto></obsCont><obsCont xCampo=\"REGDPEC\"><xTexto>REG5</xTexto></obsCont></infAdic>",
       false, true, "N", "PAG1,PAG2", "REG5"},
      // Two payments of the program beside two obsFisco, no options and no registration: the
      // second entry is a payment, no registration.
      {"<infAdic><obsCont xCampo=\"PAG1\"><xTexto>PAGAMENTO 1 EM BOLETO</xTexto></obsCont><obsCont xCampo=\"PAG2\">"
       "<xTexto>PAGAMENTO 2 EM CARTAO</xTexto></obsCont><obsFisco xCampo=\"F1\"><xTexto>1</xTexto></obsFisco>"
       "<obsFisco xCampo=\"F2\"><xTexto>2</xTexto></obsFisco></infAdic>",
       false, true, "N", "PAG1,PAG2", ""},
      // The pieces OBSZEP2, OBSZEP3 go on with the text as they are, whatever the cut.
      {"<infAdic><obsCont xCampo=\"PAG1\"><xTexto>A</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>OBS=AO "
       "SETOR</xTexto></obsCont><obsCont xCampo=\"OBSZEP2\"><xTexto>;PORTAO 2;PDE</xTexto></obsCont><obsCont "
       "xCampo=\"OBSZEP3\"><xTexto>SC=S;IMPCRT=S</xTexto></obsCont><obsCont xCampo=\"REGDPEC\"><xTexto>REG6</xTexto>"
       "</obsCont></infAdic>",
       true, false, "S", "PAG1,PDESC,IMPCRT", "REG6"},
      {"<infAdic><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;</xTexto></obsCont><obsCont xCampo=\"OBSZEP3\"><xTexto>"
       "IMPCRT=S</xTexto></obsCont></infAdic>",
       true, false, "N", "PDESC", ""},
      // A registration kept under the marker holds no option entry: it is no piece of the options.
      {"<infAdic><obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>"
       "REG4</xTexto></obsCont><obsFisco xCampo=\"F1\"><xTexto>1</xTexto></obsFisco><obsFisco xCampo=\"F2\"><xTexto>"
       "2</xTexto></obsFisco></infAdic>",
       true, false, "N", "PDESC", "REG4"},
      // Another issuer's document, whose first entry is no marker: the last entry that is not a
      // payment holds the options text, and the registration is the second entry.
      {"<infAdic><obsCont xCampo=\"PEDIDO\"><xTexto>VDESC=S</xTexto></obsCont><obsCont xCampo=\"OBSZEP\"><xTexto>"
       "PDESC=S</xTexto></obsCont><obsCont xCampo=\"OUTRO\"><xTexto>IMPCRT=S</xTexto></obsCont><obsFisco xCampo=\"F1\">"
       "<xTexto>1</xTexto></obsFisco><obsFisco xCampo=\"F2\"><xTexto>2</xTexto></obsFisco></infAdic>",
       false, false, "S", "IMPCRT", "PDESC=S"},
  };
  for (const auto& Caso : Casos) {
    TPartesNFe Partes;
    Partes.sDepoisDet += Caso.sInfAdic;
    TNotaFiscalEletronica Nota;
    Le(Partes, Nota);
    // Joining the names checks their number, order and spelling in one comparison; an empty list
    // gives the empty text of the cases without entries.
    QStringList lCampos;
    for (const auto& Obs : *Nota.ObsCont())
      lCampos << Obs->xCampo();
    EXPECT_EQ(Nota.ImpPerDesc(), Caso.bPerDesc) << Caso.sInfAdic;
    EXPECT_EQ(Nota.ImpTotDesc(), Caso.bTotDesc) << Caso.sInfAdic;
    EXPECT_EQ(Nota.ImpCRT(), Caso.sImpCRT) << Caso.sInfAdic;
    EXPECT_EQ(lCampos.join(","), Caso.sObsCont) << Caso.sInfAdic;
    EXPECT_EQ(Nota.RegDpec(), Caso.sRegDpec) << Caso.sInfAdic;
  }
}

// The model has room for one referenced process, while the document may list several. A later
// procRef replaces an earlier one, and one without a number is skipped: of 123, 456 and an empty
// number, 456 remains, with its tpAto "08". Its empty indProc reads as 0.
TEST(LeitorNFe400, TextosAdicionaisEProcessosReferenciados)
{
  TPartesNFe Partes;
  Partes.sDepoisDet += "<infAdic><infAdFisco>A & B</infAdFisco><infCpl>C & D</infCpl>"
                       "<procRef><nProc>123</nProc><indProc>0</indProc></procRef>"
                       "<procRef><nProc>456</nProc><indProc></indProc><tpAto>08</tpAto></procRef>"
                       "<procRef><nProc></nProc><indProc>x</indProc></procRef></infAdic>"
                       "<compra><xNEmp>E1</xNEmp><xPed>Pedido nº 7</xPed><xCont>C9</xCont></compra>";
  TNotaFiscalEletronica Nota;
  Le(Partes, Nota);
  // The two texts are treated differently: infAdFisco keeps "&", while infCpl stores it as "e".
  EXPECT_EQ(Nota.infAdFisco(), "A & B");
  EXPECT_EQ(Nota.infCpl(), "C e D");
  EXPECT_EQ(Nota.NProc(), "456");
  EXPECT_EQ(Nota.IndProc(), 0);
  EXPECT_EQ(Nota.TpAto(), "08");
  EXPECT_EQ(Nota.Compra()->xNEmp(), "E1");
  // The ordinal sign is replaced by a plain letter, so "nº" is stored as "no".
  EXPECT_EQ(Nota.Compra()->xPed(), "Pedido no 7");
  EXPECT_EQ(Nota.Compra()->xCont(), "C9");
  // The xNEmp of compra goes to Compra() and must not spill into the document's own field of the
  // same name.
  EXPECT_TRUE(Nota.xNEmp().isEmpty());
}

// Totals are taken as the document states them, not worked out again. The sample's figures do not
// add up, which makes this visible: vIBSUF 30 and vIBSMun 40 would give 70, yet vIBS is 50 as
// written. In the same way vNFTot is 5000 while the table above expects a vNF of 164746.81 for
// this file.
TEST(LeitorNFe400, TotaisDaReforma)
{
  TNotaFiscalEletronica Nota;
  LeSemErro(TextoFixture("samples/nfe-4.00/nfe_reforma_tributaria.xml"), Nota);
  const TTotalIBSCBSTot* Tot = Nota.TotalIBSCBSTot();
  EXPECT_DOUBLE_EQ(Tot->vBCIBSCBS(), 2000.50);
  // The deferred and returned amounts exist for both the state IBS and the CBS under similar
  // names; the differing values, 4 and 96 against 41.88 and 8, would expose a mix-up between the
  // groups.
  EXPECT_DOUBLE_EQ(Tot->vDif_IBSUF(), 4);
  EXPECT_DOUBLE_EQ(Tot->vDevTrib_IBSUF(), 96);
  EXPECT_DOUBLE_EQ(Tot->vIBSUF(), 30);
  EXPECT_DOUBLE_EQ(Tot->vIBSMun(), 40);
  EXPECT_DOUBLE_EQ(Tot->vIBS(), 50);
  EXPECT_DOUBLE_EQ(Tot->vDif_CBS(), 41.88);
  EXPECT_DOUBLE_EQ(Tot->vDevTrib_CBS(), 8);
  EXPECT_DOUBLE_EQ(Tot->vCBS(), 87.29);
  EXPECT_DOUBLE_EQ(Tot->vCredPresIBS(), 0) << "not read";
  EXPECT_DOUBLE_EQ(Tot->vNFTot(), 5000);
  EXPECT_DOUBLE_EQ(Nota.TotalISeletivo()->vIS(), 1000);
  EXPECT_DOUBLE_EQ(Nota.TotalICMS()->vOutro(), 50);
  EXPECT_DOUBLE_EQ(Nota.TotalICMS()->vPIS(), 2295.71);
  // The government purchase group belongs to ide, not to the totals; it is checked here because
  // this sample carries it in a complete document.
  EXPECT_EQ(Nota.Identificacao()->gCompraGov()->tpEnteGov(), 1);
  EXPECT_DOUBLE_EQ(Nota.Identificacao()->gCompraGov()->pRedutor(), 10);
}
} // namespace
