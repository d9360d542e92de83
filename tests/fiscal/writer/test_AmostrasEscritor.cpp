// Documents written from the models read off the public 4.00 samples are valid against the
// published schema, apart from the empty elements that the writer writes whatever the model holds.
#include "tests/fiscal/writer/ApoioEscritor.h"

#include "tests/support/BancoTeste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

QString TextoAmostra(const QString& sArquivo)
{
  QFile Arquivo(sArquivo);
  EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << sArquivo.toStdString();
  return QString::fromUtf8(Arquivo.readAll());
}

pugi::xml_node InfNFe(const pugi::xml_document& Doc)
{
  return Doc.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "infNFe") == 0; });
}

// The values that the 4.00 reader does not carry into the model (presence and final-consumer
// indicators, the zone of the dates, the DI's transport way and AFRMM), taken from the sample.
void CompletaModelo(const QString& sTexto, TNotaFiscalEletronica& Nota)
{
  pugi::xml_document Doc;
  ASSERT_TRUE(Doc.load_string(sTexto.toUtf8().constData()));
  const pugi::xml_node Inf = InfNFe(Doc);
  const pugi::xml_node Ide = Inf.child("ide");
  Nota.Identificacao()->SetindFinal(QString::fromUtf8(Ide.child_value("indFinal")));
  Nota.Identificacao()->SetindPres(QString::fromUtf8(Ide.child_value("indPres")));
  const QString sEmissao = QString::fromUtf8(Ide.child_value("dhEmi"));
  Nota.SetTimeZone(sEmissao.mid(19, 3).toInt());
  int i = 0;
  for (pugi::xml_node Det = Inf.child("det"); Det; Det = Det.next_sibling("det"), ++i) {
    const pugi::xml_node DI = Det.child("prod").child("DI");
    if (!DI)
      continue;
    TDI* Destino = Nota.Produtos()->Items(i)->DI();
    Destino->SettpViaTransp(QString::fromUtf8(DI.child_value("tpViaTransp")));
    Destino->SetvAFRMM(QString::fromUtf8(DI.child_value("vAFRMM")).toDouble());
  }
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

// The writer writes fone of each address and the emitter's xFant whatever the model holds, and
// cPais as a number: a sample without them gives empty elements (and cPais 0) that the schema
// refuses.
struct TAmostra
{
  const char* sArquivo;
  QSet<QString> Invalidos;
};

const TAmostra Amostras[] = {
    {"26180875335849000115550010000016871192213331-nfe.xml", {}},
    {"35180834128745000152550010000474281920007498-nfe.xml", {QStringLiteral("fone")}},
    {"35180834128745000152550010000476051695511860-nfe.xml", {}},
    {"35180834128745000152550010000476491552806942-nfe.xml", {}},
    {"35180834128745000152550010000476861118934859-nfe.xml", {}},
    {"41170706117473000150550010000463201612756527-procNFe.xml", {}},
    {"42210775277525000178550030000266631762885493-procNFe.xml", {QStringLiteral("fone")}},
    {"42220575277525000178550030000292481295366801-procNFe.xml", {QStringLiteral("fone")}},
    {"exemplo_xml_envia_lote_modelo_55.xml", {QStringLiteral("cPais"), QStringLiteral("fone")}},
    {"exemplo_xml_envia_lote_modelo_65.xml", {QStringLiteral("cPais")}},
    {"nfce_65_proc.xml", {QStringLiteral("fone")}},
    {"nfe_epec.xml", {}},
    {"nfe_layout4.xml", {QStringLiteral("xFant")}},
    {"nfe_layout4_com_prot.xml", {QStringLiteral("xFant")}},
    {"nfe_layout4_contingencia_sem_assinatura.xml", {QStringLiteral("xFant")}},
    {"nfe_reforma_tributaria.xml", {QStringLiteral("cPais")}},
    {"spedda_nfe_41itens.xml", {QStringLiteral("xFant"), QStringLiteral("fone")}},
};

TEST(AmostrasEscritor, TodasAsAmostrasEstaoNaTabela)
{
  const QDir Pasta(ArquivoFixture(QStringLiteral("samples/nfe-4.00")));
  QStringList Tabela;
  for (const TAmostra& Amostra : Amostras)
    Tabela << QString::fromLatin1(Amostra.sArquivo);
  EXPECT_EQ(Pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name), Tabela);
}

TEST(AmostrasEscritor, DocumentosEscritosValidamNoEsquema)
{
  const QDir Pasta(ArquivoFixture(QStringLiteral("samples/nfe-4.00")));
  for (const TAmostra& Amostra : Amostras) {
    const QString sNome = QString::fromLatin1(Amostra.sArquivo);
    SCOPED_TRACE(Amostra.sArquivo);
    const QString sTexto = TextoAmostra(Pasta.filePath(sNome));
    TNotaFiscalEletronica Nota;
    QString sErro;
    ASSERT_FALSE(XMLParaNota(sTexto, Nota, sErro)) << sErro.toStdString();
    CompletaModelo(sTexto, Nota);
    const TEscrita Escrita = Escreve(Nota);
    ASSERT_TRUE(Escrita.bOk) << Escrita.sErro.toStdString();
    EXPECT_TRUE(Escrita.sErro.isEmpty());

    // The reform sample's own totals need the schema of the reform.
    const bool bReforma = sNome.contains(QStringLiteral("reforma"));
    const QString sErros = ErrosEsquemaNFe(DocumentoParaEsquema(Escrita.sXml, sTexto), bReforma);
    EXPECT_EQ(ElementosInvalidos(sErros), Amostra.Invalidos) << sErros.toStdString();

    // Every item chose the tax groups that the sample has.
    for (const char* sImposto : {"ICMS", "IPI", "PIS", "COFINS"})
      EXPECT_EQ(GruposEscolhidos(Escrita.sXml, sImposto), GruposEscolhidos(sTexto, sImposto)) << sImposto;
  }
}

} // namespace
