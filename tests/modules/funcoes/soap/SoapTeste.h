#pragma once
// Helpers of the SOAP binding tests: the outline of an envelope (one line per element, indented
// by depth, with its namespace alias, its text and its xsi:nil mark), recorded answers, and a
// loopback server that answers them.

#include "modules/funcoes/soap/EnvelopeSoap.h"
#include "tests/app/ServidorHTTPTeste.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QXmlStreamReader>

// "{alias}name=text" per element; an unknown namespace is written whole, none as nothing.
inline QString Estrutura(const QByteArray& baXml, const QMap<QString, QString>& Aliases)
{
  QXmlStreamReader r(baXml);
  QStringList l;
  int iNivel = -1;
  QString sTexto;
  bool bTemFilho = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      ++iNivel;
      const QString sNs = r.namespaceUri().toString();
      QString s = QString(iNivel, u' ');
      if (sNs == QLatin1String(NsEnvelopeSoap11))
        s += QStringLiteral("{env}");
      else if (!sNs.isEmpty())
        s += u'{' + Aliases.value(sNs, sNs) + u'}';
      s += r.name().toString();
      if (r.attributes().value(QLatin1String(NsXsi), QStringLiteral("nil")) == u"true")
        s += QStringLiteral(" nil");
      const QStringView sTipo = r.attributes().value(QLatin1String(NsXsi), QStringLiteral("type"));
      if (!sTipo.isEmpty())
        s += QStringLiteral(" type=") + sTipo.toString();
      l.append(s);
      sTexto.clear();
      bTemFilho = false;
    } else if (r.isCharacters() && !r.isWhitespace()) {
      sTexto += r.text();
    } else if (r.isEndElement()) {
      if (!bTemFilho && !sTexto.isEmpty())
        l.last() += u'=' + sTexto;
      sTexto.clear();
      bTemFilho = true;
      --iNivel;
    }
  }
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return l.join(u'\n');
}

// An answer envelope holding the body's content.
inline QByteArray EnvelopeResposta(const QString& sCorpo, const QString& sNamespaces = QString())
{
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                         "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" ") +
          sNamespaces + QStringLiteral("><soapenv:Body>") + sCorpo +
          QStringLiteral("</soapenv:Body></soapenv:Envelope>"))
      .toUtf8();
}

// A server answering every request with the next recorded answer (status, body).
class TServidorSoap : public TServidorHTTPTeste
{
public:
  TServidorSoap()
  {
    Responde = [this](const TPedidoRecebido&) {
      TRespostaTeste r;
      if (!Respostas.isEmpty()) {
        const auto [iStatus, baCorpo] = Respostas.takeFirst();
        r.iStatus = iStatus;
        r.baCorpo = baCorpo;
      }
      r.Cabecalhos = {{"Content-Type", sTipo}};
      return r;
    };
  }
  QList<QPair<int, QByteArray>> Respostas;
  QByteArray sTipo = "text/xml; charset=utf-8";
  QByteArray Corpo(qsizetype i = -1) const { return Pedidos.at(i < 0 ? Pedidos.size() - 1 : i).baCorpo; }
  QByteArray Acao(qsizetype i = -1) const
  {
    return Pedidos.at(i < 0 ? Pedidos.size() - 1 : i).Cabecalhos.value("soapaction");
  }
};
