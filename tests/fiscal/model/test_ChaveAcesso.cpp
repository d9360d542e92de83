// Access key, check digit and contingency text.
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/NotaFiscalEletronica.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/BancoTeste.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {
QString Digito(const QString& sValor, bool bResto = false)
{
  QString sDigito;
  EXPECT_TRUE(CalculaDigitoModulo11(sValor, 9, bResto, sDigito)) << sValor.toStdString();
  return sDigito;
}

TEST(Modulo11, RestosEPesos)
{
  struct
  {
    const char* sValor;
    bool bResto;
    const char* sDigito;
  } Casos[] = {
      {"0", false, "0"},          // resto 0
      {"6", false, "0"},          // 12 mod 11 = 1
      {"1", false, "9"},          // resto 2
      {"1", true, "2"},           // o proprio resto
      {"5", false, "1"},          // resto 10
      {"1000000000", false, "8"}, // o decimo digito volta ao peso 3
      {"", false, "0"},
  };
  for (const auto& Caso : Casos)
    EXPECT_EQ(Digito(Caso.sValor, Caso.bResto), Caso.sDigito) << Caso.sValor;
}

TEST(Modulo11, ForaDeDigitosELetrasMaiusculasEhErro)
{
  for (const char* sValor : {"12a4", "12-4", "12 4", "12\u00c14"}) {
    QString sDigito = "x";
    EXPECT_FALSE(CalculaDigitoModulo11(QString::fromUtf8(sValor), 9, false, sDigito)) << sValor;
    EXPECT_TRUE(sDigito.isEmpty());
  }
}

// The published worked example of the alphanumeric CNPJ: 12.ABC.345/01DE gives the check
// digits 3 and 5; each character counts as its code minus 48 ('A' 17 ... 'E' 21).
TEST(Modulo11, CnpjAlfanumerico)
{
  EXPECT_EQ(Digito("12ABC34501DE"), "3");  // sum 459, remainder 8
  EXPECT_EQ(Digito("12ABC34501DE3"), "5"); // remainder 6
}

// A document with every field of the key set.
void PreencheNota(TNotaFiscalEletronica& Nota)
{
  TIde* ide = Nota.Identificacao();
  ide->SetcUF(35);
  ide->SetdhEmi(QDateTime(QDate(2018, 8, 20), QTime(10, 0)));
  ide->SetmodNF("55");
  ide->Setserie(1);
  ide->SetnNF(47605);
  ide->SetcNF(69551186);
  Nota.SetVersao(tv400);
  Nota.Emitente()->SetCNPJ("34128745000152");
}

TEST(ChaveAcesso, ComposicaoDaChave)
{
  TNotaFiscalEletronica Nota;
  PreencheNota(Nota);
  EXPECT_EQ(Nota.ChaveDeAcesso(), "35180834128745000152550010000476051695511860");
  EXPECT_EQ(Nota.Identificacao()->cDV(), 0);
}

TEST(ChaveAcesso, ChaveJaPreenchidaNaoMuda)
{
  TNotaFiscalEletronica Nota;
  PreencheNota(Nota);
  Nota.SetChaveDeAcesso("123");
  Nota.Identificacao()->SetcDV(7);
  EXPECT_TRUE(Nota.GeraChave());
  EXPECT_EQ(Nota.ChaveDeAcesso(), "123");
  EXPECT_EQ(Nota.Identificacao()->cDV(), 7);
}

TEST(ChaveAcesso, CodigoNumericoEFormaDeEmissao)
{
  struct
  {
    double cNF;
    TFormaEmissao tpEmis;
    const char* sFim; // issuing form and numeric code (9 digits)
  } Casos[] = {
      {12345678, feNormal, "112345678"}, {123456789, feNormal, "123456789"},
      {0, feNormal, "100000000"},        {42, feContingenciaNFCE, "900000042"},
      {42, feSVCAN, "600000042"},        {42, feSVCRS, "700000042"},
      {42, feDPEC, "400000042"},
  };
  for (const auto& Caso : Casos) {
    TNotaFiscalEletronica Nota;
    PreencheNota(Nota);
    Nota.Identificacao()->SetcNF(Caso.cNF);
    Nota.Identificacao()->SettpEmis(Caso.tpEmis);
    const QString sChave = Nota.ChaveDeAcesso();
    ASSERT_EQ(sChave.size(), 44);
    EXPECT_EQ(sChave.mid(34, 9), Caso.sFim) << Caso.cNF;
    EXPECT_EQ(sChave.right(1), Digito(sChave.left(43)));
  }
}

TEST(ChaveAcesso, Layout110SemFormaDeEmissao)
{
  TNotaFiscalEletronica Nota;
  PreencheNota(Nota);
  Nota.SetVersao(tv110);
  Nota.Identificacao()->SettpEmis(feContingenciaNFCE);
  Nota.Identificacao()->SetcNF(123456789);
  EXPECT_EQ(Nota.ChaveDeAcesso().mid(34, 9), "123456789");
}

TEST(ChaveAcesso, CamposVaziosNaoSaoValidados)
{
  TNotaFiscalEletronica Nota;
  EXPECT_TRUE(Nota.GeraChave());
  // A new document is of layout 1.10: 00, 9912 (the empty date), no CNPJ, no model, 000,
  // 9 zeros, a 9-digit numeric code and the digit.
  const QString sSemDigito = "009912"
                             "000"
                             "000000000"
                             "000000000";
  EXPECT_EQ(Nota.ChaveDeAcesso(), sSemDigito + Digito(sSemDigito));
}

TEST(ChaveAcesso, NaoDigitoNoCampoEhErroVisivel)
{
  TNotaFiscalEletronica Nota;
  PreencheNota(Nota);
  Nota.Identificacao()->SetcDV(3);
  Nota.Identificacao()->SetmodNF("5X");
  EXPECT_FALSE(Nota.GeraChave());
  EXPECT_TRUE(Nota.ChaveDeAcesso().isEmpty());
  EXPECT_EQ(Nota.Identificacao()->cDV(), 3);
  EXPECT_TRUE(Nota.DadosAdicionais().size() == 36);
  Nota.Emitente()->SetCNPJ("abcdefgh000152");
  EXPECT_TRUE(Nota.DadosAdicionais().isEmpty());
}

// A key made for an issuer with an alphanumeric CNPJ: the letters stay in the CNPJ's place and
// count in the check digit (hand-worked: weighted sum 956, remainder 10, digit 1).
// A document of Parana, July 2017, with every field of the key but the issuer's CNPJ.
void PreencheNotaParana(TNotaFiscalEletronica& Nota)
{
  TIde* ide = Nota.Identificacao();
  ide->SetcUF(41);
  ide->SetdhEmi(QDateTime(QDate(2017, 7, 12), QTime(9, 45)));
  ide->SetmodNF("55");
  ide->Setserie(1);
  ide->SetnNF(46320);
  ide->SetcNF(61275652);
  Nota.SetVersao(tv400);
}

TEST(ChaveAcesso, EmitenteComCnpjAlfanumerico)
{
  TNotaFiscalEletronica Nota;
  PreencheNotaParana(Nota);
  TIde* ide = Nota.Identificacao();
  Nota.Emitente()->SetCNPJ("12ABC34501DE35");
  EXPECT_TRUE(Nota.GeraChave());
  EXPECT_EQ(Nota.ChaveDeAcesso(), "41170712ABC34501DE35550010000463201612756521");
  EXPECT_EQ(ide->cDV(), 1);
}

// Whether the access key type of the published schema of the alphanumeric CNPJ (TChNFe of the
// reform's edition of the 4.00 schemas) admits the key.
bool EsquemaAdmiteChave(const QString& sChave)
{
  static QTemporaryDir Pasta;
  const QString sEsquema = Pasta.filePath(QStringLiteral("chave.xsd"));
  if (!QFile::exists(sEsquema)) {
    QFile Arquivo(sEsquema);
    EXPECT_TRUE(Arquivo.open(QIODevice::WriteOnly));
    Arquivo.write(QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                 "targetNamespace=\"http://www.portalfiscal.inf.br/nfe\" "
                                 "elementFormDefault=\"qualified\"><xs:include schemaLocation=\"%1\"/>"
                                 "<xs:element name=\"chNFe\" type=\"TChNFe\"/></xs:schema>")
                      .arg(ArquivoFixture(QStringLiteral("schemas/nfe-4.00-reform/tiposBasico_v4.00.xsd")))
                      .toUtf8());
  }
  const QString sErros = ErrosDeEsquema(
      QStringLiteral("<chNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">%1</chNFe>").arg(sChave), sEsquema);
  return sErros.isEmpty();
}

// Letters of an alphanumeric CNPJ only where the schema has them, in its first twelve characters:
// a CNPJ with a letter among its check digits makes no key.
TEST(ChaveAcesso, LetrasSoAntesDosDigitosDoCnpj)
{
  for (const char* sCNPJ : {"34128745000152", "12ABC34501DE35", "12ABC34501DEAB", "12ABC34501DE3B", "12ABC34501DEA5"}) {
    SCOPED_TRACE(sCNPJ);
    TNotaFiscalEletronica Nota;
    PreencheNotaParana(Nota);
    TIde* ide = Nota.Identificacao();
    ide->SetcDV(7);
    Nota.Emitente()->SetCNPJ(QString::fromLatin1(sCNPJ));
    // The key by hand, closed by any digit for the schema (its pattern does not check the digit).
    const QString sSemDigito =
        QStringLiteral("411707") + QString::fromLatin1(sCNPJ) + QStringLiteral("55001000046320161275652");
    const bool bAdmitida = EsquemaAdmiteChave(sSemDigito + u'0');
    EXPECT_EQ(Nota.GeraChave(), bAdmitida);
    if (bAdmitida)
      EXPECT_EQ(Nota.ChaveDeAcesso(), sSemDigito + Digito(sSemDigito));
    else {
      EXPECT_TRUE(Nota.ChaveDeAcesso().isEmpty());
      EXPECT_EQ(ide->cDV(), 7);
    }
  }
}

TEST(ChaveAcesso, DadosAdicionaisDaContingencia)
{
  TNotaFiscalEletronica Nota;
  PreencheNota(Nota);
  Nota.TotalICMS()->SetvNF(1234.56);
  Nota.TotalICMS()->SetvST(10);
  const QString sTexto = Nota.DadosAdicionais();
  ASSERT_EQ(sTexto.size(), 36);
  EXPECT_EQ(sTexto.left(3), "352");
  EXPECT_EQ(sTexto.mid(3, 14), "34128745000152");
  EXPECT_EQ(sTexto.mid(17, 14), "00000000123456");
  EXPECT_EQ(sTexto.mid(31, 2), "21");
  EXPECT_EQ(sTexto.mid(33, 2), "20");
  EXPECT_EQ(sTexto.right(1), Digito(sTexto.left(35)));
}

// Fields of the key as a real document carries them.
struct TCamposChave
{
  QString sId, cUF, sData, CNPJ, mod, serie, nNF, tpEmis, cNF, cDV, sVersao;
};

TCamposChave LeCampos(const QString& sArquivo)
{
  QFile Arquivo(ArquivoFixture(sArquivo));
  EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << sArquivo.toStdString();
  QXmlStreamReader Xml(&Arquivo);
  TCamposChave Campos;
  QString sGrupo;
  while (!Xml.atEnd()) {
    if (!Xml.readNext() || !Xml.isStartElement())
      continue;
    const QStringView sNome = Xml.name();
    if (sNome == u"infNFe" && Campos.sId.isEmpty()) {
      Campos.sId = Xml.attributes().value("Id").toString().mid(3);
      Campos.sVersao = Xml.attributes().value("versao").toString();
    } else if (sNome == u"ide" || sNome == u"emit" || sNome == u"dest")
      sGrupo = sNome.toString();
    else if (sGrupo == "ide" || sGrupo == "emit") {
      QString* Destino = nullptr;
      if (sGrupo == "ide") {
        if (sNome == u"cUF")
          Destino = &Campos.cUF;
        else if (sNome == u"dhEmi" || sNome == u"dEmi")
          Destino = &Campos.sData;
        else if (sNome == u"mod")
          Destino = &Campos.mod;
        else if (sNome == u"serie")
          Destino = &Campos.serie;
        else if (sNome == u"nNF")
          Destino = &Campos.nNF;
        else if (sNome == u"tpEmis")
          Destino = &Campos.tpEmis;
        else if (sNome == u"cNF")
          Destino = &Campos.cNF;
        else if (sNome == u"cDV")
          Destino = &Campos.cDV;
      } else if (sNome == u"CNPJ" || sNome == u"CPF")
        Destino = &Campos.CNPJ;
      if (Destino && Destino->isEmpty())
        *Destino = Xml.readElementText();
    }
  }
  return Campos;
}

class ChaveDosDocumentos : public testing::TestWithParam<std::pair<const char*, bool>>
{};

// Every real key closes with its modulo-11 digit; where the document's fields were not edited
// after the key was made, the whole key is rebuilt from them.
TEST_P(ChaveDosDocumentos, ReproduzAChave)
{
  const auto& [sArquivo, bCamposCoerentes] = GetParam();
  const TCamposChave Campos = LeCampos(sArquivo);
  ASSERT_EQ(Campos.sId.size(), 44);
  EXPECT_EQ(Digito(Campos.sId.left(43)), Campos.sId.right(1));
  if (!bCamposCoerentes)
    return;

  static const QHash<QString, TFormaEmissao> Formas = {
      {"1", feNormal}, {"2", feContingenciaOFF}, {"3", feContingenciaSCAN}, {"4", feDPEC},
      {"6", feSVCAN},  {"7", feSVCRS},           {"9", feContingenciaNFCE}};
  ASSERT_TRUE(Formas.contains(Campos.tpEmis));
  TNotaFiscalEletronica Nota;
  Nota.SetVersao(Campos.sVersao == "4.00" ? tv400 : Campos.sVersao == "3.10" ? tv310 : tv200);
  TIde* ide = Nota.Identificacao();
  ide->SetcUF(Campos.cUF.toInt());
  ide->SetdhEmi(QDateTime(QDate::fromString(Campos.sData.left(10), "yyyy-MM-dd"), QTime()));
  ide->SetmodNF(Campos.mod);
  ide->Setserie(Campos.serie.toInt());
  ide->SetnNF(Campos.nNF.toDouble());
  ide->SetcNF(Campos.cNF.toDouble());
  ide->SettpEmis(Formas.value(Campos.tpEmis));
  Nota.Emitente()->SetCNPJ(Campos.CNPJ);
  EXPECT_EQ(Nota.ChaveDeAcesso(), Campos.sId);
  EXPECT_EQ(QString::number(ide->cDV()), Campos.sId.right(1));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ChaveDosDocumentos,
    testing::Values(
        std::pair{"samples/nfe-4.00/35180834128745000152550010000474281920007498-nfe.xml", true},
        std::pair{"samples/nfe-4.00/35180834128745000152550010000476051695511860-nfe.xml", true},
        std::pair{"samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml", true},
        std::pair{"samples/nfe-4.00/35180834128745000152550010000476861118934859-nfe.xml", true},
        std::pair{"samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml", true},
        std::pair{"samples/nfe-4.00/42210775277525000178550030000266631762885493-procNFe.xml", true},
        std::pair{"samples/nfe-4.00/42220575277525000178550030000292481295366801-procNFe.xml", true},
        std::pair{"samples/nfe-4.00/nfe_epec.xml", true}, std::pair{"samples/nfe-4.00/nfe_layout4.xml", true},
        std::pair{"samples/nfe-4.00/nfe_layout4_com_prot.xml", true},
        std::pair{"samples/nfe-4.00/nfe_layout4_contingencia_sem_assinatura.xml", true},
        // cDV of ide was edited: the key is rebuilt with the digit of the Id.
        std::pair{"samples/nfe-4.00/26180875335849000115550010000016871192213331-nfe.xml", true},
        // Anonymised or edited after the key was made: only the digit of the key holds.
        std::pair{"samples/nfe-4.00/nfce_65_proc.xml", false},
        std::pair{"samples/nfe-4.00/nfe_reforma_tributaria.xml", false},
        std::pair{"samples/nfe-4.00/spedda_nfe_41itens.xml", false},
        std::pair{"samples/nfe-3.10/2017protocoled.xml", true}, std::pair{"samples/nfe-3.10/NFCeHom2.xml", true},
        std::pair{"samples/nfe-3.10/NFCeProd1.xml", true}, std::pair{"samples/nfe-3.10/mod55-nfe.xml", true},
        std::pair{"samples/nfe-3.10/nfce_com_qrcode_v310.xml", true}, std::pair{"samples/nfe-3.10/nfe_v310.xml", true},
        std::pair{"samples/nfe-2.00/11101284613439000180550010000004881093997017-nfe.xml", true},
        std::pair{"samples/nfe-2.00/35101158716523000119550010000000011003000000-nfeSigned.xml", true},
        std::pair{"samples/nfe-2.00/nfe_with_fci.xml", true}),
    [](const auto& Info) { return "doc" + std::to_string(Info.index); });
} // namespace
