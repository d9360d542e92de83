// The tax dispatch of an item (ISSQN, CST or CSOSN chain) and the ICMS groups of the normal
// regime, in the three layouts.
#include "tests/fiscal/writer/CasosItens.h"

namespace escritor_icms {

using TNota = TNotaFiscalEletronica;

// Returns the item's own ICMS object by reference, so the helpers below change the model that is
// later written, not a copy.
TIcms& ICMS(TProduto& P) { return *P.Imposto()->ICMS(); }

// An interstate sale to a final consumer who pays no ICMS.
void NaoContribuinteInterestadual(TNota& N)
{
  // The three values act together: a recipient in RJ, the final consumer flag and indicator 9. In
  // layout 4.00 this takes pFCP and vFCP out of ICMS00 and the vBCFCP trio out of ICMS10, but
  // leaves the FCP-ST fields in place.
  N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ"));
  N.Identificacao()->SetindFinal(QStringLiteral("1"));
  N.Destinatario()->SetindIEDest(QStringLiteral("9"));
}

void ComST(TIcms& I)
{
  // The numbers agree with each other: a base of 100 plus a 40% margin gives 140, 18% of that is
  // 25.20, and taking off the 18.00 of own ICMS on 100 leaves 7.20.
  I.SetmodBCST(msMargemValorAgregado);
  I.SetpMVAST(40);
  I.SetvBCST(140);
  I.SetpICMSST(18);
  I.SetvICMSST(7.2);
}

void ComFCP(TIcms& I)
{
  // Fills both halves, the own operation and the ST. 2% of 100 is 2; 2% of 140 is 2.80, less those
  // 2.00, which leaves 0.80. Each case then shows which half its group accepts.
  I.SetvBCFCP(100);
  I.SetpFCP(2);
  I.SetvFCP(2);
  I.SetvBCFCPST(140);
  I.SetpFCPST(2);
  I.SetvFCPST(0.8);
}

void ComDesoneracao(TIcms& I)
{
  // The value and the reason are written together or not at all, so a case that needs only one
  // must clear the other after this call. indDeduzDeson is expected only in the 4.00 rows for
  // ICMS30 and ICMS40; ICMS20 leaves it out.
  I.SetvICMSDeson(12.5);
  I.SetmotDesICMS(QStringLiteral("9"));
  I.SetindDeduzDeson(QStringLiteral("1"));
}

// Builds the setup step of a case. The lambda keeps only the pointer sCST, so pass a string
// literal or other text that outlives the table. Mais runs after the code is set and can therefore
// override it.
std::function<void(TNota&, TProduto&)> CST(const char* sCST, std::function<void(TNota&, TProduto&)> Mais = {})
{
  return [sCST, Mais](TNota& N, TProduto& P) {
    ICMS(P).SetCST(QString::fromLatin1(sCST));
    // Calling an empty std::function throws, and most plain cases pass no extra step.
    if (Mais)
      Mais(N, P);
  };
}

// Each row holds a name, the layouts it runs in, a setup step and the expectations. F takes the
// child names of a group in order, T the text of one element and A a path that must be absent. One
// input gets separate rows when the layouts differ: msValorOperacao in ICMS10 gives modBCST 6 in
// 4.00 and 0 in the older ones.
const std::vector<TCasoItem> CasosICMS = {
    {"ICMS00", Todos, CST("00"),
     {F({"det", "imposto", "ICMS", "ICMS00"}, "orig CST modBC vBC pICMS vICMS"),
      T({"det", "imposto", "ICMS", "ICMS00", "modBC"}, "3"), T({"det", "imposto", "ICMS", "ICMS00", "pICMS"}, "18.00")}},
    {"ICMS00 com FCP", So400, CST("00", [](TNota&, TProduto& P) { ComFCP(ICMS(P)); }),
     {F({"det", "imposto", "ICMS", "ICMS00"}, "orig CST modBC vBC pICMS vICMS pFCP vFCP")}},
    {"ICMS00 com FCP a nao contribuinte de fora", So400,
     CST("00",
         [](TNota& N, TProduto& P) {
           ComFCP(ICMS(P));
           NaoContribuinteInterestadual(N);
         }),
     {F({"det", "imposto", "ICMS", "ICMS00"}, "orig CST modBC vBC pICMS vICMS")}},
    {"ICMS10", So400,
     CST("10",
         [](TNota&, TProduto& P) {
           ComST(ICMS(P));
           ComFCP(ICMS(P));
           // A negative reduction counts as not given, so pRedBCST is missing from the expected
           // list.
           ICMS(P).SetpRedBCST(-1);
         }),
     {F({"det", "imposto", "ICMS", "ICMS10"},
        "orig CST modBC vBC pICMS vICMS vBCFCP pFCP vFCP modBCST pMVAST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST"),
      T({"det", "imposto", "ICMS", "ICMS10", "modBCST"}, "4"),
      T({"det", "imposto", "ICMS", "ICMS10", "pMVAST"}, "40.00")}},
    {"ICMS10 FCP-ST a nao contribuinte de fora", So400,
     CST("10",
         [](TNota& N, TProduto& P) {
           ComST(ICMS(P));
           ComFCP(ICMS(P));
           NaoContribuinteInterestadual(N);
         }),
     {F({"det", "imposto", "ICMS", "ICMS10"},
        "orig CST modBC vBC pICMS vICMS modBCST pMVAST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST")}},
    {"ICMS10 antigos", Antigos,
     CST("10",
         [](TNota&, TProduto& P) {
           ComST(ICMS(P));
           ComFCP(ICMS(P));
           // A positive reduction does appear, between pMVAST and vBCST. The FCP values set just
           // above are dropped, since the older layouts have no place for them.
           ICMS(P).SetpRedBCST(10);
         }),
     {F({"det", "imposto", "ICMS", "ICMS10"},
        "orig CST modBC vBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST")}},
    {"ICMS10 valor da operacao", So400, CST("10", [](TNota&, TProduto& P) { ICMS(P).SetmodBCST(msValorOperacao); }),
     {T({"det", "imposto", "ICMS", "ICMS10", "modBCST"}, "6")}},
    {"ICMS10 valor da operacao antigos", Antigos,
     CST("10", [](TNota&, TProduto& P) { ICMS(P).SetmodBCST(msValorOperacao); }),
     {T({"det", "imposto", "ICMS", "ICMS10", "modBCST"}, "0")}},
    {"ICMS10 sem partilha nos antigos", Antigos, CST("10", [](TNota& N, TProduto&) { N.SetGeraICMSPART(true); }),
     {T({"det", "imposto", "ICMS", "ICMS10", "CST"}, "10")}},
    {"ICMS20 com desoneracao", {tv400, tv310},
     CST("20",
         [](TNota&, TProduto& P) {
           ICMS(P).SetpRedBC(10);
           // indDeduzDeson is set here too, yet ICMS20 ends at motDesICMS in both layouts.
           ComDesoneracao(ICMS(P));
         }),
     {F({"det", "imposto", "ICMS", "ICMS20"}, "orig CST modBC pRedBC vBC pICMS vICMS vICMSDeson motDesICMS"),
      T({"det", "imposto", "ICMS", "ICMS20", "vICMSDeson"}, "12.50")}},
    {"ICMS20 2.00", {tv200}, CST("20", [](TNota&, TProduto& P) { ComDesoneracao(ICMS(P)); }),
     {F({"det", "imposto", "ICMS", "ICMS20"}, "orig CST modBC pRedBC vBC pICMS vICMS")}},
    {"ICMS20 com FCP", So400, CST("20", [](TNota&, TProduto& P) { ComFCP(ICMS(P)); }),
     {F({"det", "imposto", "ICMS", "ICMS20"}, "orig CST modBC pRedBC vBC pICMS vICMS vBCFCP pFCP vFCP")}},
    {"desoneracao sem motivo", {tv400, tv310},
     CST("20",
         [](TNota&, TProduto& P) {
           ComDesoneracao(ICMS(P));
           // Must follow ComDesoneracao, which sets the reason. The 12.50 that remains is not
           // written on its own.
           ICMS(P).SetmotDesICMS(QString());
         }),
     {F({"det", "imposto", "ICMS", "ICMS20"}, "orig CST modBC pRedBC vBC pICMS vICMS")}},
    {"ICMS30", So400,
     CST("30",
         [](TNota&, TProduto& P) {
           ComST(ICMS(P));
           // ICMS30 carries no own-operation tax, so of the six FCP values only the three ST ones
           // come out.
           ComFCP(ICMS(P));
           ComDesoneracao(ICMS(P));
         }),
     {F({"det", "imposto", "ICMS", "ICMS30"},
        "orig CST modBCST pMVAST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST vICMSDeson motDesICMS indDeduzDeson")}},
    {"ICMS30 3.10", {tv310},
     CST("30",
         [](TNota&, TProduto& P) {
           ComST(ICMS(P));
           ComDesoneracao(ICMS(P));
         }),
     {F({"det", "imposto", "ICMS", "ICMS30"}, "orig CST modBCST pMVAST vBCST pICMSST vICMSST vICMSDeson motDesICMS")}},
    {"ICMS30 valor da operacao", So400, CST("30", [](TNota&, TProduto& P) { ICMS(P).SetmodBCST(msValorOperacao); }),
     {T({"det", "imposto", "ICMS", "ICMS30", "modBCST"}, "6")}},
    {"ICMS30 valor da operacao antigos", Antigos,
     CST("30", [](TNota&, TProduto& P) { ICMS(P).SetmodBCST(msValorOperacao); }),
     {F({"det", "imposto", "ICMS", "ICMS30"}, "orig CST vBCST pICMSST vICMSST")}},
    {"ICMS40", So400, CST("40", [](TNota&, TProduto& P) { ComDesoneracao(ICMS(P)); }),
     {F({"det", "imposto", "ICMS", "ICMS40"}, "orig CST vICMSDeson motDesICMS indDeduzDeson")}},
    {"ICMS41 e 50", Todos, CST("41"), {T({"det", "imposto", "ICMS", "ICMS40", "CST"}, "41")}},
    {"ICMS50", Todos, CST("50"), {T({"det", "imposto", "ICMS", "ICMS40", "CST"}, "50")}},
    {"ICMS40 3.10", {tv310}, CST("40", [](TNota&, TProduto& P) { ComDesoneracao(ICMS(P)); }),
     {F({"det", "imposto", "ICMS", "ICMS40"}, "orig CST vICMSDeson motDesICMS")}},
    {"ICMS40 2.00 com desoneracao", {tv200},
     CST("40",
         [](TNota&, TProduto& P) {
           ComDesoneracao(ICMS(P));
           // Layout 2.00 has no vICMSDeson and puts the relieved amount in vICMS. The 100 shows
           // which source wins: the output is 12.50. Without relief, the next case expects no
           // vICMS at all.
           ICMS(P).SetvICMS(100);
         }),
     {F({"det", "imposto", "ICMS", "ICMS40"}, "orig CST vICMS motDesICMS"),
      T({"det", "imposto", "ICMS", "ICMS40", "vICMS"}, "12.50")}},
    {"ICMS40 2.00 sem desoneracao", {tv200}, CST("40", [](TNota&, TProduto& P) { ICMS(P).SetvICMS(100); }),
     {F({"det", "imposto", "ICMS", "ICMS40"}, "orig CST")}},
    {"pMVAST que arredonda a zero", So400,
     CST("10",
         [](TNota&, TProduto& P) {
           ComST(ICMS(P));
           // Replaces the 40 from ComST. At two decimals 0.004 becomes 0.00, and the element is
           // left out instead of being written as zero.
           ICMS(P).SetpMVAST(0.004);
         }),
     {A({"det", "imposto", "ICMS", "ICMS10", "pMVAST"})}},
    // The dispatch.
    {"servico so com lista de servicos", Todos,
     [](TNota&, TProduto& P) { P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01")); },
     {A({"det", "imposto", "ICMS"}), T({"det", "imposto", "ISSQN", "cListServ"}, "14.01")}},
    {"servico so com situacao", Todos,
     [](TNota&, TProduto& P) {
       // The expectation covers all children of imposto: ISSQN takes the place of ICMS, ahead of
       // PIS and COFINS.
       P.Imposto()->ISSQN()->SetcSitTrib(QStringLiteral("N"));
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
     },
     {A({"det", "imposto", "ICMS"}), F({"det", "imposto"}, "ISSQN PIS COFINS")}},
    {"base de ISSQN dentro da tolerancia", Todos, [](TNota&, TProduto& P) { P.Imposto()->ISSQN()->SetvBC(0.0005); },
     {A({"det", "imposto", "ISSQN"}), T({"det", "imposto", "ICMS", "ICMS00", "CST"}, "00")}},
    // (A 4.00 document refuses the ISSQN group without its service code.)
    {"base de ISSQN presente", Antigos, [](TNota&, TProduto& P) { P.Imposto()->ISSQN()->SetvBC(0.002); },
     {A({"det", "imposto", "ICMS"}), T({"det", "imposto", "ISSQN", "vBC"}, "0.00")}},
    {"Simples Nacional", Todos,
     [](TNota& N, TProduto& P) {
       // The regime picks the chain. The code is held in the same CST property but is written as
       // CSOSN.
       N.Emitente()->SetCRT(QStringLiteral("1"));
       ICMS(P).SetCST(QStringLiteral("102"));
     },
     {F({"det", "imposto", "ICMS", "ICMSSN102"}, "orig CSOSN")}},
    // (A document refuses the empty regime: CRT is required.)
    {"Simples Nacional com CRT vazio", Antigos,
     [](TNota& N, TProduto& P) {
       // An empty regime follows the CSOSN chain as well, and code 400 shares the ICMSSN102 group.
       N.Emitente()->SetCRT(QString());
       ICMS(P).SetCST(QStringLiteral("400"));
     },
     {T({"det", "imposto", "ICMS", "ICMSSN102", "CSOSN"}, "400")}},
    {"nota de debito da reforma com servico", So400,
     [](TNota& N, TProduto& P) {
       N.SetGeraTagsReforma(true);
       // A debit note keeps the normal dispatch, unlike the credit note tested at the end, which
       // drops ICMS.
       N.Identificacao()->SetfinNFe(fnDebito);
       P.Imposto()->ISSQN()->SetcListServ(QStringLiteral("14.01"));
     },
     {A({"det", "imposto", "ICMS"}), T({"det", "imposto", "ISSQN", "cListServ"}, "14.01")}},
    {"partilha", So400, CST("10", [](TNota& N, TProduto&) { N.SetGeraICMSPART(true); }),
     {T({"det", "imposto", "ICMS", "ICMSPart", "CST"}, "10")}},
    {"partilha nao vale para 00", So400, CST("00", [](TNota& N, TProduto&) { N.SetGeraICMSPART(true); }),
     {T({"det", "imposto", "ICMS", "ICMS00", "CST"}, "00")}},
};

// The two ISSQN base rows sit on either side of the tolerance: 0.0005 still gives ICMS, while
// 0.002 selects ISSQN even though it prints as 0.00.
TEST(EscritorICMS, GruposDaTabela) { VerificaCasos(CasosICMS); }

// A code that selects no group leaves the item without the ICMS the layout requires: the write
// fails with the item and the code.
TEST(EscritorICMS, CodigoSemGrupoEhErro)
{
  struct TCaso
  {
    const char* sCRT;
    const char* sCST;
  };
  // Code 102 under regime 3 and code 00 under regime 1 each have a group in the other chain, so
  // they prove that the chains do not fall back on one another. The last pair covers an empty
  // code.
  for (const TCaso& Caso : {TCaso{"3", "02"}, TCaso{"3", "15"}, TCaso{"3", "53"}, TCaso{"3", "61"}, TCaso{"3", "102"},
                            TCaso{"1", "00"}, TCaso{"1", "203"}, TCaso{"1", ""}})
    for (const TVersao Versao : Todos) {
      SCOPED_TRACE(std::string(Caso.sCRT) + "/" + Caso.sCST + "/" + NomeLayout(Versao));
      TNotaFiscalEletronica Nota;
      PreencheNotaMinima(Nota);
      Nota.Emitente()->SetCRT(QString::fromLatin1(Caso.sCRT));
      Nota.Produtos()->First()->Imposto()->ICMS()->SetCST(QString::fromLatin1(Caso.sCST));
      QString sErro;
      // On failure the returned text is empty and the reason arrives through sErro.
      EXPECT_TRUE(EscreveItens(Versao, Nota, &sErro).isEmpty());
      // The message quotes the code as the model holds it. Last and First are the same item here,
      // because the minimal note has just one, hence the fixed "Item 1".
      const QString sMensagem = QStringLiteral("Item 1: não há grupo de ICMS para a situação tributária \"%1\"")
                                    .arg(Nota.Produtos()->Last()->Imposto()->ICMS()->CST());
      // Only the ending is compared, so text placed before the message does not matter.
      EXPECT_TRUE(sErro.endsWith(sMensagem)) << sErro.toStdString();
    }
}

// With the reform's credit note no ICMS is due, whatever the code.
TEST(EscritorICMS, NotaDeCreditoDaReformaSemICMS)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  Nota.SetGeraTagsReforma(true);
  Nota.Identificacao()->SetfinNFe(fnCredito);
  // Code 02 makes the write fail in the test above, so success here shows that the ICMS dispatch
  // was skipped and not merely that its group came out empty.
  Nota.Produtos()->First()->Imposto()->ICMS()->SetCST(QStringLiteral("02"));
  ComIBSCBS(*Nota.Produtos()->First());
  const TEscrita Escrita = Escreve(Nota);
  EXPECT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  EXPECT_FALSE(TXmlEscrito(Escrita.sXml).Existe({"det", "imposto", "ICMS"}));
}

} // namespace escritor_icms
