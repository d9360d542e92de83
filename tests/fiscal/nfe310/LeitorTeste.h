#pragma once
// What the reader tests of the older layouts (3.10, 2.00) share: reading a text through the
// serializer, small documents built around the group a test is about, and the check of every
// item of a real document against its XML, read apart from the reader.

#include "fiscal/model/NFeSerializer.h"
#include "tests/support/DataHoraEscrita.h"
#include "tests/support/ImpressaoQt.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Reads the text through XMLParaNota with the readers of every layout registered. psErro, when
// given, receives the error text; without it the read is expected to succeed.
std::unique_ptr<TNotaFiscalEletronica> LeNota(const QString& sXml, QString* psErro = nullptr);

// Text of a file under the fixtures folder ("samples/nfe-3.10/x.xml").
QString TextoAmostra(const char* sRelativo);

// A small document of model 55 of the layout given: every group may be replaced by the test.
struct TDocumentoTeste
{
  QString sVersao;
  QString sId = QStringLiteral("NFe35160312345678000195550010000000421000012340");
  QString sIde, sEmit, sDest, sDet, sTotal, sTransp, sCobr, sInfAdic, sProt;

  QString NFe() const;
  QString NfeProc() const; // with sProt after the NFe
};
TDocumentoTeste Documento310();
TDocumentoTeste Documento200();

// One det with the product group of a part (cProd given) and the taxes given as XML text.
QString ItemTeste(const QString& sCProd, const QString& sImposto, const QString& sExtraProd = QString(), int nItem = 1);
// A protNFe with that receipt time and protocol number 135160000000001.
QString ProtocoloTeste(const QString& sRecebimento);

// Every det of the document that has a product code became, in order, a product whose item
// number, CFOP, quantity, value, NCM and taxes (the ICMS group present, IPI, PIS, COFINS) are
// those the XML holds.
void ConfereItensComXML(const QString& sXml, const TNotaFiscalEletronica& Nota);

// Key fields of a real document as its XML holds them.
struct TEsperadoAmostra
{
  const char* sArquivo;
  const char* sChave;
  double nNF;
  const char* sModelo;
  const char* sCNPJEmitente;
  const char* sCNPJCPFDestinatario; // as the model stores it
  QDateTime dhEmi;
  double vNF, vICMS;
  TModalidadeFrete modFrete;
  int nTitulos, nItens;
  const char* sProtocolo;
  QDateTime dhAutorizacao; // null without a protocol
};

// Reads the document of E and checks its layout, key fields and every item against its XML.
void ConfereAmostra(const TEsperadoAmostra& E, TVersao Versao);

inline QDateTime DataHora(int a, int m, int d, int h = 0, int mi = 0, int s = 0)
{
  return DataHoraEscrita(a, m, d, h, mi, s);
}
