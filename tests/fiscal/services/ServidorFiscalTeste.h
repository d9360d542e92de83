#pragma once
// A fiscal web service on 127.0.0.1 for the tests: HTTPS with a certificate of a test authority
// made with openssl, demanding a client certificate of that same authority (as the national
// services demand the dealership's). It records each request and answers it through a script;
// it runs on the test's thread, served while the client waits in its event loop.
//
// CertificadosTeste() holds the files, made once per test run: the authority (to be trusted by
// the client), the dealership's PKCS#12 file and password, and a PKCS#12 file of another
// authority that the server refuses.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>

struct TCertificadosTeste
{
  QSslCertificate Autoridade;
  QString sArquivoRevenda; // PKCS#12 of the dealership, issued by Autoridade
  QString sSenhaRevenda;
  QString sArquivoEstranho; // PKCS#12 of a self-made authority, same password
  // PKCS#12 files of the dealership issued by Autoridade, same password: one valid from
  // 2020-01-01 to 2020-01-02, one from 2099-01-01 (00:00 UTC).
  QString sArquivoVencido;
  QString sArquivoFuturo;
  // The service's own certificate (of 127.0.0.1, issued by Autoridade) and key.
  QSslCertificate Servidor;
  QSslKey ChaveServidor;
  // The PEM files of the authority, of the service's certificate and of its key.
  QString sArquivoAutoridade;
  QString sArquivoServidor;
  QString sArquivoChaveServidor;
};
const TCertificadosTeste& CertificadosTeste();

struct TPedidoFiscal
{
  QByteArray sCaminho;
  QByteArray sTipoConteudo;
  QByteArray baCorpo;
  QString sClienteCN; // common name of the client certificate presented
};

struct TRespostaFiscal
{
  int iStatus = 200;
  QByteArray baCorpo;
  QByteArray sTipo = "application/soap+xml; charset=utf-8";
  // The body sent in chunks instead, one every iIntervalo ms (see EnviaEmPedacos).
  std::function<QByteArray()> Pedacos;
  int iIntervalo = 0;
};

class TServidorFiscalTeste : public QTcpServer
{
public:
  TServidorFiscalTeste();
  QString Url(const QString& sCaminho) const;

  std::function<TRespostaFiscal(const TPedidoFiscal&)> Responde;
  QList<TPedidoFiscal> Pedidos;
  // Off: the service takes clients without a certificate (the suite's NF-e middleware).
  bool bExigeCertificadoCliente = true;
  // Handshakes refused (no client certificate, or one of another authority).
  int iRecusas = 0;

protected:
  void incomingConnection(qintptr iDescritor) override;
};

// A SOAP 1.2 answer of the NF-e or CT-e distribution with the given retDistDFeInt.
QByteArray RespostaSoapDistribuicao(const QString& sRetDistDFeInt, bool bCTe = false);

// A SOAP 1.2 answer of an NF-e service (wsdl name, for example "NFeRecepcaoEvento4") carrying
// the service's answer document in nfeResultMsg.
QByteArray RespostaSoapNfe(const char* sServico, const QString& sRetorno);
// The element of that name in a request body, exactly as sent (from its start tag to its end
// tag); empty when absent.
QString ElementoEnviado(const QByteArray& baCorpo, const char* sElemento);
// Checks the XML signatures of a document with "xmlsec1 --verify" (the signed elements found by
// their Id attribute); empty when they verify, else what xmlsec1 said.
QString FalhaAssinatura(const QString& sXml);
