// The 4.00 reader reads a document the same whether its text becomes the one-pass tree or goes
// to pugixml: every public sample and damaged variants of them give the same model, field by
// field, and the same error.
#include "tests/fiscal/model/DocumentosTeste.h"
#include "tests/fiscal/writer/DescricaoNota.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>

namespace {

// Outcome of one read, in a form that two reads can be compared by: the failure flag, the error
// text and the model written out as lines.
struct TLeitura
{
  // Takes the return value of XMLToNotaUtf8 as it comes, so true means that the read failed.
  bool bFalhou = false;
  QString sErro;
  QStringList lModelo;
};

// Serializer and Nota are created anew for each call, so nothing from one read can reach the next
// one compared with it.
TLeitura LeUmaAmostra(const QByteArray& baXml, bool bUmaPassada)
{
  TNFeSerializer Serializer;
  // The path has to be chosen before XMLToNotaUtf8 runs, since that call does the loading.
  Serializer.DocumentoXML().SetLeituraEmUmaPassada(bUmaPassada);
  TNotaFiscalEletronica Nota;
  TLeitura Leitura;
  Leitura.bFalhou = Serializer.XMLToNotaUtf8(baXml, Nota, Leitura.sErro);
  // Described after a failed read too, so whatever the model holds at the point of the error is
  // also compared.
  Leitura.lModelo = DescreveNota(Nota);
  return Leitura;
}

// True when the text, as the reader loads it, becomes the one-pass tree.
bool VaiParaUmaPassada(const QByteArray& baXml)
{
  // A successful load is not enough: text handed to pugixml can load and still leave Plano()
  // empty, which gives false here.
  TXMLDocument Doc;
  Doc.SetReadMode(true);
  return Doc.LoadFromUtf8(baXml) && !Doc.Plano().Vazio();
}

std::vector<std::pair<QString, QByteArray>> Amostras400Lidas()
{
  std::vector<std::pair<QString, QByteArray>> lAmostras;
  const QDir Pasta(ArquivoFixture(QStringLiteral("samples/nfe-4.00")));
  // Sorted by name, so the cases run in the same order on each run.
  for (const QString& sNome : Pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
    QFile Arquivo(Pasta.filePath(sNome));
    // EXPECT rather than ASSERT, because ASSERT needs a void function. A file that does not open
    // marks the test as failed and still enters the list.
    EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << sNome.toStdString();
    lAmostras.emplace_back(sNome, Arquivo.readAll());
  }
  return lAmostras;
}

void ComparaOsDoisCaminhos(const QString& sCaso, const QByteArray& baXml)
{
  // Built from pointer and size to force a deep copy. A plain QByteArray copy would share the
  // buffer, and a write made directly into it would change both sides of the comparison below.
  const QByteArray baAntes(baXml.constData(), baXml.size());
  const TLeitura UmaPassada = LeUmaAmostra(baXml, true);
  const TLeitura Pugixml = LeUmaAmostra(baXml, false);
  // The reader shares the caller's bytes and never changes them.
  EXPECT_EQ(baXml, baAntes) << sCaso.toStdString();
  EXPECT_EQ(UmaPassada.bFalhou, Pugixml.bFalhou) << sCaso.toStdString();
  EXPECT_EQ(UmaPassada.sErro, Pugixml.sErro) << sCaso.toStdString();
  EXPECT_EQ(UmaPassada.lModelo, Pugixml.lModelo) << sCaso.toStdString();
}

// The first occurrence of the element's text replaced.
QByteArray TrocaTexto(QByteArray baXml, const char* sElemento, const QByteArray& baNovo)
{
  // Matches only an opening tag without attributes. With vProd and "1,50", <vProd>10.00</vProd>
  // becomes <vProd>1,50</vProd>.
  const QByteArray baAbre = QByteArray("<") + sElemento + '>';
  const qsizetype nInicio = baXml.indexOf(baAbre);
  // A document without the element comes back unchanged, so its variant is then read as the intact
  // sample.
  if (nInicio < 0)
    return baXml;
  const qsizetype nTexto = nInicio + baAbre.size();
  const qsizetype nFim = baXml.indexOf('<', nTexto);
  return baXml.replace(nTexto, nFim - nTexto, baNovo);
}

} // namespace

TEST(LeituraUmaPassada, AmostrasPublicasViramAArvoreDeUmaPassada)
{
  const auto lAmostras = Amostras400Lidas();
  // Keeps the loop from passing on an empty or incomplete folder. Adding or removing a sample
  // means changing this number.
  ASSERT_EQ(lAmostras.size(), 17u);
  for (const auto& [sNome, baXml] : lAmostras)
    EXPECT_TRUE(VaiParaUmaPassada(baXml)) << sNome.toStdString();
}

TEST(LeituraUmaPassada, AmostrasEVariantesDanificadasLidasIgualPelosDoisCaminhos)
{
  // Each variant of a sample, with what it damages or changes; those that the one-pass tree must
  // take are checked to go there (the others go to pugixml).
  struct TVariante
  {
    const char* sNome;
    // Gets the sample by const reference and returns new bytes, so one sample serves all the
    // variants.
    std::function<QByteArray(const QByteArray&)> Aplica;
    // False means only that the path is not checked, not that the text must go to pugixml.
    bool bUmaPassada = false;
  };
  const std::vector<TVariante> Variantes = {
      {"intacta", [](const QByteArray& ba) { return ba; }, true},
      {"valor com virgula", [](const QByteArray& ba) { return TrocaTexto(ba, "vProd", "1,50"); }, true},
      {"valor grande demais", [](const QByteArray& ba) { return TrocaTexto(ba, "vNF", "12345678901234.00"); }, true},
      {"quantidade com sinal", [](const QByteArray& ba) { return TrocaTexto(ba, "qCom", "-1"); }, true},
      {"texto com elemento dentro", [](const QByteArray& ba) { return TrocaTexto(ba, "xProd", "PECA<b>1</b>"); }, true},
      {"texto com CDATA", [](const QByteArray& ba) { return TrocaTexto(ba, "xNome", "<![CDATA[A & B]]>"); }, true},
      {"texto com CDATA e texto", [](const QByteArray& ba) { return TrocaTexto(ba, "xNome", "A<![CDATA[B]]>"); }, true},
      {"entidades e referencias",
       [](const QByteArray& ba) { return TrocaTexto(ba, "xNome", "A &amp; B &lt;C&gt; &#xE2;&#233; &quot;&apos;"); },
       true},
      {"referencia desconhecida", [](const QByteArray& ba) { return TrocaTexto(ba, "xNome", "A &nbsp; B"); }},
      {"comentario", [](const QByteArray& ba) { return TrocaTexto(ba, "xNome", "A<!-- c -->"); }},
      {"quebras CRLF",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // The line breaks are converted before the new text goes in; the other way round, its own
         // \r\n would become \r\r\n and hide the mix of CRLF and lone CR.
         return TrocaTexto(b.replace("\n", "\r\n"), "infCpl", "linha 1\r\nlinha 2\rlinha 3");
       },
       true},
      // Two NFe in an nfeProc, or two documents one after the other (which pugixml takes).
      {"duas NFe",
       [](const QByteArray& ba) {
         const qsizetype nInicio = ba.indexOf("<NFe");
         const qsizetype nFim = ba.indexOf("</NFe>");
         if (nInicio < 0 || nFim < 0)
           return ba;
         QByteArray b = ba;
         // The 6 is the length of "</NFe>". With nInicio 100 and nFim 900, 806 bytes are copied
         // and inserted at 906, right after the first NFe.
         return b.insert(nFim + 6, ba.mid(nInicio, nFim + 6 - nInicio));
       }},
      {"truncada", [](const QByteArray& ba) { return ba.left(ba.size() / 2); }},
      {"truncada no fim", [](const QByteArray& ba) { return ba.left(ba.size() - 3); }},
      {"texto depois do documento", [](const QByteArray& ba) { return ba + "x"; }},
      {"DOCTYPE", [](const QByteArray& ba) { return "<!DOCTYPE x>" + ba; }},
      {"NUL num texto", [](const QByteArray& ba) { return TrocaTexto(ba, "xProd", QByteArray("A\0B", 3)); }},
      {"NUL num texto com entidade",
       [](const QByteArray& ba) { return TrocaTexto(ba, "xProd", QByteArray("A&amp;\0B", 8)); }},
      {"NUL entre elementos",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // The explicit length 7 counts the six characters of the tag plus the NUL; without it the
         // literal would end at the NUL and nothing would change.
         return b.replace("</ide>", QByteArray("</ide>\0", 7));
       }},
      {"NUL no fim", [](const QByteArray& ba) { return ba + QByteArray("\0", 1); }},
      {"prefixo do namespace",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // The prefix is declared on the element that uses it, and the closing tag is renamed
         // below to match, so the XML stays well formed. The child elements keep their unprefixed
         // names.
         b.replace("<infNFe ", "<n:infNFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\" ");
         return b.replace("</infNFe>", "</n:infNFe>");
       },
       true},
      {"outro namespace no grupo",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // A default namespace also covers the unprefixed descendants, so the whole group moves
         // out of the document's namespace.
         return b.replace("<emit>", "<emit xmlns=\"urn:outro\">");
       },
       true},
      {"namespace em outra caixa",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // XML compares namespace names case-sensitively, so this is a different namespace from
         // the lowercase one.
         return b.replace("<emit>", "<emit xmlns=\"HTTP://WWW.PORTALFISCAL.INF.BR/NFE\">");
       },
       true},
      {"elemento repetido",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // Each xNome gains an earlier sibling with another value, so both paths must settle the
         // duplicate the same way.
         return b.replace("<xNome>", "<xNome>PRIMEIRO</xNome><xNome>");
       },
       true},
      {"atributo com entidade e aspas simples",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // &#x31; is the character 1, so the attribute's value decodes to 11.
         return b.replace("<det nItem=\"1\"", "<det nItem='1&#x31;'");
       },
       true},
      {"nome com espaco no fecho",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         // XML allows white space between the name and the > of a closing tag.
         return b.replace("</ide>", "</ide  >");
       },
       true},
      {"fecho trocado",
       [](const QByteArray& ba) {
         QByteArray b = ba;
         return b.replace("</ide>", "</idf>");
       }},
  };
  for (const auto& [sNome, baXml] : Amostras400Lidas())
    for (const TVariante& Variante : Variantes) {
      const QString sCaso = sNome + QStringLiteral(" / ") + QString::fromUtf8(Variante.sNome);
      const QByteArray baVariante = Variante.Aplica(baXml);
      if (Variante.bUmaPassada)
        EXPECT_TRUE(VaiParaUmaPassada(baVariante)) << sCaso.toStdString();
      ComparaOsDoisCaminhos(sCaso, baVariante);
    }
}

TEST(LeituraUmaPassada, ValorInvalidoNomeiaOElementoPeloCaminho)
{
  const QByteArray baXml =
      TrocaTexto(TextoFixture(QStringLiteral("samples/nfe-4.00/nfe_layout4.xml")).toUtf8(), "vProd", "1,50");
  // Makes sure the message checked below comes from the one-pass tree.
  ASSERT_TRUE(VaiParaUmaPassada(baXml));
  const TLeitura Leitura = LeUmaAmostra(baXml, true);
  EXPECT_TRUE(Leitura.bFalhou);
  EXPECT_TRUE(Leitura.sErro.startsWith(QStringLiteral("Erro ao montar Nota: valor inválido em ")));
  // The path must end the message, and the item index counts from 1.
  EXPECT_TRUE(Leitura.sErro.contains(QRegularExpression(QStringLiteral("det\\[1\\]/prod/vProd$"))))
      << Leitura.sErro.toStdString();
}
