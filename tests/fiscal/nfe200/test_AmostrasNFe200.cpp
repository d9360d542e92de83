// The 2.00 table against 2.00 documents, the published ones and made-up ones that hold every
// group the published ones lack: every element is reached, and a copy built through the
// binding in table order is the same document again.

#include "tests/fiscal/nfe310/ApoioLayouts.h"

#include "fiscal/nfe200/procNFe_v200.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace procNFe_v200;

namespace {

const char* const AMOSTRAS[] = {
    "samples/nfe-2.00/11101284613439000180550010000004881093997017-nfe.xml",
    "samples/nfe-2.00/35101158716523000119550010000000011003000000-nfeSigned.xml",
    "samples/nfe-2.00/assinatura_invalida.xml",
    "samples/nfe-2.00/nfe_with_fci.xml",
    NFE200_AMOSTRAS_DIR "/nfe200_grupos.xml",
    NFE200_AMOSTRAS_DIR "/nfe200_vagao.xml",
    NFE200_AMOSTRAS_DIR "/nfe200_balsa.xml",
};

std::pair<TXMLNode, const TXMLClasse*> RaizLigada(TXMLDocument& doc)
{
  if (doc.DocumentElement().LocalName() == QLatin1String("nfeProc"))
    return {GetNfeProc(doc), &TXMLTNfeProc::XMLClasse()};
  return {GetNFe(doc), &TXMLTNFe::XMLClasse()};
}

// The interface of prod has nFCI before xPed and nItemPed; the schema after them.
QString NfciNaOrdemDaInterface(const QString& sTexto)
{
  static const QRegularExpression re(
      QStringLiteral("(<xPed>[^<]*</xPed>)?(<nItemPed>[^<]*</nItemPed>)?(<nFCI>[^<]*</nFCI>)"));
  return QString(sTexto).replace(re, QStringLiteral("\\3\\1\\2"));
}

} // namespace

TEST(Nfe200Amostras, AlcancaCadaElemento)
{
  for (const char* sAmostra : AMOSTRAS) {
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromXML(TextoArquivo(CaminhoAmostra(sAmostra)))) << sAmostra;
    const auto [raiz, pClasse] = RaizLigada(doc);
    ConfereAlcance(doc, raiz, *pClasse, TargetNamespace, sAmostra);
  }
}

TEST(Nfe200Amostras, CopiaEmOrdemDaTabelaReproduzAAmostra)
{
  for (const char* sAmostra : AMOSTRAS) {
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromXML(TextoArquivo(CaminhoAmostra(sAmostra)))) << sAmostra;
    const auto [raiz, pClasse] = RaizLigada(doc);
    const auto copia = [&](const auto& novo) {
      ConfereCopia(doc, raiz, *pClasse, novo.Raiz(), TargetNamespace, sAmostra, NfciNaOrdemDaInterface);
    };
    if (pClasse == &TXMLTNfeProc::XMLClasse())
      copia(NewNfeProc());
    else
      copia(NewNFe());
  }
}
