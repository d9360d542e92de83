/*
 * Builds NF-e 4.00 texts from string groups and feeds them to the reader under test. A test
 * changes the groups it cares about in TPartesNFe, puts the result of Protocolo in sProt when it
 * needs a protocol, takes the text from NFe or NfeProc and passes it to LeSemErro. The groups are
 * joined as plain strings when the text is asked for, so replacements must be made before that and
 * must be well-formed XML themselves.
 */
#pragma once
// Sample documents of the reader tests: the public fixtures and small NF-e 4.00 texts built
// around the groups a test is about.

#include "fiscal/model/NFeSerializer.h"
#include "tests/support/BancoTeste.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// A file that cannot be opened is recorded as a failure and gives an empty text, so the caller
// still runs on.
inline QString TextoFixture(const QString& sRelativo)
{
  QFile Arquivo(ArquivoFixture(sRelativo));
  EXPECT_TRUE(Arquivo.open(QIODevice::ReadOnly)) << sRelativo.toStdString();
  return QString::fromUtf8(Arquivo.readAll());
}

// Groups of a minimal document of model 55; each may be replaced by the test.
struct TPartesNFe
{
  // These values and the issuer's CNPJ agree with the fixed Id in NFe: 35, 2403, 12345678000195,
  // 55, 001, 000000042, 1, 12345678 and 9. Replacing the group does not change that Id.
  QString sIde = QStringLiteral("<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie>"
                                "<nNF>42</nNF><dhEmi>2024-03-15T10:20:30-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
                                "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>9</cDV><tpAmb>2</tpAmb>"
                                "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
                                "<verProc>1.0</verProc></ide>");
  QString sEmit =
      QStringLiteral("<emit><CNPJ>12345678000195</CNPJ><xNome>EMITENTE</xNome><enderEmit><xLgr>RUA A</xLgr>"
                     "<nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                     "<CEP>01310100</CEP></enderEmit><IE>111</IE><CRT>3</CRT></emit>");
  QString sDest =
      QStringLiteral("<dest><CNPJ>98765432000198</CNPJ><xNome>DESTINATARIO</xNome><enderDest><xLgr>RUA B</xLgr>"
                     "<nro>2</nro><xBairro>BAIRRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                     "</enderDest><indIEDest>1</indIEDest><IE>222</IE></dest>");
  // May hold several det elements in a row, as the text is inserted whole. The default tax is 18%
  // of 100.00, and sDepoisDet repeats the totals by hand.
  QString sDet =
      QStringLiteral("<det nItem=\"1\"><prod><cProd>P1</cProd><cEAN>SEM GTIN</cEAN><xProd>PECA</xProd>"
                     "<NCM>87089990</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
                     "<vUnCom>100.00</vUnCom><vProd>100.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
                     "<qTrib>1.0000</qTrib><vUnTrib>100.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS>"
                     "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS>"
                     "<vICMS>18.00</vICMS></ICMS00></ICMS></imposto></det>");
  QString sDepoisDet =
      QStringLiteral("<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vNF>100.00</vNF></ICMSTot></total>"
                     "<transp><modFrete>9</modFrete></transp>");
  // Empty by default, which gives an nfeProc without a protocol. Only NfeProc uses it.
  QString sProt;

  QString NFe() const
  {
    return QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                          "Id=\"NFe35240312345678000195550010000000421123456789\">") +
           sIde + sEmit + sDest + sDet + sDepoisDet + QStringLiteral("</infNFe></NFe>");
  }
  QString NfeProc() const
  {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
           NFe() + sProt + QStringLiteral("</nfeProc>");
  }
};

// The receipt time is inserted as given, without escaping, so a test can try any form of date. The
// key is the Id of NFe without its prefix.
inline QString Protocolo(const QString& sRecebimento)
{
  return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                        "<chNFe>35240312345678000195550010000000421123456789</chNFe><dhRecbto>") +
         sRecebimento +
         QStringLiteral("</dhRecbto><nProt>135240000000001</nProt><cStat>100</cStat>"
                        "<xMotivo>Autorizado</xMotivo></infProt></protNFe>");
}

// Reads the text into Nota and expects success.
inline void LeSemErro(const QString& sXml, TNotaFiscalEletronica& Nota)
{
  QString sErro;
  // XMLParaNota returns false on success. A failed ASSERT leaves only this helper, and the calling
  // test continues.
  ASSERT_FALSE(XMLParaNota(sXml, Nota, sErro)) << sErro.toStdString();
  ASSERT_TRUE(sErro.isEmpty());
}
