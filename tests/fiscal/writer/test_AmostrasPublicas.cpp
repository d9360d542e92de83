// Every public sample of layouts 4.00, 3.10 and 2.00 as the suite uses the writer: read with
// XMLParaNota, completed with what the readers leave to the suite (IdaEVoltaAmostras.h), written
// with NotaToXML. The written document is valid against the published schema of its layout (the
// reform sample against the schema of the reform), or the write fails with an error text naming
// the element; and it equals the original element by element but for the differences that
// ComparaDocumentos.h allows for every sample (homologation recipient, fixed widths, text
// clean-up, element order) and those listed below for each sample with the rule that makes them.
// Read back and written again, the document and the model do not change any more.
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/ComparaDocumentos.h"
#include "tests/fiscal/writer/IdaEVoltaAmostras.h"

#include "tests/support/BancoTeste.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace amostras_publicas {

// A difference to the original that a rule of the readers or the writers makes: the difference lines (DiferencasDocumento)
// it explains, and why.
struct TDiferencaPrevista
{
  // Searched for anywhere in a difference line, so the pattern carries its own ^ and, where the
  // value matters, its own $. The first character tells the kind: - for what only the original
  // has, + for what only the written document has, ~ for a value that changed, as "path: old ->
  // new".
  const char* sPadrao;
  const char* sMotivo;
};

// The patterns are kept as narrow as the rule allows, so that another change of the same element
// still fails. nDup accepts only a new value of three digits, cEnq only a change to 999, and
// vTrocoZero only a lost 0.00, not a lost 5.00. In fusoZero the \2 repeats the text before the
// offset: 2024-01-02T10:00:00-00:00 may become 2024-01-02T10:00:00+00:00, but a changed hour stays
// unexplained.
const QMap<QString, TDiferencaPrevista> DiferencasPrevistas = {
    {"vTotTrib",
     {R"(^- (det(\[\d+\])?/imposto|total/ICMSTot)/vTotTrib=)",
      "the writers never write the approximate tax total vTotTrib"}},
    {"indEscala",
     {R"(^\+ det(\[\d+\])?/prod/indEscala=S$)", "the 4.00 reader does not read indEscala (IndicadorEscala keeps True) and "
                                                "the writer writes it for an item with CEST"}},
    {"cobrSoComBoleto",
     {R"(^- cobr/)",
      "fat and dup are written only for payments by cheque, trade bill or boleto (tPag 2, 14, 15), "
      "never in an NFC-e"}},
    {"nFat", {R"(^\+ cobr/fat/nFat=)", "nFat is the number of the document"}},
    {"nDup", {R"(^~ cobr/dup(\[\d+\])?/nDup: .* -> \d{3}$)", "the instalments are numbered 001, 002 ..."}},
    {"vDescFat",
     {R"(^- cobr/fat/vDesc=)",
      "the 4.00 reader does not read fat: the model holds no discount of the bill and the writer claims none"}},
    {"fatAntigo", {R"(^- cobr/fat/)", "the writers of layouts 3.10 and 2.00 write no fat"}},
    {"cEnq",
     {R"(^(~ det(\[\d+\])?/imposto/IPI/cEnq: \d+ -> 999|- det(\[\d+\])?/imposto/IPI/(clEnq|CNPJProd)=.*)$)",
      "the 4.00 and 3.10 readers do not read cEnq, clEnq and CNPJProd; the writer writes cEnq 999 without one"}},
    {"totaisUFDestZero",
     {R"(^- total/ICMSTot/v(FCPUFDest|ICMSUFDest|ICMSUFRemet)=0\.00$)",
      "the interstate totals are written only when present"}},
    {"indPag", {R"(^- pag/detPag(\[\d+\])?/indPag=)", "indPag of detPag is never written"}},
    {"vTrocoZero", {R"(^- pag/vTroco=0\.00$)", "vTroco only when greater than zero"}},
    {"idEstrangeiro",
     {R"(^~ dest/idEstrangeiro: .* -> 0{20}$)",
      "the 4.00 reader does not read idEstrangeiro; the writer writes it zero-filled to 20 characters"}},
    {"xLocDespacho", {R"(^- exporta/xLocDespacho=)", "xLocDespacho is not written"}},
    {"tpImp", {R"(^~ ide/tpImp: )", "tpImp follows the model of document (4 for 65 and 59, else 1)"}},
    {"indIEDest",
     {R"(^~ dest/indIEDest: \d -> 9$)",
      "the 4.00 reader does not read indIEDest; the writer writes 9 for an NFC-e and for a final consumer"}},
    {"indIntermed",
     {R"(^\+ ide/indIntermed=0$)",
      "a document without indIntermed leaves the model's 0 (4.00 reader); the writer writes it for presences "
      "2, 3, 4 and 9"}},
    {"contingencia",
     {R"(^(~ ide/(dhCont|xJust): .*|\+ ide/(dhCont|xJust)=.*)$)",
      "a contingency gets the time of writing and the fixed justification"}},
    {"fusoZero",
     {R"(^~ ide/dh(Emi|SaiEnt): (.*)-00:00 -> \2\+00:00$)",
      "the writer gives a zero zone offset the sign +: +00:00"}},
    {"gDevTrib",
     {R"(^- det/imposto/IBSCBS/gIBSCBS/g(IBSUF|IBSMun|CBS)/gDevTrib/)", "gDevTrib is not written"}},
    {"pISEspec", {R"(^- det/imposto/IS/pISEspec=)", "pISEspec is not written"}},
    {"gMono", {R"(^- total/IBSCBSTot/gMono/)", "gMono is not written"}},
    {"credPresTotal",
     {R"(^~ total/IBSCBSTot/g(IBS|CBS)/vCredPres(CondSus)?: .* -> 0\.00$)",
      "the 4.00 reader does not read the presumed credits of the reform totals"}},
    {"gTribCompraGov",
     {R"(^\+ det(\[\d+\])?/imposto/IBSCBS/gIBSCBS/gTribCompraGov/)",
      "a government purchase writes gTribCompraGov in every item with gIBSCBS"}},
    {"pag310", {R"(^- pag/(tPag|vPag)=)", "the layout 3.10 reader reads no payment"}},
    {"pesoZero", {R"(^- transp/vol/peso[LB]=0\.000$)", "the weights only when above zero"}},
    {"email200", {R"(^- dest/email=)", "layout 2.00 writes no e-mail"}},
    {"hSaiEnt", {R"(^- ide/hSaiEnt=)", "hSaiEnt is never written"}},
    {"volVazio", {R"(^- transp/vol=$)", "no vol without volume data"}},
    {"obsCont200",
     {R"(^- infAdic/obsCont/)",
      "the 2.00 reader takes the obsCont only as the program's option text: another observation gives no entry"}},
    {"compra200", {R"(^- compra/)", "layout 2.00 writes no compra"}},
    {"retTribVazio", {R"(^- total/retTrib=$)", "retTrib only when one of its values is present"}},
};

// The fields of the model that do not come back from the written document (the models of the
// first and the second read are compared without them).
const std::vector<TCampoDeIda> CamposDeIda = {
    {"Nota\\.Protocolo\\..*", "the written NFe carries no authorisation protocol"},
    {"Nota\\.Identificacao\\.tpImp", "tpImp follows the model of document"},
    {"Nota\\.Identificacao\\.(dhCont|xJust)", "a contingency gets the time of writing and the fixed justification"},
    {"Nota\\.Titulos\\[\\d+\\]\\.nDup", "the 4.00 writer numbers the instalments 001, 002 ..."},
    {"Nota\\.Titulos\\[\\d+\\]\\..*", "instalments without a payment by bill are not written"},
    {"Nota\\.Frete\\.(esp|marca)", "the writer cleans the volume texts (accents, symbols)"},
    {"Nota\\.Destinatario\\.(xNome|CNPJCPF|TipoPessoa|IE)", "the recipient of the homologation environment"},
    {"Nota\\.Destinatario\\.Email", "layout 2.00 writes no recipient e-mail"},
    {"Nota\\.Produtos\\[\\d+\\]\\.Imposto\\.ICMS\\.pCredSN", "the credit rate is written with two decimals"},
};

// One sample and what is expected of it: either a written document with exactly the listed kinds
// of difference, or a refusal with a given text. sRecusa decides which of the two the test checks.
struct TAmostra
{
  // File name inside the folder of the TPasta that holds the entry. It also selects the schema,
  // see Esquema.
  const char* sArquivo;
  // The list must be exact: a key that explains no line fails the test like a line without a key.
  // Keys apply in order and each takes its lines away, so a broad key hides a narrow one after it:
  // once cobrSoComBoleto has removed all "- cobr/" lines, vDescFat would find nothing.
  QStringList Diferencas;        // keys of DiferencasPrevistas
  // Null means that the write must succeed. Otherwise the whole text is compared, including the
  // \n\r between the messages when several elements are refused.
  const char* sRecusa = nullptr; // the error text of a sample the writer refuses
  const char* sMotivoRecusa = nullptr;
};

// A folder of samples together with the schema its written documents are validated against.
struct TPasta
{
  // Name of the folder below samples/ in the fixtures. It also opens the trace text, which tells
  // apart the layouts in a failure.
  const char* sPasta;
  // Path relative to the fixtures folder, used unless Esquema picks the reform's schema for the
  // file.
  const char* sEsquema;
  // Kept in the order of QDir::Name, since the table test compares the lists position by position.
  // Capitals come before small letters, so NFCeProd1.xml stands before mod55-nfe.xml.
  std::vector<TAmostra> Amostras;
};

// A new sample needs an entry here as well as its file. An entry with a refusal text keeps its
// list of differences empty, because the test leaves that sample before it compares any document.
const TPasta Pastas[] = {
    {"nfe-4.00",
     "schemas/nfe-4.00/nfe_v4.00.xsd",
     {
         {"26180875335849000115550010000016871192213331-nfe.xml", {"vTotTrib", "cobrSoComBoleto"}},
         {"35180834128745000152550010000474281920007498-nfe.xml", {"vTotTrib", "indEscala", "nFat", "nDup"}},
         {"35180834128745000152550010000476051695511860-nfe.xml", {"vTotTrib", "indEscala"}},
         {"35180834128745000152550010000476491552806942-nfe.xml", {"vTotTrib", "indEscala", "vDescFat"}},
         {"35180834128745000152550010000476861118934859-nfe.xml", {"vTotTrib", "indEscala", "vDescFat"}},
         {"41170706117473000150550010000463201612756527-procNFe.xml", {"vTotTrib"}},
         {"42210775277525000178550030000266631762885493-procNFe.xml",
          {},
          "O elemento det[1]/prod/DI/tpViaTransp é obrigatório e está sem valor"
          "\n\rO elemento det[2]/prod/DI/tpViaTransp é obrigatório e está sem valor"
          "\n\rO elemento det[3]/prod/DI/tpViaTransp é obrigatório e está sem valor",
          "the 4.00 reader does not read DI/tpViaTransp, which the layout requires of every import declaration"},
         {"42220575277525000178550030000292481295366801-procNFe.xml",
          {"vTotTrib", "cobrSoComBoleto", "xLocDespacho", "indPag", "totaisUFDestZero", "idEstrangeiro"}},
         {"exemplo_xml_envia_lote_modelo_55.xml", {"vTotTrib", "indIEDest", "tpImp"}},
         {"exemplo_xml_envia_lote_modelo_65.xml", {"vTotTrib"}},
         {"nfce_65_proc.xml", {"cobrSoComBoleto", "indPag", "totaisUFDestZero", "indIEDest", "tpImp", "indIntermed"}},
         {"nfe_epec.xml", {"indPag", "vTrocoZero", "cEnq", "contingencia"}},
         {"nfe_layout4.xml", {"vTotTrib", "indEscala", "cobrSoComBoleto", "totaisUFDestZero"}},
         {"nfe_layout4_com_prot.xml", {"vTotTrib", "indEscala", "cobrSoComBoleto", "totaisUFDestZero"}},
         {"nfe_layout4_contingencia_sem_assinatura.xml",
          {"vTotTrib", "indEscala", "cobrSoComBoleto", "totaisUFDestZero", "contingencia"}},
         {"nfe_reforma_tributaria.xml",
          {"vDescFat", "indPag", "gDevTrib", "pISEspec", "gMono", "credPresTotal", "gTribCompraGov", "fusoZero"}},
         {"spedda_nfe_41itens.xml", {"cobrSoComBoleto", "indPag", "indIntermed"}},
     }},
    {"nfe-3.10",
     "schemas/nfe-3.10/nfe_v3.10.xsd",
     {
         {"2017protocoled.xml", {"fatAntigo", "cEnq"}},
         {"NFCeHom2.xml", {"vTotTrib", "pag310"}},
         {"NFCeProd1.xml", {"vTotTrib", "pag310"}},
         {"mod55-nfe.xml", {"vTotTrib", "fatAntigo", "cEnq", "pesoZero"}},
         {"mod55-nfe_4_fsda.xml", {"vTotTrib", "fatAntigo", "cEnq", "pesoZero"}},
         {"nfce_com_qrcode_v310.xml", {"vTotTrib", "pag310", "contingencia"}},
         {"nfe_v310.xml", {"fatAntigo", "cEnq"}},
     }},
    {"nfe-2.00",
     "schemas/nfe-2.00/nfe_v2.00.xsd",
     {
         {"11101284613439000180550010000004881093997017-nfe.xml", {"fatAntigo", "email200", "hSaiEnt", "volVazio"}},
         {"35101158716523000119550010000000011003000000-nfeSigned.xml", {"fatAntigo", "email200", "obsCont200"}},
         {"assinatura_invalida.xml", {"fatAntigo", "email200", "hSaiEnt", "volVazio"}},
         {"nfe_with_fci.xml", {"email200", "compra200", "retTribVazio"}},
     }},
};

// The choice goes by the file name and overrides the schema of the folder. In the present table
// only nfe_reforma_tributaria.xml contains the word, so a further reform sample has to carry it in
// its name too.
QString Esquema(const TPasta& Pasta, const QString& sArquivo)
{
  // The reform sample's groups are those of the reform's schema.
  if (sArquivo.contains(QStringLiteral("reforma")))
    return QStringLiteral("schemas/nfe-4.00-reform/nfe_v4.00.xsd");
  return QString::fromLatin1(Pasta.sEsquema);
}

// The difference lines that no listed difference of the sample explains, and the listed
// differences that explain none.
QStringList DiferencasNaoExplicadas(const QStringList& Linhas, const QStringList& Chaves)
{
  // A working copy that shrinks with each key; what is left at the end had no explanation.
  QStringList Restantes = Linhas;
  QStringList Sobras;
  for (const QString& sChave : Chaves) {
    // A lookup that can fail is needed here. Taking a default entry for a missing key would give
    // an empty pattern, which matches every line and would hide all differences.
    const auto It = DiferencasPrevistas.constFind(sChave);
    if (It == DiferencasPrevistas.cend()) {
      // A misspelt key is reported as a leftover and the loop goes on, so one run shows all the
      // faults of a list.
      Sobras << QStringLiteral("(chave desconhecida) ") + sChave;
      continue;
    }
    const QRegularExpression Padrao(QString::fromLatin1(It->sPadrao));
    // The size before the removal is the only sign of whether the key explained anything.
    const qsizetype nAntes = Restantes.size();
    Restantes.removeIf([&Padrao](const QString& s) { return Padrao.match(s).hasMatch(); });
    // This keeps the table honest when a reader or writer changes: once indPag is written, for
    // example, the key indPag no longer matches a line and has to leave the entries that list it.
    if (Restantes.size() == nAntes)
      Sobras << QStringLiteral("(nada a explicar) ") + sChave;
  }
  // Empty only when lines and keys match up completely. With the lines "- pag/vTroco=0.00" and "-
  // compra/xPed=7" and the keys vTrocoZero and hSaiEnt, the result is the compra line followed by
  // "(nada a explicar) hSaiEnt".
  return Restantes + Sobras;
}

// Guards the other test, which walks the table and not the folder: without this one, a sample
// added to the folder but not to the table would go untested unnoticed.
TEST(AmostrasPublicas, TodasAsAmostrasEstaoNaTabela)
{
  for (const TPasta& Pasta : Pastas) {
    const QDir Dir(ArquivoFixture(QStringLiteral("samples/") + QString::fromLatin1(Pasta.sPasta)));
    QStringList Tabela;
    for (const TAmostra& Amostra : Pasta.Amostras)
      Tabela << QString::fromLatin1(Amostra.sArquivo);
    // Equality of ordered lists, so a missing file, an entry too many and a wrong order all fail.
    EXPECT_EQ(Dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name), Tabela) << Pasta.sPasta;
  }
}

// Each sample makes the round trip once, and the checks follow its course: refusal or success of
// the first write, schema, differences to the original, then stability of the second write. The
// EXPECT checks let the remaining samples run, while a failed ASSERT ends the whole test at that
// sample.
TEST(AmostrasPublicas, EscritaValidaEIgualAoOriginalSalvoAsDiferencasPrevistas)
{
  for (const TPasta& Pasta : Pastas)
    for (const TAmostra& Amostra : Pasta.Amostras) {
      const QString sArquivo = QString::fromLatin1(Amostra.sArquivo);
      SCOPED_TRACE(std::string(Pasta.sPasta) + "/" + Amostra.sArquivo);
      const TIdaEVolta R =
          FazIdaEVolta(TextoFixture(QStringLiteral("samples/%1/%2").arg(QString::fromLatin1(Pasta.sPasta), sArquivo)));
      // Refusals are handled first because they leave no text to validate or compare, and the
      // second half of the round trip has nothing to work on.
      if (Amostra.sRecusa) {
        // Refused with the element named, and no document handed out.
        EXPECT_FALSE(R.bOk1) << Amostra.sMotivoRecusa;
        EXPECT_TRUE(R.sT1.isEmpty());
        // Compared as std::string, like the other texts streamed here, so that a failure prints
        // both messages readably.
        EXPECT_EQ(R.sErro1.toStdString(), std::string(Amostra.sRecusa));
        continue;
      }
      // Everything below needs the first written text, so a failed write stops here with the
      // writer's own message.
      ASSERT_TRUE(R.bOk1) << R.sErro1.toStdString();
      const QString sErros = ErrosDeEsquema(DocumentoParaEsquema(R.sT1), ArquivoFixture(Esquema(Pasta, sArquivo)));
      // No invalid element is excused in this test: a single complaint of the schema fails the
      // sample.
      EXPECT_TRUE(sErros.isEmpty()) << sErros.toStdString();

      // The original is compared with the first written text, where the changes made by the reader
      // and writer show up. The second text could only repeat them.
      const QStringList Restantes =
          DiferencasNaoExplicadas(DiferencasDocumento(R.sOriginal, R.sT1), Amostra.Diferencas);
      EXPECT_TRUE(Restantes.isEmpty()) << Restantes.join(u'\n').toStdString();

      // Read back and written again, nothing changes any more.
      ASSERT_TRUE(R.bOk2) << R.sErro2.toStdString();
      // The texts are compared whole, without exceptions. A rule of the writer must therefore be
      // stable on its own output: an instalment numbered 1 is written as 001, read back as 001 and
      // written as 001 again.
      EXPECT_EQ(R.sT1, R.sT2);
      // One list of exceptions serves all samples here, and it is taken out of both models, since
      // a field removed from one side alone would itself appear as a difference.
      const QStringList M1 = SemCamposDeIda(R.M1, CamposDeIda);
      const QStringList M2 = SemCamposDeIda(R.M2, CamposDeIda);
      EXPECT_TRUE(M1 == M2) << DiferencaLinhas(M1, M2).toStdString();
    }
}

} // namespace amostras_publicas
