// The table of the binding against real NF-e 4.00 documents: every element they hold is
// reached through the table, and a copy built in table order is the same document again.

#include "tests/fiscal/nfe400/PercursoTabela.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/nfe400/procNFe_v400.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

using namespace procNFe_v400;

namespace {

// Each test below walks this whole list and names the failing sample. The list mixes processed
// notes and bare ones, so a test has to pick the binding by root. NFE400_AMOSTRAS_DIR must be a
// string literal, as it is joined to the file name at compile time.
const char* const AMOSTRAS[] = {
    "samples/nfe-4.00/26180875335849000115550010000016871192213331-nfe.xml",
    "samples/nfe-4.00/35180834128745000152550010000474281920007498-nfe.xml",
    "samples/nfe-4.00/35180834128745000152550010000476051695511860-nfe.xml",
    "samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml",
    "samples/nfe-4.00/35180834128745000152550010000476861118934859-nfe.xml",
    "samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml",
    "samples/nfe-4.00/42210775277525000178550030000266631762885493-procNFe.xml",
    "samples/nfe-4.00/42220575277525000178550030000292481295366801-procNFe.xml",
    "samples/nfe-4.00/exemplo_xml_envia_lote_modelo_55.xml",
    "samples/nfe-4.00/exemplo_xml_envia_lote_modelo_65.xml",
    "samples/nfe-4.00/nfce_65_proc.xml",
    "samples/nfe-4.00/nfe_epec.xml",
    "samples/nfe-4.00/nfe_layout4.xml",
    "samples/nfe-4.00/nfe_layout4_com_prot.xml",
    "samples/nfe-4.00/nfe_layout4_contingencia_sem_assinatura.xml",
    "samples/nfe-4.00/nfe_reforma_tributaria.xml",
    "samples/nfe-4.00/spedda_nfe_41itens.xml",
    "samples/distribution/docZip_NSU201_procNFe_v4.00.xml",
    // Made-up documents of this folder: the groups that no public sample carries.
    NFE400_AMOSTRAS_DIR "/nfe400_grupos.xml",
    NFE400_AMOSTRAS_DIR "/nfe400_vagao.xml",
    NFE400_AMOSTRAS_DIR "/nfe400_balsa.xml",
};

QString Texto(const char* sAmostra)
{
  // A path that starts with '/' is read as it stands. Other paths, such as "samples/nfe-4.00/...",
  // are first resolved by ArquivoFixture.
  const QString sCaminho = QString::fromUtf8(sAmostra);
  return sCaminho.startsWith('/') ? TextoArquivo(sCaminho) : TextoArquivo(ArquivoFixture(sCaminho));
}

bool EhProcessada(TXMLDocument& doc) { return doc.DocumentElement().LocalName() == QLatin1String("nfeProc"); }

// The root bound by its root function, with the description of its class.
std::pair<TXMLNode, const TXMLClasse*> RaizLigada(TXMLDocument& doc)
{
  // Node and class description must belong together, because the table walk reads the node by that
  // description. A root other than nfeProc is treated as a bare NFe.
  if (EhProcessada(doc))
    return {GetNfeProc(doc), &TXMLTNfeProc::XMLClasse()};
  return {GetNFe(doc), &TXMLTNFe::XMLClasse()};
}

QString TextoDosFilhos(const TXMLNode& no)
{
  // Only the children are written out, so the root's own start tag and its attributes take no part
  // in the comparison.
  QString s;
  for (int i = 0; i < no.ChildNodesCount(); ++i)
    s += no.ChildNode(i).XML();
  return s;
}

} // namespace

TEST(Nfe400Tabela, AlcancaCadaElementoDasAmostras)
{
  for (const char* sAmostra : AMOSTRAS) {
    TXMLDocument doc;
    // An unreadable sample ends the whole test, while the EXPECT checks further down let the
    // remaining samples run.
    ASSERT_TRUE(doc.LoadFromXML(Texto(sAmostra))) << sAmostra;
    const auto [raiz, pClasse] = RaizLigada(doc);
    TNosVistos vistos;
    QStringList atributosFora;
    MarcaAlcancados(raiz, *pClasse, vistos, &atributosFora);
    EXPECT_EQ(NaoAlcancados(doc, vistos, TargetNamespace), QStringList()) << sAmostra;
    EXPECT_EQ(atributosFora, QStringList()) << sAmostra;
  }
}

TEST(Nfe400Tabela, CopiaEmOrdemDaTabelaReproduzAAmostra)
{
  for (const char* sAmostra : AMOSTRAS) {
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromXML(Texto(sAmostra))) << sAmostra;
    const auto [raiz, pClasse] = RaizLigada(doc);
    // The lambda is generic so that it takes the result of either New function. Returning plain
    // text gives both branches of the conditional below one type.
    const auto copia = [&](auto novo) {
      CopiaPelaTabela(raiz, novo.Raiz(), *pClasse);
      return TextoDosFilhos(novo.Raiz());
    };
    const QString sCopia = EhProcessada(doc) ? copia(NewNfeProc()) : copia(NewNFe());
    // The call is made for its effect on doc. It comes after the copy, so the copy is taken from
    // the document as loaded and not from the normalised one.
    TextoNormalizado(doc, TargetNamespace);
    EXPECT_EQ(sCopia, TextoDosFilhos(doc.DocumentElement())) << sAmostra;
  }
}

TEST(Nfe400Tabela, AmostrasPropriasSeguemOEsquemaPublicado)
{
  // The groups file is checked as a processed note and the other two as bare notes, so each file
  // must keep its kind of root.
  const QString sEsquemas = ArquivoFixture("schemas/nfe-4.00-reform/");
  EXPECT_EQ(ErrosDeEsquema(Texto(NFE400_AMOSTRAS_DIR "/nfe400_grupos.xml"), sEsquemas + "procNFe_v4.00.xsd"), "");
  EXPECT_EQ(ErrosDeEsquema(Texto(NFE400_AMOSTRAS_DIR "/nfe400_vagao.xml"), sEsquemas + "nfe_v4.00.xsd"), "");
  EXPECT_EQ(ErrosDeEsquema(Texto(NFE400_AMOSTRAS_DIR "/nfe400_balsa.xml"), sEsquemas + "nfe_v4.00.xsd"), "");
}
