// The 3.10 table against 3.10 documents, the published ones and made-up ones that hold every
// group the published ones lack: every element is reached, and a copy built through the
// binding in table order is the same document again and passes the schema.

#include "tests/fiscal/nfe310/ApoioLayouts.h"
#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "fiscal/nfe310/procNFe_v310.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

using namespace procNFe_v310;

namespace {

const char* const AMOSTRAS[] = {
    "samples/nfe-3.10/2017protocoled.xml",   "samples/nfe-3.10/NFCeHom2.xml",
    "samples/nfe-3.10/NFCeProd1.xml",        "samples/nfe-3.10/mod55-nfe.xml",
    "samples/nfe-3.10/mod55-nfe_4_fsda.xml", "samples/nfe-3.10/nfce_com_qrcode_v310.xml",
    "samples/nfe-3.10/nfe_v310.xml",         NFE310_AMOSTRAS_DIR "/nfe310_grupos.xml",
    NFE310_AMOSTRAS_DIR "/nfe310_vagao.xml", NFE310_AMOSTRAS_DIR "/nfe310_balsa.xml",
};

bool EhProcessada(TXMLDocument& doc) { return doc.DocumentElement().LocalName() == QLatin1String("nfeProc"); }

// A processed document through its root function; a bare NFe (whose root is "NFe", not the
// "nfe" of GetNFe) as the NFe of a processed one, the way the reader takes it.
std::pair<TXMLNode, const TXMLClasse*> RaizLigada(TXMLDocument& doc)
{
  if (EhProcessada(doc))
    return {GetNfeProc(doc), &TXMLTNfeProc::XMLClasse()};
  return {TXMLTNFe(doc.DocumentElement()), &TXMLTNFe::XMLClasse()};
}

} // namespace

TEST(Nfe310Amostras, AlcancaCadaElemento)
{
  for (const char* sAmostra : AMOSTRAS) {
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromXML(TextoArquivo(CaminhoAmostra(sAmostra)))) << sAmostra;
    const auto [raiz, pClasse] = RaizLigada(doc);
    ConfereAlcance(doc, raiz, *pClasse, TargetNamespace, sAmostra);
  }
}

TEST(Nfe310Amostras, CopiaEmOrdemDaTabelaReproduzAAmostraEPassaNoEsquema)
{
  for (const char* sAmostra : AMOSTRAS) {
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromXML(TextoArquivo(CaminhoAmostra(sAmostra)))) << sAmostra;
    const bool bProcessada = EhProcessada(doc);
    const auto [raiz, pClasse] = RaizLigada(doc);
    auto novo = NewNfeProc();
    const TXMLNode destino = bProcessada ? TXMLNode(novo.Raiz()) : TXMLNode(novo->Get_NFe());
    ConfereCopia(doc, raiz, *pClasse, destino, TargetNamespace, sAmostra);

    // The signature stands in the XML-DSig namespace, which the binding does not write.
    CopiaElementoDaAmostra(CaminhoAmostra(sAmostra), "Signature", novo->Get_NFe().DOMNode());
    const QString sErros =
        bProcessada ? ErrosDeEsquema(novo.Documento().XML(), ArquivoFixture("schemas/nfe-3.10/procNFe_v3.10.xsd"))
                    : ErrosDeEsquema(novo->Get_NFe().XML(), ArquivoFixture("schemas/nfe-3.10/nfe_v3.10.xsd"));
    EXPECT_EQ(sErros, "") << sAmostra;
  }
}
