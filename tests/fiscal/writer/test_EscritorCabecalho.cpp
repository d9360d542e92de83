// NotaToXML and the header groups of layout 4.00: identification, referenced documents, issuer,
// recipient, pick-up and delivery places, with the changes the writer makes to the model.
#include "tests/fiscal/writer/ApoioEscritor.h"

#include <functional>

#include <gtest/gtest.h>

namespace escritor_cabecalho {

// A layout that has no writer gives a failure with an empty error text, which sets it apart from a
// write that started and failed, where the text says why.
TEST(NotaToXML, LayoutSemEscritorNaoEscreveNada)
{
  for (const TVersao Versao : {tv110, tv300}) {
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    Nota.SetVersao(Versao);
    const TEscrita Escrita = Escreve(Nota);
    EXPECT_FALSE(Escrita.bOk);
    EXPECT_TRUE(Escrita.sErro.isEmpty());
    EXPECT_TRUE(Escrita.sXml.isEmpty());
  }
}

TEST(NotaToXML, ErroDeEscritaVoltaNoTextoDeErroSemDocumento)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  // EXTIPI is kept as text in the model and turned into a number only while writing, so a bad
  // value such as 5A shows up in the middle of the document. The test wants no partial text left
  // behind.
  Nota.Produtos()->First()->SetEXTIPI(QStringLiteral("5A"));
  const TEscrita Escrita = Escreve(Nota);
  EXPECT_FALSE(Escrita.bOk);
  EXPECT_TRUE(Escrita.sXml.isEmpty());
  EXPECT_EQ(Escrita.sErro, QStringLiteral("'5A' is not a valid integer value"));

  // The next write of the same serializer starts clean.
  Nota.Produtos()->First()->SetEXTIPI(QStringLiteral("5"));
  const TEscrita Nova = Escreve(Nota);
  EXPECT_TRUE(Nova.bOk);
  EXPECT_TRUE(Nova.sErro.isEmpty());
}

TEST(NotaToXML, DocumentoMinimoValidaNoEsquema)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  EXPECT_TRUE(Escrita.sXml.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe")));
  // The writer returns the bare NFe element, with neither an XML declaration nor the nfeProc
  // envelope. That is why the text goes through DocumentoParaEsquema before the schema check.
  EXPECT_FALSE(Escrita.sXml.contains(QStringLiteral("<?xml")));
  EXPECT_FALSE(Escrita.sXml.contains(QStringLiteral("nfeProc")));
  EXPECT_TRUE(ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml)).isEmpty())
      << ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml)).toStdString();
}

TEST(NotaToXML, MudaSoOQueOEscritorDeclara)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  // Emptied so that the writer has to fill in the default model code, 55, by itself.
  Nota.Identificacao()->SetmodNF(QString());
  // In this environment the document carries a substitute name and CNPJ for the recipient. The
  // last two checks of the test prove that these go to the text only and that the model keeps its
  // own name and CPF.
  Nota.Identificacao()->SettpAmb(taHomologacao);
  Nota.Destinatario()->SetTipoPessoa(tpPessoaFisica);
  Nota.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
  const TEscrita Primeira = Escreve(Nota);
  ASSERT_TRUE(Primeira.bOk) << Primeira.sErro.toStdString();
  // The model code, the key with its check digit and the recipient's IE changed.
  EXPECT_EQ(Nota.Identificacao()->modNF(), QStringLiteral("55"));
  // The stored key has 44 digits and the last one is the check digit, so cDV and the end of the
  // key must agree.
  EXPECT_EQ(Nota.ChaveArmazenada().size(), 44);
  EXPECT_EQ(QString::number(Nota.Identificacao()->cDV()), Nota.ChaveArmazenada().right(1));
  EXPECT_TRUE(Nota.Destinatario()->IE().isEmpty());
  // Nothing else: a second write of the same model gives the same text.
  EXPECT_EQ(Escreve(Nota).sXml, Primeira.sXml);
  EXPECT_EQ(Nota.Destinatario()->xNome(), QStringLiteral("DESTINATARIO SA"));
  EXPECT_EQ(Nota.Destinatario()->CNPJCPF(), QStringLiteral("12345678909"));
}

// One case of the header: a change to the minimal model and the texts expected below infNFe.
struct TCasoCabecalho
{
  const char* sNome;
  // Runs on a note already filled by PreencheNotaMinima, so it sets only what the case is about.
  std::function<void(TNotaFiscalEletronica&)> Ajusta;
  // Each entry pairs a path of tags below infNFe with the text expected there, or with sAusente
  // when the element must not be written.
  std::vector<std::pair<std::vector<const char*>, QString>> Esperados;
};

// The walk goes on from a null node when a tag is not found, so a path whose parent is absent
// reads the same as one whose last tag is absent. An element that exists but is empty gives an
// empty string instead, which keeps the two situations apart.
QString Texto(TXmlEscrito& Xml, const std::vector<const char*>& Caminho)
{
  TXMLNode No = Xml.Inf();
  for (const char* sTag : Caminho)
    No = No.FindChild(sTag);
  return No.IsNull() ? QStringLiteral("(ausente)") : No.Text();
}

// Has to stay above CasosCabecalho: objects at namespace scope in one source file are initialized
// in the order they are written, and the table copies this string while it is being built.
const QString sAusente = QStringLiteral("(ausente)");

// Gives the first item of the note, the one a case changes. The note must already have an item,
// which PreencheNotaMinima sees to.
TProduto* Item(TNotaFiscalEletronica& Nota) { return Nota.Produtos()->First(); }

// A place with the address the layout requires.
TLocal* Local(TLocal* Local, const char* sCpfCnpj)
{
  // The number of digits decides the element: 11 digits come out as CPF and 14 as CNPJ. Name, CEP
  // and IE are not set here, so a case that expects them has to add them.
  Local->SetCpfCnpj(QString::fromLatin1(sCpfCnpj));
  Local->SetLogradouro(QStringLiteral("RUA B"));
  Local->SetNumero(QStringLiteral("2"));
  Local->SetBairro(QStringLiteral("CENTRO"));
  Local->SetCodMunicipio(QStringLiteral("3550308"));
  Local->SetNomeMunicipio(QStringLiteral("SAO PAULO"));
  Local->SetUF(QStringLiteral("SP"));
  // Handing back the same pointer lets a case override one field afterwards, as the pick-up case
  // does with its street.
  return Local;
}

// Every case starts from a fresh minimal note, so an entry lists only the elements its change
// affects. The first case changes nothing and fixes the values the others start from, such as
// idDest 1, indIEDest 1 and IE 222222222222.
const std::vector<TCasoCabecalho> CasosCabecalho = {
    {"identificacao basica",
     [](TNotaFiscalEletronica&) {},
     {{{"ide", "cUF"}, "35"},
      {{"ide", "cNF"}, "12345678"},
      {{"ide", "mod"}, "55"},
      {{"ide", "serie"}, "1"},
      {{"ide", "nNF"}, "42"},
      {{"ide", "dhEmi"}, "2024-03-15T10:20:30-03:00"},
      {{"ide", "dhSaiEnt"}, sAusente},
      {{"ide", "tpNF"}, "1"},
      {{"ide", "idDest"}, "1"},
      {{"ide", "tpImp"}, "1"},
      {{"ide", "tpEmis"}, "1"},
      {{"ide", "tpAmb"}, "1"},
      {{"ide", "finNFe"}, "1"},
      {{"ide", "indIntermed"}, sAusente},
      {{"ide", "procEmi"}, "0"},
      {{"ide", "dhCont"}, sAusente},
      {{"ide", "xJust"}, sAusente},
      {{"emit", "enderEmit", "CEP"}, "01310100"},
      {{"dest", "CNPJ"}, "98765432000198"},
      {{"dest", "indIEDest"}, "1"},
      {{"dest", "IE"}, "222222222222"}}},
    {"cNF curto e data de saida",
     [](TNotaFiscalEletronica& N) {
       // cNF is filled with zeros on the left to eight digits, so 123 becomes 00000123.
       N.Identificacao()->SetcNF(123);
       N.Identificacao()->SetdhSaiEnt(QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
       // The time zone changes only the offset that is written, not the hour: 10:20:30 stays
       // 10:20:30 and gets +02:00 in place of -03:00. The same offset goes to both dates.
       N.SetTimeZone(2);
     },
     {{{"ide", "cNF"}, "00000123"},
      {{"ide", "dhEmi"}, "2024-03-15T10:20:30+02:00"},
      {{"ide", "dhSaiEnt"}, "2024-03-16T08:00:00+02:00"}}},
    {"contingencia SVC-AN",
     [](TNotaFiscalEletronica& N) { N.Identificacao()->SettpEmis(feSVCAN); },
     {{{"ide", "tpEmis"}, "6"},
      {{"ide", "dhCont"}, "2024-03-05T14:07:09-03:00"},
      {{"ide", "xJust"}, "Contingencia em funcao de problemas tecnico de internet"}}},
    {"emissao normal ignora contingencia do modelo",
     [](TNotaFiscalEletronica& N) {
       // The emission form stays at 1, so neither field may reach the text. What decides is
       // tpEmis, not whether the model holds a contingency date and reason.
       N.Identificacao()->SetdhCont(QDateTime(QDate(2024, 1, 1), QTime(1, 1)));
       N.Identificacao()->SetxJust(QStringLiteral("QUALQUER"));
     },
     {{{"ide", "dhCont"}, sAusente}, {{"ide", "xJust"}, sAusente}}},
    {"contingencia das outras formas",
     [](TNotaFiscalEletronica& N) { N.Identificacao()->SettpEmis(feContingenciaNFCE); },
     {{{"ide", "tpEmis"}, "9"}, {{"ide", "dhCont"}, "2024-03-05T14:07:09-03:00"}}},
    {"destino interestadual",
     [](TNotaFiscalEletronica& N) { N.Destinatario()->enderDest()->SetUF(QStringLiteral("RJ")); },
     {{{"ide", "idDest"}, "2"}}},
    {"exterior com CFOP de exportacao",
     [](TNotaFiscalEletronica& N) {
       // A recipient abroad is not enough for idDest 3: the item's CFOP must be an export one too.
       // With 7101 the result is 3, while the next case keeps the domestic CFOP and gets 1.
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("EX"));
       Item(N)->SetCFOP(QStringLiteral("7101"));
     },
     {{{"ide", "idDest"}, "3"}, {{"dest", "indIEDest"}, "9"}}},
    {"exterior com CFOP interno",
     [](TNotaFiscalEletronica& N) {
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("EX"));
       // The foreign identification takes the place of the CNPJ and is filled with zeros on the
       // left to 20 characters, so AB12 gets 16 zeros before it.
       N.Destinatario()->SetidEstrangeiro(QStringLiteral("AB12"));
     },
     {{{"ide", "idDest"}, "1"}, {{"dest", "idEstrangeiro"}, "0000000000000000AB12"}, {{"dest", "CNPJ"}, sAusente}}},
    {"idDest do modelo",
     [](TNotaFiscalEletronica& N) {
       // A value set in the model wins over the derived one. The UF here is SP, which would
       // otherwise give 1 as in the first case.
       N.Identificacao()->SetidDest(2);
       N.Destinatario()->enderDest()->SetUF(QStringLiteral("SP"));
     },
     {{{"ide", "idDest"}, "2"}}},
    {"NFC-e",
     [](TNotaFiscalEletronica& N) {
       // Model 65 drops the exit date and the delivery place although both are filled, and writes
       // tpImp 4 and indIEDest 9 with no IE.
       N.Identificacao()->SetmodNF(QStringLiteral("65"));
       N.Identificacao()->SetdhSaiEnt(QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
       N.LocalEntrega()->SetCpfCnpj(QStringLiteral("12345678909"));
       // An empty street is what leaves out the whole address group. The next case keeps the
       // street of the minimal note and the group is written for the same model 65.
       N.Destinatario()->enderDest()->SetxLgr(QString());
     },
     {{{"ide", "dhSaiEnt"}, sAusente},
      {{"ide", "tpImp"}, "4"},
      {{"dest", "indIEDest"}, "9"},
      {{"dest", "IE"}, sAusente},
      {{"dest", "enderDest"}, sAusente},
      {{"entrega"}, sAusente}}},
    {"NFC-e com endereco",
     [](TNotaFiscalEletronica& N) { N.Identificacao()->SetmodNF(QStringLiteral("65")); },
     {{{"dest", "enderDest", "xLgr"}, "RUA A"}}},
    {"homologacao com CPF",
     [](TNotaFiscalEletronica& N) {
       // The recipient's document is replaced by the test CNPJ even for a natural person, so the
       // element changes from CPF to CNPJ along with its value. The name is replaced as well and
       // the IE is dropped.
       N.Identificacao()->SettpAmb(taHomologacao);
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       N.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
     },
     {{{"ide", "tpAmb"}, "2"},
      {{"dest", "CNPJ"}, "99999999000191"},
      {{"dest", "CPF"}, sAusente},
      {{"dest", "xNome"}, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
      {{"dest", "IE"}, sAusente}}},
    {"homologacao com produtor rural",
     [](TNotaFiscalEletronica& N) {
       N.Identificacao()->SettpAmb(taHomologacao);
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       N.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
       // This flag is what keeps the IE of a natural person in the document; without it, the case
       // above writes none. The punctuation is removed, so 12.345/678 is written as 12345678.
       N.Destinatario()->SetTpFisProdRural(true);
       N.Destinatario()->SetIE(QStringLiteral("12.345/678"));
     },
     {{{"dest", "IE"}, "12345678"}}},
    {"producao com CPF",
     [](TNotaFiscalEletronica& N) {
       // The counterpart of the homologation case: in production the same CPF and the real name
       // are written unchanged.
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       N.Destinatario()->SetCNPJCPF(QStringLiteral("12345678909"));
     },
     {{{"dest", "CPF"}, "12345678909"}, {{"dest", "CNPJ"}, sAusente}, {{"dest", "xNome"}, "DESTINATARIO SA"}}},
    {"producao sem documento do destinatario",
     [](TNotaFiscalEletronica& N) {
       N.Destinatario()->SetTipoPessoa(tpPessoaFisica);
       // An empty document does not drop the element. It is filled up with zeros to the 11 digits
       // of a CPF.
       N.Destinatario()->SetCNPJCPF(QString());
     },
     {{{"dest", "CPF"}, "00000000000"}}},
    {"raiz de CNPJ de homologacao",
     [](TNotaFiscalEletronica& N) { N.Emitente()->SetCNPJ(QStringLiteral("99999999000191")); },
     {{{"ide", "tpAmb"}, "2"}}},
    {"IE isento e indicador derivado",
     [](TNotaFiscalEletronica& N) {
       // The indicator is cleared so that the writer has to derive it. An IE of ISENTO gives 2,
       // and the word itself is not written as an IE.
       N.Destinatario()->SetindIEDest(QString());
       N.Destinatario()->SetIE(QStringLiteral("ISENTO"));
     },
     {{{"dest", "indIEDest"}, "2"}, {{"dest", "IE"}, sAusente}}},
    {"IE vazio e consumidor final",
     [](TNotaFiscalEletronica& N) {
       // Only the indicator is cleared here. The IE keeps the value of the minimal note, and a
       // final consumer gets indicator 9 with that IE still written.
       N.Destinatario()->SetindIEDest(QString());
       N.Identificacao()->SetindFinal(QStringLiteral("1"));
     },
     {{{"dest", "indIEDest"}, "9"}, {{"dest", "IE"}, "222222222222"}}},
    {"intermediador conforme a presenca",
     [](TNotaFiscalEletronica& N) { N.Identificacao()->SetindPres(QStringLiteral("9")); },
     {{{"ide", "indIntermed"}, "0"}}},
    {"intermediador -1 nunca",
     [](TNotaFiscalEletronica& N) {
       // An indPres that deals with an intermediary does not force the element out: -1 in the
       // model suppresses it. In the case above, with the model's indIntermed left alone, indPres
       // 9 writes 0.
       N.Identificacao()->SetindPres(QStringLiteral("2"));
       N.Identificacao()->SetindIntermed(-1);
     },
     {{{"ide", "indIntermed"}, sAusente}}},
    {"previsao de entrega",
     [](TNotaFiscalEletronica& N) {
       // The field holds a date without a time, so the empty QTime does no harm. This case and the
       // next two show what it depends on: it is written with freight on the issuer's account, but
       // not without freight and not in a complementary note.
       N.Identificacao()->SetdtPrevEntrega(QDateTime(QDate(2024, 4, 1), QTime()));
       N.Frete()->SetmodFrete(pcEmitente);
     },
     {{{"ide", "dPrevEntrega"}, "2024-04-01"}}},
    {"previsao sem frete",
     [](TNotaFiscalEletronica& N) {
       N.Identificacao()->SetdtPrevEntrega(QDateTime(QDate(2024, 4, 1), QTime()));
       N.Frete()->SetmodFrete(pcSemFrete);
     },
     {{{"ide", "dPrevEntrega"}, sAusente}}},
    {"previsao em complementar",
     [](TNotaFiscalEletronica& N) {
       N.Identificacao()->SetdtPrevEntrega(QDateTime(QDate(2024, 4, 1), QTime()));
       N.Identificacao()->SetfinNFe(fnComplementar);
     },
     {{{"ide", "dPrevEntrega"}, sAusente}, {{"ide", "finNFe"}, "2"}}},
    {"nota de credito da reforma",
     [](TNotaFiscalEletronica& N) {
       // The general switch of the reform has to be on for the credit and debit types to appear.
       // Both are written here although the purpose is credit, and the item loses its ICMS and PIS
       // groups.
       N.SetGeraTagsReforma(true);
       N.Identificacao()->SetfinNFe(fnCredito);
       N.Identificacao()->SettpNFCredito(QStringLiteral("01"));
       N.Identificacao()->SettpNFDebito(QStringLiteral("02"));
       ComIBSCBS(*Item(N));
     },
     {{{"ide", "finNFe"}, "5"},
      {{"ide", "tpNFCredito"}, "01"},
      {{"ide", "tpNFDebito"}, "02"},
      {{"det", "imposto", "ICMS"}, sAusente},
      {{"det", "imposto", "PIS"}, sAusente}}},
    {"tipos de credito sem reforma",
     [](TNotaFiscalEletronica& N) {
       // The same purpose without the reform switch: the credit type is left out and the item
       // keeps its ordinary ICMS group.
       N.Identificacao()->SetfinNFe(fnCredito);
       N.Identificacao()->SettpNFCredito(QStringLiteral("01"));
     },
     {{{"ide", "tpNFCredito"}, sAusente}, {{"det", "imposto", "ICMS", "ICMS00", "CST"}, "00"}}},
    {"referencia so assinada",
     [](TNotaFiscalEletronica& N) {
       // Only the signed reference is filled, so an empty refNFe must not appear beside it.
       N.Identificacao()->NFref()->Novo()->SetRefNFeSig(QStringLiteral("35240312345678000195550010000000421000000005"));
     },
     {{{"ide", "NFref", "refNFeSig"}, "35240312345678000195550010000000421000000005"},
      {{"ide", "NFref", "refNFe"}, sAusente}}},
    {"referencia de produtor com CPF",
     [](TNotaFiscalEletronica& N) {
       TNFref* Ref = N.Identificacao()->NFref()->Novo();
       Ref->RefNFP()->SetcUF(35);
       Ref->RefNFP()->SetAAMM(QStringLiteral("2403"));
       Ref->RefNFP()->SetIE(QStringLiteral("ISENTO"));
       // As with the places, 11 digits select the CPF element and leave out the CNPJ.
       Ref->RefNFP()->SetCNPJCPF(QStringLiteral("12345678909"));
       Ref->RefNFP()->Setmodelo(QStringLiteral("04"));
       Ref->RefNFP()->Setserie(2);
       Ref->RefNFP()->SetnNF(77);
     },
     {{{"ide", "NFref", "refNFP", "CPF"}, "12345678909"},
      {{"ide", "NFref", "refNFP", "CNPJ"}, sAusente},
      {{"ide", "NFref", "refNFP", "nNF"}, "77"}}},
    {"compra governamental",
     [](TNotaFiscalEletronica& N) {
       // The group depends on this flag. The next case fills tpEnteGov without it and nothing is
       // written.
       N.SetEhOrgaoPublico(true);
       N.Identificacao()->gCompraGov()->SettpEnteGov(1);
       // Percentages are rounded to two places, not cut: 12.345 becomes 12.35.
       N.Identificacao()->gCompraGov()->SetpRedutor(12.345);
       N.Identificacao()->gCompraGov()->SettpOperGov(2);
     },
     {{{"ide", "gCompraGov", "tpEnteGov"}, "1"},
      {{"ide", "gCompraGov", "pRedutor"}, "12.35"},
      {{"ide", "gCompraGov", "tpOperGov"}, "2"}}},
    {"compra governamental sem orgao publico",
     [](TNotaFiscalEletronica& N) { N.Identificacao()->gCompraGov()->SettpEnteGov(1); },
     {{{"ide", "gCompraGov"}, sAusente}}},
    {"emitente limpo",
     [](TNotaFiscalEletronica& N) {
       // The ampersand is turned into the word "e" rather than escaped.
       N.Emitente()->SetxNome(QStringLiteral("A & B"));
       // A text made only of blanks counts as empty, so xCpl is left out; the same goes for the
       // single space in IEST below.
       N.Emitente()->enderEmit()->SetxCpl(QStringLiteral("   "));
       N.Emitente()->SetIM(QStringLiteral("123"));
       N.Emitente()->SetIEST(QStringLiteral(" "));
     },
     {{{"emit", "xNome"}, "A e B"},
      {{"emit", "enderEmit", "xCpl"}, sAusente},
      {{"emit", "IM"}, "123"},
      {{"emit", "IEST"}, sAusente}}},
    {"retirada com CPF",
     [](TNotaFiscalEletronica& N) {
       // The qualified name is needed because the variable called Local hides the function from
       // its own initializer on.
       TLocal* Local = escritor_cabecalho::Local(N.LocalRetirada(), "12345678909");
       Local->SetLogradouro(QStringLiteral("RUA C"));
       // The CEP is trimmed and then filled to eight digits: 1310100 between blanks becomes
       // 01310100.
       Local->SetCEP(QStringLiteral(" 1310100 "));
     },
     {{{"retirada", "CPF"}, "12345678909"},
      {{"retirada", "xNome"}, sAusente},
      {{"retirada", "CEP"}, "01310100"},
      {{"retirada", "IE"}, sAusente}}},
    {"entrega com CNPJ e CEP nao numerico",
     [](TNotaFiscalEletronica& N) {
       TLocal* Local = escritor_cabecalho::Local(N.LocalEntrega(), "98765432000198");
       Local->SetNome(QStringLiteral("LOJA"));
       // A CEP with a hyphen is not cleaned up. Since it is not a plain number, the element is
       // left out altogether.
       Local->SetCEP(QStringLiteral("01310-100"));
       Local->SetIE(QStringLiteral("333"));
     },
     {{{"entrega", "CNPJ"}, "98765432000198"},
      {{"entrega", "xNome"}, "LOJA"},
      {{"entrega", "CEP"}, sAusente},
      {{"entrega", "IE"}, "333"},
      {{"retirada"}, sAusente}}},
};

TEST(EscritorCabecalho, CasosDaTabela)
{
  for (const TCasoCabecalho& Caso : CasosCabecalho) {
    // Puts the name of the case in the message of any failure below, since all cases share the
    // same lines.
    SCOPED_TRACE(Caso.sNome);
    TNotaFiscalEletronica Nota;
    PreencheNotaMinima(Nota);
    Caso.Ajusta(Nota);
    const TEscrita Escrita = Escreve(Nota);
    // A failed write ends the whole test, because there is no text to look into. A wrong value
    // further down is only recorded, and the remaining paths and cases still run.
    ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    TXmlEscrito Xml(Escrita.sXml);
    for (const auto& [Caminho, sEsperado] : Caso.Esperados)
      EXPECT_EQ(Texto(Xml, Caminho).toStdString(), sEsperado.toStdString()) << Caminho.back();
  }
}

// With both types of the reform's notes filled, the debit note's comes first, as the layout
// orders them (ide: ..., finNFe, tpNFDebito?, tpNFCredito?, indFinal, ...), and the document
// validates against the reform's schema.
TEST(EscritorCabecalho, TiposDeDebitoECreditoNaOrdemDoLeiaute)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  Nota.SetGeraTagsReforma(true);
  Nota.Identificacao()->SetfinNFe(fnDebito);
  Nota.Identificacao()->SettpNFCredito(QStringLiteral("01"));
  Nota.Identificacao()->SettpNFDebito(QStringLiteral("02"));
  // The note of the reform needs an item with the reform taxes, otherwise the schema check at the
  // end would not be about the order of the header.
  ComIBSCBS(*Item(Nota));
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  const QString sFilhos = TXmlEscrito(Escrita.sXml).Filhos({"ide"});
  // The four names are looked for as one run, so the check fails if they change places and also if
  // another element comes between them.
  EXPECT_TRUE(sFilhos.contains(QStringLiteral("finNFe tpNFDebito tpNFCredito indFinal"))) << sFilhos.toStdString();
  const QString sErros = ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml), true);
  EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString();
}

TEST(EscritorCabecalho, ChaveConstruidaNoId)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  const TEscrita Escrita = Escreve(Nota);
  TXmlEscrito Xml(Escrita.sXml);
  const QString sId = Xml.Inf().Get_Id();
  EXPECT_EQ(sId, QStringLiteral("NFe") + Nota.ChaveArmazenada());
  EXPECT_EQ(Xml.Texto({"ide", "cDV"}), sId.right(1));
  // The prefix is the key up to the first digit of cNF: 35 for the UF, 2403 for year and month,
  // the issuer's CNPJ, model 55, series 001, number 000000042, emission form 1, and the 1 that
  // opens 12345678. That makes 36 digits; seven more of cNF and the check digit complete the 44.
  EXPECT_TRUE(sId.startsWith(QStringLiteral("NFe352403123456780001955500100000004211")));
}

TEST(EscritorCabecalho, OrdemDosGrupos)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaMinima(Nota);
  Local(Nota.LocalRetirada(), "12345678909");
  Local(Nota.LocalEntrega(), "12345678909");
  const TEscrita Escrita = Escreve(Nota);
  ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
  TXmlEscrito Xml(Escrita.sXml);
  // An empty path lists the children of infNFe itself. Comparing the joined names checks the order
  // and also that nothing unexpected was written.
  EXPECT_EQ(Xml.Filhos({}), QStringLiteral("ide emit dest retirada entrega det total transp pag infRespTec"));
  EXPECT_EQ(Xml.Filhos({"emit"}), QStringLiteral("CNPJ xNome xFant enderEmit IE CRT"));
  EXPECT_EQ(Xml.Filhos({"dest"}), QStringLiteral("CNPJ xNome enderDest indIEDest IE"));
  // Holds exactly the fields that Local sets, in the layout's order; name, CEP and IE were left
  // empty and have no element.
  EXPECT_EQ(Xml.Filhos({"retirada"}), QStringLiteral("CPF xLgr nro xBairro cMun xMun UF"));
}

} // namespace escritor_cabecalho
