#include "tests/fiscal/nfe310/ApoioLayouts.h"

#include <gtest/gtest.h>

std::unique_ptr<TXMLDocument> CarregaXML(const QString& sXml)
{
  auto pDoc = std::make_unique<TXMLDocument>();
  QString sErro;
  EXPECT_TRUE(pDoc->LoadFromXML(sXml, &sErro)) << qPrintable(sErro) << " em " << qPrintable(sXml);
  return pDoc;
}

QString TextoDosFilhos(const TXMLNode& no)
{
  QString s;
  for (int i = 0; i < no.ChildNodesCount(); ++i)
    s += no.ChildNode(i).XML();
  return s;
}

void ConfereAlcance(TXMLDocument& doc, const TXMLNode& raiz, const TXMLClasse& classe,
                    const char* sNamespace, const char* sAmostra)
{
  TNosVistos vistos;
  QStringList atributosFora;
  MarcaAlcancados(raiz, classe, vistos, &atributosFora);
  EXPECT_EQ(NaoAlcancados(doc, vistos, sNamespace), QStringList()) << sAmostra;
  EXPECT_EQ(atributosFora, QStringList()) << sAmostra;
}

void ConfereCopia(TXMLDocument& doc, const TXMLNode& raiz, const TXMLClasse& classe,
                  const TXMLNode& destino, const char* sNamespace, const char* sAmostra)
{
  CopiaPelaTabela(raiz, destino, classe);
  const QString sCopia = TextoDosFilhos(destino);
  TextoNormalizado(doc, sNamespace);
  EXPECT_EQ(sCopia, TextoDosFilhos(raiz)) << sAmostra;
}
