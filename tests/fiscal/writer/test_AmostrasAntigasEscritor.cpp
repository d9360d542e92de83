// The public 3.10 and 2.00 samples through the reader and the writer of their layout and back,
// as the 4.00 samples: equal written documents, equal models but for the fields that do not come
// back by design, and documents valid against the published schema of the layout apart from the
// empty elements that the writer writes whatever the model holds.
#include "tests/support/ImpressaoQt.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/IdaEVoltaAmostras.h"

#include "tests/support/BancoTeste.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QStringList ElementosInvalidos(const QString& sErros)
{
  static const QRegularExpression Elemento(QStringLiteral("\\{http://www.portalfiscal.inf.br/nfe\\}(\\w+)'"));
  QSet<QString> Elementos;
  for (auto Achado = Elemento.globalMatch(sErros); Achado.hasNext();)
    Elementos << Achado.next().captured(1);
  QStringList Lista = Elementos.values();
  Lista.sort();
  return Lista;
}

const std::vector<TCampoDeIda> CamposDeIda = {
    {"Nota\\.Protocolo\\..*", "the written NFe carries no authorisation protocol"},
    {"Nota\\.Identificacao\\.tpImp", "tpImp follows the model of document"},
    {"Nota\\.Identificacao\\.(dhCont|xJust)", "a contingency gets the time of writing and the fixed justification"},
    {"Nota\\.Frete\\.(esp|marca)", "the writer cleans the volume texts (accents, symbols)"},
};

const TCampoDeIda DestinatarioHomologacao = {"Nota\\.Destinatario\\.(xNome|CNPJCPF|TipoPessoa|IE)",
                                             "the recipient of the homologation environment"};

// Layout 2.00: the writer writes no e-mail of the recipient.
const TCampoDeIda EmailDestinatario = {"Nota\\.Destinatario\\.Email", "layout 2.00 writes no recipient e-mail"};

struct TAmostraAntiga
{
  const char* sArquivo;
  const char* sInvalidos; // the elements the schema refuses, sorted, joined by blanks
  std::vector<TCampoDeIda> CamposDeIda = {};
};

struct TLayout
{
  const char* sPasta;
  const char* sEsquema;
  std::vector<TAmostraAntiga> Amostras;
};

const TLayout Layouts[] = {
    {"nfe-3.10",
     "schemas/nfe-3.10/nfe_v3.10.xsd",
     {
         {"2017protocoled.xml", "", {DestinatarioHomologacao}},
         {"NFCeHom2.xml", "", {DestinatarioHomologacao}},
         // An NFC-e without a recipient still gets dest, with an empty name.
         {"NFCeProd1.xml", "xNome"},
         {"mod55-nfe.xml", "", {DestinatarioHomologacao}},
         {"mod55-nfe_4_fsda.xml", ""},
         {"nfce_com_qrcode_v310.xml", "", {DestinatarioHomologacao}},
         {"nfe_v310.xml", "", {DestinatarioHomologacao}},
     }},
    {"nfe-2.00",
     "schemas/nfe-2.00/nfe_v2.00.xsd",
     {
         {"11101284613439000180550010000004881093997017-nfe.xml", "", {DestinatarioHomologacao, EmailDestinatario}},
         {"35101158716523000119550010000000011003000000-nfeSigned.xml",
          "",
          {DestinatarioHomologacao, EmailDestinatario}},
         {"assinatura_invalida.xml", "", {DestinatarioHomologacao, EmailDestinatario}},
         {"nfe_with_fci.xml", "", {EmailDestinatario}},
     }},
};

TEST(AmostrasAntigasEscritor, TodasAsAmostrasEstaoNaTabela)
{
  for (const TLayout& Layout : Layouts) {
    const QDir Pasta(ArquivoFixture(QStringLiteral("samples/") + QString::fromLatin1(Layout.sPasta)));
    QStringList Tabela;
    for (const TAmostraAntiga& Amostra : Layout.Amostras)
      Tabela << QString::fromLatin1(Amostra.sArquivo);
    EXPECT_EQ(Pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name), Tabela) << Layout.sPasta;
  }
}

TEST(AmostrasAntigasEscritor, IdaEVoltaEDocumentoValidoNoEsquema)
{
  for (const TLayout& Layout : Layouts)
    for (const TAmostraAntiga& Amostra : Layout.Amostras) {
      SCOPED_TRACE(Amostra.sArquivo);
      const QString sRelativo = QStringLiteral("samples/%1/%2")
                                    .arg(QString::fromLatin1(Layout.sPasta), QString::fromLatin1(Amostra.sArquivo));
      const TIdaEVolta R = FazIdaEVolta(TextoFixture(sRelativo));
      ASSERT_TRUE(R.bOk1) << R.sErro1.toStdString();
      ASSERT_TRUE(R.bOk2) << R.sErro2.toStdString();
      EXPECT_EQ(R.sT1, R.sT2);

      std::vector<TCampoDeIda> Campos = CamposDeIda;
      Campos.insert(Campos.end(), Amostra.CamposDeIda.begin(), Amostra.CamposDeIda.end());
      const QStringList M1 = SemCamposDeIda(R.M1, Campos);
      const QStringList M2 = SemCamposDeIda(R.M2, Campos);
      EXPECT_TRUE(M1 == M2) << DiferencaLinhas(M1, M2).toStdString();

      const QString sErros =
          ErrosDeEsquema(DocumentoParaEsquema(R.sT1), ArquivoFixture(QString::fromLatin1(Layout.sEsquema)));
      EXPECT_EQ(ElementosInvalidos(sErros).join(u' '), QString::fromLatin1(Amostra.sInvalidos)) << sErros.toStdString();
    }
}

} // namespace
