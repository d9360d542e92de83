// The groups of layout 4.00 after the items: totals (with the reform totals), transport, billing
// and payment reconciled with the total, additional information and the small groups.
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/support/ImpressaoQt.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace escritor_finais {

using TNota = TNotaFiscalEletronica;

// A case: the model's change, then what the written text must hold (path below infNFe, with
// "@filhos" after the last tag for the child tags of that element).
struct TEsperado
{
  std::vector<const char*> Caminho;
  // Read as UTF-8. The text (ausente) means that the element, or one of its parents, must not
  // exist.
  const char* sValor;
};

struct TCasoFinal
{
  const char* sNome;
  std::function<void(TNota&)> Ajusta;
  std::vector<TEsperado> Esperados;
  // Optional check of the model after the write, for cases where the writer also changes the note.
  // The empty default lets most entries leave it out, and it is tested before it is called.
  std::function<void(const TNota&)> ConfereModelo = {};
};

// Runs one table, giving each case its own minimal note so that no change leaks into the next. The
// function has to return void because ASSERT_TRUE leaves it with a plain return. A failed write
// therefore skips the remaining cases of that table, but not the other tests.
void VerificaCasos(const std::vector<TCasoFinal>& Casos)
{
  for (const TCasoFinal& Caso : Casos) {
    SCOPED_TRACE(Caso.sNome);
    TNota Nota;
    PreencheNotaMinima(Nota);
    Caso.Ajusta(Nota);
    const TEscrita Escrita = Escreve(Nota);
    ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    TXmlEscrito Xml(Escrita.sXml);
    for (const TEsperado& E : Caso.Esperados) {
      std::vector<const char*> Caminho = E.Caminho;
      // The test for an empty path must come first, since back() on an empty vector is undefined.
      const bool bFilhos = !Caminho.empty() && std::strcmp(Caminho.back(), "@filhos") == 0;
      if (bFilhos)
        Caminho.pop_back();
      // The helpers take initializer lists: walk the path here.
      QString sObtido;
      TXMLDocument Doc;
      Doc.LoadFromXML(Escrita.sXml);
      TXMLNode No = Doc.DocumentElement().FindChild("infNFe");
      // Once a tag is not found the null node is kept to the end, so an absent parent reads as
      // (ausente) too.
      for (const char* sTag : Caminho)
        No = No.IsNull() ? No : No.FindChild(sTag);
      if (No.IsNull())
        sObtido = QStringLiteral("(ausente)");
      else if (bFilhos) {
        QStringList Nomes;
        // Names are collected in document order and repeated elements appear as often as they
        // occur. An expected text such as "fat dup dup" therefore checks order, number and absence
        // of others at once.
        for (int i = 0; i < No.ChildNodesCount(); ++i)
          Nomes << No.ChildNode(i).NodeName();
        sObtido = Nomes.join(u' ');
      } else
        sObtido = No.Text();
      QStringList Partes;
      for (const char* s : E.Caminho)
        Partes << QString::fromLatin1(s);
      EXPECT_EQ(sObtido, QString::fromUtf8(E.sValor)) << Partes.join(u'/').toStdString();
    }
    // Called after the write, so it sees the note as the writer left it.
    if (Caso.ConfereModelo)
      Caso.ConfereModelo(Nota);
  }
}

// Adds a second item to the minimal note, with dVIPI2 as its IPI value, and changes only the CST
// of the first item's IPI. The note's total is not touched: the caller has to set it to match.
TProduto* SegundoItemIPI(TNota& N, const char* sCST1, const char* sCST2, double dVIPI2)
{
  N.Produtos()->First()->Imposto()->IPI()->SetCST(QString::fromLatin1(sCST1));
  TProduto* P = NovoItem(N, QStringLiteral("P2"));
  P->Imposto()->ICMS()->SetCST(QStringLiteral("41"));
  P->Imposto()->Pis()->SetCST(QStringLiteral("07"));
  P->Imposto()->Cofins()->SetCST(QStringLiteral("07"));
  P->Imposto()->IPI()->SetCST(QString::fromLatin1(sCST2));
  P->Imposto()->IPI()->SetcEnq(QStringLiteral("999"));
  P->Imposto()->IPI()->SetvIPI(dVIPI2);
  return P;
}

// Fills both FCP totals, 5 and 3, for a final consumer who is not a contributor, so that nIdDest
// alone decides which one counts. With 2, vFCPUFDest is 3.00 and vFCP is 0.00; with 1, they are
// 0.00 and 5.00.
void Interestadual(TNota& N, int nIdDest)
{
  N.Identificacao()->SetidDest(nIdDest);
  N.Identificacao()->SetindFinal(QStringLiteral("1"));
  N.Destinatario()->SetindIEDest(QStringLiteral("9"));
  N.TotalICMS()->SetvFCP(5);
  N.TotalICMS()->SetvFCPUFDest(3);
}

// The first case replaces all ICMS totals with default ones: the obligatory children are still
// written, while vFCPUFDest is not among them.
const std::vector<TCasoFinal> CasosTotais = {
    {"Totais zerados",
     [](TNota& N) { *N.TotalICMS() = TTotalICMS(); },
     {{{"total", "@filhos"}, "ICMSTot"},
      {{"total", "ICMSTot", "@filhos"},
       "vBC vICMS vICMSDeson vFCP vBCST vST vFCPST vFCPSTRet vProd vFrete vSeg vDesc vII vIPI vIPIDevol vPIS "
       "vCOFINS vOutro vNF"},
      {{"total", "ICMSTot", "vNF"}, "0.00"}}},
    {"FCP do destino",
     [](TNota& N) { Interestadual(N, 2); },
     {{{"total", "ICMSTot", "vFCPUFDest"}, "3.00"}, {{"total", "ICMSTot", "vFCP"}, "0.00"}}},
    {"FCP do emitente",
     [](TNota& N) { Interestadual(N, 1); },
     {{{"total", "ICMSTot", "vFCPUFDest"}, "0.00"}, {{"total", "ICMSTot", "vFCP"}, "5.00"}}},
    {"IPI de outro CST no total",
     [](TNota& N) {
       SegundoItemIPI(N, "99", "50", 10);
       // The total agrees with the items: nothing was set on the IPI value of the first, and 10 on
       // the second.
       N.TotalICMS()->SetvIPI(10);
     },
     {{{"total", "ICMSTot", "vIPI"}, "10.00"}}},
    // The total of the model agrees with its items also when their only IPI is of CST 99.
    {"IPI 99 no total",
     [](TNota& N) {
       TIPI* Ipi = N.Produtos()->First()->Imposto()->IPI();
       Ipi->SetCST(QStringLiteral("99"));
       Ipi->SetcEnq(QStringLiteral("999"));
       // The numbers fit together, 15% of 100 being 15, and the same 15 goes to the total.
       Ipi->SetvBC(100);
       Ipi->SetpIPI(15);
       Ipi->SetvIPI(15);
       N.TotalICMS()->SetvIPI(15);
     },
     {{{"det", "imposto", "IPI", "IPITrib", "vIPI"}, "15.00"}, {{"total", "ICMSTot", "vIPI"}, "15.00"}}},
    {"Serviço quase zero", [](TNota& N) { N.TotalISSQN()->SetvServ(0.0005); }, {{{"total", "ISSQNtot"}, "(ausente)"}}},
    {"Serviço sem dedução",
     [](TNota& N) {
       N.TotalISSQN()->SetvServ(100);
       // A negative deduction is left out, while the retained ISS after it is still written. The
       // date dCompet is not set here: it comes out as the emission date of the note.
       N.TotalISSQN()->SetvDeducao(-1);
       N.TotalISSQN()->SetvISSRet(2);
     },
     {{{"total", "ISSQNtot", "@filhos"}, "vServ dCompet vISSRet"}, {{"total", "ISSQNtot", "dCompet"}, "2024-03-15"}}},
    {"Serviço com dedução e retenção na ordem do leiaute",
     [](TNota& N) {
       // The deduction is set before the retained value and after the basis, but dCompet has to
       // come between basis and deduction in the text.
       N.TotalISSQN()->SetvServ(100);
       N.TotalISSQN()->SetvBC(90);
       N.TotalISSQN()->SetvDeducao(10);
       N.TotalISSQN()->SetvISSRet(2);
     },
     {{{"total", "ISSQNtot", "@filhos"}, "vServ vBC dCompet vDeducao vISSRet"}}},
    {"Retenções presentes",
     [](TNota& N) {
       N.TotalRetencaoTributos()->SetvRetPIS(1);
       // So small an amount counts as zero, and vIRRF is left out while its neighbours are
       // written. The near-zero service total above is treated in the same way.
       N.TotalRetencaoTributos()->SetvIRRF(0.0009);
       N.TotalRetencaoTributos()->SetvRetPrev(2);
     },
     {{{"total", "retTrib", "@filhos"}, "vRetPIS vRetPrev"}, {{"total", "retTrib", "vRetPrev"}, "2.00"}}},
    // (Without the basis the layout requires of IBSCBSTot the document is refused: see
    // ValoresObrigatorios.)
    {"Estorno de crédito da reforma após a base",
     [](TNota& N) {
       // Three switches act together: the general one of the reform, the one for the IBS and CBS
       // totals, and the one for the reversed credit. The groups gIBS and gCBS stay out because
       // their own switch is not turned on in this case.
       N.SetGeraTagsReforma(true);
       N.SetDeveGerarTotaisCBSIBS(true);
       N.SetDeveGerarTotaisEstCred(true);
       N.TotalIBSCBSTot()->SetvBCIBSCBS(100);
       N.TotalIBSCBSTot()->SetvIBSEstCred(1.5);
     },
     {{{"total", "@filhos"}, "ICMSTot IBSCBSTot"},
      {{"total", "IBSCBSTot", "@filhos"}, "vBCIBSCBS gEstornoCred"},
      {{"total", "IBSCBSTot", "gEstornoCred", "vIBSEstCred"}, "1.50"}}},
    {"Totais da reforma completos",
     [](TNota& N) {
       // Without this general switch the specific ones have no effect: the last case of the table
       // turns on only the IS totals and gets no ISTot.
       N.SetGeraTagsReforma(true);
       N.SetDeveGerarTotaisIS(true);
       N.SetDeveGerarTotaisCBSIBS(true);
       N.SetDeveGerarIBSeCBSNosTotais(true);
       N.TotalISeletivo()->SetvIS(7);
       N.TotalIBSCBSTot()->SetvBCIBSCBS(100);
       // One value of the group is enough to see the rest: the other children of gIBS and gCBS are
       // written too although this case does not set them. vNFTot stands outside IBSCBSTot, as the
       // last child of total.
       N.TotalIBSCBSTot()->SetvIBSMun(0.5);
       N.TotalIBSCBSTot()->SetvCredPresCBS(0.25);
       N.TotalIBSCBSTot()->SetvNFTot(110);
     },
     {{{"total", "@filhos"}, "ICMSTot ISTot IBSCBSTot vNFTot"},
      {{"total", "ISTot", "vIS"}, "7.00"},
      {{"total", "IBSCBSTot", "@filhos"}, "vBCIBSCBS gIBS gCBS"},
      {{"total", "IBSCBSTot", "gIBS", "@filhos"}, "gIBSUF gIBSMun vIBS vCredPres vCredPresCondSus"},
      {{"total", "IBSCBSTot", "gIBS", "gIBSMun", "vIBSMun"}, "0.50"},
      {{"total", "IBSCBSTot", "gCBS", "@filhos"}, "vDif vDevTrib vCBS vCredPres vCredPresCondSus"},
      {{"total", "IBSCBSTot", "gCBS", "vCredPres"}, "0.25"},
      {{"total", "vNFTot"}, "110.00"}}},
    {"Reforma sem a chave geral", [](TNota& N) { N.SetDeveGerarTotaisIS(true); }, {{{"total", "ISTot"}, "(ausente)"}}},
};

const std::vector<TCasoFinal> CasosTransporte = {
    {"NFC-e só com a modalidade",
     [](TNota& N) {
       // A consumer document keeps only modFrete, and even that is forced to 9, whatever freight
       // and carrier the model holds.
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       N.Frete()->SetxNome(QStringLiteral("TRANSPORTADORA"));
       N.Frete()->SetmodFrete(pcEmitente);
     },
     {{{"transp", "@filhos"}, "modFrete"}, {{"transp", "modFrete"}, "9"}}},
    {"Sem frete e sem dados",
     [](TNota& N) { N.Frete()->SetmodFrete(pcSemFrete); },
     {{{"transp", "@filhos"}, "modFrete"}, {{"transp", "modFrete"}, "9"}}},
    {"Modalidades de 4.00",
     [](TNota& N) { N.Frete()->SetmodFrete(pcProprioDestinataio); },
     {{{"transp", "modFrete"}, "4"}}},
    {"Transportador só com UF",
     [](TNota& N) { N.Frete()->SetUF(QStringLiteral("SP")); },
     {{{"transp", "transporta", "@filhos"}, "UF"}}},
    {"Outra pessoa sem documento",
     [](TNota& N) {
       // For this kind of person the document number is ignored although it is filled, since
       // neither CPF nor CNPJ would fit. The carrier's name is still written, with the ampersand
       // replaced.
       N.Frete()->SetTipoPessoa(tpOutros);
       N.Frete()->SetCNPFCPF(QStringLiteral("12345678000195"));
       N.Frete()->SetxNome(QStringLiteral("T & C"));
     },
     {{{"transp", "transporta", "@filhos"}, "xNome"}, {{"transp", "transporta", "xNome"}, "T e C"}}},
    // The CPF was stored while the person kind was still a company: filled to 14, written with 11.
    {"CPF do transportador com 11 dígitos",
     [](TNota& N) {
       N.Frete()->SetCNPFCPF(QStringLiteral("12345678909"));
       // The kind of person has to change after the number is stored, or the case would not test
       // the cut back to 11 digits. Note that the word ISENTO is written as the carrier's IE,
       // unlike the recipient's.
       N.Frete()->SetTipoPessoa(tpPessoaFisica);
       N.Frete()->SetIE(QStringLiteral("ISENTO"));
     },
     {{{"transp", "transporta", "@filhos"}, "CPF IE"}, {{"transp", "transporta", "CPF"}, "12345678909"}}},
    {"ICMS retido do transporte, cada valor o seu",
     [](TNota& N) {
       TFrete* F = N.Frete();
       // All the values differ, so two fields exchanged by mistake would be noticed. They also
       // agree with each other: 12% of 80 is 9.6.
       F->SetvServ(100);
       F->SetvBCRet(80);
       F->SetpICMSRet(12);
       F->SetvICMSRet(9.6);
       F->SetCFOP(QStringLiteral("5353"));
       // The municipality code is filled with zeros to seven digits, so 123 becomes 0000123.
       F->SetcMunFG(123);
     },
     {{{"transp", "retTransp", "vServ"}, "100.00"},
      {{"transp", "retTransp", "vBCRet"}, "80.00"},
      {{"transp", "retTransp", "pICMSRet"}, "12.00"},
      {{"transp", "retTransp", "vICMSRet"}, "9.60"},
      {{"transp", "retTransp", "CFOP"}, "5353"},
      {{"transp", "retTransp", "cMunFG"}, "0000123"}}},
    {"Sem serviço de transporte", [](TNota& N) { N.Frete()->SetvBCRet(80); }, {{{"transp", "retTransp"}, "(ausente)"}}},
    {"Placa em branco",
     [](TNota& N) { N.Frete()->Setplaca(QStringLiteral("   ")); },
     {{{"transp", "veicTransp"}, "(ausente)"}}},
    {"Veículo",
     [](TNota& N) {
       N.Frete()->Setplaca(QStringLiteral("ABC1D23"));
       // The UF of the plate differs from the SP used elsewhere, so a mix-up with the carrier's UF
       // would show.
       N.Frete()->SetUFPlaca(QStringLiteral("PR"));
     },
     {{{"transp", "veicTransp", "@filhos"}, "placa UF"}, {{"transp", "veicTransp", "UF"}, "PR"}}},
    {"Um volume",
     [](TNota& N) {
       N.Frete()->SetqVol(3);
       // Weights have three decimal places, so 12.5 becomes 12.500. Volume fields that are not set
       // have no element.
       N.Frete()->SetpesoL(12.5);
     },
     {{{"transp", "vol", "@filhos"}, "qVol pesoL"},
      {{"transp", "vol", "qVol"}, "3"},
      {{"transp", "vol", "pesoL"}, "12.500"}}},
};

// Adds one payment to the note and returns it, so that a case can go on to fill the card or payer
// data. Calls add up: two of them give two detPag.
TTPag* Pagamento(TNota& N, int nTPag, double dValor)
{
  TTPag* P = N.Pag()->Novo();
  P->SettPag(nTPag);
  P->SetvPag(dValor);
  return P;
}

// Adds one instalment per value. The counter gives both the name and the day of April 2024, so the
// due date tells which instalment was written.
void Parcelas(TNota& N, std::initializer_list<double> Valores)
{
  int i = 0;
  for (const double dValor : Valores) {
    TTitulo* T = N.Titulos()->Novo();
    // The counter is raised here and used again in the next line, so the order matters: with dVenc
    // set first, the first instalment would get day 0, which is no valid date. The X in the number
    // is not what gets written, which is 001.
    T->SetnDup(QStringLiteral("X%1").arg(++i));
    T->SetdVenc(QDateTime(QDate(2024, 4, i), QTime()));
    T->SetvDup(dValor);
  }
}

// Compares amounts that come from arithmetic on doubles, where an exact comparison could fail over
// the last bits.
bool Perto(double a, double b) { return std::fabs(a - b) < 1e-9; }

// The minimal note totals 100, and the cases are measured against it. Paying 100.5 leaves an
// excess of 0.50, which is taken off the payment; paying 150 leaves 50, which is written as
// vTroco.
const std::vector<TCasoFinal> CasosPagamento = {
    {"Troco de centavos tirado do pagamento",
     [](TNota& N) { Pagamento(N, 1, 100.5); },
     {{{"pag", "@filhos"}, "detPag"}, {{"pag", "detPag", "vPag"}, "100.00"}},
     [](const TNota& N) {
       // The reconciliation changes the model too, not just the text: the payment itself is now
       // 100 and no change remains.
       EXPECT_TRUE(Perto(N.Pag()->First()->vPag(), 100));
       EXPECT_EQ(N.vTroco(), 0);
     }},
    {"Troco",
     [](TNota& N) { Pagamento(N, 1, 150); },
     {{{"pag", "@filhos"}, "detPag vTroco"}, {{"pag", "detPag", "vPag"}, "150.00"}, {{"pag", "vTroco"}, "50.00"}},
     [](const TNota& N) { EXPECT_TRUE(Perto(N.vTroco(), 50)); }},
    {"Parcela absorve a diferença",
     [](TNota& N) {
       Pagamento(N, 15, 100);
       // The instalments add up to 99.95, which is the amount the bill shows. The remaining 0.05
       // goes to the last instalment, which the model then holds as 50.
       Parcelas(N, {50, 49.95});
     },
     {{{"cobr", "@filhos"}, "fat dup dup"},
      {{"cobr", "fat", "@filhos"}, "nFat vOrig vLiq"},
      {{"cobr", "fat", "nFat"}, "42"},
      {{"cobr", "fat", "vOrig"}, "99.95"},
      {{"cobr", "fat", "vLiq"}, "99.95"},
      {{"cobr", "dup", "nDup"}, "001"},
      {{"cobr", "dup", "dVenc"}, "2024-04-01"}},
     [](const TNota& N) { EXPECT_TRUE(std::fabs(N.Titulos()->Last()->vDup() - 50) < 1e-6); }},
    {"Diferença grande não absorvida",
     [](TNota& N) {
       Pagamento(N, 15, 100);
       // Here the gap is 1.00, too much to be treated as rounding, so the last instalment stays at
       // 49 and the bill shows 99.00.
       Parcelas(N, {50, 49});
     },
     {{{"cobr", "@filhos"}, "fat dup dup"}, {{"cobr", "fat", "vOrig"}, "99.00"}},
     [](const TNota& N) { EXPECT_EQ(N.Titulos()->Last()->vDup(), 49); }},
    {"Parcelas com cartão não são faturadas",
     [](TNota& N) {
       // The means of payment decides: with payment code 3 the instalments are in the model, but
       // no cobr group is written at all.
       Pagamento(N, 3, 100);
       Parcelas(N, {100});
     },
     {{{"cobr"}, "(ausente)"}}},
    {"Parcela zero fica de fora",
     [](TNota& N) {
       Pagamento(N, 14, 100);
       // The zero instalment is skipped and does not use up a number. The one written is 001, yet
       // its due date, 2 April, shows that it is the second of the model.
       Parcelas(N, {0, 100});
     },
     {{{"cobr", "@filhos"}, "fat dup"}, {{"cobr", "dup", "nDup"}, "001"}, {{"cobr", "dup", "dVenc"}, "2024-04-02"}}},
    // A consumer document paid partly by cheque carries no instalments, and no bill made of the
    // cheque either.
    {"NFC-e paga em parte com cheque",
     [](TNota& N) {
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       Pagamento(N, 1, 85);
       Pagamento(N, 2, 15);
       Parcelas(N, {30.67, 30.67, 30.66});
     },
     {{{"cobr"}, "(ausente)"}, {{"pag", "@filhos"}, "detPag detPag"}}},
    {"Devolução sem pagamento",
     [](TNota& N) {
       // A return note is written as having no payment: the filled one gives way to code 90 with
       // the value 0, which has no decimal places here. The bill remains with 100.00, but without
       // its instalments.
       N.Identificacao()->SetfinNFe(fnDevolucaoRetorno);
       Pagamento(N, 15, 100);
       Parcelas(N, {100});
     },
     {{{"cobr", "@filhos"}, "fat"},
      {{"cobr", "fat", "vOrig"}, "100.00"},
      {{"pag", "@filhos"}, "detPag"},
      {{"pag", "detPag", "tPag"}, "90"},
      {{"pag", "detPag", "vPag"}, "0"}}},
    {"Sem pagamento nenhum",
     [](TNota&) {},
     {{{"pag", "detPag", "@filhos"}, "tPag vPag"},
      {{"pag", "detPag", "tPag"}, "90"},
      {{"pag", "detPag", "vPag"}, "0"}}},
    {"Cartão sem bandeira com a NT 2023.004",
     [](TNota& N) {
       // With this rule in force and no card brand set, tBand comes out as 00, and the CNPJ and
       // the authorization code are dropped although both are filled.
       N.SetVigencia_NT2023_004(true);
       TTPag* P = Pagamento(N, 3, 100);
       P->card()->SetCNPJ(QStringLiteral("123"));
       P->card()->SettpIntegra(1);
       P->card()->SetcAut(QStringLiteral("A1"));
     },
     {{{"pag", "detPag", "card", "@filhos"}, "tpIntegra tBand"}, {{"pag", "detPag", "card", "tBand"}, "00"}}},
    {"Cartão autorizado com recebedor",
     [](TNota& N) {
       N.SetVigencia_NT2023_004(true);
       TTPag* P = Pagamento(N, 4, 100);
       P->SetdPag(QDateTime(QDate(2024, 3, 15), QTime()));
       // Given with 13 digits and written with 14, a zero being added in front. The two short CNPJ
       // values of the card, 123 and 99, are filled in the same way.
       P->SetCNPJPag(QStringLiteral("1234567000100"));
       P->SetUFPag(QStringLiteral("SP"));
       P->card()->SetCNPJ(QStringLiteral("123"));
       P->card()->SettpIntegra(1);
       // Setting the brand is what lets the CNPJ and the authorization code through, in contrast
       // to the case above. The number 2 is written with two digits, as 02.
       P->card()->SettBand(2);
       P->card()->SetcAut(QStringLiteral("A1"));
       P->card()->SetCNPJReceb(QStringLiteral("99"));
       P->card()->SetidTermPag(QStringLiteral("T1"));
     },
     {{{"pag", "detPag", "@filhos"}, "tPag vPag dPag CNPJPag UFPag card"},
      {{"pag", "detPag", "CNPJPag"}, "01234567000100"},
      {{"pag", "detPag", "card", "@filhos"}, "tpIntegra CNPJ tBand cAut CNPJReceb idTermPag"},
      {{"pag", "detPag", "card", "CNPJ"}, "00000000000123"},
      {{"pag", "detPag", "card", "tBand"}, "02"},
      {{"pag", "detPag", "card", "CNPJReceb"}, "00000000000099"}}},
    {"PIX autorizado",
     [](TNota& N) {
       N.SetVigencia_NT2023_004(true);
       // Code 17 has a card group without a brand: tBand is not written, and its absence does not
       // hold back the CNPJ and the authorization code.
       TTPag* P = Pagamento(N, 17, 100);
       P->card()->SetCNPJ(QStringLiteral("123"));
       P->card()->SettpIntegra(2);
       P->card()->SetcAut(QStringLiteral("A1"));
     },
     {{{"pag", "detPag", "card", "@filhos"}, "tpIntegra CNPJ cAut"}}},
    {"Cartão antes da NT 2023.004 em qualquer meio",
     [](TNota& N) { Pagamento(N, 1, 100)->card()->SetCNPJ(QStringLiteral("123")); },
     {{{"pag", "detPag", "card", "@filhos"}, "tpIntegra CNPJ tBand"}, {{"pag", "detPag", "card", "tpIntegra"}, "1"}}},
    {"Cartão de débito sem credenciadora antes da NT",
     [](TNota& N) { Pagamento(N, 4, 100); },
     {{{"pag", "detPag", "card", "@filhos"}, "tpIntegra tBand"}, {{"pag", "detPag", "card", "tpIntegra"}, "2"}}},
    {"Descrição do meio só em homologação ou com a chave",
     [](TNota& N) {
       // The switch has to be turned off here, because the next case, which leaves it alone, gets
       // xPag between tPag and vPag.
       N.SetPreencherXPag(false);
       Pagamento(N, 99, 100)->SetxPag(QStringLiteral("OUTRO"));
     },
     {{{"pag", "detPag", "@filhos"}, "tPag vPag"}}},
    {"Descrição do meio com a chave",
     [](TNota& N) { Pagamento(N, 99, 100)->SetxPag(QStringLiteral("OUTRO")); },
     {{{"pag", "detPag", "@filhos"}, "tPag xPag vPag"}}},
    {"Pagamento antecipado",
     [](TNota& N) {
       // Set among the payments but written in the ide group, hence the path that starts there.
       N.Identificacao()->gPagAntecipado()->SetrefNFe(QStringLiteral("35240312345678000195550010000000421000000005"));
     },
     {{{"ide", "gPagAntecipado", "refNFe"}, "35240312345678000195550010000000421000000005"}}},
};

// Appends one observation, keeping the order of the calls and allowing the same field name again.
// Both texts are read as Latin-1, so they should stay within ASCII.
void Observacao(TNota& N, const char* sCampo, const char* sTexto)
{
  TObsCont* Obs = N.ObsCont()->Novo();
  Obs->SetxCampo(QString::fromLatin1(sCampo));
  Obs->SetxTexto(QString::fromLatin1(sTexto));
}

const std::vector<TCasoFinal> CasosAdicionais = {
    {"Observações de pagamento antes das opções",
     [](TNota& N) {
       // Payments and options alternate on purpose. The two payments come first, each in its own
       // obsCont, and the two options share a third one, so four observations give three elements.
       // The field name is an attribute, which is why looking for it as a child finds nothing.
       Observacao(N, "PAG", "a");
       Observacao(N, "PDESC", "S");
       Observacao(N, "PAG", "b");
       Observacao(N, "VDESC", "N");
     },
     {{{"infAdic", "@filhos"}, "obsCont obsCont obsCont"},
      {{"infAdic", "obsCont", "xTexto"}, "a"},
      {{"infAdic", "obsCont", "xCampo"}, "(ausente)"}}},
    {"Só o registro DPEC",
     [](TNota& N) { N.SetRegDpec(QStringLiteral("123456789012345")); },
     {{{"infAdic", "@filhos"}, "obsCont"}, {{"infAdic", "obsCont", "xTexto"}, "123456789012345"}}},
    {"Só a exportação",
     [](TNota& N) {
       // The export data has a group of its own, and infAdic must not appear empty beside it.
       N.Exporta()->SetUFEmbarq(QStringLiteral("SC"));
       N.Exporta()->SetxLocEmbarq(QStringLiteral("ITAJAI"));
     },
     {{{"infAdic"}, "(ausente)"},
      {{"exporta", "@filhos"}, "UFSaidaPais xLocExporta"},
      {{"exporta", "xLocExporta"}, "ITAJAI"}}},
    {"Textos livres",
     [](TNota& N) {
       // The same text goes to both fields to show the difference: infCpl has the ampersand
       // replaced by "e", while infAdFisco keeps it.
       N.SetinfCpl(QStringLiteral("A & B"));
       N.SetinfAdFisco(QStringLiteral("A & B"));
     },
     {{{"infAdic", "infCpl"}, "A e B"}, {{"infAdic", "infAdFisco"}, "A & B"}}},
    {"Processo em pedaços de 55",
     [](TNota& N) {
       // 120 characters are split into pieces of 55, 55 and 10, which gives three procRef.
       N.SetNProc(QString(120, u'7'));
       N.SetIndProc(1);
       N.SetTpAto(QStringLiteral("08"));
     },
     {{{"infAdic", "@filhos"}, "procRef procRef procRef"}, {{"infAdic", "procRef", "@filhos"}, "nProc indProc tpAto"}}},
    {"Observações do fisco",
     [](TNota& N) {
       TObsFisco* Obs = N.ObsFisco()->Novo();
       Obs->SetxCampo(QStringLiteral("CAMPO"));
       Obs->SetxTexto(QStringLiteral("TEXTO"));
     },
     {{{"infAdic", "@filhos"}, "obsFisco"}, {{"infAdic", "obsFisco", "xTexto"}, "TEXTO"}}},
    {"Intermediador, o último vale",
     [](TNota& N) {
       // Both indicators are needed for the group to be written: the case after this one adds an
       // intermediary without them and gets no infIntermed.
       N.Identificacao()->SetindPres(QStringLiteral("2"));
       N.Identificacao()->SetindIntermed(1);
       // Two entries in the model, but the first infIntermed found in the text is already the
       // second entry, so the earlier one was not written.
       for (const char* sCNPJ : {"11111111000111", "22222222000122"}) {
         TInfIntermed* I = N.InfIntermed()->Novo();
         I->SetCNPJ(QString::fromLatin1(sCNPJ));
         I->SetidCadIntTran(QStringLiteral("LOJA"));
       }
     },
     {{{"infIntermed", "@filhos"}, "CNPJ idCadIntTran"}, {{"infIntermed", "CNPJ"}, "22222222000122"}}},
    {"Sem intermediador",
     [](TNota& N) { N.InfIntermed()->Novo()->SetCNPJ(QStringLiteral("11111111000111")); },
     {{{"infIntermed"}, "(ausente)"}}},
    {"Autorizados",
     [](TNota& N) { N.AutXML()->Novo()->SetCNPJCPF(QStringLiteral("12345678909")); },
     {{{"autXML", "@filhos"}, "CPF"}, {{"autXML", "CPF"}, "12345678909"}}},
    {"Compra", [](TNota& N) { N.SetxNEmp(QStringLiteral("NE1")); }, {{{"compra", "@filhos"}, "xNEmp"}}},
    {"Sem responsável técnico",
     [](TNota& N) { N.SetRespTecnico(std::make_unique<TRespTec>()); },
     {{{"infRespTec"}, "(ausente)"}}},
    {"Responsável técnico com CSRT",
     [](TNota& N) {
       N.RespTecnico()->SetIdCSRT(QStringLiteral("01"));
       // The code itself is not among the expected children. Only its id and a hash appear in the
       // document.
       N.RespTecnico()->SetCSRT(QStringLiteral("2jmj7l5rSw0yVb/vlWAYkK/YBwk="));
     },
     {{{"infRespTec", "@filhos"}, "CNPJ xContato email fone idCSRT hashCSRT"}}},
};

TEST(EscritorFinais, Totais) { VerificaCasos(CasosTotais); }
TEST(EscritorFinais, Transporte) { VerificaCasos(CasosTransporte); }
TEST(EscritorFinais, CobrancaEPagamento) { VerificaCasos(CasosPagamento); }
TEST(EscritorFinais, InformacoesAdicionaisEGruposMenores) { VerificaCasos(CasosAdicionais); }

TEST(EscritorFinais, ObservacoesNaOrdem)
{
  TNota Nota;
  PreencheNotaMinima(Nota);
  // The two fields in capitals are payments or options, but the lower-case "pag" counts as an
  // option: the field name is compared with its case.
  Observacao(Nota, "PAG", "a");
  Observacao(Nota, "PDESC", "S");
  Observacao(Nota, "pag", "c");
  Observacao(Nota, "VDESC", "N");
  // Eight more payments join the first one and make nine, PAG1 to PAG9. With the options in one
  // further obsCont the group has ten.
  for (int i = 0; i < 8; ++i)
    Observacao(Nota, "PAG", "x");
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk);
  EXPECT_TRUE(Escrita.sXml.contains(QStringLiteral(
      "<obsCont xCampo=\"PAG1\"><xTexto>a</xTexto></obsCont><obsCont xCampo=\"PAG2\"><xTexto>x</xTexto></obsCont>")));
  EXPECT_TRUE(Escrita.sXml.contains(QStringLiteral("xCampo=\"PAG9\"")));
  // The options are joined as field=text with semicolons, in the order of the model, under the
  // single name OBSZEP. The closing infAdic in the expected text proves that this element is the
  // last one.
  EXPECT_TRUE(Escrita.sXml.contains(
      QStringLiteral("<obsCont xCampo=\"OBSZEP\"><xTexto>PDESC=S;pag=c;VDESC=N</xTexto></obsCont></infAdic>")));
}

// The layout's ten obsCont take every payment observation while they have room: ten alone, or
// nine beside the options, written PAG1 to PAG10 in the model's order, valid against the published
// schema and read back; the one past the tenth (a payment, the options, the DPEC registration) is
// refused by its field and text, and no document is written.
TEST(EscritorFinais, ObservacoesDePagamentoAteODecimoObsCont)
{
  // Each case fills exactly one of the last two texts, and the null one tells the loop which
  // outcome to check.
  const struct
  {
    const char* sNome;
    int nPagamentos;
    bool bOpcoes, bRegistro;
    const char* sCampos;   // the obsCont written, or
    const char* sRecusada; // the one refused, with its text
  } Casos[] = {
      {"dez pagamentos", 10, false, false, "PAG1 PAG2 PAG3 PAG4 PAG5 PAG6 PAG7 PAG8 PAG9 PAG10", nullptr},
      {"nove pagamentos e as opcoes", 9, true, false, "PAG1 PAG2 PAG3 PAG4 PAG5 PAG6 PAG7 PAG8 PAG9 OBSZEP", nullptr},
      {"nove pagamentos e o registro", 9, false, true, "PAG1 PAG2 PAG3 PAG4 PAG5 PAG6 PAG7 PAG8 PAG9 REGDPEC", nullptr},
      {"onze pagamentos", 11, false, false, nullptr, R"(PAG11 ("PAGAMENTO 11"))"},
      {"dez pagamentos e as opcoes", 10, true, false, nullptr, R"(OBSZEP ("PDESC=S"))"},
      {"nove pagamentos, as opcoes e o registro", 9, true, true, nullptr, R"(REGDPEC ("2024000000001"))"},
  };
  for (const auto& Caso : Casos) {
    SCOPED_TRACE(Caso.sNome);
    TNota Nota;
    PreencheNotaMinima(Nota);
    // Numbered texts make each payment recognizable, so a lost or exchanged one shows up both in
    // the written text and after reading back.
    for (int i = 1; i <= Caso.nPagamentos; ++i)
      Observacao(Nota, "PAG", QStringLiteral("PAGAMENTO %1").arg(i).toLatin1().constData());
    if (Caso.bOpcoes)
      Observacao(Nota, "PDESC", "S");
    if (Caso.bRegistro)
      Nota.SetRegDpec(QStringLiteral("2024000000001"));
    const TEscrita Escrita = Escreve(Nota);
    if (Caso.sRecusada) {
      EXPECT_FALSE(Escrita.bOk);
      // The three refused cases all come to 11: eleven payments, ten and the options, or nine with
      // the options and the registration. The one named is the last in the writing order of
      // payments, options, registration.
      EXPECT_EQ(Escrita.sErro.toStdString(),
                std::string("A observação ") + Caso.sRecusada +
                    " não cabe no documento: o leiaute admite 10 obsCont em infAdic e o documento teria 11.");
      EXPECT_TRUE(Escrita.sXml.isEmpty()) << Escrita.sXml.toStdString();
      // No document was written, so there is nothing to parse or read back for this case.
      continue;
    }
    EXPECT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    TXMLDocument Doc;
    Doc.LoadFromXML(Escrita.sXml);
    QStringList Campos, Pagamentos;
    const TXMLNode InfAdic = Doc.DocumentElement().FindChild("infNFe").FindChild("infAdic");
    for (int i = 0; i < InfAdic.ChildNodesCount(); ++i) {
      const TXMLNode Obs = InfAdic.ChildNode(i);
      Campos << Obs.GetAttribute("xCampo");
      // The name was just appended, so the size of the list is the position of this obsCont and
      // the number of its payment. This holds because the payments come before the options and the
      // registration.
      if (Campos.last().startsWith(u"PAG"))
        EXPECT_EQ(Obs.FindChild("xTexto").Text(), QStringLiteral("PAGAMENTO %1").arg(Campos.size()));
    }
    EXPECT_EQ(Campos.join(u' ').toStdString(), Caso.sCampos);
    const QString sErros = ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml));
    EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString();
    // Read back: every payment observation, in its order.
    TNota Lida;
    QString sErro;
    EXPECT_FALSE(XMLParaNota(Escrita.sXml, Lida, sErro)) << sErro.toStdString();
    QStringList Esperados;
    for (int i = 1; i <= Caso.nPagamentos; ++i)
      Esperados << QStringLiteral("PAG%1=PAGAMENTO %1").arg(i);
    // Only the payment fields are compared, since the options and the registration may come back
    // as observations too.
    for (const auto& Obs : *Lida.ObsCont())
      if (Obs->xCampo().startsWith(u"PAG"))
        Pagamentos << Obs->xCampo() + u'=' + Obs->xTexto();
    EXPECT_EQ(Pagamentos.join(u' ').toStdString(), Esperados.join(u' ').toStdString());
  }
}

// Every group after the items filled: the document keeps the order of the layout and is valid.
TEST(EscritorFinais, DocumentoCompletoValidaNoEsquema)
{
  // The fields are filled in an order unlike that of the document, so the sequence checked below
  // has to come from the writer and not from the calls.
  TNota Nota;
  PreencheNotaMinima(Nota);
  Nota.AutXML()->Novo()->SetCNPJCPF(QStringLiteral("12345678000195"));
  Nota.Identificacao()->SetindPres(QStringLiteral("2"));
  Nota.Identificacao()->SetindIntermed(1);
  TInfIntermed* Intermed = Nota.InfIntermed()->Novo();
  Intermed->SetCNPJ(QStringLiteral("22222222000122"));
  Intermed->SetidCadIntTran(QStringLiteral("LOJA"));
  Nota.TotalRetencaoTributos()->SetvRetPIS(1);
  TFrete* F = Nota.Frete();
  // With a freight mode other than none, the carrier, the retained tax, the vehicle and the volume
  // all belong in the same transp group.
  F->SetmodFrete(pcEmitente);
  F->SetCNPFCPF(QStringLiteral("12345678000195"));
  F->SetxNome(QStringLiteral("TRANSPORTADORA"));
  F->SetUF(QStringLiteral("SP"));
  F->SetvServ(100);
  F->SetvBCRet(100);
  F->SetpICMSRet(12);
  F->SetvICMSRet(12);
  F->SetCFOP(QStringLiteral("5353"));
  F->SetcMunFG(3550308);
  F->Setplaca(QStringLiteral("ABC1D23"));
  F->SetUFPlaca(QStringLiteral("SP"));
  F->SetqVol(2);
  F->SetpesoB(10);
  Pagamento(Nota, 15, 100);
  // 60 and 40 add up to the payment of 100, so the reconciliation has nothing to move and no
  // vTroco is expected.
  Parcelas(Nota, {60, 40});
  Nota.SetinfCpl(QStringLiteral("OBS"));
  Observacao(Nota, "PAG", "a");
  Observacao(Nota, "PDESC", "S");
  // The third source of obsCont, after one payment and one option. Together they account for the
  // three in a row expected inside infAdic.
  Nota.SetRegDpec(QStringLiteral("123"));
  Nota.ObsFisco()->Novo()->SetxCampo(QStringLiteral("C"));
  // First() is the observation created in the line above, because the list was empty before it.
  Nota.ObsFisco()->First()->SetxTexto(QStringLiteral("T"));
  Nota.SetNProc(QStringLiteral("PROC1"));
  Nota.Exporta()->SetUFEmbarq(QStringLiteral("SP"));
  Nota.Exporta()->SetxLocEmbarq(QStringLiteral("SANTOS"));
  Nota.SetxNEmp(QStringLiteral("NE1"));
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  TXmlEscrito Xml(Escrita.sXml);
  // Neither retirada nor entrega is in the list, as the minimal note has no such place. The
  // retained PIS appears inside total, so it adds no name at this level.
  EXPECT_EQ(Xml.Filhos({}), QStringLiteral("ide emit dest autXML det total transp cobr pag infIntermed infAdic "
                                           "exporta compra infRespTec"));
  EXPECT_EQ(Xml.Filhos({"infAdic"}), QStringLiteral("infCpl obsCont obsCont obsCont obsFisco procRef"));
  const QString sErros = ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml));
  EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString();
}

} // namespace escritor_finais
