/*
 * Takes a sample document through read, write, read and write again, and keeps both texts, both
 * errors and both model descriptions for the tests to compare. LeAmostra fills a model in two
 * steps, the readers first and then the values CompletaModelo takes from the XML itself. The line
 * helpers near the end work on the descriptions: one drops lines by path pattern, the other shows
 * what differs.
 */
#include "tests/fiscal/writer/IdaEVoltaAmostras.h"

#include "fiscal/nfe200/RegistroLeitoresNFe.h"
#include "tests/fiscal/writer/ApoioEscritor.h"
#include "tests/fiscal/writer/DescricaoNota.h"
#include "tests/support/BancoTeste.h"

#include <QFile>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {
pugi::xml_node InfNFe(const pugi::xml_document& Doc)
{
  return Doc.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "infNFe") == 0; });
}

// What the readers leave to the suite, taken from the document itself: the destination, the
// final-consumer and presence indicators and the zone of the dates (layouts 3.10 and 4.00), and
// the generation switches of a document of the consumption-tax reform (reform groups of each
// item, their totals, government purchase).
void CompletaModelo(const QString& sTexto, TNotaFiscalEletronica& Nota)
{
  if (Nota.Versao() != tv400 && Nota.Versao() != tv310)
    return;
  pugi::xml_document Doc;
  ASSERT_TRUE(Doc.load_string(sTexto.toUtf8().constData()));
  const pugi::xml_node Inf = InfNFe(Doc);
  const pugi::xml_node Ide = Inf.child("ide");
  Nota.Identificacao()->SetidDest(QString::fromUtf8(Ide.child_value("idDest")).toInt());
  Nota.Identificacao()->SetindFinal(QString::fromUtf8(Ide.child_value("indFinal")));
  Nota.Identificacao()->SetindPres(QString::fromUtf8(Ide.child_value("indPres")));
  const QString sEmissao = QString::fromUtf8(Ide.child_value("dhEmi"));
  // Characters 19 to 21 of the date, counted from 0, hold the sign and hours of the offset:
  // "2024-03-05T14:07:09-03:00" gives "-03", so -3. Minutes of the offset are not read.
  Nota.SetTimeZone(sEmissao.mid(19, 3).toInt());

  const pugi::xml_node Total = Inf.child("total");
  const bool bReforma = Inf.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "IBSCBS") == 0; }) ||
                        Total.child("IBSCBSTot") || Total.child("ISTot");
  if (Nota.Versao() != tv400 || !bReforma)
    return;
  Nota.SetGeraTagsReforma(true);
  Nota.SetDeveGerarTotaisIS(bool(Total.child("ISTot")));
  Nota.SetDeveGerarTotaisCBSIBS(bool(Total.child("IBSCBSTot").child("vBCIBSCBS")));
  Nota.SetDeveGerarIBSeCBSNosTotais(bool(Total.child("IBSCBSTot").child("gIBS")));
  Nota.SetDeveGerarTotaisEstCred(bool(Total.child("IBSCBSTot").child("gEstornoCred")));
  Nota.SetEhOrgaoPublico(bool(Ide.child("gCompraGov")));
  int i = 0;
  // Det and product are paired by position alone, so the model must hold its items in document
  // order, one per det.
  for (pugi::xml_node Det = Inf.child("det"); Det; Det = Det.next_sibling("det"), ++i) {
    const pugi::xml_node IBSCBS = Det.child("imposto").child("IBSCBS");
    const pugi::xml_node G = IBSCBS.child("gIBSCBS");
    TImposto* Imposto = Nota.Produtos()->Items(i)->Imposto();
    const auto Tem = [](const pugi::xml_node& No) { return No ? 1 : 0; };
    Imposto->SetIND_GIBSCBS(Tem(G));
    Imposto->SetIND_GDIF(Tem(G.child("gIBSUF").child("gDif")));
    Imposto->SetIND_GRED(Tem(G.child("gIBSUF").child("gRed")));
    Imposto->SetIND_G_TRIB_REGULAR(Tem(G.child("gTribRegular")));
    Imposto->SetIND_GTRANSFCRED(Tem(IBSCBS.child("gTransfCred")));
    Imposto->SetIND_GAJUSTECOMPET(Tem(IBSCBS.child("gAjusteCompet")));
    Imposto->SetIND_GESTORNOCRED(Tem(IBSCBS.child("gEstornoCred")));
  }
}
} // namespace

void LeAmostra(const QString& sTexto, TNotaFiscalEletronica& Nota)
{
  RegistraLeitoresNFe();
  QString sErro;
  // The read passes on a false return. A failed ASSERT leaves only this function, before
  // CompletaModelo; the caller goes on with the model as it stands.
  ASSERT_FALSE(XMLParaNota(sTexto, Nota, sErro)) << sErro.toStdString();
  CompletaModelo(sTexto, Nota);
}

TIdaEVolta FazIdaEVolta(const QString& sTexto)
{
  TIdaEVolta R;
  R.sOriginal = sTexto;
  TNotaFiscalEletronica M1;
  LeAmostra(sTexto, M1);
  const TEscrita T1 = Escreve(M1);
  R.sT1 = T1.sXml;
  R.sErro1 = T1.sErro;
  R.bOk1 = T1.bOk;
  // M1 is described after its write and M2 before, so whatever the writer changes in the model it
  // receives would appear in M1 alone.
  R.M1 = DescreveNota(M1);
  // With no first text there is nothing to read back; the second half of the result stays as
  // constructed.
  if (R.sT1.isEmpty())
    return R;
  TNotaFiscalEletronica M2;
  LeAmostra(R.sT1, M2);
  R.M2 = DescreveNota(M2);
  const TEscrita T2 = Escreve(M2);
  R.sT2 = T2.sXml;
  R.sErro2 = T2.sErro;
  R.bOk2 = T2.bOk;
  return R;
}

QStringList SemCamposDeIda(const QStringList& Linhas, const std::vector<TCampoDeIda>& Campos)
{
  std::vector<QRegularExpression> Padroes;
  // The anchor and the "=" make a pattern match from the start of the path up to an equals sign;
  // the group keeps alternatives such as a|b together between them.
  for (const TCampoDeIda& Campo : Campos)
    Padroes.emplace_back(QStringLiteral("^(?:%1)=").arg(QString::fromLatin1(Campo.sPadrao)));
  QStringList Resultado;
  for (const QString& sLinha : Linhas)
    if (std::none_of(Padroes.begin(), Padroes.end(),
                     [&sLinha](const QRegularExpression& P) { return P.match(sLinha).hasMatch(); }))
      Resultado << sLinha;
  return Resultado;
}

QString DiferencaLinhas(const QStringList& A, const QStringList& B)
{
  QString sDiferenca;
  // Sets, so neither order nor repetition counts: ["x", "x"] against ["x"] gives an empty text.
  const QSet<QString> SA(A.begin(), A.end());
  const QSet<QString> SB(B.begin(), B.end());
  for (const QString& s : A)
    if (!SB.contains(s))
      sDiferenca += QStringLiteral("- ") + s + u'\n';
  for (const QString& s : B)
    if (!SA.contains(s))
      sDiferenca += QStringLiteral("+ ") + s + u'\n';
  return sDiferenca;
}

QString TextoFixture(const QString& sRelativo)
{
  QFile Arquivo(ArquivoFixture(sRelativo));
  // EXPECT records the failure without stopping, and the caller then gets an empty text.
  EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << sRelativo.toStdString();
  return QString::fromUtf8(Arquivo.readAll());
}
