// The fix-ups of the written text against a plain reference: each placeholder element replaced
// in its turn over the whole text, its names compared ignoring case.
#include "fiscal/writer/EscritorNFe.h"

#include "tests/fiscal/writer/IdaEVoltaAmostras.h"
#include "tests/support/BancoTeste.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace correcoes_texto_referencia {

// The text comes in by value, so the caller's string stays as it was and can then go to the
// writer's function as the same input.
QString Referencia(QString sXml)
{
  // Each pass works on the result of the one before, so the order of the pairs counts. With a
  // pMVAST placeholder nested after the dash of a CNPJ, the pMVAST pass leaves a plain CNPJ
  // placeholder, which the last pass empties. The same nesting inside IE keeps its dash, because
  // the IE pass is already over.
  for (const auto& [sProcura, sTroca] :
       {std::pair{"<IE>-</IE>", "<IE></IE>"}, std::pair{"<cEAN>-</cEAN>", "<cEAN></cEAN>"},
        std::pair{"<cEANTrib>-</cEANTrib>", "<cEANTrib></cEANTrib>"}, std::pair{"<pMVAST>0.00</pMVAST>", ""},
        std::pair{"<CNPJ>-</CNPJ>", "<CNPJ></CNPJ>"}})
    sXml.replace(QLatin1StringView(sProcura), QLatin1StringView(sTroca), Qt::CaseInsensitive);
  return sXml;
}

TEST(CorrecoesTextoReferencia, CasosDeBorda)
{
  // Near misses stand beside real matches: two dashes, spaces round the dash, a closing tag of
  // another element, a text cut short. Where one IE is nested in another, only the inner one is
  // emptied.
  const char* aCasos[] = {
      "",
      "<IE>-</IE>",
      "<ie>-</Ie><IE>-</iE>",
      "<IE>--</IE><IE>-</IE>-</IE><IE>-</IEX><XIE>-</IE><I>-</I>",
      "<IE>-<IE>-</IE></IE>",
      "<cEANTrib>-</cEANTrib><cEAN>-</cEANTrib><cEANTrib>-</cEAN><CEANTRIB>-</ceantrib>",
      "<pMVAST>0.00</pMVAST><pMVAST>0.000</pMVAST><pMVAST>10.00</pMVAST><PMVAST>0.00</pmvast>",
      "<a><pMVAST>0.00</pMVAST></a><pMVAST>0.00</pMVAST>",
      "<CNPJ>-</CNPJ><CNPJ>-</CPF><CNPJ> - </CNPJ>x<CNPJ>-</CNPJ>",
      ">-</IE>",
      "<IE>-</",
      "-</IE>-</IE><IE>-",
      "<IE>\u00e7</IE><IE>-</IE>\u00e7",
      "<CNPJ>-</CNPJ><IE>-</IE><cean>-</CEAN><cEANTrib>-</cEANTrib><IE>-</CNPJ>",
      "<IE>-<pMVAST>0.00</pMVAST></IE><CNPJ>-<pMVAST>0.00</pMVAST></CNPJ><cEAN>-</cEAN>",
  };
  for (const char* sCaso : aCasos) {
    QString sXml = QString::fromUtf8(sCaso);
    // The expected text has to be taken first, because the call below changes sXml in place.
    const QString sEsperado = Referencia(sXml);
    AplicaCorrecoesTexto(sXml, QStringLiteral("1"), QString());
    EXPECT_EQ(sXml, sEsperado) << sCaso;
  }
}

// The written text of every public sample, with each placeholder in every spot the writer
// leaves for it: the same as the reference.
TEST(CorrecoesTextoReferencia, TextosDasAmostras)
{
  int nAmostras = 0;
  for (const char* sPasta : {"samples/nfe-4.00", "samples/nfe-3.10", "samples/nfe-2.00"}) {
    const QDir Pasta(ArquivoFixture(QLatin1StringView(sPasta)));
    for (const QString& sNome : Pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
      QString sXml = TextoFixture(QLatin1StringView(sPasta) + u'/' + sNome);
      // Every value of these elements, even an empty one, becomes a dash. The closing bracket in
      // the pattern keeps cEAN from matching cEANTrib.
      for (const char* sNomeElemento : {"IE", "cEAN", "cEANTrib", "CNPJ"})
        sXml.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(QLatin1StringView(sNomeElemento))),
                     QStringLiteral("<%1>-</%1>").arg(QLatin1StringView(sNomeElemento)));
      sXml.replace(QRegularExpression(QStringLiteral("<pMVAST>[^<]*</pMVAST>")),
                   QStringLiteral("<pMVAST>0.00</pMVAST>"));
      const QString sEsperado = Referencia(sXml);
      AplicaCorrecoesTexto(sXml, QStringLiteral("1"), QString());
      EXPECT_EQ(sXml, sEsperado) << sNome.toStdString();
      ++nAmostras;
    }
  }
  // Without this count, a wrong folder would leave the loops empty and the test would pass having
  // compared nothing. It has to follow the number of sample files.
  EXPECT_EQ(nAmostras, 28);
}

} // namespace correcoes_texto_referencia
