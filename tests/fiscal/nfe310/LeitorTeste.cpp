/*
 * Builds small invoices as XML text, reads them or fixture files through XMLParaNota, and compares
 * the resulting model with the same XML parsed separately by pugixml. The expected item values
 * come from that second parse, so a mistake in the reader cannot confirm itself. Documento310 and
 * Documento200 fill a TDocumentoTeste whose parts a test may alter before NFe or NfeProc joins
 * them into text for LeNota. ConfereAmostra goes the other way round: it loads a fixture, reads it
 * with LeNota, checks the key fields and hands the same text to ConfereItensComXML for the items.
 */
#include "tests/fiscal/nfe310/LeitorTeste.h"

#include "fiscal/nfe200/RegistroLeitoresNFe.h"
#include "tests/support/BancoTeste.h"

#include <QFile>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <utility>

namespace {
// Drops a namespace prefix, so "nfe:det" and "det" both give "det". The pointer returned points
// into the name held by the document and is valid only as long as that document.
const char* NomeLocal(pugi::xml_node No)
{
  const char* sNome = No.name();
  const char* pDoisPontos = std::strchr(sNome, ':');
  return pDoisPontos ? pDoisPontos + 1 : sNome;
}

// Looks at direct children only and returns the first match, or a null node. pugixml accepts calls
// on a null node, which is why lookups can be nested without checks in between.
pugi::xml_node Filho(pugi::xml_node Pai, const char* sNome)
{
  for (pugi::xml_node No : Pai.children())
    if (std::strcmp(NomeLocal(No), sNome) == 0)
      return No;
  return {};
}

// An absent child and an empty one both give an empty text.
QString Texto(pugi::xml_node Pai, const char* sNome) { return QString::fromUtf8(Filho(Pai, sNome).child_value()); }

// The decimal separator is the point whatever the locale, and empty or malformed text counts as 0,
// so an absent element makes the checks below expect 0.
double Numero(pugi::xml_node Pai, const char* sNome) { return Texto(Pai, sNome).toDouble(); }

// The group of the first child of Pai that holds a CST, among the children named.
pugi::xml_node GrupoComCST(pugi::xml_node Pai)
{
  // Searching for the CST avoids a list of the possible group names. With no such group the null
  // node makes the callers expect an empty CST and a value of 0.
  for (pugi::xml_node No : Pai.children())
    if (Filho(No, "CST"))
      return No;
  return {};
}

// Compares only the values present in the group; what the model returns for the others is left
// open. Without any group the CST has to be empty.
void ConfereICMS(pugi::xml_node ICMS, const TIcms& Icms)
{
  // The default parse drops comments and whitespace-only text, so in an indented document too the
  // first child is the group element.
  const pugi::xml_node G = ICMS.first_child();
  if (!G) {
    EXPECT_TRUE(Icms.CST().isEmpty());
    return;
  }
  const QString sGrupo = QString::fromUtf8(NomeLocal(G));
  SCOPED_TRACE(sGrupo.toStdString());
  const QString sCST = Texto(G, "CST");
  // The model keeps both codes in CST(): a group without a CST is expected to have its CSOSN
  // there.
  EXPECT_EQ(Icms.CST(), sCST.isEmpty() ? Texto(G, "CSOSN") : sCST);
  EXPECT_EQ(Icms.orig(), Texto(G, "orig"));
  // Pairs an element name with the getter that must return its value; a further value is checked
  // by adding a row.
  static const std::pair<const char*, double (TIcms::*)() const> Valores[] = {{"vBC", &TIcms::vBC},
                                                                              {"pICMS", &TIcms::pICMS},
                                                                              {"vICMS", &TIcms::vICMS},
                                                                              {"pRedBC", &TIcms::pRedBC},
                                                                              {"vBCST", &TIcms::vBCST},
                                                                              {"pICMSST", &TIcms::pICMSST},
                                                                              {"vICMSST", &TIcms::vICMSST},
                                                                              {"pMVAST", &TIcms::pMVAST},
                                                                              {"pRedBCST", &TIcms::pRedBCST},
                                                                              {"vBCSTRet", &TIcms::vBCSTRet},
                                                                              {"vICMSSTRet", &TIcms::vICMSSTRet},
                                                                              {"pCredSN", &TIcms::pCredSN},
                                                                              {"vCredICMSSN", &TIcms::vCredICMSSN}};
  for (const auto& [sNome, Valor] : Valores) {
    // The tax value of ICMSSN900 is not one these layouts read.
    if (!Filho(G, sNome) || (sGrupo == u"ICMSSN900" && std::strcmp(sNome, "vICMS") == 0))
      continue;
    EXPECT_DOUBLE_EQ((Icms.*Valor)(), Numero(G, sNome)) << sNome;
  }
}
} // namespace

// The note is returned after a failed read too, so a test can look at what a failure leaves
// behind.
std::unique_ptr<TNotaFiscalEletronica> LeNota(const QString& sXml, QString* psErro)
{
  // Registering before each read lets a test run alone or in any order.
  RegistraLeitoresNFe();
  auto Nota = std::make_unique<TNotaFiscalEletronica>();
  QString sErro;
  // The result is true on failure, and the check below demands an error text exactly in that case.
  const bool bFalhou = XMLParaNota(sXml, *Nota, sErro);
  EXPECT_EQ(bFalhou, !sErro.isEmpty());
  if (psErro)
    *psErro = sErro;
  else
    EXPECT_FALSE(bFalhou) << sErro.toStdString();
  return Nota;
}

QString TextoAmostra(const char* sRelativo)
{
  // When the file does not open, the failure is recorded and an empty text goes on to the caller.
  QFile Arquivo(ArquivoFixture(QString::fromUtf8(sRelativo)));
  EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << sRelativo;
  return QString::fromUtf8(Arquivo.readAll());
}

QString TDocumentoTeste::NFe() const
{
  // The groups are joined after arg has run, so a percent sign inside them is never taken for a
  // placeholder. A group left empty simply does not appear.
  return QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"%1\" Id=\"%2\">")
             .arg(sVersao, sId) +
         sIde + sEmit + sDest + sDet + sTotal + sTransp + sCobr + sInfAdic + QStringLiteral("</infNFe></NFe>");
}

QString TDocumentoTeste::NfeProc() const
{
  // The protocol has no namespace declaration of its own and takes the default one from nfeProc.
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"%1\" "
                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
             .arg(sVersao) +
         NFe() + sProt + QStringLiteral("</nfeProc>");
}

namespace {
// The amounts agree with each other: 2 x 50.00 gives the 100.00 of the item, and 18% of it the
// 18.00 of ICMS. Tests replace pieces of these literals by exact text, so rewording one can turn
// such a replacement into nothing.
TDocumentoTeste DocumentoBase(const QString& sVersao, const QString& sIde)
{
  TDocumentoTeste Doc;
  Doc.sVersao = sVersao;
  Doc.sIde = sIde;
  Doc.sEmit =
      QStringLiteral("<emit><CNPJ>12345678000195</CNPJ><xNome>EMITENTE</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro>"
                     "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01310100</CEP>"
                     "</enderEmit><IE>111</IE><CRT>3</CRT></emit>");
  // The blank inside the IE is deliberate input: the recipient test expects it read as "222333".
  Doc.sDest = QStringLiteral(
      "<dest><CNPJ>98765432000198</CNPJ><xNome>DESTINATARIO</xNome><enderDest><xLgr>RUA B</xLgr><nro>2</nro>"
      "<xBairro>BAIRRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF></enderDest>"
      "<IE>222 333</IE><ISUF>9</ISUF><email>a@b.com</email></dest>");
  Doc.sDet = ItemTeste(QStringLiteral("P1"),
                       QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
                                      "<pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS>"));
  Doc.sTotal = QStringLiteral("<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vNF>100.00</vNF></ICMSTot>"
                              "</total>");
  Doc.sTransp = QStringLiteral("<transp><modFrete>9</modFrete></transp>");
  return Doc;
}
} // namespace

TDocumentoTeste Documento310()
{
  // These fields agree with the default Id, which is 35, 1603, the CNPJ, 55, 001, 000000042, 1,
  // 00001234 and the digit 0.
  return DocumentoBase(
      QStringLiteral("3.10"),
      QStringLiteral("<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><indPag>1</indPag><mod>55</mod>"
                     "<serie>1</serie><nNF>42</nNF><dhEmi>2016-03-10T14:25:30-03:00</dhEmi><tpNF>1</tpNF>"
                     "<idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV>"
                     "<tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>1</indPres>"
                     "<procEmi>0</procEmi><verProc>1.0</verProc></ide>"));
}

TDocumentoTeste Documento200()
{
  TDocumentoTeste Doc = DocumentoBase(
      QStringLiteral("2.00"),
      QStringLiteral("<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><indPag>1</indPag><mod>55</mod>"
                     "<serie>1</serie><nNF>42</nNF><dEmi>2010-05-03</dEmi><tpNF>1</tpNF><cMunFG>3550308</cMunFG>"
                     "<tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe>"
                     "<procEmi>0</procEmi><verProc>1.0</verProc></ide>"));
  // The month inside the key becomes 1005, to match the emission date of 2010-05-03.
  Doc.sId = QStringLiteral("NFe35100512345678000195550010000000421000012340");
  return Doc;
}

QString ItemTeste(const QString& sCProd, const QString& sImposto, const QString& sExtraProd, int nItem)
{
  // The arguments do not follow the parameter order: the extra product text fills %3, at the end
  // of prod, and the taxes fill %4. Passing the three texts in one arg call keeps a "%1" inside
  // one of them from being replaced.
  return QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN/><xProd>PECA</xProd><NCM>87089990</NCM>"
                        "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>50.00</vUnCom>"
                        "<vProd>100.00</vProd><cEANTrib/><uTrib>UN</uTrib><qTrib>2.0000</qTrib>"
                        "<vUnTrib>50.00</vUnTrib><indTot>1</indTot>%3</prod><imposto>%4</imposto></det>")
      .arg(nItem)
      .arg(sCProd, sExtraProd, sImposto);
}

QString ProtocoloTeste(const QString& sRecebimento)
{
  // Version and key are fixed to those of Documento310; only the receipt time varies.
  return QStringLiteral("<protNFe versao=\"3.10\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                        "<chNFe>35160312345678000195550010000000421000012340</chNFe><dhRecbto>%1</dhRecbto>"
                        "<nProt>135160000000001</nProt><cStat>100</cStat><xMotivo>Autorizado</xMotivo>"
                        "</infProt></protNFe>")
      .arg(sRecebimento);
}

// A failed ASSERT leaves only this function, so the caller carries on after it.
void ConfereItensComXML(const QString& sXml, const TNotaFiscalEletronica& Nota)
{
  pugi::xml_document Doc;
  const QByteArray baXml = sXml.toUtf8();
  ASSERT_TRUE(Doc.load_buffer(baXml.constData(), size_t(baXml.size()), pugi::parse_default, pugi::encoding_utf8));
  // The search covers the whole tree, so infNFe is found in a bare NFe as well as in a processed
  // or wrapped one.
  const pugi::xml_node Inf = Doc.find_node([](pugi::xml_node No) { return std::strcmp(NomeLocal(No), "infNFe") == 0; });
  ASSERT_TRUE(Inf);

  int nProduto = 0;
  for (pugi::xml_node Det : Inf.children()) {
    if (std::strcmp(NomeLocal(Det), "det") != 0)
      continue;
    const pugi::xml_node Prod = Filho(Det, "prod");
    // A det with a blank code gives no product and must not advance the count: with codes A,
    // blank, B, the third det is compared with the second product.
    if (Texto(Prod, "cProd").trimmed().isEmpty())
      continue;
    // Stops before Items is asked for a position beyond the end.
    ASSERT_LT(nProduto, Nota.Produtos()->Count());
    const TProduto& Produto = *Nota.Produtos()->Items(nProduto++);
    SCOPED_TRACE("det " + std::string(Det.attribute("nItem").value()));
    EXPECT_EQ(Produto.nItem(), Det.attribute("nItem").as_int());
    EXPECT_EQ(Produto.CFOP(), Texto(Prod, "CFOP"));
    // The model is expected to keep at most eight characters, so a longer NCM is cut before
    // comparing.
    EXPECT_EQ(Produto.NCM(), Texto(Prod, "NCM").left(8));
    EXPECT_DOUBLE_EQ(Produto.qCom(), Numero(Prod, "qCom"));
    EXPECT_DOUBLE_EQ(Produto.vProd(), Numero(Prod, "vProd"));

    const pugi::xml_node Imposto = Filho(Det, "imposto");
    ConfereICMS(Filho(Imposto, "ICMS"), *Produto.Imposto()->ICMS());
    // Without IPITrib the IPI value is not compared.
    if (const pugi::xml_node IPITrib = Filho(Filho(Imposto, "IPI"), "IPITrib"))
      EXPECT_DOUBLE_EQ(Produto.Imposto()->IPI()->vIPI(), Numero(IPITrib, "vIPI"));
    const pugi::xml_node PIS = GrupoComCST(Filho(Imposto, "PIS"));
    EXPECT_EQ(Produto.Imposto()->Pis()->CST(), Texto(PIS, "CST"));
    EXPECT_DOUBLE_EQ(Produto.Imposto()->Pis()->vPIS(), Numero(PIS, "vPIS"));
    const pugi::xml_node COFINS = GrupoComCST(Filho(Imposto, "COFINS"));
    EXPECT_EQ(Produto.Imposto()->Cofins()->CST(), Texto(COFINS, "CST"));
    EXPECT_DOUBLE_EQ(Produto.Imposto()->Cofins()->vCOFINS(), Numero(COFINS, "vCOFINS"));
  }
  // Catches products the reader made beyond the dets that have a code.
  EXPECT_EQ(nProduto, Nota.Produtos()->Count());
}

void ConfereAmostra(const TEsperadoAmostra& E, TVersao Versao)
{
  SCOPED_TRACE(E.sArquivo);
  const QString sXml = TextoAmostra(E.sArquivo);
  // Without an error pointer a failed read already fails the test.
  const auto Nota = LeNota(sXml);
  EXPECT_EQ(Nota->Versao(), Versao);
  EXPECT_EQ(Nota->ChaveDeAcesso(), E.sChave);
  EXPECT_EQ(Nota->Identificacao()->nNF(), E.nNF);
  EXPECT_EQ(Nota->Identificacao()->modNF(), E.sModelo);
  EXPECT_EQ(Nota->Emitente()->CNPJ(), E.sCNPJEmitente);
  EXPECT_EQ(Nota->Destinatario()->CNPJCPF(), E.sCNPJCPFDestinatario);
  EXPECT_EQ(Nota->Identificacao()->dhEmi(), E.dhEmi);
  EXPECT_DOUBLE_EQ(Nota->TotalICMS()->vNF(), E.vNF);
  EXPECT_DOUBLE_EQ(Nota->TotalICMS()->vICMS(), E.vICMS);
  EXPECT_EQ(Nota->Frete()->modFrete(), E.modFrete);
  EXPECT_EQ(Nota->Titulos()->Count(), E.nTitulos);
  EXPECT_EQ(Nota->Produtos()->Count(), E.nItens);
  EXPECT_EQ(Nota->Protocolo()->nProt(), E.sProtocolo);
  EXPECT_EQ(Nota->Protocolo()->DtHrAutorizacao(), E.dhAutorizacao);
  ConfereItensComXML(sXml, *Nota);
}
