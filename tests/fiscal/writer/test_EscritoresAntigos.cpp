// The document writers of layouts 3.10 and 2.00: identification, recipient, places, totals,
// transport, billing, additional information, and what each changes in the model.
#include "tests/support/ImpressaoQt.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"

#include "tests/support/BancoTeste.h"

#include <functional>

#include <gtest/gtest.h>

namespace escritores_antigos {

using TNota = TNotaFiscalEletronica;

// A second item, exempt from ICMS, PIS and COFINS, with the IPI given.
void SegundoItem(TNota& N, const char* sCSTIPI, double dVIPI)
{
  // Exempt tax codes keep this item out of the ICMS, PIS and COFINS sums, so a case that adds it
  // varies only the IPI. Both callers give CST 99 with a value of zero, next to a first item of
  // CST 50 that carries the whole 10.00.
  TProduto* P = NovoItem(N, QStringLiteral("P2"));
  P->Imposto()->ICMS()->SetCST(QStringLiteral("41"));
  P->Imposto()->Pis()->SetCST(QStringLiteral("07"));
  P->Imposto()->Cofins()->SetCST(QStringLiteral("07"));
  TIPI* IPI = P->Imposto()->IPI();
  IPI->SetCST(QString::fromLatin1(sCSTIPI));
  IPI->SetcEnq(QStringLiteral("999"));
  IPI->SetvIPI(dVIPI);
}

// One expectation on the written XML. A path ending in a tag asks for its text, and one ending in
// "@filhos" asks for the names of its child tags joined by single spaces, which checks their
// presence and their order at once.
struct TEsperado
{
  std::vector<const char*> Caminho; // below infNFe; "@filhos" last for the child tags
  // "(ausente)" expects that the tag is not there at all, while an empty string expects the tag
  // with no text. The 2.00 case of homologation with CPF needs both: CNPJ is written empty and CPF
  // is missing.
  const char* sValor;
};

// One row of the tables below. The fields are filled by position, so a new field must go at the
// end with a default value, or each row has to change.
struct TCasoAntigo
{
  const char* sNome;
  TVersao Versao;
  // Runs after the minimal model is filled in, so it states just what differs from that model and
  // may overwrite its values.
  std::function<void(TNota&)> Ajusta;
  std::vector<TEsperado> Esperados;
  // Optional look at the note after writing, for the cases where the writer changes the model
  // itself, such as modNF turned into 55. Rows that leave it out get an empty function, which is
  // tested before the call.
  std::function<void(const TNota&)> ConfereModelo = {};
};

// Runs each row on its own: minimal note, adjustment, writing, checks on the XML and then on the
// model. The order matters, because the model check looks for what the writing left behind.
void VerificaCasos(const std::vector<TCasoAntigo>& Casos)
{
  for (const TCasoAntigo& Caso : Casos) {
    // Adds the case name to each failure message in this pass, as all rows share the same
    // assertion lines.
    SCOPED_TRACE(Caso.sNome);
    // A new note for each row, since both the adjustment and the writer change it and nothing may
    // leak into the next case.
    TNota Nota;
    PreencheNotaMinima(Nota, Caso.Versao);
    Caso.Ajusta(Nota);
    const TEscrita Escrita = Escreve(Nota);
    // A failed write leaves this function at once, so the later rows of the same table do not run.
    // The EXPECT checks below only record the failure and go on.
    ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    for (const TEsperado& E : Caso.Esperados) {
      QStringList Partes;
      for (const char* s : E.Caminho)
        Partes << QString::fromLatin1(s);
      // The expected text is read as UTF-8 and the path as Latin-1, which is enough for tag names
      // in plain ASCII. The joined path, such as ide/mod, tells which expectation of the row
      // failed.
      EXPECT_EQ(Obtido(Escrita.sXml, E.Caminho), QString::fromUtf8(E.sValor)) << Partes.join(u'/').toStdString();
    }
    if (Caso.ConfereModelo)
      Caso.ConfereModelo(Nota);
  }
}

void Homologacao(TNota& N, const char* sDocumento)
{
  N.Identificacao()->SettpAmb(taHomologacao);
  // The kind of person follows from the length of the document: a CPF has 11 digits and a CNPJ 14,
  // so 12345678909 gives a natural person and 98765432000198 a company. Punctuation would count as
  // length, so pass digits only.
  N.Destinatario()->SetTipoPessoa(QString::fromLatin1(sDocumento).size() < 12 ? tpPessoaFisica : tpPessoaJuridica);
  N.Destinatario()->SetCNPJCPF(QString::fromLatin1(sDocumento));
}

void ItemIPI(TNota& N, const char* sCST, double dVIPI)
{
  // Works on the last item, so it has to be called before SegundoItem to reach the item of the
  // minimal model.
  TIPI* IPI = N.Produtos()->Last()->Imposto()->IPI();
  IPI->SetCST(QString::fromLatin1(sCST));
  IPI->SetcEnq(QStringLiteral("999"));
  IPI->SetvIPI(dVIPI);
}

// Rows for layout 3.10. The lambdas capture nothing and touch a note only when VerificaCasos calls
// them, so building the table before main does no work on any model.
const std::vector<TCasoAntigo> Casos310 = {
    {"Modelo vazio vira 55",
     tv310,
     [](TNota& N) { N.Identificacao()->SetmodNF(QString()); },
     {{{"ide", "mod"}, "55"}},
     [](const TNota& N) { EXPECT_EQ(N.Identificacao()->modNF(), "55"); }},
    {"Ordem do ide",
     tv310,
     [](TNota& N) { N.Identificacao()->SetdhSaiEnt(N.Identificacao()->dhEmi()); },
     {{{"ide", "@filhos"},
       "cUF cNF natOp indPag mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe "
       "indFinal indPres procEmi verProc"},
      {{"ide", "dhEmi"}, "2024-03-15T10:20:30-03:00"}}},
    {"NFC-e sem saída e com DANFE de consumidor",
     tv310,
     [](TNota& N) {
       // The exit date is filled in on purpose: its absence from the XML then shows that the
       // writer drops it for model 65, not that the model had none.
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       N.Identificacao()->SetdhSaiEnt(N.Identificacao()->dhEmi());
     },
     {{{"ide", "dhSaiEnt"}, "(ausente)"}, {{"ide", "tpImp"}, "4"}, {{"dest", "indIEDest"}, "9"}}},
    {"Destino exterior para CFOP 7",
     tv310,
     [](TNota& N) {
       // With these two changes the recipient is identified by idEstrangeiro in the place where
       // the CNPJ stands in other cases, and idDest becomes 3, against 2 for another state.
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("EX"));
       N.Produtos()->Last()->SetCFOP(QStringLiteral("7101"));
     },
     {{{"ide", "idDest"}, "3"}, {{"dest", "@filhos"}, "idEstrangeiro xNome enderDest indIEDest IE"}}},
    {"Destino em outro estado",
     tv310,
     [](TNota& N) { N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ")); },
     {{{"ide", "idDest"}, "2"}}},
    {"Contingência com a hora da escrita",
     tv310,
     [](TNota& N) { N.Identificacao()->SettpEmis(feContingenciaSCAN); },
     {{{"ide", "tpEmis"}, "3"},
      {{"ide", "dhCont"}, "2024-03-05T14:07:09-03:00"},
      {{"ide", "xJust"}, "Contingencia em funcao de problemas tecnico de internet"}}},
    // The NFC-e offline contingency has its code in this layout, with the contingency's time.
    {"Contingência de NFC-e",
     tv310,
     [](TNota& N) { N.Identificacao()->SettpEmis(feContingenciaNFCE); },
     {{{"ide", "tpEmis"}, "9"},
      {{"ide", "dhCont"}, "2024-03-05T14:07:09-03:00"},
      {{"ide", "xJust"}, "Contingencia em funcao de problemas tecnico de internet"}}},
    {"Homologação com CPF",
     tv310,
     [](TNota& N) { Homologacao(N, "12345678909"); },
     {{{"dest", "@filhos"}, "CNPJ xNome enderDest indIEDest"},
      {{"dest", "CNPJ"}, "99999999000191"},
      {{"dest", "indIEDest"}, "9"},
      {{"dest", "xNome"}, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"}},
     [](const TNota& N) { EXPECT_TRUE(N.Destinatario()->IE().isEmpty()); }},
    {"Homologação com CNPJ",
     tv310,
     [](TNota& N) { Homologacao(N, "98765432000198"); },
     {{{"dest", "CNPJ"}, "98765432000198"}, {{"dest", "IE"}, "222222222222"}}},
    {"Isento sem indicador",
     tv310,
     [](TNota& N) {
       // The indicator is cleared so that the writer has to derive it from the word ISENTO: it
       // writes 2 and leaves the IE tag out, instead of writing the word as a registration.
       N.Destinatario()->SetIE(QStringLiteral("ISENTO"));
       N.Destinatario()->SetindIEDest(QString());
     },
     {{{"dest", "indIEDest"}, "2"}, {{"dest", "IE"}, "(ausente)"}}},
    {"NFC-e sem rua",
     tv310,
     [](TNota& N) {
       // An empty street removes the whole enderDest group for model 65, not just the xLgr tag.
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       N.Destinatario()->enderDest()->SetxLgr(QString());
     },
     {{{"dest", "enderDest"}, "(ausente)"}, {{"dest", "indIEDest"}, "9"}}},
    {"Entrada presencial no estado: retirada",
     tv310,
     [](TNota& N) {
       // An entry gives the retirada group, and the person is switched to CPF to show that the
       // group's first tag follows the kind of document. The next case is the opposite one, a sale
       // to RJ: it gives entrega, whose UF is SP and not the RJ set on the recipient.
       N.Identificacao()->SettpNF(tnEntrada);
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       N.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
     },
     {{{"retirada", "@filhos"}, "CPF xLgr nro xBairro cMun xMun UF"},
      {{"retirada", "cMun"}, "3550308"},
      {{"entrega"}, "(ausente)"}}},
    {"Venda presencial a outro estado: entrega",
     tv310,
     [](TNota& N) { N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ")); },
     {{{"entrega", "@filhos"}, "CNPJ xLgr nro xBairro cMun xMun UF"},
      {{"entrega", "UF"}, "SP"},
      {{"retirada"}, "(ausente)"}}},
    {"Observações",
     tv310,
     [](TNota& N) {
       // PAG stands between the two others to show that it is taken out of the joined text without
       // leaving a gap: A and B become "A=1;B=2". PAG accounts for the second obsCont expected.
       for (const auto& [sCampo, sTexto] : {std::pair{"A", "1"}, std::pair{"PAG", "x"}, std::pair{"B", "2"}}) {
         TObsCont* Obs = N.ObsCont()->Novo();
         Obs->SetxCampo(QString::fromLatin1(sCampo));
         Obs->SetxTexto(QString::fromLatin1(sTexto));
       }
     },
     {{{"infAdic", "@filhos"}, "obsCont obsCont"}, {{"infAdic", "obsCont", "xTexto"}, "A=1;B=2"}}},
    // Without an option of the program there is no option text: no empty obsCont of options.
    {"Só observação de pagamento",
     tv310,
     [](TNota& N) {
       // Alone, the payment remark gives a single obsCont whose text is just "x", without the
       // "PAG=" that layout 2.00 writes.
       TObsCont* Obs = N.ObsCont()->Novo();
       Obs->SetxCampo(QStringLiteral("PAG"));
       Obs->SetxTexto(QStringLiteral("x"));
     },
     {{{"infAdic", "@filhos"}, "obsCont"}, {{"infAdic", "obsCont", "xTexto"}, "x"}}},
    {"Só DPEC e exportação",
     tv310,
     [](TNota& N) {
       // The DPEC number alone is enough to produce an obsCont. The export fields keep their model
       // names in layout 2.00 but are written here as UFSaidaPais and xLocExporta.
       N.SetRegDpec(QStringLiteral("123"));
       N.Exporta()->SetUFEmbarq(QStringLiteral("SP"));
       N.Exporta()->SetxLocEmbarq(QStringLiteral("SANTOS"));
     },
     {{{"infAdic", "@filhos"}, "obsCont"}, {{"exporta", "@filhos"}, "UFSaidaPais xLocExporta"}}},
    {"NFC-e paga, sem cobrança",
     tv310,
     [](TNota& N) {
       // Payment and instalment are both given, so the missing cobr shows a choice made for model
       // 65. The card's CNPJ "123" is filled with zeros on the left to 14 digits.
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       TTPag* P = N.Pag()->Novo();
       P->SettPag(3);
       P->SetvPag(100);
       P->card()->SetCNPJ(QStringLiteral("123"));
       P->card()->SettBand(1);
       N.Titulos()->Novo()->SetvDup(100);
     },
     {{{"cobr"}, "(ausente)"}, {{"pag", "@filhos"}, "tPag vPag card"}, {{"pag", "card", "CNPJ"}, "00000000000123"}}},
    {"NF-e com parcelas, sem pagamento",
     tv310,
     [](TNota& N) {
       // The reverse of the case before: the same two kinds of data in a model 55 note give cobr
       // and no pag. The slash in "A/1" passes unchanged.
       TTitulo* T = N.Titulos()->Novo();
       T->SetnDup(QStringLiteral("A/1"));
       T->SetvDup(100);
       N.Pag()->Novo()->SetvPag(100);
     },
     {{{"cobr", "@filhos"}, "dup"}, {{"cobr", "dup", "nDup"}, "A/1"}, {{"pag"}, "(ausente)"}}},
    {"Frete por terceiros com o código do leiaute",
     tv310,
     [](TNota& N) { N.Frete()->SetmodFrete(pcTerceito); },
     {{{"transp", "modFrete"}, "2"}}},
    // Own transport has no code of its own here: the freight is on the account of the party that
    // transports, the issuer when it sends the goods.
    {"Frete próprio do remetente numa saída",
     tv310,
     [](TNota& N) { N.Frete()->SetmodFrete(pcProprioRemetente); },
     {{{"transp", "modFrete"}, "0"}}},
    {"Frete próprio do destinatário numa saída",
     tv310,
     [](TNota& N) { N.Frete()->SetmodFrete(pcProprioDestinataio); },
     {{{"transp", "modFrete"}, "1"}}},
    {"Frete próprio do remetente numa entrada",
     tv310,
     [](TNota& N) {
       // In an entry the issuer receives the goods, so the sender is the other party and the code
       // turns from 0 into 1.
       N.Identificacao()->SettpNF(tnEntrada);
       N.Frete()->SetmodFrete(pcProprioRemetente);
     },
     {{{"transp", "modFrete"}, "1"}}},
    {"IPI 99 no total",
     tv310,
     [](TNota& N) {
       ItemIPI(N, "99", 15);
       N.TotalICMS()->SetvIPI(15);
     },
     {{{"total", "ICMSTot", "vIPI"}, "15.00"}}},
    {"IPI de outro CST mantém o total",
     tv310,
     [](TNota& N) {
       // The order of these two calls matters: ItemIPI must find the first item still last. The
       // total has to stay at 10.00; summing only the items of CST 99 would give 0.00.
       ItemIPI(N, "50", 10);
       SegundoItem(N, "99", 0);
       N.TotalICMS()->SetvIPI(10);
     },
     {{{"total", "ICMSTot", "vIPI"}, "10.00"}}},
    {"Totais de 3.10",
     tv310,
     [](TNota& N) { N.TotalICMS()->SetvICMSUFDest(2); },
     {{{"total", "ICMSTot", "@filhos"},
       "vBC vICMS vICMSDeson vICMSUFDest vBCST vST vProd vFrete vSeg vDesc vII vIPI vPIS vCOFINS vOutro vNF"}}},
};

const std::vector<TCasoAntigo> Casos200 = {
    {"Sempre modelo 55",
     tv200,
     [](TNota& N) { N.Identificacao()->SetmodNF(QStringLiteral("65")); },
     {{{"ide", "mod"}, "55"}},
     [](const TNota& N) { EXPECT_EQ(N.Identificacao()->modNF(), "55"); }},
    {"Ordem do ide, datas sem hora",
     tv200,
     [](TNota& N) {
       N.Identificacao()->SetdhSaiEnt(N.Identificacao()->dhEmi());
       // One reference is added to fix the place of NFref in the order, between cMunFG and tpImp.
       N.Identificacao()->NFref()->Novo()->SetrefNFe(QStringLiteral("35240312345678000195550010000000421000000005"));
     },
     {{{"ide", "@filhos"},
       "cUF cNF natOp indPag mod serie nNF dEmi dSaiEnt tpNF cMunFG NFref tpImp tpEmis cDV tpAmb finNFe procEmi "
       "verProc"},
      {{"ide", "dEmi"}, "2024-03-15"}}},
    {"Homologação com CPF",
     tv200,
     [](TNota& N) { Homologacao(N, "12345678909"); },
     {{{"dest", "CNPJ"}, ""}, {{"dest", "CPF"}, "(ausente)"}, {{"dest", "IE"}, ""}}},
    {"Homologação com CNPJ",
     tv200,
     [](TNota& N) { Homologacao(N, "98765432000198"); },
     {{{"dest", "CNPJ"}, "99999999000191"},
      {{"dest", "xNome"}, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
      {{"dest", "IE"}, ""}}},
    {"IE em dígitos",
     tv200,
     [](TNota& N) { N.Destinatario()->SetIE(QStringLiteral("12.345/678-9")); },
     {{{"dest", "IE"}, "123456789"}, {{"dest", "@filhos"}, "CNPJ xNome enderDest IE"}}},
    {"IE vazia", tv200, [](TNota& N) { N.Destinatario()->SetIE(QString()); }, {{{"dest", "IE"}, ""}}},
    {"Contingência SVC com a hora da escrita",
     tv200,
     [](TNota& N) {
       N.Identificacao()->SettpEmis(feSVCAN);
       // A date far from the time of writing tells the two sources apart. Here both the model's
       // date and its reason are replaced, and the time is written without a zone, unlike in 3.10.
       N.Identificacao()->SetdhCont(QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3)));
       N.Identificacao()->SetxJust(QStringLiteral("MOTIVO DO MODELO"));
     },
     {{{"ide", "dhCont"}, "2024-03-05T14:07:09"},
      {{"ide", "xJust"}, "Contingencia em funcao de problemas tecnico de internet"}}},
    {"Contingência FS com a data do modelo",
     tv200,
     [](TNota& N) {
       N.Identificacao()->SettpEmis(feContingenciaOFF);
       // Same date as in the SVC case, but for this emission type the model's value is the one
       // written. The reason is the standard text although the model was given none.
       N.Identificacao()->SetdhCont(QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3)));
     },
     {{{"ide", "dhCont"}, "2020-01-01T01:02:03"},
      {{"ide", "xJust"}, "Contingencia em funcao de problemas tecnico de internet"}}},
    {"Contingência SCAN sem justificativa",
     tv200,
     [](TNota& N) { N.Identificacao()->SettpEmis(feContingenciaSCAN); },
     {{{"ide", "xJust"}, "(ausente)"}, {{"ide", "dhCont"}, "(ausente)"}}},
    {"Uma observação só",
     tv200,
     [](TNota& N) {
       // Here PAG is not set apart: both remarks are joined in order into one obsCont.
       for (const auto& [sCampo, sTexto] : {std::pair{"A", "1"}, std::pair{"PAG", "x"}}) {
         TObsCont* Obs = N.ObsCont()->Novo();
         Obs->SetxCampo(QString::fromLatin1(sCampo));
         Obs->SetxTexto(QString::fromLatin1(sTexto));
       }
     },
     {{{"infAdic", "@filhos"}, "obsCont"}, {{"infAdic", "obsCont", "xTexto"}, "A=1;PAG=x"}}},
    {"Parcelas zero de fora",
     tv200,
     [](TNota& N) {
       // Two instalments exist but neither has a value, so the whole cobr group is left out rather
       // than written empty.
       N.Titulos()->Novo()->SetvDup(0);
       N.Titulos()->Novo()->SetvDup(0);
     },
     {{{"cobr"}, "(ausente)"}}},
    {"Só DPEC e exportação",
     tv200,
     [](TNota& N) {
       N.SetRegDpec(QStringLiteral("123"));
       N.Exporta()->SetUFEmbarq(QStringLiteral("SP"));
       N.Exporta()->SetxLocEmbarq(QStringLiteral("SANTOS"));
     },
     {{{"infAdic", "@filhos"}, "obsFisco"}, {{"exporta", "@filhos"}, "UFEmbarq xLocEmbarq"}}},
    {"IPI 99 no total",
     tv200,
     [](TNota& N) {
       ItemIPI(N, "99", 15);
       N.TotalICMS()->SetvIPI(15);
     },
     {{{"total", "ICMSTot", "vIPI"}, "15.00"}}},
    {"Frete próprio do destinatário numa entrada",
     tv200,
     [](TNota& N) {
       // In an entry the recipient of the goods is the issuer, so its own transport is written as
       // 0, the issuer's account.
       N.Identificacao()->SettpNF(tnEntrada);
       N.Frete()->SetmodFrete(pcProprioDestinataio);
     },
     {{{"transp", "modFrete"}, "0"}}},
    {"Frete próprio do remetente numa saída",
     tv200,
     [](TNota& N) { N.Frete()->SetmodFrete(pcProprioRemetente); },
     {{{"transp", "modFrete"}, "0"}}},
    {"IPI de outro CST mantém o total",
     tv200,
     [](TNota& N) {
       ItemIPI(N, "50", 10);
       SegundoItem(N, "99", 0);
       N.TotalICMS()->SetvIPI(10);
     },
     {{{"total", "ICMSTot", "vIPI"}, "10.00"}}},
    {"Sem frete não há transportador nem volume",
     tv200,
     [](TNota& N) {
       // Carrier, volume and service value are all filled in, so modFrete as the only child shows
       // that the absence of freight suppresses them.
       N.Frete()->SetmodFrete(pcSemFrete);
       N.Frete()->SetxNome(QStringLiteral("T"));
       N.Frete()->SetqVol(1);
       N.Frete()->SetvServ(10);
     },
     {{{"transp", "@filhos"}, "modFrete"}}},
    {"Transporte sem ICMS retido",
     tv200,
     [](TNota& N) {
       // A service value without any retained ICMS does not open a group of its own; the name
       // alone brings transporta.
       N.Frete()->SetmodFrete(pcEmitente);
       N.Frete()->SetxNome(QStringLiteral("T"));
       N.Frete()->SetvServ(10);
     },
     {{{"transp", "@filhos"}, "modFrete transporta"}}},
};

// One test for each table, so a write that fails and stops one layout does not hide the results of
// the other.
TEST(EscritoresAntigos, Layout310) { VerificaCasos(Casos310); }
TEST(EscritoresAntigos, Layout200) { VerificaCasos(Casos200); }

// The minimal model in each older layout is valid against the layout's schema.
TEST(EscritoresAntigos, DocumentoMinimoValidaNoEsquema)
{
  // The model is written without adjustments. A failed write ends the test, so 2.00 is not tried
  // if 3.10 cannot be written; schema errors let the loop go on.
  for (const auto& [Versao, sEsquema] :
       {std::pair{tv310, "schemas/nfe-3.10/nfe_v3.10.xsd"}, std::pair{tv200, "schemas/nfe-2.00/nfe_v2.00.xsd"}}) {
    TNota Nota;
    PreencheNotaMinima(Nota, Versao);
    const TEscrita Escrita = Escreve(Nota);
    ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    const QString sErros =
        ErrosDeEsquema(DocumentoParaEsquema(Escrita.sXml), ArquivoFixture(QString::fromLatin1(sEsquema)));
    // The validation returns its errors as text, empty when the document is valid, so the failure
    // message shows what the schema refused.
    EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString();
  }
}

} // namespace escritores_antigos
