/*
 * Loads documents for the layout tests and compares them with what a class table can reach or
 * copy. Texts and files are loaded into a document first; the two checks then walk it from a root
 * with the table and report differences as test failures labelled with the sample's name. The
 * coverage check compares lists, while the copy check compares serialised children.
 */
#include "tests/fiscal/nfe310/ApoioLayouts.h"

#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

QString CaminhoAmostra(const char* sAmostra)
{
  const QString sCaminho = QString::fromUtf8(sAmostra);
  return sCaminho.startsWith('/') ? sCaminho : ArquivoFixture(sCaminho);
}

void CopiaElementoDaAmostra(const QString& sCaminho, const char* sTag, pugi::xml_node para)
{
  pugi::xml_document amostra;
  const QByteArray baArquivo = QFile::encodeName(sCaminho);
  // A failed ASSERT leaves only this function, so the caller goes on without the element.
  ASSERT_TRUE(amostra.load_file(baArquivo.constData())) << sCaminho.toStdString();
  const pugi::xml_node origem = amostra.find_node(
      [sTag](pugi::xml_node no) { return no.type() == pugi::node_element && std::strcmp(no.name(), sTag) == 0; });
  ASSERT_TRUE(origem) << sTag;
  para.append_copy(origem);
}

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

void ConfereAlcance(TXMLDocument& doc, const TXMLNode& raiz, const TXMLClasse& classe, const char* sNamespace,
                    const char* sAmostra)
{
  TNosVistos vistos;
  QStringList atributosFora;
  MarcaAlcancados(raiz, classe, vistos, &atributosFora);
  EXPECT_EQ(NaoAlcancados(doc, vistos, sNamespace), QStringList()) << sAmostra;
  EXPECT_EQ(atributosFora, QStringList()) << sAmostra;
}

void ConfereCopia(TXMLDocument& doc, const TXMLNode& raiz, const TXMLClasse& classe, const TXMLNode& destino,
                  const char* sNamespace, const char* sAmostra, const std::function<QString(const QString&)>& ajuste)
{
  CopiaPelaTabela(raiz, destino, classe);
  const QString sCopia = TextoDosFilhos(destino);
  // Called for its effect on doc. The source text must be read after it, or the parts that
  // normalising removes would show up as differences.
  TextoNormalizado(doc, sNamespace);
  const QString sOrigem = TextoDosFilhos(raiz);
  EXPECT_EQ(sCopia, ajuste ? ajuste(sOrigem) : sOrigem) << sAmostra;
}
