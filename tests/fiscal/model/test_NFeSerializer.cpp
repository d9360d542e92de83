// XMLToNota / XMLParaNota: choice of the layout reader, failures, the key after every read and
// the NT2016-001.csv table.
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/NFeSerializer.h"
#include "tests/fiscal/model/DocumentosTeste.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// A stand-in for the readers of other layouts: records the call and marks the document.
QString sPvUltimoTexto;

// Each instantiation is a function of its own, so the version left in the document tells which
// registered reader was called. The text goes to a global because a reader returns nothing.
template <TVersao Versao>
void LeitorRegistrado(const QString& Xml, TContextoNFe& Contexto)
{
  sPvUltimoTexto = Xml;
  Contexto.Nota.SetVersao(Versao);
  Contexto.Nota.Identificacao()->SetnNF(Versao);
}

class RoteamentoLayouts : public testing::Test
{
protected:
  void SetUp() override
  {
    TNFeSerializer::RegistraLeitor(tv310, &LeitorRegistrado<tv310>);
    TNFeSerializer::RegistraLeitor(tv200, &LeitorRegistrado<tv200>);
    sPvUltimoTexto.clear();
  }
  void TearDown() override
  {
    // The registry is static and shared by all serializers, so an entry left here would reach
    // later tests; LayoutSemLeitorFalhaComChave needs 3.10 to have no reader.
    TNFeSerializer::RegistraLeitor(tv310, nullptr);
    TNFeSerializer::RegistraLeitor(tv200, nullptr);
  }
};

TEST_F(RoteamentoLayouts, VersaoDoElementoNFeEscolheOLeitor)
{
  struct
  {
    QString sXml;
    TVersao Esperada;
  } Casos[] = {
      {"<nfeProc versao=\"4.00\"><NFe><infNFe versao=\"3.10\"/></NFe></nfeProc>", tv310},
      // 3.10 anywhere in the NFe element wins over the 4.00 of infNFe.
      {"<NFe><infNFe versao=\"4.00\"><obs>versao=\"3.10\"</obs></infNFe></NFe>", tv310},
      {"<nfeProc versao=\"3.10\"><NFe><infNFe versao=\"4.00\"/></NFe></nfeProc>", tv400},
      {"<NFe><infNFe versao=\"2.00\"/></NFe>", tv200},
      {"<outro>sem nota</outro>", tv200},
      {"<NFe><infNFe versao=\"1.10\"/></NFe>", tv110},
  };
  for (const auto& Caso : Casos) {
    TNotaFiscalEletronica Nota;
    QString sErro;
    TNFeSerializer Serializer;
    Serializer.XMLToNota(Caso.sXml, Nota, sErro);
    EXPECT_EQ(Nota.Versao(), Caso.Esperada) << Caso.sXml.toStdString();
    // 4.00 goes to a reader that does not record, so the global would still hold the text of an
    // earlier case.
    if (Caso.Esperada != tv400)
      EXPECT_EQ(sPvUltimoTexto, Caso.sXml) << "the reader gets the whole text";
  }
}

TEST(Serializador, LayoutSemLeitorFalhaComChave)
{
  TNotaFiscalEletronica Nota;
  QString sErro;
  // The result is true on failure, here and in the other calls of XMLParaNota.
  EXPECT_TRUE(XMLParaNota("<NFe><infNFe versao=\"3.10\"><ide/></infNFe></NFe>", Nota, sErro));
  EXPECT_EQ(sErro, "Erro ao montar Nota");
  // The key is worked out even when nothing could be read, so callers cannot take a filled key as
  // a sign of success.
  EXPECT_FALSE(Nota.ChaveDeAcesso().isEmpty());
}

TEST(Serializador, LeituraComSucesso)
{
  TNotaFiscalEletronica Nota;
  // Starts with a text, to show that a good reading clears the message and does not just leave it
  // alone.
  QString sErro = "antes";
  EXPECT_FALSE(XMLParaNota(TPartesNFe().NfeProc(), Nota, sErro));
  EXPECT_TRUE(sErro.isEmpty());
}

TEST(Serializador, EntradasQuebradasFalhamSemQueda)
{
  const QString sBoa = TPartesNFe().NfeProc();
  TPartesNFe OutroNamespace;
  // The 10 characters taken off are the closing tag, which is put back after 17 x 1024 x 1024 =
  // 17,825,792 blanks. The XML stays well formed, so its size is what makes it fail.
  const QString sEnorme = sBoa.left(sBoa.size() - 10) + QString(17 * 1024 * 1024, u' ') + "</nfeProc>";
  const QString Casos[] = {
      sBoa.left(sBoa.size() / 2),
      sBoa.left(sBoa.size() - 5), // the NFe whole, the root unclosed
      "isto nao e XML",
      "{\"NFe\": {\"versao\": \"4.00\"}}",
      "<html><body>NFe versao=\"4.00\" <p>indisponivel</body></html>",
      "<nfeProc versao=\"4.00\" xmlns=\"http://outro\">" + TPartesNFe().NFe() + "</nfeProc>",
      "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
          QString(sBoa)
              .replace("<xNome>EMITENTE</xNome>", "<xNome>&x;</xNome>")
              .remove("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
      sEnorme,
      "",
      "<!-- <NFe versao=\"4.00\"></NFe> -->",
  };
  for (const QString& sXml : Casos) {
    TNotaFiscalEletronica Nota;
    QString sErro;
    // Only the first 120 characters go to the message, as one of the texts has millions.
    EXPECT_TRUE(XMLParaNota(sXml, Nota, sErro)) << sXml.left(120).toStdString();
    EXPECT_EQ(sErro, "Erro ao montar Nota");
    EXPECT_NE(Nota.Emitente()->xNome(), "root:x:0:0:root:/root:/bin/bash");
  }
}

TEST(Serializador, CampoDaChaveComLetraEhFalhaVisivel)
{
  TPartesNFe Partes;
  Partes.sIde.replace("<mod>55</mod>", "<mod>5A</mod>");
  QString sXml = Partes.NfeProc();
  // Without the Id the key must be built from the fields of ide, and the letter in mod cannot take
  // part in the check digit sum.
  sXml.replace(QRegularExpression("Id=\"NFe\\d+\""), "");
  TNotaFiscalEletronica Nota;
  QString sErro;
  EXPECT_TRUE(XMLParaNota(sXml, Nota, sErro));
  EXPECT_EQ(sErro, "Erro ao montar Nota");
  // A failure in the key does not undo the reading: the fields already filled stay in the
  // document.
  EXPECT_EQ(Nota.Identificacao()->modNF(), "5A");
}

TEST(Serializador, ChaveCalculadaQuandoODocumentoNaoTraz)
{
  QString sXml = TPartesNFe().NfeProc();
  sXml.replace(QRegularExpression("Id=\"NFe\\d+\""), "");
  TNotaFiscalEletronica Nota;
  LeSemErro(sXml, Nota);
  // The parts in order: 35, 2403, 12345678000195, 55, 001, 000000042, form 1, code 12345678, digit
  // 9. With weights 2 to 9 repeated from the right, the first 43 digits sum to 629; 629 mod 11 is
  // 2, and 11 - 2 gives 9.
  EXPECT_EQ(Nota.ChaveDeAcesso(), "35240312345678000195550010000000421123456789");
  EXPECT_EQ(Nota.Identificacao()->cDV(), 9);
}

// An nfeProc holds one invoice: one with two would be read as the first, the second lost.
TEST(Serializador, NfeProcComDuasNFeRecusado)
{
  const TPartesNFe Partes;
  QString sDuas = Partes.NfeProc();
  // The second invoice goes inside the same nfeProc, right after the first, so the text stays well
  // formed.
  sDuas.replace("</NFe>", "</NFe>" + Partes.NFe());
  TNotaFiscalEletronica Nota;
  QString sErro;
  EXPECT_TRUE(XMLParaNota(sDuas, Nota, sErro));
  EXPECT_EQ(sErro, "Erro ao montar Nota");
}

// The emission form is the key's 35th digit: contingency forms 5 and 9 are kept for it.
TEST(Serializador, ChaveCalculadaComAFormaDeEmissao)
{
  for (const char* sForma : {"5", "9", "2"}) {
    TPartesNFe Partes;
    Partes.sIde.replace("<tpEmis>1</tpEmis>", QString("<tpEmis>%1</tpEmis>").arg(sForma));
    QString sXml = Partes.NfeProc();
    sXml.replace(QRegularExpression("Id=\"NFe\\d+\""), "");
    TNotaFiscalEletronica Nota;
    LeSemErro(sXml, Nota);
    const QString sChave = Nota.ChaveDeAcesso();
    // Stops here on a wrong length, since the positions taken below mean something only in a key
    // of 44 digits.
    ASSERT_EQ(sChave.size(), 44) << sForma;
    // mid counts from zero, so index 34 is the 35th digit.
    EXPECT_EQ(sChave.mid(34, 1), sForma);
    QString sDigito;
    // The digit is worked out again from the first 43, as changing the emission form changes the
    // sum.
    ASSERT_TRUE(CalculaDigitoModulo11(sChave.left(43), 9, false, sDigito));
    EXPECT_EQ(sChave.right(1), sDigito) << sForma;
  }
}

// The text and its UTF-8 bytes give the same document.
TEST(Serializador, TextoEBytesDaoAMesmaNota)
{
  const QDir Pasta(ArquivoFixture("samples/nfe-4.00"));
  for (const QString& sNome : Pasta.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
    QFile Arquivo(Pasta.filePath(sNome));
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadOnly));
    const QByteArray baXml = Arquivo.readAll();
    TNotaFiscalEletronica PeloTexto, PelosBytes;
    QString sErroTexto, sErroBytes;
    // The two results are compared with each other and not with success: a sample that cannot be
    // read has to fail the same way on both paths.
    EXPECT_EQ(XMLParaNota(QString::fromUtf8(baXml), PeloTexto, sErroTexto),
              XMLParaNotaUtf8(baXml, PelosBytes, sErroBytes));
    EXPECT_EQ(sErroTexto, sErroBytes) << sNome.toStdString();
    EXPECT_EQ(PeloTexto.ChaveDeAcesso(), PelosBytes.ChaveDeAcesso()) << sNome.toStdString();
    EXPECT_EQ(PeloTexto.Emitente()->xNome(), PelosBytes.Emitente()->xNome()) << sNome.toStdString();
    // The loop indexes both lists with one count, so different sizes must end the test before it.
    ASSERT_EQ(PeloTexto.Produtos()->Count(), PelosBytes.Produtos()->Count()) << sNome.toStdString();
    for (int i = 0; i < PeloTexto.Produtos()->Count(); ++i) {
      EXPECT_EQ(PeloTexto.Produtos()->Items(i)->xProd(), PelosBytes.Produtos()->Items(i)->xProd());
      EXPECT_DOUBLE_EQ(PeloTexto.Produtos()->Items(i)->Imposto()->ICMS()->vICMS(),
                       PelosBytes.Produtos()->Items(i)->Imposto()->ICMS()->vICMS());
    }
    EXPECT_DOUBLE_EQ(PeloTexto.TotalICMS()->vNF(), PelosBytes.TotalICMS()->vNF());
  }
}

TEST(Serializador, TabelaNT2016001)
{
  QTemporaryDir Pasta;
  const QString sArquivo = Pasta.filePath("NT2016-001.csv");
  QFile Arquivo(sArquivo);
  ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
  // Each row tries one rule: a heading, a code given twice, a row with a third field, and a unit
  // with blanks around it.
  Arquivo.write("NCM;UNIDADE\r\n87089990;UN\r\n87089990;KG\r\n40111000;UN;X\r\n84099190; L \r\n");
  Arquivo.close();

  TNFeSerializer Serializer;
  Serializer.CarregaTabelaNT2016001(sArquivo);
  // For a repeated code the later row wins, so UN is replaced by KG.
  EXPECT_EQ(Serializer.NT2016001().value("87089990"), "KG");
  // A row with three fields is left out whole; its first two are not used.
  EXPECT_FALSE(Serializer.NT2016001().contains("40111000"));
  EXPECT_FALSE(Serializer.NT2016001().contains("NCM"));
  EXPECT_EQ(Serializer.NT2016001().value("84099190"), " L ");

  TNFeSerializer SemArquivo;
  // A file that is not there is no error: the table simply stays empty.
  SemArquivo.CarregaTabelaNT2016001(Pasta.filePath("nao-existe.csv"));
  EXPECT_TRUE(SemArquivo.NT2016001().isEmpty());
}

TEST(Serializador, UmSerializadorLeVariosDocumentos)
{
  TNFeSerializer Serializer;
  TPartesNFe Partes;
  for (const char* sNumero : {"7", "8"}) {
    // The pattern takes any number, since on the second turn the text already holds the 7 put in
    // by the first.
    Partes.sIde.replace(QRegularExpression("<nNF>\\d+</nNF>"), QString("<nNF>%1</nNF>").arg(sNumero));
    TNotaFiscalEletronica Nota;
    QString sErro;
    EXPECT_FALSE(Serializer.XMLToNota(Partes.NfeProc(), Nota, sErro));
    EXPECT_EQ(Nota.Identificacao()->nNF(), QString(sNumero).toDouble());
    // One item on the second turn as well: nothing of the first document is carried over by the
    // shared serializer.
    EXPECT_EQ(Nota.Produtos()->Count(), 1);
  }
}
} // namespace
