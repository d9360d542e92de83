// The public 4.00 samples through the reader and the writer and back: the two written documents
// are equal, the two models equal but for the fields that do not come back by design, and the
// written document is valid against the published schema apart from the empty elements that the
// writer writes whatever the model holds.
#include "tests/support/ImpressaoQt.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/IdaEVoltaAmostras.h"

#include "tests/support/BancoTeste.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

pugi::xml_node InfNFe(const pugi::xml_document& Doc)
{
  return Doc.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "infNFe") == 0; });
}

// The tag of the group chosen inside each item's tax of that name ("ICMS40", "PISNT" ...).
QStringList GruposEscolhidos(const QString& sTexto, const char* sImposto)
{
  pugi::xml_document Doc;
  Doc.load_string(sTexto.toUtf8().constData());
  QStringList Grupos;
  for (pugi::xml_node Det = InfNFe(Doc).child("det"); Det; Det = Det.next_sibling("det")) {
    const pugi::xml_node Grupo = Det.child("imposto").child(sImposto).first_child();
    QString sNome = QString::fromUtf8(Grupo.name());
    if (std::strcmp(sImposto, "IPI") == 0)
      sNome = QString::fromUtf8(Grupo.parent().last_child().name());
    Grupos << sNome;
  }
  return Grupos;
}

// The elements the schema complains about.
QSet<QString> ElementosInvalidos(const QString& sErros)
{
  static const QRegularExpression Elemento(QStringLiteral("\\{http://www.portalfiscal.inf.br/nfe\\}(\\w+)'"));
  QSet<QString> Elementos;
  for (auto Achado = Elemento.globalMatch(sErros); Achado.hasNext();)
    Elementos << Achado.next().captured(1);
  return Elementos;
}

// Fields of every 4.00 document that do not come back.
const std::vector<TCampoDeIda> CamposDeIda = {
    {"Nota\\.Protocolo\\..*", "the written NFe carries no authorisation protocol"},
    {"Nota\\.Identificacao\\.tpImp", "tpImp follows the model of document (1, or 4 for 65 and 59)"},
    {"Nota\\.Identificacao\\.(dhCont|xJust)", "a contingency gets the time of writing and the fixed justification"},
    {"Nota\\.Titulos\\[\\d+\\]\\.nDup", "the writer numbers the instalments 001, 002 ..."},
    {"Nota\\.Frete\\.(esp|marca)", "the writer cleans the volume texts (accents, symbols)"},
};

// The instalments are written only for a payment by cheque, trade bill or boleto (and never in
// an NFC-e): a sample that pays otherwise loses them.
const TCampoDeIda SemFatura = {"Nota\\.Titulos\\[\\d+\\]\\..*", "instalments without a payment by bill"};
// Homologation: the recipient's name is the fixed homologation text, a CPF holder's CNPJ is the
// test CNPJ.
const TCampoDeIda DestinatarioHomologacao = {"Nota\\.Destinatario\\.(xNome|CNPJCPF|TipoPessoa|IE)",
                                             "the recipient of the homologation environment"};

// The writer writes fone of each address, the emitter's xFant and the technical person
// responsible whatever the model holds, and cPais as a number: a sample without them gives
// empty elements (and cPais 0) that the schema refuses. Samples whose model loses fields by
// design name them too.
struct TAmostra
{
  const char* sArquivo;
  QSet<QString> Invalidos;
  std::vector<TCampoDeIda> CamposDeIda = {};
  // A part of the first written text that the second does not have, by design.
  TCampoDeIda TextoDeIda = {nullptr, nullptr};
};

// A sample without a technical person responsible gets an empty infRespTec.
#define SEM_RESPONSAVEL QStringLiteral("xContato"), QStringLiteral("email"), QStringLiteral("fone")

const TCampoDeIda TaxaCreditoSN = {"Nota\\.Produtos\\[\\d+\\]\\.Imposto\\.ICMS\\.pCredSN",
                                   "the credit rate is written with two decimals (2.4199 as 2.42)"};

const TAmostra Amostras[] = {
    {"26180875335849000115550010000016871192213331-nfe.xml", {SEM_RESPONSAVEL}, {SemFatura}},
    {"35180834128745000152550010000474281920007498-nfe.xml", {QStringLiteral("fone")}},
    {"35180834128745000152550010000476051695511860-nfe.xml", {SEM_RESPONSAVEL}},
    {"35180834128745000152550010000476491552806942-nfe.xml", {SEM_RESPONSAVEL}},
    {"35180834128745000152550010000476861118934859-nfe.xml", {SEM_RESPONSAVEL}},
    {"41170706117473000150550010000463201612756527-procNFe.xml", {SEM_RESPONSAVEL}, {TaxaCreditoSN}},
    {"42210775277525000178550030000266631762885493-procNFe.xml", {QStringLiteral("fone")}},
    {"42220575277525000178550030000292481295366801-procNFe.xml", {QStringLiteral("fone")}, {SemFatura}},
    {"exemplo_xml_envia_lote_modelo_55.xml",
     {QStringLiteral("cPais"), QStringLiteral("fone")},
     {DestinatarioHomologacao}},
    {"exemplo_xml_envia_lote_modelo_65.xml", {QStringLiteral("cPais")}, {DestinatarioHomologacao}},
    {"nfce_65_proc.xml",
     {QStringLiteral("fone")},
     {DestinatarioHomologacao, SemFatura},
     {"<cobr>.*</cobr>", "the fat of an NFC-e paid by cheque rests on instalments that an NFC-e does not carry"}},
    {"nfe_epec.xml", {}},
    {"nfe_layout4.xml", {QStringLiteral("xFant"), SEM_RESPONSAVEL}, {SemFatura}},
    {"nfe_layout4_com_prot.xml", {QStringLiteral("xFant"), SEM_RESPONSAVEL}, {SemFatura}},
    {"nfe_layout4_contingencia_sem_assinatura.xml", {QStringLiteral("xFant"), SEM_RESPONSAVEL}, {SemFatura}},
    {"nfe_reforma_tributaria.xml", {QStringLiteral("cPais"), SEM_RESPONSAVEL}},
    {"spedda_nfe_41itens.xml", {QStringLiteral("xFant"), QStringLiteral("fone"), SEM_RESPONSAVEL}, {SemFatura}},
};

TEST(AmostrasEscritor, TodasAsAmostrasEstaoNaTabela)
{
  const QDir Pasta(ArquivoFixture(QStringLiteral("samples/nfe-4.00")));
  QStringList Tabela;
  for (const TAmostra& Amostra : Amostras)
    Tabela << QString::fromLatin1(Amostra.sArquivo);
  EXPECT_EQ(Pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name), Tabela);
}

TEST(AmostrasEscritor, IdaEVoltaEDocumentoValidoNoEsquema)
{
  for (const TAmostra& Amostra : Amostras) {
    const QString sNome = QString::fromLatin1(Amostra.sArquivo);
    SCOPED_TRACE(Amostra.sArquivo);
    const TIdaEVolta R = FazIdaEVolta(TextoFixture(QStringLiteral("samples/nfe-4.00/") + sNome));
    ASSERT_TRUE(R.bOk1) << R.sErro1.toStdString();
    ASSERT_TRUE(R.bOk2) << R.sErro2.toStdString();
    if (Amostra.TextoDeIda.sPadrao) {
      const QRegularExpression Padrao(QString::fromLatin1(Amostra.TextoDeIda.sPadrao));
      EXPECT_TRUE(Padrao.match(R.sT1).hasMatch()) << Amostra.TextoDeIda.sMotivo;
      EXPECT_EQ(QString(R.sT1).remove(Padrao), QString(R.sT2).remove(Padrao));
    } else
      EXPECT_EQ(R.sT1, R.sT2);

    std::vector<TCampoDeIda> Campos = CamposDeIda;
    Campos.insert(Campos.end(), Amostra.CamposDeIda.begin(), Amostra.CamposDeIda.end());
    const QStringList M1 = SemCamposDeIda(R.M1, Campos);
    const QStringList M2 = SemCamposDeIda(R.M2, Campos);
    EXPECT_TRUE(M1 == M2) << DiferencaLinhas(M1, M2).toStdString();

    // The reform sample's own totals need the schema of the reform.
    const bool bReforma = sNome.contains(QStringLiteral("reforma"));
    const QString sErros = ErrosEsquemaNFe(DocumentoParaEsquema(R.sT1), bReforma);
    QStringList Invalidos = ElementosInvalidos(sErros).values();
    QStringList Esperados = Amostra.Invalidos.values();
    Invalidos.sort();
    Esperados.sort();
    EXPECT_EQ(Invalidos.join(u' '), Esperados.join(u' ')) << sErros.toStdString();

    // Every item chose the tax groups that the sample has.
    for (const char* sImposto : {"ICMS", "IPI", "PIS", "COFINS"})
      EXPECT_EQ(GruposEscolhidos(R.sT1, sImposto), GruposEscolhidos(R.sOriginal, sImposto)) << sImposto;
  }
}

} // namespace
