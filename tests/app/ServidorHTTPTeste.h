#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the REST client's tests, plain or TLS with a
// self-signed certificate made at run time. It records every request and answers each through
// a script; it runs on the test's thread, served while the client waits.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <functional>

struct TPedidoRecebido
{
  QByteArray sMetodo;
  QByteArray sCaminho;
  QMap<QByteArray, QByteArray> Cabecalhos; // names in lower case
  QByteArray baCorpo;
};

struct TRespostaTeste
{
  int iStatus = 200;
  QByteArray baCorpo;
  QList<QPair<QByteArray, QByteArray>> Cabecalhos;
  bool bSilencio = false;   // never answers
  bool bSemTamanho = false; // no Content-Length: the body ends with the connection
  // The body sent in chunks instead, one every iIntervalo ms (see EnviaEmPedacos).
  std::function<QByteArray()> Pedacos;
  int iIntervalo = 0;
};

class TServidorHTTPTeste : public QTcpServer
{
public:
  explicit TServidorHTTPTeste(bool bTls = false);

  QString Url(const QString& sCaminho = QString()) const;
  // Answers 200 with an empty body unless scripted.
  std::function<TRespostaTeste(const TPedidoRecebido&)> Responde;
  QList<TPedidoRecebido> Pedidos;
  // TLS: takes the connection and never starts the handshake.
  bool bSemHandshake = false;
  // Keeps each connection open after an answer of known length, for the client's next request.
  bool bMantemConexao = false;
  int iConexoes = 0; // the connections it took
  int iFechadas = 0; // the connections the client closed

  // The self-signed certificate of 127.0.0.1 and of the name servidor.invalid (made once per
  // test run with openssl), and its key.
  static const QSslCertificate& Certificado();
  static const QSslKey& Chave();

protected:
  void incomingConnection(qintptr iDescritor) override;

private:
  void Atende(QTcpSocket* pSocket, QByteArray& baBuffer);
  bool bPvTls;
};
